// OVReportItem::Paint and the cell questions of OVReportCtrlRich: every cell of a row
// drawn from its record (state box, image, text, progress bar, choice, drop line), and
// the measuring, truncation and lasso tests that share the cell layout.

#include <algorithm>

#include "core/OVStringArray.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/frames/OVControlFrames.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/skin/OVSkin.h"
#include "ui/lists/report/OVReportCtrlRich.h"

namespace {

constexpr int kRowOverhang = 16;     // row backgrounds reach this far past the canvas
constexpr int kBarMargin = 5;        // between the text and the bar, and at the cell's right
constexpr int kBarMinimumWidth = 10; // a bar needs more room than this
constexpr int kBarInset = 2;         // off the bar's top and bottom
constexpr int kBarMaximumHeight = 24;
constexpr int kDropLineHeight = 2;

bool Contains(const RECT& box, int x, int y) { return x >= box.left && x < box.right && y >= box.top && y < box.bottom; }

// The skinned bar right of the text: "ProgressBar"/"Back" over the bar, "Front" over its
// filled part. Without room or without a skin service nothing is drawn.
void DrawProgressBar(OVCanvas* canvas, const RECT& cell, const RECT& usedText, const RECT& textBox, int progress) {
  OVPicture* picture = canvas->GetPicture();
  if (picture == nullptr || ovui::GetLoadedSkinService() == nullptr) return;
  // A cell without text starts its bar where the text would have begun (the text box's
  // left edge), else 5 px into the cell.
  int left = usedText.right + kBarMargin;
  if (ovui::IsRectEmptyOrInverted(usedText)) {
    left = ovui::IsRectEmptyOrInverted(textBox) ? cell.left + kBarMargin : textBox.left;
  }
  RECT bar{left, cell.top + kBarInset, cell.right - kBarMargin, cell.bottom - kBarInset};
  if (bar.right - bar.left <= kBarMinimumWidth) return;
  if (bar.bottom - bar.top > kBarMaximumHeight) {
    const int top = bar.top + (bar.bottom - bar.top - kBarMaximumHeight) / 2;
    bar.top = top;
    bar.bottom = top + kBarMaximumHeight;
  }
  if (OVSkinElement* back = ovui::GetSkinElement(L"ProgressBar", L"Back", false)) back->Draw(picture, bar, 0);
  const int percent = std::clamp(progress, 0, 100);
  const int width = (bar.right - bar.left) * percent / 100;
  if (width <= 0) return;
  if (OVSkinElement* front = ovui::GetSkinElement(L"ProgressBar", L"Front", false)) {
    front->Draw(picture, RECT{bar.left, bar.top, bar.left + width, bar.bottom}, 0);
  }
}

// Whether what a cell draws can meet the clip side to side: the cell, and its state and
// image boxes, which may stick out of a narrow cell. Rows outside the clip are not
// painted at all, so the height needs no test.
bool ReachesAcross(const RECT& cell, const RECT& stateBox, const RECT& imageBox, const RECT& clip) {
  LONG left = cell.left;
  LONG right = cell.right;
  for (const RECT* box : {&stateBox, &imageBox}) {
    if (ovui::IsRectEmptyOrInverted(*box)) continue;
    left = std::min(left, box->left);
    right = std::max(right, box->right);
  }
  return left < clip.right && right > clip.left;
}

// The entry at index of a "|"-separated list; empty outside it.
OVString ChoiceAt(const OVString& choices, int index) {
  OVStringArray entries;
  entries.Split(choices, L"|", false, false);
  return index >= 0 && index < entries.GetCount() ? entries[index] : OVString();
}

}  // namespace

// ---- Cells of the control ----

RECT OVReportCtrlRich::GetItemCellRect(OVListItem* item, int column) {
  if (item == nullptr || column < 0) return RECT{0, 0, 0, 0};
  if (HasColumns()) {
    OVTypedArray<RECT> columns;
    GetColumnRects(item, columns);
    if (!columns.IsEmpty()) return GetCellRect(item, column);
  }
  // Tiles and lists without columns: the item is its only cell.
  return column == 0 ? GetItemRect(item, true) : RECT{0, 0, 0, 0};
}

int OVReportCtrlRich::GetColumnAtPoint(OVListItem* item, int x) {
  if (item == nullptr) return -1;
  OVTypedArray<RECT> columns;
  if (HasColumns()) GetColumnRects(item, columns);
  if (columns.IsEmpty()) return 0;
  for (int column = 0; column < columns.GetCount(); ++column) {
    const RECT& cell = columns[column];
    if (!ovui::IsRectEmptyOrInverted(cell) && x >= cell.left && x < cell.right) return column;
  }
  return -1;
}

RECT OVReportCtrlRich::GetCellTextRect(OVListItem* item, int column, RECT& rect, bool* cut) {
  rect = RECT{0, 0, 0, 0};
  if (cut != nullptr) *cut = false;
  if (tileMode_ || item == nullptr) return RECT{0, 0, 0, 0};
  OVReportCellInfo cell(this);
  cell.Reset(GetItemIndex(item), column);
  cell.cellRect = GetItemCellRect(item, column);
  if (ovui::IsRectEmptyOrInverted(cell.cellRect)) return RECT{0, 0, 0, 0};
  PrepareCellDraw(cell);
  return cell.GetTextExtent(rect, GetItemFont(), cut);
}

bool OVReportCtrlRich::IsItemTextTruncated(OVListItem* item, int column, RECT* rect) {
  if (tileMode_ || item == nullptr) return false;
  RECT box;
  bool cut = false;
  RECT extent = GetCellTextRect(item, column, box, &cut);
  if (!cut) return false;
  if (rect != nullptr) {
    // Window to screen: the item's two rectangles differ by that offset.
    const RECT window = GetItemRect(item, true);
    const RECT screen = GetItemScreenRect(item);
    ovui::OffsetRectangle(&extent, screen.left - window.left, screen.top - window.top);
    *rect = extent;
  }
  return true;
}

bool OVReportCtrlRich::CanStartLasso(int x, int y) {
  if (!OVReportCtrlHeader::CanStartLasso(x, y)) return false;
  if (tileMode_ || GetKeyState(VK_LBUTTON) >= 0) return true;
  OVListItem* item = ItemFromPoint(x, y, 0, false);
  if (item == nullptr) return true;
  RECT box;
  const RECT extent = GetCellTextRect(item, GetColumnAtPoint(item, x), box, nullptr);
  // A press on a text starts no lasso (it may start a drag or an edit instead).
  return !Contains(extent, x, y);
}

int OVReportCtrlRich::MeasureCell(int column, OVListItem* item, OVFont* font) {
  OVReportCellInfo cell(this);
  cell.Reset(GetItemIndex(item), column);
  cell.measuring = true;
  PrepareCellDraw(cell);
  int textWidth = 0;
  bool hasText = false;
  if (!cell.noText) {
    OVString text;
    cell.GetText(text);
    hasText = !text.IsEmpty();
    if (hasText) textWidth = ovui::GetTextMeasurer()->MeasureText(nullptr, text.GetText(), font, 0, kOVNoWidthLimit).cx;
  }
  int imageWidth = 0;
  if (cell.imageWidth != 0 && cell.imageHeight != 0) {
    imageWidth = cell.imageWidth;
  } else if (cell.imageStrip != nullptr) {
    imageWidth = cell.imageStrip->GetWidth() / std::max(1, cell.frameCount);
  } else if (cell.imageIndex >= 0) {
    imageWidth = 16;
  }
  if (imageWidth <= 0 && !hasText) return -1;
  int width = textWidth + 10;
  if (imageWidth > 0) width += imageWidth + 4;
  return width;
}

// ---- Row painting ----

bool OVReportItem::Paint(const OVListPaintContext& context, OVCanvas* canvas) {
  if (context.pass != 1) return false;
  OVReportCtrlRich* rich = GetRich();
  OVPicture* picture = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (rich == nullptr || picture == nullptr) return false;
  const int index = rich->GetItemIndex(this);
  int rowImage = GetImageIndex();
  if (rowImage < 0) {
    int hooked = -1;
    if (rich->GetItemImage(index, hooked)) rowImage = hooked;
  }
  OVListRowRects rects;
  if (!GetLayoutRects(rich, &rects)) return false;

  const OVListLook& look = rich->GetLook();
  const POINT mouse = context.clientCursor;
  const bool hot = (context.mouseOver && look.dropIndex < 0 && Contains(rects.row, mouse.x, mouse.y)) ||
                   rich->GetCurrentItem() == this;
  const bool selected = rich->IsItemSelectedForPaint(this);

  OVReportCellInfo cell(rich);
  cell.Reset(index, -1);
  cell.cellRect = rects.row;
  cell.mouse = mouse;
  cell.hot = hot;
  rich->PrepareCellDraw(cell);

  // The background, clipped to the canvas plus a margin on each side.
  RECT background = rects.paintArea;
  const RECT bounds = canvas->GetBounds();
  background.left = std::max<LONG>(background.left, bounds.left - kRowOverhang);
  background.right = std::min<LONG>(background.right, bounds.right + kRowOverhang);
  const wchar_t* section = rich->HasPlainRows() ? L"" : look.section.GetText();
  const COLORREF back = context.disabled ? look.disabledBackground : look.GetRowBackColor(index);
  ovui::DrawSkinElement(canvas, background, selected, rich->IsFocused(), hot, false, back, look.selectedBackground,
                        ovui::kOVDefaultColour, look.hotBackground, ovui::kOVDefaultColour, section,
                        look.selectionElement.GetText(), true);
  if (look.gridLook && rich->HasColumns()) rich->DrawColumnSeparators(context, canvas, rects.row.top, rects.row.bottom);

  OVListDrawRecord record;
  record.rowIndex = index;
  const COLORREF textColour = look.GetTextColor(&record, selected, hot, context.disabled) & 0x00FFFFFF;
  const int markup = HasFlag(kOVItemTextFlag) ? OVReportCellInfo::kMarkupTextFlag : 0;

  // One rectangle per column; a list without columns (tiles) is one cell, the row.
  OVTypedArray<RECT> cells;
  if (rich->HasColumns()) rich->GetColumnRects(this, cells);
  const bool hasColumns = !cells.IsEmpty();
  if (!hasColumns) cells.Add(rects.row);
  for (int column = 0; column < cells.GetCount(); ++column) {
    RECT cellRect = cells[column];
    // Column 0 starts at the item's indent.
    if (column == 0 && hasColumns) cellRect.left += GetRect().left;
    if (ovui::IsRectEmptyOrInverted(cellRect)) continue;
    cell.Reset(index, column);
    cell.cellRect = cellRect;
    cell.mouse = mouse;
    cell.hot = hot && Contains(cellRect, mouse.x, mouse.y);
    cell.textFlags |= markup;
    rich->PrepareCellDraw(cell);
    cell.textFlags |= markup;

    RECT stateBox;
    RECT imageBox;
    RECT textBox;
    cell.GetLayout(0, 0, stateBox, imageBox, textBox);
    // A cell beside the canvas's clip (another column than the one that changed) draws
    // nothing, but measuring its text and composing its image would cost as much as
    // drawing them.
    if (!ReachesAcross(cellRect, stateBox, imageBox, bounds)) continue;
    cell.DrawImages(canvas, stateBox, imageBox, rowImage);
    RECT used = textBox;
    if (!cell.DrawText(canvas, used, rich->GetItemFont(), textColour)) used = RECT{0, 0, 0, 0};
    if (cell.progress >= 0) DrawProgressBar(canvas, cellRect, used, textBox, cell.progress);
    if (cell.choiceCell) {
      ovui::DrawEditFrame(canvas, cellRect, ChoiceAt(cell.choices, cell.choice), true, true, false, cell.hot, true,
                          false, false);
    }
  }

  // The drop line: above this row, or below the last row shown.
  const RECT& row = rects.row;
  const bool dropAbove = look.dropIndex >= 0 && look.dropIndex == index;
  const bool dropBelow = look.dropIndex >= 0 && look.dropIndex == index + 1 && rich->GetNextVisibleItem(this) == nullptr;
  if (dropAbove || dropBelow) {
    const int top = dropAbove ? row.top : row.bottom - kDropLineHeight;
    picture->FillRect(row.left + look.dropIndent, top, row.right, top + kDropLineHeight, look.emphasisTextColour, 255, 255);
  }
  return true;
}
