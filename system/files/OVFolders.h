#pragma once
// Folders: creating a folder path with all its missing parents (optionally proving that
// the folder can be written to), deciding whether a folder is empty, deleting folder
// trees, pruning a folder down to its newest files, and showing a folder in Explorer.
//
// Folder texts end with one '\' unless a function says otherwise (each adds a missing
// one itself). Reparse points (junctions, symbolic links) are never followed: a link
// inside a tree is removed as a link, and its target's files stay; a folder that holds
// a link is not empty.
//
// Every function reports through its result only: no messages, no recycle bin, no
// retries; individual deletions that fail are passed over.
//
// Threading: the functions hold no state of their own and may run on any thread.

#include <windows.h>

#include <cstdint>

#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "system/paths/OVFilename.h"

// Makes sure the folder exists, creating every missing parent. With writeTest the folder
// must also accept a new file (an existing folder is tested too). The path is taken in
// its canonical form ('/' as '\', a "file://" URL as its local path). A relative path
// creates nothing: true without the write test, false with it. A created folder that
// fails the write test stays created. created, when given, gets each folder this call
// made (with its trailing '\', the deepest first), also where it then fails.
bool EnsureDirectoryExists(OVString path, bool writeTest, OVStringArray* created = nullptr);
// Creates one folder without parents; true when creating it FAILED.
bool CreateOneFolder(const OVString& path);
// True when the folder holds nothing but "Thumbs.db" (any letter case). With recurse a
// sub-folder counts as empty when it is; without, a sub-folder makes the folder
// non-empty when countSubfolders is set and is ignored otherwise. A folder that cannot
// be listed gives whenUnlistable.
bool IsFolderEmpty(const OVString& path, bool whenUnlistable, bool recurse, bool countSubfolders);
// Deletes the folder with everything in it, except the files of the top folder whose
// type (OVFilename::GetFileType) is in keep (null: none kept); the folder itself stays when it keeps
// a file. A folder that is itself a link is removed as the link, and nothing it points
// to is touched. False only for an empty path.
bool DeleteFolderTree(OVString path, const OVStringArray* keep);
// Removes the folder and then its parents as long as they are empty (IsFolderEmpty with
// countSubfolders; recurse as given); a drive root is never touched.
void DeleteEmptyFolderChain(const OVString& path, bool recurse);
// Keeps the newest files of the folder (by last-write time, sub-folders not entered): at
// most maxCount of them (negative: no limit) and only as long as their total size stays
// within maxBytes (negative: no limit); deletes the rest.
void LimitFolderFiles(OVString folder, int32_t maxCount, int64_t maxBytes);
// Starts "explorer.exe" of the Windows folder with /e, and the folder's path in quotation
// marks, shown, not waited for; true when it started.
bool OpenFolderInExplorer(const OVFilename& folder);

namespace ovsystem {
// The parameter text OpenFolderInExplorer hands to Explorer.
OVString ExplorerParameters(const OVFilename& folder);
// The full path of the Windows folder's explorer.exe; empty when that folder is unknown.
OVString ExplorerProgram();
// Replaces the first probe of the write test (opening the folder itself for adding
// files), so that tests can make it fail: Wine cannot make a folder unwritable for the
// root user the tests run as. Null restores the real probe.
using FolderOpenProbe = bool (*)(const OVString& folderWithoutBackslash);
void SetFolderOpenProbeForTesting(FolderOpenProbe probe);
}  // namespace ovsystem
