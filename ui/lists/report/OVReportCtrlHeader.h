#pragma once
// OVReportCtrlHeader: the columns and header layer: owns the header bar whose items are the list's columns, reserves the header band above the rows, answers the column questions of the layers below and sorts on header clicks.
//
// Every layer of the report control keeps the class name "OVReportCtrl"; the layer adds
// its operations after those of the layer below and hands on what it does not take over.
//
// Threading: the UI thread.

#include "ui/lists/report/OVReportCtrlLasso.h"

class OVReportCtrlHeader : public OVReportCtrlLasso {
 public:
  explicit OVReportCtrlHeader(OVSkinService* skin = nullptr);
  ~OVReportCtrlHeader() override;

  // Whether the list shows columns. True.
  virtual bool HasColumns() { return true; }
  // The width in pixels a cell's content needs. 0 here.
  virtual int MeasureCell(int /*column*/, OVListItem* /*item*/, OVFont* /*font*/) { return 0; }
  // For every column, the cell rectangle of item (window coordinates); an empty one
  // for a column not shown. No columns here.
  void GetColumnRects(OVListItem* /*item*/, OVTypedArray<RECT>& rects) { rects.RemoveAll(); }
  // The item's rectangle with the column's left and right edges; empty without one.
  RECT GetCellRect(OVListItem* /*item*/, int /*column*/) { return RECT{0, 0, 0, 0}; }
  // The column separator lines of a row from top to bottom. Nothing here.
  void DrawColumnSeparators(const OVListPaintContext& /*context*/, OVCanvas* /*canvas*/, int /*top*/, int /*bottom*/) {}
  // The header band is reserved and the bar shown (the default).
  void SetHeaderShown(bool /*on*/) {}
  // Inserts a column at position (clamped); width -1 is 100. The new column's number,
  // -1 without a header bar.
  int InsertColumn(int /*position*/, const OVString& /*text*/, int /*format*/, int /*width*/) { return -1; }
  // Removes every column; false when there was none or no bar.
  bool UpdateHeaderBar() { return false; }
  // The number of columns; 0 without a bar.
  int GetColumnCount() { return 0; }
  // A negative width is the viewport's; clamped to 16..2000. False without the column.
  bool SetColumnWidth(int /*column*/, int /*width*/) { return false; }
};
