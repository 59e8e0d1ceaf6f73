// OVColor: the lists' colour blend.

#include "ui/lists/view/OVColor.h"

#include <algorithm>

// The top bytes of from and to are ignored: the loop covers shifts 0, 8 and 16, and the result's
// top byte comes from alpha alone. Halving drops the lowest bit of the weight, so 153 blends
// exactly like 152.
COLORREF OVColor::Blend(COLORREF from, COLORREF to, int weight, int alpha) {
  weight = std::clamp(weight, 0, 255);
  const int half = weight / 2;
  COLORREF result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>((from >> shift) & 0xFF);
    const int b = static_cast<int>((to >> shift) & 0xFF);
    const int channel = std::clamp(a + (b - a) * half / 128, 0, 255);
    result |= static_cast<COLORREF>(channel) << shift;
  }
  if (alpha >= 0) result |= static_cast<COLORREF>(std::min(alpha, 255)) << 24;
  return result;
}

OVColor OVColor::BlendToward(COLORREF other, int weight, int alpha) const {
  return OVColor(Blend(value_, other, weight, alpha));
}

OVColor OVColor::BlendToward(COLORREF other, double weight, int alpha) const {
  // The cast cuts the fraction off: 0.5 gives 127.5, then 127, and Blend moves 63/128 of the way.
  return OVColor(Blend(value_, other, static_cast<int>(weight * 255), alpha));
}
