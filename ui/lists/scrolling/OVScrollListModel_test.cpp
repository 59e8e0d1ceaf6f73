// OVScrollListModel: rows and tiles laid out in content coordinates, scroll ranges and the
// bars that turn out not to be needed, positions clamped and tweened, rectangles and
// items scrolled into view, hit tests, the anchor kept across a relayout, view state
// saved and restored, width samples and the lasso.

#include "ui/lists/scrolling/OVScrollListModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/framework/windows/OVWindowTestSupport.h"
#include "ui/lists/model/OVListModelTestSupport.h"

namespace {

// A scrolling model in a window of the given client size; bars of 16 pixels when asked,
// each needed when the content overflows that way.
class ScrollModel : public ovliststest::RecordingModelOf<OVScrollListModel> {
 public:
  // The size becomes the model's whole client area; bars, when switched on, take their 16 pixels
  // out of it.
  ScrollModel(int width, int height) { window.rect = RECT{0, 0, width, height}; }

  // With bars off both amounts are 0, so the viewport keeps the full client size even when the
  // content overflows and the hooks below answer true.
  bool GetScrollAmounts(int* verticalWidth, int* horizontalHeight) override {
    *verticalWidth = withBars ? 16 : 0;
    *horizontalHeight = withBars ? 16 : 0;
    return true;
  }
  // Asks the model's own range and ignores the rectangle passed in. The extra 20 is added only to
  // a positive range, so an exact fit stays at 0 and needs no bar, while one pixel of overflow
  // gives 21.
  bool NeedsVerticalScrollBar(const RECT&) override { return GetVerticalScrollRange() > 0; }
  bool NeedsHorizontalScrollBar(const RECT&) override { return GetHorizontalScrollRange() > 0; }
  // Keeps the last rectangles for the checks, which read a bar whose right equals its left as one
  // that is not shown.
  bool PlaceScrollBars(const RECT& vertical, const RECT& horizontal, const RECT& corner) override {
    verticalBar = vertical;
    horizontalBar = horizontal;
    cornerRect = corner;
    return true;
  }
  void OnScrollStarted() override { ++scrollStarts; }
  void OnScrolled() override { ++scrollEnds; }

  // count items "0", "1", ... under parent.
  std::vector<OVListItem*> AddRows(OVListItem* parent, int count) {
    std::vector<OVListItem*> items;
    // The texts restart at "0" on each call, so two calls give items of equal text; tests tell
    // such items apart by the returned pointers, whose order is the order of adding.
    for (int i = 0; i < count; ++i) items.push_back(Add(parent, std::to_wstring(i).c_str()));
    return items;
  }

  bool withBars = false;
  RECT verticalBar{0, 0, 0, 0};
  RECT horizontalBar{0, 0, 0, 0};
  RECT cornerRect{0, 0, 0, 0};
  int scrollStarts = 0;
  int scrollEnds = 0;
};

constexpr int kRow = 19;  // the default item height 16 + 3

bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

// Only a is expanded, which separates the two numberings: sequence numbers run a 0, a1 1, b 2, b1
// 3, c 4, while layout rows skip the collapsed b1, so c has sequence 4 but row 3.
TEST(OVScrollListModel, Layout_RowsStackWithIndentsAndSequenceNumbers) {
  ScrollModel model(200, 100);
  OVListItem* a = model.Add(nullptr, L"a");
  OVListItem* a1 = model.Add(a, L"a1");
  OVListItem* b = model.Add(nullptr, L"b");
  OVListItem* b1 = model.Add(b, L"b1");
  OVListItem* c = model.Add(nullptr, L"c");
  a->SetFlags(0, kOVItemExpanded);
  // Flags were set on the item directly, and the next checks read rectangles from the items rather
  // than through the model's queries, so the layout is run here at once.
  model.SetLayoutDirty(true, true);
  EXPECT_TRUE(SameRect(a->GetRect(), RECT{0, 0, 200, kRow}));
  // One level of depth moves the left edge by 14; the right edge stays at the viewport's 200.
  EXPECT_TRUE(SameRect(a1->GetRect(), RECT{14, kRow, 200, 2 * kRow}));
  EXPECT_TRUE(SameRect(b->GetRect(), RECT{0, 2 * kRow, 200, 3 * kRow}));
  // A collapsed item's children are numbered but not placed.
  EXPECT_TRUE(SameRect(b1->GetRect(), RECT{0, 0, 0, 0}));
  EXPECT_EQ(b1->GetSequence(), 3);
  EXPECT_EQ(c->GetSequence(), 4);
  EXPECT_EQ(model.GetItemAt(3), b1);
  EXPECT_EQ(model.GetItemAt(5), nullptr);
  EXPECT_EQ(model.GetItemAt(-1), nullptr);
  EXPECT_EQ(model.GetItemIndex(c), 4);
  EXPECT_EQ(c->GetLayoutRow(), 3);
  int width = 0;
  int height = 0;
  model.GetExtent(&width, &height);
  EXPECT_EQ(height, 4 * kRow);
  EXPECT_EQ(model.GetContentHeight(), 4 * kRow);

  // Hidden: no height and no children; excluded: laid out without a number.
  a->SetFlags(0, kOVItemHidden);
  b->SetFlags(0, kOVItemExcluded);
  model.SetLayoutDirty(true, true);
  EXPECT_EQ(a->GetRect().bottom - a->GetRect().top, 0);
  EXPECT_TRUE(SameRect(a1->GetRect(), RECT{0, 0, 0, 0}));
  EXPECT_EQ(b->GetSequence(), -1);
  // b moves up to 0 because the hidden a above it no longer takes any height.
  EXPECT_EQ(b->GetRect().top, 0);
  // Numbering does not depend on being shown: a1 keeps number 1 under its hidden parent although
  // its rectangle is empty.
  EXPECT_EQ(model.GetItemAt(1), a1);
}

// A tile is 200 / 3 = 66 wide in whole pixels, and the third column runs from 132 to 200 to use up
// the 2 left over. Item 6 sits alone in row 2 but in column 0, so it ends at 66 and is not
// stretched.
TEST(OVScrollListModel, Layout_TilesShareRowsAndTheLastTakesTheRest) {
  ScrollModel model(200, 100);
  std::vector<OVListItem*> items = model.AddRows(nullptr, 7);
  model.SetColumnCount(3);
  model.UpdateLayout(false);
  const int rows[] = {0, 0, 0, 1, 1, 1, 2};
  const int lefts[] = {0, 66, 132, 0, 66, 132, 0};
  const int rights[] = {66, 132, 200, 66, 132, 200, 66};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i]->GetLayoutRow(), rows[i]);
    EXPECT_EQ(items[i]->GetLayoutColumn(), i % 3);
    EXPECT_EQ(items[i]->GetRect().left, lefts[i]);
    EXPECT_EQ(items[i]->GetRect().right, rights[i]);
    EXPECT_EQ(items[i]->GetRect().top, rows[i] * kRow);
  }
  int columns = 0;
  int rowCount = 0;
  // Starting at -1 makes the expected first index 0 prove that the call wrote it.
  int first = -1;
  int last = -1;
  EXPECT_TRUE(model.GetGridDimensions(&columns, &rowCount, &first, &last));
  EXPECT_EQ(columns, 3);
  EXPECT_EQ(rowCount, 3);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 6);
}

// Ten rows make 190 pixels of content in windows 180, 190 and 195 high. The first gives 10 + 20 =
// 30; the others are not positive, so they come back without the 20, the last as a negative range.
TEST(OVScrollListModel, VerticalRange_TenPixelsOfOverflowGiveThirty) {
  struct Case {
    int overflow;
    int range;
  };
  const Case cases[] = {{10, 30}, {0, 0}, {-5, -5}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.overflow);
    ScrollModel model(200, 10 * kRow - test.overflow);
    model.AddRows(nullptr, 10);
    model.UpdateLayout(false);
    EXPECT_EQ(model.GetVerticalScrollRange(), test.range);
  }
}

// Twenty rows are 380 high and overflow each window here; two rows are 38 and fit in 100. A width
// of at most 66 fits beside a vertical bar in 200 - 16 = 184, but not in a window 39 wide.
TEST(OVScrollListModel, ScrollBars_AnUnneededBarGivesItsRoomBack) {
  struct Case {
    const char* name;
    int width, height, rows;
    bool vertical, horizontal;
  };
  // The rows' estimated widths are at most 66 pixels.
  const Case cases[] = {
      {"tall content: the vertical bar stays", 200, 100, 20, true, false},
      {"short content: no bar", 200, 100, 2, false, false},
      {"39 high: never a horizontal bar", 200, 39, 20, true, false},
      {"39 wide: never a vertical bar, but a horizontal one", 39, 100, 20, false, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ScrollModel model(test.width, test.height);
    model.withBars = true;
    model.AddRows(nullptr, test.rows);
    model.UpdateLayout(false);
    EXPECT_EQ(model.verticalBar.right > model.verticalBar.left, test.vertical);
    EXPECT_EQ(model.horizontalBar.right > model.horizontalBar.left, test.horizontal);
    RECT viewport = model.GetViewportRect(false);
    EXPECT_EQ(viewport.bottom, test.height - (test.horizontal ? 16 : 0));
    EXPECT_EQ(viewport.right, test.width - (test.vertical ? 16 : 0));
    if (test.vertical) {
      // The bar spans the full height because no case with a vertical bar also has a horizontal
      // one; with both, this rectangle would have to change.
      EXPECT_TRUE(SameRect(model.verticalBar, RECT{test.width - 16, 0, test.width, test.height}));
    }
  }
}

// The cases share one model and run in order, each starting where the previous one ended: "x
// alone" expects the y of 50 left by "y alone". Reordering or inserting a case changes the
// expectations after it.
TEST(OVScrollListModel, ScrollTo_ClampsKeepsAxesAndFlagsTheChange) {
  ScrollModel model(100, 100);
  for (int i = 0; i < 20; ++i) model.Add(nullptr, L"a rather long text for a narrow window");
  model.UpdateLayout(false);
  const int vertical = model.GetVerticalScrollRange();
  const int horizontal = model.GetHorizontalScrollRange();
  // The table uses 50 and 20 as positions inside the ranges; smaller ranges would clamp them, so
  // the test stops here instead of failing case by case.
  ASSERT_GT(vertical, 50);
  ASSERT_GT(horizontal, 20);
  struct Case {
    const char* name;
    int x, y;
    int expectedX, expectedY;
    uint32_t flags;  // 0: nothing applied
  };
  // The negative case uses -7 because -1 means "keep this axis"; other negative values are clamped
  // to 0.
  const Case cases[] = {
      {"y alone", -1, 50, 0, 50, kOVChangeScrollY},
      {"x alone", 20, -1, 20, 50, kOVChangeScrollX},
      {"same again", 20, 50, 20, 50, 0},
      {"beyond both ranges", 5000, 5000, horizontal, vertical, kOVChangeScrollX | kOVChangeScrollY},
      {"negative", -7, -7, 0, 0, kOVChangeScrollX | kOVChangeScrollY},
      {"zero", 0, 0, 0, 0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    model.applied.clear();
    model.ScrollTo(test.x, test.y, false);
    EXPECT_EQ(model.GetTargetScrollX(), test.expectedX);
    EXPECT_EQ(model.GetTargetScrollY(), test.expectedY);
    // Without animation the shown position follows at once.
    EXPECT_EQ(model.GetHorizontalScrollPos(), test.expectedX);
    EXPECT_EQ(model.GetVerticalScrollPos(), test.expectedY);
    if (test.flags == 0) {
      EXPECT_TRUE(model.applied.empty());
    } else {
      // A move on both axes must arrive as one change with both flags combined, not as two
      // changes.
      ASSERT_EQ(model.applied.size(), 1u);
      EXPECT_EQ(model.applied[0], test.flags);
    }
  }
}

TEST(OVScrollListModel, SmoothScroll_TweensTwelvePercentPerTenMilliseconds) {
  ScrollModel model(200, 100);
  model.AddRows(nullptr, 40);
  model.UpdateLayout(false);
  ASSERT_TRUE(model.ScrollTo(-1, 100, true));
  EXPECT_EQ(model.scrollStarts, 1);
  // Starting the tween moves only the target; the shown position waits for the first step.
  EXPECT_EQ(model.GetVerticalScrollPos(), 0);
  EXPECT_TRUE(model.StepSmoothScrollBy(10));
  EXPECT_EQ(model.GetVerticalScrollPos(), 12);
  EXPECT_TRUE(model.StepSmoothScrollBy(10));
  EXPECT_EQ(model.GetVerticalScrollPos(), 23);  // 12 + 0.12 x 88
  EXPECT_TRUE(model.IsSmoothScrolling());
  // 100 ms covers the whole remaining distance (12 x 0.1 >= 1); the animator sees that
  // it arrived at its next step, which moves nothing and ends the tween.
  EXPECT_TRUE(model.StepSmoothScrollBy(100));
  EXPECT_EQ(model.GetVerticalScrollPos(), 100);
  EXPECT_FALSE(model.StepSmoothScrollBy(10));
  EXPECT_FALSE(model.IsSmoothScrolling());
  EXPECT_EQ(model.scrollEnds, 1);
  // A new target replaces the running one.
  model.ScrollTo(-1, 0, true);
  model.StepSmoothScrollBy(10);
  model.ScrollTo(-1, 150, true);
  // The first tween had ended, so the scroll to 0 counts as the second start. The scroll to 150
  // arrives while that one is running and only redirects it, so the count stays at 2.
  EXPECT_EQ(model.scrollStarts, 2);
  model.StepSmoothScrollBy(1000);
  EXPECT_EQ(model.GetVerticalScrollPos(), 150);
}

// Worked values: the bottom edge 419 goes to the viewport's bottom at 419 - 100 = 319; the top
// edge 100 less the margin 1 gives 99; the centre of 400 to 600 is 500, less half the viewport
// 450. The range is 760 - 100 + 20 = 680, so no expected position is clamped.
TEST(OVScrollListModel, ScrollRectIntoView_TableOfModes) {
  // 40 rows of 19 in a 100-high viewport, scrolled to 200.
  struct Case {
    const char* name;
    RECT rect;
    int mode;
    int margin;
    int expectedY;
  };
  const Case cases[] = {
      {"nearest, below: bottom edge", {0, 400, 50, 419}, 0, 0, 319},
      {"nearest, above: top edge", {0, 100, 50, 119}, 0, 1, 99},
      {"nearest, shown: no move", {0, 220, 50, 239}, 0, 0, 200},
      {"nearest, taller than the viewport: centred", {0, 400, 50, 600}, 0, 0, 450},
      {"centre", {0, 400, 50, 420}, 1, 0, 360},
      {"start", {0, 400, 50, 420}, 2, 0, 400},
      {"nearest start first, taller: top", {0, 400, 50, 600}, 3, 0, 400},
      {"centre vertically", {0, 300, 50, 320}, 4, 0, 260},
      {"all zero: nothing", {0, 0, 0, 0}, 1, 0, 200},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A fresh model for each case, so every one starts at 200 with content 200 to 300 showing.
    ScrollModel model(200, 100);
    model.AddRows(nullptr, 40);
    model.UpdateLayout(false);
    model.ScrollTo(-1, 200, false);
    model.ScrollRectIntoView(test.rect, test.mode, test.margin, false);
    EXPECT_EQ(model.GetTargetScrollY(), test.expectedY);
  }
}

TEST(OVScrollListModel, ScrollToItem_ExpandsAncestorsAndShowsTheItem) {
  ScrollModel model(200, 100);
  model.AddRows(nullptr, 20);
  OVListItem* folder = model.Add(nullptr, L"folder");
  OVListItem* inner = model.Add(folder, L"inner");
  OVListItem* deep = model.Add(inner, L"deep");
  model.SetExpandOnSelect(false);
  EXPECT_TRUE(model.ScrollToItem(deep, false, 0, 0));
  EXPECT_TRUE(folder->HasFlag(kOVItemExpanded));
  EXPECT_TRUE(inner->HasFlag(kOVItemExpanded));
  // deep is the last row: its bottom at the viewport's bottom.
  EXPECT_EQ(model.GetTargetScrollY(), 23 * kRow - 100);
  // The scroll is animated, so the target is right at once but the shown position is not.
  // Visibility and window rectangles follow the shown position, hence the long step before they
  // are checked.
  model.StepSmoothScrollBy(1000);
  EXPECT_TRUE(model.IsItemFullyVisible(deep));
  RECT shown = model.GetItemRect(deep, true);
  EXPECT_EQ(shown.bottom, 100);
}

TEST(OVScrollListModel, ItemFromPoint_FindsTheRowUnderTheScrolledPoint) {
  ScrollModel model(200, 100);
  std::vector<OVListItem*> items = model.AddRows(nullptr, 20);
  // No UpdateLayout is needed before this: a non-zero position brings the layout up to date before
  // it is clamped.
  model.ScrollTo(-1, 2 * kRow, false);
  EXPECT_EQ(model.ItemFromPoint(5, 0, 0, false), items[2]);
  // Window y 22 is content y 38 + 22 = 60, inside row 3 (57 to 76).
  EXPECT_EQ(model.ItemFromPoint(5, kRow + 3, 0, false), items[3]);
  EXPECT_EQ(model.ItemFromPoint(5, 150, 0, false), nullptr);
  // Window y 101 is content y 139, in row 7 (133 to 152); it is found only because points outside
  // the viewport are allowed.
  EXPECT_EQ(model.ItemFromPoint(5, 101, 0, true), items[7]);
  EXPECT_EQ(model.ClassifyRect(items[0]->GetRect()), OVScrollListModel::kAbove);
  EXPECT_EQ(model.ClassifyRect(items[19]->GetRect()), OVScrollListModel::kBelow);
  EXPECT_EQ(model.ClassifyRect(items[4]->GetRect()), OVScrollListModel::kShowing);
  int count = 0;
  int first = 0;
  int last = 0;
  // The viewport shows content 38 to 138. Row 7 starts at 133 and counts although it is cut off,
  // so rows 2 to 7 make six.
  model.GetVisibleRange(&count, &first, &last);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 7);
  EXPECT_EQ(count, 6);
}

TEST(OVScrollListModel, Relayout_TheFirstFullyShownSelectedItemKeepsItsPlace) {
  ScrollModel model(200, 100);
  std::vector<OVListItem*> items = model.AddRows(nullptr, 30);
  model.SetExpandOnSelect(false);
  model.ScrollTo(-1, 5 * kRow, false);
  // Item 7 lies at 133 to 152 while 95 to 195 is showing, so it is wholly in view and qualifies as
  // the anchor, 38 pixels below the top.
  model.SelectItem(items[7], false, 1, false, 0);
  const RECT before = model.GetItemRect(items[7], true);
  // Rows inserted above it push its content position down by three rows.
  for (int i = 0; i < 3; ++i) model.InsertItem(nullptr, OVString(L"new"), -1, 0, kOVInsertFirst);
  // This query runs the pending relayout. The item's top moves from 133 to 190, and keeping it 38
  // below the viewport's top needs a scroll position of 152, which is 8 rows.
  const RECT after = model.GetItemRect(items[7], true);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(model.GetTargetScrollY(), 8 * kRow);
}

TEST(OVScrollListModel, ViewState_SavedAndRestoredAtEveryDepth) {
  ScrollModel model(200, 100);
  model.SetExpandOnSelect(false);
  OVListItem* a = model.Add(nullptr, L"a");
  OVListItem* a1 = model.Add(a, L"a1");
  model.Add(a1, L"a11");
  OVListItem* b = model.Add(nullptr, L"b");
  model.Add(b, L"b1");
  model.AddRows(nullptr, 20);
  model.SetItemExpanded(a, 1, false);
  model.SetItemExpanded(a1, 1, false);
  model.ScrollTo(-1, 3 * kRow, false);
  OVStringArray state;
  ASSERT_TRUE(model.SaveViewState(state, true));
  // Two positions and two paths: b has children but is collapsed, and items without children are
  // not saved.
  ASSERT_EQ(state.GetCount(), 4);
  EXPECT_EQ(state.Get(1), OVString(3 * kRow));
  EXPECT_EQ(state.Get(2), OVString(L"a"));
  EXPECT_EQ(state.Get(3), OVString(L"a\\a1"));

  // Everything the state holds is changed first, and b, which it does not list, is expanded, so
  // the restore must both open a and a1 and close b.
  model.CollapseAll();
  model.SetItemExpanded(b, 1, false);
  model.ScrollTo(-1, 0, false);
  ASSERT_TRUE(model.RestoreViewState(state, 1, true, true));
  // Lets a tween started by the restore finish, since the last check reads the shown position, not
  // the target.
  model.StepSmoothScrollBy(1000);
  EXPECT_TRUE(a->HasFlag(kOVItemExpanded));
  EXPECT_TRUE(a1->HasFlag(kOVItemExpanded));
  EXPECT_FALSE(b->HasFlag(kOVItemExpanded));
  EXPECT_EQ(model.GetVerticalScrollPos(), 3 * kRow);
}

TEST(OVScrollListModel, SampleItemWidth_PicksTheFractionOfTheSortedWidths) {
  // Declared before the models so that it is in place when they measure and is destroyed after
  // them.
  ovuitest::ScopedFakeMeasurer fake;
  ScrollModel model(400, 100);
  for (int length : {1, 5, 3, 9, 7}) model.Add(nullptr, std::wstring(length, L'x').c_str());
  // Exact widths: 7 px per character plus 44 of padding.
  EXPECT_EQ(model.SampleItemWidth(5, 0.0), 7 * 1 + 44);
  EXPECT_EQ(model.SampleItemWidth(5, 1.0), 7 * 9 + 44);
  EXPECT_EQ(model.SampleItemWidth(5, 0.5), 7 * 5 + 44);
  ScrollModel empty(400, 100);
  EXPECT_EQ(empty.SampleItemWidth(5, 0.5), 0);
}

TEST(OVScrollListModel, SelectItemsInRect_SelectsTheOverlappedRows) {
  ScrollModel model(200, 100);
  std::vector<OVListItem*> items = model.AddRows(nullptr, 10);
  model.SetExpandOnSelect(false);
  // The corners are given bottom first and must be put in order: y 20 to 62 touches rows 1 (19 to
  // 38), 2 and 3 (57 to 76), while row 0 ends at 19.
  EXPECT_TRUE(model.SelectItemsInRect(10, 3 * kRow + 5, 20, kRow + 1, false, false));
  EXPECT_EQ(model.SelectedTexts(), L"1 2 3");
}

TEST(OVScrollListModel, Rows_DoNotOutliveItemsRemovedThroughTheItem) {
  ScrollModel model(200, 100);
  OVListItem* parent = model.Add(nullptr, L"parent");
  model.AddRows(parent, 3);
  // The query builds the row index, which now holds pointers to the three children even though
  // their parent is collapsed.
  ASSERT_NE(model.GetItemAt(3), nullptr);
  // The children go through the item, not through a call on the model, so the model has to notice
  // the removal before it next answers from its row index.
  parent->RemoveAllChildren();
  EXPECT_EQ(model.GetItemAt(1), nullptr);
  model.RemoveAllItems();
  EXPECT_EQ(model.GetItemAt(0), nullptr);
}

}  // namespace
