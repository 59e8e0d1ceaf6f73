// The in-place editing layer: opening the editor over a cell and placing it, moving it
// with the keys, ending the edit and storing the text, and the clicks that start it.

#include "ui/lists/report/OVReportCtrlEdit.h"

#include <algorithm>
#include <cmath>

#include "system/input/OVKeyboard.h"
#include "ui/framework/layout/OVPoint.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/lists/model/OVListUpdateBlock.h"

namespace {

// The slow second click.
constexpr double kSlowClickMinMs = 750.0;
constexpr double kSlowClickMaxMs = 3500.0;
constexpr double kSlowClickDistance = 20.0;
// The editor grows to its preferred size up to these parts of the viewport (unless the
// cell itself is larger).
constexpr float kMaxHeightFraction = 0.65f;
constexpr float kMaxWidthFraction = 0.75f;
constexpr int kEditScrollMargin = 12;

}  // namespace

namespace ovlists {

bool IsSlowSecondClick(double msSinceLastClick, const POINT& lastClick, const POINT& click) {
  const double dx = click.x - lastClick.x;
  const double dy = click.y - lastClick.y;
  if (std::sqrt(dx * dx + dy * dy) > kSlowClickDistance) return false;
  return msSinceLastClick > kSlowClickMinMs && msSinceLastClick < kSlowClickMaxMs;
}

}  // namespace ovlists

OVReportCtrlEdit::OVReportCtrlEdit(OVSkinService* skin) : OVReportCtrlFind(skin) {}

OVReportCtrlEdit::~OVReportCtrlEdit() = default;

// ---- Defaults the header layer answers ----

int OVReportCtrlEdit::GetColumnPosition(int) { return 0; }

int OVReportCtrlEdit::GetColumnAtPosition(int) { return 0; }

int OVReportCtrlEdit::GetColumnCount() { return 1; }

int OVReportCtrlEdit::ColumnAtPoint(int, int) { return 0; }

bool OVReportCtrlEdit::CanEditColumn(const OVTypedArray<OVListItem*>&, int) { return editable_; }

bool OVReportCtrlEdit::CommitsUnchangedText(const OVString&) { return false; }

OVString OVReportCtrlEdit::GetEditText(const OVTypedArray<OVListItem*>& items, int column) {
  if (items.GetCount() == 0) return OVString();
  return GetItemText(items[0], column);
}

RECT OVReportCtrlEdit::GetEditRect(const OVTypedArray<OVListItem*>& items, int) {
  OVListRowRects rects;
  if (items.GetCount() == 0 || !items[0]->GetLayoutRects(this, &rects)) return RECT{0, 0, 0, 0};
  return WindowToContentRect(rects.text);
}

OVWnd* OVReportCtrlEdit::StartEdit(const OVTypedArray<OVListItem*>& items, int column) {
  if (items.GetCount() == 0) return nullptr;
  return ovlists::CreateLineEditor(OVWndRef(this), GetEditText(items, column), this);
}

bool OVReportCtrlEdit::CommitEdit(const OVTypedArray<OVListItem*>& items, int column, const OVString& text) {
  for (int i = 0; i < items.GetCount(); ++i) SetItemText(items[i], column, text);
  return true;
}

// ---- Opening and ending an edit ----

bool OVReportCtrlEdit::EditItem(OVListItem* item, int column, bool testOnly) {
  if (!testOnly && IsEditing()) {
    // The edit still open is stored first. Storing may make the rows anew (a list that
    // shows an outside model), which frees the items: the item is found again by its
    // row, as a freed item's address may already belong to another row.
    const int row = item != nullptr ? item->GetSequence() : -1;
    OVWndDestroyWatch watch(this);
    EndEdit(0);
    if (watch.IsDestroyed()) return false;
    if (item != nullptr) {
      item = GetItemAt(row);
      if (item == nullptr) return false;
    }
  }
  OVTypedArray<OVListItem*> items;
  if (item != nullptr) {
    // An expanded item comes into view with as many of its children as fit.
    ScrollToItem(item, true, kScrollNearest, 0);
    SetFocusItem(item, false, true);
    items.Add(item);
  } else {
    GetSelectedItems(items);
  }
  return BeginEdit(items, column, testOnly);
}

bool OVReportCtrlEdit::BeginEdit(const OVTypedArray<OVListItem*>& items, int column, bool testOnly) {
  if (column == -1) column = currentColumn_;
  if (!CanEditColumn(items, column)) return false;
  if (testOnly) return true;
  // The items are kept before anything below can change the caller's array.
  OVTypedArray<OVListItem*> edited;
  for (int i = 0; i < items.GetCount(); ++i) edited.Add(items[i]);
  if (edited.GetCount() == 0) return false;

  // An edit still open ends first, stored as leaving it would store it: its text must
  // not depend on the focus reaching the old editor.
  if (IsEditing()) EndEdit(0);
  OVWndDestroyWatch watch(this);
  starting_ = true;
  SetFocus();
  if (watch.IsDestroyed()) return false;
  if (editor_.IsSet()) RemoveChildRef(editor_);
  editor_.Reset();
  ending_ = false;
  editedItems_.RemoveAll(false);
  for (int i = 0; i < edited.GetCount(); ++i) editedItems_.Add(edited[i]);
  editColumn_ = currentColumn_ = column;
  currentItem_ = edited[0];
  auto abandon = [this] {
    editedItems_.RemoveAll(false);
    editColumn_ = -1;
    starting_ = false;
    return false;
  };
  if (!ContainsItem(currentItem_)) return abandon();

  OVWnd* editor = StartEdit(edited, column);
  if (editor == nullptr) return abandon();
  OVWndRef reference(editor);
  AddChild(reference, true);
  editor_ = reference;
  if (!editor->IsWindow()) {
    RemoveChildRef(reference);
    editor_.Reset();
    return abandon();
  }
  initialText_ = ovlists::GetEditorText(editor);

  // The editor's box: its preferred size, at least the cell's, at most most of the
  // viewport (unless the cell is larger), centred on a cell it is not much taller than.
  const RECT cell = GetEditRect(edited, column);
  OVSizeQuery query;
  SIZE preferred = editor->GetPreferredSize(query);
  int width = std::max<int>(preferred.cx, ovui::RectWidth(cell));
  int height = std::max<int>(preferred.cy, ovui::RectHeight(cell));
  const RECT viewport = GetViewportRect(false);
  const float heightLimit = static_cast<float>(ovui::RectHeight(viewport)) * kMaxHeightFraction;
  const float widthLimit = static_cast<float>(ovui::RectWidth(viewport)) * kMaxWidthFraction;
  const int maxHeight =
      static_cast<float>(ovui::RectHeight(cell)) < heightLimit ? static_cast<int>(heightLimit) : ovui::RectHeight(cell);
  const int maxWidth =
      static_cast<float>(ovui::RectWidth(cell)) < widthLimit ? static_cast<int>(widthLimit) : ovui::RectWidth(cell);
  width = std::min(width, maxWidth);
  height = std::min(height, maxHeight);
  int top = cell.top;
  if (height < 2 * ovui::RectHeight(cell)) top += (ovui::RectHeight(cell) - height) / 2;
  RECT box{cell.left, top, cell.left + width, top + height};
  ScrollRectIntoView(box, kScrollNearestStartFirst, kEditScrollMargin, false);
  box = ContentToWindowRect(box);
  if (box.bottom > viewport.bottom) {
    // Kept inside the viewport, but never moved above the window's top.
    const int up = std::min<int>(box.bottom - viewport.bottom, std::max<LONG>(0, box.top));
    box.top -= up;
    box.bottom -= up;
  }
  ::IntersectRect(&box, &box, &viewport);

  HideItemTip();
  ovlists::ShowEditor(editor, box, true);
  if (watch.IsDestroyed()) return false;
  Update();
  starting_ = false;
  return true;
}

void OVReportCtrlEdit::EndEdit(int reason) {
  if (ending_) return;
  ending_ = true;
  OVWnd* editor = editor_.Get();
  bool commit = false;
  OVString text;
  if (editedItems_.GetCount() > 0 && editor != nullptr && reason != kOVEditorEndedByEscape) {
    commit = true;
    text = ovlists::GetEditorText(editor);
    if (text == initialText_ && ovlists::GetEditorEndReason(editor) != kOVEditorEndedByEnter) {
      commit = CommitsUnchangedText(text);
    }
  }

  OVWndDestroyWatch watch(this);
  if (editor_.IsSet()) RemoveChildRef(editor_);
  editor_.Reset();
  if (watch.IsDestroyed()) return;
  SetFocusItem(nullptr, false, true);
  // Items removed while the editor was open are not written to.
  OVTypedArray<OVListItem*> items;
  for (int i = 0; i < editedItems_.GetCount(); ++i) items.Add(editedItems_[i]);
  RemoveDeadItems(items);
  editedItems_.RemoveAll(false);
  const int column = editColumn_;
  editColumn_ = -1;
  currentItem_ = nullptr;
  pressedItem_ = nullptr;
  pressedColumn_ = -1;

  if (commit && items.GetCount() > 0) {
    const bool applied = CommitEdit(items, column, text);
    if (watch.IsDestroyed()) return;
    if (applied) ApplyUpdate();
    if (watch.IsDestroyed()) return;
  }
  SetFocus();
  if (watch.IsDestroyed()) return;
  ending_ = false;
}

bool OVReportCtrlEdit::OnEditHostNotify(OVWnd*, int code, int value) {
  if (!editor_.IsSet()) return false;
  switch (code) {
    case OVEditorNotify::Key:
      EditNextCell(value);
      break;
    case OVEditorNotify::Commit:
    case OVEditorNotify::FocusLost: {
      OVWnd* editor = editor_.Get();
      EndEdit(editor != nullptr && editor->IsWindow() ? ovlists::GetEditorEndReason(editor) : kOVEditorEndedByEscape);
      break;
    }
    default:
      break;
  }
  return true;
}

// ---- Moving the editor ----

int OVReportCtrlEdit::GetLastRow() { return GetItemCount() - GetExcludedCount() - 1; }

bool OVReportCtrlEdit::EditNextCell(int key) {
  if (!keyboardMovesEditor_) return false;
  OVListItem* current = currentItem_;
  if (current == nullptr || !ContainsItem(current)) return true;
  const int row = current->GetSequence();
  const int lastRow = GetLastRow();
  switch (key) {
    case VK_TAB:
    case VK_LEFT:
    case VK_RIGHT: {
      const int direction = key == VK_LEFT || (key == VK_TAB && IsKeyDown(VK_SHIFT)) ? -1 : 1;
      const int count = std::max(1, GetColumnCount());
      const int start = GetColumnPosition(currentColumn_);
      int position = start;
      int at = row;
      // Every cell once at most: the search ends where it started.
      for (long long step = 0; step <= static_cast<long long>(count) * (lastRow + 1); ++step) {
        position += direction;
        if (position < 0) {
          position = count - 1;
          at = at - 1 < 0 ? lastRow : at - 1;
        } else if (position >= count) {
          position = 0;
          at = at + 1 > lastRow ? 0 : at + 1;
        }
        if (at == row && position == start) break;
        OVListItem* item = GetItemAt(at);
        if (item == nullptr) continue;
        const int column = GetColumnAtPosition(position);
        OVTypedArray<OVListItem*> cell;
        cell.Add(item);
        if (CanEditColumn(cell, column)) {
          EditItem(at != row ? item : nullptr, column, false);
          return true;
        }
      }
      EditItem(nullptr, currentColumn_, false);
      return true;
    }
    default:
      break;
  }
  int target = -1;
  switch (key) {
    case VK_RETURN:
    case VK_DOWN:
      target = row + 1;
      break;
    case VK_UP:
      target = row - 1;
      break;
    case VK_HOME:
      target = 0;
      break;
    case VK_END:
      target = lastRow;
      break;
    case VK_PRIOR:
    case VK_NEXT: {
      int shown = 0;
      int firstRow = 0;
      int lastShownRow = 0;
      GetVisibleRange(&shown, &firstRow, &lastShownRow);
      const int page = std::max(1, shown);
      target = key == VK_PRIOR ? std::max(0, row - page) : std::min(lastRow, row + page);
      break;
    }
    default:
      return true;
  }
  // Past the first or the last row the editor stays where it is.
  if (target < 0 || target > lastRow) return true;
  if (OVListItem* item = GetItemAt(target)) EditItem(item, editColumn_, false);
  return true;
}

// ---- Clicks and the current cell ----

void OVReportCtrlEdit::ArmCell(int x, int y) {
  OVListItem* item = ItemFromPoint(x, y, 0, false);
  const int column = item != nullptr ? ColumnAtPoint(x, y) : -1;
  if (item != nullptr && column >= 0) {
    currentItem_ = item;
    currentColumn_ = column;
  } else {
    currentItem_ = nullptr;
  }
}

bool OVReportCtrlEdit::OnItemClicked(OVListItem* item, int x, int y) {
  KillTimer(kSlowClickTimer);
  const int column = item != nullptr ? ColumnAtPoint(x, y) : -1;
  const bool sameCell = item != nullptr && item == currentItem_ && column == currentColumn_;
  ArmCell(x, y);
  if (item != nullptr) {
    OVTypedArray<OVListItem*> cell;
    cell.Add(item);
    if (editOnFirstClick_ && column >= 0 && CanEditColumn(cell, column)) {
      OVWndDestroyWatch watch(this);
      EditItem(item, column, false);
      if (watch.IsDestroyed()) return true;
    } else if (clickTogglesCheck_) {
      SetItemCheckState(item, item->GetCheckBits() == 0 ? 1 : 0);
    } else if (sameCell && column >= 0 &&
               ovlists::IsSlowSecondClick(sinceClick_.GetElapsedMs(false), lastClickPoint_, POINT{x, y})) {
      SetTimer(kSlowClickTimer, kSlowClickDelayMs);
    }
  }
  return OVReportCtrlFind::OnItemClicked(item, x, y);
}

LRESULT OVReportCtrlEdit::OnTimer(UINT_PTR id) {
  if (id != kSlowClickTimer) return OVReportCtrlFind::OnTimer(id);
  KillTimer(kSlowClickTimer);
  if (!editable_ || !slowClickEditing_) return 0;
  OVTypedArray<OVListItem*> selected;
  GetSelectedItems(selected);
  if (selected.GetCount() == 1 && selected[0] == pressedItem_ && !HasChildren(selected[0])) {
    EditItem(selected[0], currentColumn_, false);
  }
  return 0;
}

void OVReportCtrlEdit::OnLButtonDblClk(int x, int y) {
  KillTimer(kSlowClickTimer);
  currentItem_ = nullptr;
  OVReportCtrlFind::OnLButtonDblClk(x, y);
}

bool OVReportCtrlEdit::ClaimsContextMenu() {
  if (!IsKeyDown(VK_LBUTTON)) return false;
  const OVPoint point = OVPoint::CursorPosIn(OVWndRef(this));
  OVListItem* item = ItemFromPoint(point.x, point.y, 0, false);
  const int column = item != nullptr ? ColumnAtPoint(point.x, point.y) : -1;
  if (item == nullptr || column < 0) return false;
  // On a selected item the whole selection is edited.
  EditItem(item->HasFlag(kOVItemSelected) ? nullptr : item, column, false);
  return true;
}

// ---- Overrides ----

bool OVReportCtrlEdit::IsEditing() { return editor_.IsSet() && editor_.Get()->IsWindow(); }

bool OVReportCtrlEdit::HandleKey(int key, bool isCharacter) {
  if (IsEditing()) return false;
  return OVReportCtrlFind::HandleKey(key, isCharacter);
}

void OVReportCtrlEdit::NotifyEditDone() {
  currentItem_ = nullptr;
  OVReportCtrlFind::NotifyEditDone();
}

void OVReportCtrlEdit::MarkDirty(uint32_t flags) {
  if ((flags & (kOVChangeScrollX | kOVChangeScrollY)) != 0 && !starting_) OnItemsCleared();
  OVReportCtrlFind::MarkDirty(flags);
}

bool OVReportCtrlEdit::OnItemsCleared() {
  if (editor_.IsSet()) EndEdit(0);
  return OVReportCtrlFind::OnItemsCleared();
}

void OVReportCtrlEdit::KillAllTimers() {
  if (editor_.IsSet()) RemoveChildRef(editor_);
  editor_.Reset();
  OVReportCtrlFind::KillAllTimers();
}
