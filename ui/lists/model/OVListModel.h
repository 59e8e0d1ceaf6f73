#pragma once
// OVListModel: the data side of every list window: a tree of items (OVListItem) under an
// invisible root, with texts, item data, image indexes and flags, sorting, walking in
// display order, paths and searches; selection with a focus item, an anchor and a caret,
// expansion with children loaded on demand, and check states that may cascade through
// the tree. It has no window: a list window carries it as its third interface beside
// OVWnd and OVWndEvents and answers the hooks (GetOwnerWindow returns the window).
//
// Update brackets: every mutating operation runs inside an OVListUpdateBlock. Change
// flags (MarkDirty) collect in the pending mask; when the outermost bracket ends and the
// operation that opened it changed something, ApplyUpdate runs once and the mask is
// cleared. A model without an owner window gets no brackets (its mask only collects).
//
// Items are pointers; a null item is accepted everywhere and yields null, -1, 0, false
// or the empty string. Item pointers do not survive RemoveItem, RemoveChildren or
// RemoveAllItems: callers that keep items across events check them with ContainsItem or
// RemoveDeadItems.
//
// Threading: the UI thread only; nothing is locked. The selecting flag is a re-entrancy
// guard.

#include <windows.h>

#include <cstdint>

#include "core/OVArray.h"
#include "core/OVHashTable.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "interfaces/OVImageServices.h"
#include "ui/lists/model/OVListItem.h"

class OVWnd;

// Change flags of MarkDirty.
enum OVListChange : uint32_t {
  kOVChangeScrollX = 1,
  kOVChangeScrollY = 2,
  kOVChangeInserted = 4,
  kOVChangeRemoved = 8,
  kOVChangeOrder = 16,
  kOVChangeExpanded = 32,
  kOVChangeSelection = 64,
  kOVChangeCheck = 128,
  kOVChangeSizes = 256,
  kOVChangeColumns = 512,
};

// Where InsertItemSorted links an item: one of these, or a sibling to follow
// (OVListModel::After).
using OVListPosition = intptr_t;
constexpr OVListPosition kOVInsertLast = 0;
constexpr OVListPosition kOVInsertSorted = -1;
constexpr OVListPosition kOVInsertFirst = -2;
constexpr OVListPosition kOVInsertAtEnd = -3;

class OVListModel {
 public:
  OVListModel();
  // Removes all items (the hooks run as this class's), then frees the rest.
  virtual ~OVListModel();
  OVListModel(const OVListModel&) = delete;
  OVListModel& operator=(const OVListModel&) = delete;

  static OVListPosition After(OVListItem* sibling) { return reinterpret_cast<OVListPosition>(sibling); }

  // ---- The list-model interface, in slot order (OVListModel.cpp unless named) ----
  // Sort comparison: the sort column's texts under the compare mode, negated when
  // descending; equal texts by sequence number (OVListModelEdit.cpp).
  virtual int CompareItems(OVListItem* a, OVListItem* b);
  virtual void DeleteInstance(int flags);  // flags bit 0: free the memory
  virtual void MarkDirty(uint32_t flags);  // ORs into the pending mask
  // False when the item is no longer in the tree. The selected item's neighbour is
  // selected first when select-neighbour-on-remove is on (OVListModelEdit.cpp).
  virtual bool RemoveItem(OVListItem* item);
  virtual bool RemoveChildren(OVListItem* item);  // OVListModelEdit.cpp
  virtual bool RemoveAllItems();                  // OVListModelEdit.cpp
  // Part of selection (OVListModelSelection.cpp); select: 1, 0 or -1 (toggle).
  virtual bool SelectItems(OVListItem* const* items, int count, bool add, int select, bool scroll, int mode);
  // Layout hooks the scrolling model fills: nothing, all 0, null, -1 here.
  virtual bool UpdateLayout(bool force);
  virtual bool GetVisibleRange(int* count, int* firstRow, int* lastRow);
  virtual void GetExtent(int* width, int* height);
  virtual bool ScrollToItem(OVListItem* item, bool showChildren, int mode, int margin);
  virtual OVListItem* GetItemAt(int index);
  virtual int GetItemIndex(OVListItem* item);
  // Options.
  virtual bool IsSingleSelect() { return singleSelect_; }
  virtual void SetSingleSelect(bool on) { singleSelect_ = on; }
  virtual bool CollapsesOnDeselect() { return collapseOnDeselect_; }
  virtual void SetCollapseOnDeselect(bool on) { collapseOnDeselect_ = on; }
  virtual bool ExpandsOnSelect() { return expandOnSelect_; }
  virtual void SetExpandOnSelect(bool on) { expandOnSelect_ = on; }
  virtual bool UsesSiblingNavigation() { return siblingNavigation_; }
  virtual void SetSiblingNavigation(bool on) { siblingNavigation_ = on; }
  virtual bool IsCheckList() { return checkList_; }
  virtual void SetCheckList(bool on) { checkList_ = on; }
  virtual bool ChecksCascade() { return checksCascade_; }
  virtual void SetChecksCascade(bool on) { checksCascade_ = on; }
  virtual bool SelectsNeighbourOnRemove() { return selectNeighbourOnRemove_; }
  virtual void SetSelectNeighbourOnRemove(bool on) { selectNeighbourOnRemove_ = on; }
  virtual bool UsesFocusItem() { return useFocusItem_; }
  virtual void SetUseFocusItem(bool on) { useFocusItem_ = on; }
  virtual bool SearchesCollapsedItems() { return searchCollapsedItems_; }
  virtual void SetSearchCollapsedItems(bool on) { searchCollapsedItems_ = on; }
  virtual bool SelectsOnCheck() { return selectOnCheck_; }
  virtual void SetSelectOnCheck(bool on) { selectOnCheck_ = on; }
  // Metrics.
  virtual int GetRowHeight();  // GetItemHeight() + 3
  virtual OVFont* GetItemFont();  // none
  virtual int GetItemHeight();  // 16
  virtual int GetAverageCharWidth();  // 10
  virtual OVWnd* GetOwnerWindow();  // none; the windows answer themselves
  // A new OVTextListItem owned by this model, not linked.
  virtual OVListItem* CreateItem(OVListItem* parent);
  // Before an item's expanded state changes; windows fill lazy children here.
  virtual bool OnItemExpanding(OVListItem* item, int state);
  virtual bool CanChangeExpandState(OVListItem* item, int state);
  virtual bool OnItemExpandChanged(OVListItem* item, int state);
  // An item is being destroyed: clears focus and current item, links its siblings.
  virtual bool OnItemRemoved(OVListItem* item);
  virtual bool CanChangeSelection(OVListItem* item, bool select, int mode);
  // Sets the check bits, or with cascading checks hands the state to the children
  // (OVListModelExpand.cpp).
  virtual bool ApplyCheckState(OVListItem* item, int state);
  // The item's check state; *cascade: the checks-cascade option.
  virtual int GetCheckState(OVListItem* item, bool* cascade);
  virtual bool ShowContextMenu(OVListItem* const* items, int count, int screenX, int screenY);
  virtual bool OnItemsClearing();  // also when the focus item is removed
  virtual bool OnItemsCleared();
  // Neither excluded nor hidden, with a non-empty rectangle.
  virtual bool IsItemVisible(OVListItem* item, int visibility);
  // With single select, at most one item may end up selected (OVListModelSelection.cpp).
  virtual bool IsSelectionAllowed(OVListItem* const* items, int count, bool add);
  virtual bool CanExpandOnSelect(OVListItem* item);
  virtual bool OnExpandStateChanged();
  virtual bool PaintNow();
  virtual bool OnSelectionChanged();
  // The column-0 text tested with the text service's MatchesSearch.
  virtual bool ItemMatchesText(const OVString& search, OVListItem* item);
  virtual bool CanApplyUpdate();  // update depth <= 0
  virtual bool ApplyUpdate();     // true; windows relayout and repaint

  // ---- Building (OVListModelEdit.cpp) ----
  // CreateItem, column-0 text, image, data, then InsertItemSorted.
  OVListItem* InsertItem(OVListItem* parent, const OVString& text, int image, INT_PTR data,
                         OVListPosition position);
  // Links an item made by the caller under parent (null: the root) at position: last
  // (0 or -3), first (-2), sorted (-1: before the first child whose column-0 text sorts
  // after it; equal texts keep insertion order) or right after a sibling (after the last
  // child when it is not a child of parent). Null without a root; the item is then
  // released when asked.
  OVListItem* InsertItemSorted(OVListItem* item, OVListItem* parent, OVListPosition position,
                               bool deleteOnFailure);
  bool AppendItems(OVListItem* const* items, int count, OVListItem* parent);

  // ---- Texts and values (OVListModel.cpp) ----
  OVString GetItemText(OVListItem* item, int column);
  OVString GetItemTextAt(int index, int column);
  // An empty text removes the entry; a column the storage mode cannot hold is ignored.
  void SetItemText(OVListItem* item, int column, const OVString& text);
  INT_PTR GetItemData(OVListItem* item);
  void SetItemData(OVListItem* item, INT_PTR data);
  int GetItemImage(OVListItem* item);
  void SetItemImage(OVListItem* item, int image);
  // 0: any column (a map per item); 1: column 0 in one string; 2: column 0 as an index
  // into the model's string table. A change removes all items first.
  void SetTextStorageMode(int mode);
  int GetTextStorageMode() const { return textStorageMode_; }
  // The item's text storage, as OVListItem reads, writes and releases it.
  void ReadItemText(OVListItem* item, int column, OVString& out);
  void WriteItemText(OVListItem* item, int column, const OVString& text);
  void ReleaseItemText(OVListItem* item);

  // ---- Walking (OVListModel.cpp) ----
  OVListItem* GetRoot() const { return root_; }
  OVListItem* GetFirstItem();
  OVListItem* GetLastItem(bool intoCollapsed);
  // Depth-first display order; collapsed items are entered only when asked; without
  // allItems, items IsItemVisible rejects are passed over. Null item: from the top.
  OVListItem* GetNextItem(OVListItem* item, bool intoCollapsed, bool allItems, int visibility);
  OVListItem* GetPreviousItem(OVListItem* item, bool intoCollapsed, bool allItems, int visibility);
  OVListItem* GetChildAt(OVListItem* item, int index);
  OVListItem* GetNextSibling(OVListItem* item);
  OVListItem* GetPreviousSibling(OVListItem* item);
  OVListItem* GetNextSiblingInRow(OVListItem* item);
  OVListItem* GetAncestor(OVListItem* item, int levels);
  int GetItemLevel(OVListItem* item);  // 0 for the root's children; -1 for null or the root
  int GetChildCount(OVListItem* item);
  bool HasChildren(OVListItem* item);  // children, or the expandable flag
  bool IsRootLevel(OVListItem* item);
  // Whether item is still in the tree; the pointer is cleared when it is not.
  bool ContainsItem(OVListItem*& item);
  // Drops from items every entry no longer in the tree; the number dropped.
  int RemoveDeadItems(OVTypedArray<OVListItem*>& items);
  int GetItemCount() const { return itemCount_; }
  int GetExcludedCount() const { return excludedCount_; }

  // ---- Paths and searches (OVListModelSearch.cpp) ----
  // Column-0 texts of the item and its ancestors below the root, item first, joined by "\".
  OVString GetItemPath(OVListItem* item);
  void GetItemPathParts(OVListItem* item, OVStringArray& parts, bool itemFirst);
  // Top-level part first. Collapsed items on the way get OnItemExpanding when expand is
  // set. Null for an empty path or any miss.
  OVListItem* FindItemByPath(const OVStringArray& parts, bool expand, bool exact);
  OVListItem* FindItemByPathText(const OVString& text, const wchar_t* separators, bool expand, bool exact);
  OVListItem* FindItemByData(INT_PTR data, OVListItem* parent);
  OVListItem* FindItemByText(const OVString& text, OVListItem* parent, bool ignoreCase, bool recursive);
  // Type-ahead's search from start (after it for one character), wrapping once; a match
  // at the start's level wins, then the first deeper one, then the first shallower one.
  OVListItem* FindNextMatch(const OVString& search, OVListItem* start);
  OVString MakeUniqueChildText(OVListItem* parent, const OVString& text);

  // ---- Order (OVListModelEdit.cpp) ----
  bool SortItems(OVListItem* parent, bool recursive, int column, int compareMode, bool ascending);
  void SetSortColumn(int column, bool ascending);
  int GetSortColumn() const { return sortColumn_; }
  bool IsSortAscending() const { return sortAscending_; }
  int GetCompareMode() const { return compareMode_; }
  // Always false (as the model has always answered).
  bool MoveItem(OVListItem* item, int newIndex, bool scroll);
  bool MoveItemBy(OVListItem* item, int delta, bool scroll);

  // ---- Update brackets (OVListModel.cpp) ----
  void BeginUpdate();
  void EndUpdate(bool apply);
  int GetUpdateDepth() const { return updateDepth_; }
  uint32_t GetPendingChanges() const { return pendingChanges_; }

  // ---- Selection (OVListModelSelection.cpp) ----
  bool SelectItem(OVListItem* item, bool add, int select, bool scroll, int mode);
  bool SelectAll(int state);
  bool ClearSelection() { return SelectAll(0); }
  bool InvertSelection() { return SelectAll(-1); }
  bool SelectItemAt(int index, int select);
  bool SelectFirstVisibleItem(int select);
  bool ToggleItemSelection(OVListItem* item, bool add);
  bool SelectRange(OVListItem* to, bool add);
  bool SelectItemByPath(const OVStringArray& parts, bool add, int select, bool scroll, bool exact);
  bool SelectItemByPathText(const OVString& text, bool add, int select, bool scroll, bool exact);
  bool DeselectItem(OVListItem* item);
  bool SelectNextItem(int steps);
  bool SetFocusItem(OVListItem* item, bool add, bool scroll);
  OVListItem* GetSelectedItem(bool singleOnly);
  int GetSelectedIndex(bool singleOnly);
  OVString GetSelectedItemText(int column);
  OVListItem* GetNextSelectedItem(OVListItem* item, bool intoCollapsed);
  // Every selected item, collapsed subtrees included, in display order; the count.
  int GetSelectedItems(OVTypedArray<OVListItem*>& items);
  int GetSelectedCount(bool allWhenNone);
  bool IsOnlySelected(OVListItem* item);
  bool HasSelectedDescendant(OVListItem* item);
  OVListItem* GetFocusItem() const { return focusItem_; }
  OVListItem* GetCurrentItem() const { return currentItem_; }
  OVListItem* GetAnchorItem() const { return anchorItem_; }
  OVListItem* GetCaretItem() const { return caretItem_; }
  // The keyboard cursor (anchor and caret) moves to item; the selection stays.
  void SetAnchorAndCaret(OVListItem* item) {
    anchorItem_ = item;
    caretItem_ = item;
  }
  int GetAutoExpandedPathCount() const { return autoExpandedPaths_.GetCount(); }

  // ---- Expansion (OVListModelExpand.cpp) ----
  bool SetItemExpanded(OVListItem* item, int state, bool scroll);
  bool ToggleItemExpanded(OVListItem* item, bool scroll) { return SetItemExpanded(item, -1, scroll); }
  bool CollapseItem(OVListItem* item) { return SetItemExpanded(item, 0, false); }
  bool CollapseAll() { return SetAllExpanded(0); }
  bool SetAllExpanded(int state);
  bool SetChildrenExpanded(OVListItem* parent, int state, bool recursive);
  // SetAllExpanded(!state), then each "\"-separated path from firstIndex on is found
  // (expanding on the way) and given state.
  bool ExpandPaths(const OVStringArray& paths, int firstIndex, int state);
  bool SetItemExpandable(OVListItem* item, bool on);
  // Collapses the siblings in the item's layout row; *selectionInside tells whether the
  // selection was in one of them.
  bool CollapseRowSiblings(OVListItem* item, bool* selectionInside);
  OVListItem* StepRows(OVListItem* item, int rows, bool allItems, int visibility);
  OVListItem* StepItems(OVListItem* item, int count, bool intoCollapsed, bool allItems, bool stopAtEnd,
                        int visibility);

  // ---- Check states (OVListModelExpand.cpp) ----
  bool SetItemCheckState(OVListItem* item, int state);
  bool ToggleItemCheck(OVListItem* item);
  bool SetAllCheckStates(int state);
  bool SetChildrenCheckState(OVListItem* parent, int state, bool recursive);
  // Parents of cascading check lists take their children's common state (2: mixed).
  bool RecomputeCheckStates();

  // Whether the expand buttons of items at level (0: top level) sit at the row's right
  // end; the scrolling model sets it (SetRightExpandButtons).
  bool HasRightExpandButtons(int level) const { return level <= 0 ? rightButtonsTop_ : rightButtonsDeeper_; }

  // Derived windows may allocate their items here in CreateItem; RemoveAllItems empties it.
  OVBlockPool& GetItemPool() { return itemPool_; }

 protected:
  void SetRightExpandButtonLevels(bool topLevel, bool deeper) {
    rightButtonsTop_ = topLevel;
    rightButtonsDeeper_ = deeper;
  }
  // Items destroyed since the model was made; a cache of item pointers compares it.
  uint32_t GetRemovalCount() const { return removals_; }
  // The selected flag of the current item (OVListModelSelection.cpp).
  bool SetItemSelectedCore(bool select, bool single, bool scroll, int mode);

 private:
  friend class OVListItem;

  // Links item under parent at index (OVListModelEdit.cpp).
  void LinkChild(OVListItem* parent, OVListItem* item, int index);
  // Takes item out of its parent's array and unlinks its siblings.
  void UnlinkChild(OVListItem* item);
  void RelinkChildren(OVListItem* parent);
  void SortChildren(OVListItem* parent, bool recursive, int column, int compareMode, bool ascending);
  // Items in item's subtree (itself included) and the excluded ones among them.
  static void CountSubtree(OVListItem* item, int* count, int* excluded);
  int CompareTexts(const wchar_t* a, const wchar_t* b, int mode);
  OVListItem* WalkNext(OVListItem* item, bool intoCollapsed);
  OVListItem* WalkPrevious(OVListItem* item, bool intoCollapsed);
  // The top-level-first path of item (column-0 texts).
  void GetTopFirstPath(OVListItem* item, OVStringArray& parts);
  // Check-state fold of one subtree; the state it reports upward.
  int RecomputeSubtree(OVListItem* item, bool cascade);

  int itemCount_ = 0;
  int excludedCount_ = 0;
  int updateDepth_ = 0;
  uint32_t pendingChanges_ = 0;
  OVListItem* root_ = nullptr;
  OVBlockPool itemPool_;
  OVListItem* focusItem_ = nullptr;
  OVListItem* currentItem_ = nullptr;
  OVListItem* anchorItem_ = nullptr;
  OVListItem* caretItem_ = nullptr;
  OVObjArray<OVStringArray> autoExpandedPaths_;
  bool selecting_ = false;
  bool clearing_ = false;
  bool expandOnSelect_ = true;
  bool collapseOnDeselect_ = true;
  bool checkList_ = false;
  bool checksCascade_ = false;
  bool siblingNavigation_ = false;
  bool useFocusItem_ = true;
  bool selectNeighbourOnRemove_ = true;
  bool searchCollapsedItems_ = false;
  bool singleSelect_ = false;
  bool selectOnCheck_ = false;
  int textStorageMode_ = 0;
  OVStringArray stringTable_;
  int sortColumn_ = -1;
  int compareMode_ = 1;
  bool sortAscending_ = true;
  OVString scratchA_;
  OVString scratchB_;
  // Items destroyed so far: tells a loop over collected items that some may be stale.
  uint32_t removals_ = 0;
  // Whether the running RecomputeCheckStates changed a state.
  bool recomputeChanged_ = false;
  bool rightButtonsTop_ = false;
  bool rightButtonsDeeper_ = false;
};
