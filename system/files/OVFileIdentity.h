#pragma once
// Classifying and resolving paths: UNC and absolute paths, the long form of a path, and
// the network form of a path on a mapped drive or a share of this machine. The identity
// questions (same file, same content, open tests) build on them.
//
// Every function reports through its result only.
//
// Threading: the functions hold no state and may run on any thread.

#include <windows.h>

#include "core/OVString.h"
#include "system/paths/OVFilename.h"

// Whether the file can be opened for reading right now, sharing only reading (so not
// while another handle writes it). A path that is not a plain file path (a URL, a list
// item), or a file that is missing: defaultAnswer.
bool CanOpenForReading(const OVFilename& file, bool defaultAnswer);
// Whether the file can be opened for writing right now, exclusively (so not while any
// other handle has it open). A read-only file: false, and *readOnly (may be null) true.
// A path that is not a plain file path, or a file that is missing: defaultAnswer.
bool CanOpenForWriting(const OVFilename& file, bool defaultAnswer, bool* readOnly);
// Whether two paths name one file: equal texts or long forms (ignoring case), or, when
// both name files of the same name that resolve to network paths, equal directory
// entries (attributes, times and size).
bool IsSameFile(const OVString& a, const OVString& b);
// Whether two files hold the same bytes, read through the reader module in blocks of
// 65,536 bytes. A file (or a reader) that cannot be opened: defaultAnswer.
bool FilesHaveSameContent(const OVString& a, const OVString& b, bool defaultAnswer);

// text begins with two backslashes (null: false).
bool IsUNCPath(const wchar_t* text);
// text begins with a letter, ':' and '\', or with two backslashes and a letter or digit.
bool IsAbsolutePath(const wchar_t* text);
// The long form of path (GetLongPathNameW); path itself when there is none, unless
// keepEmpty asks for the empty answer.
OVString GetLongPathOrSelf(const OVString& path, bool keepEmpty);
// A path on a mapped drive ("Z:\music\a.flac") becomes the remote form
// ("\\nas\share\music\a.flac"); with resolveShares a path "\\server\share\..." naming a
// share whose local path the server reports becomes that local path. True when the path
// was changed.
bool ResolveNetworkPath(OVString& path, bool resolveShares);
