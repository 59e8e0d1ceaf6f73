#pragma once
// OVNativeWnd: a framework window object around a standard Windows control (a window of
// a system class such as "ComboBox" or "Edit"), so that the control lives among
// framework windows and is reached through weak references like any other. It is made
// through OVSystemWnd::Create without class registration and without the creation hook:
// the object is joined to the handle after CreateWindowExW returns, and the control
// keeps its own window procedure (it is not subclassed). The concrete wrappers name the
// system class (GetNativeClassName); the composite's control factory makes them.
//
// The creation operations below make the control kinds of one table (style bits and
// what follows the creation); each answers whether the window was created. The message
// operations send one message each to the control and answer its result.
//
// Files: OVNativeWnd.cpp (the wrappers and their creation), OVNativeMessages.cpp (the
// message operations and the image-list holder).
//
// Threading: the thread that creates the control owns it.

#include <windows.h>
#include <commctrl.h>

#include "core/OVString.h"
#include "ui/framework/syswnd/OVSystemWnd.h"

class OVNativeWnd : public OVSystemWnd {
 public:
  OVNativeWnd() = default;

  // The handle is a window of exactly the class GetNativeClassName names.
  bool IsValidWindow() override;

  // ---- Operation appended to the primary interface ----
  // The system class of the control ("ComboBox", "Edit").
  virtual OVString GetNativeClassName() = 0;

  // ---- Creation: parent, rectangle (in the parent's client coordinates), control id ----
  // A combo box (bordered, scrolled, tab stop, no integral height, auto-scrolling):
  // a drop-down list with dropDownList, else an editable drop-down; the default font.
  bool CreateComboBox(const OVWndRef& parent, bool dropDownList, int id, const RECT& rect);
  // A notifying list box with border, scroll bar and tab stop; the default font.
  bool CreateListBox(const OVWndRef& parent, const RECT& rect, int id);
  // A progress bar over 0 to maximum, at 0.
  bool CreateProgressBar(const OVWndRef& parent, const RECT& rect, int id, int maximum);
  // A track bar without ticks (vertical when asked) over minimum to maximum at
  // position, set without redraws.
  bool CreateTrackBar(const OVWndRef& parent, const RECT& rect, int id, bool vertical, int minimum, int maximum,
                      int position);
  // A multi-line automatic check box (three states when asked) with state
  // (BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE); the default font.
  bool CreateCheckBox(const OVWndRef& parent, const RECT& rect, int id, bool threeState, int state);
  // A visible tab-stop child; the default font.
  bool CreateTabStopControl(const OVWndRef& parent, const RECT& rect, int id);
  // Any control with the caller's style, ex-style and title; nothing after.
  bool CreateControl(const OVWndRef& parent, const RECT& rect, int id, DWORD style, DWORD exStyle = 0,
                     const wchar_t* title = L"");

  // ---- Messages of list views ----
  // LVM_GETITEMRECT with the kind (LVIR_BOUNDS, ...); false on failure.
  bool GetItemRect(int item, int kind, RECT* rect);
  // LVM_GETSUBITEMRECT.
  bool GetSubItemRect(int item, int subItem, int kind, RECT* rect);
  // LVM_GETITEMTEXTW, the buffer doubling from 256 characters while the text fills it.
  OVString GetItemText(int item, int subItem);
  // Checked when the state image is not 1 (unchecked).
  bool GetCheckState(int item);
  // State image 2 for checked, 1 for not.
  bool SetCheckState(int item, bool checked);
  bool SetItemState(int item, UINT state, UINT mask);
  // LVM_INSERTCOLUMNW; width and sub-item only when not -1. The new index, -1 on failure.
  int InsertColumn(int column, const wchar_t* text, int format, int width, int subItem);
  // LVM_INSERTITEMW; the new index, -1 on failure.
  int InsertItem(const LVITEMW& item);
  // LVM_GETCOLUMNORDERARRAY; count -1 takes the header's item count (false when it has
  // none).
  bool GetColumnOrder(int count, int* order);
  // LVM_GETIMAGELIST; the list stays the control's.
  HIMAGELIST GetListImageList(int kind);

  // ---- Messages of tree views ----
  bool GetTreeItem(TVITEMW* item);
  // TVM_GETITEMRECT; textOnly limits it to the label.
  bool GetTreeItemRect(HTREEITEM item, bool textOnly, RECT* rect);
  HTREEITEM GetNextVisible(HTREEITEM item);
  HTREEITEM GetFirstVisible();
  HTREEITEM GetDropHighlight();
  HWND GetTreeEditControl();
  HIMAGELIST GetTreeImageList(int kind);

  // ---- Messages of tabs, up-down, progress, track bars, buttons, statics ----
  // TCM_INSERTITEMW; the new index, -1 on failure.
  int InsertTab(int index, const TCITEMW& item);
  void SetUpDownRange(int minimum, int maximum);
  void SetUpDownPos(int position);
  // PBM_GETRANGE: *low and *high.
  void GetProgressRange(int* low, int* high);
  void SetProgressRange(int minimum, int maximum);
  void SetProgressPos(int position);
  void SetTrackMin(int minimum, bool redraw);
  void SetTrackMax(int maximum, bool redraw);
  void SetTrackPos(int position, bool redraw);
  void SetCheck(int state);
  // STM_SETICON; the previous icon.
  HICON SetStaticIcon(HICON icon);
  // WM_PRINT into dc with the PRF_* flags.
  void PrintInto(HDC dc, DWORD flags);
  // ReleaseDC of a device context of this control.
  bool ReleaseDeviceContext(HDC dc);

 private:
  bool CreateWithFont(const OVWndRef& parent, const RECT& rect, int id, DWORD style);
};

// A combo box control. Its window is at least 480 pixels high, the room of its list.
class OVNativeComboBox : public OVNativeWnd {
 public:
  static constexpr int kMinimumHeight = 480;

  OVString GetNativeClassName() override { return OVString(L"ComboBox"); }
  bool SetWindowPosRaw(const OVWndRef& insertAfter, int x, int y, int width, int height, UINT flags) override;
};

// An edit control.
class OVNativeEdit : public OVNativeWnd {
 public:
  OVString GetNativeClassName() override { return OVString(L"Edit"); }
};

// An image list with an owned flag: an owned list is destroyed (ImageList_Destroy) when
// it is replaced or cleared, a borrowed one never.
class OVImageListHolder {
 public:
  OVImageListHolder() = default;
  ~OVImageListHolder() { Clear(); }
  OVImageListHolder(const OVImageListHolder&) = delete;
  OVImageListHolder& operator=(const OVImageListHolder&) = delete;

  void Set(HIMAGELIST list, bool owned);
  void Clear();
  HIMAGELIST Get() const { return list_; }
  bool IsOwned() const { return owned_; }

 private:
  HIMAGELIST list_ = nullptr;
  bool owned_ = false;
};
