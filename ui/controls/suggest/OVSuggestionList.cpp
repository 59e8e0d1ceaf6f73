#include "ui/controls/suggest/OVSuggestionList.h"

#include <algorithm>

#include "ui/controls/suggest/OVSuggestionPopup.h"
#include "ui/framework/fonts/OVFontSpec.h"

// ---- Title rows ----

OVSuggestionTitleItem::OVSuggestionTitleItem(OVListModel* owner, bool italic)
    : OVTextListItem(owner), italic_(italic) {
  SetFlags(0, kOVItemExcluded);
}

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

bool OVSuggestionList::IsItemVisible(OVListItem* item, int visibility) {
  if (IsTitleRow(item) && !item->HasFlag(kOVItemHidden)) {
    const RECT& rect = item->GetRect();
    return rect.right > rect.left && rect.bottom > rect.top;
  }
  return OVReportCtrl::IsItemVisible(item, visibility);
}

bool OVSuggestionList::ExecuteItem(OVListItem* item) {
  if (item == nullptr || controller_ == nullptr) return false;
  auto* result = reinterpret_cast<OVSuggestionResult*>(GetItemData(item));
  if (result == nullptr || IsTitleRow(item)) return false;
  const OVString indexText = GetItemText(item, 1);
  if (indexText.IsEmpty()) return false;
  OVSuggestionJob* job = controller_->GetJob(indexText.ToInt());
  if (job == nullptr) return false;
  // The job may hide the popup, which releases the window holding this list: the
  // window waits until this call chain has returned.
  OVSuggestionPopupWnd* window = controller_->GetPopupWindow();
  if (window != nullptr) window->EnterUse();
  OVSuggestionResult* clone = result->Clone();
  job->Execute(clone);
  delete clone;
  if (window != nullptr) window->LeaveUse();
  return true;
}

bool OVSuggestionList::OnItemClicked(OVListItem* item, int x, int y) {
  if (ExecuteItem(item)) return true;
  return OVReportCtrl::OnItemClicked(item, x, y);
}

bool OVSuggestionList::OnItemActivated(OVListItem* item, int x, int y, bool byKeyboard) {
  if (ExecuteItem(item)) return true;
  return OVReportCtrl::OnItemActivated(item, x, y, byKeyboard);
}

OVListItem* OVSuggestionList::GetFirstRow() { return StepRow(nullptr, 1); }

OVListItem* OVSuggestionList::GetLastRow() { return StepRow(nullptr, -1); }

OVListItem* OVSuggestionList::StepRow(OVListItem* item, int steps) {
  auto selectable = [this](OVListItem* walk) {
    return walk != nullptr && !IsTitleRow(walk) && !walk->HasFlag(kOVItemExcluded | kOVItemHidden);
  };
  // Display order over the expanded rows.
  auto next = [this](OVListItem* walk, bool down) {
    return down ? GetNextItem(walk, false, true, 0) : GetPreviousItem(walk, false, true, 0);
  };
  const bool down = steps >= 0;
  if (item == nullptr) {
    OVListItem* walk = down ? GetNextItem(nullptr, false, true, 0) : GetLastItem(false);
    while (walk != nullptr && walk != GetRoot() && !selectable(walk)) walk = next(walk, down);
    return walk == GetRoot() ? nullptr : walk;
  }
  OVListItem* reached = item;
  int remaining = std::abs(steps);
  for (OVListItem* walk = next(item, down); walk != nullptr && walk != GetRoot() && remaining > 0;
       walk = next(walk, down)) {
    if (!selectable(walk)) continue;
    reached = walk;
    --remaining;
  }
  return reached;
}

bool OVSuggestionList::HandleKey(int key, bool isCharacter) {
  if (OVReportCtrl::HandleKey(key, isCharacter)) return true;
  if (isCharacter) return false;
  int steps = 0;
  switch (key) {
    case VK_UP: steps = -1; break;
    case VK_DOWN: steps = 1; break;
    case VK_PRIOR: steps = -std::max(1, GetVisibleRowCount()); break;
    case VK_NEXT: steps = std::max(1, GetVisibleRowCount()); break;
    default: return false;
  }
  OVListItem* target = StepRow(GetSelectedItem(false), steps);
  if (target != nullptr) SelectItem(target, false, 1, true, 0);
  return true;
}

OVListItem* OVSuggestionList::AddResultRow(OVListItem* parent, OVSuggestionResult* result, int jobIndex) {
  if (result == nullptr) return nullptr;
  OVListItem* item =
      OVListModel::InsertItem(parent, result->text, -1, reinterpret_cast<INT_PTR>(result), kOVInsertLast);
  if (item != nullptr) SetItemText(item, 1, OVString().FromInt(jobIndex));
  return item;
}

OVListItem* OVSuggestionList::AddTitleRow(const OVString& title, bool italic) {
  auto* item = new OVSuggestionTitleItem(this, italic);
  item->SetText(title, 0);
  return InsertItemSorted(item, nullptr, kOVInsertLast, true);
}

OVListItem* OVSuggestionList::AddTextRow(OVListItem* parent, const OVString& text) {
  return OVListModel::InsertItem(parent, text, -1, 0, kOVInsertLast);
}
