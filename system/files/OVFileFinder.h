#pragma once
// OVFileFinder walks the entries of a folder search (FindFirstFileW / FindNextFileW) and
// fills one OVFindData per entry; OVFindData also looks up a single path. The listing
// and copying walks are built on them.
//
// Before a search starts, the drive service of the tools module is asked whether the
// folder is there (when the module cannot be loaded, the same test is made here), so a
// disconnected drive is never searched. Entries come in the file system's order.
// Failures are results, with the thread's last error: ERROR_BAD_ARGUMENTS for a
// pattern of 260 characters or more, ERROR_INVALID_NAME for an empty one, the system's
// code otherwise.
//
// Threading: a finder or record belongs to one thread.

#include <windows.h>

#include <cstdint>

#include "core/OVDateTime.h"
#include "core/OVHandle.h"
#include "core/OVString.h"

// One folder entry.
class OVFindData {
 public:
  OVFindData() = default;
  // Looks path up (see Find).
  explicit OVFindData(const OVString& path);
  // A copy of an entry found in folder.
  OVFindData(const OVString& folder, const WIN32_FIND_DATAW& data) { Set(folder, data); }

  // Empty and invalid first; then, when the folder of path is there, the first entry
  // the system finds for path (a file, a folder or a pattern's first match).
  bool Find(const OVString& path);
  void Set(const OVString& folder, const WIN32_FIND_DATAW& data);
  // Invalid and empty.
  void Reset();

  bool IsValid() const { return valid_; }
  const WIN32_FIND_DATAW& GetData() const { return data_; }
  OVString GetName() const { return OVString(data_.cFileName); }
  // The folder of the search, with '\' appended unless it ends with '\' or '/'.
  OVString GetFolder() const;
  OVString GetPath() const;  // GetFolder() + GetName()
  DWORD GetAttributes() const { return data_.dwFileAttributes; }
  bool IsFolder() const { return valid_ && (data_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  // A junction or symbolic link (its target is never walked into).
  bool IsReparsePoint() const { return valid_ && (data_.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
  // A folder named "." or "..".
  bool IsDotEntry() const;
  bool IsReadOnly() const { return (data_.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0; }
  // The times in local time.
  OVDateTime GetCreationTime() const;
  OVDateTime GetLastAccessTime() const;
  OVDateTime GetLastWriteTime() const;
  // The 64-bit size; -1 when the record is not valid.
  int64_t GetSize() const;

 private:
  friend class OVFileFinder;

  bool valid_ = false;
  WIN32_FIND_DATAW data_{};
  OVString folder_;  // without its trailing separator
};

class OVFileFinder {
 public:
  OVFileFinder() = default;
  virtual ~OVFileFinder() = default;
  OVFileFinder(const OVFileFinder&) = delete;
  OVFileFinder& operator=(const OVFileFinder&) = delete;

  // The first call starts a search for pattern ("*.*" when null); later calls go on
  // with it and ignore pattern. False at the end (the search is then closed) and on
  // failure.
  virtual bool FindNext(OVFindData& out, const wchar_t* pattern = nullptr);
  // Ends the search; the next FindNext starts a new one.
  void Close();
  bool IsOpen() const { return search_.IsValid(); }

 private:
  bool Fail(DWORD error);

  OVFindHandle search_;
  OVString pattern_;
  OVString folder_;  // of the running search, without its trailing separator
};
