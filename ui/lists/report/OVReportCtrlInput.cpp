// The report control's input: buttons, wheel, hot tracking, focus, the keyboard table,
// type-ahead and the item menu.

#include "ui/lists/report/OVReportCtrl.h"

#include "system/input/OVKeyboard.h"
#include "ui/framework/composite/OVCompositeWnd.h"
#include "ui/framework/layout/OVRect.h"
#include "ui/lists/autoscroll/OVAutoScrollWnd.h"
#include "ui/lists/model/OVListUpdateBlock.h"

namespace {

// A press this soon after an item click or an item menu closed is ignored: the click
// that dismisses a menu, or the press a double click turns into, must not select twice.
constexpr double kPressGuardMs = 10.0;
// The item menu runs from a 1-ms timer, outside the handler that asked for it.
constexpr UINT kMenuDelayMs = 1;

// Sibling navigation moves only to a sibling laid out in another row or column.
bool InOtherRowOrColumn(OVListItem* item, OVListItem* current) {
  return item->GetLayoutRow() != current->GetLayoutRow() || item->GetLayoutColumn() != current->GetLayoutColumn();
}

// The window class of the framework's tooltips: the focus going there is not the focus
// leaving the list.
constexpr wchar_t kTooltipClass[] = L"Orvane Tooltip Class";

}  // namespace

// ---- Buttons ----

void OVReportCtrl::PressAt(int x, int y) {
  suppressClick_ = false;
  buttonDown_ = true;
  OVPoint screen(x, y);
  ClientToScreen(screen);
  OVWndRef host = GetHost(true);
  const bool hostUnderCursor = host.GetHwnd() != nullptr && ::WindowFromPoint(POINT{screen.x, screen.y}) == host.GetHwnd();
  if (hostUnderCursor) SetCapture();
  pressedColumn_ = -1;
  pressedItem_ = ItemFromPoint(x, y, &pressedColumn_, false);
  pressedWasSelected_ = pressedItem_ != nullptr && pressedItem_->HasFlag(kOVItemSelected);
  pressPoint_ = POINT{x, y};
  if (host.GetHwnd() != nullptr && IsVisible(true) && hostUnderCursor) SetFocus();
}

LRESULT OVReportCtrl::OnLButtonDown(int x, int y) {
  LRESULT result = OVListView::OnLButtonDown(x, y);
  if (ChildFromPoint(x, y, true, true, false) != nullptr) {
    // The child's press: its release is no press of the control's.
    buttonDown_ = false;
    return result;
  }
  OVWndRef focusBefore = OVWnd::GetFocusWindow();
  PressAt(x, y);
  OVListItem* item = pressedItem_;
  OVListRowRects rects;
  if (item == nullptr || !item->GetLayoutRects(this, &rects)) return result;
  if (sinceClick_.GetElapsedMs(false) < kPressGuardMs || sinceMenu_.GetElapsedMs(false) < kPressGuardMs) {
    pressedItem_ = nullptr;
    return result;
  }
  const POINT point{x, y};
  if (::PtInRect(&rects.expandButton, point) || ClaimsButtonDown(item)) {
    pressedItem_ = nullptr;
    ToggleItemExpanded(item, true);
  } else if (::PtInRect(&rects.checkBox, point)) {
    pressedItem_ = nullptr;
    ToggleItemCheck(item);
    if (OVWnd* before = focusBefore.Get()) before->SetFocus();
  } else if (!IsKeyDown(VK_CONTROL) && !IsKeyDown(VK_SHIFT) && item->HasVisibleRect()) {
    // The pressed look until the release.
    SetFocusItem(item, false, false);
  }
  return result;
}

LRESULT OVReportCtrl::OnLButtonUp(int x, int y) {
  LRESULT result = OVListView::OnLButtonUp(x, y);
  // Only the release of the control's own press may click: not one whose press went to
  // a child (a scroll bar, the find toolbar, which its click may even have closed), nor
  // one over a child.
  if (!buttonDown_) return result;
  ReleaseCapture();
  buttonDown_ = false;
  if (ChildFromPoint(x, y, true, true, false) != nullptr) return result;
  OVListItem* item = ItemFromPoint(x, y, 0, false);
  if (!suppressClick_ && item == pressedItem_) {
    OVListRowRects rects;
    const POINT point{x, y};
    if (item != nullptr && item->HasVisibleRect() && item->GetLayoutRects(this, &rects) &&
        !::PtInRect(&rects.expandButton, point)) {
      OVWndDestroyWatch watch(this);
      {
        OVListUpdateBlock block(this);
        SetPaintDuringUpdate(true);
        OnItemClicked(item, x, y);
        if (watch.IsDestroyed()) return result;
        SetPaintDuringUpdate(false);
      }
      if (watch.IsDestroyed()) return result;
      sinceClick_.Restart();
      lastClickPoint_ = point;
    } else if ((item == nullptr || !item->HasVisibleRect()) && DeselectsByClick()) {
      ClearSelection();
    }
  }
  SetFocusItem(nullptr, false, true);
  return result;
}

void OVReportCtrl::OnLButtonDblClk(int x, int y) {
  OVListView::OnLButtonDblClk(x, y);
  if (ChildFromPoint(x, y, true, true, false) != nullptr) return;
  // An item removed since the press no longer counts.
  OVListItem* item = pressedItem_;
  if (item != nullptr && !ContainsItem(item)) item = nullptr;
  OVWndDestroyWatch watch(this);
  OnItemActivated(item, x, y, false);
  if (!watch.IsDestroyed()) pressedItem_ = nullptr;
}

LRESULT OVReportCtrl::OnMButtonDown(int x, int y) {
  LRESULT result = OVListView::OnMButtonDown(x, y);
  if (ChildFromPoint(x, y, true, true, false) != nullptr) {
    // The child's press: its release is no press of the control's.
    buttonDown_ = false;
    return result;
  }
  PressAt(x, y);
  if (GetMiddleButtonMode() != 0 || IsPageMode()) return result;
  int mode = kAutoScrollNone;
  OVScrollBar* vertical = GetScrollBars().GetVerticalBar();
  OVScrollBar* horizontal = GetScrollBars().GetHorizontalBar();
  if (vertical != nullptr && vertical->IsNeeded(nullptr, false)) {
    const RECT rect = OVRect::FromWindowRect(OVWndRef(vertical));
    if (!::IsRectEmpty(&rect)) mode |= kAutoScrollVertical;
  }
  if (horizontal != nullptr) {
    const RECT rect = OVRect::FromWindowRect(OVWndRef(horizontal));
    if (!::IsRectEmpty(&rect)) mode |= kAutoScrollHorizontal;
  }
  // The press point stands for the cursor: they are one unless the press was replayed.
  OVPoint origin(x, y);
  ClientToScreen(origin);
  // The popup holds the mouse from here on and takes the release: the press is no longer
  // the control's, which would otherwise stay down (and, say, keep the focus from
  // selecting the first row).
  if (OVAutoScrollWnd::Start(this, OVWndRef(this), origin.x, origin.y, OVAutoScrollWnd::kListDivisor,
                             OVAutoScrollWnd::kListPeriodMs, mode) != nullptr) {
    buttonDown_ = false;
  }
  return result;
}

LRESULT OVReportCtrl::OnMButtonUp(int x, int y) {
  LRESULT result = OVListView::OnMButtonUp(x, y);
  // As the left button: only the release of the control's own press.
  if (!buttonDown_) return result;
  ReleaseCapture();
  buttonDown_ = false;
  if (ChildFromPoint(x, y, true, true, false) != nullptr) return result;
  OVListItem* item = ItemFromPoint(x, y, 0, false);
  if (!suppressClick_ && item == pressedItem_) OnItemMiddleClicked(item, x, y);
  return result;
}

LRESULT OVReportCtrl::OnRButtonDown(int x, int y) {
  LRESULT result = OVListView::OnRButtonDown(x, y);
  if (ChildFromPoint(x, y, true, true, false) != nullptr) {
    // The child's press: its release is no press of the control's.
    buttonDown_ = false;
    return result;
  }
  PressAt(x, y);
  if (pressedItem_ != nullptr) SetFocusItem(pressedItem_, IsKeyDown(VK_SHIFT), true);
  return result;
}

LRESULT OVReportCtrl::OnRButtonUp(int x, int y) {
  LRESULT result = OVListView::OnRButtonUp(x, y);
  if (ChildFromPoint(x, y, true, true, false) != nullptr) {
    // The control's own press (a lasso, say) that ends over a child still gives up the
    // capture: kept, it would draw every later click of the window to the list.
    if (buttonDown_) {
      ReleaseCapture();
      buttonDown_ = false;
    }
    return result;
  }
  ReleaseCapture();
  buttonDown_ = false;
  SetFocusItem(nullptr, false, true);
  return result;
}

bool OVReportCtrl::OnContextMenu(const OVWndRef& window, int screenX, int screenY) {
  if (GetHost(true).GetHwnd() == nullptr || IsBusy() || suppressClick_ || ClaimsContextMenu()) {
    return OVListView::OnContextMenu(window, screenX, screenY);
  }
  // The keyboard's request arrives at (1, 1) from some hosts.
  if (screenX == 1 && screenY == 1) screenX = screenY = -1;
  PostItemMenu(screenX, screenY);
  return true;
}

// ---- Wheel and hot tracking ----

LRESULT OVReportCtrl::OnMouseWheel(int delta, int x, int y) {
  if (ScrollByWheel(static_cast<short>(delta))) return 0;
  return OVListView::OnMouseWheel(delta, x, y);
}

LRESULT OVReportCtrl::OnMouseHWheel(int delta, int x, int y) {
  OVScrollBar* horizontal = GetScrollBars().GetHorizontalBar();
  if (horizontal != nullptr && horizontal->IsNeeded(nullptr, false)) {
    horizontal->ScrollByWheel(-static_cast<short>(delta));
  }
  UpdateScrollBars();
  return OVListView::OnMouseHWheel(delta, x, y);
}

void OVReportCtrl::TrackMouse(int x, int y) {
  const OVPoint last = GetLastMousePoint();
  OVListItem* previous = ItemFromPoint(last.x, last.y, 0, false);
  OVListItem* current = ItemFromPoint(x, y, 0, false);
  if (previous != current && previous != nullptr) InvalidateItem(previous, false, -1);
  if (current != nullptr) InvalidateItem(current, false, -1);
  OVListView::TrackMouse(x, y);
}

void OVReportCtrl::OnMouseLeave() {
  if (!menuOpen_) {
    SetFocusItem(nullptr, false, true);
    Invalidate(false, nullptr, false);
  }
  OVListView::OnMouseLeave();
}

// ---- Focus ----

LRESULT OVReportCtrl::OnSetFocus(const OVWndRef& lostFocus) {
  LRESULT result = OVListView::OnSetFocus(lostFocus);
  if (SelectsFirstItemOnFocus() && !buttonDown_ && GetSelectedItem(false) == nullptr) {
    for (OVListItem* item = GetFirstVisibleItem(); item != nullptr; item = GetNextVisibleItem(item)) {
      if (item->HasVisibleRect()) {
        SelectItem(item, false, 1, true, 0);
        break;
      }
    }
  }
  return result;
}

LRESULT OVReportCtrl::OnKillFocus(const OVWndRef& getsFocus) {
  OVWndDestroyWatch watch(this);
  LRESULT result = OVListView::OnKillFocus(getsFocus);
  if (watch.IsDestroyed()) return result;
  if (getsFocus.Get() != this && !ContainsWindow(getsFocus) &&
      getsFocus.GetWin32ClassName() != OVString(kTooltipClass)) {
    NotifyEditDone();
  }
  return result;
}

// ---- Keys ----

LRESULT OVReportCtrl::OnKeyDown(int key, int repeat, int flags) {
  if (!IsEditing() && HandleKey(key, false)) return 0;
  return OVListView::OnKeyDown(key, repeat, flags);
}

LRESULT OVReportCtrl::OnChar(int character, int repeat, int flags) {
  if (!IsEditing() && character != VK_SPACE && character != VK_RETURN && HandleKey(character, true)) return 0;
  return OVListView::OnChar(character, repeat, flags);
}

LRESULT OVReportCtrl::OnTimer(UINT_PTR id) {
  if (id == kMenuTimer) {
    KillTimer(kMenuTimer);
    ShowItemMenu();
    return 0;
  }
  if (id == OVTypeAheadSearch::kTimer) {
    if (typeAhead_.Step()) KillTimer(OVTypeAheadSearch::kTimer);
    return 0;
  }
  return OVListView::OnTimer(id);
}

bool OVReportCtrl::HandleKey(int key, bool isCharacter) {
  if (isCharacter) {
    const wchar_t character = static_cast<wchar_t>(key);
    if (character == L' ' && typeAhead_.IsRunning()) return TypeAhead(character);
    if (character != L' ' && OVTypeAheadSearch::IsPrintable(character)) return TypeAhead(character);
    return false;
  }
  OVListItem* current = GetCaretItem();
  if (current == nullptr || !ContainsItem(current)) current = GetSelectedItem(false);
  const bool shift = IsKeyDown(VK_SHIFT);
  const bool control = IsKeyDown(VK_CONTROL);
  switch (key) {
    case VK_SPACE: {
      // A running search takes the blank (a check list keeps Space for its boxes).
      if (!IsCheckList() && typeAhead_.IsRunning()) return TypeAhead(L' ');
      OVListItem* first = GetSelectedItem(false);
      if (IsCheckList()) {
        if (first != nullptr) ToggleItemCheck(first);
      } else if (first != nullptr && HasChildren(first)) {
        ToggleItemExpanded(first, false);
      } else if (OVListItem* anchor = GetAnchorItem()) {
        if (control) {
          ToggleItemSelection(anchor, true);
        } else {
          SelectItem(anchor, true, 1, true, 0);
        }
      }
      // The key also goes on to the composite.
      return false;
    }
    case VK_HOME:
      if (shift) {
        SelectRange(GetFirstItem(), false);
      } else {
        OVListUpdateBlock block(this);
        OVListItem* first = GetFirstItem();
        while (first != nullptr && !first->HasVisibleRect()) first = GetNextItem(first, false, false, 1);
        if (first != nullptr) SelectItem(first, false, 1, true, 0);
        ScrollTo(-1, 0, true);
      }
      return true;
    case VK_END:
      if (shift) {
        SelectRange(GetLastItem(false), false);
      } else {
        SelectItem(GetLastItem(false), false, 1, true, 0);
      }
      return true;
    case VK_UP:
    case VK_DOWN:
      return SelectionStep(RowsAway(current, key == VK_UP ? -1 : 1), current);
    case VK_PRIOR:
    case VK_NEXT: {
      int count = 0;
      int firstRow = 0;
      int lastRow = 0;
      GetVisibleRange(&count, &firstRow, &lastRow);
      const int page = lastRow - firstRow < 1 ? 1 : lastRow - firstRow;
      return SelectionStep(RowsAway(current, key == VK_PRIOR ? -page : page), current);
    }
    case VK_LEFT:
      if (UsesSiblingNavigation()) {
        OVListItem* target = current;
        if (current != nullptr) {
          OVListItem* previous = GetPreviousSibling(current);
          if (previous != nullptr && InOtherRowOrColumn(previous, current)) {
            target = previous;
          } else if (current->GetParent() != nullptr && current->GetParent() != GetRoot()) {
            target = current->GetParent();
          }
        }
        return SelectionStep(target, current);
      }
      if (current != nullptr && current->HasFlag(kOVItemExpanded)) {
        CollapseItem(current);
      } else if (current != nullptr && current->GetParent() != nullptr && current->GetParent() != GetRoot()) {
        SelectItem(current->GetParent(), false, 1, true, 0);
      }
      PaintNow();
      return true;
    case VK_RIGHT:
      if (UsesSiblingNavigation()) {
        OVListItem* target = current;
        if (current != nullptr) {
          OVListItem* next = GetNextSibling(current);
          if (next != nullptr && InOtherRowOrColumn(next, current)) target = next;
        }
        return SelectionStep(target, current);
      }
      if (current != nullptr) SetItemExpanded(current, 1, false);
      PaintNow();
      return true;
    case VK_RETURN: {
      OVListItem* selected = GetSelectedItem(false);
      if (selected == nullptr) return true;
      OVWndDestroyWatch watch(this);
      POINT menuPoint = GetContextMenuPoint(selected);
      OVPoint point(menuPoint.x, menuPoint.y);
      ScreenToClient(point);
      OnItemActivated(selected, point.x, point.y, true);
      if (!watch.IsDestroyed()) SetFocus();
      return true;
    }
    default:
      return false;
  }
}

OVListItem* OVReportCtrl::RowsAway(OVListItem* current, int rows) {
  if (current != nullptr) return StepRows(current, rows, false, 1);
  // Without a current item the first shown item is the target: one the selection can
  // take, so a heading (an excluded item) at the top is passed over as the steps do.
  for (OVListItem* item = GetFirstVisibleItem(); item != nullptr; item = GetNextVisibleItem(item)) {
    if (!item->HasFlag(kOVItemExcluded | kOVItemHidden)) return item;
  }
  return nullptr;
}

bool OVReportCtrl::SelectionStep(OVListItem* target, OVListItem* current) {
  if (target == nullptr) target = current;
  if (target == nullptr) return true;
  if (IsKeyDown(VK_SHIFT)) {
    SelectRange(target, false);
  } else if (IsKeyDown(VK_CONTROL)) {
    // The keyboard cursor moves; the selection stays.
    OVListUpdateBlock block(this);
    SetAnchorAndCaret(target);
  } else {
    const bool expands = ExpandsOnSelect();
    SetExpandOnSelect(false);
    SelectItem(target, false, 1, true, 0);
    SetExpandOnSelect(expands);
  }
  PaintNow();
  return true;
}

bool OVReportCtrl::TypeAhead(wchar_t character) {
  if (IsKeyDown(VK_CONTROL)) return false;
  const OVString& text = typeAhead_.Add(character);
  if (OVListItem* match = FindNextMatch(text, GetSelectedItem(false))) SelectItem(match, false, 1, true, 0);
  SetTimer(OVTypeAheadSearch::kTimer, OVTypeAheadSearch::kStepMs);
  return true;
}

// ---- Item menu ----

bool OVReportCtrl::OnItemClicked(OVListItem* item, int x, int y) {
  if (item->HasFlag(kOVItemSelected)) ToggleItemExpanded(item, false);
  const bool shift = IsKeyDown(VK_SHIFT);
  const bool control = IsKeyDown(VK_CONTROL);
  if (shift) {
    SelectRange(item, control);
    return true;
  }
  if (control && (DeselectsByClick() || !IsOnlySelected(item))) {
    ToggleItemSelection(item, true);
    return true;
  }
  if (ClaimsItemClick(item)) {
    OVPoint screen(x, y);
    ClientToScreen(screen);
    PostItemMenu(screen.x, screen.y);
  } else if (item->HasVisibleRect()) {
    SelectItem(item, false, 1, true, 0);
  }
  return true;
}

void OVReportCtrl::PostItemMenu(int screenX, int screenY) {
  if (screenX == -1 && screenY == -1) {
    POINT point = GetContextMenuPoint(nullptr);
    screenX = point.x;
    screenY = point.y;
  }
  OVPoint point(screenX, screenY);
  ScreenToClient(point);
  menuPoint_ = POINT{point.x, point.y};
  SetTimer(kMenuTimer, kMenuDelayMs);
}

void OVReportCtrl::ShowItemMenu() {
  OVPoint screen(menuPoint_.x, menuPoint_.y);
  ClientToScreen(screen);
  OVListItem* item = ItemFromPoint(menuPoint_.x, menuPoint_.y, 0, false);
  if (!CanShowItemMenu(item)) return;
  SetFocus();
  SetFocusItem(item, false, true);
  Invalidate(false, nullptr, false);
  OVTypedArray<OVListItem*> items;
  GetSelectedItemsForMenu(items, true);
  menuOpen_ = true;
  // A derived list may allow a menu without an item.
  menuItemIndex_ = item != nullptr ? item->GetSequence() : -1;
  OVWndDestroyWatch watch(this);
  ShowContextMenu(items.GetData(), items.GetCount(), screen.x, screen.y);
  if (watch.IsDestroyed()) return;
  menuOpen_ = false;
  menuItemIndex_ = -1;
  sinceMenu_.Restart();
  SetFocusItem(nullptr, false, true);
  Invalidate(false, nullptr, false);
}
