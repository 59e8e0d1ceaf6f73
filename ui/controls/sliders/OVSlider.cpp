// The skinned slider control and the native trackbar adapter.

#include "ui/controls/sliders/OVSlider.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/OVNumeric.h"
#include "ui/framework/layout/OVRect.h"

// Turns mouse, wheel and key input into moves of track_, which holds the value, the layout and the
// drag state. User moves end in NotifyValue, which repaints and fires an event if the value
// differs from the last one noted; SetValue notes its changes there without an event. An event
// handler may destroy the slider, so methods that go on after firing check an OVWndDestroyWatch
// first. The free functions at the end serve a native trackbar instead, mapping a range of doubles
// to its whole-number positions.
OVSlider::OVSlider(int horizontal) : horizontal_(horizontal) { track_.SetVertical(horizontal == 0); }

OVSlider::~OVSlider() = default;

const char* OVSlider::GetClassName() const { return "OVSlider"; }

bool OVSlider::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVSlider") == 0) || OVControlWnd::IsKindOf(className);
}

void OVSlider::Initialize() {
  OVControlWnd::Initialize();
  if (horizontal_ != 0) {
    track_.SetSkin(L"Slider", L"HorizontalBackground", L"Slider", L"HorizontalFront", L"Slider", L"HorizontalHandle");
  } else {
    track_.SetSkin(L"Slider", L"VerticalBackground", L"Slider", L"VerticalFront", L"Slider", L"VerticalHandle");
  }
  ModifyStyle(0, WS_TABSTOP, 0);
  SetTabStop(true);
}

// The background's height is the thickness in both orientations, and -1 stands for the direction
// without a preference: a height of 20 gives {-1, 20} when horizontal and {20, -1} when vertical.
SIZE OVSlider::GetPreferredSize(const OVSizeQuery&) {
  int across = track_.GetBackgroundHeight();
  if (across < 0) return SIZE{-1, -1};
  return horizontal_ != 0 ? SIZE{-1, across} : SIZE{across, -1};
}

// The same four keys that OnKeyDown turns into steps; the two lists have to stay alike.
bool OVSlider::WantsKey(int virtualKey) {
  return virtualKey == VK_LEFT || virtualKey == VK_UP || virtualKey == VK_RIGHT || virtualKey == VK_DOWN;
}

// Repaints even if the value is unchanged, since the handle's look may differ. The value is noted
// before the event, so a handler that calls back in compares with the new one. A value noted with
// fire off is not announced later either. Firing comes last because the handler may destroy the
// slider.
void OVSlider::NotifyValue(bool fire) {
  if (!IsWindow()) return;
  Invalidate(false, nullptr, false);
  double value = GetValue();
  if (value == lastNotifiedValue_) return;
  lastNotifiedValue_ = value;
  if (fire) FireEvent(kEventValueChanged, false, 0);
}

void OVSlider::SetSkinNames(const OVString& backSection, const OVString& backElement, const OVString& frontSection,
                            const OVString& frontElement, const OVString& handleSection,
                            const OVString& handleElement) {
  track_.SetSkin(backSection, backElement, frontSection, frontElement, handleSection, handleElement);
  track_.SetRect(GetClientRect());
  Invalidate(false, nullptr, false);
}

void OVSlider::SetRange(double minimum, double maximum) {
  if (track_.SetRange(minimum, maximum)) Invalidate(false, nullptr, false);
}

void OVSlider::SetValue(double value, bool moveCursor) {
  if (!track_.IsDragging() || !moveCursor) {
    if (value != track_.GetValue(false, 1)) {
      track_.SetValue(value, false, 1);
      NotifyValue(false);
    }
    return;
  }
  if (value == track_.GetValue(true, 1)) return;
  // The handle is measured before and after the change, and the cursor moves by as much as the
  // handle's centre. From 40..60 to 70..90 the centre goes from 50 to 80, so the cursor moves 30
  // to the right and keeps its place on the handle.
  RECT before = track_.GetLayout().handle;
  track_.SetValue(value, true, 1);
  RECT after = track_.GetLayout().handle;
  POINT cursor{0, 0};
  if (::GetCursorPos(&cursor)) {
    ::SetCursorPos(cursor.x + (after.left + after.right) / 2 - (before.left + before.right) / 2, cursor.y);
  }
  NotifyValue(false);
}

// Several calls can form one adjustment: those without finish only step the track, and the last
// one completes it and reports. The value event comes before the finished event, which is skipped
// if the first handler destroyed the slider.
void OVSlider::AdjustBy(double delta, bool finish) {
  if (!track_.IsDragging()) track_.SetAdjusting(true, true);
  track_.Step(delta, true);
  if (!finish) return;
  track_.FinishAdjust(true);
  OVWndDestroyWatch watch(this);
  NotifyValue(true);
  if (!watch.IsDestroyed()) FireEvent(kEventAdjustFinished, false, 0);
}

void OVSlider::SetHandleStates(bool on) {
  if (handleStates_ == on) return;
  handleStates_ = on;
  Invalidate(false, nullptr, false);
}

// ---- Events ----

bool OVSlider::OnDraw(OVCanvas* canvas, const RECT&, int cursorX, int cursorY) {
  // The handle's state is worked out afresh at each paint from the cursor and focus, which is why
  // the mouse and focus handlers only need to invalidate.
  if (handleStates_) {
    bool enabled = IsEnabled(true);
    track_.SetHandleState(!enabled, enabled, cursorX, cursorY, keyboardFocus_);
  } else {
    track_.SetHandleImage(-1);
  }
  track_.Draw(canvas, 0, 0, 255);
  return true;
}

void OVSlider::OnLayout(OVRect* layout) {
  OVControlWnd::OnLayout(layout);
  if (layout != nullptr) track_.SetRect(layout->GetRect(false));
}

void OVSlider::TrackMouse(int x, int y) {
  OVWndDestroyWatch watch(this);
  OVControlWnd::TrackMouse(x, y);
  if (watch.IsDestroyed()) return;
  // Update paints at once, so the handle keeps up with the mouse during a drag. Otherwise a plain
  // invalidate is enough to refresh the hover look.
  if (track_.IsDragging() && track_.DragTo(x, y, true)) {
    NotifyValue(true);
    if (!watch.IsDestroyed()) Update();
  } else {
    Invalidate(false, nullptr, false);
  }
}

void OVSlider::OnMouseLeave() {
  OVControlWnd::OnMouseLeave();
  Invalidate(false, nullptr, false);
}

LRESULT OVSlider::OnLButtonDown(int x, int y) {
  OVWndDestroyWatch watch(this);
  OVControlWnd::OnLButtonDown(x, y);
  if (watch.IsDestroyed()) return 0;
  SetCapture();
  // Has to come before SetFocus: OnSetFocus marks keyboard focus only when no drag is running, so
  // a click does not give the handle its keyboard look.
  track_.BeginDrag(x, y);
  SetFocus();
  NotifyValue(true);
  return 0;
}

LRESULT OVSlider::OnLButtonUp(int x, int y) {
  OVWndDestroyWatch watch(this);
  OVControlWnd::OnLButtonUp(x, y);
  if (watch.IsDestroyed()) return 0;
  ReleaseCapture();
  // Escape may have ended the drag while the button was still down. The release then reports
  // nothing.
  if (!track_.IsDragging()) return 0;
  track_.EndDrag(x, y);
  NotifyValue(true);
  if (!watch.IsDestroyed()) FireEvent(kEventAdjustFinished, false, 0);
  return 0;
}

void OVSlider::OnLButtonDblClk(int x, int y) { OVControlWnd::OnLButtonDblClk(x, y); }

LRESULT OVSlider::OnMouseWheel(int delta, int, int) {
  // The low word is signed, and one wheel notch is 120. On a vertical slider a delta of 120 gives
  // 1 and so Step(-1); a horizontal one flips the sign and gets Step(1).
  double notches = static_cast<short>(delta & 0xFFFF) / 120.0;
  if (horizontal_ != 0) notches = -notches;
  int steps = RoundToInt(notches);
  // Less than half a notch still moves one step the way its sign points.
  if (steps == 0 && notches != 0) steps = notches > 0 ? 1 : -1;
  if (steps != 0 && track_.Step(-steps, false)) NotifyValue(true);
  return 0;
}

LRESULT OVSlider::OnKeyDown(int key, int repeat, int flags) {
  if (key == VK_ESCAPE && track_.IsDragging()) {
    // Abandons the drag without a finished event. NotifyValue still announces the value if it now
    // differs from the last one reported.
    track_.SetAdjusting(false, false);
    ReleaseCapture();
    NotifyValue(true);
    return 0;
  }
  double step = 0;
  if (key == VK_LEFT || key == VK_UP) step = -1;
  if (key == VK_RIGHT || key == VK_DOWN) step = 1;
  if (step == 0) return OVControlWnd::OnKeyDown(key, repeat, flags);
  if (track_.Step(step, false)) NotifyValue(true);
  return 0;
}

LRESULT OVSlider::OnSetFocus(const OVWndRef& lostFocus) {
  LRESULT result = OVControlWnd::OnSetFocus(lostFocus);
  if (!track_.IsDragging()) keyboardFocus_ = true;
  Invalidate(false, nullptr, false);
  return result;
}

LRESULT OVSlider::OnKillFocus(const OVWndRef& getsFocus) {
  LRESULT result = OVControlWnd::OnKillFocus(getsFocus);
  keyboardFocus_ = false;
  Invalidate(false, nullptr, false);
  return result;
}

// ---- The native trackbar ----

void SetTrackbarValue(const OVWndRef& trackbar, double value, double minimum, double maximum, int steps) {
  // The range goes first, because a trackbar limits a new position to its current range.
  SetTrackbarRange(trackbar, 0, 100, false);
  // Both limits keep the page at 1 or more and avoid a division by zero: 5 steps give 20, 0 steps
  // give 100, and 250 steps give 1.
  SetTrackbarPageSize(trackbar, std::max(1, 100 / std::max(1, steps)));
  HWND hwnd = trackbar.GetHwnd();
  if (hwnd == nullptr) return;
  ::SendMessageW(hwnd, TBM_SETPOS, TRUE, MapToTrackbar(value, minimum, maximum, 0, 100));
}

double GetTrackbarValue(const OVWndRef& trackbar, double minimum, double maximum) {
  return MapTrackbarPosition(GetTrackbarPos(trackbar), GetTrackbarMin(trackbar), GetTrackbarMax(trackbar), minimum,
                             maximum);
}

void SetTrackbarRange(const OVWndRef& trackbar, int low, int high, bool redraw) {
  HWND hwnd = trackbar.GetHwnd();
  // MAKELONG packs both ends into 16 bits each, so larger limits would be cut off.
  if (hwnd != nullptr) ::SendMessageW(hwnd, TBM_SETRANGE, redraw ? TRUE : FALSE, MAKELONG(low, high));
}

void SetTrackbarPageSize(const OVWndRef& trackbar, int size) {
  HWND hwnd = trackbar.GetHwnd();
  if (hwnd != nullptr) ::SendMessageW(hwnd, TBM_SETPAGESIZE, 0, size);
}

// Without a window the answer is 0, which cannot be told from a real position 0.
int GetTrackbarPos(const OVWndRef& trackbar) {
  HWND hwnd = trackbar.GetHwnd();
  return hwnd != nullptr ? static_cast<int>(::SendMessageW(hwnd, TBM_GETPOS, 0, 0)) : 0;
}

int GetTrackbarMin(const OVWndRef& trackbar) {
  HWND hwnd = trackbar.GetHwnd();
  return hwnd != nullptr ? static_cast<int>(::SendMessageW(hwnd, TBM_GETRANGEMIN, 0, 0)) : 0;
}

int GetTrackbarMax(const OVWndRef& trackbar) {
  HWND hwnd = trackbar.GetHwnd();
  return hwnd != nullptr ? static_cast<int>(::SendMessageW(hwnd, TBM_GETRANGEMAX, 0, 0)) : 0;
}

double MapTrackbarPosition(int position, int low, int high, double minimum, double maximum) {
  return MapLinear(position, low, high, minimum, maximum);
}

// Rounding loses detail: 0.333 of 0..1 becomes position 33 of 100 and reads back as 0.33.
int MapToTrackbar(double value, double minimum, double maximum, int low, int high) {
  return RoundToInt(MapLinear(value, minimum, maximum, low, high));
}

double ClampAdd(double value, double low, double high, double delta) {
  // std::clamp needs low to be no greater than high, so a reversed range shrinks to low: limits 10
  // and 5 give 10. Normally 95 plus 10 within 0..100 stops at 100.
  return std::clamp(value + delta, low, std::max(low, high));
}
