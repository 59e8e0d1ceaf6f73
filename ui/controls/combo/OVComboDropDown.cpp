// OVComboDropDown: the items and the selection, and the list that shows them in the
// popup.

#include "ui/controls/combo/OVComboDropDown.h"

#include <algorithm>

#include "system/input/OVKeyboard.h"
#include "ui/controls/combo/OVComboBox.h"
#include "ui/controls/combo/OVComboDropList.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/skin/OVSkin.h"
#include "ui/lists/model/OVListUpdateBlock.h"

namespace {

// Ignores case, so a selection of "two" matches an item "Two"; both ways of filling the list rely
// on this.
bool ContainsNoCase(const OVStringArray& texts, const OVString& text) {
  for (int i = 0; i < texts.GetCount(); ++i) {
    if (texts[i].CompareNoCase(text.GetText()) == 0) return true;
  }
  return false;
}

}  // namespace

OVComboDropDown::OVComboDropDown(OVComboBox* owner, bool checkList)
    : OVComboPopupDropDown(owner), checkList_(checkList) {}

// items_ holds raw pointers, so the records are destroyed with the array. DropList covers a list
// that still exists because the popup never reached OnPopupClosed.
OVComboDropDown::~OVComboDropDown() {
  items_.RemoveAll(true);
  selection_.RemoveAll();
  DropList();
}

// ---- Items and selection ----

void OVComboDropDown::GetSelectedTexts(OVStringArray& out) {
  // The caller may pass the selection itself, which already holds the answer.
  if (&out == &selection_) return;
  out.Copy(selection_);
}

void OVComboDropDown::GetItemTexts(OVStringArray& out) {
  out.RemoveAll();
  for (int i = 0; i < items_.GetCount(); ++i) out.Add(items_[i]->text);
}

void OVComboDropDown::GetItemValues(OVStringArray& out) {
  out.RemoveAll();
  for (int i = 0; i < items_.GetCount(); ++i) out.Add(items_[i]->value);
}

// A null argument leaves its part alone, and values are ignored without texts. New items do not
// prune the selection: with "a" selected, replacing the items by x, a keeps "a", now at index 1.
bool OVComboDropDown::SetContent(const OVStringArray* selected, const OVStringArray* texts,
                                 const OVStringArray* values) {
  if (selected != nullptr && selected != &selection_) selection_.Copy(*selected);
  if (texts != nullptr) {
    // A copy first: texts may be the caller's view of these very items.
    OVStringArray newTexts(*texts);
    OVStringArray newValues;
    // The values are read after the old records are destroyed, so they need a copy of their own
    // too.
    if (values != nullptr) newValues.Copy(*values);
    items_.RemoveAll(true);
    for (int i = 0; i < newTexts.GetCount(); ++i) {
      auto* item = new Item{newTexts[i], values != nullptr ? newValues.Get(i) : OVString()};
      items_.Add(item);
    }
    if (owner_ != nullptr) owner_->OnItemsChanged();
  }
  // Comes last so that the owner rebuilds its text with the new selection and the new items both
  // in place.
  if (selected != nullptr && owner_ != nullptr) owner_->UpdateTextFromSelection();
  return true;
}

bool OVComboDropDown::AddItem(const OVString& text, const OVString& value) {
  items_.Add(new Item{text, value});
  if (owner_ != nullptr) owner_->OnItemsChanged();
  return true;
}

bool OVComboDropDown::RemoveItemAt(int index) {
  if (index < 0 || index >= items_.GetCount()) return false;
  // The record goes while its slot still points to it; after RemoveAt the same index would mean
  // the following item. The selection keeps the removed item's text.
  items_.DestroyElement(index);
  items_.RemoveAt(index);
  if (owner_ != nullptr) owner_->OnItemsChanged();
  return true;
}

// ---- Sizes ----

int OVComboDropDown::WidestText() {
  // The minimum comes from widthChars: 4 characters averaging 7 pixels give 28, and an item text
  // measuring 126 raises the result to 126.
  int widest = 0;
  if (owner_ != nullptr) {
    OVFont* font = owner_->GetFont();
    if (font != nullptr) widest = font->GetAverageCharWidth() * owner_->widthChars;
  }
  for (int i = 0; i < items_.GetCount(); ++i) {
    widest = std::max<int>(widest, ovui::MeasureLayoutText(items_[i]->text, nullptr, 0, kOVNoWidthLimit).cx);
  }
  return widest;
}

SIZE OVComboDropDown::GetPreferredSize(const OVSizeQuery& query) {
  int width = 0;
  if (ovui::GetLoadedSkinService() != nullptr) {
    const RECT margins = GetComboBoxMargins();
    width = margins.left + margins.right;
  }
  // The edit part's height with or without a skin: a combo box no higher than 0 pixels
  // would vanish from every layout.
  int height = owner_ != nullptr ? owner_->OVEditCtrl::GetPreferredSize(query).cy : 0;
  if ((query.wanted & OVSizeQuery::kWantHeight) != 0) {
    width = -1;
  } else {
    // width holds the margins here, so they count once as the frame and once as the least text
    // width: margins of 10 give 38 with a text of 28, but 20 with a text of 6.
    width += std::max(WidestText(), width);
  }
  return SIZE{width, height};
}

bool OVComboDropDown::OnWheel(int delta) { return list_ != nullptr && list_->ScrollByWheel(delta); }

// ---- The popup's content ----

void OVComboDropDown::DropList() {
  OVComboDropList* list = list_;
  if (list == nullptr) return;
  // Cleared before the teardown, so a call coming back in meanwhile finds no list and cannot
  // delete it twice.
  list_ = nullptr;
  OVWndRef parent = list->GetParent();
  // The parent must let go of its child reference before the delete, or it would keep pointing to
  // a freed window.
  if (parent.IsSet() && parent.Get()->AsComposite() != nullptr) {
    parent.Get()->AsComposite()->RemoveChildRef(OVWndRef(list));
  }
  list->Destroy();
  delete list;
}

OVWndRef OVComboDropDown::CreatePopupWindow(const OVWndRef& parent) {
  DropList();
  auto* list = new OVComboDropList(this);
  list_ = list;
  list->CreateDropList(kListStyle, RECT{0, 0, 0, 0}, parent);
  // A provisional place, so that the list lays its rows out and can tell its height
  // before the menu window places it (the menu measures the item first).
  list->SetWindowPos(RECT{0, 0, std::max(WidestText(), 1), kMaxListHeight}, 0, OVWndRef());
  // The list is the popup window's child for painting and input; this drop-down owns it.
  if (parent.IsSet() && parent.Get()->AsComposite() != nullptr) {
    parent.Get()->AsComposite()->AddChild(OVWndRef(list), false);
  }
  {
    OVListUpdateBlock block(list);
    list->AddColumn(OVString(), -1, -1);
    list->SetCheckList(checkList_);
    list->SetEditable(false);
    list->SetClickTogglesCheck(checkList_);
    list->SetFont(nullptr, false);
    // Selected texts get rows even when they are no items, because OnClosing rebuilds the
    // selection from ticked rows alone. With b, zz selected and items a, b, c the rows are b, zz,
    // a, c, the first two ticked.
    if (checkList_) {
      int row = 0;
      for (int i = 0; i < selection_.GetCount(); ++i, ++row) {
        list->InsertRow(row, selection_[i].GetText(), -1);
        list->SetCheckStateAt(row, 1);
      }
      for (int i = 0; i < items_.GetCount(); ++i) {
        if (ContainsNoCase(selection_, items_[i]->text)) continue;
        list->InsertRow(row++, items_[i]->text.GetText(), -1);
      }
    } else {
      OVListItem* selected = nullptr;
      for (int i = 0; i < items_.GetCount(); ++i) {
        OVListItem* row = list->InsertRow(i, items_[i]->text.GetText(), -1);
        // Only the first match in item order is highlighted, even if the selection holds several
        // texts.
        if (selected == nullptr && ContainsNoCase(selection_, items_[i]->text)) selected = row;
      }
      if (selected != nullptr) list->SelectItem(selected, false, 1, false, 0);
    }
  }
  return OVWndRef(list);
}

SIZE OVComboDropDown::GetContentSize() {
  int height = 0;
  if (list_ != nullptr) {
    OVSizeQuery query;
    height = std::min(list_->GetPreferredSize(query).cy, static_cast<LONG>(kMaxListHeight));
  }
  // The system's bar width stands in when the skin has no such element or cannot tell its size.
  int barWidth = ::GetSystemMetrics(SM_CXVSCROLL);
  if (OVSkinElement* bar = ovui::GetSkinElement(L"Scrollbar", L"VerticalBackground", false)) {
    SIZE size{0, 0};
    if (bar->GetSize(&size)) barWidth = size.cx;
  }
  int width = WidestText() + barWidth + kTextMargin;
  if (owner_ != nullptr) {
    const RECT combo = owner_->GetWindowRect();
    // A very long item cannot stretch the popup without limit: a combo box 200 pixels wide allows
    // 600.
    width = std::min<int>(width, 3 * (combo.right - combo.left));
  }
  return SIZE{std::max(width, 0), std::max(height, 0)};
}

// Scrolls first, then replays the key given to Show; a negative key, as from a click, replays
// nothing.
void OVComboDropDown::OnPopupShown() {
  if (list_ != nullptr) {
    const int selected = list_->GetSelectedIndex(false);
    if (selected >= 0) list_->EnsureIndexVisible(selected);
  }
  // A letter typed on the closed combo box reaches the open list.
  if (GetContext() >= 0) PressKey(GetContext());
}

// Must run before OnPopupClosed deletes the list. It changes only selection_; the combo box
// rewrites its text once Show has returned.
void OVComboDropDown::OnClosing() {
  if (list_ == nullptr) return;
  if (checkList_) {
    OVStringArray ticked;
    const int rows = list_->GetChildCount(list_->GetRoot());
    for (int i = 0; i < rows; ++i) {
      if (list_->GetCheckStateAt(i) != 0) ticked.Add(list_->GetItemTextAt(i, 0));
    }
    // Row order becomes selection order, so earlier choices stay ahead of newly ticked items. With
    // no row ticked the selection becomes empty.
    selection_.Copy(ticked);
    return;
  }
  // Without a highlighted row the old selection stays, including a typed text that is no item.
  if (list_->GetSelectedCount(false) != 1) return;
  OVListItem* item = list_->GetSelectedItem(true);
  if (item == nullptr) return;
  selection_.RemoveAll();
  selection_.Add(list_->GetItemText(item, 0));
}

void OVComboDropDown::OnPopupClosed() { DropList(); }
