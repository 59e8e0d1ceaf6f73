#pragma once
// OVRect: the layout rectangle. Windows are laid out by slicing: an OVRect keeps the
// rectangle the layout started from (full), the part not yet given away (remaining)
// and a default gap left after each consumed box. Placement operations cut boxes off
// the sides of the remaining part, so a sequence of calls fills a window from its edges
// inwards.
//
// Conventions of every operation:
// - a gap of kOwnGap (0x7fffffff) stands for this rectangle's own gap;
// - a negative size stands for the whole remaining extent in that direction;
// - halving truncates towards zero;
// - nothing is validated: cutting more than remains leaves the remaining rectangle
//   empty or inverted, later boxes get zero or negative sizes, and nothing fails.
//
// Threading: a value object of the thread that lays out.

#include <windows.h>

class OVWndRef;

class OVRect {
 public:
  static constexpr int kOwnGap = 0x7fffffff;

  // Full and remaining rectangle {topLeft, bottomRight}, gap 0.
  OVRect(const POINT& topLeft, const POINT& bottomRight);
  // The same for {0, 0, width, height}.
  OVRect(int width, int height);
  // {topLeft, bottomRight} with the gap of gapSource.
  OVRect(const POINT& topLeft, const POINT& bottomRight, const OVRect& gapSource);
  // The same as the two-corner form for rect.
  explicit OVRect(const RECT& rect);
  OVRect(const OVRect& other) = default;
  OVRect& operator=(const OVRect& other) = default;
  virtual ~OVRect() = default;

  // Full rectangle, remaining rectangle and gap of other.
  void CopyFrom(const OVRect& other) { *this = other; }
  void Set(const POINT& topLeft, const POINT& bottomRight, int gap);
  // Full = remaining = {0, 0, remaining width, remaining height}, gap 0; true.
  bool MakeOrigin();
  void SetGap(int gap) { gap_ = gap; }
  int GetGap() const { return gap_; }

  // ---- Cutting the remaining rectangle ----
  void Deflate(int left, int top, int right, int bottom);
  void DeflateAll(int amount);
  void DeflateVertical(int amount);
  void DeflateHorizontal(int amount);
  void CutLeft(int amount) { remaining_.left += amount; }
  void CutRight(int amount) { remaining_.right -= amount; }
  void CutTop(int amount) { remaining_.top += amount; }
  void CutBottom(int amount) { remaining_.bottom -= amount; }
  // Each side moves in by trunc(fraction x the remaining width (left, right) or height
  // (top, bottom)), all four measured before the move.
  void DeflateByFraction(double left, double top, double right, double bottom);
  // When the remaining width exceeds width by d > 0: left += d / 2, right -= d - d / 2.
  void CenterWidth(int width);
  // Cuts the side whose margin already cut (against the full rectangle) is smaller
  // until both margins equal the larger one.
  void EqualizeMargins();

  // ---- Bands: a new OVRect with this full rectangle and gap, whose remaining part is
  // a strip of the thickness along that side across the whole remaining length. With
  // consume this remaining rectangle loses thickness + gap on that side. The thickness
  // is used as given (negative values are not replaced).
  OVRect TakeTop(int height, int gap, bool consume);
  OVRect TakeBottom(int height, int gap, bool consume);
  OVRect TakeLeft(int width, int gap, bool consume);
  OVRect TakeRight(int width, int gap, bool consume);

  // ---- Boxes touching a side of the remaining rectangle. Negative sizes become the
  // remaining extent; unless allowOverflow each size is cut to the remaining extent
  // (which may already be zero or negative). Along the side the box starts at the
  // remaining left (top, bottom) or top (left, right), or centred with centre. With
  // consume the remaining rectangle loses size + gap on that side.
  RECT PlaceTop(int height, int width, int gap, bool centre, bool consume, bool allowOverflow);
  RECT PlaceBottom(int height, int width, int gap, bool centre, bool consume, bool allowOverflow);
  RECT PlaceLeft(int width, int height, int gap, bool centre, bool consume, bool allowOverflow);
  RECT PlaceRight(int width, int height, int gap, bool centre, bool consume, bool allowOverflow);
  // A box centred in the remaining rectangle, never consuming. Unless allowOverflow a
  // box larger than the remaining area shrinks: with keepAspect both sizes scale by
  // min(remaining width / width, remaining height / height) and round, else each is
  // cut to its extent. Then both sizes shrink by 2 x margin.
  RECT PlaceCentered(int width, int height, int margin, bool allowOverflow, bool keepAspect) const;
  // Column index of count equal columns separated by gap across the remaining width,
  // the last absorbing the remainder; {0, 0, 0, 0} unless count > 0 and index < count.
  // Its height starts at the remaining top; not consumed.
  RECT PlaceInColumn(int index, int count, int height, int gap, bool allowOverflow);
  // PlaceCentered of the remaining size without margin: the remaining rectangle, save
  // that halving shifts it by one pixel when a coordinate sum is odd and negative.
  RECT GetRemainingRect() const;

  // ---- Queries ----
  RECT GetRect(bool remaining) const { return remaining ? remaining_ : full_; }
  // trunc(width or height x factor) of the remaining or the full rectangle.
  int ScaledWidth(double factor, bool remaining) const;
  int ScaledHeight(double factor, bool remaining) const;
  // remaining.top - full.top, plus full.bottom - remaining.bottom with includeBottom.
  int UsedHeight(bool includeBottom) const;

  // ---- Rectangles of windows (plain rectangles, not layout rectangles) ----
  // The referenced window's client rectangle, or its window rectangle in screen
  // coordinates; {0, 0, 0, 0} when the reference holds no window.
  static RECT FromClientRect(const OVWndRef& window);
  static RECT FromWindowRect(const OVWndRef& window);

 private:
  int ResolveGap(int gap) const { return gap == kOwnGap ? gap_ : gap; }
  int RemainingWidth() const { return remaining_.right - remaining_.left; }
  int RemainingHeight() const { return remaining_.bottom - remaining_.top; }
  // Steps 1 and 2 of the box rules for one size against its extent.
  static int FitSize(int size, int extent, bool allowOverflow);

  RECT full_;
  RECT remaining_;
  int gap_;
};
