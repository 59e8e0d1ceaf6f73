// Points: arithmetic, the cursor queries and the projection onto a segment.

#include "ui/framework/layout/OVPoint.h"

#include <cmath>
#include <limits>

#include "ui/framework/windows/OVWnd.h"
#include "ui/framework/windows/OVWndRef.h"

namespace ovui {

// Converts real-valued coordinates to int without overflow and builds point scaling, cursor lookup
// and segment projection around that. Scaling, division and float conversion all end in
// TruncToIntClamped; rounding only adds a half away from zero first, so 2.5 gives 3 and -2.5 gives
// -3. The cursor queries start from the screen position and convert it in place through the
// window.
int RoundToIntClamped(double value) {
  if (std::isnan(value)) return 0;
  double rounded = value >= 0 ? value + 0.5 : value - 0.5;
  return TruncToIntClamped(rounded);
}

int TruncToIntClamped(double value) {
  if (std::isnan(value)) return 0;
  // The range checks must precede the cast, because casting an out-of-range double to int is
  // undefined.
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(value);
}

}  // namespace ovui

OVPoint OVPoint::operator/(double factor) const {
  double inverse = 1.0 / factor;
  return OVPoint(ovui::TruncToIntClamped(x * inverse), ovui::TruncToIntClamped(y * inverse));
}

OVPoint OVPoint::Scaled(double factor, bool round) const {
  if (round) {
    return OVPoint(ovui::RoundToIntClamped(x * factor), ovui::RoundToIntClamped(y * factor));
  }
  return OVPoint(ovui::TruncToIntClamped(x * factor), ovui::TruncToIntClamped(y * factor));
}

OVPoint OVPoint::CursorPos() {
  POINT point{0, 0};
  ::GetCursorPos(&point);
  return OVPoint(point);
}

OVPoint OVPoint::CursorPosIn(const OVWndRef& window) {
  OVPoint point;
  point.SetCursorPosIn(window);
  return point;
}

void OVPoint::SetCursorPosIn(const OVWndRef& window) {
  *this = CursorPos();
  if (OVWnd* target = window.Get()) target->ScreenToClient(*this);
}

OVPoint OVFloatPoint::ToPoint(bool round) const {
  if (round) return OVPoint(ovui::RoundToIntClamped(x), ovui::RoundToIntClamped(y));
  return OVPoint(ovui::TruncToIntClamped(x), ovui::TruncToIntClamped(y));
}

OVFloatPoint NearestPointOnSegment(const OVFloatPoint& a, const OVFloatPoint& b,
                                   const OVFloatPoint& p) {
  OVFloatPoint d = b - a;
  float u = (p - a).Dot(d);
  // Also catches a == b, where d and u are zero, so the division below never sees a zero length.
  // For a = (0, 0), b = (10, 0) and p = (4, 3), u is 40 and length 100, giving (4, 0).
  if (u <= 0.0f) return a;
  float length = d.Dot(d);
  if (u >= length) return b;
  return a + d * (u / length);
}
