#pragma once
// OVFileList lists a folder once, optionally with its sub-folders, filtered by file
// extension and attributes, and adds up the sizes of the files it lists. The listing is
// made on the first question and kept until a setter or Rescan asks for a new one.
//
// Names come as full paths in the file system's order; a folder comes before its
// content. Listing again (after a setter) replaces the names of the previous listing. Junctions and symbolic links
// (reparse points) are listed like any entry but never walked into, so a link cannot lead a listing out of its tree or
// round a cycle. A folder that cannot be listed yields nothing and no error.
//
// Threading: one thread uses a list. The abort flag is the only input from other
// threads: setting the bool ends a long listing before its next entry.

#include <windows.h>

#include <cstdint>

#include "core/OVString.h"
#include "core/OVStringArray.h"

class OVFileList {
 public:
  // extension: one extension without dot ("flac"); empty lists every file.
  OVFileList(const OVString& folder, const OVString& extension, bool recurse);
  // Every non-empty element of extensions is a wanted extension.
  OVFileList(const OVString& folder, const OVStringArray& extensions, bool recurse);
  OVFileList(const OVFileList&) = delete;
  OVFileList& operator=(const OVFileList&) = delete;

  // Each setter makes the next question list again.
  void AddExtension(const OVString& extension);  // ignored when empty
  void AddExtensions(const OVStringArray& extensions);
  // Entries with any of these attribute bits are passed over; 0 passes none over.
  void SetSkipAttributes(DWORD mask);
  void SetRecurse(bool recurse);
  void SetIncludeFolders(bool include);
  void SetIncludeFiles(bool include);
  // Read before each entry; null for none.
  void SetAbortFlag(const bool* abort);
  // Names go into results (appended); null restores the list's own array.
  void SetResultArray(OVStringArray* results);
  // folder gets one trailing '\'; with clearResults the names and the total go too.
  void SetFolder(const OVString& folder, bool clearResults);

  // Lists once; nothing happens when the listing is current.
  void Scan();
  // Replaces the folder (and the filter, and the recursion, where given), clears the
  // names and the total, and lists.
  void Rescan(const OVString& folder);
  void Rescan(const OVString& folder, const OVString& extension);
  void Rescan(const OVString& folder, const OVString& extension, bool recurse);

  // Each lists first when needed.
  int GetCount();
  // An index at or past the end gives the last name; an empty list gives "".
  OVString GetAt(int index);
  uint64_t GetTotalSize();
  // Appends every name to out; out's count afterwards.
  int CopyTo(OVStringArray& out);

 private:
  void ScanFolder(const OVString& folder);
  bool WantsFile(const wchar_t* name) const;
  bool IsAborted() const;

  bool scanned_ = false;
  OVString folder_;
  OVStringArray extensions_;
  DWORD skipAttributes_ = 0;
  bool recurse_;
  bool includeFolders_ = false;
  bool includeFiles_ = true;
  const bool* abort_ = nullptr;
  OVStringArray ownNames_;
  OVStringArray* names_ = &ownNames_;
  int listedFrom_ = -1;  // where this list's names begin in names_; -1 before a listing
  uint64_t totalBytes_ = 0;
};

// The files (recursively when asked) whose extension is the given one or one of the
// given ones (all for none), appended to out; out's count afterwards.
int ListFiles(const OVString& folder, OVStringArray& out, bool recurse, const OVString& extension);
int ListFiles(const OVString& folder, OVStringArray& out, bool recurse, const OVStringArray& extensions);
// The sub-folders, appended to out; out's count afterwards.
int ListSubfolders(const OVString& folder, OVStringArray& out, bool recurse);
// The total size of every file.
uint64_t GetFolderSize(const OVString& folder, bool recurse);
