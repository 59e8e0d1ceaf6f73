#pragma once
// Times of single files: reading and setting the last-write time as an OVDateTime
// (local time), copying times from one file to another, and reading the three times of
// an open file. The file loader asks a server whether a cached download is still
// current with a local file's modification time.
//
// Every function reports through its result only; none shows a message or retries.
//
// Threading: the functions hold no state and may run on any thread.

#include <windows.h>

#include "core/OVDateTime.h"
#include "core/OVString.h"

// The three times of a file, as the system keeps them (UTC).
struct OVFileTimeSet {
  FILETIME creation;
  FILETIME lastAccess;
  FILETIME lastWrite;
};

// The file's last-write time in local time; unset (0) when the file is missing.
OVDateTime GetFileModifiedTime(const OVString& path);
// Sets only the last-write time (given in local time); false when the date cannot be a
// file time or the file cannot be opened for writing.
bool SetFileModifiedTime(const OVString& path, const OVDateTime& localTime);
// Sets the chosen times of target to those of source, one call per time. True when both
// files could be opened, whatever the time calls answer.
bool CopyFileTimes(const OVString& source, const OVString& target, bool creation, bool lastAccess, bool lastWrite);
bool GetFileTimes(HANDLE file, OVFileTimeSet* times);
