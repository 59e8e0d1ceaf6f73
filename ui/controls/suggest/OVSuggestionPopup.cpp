/*
 * Takes a suggestion popup from query to dismissal. Query creates the jobs on first use, stops
 * earlier searches, ensures there is a window and starts the searches; Refresh then fills and
 * places that window, and runs again from the window's timer as results arrive. Hide drops the
 * window but keeps the jobs for the next query. Since window_ is null whenever the popup is
 * dismissed, the key and focus methods check it, directly or through IsVisible, before they use
 * the list.
 */
#include "ui/controls/suggest/OVSuggestionPopup.h"

#include <algorithm>
#include <cmath>

#include "ui/framework/layout/OVPoint.h"
#include "ui/framework/monitors/OVMonitor.h"
#include "ui/framework/skin/OVSkin.h"

namespace {

// Set while a job runs a chosen result (one UI thread per process).
bool g_suggestionBusy = false;

}  // namespace

OVSuggestionPopup::OVSuggestionPopup() = default;

OVSuggestionPopup::~OVSuggestionPopup() {
  StopJobs(true, true, true);
  if (window_ != nullptr) {
    OVSuggestionPopupWnd* window = window_;
    // Cleared before Release, so that a call coming back during the teardown finds no window. A
    // window still in use outlives this object, and Release makes it forget its controller.
    window_ = nullptr;
    window->Release();
  }
}

bool OVSuggestionPopup::IsBusy() { return g_suggestionBusy; }

void OVSuggestionPopup::SetBusy(bool busy) { g_suggestionBusy = busy; }

// Query calls this instead of the constructor, where a virtual call would not reach a derived
// class's override.
void OVSuggestionPopup::CreateJobs() {
  for (int i = 0; i < jobs_.GetCount(); ++i) delete jobs_[i];
  jobs_.RemoveAll(true);
}

bool OVSuggestionPopup::SelectsFirstResult() { return false; }

RECT OVSuggestionPopup::GetAnchorRect() {
  OVWnd* anchor = anchor_.Get();
  // With the anchor gone the rectangle is empty, and Refresh then works with a width of 0 + 150.
  return anchor != nullptr ? anchor->GetWindowRect() : RECT{0, 0, 0, 0};
}

bool OVSuggestionPopup::AcceptsQuery(const OVString&) { return true; }

void OVSuggestionPopup::AddJob(OVSuggestionJob* job) {
  if (job != nullptr) jobs_.Add(job);
}

OVSuggestionJob* OVSuggestionPopup::GetJob(int index) const {
  return index >= 0 && index < jobs_.GetCount() ? jobs_[index] : nullptr;
}

int OVSuggestionPopup::FindExclusiveJob() {
  for (int i = 0; i < jobs_.GetCount(); ++i) {
    if (jobs_[i]->IsExclusive()) return i;
  }
  return -1;
}

void OVSuggestionPopup::StopJobs(bool deleteJobs, bool clearCaches, bool resetModes) {
  // Every job is asked first, so that they wind down side by side.
  for (int i = 0; i < jobs_.GetCount(); ++i) jobs_[i]->SetStopRequest(true);
  for (int i = 0; i < jobs_.GetCount(); ++i) jobs_[i]->Stop(-1);
  // Caches and modes are touched only after every job has gone through Stop.
  for (int i = 0; i < jobs_.GetCount(); ++i) {
    if (clearCaches) jobs_[i]->ClearCache();
    if (resetModes) jobs_[i]->ResetMode();
  }
  if (deleteJobs) {
    for (int i = 0; i < jobs_.GetCount(); ++i) delete jobs_[i];
    jobs_.RemoveAll(true);
  }
}

bool OVSuggestionPopup::Query(const OVString& text, const OVWndRef& anchor) {
  if (firstQueryPending_) {
    // Cleared before the call and never set again: the jobs last until the controller goes, across
    // any number of Hide calls.
    firstQueryPending_ = false;
    CreateJobs();
  }
  if (IsBusy()) return Hide();
  // Ends the previous word's searches but keeps caches and modes, which Hide would drop.
  StopJobs(false, false, false);
  if (!AcceptsQuery(text)) return Hide();
  // Without jobs the loop finds nothing and the popup hides. An empty text goes on if at least one
  // job searches it, and the search loop below then hands it to the other jobs too.
  if (text.IsEmpty() || jobs_.GetCount() == 0) {
    bool anyEmptySearch = false;
    for (int i = 0; i < jobs_.GetCount(); ++i) anyEmptySearch = anyEmptySearch || jobs_[i]->SearchesEmptyQuery();
    if (!anyEmptySearch) return Hide();
  }
  if (window_ == nullptr) {
    auto* window = new OVSuggestionPopupWnd(this);
    if (!window->CreateSuggestionWindow()) {
      // On failure no search starts, and query_ and anchor_ keep their previous values.
      delete window;
      return true;
    }
    if (OVSkinService* skin = ovui::GetLoadedSkinService()) skin->AttachWindow(window->GetHwnd());
    window_ = window;
  }
  query_ = text;
  anchor_ = anchor;
  const int exclusive = FindExclusiveJob();
  for (int i = 0; i < jobs_.GetCount(); ++i) {
    // With exclusive at 2, only job 2 searches; the others stay stopped. Fill makes the same
    // choice when it builds the rows.
    if (exclusive < 0 || i == exclusive) jobs_[i]->Search(text);
  }
  Refresh();
  return true;
}

void OVSuggestionPopup::Refresh() {
  if (window_ == nullptr) return;
  bool shown = false;
  window_->Fill(&shown);
  // No group was added, as can happen before results arrive. The window is hidden but kept, so a
  // later refresh can show it.
  if (!shown) {
    window_->Show(SW_HIDE);
    return;
  }
  OVSuggestionList* list = window_->GetList();
  int height = kExtraHeight;
  if (list != nullptr) {
    OVSizeQuery size;
    size.wanted = OVSizeQuery::kWantHeight;
    height += list->GetPreferredSize(size).cy;
  }
  // A list 100 high gives 116, and one of 400 gives 416, cut to 320.
  height = std::max(kMinHeight, std::min(kMaxHeight, height));
  const RECT anchor = GetAnchorRect();
  const int width = (anchor.right - anchor.left) + kExtraWidth;
  OVMonitor monitor;
  monitor.SelectFromRect(anchor, MONITOR_DEFAULTTONEAREST);
  const RECT place = monitor.FitWindowRect(anchor, width, height, OVMonitor::kWorkArea);
  window_->SetWindowPos(place, SWP_NOACTIVATE | SWP_SHOWWINDOW, OVWndRef());
  // The union of field and popup, widened by 100 on each side: a field spanning x 200 to 400 and a
  // popup from 200 to 550 give 100 to 650.
  RECT watch{std::min(anchor.left, place.left), std::min(anchor.top, place.top), std::max(anchor.right, place.right),
             std::max(anchor.bottom, place.bottom)};
  InflateRect(&watch, kWatchMargin, kWatchMargin);
  watchRect_ = watch;
  // Each refresh that shows the popup measures mouse travel afresh from the current position.
  const OVPoint cursor = OVPoint::CursorPos();
  cursorAtShow_ = POINT{cursor.x, cursor.y};
}

bool OVSuggestionPopup::Hide() {
  // A nested call during the teardown below returns at once, so the jobs and the window are not
  // torn down twice.
  if (hiding_) return true;
  hiding_ = true;
  StopJobs(false, true, true);
  if (window_ != nullptr) {
    OVSuggestionPopupWnd* window = window_;
    window_ = nullptr;
    window->Release();
  }
  watchRect_ = RECT{0, 0, 0, 0};
  cursorAtShow_ = POINT{0, 0};
  hiding_ = false;
  return true;
}

bool OVSuggestionPopup::IsVisible() { return window_ != nullptr && window_->IsVisible(false); }

bool OVSuggestionPopup::HasFocus(bool withAnchor) {
  OVWndRef focus = OVWnd::GetFocusWindow();
  if (!focus.IsWindow()) return false;
  if (window_ != nullptr && window_->ContainsWindow(focus)) return true;
  OVWnd* anchor = anchor_.Get();
  return withAnchor && anchor != nullptr && anchor->ContainsWindow(focus);
}

// The window's own timer calls this, and Hide may delete that window, so the timer handler must
// not touch its members afterwards.
bool OVSuggestionPopup::CheckMouseAndFocus() {
  if (window_ == nullptr) return false;
  const OVPoint point = OVPoint::CursorPos();
  const POINT cursor{point.x, point.y};
  const bool outside = !PtInRect(&watchRect_, cursor);
  const double distance = std::hypot(static_cast<double>(cursor.x - cursorAtShow_.x),
                                     static_cast<double>(cursor.y - cursorAtShow_.y));
  // Both mouse conditions must hold, so a pointer already resting elsewhere does not close a list
  // opened by typing. Moving 60 across and 80 down is exactly 100 and keeps it open; 90 and 80 is
  // about 120 and closes it if outside.
  if ((outside && distance > kWatchMargin) || !HasFocus(true)) return Hide();
  return false;
}

OVListItem* OVSuggestionPopup::GetFirstRow(OVSuggestionList* list) { return list->GetFirstRow(); }

OVListItem* OVSuggestionPopup::GetLastRow(OVSuggestionList* list) { return list->GetLastRow(); }

// The caller must have checked that window_ is set; HandleKey does so through IsVisible.
void OVSuggestionPopup::HandleNavigationKey(int virtualKey) {
  OVSuggestionList* list = window_->GetList();
  if (list == nullptr) return;
  OVListItem* selected = list->GetSelectedItem(false);
  if (virtualKey == VK_UP && selected != nullptr && selected == GetFirstRow(list)) {
    Hide();
    return;
  }
  if (virtualKey == VK_DOWN && selected != nullptr && selected == GetLastRow(list)) {
    // Down on a collapsed last row opens it. Its children then follow it, so the next Down moves
    // into them.
    if (list->HasChildren(selected) && !selected->HasFlag(kOVItemExpanded)) {
      list->SetItemExpanded(selected, 1, true);
    } else if (list->GetVerticalScrollPos() <= 0) {
      Hide();
    }
    return;
  }
  // Moving onto a more-results row must not open it; Down on it does.
  const bool expandOnSelect = list->ExpandsOnSelect();
  list->SetExpandOnSelect(false);
  list->HandleKey(virtualKey, false);
  // Restored because the window turns this setting on for selections made by other means.
  list->SetExpandOnSelect(expandOnSelect);
}

bool OVSuggestionPopup::HandleKey(int virtualKey) {
  if (!IsVisible()) return false;
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  switch (virtualKey) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
      if (shift || control) return false;
      HandleNavigationKey(virtualKey);
      return true;
    case VK_TAB:
      // Without a selected row this hides the popup and returns false, so the key still reaches
      // the edit control.
      return ActivateSelection(true);
    case VK_RETURN:
      if (shift) {
        OVSuggestionList* list = window_->GetList();
        // Shift+Enter takes the first selectable row, whatever was selected before.
        if (list != nullptr) list->SelectItem(list->GetFirstRow(), false, 1, true, 0);
      }
      return ActivateSelection(true);
    case VK_ESCAPE: {
      if (FindExclusiveJob() < 0) {
        Hide();
      } else {
        // With an exclusive job, Escape resets the modes and repeats the same query instead of
        // closing. The copies keep Query's reference parameters from aliasing the members it
        // assigns.
        StopJobs(false, false, true);
        const OVString query = query_;
        const OVWndRef anchor = anchor_;
        Query(query, anchor);
      }
      // Shift+Escape has the same effect here but is also passed on to the edit control.
      return !shift;
    }
    default:
      return false;
  }
}

bool OVSuggestionPopup::WantsKey(int virtualKey) {
  if (!IsVisible()) return false;
  // Escape closes the shown list (or stops its search) first.
  if ((virtualKey >= VK_LEFT && virtualKey <= VK_DOWN) || virtualKey == VK_ESCAPE) return true;
  OVSuggestionList* list = window_->GetList();
  const bool selected = list != nullptr && list->GetSelectedItem(false) != nullptr;
  if (virtualKey == VK_RETURN) return true;
  return selected && virtualKey == VK_TAB;
}

bool OVSuggestionPopup::ActivateSelection(bool hideIfNone) {
  OVSuggestionList* list = window_ != nullptr ? window_->GetList() : nullptr;
  OVListItem* selected = list != nullptr ? list->GetSelectedItem(false) : nullptr;
  if (selected == nullptr) {
    if (hideIfNone) Hide();
    return false;
  }
  // Rows with children, such as more-results rows, toggle; the rest run. The result is true even
  // if ExecuteItem declines the row. Running it may hide the popup, so the list is not used
  // afterwards.
  if (list->GetChildCount(selected) == 0) {
    list->ExecuteItem(selected);
  } else {
    list->ToggleItemExpanded(selected, true);
  }
  return true;
}
