// OVListModel: expanding and collapsing (children loaded on demand, grid rows in which
// one expanded tile collapses the others), stepping through rows and items, and check
// states with their cascade through the tree.

#include <cstdlib>

#include "ui/lists/model/OVListModel.h"
#include "ui/lists/model/OVListUpdateBlock.h"

// ---- Expansion ----

bool OVListModel::SetItemExpanded(OVListItem* item, int state, bool scroll) {
  // The root is refused, so it keeps its expanded flag. A state of -1 toggles, 0 collapses and
  // other values expand. A childless item passes only with the expandable flag, which marks
  // children that may still be loaded.
  if (item == nullptr || item == root_) return false;
  if (item->GetChildCount() == 0 && !item->HasFlag(kOVItemExpandable)) return false;
  const bool expanded = item->HasFlag(kOVItemExpanded);
  if (state == -1) state = expanded ? 0 : 1;
  state = state != 0 ? 1 : 0;
  if (expanded == (state == 1)) return false;

  // Only an outermost call compares the extent before and after. Inside an open bracket that is
  // left to the caller, as SetChildrenExpanded does with its own measurement.
  const bool noBracket = updateDepth_ <= 0;
  int widthBefore = 0;
  int heightBefore = 0;
  if (noBracket) GetExtent(&widthBefore, &heightBefore);
  {
    // The inner scope ends this block before the extent is measured again below.
    OVListUpdateBlock block(this);
    // Windows load lazy children here; the answer does not matter.
    OnItemExpanding(item, state);
    // Asked after OnItemExpanding, so a refusal may come when children have already been loaded.
    // The flags are still untouched at this point.
    if (!CanChangeExpandState(item, state)) {
      block.SetApply(false);
      return false;
    }
    if (state == 1) {
      bool selectionInside = false;
      // The other tiles of the row close before this one opens. If one of them was selected or
      // held the selection, the selection moves to the item being expanded, so it does not stay
      // inside a collapsed tile.
      CollapseRowSiblings(item, &selectionInside);
      if (selectionInside && !item->HasFlag(kOVItemSelected)) SelectItem(item, false, 1, scroll, 0);
      // The first argument of SetFlags names the bits to clear, the second the bits to set; the
      // collapse below swaps them.
      item->SetFlags(0, kOVItemExpanded);
    } else {
      item->SetFlags(kOVItemExpanded, 0);
    }
    // The lazy load produced nothing: no more expand button.
    if (item->HasFlag(kOVItemExpanded) && item->GetChildCount() == 0) {
      item->SetFlags(kOVItemExpanded | kOVItemExpandable, 0);
    }
    MarkDirty(kOVChangeExpanded);
    OnItemExpandChanged(item, state);
    if (state == 1 && scroll) ScrollToItem(item, true, 0, 1);
  }
  if (noBracket) {
    int widthAfter = 0;
    int heightAfter = 0;
    GetExtent(&widthAfter, &heightAfter);
    // Reported only if the total size really changed. An expansion that leaves width and height as
    // they were raises no call.
    if (widthAfter != widthBefore || heightAfter != heightBefore) OnExpandStateChanged();
  }
  return true;
}

bool OVListModel::SetAllExpanded(int state) { return SetChildrenExpanded(root_, state, true); }

// Acts on the children of parent, not on parent itself; null stands for the root. The result tells
// whether at least one item changed.
bool OVListModel::SetChildrenExpanded(OVListItem* parent, int state, bool recursive) {
  if (parent == nullptr) parent = root_;
  if (parent == nullptr) return false;
  int widthBefore = 0;
  int heightBefore = 0;
  GetExtent(&widthBefore, &heightBefore);
  bool changed = false;
  {
    OVListUpdateBlock block(this);
    const bool wanted = state != 0;
    // Walked as it changes: an item expanded here may just have got its lazy children.
    for (int i = 0; i < parent->GetChildCount(); ++i) {
      OVListItem* child = parent->GetChild(i);
      if (child->HasFlag(kOVItemExpanded) != wanted && SetItemExpanded(child, state, false)) changed = true;
      // Comes after the child's own change, so children loaded by its expansion are included. A
      // collapse also goes down into children that are already collapsed, and clears the expanded
      // flags below them.
      if (recursive && child->GetChildCount() > 0 && SetChildrenExpanded(child, state, true)) changed = true;
    }
    block.SetApply(changed);
  }
  if (changed) {
    int widthAfter = 0;
    int heightAfter = 0;
    GetExtent(&widthAfter, &heightAfter);
    if (widthAfter != widthBefore || heightAfter != heightBefore) OnExpandStateChanged();
  }
  return changed;
}

bool OVListModel::ExpandPaths(const OVStringArray& paths, int firstIndex, int state) {
  OVListUpdateBlock block(this);
  // Everything is first put into the opposite state, so that the listed paths end up as the
  // exceptions. With state 1 the whole tree is collapsed and then the listed items are expanded.
  SetAllExpanded(state != 0 ? 0 : 1);
  OVStringArray parts;
  // Entries before firstIndex are skipped, and a negative value means 0. A path that matches no
  // item is passed over, and the result is still true.
  for (int i = firstIndex < 0 ? 0 : firstIndex; i < paths.GetCount(); ++i) {
    parts.RemoveAll();
    parts.SplitPath(paths.GetAt(i));
    if (OVListItem* item = FindItemByPath(parts, true, true)) SetItemExpanded(item, state, false);
  }
  return true;
}

bool OVListModel::SetItemExpandable(OVListItem* item, bool on) {
  if (item == nullptr) return false;
  // The bit is cleared and then set again if on is true, so other flags are not disturbed.
  item->SetFlags(kOVItemExpandable, on ? uint32_t{kOVItemExpandable} : 0u);
  ApplyUpdate();
  return true;
}

// Walks outwards from the item in both directions and stops at the first sibling in another row,
// so it relies on the siblings of a row being adjacent in the chain. With three columns and the
// item at index 4, it visits 3 and 5 and stops at 2 and 6. A layoutRow_ of -1 means there is no
// row to search.
bool OVListModel::CollapseRowSiblings(OVListItem* item, bool* selectionInside) {
  if (selectionInside != nullptr) *selectionInside = false;
  if (item == nullptr || item->layoutRow_ == -1) return true;
  const int row = item->layoutRow_;
  auto visit = [&](OVListItem* sibling) {
    // The selection is examined before the collapse, since SetItemExpanded calls hooks that could
    // change it.
    if (sibling->HasFlag(kOVItemSelected) || (sibling->GetChildCount() > 0 && HasSelectedDescendant(sibling))) {
      if (selectionInside != nullptr) *selectionInside = true;
    }
    // Collapsing cannot lead back here, because SetItemExpanded calls this method for state 1
    // only.
    SetItemExpanded(sibling, 0, false);
  };
  for (OVListItem* sibling = item->previous_; sibling != nullptr && sibling->layoutRow_ == row;
       sibling = sibling->previous_) {
    visit(sibling);
  }
  for (OVListItem* sibling = item->next_; sibling != nullptr && sibling->layoutRow_ == row; sibling = sibling->next_) {
    visit(sibling);
  }
  return true;
}

// A row counts when the walk meets an item in another row but the same column as the last landing.
// From row 0, column 1 of a three-column grid, two rows down passes (0,2) and (1,0), lands on
// (1,1) and then on (2,1). A row too short for that column is passed over. When the items run out,
// the last landing is returned, which may be the starting item.
OVListItem* OVListModel::StepRows(OVListItem* item, int rows, bool allItems, int visibility) {
  OVListItem* landing = item;
  OVListItem* walk = item;
  for (int landed = 0; walk != nullptr && landed < std::abs(rows);) {
    walk = rows > 0 ? GetNextItem(walk, false, allItems, visibility)
                    : GetPreviousItem(walk, false, allItems, visibility);
    if (walk == nullptr || walk == root_) break;
    if (walk->layoutRow_ != landing->layoutRow_ && walk->layoutColumn_ == landing->layoutColumn_) {
      landing = walk;
      ++landed;
    }
  }
  return landing;
}

// The sign of count gives the direction, and 0 returns the item itself. If five steps are asked
// for and three items follow, stopAtEnd decides between the third item and null. Arriving at the
// root counts as the end.
OVListItem* OVListModel::StepItems(OVListItem* item, int count, bool intoCollapsed, bool allItems, bool stopAtEnd,
                                   int visibility) {
  OVListItem* walk = item;
  for (int i = 0; i < std::abs(count); ++i) {
    OVListItem* next = count > 0 ? GetNextItem(walk, intoCollapsed, allItems, visibility)
                                 : GetPreviousItem(walk, intoCollapsed, allItems, visibility);
    if (next == nullptr || next == root_) return stopAtEnd ? walk : nullptr;
    walk = next;
  }
  return walk;
}

// ---- Check states ----

bool OVListModel::SetItemCheckState(OVListItem* item, int state) {
  if (item == nullptr) return false;
  OVListUpdateBlock block(this);
  // The selection follows the check only after the state was applied, and within the same block,
  // so both changes are reported together.
  bool applied = ApplyCheckState(item, state);
  if (applied) {
    if (SelectsOnCheck()) SelectItem(item, false, 1, true, 0);
    MarkDirty(kOVChangeCheck);
  }
  block.SetApply(applied);
  return applied;
}

bool OVListModel::ApplyCheckState(OVListItem* item, int state) {
  if (item == nullptr) return false;
  bool cascade = false;
  // Called for the cascade flag alone; the state it returns is not needed.
  GetCheckState(item, &cascade);
  if (cascade && item->GetChildCount() > 0) {
    for (int i = 0; i < item->GetChildCount(); ++i) {
      OVListItem* child = item->GetChild(i);
      // A child that cannot be checked stays so: the cascade would give it a check box.
      if (child->GetChildCount() == 0 && GetCheckState(child, nullptr) == kOVNotCheckable) continue;
      ApplyCheckState(child, state);
    }
    // With the cascade on, a parent's own bits are not written here. RecomputeSubtree derives them
    // from the children.
    return true;
  }
  // Keeps the two low bits, so a state of 5 would be stored as 1.
  item->SetCheckBits(state & 3);
  return true;
}

bool OVListModel::ToggleItemCheck(OVListItem* item) {
  if (item == nullptr) return false;
  int state = GetCheckState(item, nullptr);
  if (state == kOVNotCheckable) return false;
  // A mixed state becomes checked, since only a fully checked item is turned off.
  return SetItemCheckState(item, state == kOVChecked ? kOVUnchecked : kOVChecked);
}

bool OVListModel::SetAllCheckStates(int state) {
  OVListUpdateBlock block(this);
  // The walk enters collapsed items too, and the outer block spans the blocks opened for the
  // single items.
  for (OVListItem* walk = GetFirstItem(); walk != nullptr; walk = WalkNext(walk, true)) SetItemCheckState(walk, state);
  return true;
}

// The parent is left alone. A missing root is treated as nothing to do and still returns true.
bool OVListModel::SetChildrenCheckState(OVListItem* parent, int state, bool recursive) {
  if (parent == nullptr) parent = root_;
  if (parent == nullptr) return true;
  OVListUpdateBlock block(this);
  for (int i = 0; i < parent->GetChildCount(); ++i) {
    OVListItem* child = parent->GetChild(i);
    SetItemCheckState(child, state);
    if (recursive) SetChildrenCheckState(child, state, true);
  }
  return true;
}

bool OVListModel::RecomputeCheckStates() {
  if (root_ == nullptr) return true;
  OVListUpdateBlock block(this);
  bool cascade = false;
  GetCheckState(root_, &cascade);
  // Must be reset before the walk, because RecomputeSubtree only ever sets it to true. The cascade
  // setting is read once from the root and applies to the whole walk.
  recomputeChanged_ = false;
  RecomputeSubtree(root_, cascade);
  block.SetApply(recomputeChanged_);
  return true;
}

// Works from the leaves upwards, so a parent is folded from children that are already up to date.
// Folding checked, unchecked, checked gives checked, then mixed, and stays mixed because every
// later state that differs leads to mixed again. The value -1 means that no checkable child has
// been met.
int OVListModel::RecomputeSubtree(OVListItem* item, bool cascade) {
  int own = GetCheckState(item, nullptr);
  if (item->GetChildCount() == 0) return own;
  int folded = -1;
  for (int i = 0; i < item->GetChildCount(); ++i) {
    int state = RecomputeSubtree(item->GetChild(i), cascade);
    // Items that cannot be checked stand outside the cascade.
    if (state == kOVNotCheckable) continue;
    if (folded == -1) {
      folded = state;
    } else if (folded != state) {
      folded = kOVCheckMixed;
    }
  }
  // Without the cascade, without a checkable child or at the root the item keeps its own state,
  // and nothing is written.
  if (!cascade || folded == -1 || item == root_) return own;
  if (own != folded) {
    item->SetCheckBits(folded);
    recomputeChanged_ = true;
  }
  return folded;
}
