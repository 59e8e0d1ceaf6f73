// OVListModel: selection (single, added, toggled, ranges), the focus item, anchor and
// caret, auto-expansion on selection, and the selection queries.

#include "ui/lists/model/OVListModel.h"
#include "ui/lists/model/OVListUpdateBlock.h"

namespace {

// Climbs the parent links from item, so item matches itself and a null item gives false.
bool IsAncestorOrSelf(OVListItem* ancestor, OVListItem* item) {
  for (; item != nullptr; item = item->GetParent()) {
    if (item == ancestor) return true;
  }
  return false;
}

}  // namespace

// A select of 0 deselects, -1 toggles and other values select. Without add, unless toggling, a
// first pass deselects what is selected outside the given items; a second pass then sets the given
// ones. With a and b selected, giving c with select 1 clears a and b, then selects c. The result
// is true if at least one item was changed or reported as reselected.
bool OVListModel::SelectItems(OVListItem* const* items, int count, bool add, int select, bool scroll, int mode) {
  // Hooks run during the change can call back in here; a nested call would overwrite currentItem_,
  // so it is refused.
  if (selecting_) return false;
  if (items == nullptr) count = 0;
  OVListUpdateBlock block(this);
  selecting_ = true;
  bool result = false;
  // Deselecting cannot raise the number of selected items, so it skips the single-select check.
  if (select == 0 || IsSelectionAllowed(items, count, add)) {
    bool done = false;
    if (!add && select != -1) {
      OVPtrSet given;
      for (int i = 0; i < count; ++i) {
        if (items[i] != nullptr) given.Add(items[i]);
      }
      OVTypedArray<OVListItem*> others;
      // The items are collected before the first one changes, because the hooks run by each change
      // could alter the tree under the walk. The walk enters collapsed branches too.
      for (OVListItem* walk = GetFirstItem(); walk != nullptr; walk = WalkNext(walk, true)) {
        if (walk->HasFlag(kOVItemSelected) && !given.Contains(walk)) others.Add(walk);
      }
      const uint32_t removalsBefore = removals_;
      for (int i = 0; i < others.GetCount(); ++i) {
        OVListItem* item = others[i];
        // A hook that removed items leaves stale pointers behind: look each up again.
        if (removals_ != removalsBefore && !ContainsItem(item)) continue;
        // SetItemSelectedCore takes its item from this member, which turns null when a hook
        // removes the item.
        currentItem_ = item;
        if (SetItemSelectedCore(false, false, false, mode)) result = true;
      }
      // Deselecting without add keeps only the given items selected.
      done = select == 0;
    }
    for (int i = 0; !done && i < count; ++i) {
      OVListItem* item = items[i];
      if (item == nullptr) continue;
      bool wanted = select == -1 ? !item->HasFlag(kOVItemSelected) : select != 0;
      // An excluded item can lose its selected flag here but never gain it, even when toggled.
      if (item->HasFlag(kOVItemExcluded)) wanted = false;
      currentItem_ = item;
      if (SetItemSelectedCore(wanted, count == 1, scroll, mode)) result = true;
      // A hook removed the item: stop with what was done.
      if (currentItem_ == nullptr) break;
    }
  }
  // The guard is dropped before OnSelectionChanged, so a handler can make a selection of its own.
  currentItem_ = nullptr;
  selecting_ = false;
  if (result) OnSelectionChanged();
  block.SetApply(result);
  return result;
}

bool OVListModel::SetItemSelectedCore(bool select, bool single, bool scroll, int mode) {
  OVListItem* item = currentItem_;
  if (item == nullptr) return false;
  if (item->HasFlag(kOVItemSelected) == select) {
    if (!select) return false;
    // Reselecting normally just moves anchor and caret, and false keeps it from being reported. An
    // item with the notify flag goes on as a change with mode raised by 2, so 5 reaches
    // CanChangeSelection as 7.
    if (!item->HasFlag(kOVItemNotifyReselect)) {
      if (single) {
        anchorItem_ = item;
        caretItem_ = item;
      }
      return false;
    }
    mode += 2;
  }
  if (!CanChangeSelection(item, select, mode)) return false;
  item->SetFlags(kOVItemSelected, select ? uint32_t{kOVItemSelected} : 0u);
  MarkDirty(kOVChangeSelection);

  // Branches selection expanded stay open while they hold the current item.
  for (int i = autoExpandedPaths_.GetCount() - 1; i >= 0; --i) {
    OVListItem* found = FindItemByPath(*autoExpandedPaths_[i], false, true);
    if (found != nullptr && IsAncestorOrSelf(found, item)) continue;
    if (found != nullptr) {
      if (!CollapsesOnDeselect()) continue;
      SetItemExpanded(found, 0, false);
    }
    autoExpandedPaths_.RemoveAt(i);
  }
  // Collapsing can run hooks that remove the item, which must then not be touched again. Its flag
  // has already changed, so the result stays true.
  if (currentItem_ == nullptr) return true;

  if (select && ExpandsOnSelect()) {
    for (OVListItem* walk = item; walk != nullptr && walk != root_; walk = walk->parent_) {
      if (!CanExpandOnSelect(walk)) continue;
      // Expanding can return true and still leave the item closed, when a lazy load brings no
      // children; the flag check keeps such an item out of the recorded paths.
      if (SetItemExpanded(walk, 1, false) && walk->HasFlag(kOVItemExpanded)) {
        auto* path = new OVStringArray();
        GetTopFirstPath(walk, *path);
        autoExpandedPaths_.Add(path);
      }
      if (currentItem_ == nullptr) return true;
    }
  }
  if (item->IsGroup()) CollapseRowSiblings(item, nullptr);
  if (scroll) {
    if (!select) return true;
    if (single) ScrollToItem(item, true, 0, 1);
  }
  // Only a call for one item moves the anchor. A range of several items leaves it, so the next
  // range grows from the same place.
  if (select && single) {
    anchorItem_ = item;
    caretItem_ = item;
  }
  return true;
}

// Counts distinct non-null items and stops at two, which already decides. The same item given
// twice counts once; with add, a selected and b given make 2 and are refused.
bool OVListModel::IsSelectionAllowed(OVListItem* const* items, int count, bool add) {
  if (!IsSingleSelect()) return true;
  OVPtrSet distinct;
  for (int i = 0; i < count && distinct.GetCount() < 2; ++i) {
    if (items[i] != nullptr) distinct.Add(items[i]);
  }
  int total = distinct.GetCount() + (add ? GetSelectedCount(false) : 0);
  return total <= 1;
}

bool OVListModel::SelectItem(OVListItem* item, bool add, int select, bool scroll, int mode) {
  // A null item becomes an empty list, so without add a select of 0 or 1 clears the selection.
  if (item == nullptr) return SelectItems(nullptr, 0, add, select, scroll, mode);
  return SelectItems(&item, 1, add, select, scroll, mode);
}

// State 0 is a deselect that keeps nothing, which clears the list. Other states pass every item
// with add, so -1 inverts the selection, collapsed branches included.
bool OVListModel::SelectAll(int state) {
  if (state == 0) return SelectItems(nullptr, 0, false, 0, true, 0);
  OVTypedArray<OVListItem*> all;
  for (OVListItem* walk = GetFirstItem(); walk != nullptr; walk = WalkNext(walk, true)) all.Add(walk);
  return SelectItems(all.GetData(), all.GetCount(), true, state, false, 0);
}

bool OVListModel::SelectItemAt(int index, int select) { return SelectItem(GetItemAt(index), false, select, true, 0); }

bool OVListModel::SelectFirstVisibleItem(int select) {
  UpdateLayout(false);
  OVListItem* found = nullptr;
  for (OVListItem* walk = GetFirstItem(); walk != nullptr; walk = WalkNext(walk, false)) {
    if (OVListModel::IsItemVisible(walk, 0)) {
      found = walk;
      break;
    }
  }
  if (found == nullptr) found = GetFirstItem();
  return SelectItem(found, false, select, true, 0);
}

// Toggling skips the pass that deselects other items, so they stay selected even when add is
// false.
bool OVListModel::ToggleItemSelection(OVListItem* item, bool add) { return SelectItem(item, add, -1, true, 0); }

// Selects the displayed items between anchor and target, leaving out collapsed branches. With the
// anchor at row 3 and the target at row 1, the range runs from row 1 to 3 and the anchor stays at
// 3.
bool OVListModel::SelectRange(OVListItem* to, bool add) {
  OVListItem* anchor = anchorItem_;
  if (anchor == nullptr || !ContainsItem(anchor)) {
    anchorItem_ = nullptr;
    // This selects a single item, which makes the target the new anchor and caret.
    return SelectItem(to, false, 1, true, 0);
  }
  if (to == nullptr) return false;
  OVListUpdateBlock block(this);
  // Set here because selecting several items does not move the caret.
  caretItem_ = to;
  // The earlier of anchor and target by row; items the rows do not show are ordered by
  // a walk in display order.
  int anchorIndex = GetItemIndex(anchor);
  int toIndex = GetItemIndex(to);
  bool anchorFirst;
  if (anchorIndex >= 0 && toIndex >= 0) {
    anchorFirst = anchorIndex <= toIndex;
  } else {
    anchorFirst = false;
    for (OVListItem* walk = anchor; walk != nullptr; walk = WalkNext(walk, false)) {
      if (walk == to) {
        anchorFirst = true;
        break;
      }
    }
  }
  OVListItem* first = anchorFirst ? anchor : to;
  OVListItem* last = anchorFirst ? to : anchor;
  OVTypedArray<OVListItem*> range;
  for (OVListItem* walk = first; walk != nullptr; walk = WalkNext(walk, false)) {
    range.Add(walk);
    if (walk == last) break;
  }
  bool result = SelectItems(range.GetData(), range.GetCount(), add, 1, false, 0);
  if (caretItem_ != nullptr) ScrollToItem(caretItem_, false, 0, 1);
  block.SetApply(result);
  return result;
}

bool OVListModel::SelectItemByPath(const OVStringArray& parts, bool add, int select, bool scroll, bool exact) {
  OVListItem* item = FindItemByPath(parts, true, exact);
  // A path without a match must return here: passing null on to SelectItem could clear the
  // selection.
  if (item == nullptr) return false;
  return SelectItem(item, add, select, scroll, 0);
}

bool OVListModel::SelectItemByPathText(const OVString& text, bool add, int select, bool scroll, bool exact) {
  OVListItem* item = FindItemByPathText(text, L"\\", true, exact);
  if (item == nullptr) return false;
  return SelectItem(item, add, select, scroll, 0);
}

bool OVListModel::DeselectItem(OVListItem* item) { return SelectItem(item, true, 0, true, 0); }

// Steps from the first selected item in display order, or starts at the first visible item when
// none is found.
bool OVListModel::SelectNextItem(int steps) {
  OVListItem* selected = GetSelectedItem(false);
  OVListItem* target = nullptr;
  if (selected != nullptr) {
    target = StepItems(selected, steps, false, false, true, 0);
  } else {
    for (OVListItem* walk = GetFirstItem(); walk != nullptr; walk = WalkNext(walk, false)) {
      if (IsItemVisible(walk, 0)) {
        target = walk;
        break;
      }
    }
  }
  return SelectItem(target, false, 1, true, 0);
}

bool OVListModel::SetFocusItem(OVListItem* item, bool add, bool scroll) {
  // Without focus items the call turns into a selection, and an item that is already selected is
  // left alone.
  if (!UsesFocusItem()) {
    focusItem_ = nullptr;
    if (item != nullptr && !item->HasFlag(kOVItemSelected)) return SelectItem(item, add, 1, scroll, 0);
    return false;
  }
  if (item == focusItem_) return false;
  OVListUpdateBlock block(this);
  focusItem_ = item;
  if (scroll && item != nullptr) ScrollToItem(item, false, 0, 1);
  MarkDirty(kOVChangeSelection);
  return true;
}

// ---- Queries ----

OVListItem* OVListModel::GetSelectedItem(bool singleOnly) {
  OVListItem* found = nullptr;
  for (OVListItem* walk = GetFirstItem(); walk != nullptr; walk = WalkNext(walk, false)) {
    if (!walk->HasFlag(kOVItemSelected)) continue;
    // Reached only with singleOnly, since the loop otherwise ends at the first hit. Selected items
    // inside collapsed branches are not seen, though GetSelectedCount counts them.
    if (found != nullptr) return nullptr;
    found = walk;
    if (!singleOnly) break;
  }
  return found;
}

int OVListModel::GetSelectedIndex(bool singleOnly) {
  OVListItem* item = GetSelectedItem(singleOnly);
  return item != nullptr ? GetItemIndex(item) : -1;
}

OVString OVListModel::GetSelectedItemText(int column) { return GetItemText(GetSelectedItem(false), column); }

OVListItem* OVListModel::GetNextSelectedItem(OVListItem* item, bool intoCollapsed) {
  for (OVListItem* walk = WalkNext(item, intoCollapsed); walk != nullptr; walk = WalkNext(walk, intoCollapsed)) {
    if (walk->HasFlag(kOVItemSelected)) return walk;
  }
  return nullptr;
}

int OVListModel::GetSelectedItems(OVTypedArray<OVListItem*>& items) {
  items.RemoveAll();
  for (OVListItem* walk = GetFirstItem(); walk != nullptr; walk = WalkNext(walk, true)) {
    if (walk->HasFlag(kOVItemSelected)) items.Add(walk);
  }
  return items.GetCount();
}

int OVListModel::GetSelectedCount(bool allWhenNone) {
  int count = 0;
  for (OVListItem* walk = GetFirstItem(); walk != nullptr; walk = WalkNext(walk, true)) {
    if (walk->HasFlag(kOVItemSelected)) ++count;
  }
  // With nothing selected, the caller can ask for the number of all items that are not excluded
  // instead.
  if (count == 0 && allWhenNone) return itemCount_ - excludedCount_;
  return count;
}

bool OVListModel::IsOnlySelected(OVListItem* item) {
  return item != nullptr && item->HasFlag(kOVItemSelected) && GetSelectedCount(false) == 1;
}

// Searches the children at every depth, expanded or not; the item's own flag does not count.
bool OVListModel::HasSelectedDescendant(OVListItem* item) {
  if (item == nullptr) return false;
  for (int i = 0; i < item->GetChildCount(); ++i) {
    OVListItem* child = item->GetChild(i);
    if (child->HasFlag(kOVItemSelected) || HasSelectedDescendant(child)) return true;
  }
  return false;
}
