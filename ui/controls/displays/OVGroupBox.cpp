// The group box: four skin borders and a bold caption set into the top one.

#include "ui/controls/displays/OVGroupBox.h"

#include <algorithm>

#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/skin/OVSkin.h"

namespace {

// The element's natural size, 0 x 0 without it.
SIZE ElementSize(OVSkinElement* element) {
  SIZE size{0, 0};
  if (element != nullptr) element->GetSize(&size);
  return size;
}

// Skips a missing element and an empty or inverted rectangle, such as the top band of a box
// narrower than its two side borders together.
void DrawElement(OVSkinElement* element, OVPicture* picture, const RECT& rect) {
  if (element != nullptr && rect.right > rect.left && rect.bottom > rect.top) element->Draw(picture, rect, 0);
}

}  // namespace

OVGroupBox::~OVGroupBox() = default;

OVString OVGroupBox::GetText() { return caption_; }

void OVGroupBox::SetText(const wchar_t* text) {
  // Null compares as an empty caption, and an equal caption returns without a repaint.
  if (caption_ == (text != nullptr ? text : L"")) return;
  caption_ = text;
  Invalidate(false, nullptr, false);
}

bool OVGroupBox::Create(const OVWndRef& parent, const OVString& caption) {
  caption_ = caption;
  return OVControlWnd::Create(parent);
}

// Draws the side borders over the full height, the top and bottom ones between them, then the
// caption area and the text, each over what came before. It also records where the caption went,
// for GetCaptionRect.
bool OVGroupBox::OnDraw(OVCanvas* canvas, const RECT& rect, int, int) {
  OVPicture* picture = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (picture == nullptr) return true;
  OVTextMeasurer* measurer = ovui::GetLayoutTextMeasurer();
  OVOwnedRef<OVFont> font;
  // The font is made for this paint and held by the owning reference until the method returns.
  font.Set(measurer->CreateFont(100, 175, 0), true);
  SIZE text = ovui::MeasureLayoutText(caption_, font.Get(), kOVTextSingleLine, kOVNoWidthLimit);

  OVSkinElement* top = ovui::GetSkinElement(L"Groupbox", L"TopBorder", false);
  OVSkinElement* bottom = ovui::GetSkinElement(L"Groupbox", L"BottomBorder", false);
  OVSkinElement* left = ovui::GetSkinElement(L"Groupbox", L"LeftBorder", false);
  OVSkinElement* right = ovui::GetSkinElement(L"Groupbox", L"RightBorder", false);
  // The top band is as high as the caption plus 2, or as the top border where that is taller: a 15
  // pixel line over a 2 pixel border gives 17.
  int band = std::max<int>(text.cy + 2, ElementSize(top).cy);
  // Centres the caption in the band: (17 - 15) / 2 puts it 1 pixel down.
  int captionTop = rect.top + (band - text.cy) / 2;
  int leftWidth = ElementSize(left).cx;
  int rightWidth = ElementSize(right).cx;
  DrawElement(left, picture, RECT{rect.left, rect.top, rect.left + leftWidth, rect.bottom});
  DrawElement(right, picture, RECT{rect.right - rightWidth, rect.top, rect.right, rect.bottom});
  DrawElement(bottom, picture, RECT{rect.left + leftWidth, rect.bottom - ElementSize(bottom).cy,
                                    rect.right - rightWidth, rect.bottom});
  DrawElement(top, picture, RECT{rect.left + leftWidth, rect.top, rect.right - rightWidth, rect.top + band});

  // Reset before the early return, so that a removed caption leaves no old rectangle behind.
  captionRect_ = RECT{0, 0, 0, 0};
  if (caption_.IsEmpty()) return true;
  // Reaches 10 pixels past the text on the left and right and 2 above and below, and must come
  // before the text it lies behind.
  DrawElement(ovui::GetSkinElement(L"Groupbox", L"CaptionArea", false), picture,
              RECT{rect.left + 6, captionTop - 2, rect.left + 16 + text.cx + 10, captionTop + text.cy + 2});
  RECT captionRect{rect.left + 16, captionTop, rect.left + 16 + text.cx, captionTop + text.cy};
  int colour = ovui::GetSkinValue(L"Groupbox", L"TextColor", -1, 1, 1);
  // -1 cannot be a colour of three bytes, so it marks a missing value and the system's window text
  // colour is used.
  COLORREF textColour = colour == -1 ? ::GetSysColor(COLOR_WINDOWTEXT) : static_cast<COLORREF>(colour);
  captionRect_ = captionRect;
  picture->DrawTextInRect(caption_.GetText(), captionRect, textColour, font.Get(), 0, -1);
  return true;
}
