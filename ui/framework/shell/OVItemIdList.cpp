// Shell item id lists.

#include "ui/framework/shell/OVItemIdList.h"

#include <shellapi.h>

#include <cstdint>
#include <cstring>

#include "ui/framework/shell/OVShellDesktop.h"

namespace {

// Owns a shell item id list as a block from the desktop's shell allocator, with null meaning
// empty. Queries walk the list by the 16-bit size that starts each item until a zero size ends it.
// SplitLast is the base for taking, dropping or keeping the last item and for finding the folder
// that serves a UI object. Splitting and joining build their results in temporary lists and hand
// the blocks over at the end, so an output may be one of the inputs.
IMalloc* Allocator() {
  OVShellDesktop* desktop = GetShellDesktop();
  return desktop != nullptr ? desktop->GetMalloc() : nullptr;
}

// Copied bytewise because item sizes can be odd, so the next size field need not lie on an even
// address.
uint16_t ItemSize(const BYTE* item) {
  uint16_t size = 0;
  std::memcpy(&size, item, sizeof(size));
  return size;
}

// Bytes of all items, terminator excluded.
int ItemBytes(LPCITEMIDLIST list) {
  if (list == nullptr) return 0;
  const BYTE* item = reinterpret_cast<const BYTE*>(list);
  int total = 0;
  for (uint16_t size = ItemSize(item); size != 0; size = ItemSize(item)) {
    total += size;
    item += size;
  }
  return total;
}

}  // namespace

OVItemIdList& OVItemIdList::operator=(const OVItemIdList& other) {
  // AssignCopy frees the current block before it reads the source, so assigning a list to itself
  // has to be skipped here.
  if (&other != this) AssignCopy(other.list_);
  return *this;
}

void OVItemIdList::Free() {
  if (list_ == nullptr) return;
  if (IMalloc* allocator = Allocator()) allocator->Free(list_);
  list_ = nullptr;
}

// The block's contents are undefined until the caller fills them, terminator included. If no block
// can be had, list_ stays null, which callers check before writing.
void OVItemIdList::Allocate(int byteCount) {
  Free();
  if (IMalloc* allocator = Allocator()) {
    list_ = static_cast<LPITEMIDLIST>(allocator->Alloc(static_cast<SIZE_T>(byteCount)));
  }
}

void OVItemIdList::AssignCopy(LPCITEMIDLIST list) {
  Free();
  IMalloc* allocator = Allocator();
  if (list == nullptr || allocator == nullptr) return;
  // The size is that of the allocated block, not a walk to the terminator, so list must be a block
  // from this same allocator. A size of 0 or -1 leaves the object empty.
  SIZE_T size = allocator->GetSize(const_cast<LPITEMIDLIST>(list));
  if (size == static_cast<SIZE_T>(-1) || size == 0) return;
  Allocate(static_cast<int>(size));
  if (list_ != nullptr) std::memcpy(list_, list, size);
}

void OVItemIdList::Attach(LPITEMIDLIST list) {
  Free();
  // Ownership passes here: Free will later return this block to the shell allocator, so the caller
  // must not free it.
  list_ = list;
}

void OVItemIdList::ParseDisplayName(const wchar_t* name, IShellFolder* folder) {
  Free();
  if (folder == nullptr || name == nullptr) return;
  LPITEMIDLIST parsed = nullptr;
  if (SUCCEEDED(folder->ParseDisplayName(nullptr, nullptr, const_cast<wchar_t*>(name), nullptr,
                                         &parsed, nullptr))) {
    // The shell allocates the parsed list and the caller has to free it, so it is kept as it is,
    // without a copy.
    list_ = parsed;
  }
}

int OVItemIdList::GetItemCount() const {
  if (list_ == nullptr) return 0;
  const BYTE* item = reinterpret_cast<const BYTE*>(list_);
  int count = 0;
  for (uint16_t size = ItemSize(item); size != 0; size = ItemSize(item)) {
    ++count;
    item += size;
  }
  return count;
}

// Items of 20, 30 and 40 bytes give 90 + 2 = 92; a list holding only a terminator gives 2, while
// an empty object gives 0.
int OVItemIdList::GetSize() const { return list_ == nullptr ? 0 : ItemBytes(list_) + 2; }

OVString OVItemIdList::GetPath(bool pathOnly) const {
  if (list_ == nullptr) return OVString();
  wchar_t buffer[1024] = {};
  OVString path;
  if (::SHGetPathFromIDListW(list_, buffer)) {
    path = buffer;
  } else if (!pathOnly) {
    SHFILEINFOW info{};
    if (::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(list_), 0, &info, sizeof(info),
                         SHGFI_DISPLAYNAME | SHGFI_PIDL) != 0) {
      path = info.szDisplayName;
    }
  }
  path.FixTrailingBackslash();
  return path;
}

// One walk finds the start of the last item and the total. With items of 20, 30 and 40 bytes,
// total is 90, lastSize 40 and parentSize 50, so blocks of 52 and 42 bytes are made. With one item
// parentSize is 0 and the parent is just its terminator.
void OVItemIdList::SplitLast(OVItemIdList& parent, OVItemIdList& last) const {
  const BYTE* start = reinterpret_cast<const BYTE*>(list_);
  const BYTE* lastItem = nullptr;
  int total = 0;
  if (start != nullptr) {
    const BYTE* item = start;
    for (uint16_t size = ItemSize(item); size != 0; size = ItemSize(item)) {
      lastItem = item;
      total += size;
      item += size;
    }
  }
  int lastSize = lastItem != nullptr ? ItemSize(lastItem) : 0;
  int parentSize = total - lastSize;
  // Build both before assigning: parent or last may be this list.
  OVItemIdList newParent;
  newParent.Allocate(parentSize + 2);
  OVItemIdList newLast;
  newLast.Allocate(lastSize + 2);
  if (newParent.list_ != nullptr) {
    BYTE* bytes = reinterpret_cast<BYTE*>(newParent.list_);
    if (parentSize > 0) std::memcpy(bytes, start, static_cast<size_t>(parentSize));
    // The block comes uninitialised, so the terminator is written by hand, one byte at a time
    // since parentSize may be odd.
    bytes[parentSize] = 0;
    bytes[parentSize + 1] = 0;
  }
  if (newLast.list_ != nullptr) {
    BYTE* bytes = reinterpret_cast<BYTE*>(newLast.list_);
    if (lastSize > 0) std::memcpy(bytes, lastItem, static_cast<size_t>(lastSize));
    bytes[lastSize] = 0;
    bytes[lastSize + 1] = 0;
  }
  // Attach may free the block that start and lastItem point into, so neither may be used from here
  // on. Detach empties the temporaries, which keeps their destructors from freeing the blocks
  // handed over.
  parent.Attach(newParent.Detach());
  last.Attach(newLast.Detach());
}

OVItemIdList OVItemIdList::GetLastItem() const {
  OVItemIdList parent;
  OVItemIdList last;
  if (list_ != nullptr) SplitLast(parent, last);
  return last;
}

void OVItemIdList::RemoveLastItem() {
  if (list_ == nullptr) return;
  OVItemIdList last;
  SplitLast(*this, last);
}

void OVItemIdList::KeepLastItem() {
  if (list_ == nullptr) return;
  OVItemIdList parent;
  SplitLast(parent, *this);
}

OVItemIdList OVItemIdList::Combine(const OVItemIdList& second) const {
  OVItemIdList result;
  CombineItemIdLists(*this, second, result);
  return result;
}

void CombineItemIdLists(const OVItemIdList& first, const OVItemIdList& second, OVItemIdList& result) {
  if (first.IsEmpty() || second.IsEmpty()) {
    // With both empty this copies second, itself empty, and result ends up empty too.
    OVItemIdList copy(first.IsEmpty() ? second : first);
    result = copy;
    return;
  }
  // Only first's terminator is dropped; second's closes the joined list. Sizes of 52 and 42 give
  // 50 + 42 = 92 bytes.
  int firstBytes = first.GetSize() - 2;
  int secondBytes = second.GetSize();
  OVItemIdList combined;
  combined.Allocate(firstBytes + secondBytes);
  if (combined.Get() != nullptr) {
    BYTE* bytes = reinterpret_cast<BYTE*>(combined.Get());
    std::memcpy(bytes, first.Get(), static_cast<size_t>(firstBytes));
    std::memcpy(bytes + firstBytes, second.Get(), static_cast<size_t>(secondBytes));
  }
  result.Attach(combined.Detach());
}

bool OVItemIdList::IsEqual(const OVItemIdList& other) const {
  if (list_ == nullptr || other.list_ == nullptr) return list_ == nullptr && other.list_ == nullptr;
  int size = GetSize();
  // Sizes are compared first, so memcmp never reads past the shorter list.
  return size == other.GetSize() && std::memcmp(list_, other.list_, static_cast<size_t>(size)) == 0;
}

HRESULT OVItemIdList::GetUIObject(IShellFolder* folder, REFIID interfaceId, void** object,
                                  HWND owner) const {
  if (folder == nullptr || list_ == nullptr) return E_INVALIDARG;
  OVItemIdList parent;
  OVItemIdList last;
  SplitLast(parent, last);
  IShellFolder* parentFolder = nullptr;
  // GetUIObjectOf takes items relative to the folder it is called on, so the parent folder is
  // bound first and then given the last item alone.
  HRESULT bound = folder->BindToObject(parent.Get(), nullptr, IID_IShellFolder,
                                       reinterpret_cast<void**>(&parentFolder));
  IShellFolder* asked = SUCCEEDED(bound) && parentFolder != nullptr ? parentFolder : folder;
  LPCITEMIDLIST item = last.Get();
  HRESULT result = asked->GetUIObjectOf(owner, 1, &item, interfaceId, nullptr, object);
  // Only the reference gained from the bind is released; folder remains the caller's.
  if (parentFolder != nullptr) parentFolder->Release();
  return result;
}
