// File times through OVFile and the file's directory entry.

#include "system/files/OVFileTimes.h"

#include "system/files/OVFile.h"
#include "system/files/OVFileFinder.h"

// The time comes from the directory entry, so the file is not opened and a lock held by another
// program does not matter.
OVDateTime GetFileModifiedTime(const OVString& path) {
  const OVFindData entry(path);
  return entry.IsValid() ? entry.GetLastWriteTime() : OVDateTime();
}

bool SetFileModifiedTime(const OVString& path, const OVDateTime& localTime) {
  FILETIME utc;
  // The date is converted first, so an unset date fails before the file is opened.
  if (!localTime.ToFileTime(&utc)) return false;
  OVFile file(path, OVFile::kWrite, 0, OVFile::kOpenExisting);
  if (!file.Open()) return false;
  return SetFileTime(file.GetHandle(), nullptr, nullptr, &utc) != FALSE;
}

bool CopyFileTimes(const OVString& source, const OVString& target, bool creation, bool lastAccess, bool lastWrite) {
  // Opening only existing files keeps a missing target from being created empty.
  OVFile to(target, OVFile::kWrite, 0, OVFile::kOpenExisting);
  OVFile from(source, OVFile::kRead, 0, OVFile::kOpenExisting);
  if (!to.Open() || !from.Open()) return false;
  OVFileTimeSet times;
  if (GetFileTimes(from.GetHandle(), &times)) {
    // With one call per time, a refused time does not hold back the others.
    if (creation) SetFileTime(to.GetHandle(), &times.creation, nullptr, nullptr);
    if (lastAccess) SetFileTime(to.GetHandle(), nullptr, &times.lastAccess, nullptr);
    if (lastWrite) SetFileTime(to.GetHandle(), nullptr, nullptr, &times.lastWrite);
  }
  return true;
}

bool GetFileTimes(HANDLE file, OVFileTimeSet* times) {
  // The null test must come first, as the arguments point into times.
  return times != nullptr && GetFileTime(file, &times->creation, &times->lastAccess, &times->lastWrite);
}
