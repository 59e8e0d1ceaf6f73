// The list dialog's check list: keys, renaming, dragging, check boxes and the menu,
// each passed on to the dialog's value.

#include "ui/controls/listdialog/OVListDialogList.h"

#include "system/input/OVKeyboard.h"
#include "system/modules/OVBridges.h"
#include "ui/controls/listdialog/OVListDialogCtrl.h"
#include "ui/lists/model/OVListUpdateBlock.h"

// Turns input on the rows into changes of the dialog's value. Renames, drags and check changes
// first map the row to its entry, because an entry without a text has no row and the two indices
// can differ. Renames and moves then have the dialog rebuild the rows. A drag lives in
// draggedRow_: StartItemDrag sets it, TrackMouse updates it after each move, and releasing the
// button resets it to -1.
OVListDialogList::OVListDialogList(OVListDialogCtrl* control) : control_(control) {}

OVListDialogList::~OVListDialogList() = default;

void OVListDialogList::Initialize() {
  OVReportCtrlRich::Initialize();
  SetBorder(true);
  SetEditable(true);
  SetSelectOnCheck(false);
  EnableTextTips(true);
  // The report view (1) with one row per entry, no header band, one row selected at a
  // time; check boxes. (The bits to remove go after those added.)
  ModifyStyleBits(0, kStyleViewMask & ~1u, 1 | kStyleSingleSelection | kStyleNoColumnHeader);
  SetExtendedStyle(kExtendedStyleCheckBoxes);
}

bool OVListDialogList::WantsKey(int virtualKey) {
  if (virtualKey == VK_ESCAPE) return true;
  if (virtualKey == VK_RETURN) return !letEnterThrough_;
  return OVReportCtrlRich::WantsKey(virtualKey);
}

bool OVListDialogList::HandleKey(int key, bool isCharacter) {
  // During a rename both keys go to the base class, so they act on the edit and not on the whole
  // dialog.
  if (!isCharacter && !IsEditing()) {
    // The owner may end the edit, and this list with it: nothing after firing.
    if (key == VK_RETURN) {
      control_->FireToOwner(OVListDialogCtrl::kCommitEvent);
      return true;
    }
    if (key == VK_ESCAPE) {
      control_->FireToOwner(OVListDialogCtrl::kCancelEvent);
      return true;
    }
  }
  return OVReportCtrlRich::HandleKey(key, isCharacter);
}

bool OVListDialogList::GetItemTooltipText(const OVTipKey&, OVString& text) {
  text = GetLocalizedString(L"Right-click for more options");
  return true;
}

bool OVListDialogList::CommitEdit(const OVTypedArray<OVListItem*>& items, int, const OVString& text) {
  if (items.IsEmpty()) return false;
  OVListValue& value = control_->GetModel();
  int entry = value.EntryOfRow(GetItemIndex(items[0]));
  if (entry < 0) return false;
  value.SetEntryText(entry, text);
  control_->RebuildList(entry, true);
  return true;
}

int OVListDialogList::DragRowTo(int row, int x, int y) {
  OVListValue& value = control_->GetModel();
  if (!value.IsOrdered()) return -1;
  int target = IndexAtPoint(x, y, nullptr);
  if (target < 0 || target == row) return -1;
  int from = value.EntryOfRow(row);
  int to = value.EntryOfRow(target);
  if (from < 0 || to < 0) return -1;
  value.Move(from, to);
  control_->RebuildList(to, true);
  // The row is looked up again after the rebuild. With entries A, empty, B, dragging row 0 onto
  // row 1 moves entry 0 to 2, and entry 2 is then row 1.
  return value.RowOfEntry(to);
}

bool OVListDialogList::StartItemDrag(const OVTypedArray<OVListItem*>& items, int x, int y) {
  if (!control_->GetModel().IsOrdered() || items.IsEmpty()) return false;
  int row = GetItemIndex(items[0]);
  if (control_->GetModel().EntryOfRow(row) < 0) return false;
  int moved = DragRowTo(row, x, y);
  // The drag starts even if nothing moved yet. The -1 of DragRowTo must not be stored, as it would
  // mean that no drag is on.
  draggedRow_ = moved >= 0 ? moved : row;
  return true;
}

void OVListDialogList::TrackMouse(int x, int y) {
  OVWndDestroyWatch watch(this);
  OVReportCtrlRich::TrackMouse(x, y);
  // The base class's tracking may destroy this window, so the watch is tested before any member is
  // read.
  if (watch.IsDestroyed() || draggedRow_ < 0) return;
  // The button state is polled too, so a drag also ends when its release never reached
  // OnLButtonUp.
  if (!IsKeyDown(VK_LBUTTON)) {
    draggedRow_ = -1;
    return;
  }
  int moved = DragRowTo(draggedRow_, x, y);
  // Over empty space or the same row the result is -1; the old row is kept and the drag goes on.
  if (moved >= 0) draggedRow_ = moved;
}

LRESULT OVListDialogList::OnLButtonUp(int x, int y) {
  draggedRow_ = -1;
  return OVReportCtrlRich::OnLButtonUp(x, y);
}

bool OVListDialogList::ApplyCheckState(OVListItem* item, int state) {
  bool applied = OVReportCtrlRich::ApplyCheckState(item, state);
  int flag = state == kOVChecked     ? OVListValue::kChecked
             : state == kOVCheckMixed ? OVListValue::kPartlyChecked
                                      : OVListValue::kUnchecked;
  OVListValue& value = control_->GetModel();
  value.SetFlag(value.EntryOfRow(GetItemIndex(item)), flag);
  return applied;
}

bool OVListDialogList::ShowContextMenu(OVListItem* const*, int, int screenX, int screenY) {
  // A rectangle without size stands for the point.
  control_->ShowItemMenu(RECT{screenX, screenY, screenX, screenY});
  return true;
}
