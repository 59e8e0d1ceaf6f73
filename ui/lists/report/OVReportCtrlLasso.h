#pragma once
// OVReportCtrlLasso: the lasso layer: selects items by dragging a rubber-band rectangle, scrolls at the viewport's edges, hands drags of selected items to derived lists and matches texts in the current column.
//
// Every layer of the report control keeps the class name "OVReportCtrl"; the layer adds
// its operations after those of the layer below and hands on what it does not take over.
//
// Threading: the UI thread.

#include "ui/lists/report/OVReportCtrlEdit.h"

class OVReportCtrlLasso : public OVReportCtrlEdit {
 public:
  explicit OVReportCtrlLasso(OVSkinService* skin = nullptr);
  ~OVReportCtrlLasso() override;

  // Whether a drag from (x, y) (client coordinates) may start a lasso. False here.
  virtual bool CanStartLasso(int /*x*/, int /*y*/) { return false; }
  // The lasso option: a drag over the rows may start a lasso.
  void SetLassoOn(bool on) { lassoOn_ = on; }
  bool IsLassoOn() const { return lassoOn_; }

 private:
  bool lassoOn_ = false;
};
