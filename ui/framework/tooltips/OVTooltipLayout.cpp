// Sizing and drawing of a tooltip's picture.

#include "ui/framework/tooltips/OVTooltipLayout.h"

#include <algorithm>

#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/layout/OVPoint.h"
#include "ui/framework/layout/OVRect.h"
#include "ui/framework/layout/OVRectMath.h"

namespace ovui {
namespace {

// Works out a tip's pixel sizes and then paints it. MeasureTip measures the text first, because
// the text's height can bound the image, and adds padding and margins last. RenderTipPicture takes
// those sizes back and cuts the text and image boxes out of the content area, so it needs the same
// margins and a rectangle of the measured window size. The colour helpers at the end supply the
// gradient's shades.
constexpr int kNoLimitWidth = 1280;
constexpr float kMaxAspect = 2.0f;

}  // namespace

OVTipSize MeasureTip(const OVTipSizing& sizing, const OVString& text, SIZE imageSize,
                     OVTextMeasurer* measurer) {
  const RECT& margins = sizing.margins;
  int monitorWidth = RectWidth(sizing.monitor);
  int monitorHeight = RectHeight(sizing.monitor);
  bool hasImage = imageSize.cx > 0 && imageSize.cy > 0;
  bool hasText = !text.IsEmpty();
  OVTipSize size;

  // Keeps an image tip within half the monitor: 700 high without margins leaves 350 - 12 = 338. A
  // small monitor can make this negative; the clamp of the width to 0 below then drops the image.
  int imageHeightLimit = monitorHeight / 2 - margins.bottom - margins.top - 2 * kTipPadding;

  int textWidthLimit = kNoLimitWidth;
  if (sizing.widthLimit > 0) {
    SIZE letter = measurer->MeasureText(nullptr, L"A", nullptr, 0, kOVNoWidthLimit);
    textWidthLimit = sizing.widthLimit * letter.cx;
  }
  // Compares with the image's own width, before any scaling. The 55 % cap still follows, so a 1200
  // wide image on a 1000 wide monitor gives the text 550.
  if (sizing.imageAboveText && hasImage && textWidthLimit <= imageSize.cx) textWidthLimit = imageSize.cx;
  textWidthLimit = std::max(0, std::min(textWidthLimit, RoundToIntClamped(monitorWidth * 0.55)));

  // No text takes no room: the measurer answers one line's height for "".
  if (hasText) size.text = measurer->MeasureText(nullptr, text, sizing.font, kOVTextWrap, textWidthLimit);
  int textWidth = size.text.cx;
  int textHeight = size.text.cy;
  // The text and the gap share the height with an image above it: 338 less a 15 high line and 6
  // leaves 317.
  if (sizing.imageAboveText) imageHeightLimit -= textHeight + kTipPadding;

  if (hasImage) {
    float aspect = std::min(static_cast<float>(imageSize.cx) / static_cast<float>(imageSize.cy), kMaxAspect);
    int heightLimit = std::min(imageHeightLimit, static_cast<int>(imageSize.cy));
    // Without text the height is 0 and must not count as a limit, or an image alone would vanish.
    if (sizing.imageNoTallerThanText && textHeight > 0) heightLimit = std::min(heightLimit, textHeight);
    int width = RoundToIntClamped(heightLimit * static_cast<double>(aspect));
    width = std::min(width, RoundToIntClamped(monitorWidth * (sizing.imageAboveText ? 0.5 : 0.25)));
    width = std::max(width, 0);
    // The height is derived again from the capped width, to keep the aspect. A 1200 x 600 image
    // left of the text on a 1000 x 700 monitor: height 338, width 676, capped to 250, so the
    // height becomes 125.
    size.image = SIZE{width, RoundToIntClamped(width / static_cast<double>(aspect))};
  }
  int imageWidth = size.image.cx;
  int imageHeight = size.image.cy;

  int width = 0;
  int height = 0;
  if (sizing.imageAboveText) {
    width = std::max(imageWidth, textWidth) + 2 * kTipPadding;
    height = imageHeight + textHeight + 2 * kTipPadding + (imageHeight > 0 && textHeight > 0 ? kTipPadding : 0);
  } else {
    width = textWidth + imageWidth + 2 * kTipPadding + (imageWidth > 0 && textWidth > 0 ? kTipPadding : 0);
    height = std::max(imageHeight, textHeight) + 2 * kTipPadding;
  }
  size.window = SIZE{width + margins.left + margins.right, height + margins.top + margins.bottom};
  return size;
}

bool RenderTipPicture(OVOwnedRef<OVPicture>& holder, const RECT& windowRect, const OVTipSize& size,
                      const RECT& margins, const OVString& text, OVPicture* image, OVFont* font,
                      const OVTipColors& colours, bool imageAboveText) {
  // Drawing uses picture coordinates, with the window's top left corner at (0, 0); only the screen
  // capture takes windowRect itself.
  RECT local{0, 0, RectWidth(windowRect), RectHeight(windowRect)};
  RECT content = local;
  DeflateRectangle(content, margins.left, margins.top, margins.right, margins.bottom);
  uint32_t lighter = ShadeColor(colours.background, 30);
  uint32_t darker = ShadeColor(colours.background, -30);

  holder.Set(CreateImage(), true);
  OVPicture* picture = holder.Get();
  // The screen the tip covers shows through its background and its shadow.
  if (!picture->CaptureRect(&windowRect, 0, 3, 255, 0, 1)) return false;

  // A picture of its own lets the opacity apply to gradient and border alone; the text is drawn
  // later at full strength. If it cannot be created, the text and image go straight onto the
  // captured screen.
  OVOwnedRef<OVPicture> background;
  background.Set(CreateImage(), true);
  if (background.Get()->Create(RectWidth(content), RectHeight(content), nullptr, 0)) {
    RECT bounds = background.Get()->GetBounds();
    background.Get()->FillGradient(&bounds, lighter, colours.background, colours.background, darker, 255);
    background.Get()->Draw3DRect(bounds.left, bounds.top, bounds.right, bounds.bottom, colours.border,
                                 colours.border, 255);
    background.Get()->SetOpacity(kTipBackgroundOpacity);
    background.Get()->DrawTo(picture, &content, 0);
  }

  if (margins.left != 0 || margins.top != 0 || margins.right != 0 || margins.bottom != 0) {
    picture->SetShadow(1);
    picture->DrawShadow(0);
  }

  OVRect layout(content);
  layout.DeflateAll(kTipPadding);
  // The text takes its box first and the image gets the remainder, so this order must stay.
  if (!text.IsEmpty()) {
    RECT box = imageAboveText
                   ? layout.PlaceBottom(size.text.cy, -1, kTipPadding, false, true, true)
                   : layout.PlaceRight(size.text.cx, -1, kTipPadding, false, true, true);
    picture->DrawText(text, &box, colours.text, font, kOVTextWrap, -1, 255);
  }
  if (image != nullptr && size.image.cx > 0 && size.image.cy > 0) {
    // The image at its computed size, centred in what the text left: stretching it to
    // the box would distort it whenever the text is taller.
    RECT box = layout.PlaceCentered(size.image.cx, size.image.cy, 0, true, false);
    image->DrawTo(picture, &box, 1);
  }
  // Text drawn over the blended background leaves partial alpha behind.
  RECT whole{0, 0, 0, 0};
  picture->RestoreAlpha(255, &whole);
  return true;
}

uint32_t OffsetColor(uint32_t colour, int red, int green, int blue, const int low[3], const int high[3]) {
  // The bounds also lift a channel that the offset left too low: 10 + 5 with a low bound of 20
  // gives 20.
  return PackColor(ClampInt(ColorRed(colour) + red, low[0], high[0]),
                   ClampInt(ColorGreen(colour) + green, low[1], high[1]),
                   ClampInt(ColorBlue(colour) + blue, low[2], high[2]), ColorAlpha(colour));
}

uint32_t ShadeColor(uint32_t colour, int delta) {
  static const int kLow[3] = {0, 0, 0};
  static const int kHigh[3] = {255, 255, 255};
  return OffsetColor(colour, delta, delta, delta, kLow, kHigh);
}

}  // namespace ovui
