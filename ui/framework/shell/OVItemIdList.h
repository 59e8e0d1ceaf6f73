#pragma once
// OVItemIdList: owns one shell item id list (a PIDL): a sequence of items, each starting
// with its 16-bit byte count (size field included), ended by a 16-bit zero. It offers
// what the file-name field's completion needs: copy, compare, concatenate, split off the
// last item, parse a display name and turn a list into a path. Lists are allocated and
// freed with the process desktop's shell allocator (GetShellDesktop).
//
// Limits: a list read from memory is walked item by item; nothing stops a list without
// its terminator, so lists come only from the shell or from these operations.
//
// Threading: a value object of one thread, which has initialised COM.

#include <windows.h>

#include <shlobj.h>

#include "core/OVString.h"

class OVItemIdList {
 public:
  OVItemIdList() = default;
  OVItemIdList(const OVItemIdList& other) { AssignCopy(other.list_); }
  OVItemIdList& operator=(const OVItemIdList& other);
  ~OVItemIdList() { Free(); }

  // Frees the list (when there is one) with the shell allocator; empty.
  void Free();
  // Free, then an uninitialised block of byteCount bytes.
  void Allocate(int byteCount);
  // Free, then a copy of list (as many bytes as the allocator gave it); empty for null.
  void AssignCopy(LPCITEMIDLIST list);
  void AssignClone(const OVItemIdList& other) { *this = other; }
  // Free, then takes list over without copying.
  void Attach(LPITEMIDLIST list);
  // Free, then the list folder parses for name (empty on failure).
  void ParseDisplayName(const wchar_t* name, IShellFolder* folder);

  LPITEMIDLIST Get() const { return list_; }
  bool IsEmpty() const { return list_ == nullptr; }
  // Items before the terminator; 0 when empty.
  int GetItemCount() const;
  // Bytes including the terminator; 0 when empty.
  int GetSize() const;
  // The file-system path, or (unless pathOnly) the display name when there is none,
  // given exactly one trailing backslash; an empty result stays empty.
  OVString GetPath(bool pathOnly) const;

  // Every item but the last (with a terminator) into parent, the last item into last. A
  // list without items gives two lists of a terminator only. The list must not be empty.
  void SplitLast(OVItemIdList& parent, OVItemIdList& last) const;
  OVItemIdList GetLastItem() const;
  // The list becomes its parent (a terminator only for a one-item list).
  void RemoveLastItem();
  // The list keeps only its last item.
  void KeepLastItem();
  // This list's items followed by second's.
  OVItemIdList Combine(const OVItemIdList& second) const;

  // Two empty lists are equal, an empty and a non-empty one are not; otherwise the whole
  // lists must match byte for byte.
  bool IsEqual(const OVItemIdList& other) const;
  bool operator==(const OVItemIdList& other) const { return IsEqual(other); }
  bool operator!=(const OVItemIdList& other) const { return !IsEqual(other); }

  // The UI object (interface id) of the list's last item, asked of its parent folder
  // bound through folder (or of folder itself when the bind fails).
  HRESULT GetUIObject(IShellFolder* folder, REFIID interfaceId, void** object, HWND owner) const;

 private:
  friend void CombineItemIdLists(const OVItemIdList&, const OVItemIdList&, OVItemIdList&);
  // Gives the list up without freeing it; the holder is left empty.
  LPITEMIDLIST Detach() {
    LPITEMIDLIST list = list_;
    list_ = nullptr;
    return list;
  }

  LPITEMIDLIST list_ = nullptr;
};

// first's items followed by second (with its terminator) into result; an empty first
// gives a copy of second and the other way round; both empty give an empty result.
void CombineItemIdLists(const OVItemIdList& first, const OVItemIdList& second, OVItemIdList& result);
