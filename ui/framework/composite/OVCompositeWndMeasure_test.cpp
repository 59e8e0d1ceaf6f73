// Measuring and placing with dependents: captions above, left-hand captions in
// alignment columns, side dependents, hiding before layout and enabling with dependents.
// Windowless trees with a fake measurer (7 px per character, 15 px per line; the default
// control height is 23, the centring limit 35).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/framework/composite/OVCompositeWnd.h"
#include "ui/framework/layout/OVRectTestSupport.h"
#include "ui/framework/popups/OVControlsWnd.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace {

using ovuitest::ScopedFakeMeasurer;
using ovuitest::TestWnd;

using ovuitest::Text;

// A windowless form of 400 x 300 with no layout function of its own. The fake measurer is declared
// before the form, so it is in place when the form is built and still there while the form and its
// children are torn down.
class MeasureFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    form.Create(nullptr);
    form.rect = RECT{0, 0, 400, 300};
  }
  // The sizes given become the child's fixed preferred size, with -1 for "no preference". The form
  // owns the child, so the tests never delete one.
  TestWnd* Child(int width, int height, const wchar_t* name = L"") {
    TestWnd* child = new TestWnd(name);
    child->preferredWidth = width;
    child->preferredHeight = height;
    child->CreateChildOf(&form, true);
    return child;
  }
  // The gap of 8 is the distance between a master and a dependent beside it, and is the 8 in the
  // expected numbers below. The layout is used up by placing, so each placement starts with a new
  // one.
  OVRect Layout(const RECT& rect) {
    OVRect layout(rect);
    layout.SetGap(8);
    return layout;
  }

  ScopedFakeMeasurer fake;
  TestWnd form;
};

using OVCompositeWndMeasure = MeasureFixture;

TEST_F(OVCompositeWndMeasure, CaptionAboveAddsItsHeightAndThreePixels) {
  TestWnd* control = Child(100, 23);
  TestWnd* caption = Child(50, 16);
  form.AddDependent(OVWndRef(control), OVWndRef(caption), kOVDependentAbove);
  EXPECT_EQ(form.MeasureHeight(OVWndRef(control), 400), 16 + 3 + 23);
  EXPECT_EQ(form.MeasureWidth(OVWndRef(control)), 100);  // a caption above never widens

  // A caption measuring 0 still counts its 3 px, yet takes no room when placed.
  caption->preferredHeight = 0;
  // 0 + 3 + 23 = 26: the gap is counted by the link, not by the caption's height.
  EXPECT_EQ(form.MeasureHeight(OVWndRef(control), 400), 26);
  OVRect layout = Layout(RECT{0, 0, 400, 300});
  form.PlaceChildTop(OVWndRef(control), &layout, -1, 0);
  EXPECT_EQ(Text(caption->rect), "0,0,0,0");
  // The master takes the whole measured height of 26, so the 3 px the caption did not use go to it
  // and it ends up taller than its own 23.
  EXPECT_EQ(Text(control->rect), "0,0,400,26");

  caption->preferredHeight = 16;
  OVRect again = Layout(RECT{0, 0, 400, 300});
  form.PlaceChildTop(OVWndRef(control), &again, -1, 0);
  EXPECT_EQ(Text(caption->rect), "0,0,400,16");
  // The measured 42 px are split from the top: caption 0 to 16, gap to 19, then the master's 23 px
  // down to 42.
  EXPECT_EQ(Text(control->rect), "0,19,400,42");
}

TEST_F(OVCompositeWndMeasure, ColumnsTakeTheirWidestCaptionAndKindOneStartsANewOne) {
  TestWnd* masters[4];
  TestWnd* captions[4];
  // The kinds below split these into two columns: masters 0 to 2 with a widest caption of 70, and
  // master 3 alone with 30.
  const int widths[] = {40, 70, 55, 30};
  const int kinds[] = {kOVDependentLeftNewColumn, kOVDependentLeftInColumn, kOVDependentLeftInColumn,
                       kOVDependentLeftNewColumn};
  for (int i = 0; i < 4; ++i) {
    masters[i] = Child(100, 23);
    captions[i] = Child(widths[i], 15);
  }
  // Linked in another order than the children's: columns follow the child order.
  for (int i = 3; i >= 0; --i) form.AddDependent(OVWndRef(masters[i]), OVWndRef(captions[i]), kinds[i]);
  EXPECT_TRUE(form.ResolveChildDependencies());
  // The column counts 8 + its width for each master.
  EXPECT_EQ(form.MeasureWidth(OVWndRef(masters[0])), 100 + 8 + 70);
  // Master 2's own caption is 55 wide, yet it counts the column's 70, so that the masters of one
  // column start at the same x.
  EXPECT_EQ(form.MeasureWidth(OVWndRef(masters[2])), 100 + 8 + 70);
  // The new column begins at 30 and takes nothing over from the 70 of the column before it.
  EXPECT_EQ(form.MeasureWidth(OVWndRef(masters[3])), 100 + 8 + 30);
  // A 15 px caption beside a 23 px master leaves the height at the master's 23.
  EXPECT_EQ(form.MeasureHeight(OVWndRef(masters[3]), 200), 23);

  // A 40 px caption in a 70 px column: the master starts at 70 + 8.
  OVRect layout = Layout(RECT{0, 0, 400, 300});
  form.PlaceChildTop(OVWndRef(masters[0]), &layout, -1, 0);
  // The caption keeps its own 40 px and is centred on the master's height: (23 - 15) / 2 = 4, so
  // it runs from 4 to 19.
  EXPECT_EQ(Text(captions[0]->rect), "0,4,40,19");
  EXPECT_EQ(Text(masters[0]->rect), "78,0,400,23");
}

TEST_F(OVCompositeWndMeasure, CaptionsThatCannotTellGetColumnWidthZero) {
  TestWnd* master = Child(100, 23);
  TestWnd* caption = Child(-1, 15);  // no text, no class: -1 wide
  form.AddDependent(OVWndRef(master), OVWndRef(caption), kOVDependentLeftNewColumn);
  // The -1 is raised to 0 before it enters the column. Added as it is, it would give 107 in place
  // of 108.
  EXPECT_EQ(form.MeasureWidth(OVWndRef(master)), 100 + 8 + 0);
  EXPECT_EQ(form.GetDependentWidth(OVWndRef(master), 0), 0);
}

TEST_F(OVCompositeWndMeasure, LeftCaptionsCentreBesideSingleLineBoxesOnly) {
  struct Case {
    // The limit is inclusive. At 35 the 15 px caption is centred, (35 - 15) / 2 = 10, giving 10 to
    // 25; at 36 it starts at the top and takes the full height of the master.
    int boxHeight;
    RECT caption;
  } cases[] = {{35, {0, 10, 40, 25}}, {36, {0, 0, 40, 36}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boxHeight);
    // Both rounds add to the same form, so the first pair is still among the children in the
    // second round. That changes nothing, because these captions share no column width.
    TestWnd* master = Child(100, c.boxHeight);
    TestWnd* caption = Child(40, 15);
    form.AddDependent(OVWndRef(master), OVWndRef(caption), kOVDependentLeft);
    OVRect layout = Layout(RECT{0, 0, 400, 300});
    form.PlaceChildTop(OVWndRef(master), &layout, -1, 0);
    EXPECT_EQ(Text(caption->rect), Text(c.caption));
    // A kind-3 caption is outside every column: the master loses exactly 40 + 8.
    EXPECT_EQ(master->rect.left, 48);
    EXPECT_EQ(form.MeasureWidth(OVWndRef(master)), 148);
  }
  EXPECT_EQ(OVCompositeWnd::GetCentringLimit(), 35);
}

TEST_F(OVCompositeWndMeasure, SideDependentsNarrowTheWidthOfLaterCaptionsAbove) {
  // The order of the AddDependent calls further down is what this test is about: the two captions
  // have the same kind and differ only in being linked before or after the right-hand dependent.
  TestWnd* master = Child(-1, 23);
  TestWnd* before = Child(-1, -1);
  TestWnd* right = Child(60, 23);
  TestWnd* after = Child(-1, -1);
  std::vector<int> offeredBefore;
  std::vector<int> offeredAfter;
  // The callbacks note the width they are offered. They answer a fixed height and no width, so the
  // offered width cannot influence the sums.
  before->preferredSize = [&](const OVSizeQuery& query) {
    offeredBefore.push_back(query.width);
    return SIZE{-1, 10};
  };
  after->preferredSize = [&](const OVSizeQuery& query) {
    offeredAfter.push_back(query.width);
    return SIZE{-1, 12};
  };
  form.AddDependent(OVWndRef(master), OVWndRef(before), kOVDependentAbove);
  form.AddDependent(OVWndRef(master), OVWndRef(right), kOVDependentRight);
  form.AddDependent(OVWndRef(master), OVWndRef(after), kOVDependentAbove);
  EXPECT_EQ(form.MeasureHeight(OVWndRef(master), 300), 10 + 3 + 12 + 3 + 23);
  // Exactly one query each shows that a height measurement asks a caption once. These checks stand
  // before the placing, which may ask again.
  ASSERT_EQ(offeredBefore.size(), 1u);
  ASSERT_EQ(offeredAfter.size(), 1u);
  EXPECT_EQ(offeredBefore[0], 300);
  // 300 - 60 - 8 = 232: by the time the second caption is reached, the right dependent and its gap
  // have been taken off.
  EXPECT_EQ(offeredAfter[0], 300 - 60 - 8);

  // Placed: the right dependent at its width 8 px away, the captions above across the
  // width that is left when each is reached.
  OVRect layout = Layout(RECT{0, 0, 300, 300});
  form.PlaceChildTop(OVWndRef(master), &layout, -1, 0);
  EXPECT_EQ(Text(before->rect), "0,0,300,10");
  // Its left edge is 300 - 60 = 240. Its top is 13 because the first caption had already used 10 +
  // 3 px, and it reaches down to the full 51, next to both the second caption and the master.
  EXPECT_EQ(Text(right->rect), "240,13,300,51");
  EXPECT_EQ(Text(after->rect), "0,13,232,25");
  EXPECT_EQ(Text(master->rect), "0,28,232,51");
}

TEST_F(OVCompositeWndMeasure, HideBeforeLayoutHidesOnlyInARealLayout) {
  TestWnd* placed = Child(50, 20);
  TestWnd* left = Child(50, 20);
  form.SetHideChildrenBeforeLayout(true);
  // The layout function places one child and never mentions the other, so after a layout the
  // second child shows whether the hiding took place.
  form.layoutFunction = [&](TestWnd& self, OVRect* layout) { self.PlaceChildTop(OVWndRef(placed), layout, -1, 0); };
  SIZE measured{};
  // Measuring runs the layout function without moving anything. Hiding here would make children
  // vanish whenever a parent merely asks for a height.
  form.MeasureLayoutHeight(&measured, nullptr, -1);
  EXPECT_TRUE(left->visible);
  // A real layout hides the children first; the one that is placed is visible again afterwards and
  // the other stays hidden.
  form.Relayout(true);
  EXPECT_FALSE(left->visible);
  EXPECT_TRUE(placed->visible);
}

TEST_F(OVCompositeWndMeasure, EnableWithDependentsReachesTheDeepestFirst) {
  std::vector<std::wstring> log;
  TestWnd* master = Child(100, 23, L"master");
  TestWnd* caption = Child(40, 15, L"caption");
  TestWnd* note = Child(20, 15, L"note");
  for (TestWnd* window : {master, caption, note}) window->enableLog = &log;
  form.AddDependent(OVWndRef(master), OVWndRef(caption), kOVDependentLeftNewColumn);
  // The note hangs on the caption and not on the master, so reaching it requires following the
  // links through two levels.
  form.AddDependent(OVWndRef(caption), OVWndRef(note), kOVDependentLeft);
  form.EnableWithDependents(OVWndRef(master), false);
  // Each entry is the window's name with "-" for disabling. The order shows that a window is
  // changed after its dependents.
  EXPECT_EQ(log, (std::vector<std::wstring>{L"note-", L"caption-", L"master-"}));
  form.EnableWithDependents(OVWndRef(), true);
  // An empty reference is accepted and reaches no window: the log still has the three earlier
  // entries.
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(OVCompositeWndMeasure, DependentsByIndexAndMastersOutsideTheList) {
  TestWnd* master = Child(100, 23);
  TestWnd* caption = Child(40, 15);
  form.AddDependent(OVWndRef(master), OVWndRef(caption), kOVDependentLeftNewColumn);
  EXPECT_EQ(form.GetDependent(OVWndRef(master), 0).Get(), caption);
  // Indexes past the end and below zero answer an empty reference, so a caller can count up from 0
  // until one is not set.
  EXPECT_FALSE(form.GetDependent(OVWndRef(master), 1).IsSet());
  EXPECT_FALSE(form.GetDependent(OVWndRef(master), -1).IsSet());
  // The link is looked up from the master's side; the caption has no dependents of its own.
  EXPECT_FALSE(form.GetDependent(OVWndRef(caption), 0).IsSet());

  // A master that is no child is never resolved: its column dependent counts 8 - 1.
  TestWnd outside;
  outside.preferredWidth = 100;
  TestWnd outsideCaption;
  outsideCaption.preferredWidth = 40;
  form.AddDependent(OVWndRef(&outside), OVWndRef(&outsideCaption), kOVDependentLeftInColumn);
  // 100 + 8 - 1 = 107. The caption's own 40 px play no part, and an unresolved column (-1) differs
  // from a resolved one without a usable width, which counts 0 and would give 108.
  EXPECT_EQ(form.MeasureWidth(OVWndRef(&outside)), 100 + 7);
}

TEST_F(OVCompositeWndMeasure, IntersectionAndSmallHelpers) {
  RECT target{1, 1, 1, 1};
  RECT source{2, 3, 4, 5};
  // The function answers its target, which lets the calls be chained. A null source clears the
  // target, and a null target answers null without reading the source.
  EXPECT_EQ(OVCompositeWnd::CopyRectOrClear(&target, &source)->right, 4);
  EXPECT_EQ(OVCompositeWnd::CopyRectOrClear(&target, nullptr)->right, 0);
  EXPECT_EQ(OVCompositeWnd::CopyRectOrClear(nullptr, &source), nullptr);
  EXPECT_EQ(OVCompositeWnd::AsCoreWnd(&form), &form);
  EXPECT_EQ(OVCompositeWnd::AsCoreWnd(nullptr), nullptr);

  // The kind casts answer by the kind test, never by the object's layout.
  ovuitest::TestControl control;
  OVControlsWnd controls;
  // Each window is run through both casts, which must answer either the very same pointer or null.
  // The first two rows show that neither kind passes for the other, although the names are alike.
  const struct {
    const char* name;
    OVWnd* window;
    bool control;
    bool controls;
  } kCases[] = {
      {"windowless control", &control, true, false},
      {"controls window", &controls, false, true},
      {"plain composite", &form, false, false},
      {"none", nullptr, false, false},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(OVCompositeWnd::AsControlWnd(test.window), test.control ? test.window : nullptr);
    EXPECT_EQ(OVCompositeWnd::AsControlsWnd(test.window), test.controls ? test.window : nullptr);
  }
}

TEST_F(OVCompositeWndMeasure, HideAllChildrenHidesWhateverTheFlags) {
  TestWnd* first = Child(10, 10);
  TestWnd* second = Child(10, 10);
  // The flag is off and no layout runs, so the hiding that follows can only come from the call
  // itself.
  EXPECT_FALSE(form.GetHideChildrenBeforeLayout());
  form.HideAllChildren();
  EXPECT_FALSE(first->visible);
  EXPECT_FALSE(second->visible);
}

}  // namespace
