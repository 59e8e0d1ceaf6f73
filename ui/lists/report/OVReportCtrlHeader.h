#pragma once
// OVReportCtrlHeader: the columns and header layer of the report control. It owns the
// header bar (OVHeaderBar) whose items are the list's columns, reserves the header band
// above the rows, answers the column questions of the layers below (column count, display
// order, the rectangles of cells, the edit rectangle of a cell), sorts on header clicks,
// and sizes columns to their content (sampling the rows) and to the client width.
//
// Columns: a column's number is its header item's index (its place in the bar's item
// array, fixed while columns are not inserted or removed); its display position is the
// item's order. Column rectangles are in the control's client coordinates: the header
// band's horizontal span, moved left by the horizontal scroll position when scrolled.
//
// Every layer of the report control keeps the class name "OVReportCtrl"; the layer adds
// its operations after those of the layer below and hands on what it does not take over.
//
// Ownership: the header bar is a windowless child of the control, made on the first
// column or layout and destroyed with it.
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVArray.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "ui/framework/windows/OVWndRef.h"
#include "ui/lists/header/OVHeaderBar.h"
#include "ui/lists/header/OVHeaderBarOwner.h"
#include "ui/lists/report/OVReportCtrlLasso.h"

class OVReportCtrlHeader : public OVReportCtrlLasso, public OVHeaderBarOwner {
 public:
  // The width of a column inserted without one.
  static constexpr int kDefaultColumnWidth = 100;
  // The header band is the height of a line of the list's font plus this.
  static constexpr int kHeaderPadding = 6;
  // Auto-size: a header caption needs its text width plus this; fitting modes cap a
  // measured cell at this width when there is more than one column.
  static constexpr int kHeaderTextMargin = 12;
  static constexpr int kFittingCellCap = 350;
  // Auto-size modes (AutoSizeColumns, GetAutoFitMode).
  enum AutoSizeMode : int {
    kAutoSizeNone = -1,     // nothing
    kAutoSizeContent = 0,   // each column to its content
    kAutoSizeFit = 1,       // to the content, then all columns fitted into the width (room shared out)
    kAutoSizeShrink = 2,    // to the content, then shrunk into the width (room left as it is)
    kAutoSizeEqual = 3,     // the width shared equally
    kAutoSizeQuery = 4,     // only asks IsColumnAutoSized
  };

  explicit OVReportCtrlHeader(OVSkinService* skin = nullptr);
  ~OVReportCtrlHeader() override;

  // ---- The header bar's owner (OVHeaderBarOwner) ----
  // Position 0 and the model's direction for the model's sort column; -1 and ascending
  // for the others.
  void GetColumnSortState(int column, int* position, bool* ascending) override;
  const wchar_t* GetHeaderSkinSection() override;  // "List"
  const wchar_t* GetHeaderSkinElement() override;  // "HeaderBar"
  OVFont* GetHeaderFont() override;                // the model's item font
  int GetHeaderScrollOffset() override;            // the horizontal scroll position
  void SetInHeaderClick(bool on) override { inHeaderClick_ = on; }
  int GetHorizontalScrollMode() override;
  void SetHorizontalScrollMode(int mode) override;
  OVWnd* GetHeaderOwnerWindow() override;          // the control
  bool IsFittingColumns() override { return fitting_; }
  // Inside an update bracket the model is marked dirty (256): the rows follow the columns.
  void OnHeaderLayoutChanged() override;

  // ---- Operations appended, in slot order ----
  // With sort on click: the sort column again toggles its direction, another column
  // sorts ascending; the rows are sorted by that column (recursively, the model's compare
  // mode).
  void OnHeaderClicked(int column) override;
  // Nothing here.
  void OnHeaderRightClicked(int column) override;
  // True (the rich layer answers false in tile mode).
  virtual bool HasColumns();
  // After a divider drag, an auto-size from the header or a reorder. True.
  bool OnColumnsChanged() override;
  // A double click on its divider may auto-size the column. True.
  bool CanAutoSizeColumn(int column) override;
  // Width in pixels the cell's content needs with font; 0 here.
  virtual int MeasureCell(int column, OVListItem* item, OVFont* font);
  // A fixed width for the column (0: measure its content). 0 here.
  virtual int GetFixedColumnWidth(int column);
  // Added to a measured width. 0 here.
  virtual int GetColumnPadding(int column);
  // The column keeps its width when the columns are fitted to the client width. False here.
  virtual bool KeepsColumnWidthOnFit(int column);
  // Measured widths use the 85th percentile of the samples (so that a few long cells do
  // not widen a column). True here.
  virtual bool UsesWidthPercentile();
  // About this many rows are measured per column. 50 here.
  virtual int GetAutoSizeSampleDivisor();
  // 400 here (kept for derived lists).
  virtual int GetAutoSizeLimit();
  // The mode the columns are fitted with when the client width changes; -1 (none) here.
  virtual int GetAutoFitMode();
  // Mode 4's answer for the column. False here.
  virtual bool IsColumnAutoSized(int column);

  // ---- Overrides of the layers below ----
  // The report control's size, plus the header band while the header shows.
  SIZE GetPreferredSize(const OVSizeQuery& query) override;
  // The rectangle's left and right become the column's (scrolled); a negative column
  // leaves it.
  void ClipRectToColumn(RECT& rect, int column) override;
  int GetColumnPosition(int column) override;        // its order, -1 when none
  int GetColumnAtPosition(int position) override;    // the column shown there, -1 outside
  int GetColumnCount() override;                     // the bar's items; 0 without a bar
  // False without columns or for a column outside the count; else the edit layer's.
  bool CanEditColumn(const OVTypedArray<OVListItem*>& items, int column) override;
  // The first item's cell (GetCellRect) in content coordinates; empty without items.
  RECT GetEditRect(const OVTypedArray<OVListItem*>& items, int column) override;

  // ---- Overrides of the list model ----
  // A horizontal scroll (1) repaints the header bar; then the layers below.
  void MarkDirty(uint32_t flags) override;
  // The model's item; the column under the point is the header's span hit (-1 beside the
  // columns), or 0 in a list without columns.
  OVListItem* ItemFromPoint(int x, int y, int* column, bool outsideToo) override;
  // The header band comes off the top of rect (fitting the columns first when the client
  // width changed and GetAutoFitMode asks); the rest goes to the layers below.
  bool ArrangeItems(RECT* rect) override;
  // The columns' width: the rows are at least as wide.
  int GetMinItemWidth() override;

  // ---- Columns ----
  // A new column at position (clamped) with text, format (0 left, 1 right, 2 centred)
  // and width (-1: 100). The position used; -1 when no header bar could be made.
  int InsertColumn(int position, const OVString& text, int format, int width);
  int AddColumn(const OVString& text, int format, int width);
  // False without a bar or for a column outside the count.
  bool RemoveColumn(int column);
  OVString GetColumnText(int column);
  // A changed caption repaints without a new layout of the rows.
  void SetColumnText(int column, const OVString& text);
  // The column's rectangle (client coordinates; the header band's top and bottom), after
  // bringing the layout up to date; moved left by the horizontal scroll position when
  // scrolled. Empty without a bar or for a column outside the count.
  RECT GetColumnRect(int column, bool scrolled);
  int GetColumnWidth(int column);
  // A negative width takes the viewport's. Clamped to 16..2000; false when unchanged.
  bool SetColumnWidth(int column, int width);
  // To display position newOrder. False for a bad column or the same position.
  bool MoveColumn(int column, int newOrder);
  // For every column (in column order), the item's cell in window coordinates: the
  // column's scrolled rectangle narrowed to the item's row; empty for a column without
  // width, wholly left of the item or starting right of the viewport.
  void GetColumnRects(OVListItem* item, OVTypedArray<RECT>& rects);
  // The item's row (window coordinates) with the column's scrolled left and right; empty
  // for an empty row or a column without a rectangle.
  RECT GetCellRect(OVListItem* item, int column);
  // Removes every column (the bar lays out and the rows follow). False without a bar or
  // when there was no column.
  bool UpdateHeaderBar();
  // The header bar; with create, made (and added to the children) when there is none.
  // Null unless it is a window.
  OVHeaderBar* GetHeaderBar(bool create);
  // The grid lines between columns: for each column a line at its right edge - 1 from
  // top - 1 to bottom (window coordinates) in the column separator colour. True.
  bool DrawColumnSeparators(const OVListPaintContext& context, OVCanvas* canvas, int top, int bottom);
  // Replaces the rows with texts at the top level: an empty-titled column first when there
  // is none; images[i] and checks[i] (the item's check bits) when given and long enough
  // (else -1 and 0); the row at selectIndex (-1 none) selected. True.
  bool SetItemList(const OVStringArray& texts, int selectIndex, const OVIntArray* images, const OVIntArray* checks);

  // ---- Auto-size ----
  // Sizes the columns first..last (-1: the last one) by mode (AutoSizeMode) into width
  // (-1: the viewport's, less room for a vertical bar that does not show yet); the bar is
  // hidden while the widths change. Mode 4 answers IsColumnAutoSized(width). False for
  // mode -1, without columns or a header bar, or when nothing could be measured.
  bool AutoSizeColumns(int first, int last, int mode, int width) override;
  // The content widths of the columns first..last (see AutoSizeColumns): each column's
  // header caption (text width + 12) and every (rows / GetAutoSizeSampleDivisor)-th row's
  // MeasureCell, the 85th percentile when UsesWidthPercentile (unless the widest is within
  // 16 px of it), plus padding, within 16..2000; a fixed width wins. *available (may be
  // null) is filled in when -1. The widths and their column numbers go to the arrays.
  // False without columns, or with less than 1 pixel available in modes 1-3.
  bool MeasureColumns(int first, int last, int* available, int mode, OVIntArray& widths, OVIntArray& columns);

  // ---- Options and state ----
  // The header band is reserved and the bar shown (default on).
  void SetHeaderShown(bool shown);
  bool IsHeaderShown() const { return headerShown_; }
  // A header click sorts by the column (default on).
  void SetSortOnClick(bool on) { sortOnClick_ = on; }
  bool SortsOnClick() const { return sortOnClick_; }
  // Raised while the header bar reports a click.
  bool IsInHeaderClick() const { return inHeaderClick_; }
  // The right edge of the rightmost column after the last header layout (-1 before).
  int GetColumnsWidth() const { return columnsWidth_; }
  // The height of the header band (a line of the list's font + 6), whether it shows or not.
  int GetHeaderHeight();

 protected:
  // The column under a point: the header bar's column there (0 without columns shown).
  int ColumnAtPoint(int x, int y) override;

 private:
  // The columns over the band: the bar moved there and laid out; with fitSingle, a single
  // column of a list without a header spans the band. Sets the columns width.
  void LayoutColumns(const RECT& band, bool fitSingle);
  // The bar's left edge in the control (the band's left).
  int GetBarLeft();

  OVWndRefT<OVHeaderBar> bar_;
  int columnsWidth_ = -1;
  bool fitting_ = false;
  int lastClientWidth_ = 0;
  int lastClientHeight_ = 0;
  bool headerShown_ = true;
  bool sortOnClick_ = true;
  bool inHeaderClick_ = false;
  // The rectangle the last arrangement received and the one it left for the rows: the
  // model arranges its stored items rectangle again after a horizontal scroll, which must
  // not lose another band.
  RECT arrangedRect_{0, 0, 0, 0};
  RECT itemsRect_{0, 0, 0, 0};
};
