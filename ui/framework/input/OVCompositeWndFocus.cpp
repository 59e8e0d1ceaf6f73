// The composite window's focus navigation (Tab and the Left and Right arrows) and its
// tab order.

#include "ui/framework/composite/OVCompositeWnd.h"

#include "media/sort/OVParallelSort.h"

namespace {

// How many focus-list entries are made room for before collecting (not a limit).
constexpr int kFocusListReserve = 1024;

// Moves the keyboard focus through a composite and the composites nested in it. A key message
// passes the filter in PreTranslateKey, then NavigateFocus flattens the focusable windows into one
// list, finds the current entry and steps from it with wrap-around. The order of that list comes
// from the tabIndex of each child record, which the tab-order methods rewrite as 0, 1, 2 and so
// on. The child array itself keeps its order, so changing the tab order does not change which
// child lies on top.
bool IsKeyDown(int virtualKey) { return (::GetKeyState(virtualKey) & 0x8000) != 0; }

class TabIndexOrder : public OVSortComparer {
 public:
  int Compare(void* const* a, void* const* b) override {
    int left = static_cast<const OVChildRecord*>(*a)->tabIndex;
    int right = static_cast<const OVChildRecord*>(*b)->tabIndex;
    // Gives -1, 0 or 1 without subtracting, which could overflow for indexes far apart.
    return (left > right) - (left < right);
  }
};

// Reading order: by the top edge, then by the left edge.
class ReadingOrder : public OVSortComparer {
 public:
  int Compare(void* const* a, void* const* b) override {
    RECT left = RectOf(*a);
    RECT right = RectOf(*b);
    if (left.top != right.top) return left.top > right.top ? 1 : -1;
    return (left.left > right.left) - (left.left < right.left);
  }

 private:
  static RECT RectOf(void* record) {
    OVWnd* window = static_cast<OVChildRecord*>(record)->child.Get();
    // A record without a window sorts as if it stood at the origin, so the comparison needs no
    // null case.
    return window != nullptr ? window->GetRectInParent() : RECT{0, 0, 0, 0};
  }
};

void SortRecords(OVTypedArray<const OVChildRecord*>& records, OVSortComparer* order) {
  if (records.GetCount() < 2) return;
  OVParallelSort sorter;
  // The sorter works on untyped pointers, hence the casts. It rearranges the pointers in the
  // array, not the child records they point to.
  sorter.Sort(order, reinterpret_cast<void**>(const_cast<OVChildRecord**>(records.GetData())), records.GetCount(),
              false);
}

}  // namespace

bool OVCompositeWnd::PreTranslateKey(MSG* message) {
  // Only key-down messages navigate: a character message carries a character code,
  // and "%" and "'" share their codes with the Left and Right keys.
  if (message == nullptr || message->message != WM_KEYDOWN) return false;
  int key = static_cast<int>(message->wParam);
  if (tabNavigation_ && key == VK_TAB && !IsKeyDown(VK_CONTROL)) return NavigateFocus(VK_TAB);
  if (arrowNavigation_ && (key == VK_LEFT || key == VK_RIGHT)) return NavigateFocus(key);
  return false;
}

bool OVCompositeWnd::NavigateFocus(int key) {
  // A parent composite that navigates by Tab pre-translates the same message next and
  // navigates over all its descendants, this window's children included.
  if ((GetStyle() & WS_CHILD) != 0) {
    OVWndRef parent = GetParent();
    OVCompositeWnd* composite = parent.IsSet() ? parent.Get()->AsComposite() : nullptr;
    if (composite != nullptr && composite->tabNavigation_) return false;
  }
  OVWndRef focus = OVWnd::GetFocusWindow();
  if (!focus.IsWindow()) return false;
  // The focused window has the first say: if it wants the key, nothing moves and the message goes
  // on to it.
  if (focus.Get()->WantsKey(key)) return false;

  OVWndRefArray list;
  list.Reserve(kFocusListReserve, false, false, true);
  CollectFocusable(list);
  const int count = list.GetCount();
  if (count == 0) return false;

  // The first pass looks for the focus window itself; the second, run only if that failed, takes
  // the first entry that reports having the focus. If both fail, current stays -1 and a forward
  // step lands on entry 0.
  int current = -1;
  for (int i = 0; i < count && current < 0; ++i) {
    if (*list[i] == focus) current = i;
  }
  for (int i = 0; i < count && current < 0; ++i) {
    if (list[i]->IsSet() && list[i]->Get()->HasFocus(true)) current = i;
  }

  int step = 1;
  if (key == VK_TAB) {
    step = IsKeyDown(VK_SHIFT) ? -1 : 1;
  } else if (key == VK_LEFT) {
    step = -1;
  }
  int next = current + step;
  while (next < 0) next += count;
  // With three entries, forward from 2 gives 3 % 3 = 0, and back from 0 gives -1, raised to 2 by
  // the loop.
  next %= count;
  if (next == current) return false;
  OVWnd* target = list[next]->Get();
  if (target == nullptr) return false;
  target->SetFocus();
  return true;
}

// Appends depth first: a composite comes before its own descendants, and those come before its
// next sibling. A composite that cannot take the focus is still searched.
void OVCompositeWnd::CollectFocusable(OVWndRefArray& list) {
  OVTypedArray<const OVChildRecord*> records;
  SortChildrenByTabIndex(records);
  for (int i = 0; i < records.GetCount(); ++i) {
    OVWnd* child = records[i]->child.Get();
    if (child == nullptr) continue;
    if (child->CanTakeFocus()) list.Add(child);
    OVCompositeWnd* composite = child->AsComposite();
    if (composite != nullptr && composite->GetChildCount() > 0) composite->CollectFocusable(list);
  }
}

void OVCompositeWnd::SortChildrenByTabIndex(OVTypedArray<const OVChildRecord*>& out) const {
  out.RemoveAll(true);
  for (int i = 0; i < children_.GetCount(); ++i) out.Add(children_[i]);
  TabIndexOrder order;
  SortRecords(out, &order);
}

void OVCompositeWnd::MoveInTabOrder(const OVWndRef& child, const OVWndRef& after) {
  int index = IndexOfChild(child);
  if (index < 0) return;
  const OVChildRecord* moved = children_[index];
  OVTypedArray<const OVChildRecord*> order;
  SortChildrenByTabIndex(order);
  // The moved record is taken out before the insert position is worked out, so that position
  // already fits the shortened list. With A, B, C, moving A after C leaves B, C, gives position 2
  // and ends as B, C, A.
  for (int i = 0; i < order.GetCount(); ++i) {
    if (order[i] == moved) {
      order.RemoveAt(i);
      break;
    }
  }
  int afterIndex = IndexOfChild(after);
  // Stays 0, the front, when after is not a child of this composite, as with an empty reference.
  int position = 0;
  if (afterIndex >= 0) {
    for (int i = 0; i < order.GetCount(); ++i) {
      if (order[i] == children_[afterIndex]) position = i + 1;
    }
  }
  order.InsertAt(position, moved);
  for (int i = 0; i < order.GetCount(); ++i) const_cast<OVChildRecord*>(order[i])->tabIndex = i;
}

// Children are numbered from 0 in reading order, and each nested composite starts again at 0,
// because indexes are compared only between siblings. Top edges must match exactly to share a row:
// a child one pixel higher comes first even at the far right.
void OVCompositeWnd::AssignTabOrderByPosition() {
  OVTypedArray<const OVChildRecord*> order;
  for (int i = 0; i < children_.GetCount(); ++i) order.Add(children_[i]);
  ReadingOrder reading;
  SortRecords(order, &reading);
  for (int i = 0; i < order.GetCount(); ++i) const_cast<OVChildRecord*>(order[i])->tabIndex = i;
  for (int i = 0; i < children_.GetCount(); ++i) {
    OVWnd* child = children_[i]->child.Get();
    if (OVCompositeWnd* composite = child != nullptr ? child->AsComposite() : nullptr) {
      composite->AssignTabOrderByPosition();
    }
  }
}
