/*
 * Turns Windows folder searches into records. FindNext opens a search on its first call, holds the
 * handle in the finder and steps it on later calls, while OVFindData::Find does a single lookup
 * with a local handle. Both put the path in canonical form and ask DriveFolderExists before the
 * system searches. The system returns bare names, so the folder part of the pattern is stored
 * beside the raw data and GetPath joins the two again. Once a search has ended or failed, another
 * FindNext starts over from the first entry.
 */
#include "system/files/OVFileFinder.h"

#include "system/files/OVFileNames.h"
#include "system/paths/OVPaths.h"

namespace {

// Patterns of MAX_PATH characters or more are refused before the system sees them.
constexpr int kMaxPatternLength = 260;

// The folder part of a pattern or path: the text before its last separator.
OVString FolderOfPattern(const OVString& pattern) {
  // Either separator counts: "C:\music\*.flac" gives "C:\music", and "C:\*.*" gives "C:", to which
  // GetFolder later adds the '\' back. A pattern without a separator gives an empty folder.
  int separator = pattern.ReverseFindOneOf(L"\\/");
  return separator >= 0 ? pattern.Left(separator) : OVString();
}

OVDateTime LocalTimeOf(const FILETIME& time) {
  OVDateTime value;
  value.FromFileTime(time);
  return value;
}

}  // namespace

// ---- OVFindData ----

OVFindData::OVFindData(const OVString& path) {
  Find(path);
}

bool OVFindData::Find(const OVString& name) {
  Reset();
  OVString path = CanonicalizePath(name);
  if (path.IsEmpty() || !ovsystem::DriveFolderExists(path)) return false;
  OVFindHandle search(FindFirstFileW(path, &data_));
  if (!search) {
    data_ = WIN32_FIND_DATAW{};
    return false;
  }
  valid_ = true;
  folder_ = FolderOfPattern(path);
  return true;
}

// Trailing separators are stripped, so "C:\music\\" is kept as "C:\music" and GetFolder adds
// exactly one back.
void OVFindData::Set(const OVString& folder, const WIN32_FIND_DATAW& data) {
  data_ = data;
  folder_ = folder;
  while (folder_.GetLastChar() == L'\\' || folder_.GetLastChar() == L'/') folder_.RemoveRight(1);
  valid_ = true;
}

void OVFindData::Reset() {
  valid_ = false;
  data_ = WIN32_FIND_DATAW{};
  folder_.Empty();
}

OVString OVFindData::GetFolder() const {
  wchar_t last = folder_.GetLastChar();
  // An empty folder stays empty: a '\' added here would turn a relative name into one at the
  // drive's root.
  if (folder_.IsEmpty() || last == L'\\' || last == L'/') return folder_;
  return folder_ + L"\\";
}

OVString OVFindData::GetPath() const {
  OVString path;
  path.AssignConcat(GetFolder(), OVString(data_.cFileName));
  return path;
}

bool OVFindData::IsDotEntry() const {
  if (!IsFolder()) return false;
  const wchar_t* name = data_.cFileName;
  // The tests run left to right, so name[2] is read only after two dots. A folder named ".git" or
  // "..." is an ordinary entry.
  return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

OVDateTime OVFindData::GetCreationTime() const {
  return LocalTimeOf(data_.ftCreationTime);
}

OVDateTime OVFindData::GetLastAccessTime() const {
  return LocalTimeOf(data_.ftLastAccessTime);
}

OVDateTime OVFindData::GetLastWriteTime() const {
  return LocalTimeOf(data_.ftLastWriteTime);
}

int64_t OVFindData::GetSize() const {
  if (!valid_) return -1;
  // The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  // High 1 and low 0 give 4294967296.
  return static_cast<int64_t>((static_cast<uint64_t>(data_.nFileSizeHigh) << 32) | data_.nFileSizeLow);
}

// ---- OVFileFinder ----

bool OVFileFinder::FindNext(OVFindData& out, const wchar_t* pattern) {
  if (search_) {
    if (!FindNextFileW(search_.Get(), &out.data_)) {
      out.valid_ = false;
      return Fail(GetLastError());
    }
  } else {
    pattern_ = CanonicalizePath(OVString(pattern != nullptr ? pattern : L"*.*"));
    if (pattern_.IsEmpty()) {
      out.Reset();
      SetLastError(ERROR_INVALID_NAME);
      return false;
    }
    if (pattern_.GetLength() >= kMaxPatternLength) {
      SetLastError(ERROR_BAD_ARGUMENTS);
      return false;
    }
    if (!ovsystem::DriveFolderExists(pattern_)) return false;
    search_.Reset(FindFirstFileW(pattern_, &out.data_));
    if (!search_) {
      out.valid_ = false;
      return Fail(GetLastError());
    }
    folder_ = FolderOfPattern(pattern_);
  }
  // The folder is written on every successful call, since the caller may pass a different record
  // each time.
  out.folder_ = folder_;
  out.valid_ = true;
  return true;
}

void OVFileFinder::Close() {
  search_.Close();
}

// Serves the normal end of a search as well as errors. The caller reads the code before this call
// and it is set again after the close, so closing the handle cannot replace it.
bool OVFileFinder::Fail(DWORD error) {
  search_.Close();
  SetLastError(error);
  return false;
}
