#pragma once
// OVReportCtrlRich: the rich layer: per-cell records (text override, font, images, progress, choices), cell painting and the tile look. Concrete lists such as the download list derive from it.
//
// Every layer of the report control keeps the class name "OVReportCtrl"; the layer adds
// its operations after those of the layer below and hands on what it does not take over.
//
// Threading: the UI thread.

#include "ui/lists/report/OVReportCtrlHeader.h"

class OVReportCtrlRich : public OVReportCtrlHeader {
 public:
  explicit OVReportCtrlRich(OVSkinService* skin = nullptr);
  ~OVReportCtrlRich() override;
};
