// The skinned check box: box and caption, the painted hit area, toggling.

#include "ui/controls/buttons/OVCheckbox.h"

#include <algorithm>
#include <cstring>

#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/skin/OVSkin.h"

// Measures, paints, hit-tests and toggles a skinned check box. OnDraw records the painted
// rectangle in its last step and HitTest reads it, so the control takes no hits before its first
// full paint. GetPreferredSize and OnDraw each work out the box size and the 4 px gap for
// themselves, so a change to one has to be made in the other.
OVCheckbox::~OVCheckbox() = default;

const char* OVCheckbox::GetClassName() const { return "OVCheckbox"; }

bool OVCheckbox::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVCheckbox") == 0) || OVButtonBase::IsKindOf(className);
}

OVString OVCheckbox::GetWin32ClassName() { return OVString(L"Orvane Checkbox Class"); }

SIZE OVCheckbox::GetPreferredSize(const OVSizeQuery& query) {
  SIZE box{16, 16};
  if (OVSkinElement* element = ovui::GetSkinElement(L"Frame", L"CheckBox", false)) {
    SIZE natural{0, 0};
    if (element->GetSize(&natural)) box = natural;
  }
  OVOwnedRef<OVFont> font;
  GetFont(font);
  int limit = query.width > 0 ? query.width : kOVNoWidthLimit;
  // The caption gets what the box and gap leave of the offered width, at least 1: an offer of 100
  // with a 16 px box leaves 80.
  SIZE caption = ovui::MeasureLayoutText(ovui::LiteralCaption(GetText()), font.Get(), 0,
                                         std::max<int>(limit - (box.cx + 4), 1));
  // A 50 x 15 caption beside a 16 x 16 box gives 70 x 20.
  return SIZE{caption.cx + box.cx + 4, std::max(caption.cy, box.cy) + 4};
}

bool OVCheckbox::HitTest(int x, int y, bool visibleAndEnabledOnly) {
  if (!OVButtonBase::HitTest(x, y, visibleAndEnabledOnly)) return false;
  // The right and bottom edges are outside, so the initial all-zero rectangle contains no point.
  return x >= hitRect_.left && x < hitRect_.right && y >= hitRect_.top && y < hitRect_.bottom;
}

void OVCheckbox::OnClicked() {
  // The state changes before the base notifies, so a click handler calling GetCheck reads the new
  // state.
  SetCheck(checkState_ == kChecked ? kUnchecked : kChecked);
  OVButtonBase::OnClicked();
}

void OVCheckbox::SetCheck(int state) {
  if (state == checkState_) return;
  checkState_ = state;
  Invalidate(false, nullptr, false);
}

bool OVCheckbox::OnDraw(OVCanvas* canvas, const RECT& rect, int, int) {
  OVPicture* picture = canvas != nullptr ? canvas->GetPicture() : nullptr;
  OVSkinElement* element = ovui::GetSkinElement(L"Frame", L"CheckBox", false);
  // Leaving here keeps hitRect_ from the previous paint.
  if (picture == nullptr || element == nullptr) return true;
  SIZE natural{0, 0};
  element->GetSize(&natural);
  int boxSize = natural.cx;
  RECT captionArea{rect.left + boxSize + 4, rect.top, rect.right, rect.bottom};
  OVOwnedRef<OVFont> font;
  GetFont(font);
  OVString caption = ovui::LiteralCaption(GetText());
  SIZE measured = ovui::MeasureLayoutText(caption, font.Get(), 0,
                                          std::max<LONG>(captionArea.right - captionArea.left, 1));
  // With room to spare below the caption the box sits 2 px under the top, level with the first
  // text line; otherwise it is centred: a 13 px box in a 15 px high rectangle starts 1 px down.
  int boxTop = captionArea.bottom - captionArea.top > measured.cy ? captionArea.top + 2
                                                                   : rect.top + (rect.bottom - rect.top - boxSize) / 2;
  RECT box{rect.left, boxTop, rect.left + boxSize, boxTop + boxSize};
  int state = GetVisualState();
  // Images lie in unchecked/checked pairs, one pair per visual state: state value 2 uses images 4
  // and 5. A state outside hot to disabled takes the normal pair.
  int index = 2 * (state >= kStateHot && state <= kStateDisabled ? state : kStateNormal);
  if (checkState_ == kIndeterminate) {
    DrawElementImage(picture, element, box, index, 255);
    DrawElementImage(picture, element, box, index + 1, 128);
  } else {
    DrawElementImage(picture, element, box, index + (checkState_ != kUnchecked ? 1 : 0), 255);
  }
  DrawButtonText(canvas, captionArea, GetText(), L"Frame::Checkbox", false);
  hitRect_ = rect;
  return true;
}
