#pragma once
// How a tooltip is sized and drawn: the text measured at a width limit, the image
// scaled next to it (left of the text or above it), the window size with the padding
// and the frame margins, and the picture the tip window shows: a gradient background
// with a border, blended over the screen it covers, with the text and the image in
// their boxes. OVTooltipWnd calls these when it builds a tip (on the UI thread or its
// fetch thread).
//
// Threading: any thread; the measurer must allow it (the image module's does).

#include <windows.h>

#include <cstdint>

#include "core/OVString.h"
#include "interfaces/OVImageServices.h"
#include "ui/framework/layout/OVOwnedRef.h"

namespace ovui {

// Padding around and between the text and the image.
constexpr int kTipPadding = 6;
// Opacity of the background over the screen it covers.
constexpr int kTipBackgroundOpacity = 180;

// What a tip's size depends on beside its text and image.
struct OVTipSizing {
  RECT monitor{0, 0, 0, 0};  // the monitor the tip opens on
  RECT margins{0, 0, 0, 0};  // frame margins added around the content (a shadow)
  int widthLimit = 80;       // in widths of "A"; 0 or less: 1280 pixels
  bool imageAboveText = false;
  bool imageNoTallerThanText = true;
  OVFont* font = nullptr;    // null: the measurer's default font
};

struct OVTipSize {
  SIZE text{0, 0};    // the measured lines
  SIZE image{0, 0};   // the image as drawn
  SIZE window{0, 0};  // the whole tip, margins included
};

// Measures text (the lines joined with "\n"; empty: no text) and places an image of
// imageSize (0 x 0: none):
// - the text wraps at the width limit (times the width of "A"), no wider than 55 % of
//   the monitor, and, with the image above it, at least as wide as the image;
// - the image keeps its aspect up to 2:1 (wider images are squeezed to 2:1), is at
//   most half the monitor's height less the padding, its own height, with
//   imageNoTallerThanText the text's height, and at most half (above the text) or a
//   quarter (left of it) of the monitor's width;
// - the window adds 6 pixels of padding around and between them, and the margins.
OVTipSize MeasureTip(const OVTipSizing& sizing, const OVString& text, SIZE imageSize,
                     OVTextMeasurer* measurer);

// The colours of a tip (COLORREF values).
struct OVTipColors {
  COLORREF background = 0;
  COLORREF border = 0;
  COLORREF text = 0;
};

// Draws the tip for windowRect (screen coordinates) into a new picture that holder
// then owns: the screen under windowRect, the background over the content area
// (windowRect less the margins) as a gradient from one shade lighter at the top left
// to one shade darker at the bottom right with a border, blended at 180; the shadow in
// the margins when there are any; the text (wrapped at size.text's width) and the image
// in their boxes inside the padding. The picture ends fully opaque. False when the
// picture cannot be made.
bool RenderTipPicture(OVOwnedRef<OVPicture>& holder, const RECT& windowRect, const OVTipSize& size,
                      const RECT& margins, const OVString& text, OVPicture* image, OVFont* font,
                      const OVTipColors& colours, bool imageAboveText);

// ---- Colours: four 8-bit channels in one value, red in the low byte, alpha high ----
inline uint32_t PackColor(int red, int green, int blue, int alpha) {
  return (static_cast<uint32_t>(red) & 0xFF) | ((static_cast<uint32_t>(green) & 0xFF) << 8) |
         ((static_cast<uint32_t>(blue) & 0xFF) << 16) | ((static_cast<uint32_t>(alpha) & 0xFF) << 24);
}
inline int ColorRed(uint32_t colour) { return static_cast<int>(colour & 0xFF); }
inline int ColorGreen(uint32_t colour) { return static_cast<int>((colour >> 8) & 0xFF); }
inline int ColorBlue(uint32_t colour) { return static_cast<int>((colour >> 16) & 0xFF); }
inline int ColorAlpha(uint32_t colour) { return static_cast<int>(colour >> 24); }
// Below low gives low, else at most high.
inline int ClampInt(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }
// Adds the offsets to red, green and blue, each clamped to its own bounds (low[i],
// high[i], in the order red, green, blue); alpha unchanged.
uint32_t OffsetColor(uint32_t colour, int red, int green, int blue, const int low[3], const int high[3]);
// Each colour channel moved by delta within 0..255.
uint32_t ShadeColor(uint32_t colour, int delta);

}  // namespace ovui
