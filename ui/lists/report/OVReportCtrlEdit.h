#pragma once
// OVReportCtrlEdit: the in-place editing layer: edits a cell's text with the universal edit host laid over the cell and stores it into the list model when editing ends.
//
// Every layer of the report control keeps the class name "OVReportCtrl"; the layer adds
// its operations after those of the layer below and hands on what it does not take over.
//
// Threading: the UI thread.

#include "ui/lists/report/OVReportCtrlFind.h"

class OVReportCtrlEdit : public OVReportCtrlFind {
 public:
  // ---- Column operations of the layer (the header layer answers them for its columns) ----
  // The display position of a column: 0 here.
  virtual int GetColumnPosition(int column);
  // The column shown at a display position: 0 here.
  virtual int GetColumnAtPosition(int position);
  // 1 here.
  virtual int GetColumnCount();
  // The cells of the column may be edited for these items: not here (editing is off).
  virtual bool CanEditColumn(const OVTypedArray<OVListItem*>& items, int column);
  // Where the editor of the cell goes (content coordinates): the first item's text
  // rectangle; empty without items.
  virtual RECT GetEditRect(const OVTypedArray<OVListItem*>& items, int column);

  explicit OVReportCtrlEdit(OVSkinService* skin = nullptr);
  ~OVReportCtrlEdit() override;
};
