#pragma once
// The check-list operations of the list layer's list control, as the framework's own
// windows use them on a list the factory made (CreateList): switching it to a check
// list (OVListModel::SetCheckList), filling it with texts (OVReportCtrl::SetItemList),
// ticking every entry (OVListModel::SetAllCheckStates) and reading the ticked entries.
// The list layer sits above the framework, so it connects these at start-up
// (SetCheckListHooks), as it connects its control makers; an operation left null does
// nothing, and reads nothing.
//
// Threading: connected once at start-up, before the first window; used on the UI thread.

#include "core/OVString.h"
#include "core/OVStringArray.h"

class OVControlWnd;

namespace ovui {

struct OVCheckListHooks {
  // Shows a tick box on every entry (or none).
  void (*setCheckList)(OVControlWnd* list, bool checkList) = nullptr;
  // Replaces the entries with texts, one each, in order.
  void (*setItemList)(OVControlWnd* list, const OVStringArray& texts) = nullptr;
  // Ticks (or clears) every entry.
  void (*setAllCheckStates)(OVControlWnd* list, bool checked) = nullptr;
  // The texts of the ticked entries, in list order, added to out.
  void (*getCheckedTexts)(OVControlWnd* list, OVStringArray& out) = nullptr;
};

// Connects the operations (a copy is kept).
void SetCheckListHooks(const OVCheckListHooks& hooks);
const OVCheckListHooks& GetCheckListHooks();

// The operations on list (nothing for a null list or an operation not connected).
void SetCheckList(OVControlWnd* list, bool checkList);
void SetCheckListItems(OVControlWnd* list, const OVStringArray& texts);
void SetAllCheckStates(OVControlWnd* list, bool checked);
// Empty when nothing is ticked or the operation is not connected.
OVStringArray GetCheckedTexts(OVControlWnd* list);

}  // namespace ovui
