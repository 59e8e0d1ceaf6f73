// Hover tracking and hover tips of the core window.

#include <windows.h>

#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/windows/OVCoreWnd.h"
#include "ui/framework/windows/OVWindowManager.h"

namespace ovui {
namespace {

// Turns mouse moves, clicks and three timers into hover tips. A move or click records a pending
// tip and starts the delay timer; when that fires, the tip is shown if the cursor is still over
// its area. ShowTip blocks in the popup's loop, so moves and timers arrive nested inside it, and
// shownTip_ stays set until it returns. Calls that may delete the window are followed by a check
// of a destroy watch before members are used again.
constexpr wchar_t kMenuWindowClass[] = L"Orvane Menu Class";
// A shown tip whose area the cursor left closes after this long.
constexpr DWORD kTipMoveGraceMs = 750;
constexpr UINT kTipDelayMs = 200;
constexpr UINT kTipFollowUpMs = 1;
constexpr UINT kLeavePollMs = 50;
constexpr UINT kTipCheckMs = 100;

bool IsMenuWindow(HWND hwnd) {
  wchar_t name[64];
  int length = ::GetClassNameW(hwnd, name, 64);
  return length > 0 && ::lstrcmpiW(name, kMenuWindowClass) == 0;
}

class RealTipDesktop : public OVTipDesktop {};

RealTipDesktop g_realTipDesktop;
OVTipDesktop* g_tipDesktop = &g_realTipDesktop;

}  // namespace

OVPoint OVTipDesktop::GetCursorPos() { return OVPoint::CursorPos(); }
DWORD OVTipDesktop::GetTickCount() { return ::GetTickCount(); }
bool OVTipDesktop::IsMenuWindowOpen() { return ::FindWindowW(kMenuWindowClass, nullptr) != nullptr; }

bool OVTipDesktop::IsOverMenuWindow(const OVPoint& screenPoint) {
  // Climbs from the window under the cursor, since the hit may be a child inside the popup.
  for (HWND hwnd = ::WindowFromPoint(screenPoint.ToPOINT()); hwnd != nullptr;
       hwnd = ::GetParent(hwnd)) {
    if (IsMenuWindow(hwnd)) return true;
  }
  return false;
}

bool OVTipDesktop::IsLeftButtonDown() { return (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }

// The pointer is kept without ownership, so a replacement desktop must outlive its use here.
void SetTipDesktop(OVTipDesktop* desktop) { g_tipDesktop = desktop != nullptr ? desktop : &g_realTipDesktop; }

}  // namespace ovui

using ovui::g_tipDesktop;

LRESULT OVCoreWnd::OnTimer(UINT_PTR id) {
  switch (id) {
    case kTimerLeavePoll:
      OnLeavePoll();
      return 0;
    case kTimerTipDelay: {
      OVWndDestroyWatch watch(this);
      OnTipTimer();
      return 0;
    }
    case kTimerTipCheck:
      CheckTip(false);
      return 0;
    default:
      return DefaultProc();
  }
}

LRESULT OVCoreWnd::OnMouseMove(int x, int y) {
  OVPoint point(x, y);
  if (point != lastMousePoint_) {
    OVWndDestroyWatch watch(this);
    TrackMouse(x, y);
    if (watch.IsDestroyed()) return 0;
    lastMousePoint_ = point;
  }
  return DefaultProc();
}

void OVCoreWnd::TrackMouse(int x, int y) {
  if (!mouseInside_) {
    // Set before OnMouseEnter runs, so a move arriving from inside that handler does not count as
    // a second enter.
    mouseInside_ = true;
    OVWndDestroyWatch watch(this);
    OnMouseEnter();
    if (watch.IsDestroyed()) return;
    KillTimer(kTimerLeavePoll);
    SetTimer(kTimerLeavePoll, ovui::kLeavePollMs);
  }
  OVTipId id = GetTipIdAt(x, y);
  OVPoint screen(x, y);
  ClientToScreen(screen);
  // The cursor still rests where the last tip ended; without this test the same tip would come
  // straight back.
  if (screen == OVPoint(OVWindowManager::Instance().tipPosition)) return;
  if (id == 0) return;
  if (shownTip_ != 0 && !CheckTip(false)) return;
  if (id == shownTip_) return;
  pendingTip_ = id;
  SetTimer(kTimerTipDelay, shownTip_ != 0 ? ovui::kTipFollowUpMs : ovui::kTipDelayMs);
}

LRESULT OVCoreWnd::OnLButtonDown(int x, int y) {
  OVTipId id = GetTipIdAt(x, y);
  if (id == 0 || shownTip_ != 0) {
    OVWndDestroyWatch watch(this);
    if (!CheckTip(true) || watch.IsDestroyed()) return 0;
    OVWindowManager::Instance().tipPosition = g_tipDesktop->GetCursorPos().ToPOINT();
  } else {
    pendingTip_ = id;
    SetTimer(kTimerTipDelay, ovui::kTipFollowUpMs);
  }
  return DefaultProc();
}

void OVCoreWnd::ScheduleTip(OVTipId id, UINT delayMs) {
  if (shownTip_ != 0 && !CheckTip(false)) return;
  if (id == 0 || id == shownTip_) return;
  pendingTip_ = id;
  SetTimer(kTimerTipDelay, shownTip_ != 0 ? ovui::kTipFollowUpMs : delayMs);
}

void OVCoreWnd::OnLeavePoll() {
  RECT window = GetWindowRect();
  if (IsPointInRect(g_tipDesktop->GetCursorPos(), &window)) return;
  mouseInside_ = false;
  // Forgetting the last point makes a return to the same spot count as a move.
  lastMousePoint_ = OVPoint(-1, 1);
  OVWndDestroyWatch watch(this);
  OnMouseLeave();
  if (watch.IsDestroyed()) return;
  KillTimer(kTimerLeavePoll);
}

void OVCoreWnd::OnTipTimer() {
  KillTimer(kTimerTipDelay);
  if (shownTip_ != 0) {
    // The shown tip closes first; the pending one follows a moment later.
    if (!CheckTip(true)) return;
    // CheckTip has stopped the delay timer, so it must be started again afterwards for the pending
    // tip.
    SetTimer(kTimerTipDelay, ovui::kTipFollowUpMs);
    return;
  }
  if (pendingTip_ == 0) return;
  OVPoint cursor = g_tipDesktop->GetCursorPos();
  ScreenToClient(cursor);
  // The cursor may have moved on during the delay, so its area is tested afresh.
  if (pendingTip_ != GetTipIdAt(cursor.x, cursor.y) || g_tipDesktop->IsMenuWindowOpen()) return;
  shownTip_ = pendingTip_;
  tipTick_ = g_tipDesktop->GetTickCount();
  SetTimer(kTimerTipCheck, ovui::kTipCheckMs);
  OVWndDestroyWatch watch(this);
  ShowTip(shownTip_);  // returns when the tip has closed
  // This touches the window manager and not the window, so it may run before the watch is checked.
  OVWindowManager::Instance().tipPosition = g_tipDesktop->GetCursorPos().ToPOINT();
  if (watch.IsDestroyed()) return;
  shownTip_ = 0;
  tipTick_ = 0;
}

// Returns false just when the window was destroyed while taking the focus; true does not say that
// the tip has closed.
bool OVCoreWnd::CheckTip(bool force) {
  if (!force && shownTip_ == 0) return true;
  OVPoint screen = g_tipDesktop->GetCursorPos();
  OVPoint client = screen;
  ScreenToClient(client);
  bool menuOpen = g_tipDesktop->IsMenuWindowOpen();
  bool moved = shownTip_ != 0 && GetTipIdAt(client.x, client.y) != shownTip_;
  // Over the tip popup itself, or while dragging, the cursor has not left the tip.
  if (moved && menuOpen && (g_tipDesktop->IsOverMenuWindow(screen) || g_tipDesktop->IsLeftButtonDown())) {
    moved = false;
  }
  if (shownTip_ != 0 && !menuOpen) {
    // The tip closed by itself.
    KillTimer(kTimerTipCheck);
    KillTimer(kTimerTipDelay);
    return true;
  }
  DWORD now = g_tipDesktop->GetTickCount();
  if (!force) {
    if (!moved) {
      // Restarts the grace period, which thus counts from the last check that found the cursor
      // over the tip.
      tipTick_ = now;
      return true;
    }
    // At 750 ms the tip stays, at 751 it closes. The unsigned subtraction also holds when the tick
    // count wraps: 100 - 0xFFFFFF00 gives 356.
    if (now - tipTick_ <= ovui::kTipMoveGraceMs) return true;
  }
  if (!menuOpen) {
    KillTimer(kTimerTipCheck);
    KillTimer(kTimerTipDelay);
    return true;
  }
  {
    // Taking the focus closes the tip popup.
    OVWndDestroyWatch watch(this);
    SetFocus();
    if (watch.IsDestroyed()) return false;
  }
  KillTimer(kTimerTipCheck);
  KillTimer(kTimerTipDelay);
  return true;
}
