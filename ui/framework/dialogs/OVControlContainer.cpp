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

// Builds a message band: an optional image at the left, an optional heading on top and a caption
// in the space that remains. SetText splits a leading bold part off into the heading, which is
// created on first need and then kept. GetPreferredSize and OnLayout work from the same parts and
// gaps, so a change of spacing in one needs the matching change in the other. PlaceInDialog
// measures the band, widens it over the dialog's margins and takes its space from the layout; the
// free functions at the end create, add and place a band.
constexpr int kGap = OVLayoutWnd::kGapUnit;
// The caption's own options: label option 0x4 and exactly text flag 0x4.
constexpr DWORD kCaptionOption = 0x4;
constexpr DWORD kCaptionTextFlags = 0x4;
// The default link and hover colours of a static text.
constexpr COLORREF kDefaultColour = static_cast<COLORREF>(-1);

// The heading stands this far above the rest of the caption.
constexpr int kHeadingGap = 2;

// Splits a text that begins with "<b>" ... "</b>" into the bold part and the rest (one
// line break right after the bold part dropped); false for any other text.
bool SplitBoldLead(const OVString& text, OVString& bold, OVString& rest) {
  static constexpr wchar_t kOpen[] = L"<b>";
  static constexpr wchar_t kClose[] = L"</b>";
  constexpr int kOpenLength = 3;
  constexpr int kCloseLength = 4;
  if (!text.BeginsWith(kOpen)) return false;
  const int close = text.Find(kClose, kOpenLength);
  if (close < 0) return false;
  // For "<b>Hi</b>\r\nthere" close is 5, so bold is the 2 characters from 3, "Hi", and rest starts
  // at 9 with the line break, which is dropped to leave "there".
  bold = text.Mid(kOpenLength, close - kOpenLength);
  rest = text.MidToEnd(close + kCloseLength);
  // The two-character break is tested first and only one break goes, so a blank line after the
  // bold part still leaves a break in rest.
  if (rest.BeginsWith(L"\r\n")) {
    rest = rest.MidToEnd(2);
  } else if (rest.BeginsWith(L"\n")) {
    rest = rest.MidToEnd(1);
  }
  return true;
}

}  // namespace

void OVControlContainer::StyleCaption(const OVWndRef& label) {
  OVControlWnd* control = ovui::ControlOf(label);
  if (control == nullptr) return;
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  // Either maker may be null; that part of the styling is then left out.
  if (makers.setStaticColors != nullptr) {
    makers.setStaticColors(control, GetSkinColor(84, nullptr), kDefaultColour, kDefaultColour);
  }
  if (makers.modifyStatic != nullptr) makers.modifyStatic(control, 0xFFFFFFFF, kCaptionTextFlags, 0, kCaptionOption);
}

bool OVControlContainer::Create(const OVWndRef& parent, const OVString& caption, const OVString& imageName) {
  // The children first: the container is created inside its parent last.
  if (!imageName.IsEmpty()) image_ = CreateImageByName(imageName);
  caption_ = CreateLabel(caption);
  StyleCaption(caption_);
  return OVControlWnd::Create(parent);
}

void OVControlContainer::SetText(const wchar_t* text) {
  const OVString whole(text != nullptr ? text : L"");
  OVString bold;
  OVString rest;
  const bool marked = SplitBoldLead(whole, bold, rest);
  if (marked && !heading_.IsSet()) {
    heading_ = CreateCaptionLabel(OVString(), false);
    StyleCaption(heading_);
  }
  // Keeps the text with its tags, so that GetText can answer it as it was set although two labels
  // show it.
  markedText_ = marked ? whole : OVString();
  // For an unmarked text bold is still empty here, which clears a heading left from an earlier
  // text.
  if (OVWnd* heading = heading_.OVWndRef::Get()) heading->SetText(bold.GetText());
  if (OVWnd* caption = caption_.OVWndRef::Get()) caption->SetText(marked ? rest.GetText() : whole.GetText());
  if (IsWindow()) Relayout(false);
}

OVString OVControlContainer::GetText() {
  if (HasHeading()) return markedText_;
  OVWnd* caption = caption_.OVWndRef::Get();
  return caption != nullptr ? caption->GetText() : OVString();
}

SIZE OVControlContainer::GetPreferredSize(const OVSizeQuery& query) {
  SIZE size{-1, kImageSize};
  // A width of zero or less means the text is measured without a limit.
  int available = query.width > 0 ? query.width : kOVNoWidthLimit;
  if (image_.IsWindow()) available -= kImageSize + kGap;
  int textHeight = 0;
  if (OVWnd* caption = caption_.OVWndRef::Get()) textHeight = caption->GetPreferredSize(OVSizeQuery{available, -1, 0}).cy;
  OVWnd* heading = heading_.OVWndRef::Get();
  if (HasHeading() && heading != nullptr) {
    // Heading and caption stack: heights of 16 and 30 give 30 + 16 + 2 = 48.
    textHeight += heading->GetPreferredSize(OVSizeQuery{available, -1, 0}).cy + kHeadingGap;
  }
  // The image's height is the minimum, even when no image is shown.
  if (textHeight > size.cy) size.cy = textHeight;
  // Matches the gap OnLayout takes off at the top and bottom.
  size.cy += 2 * kGap;
  return size;
}

bool OVControlContainer::PlaceInDialog(OVRect* layout, int height, bool alignWithCaption) {
  OVWnd* parent = GetParent().Get();
  // The kind check must come before the cast below, which is itself unchecked.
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
  // Takes back the widening, so that controls placed after the band keep the dialog's side
  // margins.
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
  // The background goes first, since the base class draws after it.
  if (canvas != nullptr) canvas->FillRect(rect, GetSkinColor(83, nullptr));
  return OVControlWnd::OnDraw(canvas, rect, cursorX, cursorY);
}

void OVControlContainer::OnLayout(OVRect* layout) {
  OVControlWnd::OnLayout(layout);
  layout->DeflateAll(kGap);
  if (image_.IsWindow()) {
    PlaceChild(image_, layout->PlaceLeft(kImageSize, -1, layout->GetGap(), false, true, true), true);
  }
  if (HasHeading()) {
    PlaceChildTop(heading_, layout, kHeadingGap, 0);
  } else if (heading_.IsSet()) {
    // The heading window outlives its text; an empty rectangle keeps it from taking room above the
    // caption.
    PlaceChild(heading_, RECT{0, 0, 0, 0}, true);
  }
  // Must stay last: the caption fills whatever the image and heading have left.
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
  // Answers false for a null layout or a parent of another kind; the band is by then already a
  // child of the parent, only not placed.
  return container->PlaceInDialog(layout, -1, alignWithCaption);
}
