#pragma once
// Pixel arithmetic of the image module: premultiplied 0xAARRGGBB pixels, the division
// by 255 with exact rounding, source-over composition, and the rectangle helpers the
// drawing operations share.
//
// Threading: pure functions.

#include <windows.h>

#include <cstdint>

namespace ovimage {

// round(x / 255) for 0 <= x <= 255 * 255, exact.
inline uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

inline int Clamp255(int value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }

// The premultiplied pixel of a COLORREF at alpha.
inline uint32_t Premultiply(COLORREF colour, int alpha) {
  uint32_t a = static_cast<uint32_t>(Clamp255(alpha));
  uint32_t r = Div255(GetRValue(colour) * a);
  uint32_t g = Div255(GetGValue(colour) * a);
  uint32_t b = Div255(GetBValue(colour) * a);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Every channel of a premultiplied pixel times scale/255 (scale 0..256; 256 keeps it).
// The two-lane form keeps red with blue and alpha with green in one multiply each.
inline uint32_t ScalePixel(uint32_t pixel, uint32_t scale) {
  if (scale >= 255) return pixel;
  uint32_t rb = (pixel & 0x00FF00FFu) * scale + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ag = ((pixel >> 8) & 0x00FF00FFu) * scale + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

// Premultiplied source over destination.
inline uint32_t Over(uint32_t source, uint32_t destination) {
  uint32_t alpha = source >> 24;
  if (alpha == 255) return source;
  if (alpha == 0 && source == 0) return destination;
  return source + ScalePixel(destination, 255 - alpha);
}

// Source over destination with the source first scaled by opacity (0..255).
inline uint32_t OverWithOpacity(uint32_t source, uint32_t destination, uint32_t opacity) {
  return Over(ScalePixel(source, opacity), destination);
}

inline bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// a and b overlapped; an empty overlap is zeroed.
inline RECT IntersectRects(const RECT& a, const RECT& b) {
  RECT out{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
           a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
  if (IsEmptyRect(out)) out = RECT{0, 0, 0, 0};
  return out;
}

inline RECT OffsetRectBy(RECT r, int dx, int dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
  return r;
}

// The pixels of a picture as the composing code sees them: rows of width pixels,
// top row first, stride pixels apart.
struct PixelRows {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  uint32_t* Row(int y) const { return pixels + static_cast<ptrdiff_t>(y) * stride; }
};

}  // namespace ovimage
