// Messages to one window, the texts of native controls, and list views.

#include <windows.h>

#include <commctrl.h>
#include <oleauto.h>

#include "system/info/OVSystemInfo.h"
#include "system/threads/OVMessagePump.h"
#include "ui/framework/windows/OVWindowManager.h"
#include "ui/framework/windows/OVWindowUtilities.h"
#include "ui/framework/windows/OVWnd.h"
#include "ui/framework/windows/OVWndRef.h"

namespace {

// Room a window text is read into when the window reports a length of 0 (some
// controls answer their length late).
constexpr int kUnknownTextLength = 255;

// Reads length characters with a getter that writes at most length + 1 cells (the
// terminator included).
template <typename Read>
OVString ReadText(int length, Read read) {
  // CB_ERR and LB_ERR are negative, so a length query for a missing entry ends here with an empty
  // text.
  if (length < 0) return OVString();
  OVString text;
  wchar_t* buffer = text.LockBuffer(length, false, false);
  // A getter that fails without writing still leaves a terminated, empty text in the buffer.
  buffer[0] = 0;
  int copied = read(buffer, length + 1);
  // A count outside 0 to length, such as an error code returned by the getter, is not taken as the
  // length; -1 is passed in its place.
  text.ReleaseBuffer(copied >= 0 && copied <= length ? copied : -1);
  return text;
}

// False for a window that is gone, since its class name reads as empty.
bool IsClass(HWND hwnd, const wchar_t* className) { return GetHwndClassName(hwnd).CompareNoCase(className) == 0; }

}  // namespace

void PumpPaintMessages(HWND hwnd) {
  // The same message is given as both ends of the range, so other messages of the window stay
  // queued.
  PumpPendingMessages(hwnd, WM_PAINT, WM_PAINT);
  PumpPendingMessages(hwnd, WM_ERASEBKGND, WM_ERASEBKGND);
  PumpPendingMessages(hwnd, WM_NCPAINT, WM_NCPAINT);
}

LRESULT SendMessageToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Goes through the window object instead of the Win32 call, so a live HWND without an object
  // receives nothing. A result of 0 does not tell this from a handler that answered 0.
  OVWnd* window = FindWindowObject(hwnd, true);
  return window != nullptr ? window->SendMessage(message, wParam, lParam) : 0;
}

bool PostTextMessage(HWND hwnd, UINT message, WPARAM wParam, const wchar_t* text) {
  DWORD process = 0;
  if (!IsLiveWindow(hwnd)) return false;
  ::GetWindowThreadProcessId(hwnd, &process);
  // The string's address means nothing in another process, which could neither read
  // nor free it.
  if (process != ::GetCurrentProcessId()) return false;
  // A null text is sent as an empty string, so the receiver gets a real BSTR to free in every
  // case.
  BSTR copy = ::SysAllocString(text != nullptr ? text : L"");
  if (copy == nullptr) return false;
  // From here on the string belongs to the receiver; freeing it here as well would free it twice.
  if (::PostMessageW(hwnd, message, wParam, reinterpret_cast<LPARAM>(copy))) return true;
  ::SysFreeString(copy);
  return false;
}

void SetRedraw(const OVWndRef& window, bool redraw) {
  if (!window.IsSet()) return;
  OVWndRef parent = window.Get()->GetParent();
  if (!parent.IsWindow()) return;
  if (!redraw) {
    // Pending painting has to happen before WM_SETREDRAW turns drawing off, or the parent would
    // keep showing its old content.
    parent.Get()->Update();
    parent.Get()->SendMessage(WM_SETREDRAW, FALSE, 0);
    return;
  }
  // Drawing is enabled before the repaint below, which would otherwise have no visible effect.
  parent.Get()->SendMessage(WM_SETREDRAW, TRUE, 0);
  HWND hwnd = window.GetHwnd();
  if (!IsLiveWindow(hwnd) || !window.Get()->IsVisible(false)) return;
  const UINT flags = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;
  if (IsClass(hwnd, L"SysListView32")) {
    // The header is a window of its own inside the list view, so it gets its own redraw.
    HWND header = reinterpret_cast<HWND>(::SendMessageW(hwnd, LVM_GETHEADER, 0, 0));
    if (header != nullptr) ::RedrawWindow(header, nullptr, nullptr, flags);
  }
  ::RedrawWindow(hwnd, nullptr, nullptr, flags);
}

OVString GetHwndClassName(HWND hwnd) {
  if (hwnd == nullptr || !::IsWindow(hwnd)) return OVString();
  // Room for 256 characters and the terminator.
  wchar_t name[257];
  int length = ::GetClassNameW(hwnd, name, 257);
  return length > 0 ? OVString(name, length) : OVString();
}

OVString GetControlText(HWND hwnd, int index) {
  if (!IsLiveWindow(hwnd)) return OVString();
  // With index -1 a combo box falls through to the window text below, which is the text of its
  // edit field or selection.
  if (index >= 0 && IsClass(hwnd, L"ComboBox")) {
    int length = static_cast<int>(::SendMessageW(hwnd, CB_GETLBTEXTLEN, index, 0));
    return ReadText(length, [&](wchar_t* buffer, int) {
      return static_cast<int>(::SendMessageW(hwnd, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(buffer)));
    });
  }
  if (IsClass(hwnd, L"ListBox")) {
    // LB_GETCURSEL answers LB_ERR, which is -1, when nothing is selected; the next line turns that
    // into an empty text.
    int item = index >= 0 ? index : static_cast<int>(::SendMessageW(hwnd, LB_GETCURSEL, 0, 0));
    if (item < 0) return OVString();
    int length = static_cast<int>(::SendMessageW(hwnd, LB_GETTEXTLEN, item, 0));
    return ReadText(length, [&](wchar_t* buffer, int) {
      return static_cast<int>(::SendMessageW(hwnd, LB_GETTEXT, item, reinterpret_cast<LPARAM>(buffer)));
    });
  }
  int length = ::GetWindowTextLengthW(hwnd);
  // A real text behind a reported 0 is then read up to 255 characters; an empty one still comes
  // back empty.
  if (length == 0) length = kUnknownTextLength;
  return ReadText(length, [&](wchar_t* buffer, int room) { return ::GetWindowTextW(hwnd, buffer, room); });
}

OVString GetDlgItemText(HWND dialog, int id) {
  // An unknown id makes GetDlgItem return null, which GetControlText answers with an empty text.
  return IsLiveWindow(dialog) ? GetControlText(::GetDlgItem(dialog, id), -1) : OVString();
}

void SetControlText(const wchar_t* text, HWND hwnd) {
  if (!IsLiveWindow(hwnd)) return;
  const wchar_t* wanted = text != nullptr ? text : L"";
  // Comparing first spares the control a WM_SETTEXT and the repaint that comes with it.
  if (GetControlText(hwnd, -1) != wanted) ::SetWindowTextW(hwnd, wanted);
}

void SelectComboString(const wchar_t* text, HWND hwnd, bool exact) {
  if (!IsLiveWindow(hwnd) || text == nullptr) return;
  LRESULT found = CB_ERR;
  if (exact) {
    // The start index -1 searches the list from its top. This message only finds the entry, so it
    // is selected separately; CB_SELECTSTRING below does both.
    found = ::SendMessageW(hwnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    if (found != CB_ERR) ::SendMessageW(hwnd, CB_SETCURSEL, found, 0);
  } else {
    found = ::SendMessageW(hwnd, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  }
  // Lets an editable combo box show a text that is not among its entries.
  if (found == CB_ERR) SetControlText(text, hwnd);
}

SIZE MeasureTextExtent(const wchar_t* text, HDC dc) {
  SIZE size{0, 0};
  if (text == nullptr || dc == nullptr) return size;
  if (!::GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size)) return SIZE{0, 0};
  return size;
}

int GetListViewMode(HWND hwnd) {
  if (!IsLiveWindow(hwnd)) return 0;
  // Where LVM_GETVIEW is not used, the view is taken from the type bits of the window style.
  if (GetWindowsVersion(nullptr) > kWindows2000 || IsClass(hwnd, L"Orvane Report Control Class")) {
    return static_cast<int>(::SendMessageW(hwnd, LVM_GETVIEW, 0, 0));
  }
  return static_cast<int>(::GetWindowLongW(hwnd, GWL_STYLE) & LVS_TYPEMASK);
}

RECT GetListViewSubItemRect(HWND hwnd, int item, int subItem) {
  RECT rect{0, 0, 0, 0};
  if (item < 0 || !IsLiveWindow(hwnd)) return rect;
  // LVM_GETSUBITEMRECT takes its input through the rectangle it fills: the subitem in top and the
  // wanted part in left. Both must be set before the send.
  rect.top = subItem;
  rect.left = subItem == 0 ? LVIR_LABEL : LVIR_BOUNDS;
  if (!::SendMessageW(hwnd, LVM_GETSUBITEMRECT, item, reinterpret_cast<LPARAM>(&rect))) return RECT{0, 0, 0, 0};
  HWND header = reinterpret_cast<HWND>(::SendMessageW(hwnd, LVM_GETHEADER, 0, 0));
  RECT column{0, 0, 0, 0};
  // A column without width is ignored and the list view's own left and right stay.
  if (header != nullptr && ::SendMessageW(header, HDM_GETITEMRECT, subItem, reinterpret_cast<LPARAM>(&column)) &&
      column.right > column.left) {
    // Header positions are moved into the scrolled view: a column at 100 to 180 with a scroll
    // position of 30 gives 70 to 150.
    int scroll = ::GetScrollPos(hwnd, SB_HORZ);
    rect.left = column.left - scroll;
    rect.right = column.right - scroll;
  }
  return rect;
}

int ListViewSubItemHitTest(HWND hwnd, int x, int y, int* subItem) {
  LVHITTESTINFO info{};
  info.pt = POINT{x, y};
  int item = IsLiveWindow(hwnd) ? static_cast<int>(::SendMessageW(hwnd, LVM_SUBITEMHITTEST, 0,
                                                                  reinterpret_cast<LPARAM>(&info)))
                                : -1;
  // Without an item the subitem is reported as -1 too, so a caller never sees the 0 left from the
  // initialization.
  if (subItem != nullptr) *subItem = item >= 0 ? info.iSubItem : -1;
  return item;
}
