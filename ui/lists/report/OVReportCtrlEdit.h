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
  explicit OVReportCtrlEdit(OVSkinService* skin = nullptr);
  ~OVReportCtrlEdit() override;
};
