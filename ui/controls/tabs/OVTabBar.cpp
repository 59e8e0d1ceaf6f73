// OVTabBar: the tabs, selection, layout (children rebuilt by every layout) and the mouse.

#include "ui/controls/tabs/OVTabBar.h"

#include <algorithm>

#include "system/modules/OVBridges.h"
#include "ui/controls/buttons/OVButton.h"
#include "ui/controls/statics/OVStatic.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/layout/OVLayoutWnd.h"
#include "ui/framework/layout/OVRect.h"
#include "ui/framework/skin/OVSkin.h"
#include "ui/framework/skin/OVSkinImageList.h"

namespace {

// A width the placing of a cell starts from; the cell is cut to its content.
constexpr int kPlacingWidth = 1024;
// Clicks this far right of the last tab still belong to the bar.
constexpr int kTrailingHitMargin = 32;

// Empties the target before reading the source, so the two arguments have to be different arrays.
void CopyValues(const OVIntArray& from, OVIntArray& to) {
  to.RemoveAll(false);
  for (int i = 0; i < from.GetCount(); ++i) to.Add(from[i]);
}

int SumOf(const OVIntArray& values) {
  int sum = 0;
  for (int i = 0; i < values.GetCount(); ++i) sum += values[i];
  return sum;
}

}  // namespace

OVTabBar::OVTabBar(int style)
    : style_(style), section_(style == kStyleSplitView ? L"SplitViewTab" : L"Tab") {
  // Gives the strip size a border row before the first layout; OnLayout then sets the height again
  // according to the selection.
  borderRowHeight_ = ElementSize(section_.GetText(), L"BorderRow").cy;
}

OVTabBar::~OVTabBar() = default;

void OVTabBar::Initialize() {
  OVControlWnd::Initialize();
  OVTextMeasurer* measurer = ovui::GetLayoutTextMeasurer();
  // Without a measurer the font stays null and ComputeTextWidths gives every unfixed text the
  // width 0.
  font_.Set(measurer != nullptr ? measurer->CreateFont(fontHeightPercent_, fontWeightPercent_, 0) : nullptr, true);
}

// ---- Skin ----

int OVTabBar::SkinInt(const wchar_t* name, int defaultValue) const {
  return ovui::GetSkinValue(section_.GetText(), name, defaultValue, 1, 0);
}

// A missing element, or one that can't tell its size, counts as 0 by 0. PlaceTab relies on this:
// such a part gets an empty rectangle and takes no spacing.
SIZE OVTabBar::ElementSize(const wchar_t* section, const wchar_t* name) const {
  SIZE size{0, 0};
  OVSkinElement* element = ovui::GetSkinElement(section, name, false);
  if (element == nullptr || !element->GetSize(&size)) return SIZE{0, 0};
  return size;
}

// ---- Tabs ----

bool OVTabBar::InsertTab(Tab* tab, int position) {
  if (tab == nullptr) return true;
  // Any position past the end appends: with three tabs, 99 becomes 3. A negative one inserts in
  // front.
  tabs_.InsertAt(std::clamp(position, 0, tabs_.GetCount()), tab);
  return true;
}

// Neither the selection index nor the children of the last layout change here. A caller that
// removes the selected tab has to choose a new selection and lay out the bar itself.
bool OVTabBar::RemoveTab(int index) {
  if (IsValidTab(index)) tabs_.RemoveAt(index);
  return true;
}

bool OVTabBar::RemoveAllTabs() {
  tabs_.RemoveAll();
  return true;
}

// Pass -1 as fixedWidth to have the text measured and shown in a label. A width of 0 or more
// reserves that room but makes no label.
bool OVTabBar::SetTabText(int index, const OVString& text, int fixedWidth) {
  if (!IsValidTab(index)) return true;
  tabs_[index]->spec.text = text;
  tabs_[index]->fixedWidth = fixedWidth;
  Relayout(false);
  return true;
}

bool OVTabBar::SelectTab(int index, bool toggle, bool force) {
  // Force lifts just this range test. Selecting the selected tab again is still refused below.
  if (!force && !freeSelection_ && !IsValidTab(index)) return false;
  if (index == selected_) {
    if (!freeSelection_ || !toggle) return false;
    index = -1;
  }
  // Set before the relayout, because the layout reads it for the border row and for the tab that
  // gets a close button.
  selected_ = index;
  Relayout(false);
  return true;
}

RECT OVTabBar::GetTabLabelRect(int index) const {
  return IsValidTab(index) ? tabs_[index]->label : RECT{0, 0, 0, 0};
}

// OnDraw and HitTestTab both walk this order, so what is painted on top is also what is hit. With
// three tabs and tab 1 selected it is 2, 0, 1.
void OVTabBar::GetPaintOrder(OVIntArray& order) const {
  order.RemoveAll();
  for (int i = tabs_.GetCount() - 1; i >= 0; --i) {
    if (i != selected_) order.Add(i);
  }
  // A selection outside the tabs, such as -1, adds nothing here; the loop has then already listed
  // every tab.
  if (IsValidTab(selected_)) order.Add(selected_);
}

// Takes a tab index, since labels_ has one slot per tab; the slot of a tab without a label is
// null.
OVWndRef OVTabBar::GetLabel(int index) const {
  return index >= 0 && index < labels_.GetCount() && labels_[index] != nullptr ? *labels_[index] : OVWndRef();
}

// Takes a position in closeButtons_, which holds no empty slots, and not a tab index.
OVWndRef OVTabBar::GetCloseButton(int position) const {
  return position >= 0 && position < closeButtons_.GetCount() ? *closeButtons_[position] : OVWndRef();
}

// ---- Settings ----

bool OVTabBar::SetStripOffset(int x, int y) {
  stripOffset_ = POINT{x, y};
  return true;
}

bool OVTabBar::SetMaximumWidth(int width) {
  maximumWidth_ = width < 1 ? -1 : width;
  return true;
}

bool OVTabBar::SetStartOffset(int x) {
  startOffset_ = x;
  return true;
}

bool OVTabBar::SetFirstOverlapOutside(bool outside) {
  firstOverlapOutside_ = outside;
  return true;
}

bool OVTabBar::SetExtraElements(const OVString& selectedSection, const OVString& selectedElement,
                                const OVString& otherSection, const OVString& otherElement) {
  extraSelectedSection_ = selectedSection;
  extraSelectedElement_ = selectedElement;
  extraOtherSection_ = otherSection;
  extraOtherElement_ = otherElement;
  return true;
}

void OVTabBar::SetImageOption(bool on) {
  imageOption_ = on;
  // Cleared before loading, so that switching off, or a load that fails, leaves no size behind for
  // PlaceTab to reserve.
  imageList_.Release();
  imageWidth_ = 0;
  imageHeight_ = 0;
  if (!on) return;
  OVSkinImageList images(GetSkinService(false));
  imageList_.Set(images.LoadGroup(0), true);
  if (imageList_.Get() != nullptr) {
    imageWidth_ = images.GetCellSize().cx;
    imageHeight_ = images.GetCellSize().cy;
  }
}

RECT OVTabBar::GetTabBorders(bool withGap) {
  // The split view has no page frame, so it answers zeros even when the gap is asked for.
  if (style_ == kStyleSplitView) return RECT{0, 0, 0, 0};
  // The top inset is the frame metric, not the height of "TopBorder": PlaceTab limits the plain
  // tabs to the same metric, so the page begins where the strip ends.
  RECT borders{ElementSize(L"Tab", L"LeftBorder").cx, GetWindowFrameSkinMetric(), ElementSize(L"Tab", L"RightBorder").cx,
               ElementSize(L"Tab", L"BottomBorder").cy};
  if (withGap) {
    const int gap = OVLayoutWnd::GapSize(1);
    borders.left += gap;
    borders.top += gap;
    borders.right += gap;
    borders.bottom += gap;
  }
  return borders;
}

SIZE OVTabBar::GetStripSize(SIZE* out, int leftX) {
  SIZE size{leftX, ElementSize(section_.GetText(), L"Button").cy + borderRowHeight_};
  // Uses the cell written by the last layout, so the bar must be laid out first. With leftX 10 and
  // a last cell ending at 150 the width is 160.
  if (tabs_.GetCount() > 0) size.cx += tabs_[tabs_.GetCount() - 1]->cell.right;
  if (out != nullptr) *out = size;
  return size;
}

// ---- Layout ----

void OVTabBar::RemoveTabChildren() {
  for (int i = 0; i < labels_.GetCount(); ++i) {
    if (labels_[i] != nullptr && labels_[i]->IsSet()) RemoveChildRef(*labels_[i]);
  }
  for (int i = 0; i < closeButtons_.GetCount(); ++i) {
    if (closeButtons_[i] != nullptr && closeButtons_[i]->IsSet()) RemoveChildRef(*closeButtons_[i]);
  }
  // Emptied after the loops, which need these references to name the children to remove.
  labels_.RemoveAll();
  closeButtons_.RemoveAll();
}

void OVTabBar::OnLayout(OVRect* layout) {
  OVControlWnd::OnLayout(layout);
  // Must come before new children are made, or each layout would add another set on top of the
  // last.
  RemoveTabChildren();
  // One empty slot per tab, so PlaceTab can store a label under its tab's index even when tabs
  // before it have none.
  for (int i = 0; i < tabs_.GetCount(); ++i) labels_.Add(static_cast<OVWnd*>(nullptr));

  const RECT client = GetClientRect();
  // Comes before the cell height and PlaceTab, which both use it. Without a valid selected tab
  // there is no border row and the tabs gain its room.
  borderRowHeight_ = IsValidTab(selected_) ? ElementSize(section_.GetText(), L"BorderRow").cy : 0;
  // The height wanted for the text. A client 60 high with a border row of 4 gives 54; PlaceTab
  // cuts it further when the cell is lower.
  const int cellHeight = (client.bottom - client.top) - borderRowHeight_ - 2;
  OVIntArray widths;
  ComputeTextWidths(widths, cellHeight);
  // With the first overlap outside, the row starts left of the client area: OverlapLeft 6 and no
  // start offset give -6.
  int x = startOffset_ + client.left - (firstOverlapOutside_ ? SkinInt(L"OverlapLeft", 0) : 0);
  for (int i = 0; i < tabs_.GetCount(); ++i) PlaceTab(i, x, widths, cellHeight, true);
}

// Gets the natural widths first. If a maximum is set, it places the row once with empty texts to
// learn what everything else takes, then shares what is left among the texts.
void OVTabBar::ComputeTextWidths(OVIntArray& widths, int cellHeight) {
  OVIntArray natural;
  OVTextMeasurer* measurer = ovui::GetLayoutTextMeasurer();
  for (int i = 0; i < tabs_.GetCount(); ++i) {
    const Tab* tab = tabs_[i];
    int width = tab->fixedWidth;
    if (width < 0) {
      SIZE size{0, 0};
      if (measurer != nullptr && !tab->spec.text.IsEmpty()) {
        measurer->MeasureText(&size, tab->spec.text.GetText(), font_.Get(), kOVTextSingleLine, kOVNoWidthLimit);
      }
      width = size.cx;
    }
    natural.Add(width);
  }
  CopyValues(natural, widths);
  // Without a limit, or without tabs, the natural widths stand. The test also protects the access
  // to the last tab below.
  if (maximumWidth_ < 1 || tabs_.GetCount() == 0) return;

  const int overlapLeft = SkinInt(L"OverlapLeft", 0);
  // With a maximum of 300, no start offset and both overlaps 6, this is 294 when the first overlap
  // lies outside and 288 when it lies inside.
  const int available =
      maximumWidth_ - (firstOverlapOutside_ ? 0 : overlapLeft) - startOffset_ - SkinInt(L"OverlapRight", 0);
  // The row with empty texts: what margins, images, buttons and overlaps take.
  OVIntArray zero;
  for (int i = 0; i < tabs_.GetCount(); ++i) zero.Add(0);
  int x = 0;
  // A trial run that makes no children. It does overwrite the tabs' rectangles, which the final
  // pass in OnLayout writes again.
  for (int i = 0; i < tabs_.GetCount(); ++i) PlaceTab(i, x, zero, cellHeight, false);
  const int room = available - tabs_[tabs_.GetCount() - 1]->cell.right;
  // The fixed parts alone fill the row, so every text gets width 0 and no label is made.
  if (room <= 0) {
    CopyValues(zero, widths);
    return;
  }
  OVIntArray kept;
  // The selected tab is exempt from the first shrinking: three texts of 100 in a room of 250
  // become 75, 100, 75 with the middle one selected.
  if (IsValidTab(selected_)) kept.Add(selected_);
  widths.ShrinkToFit(room, natural, 3, false, &kept);
  // Reached when the exempt text alone is too wide. In a room of 90 the same three texts end at 30
  // each.
  if (SumOf(widths) > room) widths.ShrinkToFit(room, natural, 3, false, nullptr);
}

// Moves a cursor from left to right over image, text, close button and extra picture. Each part
// with a width adds the spacing behind it; an empty part adds nothing. The cell's right edge
// follows from where the cursor ends.
void OVTabBar::PlaceTab(int index, int& x, const OVIntArray& textWidths, int cellHeight, bool createChildren) {
  Tab* tab = tabs_[index];
  const bool split = style_ == kStyleSplitView;
  const wchar_t* section = section_.GetText();
  const int spacing = SkinInt(L"ImageToTextSpacing", 6);
  const int firstOffset = SkinInt(L"FirstItemTextOffset", split ? 8 : 0);
  const int marginLeft = SkinInt(L"InternalMarginLeft", 8);
  const int marginRight = SkinInt(L"InternalMarginRight", 8);
  const int overlapLeft = SkinInt(L"OverlapLeft", 0);
  const int overlapRight = SkinInt(L"OverlapRight", 0);
  const bool finalSameWidth = SkinInt(L"MakeFinalItemSameWidth", 1) != 0;
  const bool selected = index == selected_;
  const bool last = index == tabs_.GetCount() - 1;

  // The cell spans the bar less the border row, overlapping that row by one pixel.
  const RECT client = GetClientRect();
  // A border row of 4 takes 3 pixels from the cell, which leaves the shared one. The lower bound
  // keeps a missing row from making the cell larger.
  const int overlapRow = std::max(borderRowHeight_ - 1, 0);
  RECT cell{x, client.top, x + kPlacingWidth, client.bottom};
  if (tabsOnTop_) {
    cell.bottom -= overlapRow;
  } else {
    cell.top += overlapRow;
  }
  // The plain look's client area also holds the page, so the cell is limited to the frame metric,
  // keeping the edge that faces away from the page.
  if (!split) {
    const int metric = GetWindowFrameSkinMetric();
    if (cell.bottom - cell.top > metric) {
      if (tabsOnTop_) {
        cell.bottom = cell.top + metric;
      } else {
        cell.top = cell.bottom - metric;
      }
    }
  }
  ::OffsetRect(&cell, stripOffset_.x, stripOffset_.y);
  // Read after the strip offset is applied, so the parts move together with their cell.
  const int cellTop = cell.top;
  const int cellSpan = cell.bottom - cell.top;
  // A part of height h centred in the cell, from left, w wide.
  auto centred = [&](int left, int w, int h) {
    // A part higher than the cell is cut to it. In a cell 22 high, a picture 10 high starts 6
    // below the cell's top.
    h = std::min(h, cellSpan);
    const int top = cellTop + (cellSpan - h) / 2;
    return RECT{left, top, left + w, top + h};
  };

  // The first tab has no neighbour on its left, so it uses its own text offset in place of the
  // overlap. A later tab with overlap 6 and margin 8 starts its content 14 from the cell's left.
  int cursor = cell.left + (index == 0 ? firstOffset : overlapRight) + marginLeft;

  SIZE image{0, 0};
  if (imageOption_) {
    OVSkinElement* element = tab->spec.imageElement.IsEmpty()
                                 ? nullptr
                                 : ovui::GetSkinElement(tab->spec.imageSection.GetText(),
                                                        tab->spec.imageElement.GetText(), false);
    // On success image already holds the element's size. Otherwise the image list's cell size is
    // reserved, even for a tab whose imageIndex is -1.
    if (element != nullptr && element->GetSize(&image)) {
    } else {
      image = SIZE{imageWidth_, imageHeight_};
    }
  }
  tab->image = centred(cursor, image.cx, image.cy);
  cursor += image.cx + (image.cx > 0 ? spacing : 0);

  int textWidth = index < textWidths.GetCount() ? textWidths[index] : 0;
  // Uniform tabs all take the smallest width: 40, 55 and 70 give 40 each. The count test keeps
  // min_element from being read on an empty array.
  if (uniformWidth_ && textWidths.GetCount() > 0) {
    textWidth = *std::min_element(textWidths.GetData(), textWidths.GetData() + textWidths.GetCount());
  }
  tab->label = centred(cursor, textWidth, cellHeight);
  cursor += textWidth + (textWidth > 0 ? spacing : 0);

  SIZE close{0, 0};
  // For any other tab the size stays zero, and the empty rectangle is what later stops a button
  // from being made.
  if (selected && tab->closeButton) close = ElementSize(section, L"Close");
  tab->close = centred(cursor, close.cx, close.cy);
  cursor += close.cx + (close.cx > 0 ? spacing : 0);

  // The selected pair belongs to the tab on top of the page; below it they swap.
  const bool selectedPair = selected == tabsOnTop_;
  const OVString& extraSection = selectedPair ? extraSelectedSection_ : extraOtherSection_;
  const OVString& extraElement = selectedPair ? extraSelectedElement_ : extraOtherElement_;
  const SIZE extra = extraElement.IsEmpty() ? SIZE{0, 0} : ElementSize(extraSection.GetText(), extraElement.GetText());
  tab->extra = centred(cursor, extra.cx, extra.cy);
  cursor += extra.cx + (extra.cx > 0 ? spacing : 0);

  // The last part left one spacing behind it, which is taken back here. With spacing 6, margin 8
  // and OverlapLeft 6, a label ending at 100 gives a cell ending at 114.
  cursor += marginRight - spacing + ((last && !finalSameWidth) ? 0 : overlapLeft);
  cell.right = cursor;
  tab->cell = cell;
  tab->index = index;
  // The next cell starts inside this one by both overlaps: after a cell from 0 to 100 with
  // overlaps of 6, x is 88.
  x += (cell.right - cell.left) - overlapRight - overlapLeft;
  if (!createChildren) return;

  if (!::IsRectEmpty(&tab->label) && tab->fixedWidth == -1) {
    OVWndRefT<OVStatic> label = CreateLabel(tab->spec.text);
    if (OVStatic* text = label.Get()) {
      text->SetFontObject(font_.Get(), false, false);
      text->SetTextFormat(text->GetTextFormat() | kOVTextVCenter);
      text->SetLines(1);
      // A copy is shifted, so tab->label keeps the place GetTabLabelRect reports. The one-pixel
      // drop goes to the selected tab with tabs on top, and to the others with tabs below.
      RECT place = tab->label;
      ::OffsetRect(&place, tab->spec.textOffset, selected == tabsOnTop_ ? 1 : 0);
      text->SetWindowPos(place, 0, OVWndRef());
      labels_.SetAt(index, new OVWndRef(text), true);
    }
  }
  if (!::IsRectEmpty(&tab->close)) {
    OVWndRefT<OVButton> button = CreateImageButton(section_, OVString(L"Close"), OVString());
    if (OVButton* control = button.Get()) {
      control->SetWindowPos(tab->close, 0, OVWndRef());
      control->BindCommand(this, OVButtonBase::kEventClicked, &OVTabBar::OnCloseButtonClicked);
      // Since just the selected tab can have a close rectangle, a layout adds at most one button,
      // at position 0.
      closeButtons_.Add(control);
    }
  }
}

// ---- Close buttons ----

void OVTabBar::OnCloseButtonClicked(OVWndEvent* event) {
  if (event != nullptr && event->sender != nullptr) OnCloseButton(event->sender->GetDlgCtrlID());
}

void OVTabBar::OnCloseButton(int buttonId) {
  for (int i = 0; i < closeButtons_.GetCount(); ++i) {
    OVWnd* button = closeButtons_[i] != nullptr ? closeButtons_[i]->Get() : nullptr;
    if (button != nullptr && button->GetDlgCtrlID() == buttonId) {
      // The position is not a tab index; an owner finds the tab through GetSelectedTab. Nothing
      // may use closeButtons_ after this call, as a handler that removes the tab and relayouts
      // rebuilds the array.
      FireEvent(kEventTabClosePressed, false, i);
      return;
    }
  }
}

// ---- Mouse ----

bool OVTabBar::HitTest(int x, int y, bool visibleAndEnabledOnly) {
  if (!OVControlWnd::HitTest(x, y, visibleAndEnabledOnly)) return false;
  if (tabs_.GetCount() == 0) return true;
  const RECT client = GetClientRect();
  // With the last cell ending at 150, x up to 181 hits the bar and 182 does not.
  const int free = tabs_[tabs_.GetCount() - 1]->cell.right + kTrailingHitMargin;
  const bool inBorderRow = tabsOnTop_ ? y >= client.bottom - borderRowHeight_ : y < client.top + borderRowHeight_;
  return x < free || inBorderRow;
}

void OVTabBar::TrackMouse(int x, int y) {
  // The base call can end in the bar being destroyed, so no member may be touched after it until
  // the watch has been asked. The press and click handlers keep the same rule.
  OVWndDestroyWatch watch(this);
  OVControlWnd::TrackMouse(x, y);
  if (!watch.IsDestroyed()) Invalidate(false, nullptr, false);
}

void OVTabBar::OnMouseLeave() {
  OVControlWnd::OnMouseLeave();
  Invalidate(false, nullptr, false);
}

LRESULT OVTabBar::OnLButtonDown(int x, int y) {
  OVWndDestroyWatch watch(this);
  OVControlWnd::OnLButtonDown(x, y);
  if (!watch.IsDestroyed()) pressedTab_ = HitTestTab(x, y);
  return 0;
}

void OVTabBar::OnClick(int x, int y) {
  OVWndDestroyWatch watch(this);
  OVControlWnd::OnClick(x, y);
  if (watch.IsDestroyed()) return;
  const int pressed = pressedTab_;
  // Cleared before any test, so a press serves one click at most, even if that click selects
  // nothing.
  pressedTab_ = -1;
  if (pressed == -1 || pressed == selected_ || HitTestTab(x, y) != pressed) return;
  if (!IsValidTab(pressed) && !freeSelection_) return;
  selected_ = pressed;
  Relayout(false);
  // Fired last: the handler already reads the new selection, and nothing here touches the bar
  // afterwards.
  FireEvent(kEventTabSelected, false, pressed);
}
