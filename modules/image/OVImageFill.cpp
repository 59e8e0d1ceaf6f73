// Fills, outlines, lines, gradients, the alpha repair after GDI drawing, the colour
// blend of inactive strips and the drop shadow of framed pictures. Fills set the
// pixels they cover; lines and shadows go over them.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "modules/image/OVImagePicture.h"

namespace ovimage {

namespace {

// The drop shadow of kind 1: its offset and the width of its soft edge.
constexpr int kShadowOffset = 3;
// Each pixel of distance from the shadow takes a quarter off its strength, because DrawShadow
// divides by this plus one.
constexpr int kShadowSoftness = 3;
// Alpha of the black shadow where it is at full strength, out of 255.
constexpr int kShadowAlpha = 72;
// The kind of frame picture PrepareFrame draws.
constexpr int kFrameEdgeShade = 2;

// part must already be in device coordinates and cut to the surface, since nothing is checked
// here. At opacity 255 or more the pixel replaces what was there, even when its own alpha is
// lower; below that it is scaled and composed over the old pixels.
void FillPixels(const PixelRows& rows, const RECT& part, uint32_t pixel, int opacity) {
  int width = part.right - part.left;
  if (opacity >= 255) {
    for (int y = part.top; y < part.bottom; ++y) FillRow(rows.Row(y) + part.left, width, pixel);
    return;
  }
  uint32_t source = ScalePixel(pixel, static_cast<uint32_t>(Clamp255(opacity)));
  for (int y = part.top; y < part.bottom; ++y) {
    uint32_t* out = rows.Row(y) + part.left;
    for (int x = 0; x < width; ++x) out[x] = Over(source, out[x]);
  }
}

}  // namespace

// Takes logical coordinates: VisiblePart adds the origin and cuts to the clip, so with the origin
// at (10, 5) a rectangle 0, 0, 20, 20 covers device 10, 5, 30, 25. A rectangle wholly clipped away
// still counts as success; only a picture without a surface gives false.
bool Picture::FillRect(int left, int top, int right, int bottom, COLORREF colour, int alpha,
                       int opacity) {
  if (bits_ == nullptr) return false;
  Geometry geometry = GetGeometry();
  RECT part = VisiblePart(RECT{left, top, right, bottom}, geometry);
  if (!IsEmptyRect(part)) FillPixels(Rows(), part, Premultiply(colour, alpha), opacity);
  return true;
}

// Covers the whole surface, whatever the clip and the origin are.
bool Picture::Fill(COLORREF colour, int alpha) {
  if (bits_ == nullptr) return false;
  // Called only for its GdiFlush: queued GDI drawing must land before the pixels are written
  // directly, or it could come out on top of the fill.
  GetGeometry();
  FillPixels(Rows(), GetBounds(), Premultiply(colour, alpha), 255);
  return true;
}

// The top-right and bottom-left corners take bottomRight, because the top strip stops at right - 1
// and the left strip at bottom - 1. In a rectangle 0, 0, 10, 10 the top strip covers x 0 to 8 and
// the right strip x 9 for all ten rows. The order matters when the rectangle is one pixel wide or
// high, where the later strips overwrite the earlier ones.
bool Picture::Draw3DRect(int left, int top, int right, int bottom, COLORREF topLeft,
                         COLORREF bottomRight, int alpha) {
  if (bits_ == nullptr) return false;
  if (right <= left || bottom <= top) return true;
  FillRect(left, top, right - 1, top + 1, topLeft, alpha, 255);
  FillRect(left, top, left + 1, bottom - 1, topLeft, alpha, 255);
  FillRect(right - 1, top, right, bottom, bottomRight, alpha, 255);
  FillRect(left, bottom - 1, right, bottom, bottomRight, alpha, 255);
  return true;
}

// Unlike FillRect, a translucent colour is composed over the pixels below. The end points are
// logical and are widened to 64 bits, so adding the origin or taking their difference cannot
// overflow.
bool Picture::DrawLine(int x1, int y1, int x2, int y2, COLORREF colour, int alpha) {
  if (bits_ == nullptr) return false;
  Geometry geometry = GetGeometry();
  uint32_t pixel = Premultiply(colour, alpha);
  PixelRows rows = Rows();
  const RECT& clip = geometry.clip;
  // From the first point up to, not including, the last, as LineTo draws: one pixel per
  // step of the longer axis, the other coordinate rounded from the exact line. Only the
  // steps inside the clip are walked, so a line reaching far outside costs nothing.
  int64_t fromX = static_cast<int64_t>(x1) + geometry.origin.x;
  int64_t fromY = static_cast<int64_t>(y1) + geometry.origin.y;
  int64_t dx = static_cast<int64_t>(x2) - x1;
  int64_t dy = static_cast<int64_t>(y2) - y1;
  bool alongX = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  int64_t major = alongX ? dx : dy;
  // A line whose two ends coincide has no steps and draws nothing, which also keeps length, a
  // divisor below, above zero.
  if (major == 0 || IsEmptyRect(clip)) return true;
  int64_t step = major > 0 ? 1 : -1;
  int64_t length = major > 0 ? major : -major;
  // The steps k in [0, length) whose major coordinate lies inside the clip.
  int64_t low = alongX ? clip.left : clip.top;
  int64_t high = (alongX ? clip.right : clip.bottom) - 1;
  int64_t start = alongX ? fromX : fromY;
  // The major coordinate at step k is start + k going up and start - k going down, and these
  // bounds solve that for k. Going down from 100 to 0 with a clip of 0 to 49, first is 51 and last
  // is 100, which the cap at length - 1 brings to 99.
  int64_t first = step > 0 ? low - start : start - high;
  int64_t last = step > 0 ? high - start : start - low;
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, length - 1);
  int64_t minor = alongX ? dy : dx;
  for (int64_t k = first; k <= last; ++k) {
    // round(k * minor / length), halves away from zero.
    int64_t scaled = k * minor;
    // Division truncates toward zero, so negative values are negated first to make both slopes
    // mirror each other. For minor 2 and length 4, steps 0 to 3 give offsets 0, 1, 1, 2; for minor
    // -2 they give 0, -1, -1, -2.
    int64_t offset = scaled >= 0 ? (2 * scaled + length) / (2 * length) : -((-2 * scaled + length) / (2 * length));
    int64_t x = alongX ? fromX + k * step : fromX + offset;
    int64_t y = alongX ? fromY + offset : fromY + k * step;
    // The range of k bounds only the major coordinate; the minor one can still leave the clip and
    // is tested per pixel.
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) continue;
    uint32_t* out = rows.Row(static_cast<int>(y)) + x;
    *out = Over(pixel, *out);
  }
  return true;
}

// Blends the four corner colours bilinearly and replaces the pixels. Colours depend on the
// position in the whole placed rectangle, not in its visible part, so repainting through a smaller
// clip yields the same pixels.
bool Picture::FillGradient(const RECT* rect, COLORREF topLeft, COLORREF topRight,
                           COLORREF bottomLeft, COLORREF bottomRight, int alpha) {
  if (bits_ == nullptr || rect == nullptr) return false;
  if (IsEmptyRect(*rect)) return true;
  Geometry geometry = GetGeometry();
  RECT placed = OffsetRectBy(*rect, geometry.origin.x, geometry.origin.y);
  RECT part = IntersectRects(placed, geometry.clip);
  if (IsEmptyRect(part)) return true;
  int width = placed.right - placed.left;
  int height = placed.bottom - placed.top;
  // Corners exact: the first and last row and column carry the corner colours.
  auto fraction = [](int index, int length) {
    // With length 5 the indexes 0 to 4 give 0, 0.25, 0.5, 0.75 and 1. A length of 1 would divide
    // by zero, so it takes the top or left colour.
    return length > 1 ? static_cast<double>(index) / (length - 1) : 0.0;
  };
  auto mix = [](COLORREF a, COLORREF b, double t) {
    auto channel = [t](int p, int q) { return p + (q - p) * t; };
    return std::array<double, 3>{channel(GetRValue(a), GetRValue(b)),
                                 channel(GetGValue(a), GetGValue(b)),
                                 channel(GetBValue(a), GetBValue(b))};
  };
  PixelRows rows = Rows();
  uint32_t a = static_cast<uint32_t>(Clamp255(alpha));
  for (int y = part.top; y < part.bottom; ++y) {
    double v = fraction(y - placed.top, height);
    auto start = mix(topLeft, bottomLeft, v);
    auto end = mix(topRight, bottomRight, v);
    uint32_t* out = rows.Row(y);
    // Exact comparison of doubles is enough: equal left and right corners go through the same
    // arithmetic, and a row that misses this branch is only slower.
    if (start == end) {
      // A row of one colour (the skins' vertical gradients): rounded once, not per pixel.
      uint32_t pixel = Premultiply(RGB(static_cast<int>(std::lround(start[0])), static_cast<int>(std::lround(start[1])),
                                       static_cast<int>(std::lround(start[2]))),
                                   static_cast<int>(a));
      std::fill(out + part.left, out + part.right, pixel);
      continue;
    }
    for (int x = part.left; x < part.right; ++x) {
      double u = fraction(x - placed.left, width);
      int r = static_cast<int>(std::lround(start[0] + (end[0] - start[0]) * u));
      int g = static_cast<int>(std::lround(start[1] + (end[1] - start[1]) * u));
      int b = static_cast<int>(std::lround(start[2] + (end[2] - start[2]) * u));
      out[x] = Premultiply(RGB(r, g, b), static_cast<int>(a));
    }
  }
  return true;
}

// A null or empty rect means the whole surface regardless of the clip; any other is logical and is
// cut to the clip.
bool Picture::RestoreAlpha(int alpha, const RECT* rect) {
  if (bits_ == nullptr) return false;
  RECT part = GetBounds();
  if (rect != nullptr && !IsEmptyRect(*rect)) part = VisiblePart(*rect, GetGeometry());
  // The whole-surface case has not gone through GetGeometry, so the flush is needed here.
  GdiFlush();
  int a = Clamp255(alpha);
  PixelRows rows = Rows();
  for (int y = part.top; y < part.bottom; ++y) {
    uint32_t* out = rows.Row(y);
    if (a == 255) {
      MakeOpaque(out + part.left, part.right - part.left);
      continue;
    }
    for (int x = part.left; x < part.right; ++x) {
      uint32_t p = out[x];
      // The stored colour is taken as not yet premultiplied, as GDI writes it. Repeating the call
      // with an alpha below 255 therefore darkens again: 200 at alpha 128 becomes about 100, then
      // about 50.
      out[x] = Premultiply(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF), a);
    }
  }
  return true;
}

// Moves each pixel's colour toward the given one, from 0 for no change to 255 for full
// replacement, and keeps its alpha. Clip and origin play no part.
bool Picture::BlendWithColor(COLORREF colour, int amount) {
  if (bits_ == nullptr) return false;
  GdiFlush();
  int k = Clamp255(amount);
  PixelRows rows = Rows();
  for (int y = 0; y < height_; ++y) {
    uint32_t* out = rows.Row(y);
    for (int x = 0; x < width_; ++x) {
      uint32_t p = out[x];
      int a = static_cast<int>(p >> 24);
      // Premultiplying by the pixel's own alpha keeps the result a valid premultiplied pixel and
      // leaves fully transparent ones without colour.
      uint32_t target = Premultiply(colour, a);
      auto channel = [&](int shift) {
        int c = static_cast<int>((p >> shift) & 0xFF);
        int t = static_cast<int>((target >> shift) & 0xFF);
        // From 200 toward 100 with k 128 the change is -12800 / 255, truncated to -50, giving 150.
        return static_cast<uint32_t>(c + (t - c) * k / 255) << shift;
      };
      out[x] = (p & 0xFF000000u) | channel(16) | channel(8) | channel(0);
    }
  }
  return true;
}

// Only stores the choice, and any kind other than 1 means no shadow. DrawShadow does the drawing.
bool Picture::SetShadow(int kind) {
  shadowKind_ = kind == 1 ? 1 : 0;
  return true;
}

// The shadow lies 3 pixels right and down and fades over 3 more, so the right and bottom need 6
// and the left and top 3.
RECT Picture::GetShadowMargins() {
  if (shadowKind_ != 1) return RECT{0, 0, 0, 0};
  return RECT{kShadowSoftness, kShadowSoftness, kShadowOffset + kShadowSoftness,
              kShadowOffset + kShadowSoftness};
}

// The surface must already include the margins: the content is taken to be what remains inside
// them and is left untouched, while the shadow is composed over the pixels around it.
bool Picture::DrawShadow(int) {
  if (bits_ == nullptr) return false;
  RECT margins = GetShadowMargins();
  if (IsEmptyRect(RECT{0, 0, margins.right, margins.bottom})) return true;
  GdiFlush();
  RECT content{margins.left, margins.top, width_ - margins.right, height_ - margins.bottom};
  RECT shadow = OffsetRectBy(content, kShadowOffset, kShadowOffset);
  PixelRows rows = Rows();
  for (int y = 0; y < height_; ++y) {
    uint32_t* out = rows.Row(y);
    for (int x = 0; x < width_; ++x) {
      if (x >= content.left && x < content.right && y >= content.top && y < content.bottom) continue;
      // Distance to the nearest column of the shadow, 0 within it; right is exclusive, hence the -
      // 1.
      int outsideX = std::max({static_cast<int>(shadow.left) - x, 0, x - static_cast<int>(shadow.right - 1)});
      int outsideY = std::max({static_cast<int>(shadow.top) - y, 0, y - static_cast<int>(shadow.bottom - 1)});
      double distance = std::sqrt(static_cast<double>(outsideX * outsideX + outsideY * outsideY));
      // Distances 0, 1, 2, 3 give strengths 1, 0.75, 0.5, 0.25, so alphas 72, 54, 36, 18; from 4
      // on nothing is drawn.
      double strength = 1.0 - distance / (kShadowSoftness + 1);
      if (strength <= 0) continue;
      out[x] = Over(Premultiply(RGB(0, 0, 0), static_cast<int>(kShadowAlpha * strength)), out[x]);
    }
  }
  return true;
}

// Makes a blank picture of the rectangle's size and shades it inward from its edges. A null
// rectangle or another kind also drops the surface the picture had.
bool Picture::PrepareFrame(const RECT* screenRect, int kind, int width, int alpha, COLORREF colour, int flags) {
  if (screenRect == nullptr || kind != kFrameEdgeShade) {
    MakeSurface(0, 0);
    return false;
  }
  if (!Create(screenRect->right - screenRect->left, screenRect->bottom - screenRect->top, nullptr, 0)) return false;
  // Leaves a fully transparent picture, which counts as success, and keeps a zero width out of the
  // division below.
  if (width <= 0 || alpha <= 0) return true;
  // Bit 0 of flags limits the shade to the right and bottom edges.
  const bool allEdges = (flags & 1) == 0;
  PixelRows rows = Rows();
  for (int y = 0; y < height_; ++y) {
    uint32_t* out = rows.Row(y);
    for (int x = 0; x < width_; ++x) {
      // Depth below the nearest shaded edge: 0 on the edge itself.
      int depth = std::min(width_ - 1 - x, height_ - 1 - y);
      if (allEdges) depth = std::min({depth, x, y});
      if (depth >= width) continue;
      // Fades linearly: width 4 and alpha 200 give 200, 150, 100, 50 at depths 0 to 3.
      out[x] = Premultiply(colour, Clamp255(alpha) * (width - depth) / width);
    }
  }
  return true;
}

// True when no pixel's alpha exceeds alphaAtMost, and for a picture without a surface. The scan
// stops at the first pixel above the limit.
bool Picture::IsEmpty(int alphaAtMost) {
  if (bits_ == nullptr) return true;
  GdiFlush();
  PixelRows rows = Rows();
  for (int y = 0; y < height_; ++y) {
    const uint32_t* row = rows.Row(y);
    for (int x = 0; x < width_; ++x) {
      if (static_cast<int>(row[x] >> 24) > alphaAtMost) return false;
    }
  }
  return true;
}

}  // namespace ovimage
