// OVScrollBar: range record, geometry and hit testing, the actions of the mouse and the
// wheel, and painting; the corner square; ComputeScrollThumbOffset.

#include "ui/lists/scrollbars/OVScrollBar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "system/input/OVKeyboard.h"
#include "system/modules/OVBridges.h"
#include "ui/framework/layout/OVPoint.h"

namespace {

// The press arms a timer with the first delay and each tick re-arms it with the shorter repeat, so
// a quick click moves one step before the repeat sets in.
constexpr int kArrowFirstDelay = 350;
constexpr int kArrowRepeat = 25;
constexpr int kTrackFirstDelay = 500;
constexpr int kTrackRepeat = 50;
// A floor for the thumb's length along the axis: a very long range would otherwise shrink it to
// nothing.
constexpr int kMinimumThumb = 16;
// Also stands in for the wheel's line count when the system setting cannot be read or is below 1.
constexpr int kArrowLines = 3;

// Arrow directions of the drawn fallback.
enum Direction : int { kLeft, kRight, kUp, kDown };

// nTrackPos is left out: a record that differs only there counts as the same, and SetScrollInfo
// keeps the stored one. A different fMask alone counts as a change.
bool SameRecordHead(const SCROLLINFO& a, const SCROLLINFO& b) {
  return a.cbSize == b.cbSize && a.fMask == b.fMask && a.nMin == b.nMin && a.nMax == b.nMax && a.nPage == b.nPage &&
         a.nPos == b.nPos;
}

// Each channel raised by amount, at most 255.
COLORREF Lighten(COLORREF colour, int amount) {
  // RGB keeps only the low byte of each channel, so without the cap 240 + 60 = 300 would wrap to
  // 44 and turn a light channel dark.
  return RGB(std::min(255, GetRValue(colour) + amount), std::min(255, GetGValue(colour) + amount),
             std::min(255, GetBValue(colour) + amount));
}

// Asked anew for each wheel step, so a changed system setting takes effect at once.
int WheelScrollLines() {
  UINT lines = 0;
  if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) return kArrowLines;
  // WHEEL_PAGESCROLL reads as -1 here, below 1 like 0.
  int value = static_cast<int>(lines);
  return value < 1 ? kArrowLines : value;
}

}  // namespace

OVScrollBar::OVScrollBar(OVSkinService* skin) : skin_(skin), section_(L"Scrollbar") {}

const char* OVScrollBar::GetClassName() const { return "OVScrollBar"; }

bool OVScrollBar::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVScrollBar") == 0) || OVControlWnd::IsKindOf(className);
}

// ---- Range record ----

bool OVScrollBar::IsNeeded(const RECT* ownerClient, bool ignoreMode) {
  // The rectangle is kept for the calls that pass null, such as those of Update, DoAction and
  // painting. Until an owner has given one it is empty, and the bar does not count as scrollable.
  if (ownerClient != nullptr) ownerClient_ = *ownerClient;
  const int available =
      horizontal_ ? ownerClient_.right - ownerClient_.left : ownerClient_.bottom - ownerClient_.top;
  // The maximum is inclusive, hence >= page: 0 to 99 with a page of 100 shows everything (99 <
  // 100), while a page of 99 leaves the two positions 0 and 1. The subtraction is done in 64 bits
  // because a wide range, such as -2000000000 to 2000000000, overflows an int.
  const bool scrollable = record_.nPage > 0 &&
                          static_cast<long long>(record_.nMax) - record_.nMin >= static_cast<long long>(record_.nPage) &&
                          2 * GetButtonSize() < available;
  // Painting and thumb geometry ask this way, so that a bar forced visible with nothing to scroll
  // is still drawn as disabled.
  if (ignoreMode) return scrollable;
  if (mode_ == kAlwaysShown) return true;
  if (mode_ == kNeverShown) return false;
  return scrollable;
}

bool OVScrollBar::SetScrollInfo(const SCROLLINFO* record) {
  SCROLLINFO next{};
  if (record != nullptr) next = *record;
  // A range of 0 to 50 without a page gets page 1 and stays scrollable; 0 to 100 without a page is
  // exempt and is zeroed by the next test.
  if (next.nPage == 0 && next.nMax > 0 && next.nMax != 100) next.nPage = 1;
  // After this the record is either all zero or has a page of at least 1 that fits int and is no
  // larger than maximum - minimum. The other methods rely on that when they cast nPage to int.
  if (static_cast<int>(next.nPage) < 1 ||
      static_cast<long long>(next.nMax) - next.nMin < static_cast<long long>(next.nPage)) {
    next = SCROLLINFO{};
  }
  // Compared after the normalisation, so different unscrollable records all become the same zero
  // record and cause no repaint. The position is stored as given, neither clamped nor fired as an
  // event.
  if (SameRecordHead(next, record_)) return false;
  record_ = next;
  return true;
}

bool OVScrollBar::Update(const SCROLLINFO* record, bool show) {
  // Must come before IsNeeded, which judges the stored record.
  bool changed = SetScrollInfo(record);
  // Uses the owner rectangle stored last; after a resize the owner has to pass the new one to
  // IsNeeded first, or visibility follows the old size.
  bool wanted = show && IsNeeded(nullptr, false);
  Show(wanted ? SW_SHOWNOACTIVATE : SW_HIDE);
  if (changed) Invalidate(false, nullptr, false);
  return true;
}

bool OVScrollBar::SetPosition(int position, bool repaint) {
  // A record without a page has no range: its only position is the minimum.
  const int highest =
      record_.nPage > 0 ? std::max(record_.nMin, record_.nMax - static_cast<int>(record_.nPage) + 1) : record_.nMin;
  // With 0 to 99 and a page of 10 the highest position is 90, so a request for 95 ends at 90 and
  // one for -5 at 0.
  position = std::max(record_.nMin, std::min(position, highest));
  if (position == record_.nPos) return false;
  // Stored before the event is fired, so a handler that calls GetPosition reads the new value, and
  // one that sets the same position again stops at the test above.
  record_.nPos = position;
  FireEvent(kPositionEvent, false, position);
  if (repaint) Invalidate(false, nullptr, false);
  return true;
}

void OVScrollBar::NotifyPosition(bool repaint) {
  // Unlike SetPosition, this fires even when nothing changed, for an owner that has to be brought
  // in line with the current position.
  FireEvent(kPositionEvent, false, record_.nPos);
  if (repaint) Invalidate(false, nullptr, false);
}

// Only records the mode; showing or hiding follows at the next Update.
bool OVScrollBar::SetMode(int mode) {
  if (mode == mode_) return false;
  mode_ = mode;
  return true;
}

// Without a focus owner DoAction does nothing, so the bar does not scroll until this has been
// called. The orientation picks the axis, the skin elements and the system metrics.
void OVScrollBar::SetTargets(const OVWndRef& eventTarget, const OVWndRef& focusOwner, bool horizontal) {
  eventTarget_ = eventTarget;
  focusOwner_ = focusOwner;
  horizontal_ = horizontal;
}

OVSkinElement* OVScrollBar::GetElement(const wchar_t* name) {
  if (skin_ == nullptr) return nullptr;
  OVSkinElement* element = skin_->GetElement(section_.GetText(), name, false);
  // An invalid element counts as missing, so callers need only a null test to choose their
  // fallback.
  return (element != nullptr && element->IsValid()) ? element : nullptr;
}

int OVScrollBar::GetButtonSize() {
  if (OVSkinElement* element = GetElement(horizontal_ ? L"HorizontalBackground" : L"VerticalBackground")) {
    SIZE size{0, 0};
    // The size across the axis is taken, as the arrows are as long as the bar is thick.
    if (element->GetSize(&size)) return horizontal_ ? size.cy : size.cx;
  }
  return GetSystemMetrics(horizontal_ ? SM_CYHSCROLL : SM_CXVSCROLL);
}

// ---- Geometry ----

int OVScrollBar::AxisLength() {
  RECT client = GetClientRect();
  return horizontal_ ? client.right - client.left : client.bottom - client.top;
}

// Example: a length of 234 with buttons of 17 leaves a track of 200. For 0 to 99 with page 10 the
// thumb is 200 * 10 / 100 = 20 long; at position 45 the fraction is 45 / 90 = 0.5, so it starts at
// 17 + 180 * 0.5 = 107.
void OVScrollBar::GetThumbSpan(int* start, int* length) {
  const int button = GetButtonSize();
  const int track = AxisLength() - 2 * button;
  const double range = static_cast<double>(record_.nMax) - record_.nMin + 1;
  int thumb = range > 0 ? static_cast<int>(std::lround(track * static_cast<double>(record_.nPage) / range)) : track;
  thumb = std::max(kMinimumThumb, thumb);
  // The number of steps from the lowest to the highest position. At the highest the fraction is 1
  // and the thumb touches the far arrow; the 0.1 threshold guards the division against zero.
  const double denominator = static_cast<double>(record_.nMax) - record_.nPage - record_.nMin + 1;
  const double fraction = denominator > 0.1 ? (static_cast<double>(record_.nPos) - record_.nMin) / denominator : 0.0;
  *start = button + static_cast<int>((track - thumb) * fraction);
  *length = thumb;
}

RECT OVScrollBar::GetThumbRect() {
  // IsNeeded measures the owner's stored rectangle and AxisLength the bar itself; the two can
  // differ, so both must leave room for a track.
  if (!IsNeeded(nullptr, true) || 2 * GetButtonSize() >= AxisLength()) return RECT{0, 0, 0, 0};
  int start = 0;
  int length = 0;
  GetThumbSpan(&start, &length);
  RECT client = GetClientRect();
  if (horizontal_) return RECT{start, client.top, start + length, client.bottom};
  return RECT{client.left, start, client.right, start + length};
}

int OVScrollBar::HitTestPart(int x, int y, int* grab) {
  const int along = horizontal_ ? x : y;
  const int button = GetButtonSize();
  int start = 0;
  int thumb = 0;
  GetThumbSpan(&start, &thumb);
  int offset = along - start;
  int part;
  // The arrows are tested before SHIFT, so a SHIFT click on an arrow still scrolls by a step
  // instead of moving the thumb.
  if (along < button) {
    part = kBackArrow;
  } else if (along >= AxisLength() - button) {
    part = kForwardArrow;
  } else if (IsKeyDown(VK_SHIFT)) {
    // The thumb jumps under the pointer and is dragged from its middle.
    part = kThumb;
    offset = thumb / 2;
  } else if (offset >= 0 && offset <= thumb) {
    part = kThumb;
  } else {
    part = kTrack;
    // Grabbing at the middle makes DoAction compute the position that centres the thumb on the
    // pointer, which is where track paging stops.
    offset = thumb / 2;
  }
  if (grab != nullptr) *grab = offset;
  return part;
}

// ---- Actions ----

void OVScrollBar::DoAction(int x, int y, bool repaint) {
  // A bar in the always-shown mode passes even with a zeroed record; SetPosition then clamps to
  // the minimum, and nothing moves.
  if (!IsNeeded(nullptr, false)) return;
  OVWnd* owner = focusOwner_.Get();
  if (owner == nullptr || !owner->IsEnabled(false)) return;
  const int page = static_cast<int>(record_.nPage);
  int position = record_.nPos;
  switch (action_) {
    case kThumb:
    case kTrack: {
      const int button = GetButtonSize();
      int start = 0;
      int thumb = 0;
      GetThumbSpan(&start, &thumb);
      // The pixels the thumb's start can travel. This reverses GetThumbSpan, so both must use the
      // same button, track and thumb lengths, or the thumb would drift from the pointer during a
      // drag.
      const double span = static_cast<double>(AxisLength() - 2 * button - thumb);
      const int along = horizontal_ ? x : y;
      const double fraction = span > 0.1 ? (along - grab_ - button) / span : 0.0;
      // With the numbers at GetThumbSpan, a pointer at 117 that grabbed the thumb 10 pixels in
      // gives (117 - 10 - 17) / 180 = 0.5, then 90 * 0.5 + 0.5 = 45.5, cut to 45. A pointer beyond
      // the track gives a fraction outside 0 to 1, which SetPosition clamps.
      const int target = static_cast<int>(
          (static_cast<double>(record_.nMax) - record_.nMin - page + 1) * fraction + record_.nMin + 0.5);
      if (action_ == kThumb) {
        position = target;
      } else if (target < position) {
        // Paging never overshoots the target: from 0 with page 10 and target 45 the ticks reach
        // 10, 20, 30, 40, 45 and then stay, instead of swinging back and forth around the pointer.
        position = std::max(position - page, target);
      } else if (target > position) {
        position = std::min(position + page, target);
      }
      break;
    }
    case kBackArrow:
    case kForwardArrow:
    case kWheelBack:
    case kWheelForward: {
      const bool wheel = action_ == kWheelBack || action_ == kWheelForward;
      const int lines = wheel ? WheelScrollLines() : kArrowLines;
      // With a line size of 16 and three lines, an arrow or a full wheel notch moves 48, and a
      // wheel delta of 60 (factor 0.5) moves 24. Page steps ignore both the line count and the
      // wheel factor.
      const int step = pageSteps_ ? page
                                  : static_cast<int>(std::lround(static_cast<double>(lineSize_) * lines *
                                                                 (wheel ? wheelFactor_ : 1.0f)));
      position += (action_ == kBackArrow || action_ == kWheelBack) ? -step : step;
      break;
    }
    default:
      return;
  }
  SetPosition(position, repaint);
}

bool OVScrollBar::ScrollByWheel(int delta) {
  // A wheel step would overwrite the action that the drag and the repeat timers of a held button
  // go on reading.
  if (action_ != kNone) return false;
  action_ = delta > 0 ? kWheelBack : kWheelForward;
  wheelFactor_ = static_cast<float>(std::abs(delta)) / 120.0f;
  // The wheel cases of DoAction do not use the point; it only fills the parameters.
  POINT point = CursorInClient();
  DoAction(point.x, point.y, true);
  wheelFactor_ = 1.0f;
  action_ = kNone;
  return true;
}

POINT OVScrollBar::CursorInClient() {
  OVPoint point = OVPoint::CursorPosIn(OVWndRef(this));
  return POINT{point.x, point.y};
}

// ---- Mouse ----

LRESULT OVScrollBar::OnLButtonDown(int x, int y) {
  // Keeps moves and the release coming to the bar when the pointer leaves it during a drag.
  SetCapture();
  OVWnd* owner = focusOwner_.Get();
  if (owner != nullptr) {
    OVWndRef focus = OVWnd::GetFocusWindow();
    // The bar takes the focus only when the owner or a window inside it already has it, so a click
    // does not pull the focus from elsewhere; OnLButtonUp hands it back.
    if (focus.IsSet() && (focus.Get() == owner || owner->ContainsWindow(focus))) SetFocus();
  }
  // Sets both the action and the grab offset that DoAction and later drag moves work from; it has
  // to precede the first step.
  action_ = HitTestPart(x, y, &grab_);
  DoAction(x, y, true);
  if (action_ == kTrack) SetTimer(kTrackTimer, kTrackFirstDelay);
  if (action_ == kBackArrow || action_ == kForwardArrow) SetTimer(kArrowTimer, kArrowFirstDelay);
  pressed_ = true;
  Invalidate(false, nullptr, false);
  return 0;
}

LRESULT OVScrollBar::OnTimer(UINT_PTR id) {
  if (id == kTrackTimer) {
    KillTimer(kTrackTimer);
    // A timer carries no position, so the pointer is read afresh; track paging thus follows a
    // pointer that moves while the button is held.
    POINT point = CursorInClient();
    DoAction(point.x, point.y, true);
    SetTimer(kTrackTimer, kTrackRepeat);
    return 0;
  }
  if (id == kArrowTimer) {
    KillTimer(kArrowTimer);
    POINT point = CursorInClient();
    // The part is not hit-tested again: a held arrow keeps repeating even when the pointer has
    // slid off it.
    DoAction(point.x, point.y, true);
    SetTimer(kArrowTimer, kArrowRepeat);
    return 0;
  }
  return OVControlWnd::OnTimer(id);
}

LRESULT OVScrollBar::OnMouseMove(int x, int y) {
  TrackMouse(x, y);
  if (pressed_ && action_ == kThumb) {
    // No repaint is asked of DoAction because the next line repaints in any case, also when the
    // position stayed the same.
    DoAction(x, y, false);
    Invalidate(false, nullptr, false);
  } else {
    // The hot part follows the pointer.
    Invalidate(false, nullptr, false);
  }
  return 0;
}

void OVScrollBar::OnMouseLeave() {
  OVControlWnd::OnMouseLeave();
  Invalidate(false, nullptr, false);
}

LRESULT OVScrollBar::OnLButtonUp(int, int) {
  // Should releasing the capture lead into OnCaptureChanged while pressed_ is still set, the same
  // cleanup runs there, and repeating it below changes nothing.
  ReleaseCapture();
  KillTimer(kTrackTimer);
  KillTimer(kArrowTimer);
  pressed_ = false;
  action_ = kNone;
  Invalidate(false, nullptr, false);
  // The focus goes back to the owner only if the bar holds it, that is, if the press took it and
  // nobody moved it since.
  if (HasFocus(false)) {
    if (OVWnd* owner = focusOwner_.Get()) owner->SetFocus();
  }
  return 0;
}

LRESULT OVScrollBar::OnCaptureChanged(const OVWndRef& getsCapture) {
  if (pressed_) {
    // Without its release the bar would keep scrolling the list behind the dialog that
    // took the mouse, and drag the thumb with a pointer whose button is up.
    KillTimer(kTrackTimer);
    KillTimer(kArrowTimer);
    pressed_ = false;
    action_ = kNone;
    Invalidate(false, nullptr, false);
  }
  return OVControlWnd::OnCaptureChanged(getsCapture);
}

LRESULT OVScrollBar::OnMouseWheel(int delta, int, int) {
  // The cast restores the sign of a delta passed as an unsigned 16-bit value: 65416 becomes -120,
  // a notch forward.
  ScrollByWheel(static_cast<short>(delta));
  return 0;
}

int OVScrollBar::GetCursorAt(int, int) { return static_cast<int>(reinterpret_cast<intptr_t>(IDC_ARROW)); }

bool OVScrollBar::AcceptsDoubleClick() { return false; }

// ---- Painting ----

int OVScrollBar::PartState(int part, int hotPart) {
  // Disabled outranks pressed and hot. The mode is ignored, so an always-shown bar with nothing to
  // scroll looks disabled.
  if (!IsNeeded(nullptr, true)) return 3;
  // Depends on the running action, not on the pointer, so a dragged thumb stays pressed while the
  // pointer is off the bar.
  if (pressed_ && action_ == part) return 2;
  if (hotPart == part) return 1;
  return 0;
}

void OVScrollBar::DrawPart(OVCanvas* canvas, const RECT& rect, const wchar_t* element, int state,
                           int arrowDirection) {
  if (OVSkinElement* skinElement = GetElement(element)) {
    int frames = std::max(1, skinElement->GetImageCount());
    // A skin image with fewer frames than states uses its last one: with three frames, state 3
    // draws frame 2.
    skinElement->Draw(canvas->GetPicture(), rect, std::min(frames - 1, state));
    return;
  }
  // A raised box, sunk while pressed.
  COLORREF light = GetSkinColor(2, nullptr);
  COLORREF dark = GetSkinColor(3, nullptr);
  canvas->FillRect(rect, GetSkinColor(1, nullptr));
  if (state == 2) std::swap(light, dark);
  canvas->Draw3DRect(rect, light, dark);
  // The thumb passes -1 and gets the box without a triangle.
  if (arrowDirection < 0) return;
  // A small triangle pointing outwards.
  const COLORREF glyph = GetSkinColor(0, nullptr);
  const int cx = (rect.left + rect.right) / 2;
  const int cy = (rect.top + rect.bottom) / 2;
  // A quarter of the shorter side, at least 2: a 17 by 17 arrow gives 4.
  const int size = std::max(2, static_cast<int>(std::min(rect.right - rect.left, rect.bottom - rect.top)) / 4);
  // Line i reaches i pixels to either side of the centre, so the triangle widens from its tip.
  // With size 4 the up arrow has its tip at cy - 2 and its widest line at cy + 1.
  for (int i = 0; i < size; ++i) {
    switch (arrowDirection) {
      case kUp:
        canvas->DrawLine(cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i, glyph);
        break;
      case kDown:
        canvas->DrawLine(cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i, glyph);
        break;
      case kLeft:
        canvas->DrawLine(cx - size / 2 + i, cy - i, cx - size / 2 + i, cy + i + 1, glyph);
        break;
      case kRight:
        canvas->DrawLine(cx + size / 2 - i, cy - i, cx + size / 2 - i, cy + i + 1, glyph);
        break;
    }
  }
}

bool OVScrollBar::OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) {
  if (canvas == nullptr) return false;
  canvas->FillRect(rect, GetSkinColor(1, nullptr));
  const int button = GetButtonSize();
  const int length = AxisLength();
  int hotPart = kNone;
  if (cursorX >= rect.left && cursorX < rect.right && cursorY >= rect.top && cursorY < rect.bottom) {
    int grab = 0;
    // Uses the same test as a click, SHIFT included: with SHIFT held, a pointer over the track
    // lights up the thumb.
    hotPart = HitTestPart(cursorX, cursorY, &grab);
  }

  // Track.
  const int trackState = PartState(kTrack, hotPart);
  if (OVSkinElement* background = GetElement(horizontal_ ? L"HorizontalBackground" : L"VerticalBackground")) {
    int frames = std::max(1, background->GetImageCount());
    background->Draw(canvas->GetPicture(), rect, std::min(frames - 1, trackState));
  } else {
    canvas->FillRect(rect, Lighten(GetSkinColor(1, nullptr), 60));
  }

  // Thumb.
  thumbRect_ = RECT{0, 0, 0, 0};
  // With nothing to scroll the thumb is left out altogether, so it is never drawn in the disabled
  // state; the track and the arrows are.
  if (IsNeeded(nullptr, true) && 2 * button < length) {
    thumbRect_ = GetThumbRect();
    DrawPart(canvas, thumbRect_, horizontal_ ? L"HorizontalHandle" : L"VerticalHandle", PartState(kThumb, hotPart),
             -1);
  }

  // Arrows, B x B at each end.
  RECT back = horizontal_ ? RECT{rect.left, rect.top, rect.left + button, rect.bottom}
                          : RECT{rect.left, rect.top, rect.right, rect.top + button};
  RECT forward = horizontal_ ? RECT{rect.right - button, rect.top, rect.right, rect.bottom}
                             : RECT{rect.left, rect.bottom - button, rect.right, rect.bottom};
  // The arrows come after the track, whose background covers the whole rectangle including both
  // ends.
  DrawPart(canvas, back, horizontal_ ? L"HorizontalLeftArrow" : L"VerticalUpArrow", PartState(kBackArrow, hotPart),
           horizontal_ ? kLeft : kUp);
  DrawPart(canvas, forward, horizontal_ ? L"HorizontalRightArrow" : L"VerticalDownArrow",
           PartState(kForwardArrow, hotPart), horizontal_ ? kRight : kDown);
  return true;
}

// ---- Corner ----

OVScrollCorner::OVScrollCorner(OVSkinService* skin) : skin_(skin), section_(L"Scrollbar") {}

const char* OVScrollCorner::GetClassName() const { return "OVScrollCorner"; }

bool OVScrollCorner::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVScrollCorner") == 0) || OVControlWnd::IsKindOf(className);
}

bool OVScrollCorner::OnDraw(OVCanvas* canvas, const RECT& rect, int, int) {
  if (canvas == nullptr) return false;
  canvas->FillRect(rect, GetSkinColor(1, nullptr));
  OVSkinElement* stump = skin_ != nullptr ? skin_->GetElement(section_.GetText(), L"Stump", false) : nullptr;
  // Drawn over the plain fill, in frame 0, as the corner has no hot or pressed state.
  if (stump != nullptr && stump->IsValid()) stump->Draw(canvas->GetPicture(), rect, 0);
  return true;
}

// ---- Shared offset rule ----

int ComputeScrollThumbOffset(int top, int bottom, int currentOffset, int extent, int start, int size, bool centre,
                             bool allowNegative, double fraction) {
  // Example: top 0, bottom 100, start 150, size 20 and extent 400 give low 70 and high 380. A
  // current offset of 30 becomes 70, one of 200 stays, and one of 390 becomes 380.
  const int height = bottom - top;
  const int low = start + size - height;
  const int high = std::max(0, extent - size);
  int result = currentOffset;
  // Fraction 1 gives low and fraction 0 gives extent - size; with the numbers above, 0.5 gives 70
  // + 155 = 225.
  if (centre) result = low + static_cast<int>(std::lround((extent - size - low) * (1.0 - fraction)));
  result = std::max(result, low);
  // The order decides conflicts: where low exceeds high, high wins.
  result = std::min(result, high);
  // A band near the beginning makes low negative: start 0, size 20 and height 100 give -80.
  // Centring with fraction 1 then returns -80 if negative results are allowed, else 0.
  if (!allowNegative) result = std::max(result, 0);
  return result;
}
