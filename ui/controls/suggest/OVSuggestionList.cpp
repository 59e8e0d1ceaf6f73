/*
 * Builds the rows of the suggestion list and runs the result behind a chosen row. The three Add
 * methods lay out titles, results and plain text rows; ExecuteItem later reads back what
 * AddResultRow stored, so the two must agree on column 1 and the item data. GetFirstRow and
 * GetLastRow tell the controller where keyboard movement ends.
 */
#include "ui/controls/suggest/OVSuggestionList.h"

#include "ui/controls/suggest/OVSuggestionPopup.h"
#include "ui/framework/fonts/OVFontSpec.h"

// ---- Title rows ----

OVSuggestionTitleItem::OVSuggestionTitleItem(OVListModel* owner, bool italic)
    : OVTextListItem(owner), italic_(italic) {
  SetFlags(0, kOVItemExcluded);
}

// MulDiv rounds to the nearest integer, so a base height of 18 gives 22 (21.6), where plain
// integer division would give 21.
int OVSuggestionTitleItem::GetRowHeight() { return MulDiv(OVTextListItem::GetRowHeight(), 120, 100); }

int OVSuggestionTitleItem::GetChildrenBottomSpacing() { return 4; }

bool OVSuggestionTitleItem::AdjustFont(OVListView*, OVFontSpec& spec) {
  if (italic_) {
    spec.italic = true;
  } else {
    spec.weight = 600;
  }
  return true;
}

// ---- The list ----

OVSuggestionList::OVSuggestionList(OVSuggestionPopup* controller) : controller_(controller) {}

OVSuggestionList::~OVSuggestionList() = default;

bool OVSuggestionList::IsTitleRow(OVListItem* item) {
  return item != nullptr && dynamic_cast<OVSuggestionTitleItem*>(item) != nullptr;
}

bool OVSuggestionList::ExecuteItem(OVListItem* item) {
  if (item == nullptr || controller_ == nullptr) return false;
  auto* result = reinterpret_cast<OVSuggestionResult*>(GetItemData(item));
  if (result == nullptr || IsTitleRow(item)) return false;
  // Column 1 ties the row to its job. A row without it is refused here, before any number is read
  // from the text.
  const OVString indexText = GetItemText(item, 1);
  if (indexText.IsEmpty()) return false;
  OVSuggestionJob* job = controller_->GetJob(indexText.ToInt());
  if (job == nullptr) return false;
  // The job may hide the popup, which releases the window holding this list: the
  // window waits until this call chain has returned.
  OVSuggestionPopupWnd* window = controller_->GetPopupWindow();
  if (window != nullptr) window->EnterUse();
  // Refilling the list releases the sets its rows point into, and that can happen while the job
  // runs, so the job works on a copy this call owns.
  OVSuggestionResult* clone = result->Clone();
  job->Execute(clone);
  delete clone;
  if (window != nullptr) window->LeaveUse();
  return true;
}

bool OVSuggestionList::OnItemClicked(OVListItem* item, int x, int y) {
  // The base handling follows only when nothing ran; after a run the popup may already be hidden
  // and this list detached.
  if (ExecuteItem(item)) return true;
  return OVReportCtrlLasso::OnItemClicked(item, x, y);
}

bool OVSuggestionList::OnItemActivated(OVListItem* item, int x, int y, bool byKeyboard) {
  if (ExecuteItem(item)) return true;
  return OVReportCtrlLasso::OnItemActivated(item, x, y, byKeyboard);
}

namespace {

// The item must not be null: IsTitleRow accepts null, but the flag test does not.
bool TakesSelection(OVListItem* item) {
  return !OVSuggestionList::IsTitleRow(item) && !item->HasFlag(kOVItemExcluded | kOVItemHidden);
}

}  // namespace

// Reaching the root counts as the end of the walk. A list holding just a title row yields null.
OVListItem* OVSuggestionList::GetFirstRow() {
  for (OVListItem* walk = GetNextItem(nullptr, false, true, 0); walk != nullptr && walk != GetRoot();
       walk = GetNextItem(walk, false, true, 0)) {
    if (TakesSelection(walk)) return walk;
  }
  return nullptr;
}

OVListItem* OVSuggestionList::GetLastRow() {
  for (OVListItem* walk = GetLastItem(false); walk != nullptr && walk != GetRoot();
       walk = GetPreviousItem(walk, false, true, 0)) {
    if (TakesSelection(walk)) return walk;
  }
  return nullptr;
}

// The row keeps a bare pointer, so the set that owns result must stay referenced until the row is
// removed.
OVListItem* OVSuggestionList::AddResultRow(OVListItem* parent, OVSuggestionResult* result, int jobIndex) {
  if (result == nullptr) return nullptr;
  OVListItem* item =
      OVListModel::InsertItem(parent, result->text, -1, reinterpret_cast<INT_PTR>(result), kOVInsertLast);
  if (item != nullptr) SetItemText(item, 1, OVString().FromInt(jobIndex));
  return item;
}

OVListItem* OVSuggestionList::AddTitleRow(const OVString& title, bool italic) {
  // IsTitleRow recognises titles by their dynamic type, so the item is created here instead of by
  // InsertItem.
  auto* item = new OVSuggestionTitleItem(this, italic);
  item->SetText(title, 0);
  return InsertItemSorted(item, nullptr, kOVInsertLast, true);
}

OVListItem* OVSuggestionList::AddTextRow(OVListItem* parent, const OVString& text) {
  // Item data 0 makes ExecuteItem decline the row, which leaves clicks on it to the report
  // control.
  return OVListModel::InsertItem(parent, text, -1, 0, kOVInsertLast);
}
