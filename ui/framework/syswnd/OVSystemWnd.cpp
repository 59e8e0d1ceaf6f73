// The system window: creation under the creation hook, destruction, the click timing,
// the cursor, the clipboard viewer chain and the program icon.

#include "ui/framework/syswnd/OVSystemWnd.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "system/info/OVDataFiles.h"
#include "system/modules/OVBridges.h"
#include "ui/framework/dispatch/OVWindowCreation.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/syswnd/OVWindowClass.h"

namespace ovui {
namespace {

DWORD RealTickCount() { return ::GetTickCount(); }

// Shared by all system windows of the process. Double clicks are stamped and later presses
// compared through this one source, so the difference between the two stays meaningful.
OVTickSource g_clickTicks = RealTickCount;

}  // namespace

OVTickSource SetClickTickSource(OVTickSource source) {
  OVTickSource previous = g_clickTicks;
  g_clickTicks = source != nullptr ? source : RealTickCount;
  return previous;
}

}  // namespace ovui

OVSystemWnd::OVSystemWnd() = default;

OVSystemWnd::~OVSystemWnd() {
  // A window left behind by its object would only reach DefWindowProcW from now on.
  if (hwnd_ != nullptr && ::IsWindow(hwnd_) && ::GetWindowThreadProcessId(hwnd_, nullptr) == ::GetCurrentThreadId()) {
    // DestroyWindow works only on the thread that created the window, hence the thread check.
    // Virtual calls made from a destructor stop at this class, so a derived OnDestroyed is not
    // reached from here; a class that relies on its own must be destroyed through Destroy first.
    Destroy();
  }
}

const char* OVSystemWnd::GetClassName() const { return "OVSystemWnd"; }

bool OVSystemWnd::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVSystemWnd") == 0) || OVMessageWnd::IsKindOf(className);
}

bool OVSystemWnd::Create(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style,
                         const RECT& rect, const OVWndRef& parent, UINT_PTR menuOrId, void* parameter,
                         bool registerClass, bool hook) {
  if (IsWindow()) return false;
  // A failed registration is logged there and shows here as a failed creation.
  if (registerClass) RegisterWindowClass(className, CS_DBLCLKS, nullptr, nullptr, nullptr, StaticWindowProc);

  // HWND_MESSAGE is a special value and not a real window, so it is recognised by comparison
  // before the parent is tested as a window.
  HWND parentHwnd = parent.GetHwnd() == HWND_MESSAGE ? HWND_MESSAGE : nullptr;
  if (parent.IsWindow()) {
    // The logical parent only: the window does not exist yet.
    OVCoreWnd::SetParent(parent);
    parentHwnd = parent.Get()->GetHost(true).GetHwnd();
  }

  HWND created = nullptr;
  {
    OVWindowCreationScope creation(this, hook);
    // Win32 takes a size where the caller gives edges: RECT{60, 60, 260, 160} becomes a 200 x 100
    // window at 60,60.
    created = ::CreateWindowExW(exStyle, className, title != nullptr ? title : L"", style, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, parentHwnd,
                                reinterpret_cast<HMENU>(menuOrId), ovui::GetFrameworkInstance(), parameter);
    FinishWindowCreation(created, hook);
    if (created != nullptr) shown_ = (style & WS_VISIBLE) != 0;
  }
  // Asks the object instead of testing the returned handle, because the window may have ended
  // itself while it handled its creation messages.
  return IsWindow();
}

bool OVSystemWnd::CreateChild(const OVWndRef& parent, const wchar_t* className) {
  return Create(WS_EX_NOACTIVATE, className, L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, parent, 0, nullptr,
                true, true);
}

bool OVSystemWnd::CreateSimple(const OVWndRef& parent, const wchar_t* className, bool visible) {
  DWORD style = WS_CHILD | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0);
  return Create(WS_EX_NOACTIVATE | WS_EX_CONTROLPARENT, className, L"", style, RECT{0, 0, 0, 0}, parent, 0,
                nullptr, true, true);
}

bool OVSystemWnd::CreateInPlaceOf(int placeholderId, DWORD exStyle, const wchar_t* className, const wchar_t* title,
                                  DWORD style, const OVWndRef& parent, UINT_PTR menuOrId, void* parameter,
                                  bool registerClass, bool hook) {
  if (!parent.IsSet()) return false;
  OVWndRef placeholder = parent.Get()->GetDlgItem(placeholderId);
  if (!placeholder.IsWindow()) return false;
  // The placeholder's rectangle comes in screen coordinates, while Create places a child in its
  // parent's client coordinates.
  RECT rect = placeholder.Get()->GetWindowRect();
  parent.Get()->ScreenToClientRect(rect);
  if (!Create(exStyle, className, title, style, rect, parent, menuOrId, parameter, registerClass, hook)) return false;
  // Hidden only after Create succeeded, so a failure leaves the placeholder as it was. A hidden
  // window keeps its place in the Z order and can still serve as the insertion point below.
  placeholder.Show(SW_HIDE);
  ::SetWindowPos(hwnd_, placeholder.GetHwnd(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Show(SW_SHOWNOACTIVATE);
  return true;
}

void OVSystemWnd::TearDown() {
  // Lets the teardown run once. Destroy calls it first, and the WM_DESTROY that DestroyWindow then
  // sends reaches it again through OnDestroy, where the state is already kOVWndDestroyed.
  if (GetState() != kOVWndCreated) return;
  SetState(kOVWndDestroying);
  KillAllTimers();
  SetState(kOVWndDestroyed);
}

bool OVSystemWnd::Destroy() {
  // The timers are killed while the HWND still exists. The handle is then copied, because the
  // messages sent by DestroyWindow can change hwnd_ before the call returns.
  TearDown();
  HWND hwnd = hwnd_;
  bool destroyed = hwnd != nullptr && ::IsWindow(hwnd) && ::DestroyWindow(hwnd) != FALSE;
  AttachHwnd(nullptr);
  if (destroyed) OnDestroyed();
  return destroyed;
}

bool OVSystemWnd::SetWindowPos(const RECT& rect, UINT flags, const OVWndRef& insertAfter) {
  // A move that changes the size can lay the window out inside the base call. If the count goes
  // from 4 to 5 there, nothing more is done; if it stays at 4, the layout is made here.
  int layouts = GetLayoutCount();
  bool moved = OVMessageWnd::SetWindowPos(rect, flags, insertAfter);
  if (GetLayoutAfterPositioning() && layouts == GetLayoutCount()) Relayout(false);
  return moved;
}

bool OVSystemWnd::OnSetCursor(const OVWndRef&, int, UINT) {
  POINT cursor{0, 0};
  ::GetCursorPos(&cursor);
  ::ScreenToClient(hwnd_, &cursor);
  int id = GetCursorAt(cursor.x, cursor.y);
  if (id == 0) return false;
  ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(id)));
  return true;
}

void OVSystemWnd::OnDestroyed() {}
bool OVSystemWnd::IsClipboardViewer() { return false; }

bool OVSystemWnd::SetApplicationIcon() {
  if (!IsWindow() || GetSettingsService(false) == nullptr) return false;
  OVString path = FindDataFile(L"Application.ico", 3);
  if (path.IsEmpty()) return false;
  // Loaded from a file without LR_SHARED, the icon belongs to the caller, which is why icon_ takes
  // it over once the window uses it.
  HICON icon = static_cast<HICON>(::LoadImageW(nullptr, path.GetText(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE));
  if (icon == nullptr) return false;
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessage(WM_SETICON, ICON_SMALL, 0);
  // The window shows the icon until it has another; the object keeps it until then.
  icon_.Reset(icon);
  return true;
}

bool OVSystemWnd::OnCreate(CREATESTRUCTW*) {
  SetState(kOVWndCreating);
  Initialize();
  SetState(kOVWndCreated);
  // A window that ended itself while it initialised (a dialog with nothing to ask) is
  // gone already: its WM_DESTROY came before it counted as created, so nothing tore it
  // down. That happens here, and the creation fails.
  if (hwnd_ == nullptr) {
    TearDown();
    return false;
  }
  // SetClipboardViewer returns the window that was first in the chain until now, or null. From
  // here on this window has to pass chain changes on to it.
  if (IsClipboardViewer()) nextViewer_.SetHwnd(::SetClipboardViewer(hwnd_), true);
  return true;
}

LRESULT OVSystemWnd::OnDestroy() {
  // The last viewer of a chain has no next one, so the reference alone would not show that this
  // window joined. Leaving has to happen here, while the HWND is still valid.
  if (nextViewer_.IsSet() || IsClipboardViewer()) {
    ::ChangeClipboardChain(hwnd_, nextViewer_.GetHwnd());
    nextViewer_.Reset();
  }
  // Has an effect only when the window is destroyed without Destroy, for example together with its
  // Win32 parent.
  TearDown();
  return DefaultProc();
}

LRESULT OVSystemWnd::OnTimer(UINT_PTR id) {
  if (id != kTimerClick) return OVMessageWnd::OnTimer(id);
  // A Win32 timer repeats until it is killed, and one release must give one click. The press point
  // is copied and cleared before OnClick, so the handler may start a new press or delete the
  // object; no member is touched afterwards.
  KillTimer(kTimerClick);
  OVPoint press = pressPoint_;
  pressPoint_ = OVPoint(-1, -1);
  OnClick(press.x, press.y);
  return 0;
}

LRESULT OVSystemWnd::OnLButtonDown(int x, int y) {
  DWORD now = ovui::g_clickTicks();
  // The unsigned difference stays right when the tick count wraps: a double click at 0xFFFFFF00
  // and a press at 0x64 are 0x164 = 356 ms apart.
  if (now - lastDoubleClickTick_ < kTripleClickMs && std::abs(x - lastDoubleClick_.x) <= kTripleClickDistance &&
      std::abs(y - lastDoubleClick_.y) <= kTripleClickDistance) {
    // Cleared before the handler runs, so one double click gives at most one triple click. The
    // watch then tells whether OnTripleClick deleted the object, in which case no member may be
    // touched.
    lastDoubleClick_ = OVPoint(0, 0);
    lastDoubleClickTick_ = 0;
    OVWndDestroyWatch watch(this);
    OnTripleClick(x, y);
    if (watch.IsDestroyed()) return 0;
  }
  pressPoint_ = OVPoint(x, y);
  return OVMessageWnd::OnLButtonDown(x, y);
}

LRESULT OVSystemWnd::OnLButtonUp(int x, int y) {
  // (-1, -1) stands for no pending press. From 10,10 a release at 13,14 is 5 px away and starts
  // the timer; one at 16,10 is exactly 6 px away and does not.
  if (pressPoint_ != OVPoint(-1, -1)) {
    double distance = std::hypot(static_cast<double>(x - pressPoint_.x), static_cast<double>(y - pressPoint_.y));
    if (distance < kClickDistance) SetTimer(kTimerClick, 1);
  }
  return OVMessageWnd::OnLButtonUp(x, y);
}

void OVSystemWnd::OnLButtonDblClk(int x, int y) {
  lastDoubleClick_ = OVPoint(x, y);
  lastDoubleClickTick_ = ovui::g_clickTicks();
  // Withdraws the click that the first release scheduled. With the press point cleared too, the
  // release that ends the double click schedules none.
  KillTimer(kTimerClick);
  pressPoint_ = OVPoint(-1, -1);
  OVMessageWnd::OnLButtonDblClk(x, y);
}

LRESULT OVSystemWnd::OnChangeCbChain(const OVWndRef& removed, const OVWndRef& next) {
  // When the next viewer itself leaves, its follower takes its place here and nothing is
  // forwarded; any other removal is for a window further down the chain.
  if (IsSameWindow(removed, nextViewer_)) {
    nextViewer_ = next;
  } else if (nextViewer_.IsSet()) {
    ::SendMessageW(nextViewer_.GetHwnd(), WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(removed.GetHwnd()),
                   reinterpret_cast<LPARAM>(next.GetHwnd()));
  }
  return 0;
}
