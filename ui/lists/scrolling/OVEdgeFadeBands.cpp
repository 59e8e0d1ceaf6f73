// OVEdgeFadeBands: snapshots of the band at each edge with an opacity gradient.

#include "ui/lists/scrolling/OVEdgeFadeBands.h"

#include <cstdint>

#include "ui/framework/drawing/OVImageBridge.h"

namespace {

// The opacity across the top band; the bottom band runs the other way.
constexpr double kOpaqueEdge = 1.0;
// A fully opaque channel of 255 ends up at 255 * 0.2 = 51 (0x33) on the faded edge.
constexpr double kFadedEdge = 0.2;

// Scales every premultiplied pixel of row y by factor (colour and alpha alike).
void ScaleRow(OVPicture* picture, int y, int width, double factor) {
  for (int x = 0; x < width; ++x) {
    uint32_t pixel = picture->GetPixel(x, y);
    uint32_t scaled = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const uint32_t channel = (pixel >> shift) & 0xFF;
      // Adding 0.5 rounds to the nearest integer. The factor must stay within 0 to 1: a larger one
      // could push a channel past 255 and spill into the next one.
      scaled |= static_cast<uint32_t>(channel * factor + 0.5) << shift;
    }
    picture->SetPixel(x, y, scaled);
  }
}

}  // namespace

OVEdgeFadeBands::~OVEdgeFadeBands() { Clear(); }

void OVEdgeFadeBands::Clear() {
  for (OVPicture*& band : bands_) {
    if (band != nullptr) band->Destroy(1);
    band = nullptr;
  }
}

int OVEdgeFadeBands::Build(OVPicture* backBuffer, const RECT& rect, bool top, bool bottom, const RECT& clip) {
  Clear();
  // Tested after Clear, so a call with no buffer or an empty rect still leaves no old bands for
  // Draw.
  if (backBuffer == nullptr || rect.right <= rect.left || rect.bottom <= rect.top) return 0;
  const int width = rect.right - rect.left;
  const RECT wanted[2] = {RECT{rect.left, rect.top, rect.right, rect.top + kBandHeight},
                          RECT{rect.left, rect.bottom - kBandHeight, rect.right, rect.bottom}};
  const bool asked[2] = {top, bottom};
  int made = 0;
  for (int which = 0; which < 2; ++which) {
    RECT overlap;
    // The overlap only decides whether the band is made. The copy below takes the whole band, even
    // when clip covers just part of it.
    if (!asked[which] || !IntersectRect(&overlap, &wanted[which], &clip)) continue;
    OVPicture* band = ovui::CreateImage();
    if (band == nullptr) continue;
    if (!band->Create(width, kBandHeight, nullptr, 0)) {
      band->Destroy(1);
      continue;
    }
    RECT whole{0, 0, width, kBandHeight};
    backBuffer->CopyRectTo(band, &whole, &wanted[which]);
    for (int y = 0; y < kBandHeight; ++y) {
      // Dividing by kBandHeight - 1 makes the last row reach the end value exactly: rows 0 to 3 of
      // the top band get 1.0, 0.733, 0.467 and 0.2. A band height of 1 would divide by zero.
      const double along = static_cast<double>(y) / (kBandHeight - 1);
      const double factor = which == 0 ? kOpaqueEdge + (kFadedEdge - kOpaqueEdge) * along
                                       : kFadedEdge + (kOpaqueEdge - kFadedEdge) * along;
      ScaleRow(band, y, width, factor);
    }
    band->SetDrawMode(kOVDrawAlpha);
    // Stored only once finished, so a failed band stays null and Draw passes over it.
    bands_[which] = band;
    places_[which] = wanted[which];
    ++made;
  }
  return made;
}

void OVEdgeFadeBands::Draw(OVCanvas* canvas) {
  OVPicture* target = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (target == nullptr) return;
  for (int which = 0; which < 2; ++which) {
    if (bands_[which] != nullptr) bands_[which]->DrawTo(target, &places_[which], 0);
  }
}
