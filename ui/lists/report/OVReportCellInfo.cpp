// OVReportCellInfo: the cell record's defaults, its text and image, and the layout,
// drawing and mouse operations every cell of a rich report control goes through.

#include "ui/lists/report/OVReportCellInfo.h"

#include <algorithm>

#include "system/modules/OVBridges.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/layout/OVOwnedRef.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/lists/report/OVReportCellMarkup.h"
#include "ui/lists/report/OVReportCtrlRich.h"

namespace {

// Stands in for the frame size when the record has an image index but neither a strip nor an
// explicit size.
constexpr int kDefaultImageSide = 16;
constexpr int kImageGap = 4;
constexpr int kStateGap = 3;
// The text margins come on top of whatever the state and image boxes reserve, and apply even when
// there are no such boxes.
constexpr int kTextLeftMargin = 5;
constexpr int kTextRightMargin = 3;
constexpr int kEdgeInset = 2;
// Skin colours of search hits: the text and its background.
constexpr int kHitTextColour = 29;
constexpr int kHitBackColour = 33;

// Half-open edges keep neighbouring boxes from sharing a pixel: a box from 10 to 20 holds 10 but
// not 20. An all-zero box therefore holds no point.
bool Contains(const RECT& box, POINT point) {
  return point.x >= box.left && point.x < box.right && point.y >= box.top && point.y < box.bottom;
}

// A picture counts as a strip when it is at least one pixel wide.
OVPicture* UsableStrip(OVPicture* picture) { return picture != nullptr && picture->GetWidth() >= 1 ? picture : nullptr; }

}  // namespace

OVReportCellInfo::OVReportCellInfo(OVReportCtrlRich* owner) : control(owner) {}

// Assigning a fresh record resets whatever has a default in the class, so a new field needs its
// initialiser there to be covered by Reset. The owner is passed on because it has no such default.
void OVReportCellInfo::Reset(int newIndex, int newColumn) {
  OVReportCtrlRich* owner = control;
  *this = OVReportCellInfo(owner);
  index = newIndex;
  column = newColumn;
}

void OVReportCellInfo::GetText(OVString& out) const {
  // The flag decides, not the text, so a cell can be made blank by an empty override.
  if (useTextOverride) {
    out = textOverride;
    return;
  }
  out = control != nullptr ? control->GetItemTextAt(index, column) : OVString();
}

void OVReportCellInfo::Set(OVPicture* strip, int newImageIndex, int newOpacity, int placement, int frames) {
  imageStrip = strip;
  imageIndex = newImageIndex;
  // Only the opacity is brought into range, for example 300 becomes 255. The other values are
  // stored as given: a negative index means no image box, and a frame count below 1 is treated as
  // 1 where it is used.
  opacity = std::clamp(newOpacity, 0, 255);
  imagePlacement = placement;
  frameCount = frames;
}

SIZE OVReportCellInfo::GetImageSize(bool withGap) const {
  SIZE size{0, 0};
  // The explicit size counts only when both sides are set; one alone is ignored and the strip
  // decides.
  if (imageWidth != 0 && imageHeight != 0) {
    size = SIZE{imageWidth, imageHeight};
  } else if (imageStrip != nullptr) {
    // A strip of 64 x 16 with 4 frames gives 16 x 16. The lower bound of 1 keeps a frame count of
    // 0 from dividing by zero.
    size = SIZE{imageStrip->GetWidth() / std::max(1, frameCount), imageStrip->GetHeight()};
  } else if (imageIndex >= 0) {
    size = SIZE{kDefaultImageSide, kDefaultImageSide};
  }
  if (withGap && size.cx > 0) size.cx += kImageGap;
  return size;
}

// Creating the spec changes the record: from then on DrawText and GetTextExtent use it in place of
// the font they are passed. The pointer refers to a member, so it is valid only as long as the
// record.
OVFontSpec* OVReportCellInfo::GetFontSpec(bool create) {
  if (useFontSpec) return &fontSpec;
  if (!create) return nullptr;
  OVFont* font = control != nullptr ? control->GetItemFont() : nullptr;
  if (font == nullptr) font = ovui::GetTextMeasurer()->GetDefaultFont();
  LOGFONTW description{};
  // If no font can be described, the spec keeps its present values and still goes in force.
  if (font != nullptr && font->GetSpec(&description)) fontSpec.Set(description);
  useFontSpec = true;
  return &fontSpec;
}

// Painting, measuring and the mouse tests all take their boxes from here, so a change moves the
// picture and its hit area together. Example for column 0 with item images, a cell from 0 to 200,
// 20 high, and no cell image: the state box spans 0 to 18, the reserve is 18 + 3 = 21, and the
// text runs from 21 + 5 = 26 to 200 - 3 = 197.
void OVReportCellInfo::GetLayout(int dx, int dy, RECT& stateBox, RECT& imageBox, RECT& textBox) const {
  stateBox = imageBox = textBox = RECT{0, 0, 0, 0};
  RECT cell = cellRect;
  ovui::OffsetRectangle(&cell, dx, dy);
  int leftReserve = 0;
  int rightReserve = 0;
  OVPicture* itemImages = control != nullptr ? UsableStrip(control->GetImageList(OVReportCtrlRich::kItemImages)) : nullptr;
  OVPicture* lookPicture = control != nullptr ? control->GetLook().picture : nullptr;

  if (!textOnly) {
    if (column == 0) {
      OVPicture* checks = control != nullptr ? control->GetImageList(OVReportCtrlRich::kCheckImages) : nullptr;
      const int height = cell.bottom - cell.top;
      // Row pictures win over check images, in the same order DrawImages uses; the two must agree
      // or a picture would land in a box sized for another.
      if (itemImages != nullptr || lookPicture != nullptr || statePicture != nullptr) {
        stateBox = RECT{cell.left, cell.top, cell.left + height - 2, cell.bottom};
        const int width = stateBox.right - stateBox.left;
        if (width < height) {
          // The box is made square and centred: in a row 20 high it is 18 wide, so it starts 1
          // below the top and ends 1 above the bottom.
          stateBox.top = cell.top + (height - width) / 2;
          stateBox.bottom = stateBox.top + width;
        }
      } else if (checks != nullptr) {
        const int side = checks->GetHeight();
        // A check image keeps its own height as its side: 13 in a row of 20 starts (20 - 13) / 2 =
        // 3 below the top.
        const int top = cell.top + (height - side) / 2;
        stateBox = RECT{cell.left + kEdgeInset, top, cell.left + kEdgeInset + side, top + side};
      }
      if (!ovui::IsRectEmptyOrInverted(stateBox)) leftReserve = (stateBox.right - stateBox.left) + kStateGap;
    }
    if (imageIndex >= 0 && (imageStrip != nullptr || lookPicture != nullptr || itemImages != nullptr)) {
      const SIZE size = GetImageSize(false);
      const int cellWidth = cell.right - cell.left;
      // A narrow cell cuts the box's width, never below 0; the height stays that of the image.
      const int width = std::min<int>(size.cx, std::max(0, cellWidth));
      const int top = cell.top + (cell.bottom - cell.top - size.cy) / 2;
      switch (imagePlacement) {
        case kPlaceLeft:
          imageBox = RECT{cell.left + kEdgeInset, top, cell.left + kEdgeInset + width, top + size.cy};
          // An image 16 wide moves the start of the text by 16 + 4 = 20.
          leftReserve += width + kImageGap;
          break;
        case kPlaceCentre: {
          // A centred image reserves nothing, so the text box still spans the cell beneath it. The
          // + 1 rounds an odd remainder to the right: 101 - 16 = 85 gives 43.
          const int left = cell.left + (cellWidth - width + 1) / 2;
          imageBox = RECT{left, top, left + width, top + size.cy};
          break;
        }
        case kPlaceRight:
          imageBox = RECT{cell.right - kEdgeInset - width, top, cell.right - kEdgeInset, top + size.cy};
          rightReserve = width + kImageGap;
          break;
        default:
          break;
      }
    }
  }
  // The state and image boxes are already set here, so a cell without text still shows its
  // pictures.
  if (noText) return;
  textBox = RECT{cell.left + leftReserve + kTextLeftMargin, cell.top, cell.right - rightReserve - kTextRightMargin,
                 cell.bottom};
  // When reserves and margins use up the cell, the text box becomes all zero, which DrawText and
  // GetTextExtent take as no text box.
  if (textBox.left >= textBox.right) textBox = RECT{0, 0, 0, 0};
}

bool OVReportCellInfo::DrawImages(OVCanvas* canvas, const RECT& stateBox, const RECT& imageBox, int rowImageIndex) {
  OVPicture* target = canvas != nullptr ? canvas->GetPicture() : nullptr;
  // The result is true on every path, also when nothing could be drawn, so it does not tell
  // whether a picture appeared.
  if (target == nullptr || control == nullptr) return true;
  OVPicture* itemImages = UsableStrip(control->GetImageList(OVReportCtrlRich::kItemImages));
  OVPicture* lookPicture = control->GetLook().picture;

  if (!ovui::IsRectEmptyOrInverted(stateBox)) {
    OVPicture* rowImages = lookPicture != nullptr ? lookPicture : itemImages;
    OVPicture* checks = control->GetImageList(OVReportCtrlRich::kCheckImages);
    if (statePicture != nullptr) {
      statePicture->DrawTo(target, &stateBox, 0);
    } else if (rowImages != nullptr) {
      // A negative row index leaves the state box blank, though its space stays reserved; the
      // check image is not used instead.
      if (rowImageIndex >= 0) rowImages->DrawFrame(target, &stateBox, rowImageIndex, 0, 0);
    } else if (checks != nullptr) {
      OVListItem* item = control->GetItemAt(index);
      const int state = item != nullptr ? item->GetCheckBits() : 0;
      // Values above 2 share frame 2, so 3 shows the same image as 2.
      checks->DrawFrame(target, &stateBox, std::min(state, 2), 0, 0);
    }
  }

  if (!ovui::IsRectEmptyOrInverted(imageBox) && imageIndex >= 0) {
    OVPicture* strip = imageStrip != nullptr ? imageStrip : (lookPicture != nullptr ? lookPicture : itemImages);
    if (strip == nullptr) return true;
    // The frame goes through a picture of the box's size, which carries the opacity.
    const int width = imageBox.right - imageBox.left;
    const int height = imageBox.bottom - imageBox.top;
    OVOwnedRef<OVPicture> frame;
    frame.Set(ovui::CreateImage(), true);
    if (frame.Get() == nullptr || !frame.Get()->Create(width, height, nullptr, 0)) return true;
    const RECT whole{0, 0, width, height};
    // Only the record's own strip is divided by frameCount; for the look's picture and the item
    // images DrawFrame finds the frame from the index.
    if (strip == imageStrip) {
      // The record's strip: frames side by side, frameCount of them.
      const int frameWidth = strip->GetWidth() / std::max(1, frameCount);
      // With a strip 64 wide and 4 frames, index 2 copies the columns from 32 up to 48.
      const RECT source{imageIndex * frameWidth, 0, (imageIndex + 1) * frameWidth, strip->GetHeight()};
      strip->CopyRectTo(frame.Get(), &whole, &source);
    } else {
      strip->DrawFrame(frame.Get(), &whole, imageIndex, 0, 0);
    }
    frame.Get()->SetOpacity(opacity);
    frame.Get()->DrawTo(target, &imageBox, 0);
  }
  return true;
}

bool OVReportCellInfo::DrawText(OVCanvas* canvas, RECT& box, OVFont* font, COLORREF colour) {
  if (ovui::IsRectEmptyOrInverted(box)) return false;
  OVPicture* picture = canvas != nullptr ? canvas->GetPicture() : nullptr;
  OVString text;
  GetText(text);
  // Localising comes before the search for hits, so the terms are matched against the words the
  // user sees.
  if (control != nullptr && control->GetLook().translateCellTexts && !text.IsEmpty()) {
    LocalizeStringInContext(text, static_cast<int>(reinterpret_cast<INT_PTR>(control->GetHwnd())));
  }
  // This test precedes the one for the picture, so an empty text counts as done and clears box
  // even without a canvas.
  if (text.IsEmpty()) {
    box = RECT{0, 0, 0, 0};
    return true;
  }
  if (picture == nullptr) return false;

  // Declared outside the block because font may point at it until the drawing below is finished.
  OVOwnedRef<OVFont> made;
  if (useFontSpec) {
    LOGFONTW description;
    fontSpec.ToLogFont(description);
    made.Set(ovui::GetTextMeasurer()->CreateFontFromLogFont(&description), true);
    if (made.Get() != nullptr) font = made.Get();
  }
  int flags = textFlags | kDrawTextFlag;

  const OVStringArray* terms = control != nullptr ? control->GetSearchTerms() : nullptr;
  if (terms != nullptr && ovlists::MarkSearchHits(text, *terms, GetSkinColor(kHitTextColour, nullptr),
                                                  GetSkinColor(kHitBackColour, nullptr)) > 0) {
    // The image module draws plain text: the hits are drawn here, run by run.
    flags |= kMarkupTextFlag;
    return ovlists::DrawMarkedUpText(picture, text, &box, colour, font, flags);
  }
  return picture->DrawText(text.GetText(), &box, colour, font, flags, -1, 255);
}

RECT OVReportCellInfo::GetTextExtent(RECT& rect, OVFont* font, bool* cut) {
  if (cut != nullptr) *cut = false;
  RECT stateBox;
  RECT imageBox;
  GetLayout(0, 0, stateBox, imageBox, rect);
  if (ovui::IsRectEmptyOrInverted(rect)) return RECT{0, 0, 0, 0};
  OVString text;
  GetText(text);
  // An empty text gives an extent without area at the box's corner, so the mouse is never over it,
  // and cut stays false.
  if (text.IsEmpty()) return RECT{rect.left, rect.top, rect.left, rect.top};
  OVOwnedRef<OVFont> made;
  if (useFontSpec) {
    LOGFONTW description;
    fontSpec.ToLogFont(description);
    made.Set(ovui::GetTextMeasurer()->CreateFontFromLogFont(&description), true);
    if (made.Get() != nullptr) font = made.Get();
  }
  const SIZE size = ovui::GetTextMeasurer()->MeasureText(nullptr, text.GetText(), font, kOVTextSingleLine,
                                                         kOVNoWidthLimit);
  const int boxWidth = rect.right - rect.left;
  const int boxHeight = rect.bottom - rect.top;
  // A text exactly as wide as the box already counts as cut off.
  if (cut != nullptr) *cut = size.cx >= boxWidth;
  // A text 14 high in a box of 20 starts (20 - 14 + 1) / 2 = 3 below the top; one taller than the
  // box starts at its top.
  const int top = rect.top + std::max(0, (boxHeight - static_cast<int>(size.cy) + 1) / 2);
  return RECT{rect.left, top, rect.left + std::min<int>(size.cx, boxWidth), top + size.cy};
}

bool OVReportCellInfo::IsMouseOverImages(bool imageBox, bool stateBox) const {
  if (!hot) return false;
  RECT state;
  RECT image;
  RECT text;
  GetLayout(0, 0, state, image, text);
  return (imageBox && Contains(image, mouse)) || (stateBox && Contains(state, mouse));
}

bool OVReportCellInfo::IsMouseOverText() {
  if (!hot) return false;
  // The extent is measured with no font passed in, so the spec must be in force first. It remains
  // in force for later drawing with this record.
  GetFontSpec(true);
  RECT box;
  const RECT extent = GetTextExtent(box, nullptr, nullptr);
  return Contains(extent, mouse);
}

// Not tied to hot: outside the cell the offsets may be negative or exceed its size.
POINT OVReportCellInfo::GetMouseOffset() const { return POINT{mouse.x - cellRect.left, mouse.y - cellRect.top}; }

int OVReportCellInfo::GetValueAtMouse(int step, int min, int max, int margin, int outside, int notHot) const {
  if (!hot) return notHot;
  const int x = mouse.x - cellRect.left - margin;
  if (x < 0) return outside;
  int value = 0;
  if (step > 0) {
    value = min + x / step;
  } else {
    const int span = (cellRect.right - cellRect.left) - 2 * margin;
    if (span <= 0) return outside;
    // With a cell 104 wide, margin 2 and a range of 0 to 5, the span is 100, and x = 50 gives 2.5,
    // cut to 2.
    value = min + static_cast<int>(static_cast<double>(x) / span * (max - min));
  }
  return value < min || value > max ? outside : value;
}
