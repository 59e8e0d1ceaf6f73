// OVListModel: building the tree (insertion), removing from it, sorting and moving.

#include <cstdlib>

#include "core/OVSortWorker.h"
#include "ui/lists/model/OVListModel.h"
#include "ui/lists/model/OVListUpdateBlock.h"

namespace {

// One child while its array is sorted: its place before the sort breaks the ties that
// CompareItems leaves, so that equal items keep their order also before any layout
// numbered them.
struct SortEntry {
  OVListItem* item = nullptr;
  int position = 0;
};

// Chains two tie-breakers: CompareItems first, then the place each entry had in the array. Two
// entries that CompareItems calls equal, at places 2 and 5, give 2 - 5 = -3, so the earlier one
// stays in front.
struct SortComparison {
  OVListModel* model;
  int Compare(const SortEntry& a, const SortEntry& b) {
    int result = model->CompareItems(a.item, b.item);
    if (result != 0) return result;
    return a.position - b.position;
  }
};

}  // namespace

// ---- Insertion ----

OVListItem* OVListModel::InsertItem(OVListItem* parent, const OVString& text, int image, INT_PTR data,
                                    OVListPosition position) {
  // Text, image and data are set before linking because a sorted insertion reads the item's text
  // to find its place. An empty text is not stored. The final true makes InsertItemSorted release
  // the new item if it cannot be linked.
  OVListItem* item = CreateItem(parent);
  if (item == nullptr) return nullptr;
  if (!text.IsEmpty()) item->SetText(text, 0);
  item->imageIndex_ = image;
  item->data_ = data;
  return InsertItemSorted(item, parent, position, true);
}

OVListItem* OVListModel::InsertItemSorted(OVListItem* item, OVListItem* parent, OVListPosition position,
                                          bool deleteOnFailure) {
  if (item == nullptr) return nullptr;
  if (parent == nullptr) parent = root_;
  // Without a root there is nothing to attach to. The item is then released only if the caller
  // handed over that duty with deleteOnFailure; otherwise it still belongs to the caller.
  if (root_ == nullptr) {
    if (deleteOnFailure) item->Release();
    return nullptr;
  }
  OVListUpdateBlock block(this);
  OVListItemArray* children = parent->GetChildArray(true, 0);
  const int count = children->GetCount();
  int index = count;
  if (position == kOVInsertFirst) {
    index = 0;
  } else if (position == kOVInsertSorted) {
    // Stops at the first child whose text is greater, so a new item lands behind children of equal
    // text. Inserting "b" into "a", "b", "c" gives index 2; inserting "d" finds no greater child
    // and keeps index 3. The result is in order only if the children already follow compare mode
    // 1, which is fixed here and independent of compareMode_.
    OVString text;
    OVString childText;
    item->GetText(text, 0);
    for (int i = 0; i < count; ++i) {
      (*children)[i]->GetText(childText, 0);
      if (CompareTexts(text.GetText(), childText.GetText(), 1) < 0) {
        index = i;
        break;
      }
    }
  } else if (position != kOVInsertLast && position != kOVInsertAtEnd) {
    // Any other position value is the address of the sibling to insert behind, which is why the
    // named constants must be ruled out first. A sibling that is not among the children leaves
    // index at count, so the item goes to the end.
    auto* sibling = reinterpret_cast<OVListItem*>(position);
    for (int i = 0; i < count; ++i) {
      if ((*children)[i] == sibling) {
        index = i + 1;
        break;
      }
    }
  }
  LinkChild(parent, item, index);
  MarkDirty(kOVChangeInserted);
  ++itemCount_;
  if (item->HasFlag(kOVItemExcluded)) ++excludedCount_;
  return item;
}

bool OVListModel::AppendItems(OVListItem* const* items, int count, OVListItem* parent) {
  if (items == nullptr || count <= 0) return false;
  OVListUpdateBlock block(this);
  bool appended = false;
  // Null entries are skipped and one success is enough for a true result. An item that cannot be
  // inserted is released by InsertItemSorted, so the caller must not use it afterwards.
  for (int i = 0; i < count; ++i) {
    if (items[i] != nullptr && InsertItemSorted(items[i], parent, kOVInsertLast, true) != nullptr) appended = true;
  }
  block.SetApply(appended);
  return appended;
}

// Keeps the child array and the previous_/next_ chain in step. Needs an index from 0 to the
// current child count. Neighbours are read after InsertAt, when the former occupant has moved up:
// X at index 1 of A, B gives A, X, B, with A before and B after.
void OVListModel::LinkChild(OVListItem* parent, OVListItem* item, int index) {
  OVListItemArray* children = parent->GetChildArray(true, 0);
  children->InsertAt(index, item);
  item->parent_ = parent;
  item->previous_ = index > 0 ? (*children)[index - 1] : nullptr;
  item->next_ = index + 1 < children->GetCount() ? (*children)[index + 1] : nullptr;
  if (item->previous_ != nullptr) item->previous_->next_ = item;
  if (item->next_ != nullptr) item->next_->previous_ = item;
}

// Takes the item out of the array and the sibling chain but leaves its parent_ as it was and does
// not release it. That remains the caller's job.
void OVListModel::UnlinkChild(OVListItem* item) {
  OVListItem* parent = item->parent_;
  if (parent != nullptr && parent->children_ != nullptr) {
    OVListItemArray* children = parent->children_;
    for (int i = 0; i < children->GetCount(); ++i) {
      if ((*children)[i] == item) {
        children->RemoveAt(i);
        break;
      }
    }
    // An emptied array is dropped with the last child, so readers of children_ must expect null
    // for a childless parent. The neighbour repair below works on the item's own pointers and does
    // not need the array.
    if (children->GetCount() == 0) {
      delete children;
      parent->children_ = nullptr;
    }
  }
  if (item->previous_ != nullptr) item->previous_->next_ = item->next_;
  if (item->next_ != nullptr) item->next_->previous_ = item->previous_;
  item->previous_ = nullptr;
  item->next_ = nullptr;
}

// Rebuilds the sibling chain from the array, which is the authority on order. Needed after code
// reorders the array directly, as SortChildren and MoveItem do.
void OVListModel::RelinkChildren(OVListItem* parent) {
  OVListItemArray* children = parent != nullptr ? parent->children_ : nullptr;
  if (children == nullptr) return;
  const int count = children->GetCount();
  for (int i = 0; i < count; ++i) {
    OVListItem* child = (*children)[i];
    child->previous_ = i > 0 ? (*children)[i - 1] : nullptr;
    child->next_ = i + 1 < count ? (*children)[i + 1] : nullptr;
  }
}

// ---- Removal ----

void OVListModel::CountSubtree(OVListItem* item, int* count, int* excluded) {
  // Adds to the caller's counters, which must therefore start at zero. The item itself is
  // included: one with two leaf children, one of them excluded, adds 3 and 1.
  ++*count;
  if (item->HasFlag(kOVItemExcluded)) ++*excluded;
  for (int i = 0; i < item->GetChildCount(); ++i) CountSubtree(item->GetChild(i), count, excluded);
}

bool OVListModel::RemoveItem(OVListItem* item) {
  OVListItem* target = item;
  if (!ContainsItem(target)) return false;
  OVListUpdateBlock block(this);
  bool result = false;
  if (item->HasFlag(kOVItemSelected) && SelectsNeighbourOnRemove()) {
    // The selection moves before the removal, while the sibling links are still valid: next
    // sibling, else previous, else the parent, unless that is the root.
    OVListItem* replacement = item->next_;
    if (replacement == nullptr) replacement = item->previous_;
    if (replacement == nullptr && item->parent_ != root_) replacement = item->parent_;
    if (replacement != nullptr && SelectItem(replacement, false, 1, true, 0)) result = true;
    // Selection hooks may have removed the item meanwhile.
    if (!ContainsItem(target)) {
      // The item is already gone, so there is nothing left to unlink or count. The block still
      // gets the outcome of the selection change.
      block.SetApply(result);
      return result;
    }
  }
  int count = 0;
  int excluded = 0;
  // Counting must come before UnlinkChild and Release, since it walks the subtree that Release may
  // destroy.
  CountSubtree(item, &count, &excluded);
  UnlinkChild(item);
  item->Release();
  itemCount_ -= count;
  excludedCount_ -= excluded;
  MarkDirty(kOVChangeRemoved);
  block.SetApply(true);
  return true;
}

// Unlike RemoveItem, this does not look for a replacement selection. An item without children
// counts as success, but the block is told that there is nothing to apply.
bool OVListModel::RemoveChildren(OVListItem* item) {
  if (item == nullptr) return false;
  OVListUpdateBlock block(this);
  if (item->GetChildCount() == 0) {
    block.SetApply(false);
    return true;
  }
  int count = 0;
  int excluded = 0;
  // Starts at the children, because the item itself stays in the tree and in itemCount_.
  for (int i = 0; i < item->GetChildCount(); ++i) CountSubtree(item->GetChild(i), &count, &excluded);
  item->RemoveAllChildren();
  itemCount_ -= count;
  excludedCount_ -= excluded;
  MarkDirty(kOVChangeRemoved);
  return true;
}

bool OVListModel::RemoveAllItems() {
  if (root_ == nullptr || root_->GetChildCount() == 0) return false;
  if (UsesFocusItem()) {
    // The focus is dropped in a block of its own, closed before the tree is torn down, so the
    // selection change is not mixed with the removal flag set at the end.
    if (focusItem_ != nullptr) {
      OVListUpdateBlock block(this);
      focusItem_ = nullptr;
      MarkDirty(kOVChangeSelection);
    }
  } else {
    focusItem_ = nullptr;
  }
  // Both hooks run while root_ still holds the old tree.
  OnItemsClearing();
  OnItemsCleared();
  clearing_ = true;
  OVListItem* old = root_;
  // root_ is detached before the release, so code reached from the release finds no root instead
  // of a half-destroyed tree. clearing_ stays set until the new state is complete.
  root_ = nullptr;
  old->Release();
  root_ = new OVListItem(this);
  root_->SetFlags(0, kOVItemExpanded);
  itemCount_ = 0;
  excludedCount_ = 0;
  // These pointers referred to items of the released tree and must not outlive it. The pool and
  // the string table are emptied only after that release.
  focusItem_ = nullptr;
  currentItem_ = nullptr;
  anchorItem_ = nullptr;
  caretItem_ = nullptr;
  itemPool_.FreeAll();
  stringTable_.RemoveAll();
  clearing_ = false;
  // The windows relayout on the removal flag; the hook runs without a bracket.
  MarkDirty(kOVChangeRemoved);
  ApplyUpdate();
  // ApplyUpdate was called directly, so the flags are reset by hand; otherwise a later update
  // would carry the removal again.
  pendingChanges_ = 0;
  return true;
}

// ---- Sorting ----

int OVListModel::CompareItems(OVListItem* a, OVListItem* b) {
  // Depends on sortColumn_, compareMode_ and sortAscending_, so these must be set before a sort
  // starts. The direction turns only the text result: equal texts with sequence_ 4 and 7 give -3
  // whether ascending or descending.
  ReadItemText(a, sortColumn_, scratchA_);
  ReadItemText(b, sortColumn_, scratchB_);
  int result = CompareTexts(scratchA_.GetText(), scratchB_.GetText(), compareMode_);
  if (!sortAscending_) result = -result;
  if (result != 0) return result;
  return a->sequence_ - b->sequence_;
}

bool OVListModel::SortItems(OVListItem* parent, bool recursive, int column, int compareMode, bool ascending) {
  OVListUpdateBlock block(this);
  // The layout is brought up to date first because CompareItems breaks ties by the sequence_
  // numbers that a layout gives.
  UpdateLayout(false);
  MarkDirty(kOVChangeOrder);
  SortChildren(parent, recursive, column, compareMode, ascending);
  return true;
}

void OVListModel::SortChildren(OVListItem* parent, bool recursive, int column, int compareMode, bool ascending) {
  if (parent == nullptr) parent = root_;
  if (parent == nullptr) return;
  // The settings are stored in the model since CompareItems reads them there, and they stay in
  // force after the sort.
  sortColumn_ = column;
  compareMode_ = compareMode;
  sortAscending_ = ascending;
  OVListItemArray* children = parent->children_;
  if (children == nullptr) return;
  const int count = children->GetCount();
  if (count >= 2) {
    OVTypedArray<SortEntry> entries;
    entries.Reserve(count, true, false, false);
    for (int i = 0; i < count; ++i) entries.Add(SortEntry{(*children)[i], i});
    SortComparison comparison{this};
    // The model sorts on the calling thread alone: CompareItems uses its scratch texts.
    OVSortWorker<SortEntry, SortComparison> sorter(comparison);
    sorter.SortRange(entries.GetData(), count, false);
    // Writes the sorted order back into the same array, so only the sibling links need rebuilding.
    for (int i = 0; i < count; ++i) (*children)[i] = entries[i].item;
    RelinkChildren(parent);
  }
  if (recursive) {
    // Runs also when there was a single child and nothing to sort on this level, since its own
    // children may need sorting.
    for (int i = 0; i < count; ++i) SortChildren((*children)[i], true, column, compareMode, ascending);
  }
}

// Records the settings without reordering items. compareMode_ keeps its value, and the next
// SortItems overwrites all three.
void OVListModel::SetSortColumn(int column, bool ascending) {
  sortColumn_ = column;
  sortAscending_ = ascending;
}

// ---- Moving ----

bool OVListModel::MoveItem(OVListItem* item, int newIndex, bool scroll) {
  if (item == nullptr || item->parent_ == nullptr) return false;
  OVListItem* parent = item->parent_;
  OVListItemArray* children = parent->children_;
  if (children == nullptr || children->GetCount() < 2) return false;
  const int count = children->GetCount();
  // Out-of-range targets are clamped to the first or last place instead of being refused.
  if (newIndex < 0) newIndex = 0;
  if (newIndex > count - 1) newIndex = count - 1;
  int index = -1;
  for (int i = 0; i < count; ++i) {
    if ((*children)[i] == item) index = i;
  }
  if (index < 0 || index == newIndex) return false;
  OVListUpdateBlock block(this);
  // Since the item is taken out first, newIndex is its final place. Moving A to 2 in A, B, C, D
  // leaves B, C, D and then gives B, C, A, D.
  children->RemoveAt(index);
  children->InsertAt(newIndex, item);
  RelinkChildren(parent);
  MarkDirty(kOVChangeOrder);
  if (scroll) ScrollToItem(item, false, 0, 0);
  return false;
}

bool OVListModel::MoveItemBy(OVListItem* item, int delta, bool scroll) {
  if (item == nullptr || item->parent_ == nullptr) return false;
  OVListItemArray* children = item->parent_->children_;
  if (children == nullptr) return false;
  for (int i = 0; i < children->GetCount(); ++i) {
    // The sum may leave the range, as MoveItem clamps it: index 1 with delta -3 becomes -2 and
    // ends at 0.
    if ((*children)[i] == item) return MoveItem(item, i + delta, scroll);
  }
  return false;
}
