// The message operations of the native control wrappers, one message each, and the
// image-list holder.

#include <vector>

#include "ui/framework/native/OVNativeWnd.h"

// ---- List views ----

bool OVNativeWnd::GetItemRect(int item, int kind, RECT* rect) {
  if (rect == nullptr) return false;
  rect->left = kind;  // the message reads the kind from the rectangle
  return SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(rect)) != 0;
}

bool OVNativeWnd::GetSubItemRect(int item, int subItem, int kind, RECT* rect) {
  if (rect == nullptr) return false;
  // Both inputs travel in the rectangle that the answer then overwrites: the sub-item index in
  // top, the kind in left. They must be in place before the send.
  rect->top = subItem;
  rect->left = kind;
  return SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(rect)) != 0;
}

OVString OVNativeWnd::GetItemText(int item, int subItem) {
  // The message answers the characters copied; a text that fills the buffer may be
  // longer, so the buffer doubles until it does not.
  std::vector<wchar_t> buffer(256);
  for (;;) {
    LVITEMW request{};
    // For this message the control takes the item from WPARAM and only the sub-item, buffer and
    // size from the structure, so iItem and mask stay zero.
    request.iSubItem = subItem;
    request.pszText = buffer.data();
    request.cchTextMax = static_cast<int>(buffer.size());
    LRESULT copied = SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&request));
    // The control copies at most size - 1 characters and a terminator. With 256, an answer of 254
    // ends the loop, while 255 may be a cut text and is read again into 512. The second test stops
    // the doubling at 16,777,216 characters, where the text is returned as far as it was copied.
    if (copied < static_cast<LRESULT>(buffer.size()) - 1 || buffer.size() >= (1u << 24)) {
      buffer.back() = 0;
      return OVString(buffer.data());
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool OVNativeWnd::GetCheckState(int item) {
  // The mask leaves only bits 12 to 15, which hold the state image index, so the shift yields the
  // bare index: 0x2000 becomes 2, 0x1000 becomes 1.
  UINT state = static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_STATEIMAGEMASK));
  return (state >> 12) != 1;
}

bool OVNativeWnd::SetCheckState(int item, bool checked) {
  // INDEXTOSTATEIMAGEMASK shifts the index up by 12 bits, the reverse of the shift in
  // GetCheckState. The mask confines the change to the state image, so selection and focus stay as
  // they are.
  return SetItemState(item, INDEXTOSTATEIMAGEMASK(checked ? 2 : 1), LVIS_STATEIMAGEMASK);
}

// Only the bits set in mask change; a bit of state outside it is ignored. An item of -1 applies
// the change to every item of the list view.
bool OVNativeWnd::SetItemState(int item, UINT state, UINT mask) {
  LVITEMW request{};
  request.state = state;
  request.stateMask = mask;
  return SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&request)) != 0;
}

int OVNativeWnd::InsertColumn(int column, const wchar_t* text, int format, int width, int subItem) {
  LVCOLUMNW request{};
  request.mask = LVCF_FMT | LVCF_TEXT;
  request.fmt = format;
  // LVCOLUMNW serves reading as well as writing, so its text pointer is not const; the insertion
  // only reads it. Null becomes an empty text because LVCF_TEXT is already set and needs a valid
  // pointer.
  request.pszText = const_cast<wchar_t*>(text != nullptr ? text : L"");
  // The control reads a field only when its mask bit is set, so a width of -1 is never sent as a
  // number. The sub-item below follows the same rule.
  if (width != -1) {
    request.mask |= LVCF_WIDTH;
    request.cx = width;
  }
  if (subItem != -1) {
    request.mask |= LVCF_SUBITEM;
    request.iSubItem = subItem;
  }
  return static_cast<int>(
      SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&request)));
}

int OVNativeWnd::InsertItem(const LVITEMW& item) {
  // The position comes from item.iItem, since WPARAM must be 0 for this message.
  return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

bool OVNativeWnd::GetColumnOrder(int count, int* order) {
  if (order == nullptr) return false;
  // The caller's array must have room for count entries; with -1 that means one for each column of
  // the header.
  if (count == -1) {
    HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER, 0, 0));
    if (header != nullptr) count = static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    // Catches both ways the count can still be -1: there was no header to ask, or the header
    // answered its failure value.
    if (count == -1) return false;
  }
  return SendMessage(LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(order)) != 0;
}

HIMAGELIST OVNativeWnd::GetListImageList(int kind) {
  return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(kind), 0));
}

// ---- Tree views ----

bool OVNativeWnd::GetTreeItem(TVITEMW* item) {
  // The caller fills hItem and mask first: they say which item is read and which fields come back.
  return SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item)) != 0;
}

bool OVNativeWnd::GetTreeItemRect(HTREEITEM item, bool textOnly, RECT* rect) {
  if (rect == nullptr) return false;
  // The message reads the item from the rectangle's first bytes.
  *reinterpret_cast<HTREEITEM*>(rect) = item;
  // The control answers FALSE for an item that is not visible, such as a child of a collapsed
  // parent. The rectangle then holds no usable coordinates.
  return SendMessage(TVM_GETITEMRECT, textOnly ? TRUE : FALSE, reinterpret_cast<LPARAM>(rect)) != 0;
}

HTREEITEM OVNativeWnd::GetNextVisible(HTREEITEM item) {
  // Starting from GetFirstVisible and passing each answer back in walks down the visible items
  // until null. The item passed in must itself be visible.
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM OVNativeWnd::GetFirstVisible() {
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
}

HTREEITEM OVNativeWnd::GetDropHighlight() {
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_DROPHILITE, 0));
}

HWND OVNativeWnd::GetTreeEditControl() { return reinterpret_cast<HWND>(SendMessage(TVM_GETEDITCONTROL, 0, 0)); }

HIMAGELIST OVNativeWnd::GetTreeImageList(int kind) {
  return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(kind), 0));
}

// ---- Tabs, up-down, progress, track bars, buttons, statics ----

int OVNativeWnd::InsertTab(int index, const TCITEMW& item) {
  return static_cast<int>(SendMessage(TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

void OVNativeWnd::SetUpDownRange(int minimum, int maximum) {
  // The message wants the maximum in the low word and the minimum in the high word, the reverse of
  // the parameter order here. Both travel as signed 16-bit values: -5 to 40 is sent as 0xFFFB0028.
  SendMessage(UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(maximum), static_cast<WORD>(minimum)));
}

void OVNativeWnd::SetUpDownPos(int position) {
  SendMessage(UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(position), 0));
}

void OVNativeWnd::GetProgressRange(int* low, int* high) {
  PBRANGE range{};
  // The structure starts at zero, so a control that does not answer yields 0 and 0. Either output
  // pointer may be null when the caller wants one end only.
  SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
  if (low != nullptr) *low = range.iLow;
  if (high != nullptr) *high = range.iHigh;
}

void OVNativeWnd::SetProgressRange(int minimum, int maximum) {
  // This message carries each end in a full 32-bit parameter, so the range is not bound to 16 bits
  // as in SetUpDownRange.
  SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(minimum), static_cast<LPARAM>(maximum));
}

void OVNativeWnd::SetProgressPos(int position) { SendMessage(PBM_SETPOS, static_cast<WPARAM>(position), 0); }

void OVNativeWnd::SetTrackMin(int minimum, bool redraw) {
  SendMessage(TBM_SETRANGEMIN, redraw ? TRUE : FALSE, static_cast<LPARAM>(minimum));
}

void OVNativeWnd::SetTrackMax(int maximum, bool redraw) {
  SendMessage(TBM_SETRANGEMAX, redraw ? TRUE : FALSE, static_cast<LPARAM>(maximum));
}

void OVNativeWnd::SetTrackPos(int position, bool redraw) {
  SendMessage(TBM_SETPOS, redraw ? TRUE : FALSE, static_cast<LPARAM>(position));
}

void OVNativeWnd::SetCheck(int state) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(state), 0); }

HICON OVNativeWnd::SetStaticIcon(HICON icon) {
  return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon), 0));
}

void OVNativeWnd::PrintInto(HDC dc, DWORD flags) {
  SendMessage(WM_PRINT, reinterpret_cast<WPARAM>(dc), static_cast<LPARAM>(flags));
}

// The device context must come from this same window and be released on the thread that obtained
// it.
bool OVNativeWnd::ReleaseDeviceContext(HDC dc) { return ::ReleaseDC(hwnd_, dc) != 0; }

// ---- OVImageListHolder ----

void OVImageListHolder::Set(HIMAGELIST list, bool owned) {
  // The list already held is not replaced: only who destroys it changes. Clearing it
  // first would destroy an owned list and keep its dead handle.
  if (list == list_) {
    // Setting null on an empty holder leaves the flag false, whatever owned says.
    owned_ = owned && list != nullptr;
    return;
  }
  // The new list is known to differ from the held one here, so destroying the old list cannot hit
  // the one about to be stored.
  Clear();
  list_ = list;
  owned_ = owned;
}

// The fields are emptied before the list is destroyed, so the holder does not name a dead handle.
// A second call finds null and does nothing, which lets the destructor call it unconditionally.
void OVImageListHolder::Clear() {
  HIMAGELIST list = list_;
  bool owned = owned_;
  list_ = nullptr;
  owned_ = false;
  if (owned && list != nullptr) ImageList_Destroy(list);
}
