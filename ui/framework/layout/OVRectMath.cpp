// Operations on plain rectangles and points.

#include "ui/framework/layout/OVRectMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/OVStringArray.h"

namespace {

// Provides stateless geometry on plain rectangles, handing results back through references and
// optional out pointers. EdgeSegment and CornerPoint supply the outline: NearestEdgePoint projects
// a point onto the four edges, RectDistance runs that for the corners of both rectangles, and
// DirectionScore compares the same edge of two rectangles by angle. The other operations shift,
// clip, trim, intersect or convert a rectangle to and from text. Containment and overlap treat
// right and bottom as exclusive, while the outline runs along those coordinates themselves.
constexpr double kHalfPi = 1.57079632679489661923;

int RoundFloat(float value) { return ovui::RoundToIntClamped(value); }

// Both ends left of the first column, right of the last, above the first row or below
// the last.
bool OutsideOnX(const RECT& rect, int x1, int x2) {
  // The right side is exclusive, so x == right already counts as outside while x == left does not.
  return (x1 < rect.left && x2 < rect.left) || (x1 >= rect.right && x2 >= rect.right);
}
bool OutsideOnY(const RECT& rect, int y1, int y2) {
  return (y1 < rect.top && y2 < rect.top) || (y1 >= rect.bottom && y2 >= rect.bottom);
}

// Cuts excess (rounded) from one side, the other, or half from each.
void CutExcess(LONG& low, LONG& high, double excess, bool fromLow, bool fromHigh) {
  int amount = ovui::RoundToIntClamped(excess);
  // The high side is tested first and wins if both flags are set. With neither, an excess of 5
  // takes 2 from low and 3 from high.
  if (fromHigh) {
    high -= amount;
  } else if (fromLow) {
    low += amount;
  } else {
    low += amount / 2;
    high -= amount - amount / 2;
  }
}

}  // namespace

bool ShiftInside(RECT& rect, const RECT& bounds, bool fully) {
  int dx = 0;
  int dy = 0;
  if (fully) {
    // The top and left tests come first, so a rectangle overhanging both sides, such as -10 to 150
    // in bounds 0 to 100, is aligned at its low edge and ends at 0 to 160.
    if (rect.top < bounds.top) {
      dy = bounds.top - rect.top;
    } else if (rect.bottom > bounds.bottom) {
      dy = bounds.bottom - rect.bottom;
    }
    if (rect.left < bounds.left) {
      dx = bounds.left - rect.left;
    } else if (rect.right > bounds.right) {
      dx = bounds.right - rect.right;
    }
  } else {
    // Compares opposite edges, so partial overlap never moves the rectangle. One from 120 to 150
    // beside bounds 0 to 100 shifts by -20 and ends touching at 100.
    if (rect.bottom < bounds.top) {
      dy = bounds.top - rect.bottom;
    } else if (rect.top > bounds.bottom) {
      dy = bounds.bottom - rect.top;
    }
    if (rect.right < bounds.left) {
      dx = bounds.left - rect.right;
    } else if (rect.left > bounds.right) {
      dx = bounds.right - rect.left;
    }
  }
  ovui::OffsetRectangle(&rect, dx, dy);
  return dx != 0 || dy != 0;
}

bool ClipSegment(const RECT& rect, int& x1, int& y1, int& x2, int& y2, bool* outside) {
  bool vertical = x1 == x2;
  bool horizontal = y1 == y2;
  // The huge slope stands in for a vertical line and avoids dividing by zero. In the first pass, x
  // = (y - intercept) / slope then comes back as about x1.
  float slope = vertical ? 1e30f
                         : static_cast<float>(y1 - y2) / static_cast<float>(x1 - x2);
  float intercept = static_cast<float>(y1) - static_cast<float>(x1) * slope;
  // Tested on the original ends, before clamping pulls them onto the border and hides that they
  // were outside.
  bool out = OutsideOnX(rect, x1, x2) || OutsideOnY(rect, y1, y2);

  // A horizontal segment has slope 0, which the x formula below would divide by. Its row was
  // already judged by the test above.
  if (!horizontal) {
    int* ends[2][2] = {{&x1, &y1}, {&x2, &y2}};
    for (auto& end : ends) {
      int& x = *end[0];
      int& y = *end[1];
      if (y < rect.top || y >= rect.bottom) {
        y = y < rect.top ? rect.top : rect.bottom - 1;
        x = RoundFloat((static_cast<float>(y) - intercept) / slope);
      }
    }
    // Repeated because a slanted line can pass a corner without both ends lying beyond one side.
    // In a rectangle from 0 to 10, (-10, 5)-(5, -10) passes the first test; its second end then
    // moves to (-5, 0), and both ends are left of the rectangle.
    out = out || OutsideOnX(rect, x1, x2);
  }
  if (!vertical) {
    int* ends[2][2] = {{&x1, &y1}, {&x2, &y2}};
    for (auto& end : ends) {
      int& x = *end[0];
      int& y = *end[1];
      if (x < rect.left || x >= rect.right) {
        x = x < rect.left ? rect.left : rect.right - 1;
        y = RoundFloat(static_cast<float>(x) * slope + intercept);
      }
    }
    out = out || OutsideOnY(rect, y1, y2);
  }
  // The ends may have been moved even when the answer is true, so a caller should check it before
  // using them.
  if (outside != nullptr) *outside = out;
  return out;
}

OVPoint CornerPoint(const RECT& rect, int i) {
  switch (i) {
    case 0: return OVPoint(rect.left, rect.top);
    case 1: return OVPoint(rect.right, rect.top);
    case 2: return OVPoint(rect.right, rect.bottom);
    case 3: return OVPoint(rect.left, rect.bottom);
    default: return OVPoint();
  }
}

// The edges run clockwise on a screen whose y grows downwards. DirectionScore relies on one index
// giving the same side, in the same sense, for both rectangles.
void EdgeSegment(const RECT& rect, int i, OVPoint& start, OVPoint& end) {
  switch (i) {
    case 0:
      start.Set(rect.left, rect.top);
      end.Set(rect.right, rect.top);
      break;
    case 1:
      start.Set(rect.right, rect.top);
      end.Set(rect.right, rect.bottom);
      break;
    case 2:
      start.Set(rect.right, rect.bottom);
      end.Set(rect.left, rect.bottom);
      break;
    case 3:
      start.Set(rect.left, rect.bottom - 1);
      end.Set(rect.left, rect.top);
      break;
    default:
      start.Clear();
      end.Clear();
      break;
  }
}

double NearestEdgePoint(const RECT& rect, int x, int y, OVPoint* nearest, bool zeroInside) {
  if (zeroInside && IsPointInRect(OVPoint(x, y), &rect)) return 0.0;
  OVFloatPoint point(static_cast<float>(x), static_cast<float>(y));
  OVFloatPoint best;
  // Squared distances are enough for comparing, so the root is taken once at the end. For a
  // rectangle 0,0,10,10 and the point (15, 5), the top edge gives 50 and the right edge 25, so the
  // answer is 5 at (10, 5).
  float bestSquared = std::numeric_limits<float>::infinity();
  for (int edge = 0; edge < 4; ++edge) {
    OVPoint start;
    OVPoint end;
    EdgeSegment(rect, edge, start, end);
    OVFloatPoint candidate = NearestPointOnSegment(OVFloatPoint(start), OVFloatPoint(end), point);
    OVFloatPoint offset = candidate - point;
    float squared = offset.Dot(offset);
    if (squared < bestSquared) {
      bestSquared = squared;
      best = candidate;
    }
  }
  // Only the reported point is rounded; the returned distance comes from the unrounded one.
  if (nearest != nullptr) *nearest = best.ToPoint(true);
  return std::sqrt(static_cast<double>(bestSquared));
}

double RectDistance(const RECT& rect, const RECT& other, OVPoint* corner, OVPoint* nearest) {
  double best = std::numeric_limits<double>::infinity();
  OVPoint bestCorner;
  OVPoint bestNearest;
  // Both orders are needed because the closest corner may belong to either rectangle. For
  // 0,0,100,100 and 110,40,120,60, the distance 10 is found only from the corners of the smaller
  // one.
  const RECT* pairs[2][2] = {{&rect, &other}, {&other, &rect}};
  for (auto& pair : pairs) {
    for (int i = 0; i < 4; ++i) {
      OVPoint candidateCorner = CornerPoint(*pair[1], i);
      // Preset because NearestEdgePoint does not write it for a corner inside the other rectangle;
      // that corner is then its own nearest point.
      OVPoint candidateNearest = candidateCorner;
      double distance =
          NearestEdgePoint(*pair[0], candidateCorner.x, candidateCorner.y, &candidateNearest, true);
      if (distance < best) {
        best = distance;
        bestCorner = candidateCorner;
        bestNearest = candidateNearest;
      }
    }
  }
  if (corner != nullptr) *corner = bestCorner;
  if (nearest != nullptr) *nearest = bestNearest;
  return best;
}

double DirectionScore(const RECT& rect, const RECT& other, int dx, int dy) {
  // Horizontal movement takes precedence, so a diagonal direction compares left or right edges.
  int edge = dx > 0 ? 1 : dx < 0 ? 3 : dy > 0 ? 2 : 0;
  OVPoint ownStart, ownEnd, otherStart, otherEnd;
  EdgeSegment(rect, edge, ownStart, ownEnd);
  EdgeSegment(other, edge, otherStart, otherEnd);
  // Start, end and midpoint of the edge, each paired with its counterpart on the other rectangle.
  // Halving in double keeps the half pixel of an odd sum.
  const double own[3][2] = {{double(ownStart.x), double(ownStart.y)},
                            {double(ownEnd.x), double(ownEnd.y)},
                            {(ownStart.x + ownEnd.x) / 2.0, (ownStart.y + ownEnd.y) / 2.0}};
  const double theirs[3][2] = {{double(otherStart.x), double(otherStart.y)},
                               {double(otherEnd.x), double(otherEnd.y)},
                               {(otherStart.x + otherEnd.x) / 2.0, (otherStart.y + otherEnd.y) / 2.0}};
  // Real scores lie in 0 to 1, so a negative value marks that no pair has qualified yet.
  double best = -1.0;
  for (int pair = 0; pair < 3; ++pair) {
    double mx = theirs[pair][0] - own[pair][0];
    double my = theirs[pair][1] - own[pair][1];
    // Drops pairs lying the opposite way on a requested axis. A zero displacement on that axis
    // passes, and can score 1 as a right angle.
    if (dx != 0 && mx != 0 && (mx > 0) != (dx > 0)) continue;
    if (dy != 0 && my != 0 && (my > 0) != (dy > 0)) continue;
    // The angle between the displacement and the direction, by the law of cosines.
    double a = std::sqrt(mx * mx + my * my);
    double b = std::sqrt(double(dx) * dx + double(dy) * dy);
    double cx = mx - dx;
    double cy = my - dy;
    double c2 = cx * cx + cy * cy;
    // Without a displacement or a direction there is no angle, and the division below would be by
    // zero. A direction of (0, 0) therefore always answers -1.
    if (a == 0 || b == 0) continue;
    double cosine = (a * a + b * b - c2) / (2 * a * b);
    if (!(cosine >= -1.0 && cosine <= 1.0)) continue;
    // For direction (1, 0) and displacement (30, 30), the cosine is 60 / 84.85 = 0.707, an angle
    // of 45 degrees and a score of 0.5.
    double score = std::clamp(std::acos(cosine) / kHalfPi, 0.0, 1.0);
    if (best < 0 || score < best) best = score;
  }
  return best;
}

void FitAspect(RECT& rect, double ratio, int anchor) {
  double width = rect.right - rect.left;
  double height = rect.bottom - rect.top < 2 ? 1 : rect.bottom - rect.top;
  // Too wide for the ratio trims columns, otherwise rows are trimmed. For ratio 1, 200 x 100 loses
  // 100 columns: anchor 13 takes them from the right, anchor 14 from the left, and anchor 11 takes
  // 50 from each side.
  if (ratio < width / height) {
    CutExcess(rect.left, rect.right, width - height * ratio,
              anchor == 12 || anchor == 14 || anchor == 17, anchor == 10 || anchor == 13 || anchor == 15);
  } else {
    CutExcess(rect.top, rect.bottom, height - width / ratio,
              anchor == 15 || anchor == 16 || anchor == 17, anchor == 10 || anchor == 11 || anchor == 12);
  }
}

void ShrinkByFraction(RECT& rect, double fraction) {
  fraction = std::clamp(fraction, 0.0, 1.0);
  // The 0.5 splits the loss between two sides: fraction 0.5 on 100 x 40 moves the sides by 25 and
  // 10, leaving 50 x 20.
  int dx = ovui::RoundToIntClamped((rect.right - rect.left) * fraction * 0.5);
  int dy = ovui::RoundToIntClamped((rect.bottom - rect.top) * fraction * 0.5);
  ovui::DeflateRectangle(rect, dx, dy, dx, dy);
}

double AspectRatio(const RECT& rect) {
  int height = rect.bottom - rect.top;
  return static_cast<double>(rect.right - rect.left) / (height < 2 ? 1 : height);
}

OVString RectToText(const RECT& rect) {
  // The fields are LONG, so they are cast to match the int that %d expects.
  return OVString(L"%d,%d,%d,%d", static_cast<int>(rect.left), static_cast<int>(rect.top),
                  static_cast<int>(rect.right), static_cast<int>(rect.bottom));
}

bool RectFromText(RECT& rect, const OVString& text, bool normalize, bool clearOnFailure) {
  OVStringArray parts;
  parts.Split(text, L",", false, true);
  // Checked before any field is written, so a wrong number of parts never leaves rect half filled.
  if (parts.GetCount() != 4) {
    if (clearOnFailure) rect = RECT{0, 0, 0, 0};
    return false;
  }
  rect.left = OVString::ParseInt(parts[0]);
  rect.top = OVString::ParseInt(parts[1]);
  rect.right = OVString::ParseInt(parts[2]);
  rect.bottom = OVString::ParseInt(parts[3]);
  if (normalize) {
    // Each axis is swapped separately: "10,0,5,8" becomes 5,0,10,8.
    if (rect.left > rect.right) std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  }
  return true;
}

bool IntersectRectangles(RECT* out, const RECT* a, const RECT* b) {
  if (out == nullptr || a == nullptr || b == nullptr) return false;
  // All four edges go into locals first because out may point to a or b, and writing it early
  // would corrupt the input.
  LONG left = std::max(a->left, b->left);
  LONG top = std::max(a->top, b->top);
  LONG right = std::min(a->right, b->right);
  LONG bottom = std::min(a->bottom, b->bottom);
  *out = RECT{left, top, right, bottom};
  // For spans 0 to 10 and 10 to 20, left and right are both 10, so touching edges fail the strict
  // test.
  if (right > left && bottom > top) return true;
  *out = RECT{0, 0, 0, 0};
  return false;
}

bool RectOverlaps(const RECT& a, const RECT& b) {
  RECT out;
  return IntersectRectangles(&out, &a, &b);
}

bool IsPointInRect(const OVPoint& point, const RECT* rect) {
  // The null test must stay first, as it guards the reads after it. With spans 0 to 10 and 10 to
  // 20 side by side, x = 10 belongs only to the second.
  return rect != nullptr && point.x >= rect->left && point.x < rect->right &&
         point.y >= rect->top && point.y < rect->bottom;
}
