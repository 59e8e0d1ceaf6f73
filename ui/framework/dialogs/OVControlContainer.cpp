// OVControlContainer: the message band's children, size, placement in a dialog and
// painting.

#include "ui/framework/dialogs/OVControlContainer.h"

#include "system/modules/OVBridges.h"
#include "ui/framework/composite/OVCompositeWnd.h"
#include "ui/framework/composite/OVControlMakers.h"
#include "ui/framework/drawing/OVOffscreenImage.h"
#include "ui/framework/layout/OVLayoutWnd.h"
#include "ui/framework/layout/OVRect.h"

namespace {

constexpr int kGap = OVLayoutWnd::kGapUnit;
// The caption's own options: label option 0x4 and exactly text flag 0x4.
constexpr DWORD kCaptionOption = 0x4;
constexpr DWORD kCaptionTextFlags = 0x4;
// The default link and hover colours of a static text.
constexpr COLORREF kDefaultColour = static_cast<COLORREF>(-1);

OVControlWnd* Control(const OVWndRef& reference) { return static_cast<OVControlWnd*>(reference.Get()); }

}  // namespace

bool OVControlContainer::Create(const OVWndRef& parent, const OVString& caption, const OVString& imageName) {
  // The children first: the container is created inside its parent last.
  if (!imageName.IsEmpty()) image_ = CreateImageByName(imageName);
  caption_ = CreateLabel(caption);
  if (OVControlWnd* label = Control(caption_)) {
    const ovui::OVControlMakers& makers = ovui::GetControlMakers();
    if (makers.setStaticColors != nullptr) {
      makers.setStaticColors(label, GetSkinColor(84, nullptr), kDefaultColour, kDefaultColour);
    }
    if (makers.modifyStatic != nullptr) {
      makers.modifyStatic(label, 0xFFFFFFFF, kCaptionTextFlags, 0, kCaptionOption);
    }
  }
  return OVControlWnd::Create(parent);
}

void OVControlContainer::SetText(const wchar_t* text) {
  if (OVWnd* caption = caption_.OVWndRef::Get()) caption->SetText(text);
}

OVString OVControlContainer::GetText() {
  OVWnd* caption = caption_.OVWndRef::Get();
  return caption != nullptr ? caption->GetText() : OVString();
}

SIZE OVControlContainer::GetPreferredSize(const OVSizeQuery& query) {
  SIZE size{-1, kImageSize};
  int available = query.width > 0 ? query.width : kOVNoWidthLimit;
  if (image_.IsWindow()) available -= kImageSize + kGap;
  if (OVWnd* caption = caption_.OVWndRef::Get()) {
    SIZE text = caption->GetPreferredSize(OVSizeQuery{available, -1, 0});
    if (text.cy > size.cy) size.cy = text.cy;
  }
  size.cy += 2 * kGap;
  return size;
}

bool OVControlContainer::PlaceInDialog(OVRect* layout, int height, bool alignWithCaption) {
  OVWnd* parent = GetParent().Get();
  if (parent == nullptr || layout == nullptr || !parent->IsKindOf("OVControlsWnd")) return false;
  auto* dialog = static_cast<OVLayoutWnd*>(parent);
  if (height == -1) {
    height = GetPreferredSize(OVSizeQuery{layout->ScaledWidth(1.0, true), -1, OVSizeQuery::kWantHeight}).cy;
  }
  // Over the dialog's margins: one gap unit above and at each side.
  layout->CutTop(-kGap);
  layout->DeflateHorizontal(-kGap);
  RECT band = layout->PlaceTop(height, -1, layout->GetGap(), false, true, true);
  dialog->PlaceChild(OVWndRef(this), band, true);
  layout->DeflateHorizontal(kGap);
  if (alignWithCaption) {
    if (OVWnd* caption = caption_.OVWndRef::Get()) {
      RECT remaining = layout->GetRect(true);
      layout->CutLeft(caption->GetRectInParent().left - remaining.left);
    }
  }
  return true;
}

bool OVControlContainer::OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) {
  if (canvas != nullptr) canvas->FillRect(rect, GetSkinColor(83, nullptr));
  return OVControlWnd::OnDraw(canvas, rect, cursorX, cursorY);
}

void OVControlContainer::OnLayout(OVRect* layout) {
  OVControlWnd::OnLayout(layout);
  layout->DeflateAll(kGap);
  if (image_.IsWindow()) {
    PlaceChild(image_, layout->PlaceLeft(kImageSize, -1, layout->GetGap(), false, true, true), true);
  }
  PlaceChildFill(caption_, layout);
}

OVWndRefT<OVControlContainer> CreateControlContainer(OVCompositeWnd* parent, const OVString& caption,
                                                     const OVString& imageName) {
  if (parent == nullptr) return OVWndRefT<OVControlContainer>();
  auto* container = new OVControlContainer();
  container->Create(OVWndRef(parent), caption, imageName);
  OVWndRefT<OVControlContainer> reference(container);
  parent->AddChild(reference, true);
  return reference;
}

bool CreateAndPlaceControlContainer(OVCompositeWnd* parent, const OVString& caption, const OVString& imageName,
                                    OVRect* layout, bool alignWithCaption) {
  OVWndRefT<OVControlContainer> container = CreateControlContainer(parent, caption, imageName);
  if (!container.IsSet()) return false;
  return container->PlaceInDialog(layout, -1, alignWithCaption);
}
