// The check-list operations the list layer connects.

#include "ui/framework/composite/OVCheckListHooks.h"

namespace ovui {

namespace {

// Holds the one table of operations that the setter fills and the wrappers below call through. It
// starts with null pointers, and each wrapper tests the list and its own pointer first, so a call
// made before connection is dropped, not queued.
OVCheckListHooks& CheckListHooks() {
  static OVCheckListHooks hooks;
  return hooks;
}

}  // namespace

// Overwrites the whole table: a field left null in hooks disconnects an operation set earlier.
void SetCheckListHooks(const OVCheckListHooks& hooks) { CheckListHooks() = hooks; }

const OVCheckListHooks& GetCheckListHooks() { return CheckListHooks(); }

void SetCheckList(OVControlWnd* list, bool checkList) {
  if (list != nullptr && CheckListHooks().setCheckList != nullptr) CheckListHooks().setCheckList(list, checkList);
}

void SetCheckListItems(OVControlWnd* list, const OVStringArray& texts) {
  if (list != nullptr && CheckListHooks().setItemList != nullptr) CheckListHooks().setItemList(list, texts);
}

void SetAllCheckStates(OVControlWnd* list, bool checked) {
  if (list != nullptr && CheckListHooks().setAllCheckStates != nullptr)
    CheckListHooks().setAllCheckStates(list, checked);
}

OVStringArray GetCheckedTexts(OVControlWnd* list) {
  OVStringArray texts;
  if (list != nullptr && CheckListHooks().getCheckedTexts != nullptr) CheckListHooks().getCheckedTexts(list, texts);
  return texts;
}

}  // namespace ovui
