/*
 * Walks a folder tree depth first and collects full paths and a byte total. Setters clear scanned_
 * instead of listing at once; the work waits for Scan, called directly or by a question such as
 * GetCount. Scan removes the names of the previous listing, notes where the new ones begin and
 * passes the folder to ScanFolder, which calls itself for sub-folders. Names go through names_,
 * which points to the list's own array or to one the caller supplied and must keep alive. The
 * listing functions at the end run a short-lived list on the caller's array.
 */
#include "system/files/OVFileList.h"

#include "system/files/OVFileFinder.h"
#include "system/paths/OVPaths.h"

OVFileList::OVFileList(const OVString& folder, const OVString& extension, bool recurse)
    : folder_(ovsystem::WithOneTrailingBackslash(folder)), recurse_(recurse) {
  AddExtension(extension);
}

OVFileList::OVFileList(const OVString& folder, const OVStringArray& extensions, bool recurse)
    : folder_(ovsystem::WithOneTrailingBackslash(folder)), recurse_(recurse) {
  AddExtensions(extensions);
}

void OVFileList::AddExtension(const OVString& extension) {
  // An empty extension adds no filter, and with no filter at all WantsFile accepts every file.
  if (extension.IsEmpty()) return;
  extensions_.Add(extension);
  scanned_ = false;
}

void OVFileList::AddExtensions(const OVStringArray& extensions) {
  for (int i = 0; i < extensions.GetCount(); ++i) AddExtension(extensions.GetAt(i));
  scanned_ = false;
}

void OVFileList::SetSkipAttributes(DWORD mask) {
  skipAttributes_ = mask;
  scanned_ = false;
}

void OVFileList::SetRecurse(bool recurse) {
  recurse_ = recurse;
  scanned_ = false;
}

void OVFileList::SetIncludeFolders(bool include) {
  includeFolders_ = include;
  scanned_ = false;
}

void OVFileList::SetIncludeFiles(bool include) {
  includeFiles_ = include;
  scanned_ = false;
}

void OVFileList::SetAbortFlag(const bool* abort) {
  abort_ = abort;
  scanned_ = false;
}

// Names already listed stay in the array used until now. With listedFrom_ at -1 the next Scan
// removes nothing from the new array and only appends.
void OVFileList::SetResultArray(OVStringArray* results) {
  names_ = results != nullptr ? results : &ownNames_;
  listedFrom_ = -1;
  scanned_ = false;
}

// With clearResults the whole array is emptied, including names a caller's array held before the
// listing. Without it the old names stay until the next Scan takes them out.
void OVFileList::SetFolder(const OVString& folder, bool clearResults) {
  folder_ = ovsystem::WithOneTrailingBackslash(folder);
  if (clearResults) {
    names_->RemoveAll();
    listedFrom_ = -1;
    totalBytes_ = 0;
  }
  scanned_ = false;
}

void OVFileList::Scan() {
  if (scanned_) return;
  scanned_ = true;
  // A new listing replaces this list's previous one, never what a caller's array held
  // before it, so a setter followed by a question neither repeats names nor counts
  // sizes twice.
  int count = names_->GetCount();
  // With 3 names from the caller and 5 from the last listing, listedFrom_ is 3, and the 5 names
  // from index 3 on are removed. The upper bound covers a caller who has shortened the array in
  // between.
  if (listedFrom_ >= 0 && listedFrom_ <= count) names_->RemoveAt(listedFrom_, count - listedFrom_);
  listedFrom_ = names_->GetCount();
  totalBytes_ = 0;
  ScanFolder(folder_);
}

void OVFileList::Rescan(const OVString& folder) {
  SetFolder(folder, true);
  Scan();
}

void OVFileList::Rescan(const OVString& folder, const OVString& extension) {
  // The old filter is dropped first, so an empty extension here means every file.
  extensions_.RemoveAll();
  AddExtension(extension);
  Rescan(folder);
}

void OVFileList::Rescan(const OVString& folder, const OVString& extension, bool recurse) {
  recurse_ = recurse;
  Rescan(folder, extension);
}

int OVFileList::GetCount() {
  Scan();
  // Counts the whole array, so names a caller's array held before the listing are included.
  return names_->GetCount();
}

OVString OVFileList::GetAt(int index) {
  Scan();
  int count = names_->GetCount();
  if (count == 0) return OVString();
  // The index is clamped at both ends: with 4 names, 9 gives the last and -1 the first. The empty
  // case has returned already, so count - 1 is a valid index.
  if (index >= count) index = count - 1;
  if (index < 0) index = 0;
  return names_->GetAt(index);
}

uint64_t OVFileList::GetTotalSize() {
  Scan();
  return totalBytes_;
}

int OVFileList::CopyTo(OVStringArray& out) {
  Scan();
  for (int i = 0; i < names_->GetCount(); ++i) out.Add(names_->GetAt(i));
  return out.GetCount();
}

bool OVFileList::IsAborted() const {
  // Another thread may set it at any time; it is read afresh before every entry.
  return abort_ != nullptr && *static_cast<const volatile bool*>(abort_);
}

bool OVFileList::WantsFile(const wchar_t* name) const {
  if (extensions_.GetCount() == 0) return true;
  // The text after the last '.'; a name without one is its own extension.
  const wchar_t* dot = wcsrchr(name, L'.');
  // "a.tar.gz" is looked up as "gz", and "README" as "README".
  return extensions_.Find(dot != nullptr ? dot + 1 : name, false, true) >= 0;
}

// Expects folder to end with '\', because the pattern and the paths are made by plain joining.
// Each level has its own finder, so the parent's search stays open while a sub-folder is walked
// and goes on afterwards.
void OVFileList::ScanFolder(const OVString& folder) {
  if (folder.IsEmpty()) return;
  OVFileFinder finder;
  OVFindData entry;
  OVString pattern = folder + L"*.*";
  // The flag is tested before the next entry is fetched. Once it is set, the loops of all levels
  // end in turn, and the names collected so far remain.
  while (!IsAborted() && finder.FindNext(entry, pattern)) {
    // "." and ".." must go before the folder branch, or the recursion would re-enter the same
    // folder or climb to its parent.
    if (entry.IsDotEntry()) continue;
    const WIN32_FIND_DATAW& data = entry.GetData();
    // Comes before the folder test, so a skipped folder is neither listed nor entered and its
    // content is missing from the total too.
    if (skipAttributes_ != 0 && (data.dwFileAttributes & skipAttributes_) != 0) continue;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      OVString path = folder + data.cFileName;
      if (includeFolders_) names_->Add(path);
      // A junction or symbolic link is listed, never entered.
      if (recurse_ && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        path.AppendChar(L'\\');
        ScanFolder(path);
      }
    } else if (includeFiles_ && WantsFile(data.cFileName)) {
      names_->Add(folder + data.cFileName);
      // Only listed files count: a file refused by the filter adds nothing to the total.
      totalBytes_ += (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
  }
}

int ListFiles(const OVString& folder, OVStringArray& out, bool recurse, const OVString& extension) {
  OVFileList list(folder, extension, recurse);
  // Set before Scan, so the names go straight into out behind what it already holds, and the
  // returned count includes those earlier entries.
  list.SetResultArray(&out);
  list.Scan();
  return out.GetCount();
}

int ListFiles(const OVString& folder, OVStringArray& out, bool recurse, const OVStringArray& extensions) {
  OVFileList list(folder, extensions, recurse);
  list.SetResultArray(&out);
  list.Scan();
  return out.GetCount();
}

int ListSubfolders(const OVString& folder, OVStringArray& out, bool recurse) {
  OVFileList list(folder, OVString(), recurse);
  list.SetIncludeFolders(true);
  // Files are switched off, but folders are still entered when recurse is set, so deeper
  // sub-folders are found as well.
  list.SetIncludeFiles(false);
  list.SetResultArray(&out);
  list.Scan();
  return out.GetCount();
}

uint64_t GetFolderSize(const OVString& folder, bool recurse) {
  OVFileList list(folder, OVString(), recurse);
  // GetTotalSize triggers the listing. The names gather in the list's own array and go away with
  // it.
  return list.GetTotalSize();
}
