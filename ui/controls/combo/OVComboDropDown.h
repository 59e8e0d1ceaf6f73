#pragma once
// OVComboDropDown: the standard drop-down of a combo box. It owns the items (pairs of a
// text and a value, in list order) and the selection (texts in selection order, which
// need not be item texts), and shows them in an OVComboDropList inside the popup. In
// single-selection mode a click or Enter takes the clicked or highlighted item and
// closes the list; in check-list mode the ticked items become the selection when the
// popup closes (the selected ones listed first). Escape closes without a change.
//
// Ownership: the item records, the selection, and the list while the popup shows.
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVArray.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "ui/controls/combo/OVComboPopupDropDown.h"

class OVComboDropList;

class OVComboDropDown : public OVComboPopupDropDown {
 public:
  // The popup's height is at most this (the list scrolls beyond).
  static constexpr int kMaxListHeight = 400;
  // Room beside the widest text besides the vertical scroll bar.
  static constexpr int kTextMargin = 16;
  // The list's style word: report view, single selection, no column header, border,
  // child window.
  static constexpr DWORD kListStyle = 0x40804005;

  OVComboDropDown(OVComboBox* owner, bool checkList);
  // The items, the selection and a list that still exists go.
  ~OVComboDropDown() override;

  bool IsCheckList() const { return checkList_; }
  // The list while the popup shows; null otherwise.
  OVComboDropList* GetList() const { return list_; }

  // ---- The drop-down interface ----
  void GetSelectedTexts(OVStringArray& out) override;
  void GetItemTexts(OVStringArray& out) override;
  void GetItemValues(OVStringArray& out) override;
  // selected given: the combo box's text follows (UpdateTextFromSelection).
  bool SetContent(const OVStringArray* selected, const OVStringArray* texts, const OVStringArray* values) override;
  bool AddItem(const OVString& text, const OVString& value) override;
  // Width: the combo box margins + the larger of the widest item text and those
  // margins (with flag bit 1 -1); height: the edit part's. Without a skin service the
  // margins and the height count 0.
  SIZE GetPreferredSize(const OVSizeQuery& query) override;
  // Scrolls the open list; false when no list shows.
  bool OnWheel(int delta) override;

  // ---- The popup host's content ----
  // A new list in parent with one column, the rows and the selection (see the file
  // comment); an older list goes first.
  OVWndRef CreatePopupWindow(const OVWndRef& parent) override;
  // The list's height (at most kMaxListHeight) and the widest text + scroll bar +
  // kTextMargin, at most three times the combo box's width.
  SIZE GetContentSize() override;
  // The selected row scrolled into view; the key given to Show pressed again.
  void OnPopupShown() override;
  // The list's choice becomes the selection (a single selection only when one row is
  // selected).
  void OnClosing() override;
  // The list goes.
  void OnPopupClosed() override;

  // ---- For the list ----
  // Removes the item record at index (out of range: nothing); false when none.
  bool RemoveItemAt(int index);
  // The widest item text in the default font, at least widthChars average characters
  // of the combo box's font.
  int WidestText();

 private:
  struct Item {
    OVString text;
    OVString value;
  };
  // Destroys and deletes the list.
  void DropList();

  OVComboDropList* list_ = nullptr;
  bool checkList_;
  OVStringArray selection_;
  OVObjArray<Item> items_;
};
