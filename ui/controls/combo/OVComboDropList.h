#pragma once
// OVComboDropList: the list a combo box drop-down (OVComboDropDown) shows in its popup,
// a rich report control with one column and no header. Its keys: Escape closes without
// a change; Enter, Tab and Left close and take the choice (Tab then moves the focus on
// from the combo box); Right toggles the highlighted row's tick; Delete removes the
// highlighted item when the combo box allows it. A click on a row of a single-selection
// list takes it and closes. No horizontal scroll bar; a 1-pixel border.
//
// Threading: the UI thread.

#include "ui/lists/report/OVReportCtrlRich.h"

class OVComboDropDown;

class OVComboDropList : public OVReportCtrlRich {
 public:
  explicit OVComboDropList(OVComboDropDown* dropDown);
  ~OVComboDropList() override;

  OVComboDropDown* GetDropDown() const { return dropDown_; }

  // See the file comment; other keys go to the lower layers (type-ahead, arrows).
  bool HandleKey(int key, bool isCharacter) override;
  // The rich layer's click, then a single-selection list closes (taking the choice).
  bool OnItemClicked(OVListItem* item, int x, int y) override;
  // The focus selects no row: the drop-down has selected the current one.
  bool SelectsFirstItemOnFocus() override { return false; }
  // No horizontal bar and the border, then the list view's update.
  void UpdateVisualState(int x, int y) override;

 private:
  OVComboDropDown* dropDown_;  // not owned
};
