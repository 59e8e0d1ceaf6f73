// The shared window procedure and the message switch into the event interface.

#include <windowsx.h>

#include "core/OVBoundary.h"
#include "ui/framework/dispatch/OVMessageWnd.h"
#include "ui/framework/windows/OVWindowManager.h"

namespace {

constexpr UINT kTabletFlick = 0x2CB;  // WM_TABLET_FLICK

// Signed 16-bit halves of lParam, as mouse messages carry their point.
int LowSigned(LPARAM value) { return static_cast<short>(LOWORD(value)); }
// The cast through short restores the sign: a high word of 0xFFFB is 65531 as a WORD and -5 here,
// so points above or left of the origin survive.
int HighSigned(LPARAM value) { return static_cast<short>(HIWORD(value)); }

// WPARAM is unsigned and LPARAM signed, so the two overloads let each arm pass its parameter
// without a cast.
OVWndRef RefOf(WPARAM value) { return OVWndRef(reinterpret_cast<HWND>(value), true); }
OVWndRef RefOf(LPARAM value) { return OVWndRef(reinterpret_cast<HWND>(value), true); }

}  // namespace

// Finds the object of the handle and lets its WindowProc answer. A handle without an object goes
// to the procedure that Unsubclass recorded for it, or else to DefWindowProcW.
LRESULT CALLBACK OVMessageWnd::StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return ovcore::RunAtBoundary("OVMessageWnd::StaticWindowProc", [&]() -> LRESULT {
    // Every object of the HWND map is a message window (only AttachHwnd maps handles).
    if (auto* window = static_cast<OVMessageWnd*>(FindWindowObject(hwnd, false))) {
      // DefaultProc takes its message from these fields, not from arguments. A handler that sends
      // another message to the same window re-enters here, and without the saved values the outer
      // DefaultProc would forward the inner message.
      UINT savedMessage = window->currentMessage_;
      WPARAM savedWParam = window->currentWParam_;
      LPARAM savedLParam = window->currentLParam_;
      window->currentMessage_ = message;
      window->currentWParam_ = wParam;
      window->currentLParam_ = lParam;
      LRESULT result = window->WindowProc(message, wParam, lParam);
      // The handler may have deleted the object: only one still found is touched. A
      // message sent from inside a handler gives the outer one its values back.
      if (auto* still = static_cast<OVMessageWnd*>(FindWindowObject(hwnd, false))) {
        still->currentMessage_ = savedMessage;
        still->currentWParam_ = savedWParam;
        still->currentLParam_ = savedLParam;
        // The handle is gone for good: the object lets it go, so that Windows can hand
        // the same value to a new window without reaching this object.
        if (message == WM_NCDESTROY && still->hwnd_ == hwnd) still->AttachHwnd(nullptr);
      }
      return result;
    }
    WNDPROC procedure = OVWindowManager::Instance().LookupSubclass(hwnd);
    if (procedure == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    return ::CallWindowProcW(procedure, hwnd, message, wParam, lParam);
  });
}

LRESULT OVMessageWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Bound handlers come ahead of everything, so when one ran, neither the switch nor DefaultProc
  // sees the message.
  if (PreHandleMessage(message, wParam, lParam, &result)) return result;
  // The cast to OVWnd comes first so that the number is the address of that base part, which need
  // not equal this.
  if (message == ovui::kMessageGetWindowObject) return reinterpret_cast<LRESULT>(static_cast<OVWnd*>(this));

  // Taken for every message but meaningful only where lParam packs two 16-bit values: a point for
  // the mouse arms, width and height for WM_SIZE.
  const int x = LowSigned(lParam);
  const int y = HighSigned(lParam);
  switch (message) {
    case WM_CREATE:
      // When OnCreate agrees, the previous procedure still gets the message, so a native control
      // can do its own set-up. The -1 makes Windows destroy the window and fail the creation.
      return OnCreate(reinterpret_cast<CREATESTRUCTW*>(lParam)) ? DefaultProc() : -1;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_NCDESTROY:
      // The object is still attached during this call; StaticWindowProc detaches it after the
      // switch returns.
      OnNcDestroy();
      return 0;
    case WM_NCCALCSIZE:
      OnNcCalcSize(wParam != 0, lParam);
      return 0;
    case WM_SHOWWINDOW:
      OnShowWindow(wParam != 0, static_cast<int>(lParam));
      return 0;
    case WM_ENABLE:
      OnEnable(wParam != 0);
      return 0;
    case WM_WINDOWPOSCHANGING:
      // Windows reads the structure again after the answer, so an operation changes the coming
      // move or size by writing through the pointer.
      OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
      return 0;
    case WM_WINDOWPOSCHANGED:
      OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam));
      return 0;
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
    case WM_PAINT:
      return HandlePaint();
    case WM_ERASEBKGND:
      // A 0 says that the background is still to be erased, which BeginPaint then reports in
      // fErase.
      return OnEraseBkgnd(reinterpret_cast<HDC>(wParam)) ? 1 : 0;
    case WM_SIZE: {
      // OnSize may delete this object, and Relayout would then run on freed memory. The layout
      // comes second so that it works with what OnSize changed.
      OVWndDestroyWatch watch(this);
      OnSize(static_cast<int>(wParam), x, y);
      if (!watch.IsDestroyed()) Relayout(false);
      return 0;
    }
    case WM_SIZING:
      OnSizing(static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam));
      return 0;
    case WM_MOVING:
      OnMoving(reinterpret_cast<RECT*>(lParam));
      return 0;
    case WM_GETMINMAXINFO:
      OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(x, y);
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(x, y);
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(x, y);
      return 0;
    case WM_MBUTTONDOWN:
      OnMButtonDown(x, y);
      return 0;
    case WM_MBUTTONUP:
      OnMButtonUp(x, y);
      return 0;
    case WM_RBUTTONDOWN:
      OnRButtonDown(x, y);
      return 0;
    case WM_RBUTTONUP:
      OnRButtonUp(x, y);
      return 0;
    case WM_XBUTTONDOWN:
      OnXButtonDown(x, y, HIWORD(wParam));
      return 0;
    case WM_XBUTTONUP:
      OnXButtonUp(x, y, HIWORD(wParam));
      return 0;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(x, y);
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
      // The point comes in screen coordinates; the delta as the unsigned high word.
      OVPoint point(x, y);
      ScreenToClient(point);
      // HIWORD yields 0 to 65535: one notch forward is 120, one notch back (-120) arrives as
      // 65416.
      int delta = HIWORD(wParam);
      if (message == WM_MOUSEWHEEL) {
        OnMouseWheel(delta, point.x, point.y);
      } else {
        OnMouseHWheel(delta, point.x, point.y);
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      OnCaptureChanged(RefOf(lParam));
      return 0;
    case WM_NCHITTEST:
      return OnNcHitTest(x, y);
    case WM_NCMOUSEMOVE:
      OnNcMouseMove(x, y);
      return 0;
    case WM_KEYDOWN:
      // The low word is the repeat count, the high word the scan code and key flags: lParam
      // 0x401E0002 gives repeat 2 and flags 0x401E, scan code 0x1E with the bit for a key that was
      // already down.
      OnKeyDown(static_cast<int>(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_KEYUP:
      OnKeyUp(static_cast<int>(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_CHAR:
      OnChar(static_cast<int>(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case kTabletFlick:
      // The direction sits in the three bits above the lowest five: wParam 0x45 shifted by 5 gives
      // 2. The answer 1 marks the flick as handled.
      OnFlick(x, y, static_cast<int>((wParam >> 5) & 7));
      return 1;
    case WM_VSCROLL:
      // The position is only 16 bits wide and Windows fills it only for the thumb requests; a
      // longer range has to be read with GetScrollInfo.
      OnVScroll(LOWORD(wParam), HIWORD(wParam), RefOf(lParam));
      return 0;
    case WM_HSCROLL:
      OnHScroll(LOWORD(wParam), HIWORD(wParam), RefOf(lParam));
      return 0;
    case WM_CONTEXTMENU:
      // A menu asked for by keyboard comes with lParam -1, so x and y are both -1 rather than a
      // point on the screen.
      return OnContextMenu(RefOf(wParam), x, y) ? 0 : DefaultProc();
    case WM_SETFOCUS:
      OnSetFocus(RefOf(wParam));
      return 0;
    case WM_KILLFOCUS:
      OnKillFocus(RefOf(wParam));
      return 0;
    case WM_ACTIVATEAPP:
      OnActivateApp(wParam != 0, static_cast<DWORD>(lParam));
      return 0;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam), RefOf(lParam), HIWORD(wParam) != 0);
      return 0;
    case WM_NCACTIVATE:
      // When a window is being deactivated, 0 refuses the change of its caption.
      return OnNcActivate(wParam != 0) ? 1 : 0;
    case WM_SETCURSOR:
      return HandleSetCursor(wParam, lParam);
    case WM_GETFONT:
      return OnGetFont();
    case WM_GETDLGCODE:
      return OnGetDlgCode();
    case WM_DRAWCLIPBOARD:
      OnDrawClipboard();
      return 0;
    case WM_CHANGECBCHAIN:
      OnChangeCbChain(RefOf(wParam), RefOf(lParam));
      return 0;
    case WM_QUERYENDSESSION:
      return OnQueryEndSession() ? 1 : 0;
    case WM_ENDSESSION:
      OnEndSession(wParam != 0);
      return 0;
    case WM_POWERBROADCAST:
      return OnPowerBroadcast(wParam);
    case WM_DEVICECHANGE:
      return OnDeviceChange(wParam, lParam) ? 1 : 0;
    case WM_DISPLAYCHANGE:
      OnDisplayChange(static_cast<int>(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_SYSCOLORCHANGE:
      OnSysColorChange();
      return 0;
    case WM_HOTKEY:
      OnHotKey(wParam, lParam);
      return 0;
    case WM_APPCOMMAND:
      return OnAppCommand(wParam, lParam);
    case WM_SYSCOMMAND:
      return OnSysCommand(wParam, lParam);
    case kPrivateMessage:
      return OnPrivateMessage(wParam, lParam);
    case WM_COMMAND:
      return HandleCommand(wParam);
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header == nullptr) return 0;
      // The sender gets 0 unless the operation writes another answer.
      LRESULT answer = 0;
      OnNotify(static_cast<int>(header->idFrom), static_cast<int>(header->code), header, &answer);
      return answer;
    }
    default:
      return DefaultProc();
  }
}

LRESULT OVMessageWnd::HandlePaint() {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(hwnd_, &paint);
  if (dc == nullptr) return 0;
  OVWndDestroyWatch watch(this);
  // The handle is copied because OnPaint may delete the object, and EndPaint has to be called for
  // every successful BeginPaint. The flag is cleared only on an object that still exists.
  HWND hwnd = hwnd_;
  SetWindowFlag(kFlagPainting, true);
  RECT update = paint.rcPaint;
  OnPaint(dc, update);
  if (!watch.IsDestroyed()) SetWindowFlag(kFlagPainting, false);
  ::EndPaint(hwnd, &paint);
  return 0;
}

LRESULT OVMessageWnd::HandleSetCursor(WPARAM wParam, LPARAM lParam) {
  // HTERROR is -2, which LOWORD alone would give as 65534, so the comparison below needs the cast
  // to short.
  int hitTest = static_cast<short>(LOWORD(lParam));
  UINT mouseMessage = HIWORD(lParam);
  if (hitTest == HTERROR &&
      (mouseMessage == WM_LBUTTONDOWN || mouseMessage == WM_RBUTTONDOWN || mouseMessage == WM_MBUTTONDOWN)) {
    // A click on a window that a modal popup disabled: bring the popup to the front,
    // or, when it is there already, point at it.
    OVWndRef popup = GetLastActivePopup();
    if (popup.IsSet() && popup.Get()->IsEnabled(false)) {
      HWND popupHwnd = popup.GetHwnd();
      if (popupHwnd != ::GetForegroundWindow()) {
        ::SetForegroundWindow(popupHwnd);
      } else {
        ::MessageBeep(MB_ICONWARNING);
        // Flashes caption and taskbar button three times at 150 ms.
        FLASHWINFO flash{sizeof(FLASHWINFO), popupHwnd, FLASHW_ALL, 3, 150};
        ::FlashWindowEx(&flash);
      }
    }
    // Neither OnSetCursor nor the default procedure runs for such a click.
    return 0;
  }
  return OnSetCursor(RefOf(wParam), hitTest, mouseMessage) ? 1 : DefaultProc();
}

LRESULT OVMessageWnd::HandleCommand(WPARAM wParam) {
  // An attached foreign window has its own command handling, so its previous procedure gets the
  // message whatever the code.
  if (GetState() == kOVWndAttachedForeign) return DefaultProc();
  // A command reaching a window still being created (or already going) is dropped.
  if (GetState() != kOVWndCreated) return 0;
  int id = LOWORD(wParam);
  // The control's handle is not passed in, so the code alone decides: an accelerator, whose code
  // is 1, takes the same arm as a list box's change of selection.
  switch (HIWORD(wParam)) {
    case 0:
      OnCommand(id);
      break;
    case 0x1800:
      OnCommandNotify1800(id);
      break;
    case 1: {
      // OnCommandCode1 may delete this object; only one that survives gets the second call.
      OVWndDestroyWatch watch(this);
      OnCommandCode1(id);
      if (!watch.IsDestroyed()) OnSelChange(id);
      break;
    }
    case 2:
      OnDoubleClicked(id);
      break;
    case EN_CHANGE:
      OnEditChange(id);
      break;
    case EN_KILLFOCUS:
      OnEditKillFocus(id);
      break;
    default:
      break;
  }
  return 0;
}
