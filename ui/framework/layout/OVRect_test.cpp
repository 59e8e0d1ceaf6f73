// The layout rectangle: one case table per operation family.

#include "ui/framework/layout/OVRect.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/layout/OVRectTestSupport.h"
#include "ui/framework/windows/OVWndRef.h"

namespace {

using ovuitest::Text;

// Checks the layout rectangle, which keeps a full rectangle, a remaining part that shrinks as
// space is handed out, and a gap. GetRect(false) reads the full rectangle and GetRect(true) the
// remaining one. Most operations are stored as lambdas in tables, run on a fresh layout, and
// judged by what they return and what they leave over. This helper builds a layout with a gap,
// since the rectangle constructor takes none.
OVRect Layout(const RECT& rect, int gap) {
  OVRect layout(rect);
  layout.SetGap(gap);
  return layout;
}

// Holding the operation as a function lets a row chain several cuts, which the EqualizeMargins
// rows need to create uneven margins first.
struct CutCase {
  const char* name;
  std::function<void(OVRect&)> cut;
  RECT remaining;
};

// CenterWidth(61) has 39 to spare and puts 39 / 2 = 19 on the left, so the odd pixel goes to the
// right. EqualizeMargins gives both sides the larger margin: 3 and 10 become 10 and 10, leaving
// 10..90. Cuts are not limited to the space left, so a top cut of 120 in a height of 50 leaves a
// height of -70.
TEST(OVRect, Cutting_MovesTheSidesOfTheRemainingRectangleOnly) {
  const CutCase cases[] = {
      {"Deflate", [](OVRect& r) { r.Deflate(1, 2, 3, 4); }, {1, 2, 97, 46}},
      {"DeflateAll", [](OVRect& r) { r.DeflateAll(5); }, {5, 5, 95, 45}},
      {"DeflateVertical", [](OVRect& r) { r.DeflateVertical(5); }, {0, 5, 100, 45}},
      {"DeflateHorizontal", [](OVRect& r) { r.DeflateHorizontal(5); }, {5, 0, 95, 50}},
      {"CutLeft", [](OVRect& r) { r.CutLeft(7); }, {7, 0, 100, 50}},
      {"CutRight", [](OVRect& r) { r.CutRight(7); }, {0, 0, 93, 50}},
      {"CutTop", [](OVRect& r) { r.CutTop(7); }, {0, 7, 100, 50}},
      {"CutBottom", [](OVRect& r) { r.CutBottom(7); }, {0, 0, 100, 43}},
      // Fractions of the size before the move, truncated: 0.25 x 100, 0.1 x 50, 0.333 x 100.
      {"DeflateByFraction", [](OVRect& r) { r.DeflateByFraction(0.25, 0.1, 0.333, 0.5); }, {25, 5, 67, 25}},
      {"CenterWidth odd spare", [](OVRect& r) { r.CenterWidth(61); }, {19, 0, 80, 50}},
      {"CenterWidth no spare", [](OVRect& r) { r.CenterWidth(120); }, {0, 0, 100, 50}},
      {"EqualizeMargins left smaller", [](OVRect& r) { r.CutLeft(3); r.CutRight(10); r.EqualizeMargins(); },
       {10, 0, 90, 50}},
      {"EqualizeMargins right smaller", [](OVRect& r) { r.CutLeft(12); r.CutRight(2); r.EqualizeMargins(); },
       {12, 0, 88, 50}},
      {"Cutting past the end inverts", [](OVRect& r) { r.CutTop(120); }, {0, 120, 100, 50}},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    OVRect layout(100, 50);
    c.cut(layout);
    EXPECT_EQ(Text(layout.GetRect(true)), Text(c.remaining));
    // The full rectangle has to survive the cuts, because margins and used heights are measured
    // against it.
    EXPECT_EQ(Text(layout.GetRect(false)), Text(RECT{0, 0, 100, 50}));
  }
}

TEST(OVRect, Construction_CopiesAndOrigin) {
  OVRect corners(POINT{10, 20}, POINT{110, 70});
  EXPECT_EQ(Text(corners.GetRect(false)), "10,20,110,70");
  EXPECT_EQ(corners.GetGap(), 0);
  OVRect withGap = Layout(RECT{0, 0, 10, 10}, 8);
  // The third argument only lends its gap; the corners come from the two points.
  OVRect borrowed(POINT{1, 2}, POINT{3, 4}, withGap);
  EXPECT_EQ(borrowed.GetGap(), 8);

  OVRect layout = Layout(RECT{10, 20, 110, 70}, 8);
  // Cutting before the copy makes the remaining part differ from the full one, so the copy shows
  // that it carries the cuts along with the gap.
  layout.Deflate(5, 5, 5, 5);
  OVRect copy(0, 0);
  copy.CopyFrom(layout);
  EXPECT_EQ(Text(copy.GetRect(true)), "15,25,105,65");
  EXPECT_EQ(copy.GetGap(), 8);
  // The new origin rectangle takes its size from the remaining part: 105 - 15 = 90 by 65 - 25 =
  // 40. Both rectangles become that size and the gap drops to 0, so a caller that still wants
  // spacing must set it again.
  EXPECT_TRUE(copy.MakeOrigin());
  EXPECT_EQ(Text(copy.GetRect(false)), "0,0,90,40");
  EXPECT_EQ(Text(copy.GetRect(true)), "0,0,90,40");
  EXPECT_EQ(copy.GetGap(), 0);
}

struct BandCase {
  const char* name;
  std::function<OVRect(OVRect&)> take;
  RECT band;
  RECT remainingAfter;
};

// Consuming a band removes its thickness plus the gap from the same side: with the layout's own
// gap of 8, a top band of 10 leaves the rest starting at 18, and a right band of 30 ends it at 100
// - 30 - 8 = 62. An explicit gap replaces the layout's own, and false as the last argument leaves
// the remaining part alone.
TEST(OVRect, Bands_StripAlongASideAndConsumeThicknessPlusGap) {
  const BandCase cases[] = {
      {"TakeTop own gap", [](OVRect& r) { return r.TakeTop(10, OVRect::kOwnGap, true); }, {0, 0, 100, 10}, {0, 18, 100, 50}},
      {"TakeTop explicit gap", [](OVRect& r) { return r.TakeTop(10, 2, true); }, {0, 0, 100, 10}, {0, 12, 100, 50}},
      {"TakeTop not consumed", [](OVRect& r) { return r.TakeTop(10, 2, false); }, {0, 0, 100, 10}, {0, 0, 100, 50}},
      {"TakeBottom", [](OVRect& r) { return r.TakeBottom(10, OVRect::kOwnGap, true); }, {0, 40, 100, 50}, {0, 0, 100, 32}},
      {"TakeLeft", [](OVRect& r) { return r.TakeLeft(30, 0, true); }, {0, 0, 30, 50}, {30, 0, 100, 50}},
      {"TakeRight", [](OVRect& r) { return r.TakeRight(30, OVRect::kOwnGap, true); }, {70, 0, 100, 50}, {0, 0, 62, 50}},
      // Negative thicknesses are used as given.
      {"TakeTop negative", [](OVRect& r) { return r.TakeTop(-5, 0, true); }, {0, 0, 100, -5}, {0, -5, 100, 50}},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.name);
    OVRect layout = Layout(RECT{0, 0, 100, 50}, 8);
    OVRect band = c.take(layout);
    EXPECT_EQ(Text(band.GetRect(true)), Text(c.band));
    // A band keeps the parent's full rectangle and gap, and only its remaining part is narrowed to
    // the strip.
    EXPECT_EQ(Text(band.GetRect(false)), "0,0,100,50");
    EXPECT_EQ(band.GetGap(), 8);
    EXPECT_EQ(Text(layout.GetRect(true)), Text(c.remainingAfter));
  }
}

// Unlike a band, a box is returned as a plain rectangle without a gap. Rows bring their own start
// so that narrow, inverted and negative rectangles can be tried.
struct BoxCase {
  const char* name;
  RECT start;
  std::function<RECT(OVRect&)> place;
  RECT box;
  RECT remainingAfter;
};

// For the four side placements, the arguments after the two sizes and the gap are centre, consume
// and allow overflow. A cross size of -1 means the whole extent, and larger sizes are cut unless
// overflow is allowed. Centred, a width of 41 in 100 starts at 59 / 2 = 29; consuming its height
// of 20 with a gap of 4 leaves the rest starting at 24.
TEST(OVRect, Boxes_FollowTheSizeClampCentreAndConsumeRules) {
  // Keeping the aspect shrinks 8 x 8 to 6 x 6 in a width of 6, while separate clamping gives 6 x
  // 8. A margin of 5 takes 10 off both sizes, so 40 x 20 becomes 30 x 10. Three columns with a gap
  // of 8 are (100 - 16) / 3 = 28 wide, and the last starts at 2 x 36 = 72. A count of 0 must be
  // answered before dividing by it.
  const BoxCase cases[] = {
      {"PlaceLeft whole height, own gap", {0, 0, 100, 50},
       [](OVRect& r) { return r.PlaceLeft(30, -1, OVRect::kOwnGap, false, true, true); }, {0, 0, 30, 50}, {38, 0, 100, 50}},
      {"PlaceTop width clamped", {0, 0, 100, 50},
       [](OVRect& r) { return r.PlaceTop(20, 200, 0, false, false, false); }, {0, 0, 100, 20}, {0, 0, 100, 50}},
      {"PlaceTop overflow allowed", {0, 0, 100, 50},
       [](OVRect& r) { return r.PlaceTop(20, 200, 0, false, false, true); }, {0, 0, 200, 20}, {0, 0, 100, 50}},
      {"PlaceTop centred", {0, 0, 100, 50},
       [](OVRect& r) { return r.PlaceTop(20, 41, 4, true, true, false); }, {29, 0, 70, 20}, {0, 24, 100, 50}},
      {"PlaceBottom", {0, 0, 100, 50},
       [](OVRect& r) { return r.PlaceBottom(20, -1, OVRect::kOwnGap, false, true, false); }, {0, 30, 100, 50}, {0, 0, 100, 22}},
      {"PlaceRight centred", {0, 0, 100, 50},
       [](OVRect& r) { return r.PlaceRight(30, 10, 2, true, true, false); }, {70, 20, 100, 30}, {0, 0, 68, 50}},
      {"PlaceLeft height clamped", {0, 0, 100, 50},
       [](OVRect& r) { return r.PlaceLeft(30, 80, 0, false, false, false); }, {0, 0, 30, 50}, {0, 0, 100, 50}},
      // After cutting 120 off a 100-high rectangle the remaining height is -20, and a
      // clamped box gets it.
      {"PlaceTop on an inverted rectangle", {0, 120, 100, 100},
       [](OVRect& r) { return r.PlaceTop(10, -1, 0, false, false, false); }, {0, 120, 100, 100}, {0, 120, 100, 100}},
      {"PlaceCentered keeps the aspect", {0, 0, 6, 20},
       [](OVRect& r) { return r.PlaceCentered(8, 8, 0, false, true); }, {0, 7, 6, 13}, {0, 0, 6, 20}},
      {"PlaceCentered clamps each size", {0, 0, 6, 20},
       [](OVRect& r) { return r.PlaceCentered(8, 8, 0, false, false); }, {0, 6, 6, 14}, {0, 0, 6, 20}},
      {"PlaceCentered with margin", {0, 0, 100, 50},
       [](OVRect& r) { return r.PlaceCentered(40, 20, 5, false, false); }, {35, 20, 65, 30}, {0, 0, 100, 50}},
      {"PlaceCentered overflow", {0, 0, 10, 10},
       [](OVRect& r) { return r.PlaceCentered(30, 4, 0, true, true); }, {-10, 3, 20, 7}, {0, 0, 10, 10}},
      {"PlaceInColumn last absorbs the rest", {0, 0, 100, 50},
       [](OVRect& r) { return r.PlaceInColumn(2, 3, 20, 8, false); }, {72, 0, 100, 20}, {0, 0, 100, 50}},
      {"PlaceInColumn first", {0, 0, 100, 50},
       [](OVRect& r) { return r.PlaceInColumn(0, 3, -1, OVRect::kOwnGap, false); }, {0, 0, 28, 50}, {0, 0, 100, 50}},
      {"PlaceInColumn index past the count", {0, 0, 100, 50},
       [](OVRect& r) { return r.PlaceInColumn(3, 3, 20, 8, false); }, {0, 0, 0, 0}, {0, 0, 100, 50}},
      {"PlaceInColumn no columns", {0, 0, 100, 50},
       [](OVRect& r) { return r.PlaceInColumn(0, 0, 20, 8, false); }, {0, 0, 0, 0}, {0, 0, 100, 50}},
      {"GetRemainingRect", {3, 4, 100, 50},
       [](OVRect& r) { return r.GetRemainingRect(); }, {3, 4, 100, 50}, {3, 4, 100, 50}},
      // (-3 + 0) / 2 truncates to -1 and 3 / 2 to 1: the box starts one pixel right.
      {"GetRemainingRect odd negative sum", {-3, 0, 0, 10},
       [](OVRect& r) { return r.GetRemainingRect(); }, {-2, 0, 1, 10}, {-3, 0, 0, 10}},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    OVRect layout = Layout(c.start, 8);
    EXPECT_EQ(Text(c.place(layout)), Text(c.box));
    // Read after the placement, this shows whether space was consumed; the centred and column
    // placements leave it as it was.
    EXPECT_EQ(Text(layout.GetRect(true)), Text(c.remainingAfter));
  }
}

// The rectangle starts at y 10 on purpose: used height counts from its own top, 40 - 10 = 30, not
// from 0. Passing true adds the 12 cut from the bottom, giving 42.
TEST(OVRect, Queries_ScaledSizesAndUsedHeight) {
  OVRect layout = Layout(RECT{0, 10, 100, 110}, 8);
  layout.CutTop(30);
  layout.CutBottom(12);
  layout.CutLeft(25);
  EXPECT_EQ(layout.ScaledWidth(1.0, true), 75);
  EXPECT_EQ(layout.ScaledWidth(0.5, false), 50);
  EXPECT_EQ(layout.ScaledHeight(0.333, true), 19);  // trunc (58 x 0.333)
  EXPECT_EQ(layout.UsedHeight(false), 30);
  EXPECT_EQ(layout.UsedHeight(true), 42);
}

// A reference without a window gives a zero rectangle, so layout code can run before the window
// exists.
TEST(OVRect, WindowRectangles_OfAnEmptyReferenceAreZero) {
  OVWndRef empty;
  EXPECT_EQ(Text(OVRect::FromClientRect(empty)), "0,0,0,0");
  EXPECT_EQ(Text(OVRect::FromWindowRect(empty)), "0,0,0,0");
}

}  // namespace
