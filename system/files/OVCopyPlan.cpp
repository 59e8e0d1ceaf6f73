/*
 * Lists a folder tree in full before changing anything, then copies or moves it from that list.
 * The constructor normalises both paths and Plan recurses through the source, filling entries_.
 * Execute then passes over entries_ for folders, again for files and links, and for a move a third
 * time in reverse to delete sources. The done and listed flags on the entries carry the outcome
 * between passes and decide which sources may go. Links go through CopyReparsePoint and
 * RemoveReparsePoint, which work on the link's own data.
 */
#include "system/files/OVCopyPlan.h"

#include <winioctl.h>

#include <vector>

#include "core/OVHandle.h"
#include "core/OVHashTable.h"
#include "system/files/OVFileFinder.h"
#include "system/files/OVFileNames.h"
#include "system/files/OVFolders.h"

namespace {

// Unlike ovsystem::WithOneTrailingBackslash, an empty folder becomes "\" (the current drive's root).
OVString FolderPrefix(const OVString& folder) {
  // Both "C:\data" and "C:\data\\" become "C:\data\", so Plan can append names directly.
  OVString fixed(folder);
  fixed.TrimRightChar(L'\\');
  fixed.AppendChar(L'\\');
  return fixed;
}

// Opens the link itself (never what it points to).
OVFileHandle OpenLink(const OVString& path, DWORD access) {
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder, so folder links work here
  // as well as file links.
  return OVFileHandle(CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

}  // namespace

// The walk ends before Execute creates anything, so a target inside the source does not feed new
// files into the list.
OVCopyPlan::OVCopyPlan(const OVString& source, const OVString& target, bool recurse) {
  Plan(FolderPrefix(source), FolderPrefix(target), recurse);
}

// Depth first; source and target must both end in a backslash, which FolderPrefix and the
// recursive call ensure.
void OVCopyPlan::Plan(const OVString& source, const OVString& target, bool recurse) {
  OVCopyPlanEntry* folder = new OVCopyPlanEntry;
  folder->kind = OVCopyPlanEntry::kFolder;
  folder->source = source;
  folder->target = target;
  entries_.Add(folder);

  // A folder's own files (and links) go after the entries of its sub-folders.
  OVObjArray<OVCopyPlanEntry> files(false);
  OVFileFinder finder;
  OVFindData entry;
  OVString pattern = source + L"*.*";
  bool found = false;
  // Cleared so that the error read after the loop comes from this listing and not from earlier
  // work.
  SetLastError(ERROR_SUCCESS);
  while (finder.FindNext(entry, pattern)) {
    found = true;
    if (entry.IsDotEntry()) continue;
    const WIN32_FIND_DATAW& data = entry.GetData();
    bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    bool isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // Tested before the link case, so without recurse folder links are left out along with real
    // sub-folders.
    if (isFolder && !recurse) continue;
    if (isFolder && !isLink) {
      Plan(source + data.cFileName + L"\\", target + data.cFileName + L"\\", recurse);
      continue;
    }
    OVCopyPlanEntry* item = new OVCopyPlanEntry;
    item->kind = isLink ? OVCopyPlanEntry::kLink : OVCopyPlanEntry::kFile;
    item->source = source + data.cFileName;
    item->target = target + data.cFileName;
    files.Add(item);
  }
  // A whole listing ends with "no more files"; one that finds nothing at all ends with
  // "not found" (a drive's empty root has no dot entries), or the folder is missing.
  const DWORD end = GetLastError();
  // The error was saved first because GetFileAttributesW may replace it. A refused listing of an
  // existing folder gives another code, such as access denied, and listed becomes false.
  folder->listed = end == ERROR_NO_MORE_FILES ||
                   (!found && (end == ERROR_FILE_NOT_FOUND || GetFileAttributesW(source) == INVALID_FILE_ATTRIBUTES));
  for (int i = 0; i < files.GetCount(); ++i) entries_.Add(files[i]);
}

bool OVCopyPlan::Execute(bool move) {
  // Set before any work, so a run that failed part way cannot be repeated on the same plan either.
  if (executed_) return false;
  executed_ = true;
  const int count = entries_.GetCount();
  bool complete = true;
  // Folders come first because CopyFileW does not create missing ones. An unlisted folder is still
  // made, but the result is already false.
  for (int i = 0; i < count; ++i) {
    OVCopyPlanEntry& entry = *entries_[i];
    if (entry.kind != OVCopyPlanEntry::kFolder) continue;
    entry.done = EnsureDirectoryExists(entry.target, false);
    complete = complete && entry.done && entry.listed;
  }
  for (int i = 0; i < count; ++i) {
    OVCopyPlanEntry& entry = *entries_[i];
    if (entry.kind == OVCopyPlanEntry::kFile) {
      entry.done = CopyFileW(entry.source, entry.target, FALSE) != FALSE;
    } else if (entry.kind == OVCopyPlanEntry::kLink) {
      // An existing target is overwritten for a file but makes a link fail, since CopyReparsePoint
      // only creates new targets.
      entry.done = ovsystem::CopyReparsePoint(entry.source, entry.target);
    } else {
      continue;
    }
    complete = complete && entry.done;
  }
  if (!move) return complete;

  OVStringSet targets;
  for (int i = 0; i < count; ++i) targets.Add(entries_[i]->target);
  // A plan of a\, a\b\, a\b\2, a\1 is deleted as a\1, a\b\2, a\b\, a\, so each folder's planned
  // content is handled before the folder.
  for (int i = count - 1; i >= 0; --i) {
    const OVCopyPlanEntry& entry = *entries_[i];
    if (!entry.done || targets.Contains(entry.source)) continue;
    switch (entry.kind) {
      case OVCopyPlanEntry::kFolder:
        DeleteEmptyFolderChain(entry.source, false);
        break;
      case OVCopyPlanEntry::kLink:
        ovsystem::RemoveReparsePoint(entry.source);
        break;
      default:
        DeleteFileForced(entry.source);
        break;
    }
  }
  // Tells only how the copying went; the deleting calls above do not change it.
  return complete;
}

bool CopyFolderTree(const OVString& source, const OVString& target, bool move, bool recurse) {
  OVCopyPlan plan(source, target, recurse);
  return plan.Execute(move);
}

bool CopyFolder(const OVString& source, const OVString& target, bool recurse) {
  return CopyFolderTree(source, target, false, recurse);
}

bool MoveFolder(const OVString& source, const OVString& target, bool recurse) {
  return CopyFolderTree(source, target, true, recurse);
}

namespace ovsystem {

bool CopyReparsePoint(const OVString& source, const OVString& target) {
  DWORD attributes = GetFileAttributesW(source);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  // The largest size reparse data can have; size receives the length in use, and only that much is
  // written to the target.
  std::vector<BYTE> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD size = 0;
  {
    OVFileHandle link = OpenLink(source, GENERIC_READ);
    if (!link || !DeviceIoControl(link.Get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                                  static_cast<DWORD>(data.size()), &size, nullptr)) {
      return false;
    }
  }
  bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  bool created = false;
  if (folder) {
    created = CreateDirectoryW(target, nullptr) != FALSE;
  } else {
    // This handle shares nothing, so it must close at the end of the block or OpenLink below could
    // not open the target.
    OVFileHandle file(CreateFileW(target, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    created = file.IsValid();
  }
  if (!created) return false;
  bool set = false;
  {
    OVFileHandle link = OpenLink(target, GENERIC_WRITE);
    DWORD ignored = 0;
    set =
        link && DeviceIoControl(link.Get(), FSCTL_SET_REPARSE_POINT, data.data(), size, nullptr, 0, &ignored, nullptr);
  }
  // Only reached for a target created above, so this removes the empty placeholder and never
  // something that was there before.
  if (!set) {
    if (folder) {
      RemoveDirectoryW(target);
    } else {
      DeleteFileW(target);
    }
  }
  return set;
}

bool RemoveReparsePoint(const OVString& path) {
  DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  // Opened as the link and deleted on close: the link goes, what it points to stays.
  OVFileHandle link(
      CreateFileW(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (!link) return false;
  // The deletion happens on closing, so the handle must be closed before the path is looked up.
  link.Close();
  return GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace ovsystem
