// The window handle wrapper: the primary interface on a Win32 window.

#include "ui/framework/windows/OVBasicWnd.h"

#include <shellapi.h>

#include <cstring>
#include <vector>

#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/windows/OVWindowUtilities.h"

namespace {

// Reads the window's own WS_VISIBLE bit. IsWindowVisible would also need every ancestor to be
// visible, so a visible child of a hidden parent would count as hidden. A null or dead handle
// gives false.
bool IsVisibleWindow(HWND hwnd) {
  return ::IsWindow(hwnd) && (::GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

// Whether every ancestor (through GetParent) answers query (without parents) true.
template <typename Query>
bool AncestorsAllow(OVWnd* window, Query query) {
  OVWndRef ancestor = window->GetParent();
  // The walk starts at the parent, so callers test the window itself first. The depth limit ends
  // the loop if the parent chain is circular; reaching it counts as true.
  for (int depth = 0; ancestor.IsSet() && depth < kOVMaxParentDepth; ++depth) {
    if (!query(ancestor.Get())) return false;
    OVWndRef next = ancestor.Get()->GetParent();
    ancestor = next;
  }
  return true;
}

}  // namespace

OVBasicWnd::OVBasicWnd(HWND hwnd) : hwnd_(hwnd), shown_(IsVisibleWindow(hwnd)) {
  if (hwnd != nullptr) SetState(kOVWndTemporaryWrapper);
}

const char* OVBasicWnd::GetClassName() const { return "OVBasicWnd"; }

bool OVBasicWnd::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVBasicWnd") == 0) ||
         OVCompositeWnd::IsKindOf(className);
}

DWORD OVBasicWnd::GetThreadId() { return ::GetWindowThreadProcessId(hwnd_, nullptr); }

DWORD OVBasicWnd::GetProcessId() {
  DWORD processId = 0;
  ::GetWindowThreadProcessId(hwnd_, &processId);
  return processId;
}

// A null handle counts as already destroyed. hwnd_ is not cleared here, and DestroyWindow fails
// when called from a thread that does not own the window.
bool OVBasicWnd::Destroy() { return hwnd_ == nullptr || ::DestroyWindow(hwnd_) != FALSE; }

OVString OVBasicWnd::GetWin32ClassName() { return GetHwndClassName(hwnd_); }

bool OVBasicWnd::IsEnabled(bool withParents) {
  // IsWindowEnabled looks only at this window's own state, so disabled ancestors need the separate
  // walk.
  if (!::IsWindowEnabled(hwnd_)) return false;
  return !withParents || AncestorsAllow(this, [](OVWnd* ancestor) { return ancestor->IsEnabled(false); });
}

bool OVBasicWnd::Show(int showCommand) {
  // Stored before the walk below, which may turn showCommand into SW_HIDE: the flag keeps what was
  // asked for, not what Windows was told.
  shown_ = showCommand != SW_HIDE;
  if (shown_) {
    // A native window inside a hidden windowless control stays hidden.
    OVWndRef ancestor = GetParent();
    for (int depth = 0; ancestor.IsSet() && depth < kOVMaxParentDepth; ++depth) {
      // Only the unbroken run of control ancestors matters. Past it stands a window whose hidden
      // state Windows itself applies to its children.
      if (!ancestor.Get()->IsKindOf("OVControlWnd")) break;
      if (!ancestor.Get()->IsVisible(false)) {
        showCommand = SW_HIDE;
        break;
      }
      OVWndRef next = ancestor.Get()->GetParent();
      ancestor = next;
    }
  }
  // ShowWindow tells whether the window was visible before, not whether the call succeeded.
  return ::ShowWindow(hwnd_, showCommand) != FALSE;
}

bool OVBasicWnd::IsVisible(bool withParents) {
  if (!shown_) return false;
  return !withParents || AncestorsAllow(this, [](OVWnd* ancestor) { return ancestor->IsVisible(false); });
}

// Win32 counts descendants at any depth, but not the window itself.
bool OVBasicWnd::IsChild(const OVWndRef& window) { return ::IsChild(hwnd_, window.GetHwnd()) != FALSE; }

OVString OVBasicWnd::GetText() {
  if (!::IsWindow(hwnd_)) return OVString();
  int length = ::GetWindowTextLengthW(hwnd_);
  // A length of 0 can mean empty text or a failed query, so the read is still tried, with a
  // 256-character buffer.
  if (length <= 0) length = 255;
  // Room for the terminator too: GetWindowTextW writes at most size - 1 characters.
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
  // The reported length can exceed the real one, so the string is built from the count actually
  // copied.
  int copied = ::GetWindowTextW(hwnd_, buffer.data(), length + 1);
  return copied > 0 ? OVString(buffer.data(), copied) : OVString();
}

bool OVBasicWnd::SetWindowPos(const RECT& rect, UINT flags, const OVWndRef& insertAfter) {
  // A copy, so that choosing a Z-order position leaves the caller's reference alone.
  OVWndRef target = insertAfter;
  bool zOrderFlag = false;
  const struct {
    UINT flag;
    HWND position;
  } kZOrder[] = {{kPosTop, HWND_TOP}, {kPosTopmost, HWND_TOPMOST}, {kPosNotTopmost, HWND_NOTOPMOST},
                 {kPosBottom, HWND_BOTTOM}};
  // With several flags the last match in table order wins: kPosTop together with kPosBottom ends
  // as HWND_BOTTOM.
  for (const auto& choice : kZOrder) {
    if ((flags & choice.flag) == 0) continue;
    target.SetHwnd(choice.position, false);
    zOrderFlag = true;
  }
  // These bits belong to the framework and must not reach the Win32 SetWindowPos.
  flags &= ~(kPosTop | kPosTopmost | kPosNotTopmost | kPosBottom);
  // HWND_TOP is a null handle, so target alone cannot tell "move to top" from "no position given";
  // zOrderFlag can.
  if (zOrderFlag) {
    flags &= ~SWP_NOZORDER;
  } else if (!insertAfter.IsSet()) {
    // Without this flag the null insertAfter would be read as HWND_TOP, and a plain move would
    // raise the window.
    flags |= SWP_NOZORDER;
  }
  return SetWindowPosRaw(target, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                         flags);
}

DWORD OVBasicWnd::GetStyle() { return static_cast<DWORD>(::GetWindowLongW(hwnd_, GWL_STYLE)); }
DWORD OVBasicWnd::GetExStyle() { return static_cast<DWORD>(::GetWindowLongW(hwnd_, GWL_EXSTYLE)); }

namespace {

// Removes before adding, so a bit in both masks ends up set: old 0x5, remove 0x4, add 0x2 gives
// 0x3. The result tells whether the value differed; when it did not, swpFlags are not applied
// either.
bool ModifyLong(HWND hwnd, int index, DWORD remove, DWORD add, UINT swpFlags) {
  DWORD old = static_cast<DWORD>(::GetWindowLongW(hwnd, index));
  DWORD updated = (old & ~remove) | add;
  if (updated == old) return false;
  ::SetWindowLongW(hwnd, index, static_cast<LONG>(updated));
  // Flags such as SWP_FRAMECHANGED make Windows recalculate the frame after a style change. The
  // added flags keep position, size, Z-order and activation, so the zeros are ignored.
  if (swpFlags != 0) {
    ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   swpFlags | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  }
  return true;
}

}  // namespace

bool OVBasicWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
  return ModifyLong(hwnd_, GWL_STYLE, remove, add, swpFlags);
}

bool OVBasicWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
  return ModifyLong(hwnd_, GWL_EXSTYLE, remove, add, swpFlags);
}

LRESULT OVBasicWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageW(hwnd_, message, wParam, lParam);
}

bool OVBasicWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessageW(hwnd_, message, wParam, lParam) != FALSE;
}

RECT OVBasicWnd::GetWindowRect() {
  RECT rect{0, 0, 0, 0};
  ::GetWindowRect(hwnd_, &rect);
  return rect;
}

RECT OVBasicWnd::GetClientRect() {
  RECT rect{0, 0, 0, 0};
  ::GetClientRect(hwnd_, &rect);
  return rect;
}

RECT OVBasicWnd::GetRectInParent() {
  RECT rect = GetWindowRect();
  OVWndRef parent = GetParent();
  if (parent.IsSet()) parent.Get()->ScreenToClientRect(rect);
  return rect;
}

OVPoint OVBasicWnd::GetScreenOrigin() {
  POINT origin{0, 0};
  ::ClientToScreen(hwnd_, &origin);
  return OVPoint(origin);
}

RECT OVBasicWnd::GetFrameMargins() {
  // With wParam 0 the message turns a proposed window rectangle into its client rectangle, without
  // resizing the window. If (8, 31, 632, 472) comes back, the margins are 8, 31, 8 and 8.
  RECT rect{0, 0, 640, 480};
  ::SendMessageW(hwnd_, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&rect));
  return RECT{rect.left, rect.top, 640 - rect.right, 480 - rect.bottom};
}

void OVBasicWnd::Invalidate(bool updateNow, const RECT* rect, bool allChildren) {
  // Needed because Win32 takes a null handle here to mean the desktop or all windows.
  if (!IsWindow()) return;
  // allChildren takes precedence over rect and updateNow. An empty or inverted rect falls through
  // to the whole window.
  if (allChildren) {
    ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  } else if (rect != nullptr && !ovui::IsRectEmptyOrInverted(*rect)) {
    ::InvalidateRect(hwnd_, rect, TRUE);
    if (updateNow) Update();
  } else if (updateNow) {
    ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  } else {
    ::InvalidateRect(hwnd_, nullptr, TRUE);
  }
}

OVWndRef OVBasicWnd::GetParent() {
  OVWndRef parent = OVCoreWnd::GetParent();
  if (!parent.IsSet() && hwnd_ != nullptr) {
    // For a popup, Win32 answers with the owner.
    HWND win32Parent = ::GetParent(hwnd_);
    if (win32Parent != nullptr) {
      parent.SetHwnd(win32Parent, true);
      // Calls the base version, which fills the field without the Win32 reparenting that this
      // class's SetParent performs.
      OVCoreWnd::SetParent(parent);
    }
  }
  return parent;
}

void OVBasicWnd::SetParent(const OVWndRef& parent) {
  OVCoreWnd::SetParent(parent);
  HWND host = nullptr;
  // The logical parent may have no window of its own, hence the host. With no parent, host stays
  // null and Windows makes the desktop the parent.
  if (parent.IsSet()) host = parent.Get()->GetHost(true).GetHwnd();
  ::SetParent(hwnd_, host);
}

void OVBasicWnd::RefreshParent() { SetParent(GetParent()); }

bool OVBasicWnd::ContainsWindow(const OVWndRef& window) {
  if (!window.IsSet()) return false;
  HWND hwnd = window.GetHwnd();
  if (hwnd != nullptr && ::IsWindow(hwnd)) return IsSameOrDescendant(window, OVWndRef(this));
  return OVCompositeWnd::ContainsWindow(window);
}

OVWndRef OVBasicWnd::GetWindow(UINT command) { return OVWndRef(::GetWindow(hwnd_, command), true); }
OVWndRef OVBasicWnd::GetTopChild() { return OVWndRef(::GetTopWindow(hwnd_), true); }
OVWndRef OVBasicWnd::GetNextWindow(UINT command) { return OVWndRef(::GetWindow(hwnd_, command), true); }
OVWndRef OVBasicWnd::GetLastActivePopup() { return OVWndRef(::GetLastActivePopup(hwnd_), true); }
OVWndRef OVBasicWnd::GetDlgItem(int id) { return OVWndRef(::GetDlgItem(hwnd_, id), true); }

void OVBasicWnd::SetDlgCtrlID(int id) { ::SetWindowLongPtrW(hwnd_, GWLP_ID, id); }

// GetCapture returns null when no window has the capture, which would match a null hwnd_.
bool OVBasicWnd::HasCapture() { return hwnd_ != nullptr && ::GetCapture() == hwnd_; }

bool OVBasicWnd::HasFocus(bool deep) {
  if (hwnd_ == nullptr) return false;
  if (!deep) return ::GetFocus() == hwnd_;
  return IsSameOrDescendant(OVWnd::GetFocusWindow(), OVWndRef(this));
}

bool OVBasicWnd::SetTimer(UINT_PTR id, UINT milliseconds) {
  // Without a callback the timer arrives as WM_TIMER; reusing an id replaces the running timer.
  return ::SetTimer(hwnd_, id, milliseconds, nullptr) != 0;
}

bool OVBasicWnd::WantsKey(int virtualKey) {
  LRESULT code = SendMessage(WM_GETDLGCODE, 0, 0);
  if (virtualKey == VK_TAB) return (code & DLGC_WANTTAB) != 0;
  // The arrow key codes are consecutive: left, up, right, down.
  if (virtualKey >= VK_LEFT && virtualKey <= VK_DOWN) return (code & DLGC_WANTARROWS) != 0;
  return false;
}

bool OVBasicWnd::CanTakeFocus() {
  // Passing false checks this window alone; disabled or hidden ancestors are not considered here.
  if (!IsWindow() || !IsEnabled(false) || !IsVisible(false)) return false;
  if ((GetStyle() & WS_TABSTOP) == 0) return false;
  return !ovui::IsRectEmptyOrInverted(GetClientRect());
}

bool OVBasicWnd::IsValidWindow() { return IsWindow(); }

void OVBasicWnd::AttachHwnd(HWND hwnd) {
  hwnd_ = hwnd;
  // Read again because the old flag described the previous handle.
  shown_ = IsVisibleWindow(hwnd);
}

void OVBasicWnd::GetFont(OVOwnedRef<OVFont>& font) {
  HFONT handle = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0));
  font.Set(ovui::GetLayoutTextMeasurer()->FontFromHandle(handle), true);
}

void OVBasicWnd::SetFont(OVFont* font, bool redraw) {
  HFONT handle = font != nullptr ? font->GetHandle() : nullptr;
  // WM_SETFONT does not pass ownership, so the font must outlive the window's use of it.
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(handle), redraw ? TRUE : FALSE);
}

bool OVBasicWnd::SetWindowPosRaw(const OVWndRef& insertAfter, int x, int y, int width, int height,
                                 UINT flags) {
  // Turns logical parent coordinates into host coordinates: x 10 with an offset of 100 becomes
  // 110.
  OVPoint offset = GetOffsetInHost();
  x += offset.x;
  y += offset.y;
  bool show = (flags & SWP_SHOWWINDOW) != 0;
  // Showing and hiding are taken out of the Win32 flags and go through Show, which keeps shown_
  // current and respects hidden controls. Hiding comes before the move and showing after it, so
  // the move itself is not seen; with both flags set, the window ends up shown.
  flags &= ~SWP_SHOWWINDOW;
  if ((flags & SWP_HIDEWINDOW) != 0) {
    Show(SW_HIDE);
    flags &= ~SWP_HIDEWINDOW;
  }
  bool moved = ::SetWindowPos(hwnd_, insertAfter.GetHwnd(), x, y, width, height, flags) != FALSE;
  if (show) Show((flags & SWP_NOACTIVATE) != 0 ? SW_SHOWNOACTIVATE : SW_SHOW);
  return moved;
}

HICON OVBasicWnd::SetIcon(HICON icon, bool big) {
  return reinterpret_cast<HICON>(
      SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

HICON OVBasicWnd::GetIcon(bool big) {
  return reinterpret_cast<HICON>(SendMessage(WM_GETICON, big ? ICON_BIG : ICON_SMALL, 0));
}

bool OVBasicWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) {
  if (placement == nullptr) return false;
  // Win32 requires the length to be set before the call.
  placement->length = sizeof(WINDOWPLACEMENT);
  return ::GetWindowPlacement(hwnd_, placement) != FALSE;
}

bool OVBasicWnd::SetWindowPlacement(WINDOWPLACEMENT* placement) {
  if (placement == nullptr) return false;
  placement->length = sizeof(WINDOWPLACEMENT);
  if (!::SetWindowPlacement(hwnd_, placement)) return false;
  // Updated only on success. SW_HIDE is 0, so every other command, minimized ones included, counts
  // as shown.
  shown_ = placement->showCmd != 0;
  return true;
}

bool OVBasicWnd::ModifyWindowLong(int index, DWORD remove, DWORD add, UINT swpFlags) {
  return ModifyLong(hwnd_, index, remove, add, swpFlags);
}

void OVBasicWnd::DragAcceptFiles(bool accept) { ::DragAcceptFiles(hwnd_, accept); }
