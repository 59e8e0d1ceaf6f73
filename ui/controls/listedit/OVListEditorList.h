#pragma once
// OVListEditorList: the list of a list editor (OVListEditor): a one-column rich report
// list that shows the source's items as flat rows, each text indented once per nesting
// level. It tells its editor of check-box changes, selection changes, the Delete key,
// item menus and activations, and drags an item through the list to reorder it.
//
// Ownership: a windowless child of its editor, which it knows by a plain pointer (the
// editor outlives it).
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVArray.h"
#include "core/OVString.h"
#include "ui/lists/report/OVReportCtrlRich.h"

class OVListEditor;

class OVListEditorList : public OVReportCtrlRich {
 public:
  explicit OVListEditorList(OVListEditor* editor);
  ~OVListEditorList() override;

  // The rich layer's, then the list's options: no header, single selection, no check
  // selecting, no in-place editing, no focus item.
  void Initialize() override;
  // Delete removes the selected item when the editor's "Remove" command allows it; the
  // key then goes on to the list's own handling.
  bool HandleKey(int key, bool isCharacter) override;
  // "Drag items to reorder list" while the editor reorders; no tip otherwise.
  bool GetItemTooltipText(const OVTipKey& key, OVString& text) override;
  // -1: the tooltip's own delay.
  int GetTooltipIdAt(const POINT& point) override;
  // A drag of the selected item: it moves one sibling towards the row under the point
  // (the first row above the list, the last below it) without passing it, and the drag
  // goes on from its new row. Nothing unless the editor reorders.
  bool StartItemDrag(const OVTypedArray<OVListItem*>& items, int x, int y) override;
  // Remembers the activated row for the editor (-1 for empty space), then fires event 31.
  bool OnItemActivated(OVListItem* item, int x, int y, bool byKeyboard) override;

  // ---- Overrides of the list model ----
  // The model applies the state, then the editor's source hears of it (not while the
  // editor rebuilds the list).
  bool ApplyCheckState(OVListItem* item, int state) override;
  // The editor's commands menu at the selected item.
  bool ShowContextMenu(OVListItem* const* items, int count, int screenX, int screenY) override;
  // Event 30, then the editor refreshes its buttons and tells its source.
  bool OnSelectionChanged() override;

  // The row the last activation was on; -1 for empty space.
  int GetActivatedIndex() const { return activatedIndex_; }
  // The screen rectangle of the row at index; empty for none.
  RECT GetRowScreenRect(int index);

 private:
  OVListEditor* editor_;
  int activatedIndex_ = -1;
};
