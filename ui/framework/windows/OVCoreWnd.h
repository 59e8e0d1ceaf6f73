#pragma once
// OVCoreWnd: the first window class with data. It keeps the logical parent, the
// lifecycle state, the window flags, the destroy listeners and the hover-tip machinery
// every window shares, and joins the primary interface (OVWnd) with the event interface
// (OVWndEvents) in one object, each reachable from the other.
//
// Destroy listeners: AddDestroyListener and RemoveDestroyListener change the listener
// array under the window manager's general lock (one lock for all windows); a listener
// added twice is held twice. The destructor tells every listener, in the order added and
// outside the lock, then frees the array (listeners are not removed one by one); a
// window that never had a listener is deleted without touching the lock. A listener must
// not add or remove listeners of the same window from inside OnWindowDestroyed.
//
// Hover tips: a window offers tips by overriding GetTipIdAt and ShowTip. Mouse moves
// schedule the tip of the area under the cursor after 200 ms (1 ms when a tip is
// already shown or on a click); timers 5000 (leave poll, 50 ms), 5003 (tip delay) and
// 5004 (tip check, 100 ms) drive it. ShowTip returns when the tip has closed (the tip
// popup, a window of class "Orvane Menu Class", runs its own loop meanwhile); moving to
// another tip area closes it after more than 750 ms, a click at once. Every step checks
// a destroy watch before touching the window again.
//
// Threading: the UI thread; only the listener array is guarded (general lock).

#include <windows.h>

#include "core/OVArray.h"
#include "ui/framework/core/OVFlagBits.h"
#include "ui/framework/windows/OVWnd.h"
#include "ui/framework/windows/OVWndEvents.h"
#include "ui/framework/windows/OVWndRef.h"

class OVCoreWnd : public OVWnd, public OVWndEvents {
 public:
  // Timers of the hover tips.
  static constexpr UINT_PTR kTimerLeavePoll = 5000;
  static constexpr UINT_PTR kTimerTipDelay = 5003;
  static constexpr UINT_PTR kTimerTipCheck = 5004;
  // Window flags: bit 0 while the window's own WM_PAINT handler runs; bit 1 belongs to
  // the composite window (set while it dispatches a child's timer).
  static constexpr DWORD kFlagPainting = 0x1;
  static constexpr DWORD kFlagDispatchingTimer = 0x2;

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;
  // Tells the destroy listeners, frees their array, releases the parent reference.
  ~OVCoreWnd() override;

  int GetState() override { return state_; }
  bool IsCreated() override { return state_ == kOVWndCreated; }
  bool IsDestroyed(bool countDestroying) override;
  bool IsAttachedForeign() override { return state_ == kOVWndAttachedForeign; }

  OVWndRef GetParent() override;
  // Stores the reference in the parent field; nothing else.
  void SetParent(const OVWndRef& parent) override;

  void AddDestroyListener(OVWndDestroyListener* listener) override;
  void RemoveDestroyListener(OVWndDestroyListener* listener) override;
  // The point lies in the client rectangle; with visibleAndEnabledOnly the window must
  // also be visible and enabled (without parents).
  bool HitTest(int x, int y, bool visibleAndEnabledOnly) override;
  // HitTest after ParentToClient.
  bool HitTestInParent(int x, int y, bool visibleAndEnabledOnly) override;
  OVTipId GetTipIdAt(int x, int y) override;  // 0: no tip
  bool ShowTip(OVTipId id) override;           // false

  // ---- Event operations ----
  // Hover-tip timers; any other id is forwarded.
  LRESULT OnTimer(UINT_PTR id) override;
  // When the point differs from the last one: TrackMouse, then it becomes the last
  // point. Then forwarded.
  LRESULT OnMouseMove(int x, int y) override;
  // Enter detection (OnMouseEnter, leave poll) and tip scheduling.
  void TrackMouse(int x, int y) override;
  // A click closes a shown tip, or shows the tip of its area after 1 ms; then forwarded.
  LRESULT OnLButtonDown(int x, int y) override;

  // Shows tip id after delayMs (1 ms when a tip is shown now); a shown tip is checked
  // first.
  void ScheduleTip(OVTipId id, UINT delayMs);
  // Closes a shown tip that the cursor left (after more than 750 ms unless forced);
  // false when the window died meanwhile.
  bool CheckTip(bool force);

  DWORD GetWindowFlags() const { return flags_; }
  void SetWindowFlag(DWORD flag, bool on) { ovui::SetFlagBits(flags_, flag, on); }
  bool IsDispatchingTimer() const { return (flags_ & kFlagDispatchingTimer) != 0; }
  void SetDispatchingTimer(bool on) { SetWindowFlag(kFlagDispatchingTimer, on); }
  bool IsMouseInside() const { return mouseInside_; }
  // The mouse is inside this window and (x, y) lies in rect (left and top inclusive);
  // with ownFocus the window holding the keyboard focus must also belong to this
  // process.
  bool IsMouseInsideAt(int x, int y, const RECT& rect, bool ownFocus) const;
  OVPoint GetLastMousePoint() const { return lastMousePoint_; }
  OVTipId GetShownTipId() const { return shownTip_; }
  OVTipId GetPendingTipId() const { return pendingTip_; }

  // The window object whose event interface this is.
  static OVCoreWnd* FromEvents(OVWndEvents* events) { return static_cast<OVCoreWnd*>(events); }

 protected:
  OVCoreWnd() = default;
  void SetState(int state) { state_ = state; }
  // The hover-tip steps of the timers 5000 and 5003.
  void OnLeavePoll();
  void OnTipTimer();

 private:
  OVWndRef parent_;
  int state_ = kOVWndConstructed;
  DWORD flags_ = 0;
  OVPtrArray* listeners_ = nullptr;
  bool mouseInside_ = false;
  OVPoint lastMousePoint_{-1, 1};
  OVTipId shownTip_ = 0;
  OVTipId pendingTip_ = 0;
  DWORD tipTick_ = 0;
};

namespace ovui {

// What the hover tips ask of the desktop; tests put a scripted desktop in its place.
class OVTipDesktop {
 public:
  virtual OVPoint GetCursorPos();
  virtual DWORD GetTickCount();
  // A top-level window of class "Orvane Menu Class" exists (a tip or menu is open).
  virtual bool IsMenuWindowOpen();
  // The window under the screen point is, or lies inside, an "Orvane Menu Class" window.
  virtual bool IsOverMenuWindow(const OVPoint& screenPoint);
  virtual bool IsLeftButtonDown();

 protected:
  ~OVTipDesktop() = default;
};

// The desktop the hover tips use; null puts the real one back.
void SetTipDesktop(OVTipDesktop* desktop);

}  // namespace ovui
