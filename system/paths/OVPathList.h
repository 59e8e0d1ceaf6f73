#pragma once
// OVPathList: a list of paths (an OVStringArray whose items are paths, URLs or XMLFN
// texts) that knows how lists of files reach a program and leave it:
//   - a list text with '|' or quote-blank-quote separators ("a" "b"), in which an XMLFN
//     text stands whole even when it holds a separator;
//   - a drop's or the clipboard's CF_HDROP block, whose folders are gathered into their
//     files, and plain CF_TEXT;
//   - a DROPFILES block built for the clipboard or a drag source.
//
// Gathering a folder walks its real sub-folders depth first, in the file system's order;
// it never enters a junction or symbolic link (nor lists one that stands for a folder),
// so a link out of the tree or back to an ancestor is never followed. A CF_HDROP block
// from another program is checked before it is read: its list must start inside the
// block and end with its double terminator there, else nothing is read.
//
// Threading: one list is used by one thread at a time. The clipboard belongs to the
// thread that opened it for the duration of GetFromClipboard; gathering a large tree
// blocks the calling thread, and the status receiver's texts are its only progress.

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "core/OVString.h"
#include "core/OVStringArray.h"

// What a long gathering reports its progress to.
class OVStatusReceiver {
 public:
  virtual void SetStatusText(const OVString& text) = 0;

 protected:
  ~OVStatusReceiver() = default;
};

class OVPathList : public OVStringArray {
 public:
  OVPathList() = default;
  ~OVPathList() override;

  // Replaces the list by the items of a list text; the new count. Pieces are trimmed of
  // '"' and then of blanks at both ends, and empty ones are left out. Null: empty list.
  int SetFromText(const wchar_t* text);
  // The items joined with '|'.
  void ToText(OVString& out) const;

  // Replaces the list by the names of a CF_HDROP block or the items of a CF_TEXT block
  // (converted through the ANSI code page). A dropped folder gives its files (see
  // AddFolderFiles), with "<folder name>\" as relative prefix (none for a drive root);
  // a dropped file gives itself and an empty relative folder. The receiver (may be
  // null) hears "Gathering files (%d found)" (localised) after each dropped name and
  // each gathered file. False, the list empty, for another format, a block that cannot
  // be locked or a CF_HDROP block that does not hold a well-formed list.
  bool SetFromClipboardData(HGLOBAL data, UINT format, OVStatusReceiver* receiver, OVStringArray* folders,
                            OVStringArray* relativeFolders);
  // The CF_HDROP files on the clipboard (opened for window and closed again); false,
  // the list empty, when it cannot be opened or holds no files.
  bool GetFromClipboard(HWND window);
  // Appends every file below folder, depth first. folders (may be null) receives each
  // sub-folder's relative path (relativePrefix + name + '\'); relativeFolders (may be
  // null) receives, for each file appended, the relative folder it lies in.
  void AddFolderFiles(const OVString& folder, const OVString& relativePrefix, OVStatusReceiver* receiver,
                      OVStringArray* folders, OVStringArray* relativeFolders);
  // A DROPFILES block of the items (wide names, 22 + 2 x the sum of (length + 1) bytes,
  // movable and shareable), or null when the memory cannot be had.
  HGLOBAL ToDropFiles() const;
  // Removes, from the last item to the first, each item whose file does not exist
  // (OVFilename::Exists with the drive service; folders count as missing). Always true.
  bool RemoveMissingFiles();

 private:
  void ReportProgress(OVStatusReceiver* receiver) const;
};

namespace ovsystem {

// The number of names in a DROPFILES block of size bytes, or -1 unless its file list
// starts inside the block and ends there with its double terminator (wide or 8-bit as
// the header says). An empty list is a lone terminator.
int CountDropFiles(const uint8_t* data, size_t size);

}  // namespace ovsystem
