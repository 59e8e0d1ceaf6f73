#pragma once
// Pixel arithmetic of the image module: premultiplied 0xAARRGGBB pixels, the division
// by 255 with exact rounding, source-over composition, and the rectangle helpers the
// drawing operations share.
//
// Threading: pure functions.

#include <windows.h>

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// count pixels set to value: the inner loop of every fill, as fast as the memory allows.
inline void FillRow(uint32_t* row, int count, uint32_t value) {
  if (count <= 0) return;
  if ((value & 0xFF) * 0x01010101u == value) {
    std::memset(row, static_cast<int>(value & 0xFF), static_cast<size_t>(count) * 4);
    return;
  }
  int i = 0;
#if defined(__SSE2__)
  __m128i four = _mm_set1_epi32(static_cast<int>(value));
  for (; i + 8 <= count; i += 8) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i + 4), four);
  }
#endif
  for (; i < count; ++i) row[i] = value;
}

// True when every one of count pixels has alpha 255.
inline bool AllOpaque(const uint32_t* row, int count) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i + 4 <= count; i += 4) {
    __m128i pixels = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)), alpha);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(pixels, alpha)) != 0xFFFF) return false;
  }
#endif
  for (; i < count; ++i) {
    if ((row[i] >> 24) != 255) return false;
  }
  return true;
}

// Sets the alpha of count pixels to 255, keeping their colour bytes.
inline void MakeOpaque(uint32_t* row, int count) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i + 4 <= count; i += 4) {
    __m128i* at = reinterpret_cast<__m128i*>(row + i);
    _mm_storeu_si128(at, _mm_or_si128(_mm_loadu_si128(at), alpha));
  }
#endif
  for (; i < count; ++i) row[i] |= 0xFF000000u;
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
