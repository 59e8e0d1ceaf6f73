// Edit frames and row-state backgrounds shared by the controls and the list rows.

#include "ui/framework/frames/OVControlFrames.h"

#include <algorithm>

#include "system/modules/OVBridges.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/layout/OVOwnedRef.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/skin/OVSkin.h"

namespace ovui {

// Starts from the normal look and lets each state override only what differs, so focused and hot
// frames keep the normal text colour. The order of the tests is the priority: disabled, then
// focused, then hot.
OVEditFrameColours GetEditFrameColours(bool enabled, bool focused, bool hot) {
  OVEditFrameColours colours;
  int backgroundIndex = 38;
  int textIndex = 42;
  if (!enabled) {
    colours.imageIndex = 3;
    backgroundIndex = 39;
    textIndex = 43;
  } else if (focused) {
    // Focus wins over hover.
    colours.imageIndex = 2;
    backgroundIndex = 41;
  } else if (hot) {
    colours.imageIndex = 1;
    backgroundIndex = 40;
  }
  colours.background = GetSkinColor(backgroundIndex, nullptr);
  colours.text = GetSkinColor(textIndex, nullptr);
  return colours;
}

bool DrawEditFrame(OVCanvas* canvas, const RECT& rect, const OVString& text, bool combo, bool enabled, bool focused,
                   bool hot, bool arrow, bool textFlag, bool windowColours) {
  // Both checks come before any painting, so false means that rect is untouched and the caller can
  // paint a frame of its own.
  if (GetLoadedSkinService() == nullptr) return false;
  OVPicture* picture = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (picture == nullptr) return false;
  OVEditFrameColours colours = GetEditFrameColours(enabled, focused, hot);
  // Applies to the normal state only; disabled, focused and hot frames keep their skin look. The
  // index -1 then forces the plain fill below, even when the skin has a frame element.
  if (windowColours && colours.imageIndex == 0) {
    colours.text = GetSkinColor(60, nullptr);
    colours.background = GetSkinColor(54, nullptr);
    colours.imageIndex = -1;
  }
  OVSkinElement* frame = combo ? GetSkinElement(L"Frame::ComboBox", L"Background", false) : nullptr;
  // Also the second choice for a combo box whose own element is missing.
  if (frame == nullptr) frame = GetSkinElement(L"Frame::Edit", L"Background", false);
  if (frame != nullptr && colours.imageIndex >= 0) {
    frame->Draw(picture, rect, colours.imageIndex);
  } else {
    picture->FillRect(rect.left, rect.top, rect.right, rect.bottom, colours.background, 255, 255);
  }
  int arrowWidth = 0;
  if (arrow) {
    arrowWidth = GetScrollArrowWidth();
    int border = GetSkinValue(L"Frame", L"ComboBox::ArrowBorder", 2, 1, 1);
    // With rect 0, 0, 100, 22, a border of 2 and an arrow 17 wide, the arrow covers 81 to 98
    // across and 2 to 20 down.
    RECT arrowRect{rect.right - border - arrowWidth, rect.top + border, rect.right - border, rect.bottom - border};
    if (OVSkinElement* element = GetSkinElement(L"Frame", L"ComboBox", false)) {
      // The plain fill has no arrow image; its index stands for the normal look.
      element->Draw(picture, arrowRect, std::max(colours.imageIndex, 0));
    }
  }
  if (!text.IsEmpty()) {
    // arrowWidth is 0 without an arrow. For the same 100-pixel frame with a 17-pixel arrow the
    // text ends at 78, short of the arrow at 81. The space stays reserved even when the skin has
    // no arrow element.
    RECT textRect{rect.left + 5, rect.top + 3, rect.right - arrowWidth - 5, rect.bottom - 3};
    int flags = kOVTextVCenter | kOVTextSingleLine | (textFlag ? kOVTextWrap : 0);
    picture->DrawTextInRect(text.GetText(), textRect, colours.text, nullptr, flags, -1);
    picture->RestoreAlpha(255, &rect);
  }
  return true;
}

void DrawSkinImage(OVPicture* target, OVSkinElement* element, const RECT& rect, int index, int opacity) {
  if (target == nullptr || element == nullptr) return;
  if (opacity >= 255) {
    element->Draw(target, rect, index);
    return;
  }
  int width = rect.right - rect.left;
  int height = rect.bottom - rect.top;
  OVOwnedRef<OVPicture> layer;
  layer.Set(CreateImage(), true);
  // When the layer cannot be made, the image is left out and the caller is not told.
  if (layer.Get() == nullptr || !layer.Get()->Create(width, height, nullptr, 0)) return;
  // The layer has its own origin, so the element is drawn from 0, 0; rect comes in again only when
  // the layer is put on the target.
  element->Draw(layer.Get(), RECT{0, 0, width, height}, index);
  // Set before DrawTo, so that the finished layer is faded as a whole.
  layer.Get()->SetOpacity(opacity);
  layer.Get()->DrawTo(target, &rect, 0);
}

int GetRowStateImageIndex(bool selected, bool focused, bool hot, bool dropTarget) {
  // A drop target outranks selection, and selection outranks hover. Focus matters only for a
  // selected row: an unselected one with focus still gets 2 or 3.
  if (dropTarget) return 4;
  if (selected) return focused ? 0 : 1;
  return hot ? 2 : 3;
}

// Works byte by byte, so the channel order does not matter. From 255 toward 51 the difference is
// -204; -204 x 63 = -12852, shifted right by 7 is -101, which gives 154. From 0 toward 255 the
// step is 125, a little under half.
COLORREF InactiveSelectionColour(COLORREF background, COLORREF selection) {
  COLORREF result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    int from = static_cast<int>((background >> shift) & 0xFF);
    int to = static_cast<int>((selection >> shift) & 0xFF);
    // The difference as a signed 16-bit value, the step rounded toward minus infinity.
    int step = (static_cast<int16_t>(to - from) * 63) >> 7;
    int value = std::clamp(from + step, 0, 255);
    result |= static_cast<COLORREF>(value) << shift;
  }
  return (result & 0x00FFFFFF) | 0xFF000000;
}

bool DrawSkinElement(OVCanvas* canvas, const RECT& rect, bool selected, bool focused, bool hot, bool dropTarget,
                     COLORREF background, COLORREF selection, COLORREF inactiveSelection, COLORREF hotColour,
                     COLORREF dropColour, const wchar_t* section, const wchar_t* element, bool fillBackground) {
  OVPicture* picture = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (picture == nullptr || GetLoadedSkinService() == nullptr) return false;
  // Resolved ahead of the others because both the skin path and the plain fill use it.
  if (background == kOVDefaultColour) background = GetSkinColor(5, section);
  if (OVSkinElement* skin = GetSkinElement(section, element, false)) {
    if (fillBackground) picture->FillRect(rect.left, rect.top, rect.right, rect.bottom, background, 255, 255);
    int index = GetRowStateImageIndex(selected, focused, hot, dropTarget);
    // An element with too few images draws nothing for that state: with four images a drop target
    // (index 4) shows just the background, if that was filled. The row still counts as painted.
    if (index < skin->GetImageCount()) skin->Draw(picture, rect, index);
    return true;
  }
  if (selection == kOVDefaultColour) selection = GetSkinColor(7, section);
  if (hotColour == kOVDefaultColour) hotColour = GetSkinColor(9, section);
  if (dropColour == kOVDefaultColour) dropColour = GetSkinColor(10, section);
  // Has to come after background and selection are resolved, since it blends the two; otherwise
  // the "no colour" marker itself would be mixed in.
  if (inactiveSelection == kOVDefaultColour) inactiveSelection = InactiveSelectionColour(background, selection);
  COLORREF fill = background;
  // Same priority as GetRowStateImageIndex, so a row's state reads alike with and without a skin
  // element.
  if (dropTarget) {
    fill = dropColour;
  } else if (selected) {
    fill = focused ? selection : inactiveSelection;
  } else if (hot) {
    fill = hotColour;
  } else if (!fillBackground) {
    // A plain row whose background the caller paints itself needs no fill, and that is a success,
    // not a failure.
    return true;
  }
  picture->FillRect(rect.left, rect.top, rect.right, rect.bottom, fill, 255, 255);
  return true;
}

}  // namespace ovui
