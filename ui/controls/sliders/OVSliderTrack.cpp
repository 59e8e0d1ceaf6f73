// The slider's value track: value arithmetic, geometry, handle hit test and drawing.

#include "ui/controls/sliders/OVSliderTrack.h"

#include <algorithm>
#include <cmath>

#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/frames/OVControlFrames.h"
#include "ui/framework/layout/OVOwnedRef.h"
#include "ui/framework/skin/OVSkin.h"

namespace {

// Null when either name is still unset, as it is before SetSkin; the size getters, the hit test
// and SetHandleState each check for that null before they use the element.
OVSkinElement* Element(const OVString& section, const OVString& name) {
  if (section.IsEmpty() || name.IsEmpty()) return nullptr;
  return ovui::GetSkinElement(section.GetText(), name.GetText(), false);
}

// std::lround rounds halves away from zero whatever the current rounding mode: 2.5 gives 3 and
// -2.5 gives -3.
int RoundHalfAway(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

// An inverted or empty range collapses to 0..0. The stored values are left alone: a value of 80
// under a new range 0..50 stays 80 until the next Store, while FractionOf clamps it, so the handle
// stands at the end.
bool OVSliderTrack::SetRange(double minimum, double maximum) {
  if (minimum == minimum_ && maximum == maximum_) return false;
  if (minimum >= maximum) minimum = maximum = 0;
  minimum_ = minimum;
  maximum_ = maximum;
  return true;
}

double OVSliderTrack::GetRangeSize() const { return std::max(0.0, maximum_ - minimum_); }

double OVSliderTrack::FractionOf(double value) const {
  double range = GetRangeSize();
  // Keeps the division below away from a zero range; the handle then rests at the start of the
  // track.
  if (range <= 0) return 0;
  return std::clamp((value - minimum_) / range, 0.0, 1.0);
}

double OVSliderTrack::GetFraction(bool pending) const {
  return FractionOf(pending && dragging_ ? pendingValue_ : value_);
}

// The exponent bends the scale without touching the stored value: 25 in 0..100 with exponent 2
// reads as 0.25 squared, that is 6.25. Exponent 1 hands back the stored number itself, with no
// rounding through pow.
double OVSliderTrack::GetValue(bool pending, double exponent) const {
  double value = pending && dragging_ ? pendingValue_ : value_;
  if (exponent == 1) return value;
  return minimum_ + GetRangeSize() * std::pow(FractionOf(value), exponent);
}

// SetValue, SetFraction and Step all write through here, so what they store lies in the range. The
// std::max on the upper bound keeps std::clamp's precondition that low is not above high. The
// comparison is exact, so the result tells whether the number itself moved.
bool OVSliderTrack::Store(double value, bool pending) {
  value = std::clamp(value, minimum_, std::max(minimum_, maximum_));
  double& target = pending ? pendingValue_ : value_;
  bool changed = target != value;
  target = value;
  return changed;
}

void OVSliderTrack::SetValue(double value, bool pending, double exponent) {
  // Undoes GetValue's mapping by taking the root: 6.25 in 0..100 with exponent 2 becomes 0.0625 to
  // the power 1/2, which is 0.25, and 25 is stored. The exponent has to be positive for the two to
  // be inverses.
  if (exponent != 1) value = minimum_ + GetRangeSize() * std::pow(FractionOf(value), 1 / exponent);
  Store(value, pending);
}

bool OVSliderTrack::SetFraction(double fraction, bool pending) {
  return Store(minimum_ + GetRangeSize() * fraction, pending);
}

bool OVSliderTrack::Step(double delta, bool pending) {
  return Store((pending ? pendingValue_ : value_) + delta, pending);
}

// Raises the same flag a mouse drag uses, so from here on getters asked for the pending value read
// pendingValue_. Starting without reset resumes from whatever the previous adjustment left there.
void OVSliderTrack::SetAdjusting(bool on, bool reset) {
  dragging_ = on;
  if (reset) {
    pendingValue_ = value_;
    grabOffset_ = 0;
  }
}

// A discarded pending value needs no cleanup: once dragging_ is false, GetValue and GetFraction
// fall back to value_.
void OVSliderTrack::FinishAdjust(bool commit) {
  if (!dragging_) return;
  if (commit) value_ = pendingValue_;
  dragging_ = false;
}

void OVSliderTrack::SetSkin(const OVString& backSection, const OVString& backElement, const OVString& frontSection,
                            const OVString& frontElement, const OVString& handleSection,
                            const OVString& handleElement) {
  backSection_ = backSection;
  backElement_ = backElement;
  frontSection_ = frontSection;
  frontElement_ = frontElement;
  handleSection_ = handleSection;
  handleElement_ = handleElement;
  // The dead spaces are read here and applied in SetRect, so a change of skin moves the track at
  // the next SetRect; call SetSkin first.
  OVString valueSection = backSection + L"::" + backElement;
  leftDeadSpace_ = ovui::GetSkinValue(valueSection.GetText(), L"LeftDeadSpace", 0, 1, 1);
  rightDeadSpace_ = ovui::GetSkinValue(valueSection.GetText(), L"RightDeadSpace", 0, 1, 1);
}

void OVSliderTrack::SetRect(const RECT& rect) {
  fullRect_ = rect;
  trackRect_ = rect;
  // The dead spaces shorten the horizontal travel. A vertical handle still travels the full
  // height, since top and bottom stay as they are.
  trackRect_.left += leftDeadSpace_;
  trackRect_.right -= rightDeadSpace_;
}

void OVSliderTrack::SetHandleSizeOverride(int width, int height) {
  handleWidth_ = width;
  handleHeight_ = height;
}

// Each axis falls back separately, with 0 meaning no override: an override of 12 x 0 over a 10 x
// 18 element gives 12 x 18.
SIZE OVSliderTrack::GetHandleSize() const {
  SIZE size{handleWidth_, handleHeight_};
  if (size.cx != 0 && size.cy != 0) return size;
  SIZE natural{0, 0};
  if (OVSkinElement* handle = Element(handleSection_, handleElement_)) handle->GetSize(&natural);
  if (size.cx == 0) size.cx = natural.cx;
  if (size.cy == 0) size.cy = natural.cy;
  return size;
}

int OVSliderTrack::GetBackgroundHeight() const {
  OVSkinElement* back = Element(backSection_, backElement_);
  SIZE natural{0, 0};
  if (back == nullptr || !back->GetSize(&natural)) return -1;
  return natural.cy;
}

// GetLayout and DragTo both take the size from here; if they used different sizes, a point would
// map to a value whose handle is drawn elsewhere.
SIZE OVSliderTrack::LayoutHandleSize() const {
  SIZE size = GetHandleSize();
  if (!handleFitsAcross_) size.cy = std::min<LONG>(size.cy, trackRect_.bottom - trackRect_.top);
  return size;
}

OVSliderLayout OVSliderTrack::GetLayout() const {
  OVSliderLayout layout;
  double fraction = GetFraction(true);
  SIZE handle = LayoutHandleSize();
  if (!vertical_) {
    // The handle travels the track less its own width, so it stays inside at both ends. A 200 px
    // track with a 10 px handle leaves 190: fraction 0.5 puts the handle at 95..105. DragTo
    // inverts this formula, so change them together.
    layout.handle.left = trackRect_.left + static_cast<int>(fraction * (trackRect_.right - trackRect_.left - handle.cx));
    layout.handle.right = layout.handle.left + handle.cx;
    layout.handle.top = (fullRect_.top + fullRect_.bottom) / 2 - handle.cy / 2;
    layout.handle.bottom = layout.handle.top + handle.cy;
  } else {
    layout.handle.top = trackRect_.top + static_cast<int>(fraction * (trackRect_.bottom - trackRect_.top - handle.cy));
    layout.handle.bottom = layout.handle.top + handle.cy;
    layout.handle.left = (fullRect_.left + fullRect_.right) / 2 - handle.cx / 2;
    layout.handle.right = layout.handle.left + handle.cx;
  }
  layout.background = fullRect_;
  layout.front = fullRect_;
  if (!vertical_) {
    layout.front.right = (layout.handle.left + layout.handle.right) / 2;
  } else {
    // A vertical slider fills from its top (the minimum) down to the handle's centre.
    layout.front.bottom = (layout.handle.top + layout.handle.bottom) / 2;
  }
  int width = fullRect_.right - fullRect_.left;
  // A negative fraction switches the cut off. For a width of 200, an end fraction of 0.75 takes 50
  // px off the background's right, and a start fraction of 0.1 takes 20 px off the left of
  // background and front alike.
  if (endFraction_ >= 0) layout.background.right -= RoundHalfAway(width * (1 - endFraction_));
  if (startFraction_ >= 0) {
    int cut = RoundHalfAway(width * startFraction_);
    layout.background.left += cut;
    layout.front.left += cut;
  }
  return layout;
}

// Tests the picture, not the rectangle, so transparent corners don't count. The bounds check comes
// first because it is cheap and keeps GetPixel inside the image; then the handle is drawn into a
// temporary picture of rect's size and the top byte, the alpha, is read. The threshold 51 is a
// fifth of 255.
bool OVSliderTrack::HitTestHandle(const RECT& rect, int x, int y, int image) const {
  if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) return false;
  if (image == -1) image = handleImage_;
  OVSkinElement* handle = Element(handleSection_, handleElement_);
  // The current image can itself be -1 (no handle shown), so the check for a negative index has to
  // follow the substitution above.
  if (handle == nullptr || image < 0) return false;
  OVOwnedRef<OVPicture> picture;
  picture.Set(ovui::CreateImage(), true);
  if (picture.Get() == nullptr || !picture.Get()->Create(rect.right - rect.left, rect.bottom - rect.top, nullptr, 0)) {
    return false;
  }
  handle->Draw(picture.Get(), picture.Get()->GetBounds(), image);
  return (picture.Get()->GetPixel(x - rect.left, y - rect.top) >> 24) >= 51;
}

void OVSliderTrack::SetHandleState(bool disabled, bool active, int x, int y, bool keyboardFocus) {
  OVSkinElement* handle = Element(handleSection_, handleElement_);
  int count = handle != nullptr ? handle->GetImageCount() : 0;
  if (count == 2) {
    handleImage_ = disabled ? 1 : 0;
  } else if (count == 4) {
    if (disabled) {
      handleImage_ = 3;
    } else if (!active) {
      // The order decides: disabled beats everything, and dragging is asked before hovering
      // because the cursor may leave the handle during a drag. The hover test uses image 1, the
      // hot look, whichever image is showing now.
      handleImage_ = 0;
    } else if (dragging_) {
      handleImage_ = 2;
    } else if (HitTestHandle(GetLayout().handle, x, y, 1) || keyboardFocus) {
      handleImage_ = 1;
    } else {
      handleImage_ = 0;
    }
  } else {
    handleImage_ = 0;
  }
}

void OVSliderTrack::BeginDrag(int x, int y) {
  // The layout must be taken before dragging_ is set: afterwards GetFraction(true) would read the
  // pending value left by an earlier adjustment and measure the grab against the wrong handle
  // position.
  OVSliderLayout layout = GetLayout();
  if (HitTestHandle(layout.handle, x, y, -1)) {
    // With the handle at 95..105, a press at 103 stores 3. DragTo takes it off again and gets 100,
    // the old centre, so the value stays put.
    grabOffset_ = vertical_ ? y - (layout.handle.top + layout.handle.bottom) / 2
                            : x - (layout.handle.left + layout.handle.right) / 2;
  } else {
    grabOffset_ = 0;
  }
  // DragTo subtracts the grab offset only while this flag is set, and its call gives pendingValue_
  // its first value for the drag.
  dragging_ = true;
  DragTo(x, y, true);
}

bool OVSliderTrack::DragTo(int x, int y, bool pending) {
  if (dragging_ && pending) {
    if (vertical_) {
      y -= grabOffset_;
    } else {
      x -= grabOffset_;
    }
  }
  SIZE handle = LayoutHandleSize();
  double fraction = 0;
  if (!vertical_) {
    int span = trackRect_.right - handle.cx - trackRect_.left;
    // For a 200 px track and a 10 px handle, x = 150 gives (150 - 5) / 190, about 0.763. Points
    // beyond the ends give fractions outside 0..1, which Store clamps; without any room to travel
    // the fraction stays 0, the minimum.
    if (span > 0) fraction = static_cast<double>(x - handle.cx / 2 - trackRect_.left) / span;
  } else {
    int span = trackRect_.bottom - trackRect_.top - handle.cy;
    if (span > 0) fraction = static_cast<double>(y - handle.cy / 2 - trackRect_.top) / span;
  }
  return SetFraction(fraction, pending);
}

void OVSliderTrack::EndDrag(int x, int y) {
  // A release that arrives after the drag was cancelled must not commit anything.
  if (!dragging_) return;
  // Has to run before the flag is cleared, or the grab offset would be ignored and the value would
  // jump at the release.
  DragTo(x, y, true);
  dragging_ = false;
  value_ = std::clamp(pendingValue_, minimum_, std::max(minimum_, maximum_));
}

void OVSliderTrack::Draw(OVCanvas* canvas, int dx, int dy, int alpha) const {
  OVPicture* picture = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (picture == nullptr) return;
  OVSliderLayout layout = GetLayout();
  ::OffsetRect(&layout.background, dx, dy);
  ::OffsetRect(&layout.front, dx, dy);
  ::OffsetRect(&layout.handle, dx, dy);
  ovui::DrawSkinImage(picture, Element(backSection_, backElement_), layout.background, 0, alpha);
  // The front can be empty or inverted, for example when the start cut lies to the right of the
  // handle's centre.
  if (layout.front.right > layout.front.left && layout.front.bottom > layout.front.top) {
    ovui::DrawSkinImage(picture, Element(frontSection_, frontElement_), layout.front, 0, alpha);
  }
  // Drawn last so that the handle covers the edge where the front ends; image -1 hides it.
  if (handleImage_ >= 0) {
    ovui::DrawSkinImage(picture, Element(handleSection_, handleElement_), layout.handle, handleImage_, alpha);
  }
}

void OVSliderTrack::SetFractions(double start, double end) {
  startFraction_ = start;
  endFraction_ = end;
}
