// Folder creation with the write test, emptiness, deletion, pruning and Explorer.

#include "system/files/OVFolders.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "core/OVDateTime.h"
#include "core/OVHandle.h"
#include "core/OVLibrary.h"
#include "system/files/OVFile.h"
#include "system/files/OVFileFinder.h"
#include "system/files/OVFileIdentity.h"
#include "system/files/OVFileNames.h"
#include "system/info/OVSystemInfo.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVFilename.h"
#include "system/paths/OVPaths.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/programs/OVRunProgram.h"

namespace {

std::atomic<ovsystem::FolderOpenProbe> g_folderOpenProbe{nullptr};

void EnsureBackslash(OVString& path) {
  if (!path.IsEmpty() && path.GetLastChar() != L'\\') path.AppendChar(L'\\');
}

// Calls visit(entry) for every entry of folder (which ends with '\\') except "." and
// "..", until visit returns false. False when not even the first entry was found.
template <typename Visit>
bool ForEachEntry(const OVString& folder, Visit visit) {
  OVFileFinder finder;
  OVFindData entry;
  if (!finder.FindNext(entry, folder + L"*.*")) return false;
  do {
    if (!entry.IsDotEntry() && !visit(entry)) break;
  } while (finder.FindNext(entry));
  return true;
}

// The drive service's second folder test: whether folders may be created on the path.
// Without the service nothing speaks against it.
bool MayHoldFolders(const OVString& path) {
  OVDriveService* drives = GetDriveService(true);
  return drives == nullptr || drives->IsFolderPath(path, 0);
}

// The first probe of the write test: the folder opened for adding files.
bool OpenFolderForAddingFiles(const OVString& folderWithoutBackslash) {
  OVFileHandle folder(CreateFileW(folderWithoutBackslash, FILE_WRITE_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return folder.IsValid();
}

// folder ends with '\'.
bool PassesWriteTest(const OVString& folder) {
  if (GetWindowsVersion(nullptr) >= kWindowsNT) {
    const ovsystem::FolderOpenProbe probe = g_folderOpenProbe.load();
    const OVString withoutBackslash = folder.Left(folder.GetLength() - 1);
    if (probe != nullptr ? probe(withoutBackslash) : OpenFolderForAddingFiles(withoutBackslash)) return true;
  }
  const OVString testFile(L"%sDirectory Write Test (%d).tmp", folder, OVFormatArg(GetCurrentThreadId()));
  OVFile file(testFile, OVFile::kRead | OVFile::kWrite, OVFile::kShareRead | OVFile::kShareWrite, OVFile::kOpenAlways);
  if (!file.Open()) return false;
  file.Close();
  DeleteFileForced(testFile);
  return true;
}

// Removes a link (junction, symbolic link), never what it points to. Its attributes are
// left alone: SetFileAttributesW would reach through the link and change the target's,
// so a link marked read-only simply stays.
void RemoveLink(const OVString& path, bool toFolder) {
  if (toFolder && RemoveDirectoryW(path)) return;
  DeleteFileW(path);  // a directory is refused here, whatever it points to
}

// Whether the folder (without its trailing '\') is itself a junction or a symbolic link
// to a folder.
bool IsLinkedFolder(const OVString& folderWithoutBackslash) {
  const DWORD attributes = GetFileAttributesW(folderWithoutBackslash);
  const DWORD linkedFolder = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY;
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & linkedFolder) == linkedFolder;
}

}  // namespace

bool EnsureDirectoryExists(OVString path, bool writeTest, OVStringArray* created) {
  if (path.IsEmpty()) return false;
  // The folder every call below is made on: '/' separators, a "file://" URL or the
  // installation-drive alias would otherwise read as a relative path, answered as made
  // while nothing was created.
  path = CanonicalizePath(path);
  EnsureBackslash(path);
  if (!IsAbsolutePath(path)) return !writeTest;
  bool exists = FolderExists(path);
  if (!exists) {
    if (!MayHoldFolders(path)) return false;
    const OVFilename name(path);
    const OVString root = name.GetRootPart();
    OVString part = name.GetFolderPart();
    // The path and each missing ancestor, deepest first.
    OVStringArray missing;
    for (;;) {
      missing.Add(root + part);
      part.RemoveRight(1);
      const int slash = part.ReverseFind(L'\\');
      part = slash < 0 ? OVString() : part.Left(slash + 1);
      if (part.GetLength() <= 1 || FolderExists(root + part)) break;
    }
    for (int i = missing.GetCount() - 1; i >= 0; --i) {
      // A folder that appeared meanwhile was made by someone else.
      if (!CreateDirectoryW(missing[i], nullptr)) continue;
      if (created != nullptr) created->InsertAt(0, missing[i]);
      if (!FolderExists(missing[i])) break;
    }
    exists = FolderExists(path);
  }
  // An existing folder is tested too: a download folder that refuses files must be
  // refused however long it has existed.
  if (!exists || !writeTest) return exists;
  return PassesWriteTest(path);
}

bool CreateOneFolder(const OVString& path) {
  return CreateDirectoryW(path, nullptr) == FALSE;
}

bool IsFolderEmpty(const OVString& path, bool whenUnlistable, bool recurse, bool countSubfolders) {
  OVString folder(path);
  EnsureBackslash(folder);
  bool empty = true;
  const bool listed = ForEachEntry(folder, [&](const OVFindData& entry) {
    if (entry.IsReparsePoint()) {
      empty = false;  // never followed, and never removed as part of an "empty" folder
    } else if (entry.IsFolder()) {
      if (recurse) {
        empty = IsFolderEmpty(folder + entry.GetName() + L"\\", false, true, countSubfolders);
      } else if (countSubfolders) {
        empty = false;
      }
    } else if (entry.GetName().CompareNoCase(L"Thumbs.db") != 0) {
      empty = false;
    }
    return empty;
  });
  return listed ? empty : whenUnlistable;
}

bool DeleteFolderTree(OVString path, const OVStringArray* keep) {
  if (path.IsEmpty()) return false;
  EnsureBackslash(path);
  // A folder that is a link is removed as the link: walking into it would delete the
  // files of the folder it points to (a "Data" folder linked elsewhere, say).
  const OVString withoutBackslash = path.Left(path.GetLength() - 1);
  if (IsLinkedFolder(withoutBackslash)) {
    RemoveLink(withoutBackslash, true);
    return true;
  }
  bool kept = false;
  ForEachEntry(path, [&](const OVFindData& entry) {
    const OVString full = path + entry.GetName();
    if (entry.IsReparsePoint()) {
      RemoveLink(full, entry.IsFolder());
    } else if (entry.IsFolder()) {
      DeleteFolderTree(full + L"\\", nullptr);
    } else if (keep != nullptr && keep->Contains(OVFilename(full).GetFileType(true), false)) {
      kept = true;
    } else {
      DeleteFileForced(full);
    }
    return true;
  });
  if (!kept) RemoveDirectoryW(withoutBackslash);
  return true;
}

void DeleteEmptyFolderChain(const OVString& path, bool recurse) {
  OVString folder(path);
  if (folder.GetLastChar() == L'\\') folder.RemoveRight(1);
  while (folder.GetLength() > 2 && IsFolderEmpty(folder, false, recurse, true)) {
    DeleteFolderTree(folder, nullptr);
    const int slash = folder.ReverseFind(L'\\');
    if (slash < 0) break;
    folder = folder.Left(slash);
  }
}

void LimitFolderFiles(OVString folder, int32_t maxCount, int64_t maxBytes) {
  if (maxCount < 0 && maxBytes < 0) return;
  EnsureBackslash(folder);
  struct Record {
    OVString path;
    double lastWrite;
    int64_t size;
  };
  std::vector<Record> records;
  ForEachEntry(folder, [&](const OVFindData& entry) {
    if (!entry.IsFolder()) records.push_back({entry.GetPath(), entry.GetLastWriteTime().GetValue(), entry.GetSize()});
    return true;
  });
  std::stable_sort(records.begin(), records.end(),
                   [](const Record& a, const Record& b) { return a.lastWrite > b.lastWrite; });
  const size_t count = records.size();
  size_t firstToDelete = maxCount >= 0 && static_cast<size_t>(maxCount) < count ? static_cast<size_t>(maxCount) : count;
  if (maxBytes >= 0) {
    int64_t total = 0;
    for (size_t i = 0; i < count; ++i) {
      total += records[i].size;
      if (total > maxBytes) {
        firstToDelete = std::min(i, firstToDelete);
        break;
      }
    }
  }
  for (size_t i = firstToDelete; i < count; ++i) DeleteFileForced(records[i].path);
}

bool OpenFolderInExplorer(const OVFilename& folder) {
  const OVString explorer = ovsystem::ExplorerProgram();
  if (explorer.IsEmpty()) return false;
  return RunProgram(explorer, ovsystem::ExplorerParameters(folder), true, false, false, nullptr,
                    NORMAL_PRIORITY_CLASS, false, 0, nullptr, OVString());
}

OVString ovsystem::ExplorerProgram() {
  // By full path: the bare name would be looked for in the current folder first, where
  // any file of that name would be started instead.
  const OVString windows = GetWindowsFolder();
  if (!OVLibrary::IsFullPath(windows)) return OVString();
  return windows + L"explorer.exe";
}

OVString ovsystem::ExplorerParameters(const OVFilename& folder) {
  return OVString(L"/e,\"") + CanonicalizePath(folder.GetPath()) + L"\"";
}

void ovsystem::SetFolderOpenProbeForTesting(FolderOpenProbe probe) {
  g_folderOpenProbe.store(probe);
}
