#include "ui/controls/suggest/OVSuggestionPopupWnd.h"

#include <map>

#include "system/modules/OVBridges.h"
#include "ui/controls/suggest/OVSuggestionPopup.h"
#include "ui/framework/layout/OVRect.h"
#include "ui/lists/model/OVListUpdateBlock.h"

namespace {

// Released windows waiting for their disposal timer, by the timer's id.
std::map<UINT_PTR, OVSuggestionPopupWnd*> g_disposals;

constexpr DWORD kPopupExStyle = WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_NOPARENTNOTIFY;  // 0x08000084
constexpr DWORD kPopupStyle = WS_POPUP | WS_CLIPCHILDREN;                                     // 0x82000000
constexpr int kTopResultCount = 3;

}  // namespace

OVSuggestionPopupWnd::OVSuggestionPopupWnd(OVSuggestionPopup* controller) : controller_(controller) {}

OVSuggestionPopupWnd::~OVSuggestionPopupWnd() {
  if (IsWindow()) Destroy();
  ReleaseShownSets();
}

bool OVSuggestionPopupWnd::CreateSuggestionWindow() {
  const RECT empty{0, 0, 0, 0};
  return OVSystemWnd::Create(kPopupExStyle, kWindowClass, L"", kPopupStyle, empty, OVWndRef(), 0, nullptr, true,
                             true);
}

void OVSuggestionPopupWnd::Initialize() {
  OVPopupWnd::Initialize();
  auto* list = new OVSuggestionList(controller_);
  list->SetBorder(false);
  list->GetLook().horizontalScrollMode = OVScrollBar::kNeverShown;
  list->GetLook().gridLook = true;
  list->SetKeepButtonSpace(true);
  list->SetSiblingNavigation(true);
  list->SetExpandOnSelect(true);
  list->Create(OVWndRef(this), RECT{0, 0, 0, 0}, 1);
  AddChild(OVWndRef(list), true);
  list_ = OVWndRefT<OVSuggestionList>(list);
  SetTimer(kCheckTimer, kCheckMs);
}

bool OVSuggestionPopupWnd::WantsDialogKeys() { return false; }

int OVSuggestionPopupWnd::GetFrameType() { return kFrameDialog; }

LRESULT OVSuggestionPopupWnd::OnTimer(UINT_PTR id) {
  if (id == kCheckTimer) {
    if (controller_ != nullptr) controller_->CheckMouseAndFocus();
    return 0;
  }
  if (id == kRefreshTimer) {
    KillTimer(kRefreshTimer);
    if (controller_ != nullptr) controller_->Refresh();
    return 0;
  }
  return OVPopupWnd::OnTimer(id);
}

void OVSuggestionPopupWnd::OnLayout(OVRect* layout) {
  OVPopupWnd::OnLayout(layout);
  if (list_.IsWindow()) PlaceChildFill(list_, layout);
}

void CALLBACK OVSuggestionPopupWnd::DisposeTimerProc(HWND, UINT, UINT_PTR timer, DWORD) {
  ::KillTimer(nullptr, timer);
  auto found = g_disposals.find(timer);
  if (found == g_disposals.end()) return;
  OVSuggestionPopupWnd* window = found->second;
  g_disposals.erase(found);
  delete window;
}

void OVSuggestionPopupWnd::OnResultsReady() {
  if (!disposing_) SetTimer(kRefreshTimer, kRefreshMs);
}

void OVSuggestionPopupWnd::Release() {
  if (!IsInUse() || !IsWindow()) {
    delete this;
    return;
  }
  // A result runs from the list: the list (and so this window) must outlive the call.
  disposing_ = true;
  controller_ = nullptr;
  if (list_.IsWindow()) list_->DetachController();
  KillTimer(kCheckTimer);
  KillTimer(kRefreshTimer);
  Show(SW_HIDE);
  // A thread timer without a window runs outside every window's message handling, so
  // the window and its list are deleted with nothing of theirs on the stack.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 0, &DisposeTimerProc);
  if (timer != 0) g_disposals[timer] = this;
}

void OVSuggestionPopupWnd::ReleaseShownSets() {
  for (int i = 0; i < shownSets_.GetCount(); ++i) shownSets_[i]->Release();
  shownSets_.RemoveAll(true);
}

void OVSuggestionPopupWnd::Fill(bool* shown) {
  *shown = false;
  OVSuggestionList* list = list_.Get();
  if (list == nullptr || controller_ == nullptr) return;
  OVListUpdateBlock block(list);
  list->RemoveAllItems();
  // The rows pointing into the old sets are gone; only now may the sets go.
  ReleaseShownSets();

  const int exclusive = controller_->FindExclusiveJob();
  const int first = exclusive >= 0 ? exclusive : 0;
  const int end = exclusive >= 0 ? exclusive + 1 : controller_->GetJobCount();
  bool anySearching = false;
  bool anyTitle = false;
  for (int index = first; index < end; ++index) {
    OVSuggestionJob* job = controller_->GetJob(index);
    if (job == nullptr) continue;
    OVLock lock(&job->GetLock());
    OVSuggestionResults* results = job->GetPublishedResults();
    if (results == nullptr) continue;
    results->AddRef();
    shownSets_.Add(results);
    const bool searching = !job->IsFinished();
    anySearching = anySearching || searching;
    const int count = results->GetCount();
    if (count == 0 && !job->ShowsEmptyGroup()) continue;

    OVString title;
    bool italic = false;
    job->GetGroupTitle(title, searching, count, italic);
    OVListItem* group = nullptr;
    if (!title.IsEmpty()) {
      group = list->AddTitleRow(title, italic);
      anyTitle = true;
    }
    if (job->ShowsTopResults()) {
      int top[kTopResultCount];
      results->GetTopThree(top);
      for (int place : top) list->AddResultRow(group, results->GetAt(place), index);
      if (count > kTopResultCount) {
        OVString text;
        text.Format(GetLocalizedString(results->IsTruncated() ? L"See first %d results" : L"See all %d results")
                        .GetText(),
                    count);
        OVListItem* more = list->AddTextRow(group, text);
        for (int i = 0; i < count; ++i) list->AddResultRow(more, results->GetAt(i), index);
      }
    } else {
      for (int i = 0; i < count; ++i) list->AddResultRow(group, results->GetAt(i), index);
    }
    if (group != nullptr) list->SetItemExpanded(group, 1, false);
    *shown = true;
  }
  // Seen only beside a job whose group added no rows: it does not show the popup.
  if (list->GetChildCount(list->GetRoot()) == 0 && anySearching) {
    list->AddTitleRow(GetLocalizedString(L"Searching..."), false);
  }
  // Titles line the rows up under them: no buttons on the titles, and rows without
  // children keep the button's space beside the expandable more-results rows.
  list->SetTopLevelButtons(!anyTitle);
  list->SetKeepButtonSpace(anyTitle);
  list->ScrollTo(0, 0, false);
  if (controller_->SelectsFirstResult()) {
    list->SelectItem(list->GetFirstRow(), false, 1, false, 0);
  } else {
    list->ClearSelection();
  }
}
