#pragma once
// Helpers of the list-model tests: a model with an owner window (a windowless test
// window, so that update brackets open), which records every update it applies with the
// pending change flags, loads lazy children from a table when an item expands, and
// counts its hooks. RecordingModel also numbers rows in display order over expanded
// items, as a list window does; RecordingModelOf<Base> leaves rows to Base (the
// scrolling model).

#include <map>
#include <string>
#include <vector>

#include "ui/framework/windows/OVWindowTestSupport.h"
#include "ui/lists/model/OVListModel.h"

namespace ovliststest {

template <typename Base>
class RecordingModelOf : public Base {
 public:
  RecordingModelOf() { window.Create(nullptr); }
  ~RecordingModelOf() override { this->RemoveAllItems(); }

  OVWnd* GetOwnerWindow() override { return withWindow ? &window : nullptr; }
  bool ApplyUpdate() override {
    applied.push_back(this->GetPendingChanges());
    return true;
  }
  bool OnItemsClearing() override {
    ++clearingCalls;
    return true;
  }
  bool OnItemsCleared() override {
    ++clearedCalls;
    return true;
  }
  bool OnSelectionChanged() override {
    ++selectionChanges;
    return true;
  }
  bool OnItemExpanding(OVListItem* item, int state) override {
    ++expandingCalls;
    if (state != 1) return true;
    // Lazy children: loaded once, from the table, under the item's text.
    auto found = lazyChildren.find(std::wstring(this->GetItemText(item, 0).GetText()));
    if (found != lazyChildren.end() && this->GetChildCount(item) == 0) {
      for (const std::wstring& text : found->second) {
        this->InsertItem(item, OVString(text.c_str()), -1, 0, kOVInsertLast);
      }
    }
    return true;
  }
  bool CanChangeSelection(OVListItem* item, bool select, int mode) override {
    lastSelectionMode = mode;
    return item != refusedItem && Base::CanChangeSelection(item, select, mode);
  }

  // Adds an item reading text under parent (null: the root), last.
  OVListItem* Add(OVListItem* parent, const wchar_t* text) {
    return this->InsertItem(parent, OVString(text), -1, 0, kOVInsertLast);
  }
  // The column-0 texts of parent's children (null: the root's), joined by spaces.
  std::wstring ChildTexts(OVListItem* parent) {
    std::wstring texts;
    OVListItem* first = parent != nullptr ? this->GetChildAt(parent, 0) : this->GetFirstItem();
    for (OVListItem* child = first; child != nullptr; child = this->GetNextSibling(child)) {
      if (!texts.empty()) texts += L' ';
      texts += this->GetItemText(child, 0).GetText();
    }
    return texts;
  }
  // Texts of the selected items in display order, collapsed branches included.
  std::wstring SelectedTexts() {
    OVTypedArray<OVListItem*> items;
    this->GetSelectedItems(items);
    std::wstring texts;
    for (int i = 0; i < items.GetCount(); ++i) {
      if (!texts.empty()) texts += L' ';
      texts += this->GetItemText(items[i], 0).GetText();
    }
    return texts;
  }

  ovuitest::TestWnd window;
  bool withWindow = true;
  std::vector<uint32_t> applied;
  int clearingCalls = 0;
  int clearedCalls = 0;
  int selectionChanges = 0;
  int expandingCalls = 0;
  int lastSelectionMode = -1;
  OVListItem* refusedItem = nullptr;
  std::map<std::wstring, std::vector<std::wstring>> lazyChildren;
};

class RecordingModel : public RecordingModelOf<OVListModel> {
 public:
  // Rows are the items of the display order, expanded branches only.
  OVListItem* GetItemAt(int index) override {
    for (OVListItem* item = GetFirstItem(); item != nullptr; item = GetNextItem(item, false, true, 0)) {
      if (index-- == 0) return item;
    }
    return nullptr;
  }
  int GetItemIndex(OVListItem* item) override {
    int index = 0;
    for (OVListItem* walk = GetFirstItem(); walk != nullptr; walk = GetNextItem(walk, false, true, 0), ++index) {
      if (walk == item) return index;
    }
    return -1;
  }
};

}  // namespace ovliststest
