// OVReportCtrlHeader: the header bar and its band, the columns and their rectangles,
// sorting on header clicks, and auto-sizing columns to their content and to the width.

#include "ui/lists/report/OVReportCtrlHeader.h"

#include <algorithm>
#include <vector>

#include "ui/framework/core/OVScopedFlag.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/layout/OVOwnedRef.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/lists/model/OVListUpdateBlock.h"

namespace {

// Header captions and measured widths stay within these.
constexpr int kMinColumnWidth = OVHeaderBar::kMinWidth;
constexpr int kMaxColumnWidth = OVHeaderBar::kMaxWidth;
// The percentile of the samples a measured column takes, used only for columns wider than
// kPercentileFrom, and given up when the widest sample lies within kPercentileSlack of it.
constexpr double kWidthPercentile = 0.85;
constexpr int kPercentileFrom = 80;
constexpr int kPercentileSlack = 16;

}  // namespace

OVReportCtrlHeader::OVReportCtrlHeader(OVSkinService* skin) : OVReportCtrlLasso(skin) {}

OVReportCtrlHeader::~OVReportCtrlHeader() = default;

// ---- The header bar's owner ----

void OVReportCtrlHeader::GetColumnSortState(int column, int* position, bool* ascending) {
  // Position 0 marks the sort column and -1 any other. A column that isn't sorted reports
  // ascending, which agrees with OnHeaderClicked, where the first click on a new column sorts
  // ascending.
  const bool sorted = column >= 0 && column == GetSortColumn();
  if (position != nullptr) *position = sorted ? 0 : -1;
  if (ascending != nullptr) *ascending = sorted ? IsSortAscending() : true;
}

const wchar_t* OVReportCtrlHeader::GetHeaderSkinSection() { return L"List"; }

const wchar_t* OVReportCtrlHeader::GetHeaderSkinElement() { return L"HeaderBar"; }

// The bar shares the rows' font, the same one GetHeaderHeight measures with, so the caption and
// the band's height change together.
OVFont* OVReportCtrlHeader::GetHeaderFont() { return GetItemFont(); }

int OVReportCtrlHeader::GetHeaderScrollOffset() { return GetHorizontalScrollPos(); }

int OVReportCtrlHeader::GetHorizontalScrollMode() { return GetLook().horizontalScrollMode; }

void OVReportCtrlHeader::SetHorizontalScrollMode(int mode) { GetLook().horizontalScrollMode = mode; }

OVWnd* OVReportCtrlHeader::GetHeaderOwnerWindow() { return this; }

void OVReportCtrlHeader::OnHeaderLayoutChanged() {
  // Column widths feed the rows' minimum width (GetMinItemWidth), so a change in the bar must lead
  // to a new size pass of the whole list.
  OVListUpdateBlock block(this);
  MarkDirty(kOVChangeSizes);
}

// ---- Hooks ----

void OVReportCtrlHeader::OnHeaderClicked(int column) {
  if (!sortOnClick_ || column < 0) return;
  // A click on the current sort column flips the direction, any other column starts ascending.
  // Sorted by column 2 ascending, a click on 2 gives descending and a click on 0 then gives
  // ascending.
  const bool ascending = column == GetSortColumn() ? !IsSortAscending() : true;
  // The rows follow the new key at once (sorting stores the key as well).
  SortItems(nullptr, true, column, GetCompareMode(), ascending);
}

void OVReportCtrlHeader::OnHeaderRightClicked(int) {}

// An override that returns false turns the columns off as a whole: no band height, no measuring,
// no separators, no column editing, and ItemFromPoint reports column 0 for every point.
bool OVReportCtrlHeader::HasColumns() { return true; }

bool OVReportCtrlHeader::OnColumnsChanged() { return true; }

bool OVReportCtrlHeader::CanAutoSizeColumn(int) { return true; }

// A width of 0 adds no sample in MeasureColumns, so with this default a column is sized by its
// caption alone.
int OVReportCtrlHeader::MeasureCell(int, OVListItem*, OVFont*) { return 0; }

// A positive width replaces the measuring of that column's cells and caption; 0 means measure.
// Padding and the width limits still apply to it.
int OVReportCtrlHeader::GetFixedColumnWidth(int) { return 0; }

int OVReportCtrlHeader::GetColumnPadding(int) { return 0; }

bool OVReportCtrlHeader::KeepsColumnWidthOnFit(int) { return false; }

bool OVReportCtrlHeader::UsesWidthPercentile() { return true; }

// The sampling step is the row count divided by this: 1000 rows give a step of 20 and so about 50
// measured rows, while fewer than 100 rows are all measured.
int OVReportCtrlHeader::GetAutoSizeSampleDivisor() { return 50; }

int OVReportCtrlHeader::GetAutoSizeLimit() { return 400; }

// With kAutoSizeNone, ArrangeItems leaves the column widths alone when the client width changes.
int OVReportCtrlHeader::GetAutoFitMode() { return kAutoSizeNone; }

bool OVReportCtrlHeader::IsColumnAutoSized(int) { return false; }

// ---- Overrides of the layers below ----

int OVReportCtrlHeader::GetHeaderHeight() {
  SIZE size{0, 0};
  // Only the height of the result is used: it is the line height of the rows' font, and the
  // padding is added to it.
  ovui::GetTextMeasurer()->MeasureText(&size, L"", GetItemFont(), 0, 0);
  return size.cy + kHeaderPadding;
}

SIZE OVReportCtrlHeader::GetPreferredSize(const OVSizeQuery& query) {
  SIZE size = OVReportCtrlLasso::GetPreferredSize(query);
  // The band is counted under the same conditions under which ArrangeItems takes it off the rows'
  // rectangle; the two must stay in step or the preferred height is off by one band.
  if (headerShown_ && HasColumns()) size.cy += GetHeaderHeight();
  return size;
}

void OVReportCtrlHeader::ClipRectToColumn(RECT& rect, int column) {
  // A negative column leaves the rectangle untouched. Otherwise only left and right change, and a
  // column that doesn't exist leaves it with no width, since GetColumnRect then returns zeros.
  if (column < 0) return;
  const RECT cell = GetColumnRect(column, true);
  rect.left = cell.left;
  rect.right = cell.right;
}

int OVReportCtrlHeader::GetColumnPosition(int column) {
  OVHeaderBar* bar = GetHeaderBar(false);
  return bar != nullptr ? bar->OrderOf(column) : -1;
}

int OVReportCtrlHeader::GetColumnAtPosition(int position) {
  OVHeaderBar* bar = GetHeaderBar(false);
  return bar != nullptr ? bar->IndexOfOrder(position) : -1;
}

int OVReportCtrlHeader::GetColumnCount() {
  OVHeaderBar* bar = GetHeaderBar(false);
  return bar != nullptr ? bar->GetItemCount() : 0;
}

bool OVReportCtrlHeader::CanEditColumn(const OVTypedArray<OVListItem*>& items, int column) {
  if (!HasColumns() || column < 0 || column >= GetColumnCount()) return false;
  return OVReportCtrlLasso::CanEditColumn(items, column);
}

RECT OVReportCtrlHeader::GetEditRect(const OVTypedArray<OVListItem*>& items, int column) {
  // The first item alone decides the place, even when several are edited. The cell is in window
  // coordinates and the caller gets content coordinates.
  if (items.GetCount() == 0) return RECT{0, 0, 0, 0};
  return WindowToContentRect(GetCellRect(items[0], column));
}

// ---- Overrides of the list model ----

void OVReportCtrlHeader::MarkDirty(uint32_t flags) {
  // The captions shift with the horizontal scroll position (GetHeaderScrollOffset), so the bar has
  // to be repainted along with the rows.
  if ((flags & kOVChangeScrollX) != 0) {
    if (OVHeaderBar* bar = GetHeaderBar(false)) bar->Invalidate(false, nullptr, false);
  }
  OVReportCtrlLasso::MarkDirty(flags);
}

OVListItem* OVReportCtrlHeader::ItemFromPoint(int x, int y, int* column, bool outsideToo) {
  OVListItem* item = OVReportCtrlLasso::ItemFromPoint(x, y, column, outsideToo);
  // The bar decides the column from x alone, with y given as 0, so points down in the rows work
  // too. It is set even when no item is hit. With the bar's left edge at 10, a point at x 130 is
  // tested at 120.
  if (column != nullptr) {
    OVHeaderBar* bar = GetHeaderBar(false);
    *column = HasColumns() && bar != nullptr ? bar->HitTest(x - GetBarLeft(), 0, OVHeaderBar::kHitSpan) : 0;
  }
  return item;
}

int OVReportCtrlHeader::ColumnAtPoint(int x, int y) {
  int column = 0;
  ItemFromPoint(x, y, &column, false);
  return column;
}

bool OVReportCtrlHeader::ArrangeItems(RECT* rect) {
  if (rect == nullptr) return OVReportCtrlLasso::ArrangeItems(rect);
  // After a horizontal scroll the model arranges the rows' rectangle of the last layout
  // again: the band comes off the rectangle that layout started from, not a second time.
  if (::EqualRect(rect, &itemsRect_) && !::IsRectEmpty(&arrangedRect_)) *rect = arrangedRect_;
  // Saved before the band comes off, while itemsRect_ is saved at the end. With a 24 pixel band, a
  // rectangle from 0 to 200 leaves rows from 24 to 200; when that one comes back in, it is turned
  // into 0 to 200 again, where the rows would otherwise start at 48.
  arrangedRect_ = *rect;

  OVHeaderBar* bar = GetHeaderBar(true);
  const RECT client = GetClientRect();
  const int clientWidth = ovui::RectWidth(client);
  const int clientHeight = client.bottom - client.top;
  if (clientWidth != lastClientWidth_ || clientHeight != lastClientHeight_) {
    const bool widthChanged = clientWidth != lastClientWidth_;
    lastClientWidth_ = clientWidth;
    lastClientHeight_ = clientHeight;
    const int mode = GetAutoFitMode();
    // Only a change of width calls for a new fit, a change of height is just recorded. During a
    // divider drag the fit would fight the user's own width, so it is skipped.
    if (widthChanged && HasColumns() && bar != nullptr && !bar->IsDividerDragging() && mode != kAutoSizeNone) {
      fitting_ = true;
      // The width is that of the rows' rectangle, passed in so that MeasureColumns needn't work
      // out the viewport in the middle of a layout.
      AutoSizeColumns(0, -1, mode, ovui::RectWidth(*rect));
      fitting_ = false;
    }
  }

  // Without a header the band has no height but keeps its left and right edges, because the
  // columns are still placed by it.
  RECT band{rect->left, rect->top, rect->right, rect->top};
  if (bar != nullptr && HasColumns() && headerShown_) {
    band.bottom = rect->top + GetHeaderHeight();
    rect->top = band.bottom;
  }
  // Must run before the rows are arranged: it sets columnsWidth_, which GetMinItemWidth hands out.
  LayoutColumns(band, true);

  const bool result = OVReportCtrlLasso::ArrangeItems(rect);
  itemsRect_ = *rect;
  return result;
}

int OVReportCtrlHeader::GetMinItemWidth() { return columnsWidth_; }

void OVReportCtrlHeader::LayoutColumns(const RECT& band, bool fitSingle) {
  OVHeaderBar* bar = GetHeaderBar(false);
  if (bar == nullptr) {
    columnsWidth_ = -1;
    return;
  }
  // A list with one column and no header has no divider to drag, so its column simply follows the
  // width of the band.
  if (fitSingle && bar->GetItemCount() == 1 && !headerShown_) {
    // Inside the layout already: the new width needs no layout of its own.
    OVScopedFlag fitting(fitting_);
    bar->SetItemWidth(0, ovui::RectWidth(band));
  }
  // The bar is placed even when it stays hidden: GetColumnRect and GetBarLeft take their offsets
  // from its position.
  bar->SetWindowPos(band, SWP_NOZORDER | SWP_NOACTIVATE, OVWndRef());
  bar->Show(headerShown_ && HasColumns() ? SW_SHOWNOACTIVATE : SW_HIDE);
  int right = -1;
  // Columns can be moved, so the one with the highest index needn't be the rightmost; all right
  // edges are compared. Widths of 100, 80 and 60 from 0 give 240, and a bar without columns gives
  // -1.
  for (int i = 0; i < bar->GetItemCount(); ++i) right = std::max<int>(right, bar->GetItemRect(i, false).right);
  columnsWidth_ = right;
  bar->Invalidate(false, nullptr, false);
}

int OVReportCtrlHeader::GetBarLeft() {
  OVHeaderBar* bar = GetHeaderBar(false);
  return bar != nullptr ? bar->GetRectInParent().left : 0;
}

// ---- Columns ----

int OVReportCtrlHeader::InsertColumn(int position, const OVString& text, int format, int width) {
  // The first column brings the bar into being. The result is -1 when there is no usable bar.
  OVHeaderBar* bar = GetHeaderBar(true);
  if (bar == nullptr) return -1;
  auto* item = new OVHeaderItem();
  item->text = text;
  item->format = format;
  item->width = width == -1 ? kDefaultColumnWidth : width;
  return bar->InsertItem(item, position);
}

int OVReportCtrlHeader::AddColumn(const OVString& text, int format, int width) {
  return InsertColumn(GetColumnCount(), text, format, width);
}

bool OVReportCtrlHeader::RemoveColumn(int column) {
  OVHeaderBar* bar = GetHeaderBar(false);
  return bar != nullptr && bar->RemoveItem(column);
}

OVString OVReportCtrlHeader::GetColumnText(int column) {
  OVHeaderBar* bar = GetHeaderBar(false);
  const OVHeaderItem* item = bar != nullptr ? bar->GetItem(column) : nullptr;
  return item != nullptr ? item->text : OVString();
}

void OVReportCtrlHeader::SetColumnText(int column, const OVString& text) {
  if (OVHeaderBar* bar = GetHeaderBar(false)) bar->SetItemText(column, text);
}

RECT OVReportCtrlHeader::GetColumnRect(int column, bool scrolled) {
  // Runs a pending layout first, so the answer matches the current widths. The result has the
  // height of the bar, not of a row, which is why callers such as GetCellRect take top and bottom
  // from the item.
  UpdateLayout(false);
  OVHeaderBar* bar = GetHeaderBar(false);
  if (bar == nullptr || bar->GetItem(column) == nullptr) return RECT{0, 0, 0, 0};
  RECT rect = bar->GetItemRect(column, scrolled);
  const RECT place = bar->GetRectInParent();
  ::OffsetRect(&rect, place.left, place.top);
  return rect;
}

int OVReportCtrlHeader::GetColumnWidth(int column) {
  return ovui::RectWidth(GetColumnRect(column, false));
}

bool OVReportCtrlHeader::SetColumnWidth(int column, int width) {
  OVHeaderBar* bar = GetHeaderBar(false);
  if (bar == nullptr) return false;
  // Any negative width means the full viewport here, unlike in InsertColumn, where -1 means the
  // default width.
  if (width < 0) width = ovui::RectWidth(GetViewportRect(true));
  return bar->SetItemWidth(column, width);
}

bool OVReportCtrlHeader::MoveColumn(int column, int newOrder) {
  OVHeaderBar* bar = GetHeaderBar(false);
  return bar != nullptr && bar->MoveItem(column, newOrder);
}

void OVReportCtrlHeader::GetColumnRects(OVListItem* item, OVTypedArray<RECT>& rects) {
  // The result has one entry per column, in index order. A collapsed column or one out of view
  // gets an empty rectangle rather than being left out, so that an index into the array remains a
  // column index. A null item gives an empty array.
  rects.RemoveAll(false);
  if (item == nullptr) return;
  const RECT row = GetItemRect(item, true);
  const RECT viewport = GetViewportRect(false);
  const int count = GetColumnCount();
  for (int column = 0; column < count; ++column) {
    const RECT rect = GetColumnRect(column, true);
    RECT cell{rect.left, row.top, rect.right, row.bottom};
    // A column partly in view keeps its full rectangle. With the viewport ending at 300, a column
    // from 280 to 380 stays whole and one from 300 to 380 becomes empty.
    if (rect.right <= rect.left || rect.right <= row.left || rect.left >= viewport.right) cell = RECT{0, 0, 0, 0};
    rects.Add(cell);
  }
}

RECT OVReportCtrlHeader::GetCellRect(OVListItem* item, int column) {
  if (item == nullptr) return RECT{0, 0, 0, 0};
  const RECT row = GetItemRect(item, true);
  if (::IsRectEmpty(&row)) return RECT{0, 0, 0, 0};
  const RECT rect = GetColumnRect(column, true);
  if (rect.right <= rect.left) return RECT{0, 0, 0, 0};
  return RECT{rect.left, row.top, rect.right, row.bottom};
}

// Takes all columns off the bar; it creates no bar and returns false when there is none.
bool OVReportCtrlHeader::UpdateHeaderBar() {
  OVHeaderBar* bar = GetHeaderBar(false);
  return bar != nullptr && bar->RemoveAllItems();
}

OVHeaderBar* OVReportCtrlHeader::GetHeaderBar(bool create) {
  OVHeaderBar* bar = bar_.Get();
  // A bar whose window is gone can't be used again: it is taken off the children and a new one
  // takes its place.
  if (create && (bar == nullptr || !bar->IsWindow())) {
    if (bar != nullptr) RemoveChildRef(OVWndRef(bar));
    bar = new OVHeaderBar(this);
    AddChild(OVWndRef(bar), true);
    bar_ = OVWndRefT<OVHeaderBar>(bar);
  }
  // Null whenever the bar has no window, even after a request to create it, so callers have to
  // check.
  return bar != nullptr && bar->IsWindow() ? bar : nullptr;
}

bool OVReportCtrlHeader::DrawColumnSeparators(const OVListPaintContext&, OVCanvas* canvas, int top, int bottom) {
  if (canvas == nullptr || !HasColumns()) return true;
  const COLORREF colour = GetLook().separatorColour;
  const int count = GetColumnCount();
  for (int column = 0; column < count; ++column) {
    const RECT rect = GetColumnRect(column, true);
    if (rect.right <= rect.left) continue;
    // The line lies on the column's own last pixel: a column from 0 to 120 gets it at x 119.
    canvas->DrawLine(rect.right - 1, top - 1, rect.right - 1, bottom, colour);
  }
  return true;
}

bool OVReportCtrlHeader::SetItemList(const OVStringArray& texts, int selectIndex, const OVIntArray* images,
                                     const OVIntArray* checks) {
  OVListUpdateBlock block(this);
  // Existing columns are kept; one without a caption is added only when there are none. The items
  // are replaced altogether.
  if (GetColumnCount() == 0) InsertColumn(0, OVString(), 0, -1);
  RemoveAllItems();
  for (int i = 0; i < texts.GetCount(); ++i) {
    // The image and check arrays may be shorter than the texts or null: items beyond their end get
    // image -1 and check 0.
    const int image = images != nullptr && i < images->GetCount() ? (*images)[i] : -1;
    const int check = checks != nullptr && i < checks->GetCount() ? (*checks)[i] : 0;
    OVListItem* item = InsertItem(texts.GetAt(i), nullptr, kOVInsertLast, image, 0);
    if (item != nullptr) item->SetCheckBits(check);
  }
  if (selectIndex != -1) SelectItemAt(selectIndex, 1);
  return true;
}

void OVReportCtrlHeader::SetHeaderShown(bool shown) {
  if (headerShown_ == shown) return;
  headerShown_ = shown;
  // The bar itself is shown or hidden by LayoutColumns, in the layout that follows from the size
  // change.
  OVListUpdateBlock block(this);
  MarkDirty(kOVChangeSizes);
}

// ---- Auto-size ----

bool OVReportCtrlHeader::MeasureColumns(int first, int last, int* available, int mode, OVIntArray& widths,
                                        OVIntArray& columns) {
  // The two output arrays run in parallel: widths[i] belongs to columns[i]. After a return of
  // false they hold no usable result.
  widths.RemoveAll(false);
  columns.RemoveAll(false);
  if (!HasColumns()) return false;
  // A room of -1, or a null pointer, asks for the viewport's width. The figure worked out is
  // written back, so that AutoSizeColumns fits the columns to the same number.
  int room = available != nullptr ? *available : -1;
  if (room == -1) {
    const RECT viewport = GetViewportRect(true);
    room = ovui::RectWidth(viewport);
    // Room for a vertical bar that the new widths may bring.
    if (!NeedsVerticalScrollBar(viewport)) {
      int verticalWidth = 0;
      int horizontalHeight = 0;
      GetScrollAmounts(&verticalWidth, &horizontalHeight);
      room -= verticalWidth;
    }
    if (available != nullptr) *available = room;
  }
  // Modes from kAutoSizeFit to kAutoSizeEqual share out the room and can't work without any; other
  // modes size by content and go on.
  if (room < 1 && mode >= kAutoSizeFit && mode <= kAutoSizeEqual) return false;

  // The cells are measured with a font of their own, made like the rows'.
  OVTextMeasurer* measurer = ovui::GetTextMeasurer();
  OVFont* itemFont = GetItemFont();
  OVOwnedRef<OVFont> made;
  LOGFONTW description{};
  if (itemFont != nullptr && itemFont->GetSpec(&description)) {
    made.Set(measurer->CreateFontFromLogFont(&description), true);
  }
  OVFont* font = made.Get() != nullptr ? made.Get() : itemFont;

  const int count = GetColumnCount();
  first = std::max(first, 0);
  if (last < 0 || last >= count) last = count - 1;
  std::vector<std::vector<int>> samples;
  std::vector<int> fixed;
  for (int column = first; column <= last; ++column) {
    SIZE size{0, 0};
    measurer->MeasureText(&size, GetColumnText(column).GetText(), font, kOVTextSingleLine, 0);
    // The caption with its margin is the first sample of every column, so no sample list is ever
    // empty, and front() is the caption's width until the list is sorted.
    samples.push_back({size.cx + kHeaderTextMargin});
    fixed.push_back(GetFixedColumnWidth(column));
    columns.Add(column);
  }
  // Nothing lies in the range, as when there are no columns. Success therefore means at least one
  // width, which the division in AutoSizeColumns relies on.
  if (samples.empty()) return false;

  const int rows = GetItemCount() - GetExcludedCount();
  // 120 rows with a divisor of 50 give a step of 2, so every second row is measured. The outer max
  // keeps the step at 1 for short lists, the inner one guards against a divisor of 0.
  const int step = std::max(1, rows / std::max(1, GetAutoSizeSampleDivisor()));
  // When several columns share a limited width, one very long cell mustn't take the room of the
  // others. The cap applies to cells, not to captions.
  const bool capped = count > 1 && (mode == kAutoSizeFit || mode == kAutoSizeShrink);
  int index = 0;
  for (OVListItem* item = GetNextItem(nullptr, true, true, 0); item != nullptr;
       item = GetNextItem(item, true, true, 0)) {
    if (item->HasFlag(kOVItemExcluded)) continue;
    if (index++ % step != 0) continue;
    for (size_t k = 0; k < samples.size(); ++k) {
      if (fixed[k] > 0) continue;
      int width = MeasureCell(columns[static_cast<int>(k)], item, font);
      if (capped) width = std::min(width, kFittingCellCap);
      if (width > 0) samples[k].push_back(width);
    }
  }

  const bool percentile = UsesWidthPercentile();
  for (size_t k = 0; k < samples.size(); ++k) {
    int width = fixed[k];
    if (width <= 0) {
      // Read before the sort, which moves the caption's width from the front.
      const int header = samples[k].front();
      std::vector<int>& sorted = samples[k];
      std::sort(sorted.begin(), sorted.end());
      const int n = static_cast<int>(sorted.size());
      const int widest = sorted.back();
      width = widest;
      if (width > kPercentileFrom && percentile) {
        // With 21 samples the index is 17, the 18th smallest. If that is 120 and the widest 300,
        // the column gets 120 and the few long cells are cut; with a widest of 130 the gap of 10
        // is under the slack and it gets 130. The caption's width is the lower bound either way.
        const int at = std::clamp(static_cast<int>((n - 1) * kWidthPercentile + 0.5), 0, n - 1);
        int chosen = sorted[at];
        if (widest - chosen < kPercentileSlack) chosen = widest;
        width = std::max(header, chosen);
      }
    }
    width = std::clamp(width + GetColumnPadding(columns[static_cast<int>(k)]), kMinColumnWidth, kMaxColumnWidth);
    widths.Add(width);
  }
  return true;
}

bool OVReportCtrlHeader::AutoSizeColumns(int first, int last, int mode, int width) {
  if (mode == kAutoSizeNone || !HasColumns()) return false;
  OVHeaderBar* bar = GetHeaderBar(false);
  if (bar == nullptr) return false;
  const int count = GetColumnCount();
  // -1 stands for the last column and is resolved here, because the test for a full range below
  // compares with count - 1.
  if (last == -1) last = count - 1;

  OVListUpdateBlock block(this);
  // The bar is hidden while its widths change one by one. There is a single way out from here on,
  // so that it is shown again even when measuring fails.
  const bool shown = bar->IsVisible(false);
  bar->Show(SW_HIDE);
  bool result = false;
  if (mode == kAutoSizeQuery) {
    // In this mode the width argument carries a column index, and no column is resized.
    result = IsColumnAutoSized(width);
  } else {
    int available = width;
    OVIntArray widths;
    OVIntArray columns;
    if (MeasureColumns(first, last, &available, mode, widths, columns)) {
      const int n = widths.GetCount();
      // Fitting makes sense only over all columns; for part of them the measured widths are set as
      // they are.
      if ((mode == kAutoSizeFit || mode == kAutoSizeShrink) && first <= 0 && last == count - 1) {
        // One pixel short of the width, so that the last column's edge shows.
        --available;
        // Holds positions in the widths array, which is what ShrinkToFit works on, not column
        // numbers.
        OVIntArray kept;
        for (int i = 0; i < n; ++i) {
          if (KeepsColumnWidthOnFit(columns[i])) kept.Add(i);
        }
        // Kind 3 keeps the widths when there is room; kind 1 spreads the room.
        widths.ShrinkToFit(available, widths, mode == kAutoSizeShrink ? 3 : 1, true, &kept);
      } else if (mode == kAutoSizeEqual) {
        // The last column takes the remainder of the division, so the sum is exact: 100 over 3
        // columns gives 33, 33 and 34.
        const int share = available / n;
        for (int i = 0; i < n; ++i) widths[i] = share;
        widths[n - 1] = available - (n - 1) * share;
      }
      for (int i = 0; i < n; ++i) SetColumnWidth(columns[i], widths[i]);
      result = true;
    }
  }
  block.SetApply(result);
  // Back as it was: a list without a header keeps its bar hidden.
  if (shown) bar->Show(SW_SHOWNOACTIVATE);
  bar->Invalidate(false, nullptr, false);
  return result;
}
