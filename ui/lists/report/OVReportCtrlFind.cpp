// The report control's find layer: the toolbar's band and the search.

#include "ui/lists/report/OVReportCtrlFind.h"

#include "system/info/OVSystemInfo.h"
#include "system/modules/OVBridges.h"
#include "ui/framework/layout/OVRect.h"

OVReportCtrlFind::OVReportCtrlFind(OVSkinService* skin) : OVReportCtrlTips(skin) {}

OVReportCtrlFind::~OVReportCtrlFind() { DeleteToolbar(); }

void OVReportCtrlFind::KillAllTimers() {
  DeleteToolbar();
  OVReportCtrlTips::KillAllTimers();
}

void OVReportCtrlFind::DeleteToolbar() {
  OVInPlaceFindToolbar* toolbar = toolbar_.Get();
  if (toolbar == nullptr) return;
  // Not an owned child: the child list only shows it while it is open.
  if (ContainsChild(toolbar_)) RemoveChildRef(toolbar_);
  toolbar_.Reset();
  toolbar->Destroy();
  toolbar->DeleteInstance(1);
}

// ---- Hooks ----

bool OVReportCtrlFind::SplitSearchTerms(const OVString& text, OVStringArray& terms) {
  terms.Split(text, L" ", false, true);
  return true;
}

bool OVReportCtrlFind::ItemMatchesSearch(OVListItem* item, const OVString& text) {
  return ItemMatchesText(text, item);
}

bool OVReportCtrlFind::OnSearchDone() { return true; }

// ---- The toolbar ----

bool OVReportCtrlFind::ShowFindToolbar(bool show) {
  if (show && toolbarOpen_) {
    Find(kFindNext);
    return true;
  }
  OVInPlaceFindToolbar* toolbar = toolbar_.Get();
  // A closing toolbar whose field has the keyboard focus gives it to the list, which
  // would otherwise leave it with a control that is no longer shown.
  bool focusInToolbar = false;
  if (!show && toolbar != nullptr) {
    OVWndRef focus = OVWnd::GetFocusWindow();
    focusInToolbar = focus.IsSet() && toolbar->ContainsWindow(focus);
  }
  toolbarOpen_ = show;
  UpdateLayout(true);
  Invalidate(false, nullptr, false);
  toolbar = toolbar_.Get();
  if (toolbarOpen_ && toolbar != nullptr) {
    if (OVWnd* field = toolbar->GetFindField().Get()) field->SetFocus();
  } else if (focusInToolbar) {
    SetFocus();
  }
  return true;
}

bool OVReportCtrlFind::ArrangeItems(RECT* rect) {
  if (rect != nullptr && toolbarOpen_ && IsWindow()) {
    if (toolbar_.Get() == nullptr) {
      auto* toolbar = new OVInPlaceFindToolbar(this);
      toolbar_.Set(toolbar);
      toolbar->Create(OVWndRef(this));
    }
    // Made on an earlier opening, it comes back among the children.
    if (!ContainsChild(toolbar_)) AddChild(toolbar_, false);
    OVRect layout(*rect);
    PlaceChildBottom(toolbar_, &layout, 0);
    *rect = layout.GetRemainingRect();
  } else if (!toolbarOpen_ && toolbar_.Get() != nullptr && ContainsChild(toolbar_)) {
    RemoveChildRef(toolbar_);
  }
  return OVReportCtrlTips::ArrangeItems(rect);
}

// ---- The search ----

bool OVReportCtrlFind::Find(int mode) {
  OVInPlaceFindToolbar* toolbar = toolbar_.Get();
  if (findText_.IsEmpty()) {
    ClearSelection();
    searchTerms_.RemoveAll();
    if (toolbar != nullptr) toolbar->SetStatus(OVString());
    Invalidate(false, nullptr, false);
    return false;
  }

  const bool backwards = mode == kFindPrevious;
  // Display order, collapsed items included.
  auto step = [&](OVListItem* item) {
    return backwards ? GetPreviousItem(item, true, true, 0) : GetNextItem(item, true, true, 0);
  };
  auto wrapTarget = [&]() { return backwards ? GetLastItem(true) : GetFirstItem(); };

  OVListItem* start = GetSelectedItem(false);
  bool wrapped = false;
  OVListItem* item = nullptr;
  if (mode == kFindAll) {
    item = GetFirstItem();
  } else if (start == nullptr) {
    item = wrapTarget();
  } else if (mode == kFindNext || mode == kFindPrevious) {
    item = step(start);
    if (item == nullptr) {
      item = wrapTarget();
      wrapped = true;
    }
  } else {
    // As typed: the selected item itself, so that it stays selected while it matches.
    item = start;
  }

  searchTerms_.RemoveAll();
  SplitSearchTerms(findText_, searchTerms_);

  OVTypedArray<OVListItem*> results;
  OVListItem* first = item;
  while (item != nullptr) {
    if (ItemMatchesSearch(item, findText_)) {
      results.Add(item);
      if (mode != kFindAll) break;
    }
    OVListItem* following = step(item);
    if (following == nullptr && !wrapped && mode != kFindAll) {
      following = wrapTarget();
      wrapped = true;
    }
    // Round the list once: the walk ends where it began.
    if (following == first) break;
    item = following;
  }

  OnSearchDone();
  SelectItems(results.GetData(), results.GetCount(), false, 1, false, 0);
  if (results.GetCount() > 0) ShowResult(results[0]);

  if (toolbar_.Get() != nullptr) {
    OVString status;
    if (results.GetCount() == 0) {
      status = GetLocalizedString(L"No matches found");
    } else if (wrapped) {
      status = GetLocalizedString(backwards ? L"Reached top of list, continued from bottom"
                                            : L"Reached end of list, continued from top");
    } else if (results.GetCount() > 1) {
      const OVString pattern = GetLocalizedString(L"Found %s");
      status = OVString(pattern.GetText(), FormatCount(results.GetCount(), L"match", L"es", false));
    }
    toolbar_.Get()->SetStatus(status);
  }
  Invalidate(false, nullptr, false);
  return false;
}

void OVReportCtrlFind::ShowResult(OVListItem* item) {
  if (IsItemFullyVisible(item)) {
    ScrollToItem(item, true, 0, 1);
    return;
  }
  OVListItem* parent = item->GetParent();
  if (parent != nullptr && parent != GetRoot()) {
    // The parent comes into view first, so that the hit shows with its context.
    ScrollToItem(parent, false, 2, 1);
    ScrollToItem(item, true, 0, 1);
  } else {
    ScrollToItem(item, false, 2, 1);
  }
}
