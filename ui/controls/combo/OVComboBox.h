#pragma once
// OVComboBox: the framework's combo box, a windowless edit control (OVEditCtrl) with a
// drop-down button and a pluggable drop-down (OVComboDropDownBase) that shows the items
// in a popup. Each item is a pair of texts: the text shown and a value text. The
// selection is a list of texts; the edit part always shows them joined with the
// separator ("; "), and typing into an editable combo box selects the items typed.
//
// Two modes (Create): a drop-down list (read-only text; a click anywhere, Enter, Down,
// Right or a letter opens the list; the wheel steps through the items) and an editable
// combo box (typing with suggestions from the item texts; the button, Down and the wheel
// open the list). Every combo box owns a single-selection OVComboDropDown from its
// construction; SetDropDown puts another in its place (a check list selects several).
//
// Events (OVEventWnd::FireEvent, both arguments 0): 11 the drop-down is about to open,
// 12 it closed and the selection text changed, 13 it closed, 1000 after 13 when the
// selection of a drop-down list changed or the drop-down was opened by a letter key;
// and the edit control's own (20, 21, 22, 1000 Enter, 1001, 1002).
//
// Files: OVComboBox.cpp (creation, items, selection, the text and selection kept in
// step, the settings history), OVComboBoxInput.cpp (the drop-down's run, keys, the
// mouse, painting, sizes, focus).
//
// Ownership: the drop-down when it was given owned (the default one is).
//
// Threading: the UI thread, except GetAutoCompleteList, which the autocompletion job
// calls on its worker: it reads a snapshot of the item texts that the UI thread replaces
// (never changes) whenever the items change.

#include <windows.h>

#include "core/OVArray.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "system/diagnostics/OVStopwatch.h"
#include "ui/controls/combo/OVComboDropDownBase.h"
#include "ui/controls/edit/OVEditCtrl.h"

class OVComboBox : public OVEditCtrl {
 public:
  // Events fired on the control.
  static constexpr int kDropDownOpening = 11;
  static constexpr int kDropDownChanged = 12;
  static constexpr int kDropDownClosed = 13;
  // A press of the drop-down button this soon after the list closed does not reopen it
  // (it is the press that closed the list).
  static constexpr int kReopenGuardMs = 100;

  // widthChars 4, the close clock started, an owned single-selection OVComboDropDown.
  OVComboBox();
  // The drop-down goes when owned, then the edit control.
  ~OVComboBox() override;

  const char* GetClassName() const override;
  // "OVComboBox", then the edit control's test.
  bool IsKindOf(const char* className) const override;
  // Stores the mode; frame style 2, select-all on activation, read-only for a drop-down
  // list, suggestions for an editable one; then OVEditCtrl::Create (parent, id).
  bool Create(const OVWndRef& parent, bool dropDownList, int id);
  using OVControlWnd::Create;

  // ---- Drop-down and options ----
  // The current drop-down goes when it was owned; dropDown (may be null) takes its
  // place. True.
  bool SetDropDown(OVComboDropDownBase* dropDown, bool owned);
  OVComboDropDownBase* GetDropDown() const { return dropDown_; }
  bool IsDropDownList() const { return dropDownList_; }
  // Delete in the open list removes the highlighted item.
  void SetItemsRemovable(bool removable) { removableItems_ = removable; }
  bool AreItemsRemovable() const { return removableItems_; }
  // A check-list drop-down lists the selected items first; always true.
  bool ListsSelectedFirst() const { return selectedFirst_; }
  const OVString& GetSeparator() const { return separator_; }
  // The text between selected texts ("; "); an empty one is refused (the text could not
  // be split again).
  void SetSeparator(const OVString& separator);
  bool IsDropDownOpen() const { return dropDownOpen; }

  // ---- Items (nothing without a drop-down) ----
  void AddItem(const OVString& text, const OVString& value);
  // The value written as a signed decimal number.
  void AddItem(const OVString& text, int value);
  // Forwards to the drop-down: each list given replaces its part.
  bool SetContent(const OVStringArray* selected, const OVStringArray* texts, const OVStringArray* values);
  // Replaces the items (values may be null), keeps the selection.
  void SetItems(const OVStringArray& texts, const OVStringArray* values);
  // No items, nothing selected.
  void ClearItems();
  void GetItemTexts(OVStringArray& out);
  void GetItemValues(OVStringArray& out);
  int GetItemCount();
  // The drop-down changed its items itself (removed one from the open list, say): the
  // completion snapshot is made again.
  void OnItemsChanged();

  // ---- Selection (texts compared exactly) ----
  void GetSelectedTexts(OVStringArray& out);
  // The selected texts joined with the separator.
  OVString GetSelectionText();
  // The item index of the first selected text; -1 for none or a text that is no item.
  int GetSelectedIndex();
  // The item index of every selected text that is an item, in selection order.
  void GetSelectedIndexes(OVIntArray& out);
  // The value of the item at GetSelectedIndex; empty for none.
  OVString GetSelectedItemText();
  // The value of every selected text that is an item, in selection order.
  void GetSelectedItemValues(OVStringArray& out);
  // text split at the separator (an empty text selects nothing) becomes the selection;
  // texts and values (each may be null) replace the items as SetContent does.
  void SetSelectionFromText(const OVString& text, const OVStringArray* texts, const OVStringArray* values);
  // The item at index alone; an index out of range empties the selection (false).
  bool SelectIndex(int index);
  // The item whose VALUE is value (not its text); nothing selected and false when no
  // item has it.
  bool SelectText(const OVString& value);
  // The items whose values are given, in the given order; true when every one was
  // found (the found ones are selected either way).
  bool SelectTexts(const OVStringArray& values);
  // The edit text becomes the joined selection (with the change events), unless the two
  // are being brought into step already.
  void UpdateTextFromSelection();

  // ---- The drop-down's run (OVComboBoxInput.cpp) ----
  // open: runs the drop-down until it closes (see the events); false when it was open
  // already, or when the combo box went away meanwhile (nothing of it may be touched
  // then). key (a letter, or -1) is pressed again in the open list. !open: closes an
  // open drop-down; false when none was open.
  bool DropDown(bool open, int key);
  // The drop-down button: closes an open drop-down, else opens it unless it closed
  // less than kReopenGuardMs ago. True.
  bool ToggleDropDown();

  // ---- History in a settings node (flags 0) ----
  // The node's values become the item texts, the selection text first ("0", "1", ...);
  // texts equal to the selection text (ignoring case) are not written twice.
  void SaveItemsToSettings(const OVString& nodeName);
  // The node's values (trimmed, empty ones left out) become the items (no values); the
  // selection is *selection, else the first item text; removable items on.
  void LoadItemsFromSettings(const OVString& nodeName, const OVString* selection);

  // ---- Primary operations ----
  // An open drop-down closes first.
  void KillAllTimers() override;
  // Flag bit 0 asks for the text part alone (the edit control's answer); otherwise the
  // drop-down's answer, (-1, -1) without one.
  SIZE GetPreferredSize(const OVSizeQuery& query) override;
  // deep: also while the focus is inside the drop-down's popup.
  bool HasFocus(bool deep) override;
  // Enter too while the drop-down is open.
  bool WantsKey(int virtualKey) override;

  // ---- The edit control's operations ----
  // The combo look; a drop-down list draws its text with the frame and answers false
  // (the edit control then paints no text cells).
  bool PaintFrame(OVCanvas* canvas, const RECT& rect, bool content) override;
  // A drop-down list: any press toggles the drop-down.
  bool HandleLButtonDown(int x, int y, const OVEditPosition& position) override;

  // ---- Event operations ----
  // The drop-down button follows the control: enabled, pressed while open, hot.
  void UpdateVisualState(int x, int y) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  // A drop-down list steps the selection (no wrap; the first item when none); an
  // editable one scrolls the open list or opens it.
  LRESULT OnMouseWheel(int delta, int x, int y) override;

  // ---- The text interface ----
  bool HasDropDownButton() override { return true; }
  bool OnDropDownButton() override;
  // The suggestions first; a drop-down list opens on Enter, Down, Right and A-Z (the
  // letter goes on to the list), an editable one on Down.
  bool HandleKey(int key, bool ctrl, bool shift) override;
  // Only an editable combo box has the edit context menu.
  void ShowContextMenu(int x, int y) override;
  // Typing: the text split at the separator becomes the selection; then event 20.
  void OnTextChanged() override;
  // The item texts (any thread). True.
  bool GetAutoCompleteList(OVStringArray& out) override;

 private:
  struct CompletionTexts;
  // The hover look: the mouse is over the control or it has the focus.
  bool IsHot();
  // Hides the suggestion popup and stops its searches.
  void HideSuggestionPopup();
  // Makes the completion snapshot from the drop-down's item texts.
  void RefreshCompletionTexts();

  OVStopwatch closeWatch_;
  OVComboDropDownBase* dropDown_ = nullptr;
  bool ownsDropDown_ = false;
  OVString separator_{L"; "};
  bool syncing_ = false;
  bool dropDownList_ = true;
  bool removableItems_ = false;
  bool selectedFirst_ = true;
  // The item texts the autocompletion job copies (owned).
  CompletionTexts* completion_ = nullptr;
};
