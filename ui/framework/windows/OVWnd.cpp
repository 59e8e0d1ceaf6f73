// The primary interface's defaults, its non-virtual operations and the references to
// system windows.

#include "ui/framework/windows/OVWnd.h"

#include <cstring>

#include "ui/framework/composite/OVCompositeWnd.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/windows/OVCoreWnd.h"
#include "ui/framework/windows/OVWndRef.h"

// Supplies the neutral answers a window gives when its class overrides nothing, and builds
// geometry, host lookup and focus lookup on top of the virtual operations. Coordinate conversions
// rest on two sources: GetScreenOrigin for the screen and GetRectInParent for the parent, so a
// class that overrides either changes the matching conversions too. Host lookup climbs GetParent
// until a window reports an HWND, and GetOffsetInHost adds up the parents passed on the way. The
// static functions wrap handles from Win32 in OVWndRef.
const char* OVWnd::GetClassName() const { return "OVWnd"; }
// The chain of kind tests ends here. The null check comes first because strcmp must not be given a
// null pointer.
bool OVWnd::IsKindOf(const char* className) const {
  return className != nullptr && std::strcmp(className, "OVWnd") == 0;
}

HWND OVWnd::GetHwnd() { return nullptr; }
bool OVWnd::IsWindow() { return false; }
bool OVWnd::IsCurrentThread() { return GetThreadId() == ::GetCurrentThreadId(); }
bool OVWnd::IsCurrentProcess() { return GetProcessId() == ::GetCurrentProcessId(); }
void OVWnd::Initialize() {}
void OVWnd::KillAllTimers() {}
bool OVWnd::Destroy() { return false; }
OVString OVWnd::GetWin32ClassName() { return OVString(); }
bool OVWnd::IsZoomed() { return false; }
bool OVWnd::IsIconic() { return false; }

// Parents are not consulted, so a visible window with a non-empty client area counts as showing
// even inside a hidden parent.
bool OVWnd::IsShowing() {
  RECT client = GetClientRect();
  return IsVisible(false) && !ovui::IsRectEmptyOrInverted(client);
}

bool OVWnd::IsPopup() { return false; }
bool OVWnd::IsChild(const OVWndRef&) { return false; }
OVString OVWnd::GetText() { return OVString(); }
void OVWnd::SetText(const wchar_t*) {}
SIZE OVWnd::GetPreferredSize(const OVSizeQuery&) { return SIZE{-1, -1}; }
DWORD OVWnd::GetStyle() { return 0; }
DWORD OVWnd::GetExStyle() { return 0; }
bool OVWnd::ModifyStyle(DWORD, DWORD, UINT) { return false; }
bool OVWnd::ModifyStyleEx(DWORD, DWORD, UINT) { return false; }
LRESULT OVWnd::SendMessage(UINT, WPARAM, LPARAM) { return 0; }
bool OVWnd::PostMessage(UINT, WPARAM, LPARAM) { return false; }

// With a rectangle of 10, 20, 60, 40 in a parent that lies at (5, 5) in the host, the result is
// 15, 25, 65, 45.
RECT OVWnd::GetRectInHost() {
  RECT rect = GetRectInParent();
  OVPoint offset = GetOffsetInHost();
  ovui::OffsetRectangle(&rect, offset.x, offset.y);
  return rect;
}

OVPoint OVWnd::GetScreenOrigin() {
  RECT rect = GetWindowRect();
  return OVPoint(rect.left, rect.top);
}

OVPoint OVWnd::GetOffsetInHost() {
  OVPoint offset;
  OVWndRef host = GetHost(false);
  OVWndRef ancestor = GetParent();
  // A direct child of the host skips the loop. When GetHost found nothing, no set ancestor matches
  // the empty reference, so the sum runs to the top of the chain.
  for (int depth = 0; ancestor.IsSet() && !IsSameWindow(ancestor, host); ++depth) {
    // In a parent cycle this ends the walk after 1024 ancestors and returns the sum so far.
    if (depth == kOVMaxParentDepth) break;
    RECT rect = ancestor.Get()->GetRectInParent();
    offset.x += rect.left;
    offset.y += rect.top;
    OVWndRef next = ancestor.Get()->GetParent();
    ancestor = next;
  }
  return offset;
}

RECT OVWnd::GetFrameMargins() { return RECT{0, 0, 0, 0}; }
void OVWnd::Update() {}
void OVWnd::RefreshParent() {}

OVWndRef OVWnd::GetHost(bool includeSelf) {
  OVWndRef window = includeSelf ? OVWndRef(this) : GetParent();
  for (int depth = 0; window.IsSet() && window.Get()->GetHwnd() == nullptr; ++depth) {
    // Gives up with an empty reference, so a caller never receives a windowless window as host.
    if (depth == kOVMaxParentDepth) return OVWndRef();
    OVWndRef next = window.Get()->GetParent();
    window = next;
  }
  return window;
}

OVWndRef OVWnd::GetWindow(UINT) { return OVWndRef(); }
OVWndRef OVWnd::GetTopChild() { return OVWndRef(); }
OVWndRef OVWnd::GetNextWindow(UINT) { return OVWndRef(); }
OVWndRef OVWnd::GetLastActivePopup() { return OVWndRef(); }
OVWndRef OVWnd::GetDlgItem(int) { return OVWndRef(); }
int OVWnd::GetDlgCtrlID() { return 0; }
void OVWnd::SetDlgCtrlID(int) {}
bool OVWnd::WantsKey(int) { return false; }
bool OVWnd::StartCrossFade(int, const RECT*) { return false; }
void OVWnd::EndCrossFades() {}
void OVWnd::AddDestroyListener(OVWndDestroyListener*) {}
void OVWnd::RemoveDestroyListener(OVWndDestroyListener*) {}

// The destructor is virtual, so both branches run the most derived one. Only bit 0 counts: 3 frees
// the storage, 2 does not. The object must not be used afterwards.
void OVWnd::DeleteInstance(int flags) {
  if (flags & 1) {
    delete this;
  } else {
    this->~OVWnd();
  }
}

// Every window object is an OVCoreWnd, which joins the two interfaces.
OVWndEvents* OVWnd::GetEvents() { return static_cast<OVCoreWnd*>(this); }

// With a screen origin of (100, 50), client point (7, 3) becomes (107, 53); ScreenToClient
// reverses this.
void OVWnd::ClientToScreen(OVPoint& point) {
  OVPoint origin = GetScreenOrigin();
  point.x += origin.x;
  point.y += origin.y;
}

void OVWnd::ClientToScreenRect(RECT& rect) {
  OVPoint origin = GetScreenOrigin();
  ovui::OffsetRectangle(&rect, origin.x, origin.y);
}

void OVWnd::ScreenToClient(OVPoint& point) {
  OVPoint origin = GetScreenOrigin();
  point.x -= origin.x;
  point.y -= origin.y;
}

void OVWnd::ScreenToClientRect(RECT& rect) {
  OVPoint origin = GetScreenOrigin();
  ovui::OffsetRectangle(&rect, -origin.x, -origin.y);
}

void OVWnd::ClientToParent(OVPoint& point) {
  RECT rect = GetRectInParent();
  point.x += rect.left;
  point.y += rect.top;
}

void OVWnd::ClientToParentRect(RECT& rect) {
  RECT inParent = GetRectInParent();
  ovui::OffsetRectangle(&rect, inParent.left, inParent.top);
}

void OVWnd::ParentToClient(OVPoint& point) {
  RECT rect = GetRectInParent();
  point.x -= rect.left;
  point.y -= rect.top;
}

void OVWnd::ParentToClientRect(RECT& rect) {
  RECT inParent = GetRectInParent();
  ovui::OffsetRectangle(&rect, -inParent.left, -inParent.top);
}

// The cast is unchecked, so a class may accept this name only if it really derives from
// OVCompositeWnd.
OVCompositeWnd* OVWnd::AsComposite() {
  return IsKindOf("OVCompositeWnd") ? static_cast<OVCompositeWnd*>(this) : nullptr;
}

// Win32 focus belongs to an HWND, so a focused windowless control has to be asked for from its
// composite. Without such a child, or without any focus window, the first reference is returned
// unchanged.
OVWndRef OVWnd::GetFocusWindow() {
  OVWndRef focus(::GetFocus(), true);
  if (OVCompositeWnd* composite = focus.IsSet() ? focus.Get()->AsComposite() : nullptr) {
    if (OVWnd* child = composite->GetFocusChild(true)) focus.Set(child);
  }
  return focus;
}

OVWndRef OVWnd::GetDesktop() { return OVWndRef(::GetDesktopWindow(), true); }
OVWndRef OVWnd::GetForeground() { return OVWndRef(::GetForegroundWindow(), true); }
OVWndRef OVWnd::GetCaptureWindow() { return OVWndRef(::GetCapture(), true); }

OVWndRef OVWnd::FromPoint(const OVPoint& screenPoint) {
  return OVWndRef(::WindowFromPoint(screenPoint.ToPOINT()), true);
}

bool IsSameWindow(const OVWndRef& a, const OVWndRef& b) {
  // If either is empty, they match only when both are.
  if (!a.IsSet() || !b.IsSet()) return !a.IsSet() && !b.IsSet();
  if (a.Get() == b.Get()) return true;
  HWND hwnd = a.GetHwnd();
  // Different objects can stand for one HWND, hence the handle comparison. The null test keeps two
  // distinct windowless windows, both without a handle, from comparing equal.
  return hwnd != nullptr && hwnd == b.GetHwnd();
}
