// Middle-button autoscroll: the direction rule, the popup, its hooks and its end.

#include "ui/lists/autoscroll/OVAutoScrollWnd.h"

#include <cstdlib>
#include <cstring>

#include "system/modules/OVBridges.h"
#include "ui/framework/syswnd/OVWindowClass.h"
#include "ui/lists/autoscroll/OVAutoScrollShapes.h"

namespace {

// Runs one autoscroll session at a time, from opening the popup to the object deleting itself.
// Start builds the window, takes the capture, installs the hooks and starts the timer. Pointer
// moves only store steps, and the timer ticks hand those steps to the target. Most endings go
// through End: releasing the capture leads to OnCaptureChanged, which marks the object as ending
// and posts a message, and that message destroys the window. OnDestroy then releases the resources
// and OnNcDestroy deletes the object.
constexpr wchar_t kClassName[] = L"Orvane Middle Scroll Window Class";
constexpr int kPopupColour = 5;  // skin colour of the popup's ellipse

// The open autoscroll window; the hooks reach it through this (UI thread only).
OVAutoScrollWnd* g_open = nullptr;

// A step for a distance outside the dead zone: at least 1 px in its direction.
int StepFor(int distance, int divisor) {
  // Needs a divisor of at least 1 and a distance other than 0, which would come out as -1. With
  // divisor 5, 17 gives 3 and -17 gives -3; with divisor 100, 18 truncates to 0 and is raised to
  // 1.
  int step = distance / divisor;
  if (step == 0) step = distance > 0 ? 1 : -1;
  return step;
}

bool InDeadZone(int distance) { return std::abs(distance) <= OVAutoScrollWnd::kDeadZone; }

}  // namespace

OVAutoScrollDirection ComputeAutoScrollDirection(int mode, int dx, int dy, int divisor) {
  // A divisor of 0 would divide by zero; below 1 it has no meaning.
  if (divisor < 1) divisor = 1;
  OVAutoScrollDirection direction;
  switch (mode) {
    case kAutoScrollVertical:
      // Sideways distance never scrolls here; it only lets a later button release end the session.
      // For dx 20, dy 0 the result is arms true, both steps 0 and the neutral cursor.
      direction.arms = !InDeadZone(dx);
      if (!InDeadZone(dy)) {
        direction.stepY = StepFor(dy, divisor);
        direction.cursor = dy > 0 ? OVAutoScrollCursor::kDown : OVAutoScrollCursor::kUp;
      }
      break;
    case kAutoScrollHorizontal:
      direction.arms = !InDeadZone(dy);
      if (!InDeadZone(dx)) {
        direction.stepX = StepFor(dx, divisor);
        direction.cursor = dx > 0 ? OVAutoScrollCursor::kRight : OVAutoScrollCursor::kLeft;
      }
      break;
    case kAutoScrollBoth: {
      bool moveX = !InDeadZone(dx);
      bool moveY = !InDeadZone(dy);
      if (moveX) direction.stepX = StepFor(dx, divisor);
      if (moveY) direction.stepY = StepFor(dy, divisor);
      // Both distances exceed 16 here, so neither sign test can meet a 0. For dx -30, dy 40 and
      // divisor 5 the steps are -6 and 8 with kDownLeft.
      if (moveX && moveY) {
        if (dy > 0) {
          direction.cursor = dx > 0 ? OVAutoScrollCursor::kDownRight : OVAutoScrollCursor::kDownLeft;
        } else {
          direction.cursor = dx > 0 ? OVAutoScrollCursor::kUpRight : OVAutoScrollCursor::kUpLeft;
        }
      } else if (moveX) {
        direction.cursor = dx > 0 ? OVAutoScrollCursor::kRight : OVAutoScrollCursor::kLeft;
      } else if (moveY) {
        direction.cursor = dy > 0 ? OVAutoScrollCursor::kDown : OVAutoScrollCursor::kUp;
      }
      break;
    }
    default:
      break;
  }
  return direction;
}

OVAutoScrollWnd::OVAutoScrollWnd(OVAutoScrollTarget* target, const OVWndRef& targetWindow, int originX,
                                 int originY, int divisor, int mode)
    : target_(target),
      originX_(originX),
      originY_(originY),
      targetWindow_(targetWindow),
      mode_(mode),
      divisor_(divisor) {}

OVAutoScrollWnd::~OVAutoScrollWnd() { ReleaseResources(); }

const char* OVAutoScrollWnd::GetClassName() const { return "OVAutoScrollWnd"; }

bool OVAutoScrollWnd::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVAutoScrollWnd") == 0) || OVSystemWnd::IsKindOf(className);
}

OVAutoScrollWnd* OVAutoScrollWnd::GetOpen() { return g_open; }

OVAutoScrollWnd* OVAutoScrollWnd::Start(OVAutoScrollTarget* target, const OVWndRef& targetWindow, int originX,
                                        int originY, int divisor, UINT periodMs, int mode) {
  // These checks come before the open session is destroyed, so a call refused here leaves that
  // session running.
  if (mode < kAutoScrollVertical || mode > kAutoScrollBoth || target == nullptr || !targetWindow.IsSet()) {
    return nullptr;
  }
  // At most one autoscroll: its hooks and the process-wide pointer are single.
  if (g_open != nullptr) g_open->Destroy();

  // No double-click class style: a quick second press must arrive as a press and end.
  if (RegisterWindowClass(kClassName, 0, nullptr, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr,
                          StaticWindowProc)
          .IsEmpty()) {
    return nullptr;
  }
  auto* window = new OVAutoScrollWnd(target, targetWindow, originX, originY, divisor, mode);
  // An origin of (333, 277) gives a popup from (316, 260) to (352, 296).
  RECT rect{originX - kOriginOffset, originY - kOriginOffset, originX - kOriginOffset + kSize,
            originY - kOriginOffset + kSize};
  if (!window->Create(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, rect, OVWndRef(), 0, nullptr, false, true)) {
    delete window;
    return nullptr;
  }
  // Shown without taking the activation, so the list keeps it with the keyboard focus.
  window->ShowNoActivate(true);
  if (OVWnd* focus = targetWindow.Get()) focus->SetFocus();
  // The list's window may have come to the front with the focus: the popup goes above.
  ::SetWindowPos(window->GetHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  window->SetCapture();
  if (!window->HasCapture()) {
    // Without the capture nothing would ever end it.
    window->Destroy();
    return nullptr;
  }
  // Set only once the capture is held, and before the hooks go in, because the hook procedures
  // find the window through this pointer alone.
  g_open = window;
  DWORD thread = ::GetCurrentThreadId();
  window->keyboardHook_.Reset(::SetWindowsHookExW(WH_KEYBOARD, KeyboardHookProc, nullptr, thread));
  window->mouseHook_.Reset(::SetWindowsHookExW(WH_MOUSE, MouseHookProc, nullptr, thread));
  for (int i = 0; i < kAutoScrollCursorCount; ++i) {
    // Slots are indexed by the enum value. A direction the mode lacks leaves its slot empty, which
    // UpdateDirection covers with the neutral cursor.
    window->cursors_[i].Reset(ovlists::CreateAutoScrollCursor(mode, static_cast<OVAutoScrollCursor>(i)));
  }
  window->icon_.Reset(ovlists::CreateAutoScrollIcon(mode));
  // Preset to the origin, so a failed query counts as distance 0: no steps and the neutral cursor.
  POINT cursor{originX, originY};
  ::GetCursorPos(&cursor);
  // Must follow the loading of the cursors, since it shows one of them at once.
  window->UpdateDirection(cursor.x, cursor.y);
  window->SetTimer(kScrollTimer, periodMs);
  return window;
}

HCURSOR OVAutoScrollWnd::GetCursorHandle(OVAutoScrollCursor cursor) const {
  int index = static_cast<int>(cursor);
  if (index < 0 || index >= kAutoScrollCursorCount) return nullptr;
  return cursors_[index].Get();
}

void OVAutoScrollWnd::UpdateDirection(int screenX, int screenY) {
  OVAutoScrollDirection direction = ComputeAutoScrollDirection(mode_, screenX - originX_, screenY - originY_, divisor_);
  stepX_ = direction.stepX;
  stepY_ = direction.stepY;
  // Only ever set, never cleared: a pointer that returns to the dead zone still leaves the session
  // ready to end on a release.
  if (direction.arms) armed_ = true;
  HCURSOR cursor = GetCursorHandle(direction.cursor);
  if (cursor == nullptr) cursor = GetCursorHandle(OVAutoScrollCursor::kNeutral);
  if (cursor != nullptr) ::SetCursor(cursor);
}

void OVAutoScrollWnd::End() {
  // With the capture held, the window outlives this call and is destroyed later from the message
  // queue. Without it, Destroy deletes the object before returning, so callers must not touch
  // members afterwards. If ending_ is already set, the end is under way and nothing more is done.
  if (HasCapture()) {
    // OnCaptureChanged takes it from here.
    ::ReleaseCapture();
  } else if (!ending_) {
    Destroy();
  }
}

void OVAutoScrollWnd::ReleaseResources() {
  // Runs from OnDestroy and again from the destructor; the second pass finds the handles already
  // reset.
  keyboardHook_.Reset();
  mouseHook_.Reset();
  if (g_open == this) g_open = nullptr;
  if (GetHwnd() != nullptr) ::KillTimer(GetHwnd(), kScrollTimer);
  // A cursor is not destroyed while it is shown.
  HCURSOR current = ::GetCursor();
  for (auto& cursor : cursors_) {
    if (cursor.IsValid() && cursor.Get() == current) ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    cursor.Reset();
  }
  icon_.Reset();
}

bool OVAutoScrollWnd::Destroy() {
  // DestroyWindow runs OnDestroy and OnNcDestroy before it returns, so the object is gone by then
  // and only the local handle is used.
  HWND hwnd = GetHwnd();
  return hwnd != nullptr && ::DestroyWindow(hwnd) != FALSE;
}

LRESULT CALLBACK OVAutoScrollWnd::KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
  // The event is passed on first and its result kept, then the session ends. Key releases reach
  // this hook as well as presses, and a negative code must only be passed on.
  LRESULT result = ::CallNextHookEx(nullptr, code, wParam, lParam);
  if (code >= 0 && g_open != nullptr) g_open->End();
  return result;
}

LRESULT CALLBACK OVAutoScrollWnd::MouseHookProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0 && wParam == WM_MOUSEWHEEL && g_open != nullptr) {
    g_open->End();
    // A nonzero result keeps the system from delivering the wheel message to its window.
    return 1;
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

bool OVAutoScrollWnd::OnCreate(CREATESTRUCTW* create) {
  if (!OVSystemWnd::OnCreate(create)) return false;
  HRGN region = ::CreateEllipticRgn(0, 0, kSize, kSize);
  // The window owns a region it was given; only a refused one is ours to delete.
  if (region != nullptr && ::SetWindowRgn(GetHwnd(), region, FALSE) == 0) ::DeleteObject(region);
  return true;
}

LRESULT OVAutoScrollWnd::OnDestroy() {
  // Set before anything else, so that the capture loss caused by the destruction is ignored by
  // OnCaptureChanged instead of posting another end.
  ending_ = true;
  ReleaseResources();
  return OVSystemWnd::OnDestroy();
}

LRESULT OVAutoScrollWnd::OnNcDestroy() {
  // The base class finishes while the object still exists. The result is kept in a local because
  // no member may be read after the delete.
  LRESULT result = OVSystemWnd::OnNcDestroy();
  AttachHwnd(nullptr);
  delete this;
  return result;
}

LRESULT OVAutoScrollWnd::OnTimer(UINT_PTR id) {
  if (id != kScrollTimer) return OVSystemWnd::OnTimer(id);
  // KillTimer does not remove timer messages already in the queue, so a late tick can still arrive
  // here.
  if (ending_) return 0;
  // The list went away while autoscroll was open: its target went with it.
  if (!targetWindow_.IsWindow()) {
    End();
    return 0;
  }
  if (stepX_ != 0 || stepY_ != 0) {
    // In mode 3 this is the only place that arms, so there a release ends the session only after a
    // tick has scrolled.
    armed_ = true;
    target_->ScrollBy(stepX_, stepY_);
  }
  return 0;
}

void OVAutoScrollWnd::OnPaint(HDC dc, const RECT&) {
  OVGdiObjectHandle<HBRUSH> brush(::CreateSolidBrush(GetSkinColor(kPopupColour, nullptr)));
  // The old brush is selected back before the new one's handle goes out of scope, since a brush
  // must not be deleted while selected into a device context.
  HGDIOBJ previous = ::SelectObject(dc, brush.Get());
  ::Ellipse(dc, 1, 1, 34, 34);
  ::SelectObject(dc, previous);
  // Painted at (1, 1), the icon's centre (16, 16) lands on (17, 17), which is kOriginOffset.
  // Without an icon the plain ellipse remains.
  if (icon_.IsValid()) ::DrawIconEx(dc, 1, 1, icon_.Get(), 32, 32, 0, nullptr, DI_NORMAL);
}

LRESULT OVAutoScrollWnd::OnMouseMove(int x, int y) {
  if (ending_) return 0;
  OVPoint point(x, y);
  ClientToScreen(point);
  UpdateDirection(point.x, point.y);
  return 0;
}

LRESULT OVAutoScrollWnd::OnLButtonDown(int, int) {
  End();
  return 0;
}

LRESULT OVAutoScrollWnd::OnMButtonDown(int, int) {
  End();
  return 0;
}

LRESULT OVAutoScrollWnd::OnRButtonDown(int, int) {
  End();
  return 0;
}

LRESULT OVAutoScrollWnd::OnXButtonDown(int, int, int) {
  End();
  return 0;
}

LRESULT OVAutoScrollWnd::OnLButtonUp(int, int) {
  // The release of the click that opened the popup arrives while still unarmed and is ignored,
  // which keeps autoscroll running after a plain click.
  if (armed_) End();
  return 0;
}

LRESULT OVAutoScrollWnd::OnMButtonUp(int, int) {
  if (armed_) End();
  return 0;
}

LRESULT OVAutoScrollWnd::OnRButtonUp(int, int) {
  if (armed_) End();
  return 0;
}

LRESULT OVAutoScrollWnd::OnXButtonUp(int, int, int) {
  if (armed_) End();
  return 0;
}

LRESULT OVAutoScrollWnd::OnCaptureChanged(const OVWndRef&) {
  if (ending_) return 0;
  // From here on ticks and moves do nothing, and the posted message finds the flag set and
  // destroys the window.
  ending_ = true;
  if (GetHwnd() != nullptr) {
    ::KillTimer(GetHwnd(), kScrollTimer);
    ::PostMessageW(GetHwnd(), kPrivateMessage, 0, 0);
  }
  return 0;
}

LRESULT OVAutoScrollWnd::OnPrivateMessage(WPARAM, LPARAM) {
  // Nothing of the object is touched after this.
  if (ending_) Destroy();
  return 0;
}
