// OVListModel's tree: insertion at every position, removal with the neighbour taking the
// selection, update brackets that apply once at the outer end, sorting (equal texts
// keep their order both ways), text storage modes, walking, paths and searches.

#include "ui/lists/model/OVListModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "system/modules/OVBridges.h"
#include "testing/OVTestStrings.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/lists/model/OVListModelTestSupport.h"
#include "ui/lists/model/OVListUpdateBlock.h"

namespace {

using ovliststest::RecordingModel;

// A tree of letters: a (a1, a2 (a21)), b, c; a and a2 expanded.
struct LetterTree {
  // The top-level items go in under null and the nested ones under the item added just before
  // them, so each parent exists before its children. Every Add may leave an entry in the model's
  // applied list, which is why tests that count updates clear that list after building the tree.
  explicit LetterTree(RecordingModel& model) {
    a = model.Add(nullptr, L"a");
    a1 = model.Add(a, L"a1");
    a2 = model.Add(a, L"a2");
    a21 = model.Add(a2, L"a21");
    b = model.Add(nullptr, L"b");
    c = model.Add(nullptr, L"c");
    // Only these two items have children, and both must be expanded: a walk that stays out of
    // collapsed items would otherwise give "a b c" and never reach a1, a2 or a21.
    a->SetFlags(0, kOVItemExpanded);
    a2->SetFlags(0, kOVItemExpanded);
  }
  // Plain pointers into the model's tree. Once an item or one of its ancestors is removed, its
  // pointer may only be compared or passed to a call that checks it against the tree, as
  // ContainsItem does.
  OVListItem* a;
  OVListItem* a1;
  OVListItem* a2;
  OVListItem* a21;
  OVListItem* b;
  OVListItem* c;
};

// Collects the item texts, separated by spaces, in the order the model walks them. A null item
// starts the walk at the first item, or at the last when going backward, and each answer is the
// start of the next step until null ends it. The third argument takes items that do not show,
// which is needed because no layout is made here.
std::wstring Walk(RecordingModel& model, bool forward, bool intoCollapsed) {
  std::wstring texts;
  OVListItem* item = nullptr;
  while ((item = forward ? model.GetNextItem(item, intoCollapsed, true, 0)
                         : model.GetPreviousItem(item, intoCollapsed, true, 0)) != nullptr) {
    if (!texts.empty()) texts += L' ';
    texts += model.GetItemText(item, 0).GetText();
  }
  return texts;
}

TEST(OVListModel, InsertItem_EveryPositionLinksTheItemWhereItBelongs) {
  struct Case {
    const char* name;
    int position;  // 0 last, -1 sorted, -2 first, -3 last, 1 after "b", 2 after another parent's child
    const wchar_t* text;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {"last", 0, L"x", L"b d x"},
      {"at end", -3, L"x", L"b d x"},
      {"first", -2, L"x", L"x b d"},
      {"sorted between", -1, L"c", L"b c d"},
      {"sorted first", -1, L"a", L"a b d"},
      {"sorted last", -1, L"e", L"b d e"},
      {"sorted ignores case", -1, L"C", L"b C d"},
      {"after a sibling", 1, L"x", L"b x d"},
      {"after another parent's child appends", 2, L"x", L"b d x"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RecordingModel model;
    OVListItem* parent = model.Add(nullptr, L"parent");
    OVListItem* other = model.Add(nullptr, L"other");
    OVListItem* otherChild = model.Add(other, L"o");
    OVListItem* b = model.Add(parent, L"b");
    model.Add(parent, L"d");
    // The table is written before any item exists, so 1 and 2 are replaced here by positions made
    // from real items; the other values go to InsertItem as they are.
    OVListPosition position = test.position;
    if (test.position == 1) position = OVListModel::After(b);
    if (test.position == 2) position = OVListModel::After(otherChild);
    OVListItem* item = model.InsertItem(parent, OVString(test.text), 3, 77, position);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(model.ChildTexts(parent), test.expected);
    EXPECT_EQ(model.GetItemImage(item), 3);
    EXPECT_EQ(model.GetItemData(item), 77);
    EXPECT_EQ(item->GetParent(), parent);
    // Six items: parent, other, o, b, d and the one just inserted.
    EXPECT_EQ(model.GetItemCount(), 6);
    // The sibling links agree with the array both ways.
    OVListItem* previous = nullptr;
    // Following the next links, each child's previous link must name the child just left. The
    // first comparison is with null, so it also proves that the first child has nothing before it.
    for (OVListItem* child = model.GetChildAt(parent, 0); child != nullptr; child = model.GetNextSibling(child)) {
      EXPECT_EQ(model.GetPreviousSibling(child), previous);
      previous = child;
    }
  }
}

TEST(OVListModel, InsertSorted_EqualTextsKeepTheirInsertionOrder) {
  RecordingModel model;
  model.Add(nullptr, L"b");
  model.Add(nullptr, L"d");
  // Both items have the same text and differ only in their data, 1 and 2. The joined texts cannot
  // show which c comes first, so the link from first to second is checked as well.
  OVListItem* first = model.InsertItem(nullptr, OVString(L"c"), -1, 1, kOVInsertSorted);
  OVListItem* second = model.InsertItem(nullptr, OVString(L"c"), -1, 2, kOVInsertSorted);
  EXPECT_EQ(model.ChildTexts(nullptr), L"b c c d");
  EXPECT_EQ(model.GetNextSibling(first), second);
}

TEST(OVListModel, Counts_FollowSubtreesAndExcludedItems) {
  RecordingModel model;
  OVListItem* a = model.Add(nullptr, L"a");
  // The item is created outside the tree and flagged before it is linked, so that the insertion
  // itself has to count it as excluded.
  OVListItem* excluded = model.CreateItem(a);
  excluded->SetFlags(0, kOVItemExcluded);
  model.InsertItemSorted(excluded, a, kOVInsertLast, true);
  model.Add(excluded, L"deep");
  model.Add(nullptr, L"b");
  EXPECT_EQ(model.GetItemCount(), 4);
  EXPECT_EQ(model.GetExcludedCount(), 1);
  // Nothing was selected: the 3 is the 4 items less the excluded one. The item "deep" still
  // counts, although its parent is excluded.
  EXPECT_EQ(model.GetSelectedCount(true), 3);
  // Removing a takes its whole subtree along, so the counts fall by three items (a, the excluded
  // one and "deep") and by one exclusion.
  EXPECT_TRUE(model.RemoveItem(a));
  EXPECT_EQ(model.GetItemCount(), 1);
  EXPECT_EQ(model.GetExcludedCount(), 0);
  OVListItem* b = model.GetFirstItem();
  model.Add(b, L"b1");
  model.Add(b, L"b2");
  EXPECT_TRUE(model.RemoveChildren(b));
  EXPECT_EQ(model.GetItemCount(), 1);
  EXPECT_EQ(model.GetChildCount(b), 0);
  // The child array itself is gone, not just empty, so code that reads GetChildren must expect
  // null after a removal.
  EXPECT_EQ(b->GetChildren(), nullptr);
  // Null is refused here, although Add and InsertItem take null to mean the top level.
  EXPECT_FALSE(model.RemoveChildren(nullptr));
}

TEST(OVListModel, RemoveItem_SelectedItemHandsTheSelectionToItsNeighbour) {
  struct Case {
    const char* name;
    int removed;  // index among a, b, c; 3: the only child "x" of c
    const wchar_t* expected;
  };
  const Case cases[] = {
      {"middle: the next sibling", 1, L"c"},
      {"first: the next sibling", 0, L"b"},
      {"last: the previous sibling", 2, L"b"},
      {"only child: the parent", 3, L"c"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RecordingModel model;
    OVListItem* items[] = {model.Add(nullptr, L"a"), model.Add(nullptr, L"b"), model.Add(nullptr, L"c"), nullptr};
    // Added last because its parent is c. In the case that removes c, x goes with it, and the
    // selection moves to b, not into the removed subtree.
    items[3] = model.Add(items[2], L"x");
    model.SetExpandOnSelect(false);
    ASSERT_TRUE(model.SelectItem(items[test.removed], false, 1, false, 0));
    // Drops the updates from building the tree and from selecting, so that the count below belongs
    // to RemoveItem alone.
    model.applied.clear();
    EXPECT_TRUE(model.RemoveItem(items[test.removed]));
    EXPECT_EQ(model.SelectedTexts(), test.expected);
    // Selection and removal reach the window in one update.
    ASSERT_EQ(model.applied.size(), 1u);
    EXPECT_EQ(model.applied[0], uint32_t{kOVChangeSelection | kOVChangeRemoved});
  }
}

TEST(OVListModel, RemoveItem_RefusesItemsNoLongerInTheTree) {
  RecordingModel model;
  OVListItem* a = model.Add(nullptr, L"a");
  // A copy of the address, so that the second removal is given the old value whatever the first
  // one did with a.
  OVListItem* kept = a;
  EXPECT_TRUE(model.RemoveItem(a));
  model.applied.clear();
  // The old address, the root and null are all answered with false, and none of these calls may
  // cause an update.
  EXPECT_FALSE(model.RemoveItem(kept));
  EXPECT_FALSE(model.RemoveItem(model.GetRoot()));
  EXPECT_FALSE(model.RemoveItem(nullptr));
  EXPECT_TRUE(model.applied.empty());
}

TEST(OVListModel, RemoveItem_ClearsFocusAnchorAndCaretPointingIntoTheSubtree) {
  RecordingModel model;
  OVListItem* a = model.Add(nullptr, L"a");
  OVListItem* a1 = model.Add(a, L"a1");
  model.Add(nullptr, L"b");
  model.SetExpandOnSelect(false);
  model.SelectItem(a1, false, 1, false, 0);
  // Selection and focus are put on the child while its parent is what gets removed, so the model
  // has to look for these pointers in the whole subtree and not just compare them with the removed
  // item.
  model.SetFocusItem(a1, false, false);
  // With no selection handed on to b, the focus, anchor and caret are all expected to end as null.
  model.SetSelectNeighbourOnRemove(false);
  // Only the difference is checked, so calls made during the preparation do not matter.
  int clearing = model.clearingCalls;
  EXPECT_TRUE(model.RemoveItem(a));
  EXPECT_EQ(model.GetFocusItem(), nullptr);
  EXPECT_EQ(model.GetAnchorItem(), nullptr);
  EXPECT_EQ(model.GetCaretItem(), nullptr);
  // The focus item's removal is announced like a clearing.
  EXPECT_EQ(model.clearingCalls, clearing + 1);
}

TEST(OVListModel, UpdateBlocks_NestedBlocksApplyOnceAtTheOuterEnd) {
  RecordingModel model;
  {
    OVListUpdateBlock outer(&model);
    EXPECT_TRUE(outer.IsActive());
    model.Add(nullptr, L"a");
    model.Add(nullptr, L"b");
    {
      OVListUpdateBlock inner(&model);
      model.SortItems(nullptr, false, 0, 1, false);
      // Outer and inner make 2. The bracket that SortItems may have opened for itself is closed
      // again by now.
      EXPECT_EQ(model.GetUpdateDepth(), 2);
    }
    // The end of the inner block only took the depth from 2 to 1, so the changes stay pending.
    EXPECT_TRUE(model.applied.empty());
  }
  ASSERT_EQ(model.applied.size(), 1u);
  // Two insertions and one sort arrive as a single set of flags: the kinds of change are gathered,
  // not the number of operations.
  EXPECT_EQ(model.applied[0], uint32_t{kOVChangeInserted | kOVChangeOrder});
  EXPECT_EQ(model.GetPendingChanges(), 0u);
  EXPECT_EQ(model.GetUpdateDepth(), 0);
}

TEST(OVListModel, UpdateBlocks_AnOperationThatChangedNothingDoesNotApply) {
  RecordingModel model;
  OVListItem* a = model.Add(nullptr, L"a");
  OVListItem* b = model.Add(nullptr, L"b");
  model.SetExpandOnSelect(false);
  model.SelectItem(a, false, 1, false, 0);
  model.applied.clear();
  struct Case {
    const char* name;
    // The lambdas hold the model and the items by reference and run later, in the loop, so these
    // must outlive the table.
    std::function<void()> run;
  };
  const Case cases[] = {
      {"children of a leaf", [&] { model.RemoveChildren(b); }},
      {"selecting the selected item", [&] { model.SelectItem(a, false, 1, false, 0); }},
      {"moving to its own place", [&] { model.MoveItem(a, 0, false); }},
      {"deselecting an unselected item", [&] { model.DeselectItem(b); }},
      {"expanding a leaf", [&] { model.SetItemExpanded(b, 1, false); }},
      {"focus on the focus item", [&] { model.SetFocusItem(nullptr, false, false); }},
  };
  // All cases run on the same model and applied is not cleared between them, so a case that does
  // apply makes the later ones fail too. Look at the first failure.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    test.run();
    EXPECT_TRUE(model.applied.empty());
  }
}

TEST(OVListModel, UpdateBlocks_HookRunsAtDepthOneSoNestedBracketsInsideItDoNotApply) {
  struct ReentrantModel : RecordingModel {
    bool ApplyUpdate() override {
      // The base call comes first because it records the update, and the condition below reads
      // that record. The size is 1 only on the first call, so the hook inserts once and cannot
      // keep calling itself.
      RecordingModel::ApplyUpdate();
      // A window that inserts from its update hook must not apply again from within.
      if (applied.size() == 1) Add(nullptr, L"from the hook");
      return true;
    }
  } model;
  // Adding "a" raises the depth to 1, and the hook runs before it falls back to 0. The insertion
  // inside the hook goes to 2 and back to 1, so it does not apply: two items, one update.
  model.Add(nullptr, L"a");
  EXPECT_EQ(model.applied.size(), 1u);
  EXPECT_EQ(model.GetItemCount(), 2);
  EXPECT_EQ(model.GetUpdateDepth(), 0);
}

TEST(OVListModel, UpdateBlocks_NoOwnerWindowNoBracket) {
  RecordingModel model;
  // The block then finds no owner window and opens no bracket.
  model.withWindow = false;
  {
    OVListUpdateBlock block(&model);
    EXPECT_FALSE(block.IsActive());
    model.Add(nullptr, L"a");
  }
  EXPECT_TRUE(model.applied.empty());
  // The insertion is still noted as pending, since no apply has come to take it.
  EXPECT_EQ(model.GetPendingChanges(), uint32_t{kOVChangeInserted});
}

TEST(OVListModel, UpdateBlocks_WindowDestroyedInsideTheBlockGetsNoUpdateButTheDepthStaysBalanced) {
  RecordingModel model;
  {
    OVListUpdateBlock block(&model);
    model.Add(nullptr, L"a");
    // The window stops being a window, but its object lives on. The block opened its bracket while
    // the window was alive, so it still has to close it, this time without applying.
    model.window.Destroy();
    EXPECT_FALSE(block.IsActive());
  }
  EXPECT_TRUE(model.applied.empty());
  EXPECT_EQ(model.GetUpdateDepth(), 0);
  // The window made again applies its updates as before.
  model.window.Create(nullptr);
  // Had the depth stayed at 1, this insertion would go to 2 and back to 1 and never apply.
  model.Add(nullptr, L"b");
  EXPECT_EQ(model.applied.size(), 1u);
}

TEST(OVListModel, RemoveAllItems_EmptyModelCallsNoHooks) {
  RecordingModel model;
  // With nothing to remove the answer is false, and it comes before either hook is called.
  EXPECT_FALSE(model.RemoveAllItems());
  EXPECT_EQ(model.clearingCalls, 0);
  EXPECT_EQ(model.clearedCalls, 0);
  EXPECT_TRUE(model.applied.empty());
}

TEST(OVListModel, RemoveAllItems_ClearsEverythingAndAppliesDirectly) {
  RecordingModel model;
  LetterTree tree(model);
  model.SelectItem(tree.b, false, 1, false, 0);
  model.SetFocusItem(tree.b, false, false);
  // From here on only the updates made by RemoveAllItems are recorded; their order is part of what
  // is checked.
  model.applied.clear();
  EXPECT_TRUE(model.RemoveAllItems());
  EXPECT_EQ(model.clearingCalls, 1);
  EXPECT_EQ(model.clearedCalls, 1);
  EXPECT_EQ(model.GetItemCount(), 0);
  EXPECT_EQ(model.GetFirstItem(), nullptr);
  EXPECT_EQ(model.GetFocusItem(), nullptr);
  EXPECT_EQ(model.GetAnchorItem(), nullptr);
  // The focus change through a bracket, then the direct apply of the clearing.
  ASSERT_EQ(model.applied.size(), 2u);
  EXPECT_EQ(model.applied[0], uint32_t{kOVChangeSelection});
  EXPECT_EQ(model.applied[1], uint32_t{kOVChangeRemoved});
  EXPECT_TRUE(model.GetRoot()->HasFlag(kOVItemExpanded));
  // The new root takes new items.
  model.Add(nullptr, L"again");
  EXPECT_EQ(model.ChildTexts(nullptr), L"again");
}

TEST(OVListModel, SortItems_EqualTextsKeepSequenceOrderBothWays) {
  struct Case {
    const char* name;
    bool ascending;
    bool numbered;  // sequence numbers from a layout, else none (-1)
    const wchar_t* expected;
  };
  // Data tells the equal texts apart: b#1 was inserted before b#2.
  const Case cases[] = {
      {"ascending", true, true, L"a b#1 b#2 c"},
      {"descending", false, true, L"c b#1 b#2 a"},
      {"ascending without layout", true, false, L"a b#1 b#2 c"},
      {"descending without layout", false, false, L"c b#1 b#2 a"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RecordingModel model;
    std::vector<OVListItem*> items;
    // Many equal texts, so that the quicksort partitions rather than shell-sorts.
    for (int i = 0; i < 40; ++i) {
      // Each b goes in front of the earlier ones and carries its number as data, so the equal
      // texts can still be told apart after sorting.
      OVListItem* item = model.InsertItem(nullptr, OVString(L"b"), -1, i, kOVInsertFirst);
      items.push_back(item);
    }
    model.InsertItem(nullptr, OVString(L"c"), -1, 100, kOVInsertFirst);
    model.InsertItem(nullptr, OVString(L"a"), -1, 101, kOVInsertLast);
    // Display order now: b39 .. b0 (first-inserted last), c first, a last.
    if (test.numbered) {
      int sequence = 0;
      for (OVListItem* item = model.GetFirstItem(); item != nullptr; item = model.GetNextSibling(item)) {
        // Numbers follow the display order: c gets 0, b39 gets 1, b0 gets 40 and a gets 41. In the
        // cases without numbers all items are equal in this too, and the sort must still keep
        // their order.
        item->SetSequence(sequence++);
      }
    }
    // Descending may turn round only the comparison of the texts. If the whole order were
    // reversed, the b items would come out as 0 to 39 instead of 39 to 0.
    ASSERT_TRUE(model.SortItems(nullptr, false, 0, 1, test.ascending));
    std::wstring texts;
    std::vector<INT_PTR> bData;
    for (OVListItem* item = model.GetFirstItem(); item != nullptr; item = model.GetNextSibling(item)) {
      if (model.GetItemText(item, 0) == OVString(L"b")) bData.push_back(model.GetItemData(item));
    }
    ASSERT_EQ(bData.size(), 40u);
    // The b items keep their display order (last inserted first) in both directions.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(bData[i], 39 - i) << i;
    std::wstring order = model.ChildTexts(nullptr);
    // The direction shows only at the ends: a and c change places while the block of b items
    // between them stays as it was.
    EXPECT_EQ(order.front(), test.ascending ? L'a' : L'c');
    EXPECT_EQ(order.back(), test.ascending ? L'c' : L'a');
    EXPECT_EQ(model.GetSortColumn(), 0);
    EXPECT_EQ(model.IsSortAscending(), test.ascending);
  }
}

TEST(OVListModel, SortItems_SortsTheColumnRecursivelyAndRelinksSiblings) {
  RecordingModel model;
  OVListItem* parent = model.Add(nullptr, L"p");
  const wchar_t* names[] = {L"3", L"1", L"2"};
  const wchar_t* seconds[] = {L"z", L"x", L"y"};
  for (int i = 0; i < 3; ++i) {
    OVListItem* child = model.Add(parent, names[i]);
    // The second column gives 3, 1, 2 the keys z, x, y, so sorting by it yields 1 2 3.
    model.SetItemText(child, 1, OVString(seconds[i]));
    model.Add(child, L"q");
    model.Add(child, L"k");
  }
  model.applied.clear();
  // Sorting by column 0 would also give 1 2 3 here. What proves that column 1 was used is the
  // grandchildren: they stay "q k", while column 0 would make them "k q".
  EXPECT_TRUE(model.SortItems(nullptr, true, 1, 1, true));
  EXPECT_EQ(model.ChildTexts(parent), L"1 2 3");
  // Column 1 of the grandchildren is empty: equal, so they keep their order.
  EXPECT_EQ(model.ChildTexts(model.GetChildAt(parent, 0)), L"q k");
  // Item 1 used to follow 3, and 3 used to be first, so links left over from before the sort would
  // fail these three checks.
  EXPECT_EQ(model.GetPreviousSibling(model.GetChildAt(parent, 0)), nullptr);
  EXPECT_EQ(model.GetNextSibling(model.GetChildAt(parent, 2)), nullptr);
  EXPECT_EQ(model.GetNextSibling(model.GetChildAt(parent, 0)), model.GetChildAt(parent, 1));
  // The recursion through all levels still ends in one update.
  ASSERT_EQ(model.applied.size(), 1u);
  EXPECT_EQ(model.applied[0], uint32_t{kOVChangeOrder});
  EXPECT_TRUE(model.SortItems(nullptr, true, 0, 1, true));
  EXPECT_EQ(model.ChildTexts(model.GetChildAt(parent, 0)), L"k q");
}

class OVListModelWithTools : public ovuitest::ModulesTest {};

TEST_F(OVListModelWithTools, SortItems_NaturalModeComparesNumbersByValue) {
  // Checked first, so that a missing text service is reported as such and not as a wrong order.
  ASSERT_NE(GetTextService(true), nullptr);
  RecordingModel model;
  for (const wchar_t* text : {L"Track 10", L"Track 9", L"Track 1"}) model.Add(nullptr, text);
  model.SortItems(nullptr, false, 0, 4, true);
  // Compared character by character, "Track 10" would come before "Track 9", because 1 is less
  // than 9.
  EXPECT_EQ(model.ChildTexts(nullptr), L"Track 1 Track 9 Track 10");
}

TEST(OVListModel, MoveItem_ClampsAndRelinks) {
  struct Case {
    const char* name;
    int from;
    int to;
    const wchar_t* expected;
  };
  // The target is the item's index in the finished order: moving a from 0 to 2 gives b c a d, with
  // a at index 2. With four items, 99 becomes 3 and -5 becomes 0.
  const Case cases[] = {
      {"forward", 0, 2, L"b c a d"},
      {"backward", 3, 1, L"a d b c"},
      {"past the end", 1, 99, L"a c d b"},
      {"before the start", 2, -5, L"c a b d"},
      {"in place", 1, 1, L"a b c d"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RecordingModel model;
    for (const wchar_t* text : {L"a", L"b", L"c", L"d"}) model.Add(nullptr, text);
    model.applied.clear();
    // The result has always been false.
    EXPECT_FALSE(model.MoveItem(model.GetChildAt(model.GetRoot(), test.from), test.to, false));
    EXPECT_EQ(model.ChildTexts(nullptr), test.expected);
    // A move to the item's own index changes nothing and so must not apply.
    EXPECT_EQ(model.applied.size(), test.from == test.to ? 0u : 1u);
    EXPECT_EQ(model.GetPreviousSibling(model.GetFirstItem()), nullptr);
  }
  RecordingModel model;
  OVListItem* only = model.Add(nullptr, L"only");
  EXPECT_FALSE(model.MoveItemBy(only, 1, false));
  OVListItem* second = model.Add(nullptr, L"second");
  // A move relative to the current place: index 1 less 1 puts "second" at 0.
  model.MoveItemBy(second, -1, false);
  EXPECT_EQ(model.ChildTexts(nullptr), L"second only");
}

TEST(OVListModel, TextStorageModes_HoldTheColumnsTheirFormAllows) {
  struct Case {
    int mode;
    const wchar_t* column1;  // what column 1 reads back after writing "second"
  };
  // Mode 0 keeps further columns. In modes 1 and 2 a text written to column 1 is dropped without
  // an error and reads back empty.
  const Case cases[] = {{0, L"second"}, {1, L""}, {2, L""}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.mode);
    RecordingModel model;
    model.Add(nullptr, L"dropped");
    // Changing the mode empties the model, so it has to be set before the items are added.
    model.SetTextStorageMode(test.mode);
    EXPECT_EQ(model.GetItemCount(), 0);
    OVListItem* item = model.Add(nullptr, L"first");
    model.SetItemText(item, 1, OVString(L"second"));
    EXPECT_EQ(model.GetItemText(item, 0), OVString(L"first"));
    EXPECT_EQ(model.GetItemText(item, 1), OVString(test.column1));
    // A column that was never written reads as empty text.
    EXPECT_EQ(model.GetItemText(item, 7), OVString(L""));
    model.SetItemText(item, 0, OVString(L"renamed"));
    EXPECT_EQ(model.GetItemText(item, 0), OVString(L"renamed"));
    // Emptying column 0 must leave column 1 as it was, which the check two lines on confirms.
    model.SetItemText(item, 0, OVString(L""));
    EXPECT_EQ(model.GetItemText(item, 0), OVString(L""));
    EXPECT_EQ(model.GetItemText(item, 1), OVString(test.column1));
    EXPECT_EQ(model.GetItemText(nullptr, 0), OVString(L""));
    EXPECT_EQ(model.GetItemTextAt(0, 1), OVString(test.column1));
  }
}

TEST(OVListModel, Walking_FollowsDisplayOrderBothWays) {
  RecordingModel model;
  LetterTree tree(model);
  EXPECT_EQ(Walk(model, true, false), L"a a1 a2 a21 b c");
  EXPECT_EQ(Walk(model, false, false), L"c b a21 a2 a1 a");
  // Only a is collapsed; a2 keeps its own expanded flag, but its child is out of reach because the
  // walk no longer enters a.
  model.CollapseItem(tree.a);
  EXPECT_EQ(Walk(model, true, false), L"a b c");
  EXPECT_EQ(Walk(model, false, false), L"c b a");
  EXPECT_EQ(Walk(model, true, true), L"a a1 a2 a21 b c");
  EXPECT_EQ(Walk(model, false, true), L"c b a21 a2 a1 a");
  EXPECT_EQ(model.GetLastItem(false), tree.c);
  model.RemoveItem(tree.b);
  model.RemoveItem(tree.c);
  // With b and c gone, a is the last top-level item. It is collapsed, so the walk ends at a itself
  // unless it may enter collapsed items; then it goes down through a2 to a21.
  EXPECT_EQ(model.GetLastItem(false), tree.a);
  EXPECT_EQ(model.GetLastItem(true), tree.a21);
  // Without all items, items that do not show (no layout here) are passed over.
  EXPECT_EQ(model.GetNextItem(nullptr, true, false, 0), nullptr);
}

TEST(OVListModel, Walking_LevelsAncestorsAndChildren) {
  RecordingModel model;
  LetterTree tree(model);
  EXPECT_EQ(model.GetItemLevel(tree.a), 0);
  EXPECT_EQ(model.GetItemLevel(tree.a21), 2);
  // Levels are counted from the top-level items at 0, so the root above them is -1.
  EXPECT_EQ(model.GetItemLevel(model.GetRoot()), -1);
  EXPECT_EQ(model.GetAncestor(tree.a21, 2), tree.a);
  // Three steps up from a21 would reach the root, which is not handed out as an ancestor.
  EXPECT_EQ(model.GetAncestor(tree.a21, 3), nullptr);
  EXPECT_TRUE(model.IsRootLevel(tree.b));
  EXPECT_FALSE(model.IsRootLevel(tree.a1));
  EXPECT_EQ(model.GetChildAt(tree.a, 1), tree.a2);
  EXPECT_EQ(model.GetChildAt(tree.a, 2), nullptr);
  // Null does not stand for the root here: the tree has top-level items, yet the answer is null.
  EXPECT_EQ(model.GetChildAt(nullptr, 0), nullptr);
  EXPECT_FALSE(model.HasChildren(tree.b));
  tree.b->SetFlags(0, kOVItemExpandable);
  // The expandable flag is enough to count as having children, so an item whose children are
  // loaded later can already be expanded.
  EXPECT_TRUE(model.HasChildren(tree.b));
}

TEST(OVListModel, ContainsItem_ClearsPointersOfRemovedItems) {
  RecordingModel model;
  LetterTree tree(model);
  // Copies are passed to ContainsItem because it sets the caller's pointer to null when the item
  // is not in the tree; the tree's own members stay usable for comparing.
  OVListItem* gone = tree.a21;
  OVListItem* kept = tree.b;
  OVTypedArray<OVListItem*> held;
  held.Add(tree.a1);
  held.Add(tree.a21);
  held.Add(tree.c);
  model.RemoveItem(tree.a2);
  EXPECT_FALSE(model.ContainsItem(gone));
  EXPECT_EQ(gone, nullptr);
  EXPECT_TRUE(model.ContainsItem(kept));
  EXPECT_EQ(kept, tree.b);
  OVListItem* root = model.GetRoot();
  // The root does not count as an item, so it is asked for through a local copy as well.
  EXPECT_FALSE(model.ContainsItem(root));
  // a21 went with its parent a2, so one entry is dropped; the others keep their order.
  EXPECT_EQ(model.RemoveDeadItems(held), 1);
  ASSERT_EQ(held.GetCount(), 2);
  EXPECT_EQ(held[0], tree.a1);
  EXPECT_EQ(held[1], tree.c);
}

TEST(OVListModel, Paths_JoinTheItemFirstAndFindTopLevelFirst) {
  RecordingModel model;
  LetterTree tree(model);
  EXPECT_EQ(model.GetItemPath(tree.a21), OVString(L"a21\\a2\\a"));
  OVStringArray parts;
  // The parts come top level first, the opposite of GetItemPath, and that is the order
  // FindItemByPath expects.
  model.GetItemPathParts(tree.a21, parts, false);
  EXPECT_EQ(parts.Join(L"/"), OVString(L"a/a2/a21"));
  EXPECT_EQ(model.FindItemByPath(parts, false, true), tree.a21);

  struct Case {
    const char* name;
    const wchar_t* text;
    bool exact;
    bool found;
  };
  const Case cases[] = {
      {"exact", L"a\\a2\\a21", true, true},
      {"case differs, exact", L"A\\A2", true, false},
      {"case differs, not exact", L"A\\A2", false, true},
      {"other separator", L"a/a2", true, true},
      {"trailing separator", L"a\\a2\\", true, true},
      {"missing part", L"a\\zz", false, false},
      {"empty path", L"", false, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Each character of the separator text separates by itself, so both "a\a2" and "a/a2" split
    // into two parts. A path matches as a whole or not at all: "a\zz" does not fall back to a.
    OVListItem* item = model.FindItemByPathText(OVString(test.text), L"\\/", false, test.exact);
    EXPECT_EQ(item != nullptr, test.found);
  }
}

TEST(OVListModel, FindItemByPath_ExpandingLoadsLazyChildrenOnTheWay) {
  RecordingModel model;
  OVListItem* folder = model.Add(nullptr, L"folder");
  // The folder has no children yet, so it must be marked as expandable for the search to open it.
  model.SetItemExpandable(folder, true);
  model.lazyChildren[L"folder"] = {L"one", L"two"};
  OVStringArray parts;
  parts.Add(OVString(L"folder"));
  parts.Add(OVString(L"two"));
  // This search has to come first: it does not expand, so "two" is not there yet. The next one
  // expands the folder on its way, which loads the children.
  EXPECT_EQ(model.FindItemByPath(parts, false, true), nullptr);
  OVListItem* two = model.FindItemByPath(parts, true, true);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(model.GetItemText(two, 0), OVString(L"two"));
}

TEST(OVListModel, FindByDataAndText_LookWhereAsked) {
  RecordingModel model;
  LetterTree tree(model);
  model.SetItemData(tree.a2, 42);
  model.SetItemData(tree.c, 42);
  // a2 carries the same data and comes earlier in display order, yet c is found: with null the top
  // level is looked at before anything nested. Giving a as the parent finds a2.
  EXPECT_EQ(model.FindItemByData(42, nullptr), tree.c);
  EXPECT_EQ(model.FindItemByData(42, tree.a), tree.a2);
  EXPECT_EQ(model.FindItemByData(7, nullptr), nullptr);
  // The text differs in case and the item lies two levels down, so both flags are on here.
  EXPECT_EQ(model.FindItemByText(OVString(L"A21"), nullptr, true, true), tree.a21);
  EXPECT_EQ(model.FindItemByText(OVString(L"A21"), nullptr, false, true), nullptr);
  EXPECT_EQ(model.FindItemByText(OVString(L"a21"), nullptr, false, false), nullptr);
}

TEST(OVListModel, MakeUniqueChildText_RaisesTheSuffixUntilNoChildHasIt) {
  RecordingModel model;
  OVListItem* parent = model.Add(nullptr, L"p");
  EXPECT_EQ(model.MakeUniqueChildText(parent, OVString(L"Song")), OVString(L"Song"));
  // Differs from "Song" only in case, which is already enough to make the text taken.
  model.Add(parent, L"song");
  OVString first = model.MakeUniqueChildText(parent, OVString(L"Song"));
  EXPECT_NE(first, OVString(L"Song"));
  // The call only proposes a text. It has to be added before the next call can see it as taken.
  model.Add(parent, first.GetText());
  OVString second = model.MakeUniqueChildText(parent, OVString(L"Song"));
  EXPECT_NE(second, first);
  EXPECT_EQ(model.FindItemByText(second, parent, true, false), nullptr);
}

TEST(OVListModel, FindNextMatch_PrefersTheStartLevelThenDeeperThenShallower) {
  RecordingModel model;
  LetterTree tree(model);
  // Texts: a a1 a2 a21 b c; each search starts from a given item.
  struct Case {
    const char* name;
    const wchar_t* search;
    // The table holds item pointers, so it can only be written after the tree is built; all cases
    // search the same tree.
    OVListItem* start;
    OVListItem* expected;
  };
  // From a, the letter "a" skips a itself, finds nothing in b and c and goes down to a1. The text
  // "a21" from b is found although it lies under a, so the deeper search is not limited to the
  // start's own children.
  const Case cases[] = {
      {"one character starts after the start", L"a", tree.a, tree.a1},
      {"one character from a child stays at its level", L"a", tree.a1, tree.a2},
      {"longer text starts at the start", L"a2", tree.a2, tree.a2},
      {"same level wins over a deeper match", L"c", tree.b, tree.c},
      {"deeper when the level has none", L"a21", tree.b, tree.a21},
      {"shallower when nothing deeper", L"b", tree.a21, tree.b},
      {"wraps to the first item", L"a1", tree.c, tree.a1},
      {"no start: from the first item", L"b", nullptr, tree.b},
      {"nothing matches", L"zz", tree.a, nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(model.FindNextMatch(OVString(test.search), test.start), test.expected);
  }
}

TEST(OVListModel, FindNextMatch_EntersCollapsedItemsOnlyWhenAsked) {
  RecordingModel model;
  OVListItem* folder = model.Add(nullptr, L"folder");
  model.Add(nullptr, L"other");
  model.SetItemExpandable(folder, true);
  model.lazyChildren[L"folder"] = {L"hidden track"};
  // The folder's children are not loaded, so there is nothing to match. The same search succeeds
  // once collapsed items may be entered, and it matches inside "hidden track", not only at its
  // beginning.
  EXPECT_EQ(model.FindNextMatch(OVString(L"track"), nullptr), nullptr);
  model.SetSearchCollapsedItems(true);
  OVListItem* found = model.FindNextMatch(OVString(L"track"), nullptr);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(model.GetItemText(found, 0), OVString(L"hidden track"));
}

TEST(OVListItem, ContentWidth_EstimatesClampsAndMeasures) {
  ovuitest::ScopedFakeMeasurer fake;
  RecordingModel model;
  // Add returns the base item type; the cast relies on the model making text items in its default
  // storage mode.
  auto* item = static_cast<OVTextListItem*>(model.Add(nullptr, L"abcd"));
  // Estimate: 4 characters x 10 x 1.1 = 44; plus 44 padding.
  EXPECT_EQ(item->GetContentWidth(false, true), 44);
  EXPECT_EQ(item->GetContentWidth(false, false), 88);
  // Exact: the measurer's 7 px per character.
  EXPECT_EQ(item->GetContentWidth(true, true), 28);
  model.SetItemText(item, 0, OVString(std::wstring(100, L'x').c_str()));
  // The estimate would be 100 x 10 x 1.1 = 1100, plus 44, which is 1144; it is cut to the limit of
  // 640.
  EXPECT_EQ(item->GetContentWidth(false, false), 640);
  EXPECT_EQ(item->GetRowHeight(), 19);
  item->SetFlags(0, kOVItemHidden);
  // A hidden item takes up no height.
  EXPECT_EQ(item->GetRowHeight(), 0);
}

}  // namespace
