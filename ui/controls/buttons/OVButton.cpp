// The skinned push button: picture, caption, hit mask, size, sections.

#include "ui/controls/buttons/OVButton.h"

#include <algorithm>
#include <cstring>

#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/skin/OVSkin.h"

namespace {

// The alpha of the element's picture while a state the skin lacks shows another image.
constexpr int kMissingStateAlpha = 100;

// The result points into name's own text when it is set, so use it before name changes or goes
// away.
const wchar_t* OrDefault(const OVString& name, const wchar_t* fallback) {
  return name.IsEmpty() ? fallback : name.GetText();
}

}  // namespace

OVButton::~OVButton() = default;

const char* OVButton::GetClassName() const { return "OVButton"; }

bool OVButton::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVButton") == 0) || OVButtonBase::IsKindOf(className);
}

OVString OVButton::GetWin32ClassName() { return OVString(L"Orvane Button Class"); }

OVSkinElement* OVButton::GetSkinElement(bool onlyWhenSet) {
  // This early null lets GetPreferredSize leave the skin picture out for a button with no section
  // names; painting and hit testing pass false and get the default Frame/Button element instead.
  if (onlyWhenSet && frameSection_.IsEmpty() && skinSection_.IsEmpty()) return nullptr;
  return ovui::GetSkinElement(OrDefault(frameSection_, L"Frame"), OrDefault(skinSection_, L"Button"), false);
}

OVString OVButton::CaptionSection() const {
  return OVString(OrDefault(frameSection_, L"Frame")) + L"::" + OrDefault(skinSection_, L"Button");
}

SIZE OVButton::GetPreferredSize(const OVSizeQuery&) {
  // Each step below can only enlarge this. With the default size and a caption measuring 90 x 15,
  // the width becomes max(75, 110) = 110 and the height stays max(23, 23) = 23.
  SIZE size = useDefaultSize_ ? SIZE{75, 23} : SIZE{0, 0};
  if (OVSkinElement* element = GetSkinElement(true)) {
    SIZE natural{0, 0};
    if (element->GetSize(&natural)) {
      size.cx = std::max(size.cx, natural.cx);
      size.cy = std::max(size.cy, natural.cy);
    }
  }
  OVString caption = GetText();
  // A button with a section set and no caption skips this step, so the 20 and 8 units of margin
  // cannot enlarge a picture smaller than them.
  if (useDefaultSize_ || !caption.IsEmpty()) {
    OVOwnedRef<OVFont> font;
    GetFont(font);
    // Measures the same text that DrawButtonText paints, with each doubled ampersand counted as
    // one.
    SIZE text = ovui::MeasureLayoutText(ovui::LiteralCaption(caption), font.Get(), kOVTextSingleLine,
                                        kOVNoWidthLimit);
    size.cx = std::max<LONG>(size.cx, text.cx + 20);
    size.cy = std::max<LONG>(size.cy, text.cy + 8);
  }
  return size;
}

bool OVButton::HitTest(int x, int y, bool visibleAndEnabledOnly) {
  if (!OVButtonBase::HitTest(x, y, visibleAndEnabledOnly)) return false;
  OVSkinElement* element = GetSkinElement(false);
  // The mask is image 4, so it exists only from five images up; with fewer, the base class's
  // answer stands.
  if (element == nullptr || element->GetImageCount() < 5) return true;
  RECT client = GetClientRect();
  OVOwnedRef<OVPicture> mask;
  mask.Set(ovui::CreateImage(), true);
  // If no mask picture can be made, the whole base area still hits, so the button stays usable.
  if (mask.Get() == nullptr || !mask.Get()->Create(client.right, client.bottom, nullptr, 0)) return true;
  // Drawn over the full client area, so x and y can address the mask's pixels directly.
  element->Draw(mask.Get(), mask.Get()->GetBounds(), 4);
  // Alpha is the top byte: 0x64 (100) hits, 0x63 (99) does not.
  return (mask.Get()->GetPixel(x, y) >> 24) >= 100;
}

void OVButton::OnAutoRepeat() { FireEvent(kEventAutoRepeat, false, 0); }

bool OVButton::OnDraw(OVCanvas* canvas, const RECT& rect, int, int) {
  OVPicture* picture = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (picture == nullptr) return true;
  int state = GetVisualState();
  int index = state >= kStateHot && state <= kStateDisabled ? state : kStateNormal;
  OVSkinElement* element = GetSkinElement(false);
  if (element != nullptr && element->IsValid()) {
    // The element's picture is shared: its alpha, lowered for this paint, is set back.
    OVPicture* strip = element->GetPicture();
    // Read before the fallback below may lower it. The 255 is only a filler for a missing strip,
    // which is never written to.
    const int alpha = strip != nullptr ? strip->GetOpacity() : 255;
    int count = element->GetImageCount();
    // With two images, a pressed button (state 2) draws image 1 faded; with three, a disabled one
    // (state 3) draws image 0 faded. The max keeps the index from going negative when the count is
    // 0.
    if (index >= count) {
      // The skin lacks this state: the normal image (disabled) or the last one, faded.
      index = index == kStateDisabled ? 0 : std::max(count - 1, 0);
      if (strip != nullptr) strip->SetOpacity(kMissingStateAlpha);
    }
    RECT target = rect;
    SIZE natural{0, 0};
    // A 16-wide image in a 40-wide rect starts 12 in from the left. An image larger than rect gets
    // a negative offset and overhangs on both sides.
    if (!stretch_ && element->GetSize(&natural)) {
      target.left = rect.left + (rect.right - rect.left - natural.cx) / 2;
      target.top = rect.top + (rect.bottom - rect.top - natural.cy) / 2;
      target.right = target.left + natural.cx;
      target.bottom = target.top + natural.cy;
    }
    element->Draw(picture, target, index);
    if (strip != nullptr) strip->SetOpacity(alpha);
  }
  RECT caption = rect;
  // index may have been replaced by the fallback above: with two images a press draws image 1, and
  // the caption stays in place.
  if (index == kStatePressed) ::OffsetRect(&caption, 1, 1);
  // These insets take 9 from the width and 3 from the height, within the 20 and 8 that
  // GetPreferredSize adds around the text. A 75 x 23 button leaves 66 x 20 for the caption.
  caption.left += 4;
  caption.top += 1;
  caption.right -= 5;
  caption.bottom -= 2;
  DrawButtonText(canvas, caption, GetText(), CaptionSection().GetText(), true);
  return true;
}

void OVButton::SetSkinSection(const OVString& name) {
  if (skinSection_.CompareNoCase(name.GetText()) == 0) return;
  // Storing the default name as empty makes it equal to no name at all for GetSkinElement(true)
  // and SectionsChanged.
  skinSection_ = name.CompareNoCase(L"Button") == 0 ? OVString() : name;
  SectionsChanged();
}

void OVButton::SetFrameSection(const OVString& name) {
  if (frameSection_.CompareNoCase(name.GetText()) == 0) return;
  frameSection_ = name.CompareNoCase(L"Frame") == 0 ? OVString() : name;
  SectionsChanged();
}

void OVButton::SectionsChanged() {
  // Nothing turns the flag back on: once a name has been set, clearing both names leaves the size
  // to the caption alone.
  if (!frameSection_.IsEmpty() || !skinSection_.IsEmpty()) useDefaultSize_ = false;
  Invalidate(false, nullptr, false);
}

void OVButton::SetStretch(bool stretch) {
  if (stretch_ == stretch) return;
  stretch_ = stretch;
  Invalidate(false, nullptr, false);
}

void OVButton::PlaceBySkin(const RECT& rect) {
  OVSkinElement* element = GetSkinElement(false);
  SIZE natural{0, 0};
  if (element == nullptr || !element->GetSize(&natural)) return;
  // Only the left and top of the placement are used; the width and height come from the natural
  // size.
  const RECT placed = element->GetPlacement(rect);
  SetWindowPos(RECT{placed.left, placed.top, placed.left + natural.cx, placed.top + natural.cy}, 0, OVWndRef());
}
