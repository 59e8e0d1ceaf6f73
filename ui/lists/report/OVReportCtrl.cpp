// OVReportCtrl: creation, the refresh bracket, commands, owner events, the scroll bars and
// the hooks of the report layers.

#include "ui/lists/report/OVReportCtrl.h"

#include "ui/framework/layout/OVRectMath.h"
#include "ui/lists/model/OVListUpdateBlock.h"

namespace {

// The border flag of the second style word.
constexpr DWORD kBorderStyleBit = 1u << 9;

}  // namespace

// The base class is constructed before the member, so GetLook() can already supply the skin that
// scrollBars_ takes.
OVReportCtrl::OVReportCtrl(OVSkinService* skin) : OVListView(skin), scrollBars_(GetLook().skin) {}

OVReportCtrl::~OVReportCtrl() = default;

const char* OVReportCtrl::GetClassName() const { return "OVReportCtrl"; }

bool OVReportCtrl::IsKindOf(const char* className) const {
  return (className != nullptr && strcmp(className, "OVReportCtrl") == 0) || OVListView::IsKindOf(className);
}

// Null for a null model, a model without a window, or a window of another class. The IsKindOf test
// is what justifies the static_cast, so a derived class must pass unknown names on to its base.
OVReportCtrl* OVReportCtrl::FromModel(OVListModel* model) {
  OVWnd* window = model != nullptr ? model->GetOwnerWindow() : nullptr;
  return (window != nullptr && window->IsKindOf("OVReportCtrl")) ? static_cast<OVReportCtrl*>(window) : nullptr;
}

// ---- The list view ----

void OVReportCtrl::Initialize() {
  if (scrollBars_.Create(this)) {
    // From here on a position event of a bar runs the matching scroll method, which reads the new
    // position back from the bar.
    scrollBars_.GetVerticalBar()->BindCommand(this, OVScrollBar::kPositionEvent, &OVReportCtrl::ScrollVerticalToBar);
    scrollBars_.GetHorizontalBar()->BindCommand(this, OVScrollBar::kPositionEvent,
                                                &OVReportCtrl::ScrollHorizontalToBar);
  }
  OVListView::Initialize();
}

void OVReportCtrl::KillAllTimers() {
  RemoveAllItems();
  OVListView::KillAllTimers();
}

SIZE OVReportCtrl::GetPreferredSize(const OVSizeQuery&) {
  int width = 0;
  int height = 0;
  GetExtent(&width, &height);
  if (GetBorder()) height += 2;
  return SIZE{width, height};
}

bool OVReportCtrl::WantsKey(int virtualKey) {
  // The range from VK_SPACE to VK_DOWN takes in the space bar, Page Up, Page Down, End, Home and
  // the four arrows. Tab and Escape stay outside it.
  return virtualKey == VK_RETURN || (virtualKey >= VK_SPACE && virtualKey <= VK_DOWN);
}

// ---- Creation ----

bool OVReportCtrl::Create(const OVWndRef& parent, const RECT& rect, int controlId) {
  if (!OVControlWnd::Create(parent)) return false;
  SetTabStop(true);
  SetDlgCtrlID(controlId);
  // An empty rectangle leaves the window where it is. CreateInParent relies on this: it passes
  // zeros and places the list itself at the end.
  if (rect.right > rect.left && rect.bottom > rect.top) SetWindowPos(rect, SWP_NOZORDER, OVWndRef());
  return true;
}

// Puts the list in the place of an existing control of the parent, taking over its rectangle and
// its id. Fails before creating anything when the parent is not set or has no control with that
// id.
bool OVReportCtrl::CreateInParent(const OVReportCtrlPlacement& placement) {
  if (!placement.parent.IsSet()) return false;
  OVWnd* parent = placement.parent.Get();
  OVWndRef placeholder = parent->GetDlgItem(placement.controlId);
  if (!placeholder.IsSet()) return false;
  const RECT rect = placeholder.Get()->GetRectInParent();
  if (!Create(placement.parent, RECT{0, 0, 0, 0}, 0)) return false;
  if (parent->IsKindOf("OVCompositeWnd")) parent->AsComposite()->AddChild(OVWndRef(this), false);
  // The placeholder gives up its id before the list takes it, so the two never share it and a
  // lookup by id finds the list from now on.
  placeholder.Get()->SetDlgCtrlID(0);
  SetDlgCtrlID(placement.controlId);
  SetBorder(placement.border);
  // The list is filled before the last call puts it at its final place and shows it.
  Refresh();
  placeholder.Get()->Show(SW_HIDE);
  SetWindowPos(rect, SWP_SHOWWINDOW, OVWndRef());
  return true;
}

// ---- Refresh ----

bool OVReportCtrl::Refresh() {
  // The three steps form a bracket: a BeginRefresh must be followed by an EndRefresh, or
  // refreshing_ stays set and ApplyUpdate keeps holding changes back. FillItems does nothing here;
  // an override supplies the items.
  BeginRefresh(true);
  FillItems();
  EndRefresh();
  return true;
}

bool OVReportCtrl::BeginRefresh(bool clear) {
  // Set before anything is removed, because ApplyUpdate tests it and removing all items applies at
  // once. The view state is saved before the removal, while the items it describes still exist.
  refreshing_ = true;
  BeginUpdate();
  SaveViewState(savedView_, true);
  if (clear) RemoveAllItems();
  return true;
}

bool OVReportCtrl::FillItems() { return true; }

bool OVReportCtrl::EndRefresh() {
  // The saved state is restored in two calls with opposite final flags, and OnRefreshed runs
  // between them. An override of that hook therefore sees the filled list with the restoring only
  // half done.
  RestoreViewState(savedView_, 1, true, false);
  OnRefreshed();
  RestoreViewState(savedView_, 1, false, true);
  // The view is kept, not scrolled to: no tween from wherever the refill's layouts left
  // the shown position.
  ScrollTo(GetTargetScrollX(), GetTargetScrollY(), false);
  endingRefresh_ = true;
  // EndUpdate applies the collected changes while refreshing_ is still true; endingRefresh_ is
  // what lets ApplyUpdate through. Clearing the flag before this call would make ApplyUpdate
  // return without doing the layout.
  EndUpdate(true);
  endingRefresh_ = false;
  savedView_.RemoveAll();
  refreshing_ = false;
  return true;
}

void OVReportCtrl::OnRefreshed() {}

// ---- Keys, menus, commands ----

POINT OVReportCtrl::GetContextMenuPoint(OVListItem* item) {
  OVPoint cursor = OVPoint::CursorPos();
  // Without an item the selected one is used. The point lies 4 in from the row's left edge at half
  // its height: a row from 100 to 120 with its left at 50 gives (54, 110). With no item, or one
  // without a visible rectangle, the cursor position is used.
  if (item == nullptr) item = GetSelectedItem(false);
  if (item != nullptr) {
    const RECT rect = GetItemScreenRect(item);
    if (!ovui::IsRectEmptyOrInverted(rect)) return POINT{rect.left + 4, (rect.top + rect.bottom) / 2};
  }
  return POINT{cursor.x, cursor.y};
}

void OVReportCtrl::ScrollVerticalToBar() {
  // The -1 stands for the axis that is not being moved. The Update that follows paints at once
  // instead of waiting for the next paint message.
  if (OVScrollBar* bar = scrollBars_.GetVerticalBar()) ScrollTo(-1, bar->GetPosition(), true);
  Update();
}

void OVReportCtrl::ScrollHorizontalToBar() {
  if (OVScrollBar* bar = scrollBars_.GetHorizontalBar()) ScrollTo(bar->GetPosition(), -1, true);
  Update();
}

void OVReportCtrl::NotifyEditDone() { FireEvent(kEditDone, false, 0); }

bool OVReportCtrl::HandleCommand(int id, int) {
  switch (id) {
    case kCommandSelectAll:
      SelectAll(1);
      return true;
    case kCommandInvertSelection:
      InvertSelection();
      return true;
    case kCommandClearSelection:
      ClearSelection();
      return true;
    // The negated ids are answered as handled but change nothing.
    case -kCommandSelectAll:
    case -kCommandInvertSelection:
    case -kCommandClearSelection:
      return true;
    case kCommandSkinChanged:
    case kCommandSkinMetricsChanged:
      // The metrics are refreshed before the list is invalidated, so the repaint works with the
      // new values.
      RefreshSkinMetrics();
      Invalidate(false, nullptr, false);
      return true;
    default:
      return false;
  }
}

// ---- Hooks ----

bool OVReportCtrl::OnItemMiddleClicked(OVListItem* item, int, int) {
  if (middleButtonMode_ == 1) SelectItem(item, false, 1, true, 1);
  return true;
}

bool OVReportCtrl::OnItemActivated(OVListItem*, int, int, bool) {
  FireEvent(kItemActivated, false, 0);
  return true;
}

bool OVReportCtrl::ClaimsContextMenu() { return false; }
bool OVReportCtrl::IsBusy() { return false; }
bool OVReportCtrl::IsEditing() { return false; }
bool OVReportCtrl::IsLassoActive() { return false; }

bool OVReportCtrl::ApplyStyleBits() {
  // The border is set in both directions. Any ModifyStyleBits call, on either word, therefore
  // makes the border follow this bit again, whatever SetBorder was given before.
  SetBorder((styleBits_[1] & kBorderStyleBit) != 0);
  return true;
}

bool OVReportCtrl::CanShowItemMenu(OVListItem* item) { return item != nullptr; }
bool OVReportCtrl::ClaimsButtonDown(OVListItem*) { return false; }
bool OVReportCtrl::ClaimsItemClick(OVListItem*) { return false; }
bool OVReportCtrl::SelectsFirstItemOnFocus() { return true; }

// ---- Events ----

LRESULT OVReportCtrl::OnShowWindow(bool show, int status) {
  // A press does not outlive hiding: a release after the list is shown again finds no pressed item
  // to match.
  if (!show) pressedItem_ = nullptr;
  return OVListView::OnShowWindow(show, status);
}

int OVReportCtrl::GetCursorAt(int x, int y) {
  if (OVListItem* item = ItemFromPoint(x, y, 0, false)) {
    // A cursor of 0 means the item has no wish of its own, and the base class decides.
    if (int cursor = item->GetCursor(x, y)) return cursor;
  }
  return OVListView::GetCursorAt(x, y);
}

LRESULT OVReportCtrl::OnGetFont() {
  OVFont* font = GetItemFont();
  return reinterpret_cast<LRESULT>(font != nullptr ? font->GetHandle() : nullptr);
}

LRESULT OVReportCtrl::OnPrivateMessage(WPARAM wParam, LPARAM lParam) {
  return HandleCommand(static_cast<int>(wParam), static_cast<int>(lParam)) ? 1 : 0;
}

// ---- The list model ----

bool OVReportCtrl::SelectsOnCheck() { return OVListView::SelectsOnCheck() && GetKeyState(VK_CONTROL) >= 0; }

OVWnd* OVReportCtrl::GetOwnerWindow() { return this; }

bool OVReportCtrl::OnItemsClearing() {
  if (menuOpen_) SetFocus();
  return OVListView::OnItemsClearing();
}

bool OVReportCtrl::OnItemRemoved(OVListItem* item) {
  // Compared by address on the release and the double click: an item made later in the
  // same memory would be clicked in its place.
  if (item == pressedItem_) pressedItem_ = nullptr;
  return OVListView::OnItemRemoved(item);
}

bool OVReportCtrl::PaintNow() {
  Update();
  return true;
}

bool OVReportCtrl::OnSelectionChanged() {
  FireEvent(kSelectionChanged, false, 0);
  return true;
}

bool OVReportCtrl::CanApplyUpdate() {
  // Changes wait until the outermost update bracket is closed and there is a live window to lay
  // out.
  return GetUpdateDepth() <= 0 && IsWindow() && !IsDestroyed(true);
}

bool OVReportCtrl::ApplyUpdate() {
  // Removing all items applies at once, even inside a bracket; inside the refresh
  // bracket that would lay out (and clamp the scroll position of) the emptied list before
  // it is filled again. The bracket's end applies what was collected.
  if (refreshing_ && !endingRefresh_) return true;
  // Only a check list with a pending check change takes this branch. The order matters: states
  // first, then the event, then the base class applies the update.
  if (IsCheckList() && (GetPendingChanges() & kOVChangeCheck) != 0) {
    // The owner reads the parents' states as they now are.
    RecomputeCheckStates();
    FireEvent(kCheckStatesChanged, false, 0);
  }
  return OVListView::ApplyUpdate();
}

bool OVReportCtrl::GetScrollAmounts(int* verticalWidth, int* horizontalHeight) {
  OVScrollBar* vertical = scrollBars_.GetVerticalBar();
  OVScrollBar* horizontal = scrollBars_.GetHorizontalBar();
  *verticalWidth = vertical != nullptr ? vertical->GetButtonSize() : 0;
  *horizontalHeight = horizontal != nullptr ? horizontal->GetButtonSize() : 0;
  return true;
}

bool OVReportCtrl::NeedsVerticalScrollBar(const RECT& viewport) {
  OVScrollBar* bar = scrollBars_.GetVerticalBar();
  // A bar in the always-shown mode counts as needed even when the content fits, so its band is
  // reserved either way.
  return bar != nullptr && (bar->IsNeeded(&viewport, false) || bar->GetMode() == OVScrollBar::kAlwaysShown);
}

bool OVReportCtrl::NeedsHorizontalScrollBar(const RECT& viewport) {
  OVScrollBar* bar = scrollBars_.GetHorizontalBar();
  return bar != nullptr && (bar->IsNeeded(&viewport, false) || bar->GetMode() == OVScrollBar::kAlwaysShown);
}

bool OVReportCtrl::UpdateScrollBars() {
  if (scrollBars_.GetVerticalBar() == nullptr) return true;
  const RECT viewport = GetViewportRect(false);
  const int width = viewport.right - viewport.left;
  const int height = viewport.bottom - viewport.top;
  // One line step is a sixteenth of the view height, rounded down and at least 1: a height of 480
  // gives 30, a height of 20 gives 1.
  const int line = height / 16 >= 2 ? height / 16 : 1;
  const OVListLook& look = GetLook();
  // The bars show where the list is going: a tween's shown position would pull a bar
  // the user just moved back to where the list was.
  return scrollBars_.Update(this, look.horizontalScrollMode, GetHorizontalScrollRange(), GetTargetScrollX(), width,
                            10, look.verticalScrollMode, GetVerticalScrollRange(), GetTargetScrollY(), height, line,
                            IsPageMode());
}

bool OVReportCtrl::PlaceScrollBars(const RECT& vertical, const RECT& horizontal, const RECT& corner) {
  // The two arrays run in parallel, so a part and its rectangle must keep the same index; the
  // corner has to stay at 2 for the flag test below. An empty rectangle hides its part.
  OVWnd* parts[3] = {scrollBars_.GetVerticalBar(), scrollBars_.GetHorizontalBar(), scrollBars_.GetCorner()};
  const RECT places[3] = {vertical, horizontal, corner};
  for (int i = 0; i < 3; ++i) {
    if (parts[i] == nullptr) continue;
    if (ovui::IsRectEmptyOrInverted(places[i])) {
      parts[i]->Show(SW_HIDE);
    } else {
      parts[i]->SetWindowPos(places[i], i == 2 ? SWP_SHOWWINDOW : 0, OVWndRef());
    }
  }
  return true;
}

bool OVReportCtrl::CanScrollHorizontally() { return GetLook().horizontalScrollMode != OVScrollBar::kNeverShown; }

bool OVReportCtrl::CanScrollVertically() { return true; }

void OVReportCtrl::ScrollBy(int dx, int dy) {
  // Moves the bars, not the list directly, so a missing bar leaves its axis without movement.
  if (OVScrollBar* bar = scrollBars_.GetVerticalBar(); bar != nullptr && dy != 0) {
    bar->SetPosition(bar->GetPosition() + dy, true);
  }
  if (OVScrollBar* bar = scrollBars_.GetHorizontalBar(); bar != nullptr && dx != 0) {
    bar->SetPosition(bar->GetPosition() + dx, true);
  }
}

// ---- Application operations ----

OVListItem* OVReportCtrl::InsertItem(const OVString& text, OVListItem* parent, OVListPosition position, int image,
                                     INT_PTR data) {
  return OVListModel::InsertItem(parent, text, image, data, position);
}

bool OVReportCtrl::ReloadItemChildren(OVListItem* item, bool select) {
  if (!ContainsItem(item)) return false;
  OVListItem* selected = GetSelectedItem(false);
  // Walks up from the selected item's parent to learn whether the selection lies below item. A
  // selection on item itself does not count, since it survives the removal of the children.
  for (OVListItem* parent = selected != nullptr ? selected->GetParent() : nullptr; parent != nullptr;
       parent = parent->GetParent()) {
    if (parent != item) continue;
    // Refused before anything has changed: the caller did not allow the selection to move, and
    // removing the children would take the selected item away.
    if (!select) return false;
    // The selection moves up to item while its old place still exists; only then are the children
    // removed.
    SelectItem(item, false, 1, false, 0);
    break;
  }
  RemoveChildren(item);
  // The item now has no children but stays expandable, so it can still be opened.
  SetItemExpandable(item, true);
  return true;
}

OVListItem* OVReportCtrl::GetSelectedOrFocused(bool useFocus, bool select) {
  // The focus item takes precedence over the selection when useFocus is set. The select argument
  // matters only in that case; the fallback returns the selected item unchanged.
  if (useFocus) {
    if (OVListItem* focus = GetFocusItem()) {
      if (select) SelectItem(focus, false, 1, false, 0);
      return focus;
    }
  }
  return GetSelectedItem(false);
}

bool OVReportCtrl::GetSelectedItemsForMenu(OVTypedArray<OVListItem*>& items, bool fallBack) {
  GetSelectedItems(items);
  OVListItem* focus = GetFocusItem();
  // With fallBack, a focus outside the selection replaces it in the answer. With rows 2 and 3
  // selected, a focus on 7 gives only 7, while a focus on 3 gives both. The selection in the list
  // itself is not touched.
  if (fallBack && focus != nullptr) {
    bool found = false;
    for (int i = 0; i < items.GetCount() && !found; ++i) found = items[i] == focus;
    if (!found) {
      items.RemoveAll();
      items.Add(focus);
    }
  }
  return items.GetCount() > 0;
}

bool OVReportCtrl::ScrollByWheel(int delta) {
  bool scrolled = false;
  OVScrollBar* vertical = scrollBars_.GetVerticalBar();
  OVScrollBar* horizontal = scrollBars_.GetHorizontalBar();
  // The wheel drives the horizontal bar only when the vertical one is missing or not needed.
  if (vertical != nullptr && vertical->IsNeeded(nullptr, false)) {
    scrolled = vertical->ScrollByWheel(delta);
  } else if (horizontal != nullptr && horizontal->IsNeeded(nullptr, false)) {
    scrolled = horizontal->ScrollByWheel(delta);
  }
  UpdateScrollBars();
  return scrolled;
}

int OVReportCtrl::GetAvailableWidth(bool withoutVerticalBar) {
  const RECT viewport = GetViewportRect(true);
  int width = viewport.right - viewport.left;
  // A bar that shows already takes its band from the viewport.
  OVScrollBar* vertical = scrollBars_.GetVerticalBar();
  // Only a hidden bar is subtracted, as otherwise its band would be taken off twice. With a
  // viewport of 300 and a bar of 17, a hidden bar leaves 283.
  if (withoutVerticalBar && vertical != nullptr && !vertical->IsVisible(false)) width -= vertical->GetButtonSize();
  return width;
}

void OVReportCtrl::ModifyStyleBits(int word, DWORD remove, DWORD add) {
  // The mask keeps the index within the two style words, so an even number means the first and an
  // odd one the second.
  DWORD& bits = styleBits_[word & 1];
  // A bit named in both arguments ends up cleared, since the removal comes last: 1 with 6 added
  // and 2 removed gives 5.
  bits = (bits | add) & ~remove;
  ApplyStyleBits();
}
