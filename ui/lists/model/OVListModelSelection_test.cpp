// OVListModel's selection, expansion and check states: single select, toggling, ranges
// from the anchor, focus, expansion on selection and its undoing, lazily loaded children,
// and check states cascading through a tree.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/lists/model/OVListModel.h"
#include "ui/lists/model/OVListModelTestSupport.h"
#include "ui/lists/model/OVListUpdateBlock.h"

namespace {

using ovliststest::RecordingModel;

// Five flat items a..e; expansion on selection off unless a test wants it.
struct FlatList {
  explicit FlatList(RecordingModel& model) {
    model.SetExpandOnSelect(false);
    // Added in letter order, so a letter's distance from a is its index in items.
    for (const wchar_t* text : {L"a", L"b", L"c", L"d", L"e"}) items.push_back(model.Add(nullptr, text));
    // Adding items records updates as well; clearing them lets a test count only those it causes
    // itself.
    model.applied.clear();
  }
  OVListItem* operator[](int index) const { return items[index]; }
  std::vector<OVListItem*> items;
};

// Every row gets a fresh model, so no flags, anchor or counters carry over from one case to the
// next.
TEST(OVListModelSelection, SelectItems_TableOfModes) {
  struct Case {
    const char* name;
    const wchar_t* before;  // selected beforehand (letters)
    const wchar_t* given;   // the items passed
    bool add;
    int select;
    bool singleSelect;
    bool result;
    const wchar_t* after;
  };
  // In the toggle row b is selected and goes off, d is not and comes on, and a and c stay because
  // toggling has no pass that clears the others. In the row giving bb, the two pointers count as
  // one item, so single select lets them through.
  const Case cases[] = {
      {"replace", L"ab", L"c", false, 1, false, true, L"c"},
      {"add", L"ab", L"c", true, 1, false, true, L"a b c"},
      {"toggle two keeps the rest", L"abc", L"bd", false, -1, false, true, L"a c d"},
      {"deselect with add", L"abc", L"b", true, 0, false, true, L"a c"},
      {"deselect without add keeps only the given", L"abc", L"b", false, 0, false, true, L"b"},
      {"empty deselect clears", L"abc", L"", false, 0, false, true, L""},
      {"nothing to change", L"", L"", false, 0, false, false, L""},
      {"single select refuses two items", L"", L"ab", false, 1, true, false, L""},
      {"single select refuses adding to one", L"a", L"b", true, 1, true, false, L"a"},
      {"single select replaces", L"a", L"b", false, 1, true, true, L"b"},
      {"single select counts distinct items", L"", L"bb", false, 1, true, true, L"b"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RecordingModel model;
    FlatList list(model);
    auto pick = [&](const wchar_t* letters) {
      std::vector<OVListItem*> picked;
      // The letter gives the index: d minus a is 3, the fourth item.
      for (const wchar_t* c = letters; *c != 0; ++c) picked.push_back(list[*c - L'a']);
      return picked;
    };
    // SetFlags takes the bits to clear and then the bits to set. Setting the flag directly goes
    // around SelectItems, so the starting selection is neither announced nor recorded in applied.
    for (OVListItem* item : pick(test.before)) item->SetFlags(0, kOVItemSelected);
    model.SetSingleSelect(test.singleSelect);
    std::vector<OVListItem*> given = pick(test.given);
    int changes = model.selectionChanges;
    EXPECT_EQ(model.SelectItems(given.data(), static_cast<int>(given.size()), test.add, test.select, false, 0),
              test.result);
    EXPECT_EQ(model.SelectedTexts(), test.after);
    // A change is told once and applied once; no change is neither told nor applied.
    EXPECT_EQ(model.selectionChanges - changes, test.result ? 1 : 0);
    EXPECT_EQ(model.applied.size(), test.result ? 1u : 0u);
    if (!model.applied.empty()) {
      EXPECT_EQ(model.applied[0], uint32_t{kOVChangeSelection});
    }
  }
}

TEST(OVListModelSelection, Reselect_ReturnsFalseButMovesAnchorAndCaret) {
  RecordingModel model;
  FlatList list(model);
  // Three items in one call are not a single selection, so the anchor is still null afterwards.
  model.SelectItems(list.items.data(), 3, true, 1, false, 0);
  EXPECT_EQ(model.GetAnchorItem(), nullptr);
  // The item is already selected and does not ask for reselect notices, so nothing is reported,
  // yet as the only item given it becomes anchor and caret.
  EXPECT_FALSE(model.SelectItem(list[1], true, 1, false, 0));
  EXPECT_EQ(model.GetAnchorItem(), list[1]);
  EXPECT_EQ(model.GetCaretItem(), list[1]);
  // The one recorded update belongs to the first call; the reselection adds none.
  EXPECT_EQ(model.applied.size(), 1u);
}

TEST(OVListModelSelection, NotifyReselect_ReselectingNotifiesWithModePlusTwo) {
  RecordingModel model;
  FlatList list(model);
  list[2]->SetFlags(0, kOVItemNotifyReselect);
  model.SelectItem(list[2], false, 1, false, 5);
  // The item was not selected before this call, so the mode arrives unchanged.
  EXPECT_EQ(model.lastSelectionMode, 5);
  int changes = model.selectionChanges;
  // Now it is selected and has the notify flag: the mode becomes 5 + 2 = 7 and the call counts as
  // a change, although the selection stays the same.
  EXPECT_TRUE(model.SelectItem(list[2], false, 1, false, 5));
  EXPECT_EQ(model.lastSelectionMode, 7);
  EXPECT_EQ(model.selectionChanges, changes + 1);
  EXPECT_EQ(model.SelectedTexts(), L"c");
}

TEST(OVListModelSelection, Refusals_LeaveEverythingAndDoNotApply) {
  RecordingModel model;
  FlatList list(model);
  model.SelectItem(list[0], false, 1, false, 0);
  model.applied.clear();
  // The recording model's CanChangeSelection turns this item down, which happens before its flag
  // is touched.
  model.refusedItem = list[1];
  EXPECT_FALSE(model.SelectItem(list[1], true, 1, false, 0));
  EXPECT_EQ(model.SelectedTexts(), L"a");
  EXPECT_TRUE(model.applied.empty());
  // Excluded items are never selected.
  list[3]->SetFlags(0, kOVItemExcluded);
  EXPECT_FALSE(model.SelectItem(list[3], true, 1, false, 0));
  // Of the five items a is selected already, b is refused and d is excluded. Only c and e change,
  // which is enough for a true result.
  EXPECT_TRUE(model.SelectAll(1));
  EXPECT_EQ(model.SelectedTexts(), L"a c e");
}

TEST(OVListModelSelection, SelectAll_SelectsTogglesAndClearsCollapsedBranchesToo) {
  RecordingModel model;
  // With expansion on selection off, a stays collapsed throughout, so a1 is selected without being
  // displayed.
  model.SetExpandOnSelect(false);
  OVListItem* a = model.Add(nullptr, L"a");
  model.Add(a, L"a1");
  model.Add(nullptr, L"b");
  EXPECT_TRUE(model.SelectAll(1));
  EXPECT_EQ(model.SelectedTexts(), L"a a1 b");
  EXPECT_EQ(model.GetSelectedCount(false), 3);
  // The first selected item in display order skips collapsed branches.
  EXPECT_EQ(model.GetSelectedItem(false), a);
  // Both a and b are displayed and selected, so asking for a single selected item gives null.
  EXPECT_EQ(model.GetSelectedItem(true), nullptr);
  // Entering collapsed branches finds a1 next; staying out of them skips to b.
  EXPECT_EQ(model.GetNextSelectedItem(a, true), model.GetChildAt(a, 0));
  EXPECT_EQ(model.GetNextSelectedItem(a, false), model.FindItemByText(OVString(L"b"), nullptr, false, false));
  EXPECT_TRUE(model.HasSelectedDescendant(a));
  model.DeselectItem(model.GetChildAt(a, 0));
  // After a1 is deselected, a and b are selected; inverting turns these two off and a1 on.
  EXPECT_TRUE(model.InvertSelection());
  EXPECT_EQ(model.SelectedTexts(), L"a1");
  EXPECT_TRUE(model.IsOnlySelected(model.GetChildAt(a, 0)));
  EXPECT_TRUE(model.ClearSelection());
  EXPECT_EQ(model.SelectedTexts(), L"");
  // Nothing is selected, so true asks for the count of all items: 3, with none excluded.
  EXPECT_EQ(model.GetSelectedCount(true), 3);
  EXPECT_FALSE(model.ClearSelection());
}

// The anchor is set by a real selection of one item. The extra items in before are flagged
// directly afterwards, because selecting them would move the anchor.
TEST(OVListModelSelection, SelectRange_FromTheAnchorEitherWay) {
  struct Case {
    const char* name;
    int anchor;  // -1: no anchor
    int to;
    bool add;
    const wchar_t* before;
    bool result;
    const wchar_t* after;
  };
  // For the added case, the range from d to e holds d, which is selected already, and e, which is
  // new; a stays because of add. A range from c to c is one reselected item, so it returns false.
  const Case cases[] = {
      {"without an anchor: just the target", -1, 3, false, L"a", true, L"d"},
      {"forward", 1, 3, false, L"", true, L"b c d"},
      {"backward", 3, 1, false, L"", true, L"b c d"},
      {"to the anchor itself changes nothing", 2, 2, false, L"", false, L"c"},
      {"added to the selection", 3, 4, true, L"a", true, L"a d e"},
      {"replacing the selection", 3, 4, false, L"a", true, L"d e"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RecordingModel model;
    FlatList list(model);
    if (test.anchor >= 0) model.SelectItem(list[test.anchor], false, 1, false, 0);
    for (const wchar_t* c = test.before; *c != 0; ++c) list[*c - L'a']->SetFlags(0, kOVItemSelected);
    EXPECT_EQ(model.SelectRange(list[test.to], test.add), test.result);
    EXPECT_EQ(model.SelectedTexts(), test.after);
    // The caret goes to the target in each case, while the anchor stays put unless there was none
    // to begin with.
    EXPECT_EQ(model.GetCaretItem(), list[test.to]);
    EXPECT_EQ(model.GetAnchorItem(), list[test.anchor >= 0 ? test.anchor : test.to]);
  }
}

TEST(OVListModelSelection, SelectRange_EntersOnlyExpandedBranchesAndSurvivesARemovedAnchor) {
  RecordingModel model;
  model.SetExpandOnSelect(false);
  OVListItem* a = model.Add(nullptr, L"a");
  model.Add(a, L"a1");
  OVListItem* b = model.Add(nullptr, L"b");
  OVListItem* c = model.Add(nullptr, L"c");
  model.Add(b, L"b1");
  // Only b is open, so the range from a to c takes in b1 but passes over a1.
  b->SetFlags(0, kOVItemExpanded);
  model.SelectItem(a, false, 1, false, 0);
  EXPECT_TRUE(model.SelectRange(c, false));
  EXPECT_EQ(model.SelectedTexts(), L"a b b1 c");
  // The anchor removed: the range is just the target.
  model.SelectItem(c, false, 1, false, 0);
  // With this off no neighbour is selected in place of c, so no new anchor comes from the removal.
  model.SetSelectNeighbourOnRemove(false);
  model.RemoveItem(c);
  EXPECT_TRUE(model.SelectRange(a, false));
  EXPECT_EQ(model.SelectedTexts(), L"a");
}

TEST(OVListModelSelection, SetFocusItem_MarksSelectionChangeOrSelectsWithoutFocusItems) {
  RecordingModel model;
  FlatList list(model);
  // Moving the focus leaves the selected items alone but is still recorded as a selection change.
  EXPECT_TRUE(model.SetFocusItem(list[1], false, false));
  EXPECT_EQ(model.GetFocusItem(), list[1]);
  EXPECT_EQ(model.SelectedTexts(), L"");
  ASSERT_EQ(model.applied.size(), 1u);
  EXPECT_EQ(model.applied[0], uint32_t{kOVChangeSelection});
  // The item has the focus already, so the call returns before it opens an update.
  EXPECT_FALSE(model.SetFocusItem(list[1], false, false));
  model.SetUseFocusItem(false);
  // With focus items turned off the same call selects c instead, and the stored focus item is
  // cleared.
  EXPECT_TRUE(model.SetFocusItem(list[2], false, false));
  EXPECT_EQ(model.GetFocusItem(), nullptr);
  EXPECT_EQ(model.SelectedTexts(), L"c");
}

TEST(OVListModelSelection, ExpandOnSelect_OpensTheBranchAndCollapsesItWhenTheSelectionLeaves) {
  // music (rock (song), jazz (tune)), other (thing); all collapsed.
  RecordingModel model;
  OVListItem* music = model.Add(nullptr, L"music");
  OVListItem* rock = model.Add(music, L"rock");
  OVListItem* song = model.Add(rock, L"song");
  OVListItem* jazz = model.Add(music, L"jazz");
  OVListItem* tune = model.Add(jazz, L"tune");
  OVListItem* other = model.Add(nullptr, L"other");
  OVListItem* thing = model.Add(other, L"thing");
  // Selecting song opens rock and music above it. The count of 2 shows that both were recorded and
  // that song, which has no children, was not.
  ASSERT_TRUE(model.SelectItem(song, false, 1, false, 0));
  EXPECT_TRUE(music->HasFlag(kOVItemExpanded));
  EXPECT_TRUE(rock->HasFlag(kOVItemExpanded));
  EXPECT_EQ(model.GetAutoExpandedPathCount(), 2);

  // Another branch under the same top item: music stays open, rock closes.
  ASSERT_TRUE(model.SelectItem(tune, false, 1, false, 0));
  EXPECT_TRUE(music->HasFlag(kOVItemExpanded));
  EXPECT_FALSE(rock->HasFlag(kOVItemExpanded));
  EXPECT_TRUE(jazz->HasFlag(kOVItemExpanded));

  // A branch elsewhere: everything the selection opened closes.
  ASSERT_TRUE(model.SelectItem(thing, false, 1, false, 0));
  EXPECT_FALSE(music->HasFlag(kOVItemExpanded));
  EXPECT_FALSE(jazz->HasFlag(kOVItemExpanded));
  EXPECT_TRUE(other->HasFlag(kOVItemExpanded));

  // Without collapse-on-deselect the opened branches stay.
  model.SetCollapseOnDeselect(false);
  // The recorded path of other is still there, but with collapsing off the branch is left open
  // while music and rock open as well.
  ASSERT_TRUE(model.SelectItem(song, false, 1, false, 0));
  EXPECT_TRUE(other->HasFlag(kOVItemExpanded));
  EXPECT_TRUE(rock->HasFlag(kOVItemExpanded));
}

TEST(OVListModelSelection, LazyChildren_LoadOnExpandAndAnEmptyLoadEndsTheExpandButton) {
  RecordingModel model;
  OVListItem* full = model.Add(nullptr, L"full");
  OVListItem* empty = model.Add(nullptr, L"empty");
  model.SetItemExpandable(full, true);
  model.SetItemExpandable(empty, true);
  // Only full has an entry in the table, so expanding the other item loads nothing.
  model.lazyChildren[L"full"] = {L"one", L"two"};
  model.applied.clear();

  EXPECT_TRUE(model.SetItemExpanded(full, 1, false));
  EXPECT_TRUE(full->HasFlag(kOVItemExpanded));
  EXPECT_EQ(model.ChildTexts(full), L"one two");
  // The two top items and the two children just loaded make 4.
  EXPECT_EQ(model.GetItemCount(), 4);
  // The lazy insert and the expansion reach the window together.
  ASSERT_EQ(model.applied.size(), 1u);
  EXPECT_EQ(model.applied[0], uint32_t{kOVChangeInserted | kOVChangeExpanded});

  // The call returns true because the item changed: it lost its expandable flag, though it never
  // opened.
  EXPECT_TRUE(model.SetItemExpanded(empty, 1, false));
  EXPECT_FALSE(empty->HasFlag(kOVItemExpanded));
  EXPECT_FALSE(empty->HasFlag(kOVItemExpandable));
  EXPECT_FALSE(model.HasChildren(empty));
  // Nothing more to expand.
  EXPECT_FALSE(model.SetItemExpanded(empty, 1, false));

  // Toggling closes the open item, so the collapse that follows has nothing left to do and returns
  // false.
  EXPECT_TRUE(model.ToggleItemExpanded(full, false));
  EXPECT_FALSE(full->HasFlag(kOVItemExpanded));
  EXPECT_FALSE(model.CollapseItem(full));
}

TEST(OVListModelSelection, SetAllExpanded_ReachesChildrenLoadedOnTheWay) {
  RecordingModel model;
  OVListItem* top = model.Add(nullptr, L"top");
  model.SetItemExpandable(top, true);
  model.lazyChildren[L"top"] = {L"middle"};
  model.lazyChildren[L"middle"] = {L"leaf"};
  // Opening top loads middle during the same call. The table has a leaf for middle too, but middle
  // is not expandable yet and so is not asked to load.
  EXPECT_TRUE(model.SetAllExpanded(1));
  OVListItem* middle = model.GetChildAt(top, 0);
  ASSERT_NE(middle, nullptr);
  // A loaded child without the expandable flag is a leaf; marked, it loads in turn.
  model.SetItemExpandable(middle, true);
  // Top is open already; the true result comes from middle, which now opens and loads its leaf.
  EXPECT_TRUE(model.SetAllExpanded(1));
  EXPECT_EQ(model.ChildTexts(middle), L"leaf");
  EXPECT_TRUE(model.CollapseAll());
  EXPECT_FALSE(top->HasFlag(kOVItemExpanded));
  EXPECT_FALSE(middle->HasFlag(kOVItemExpanded));
  EXPECT_FALSE(model.CollapseAll());

  // The entries x and y match no item and do no harm. The last path opens the item at its end
  // only: middle becomes expanded while its parent top stays closed.
  OVStringArray paths;
  paths.Add(OVString(L"x"));
  paths.Add(OVString(L"y"));
  paths.Add(OVString(L"top\\middle"));
  EXPECT_TRUE(model.ExpandPaths(paths, 2, 1));
  EXPECT_FALSE(top->HasFlag(kOVItemExpanded));
  EXPECT_TRUE(middle->HasFlag(kOVItemExpanded));
}

TEST(OVListModelSelection, CollapseRowSiblings_ClosesTheOtherTilesOfTheRow) {
  RecordingModel model;
  model.SetExpandOnSelect(false);
  std::vector<OVListItem*> tiles;
  for (const wchar_t* text : {L"t0", L"t1", L"t2", L"t3"}) {
    OVListItem* tile = model.Add(nullptr, text);
    model.Add(tile, L"child");
    tiles.push_back(tile);
  }
  // Two rows of two tiles.
  for (int i = 0; i < 4; ++i) tiles[i]->SetLayout(i / 2, i % 2, RECT{0, 0, 10, 10});
  model.SetItemExpanded(tiles[0], 1, false);
  model.SetItemExpanded(tiles[2], 1, false);
  // Puts the selection inside t0, the tile that is about to be closed.
  model.SelectItem(model.GetChildAt(tiles[0], 0), false, 1, false, 0);
  // Opening t1 closes t0 in the same row; t2 is in the other row and stays open.
  EXPECT_TRUE(model.SetItemExpanded(tiles[1], 1, false));
  EXPECT_FALSE(tiles[0]->HasFlag(kOVItemExpanded));
  EXPECT_TRUE(tiles[2]->HasFlag(kOVItemExpanded));
  // The selection was inside the collapsed tile: the expanded one takes it.
  EXPECT_EQ(model.SelectedTexts(), L"t1");
  // StepRows moves down the column.
  EXPECT_EQ(model.StepRows(tiles[1], 1, true, 0), tiles[3]);
  EXPECT_EQ(model.StepRows(tiles[0], 5, true, 0), tiles[2]);
  EXPECT_EQ(model.StepRows(tiles[3], -1, true, 0), tiles[1]);
}

TEST(OVListModelSelection, StepItems_StopsAtTheEndWhenAsked) {
  RecordingModel model;
  FlatList list(model);
  // Two steps on from b is d, and a negative count steps back.
  EXPECT_EQ(model.StepItems(list[1], 2, false, true, false, 0), list[3]);
  EXPECT_EQ(model.StepItems(list[1], -1, false, true, false, 0), list[0]);
  // From d only e remains, so five steps overshoot. With the fifth argument true the walk stops at
  // e; with false it gives null. Going back too far stops at a in the same way.
  EXPECT_EQ(model.StepItems(list[3], 5, false, true, true, 0), list[4]);
  EXPECT_EQ(model.StepItems(list[3], 5, false, true, false, 0), nullptr);
  EXPECT_EQ(model.StepItems(list[1], -5, false, true, true, 0), list[0]);
}

// A cascading check list: root (g1 (l1, l2), g2 (l3)).
struct CheckTree {
  explicit CheckTree(RecordingModel& model) {
    model.SetCheckList(true);
    model.SetChecksCascade(true);
    // Keeps the SelectOnCheck test from opening branches, which would add a change of its own to
    // the recorded flags.
    model.SetExpandOnSelect(false);
    g1 = model.Add(nullptr, L"g1");
    l1 = model.Add(g1, L"l1");
    l2 = model.Add(g1, L"l2");
    g2 = model.Add(nullptr, L"g2");
    l3 = model.Add(g2, L"l3");
  }
  OVListItem* g1;
  OVListItem* l1;
  OVListItem* l2;
  OVListItem* g2;
  OVListItem* l3;
};

int State(RecordingModel& model, OVListItem* item) { return model.GetCheckState(item, nullptr); }

TEST(OVListModelChecks, Cascade_ParentChecksLeavesAndShowsTheirCommonState) {
  RecordingModel model;
  CheckTree tree(model);
  model.applied.clear();
  // The cascade reaches the leaves below g1 and leaves l3 under g2 alone, all within one recorded
  // update.
  EXPECT_TRUE(model.SetItemCheckState(tree.g1, kOVChecked));
  EXPECT_EQ(State(model, tree.l1), kOVChecked);
  EXPECT_EQ(State(model, tree.l2), kOVChecked);
  EXPECT_EQ(State(model, tree.l3), kOVUnchecked);
  ASSERT_EQ(model.applied.size(), 1u);
  EXPECT_EQ(model.applied[0], uint32_t{kOVChangeCheck});
  // The parent's own bits wait for the recomputation the window runs on applying.
  EXPECT_TRUE(model.RecomputeCheckStates());
  EXPECT_EQ(State(model, tree.g1), kOVChecked);
  EXPECT_EQ(State(model, tree.g2), kOVUnchecked);

  // Unchecking l2 while l1 stays checked gives g1 children in two different states, which shows as
  // mixed.
  EXPECT_TRUE(model.ToggleItemCheck(tree.l2));
  model.RecomputeCheckStates();
  EXPECT_EQ(State(model, tree.g1), kOVCheckMixed);
  // Toggling a mixed parent checks everything below it.
  EXPECT_TRUE(model.ToggleItemCheck(tree.g1));
  model.RecomputeCheckStates();
  EXPECT_EQ(State(model, tree.g1), kOVChecked);
  EXPECT_EQ(State(model, tree.l2), kOVChecked);
}

TEST(OVListModelChecks, NotCheckable_StaysOutOfTogglesAndTheCascade) {
  RecordingModel model;
  CheckTree tree(model);
  // Takes l2 out of the checking altogether, leaving l1 as the only child of g1 with a state that
  // counts.
  model.SetItemCheckState(tree.l2, kOVNotCheckable);
  EXPECT_EQ(State(model, tree.l2), kOVNotCheckable);
  model.applied.clear();
  // A toggle has no state to flip here, so it returns false and records no update.
  EXPECT_FALSE(model.ToggleItemCheck(tree.l2));
  EXPECT_EQ(State(model, tree.l2), kOVNotCheckable);
  EXPECT_TRUE(model.applied.empty());
  // Checking the parent leaves the item without a check box, and the parent shows the
  // state of the items that have one.
  model.SetItemCheckState(tree.g1, kOVChecked);
  // Only l1 counts for the parent, so g1 shows checked rather than mixed.
  model.RecomputeCheckStates();
  EXPECT_EQ(State(model, tree.l2), kOVNotCheckable);
  EXPECT_EQ(State(model, tree.l1), kOVChecked);
  EXPECT_EQ(State(model, tree.g1), kOVChecked);
}

TEST(OVListModelChecks, WithoutCascade_EveryItemKeepsItsOwnState) {
  RecordingModel model;
  CheckTree tree(model);
  model.SetChecksCascade(false);
  model.SetItemCheckState(tree.g1, kOVChecked);
  EXPECT_EQ(State(model, tree.g1), kOVChecked);
  EXPECT_EQ(State(model, tree.l1), kOVUnchecked);
  // Without the cascade the recomputation must not derive g1 from its children: l1 is unchecked,
  // yet g1 keeps its check.
  model.RecomputeCheckStates();
  EXPECT_EQ(State(model, tree.g1), kOVChecked);
  EXPECT_TRUE(model.SetAllCheckStates(kOVChecked));
  EXPECT_EQ(State(model, tree.l3), kOVChecked);
  // Changes the items below g1 but not g1 itself, which keeps the check it has from the call
  // before.
  EXPECT_TRUE(model.SetChildrenCheckState(tree.g1, kOVUnchecked, false));
  EXPECT_EQ(State(model, tree.l1), kOVUnchecked);
  EXPECT_EQ(State(model, tree.g1), kOVChecked);
}

TEST(OVListModelChecks, SelectOnCheck_SelectsTheCheckedItem) {
  RecordingModel model;
  CheckTree tree(model);
  model.SetSelectOnCheck(true);
  model.applied.clear();
  // One call both checks l3 and selects it, and the two changes reach the window as a single
  // update with both flags set.
  model.SetItemCheckState(tree.l3, kOVChecked);
  EXPECT_EQ(model.SelectedTexts(), L"l3");
  ASSERT_EQ(model.applied.size(), 1u);
  EXPECT_EQ(model.applied[0], uint32_t{kOVChangeSelection | kOVChangeCheck});
}

}  // namespace
