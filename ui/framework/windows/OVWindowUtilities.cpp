// Free helpers over Win32 windows and window references.

#include "ui/framework/windows/OVWindowUtilities.h"

#include "ui/framework/windows/OVWnd.h"
#include "ui/framework/layout/OVPoint.h"
#include "ui/framework/windows/OVWndRef.h"

namespace {

// Parent chains longer than this can only be cycles made by mistake.
constexpr int kMaxParentDepth = 1024;

}  // namespace

OVString GetHwndClassName(HWND hwnd) {
  if (hwnd == nullptr || !::IsWindow(hwnd)) return OVString();
  wchar_t name[257];
  int length = ::GetClassNameW(hwnd, name, 257);
  return length > 0 ? OVString(name, length) : OVString();
}

bool IsSameOrDescendant(const OVWndRef& window, const OVWndRef& ancestor) {
  if (!ancestor.IsSet()) return false;
  OVWndRef current = window;
  for (int depth = 0; current.IsSet() && depth < kMaxParentDepth; ++depth) {
    if (IsSameWindow(current, ancestor)) return true;
    OVWndRef parent = current.Get()->GetParent();
    current = parent;
  }
  return false;
}

bool IsMouseOverWindow(const OVWndRef& window, POINT point, bool ignoreFocus, bool ignoreForeground) {
  if (!window.IsWindow()) return false;
  OVWndRef host = window.Get()->GetHost(true);
  if (!host.IsWindow()) return false;
  if (point.x == -1 && point.y == -1) ::GetCursorPos(&point);
  // A windowless child under the point lies in the host exactly when the window that
  // holds it does, so the Win32 window under the point answers for both.
  HWND under = ::WindowFromPoint(point);
  if (under == nullptr) return false;
  if (!host.Get()->ContainsWindow(OVWndRef(under, false)) &&
      GetHwndClassName(under).CompareNoCase(L"Orvane Tooltip Class") != 0) {
    return false;
  }
  if (!ignoreForeground) {
    DWORD foregroundProcess = 0;
    DWORD hostProcess = 0;
    ::GetWindowThreadProcessId(::GetForegroundWindow(), &foregroundProcess);
    ::GetWindowThreadProcessId(host.GetHwnd(), &hostProcess);
    if (foregroundProcess != hostProcess) return false;
  }
  if (!ignoreFocus) {
    HWND focus = ::GetFocus();
    if (focus != nullptr) {
      OVString focusClass = GetHwndClassName(focus);
      if (focusClass.CompareNoCase(L"Edit") == 0 || focusClass.CompareNoCase(L"Orvane Menu Class") == 0) return false;
    }
  }
  return true;
}

void ForwardMouseMessage(const OVWndRef& source, const OVWndRef& target, UINT message, WPARAM wParam,
                         LPARAM lParam) {
  if (message < WM_MOUSEFIRST || message > 0x20D) return;
  if (!source.IsWindow() || !target.IsSet()) return;
  OVWndRef host = target.Get()->GetHost(true);
  if (!host.IsWindow()) return;
  if (message != WM_MOUSEWHEEL && message != WM_MOUSEHWHEEL) {
    OVPoint point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    source.Get()->ClientToScreen(point);
    host.Get()->ScreenToClient(point);
    lParam = MAKELPARAM(point.x, point.y);
  }
  OVWndRef watched = source;
  host.Get()->SendMessage(message, wParam, lParam);
  if (watched.IsWindow() && watched.Get()->HasFocus(false)) host.Get()->SetFocus();
}
