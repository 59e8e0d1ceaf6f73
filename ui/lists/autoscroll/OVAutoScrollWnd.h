#pragma once
// OVAutoScrollWnd: middle-button autoscroll. A press of the middle button in a list
// window opens a small round popup at the pointer ("Orvane Middle Scroll Window Class")
// that shows the directions the list can scroll in, captures the mouse, turns the cursor
// into an arrow pointing from the popup towards the pointer, and scrolls the list every
// timer tick by an amount that grows with the pointer's distance from the popup.
//
// Ending: any button press ends it; a button release ends it once it is armed (scrolling
// happened, or the pointer left the dead zone across a one-axis scrolling direction), so
// a middle click without moving leaves it running until the next click. Any key ends it
// (the key still reaches the list); the mouse wheel ends it and is swallowed. Losing the
// capture (another window takes it, or the system cancels the mode when another program
// is activated) destroys the popup, and the object deletes itself with its window.
//
// The shapes: ComputeAutoScrollDirection holds the rule from pointer distance to steps
// and cursor; OVAutoScrollShapes.h draws the cursors and the icon.
//
// Files: OVAutoScrollWnd.cpp (the window, its hooks and the direction rule),
// OVAutoScrollShapes.cpp (cursor and icon pictures).
//
// Threading: the UI thread only; the keyboard and mouse hooks are thread hooks of the
// UI thread, and they reach the open window through one process-wide pointer (at most
// one autoscroll window exists at a time).

#include <windows.h>

#include "core/OVHandle.h"
#include "ui/framework/syswnd/OVSystemWnd.h"
#include "ui/framework/windows/OVWndRef.h"

// What autoscroll moves: the list's scroll positions.
class OVAutoScrollTarget {
 public:
  // Scrolls by dx, dy pixels (either may be 0 or negative).
  virtual void ScrollBy(int dx, int dy) = 0;

 protected:
  ~OVAutoScrollTarget() = default;
};

// The cursors of autoscroll: the neutral one (no scrolling) and the eight directions.
enum class OVAutoScrollCursor : int {
  kNeutral = 0,
  kUp,
  kDown,
  kLeft,
  kRight,
  kUpLeft,
  kUpRight,
  kDownLeft,
  kDownRight,
};
constexpr int kAutoScrollCursorCount = 9;

// The directions autoscroll may take: the list's scroll bars decide.
enum OVAutoScrollMode : int {
  kAutoScrollNone = 0,        // no autoscroll
  kAutoScrollVertical = 1,
  kAutoScrollHorizontal = 2,
  kAutoScrollBoth = 3,
};

// Steps per tick and the cursor for a pointer dx, dy pixels from the origin.
struct OVAutoScrollDirection {
  int stepX = 0;
  int stepY = 0;
  OVAutoScrollCursor cursor = OVAutoScrollCursor::kNeutral;
  // The pointer left the dead zone across a one-axis mode's direction.
  bool arms = false;
};

// The direction rule. An axis is in its dead zone while its distance is at most 16 px;
// a step is the distance divided by divisor (truncated towards zero, a divisor below 1
// counts as 1), at least 1 px in the pointer's direction. Mode 1 steps only vertically
// and arms when dx leaves its dead zone; mode 2 the same across; mode 3 steps on each
// axis outside its dead zone, diagonally when both are (0 counts as up or left); any
// other mode gives no step.
OVAutoScrollDirection ComputeAutoScrollDirection(int mode, int dx, int dy, int divisor);

class OVAutoScrollWnd : public OVSystemWnd {
 public:
  static constexpr UINT_PTR kScrollTimer = 8171;
  // Distance (px, each axis) within which the pointer does not scroll.
  static constexpr int kDeadZone = 16;
  // The popup's side; it lies from origin - 17 to origin + 19 on each axis.
  static constexpr int kSize = 36;
  static constexpr int kOriginOffset = 17;
  // What a list passes: 1 px per tick for every 5 px of distance, a tick each 30 ms.
  static constexpr int kListDivisor = 5;
  static constexpr UINT kListPeriodMs = 30;

  // Opens autoscroll: the popup at the origin (screen coordinates), the target window
  // focused, the mouse captured, the hooks installed, the cursor set and the timer
  // running with periodMs. The open window, which deletes itself when it ends; null
  // (nothing hooked, captured or left behind) for mode 0, a null target or when the
  // popup cannot be created. An autoscroll still open ends first.
  static OVAutoScrollWnd* Start(OVAutoScrollTarget* target, const OVWndRef& targetWindow, int originX,
                                int originY, int divisor, UINT periodMs, int mode);
  // The open autoscroll window, or null.
  static OVAutoScrollWnd* GetOpen();

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;

  // The cursor shown for a direction; null for a direction the mode does not have.
  HCURSOR GetCursorHandle(OVAutoScrollCursor cursor) const;
  // The current steps per tick and whether a button release ends autoscroll.
  int GetStepX() const { return stepX_; }
  int GetStepY() const { return stepY_; }
  bool IsArmed() const { return armed_; }

  // The procedures of the thread hooks. Public so that tests can hand them the input
  // events that posted messages never raise.
  // Passes every keyboard event on, then ends autoscroll.
  static LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);
  // Passes every mouse event on but the vertical wheel (WM_MOUSEWHEEL), which ends
  // autoscroll and is swallowed.
  static LRESULT CALLBACK MouseHookProc(int code, WPARAM wParam, LPARAM lParam);

  // Destroys the window, which deletes the object: nothing of it is touched afterwards.
  bool Destroy() override;

  // ---- Event operations ----
  // The elliptic window region.
  bool OnCreate(CREATESTRUCTW* create) override;
  // Hooks, timer, cursors and icon go; the process-wide pointer is cleared.
  LRESULT OnDestroy() override;
  // The object deletes itself with its window.
  LRESULT OnNcDestroy() override;
  // With a direction: armed, and the target scrolls by the steps. A target window that
  // is gone ends autoscroll instead.
  LRESULT OnTimer(UINT_PTR id) override;
  // The ellipse in skin colour 5 with the icon.
  void OnPaint(HDC dc, const RECT& update) override;
  // The direction again for the pointer's screen position.
  LRESULT OnMouseMove(int x, int y) override;
  // Any press ends autoscroll; a release ends it once armed.
  LRESULT OnLButtonDown(int x, int y) override;
  LRESULT OnLButtonUp(int x, int y) override;
  LRESULT OnMButtonDown(int x, int y) override;
  LRESULT OnMButtonUp(int x, int y) override;
  LRESULT OnRButtonDown(int x, int y) override;
  LRESULT OnRButtonUp(int x, int y) override;
  LRESULT OnXButtonDown(int x, int y, int button) override;
  LRESULT OnXButtonUp(int x, int y, int button) override;
  // The capture went elsewhere: scrolling stops and the window is destroyed from the
  // message queue (the capture also goes while a window is being destroyed, which must
  // not be destroyed again from inside).
  LRESULT OnCaptureChanged(const OVWndRef& window) override;
  // The deferred end.
  LRESULT OnPrivateMessage(WPARAM wParam, LPARAM lParam) override;

 private:
  struct HookTraits {
    using Handle = HHOOK;
    static Handle Invalid() noexcept { return nullptr; }
    static bool Close(Handle handle) noexcept { return ::UnhookWindowsHookEx(handle) != FALSE; }
  };
  struct CursorTraits {
    using Handle = HCURSOR;
    static Handle Invalid() noexcept { return nullptr; }
    static bool Close(Handle handle) noexcept { return ::DestroyCursor(handle) != FALSE; }
  };

  OVAutoScrollWnd(OVAutoScrollTarget* target, const OVWndRef& targetWindow, int originX, int originY,
                  int divisor, int mode);
  // Only the window's end deletes the object.
  ~OVAutoScrollWnd() override;

  // Steps and cursor for the pointer at screen point x, y.
  void UpdateDirection(int screenX, int screenY);
  // Ends autoscroll by giving up the capture (which destroys the window).
  void End();
  // Hooks, timer, cursors and icon released; the pointer cleared when it names this.
  void ReleaseResources();

  OVAutoScrollTarget* target_;
  bool armed_ = false;
  bool ending_ = false;  // the capture is gone; the window is on its way out
  int originX_;
  int originY_;
  OVWndRef targetWindow_;
  OVOwnedHandle<HookTraits> keyboardHook_;
  OVOwnedHandle<HookTraits> mouseHook_;
  OVOwnedHandle<CursorTraits> cursors_[kAutoScrollCursorCount];
  OVIconHandle icon_;
  int mode_;
  int stepX_ = 0;
  int stepY_ = 0;
  int divisor_;
};
