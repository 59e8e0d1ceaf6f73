#pragma once
// Free functions on path and URL texts: part getters, conversions between path forms,
// the canonical form used before every file-system call, the installation-drive alias,
// tests that tell files from URLs and list items, the URL syntax check, URL builders
// (scheme fixes, query parameters, the caret escape of URL paths) and path builders
// (trailing backslash, folder append, numbered names, relative and absolute paths).
//
// Paths use '\' as separator; a folder text ends with exactly one '\'. A text that
// contains "://" is a URL. Functions that build an OVFilename from their text accept
// an XMLFN text as well. Conversions that do not apply leave the text unchanged;
// nothing here reports an error other than through its result.
//
// Threading: the functions keep no state and may run on any thread; the alias
// functions read the process-information record.

#include <windows.h>

#include <cstdint>

#include "core/OVString.h"
#include "core/OVStringArray.h"

// Codes of the path forms ConvertPathForm converts between.
constexpr int kPathFormDetect = 0;  // '/' anywhere: the slash form, else the backslash form
constexpr int kPathFormMixed = 1;   // read as either, written as the other
constexpr int kPathFormLocal = 2;   // the same as the backslash form
constexpr int kPathFormBackslash = 3;
constexpr int kPathFormSlash = 4;
constexpr int kPathFormFileUrl = 5;  // "file://" URL

// Stands at the start of a path for the drive of the program's installation folder
// (it includes the colon: "(Install Drive):\Music\a.mp3").
constexpr const wchar_t* kInstallDriveAlias = L"(Install Drive):";

// ---- Parts of a path or XMLFN text (through OVFilename; extensions in lower case) ----
OVString GetRootOfPath(const OVString& text);      // "C:", "\\server", "http://"
OVString GetFolderOfPath(const OVString& text);    // root + folder, ending in its separator
OVString GetFileNameOfPath(const OVString& text);  // base name + "." + extension
OVString GetBaseNameOfPath(const OVString& text);
OVString RemoveExtensionOfPath(const OVString& text);  // root + folder + base name
OVString GetFileTypeOfPath(const OVString& text);      // "FileType" of an XMLFN text, else the extension

// ---- Path forms ----
// Converts text in place from one form to another: to the backslash form from the mixed
// or slash form ('/' becomes '\'), to the slash form from the mixed or backslash form
// ('\' becomes '/'), and from a "file://" URL to the backslash form (the scheme, a
// "localhost" host and the slashes after it removed, '/' to '\', %XX decoded; a URL
// that names a server, file://server/share/x or file:////server/share/x, becomes
// \\server\share\x) or to the slash form (scheme removed, %XX decoded). Every other
// pair changes nothing.
void ConvertPathForm(OVString& text, int from, int to);
void FileUrlToPath(OVString& text);  // ConvertPathForm(text, file URL, local)
int DetectPathForm(const OVString& text);
// The form every file-system call gets: a "file://" URL as its local path, '/' as '\'
// unless the text is a URL, and the installation-drive alias resolved.
OVString CanonicalizePath(const OVString& text);

// ---- Installation-drive alias ----
// When text begins with the alias (ignoring case), every occurrence of it becomes the
// root of the program folder; true. Otherwise false and no change.
bool ResolveInstallDriveAlias(OVString& text);
// A path on the program folder's drive becomes the alias + the path without its root
// (extension lower-cased, properties of an XMLFN text dropped). With onlyWhenPortable
// nothing happens unless the installation is portable.
void ToInstallDriveAlias(OVString& text, bool onlyWhenPortable);

// ---- Tests (a null text is false) ----
// Two backslashes, or a character, ':' and '\' (forward slashes do not count).
bool IsFullLocalPath(const wchar_t* text);
// "(0x", then anything up to ')' at index 11, ':' at 12 and '\' at 13.
bool IsVolumeSerialPath(const wchar_t* text);
// A list item rather than a file: contains ".tvlb", ".ovtv" or ".tvgd", begins like a
// length-prefixed field, or is an XMLPH text.
bool IsSpecialItemPath(const wchar_t* text);
bool IsPlainFilePath(const wchar_t* text, bool allowEmpty, bool allowVolumeSerial, bool allowUrl, bool allowSpecial);
bool IsURL(const wchar_t* text);
bool IsKTWSURL(const wchar_t* text);  // a URL that mentions "KTWS" (any case)
bool IsRTMPURL(const wchar_t* text);  // rtmp, rtmps, rtmpe or rtmpt
bool IsXMLFNText(const wchar_t* text);
bool IsXMLFNEnd(const wchar_t* text);
// Scheme of 1 to 16 letters or digits (when there is one), optional user part, host of
// 1 to 512 letters, digits, '-' and '.', optional port of 1 to 5 digits. The path is not
// examined.
bool IsValidURL(const OVString& url);
// text contains other ignoring case and the difference of '/' and '\'; resultWhenEmpty
// for an empty other.
bool ContainsPathNoCase(const wchar_t* text, const wchar_t* other, bool resultWhenEmpty);
bool ContainsText(const OVString& text, const wchar_t* part, bool caseSensitive);

// ---- URL builders ----
// head = the text through the first '/' after the scheme's "://" (at or after index 7
// when there is none), path = the rest before its first '?', query = from that '?' on
// (left alone when there is none). False, and all three emptied, when there is no such
// '/'.
bool SplitURL(const OVString& url, OVString& head, OVString& path, OVString& query);
// The path part escaped with '^' instead of '%' (UTF-8 bytes, upper-case digits; only
// letters, digits, '-', '.', '_' and '~' stay), and back.
void EncodeURLPathCaret(OVString& url);
void DecodeURLPathCaret(OVString& url);
bool ConvertM01pToHttp(OVString& url);  // "m01p://" becomes "http://"
bool AddHttpScheme(OVString& url);      // "//host" becomes "http://host"; false for ""
void AppendQueryParameter(OVString& url, const OVString& parameter);
// url as a log line may show it: the user part (name and password) and every query
// value become "***" (the parameter names stay, to tell requests apart), and so does a
// fragment; the scheme, host and path stay. A text without "://" comes back unchanged.
OVString MaskURLSecrets(const OVString& url);

// ---- Path builders ----
// Appends name and one '\'; folder must already end with its separator.
void AppendPathComponent(OVString& folder, const OVString& name);
// Exactly one trailing '\' ("" stays "", a bare "\\" pair stays a pair).
void NormalizeTrailingBackslash(OVString& text);
OVString GetFullPath(const OVString& text);  // empty when the system cannot answer
OVString GetLongPath(const OVString& text);  // empty when the system writes nothing
// folder + the base name with its counter added or raised + "." + file type.
void IncrementFilenameNumber(OVString& path, bool resetToOne);
// path relative to baseFolder ("Album\a.mp3", with dotPrefix ".\Album\a.mp3",
// "..\Album\a.mp3"); false and unchanged when nothing is shared (another drive).
bool MakeRelativePath(OVString& path, const OVString& baseFolder, bool dotPrefix);
// A relative path made absolute against base as ResolveRelativePath does it (a folder,
// or a file whose name is dropped; "." and ".." folded, never past the base's root);
// false for paths that are already absolute or rooted ('\' or '/' first), URLs,
// volume-serial paths and list items.
bool MakeAbsolutePath(OVString& path, const OVString& base);
// path as a folder or file named in a file that lies in base (a folder, or a file whose
// name, a last part with a '.', is dropped): a path that begins with '\' (a UNC path
// among them), with a drive, ':' and '\', or holds "://" comes back as it is; any other
// is joined to base with "." parts and empty parts dropped and each ".." removing the
// part before it, never the base's root (its drive or its \\server\share). '/' counts
// as '\' outside URLs; a trailing separator is kept. An empty base gives the path.
OVString ResolveRelativePath(const OVString& path, const OVString& base);

// ---- Small helpers ----
// 1 when a > b, -1 when a < b, else 0; negated when not ascending.
int CompareDoubles(double a, double b, bool ascending);
// The smaller of two values; b when they are equal.
int64_t MinInt64(int64_t a, int64_t b);
// Deletes the files of folder (not of its sub-folders) whose extension is in the list
// (every file for an empty list).
void DeleteFolderFiles(const OVString& folder, const OVStringArray& extensions);

namespace ovsystem {

// folder with exactly one trailing '\'. An empty folder stays empty: it must never turn
// into "\", the current drive's root.
OVString WithOneTrailingBackslash(const OVString& folder);

}  // namespace ovsystem
