#pragma once
// File names and single files: turning arbitrary text into a name or path Windows
// accepts, finding a name that is still free, byte counts as short texts and back,
// temporary folders and names, and deleting, testing and replacing one file.
//
// Texts from outside (a store's artist, album and title) become path structure only
// through CleanFilename: the caller cleans each component as a name (not a path) and
// joins the cleaned names, so no separator, "..", device name or trailing dot in a
// store text can add a folder level or leave the download folder.
//
// Every function reports failure through its result only (false, -1, an empty text);
// none shows a message, throws, retries or uses the recycle bin.
//
// Threading: the functions are reentrant. Names that are "free" are only tested, not
// reserved, so two threads can still pick the same one; the thread id in temporary
// names keeps download threads apart.

#include <windows.h>

#include <cstdint>

#include "core/OVString.h"

// ---- Names and sizes ----
// Rewrites s into a name (isPath false) or a path (isPath true) Windows accepts:
//  - white space at both ends goes; control characters become blanks; each of
//    : / * ? " < > | becomes replacement;
//  - a name: '\' becomes replacement too; trailing dots and blanks go (Windows drops
//    them, and "." or ".." would name a folder); a name of nothing but dots and blanks
//    becomes replacement; a reserved device name (CON, PRN, AUX, NUL, COM1-COM9,
//    LPT1-LPT9, with or without extension) gets replacement after it; with limitLength
//    at most 255 characters, cut before the extension;
//  - a path: blanks and dots before a separator and blanks after one go, doubled
//    separators collapse (a leading UNC pair stays), each component is a name by the
//    rules above, a drive colon is kept ("C:music" becomes "C:\music"), and with
//    limitLength a path over 252 characters has its file name shortened.
void CleanFilename(OVString& s, bool isPath, wchar_t replacement, bool limitLength);
// Cuts excess characters off the file name's base (never the extension or a folder);
// false and no change when fewer than 2 characters of the base would be left.
bool ShortenFileName(OVString& path, int excess);
// While the path exists, raises its counter: "a.mp3", "a (1).mp3", "a (2).mp3", ...
void MakeUniqueFilename(OVString& path);
// The first folder name not in use: "New", "New (1)", ...; with one trailing '\'.
void MakeUniqueFolderName(OVString& folder);
// The text before the last '.' (a dot in a folder name counts); unchanged without one.
OVString RemoveExtension(const OVString& text);
// "1023 bytes", "1.5 KB", "100 KB", "150 MB", ... up to PB; negative counts get '-'.
OVString FormatSize(int64_t bytes);
// "%.0f unit" from 100 on, "%.1f unit" below.
void FormatSizeValue(OVString& out, double value, const wchar_t* unit);
// The leading number times the first unit found (pb, tb, gb, mb, kb, any case);
// bytes without one; truncated toward zero.
int64_t ParseSizeText(const OVString& text);

// ---- Temporary files ----
// The folder of the setting "File Location - Temp Location" of "Properties" (with
// "Orvane\" appended when addMakerFolder), created when missing; a setting that
// cannot be created, or names no drive or server, is deleted. Else the maker's data
// folder + "Temp\".
OVString GetTempFolder(bool useSetting, bool addMakerFolder);
// Stores folder as the temporary-folder setting; the default is never stored.
void SetTempFolder(const OVString& folder);
// folder (the temporary folder when empty) + base [+ " - <thread id>"] [+ "." +
// extension], made unique when asked. The file is not created.
OVString MakeTempFilename(const OVString& base, const OVString& extension, bool addThreadId, bool makeUnique,
                          const OVString& folder);

// ---- Single files ----
// Clears the attributes (so read-only files go too), then deletes; false for "". A file
// that could not be deleted gets its attributes back; the last error is the delete's.
bool DeleteFileForced(const OVString& path);
// OVFilename(path).Exists(useDriveService): URLs and XMLFN texts allowed.
bool FileExists(const OVString& path, bool useDriveService);
// The attributes can be read and are not a folder's.
bool IsExistingFile(const OVString& path);
// The drive service's folder test of folder with one trailing '\'.
bool FolderExists(const OVString& folder);
// OVFilename(path).GetFileSize(allowUrl); -1 when unknown.
int64_t GetFileSize(const OVString& path, bool allowUrl);
// Moves source onto target when source has at least minimumSize bytes; an existing
// target is moved aside first and restored when the move fails, so the old target is
// never lost. With deleteSourceOnFailure a source that could not be moved is deleted.
bool ReplaceFileSafely(const OVString& target, const OVString& source, uint32_t minimumSize,
                       bool deleteSourceOnFailure);

namespace ovsystem {

// The drive service's folder test, or the same test made here when the tools module is
// not available: a path ending in '\' names a folder; any other path (a file or a
// search pattern) is tested by the folder that holds it.
bool DriveFolderExists(const OVString& path);

}  // namespace ovsystem
