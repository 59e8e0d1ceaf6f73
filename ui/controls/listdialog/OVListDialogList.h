#pragma once
// OVListDialogList: the check list of the list dialog (OVListDialogCtrl). One column
// "Name" without a header bar, single selection, a border, check boxes that do not
// select, in-place renaming. Its rows are the dialog's entries with a text, in entry
// order (OVListValue::EntryOfRow): a check box, a rename or a drag changes the entry
// behind the row, and the dialog rebuilds the rows from its value.
//
// Keys: Enter fires 1000 (commit) and Escape 1001 (cancel) on the dialog; the right-click
// menu is the dialog's (OVListDialogCtrl::ShowItemMenu). Dragging a row of an ordered
// list moves its entry to the row under the cursor until the button is released.
//
// Ownership: the dialog owns the list (a child); the list only points back to it.
//
// Threading: the UI thread.

#include <windows.h>

#include "ui/lists/report/OVReportCtrlRich.h"

class OVListDialogCtrl;

class OVListDialogList : public OVReportCtrlRich {
 public:
  explicit OVListDialogList(OVListDialogCtrl* control);
  ~OVListDialogList() override;

  // The check list's look and options, then the report control's setup.
  void Initialize() override;
  // Enter (unless it is let through to a dialog's default button) and Escape are the
  // list's own, besides the report control's keys.
  bool WantsKey(int virtualKey) override;
  // Enter: 1000, Escape: 1001 on the dialog; other keys the report control's.
  bool HandleKey(int key, bool isCharacter) override;
  bool CanShowItemMenu(OVListItem*) override { return true; }
  // "Right-click for more options".
  bool GetItemTooltipText(const OVTipKey& key, OVString& text) override;
  bool OnItemTooltip(const OVTipKey&) override { return true; }
  int GetTooltipIdAt(const POINT&) override { return -1; }
  bool CommitsUnchangedText(const OVString&) override { return false; }
  // The renamed row's entry takes the text; the rows are rebuilt selecting it.
  bool CommitEdit(const OVTypedArray<OVListItem*>& items, int column, const OVString& text) override;
  // The one column fills the width.
  int GetAutoFitMode() override { return kAutoSizeEqual; }
  // Ordered lists only: the dragged row's entry moves to the row under (x, y) and the
  // drag goes on until the left button is released.
  bool StartItemDrag(const OVTypedArray<OVListItem*>& items, int x, int y) override;
  // While a row is dragged, it follows the cursor; then the lasso layer's tracking.
  void TrackMouse(int x, int y) override;
  LRESULT OnLButtonUp(int x, int y) override;
  // The entry behind the row takes the new state: 1 checked, 2 mixed, 0 otherwise.
  bool ApplyCheckState(OVListItem* item, int state) override;
  // The dialog's menu at the point (screen coordinates).
  bool ShowContextMenu(OVListItem* const* items, int count, int screenX, int screenY) override;

  // Enter goes on to a dialog's default button instead of committing.
  void SetLetEnterThrough(bool on) { letEnterThrough_ = on; }
  // A row is being dragged.
  bool IsDraggingRow() const { return draggedRow_ >= 0; }
  // The dragged row (index) moves to the row under (x, y) (client coordinates); the row
  // it ends at, -1 when nothing moved.
  int DragRowTo(int row, int x, int y);

 private:
  OVListDialogCtrl* control_;
  bool letEnterThrough_ = false;
  int draggedRow_ = -1;
};
