// The layout rectangle: cutting, bands, boxes and the rectangles of windows.

#include "ui/framework/layout/OVRect.h"

#include <algorithm>

#include "ui/framework/layout/OVPoint.h"
#include "ui/framework/windows/OVWnd.h"
#include "ui/framework/windows/OVWndRef.h"

// Lays out an area by cutting boxes or strips from the sides of remaining_, while full_ stays as
// the reference for margins and used height. The constructors here start both equal. A consuming
// call moves one side of remaining_ by the size plus the resolved gap, so the order of calls
// decides where later boxes land. The Place operations return plain rectangles; the Take
// operations return another layout rectangle that can be sliced on its own.
OVRect::OVRect(const POINT& topLeft, const POINT& bottomRight)
    : full_{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}, remaining_(full_), gap_(0) {}

OVRect::OVRect(int width, int height) : full_{0, 0, width, height}, remaining_(full_), gap_(0) {}

OVRect::OVRect(const POINT& topLeft, const POINT& bottomRight, const OVRect& gapSource)
    : OVRect(topLeft, bottomRight) {
  gap_ = gapSource.gap_;
}

OVRect::OVRect(const RECT& rect) : full_(rect), remaining_(rect), gap_(0) {}

void OVRect::Set(const POINT& topLeft, const POINT& bottomRight, int gap) {
  full_ = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  remaining_ = full_;
  gap_ = gap;
}

bool OVRect::MakeOrigin() {
  // Must run before remaining_ is replaced, since both sizes are measured from it. Earlier cuts
  // are forgotten: the new full_ is only as large as what was left.
  full_ = RECT{0, 0, RemainingWidth(), RemainingHeight()};
  remaining_ = full_;
  gap_ = 0;
  return true;
}

// Leaves full_ alone, which is what lets EqualizeMargins and UsedHeight measure the cuts later.
// Negative amounts grow the remaining part.
void OVRect::Deflate(int left, int top, int right, int bottom) {
  remaining_.left += left;
  remaining_.top += top;
  remaining_.right -= right;
  remaining_.bottom -= bottom;
}

void OVRect::DeflateAll(int amount) { Deflate(amount, amount, amount, amount); }
void OVRect::DeflateVertical(int amount) { Deflate(0, amount, 0, amount); }
void OVRect::DeflateHorizontal(int amount) { Deflate(amount, 0, amount, 0); }

void OVRect::DeflateByFraction(double left, double top, double right, double bottom) {
  double width = RemainingWidth();
  double height = RemainingHeight();
  // Fractions of a pixel are dropped per side: 0.25 of a width of 101 is 25.25 and moves that side
  // by 25.
  Deflate(ovui::TruncToIntClamped(left * width), ovui::TruncToIntClamped(top * height),
          ovui::TruncToIntClamped(right * width), ovui::TruncToIntClamped(bottom * height));
}

void OVRect::CenterWidth(int width) {
  int spare = RemainingWidth() - width;
  if (spare <= 0) return;
  remaining_.left += spare / 2;
  // The right side takes the odd pixel: 101 remaining and a width of 50 leave 51 spare, 25 cut on
  // the left and 26 on the right.
  remaining_.right -= spare - spare / 2;
}

// With full_ spanning 0 to 100 and remaining_ 10 to 70, the margins are 10 and 30, so left moves
// to 30. Equal margins change nothing.
void OVRect::EqualizeMargins() {
  int leftMargin = remaining_.left - full_.left;
  int rightMargin = full_.right - remaining_.right;
  if (leftMargin < rightMargin) {
    remaining_.left = full_.left + rightMargin;
  } else if (rightMargin < leftMargin) {
    remaining_.right = full_.right - leftMargin;
  }
}

OVRect OVRect::TakeTop(int height, int gap, bool consume) {
  // The copy is taken before anything is consumed, so the band inherits the uncut sides, full_ and
  // the gap.
  OVRect band(*this);
  band.remaining_.bottom = remaining_.top + height;
  // With a remaining top of 0, height 20 and a resolved gap of 5, the band covers 0 to 20 and the
  // next one starts at 25. Without consume, the same strip can be taken again.
  if (consume) remaining_.top += height + ResolveGap(gap);
  return band;
}

OVRect OVRect::TakeBottom(int height, int gap, bool consume) {
  OVRect band(*this);
  band.remaining_.top = remaining_.bottom - height;
  // Thickness and gap are subtracted together, so the gap lies above the band.
  if (consume) remaining_.bottom -= height + ResolveGap(gap);
  return band;
}

OVRect OVRect::TakeLeft(int width, int gap, bool consume) {
  OVRect band(*this);
  band.remaining_.right = remaining_.left + width;
  if (consume) remaining_.left += width + ResolveGap(gap);
  return band;
}

OVRect OVRect::TakeRight(int width, int gap, bool consume) {
  OVRect band(*this);
  band.remaining_.left = remaining_.right - width;
  if (consume) remaining_.right -= width + ResolveGap(gap);
  return band;
}

int OVRect::FitSize(int size, int extent, bool allowOverflow) {
  // Replacing a negative size comes before the limit. With an extent of 80, -1 becomes 80, and 200
  // becomes 80 or stays 200 with allowOverflow. Zero stays zero.
  if (size < 0) size = extent;
  if (!allowOverflow) size = std::min(size, extent);
  return size;
}

RECT OVRect::PlaceTop(int height, int width, int gap, bool centre, bool consume,
                      bool allowOverflow) {
  // Both sizes are fitted against the rectangle as it is before this call consumes from it.
  height = FitSize(height, RemainingHeight(), allowOverflow);
  width = FitSize(width, RemainingWidth(), allowOverflow);
  // In a remaining area 200 wide, a centred box of 50 starts 75 from the left. An overflowing box
  // gets a negative offset and sticks out on both sides.
  int left = remaining_.left + (centre ? (RemainingWidth() - width) / 2 : 0);
  RECT box{left, remaining_.top, left + width, remaining_.top + height};
  if (consume) remaining_.top += height + ResolveGap(gap);
  return box;
}

RECT OVRect::PlaceBottom(int height, int width, int gap, bool centre, bool consume,
                         bool allowOverflow) {
  height = FitSize(height, RemainingHeight(), allowOverflow);
  width = FitSize(width, RemainingWidth(), allowOverflow);
  int left = remaining_.left + (centre ? (RemainingWidth() - width) / 2 : 0);
  // The box is built from the old bottom, so it has to come before the consuming step.
  RECT box{left, remaining_.bottom - height, left + width, remaining_.bottom};
  if (consume) remaining_.bottom -= height + ResolveGap(gap);
  return box;
}

RECT OVRect::PlaceLeft(int width, int height, int gap, bool centre, bool consume,
                       bool allowOverflow) {
  // Width is the thickness here and comes first in the parameters, whereas PlaceTop and
  // PlaceBottom take the height first.
  width = FitSize(width, RemainingWidth(), allowOverflow);
  height = FitSize(height, RemainingHeight(), allowOverflow);
  int top = remaining_.top + (centre ? (RemainingHeight() - height) / 2 : 0);
  RECT box{remaining_.left, top, remaining_.left + width, top + height};
  if (consume) remaining_.left += width + ResolveGap(gap);
  return box;
}

RECT OVRect::PlaceRight(int width, int height, int gap, bool centre, bool consume,
                        bool allowOverflow) {
  width = FitSize(width, RemainingWidth(), allowOverflow);
  height = FitSize(height, RemainingHeight(), allowOverflow);
  int top = remaining_.top + (centre ? (RemainingHeight() - height) / 2 : 0);
  RECT box{remaining_.right - width, top, remaining_.right, top + height};
  // Moves the right edge to the left by the fitted width, not the requested one, so a box cut to
  // fit consumes only what it covers.
  if (consume) remaining_.right -= width + ResolveGap(gap);
  return box;
}

RECT OVRect::PlaceCentered(int width, int height, int margin, bool allowOverflow,
                           bool keepAspect) const {
  int extentX = RemainingWidth();
  int extentY = RemainingHeight();
  if (width < 0) width = extentX;
  if (height < 0) height = extentY;
  if (!allowOverflow && (width > extentX || height > extentY)) {
    if (keepAspect) {
      // The tighter direction sets the scale: 400 x 100 in an area of 200 x 100 gives min(0.5, 1)
      // and becomes 200 x 50.
      double scale = std::min(static_cast<double>(extentX) / width,
                              static_cast<double>(extentY) / height);
      width = ovui::TruncToIntClamped(width * scale + 0.5);
      height = ovui::TruncToIntClamped(height * scale + 0.5);
    } else {
      width = std::min(width, extentX);
      height = std::min(height, extentY);
    }
  }
  // The margin comes off after fitting, so a box filling 200 with a margin of 10 ends 180 wide,
  // even when allowOverflow is set.
  width -= 2 * margin;
  height -= 2 * margin;
  int left = (remaining_.left + remaining_.right) / 2 - width / 2;
  int top = (remaining_.top + remaining_.bottom) / 2 - height / 2;
  return RECT{left, top, left + width, top + height};
}

RECT OVRect::PlaceInColumn(int index, int count, int height, int gap, bool allowOverflow) {
  if (!(count > 0 && index < count)) return RECT{0, 0, 0, 0};
  // Resolved before the arithmetic because the gap is multiplied below; the kOwnGap marker itself
  // would overflow there.
  gap = ResolveGap(gap);
  int columnWidth = (RemainingWidth() - (count - 1) * gap) / count;
  int left = remaining_.left + index * (columnWidth + gap);
  // For a width of 101, three columns and a gap of 5, each column is 91 / 3 = 30 wide, starting at
  // 0, 35 and 70. The last runs to 101 and is 31 wide.
  int right = index == count - 1 ? remaining_.right : left + columnWidth;
  height = FitSize(height, RemainingHeight(), allowOverflow);
  return RECT{left, remaining_.top, right, remaining_.top + height};
}

// Example of the shift: for left -5 and right 0, the centre is -5 / 2 = -2 and the half width 2,
// giving -4 to 1.
RECT OVRect::GetRemainingRect() const { return PlaceCentered(-1, -1, 0, false, false); }

int OVRect::ScaledWidth(double factor, bool remaining) const {
  const RECT& rect = remaining ? remaining_ : full_;
  return ovui::TruncToIntClamped((rect.right - rect.left) * factor);
}

int OVRect::ScaledHeight(double factor, bool remaining) const {
  const RECT& rect = remaining ? remaining_ : full_;
  return ovui::TruncToIntClamped((rect.bottom - rect.top) * factor);
}

// With full_ from 0 to 100 and remaining_ from 25 to 90, the answer is 25, or 35 with
// includeBottom. Consumed gaps count as used.
int OVRect::UsedHeight(bool includeBottom) const {
  int used = remaining_.top - full_.top;
  if (includeBottom) used += full_.bottom - remaining_.bottom;
  return used;
}

RECT OVRect::FromClientRect(const OVWndRef& window) {
  OVWnd* target = window.Get();
  return target != nullptr ? target->GetClientRect() : RECT{0, 0, 0, 0};
}

RECT OVRect::FromWindowRect(const OVWndRef& window) {
  OVWnd* target = window.Get();
  return target != nullptr ? target->GetWindowRect() : RECT{0, 0, 0, 0};
}
