// The list maker of the composite's factory and the check-list operations.

#include "ui/lists/setup/OVListsSetup.h"

#include "ui/framework/composite/OVCheckListHooks.h"
#include "ui/framework/composite/OVControlMakers.h"
#include "ui/lists/model/OVListUpdateBlock.h"
#include "ui/lists/report/OVReportCtrl.h"

namespace {

// The four check-list operations below pass their control through here first: null, or a control
// of another kind, comes back as null and the operation then returns without doing anything. The
// static_cast is valid only because IsKindOf has been asked before it.
OVReportCtrl* AsReport(OVControlWnd* control) {
  return (control != nullptr && control->IsKindOf("OVReportCtrl")) ? static_cast<OVReportCtrl*>(control) : nullptr;
}

// A one-column multi-select list with a border, created with the id.
OVControlWnd* MakeList(const OVWndRef& parent, int id) {
  auto* list = new OVReportCtrl();
  list->Create(parent, RECT{0, 0, 0, 0}, id);
  list->SetBorder(true);
  list->SetSingleSelect(false);
  return list;
}

void SetCheckList(OVControlWnd* control, bool checkList) {
  OVReportCtrl* list = AsReport(control);
  if (list == nullptr) return;
  // The block lives to the end of the function, so it spans both the mode change and the size
  // mark.
  OVListUpdateBlock block(list);
  list->SetCheckList(checkList);
  // The check box takes room in every row.
  list->MarkDirty(kOVChangeSizes);
}

// Replaces the contents rather than adding to them; an empty array just leaves the list empty.
void SetItemList(OVControlWnd* control, const OVStringArray& texts) {
  OVReportCtrl* list = AsReport(control);
  if (list == nullptr) return;
  OVListUpdateBlock block(list);
  list->RemoveAllItems();
  for (int i = 0; i < texts.GetCount(); ++i) list->InsertItem(texts.Get(i), nullptr, kOVInsertLast, -1, 0);
}

void SetAllCheckStates(OVControlWnd* control, bool checked) {
  if (OVReportCtrl* list = AsReport(control)) list->SetAllCheckStates(checked ? kOVChecked : kOVUnchecked);
}

// Appends to out without clearing it, so texts already in the array stay. Only kOVChecked counts:
// a row in any other state is skipped.
void GetCheckedTexts(OVControlWnd* control, OVStringArray& out) {
  OVReportCtrl* list = AsReport(control);
  if (list == nullptr) return;
  for (OVListItem* item = list->GetFirstItem(); item != nullptr; item = list->GetNextItem(item, true, true, 0)) {
    bool cascade = false;
    if (list->GetCheckState(item, &cascade) == kOVChecked) out.Add(list->GetItemText(item, 0));
  }
}

}  // namespace

namespace ovlists {

void ConnectLists() {
  // The current makers are read first and only the list entry is changed, so makers connected by
  // other layers survive. The hooks below start from a fresh object instead and replace the whole
  // set.
  ovui::OVControlMakers makers = ovui::GetControlMakers();
  makers.list = MakeList;
  ovui::SetControlMakers(makers);

  ovui::OVCheckListHooks hooks;
  hooks.setCheckList = SetCheckList;
  hooks.setItemList = SetItemList;
  hooks.setAllCheckStates = SetAllCheckStates;
  hooks.getCheckedTexts = GetCheckedTexts;
  ovui::SetCheckListHooks(hooks);
}

}  // namespace ovlists
