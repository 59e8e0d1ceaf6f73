#pragma once
// Helpers shared by the files family (OVFile, the folder and file-time functions): the
// canonical form of a path, folder existence, the root of a path, forced deletion, a
// file's type, and a walk over the entries of one folder. They stand where the path
// and file-name functions of the path layer will be called once those exist.
//
// Threading: every function may run on any thread.

#include <windows.h>

#include "core/OVHandle.h"
#include "core/OVString.h"

namespace ovsystem {

// The path a name opens: a "file://" URL as a local path, '/' as '\' in anything that
// is not a URL.
OVString CanonicalFilePath(const OVString& name);
// A path to write to: canonical, with characters no file name may hold ('<', '>', '"',
// '|', '?', '*', control characters, ':' after the drive) replaced by '_'.
OVString CleanPathForWriting(const OVString& path);
// An existing folder (a trailing '\' is allowed).
bool FolderExistsAt(const OVString& path);
// The root part of an absolute path with its trailing '\' ("C:\", "\\server\share\") and
// the folder part after it; false when the path has no root.
bool SplitRootOfPath(const OVString& path, OVString* root, OVString* folders);
// Clears the file's attributes, then deletes it.
bool DeleteFileClearingAttributes(const OVString& path);
// The extension of a file name without its dot; empty when there is none.
OVString FileTypeOfName(const wchar_t* name);

// Calls visit(entry) for every entry of folder (which ends with '\') except "." and "..",
// until visit returns false. False when not even the first entry could be found (a
// missing folder, no access); then foundAny tells nothing.
template <typename Visit>
bool ForEachFolderEntry(const OVString& folder, Visit visit) {
  WIN32_FIND_DATAW entry;
  OVFindHandle search(FindFirstFileW(folder + L"*.*", &entry));
  if (!search) return false;
  do {
    if (wcscmp(entry.cFileName, L".") == 0 || wcscmp(entry.cFileName, L"..") == 0) continue;
    if (!visit(entry)) break;
  } while (FindNextFileW(search.Get(), &entry));
  return true;
}

}  // namespace ovsystem
