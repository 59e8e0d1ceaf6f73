// OVListItem: the row painter: the cells of a row, its background, expand button, check
// box, image and text, and the band and picture items' looks.

#include <algorithm>

#include "system/modules/OVBridges.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/fonts/OVFontSpec.h"
#include "ui/framework/frames/OVControlFrames.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/skin/OVSkin.h"
#include "ui/lists/model/OVListItem.h"
#include "ui/lists/model/OVListModel.h"
#include "ui/lists/view/OVColor.h"
#include "ui/lists/view/OVListView.h"

namespace {

// Turns an item's rectangle, as the view reports it, into cells and paints them. Paint drives the
// work: GetLayoutRects carves the row from the outside in, then background, button, check box,
// image and text are drawn into the resulting rectangles. An empty rectangle means that the cell
// is skipped, so layout alone decides what a row shows. Most steps are virtual, and the band and
// picture items replace just the background or text step.
constexpr int kBox = 16;        // expand buttons, check boxes and images are 16 x 16
constexpr int kPlusBox = 9;     // the drawn expand button
constexpr int kDimWeight = 152;  // 76/128 of the way


// A 16 x 16 box at left, vertically centred in band (or at its top).
RECT BoxAt(int left, const RECT& band, bool centred) {
  // A band from 100 to 124 puts the box at 100 + (24 - 16) / 2 = 104. In a band lower than 16 the
  // box sticks out, as the height isn't trimmed.
  const int top = centred ? band.top + (band.bottom - band.top - kBox) / 2 : band.top;
  return RECT{left, top, left + kBox, top + kBox};
}

// The expand button into box: the skin's "Tree"/"ExpandButton" at its own size (at most
// 16 x 16), image 1 when expanded; else a plus (collapsed) or minus in a 9 x 9 box.
void DrawExpandButton(OVCanvas* canvas, const RECT& box, bool expanded) {
  OVPicture* picture = canvas->GetPicture();
  if (picture == nullptr) return;
  if (OVSkinElement* element = ovui::GetSkinElement(L"Tree", L"ExpandButton", false)) {
    SIZE size{kBox, kBox};
    element->GetSize(&size);
    // A larger element is cut to the box and a smaller one centred in it: 10 x 12 is drawn 3 from
    // the left and 2 from the top.
    size.cx = std::min<LONG>(size.cx, kBox);
    size.cy = std::min<LONG>(size.cy, kBox);
    const int left = box.left + (box.right - box.left - size.cx) / 2;
    const int top = box.top + (box.bottom - box.top - size.cy) / 2;
    element->Draw(picture, RECT{left, top, left + size.cx, top + size.cy}, expanded ? 1 : 0);
    return;
  }
  const COLORREF colour = GetSkinColor(26, nullptr);
  const int left = box.left + (box.right - box.left - kPlusBox) / 2;
  const int top = box.top + (box.bottom - box.top - kPlusBox) / 2;
  canvas->Draw3DRect(RECT{left, top, left + kPlusBox, top + kPlusBox}, colour, colour);
  // The middle of nine pixels is offset 4. Both strokes keep 2 away from the frame; the horizontal
  // one is common to plus and minus, and the vertical one makes the plus.
  const int middle = kPlusBox / 2;
  canvas->DrawLine(left + 2, top + middle, left + kPlusBox - 2, top + middle, colour);
  if (!expanded) canvas->DrawLine(left + middle, top + 2, left + middle, top + kPlusBox - 2, colour);
}

}  // namespace

bool OVListItem::HasVisibleRect() const {
  // Hidden and excluded items fail even if an earlier layout left them a rectangle, so the flags
  // are tested along with rect_.
  return (flags_ & (kOVItemExcluded | kOVItemHidden)) == 0 && !ovui::IsRectEmptyOrInverted(rect_);
}

bool OVListItem::HitTest(int x, int y) {
  OVListView* view = OVListView::FromModel(owner_);
  if (view == nullptr) return false;
  const RECT shown = view->GetItemRect(this, true);
  // Right and bottom edges are exclusive, so a point on the edge shared by two adjoining rows
  // belongs to just one of them.
  return x >= shown.left && x < shown.right && y >= shown.top && y < shown.bottom;
}

bool OVListItem::PaintsConcurrently() { return false; }

COLORREF OVListItem::GetTextColor(OVListView* window, bool selected, bool hot, bool dimmed) {
  if (window == nullptr) return 0;
  const OVListLook& look = window->GetLook();
  // Dimming is decided first and overrides selection and hover. Paint passes the view's disabled
  // state as dimmed, so a selected row in a disabled view gets the blended colour too.
  if (dimmed || HasFlag(kOVItemDimmed)) {
    return OVColor::Blend(look.textColour, look.backgroundColour, kDimWeight) & 0x00FFFFFF;
  }
  COLORREF colour = look.textColour;
  if (selected) {
    colour = look.selectedTextColour;
  } else if (hot) {
    colour = look.hotTextColour;
  }
  return colour & 0x00FFFFFF;
}

void OVListItem::UnionRect(RECT& rect, const RECT& other) {
  if (ovui::IsRectEmptyOrInverted(other)) return;
  // An empty rect is replaced, not merged: merging {0, 0, 0, 0} with {50, 20, 90, 40} would
  // stretch the result to the origin.
  if (ovui::IsRectEmptyOrInverted(rect)) {
    rect = other;
    return;
  }
  rect.left = std::min(rect.left, other.left);
  rect.top = std::min(rect.top, other.top);
  rect.right = std::max(rect.right, other.right);
  rect.bottom = std::max(rect.bottom, other.bottom);
}

// Passes other than 1 succeed without drawing. In pass 1, false means that there was nothing to
// paint on or no row rectangle; the results of the single drawing steps are not passed on.
bool OVListItem::Paint(const OVListPaintContext& context, OVCanvas* canvas) {
  if (context.pass != 1) return true;
  OVListView* window = context.view;
  if (window == nullptr || canvas == nullptr || owner_ == nullptr) return false;
  OVListRowRects rects;
  if (!GetLayoutRects(window, &rects)) return false;

  const bool selected = window->IsItemSelectedForPaint(this);
  const POINT cursor = context.clientCursor;
  // The cursor is compared with the row as shown, both in the view's client coordinates.
  // HasVisibleRect keeps excluded items from ever looking hot.
  const bool hot = context.mouseOver && HasVisibleRect() && cursor.x >= rects.row.left &&
                   cursor.x < rects.row.right && cursor.y >= rects.row.top && cursor.y < rects.row.bottom;

  // The row's font: the view's (its top-level font for level 0, which the view keeps),
  // unless this row asks for another, made for this paint only.
  const bool topLevel = owner_->GetItemLevel(this) == 0;
  OVFont* font = topLevel && window->GetTopLevelFont() != nullptr ? window->GetTopLevelFont() : window->GetItemFont();
  // A copy, so whatever AdjustFont changes stays with this row and the view's description is
  // untouched.
  OVFontSpec spec = window->GetFontSpec();
  OVOwnedRef<OVFont> made;
  if (AdjustFont(window, spec)) {
    // The spec started from the view's general description, so a level 0 row needs the top-level
    // height and weight percentages applied here.
    if (topLevel) {
      spec.ScaleHeight(window->GetTopLevelFontHeightPercent());
      spec.ScaleWeight(window->GetTopLevelFontWeightPercent());
    }
    LOGFONTW description;
    spec.ToLogFont(description);
    made.Set(ovui::GetTextMeasurer()->CreateFontFromLogFont(&description), true);
    // If no font could be made, the view's font chosen above stays in use. Otherwise made holds
    // the new one until Paint returns, which is after DrawText has used it.
    if (made.Get() != nullptr) font = made.Get();
  }

  // The background has to come first because the other cells are drawn over it.
  DrawBackground(window, canvas, selected, rects.paintArea, hot);
  if (!ovui::IsRectEmptyOrInverted(rects.expandButton)) DrawExpandButton(canvas, rects.expandButton, HasFlag(kOVItemExpanded));
  DrawCheckBox(window, canvas, rects.checkBox);
  // The image cell can be reserved for an item without an image, so a non-empty rectangle is not
  // enough and the index is tested as well.
  if (!ovui::IsRectEmptyOrInverted(rects.image) && imageIndex_ >= 0) window->DrawItemImage(imageIndex_, canvas, rects.image);
  DrawText(window, canvas, rects.text, font, GetTextColor(window, selected, hot, context.disabled));
  return true;
}

bool OVListItem::DrawBackground(OVListView* window, OVCanvas* canvas, bool selected, const RECT& rect, bool hot) {
  if (window == nullptr) return false;
  const OVListLook& look = window->GetLook();
  const wchar_t* section = window->IsTreeLook() ? L"Tree" : L"List";
  // The base row colour is looked up by sequence_, so it depends on the number last given through
  // SetSequence, which is -1 before that.
  return ovui::DrawSkinElement(canvas, rect, selected, window->IsFocused(), hot, false,
                               look.GetRowBackColor(sequence_), look.selectedBackground, ovui::kOVDefaultColour,
                               look.hotBackground, ovui::kOVDefaultColour, section,
                               look.selectionElement.GetText(), look.gridLook);
}

bool OVListItem::DrawText(OVListView*, OVCanvas* canvas, const RECT& rect, OVFont* font, COLORREF colour) {
  OVPicture* picture = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (picture == nullptr || ovui::IsRectEmptyOrInverted(rect)) return false;
  OVString text;
  GetText(text, 0);
  // Empty text counts as success, which matters to callers that combine this result with their
  // own, as the picture item does.
  if (text.IsEmpty()) return true;
  int flags = kOVTextVCenter;
  if (HasFlag(kOVItemHeading)) flags |= kOVTextCenter;
  if (HasFlag(kOVItemTextFlag)) flags |= kOVTextWrap;
  RECT box = rect;
  return picture->DrawText(text.GetText(), &box, colour, font, flags, -1, 255);
}

void OVListItem::DrawCheckBox(OVListView* window, OVCanvas* canvas, const RECT& rect) {
  if (window != nullptr && !ovui::IsRectEmptyOrInverted(rect)) window->DrawCheckImage(GetCheckBits(), canvas, rect);
}

bool OVListItem::AdjustFont(OVListView*, OVFontSpec&) { return false; }

bool OVListItem::GetLayoutRects(OVListView* window, OVListRowRects* rects) {
  *rects = OVListRowRects();
  if (window == nullptr || owner_ == nullptr) return false;
  const RECT row = window->GetItemRect(this, true);
  if (ovui::IsRectEmptyOrInverted(row)) return false;
  rects->row = row;
  rects->paintArea = row;
  // Rows of the first column are highlighted across the whole viewport.
  if (layoutColumn_ == 0 && !IsGroup()) rects->paintArea.left = window->GetViewportRect(false).left;

  // Each step below takes its cell off this rectangle and leaves the rest. With a row of {0, 100,
  // 200, 120}, a left button, a check box and an image, cells start at 4 to 196, the button takes
  // 4 to 20, the check box 24 to 40, the image 44 to 60, and the text gets 64 to 196.
  RECT cells{row.left + 4, row.top + 2, row.right - 4, row.bottom - 2};
  const int level = owner_->GetItemLevel(this);
  // Level 0 rows get neither a button nor reserved space unless the view shows top-level buttons.
  if (window->ShowsTopLevelButtons() || level != 0) {
    const bool hasChildren = owner_->HasChildren(this);
    const bool centred = !IsGroup();
    if (owner_->HasRightExpandButtons(level)) {
      const int margin = GetRightButtonMargin();
      if (hasChildren) {
        rects->expandButton = BoxAt(cells.right - margin - kBox, cells, centred);
        cells.right = rects->expandButton.left;
      } else if (window->KeepsButtonSpace()) {
        // Takes the same width as a real button, so text ends at the same x with or without
        // children: 196 - 1 - 16 = 179.
        cells.right -= margin + kBox;
      }
    } else {
      const int margin = GetCellMargin();
      if (hasChildren) {
        rects->expandButton = BoxAt(cells.left, cells, centred);
        cells.left = rects->expandButton.right + margin;
      } else if (window->KeepsButtonSpace()) {
        // Likewise on the left, where both cases move the start from 4 to 24.
        cells.left += margin + kBox;
      }
    }
  }
  // The check box must be cut off before the image and text are placed, because it moves
  // cells.left.
  rects->checkBox = GetCheckBoxRect(window, cells);
  GetImageAndTextRects(window, cells, &rects->image, &rects->text, &rects->expandButton);
  return true;
}

RECT OVListItem::GetCheckBoxRect(OVListView* window, RECT& row) {
  if (window == nullptr || !window->IsCheckList()) return RECT{0, 0, 0, 0};
  const RECT box = BoxAt(row.left, row, true);
  // row belongs to the caller and shrinks here; when there is no check list it is left as it was.
  row.left = box.right + 4;
  return box;
}

bool OVListItem::GetImageAndTextRects(OVListView* window, RECT& row, RECT* image, RECT* text, RECT* expandButton) {
  // A view that reserves image cells gets one even for items without an image, which keeps the
  // texts of neighbouring rows aligned. The no-image flag overrides this.
  const bool hasImage =
      !HasFlag(kOVItemNoImage) && (imageIndex_ >= 0 || (window != nullptr && window->ReservesImageCell()));
  *image = RECT{0, 0, 0, 0};
  if (IsGroup()) {
    // The heading line: the upper half of the row, with the image and the button on it.
    RECT line{row.left, row.top, row.right, row.top + (row.bottom - row.top) / 2};
    if (hasImage) {
      *image = BoxAt(line.left, line, true);
      line.left = image->right + GetCellMargin();
    }
    if (expandButton != nullptr && !ovui::IsRectEmptyOrInverted(*expandButton)) {
      // Just the vertical position changes, since the cells were already shortened by the button's
      // width. For cells from 102 to 148 the heading line ends at 125, and button and image both
      // sit at 105 to 121.
      const int top = line.top + (line.bottom - line.top - kBox) / 2;
      expandButton->bottom = top + kBox;
      expandButton->top = top;
    }
    *text = line;
    return true;
  }
  if (hasImage) {
    *image = BoxAt(row.left, row, true);
    row.left = image->right + GetCellMargin();
  }
  *text = row;
  return true;
}

int OVListItem::GetCursor(int, int) { return 0; }

void OVListItem::AdjustNeighbourRect(RECT&) {}

// ---- Variants ----

bool OVBandListItem::DrawBackground(OVListView* window, OVCanvas* canvas, bool selected, const RECT& rect,
                                    bool hot) {
  OVSkinElement* element = ovui::GetSkinElement(L"Tree", L"RootItemBackgound", false);
  OVPicture* picture = canvas != nullptr ? canvas->GetPicture() : nullptr;
  // Without the skin element or a picture to draw on, the band looks like an ordinary row.
  if (element == nullptr || picture == nullptr) return OVTextListItem::DrawBackground(window, canvas, selected, rect, hot);
  const int index = selected ? 2 : (hot ? 1 : 0);
  // An index beyond the element's images draws nothing, and the call still returns true.
  if (index < element->GetImageCount()) element->Draw(picture, rect, index);
  return true;
}

bool OVPictureListItem::DrawText(OVListView* window, OVCanvas* canvas, const RECT& rect, OVFont* font,
                                 COLORREF colour) {
  // The text gets the whole rectangle and is drawn first, so the picture lies on top where they
  // meet.
  bool drawn = OVBandListItem::DrawText(window, canvas, rect, font, colour);
  OVPicture* target = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (picture_ == nullptr || target == nullptr) return drawn;
  const int width = picture_->GetWidth();
  const int height = picture_->GetHeight();
  // The minimum of 126 lines up pictures in bands whose text starts further left: a text left of
  // 24 gives 126, while 140 gives 142.
  const int left = std::max(static_cast<int>(rect.left) + 2, 126);
  // Too little width leaves the band with its text alone; with a right edge of 196 and left at
  // 126, pictures up to 70 wide fit.
  if (rect.right - left < width) return drawn;
  const int top = rect.top + (rect.bottom - rect.top - height) / 2;
  const RECT place{left, top, left + width, top + height};
  // The picture is drawn even if the text failed; drawn only affects the result, which is true
  // when both succeeded.
  return picture_->DrawTo(target, &place, 0) && drawn;
}
