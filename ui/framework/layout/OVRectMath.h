#pragma once
// Operations on plain rectangles (the Windows RECT: left, top, right, bottom, signed
// 32-bit, right and bottom exclusive) and on points: keeping popups and tooltips on
// screen, intersection, clipping a segment, distances between outlines, how well one
// box lies in a direction from another (navigation among boxes), aspect fitting and the
// text form "left,top,right,bottom".
//
// "Round" means adding 0.5 away from zero and truncating. Halving truncates towards
// zero. No operation validates its arguments: inverted rectangles give negative sizes.
//
// Threading: none; pure functions.

#include <windows.h>

#include "core/OVString.h"
#include "ui/framework/layout/OVPoint.h"

// Moves rect (never resizing it) into bounds, vertically first, then horizontally; true
// when it moved. fully: on each axis a rectangle above or left of the bounds moves down
// or right to the edge, otherwise one below or right of it moves up or left, so a
// rectangle larger than the bounds keeps its top and left edges inside. Not fully: only
// a rectangle lying wholly beyond an edge moves, until it touches that edge.
bool ShiftInside(RECT& rect, const RECT& bounds, bool fully);

// Clips the segment (x1, y1)-(x2, y2) to rect, right - 1 and bottom - 1 being the last
// coordinates inside: ends above or below move along the line to the top or bottom
// row, then ends left or right of it to the first or last column. *outside (when given)
// and the answer say whether the segment lies wholly outside.
bool ClipSegment(const RECT& rect, int& x1, int& y1, int& x2, int& y2, bool* outside);

// Corner i: 0 (left, top), 1 (right, top), 2 (right, bottom), 3 (left, bottom); (0, 0)
// for any other i.
OVPoint CornerPoint(const RECT& rect, int i);
// Edge i as a segment: 0 top, 1 right, 2 bottom, 3 left (from (left, bottom - 1) up);
// all zero for any other i.
void EdgeSegment(const RECT& rect, int i, OVPoint& start, OVPoint& end);

// Distance from (x, y) to the outline: the point is projected onto the top, right,
// bottom and left edges in turn, a later edge winning only when strictly nearer; the
// winner is rounded into *nearest (when given). With zeroInside a point inside the
// rectangle answers 0 and leaves *nearest alone.
double NearestEdgePoint(const RECT& rect, int x, int y, OVPoint* nearest, bool zeroInside);

// Smallest distance between the outlines of rect and other (0 when they overlap):
// each corner of other against rect, then each corner of rect against other; the
// corner and its nearest point of the strictly smallest go to *corner and *nearest.
double RectDistance(const RECT& rect, const RECT& other, OVPoint* corner, OVPoint* nearest);

// How well other lies in direction (dx, dy) from rect, for moving between boxes with
// the arrow keys: 0 straight ahead up to 1 at right angles or worse; -1 when no pair
// of edge points lies that way.
double DirectionScore(const RECT& rect, const RECT& other, int dx, int dy);

// Trims rect to the width / height ratio; heights below 2 count as 1. Anchors 10 top-
// left, 11 top, 12 top-right, 13 left, 14 right, 15 bottom-left, 16 bottom, 17 bottom-
// right keep that side; any other anchor trims both sides by half.
void FitAspect(RECT& rect, double ratio, int anchor);

// f clamped to [0, 1]; each side moves inwards by round(size x f x 0.5).
void ShrinkByFraction(RECT& rect, double fraction);

// width / height, heights below 2 counted as 1.
double AspectRatio(const RECT& rect);

// "left,top,right,bottom" in decimal.
OVString RectToText(const RECT& rect);
// Reads four comma-separated decimal integers; false for any other number of parts,
// which also empties rect when clearOnFailure. normalize swaps reversed edges.
bool RectFromText(RECT& rect, const OVString& text, bool normalize, bool clearOnFailure);

// The overlap of *a and *b in *out (which may be a or b); false, with *out set to
// {0, 0, 0, 0}, when they do not overlap (touching edges do not). False without
// touching *out when any pointer is null.
bool IntersectRectangles(RECT* out, const RECT* a, const RECT* b);
// a and b overlap by at least one pixel (touching edges do not).
bool RectOverlaps(const RECT& a, const RECT& b);

// Left and top inclusive, right and bottom exclusive; false without a rectangle.
bool IsPointInRect(const OVPoint& point, const RECT* rect);

namespace ovui {

inline RECT RectFromSize(int x, int y, int width, int height) {
  return RECT{x, y, x + width, y + height};
}
inline int RectWidth(const RECT& rect) { return rect.right - rect.left; }
inline int RectHeight(const RECT& rect) { return rect.bottom - rect.top; }
inline SIZE RectSize(const RECT& rect) { return SIZE{RectWidth(rect), RectHeight(rect)}; }
inline OVPoint RectCenter(const RECT& rect) {
  return OVPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}
inline bool IsRectEmptyOrInverted(const RECT& rect) {
  return rect.right <= rect.left || rect.bottom <= rect.top;
}
inline void DeflateRectangle(RECT& rect, int left, int top, int right, int bottom) {
  rect.left += left;
  rect.top += top;
  rect.right -= right;
  rect.bottom -= bottom;
}
inline void InflateRectangle(RECT& rect, int left, int top, int right, int bottom) {
  DeflateRectangle(rect, -left, -top, -right, -bottom);
}
// rect becomes its overlap with other, or {0, 0, 0, 0}: IntersectRectangles in place.
inline bool IntersectInPlace(RECT& rect, const RECT& other) { return IntersectRectangles(&rect, &rect, &other); }
// The same size with its top-left corner at (0, 0).
inline void MoveToOrigin(RECT& rect) {
  rect.right -= rect.left;
  rect.bottom -= rect.top;
  rect.left = rect.top = 0;
}
// Nothing without a rectangle.
inline void OffsetRectangle(RECT* rect, int dx, int dy) {
  if (rect == nullptr) return;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
}

}  // namespace ovui
