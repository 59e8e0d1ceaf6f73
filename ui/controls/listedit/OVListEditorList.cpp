// OVListEditorList: the list editor's list: its options, keys, tips, drags and what it
// tells its editor.

#include "ui/controls/listedit/OVListEditorList.h"

#include "system/modules/OVBridges.h"
#include "ui/controls/listedit/OVListEditor.h"
#include "ui/controls/listedit/OVListEditorSource.h"

// Turns input on the rows into requests to the editor and its source, working in flat row indexes
// whose nesting the editor interprets. A reorder goes to the source first and the rows are then
// rebuilt from it, while a check change is applied to the row first and then reported. Delete,
// drags and selection changes hold a destroy watch, because the list may be gone when the calls
// they make return.
OVListEditorList::OVListEditorList(OVListEditor* editor) : editor_(editor) {}

OVListEditorList::~OVListEditorList() = default;

void OVListEditorList::Initialize() {
  OVReportCtrlRich::Initialize();
  // Report view (bits 0-1: 1), one selected row, no header; the border after the style,
  // which would take it from the second style word.
  ModifyStyleBits(0, 0, 1 | kStyleSingleSelection | kStyleNoColumnHeader);
  SetBorder(true);
  SetSelectOnCheck(false);
  SetEditable(false);
  SetUseFocusItem(false);
  EnableTextTips(true);
}

bool OVListEditorList::HandleKey(int key, bool isCharacter) {
  if (!isCharacter && key == VK_DELETE && editor_ != nullptr) {
    const OVString remove = GetLocalizedString(L"Remove");
    const int index = editor_->GetSelectedIndex();
    // HasCommand is needed as well: IsButtonEnabled judges only whether removal is possible at
    // index, not whether this editor was given the command.
    if (editor_->HasCommand(remove) && editor_->IsButtonEnabled(remove, index)) {
      OVWndDestroyWatch watch(this);
      editor_->ExecuteButton(remove, GetRowScreenRect(index));
      if (watch.IsDestroyed()) return true;
    }
  }
  return OVReportCtrlRich::HandleKey(key, isCharacter);
}

bool OVListEditorList::GetItemTooltipText(const OVTipKey&, OVString& text) {
  if (editor_ == nullptr || !editor_->GetReordering()) return false;
  text = GetLocalizedString(L"Drag items to reorder list");
  return true;
}

int OVListEditorList::GetTooltipIdAt(const POINT&) { return -1; }

bool OVListEditorList::StartItemDrag(const OVTypedArray<OVListItem*>& items, int x, int y) {
  if (editor_ == nullptr || !editor_->GetReordering() || items.IsEmpty()) return false;
  OVListItem* dragged = items[0];
  const int index = GetItemIndex(dragged);
  const int count = GetItemCount();
  if (index < 0 || count <= 0) return false;
  int target = IndexAtPoint(x, y, nullptr);
  // Off the rows, a point above the client area means the first row; any other point, including
  // blank space under the last row, means the last.
  if (target < 0) target = y < GetClientRectangle().top ? 0 : count - 1;
  if (target == index) return false;
  const int direction = target < index ? -1 : 1;
  const int sibling = editor_->GetMoveTarget(index, direction);
  if (sibling < 0) return false;
  const int moved = editor_->GetMovedPosition(index, sibling);
  // A step that would carry the item past the row under the point waits for the pointer.
  if ((direction < 0 && moved < target) || (direction > 0 && moved > target)) return false;
  OVListEditorSource* source = editor_->GetSource();
  OVWndDestroyWatch watch(this);
  if (source == nullptr || !source->MoveItem(editor_, index, sibling) || watch.IsDestroyed()) return false;
  // The full rebuild makes the rows anew, so dragged must not be used after it; only the index
  // moved still identifies the item.
  editor_->RebuildList(true, moved);
  // The drag goes on from the item's new row: the next move out of it drags again.
  pressedItem_ = GetItemAt(moved);
  buttonDown_ = pressedItem_ != nullptr;
  return true;
}

bool OVListEditorList::OnItemActivated(OVListItem* item, int x, int y, bool byKeyboard) {
  // Stored before the base call, which fires the event, so a handler already reads the new row.
  activatedIndex_ = item != nullptr ? GetItemIndex(item) : -1;
  return OVReportCtrlRich::OnItemActivated(item, x, y, byKeyboard);
}

bool OVListEditorList::ApplyCheckState(OVListItem* item, int state) {
  const bool applied = OVReportCtrlRich::ApplyCheckState(item, state);
  if (!applied || editor_ == nullptr || editor_->IsRebuilding() || editor_->GetState() != kOVWndCreated) {
    return applied;
  }
  OVListEditorSource* source = editor_->GetSource();
  bool cascade = false;
  // The state is read back from the row, so the source hears what the model now holds rather than
  // what was requested.
  if (source != nullptr) source->SetCheckState(editor_, GetItemIndex(item), GetCheckState(item, &cascade));
  return applied;
}

bool OVListEditorList::ShowContextMenu(OVListItem* const*, int, int, int) {
  if (editor_ == nullptr) return false;
  // Without a selection the index is -1 and the rectangle comes out empty, which ShowCommandsMenu
  // accepts.
  editor_->ShowCommandsMenu(GetRowScreenRect(editor_->GetSelectedIndex()));
  return true;
}

bool OVListEditorList::OnSelectionChanged() {
  OVWndDestroyWatch watch(this);
  const bool result = OVReportCtrlRich::OnSelectionChanged();
  // The watch is tested first because editor_ is itself a member of the possibly destroyed list.
  if (!watch.IsDestroyed() && editor_ != nullptr) editor_->OnListSelectionChanged();
  return result;
}

RECT OVListEditorList::GetRowScreenRect(int index) {
  RECT rect{0, 0, 0, 0};
  if (!GetItemRectAt(index, rect, false)) return RECT{0, 0, 0, 0};
  ClientToScreenRect(rect);
  return rect;
}
