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
