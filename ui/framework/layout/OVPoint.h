#pragma once
// Points of the framework: OVPoint (two signed 32-bit coordinates, the point every
// window operation passes) and OVFloatPoint (two floats, for the geometry of rectangle
// distances and directions). "Round" means adding 0.5 away from zero and truncating.
//
// Threading: value types; the cursor queries may be called from any thread.

#include <windows.h>

class OVWndRef;

struct OVPoint {
  int x = 0;
  int y = 0;

  OVPoint() = default;
  OVPoint(int xValue, int yValue) : x(xValue), y(yValue) {}
  explicit OVPoint(const POINT& point) : x(point.x), y(point.y) {}

  // From the signed 16-bit halves of a mouse message's lParam (x low, y high).
  static OVPoint FromLParam(LPARAM lParam) {
    return OVPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
  }

  void Set(int xValue, int yValue) {
    x = xValue;
    y = yValue;
  }
  void Clear() { x = y = 0; }
  void Offset(int dx, int dy) {
    x += dx;
    y += dy;
  }
  POINT ToPOINT() const { return POINT{x, y}; }

  bool operator==(const OVPoint& other) const { return x == other.x && y == other.y; }
  bool operator!=(const OVPoint& other) const { return !(*this == other); }
  OVPoint operator+(const OVPoint& other) const { return OVPoint(x + other.x, y + other.y); }
  // trunc(coordinate x (1 / factor)).
  OVPoint operator/(double factor) const;
  // coordinate x factor, rounded or truncated.
  OVPoint Scaled(double factor, bool round) const;

  // The cursor in screen coordinates.
  static OVPoint CursorPos();
  // The cursor in the client coordinates of the referenced window; in screen
  // coordinates when the reference holds no window.
  static OVPoint CursorPosIn(const OVWndRef& window);
  // The same, into this point.
  void SetCursorPosIn(const OVWndRef& window);
};

struct OVFloatPoint {
  float x = 0.0f;
  float y = 0.0f;

  OVFloatPoint() = default;
  OVFloatPoint(float xValue, float yValue) : x(xValue), y(yValue) {}
  explicit OVFloatPoint(const OVPoint& point)
      : x(static_cast<float>(point.x)), y(static_cast<float>(point.y)) {}

  OVFloatPoint operator+(const OVFloatPoint& other) const { return {x + other.x, y + other.y}; }
  OVFloatPoint operator-(const OVFloatPoint& other) const { return {x - other.x, y - other.y}; }
  OVFloatPoint operator*(float factor) const { return {x * factor, y * factor}; }
  float Dot(const OVFloatPoint& other) const { return x * other.x + y * other.y; }
  // Each coordinate rounded, or truncated.
  OVPoint ToPoint(bool round) const;
};

// The point of segment (a, b) nearest to p: with d = b - a and u = dot(p - a, d), a when
// u <= 0, b when u >= dot(d, d), else a + d x u / dot(d, d).
OVFloatPoint NearestPointOnSegment(const OVFloatPoint& a, const OVFloatPoint& b,
                                   const OVFloatPoint& p);

namespace ovui {

// -1, 0 or 1.
inline int Sign(int value) { return (value > 0) - (value < 0); }
// value rounded (halves away from zero) into the int range; NaN gives 0.
int RoundToIntClamped(double value);
// value truncated towards zero into the int range; NaN gives 0.
int TruncToIntClamped(double value);
// value x factor, rounded as RoundToIntClamped.
inline int ScaleRounded(int value, double factor) { return RoundToIntClamped(value * factor); }

}  // namespace ovui
