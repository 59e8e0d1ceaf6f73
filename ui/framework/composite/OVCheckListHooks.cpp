// The check-list operations the list layer connects.

#include "ui/framework/composite/OVCheckListHooks.h"

namespace ovui {

namespace {

OVCheckListHooks& Hooks() {
  static OVCheckListHooks hooks;
  return hooks;
}

}  // namespace

void SetCheckListHooks(const OVCheckListHooks& hooks) { Hooks() = hooks; }

const OVCheckListHooks& GetCheckListHooks() { return Hooks(); }

void SetCheckList(OVControlWnd* list, bool checkList) {
  if (list != nullptr && Hooks().setCheckList != nullptr) Hooks().setCheckList(list, checkList);
}

void SetCheckListItems(OVControlWnd* list, const OVStringArray& texts) {
  if (list != nullptr && Hooks().setItemList != nullptr) Hooks().setItemList(list, texts);
}

void SetAllCheckStates(OVControlWnd* list, bool checked) {
  if (list != nullptr && Hooks().setAllCheckStates != nullptr) Hooks().setAllCheckStates(list, checked);
}

OVStringArray GetCheckedTexts(OVControlWnd* list) {
  OVStringArray texts;
  if (list != nullptr && Hooks().getCheckedTexts != nullptr) Hooks().getCheckedTexts(list, texts);
  return texts;
}

}  // namespace ovui
