// Drawing a picture onto another picture or a device context: composition under the
// drawing modes, resampling for size changes, resizing and the cells of a strip.

#include <algorithm>
#include <cmath>
#include <vector>

#include "modules/image/OVImagePicture.h"

namespace ovimage {

namespace {

// Draws pictures by clipping the target area, resampling the source when the sizes differ, and
// blending the rows under a drawing mode and opacity. CopyRectTo is the centre: DrawTo and
// DrawFrame choose a source rectangle and pass it on, and ComposeRows writes the pixels. Resample
// works in two passes, across and then down, with integer weights from MakeAxisWeights. Resize
// uses the same resampler but replaces the picture's own pixels, while DrawToDC leaves scaling and
// blending to GDI.
constexpr int kWeightBits = 14;
// One is 16384. A channel of 255 times the full weight is 4177920, so the sums fit easily in an
// int.
constexpr int kWeightOne = 1 << kWeightBits;

// For each destination index of a range, the first source index and the weights of
// the source pixels that make it. The filter is a triangle as wide as one source
// pixel when enlarging and as one destination pixel when reducing, so that reducing
// averages every source pixel it covers.
struct AxisWeights {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<int> weights;  // `span` per destination index
  int span = 0;
};

// Maps the centre of each destination pixel into the source and weighs the source pixels around
// it. Reducing 4 pixels to 2, index 0 has its centre at 0.5 and a support of 2; pixels -1 to 2
// weigh 0.25, 0.75, 0.75 and 0.25. Pixel -1 folds into pixel 0, which gives 8192, 6144 and 2048.
// Both lengths must be above zero.
AxisWeights MakeAxisWeights(int sourceLength, int destinationLength, int from, int to, bool nearest) {
  AxisWeights axis;
  int n = to - from;
  axis.first.resize(n);
  axis.count.resize(n);
  double scale = static_cast<double>(sourceLength) / destinationLength;
  if (nearest) {
    axis.span = 1;
    axis.weights.assign(n, kWeightOne);
    for (int i = 0; i < n; ++i) {
      // The half takes the middle of the destination pixel: from 4 to 2 pixels, index 0 takes
      // source 1 and index 1 takes source 3.
      int j = static_cast<int>(std::floor((from + i + 0.5) * scale));
      axis.first[i] = std::clamp(j, 0, sourceLength - 1);
      axis.count[i] = 1;
    }
    return axis;
  }
  // When enlarging, the scale is below 1 and the support stays at 1, so the filter blends direct
  // neighbours; when reducing, it grows with the scale.
  double support = std::max(1.0, scale);
  // This is the most whole indices that fit within the support on both sides of a centre: a
  // support of 2 needs 5 slots. It is also the stride of the weights array.
  axis.span = static_cast<int>(std::ceil(support)) * 2 + 1;
  axis.weights.assign(static_cast<size_t>(n) * axis.span, 0);
  std::vector<double> raw(axis.span);
  for (int i = 0; i < n; ++i) {
    double centre = (from + i + 0.5) * scale - 0.5;
    int low = static_cast<int>(std::ceil(centre - support));
    int high = static_cast<int>(std::floor(centre + support));
    if (high - low + 1 > axis.span) high = low + axis.span - 1;
    // Source indices outside the picture repeat its edge pixel.
    int first = std::clamp(low, 0, sourceLength - 1);
    int last = std::clamp(high, 0, sourceLength - 1);
    std::fill(raw.begin(), raw.end(), 0.0);
    double total = 0;
    for (int j = low; j <= high; ++j) {
      double w = 1.0 - std::fabs(j - centre) / support;
      if (w <= 0) continue;
      // Several outside indices can land on the same edge pixel, so weights are added up and not
      // assigned.
      raw[std::clamp(j, 0, sourceLength - 1) - first] += w;
      total += w;
    }
    // Keeps the division below from meeting a zero total by giving the nearest source pixel the
    // whole weight.
    if (total <= 0) {
      raw[std::clamp(static_cast<int>(std::lround(centre)), first, last) - first] = 1.0;
      total = 1.0;
    }
    axis.first[i] = first;
    axis.count[i] = last - first + 1;
    int* out = &axis.weights[static_cast<size_t>(i) * axis.span];
    int sum = 0;
    int largest = 0;
    for (int k = 0; k < axis.count[i]; ++k) {
      out[k] = static_cast<int>(std::lround(raw[k] / total * kWeightOne));
      sum += out[k];
      if (out[k] > out[largest]) largest = k;
    }
    // Rounding can lose or gain a little: three equal weights round to 5461 each, 16383 in all,
    // and the missing 1 goes to the first. Without this, areas of one colour could shift in
    // brightness.
    out[largest] += kWeightOne - sum;  // the weights add up to exactly one
  }
  return axis;
}

// Collects weighted sums of the four channels of 32-bit pixels, alpha in the top byte. Pixel
// expects the added weights to come to kWeightOne, because it divides by that amount.
struct Channels {
  int a = 0, r = 0, g = 0, b = 0;
  void Add(uint32_t p, int w) {
    a += static_cast<int>(p >> 24) * w;
    r += static_cast<int>((p >> 16) & 0xFF) * w;
    g += static_cast<int>((p >> 8) & 0xFF) * w;
    b += static_cast<int>(p & 0xFF) * w;
  }
  // Rounded back to 8 bits; colour never above alpha, as premultiplied pixels need.
  uint32_t Pixel() const {
    // Adding half of one before the shift rounds to the nearest value and doesn't cut off.
    int half = kWeightOne / 2;
    int alpha = Clamp255((a + half) >> kWeightBits);
    int red = std::min(Clamp255((r + half) >> kWeightBits), alpha);
    int green = std::min(Clamp255((g + half) >> kWeightBits), alpha);
    int blue = std::min(Clamp255((b + half) >> kWeightBits), alpha);
    return (static_cast<uint32_t>(alpha) << 24) | (red << 16) | (green << 8) | blue;
  }
};

// Resamples the source rectangle of rows to a destination of width x height and
// returns the part [visible) of it (destination coordinates), rows top first.
std::vector<uint32_t> Resample(const PixelRows& rows, const RECT& source, int width, int height,
                               const RECT& visible, bool nearest) {
  int sourceWidth = source.right - source.left;
  int sourceHeight = source.bottom - source.top;
  int outWidth = visible.right - visible.left;
  int outHeight = visible.bottom - visible.top;
  // Weights are made for the visible range only, but from the full destination size, so clipping
  // doesn't change how a visible pixel looks.
  AxisWeights across = MakeAxisWeights(sourceWidth, width, visible.left, visible.right, nearest);
  AxisWeights down = MakeAxisWeights(sourceHeight, height, visible.top, visible.bottom, nearest);

  // First pass: only the source rows that the visible rows take.
  int firstRow = sourceHeight;
  int lastRow = -1;
  // Finds the span of source rows that the visible rows need; with a small clip, the first pass
  // skips the rest.
  for (int i = 0; i < outHeight; ++i) {
    firstRow = std::min(firstRow, down.first[i]);
    lastRow = std::max(lastRow, down.first[i] + down.count[i] - 1);
  }
  int rowCount = lastRow - firstRow + 1;
  std::vector<uint32_t> across_pass(static_cast<size_t>(rowCount) * outWidth);
  for (int y = 0; y < rowCount; ++y) {
    // Weight indices count from the source rectangle's corner, so its top and left are added here.
    const uint32_t* in = rows.Row(source.top + firstRow + y) + source.left;
    uint32_t* out = &across_pass[static_cast<size_t>(y) * outWidth];
    for (int x = 0; x < outWidth; ++x) {
      const int* w = &across.weights[static_cast<size_t>(x) * across.span];
      const uint32_t* p = in + across.first[x];
      // A single source pixel carries the full weight, so it is copied unchanged.
      if (across.count[x] == 1) {
        out[x] = p[0];
        continue;
      }
      Channels sum;
      for (int k = 0; k < across.count[x]; ++k) sum.Add(p[k], w[k]);
      out[x] = sum.Pixel();
    }
  }
  std::vector<uint32_t> result(static_cast<size_t>(outWidth) * outHeight);
  for (int y = 0; y < outHeight; ++y) {
    const int* w = &down.weights[static_cast<size_t>(y) * down.span];
    uint32_t* out = &result[static_cast<size_t>(y) * outWidth];
    // The intermediate rows start at firstRow, so source row numbers are shifted down by it.
    int base = down.first[y] - firstRow;
    if (down.count[y] == 1) {
      std::copy_n(&across_pass[static_cast<size_t>(base) * outWidth], outWidth, out);
      continue;
    }
    for (int x = 0; x < outWidth; ++x) {
      Channels sum;
      for (int k = 0; k < down.count[y]; ++k) {
        sum.Add(across_pass[static_cast<size_t>(base + k) * outWidth + x], w[k]);
      }
      out[x] = sum.Pixel();
    }
  }
  return result;
}

}  // namespace

// Writes a block of source pixels at x, y of the destination. Nothing is clipped here: the caller
// must pass a block that lies inside both sides. The stride counts pixels, and opacity is limited
// to 0 to 255.
void ComposeRows(const PixelRows& destination, int x, int y, const uint32_t* source,
                 int sourceStride, int width, int height, int drawMode, int opacity) {
  uint32_t scale = static_cast<uint32_t>(Clamp255(opacity));
  bool copy = (drawMode & kOVDrawCopy) != 0;
  bool ignoreAlpha = (drawMode & kOVDrawIgnoreAlpha) != 0;
  for (int row = 0; row < height; ++row) {
    uint32_t* out = destination.Row(y + row) + x;
    const uint32_t* in = source + static_cast<ptrdiff_t>(row) * sourceStride;
    // Copy mode replaces the destination, its alpha included, and never reads what was there.
    if (copy) {
      if (scale == 255 && !ignoreAlpha) {
        std::copy_n(in, width, out);
      } else {
        for (int i = 0; i < width; ++i) {
          // Alpha is set to full before scaling, so that opacity still applies: 0x00204060 becomes
          // 0xFF204060 and is then scaled.
          uint32_t p = ignoreAlpha ? (in[i] | 0xFF000000u) : in[i];
          out[i] = ScalePixel(p, scale);
        }
      }
      continue;
    }
    if (ignoreAlpha) {
      for (int i = 0; i < width; ++i) out[i] = Over(ScalePixel(in[i] | 0xFF000000u, scale), out[i]);
    } else if (scale == 255) {
      // At full opacity the scaling step would change nothing, so plain blending is enough.
      for (int i = 0; i < width; ++i) out[i] = Over(in[i], out[i]);
    } else {
      for (int i = 0; i < width; ++i) out[i] = OverWithOpacity(in[i], out[i], scale);
    }
  }
}

int Picture::EffectiveDrawMode() const {
  int mode = drawMode_;
  if ((option_ & kOVPictureOptionExactPixels) != 0) mode |= kOVDrawCopy | kOVDrawNearest;
  // This comes second so that it wins over the copy flag set above. With both options set, copying
  // is off but nearest sampling stays on.
  if ((option_ & kOVPictureOptionThroughAlpha) != 0) mode &= ~(kOVDrawCopy | kOVDrawIgnoreAlpha);
  return mode;
}

// Cuts the source to the picture, clips the destination to the target, and then either composes
// the pixels directly or resamples them first. The drawing mode and opacity are those of this
// picture, not of the target.
bool Picture::CopyRectTo(OVPicture* target, const RECT* destination, const RECT* source) {
  if (target == nullptr || destination == nullptr || source == nullptr || bits_ == nullptr ||
      !target->IsValid() || IsEmptyRect(*destination) || IsEmptyRect(*source)) {
    return false;
  }
  RECT from = IntersectRects(*source, GetBounds());
  if (IsEmptyRect(from)) return false;
  RECT to = *destination;
  // A source reaching beyond the picture keeps only its inside part, and the
  // destination shrinks in proportion.
  if (!EqualRect(&from, source)) {
    // Example: a source 200 wide over a picture 100 wide, drawn into 0 to 50, has a factor of
    // 0.25; the 100 columns outside take 25 off the right edge, leaving 0 to 25.
    double sx = static_cast<double>(to.right - to.left) / (source->right - source->left);
    double sy = static_cast<double>(to.bottom - to.top) / (source->bottom - source->top);
    to = RECT{to.left + static_cast<int>(std::lround((from.left - source->left) * sx)),
              to.top + static_cast<int>(std::lround((from.top - source->top) * sy)),
              to.right - static_cast<int>(std::lround((source->right - from.right) * sx)),
              to.bottom - static_cast<int>(std::lround((source->bottom - from.bottom) * sy))};
    if (IsEmptyRect(to)) return false;
  }
  // The cast is unchecked, so a target must really be a Picture.
  auto* picture = static_cast<Picture*>(target);
  const int mode = EffectiveDrawMode();
  Geometry geometry = picture->GetGeometry();
  // GDI may hold back drawing calls in a batch; flushing completes them before the pixels are read
  // from memory.
  if (picture != this) GdiFlush();
  // The clip is compared with the rectangle after the target's origin is added, and rows are
  // addressed in the same coordinates.
  RECT placed = OffsetRectBy(to, geometry.origin.x, geometry.origin.y);
  RECT visible = IntersectRects(placed, geometry.clip);
  // Being clipped away entirely counts as success: there was simply nothing to draw.
  if (IsEmptyRect(visible)) return true;
  int width = to.right - to.left;
  int height = to.bottom - to.top;
  int visibleWidth = visible.right - visible.left;
  int visibleHeight = visible.bottom - visible.top;
  PixelRows out = picture->Rows();
  if (width == from.right - from.left && height == from.bottom - from.top) {
    // What the clip cuts off on the left or top is skipped in the source too: placed at -10 with
    // the clip starting at 0, reading begins 10 pixels further in.
    int sx = from.left + (visible.left - placed.left);
    int sy = from.top + (visible.top - placed.top);
    if (picture == this) {
      // Overlapping copy within one picture: take the source out first.
      std::vector<uint32_t> block(static_cast<size_t>(visibleWidth) * visibleHeight);
      for (int y = 0; y < visibleHeight; ++y) {
        std::copy_n(Rows().Row(sy + y) + sx, visibleWidth, &block[static_cast<size_t>(y) * visibleWidth]);
      }
      ComposeRows(out, visible.left, visible.top, block.data(), visibleWidth, visibleWidth,
                  visibleHeight, mode, opacity_);
    } else {
      ComposeRows(out, visible.left, visible.top, Rows().Row(sy) + sx, width_, visibleWidth,
                  visibleHeight, mode, opacity_);
    }
    return true;
  }
  // Resample wants the visible part relative to the scaled picture's own corner, so the placement
  // is taken off again.
  RECT part = OffsetRectBy(visible, -placed.left, -placed.top);
  std::vector<uint32_t> scaled =
      Resample(Rows(), from, width, height, part, (mode & kOVDrawNearest) != 0);
  ComposeRows(out, visible.left, visible.top, scaled.data(), visibleWidth, visibleWidth,
              visibleHeight, mode, opacity_);
  return true;
}

bool Picture::DrawTo(OVPicture* target, const RECT* rect, int) {
  RECT bounds = GetBounds();
  return CopyRectTo(target, rect, &bounds);
}

// Cells are numbered from left to right and then downwards. In a picture 100 wide with cells 32
// wide, 3 fit in a row, so index 4 is column 1 of row 1.
bool Picture::DrawFrame(OVPicture* target, const RECT* rect, int index, int, int) {
  SIZE cell = GetFrameSize();
  if (bits_ == nullptr || index < 0 || cell.cx <= 0) return false;
  // At least 1 avoids dividing by zero when a cell is wider than the picture; the bounds check
  // below then refuses it.
  int perRow = std::max(1, width_ / static_cast<int>(cell.cx));
  RECT source{(index % perRow) * cell.cx, (index / perRow) * cell.cy, 0, 0};
  source.right = source.left + cell.cx;
  source.bottom = source.top + cell.cy;
  if (source.bottom > height_ || source.right > width_) return false;
  return CopyRectTo(target, rect, &source);
}

bool Picture::Resize(int width, int height, int mode, int, int) {
  if (bits_ == nullptr || !IsAcceptedSize(width, height)) return false;
  if ((mode & 1) != 0) {
    // Keep the aspect: the largest size of the picture's shape inside width x height.
    double scale = std::min(static_cast<double>(width) / width_, static_cast<double>(height) / height_);
    // A very thin picture could round to 0 on one side, so each side keeps at least one pixel.
    width = std::max(1, static_cast<int>(std::lround(width_ * scale)));
    height = std::max(1, static_cast<int>(std::lround(height_ * scale)));
  }
  // Compared after the aspect step, because fitting the shape can lead back to the present size.
  if (width == width_ && height == height_) return true;
  GdiFlush();
  RECT whole{0, 0, width, height};
  std::vector<uint32_t> scaled = Resample(Rows(), GetBounds(), width, height, whole, false);
  // The scaled pixels lie in their own buffer, so the old ones are still whole when they are
  // handed over. On failure the frame size below stays as it was.
  if (!AdoptPixels(scaled.data(), width, height)) return false;
  frameWidth_ = 0;
  frameHeight_ = 0;
  return true;
}

bool Picture::DrawToDC(HDC dc, int left, int top, int right, int bottom, int sourceLeft,
                       int sourceTop, int sourceRight, int sourceBottom, int mode) {
  HDC own = EnsureDC();
  if (dc == nullptr || own == nullptr || right <= left || bottom <= top ||
      sourceRight <= sourceLeft || sourceBottom <= sourceTop) {
    return false;
  }
  // Source coordinates of a blit are logical in the source DC.
  POINT origin = GetOrigin();
  // With an origin of 10, source column 30 is passed as 20, and the DC adds the 10 again.
  int sx = sourceLeft - origin.x;
  int sy = sourceTop - origin.y;
  int sw = sourceRight - sourceLeft;
  int sh = sourceBottom - sourceTop;
  int dw = right - left;
  int dh = bottom - top;
  GdiFlush();
  // Blending is tested before the sizes because GdiAlphaBlend stretches by itself. It combines the
  // picture's opacity with each pixel's alpha and expects premultiplied colours.
  if ((mode & kOVBlitBlend) != 0) {
    BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(opacity_), AC_SRC_ALPHA};
    return GdiAlphaBlend(dc, left, top, dw, dh, own, sx, sy, sw, sh, blend) != FALSE;
  }
  if (dw == sw && dh == sh) return BitBlt(dc, left, top, dw, dh, own, sx, sy, SRCCOPY) != FALSE;
  int previous = SetStretchBltMode(dc, HALFTONE);
  // GDI asks for the brush origin to be set after choosing HALFTONE, or the brush may be
  // misaligned.
  SetBrushOrgEx(dc, 0, 0, nullptr);
  bool ok = StretchBlt(dc, left, top, dw, dh, own, sx, sy, sw, sh, SRCCOPY) != FALSE;
  // The DC belongs to the caller, so its stretch mode is put back whether or not the blit
  // succeeded.
  SetStretchBltMode(dc, previous);
  return ok;
}

}  // namespace ovimage
