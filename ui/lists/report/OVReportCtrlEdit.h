#pragma once
// OVReportCtrlEdit: the in-place editing layer of the report control. It lays an editor
// (the control layer's universal edit host, made through ui/lists/report/OVEditorHost.h)
// over a cell, lets Tab, the arrows, Enter, Home, End and the page keys move it from
// cell to cell, and stores the text into the list model when editing ends, unless it
// was cancelled. Editing starts from a slow second click on the current cell, from a
// first click when edit on first click is on, from a right-click while the left button
// is held, or from the application (EditItem). Lists that edit switch it on
// (SetEditable); until the control layer connects the editor nothing edits.
//
// Columns side by side are the header layer's: here a row is one column (0), and the
// header layer answers the column operations.
//
// Timer 3001 starts the slow-click edit 250 ms after the click.
//
// Every layer of the report control keeps the class name "OVReportCtrl"; the layer adds
// its operations after those of the layer below and hands on what it does not take over.
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVArray.h"
#include "core/OVString.h"
#include "ui/lists/report/OVEditorHost.h"
#include "ui/lists/report/OVReportCtrlFind.h"

class OVReportCtrlEdit : public OVReportCtrlFind, public OVEditorHostCallback {
 public:
  static constexpr UINT_PTR kSlowClickTimer = 3001;
  static constexpr UINT kSlowClickDelayMs = 250;

  explicit OVReportCtrlEdit(OVSkinService* skin = nullptr);
  ~OVReportCtrlEdit() override;

  // ---- Operations appended, in slot order ----
  // The display position of a column, and the column at a display position: 0 here.
  virtual int GetColumnPosition(int column);
  virtual int GetColumnAtPosition(int position);
  // 1 here.
  virtual int GetColumnCount();
  // The editable flag.
  virtual bool CanEditColumn(const OVTypedArray<OVListItem*>& items, int column);
  // Whether leaving the editor with its text unchanged still stores it; false.
  virtual bool CommitsUnchangedText(const OVString& text);
  // The model's text of the first item's column; empty without items.
  virtual OVString GetEditText(const OVTypedArray<OVListItem*>& items, int column);
  // The first item's text rectangle in content coordinates; empty without items.
  virtual RECT GetEditRect(const OVTypedArray<OVListItem*>& items, int column);
  // A new single-line editor in this control holding GetEditText; none without items
  // or without the control layer's editor.
  virtual OVWnd* StartEdit(const OVTypedArray<OVListItem*>& items, int column);
  // Moves the editor for a navigation key (Tab, Left, Right, Enter, Down, Up, Home,
  // End, Page Up, Page Down); false when keyboard moves are off. Other keys do nothing.
  virtual bool EditNextCell(int key);
  // The model's SetItemText for every item. True (the model applies the change).
  virtual bool CommitEdit(const OVTypedArray<OVListItem*>& items, int column, const OVString& text);

  // ---- Interfaces ----
  // With an item: it is scrolled into view (with its children, as far as they fit),
  // becomes the focus item and is edited alone; without one, the selected items are
  // edited. An edit still open is stored first. Then BeginEdit.
  bool EditItem(OVListItem* item, int column, bool testOnly);
  // Opens the editor over the items' cell (column -1: the current column). False when
  // the cell may not be edited, the first item left the tree or no editor could be
  // made; true at once when only testing.
  bool BeginEdit(const OVTypedArray<OVListItem*>& items, int column, bool testOnly);
  // Ends an open edit: the reason 1 (Escape) cancels; otherwise the editor's text is
  // stored unless it is the text the editor opened with - then only Enter (end reason
  // 2) or CommitsUnchangedText stores it. Nothing while an end runs already.
  void EndEdit(int reason);
  // The item and column under a point (client coordinates) become the current cell;
  // nothing found forgets the current item.
  void ArmCell(int x, int y);
  // The column of the armed or last edited cell; type-ahead and find match it.
  int GetCurrentColumn() const { return currentColumn_; }
  // The column being edited; -1 when no editor is open.
  int GetEditColumn() const { return editColumn_; }
  OVListItem* GetCurrentItem() const { return currentItem_; }
  OVWnd* GetEditor() { return editor_.Get(); }
  const OVString& GetInitialText() const { return initialText_; }

  // ---- Options ----
  void SetEditable(bool on) { editable_ = on; }
  bool IsEditable() const { return editable_; }
  void SetSlowClickEditing(bool on) { slowClickEditing_ = on; }
  void SetKeyboardMovesEditor(bool on) { keyboardMovesEditor_ = on; }
  void SetEditOnFirstClick(bool on) { editOnFirstClick_ = on; }
  void SetClickTogglesCheck(bool on) { clickTogglesCheck_ = on; }

  // ---- The editor's notifications ----
  // Key: EditNextCell; Commit and FocusLost: EndEdit with the editor's end reason (1
  // when the editor is gone). False without an editor.
  bool OnEditHostNotify(OVWnd* host, int code, int value) override;

  // ---- Overrides of the lower layers ----
  // The editor is removed, then the lower layers' tear-down.
  void KillAllTimers() override;
  // False while an editor is open.
  bool HandleKey(int key, bool isCharacter) override;
  // The current item is forgotten, then event 1002.
  void NotifyEditDone() override;
  // Arms the cell and starts an edit (first click, or the slow-click timer), or toggles
  // the check; then the report control's click.
  bool OnItemClicked(OVListItem* item, int x, int y) override;
  // While the left button is held, a right-click on a cell edits it (the whole
  // selection when the cell's item is selected): no item menu.
  bool ClaimsContextMenu() override;
  // An editor window exists.
  bool IsEditing() override;
  LRESULT OnTimer(UINT_PTR id) override;
  void OnLButtonDblClk(int x, int y) override;
  // A scroll (flags 1, 2), unless the edit is starting, ends an open edit first.
  void MarkDirty(uint32_t flags) override;
  // An open edit ends (EndEdit (0)).
  bool OnItemsCleared() override;

 protected:
  // The column under a point (client coordinates), -1 when no item is there: 0 here,
  // where a row is one column.
  virtual int ColumnAtPoint(int x, int y);

 private:
  // The last row index (sequence numbers of the rows that are not excluded).
  int GetLastRow();

  bool ending_ = false;
  OVWndRef editor_;
  OVTypedArray<OVListItem*> editedItems_;
  OVListItem* currentItem_ = nullptr;
  int editColumn_ = -1;
  int currentColumn_ = 0;
  bool editable_ = false;
  bool slowClickEditing_ = true;
  bool keyboardMovesEditor_ = true;
  bool editOnFirstClick_ = false;
  OVString initialText_;
  bool clickTogglesCheck_ = false;
  bool starting_ = false;
};

namespace ovlists {

// The slow second click: within 20 px of the last click (a zero distance counts) and
// more than 750 ms but less than 3500 ms after it.
bool IsSlowSecondClick(double msSinceLastClick, const POINT& lastClick, const POINT& click);

}  // namespace ovlists
