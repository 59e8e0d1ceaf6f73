#pragma once
// OVCopyPlan walks a source folder tree into a list of folder, file and link entries and
// then copies or moves the tree; the installer moves and copies folder trees with it.
//
// Plan order: each folder comes before everything below it, and a folder's own files
// (and links) follow the entries of its sub-folders. Executing creates every folder
// first, then copies every file (overwriting), then, for a move, deletes the sources
// from the last entry to the first, so emptied folders go last (with any parent the
// move leaves empty). A source that is also a target of the plan (overlapping trees)
// is never deleted, nor is the source of an entry that failed.
//
// A folder whose listing broke off (it cannot be read, or its path is too long to
// search) makes the whole copy or move fail: its content is not in the plan, so it is
// neither copied nor deleted. A source folder that does not exist plans nothing.
//
// Junctions and symbolic links (reparse points) are never walked into: each is copied
// as the link it is (the same reparse data at the target) and, for a move, removed as a
// link; its target's files are never copied or deleted. A link the system cannot read
// or make fails like any entry.
//
// Threading: a plan belongs to one thread.

#include <windows.h>

#include "core/OVArray.h"
#include "core/OVString.h"

struct OVCopyPlanEntry {
  static constexpr int kFile = 0;
  static constexpr int kFolder = 1;
  static constexpr int kLink = 2;  // a junction or symbolic link, copied as itself

  int kind = kFile;
  OVString source;
  OVString target;
  bool done = false;
  bool listed = true;  // a folder: its listing ran to the end
};

class OVCopyPlan {
 public:
  // Plans the tree below source (sub-folders only with recurse) into target.
  OVCopyPlan(const OVString& source, const OVString& target, bool recurse);
  OVCopyPlan(const OVCopyPlan&) = delete;
  OVCopyPlan& operator=(const OVCopyPlan&) = delete;

  // Runs the plan once: true when every entry was done; false on a second call.
  bool Execute(bool move);
  void RemoveAll() { entries_.RemoveAll(true); }

  int GetCount() const { return entries_.GetCount(); }
  const OVCopyPlanEntry& GetAt(int index) const { return *entries_[index]; }

 private:
  void Plan(const OVString& source, const OVString& target, bool recurse);

  OVObjArray<OVCopyPlanEntry> entries_{true};
  bool executed_ = false;
};

// Builds a plan and executes it.
bool CopyFolderTree(const OVString& source, const OVString& target, bool move, bool recurse);
bool CopyFolder(const OVString& source, const OVString& target, bool recurse);  // move false
bool MoveFolder(const OVString& source, const OVString& target, bool recurse);  // move true

namespace ovsystem {

// Makes target a link with the reparse data of the link source (a folder link becomes
// a folder link, a file link a file link); a target it had to create is removed again
// when the link cannot be set. False when the source is no link or the system refuses.
bool CopyReparsePoint(const OVString& source, const OVString& target);
// Removes the link itself, never what it points to.
bool RemoveReparsePoint(const OVString& path);

}  // namespace ovsystem
