#pragma once
// OVReportCtrlFind: the find layer: searches the list for the text typed into the in-place find toolbar along the bottom of the rows (find as you type, next, previous, all).
//
// Every layer of the report control keeps the class name "OVReportCtrl"; the layer adds
// its operations after those of the layer below and hands on what it does not take over.
//
// Threading: the UI thread.

#include "ui/lists/report/OVReportCtrlTips.h"

class OVReportCtrlFind : public OVReportCtrlTips {
 public:
  explicit OVReportCtrlFind(OVSkinService* skin = nullptr);
  ~OVReportCtrlFind() override;
};
