// Operations on plain rectangles and points: one case table per operation.

#include "ui/framework/layout/OVRectMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "testing/OVTestStrings.h"
#include "ui/framework/layout/OVRectTestSupport.h"

namespace {

using ovuitest::Text;

// Checks the rectangle and point functions by turning results into short strings, so a mismatch
// prints all coordinates at once. The point overload of Text here joins the rectangle overload
// from the support header, and both are used side by side. Most tests walk a local table: a row's
// input is copied to a local variable, the function changes that copy or fills outputs, and the
// text is compared under a trace naming the row. Outputs often start at odd values such as 7,7 or
// 9,9, which shows whether the function wrote them. The tests share no state and can run in any
// order.
std::string Text(const OVPoint& point) { return std::to_string(point.x) + "," + std::to_string(point.y); }

// With fully set, a rectangle is pulled in until it lies inside; without it, a move happens only
// when the rectangle is wholly outside, and stops once the edges meet. For example, top -40 and
// bottom -20 become -20 and 0. When the rectangle is larger than the bounds, the top and left
// edges win: -5..80 becomes 0..85, still 85 long.
TEST(OVRectMath, ShiftInside_VerticalThenHorizontalNeverResizing) {
  struct Case {
    const char* name;
    RECT rect;
    RECT bounds;
    bool fully;
    RECT expected;
    bool moved;
  } cases[] = {
      {"left edge pulled in", {-10, 5, 90, 45}, {0, 0, 50, 50}, true, {0, 5, 100, 45}, true},
      {"inside stays", {10, 10, 20, 20}, {0, 0, 50, 50}, true, {10, 10, 20, 20}, false},
      {"below moves up", {10, 40, 20, 60}, {0, 0, 50, 50}, true, {10, 30, 20, 50}, true},
      {"right moves left", {45, 0, 60, 10}, {0, 0, 50, 50}, true, {35, 0, 50, 10}, true},
      {"larger than bounds keeps top and left", {-5, -5, 80, 80}, {0, 0, 50, 50}, true, {0, 0, 85, 85}, true},
      {"partly outside, not fully: stays", {-10, 5, 20, 45}, {0, 0, 50, 50}, false, {-10, 5, 20, 45}, false},
      {"wholly above, not fully: touches the top", {0, -40, 10, -20}, {0, 0, 50, 50}, false, {0, -20, 10, 0}, true},
      {"wholly right, not fully: touches the right", {70, 0, 80, 10}, {0, 0, 50, 50}, false, {50, 0, 60, 10}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RECT rect = c.rect;
    EXPECT_EQ(ShiftInside(rect, c.bounds, c.fully), c.moved);
    EXPECT_EQ(Text(rect), Text(c.expected));
  }
}

// The right and bottom edges of the box are exclusive, so an end at 150 lands on 99, not 100. In
// the last row the line crosses y 0 at x 134 and y 99 at about x 178, both past the right side.
// Following it back to x 99 gives y of about -79.5, expected as -80, and both ends collapse onto
// that point.
TEST(OVRectMath, ClipSegment_MovesEndsOntoTheLastRowsAndColumnsInside) {
  const RECT box{0, 0, 100, 100};
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    int ex1, ey1, ex2, ey2;
    bool outside;
  } cases[] = {
      {"inside unchanged", 10, 10, 90, 90, 10, 10, 90, 90, false},
      {"horizontal clipped at both sides", -20, 50, 150, 50, 0, 50, 99, 50, false},
      {"vertical clipped at top and bottom", 30, -10, 30, 200, 30, 0, 30, 99, false},
      {"diagonal clipped", -50, -50, 150, 150, 0, 0, 99, 99, false},
      {"both ends left", -30, 10, -5, 80, -30, 10, -5, 80, true},
      {"both ends at or below the bottom", 10, 100, 80, 130, 10, 100, 80, 130, true},
      // Moved to the rows inside, both ends lie beyond the right edge.
      {"outside after moving along the line", 90, -100, 200, 150, 99, -80, 99, -80, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    // Starting from the opposite of the expected answer makes the check fail if ClipSegment leaves
    // the flag unwritten.
    bool outside = !c.outside;
    ClipSegment(box, x1, y1, x2, y2, &outside);
    EXPECT_EQ(outside, c.outside);
    // The ends are compared for visible segments and for the one outside row picked by its name.
    // Renaming that row would drop its end check without any failure; the ends listed in the other
    // outside rows are not compared.
    if (!c.outside || std::string(c.name).find("after moving") != std::string::npos) {
      EXPECT_EQ(Text(OVPoint(x1, y1)), Text(OVPoint(c.ex1, c.ey1)));
      EXPECT_EQ(Text(OVPoint(x2, y2)), Text(OVPoint(c.ex2, c.ey2)));
    }
  }
}

// Corners run clockwise from the top left, and an index outside 0..3 gives 0,0.
TEST(OVRectMath, CornersAndEdges_ByIndexWithZeroOutside) {
  const RECT rect{1, 2, 30, 40};
  const char* corners[] = {"1,2", "30,2", "30,40", "1,40", "0,0", "0,0"};
  const int cornerIndex[] = {0, 1, 2, 3, 4, -1};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(cornerIndex[i]);
    EXPECT_EQ(Text(CornerPoint(rect, cornerIndex[i])), corners[i]);
  }
  // Edges follow the same clockwise order, but the left edge starts at y 39, one above the bottom
  // at 40, while the other three run from corner to corner.
  const char* edges[] = {"1,2-30,2", "30,2-30,40", "30,40-1,40", "1,39-1,2", "0,0-0,0"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    OVPoint start(9, 9), end(9, 9);
    EdgeSegment(rect, i, start, end);
    EXPECT_EQ(Text(start) + "-" + Text(end), edges[i]);
  }
}

// Beyond a corner the distance is the straight line to it: 103,54 is 3 and 4 away from 100,50,
// which gives 5. With zeroInside, an inside point returns 0 and leaves the nearest point at its
// starting 7,7, so callers cannot rely on it being written in that case.
TEST(OVRectMath, Distances_NearestEdgePointAndRectDistance) {
  const RECT rect{0, 0, 100, 50};
  struct Case {
    const char* name;
    int x, y;
    bool zeroInside;
    double distance;
    const char* nearest;
  } cases[] = {
      {"left of the box", -30, 20, true, 30.0, "0,20"},
      {"above the box", 40, -4, true, 4.0, "40,0"},
      {"beyond a corner", 103, 54, true, 5.0, "100,50"},
      {"inside with zero", 50, 20, true, 0.0, "7,7"},
      // Inside without zero: the top edge is nearest (20), the bottom 30, the sides 50.
      {"inside measured", 50, 20, false, 20.0, "50,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVPoint nearest(7, 7);
    EXPECT_DOUBLE_EQ(NearestEdgePoint(rect, c.x, c.y, &nearest, c.zeroInside), c.distance);
    EXPECT_EQ(Text(nearest), c.nearest);
  }

  OVPoint corner, nearest;
  // The corner may come from either rectangle. Here it belongs to the second one and the nearest
  // point lies on the first; in the tall-rectangle check below the roles are swapped.
  EXPECT_DOUBLE_EQ(RectDistance(rect, RECT{110, 10, 130, 20}, &corner, &nearest), 10.0);
  EXPECT_EQ(Text(corner), "110,10");
  EXPECT_EQ(Text(nearest), "100,10");
  // The rectangles overlap, so the distance is 0, and null is accepted for both outputs.
  EXPECT_DOUBLE_EQ(RectDistance(rect, RECT{50, 20, 150, 150}, nullptr, nullptr), 0.0);
  // Only a corner of the first lies nearest to the second's outline.
  EXPECT_DOUBLE_EQ(RectDistance(RECT{0, 0, 10, 10}, RECT{13, -100, 20, 100}, &corner, &nearest), 3.0);
  EXPECT_EQ(Text(corner), "10,0");
  EXPECT_EQ(Text(nearest), "13,0");
}

// The score is the share of a right angle by which the other rectangle lies off the direction,
// with positive dy pointing down. The -1 marks a rectangle behind and is not a very good score, so
// code looking for the smallest value has to leave it out.
TEST(OVRectMath, DirectionScore_StraightAheadIsZeroAndBehindIsSkipped) {
  const RECT from{0, 0, 10, 10};
  struct Case {
    const char* name;
    RECT other;
    int dx, dy;
    double score;
  } cases[] = {
      {"straight right", {20, 0, 30, 10}, 1, 0, 0.0},
      {"straight down", {0, 20, 10, 30}, 0, 1, 0.0},
      {"straight up", {0, -30, 10, -20}, 0, -1, 0.0},
      {"behind when looking right", {-30, 0, -20, 10}, 1, 0, -1.0},
      // Diagonal: every edge pair points 45 degrees off: half of a right angle.
      {"diagonal", {20, 20, 30, 30}, 1, 0, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(DirectionScore(from, c.other, c.dx, c.dy), c.score, 1e-9);
  }
}

// Only one side is trimmed. At ratio 2, 200 x 50 is too wide and becomes 50 x 2 = 100 wide, while
// 100 x 100 is too high and becomes 100 / 2 = 50 high. Centring halves the spare with truncation:
// 201 - 100 = 101, so the left edge moves by 50.
TEST(OVRectMath, FitAspect_TrimsTheSideTheAnchorDoesNotKeep) {
  struct Case {
    const char* name;
    RECT rect;
    double ratio;
    int anchor;
    RECT expected;
  } cases[] = {
      {"too wide, anchor left keeps left", {0, 0, 200, 50}, 2.0, 10, {0, 0, 100, 50}},
      {"too wide, anchor right keeps right", {0, 0, 200, 50}, 2.0, 14, {100, 0, 200, 50}},
      {"too wide, centred", {0, 0, 201, 50}, 2.0, 0, {50, 0, 150, 50}},
      {"too high, anchor top keeps top", {0, 0, 100, 100}, 2.0, 11, {0, 0, 100, 50}},
      {"too high, anchor bottom keeps bottom", {0, 0, 100, 100}, 2.0, 16, {0, 50, 100, 100}},
      {"too high, centred", {0, 0, 100, 100}, 2.0, 13, {0, 25, 100, 75}},
      // A height below 2 counts as 1.
      {"flat", {0, 0, 10, 1}, 4.0, 15, {0, 0, 4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RECT rect = c.rect;
    FitAspect(rect, c.ratio, c.anchor);
    EXPECT_EQ(Text(rect), Text(c.expected));
  }
}

// The fraction is the part removed, held to 0..1. At 0.5 the height of 50 loses 12.5 at each end,
// rounded to 13, which leaves 13..37. A fraction of 2 acts as 1 and collapses the rectangle onto
// its centre.
TEST(OVRectMath, ShrinkAndAspect) {
  struct Case {
    double fraction;
    RECT expected;
  } cases[] = {{0.5, {25, 13, 75, 37}}, {-1.0, {0, 0, 100, 50}}, {2.0, {50, 25, 50, 25}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fraction);
    RECT rect{0, 0, 100, 50};
    ShrinkByFraction(rect, c.fraction);
    EXPECT_EQ(Text(rect), Text(c.expected));
  }
  EXPECT_DOUBLE_EQ(AspectRatio(RECT{0, 0, 100, 50}), 2.0);
  EXPECT_DOUBLE_EQ(AspectRatio(RECT{0, 0, 7, 1}), 7.0);
}

// Exactly four numbers are accepted; three or five are refused. A refusal leaves the starting 9s
// alone unless clearOnFailure asks for zeros, and normalize swaps edges given in the wrong order.
TEST(OVRectMath, Text_RoundTripAndRefusals) {
  EXPECT_EQ(ovtest::Wide(RectToText(RECT{-1, 2, 300, 40})), L"-1,2,300,40");
  struct Case {
    const wchar_t* text;
    bool normalize;
    bool clearOnFailure;
    bool parsed;
    RECT expected;
  } cases[] = {
      {L"1,2,3,4", false, false, true, {1, 2, 3, 4}},
      {L"30,40,10,20", true, false, true, {10, 20, 30, 40}},
      {L"30,40,10,20", false, false, true, {30, 40, 10, 20}},
      {L"1,2,3", false, false, false, {9, 9, 9, 9}},
      {L"1,2,3", false, true, false, {0, 0, 0, 0}},
      {L"1,2,3,4,5", false, true, false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovtest::Wide(OVString(c.text)).c_str() + std::wstring(c.normalize ? L" normalized" : L""));
    RECT rect{9, 9, 9, 9};
    EXPECT_EQ(RectFromText(rect, OVString(c.text), c.normalize, c.clearOnFailure), c.parsed);
    EXPECT_EQ(Text(rect), Text(c.expected));
  }
}

TEST(OVRectMath, IntersectRectangles_TouchingEdgesDoNotIntersect) {
  RECT out{7, 7, 7, 7};
  RECT a{0, 0, 10, 10};
  RECT b{10, 0, 20, 10};
  EXPECT_FALSE(IntersectRectangles(&out, &a, &b));
  EXPECT_EQ(Text(out), "0,0,0,0");
  RECT c{5, 5, 20, 20};
  EXPECT_TRUE(IntersectRectangles(&out, &a, &c));
  EXPECT_EQ(Text(out), "5,5,10,10");
  out = RECT{7, 7, 7, 7};
  // A null input is treated differently from an empty intersection: it returns false but leaves
  // out untouched, where touching rectangles set it to zeros.
  EXPECT_FALSE(IntersectRectangles(&out, &a, nullptr));
  EXPECT_EQ(Text(out), "7,7,7,7");
  // out may be one of the inputs.
  EXPECT_TRUE(IntersectRectangles(&a, &a, &c));
  EXPECT_EQ(Text(a), "5,5,10,10");

  EXPECT_TRUE(RectOverlaps(RECT{0, 0, 10, 10}, RECT{9, 9, 20, 20}));
  EXPECT_FALSE(RectOverlaps(RECT{0, 0, 10, 10}, RECT{0, 10, 10, 20}));
  RECT inPlace{0, 0, 10, 10};
  EXPECT_TRUE(ovui::IntersectInPlace(inPlace, RECT{4, -5, 30, 6}));
  EXPECT_EQ(Text(inPlace), "4,0,10,6");
  // This continues from the previous result, 4,0,10,6, whose right edge only touches the new left
  // edge at 10, so the rectangle is zeroed.
  EXPECT_FALSE(ovui::IntersectInPlace(inPlace, RECT{10, 0, 20, 6}));
  EXPECT_EQ(Text(inPlace), "0,0,0,0");
  RECT moved{-3, 7, 12, 9};
  ovui::MoveToOrigin(moved);
  EXPECT_EQ(Text(moved), "0,0,15,2");
}

// The left and top edges belong to a rectangle, the right and bottom edges do not, and a null
// rectangle contains nothing.
TEST(OVRectMath, Points_InRectArithmeticAndRounding) {
  const RECT rect{0, 0, 10, 10};
  EXPECT_TRUE(IsPointInRect(OVPoint(0, 0), &rect));
  EXPECT_FALSE(IsPointInRect(OVPoint(10, 5), &rect));
  EXPECT_FALSE(IsPointInRect(OVPoint(5, 10), &rect));
  EXPECT_FALSE(IsPointInRect(OVPoint(5, 5), nullptr));

  EXPECT_EQ(Text(OVPoint(1, 2) + OVPoint(3, -4)), "4,-2");
  OVPoint offset(1, 2);
  offset.Offset(-4, 5);
  EXPECT_EQ(Text(offset), "-3,7");
  // Halves away from zero: the centring limit of the smallest control height.
  EXPECT_EQ(ovui::ScaleRounded(23, 1.5), 35);
  EXPECT_EQ(ovui::ScaleRounded(-23, 1.5), -35);
  EXPECT_EQ(ovui::ScaleRounded(7, 0.5), 4);
  // Division truncates toward zero, so 3.5 and -3.5 become 3 and -3, unlike ScaleRounded above.
  // Scaled leaves the choice to its flag.
  EXPECT_EQ(Text(OVPoint(7, -7) / 2.0), "3,-3");
  EXPECT_EQ(Text(OVPoint(5, -5).Scaled(0.5, true)), "3,-3");
  EXPECT_EQ(Text(OVPoint(5, -5).Scaled(0.5, false)), "2,-2");
  EXPECT_EQ(Text(OVFloatPoint(2.5f, -2.5f).ToPoint(true)), "3,-3");
  EXPECT_EQ(Text((OVFloatPoint(1.75f, 1.0f) - OVFloatPoint(0.25f, 3.0f)).ToPoint(true)), "2,-2");
  // The packed coordinates are signed 16-bit words. Without sign extension, -3 would come back as
  // 65533, which matters for points left of or above the primary monitor.
  EXPECT_EQ(Text(OVPoint::FromLParam(MAKELPARAM(static_cast<WORD>(-3), 7))), "-3,7");
  EXPECT_EQ(ovui::Sign(-9), -1);
  EXPECT_EQ(ovui::Sign(0), 0);
  EXPECT_EQ(ovui::Sign(4), 1);

  struct Case {
    OVFloatPoint p;
    const char* nearest;
  } cases[] = {{{-5.0f, 3.0f}, "0,0"}, {{15.0f, 3.0f}, "10,0"}, {{4.0f, 3.0f}, "4,0"}};
  for (const Case& c : cases) {
    // The projection is held to the ends of the segment: x -5 gives the start, 15 gives the end,
    // and 4 lies between them.
    EXPECT_EQ(Text(NearestPointOnSegment({0.0f, 0.0f}, {10.0f, 0.0f}, c.p).ToPoint(true)), c.nearest);
  }
}

}  // namespace
