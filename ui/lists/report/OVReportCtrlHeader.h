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
};
