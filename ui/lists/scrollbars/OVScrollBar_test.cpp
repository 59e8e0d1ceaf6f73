// OVScrollBar and OVScrollBarPair: the range record's rules, thumb geometry, positions
// clamped and announced once, wheel and arrow steps with their repeat timers, the pair's
// layout; then a real window under the virtual display driven by posted mouse messages
// (arrow, track paging, arrow repeat, thumb dragging, SHIFT-click), kept as a screenshot.

#include "ui/lists/scrollbars/OVScrollBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "system/modules/OVBridges.h"
#include "testing/OVScreenshot.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/skin/OVSkin.h"
#include "ui/framework/skinned/OVDrawWnd.h"
#include "ui/framework/windows/OVWindowTestSupport.h"
#include "ui/lists/scrollbars/OVScrollBarPair.h"

namespace {

// A windowless parent that records the position events of the bars bound to it.
class PositionOwner : public ovuitest::TestWnd {
 public:
  // The vector keeps announcements in order: its size tells how many there were and its back is
  // the latest position.
  void OnPosition(OVWndEvent* event) { positions.push_back(event->value); }
  std::vector<int> positions;
};

// The maximum goes in as it is and is inclusive, unlike the range MakeRecord takes. Record(0, 999,
// 100, 0) therefore describes positions 0 to 900, since 999 - 100 + 1 is 900.
SCROLLINFO Record(int minimum, int maximum, int page, int position) {
  SCROLLINFO record{};
  record.cbSize = sizeof(record);
  record.fMask = SIF_ALL;
  record.nMin = minimum;
  record.nMax = maximum;
  record.nPage = static_cast<UINT>(page);
  record.nPos = position;
  return record;
}

// A vertical bar of the given length inside a recording owner, targets set, the owner's
// client rectangle given, no skin (the drawn fallbacks).
struct BarFixture {
  // The command is bound last, so nothing announced while the bar is being set up reaches the
  // owner, and a test starts with an empty positions vector.
  explicit BarFixture(int length, bool horizontal = false) : bar(nullptr) {
    owner.Create(nullptr);
    bar.SetTargets(OVWndRef(&owner), OVWndRef(&owner), horizontal);
    bar.Create(OVWndRef(&owner));
    owner.AddChild(OVWndRef(&bar), false);
    int thickness = bar.GetButtonSize();
    bar.SetWindowPos(horizontal ? RECT{0, 0, length, thickness} : RECT{0, 0, thickness, length}, 0, OVWndRef());
    RECT client{0, 0, horizontal ? length : 400, horizontal ? 400 : length};
    bar.IsNeeded(&client, false);
    bar.BindCommand(&owner, OVScrollBar::kPositionEvent, &PositionOwner::OnPosition);
  }
  // The bar is a member of the fixture, not a heap object the owner could delete. This body runs
  // before the members are destroyed, so the owner lets go of the bar while both still exist.
  ~BarFixture() { owner.RemoveChildRef(OVWndRef(&bar)); }

  PositionOwner owner;
  OVScrollBar bar;
};

TEST(OVScrollBar, SetScrollInfo_TableOfRecords) {
  struct Case {
    const char* name;
    int minimum, maximum, page, position;
    bool zeroed;
    int storedPage;
    bool scrollable;
  };
  // The last position, maximum - page + 1, explains the zeroed rows. For 0 to 99 with a page of
  // 100 it is 0, which leaves nowhere to go; for 10 to 40 with a page of 50 it is -9, below the
  // minimum.
  const Case cases[] = {
      {"ordinary", 0, 999, 100, 5, false, 100, true},
      {"page as large as the range cannot scroll", 0, 99, 100, 0, true, 0, false},
      {"page 0 with maximum 100 stays 0 and zeroes", 0, 100, 0, 0, true, 0, false},
      {"page 0 with maximum 50 becomes 1", 0, 50, 0, 0, false, 1, true},
      {"range smaller than the page zeroes", 10, 40, 50, 0, true, 0, false},
      {"negative page zeroes", 0, 50, -3, 0, true, 0, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    BarFixture fixture(300);
    SCROLLINFO record = Record(test.minimum, test.maximum, test.page, test.position);
    // A zeroed record is what a new bar holds already.
    EXPECT_EQ(fixture.bar.SetScrollInfo(&record), !test.zeroed);
    const SCROLLINFO& stored = fixture.bar.GetScrollInfo();
    if (test.zeroed) {
      EXPECT_EQ(stored.cbSize, 0u);
      EXPECT_EQ(stored.nMax, 0);
      EXPECT_EQ(stored.nPos, 0);
    }
    EXPECT_EQ(static_cast<int>(stored.nPage), test.storedPage);
    // With true the bar answers from its record alone. With false the mode has its say as well,
    // which is why the checks after SetMode pass false.
    EXPECT_EQ(fixture.bar.IsNeeded(nullptr, true), test.scrollable);
    // Automatic mode follows; the other modes override.
    EXPECT_EQ(fixture.bar.IsNeeded(nullptr, false), test.scrollable);
    fixture.bar.SetMode(OVScrollBar::kAlwaysShown);
    EXPECT_TRUE(fixture.bar.IsNeeded(nullptr, false));
    fixture.bar.SetMode(OVScrollBar::kNeverShown);
    EXPECT_FALSE(fixture.bar.IsNeeded(nullptr, false));
    // The same record again changes nothing.
    EXPECT_FALSE(fixture.bar.SetScrollInfo(&record));
  }
}

TEST(OVScrollBar, Update_HidesABarThatCannotScrollInAutomaticMode) {
  BarFixture fixture(300);
  // A page of 100 covers all of 0 to 99, so the last position is 0 and automatic mode hides the
  // bar. The later record, 0 to 999, has positions up to 900 and brings it back.
  SCROLLINFO cannot = Record(0, 99, 100, 0);
  fixture.bar.Update(&cannot, true);
  EXPECT_FALSE(fixture.bar.IsVisible(false));
  SCROLLINFO can = Record(0, 999, 100, 0);
  fixture.bar.Update(&can, true);
  EXPECT_TRUE(fixture.bar.IsVisible(false));
  // The record still allows scrolling here; the false argument alone hides the bar.
  fixture.bar.Update(&can, false);
  EXPECT_FALSE(fixture.bar.IsVisible(false));
  // Too short for its two buttons: not scrollable whatever the record.
  RECT tiny{0, 0, 400, 2 * fixture.bar.GetButtonSize()};
  // Two buttons fill the whole height, so the track between them has length 0 and there is no room
  // for a thumb.
  EXPECT_FALSE(fixture.bar.IsNeeded(&tiny, true));
}

TEST(OVScrollBar, Thumb_NeverShorterThan16AndProportionalOtherwise) {
  BarFixture fixture(300);
  const int button = fixture.bar.GetButtonSize();
  // The track is what remains between the two arrow buttons; the thumb's length and travel are
  // measured against it, not against the whole bar.
  const int track = 300 - 2 * button;
  // Half the track, rounded as the thumb's length is.
  const int half = (track + 1) / 2;
  struct Case {
    const char* name;
    int maximum, page, position;
    int length;  // expected thumb length
    int start;   // expected start, from the bar's top
  };
  // A page of 100 in 0 to 199 is half of 200 positions, so the thumb takes half the track. With
  // buttons of 17, the track is 266 and the thumb 133; position 50 of 100 puts its start at 17 +
  // 133 * 50 / 100 = 83, and position 100 at 150. A page of 1 in 10000 would be less than a pixel,
  // so the minimum of 16 applies.
  const Case cases[] = {
      {"page of 1 in a long range", 9999, 1, 0, 16, button},
      {"half the range", 199, 100, 0, half, button},
      {"half the range at the end", 199, 100, 100, half, button + track - half},
      {"half the range in the middle", 199, 100, 50, half, button + (track - half) * 50 / 100},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    SCROLLINFO record = Record(0, test.maximum, test.page, test.position);
    fixture.bar.SetScrollInfo(&record);
    RECT thumb = fixture.bar.GetThumbRect();
    EXPECT_EQ(thumb.bottom - thumb.top, test.length);
    EXPECT_EQ(thumb.top, test.start);
    EXPECT_EQ(thumb.left, 0);
  }
}

TEST(OVScrollBar, SetPosition_ClampsAndAnnouncesOnlyChanges) {
  BarFixture fixture(300);
  SCROLLINFO record = Record(0, 199, 100, 0);
  fixture.bar.SetScrollInfo(&record);
  struct Case {
    int requested;
    bool changed;
    int position;
  };
  // The last position is maximum - page + 1.
  const Case cases[] = {{50, true, 50}, {50, false, 50}, {500, true, 100}, {101, false, 100}, {-7, true, 0}};
  // The rows share one bar and build on each other, so their order matters. The second 50 is no
  // change because the first row left the bar there, and 101 is none because it clamps to the 100
  // reached by the row before.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.requested);
    size_t before = fixture.owner.positions.size();
    EXPECT_EQ(fixture.bar.SetPosition(test.requested, false), test.changed);
    EXPECT_EQ(fixture.bar.GetPosition(), test.position);
    EXPECT_EQ(fixture.owner.positions.size(), before + (test.changed ? 1 : 0));
    if (test.changed) {
      EXPECT_EQ(fixture.owner.positions.back(), test.position);
    }
  }
  fixture.bar.NotifyPosition(false);
  EXPECT_EQ(fixture.owner.positions.back(), 0);
  // A bar without a range stays at its minimum.
  SCROLLINFO none{};
  fixture.bar.SetScrollInfo(&none);
  // With an emptied record 5 clamps to 0, where the bar already stands, so the call reports no
  // change.
  EXPECT_FALSE(fixture.bar.SetPosition(5, false));
  EXPECT_EQ(fixture.bar.GetPosition(), 0);
}

TEST(OVScrollBar, Wheel_MovesThreeLinesPerNotchOrAPage) {
  UINT lines = 0;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  // The expected distances below assume three lines per notch. On a machine set differently they
  // would be wrong, so the test is skipped, not failed.
  if (lines != 3) GTEST_SKIP() << "the system's wheel setting is not the default";
  BarFixture fixture(300);
  SCROLLINFO record = Record(0, 999, 100, 500);
  fixture.bar.SetScrollInfo(&record);
  fixture.bar.SetLineSize(4);
  struct Case {
    const char* name;
    int delta;
    bool pageSteps;
    int moved;
  };
  // A notch is a delta of 120 and moves 3 lines of 4, so 12. Half a notch is 60 * 12 / 120 = 6.
  // Turning up has a positive delta and lowers the position. With page steps the line size no
  // longer counts and one notch moves the page of 100.
  const Case cases[] = {
      {"one notch up", 120, false, -12},
      {"one notch down", -120, false, 12},
      {"two notches at once", 240, false, -24},
      {"half a notch", 60, false, -6},
      {"page steps", -120, true, 100},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Each row starts again from 500, far enough from both ends (0 and 900) that clamping cannot
    // shorten a move.
    fixture.bar.SetPosition(500, false);
    fixture.bar.SetPageSteps(test.pageSteps);
    EXPECT_TRUE(fixture.bar.ScrollByWheel(test.delta));
    EXPECT_EQ(fixture.bar.GetPosition() - 500, test.moved);
  }
}

TEST(OVScrollBar, DisabledOrMissingFocusOwner_MakesEveryActionANoOp) {
  BarFixture fixture(300);
  SCROLLINFO record = Record(0, 999, 100, 500);
  fixture.bar.SetScrollInfo(&record);
  // The fixture's owner is both of the bar's targets, so disabling it is enough to block the
  // wheel.
  fixture.owner.enabled = false;
  fixture.bar.ScrollByWheel(120);
  EXPECT_EQ(fixture.bar.GetPosition(), 500);
  fixture.owner.enabled = true;
  // The owner is enabled again first, so the missing targets are the one thing left that can stop
  // the wheel.
  fixture.bar.SetTargets(OVWndRef(), OVWndRef(), false);
  fixture.bar.ScrollByWheel(120);
  EXPECT_EQ(fixture.bar.GetPosition(), 500);
}

TEST(OVScrollBar, Arrows_MoveAtOnceThenRepeatAfter350AndEvery25Milliseconds) {
  BarFixture fixture(300);
  SCROLLINFO record = Record(0, 999, 100, 500);
  fixture.bar.SetScrollInfo(&record);
  fixture.bar.SetLineSize(2);
  const int button = fixture.bar.GetButtonSize();
  // The point is the middle of the back arrow. One step is three lines of 2, so the press itself
  // takes 500 to 494 before any timer has run.
  fixture.bar.OnLButtonDown(button / 2, button / 2);
  EXPECT_EQ(fixture.bar.GetPosition(), 494);
  ASSERT_EQ(fixture.owner.timers.size(), 1u);
  EXPECT_EQ(fixture.owner.timers.begin()->second, 350u);
  EXPECT_TRUE(fixture.owner.captured);
  // The timer is fired by hand, so the test does not wait. The first firing moves another 6 and
  // swaps the 350 millisecond delay for the 25 millisecond repeat; there is still a single timer
  // afterwards.
  fixture.bar.OnTimer(OVScrollBar::kArrowTimer);
  EXPECT_EQ(fixture.bar.GetPosition(), 488);
  ASSERT_EQ(fixture.owner.timers.size(), 1u);
  EXPECT_EQ(fixture.owner.timers.begin()->second, 25u);
  fixture.bar.OnTimer(OVScrollBar::kArrowTimer);
  EXPECT_EQ(fixture.bar.GetPosition(), 482);
  // The release has to undo both things the press set up: the timer and the mouse capture.
  fixture.bar.OnLButtonUp(button / 2, button / 2);
  EXPECT_TRUE(fixture.owner.timers.empty());
  EXPECT_FALSE(fixture.owner.captured);
  // The forward arrow adds.
  fixture.bar.OnLButtonDown(button / 2, 300 - button / 2);
  fixture.bar.OnLButtonUp(button / 2, 300 - button / 2);
  // The press and two timer firings left the bar at 482, and one forward step of 6 makes 488.
  EXPECT_EQ(fixture.bar.GetPosition(), 488);
}

// A modal run or another window taking the mouse while an arrow or the track is held
// (the host's capture child is told): the press ends, the repeats stop and the list
// stays where it was.
TEST(OVScrollBar, CaptureLostDuringAPress_StopsTheRepeats) {
  BarFixture fixture(300);
  const int button = fixture.bar.GetButtonSize();
  const struct {
    const char* name;
    int y;
  } kCases[] = {
      {"back arrow", button / 2},
      {"track", 250},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    SCROLLINFO record = Record(0, 999, 100, 500);
    fixture.bar.SetScrollInfo(&record);
    // Both rows use the same bar and owner, so the count is compared with its value just before
    // the press, not with zero.
    const size_t timers = fixture.owner.timers.size();
    fixture.bar.OnLButtonDown(button / 2, test.y);
    ASSERT_EQ(fixture.owner.timers.size(), timers + 1) << "the repeat timer";
    // Read after the press, which has already moved the bar once. From here on the position must
    // stay the same.
    const int position = fixture.bar.GetPosition();
    fixture.bar.OnCaptureChanged(OVWndRef());
    EXPECT_EQ(fixture.owner.timers.size(), timers);
    fixture.bar.OnMouseMove(button / 2, 150);  // the pointer moving on, its button up
    EXPECT_EQ(fixture.bar.GetPosition(), position);
  }
}

TEST(OVScrollBar, Track_PagesTowardsThePointerButNotPastIt) {
  BarFixture fixture(300);
  SCROLLINFO record = Record(0, 999, 100, 0);
  fixture.bar.SetScrollInfo(&record);
  // This point lies 10 pixels above the forward arrow, well below a thumb at the start of the
  // track. The target is more than a page away, so the bar moves by the full 100.
  fixture.bar.OnLButtonDown(2, 290 - fixture.bar.GetButtonSize());
  EXPECT_EQ(fixture.bar.GetPosition(), 100);
  // A held track waits 500 milliseconds before it repeats, longer than the 350 of an arrow.
  EXPECT_EQ(fixture.owner.timers.begin()->second, 500u);
  fixture.bar.OnLButtonUp(2, 250);
  // Just below the thumb: the target is nearer than a page.
  RECT thumb = fixture.bar.GetThumbRect();
  // Two pixels past the thumb's end stand for less than a page, so the move stops early, somewhere
  // between 100 and 200.
  fixture.bar.OnLButtonDown(2, thumb.bottom + 2);
  fixture.bar.OnLButtonUp(2, thumb.bottom + 2);
  EXPECT_GT(fixture.bar.GetPosition(), 100);
  EXPECT_LT(fixture.bar.GetPosition(), 200);
  // Above the thumb pages back.
  int before = fixture.bar.GetPosition();
  // One pixel below the back arrow is near the start of the track, so the pointer is far enough
  // off for a whole page back.
  fixture.bar.OnLButtonDown(2, fixture.bar.GetButtonSize() + 1);
  fixture.bar.OnLButtonUp(2, fixture.bar.GetButtonSize() + 1);
  EXPECT_EQ(fixture.bar.GetPosition(), std::max(0, before - 100));
}

TEST(OVScrollBar, HitTest_ShiftOnTheTrackGrabsTheThumbAtItsMiddle) {
  BarFixture fixture(300);
  SCROLLINFO record = Record(0, 999, 100, 0);
  fixture.bar.SetScrollInfo(&record);
  RECT thumb = fixture.bar.GetThumbRect();
  const int thumbLength = thumb.bottom - thumb.top;
  // Starts at a value no hit returns here, so a call that failed to fill it in would show.
  int grab = -1;
  // The grab offset is counted from the thumb's start: a hit 3 pixels into it gives 3. On the
  // track there is no such distance, and half the thumb's length is given instead.
  EXPECT_EQ(fixture.bar.HitTestPart(2, thumb.top + 3, &grab), OVScrollBar::kThumb);
  EXPECT_EQ(grab, 3);
  EXPECT_EQ(fixture.bar.HitTestPart(2, 200, &grab), OVScrollBar::kTrack);
  EXPECT_EQ(grab, thumbLength / 2);
  EXPECT_EQ(fixture.bar.HitTestPart(2, 0, &grab), OVScrollBar::kBackArrow);
  EXPECT_EQ(fixture.bar.HitTestPart(2, 299, &grab), OVScrollBar::kForwardArrow);
  BYTE keys[256];
  ASSERT_TRUE(GetKeyboardState(keys));
  BYTE saved = keys[VK_SHIFT];
  // The high bit marks a key as held in this thread's key table. The saved value must go back at
  // the end, or SHIFT would stay down for later tests in the same thread.
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  EXPECT_EQ(fixture.bar.HitTestPart(2, 200, &grab), OVScrollBar::kThumb);
  EXPECT_EQ(grab, thumbLength / 2);
  keys[VK_SHIFT] = saved;
  SetKeyboardState(keys);
}

TEST(OVScrollBar, ComputeScrollThumbOffset_TableOfCases) {
  struct Case {
    const char* name;
    int top, bottom, current, extent, start, size;
    bool centre, allowNegative;
    double fraction;
    int expected;
  };
  // The raised rows agree with start + size - bottom as the lower bound: 0 + 100 - 20 is 80, and
  // 300 + 100 - 20 is 380. The upper bound of 400 is the extent less the size, 500 - 100. With a
  // bottom of 120 the lower bound is -20, which becomes 0 unless negative results are allowed. The
  // centred row matches (500 - 20) * 0.5 = 240.
  const Case cases[] = {
      {"raised to show the band's end", 0, 20, 50, 500, 0, 100, false, false, 0.5, 80},
      {"lowered to the extent's end", 0, 20, 450, 500, 0, 100, false, false, 0.5, 400},
      {"raised to low from a later start", 0, 20, 10, 500, 300, 100, false, false, 0.5, 380},
      {"never negative", 0, 120, -50, 500, 0, 100, false, false, 0.5, 0},
      {"negative allowed", 0, 120, -50, 500, 0, 100, false, true, 0.5, -20},
      {"centred", 0, 20, 0, 500, 0, 100, true, false, 0.5, 240},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(ComputeScrollThumbOffset(test.top, test.bottom, test.current, test.extent, test.start, test.size,
                                       test.centre, test.allowNegative, test.fraction),
              test.expected);
  }
}

TEST(OVScrollBarPair, Layout_BandsAtTheEdgesAndNoBarAcrossNarrowWindows) {
  struct Case {
    const char* name;
    RECT client;
    bool vertical, horizontal, corner;
  };
  // The rows sit on both sides of the 40 pixel limit, which itself still gets a bar. The corner is
  // expected just where both bars are.
  const Case cases[] = {
      {"both", {0, 0, 200, 150}, true, true, true},
      {"39 wide: no vertical bar", {0, 0, 39, 150}, false, true, false},
      {"40 wide: a vertical bar", {0, 0, 40, 150}, true, true, true},
      {"39 high: no horizontal bar", {0, 0, 200, 39}, true, false, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    PositionOwner owner;
    owner.Create(nullptr);
    OVScrollBarPair pair(nullptr);
    ASSERT_TRUE(pair.Create(&owner));
    EXPECT_FALSE(pair.Create(&owner));
    // No Update has run, so the bars have no range. They are shown all the same, because Layout
    // goes by mode and window size.
    pair.Layout(test.client);
    OVScrollBar* vertical = pair.GetVerticalBar();
    OVScrollBar* horizontal = pair.GetHorizontalBar();
    const int thickness = vertical->GetButtonSize();
    EXPECT_EQ(vertical->IsVisible(false), test.vertical);
    EXPECT_EQ(horizontal->IsVisible(false), test.horizontal);
    EXPECT_EQ(pair.GetCorner()->IsVisible(false), test.corner);
    // The vertical bar stops above the horizontal one, so its bottom depends on whether that one
    // is there. In the 39 high window it reaches the bottom edge.
    if (test.vertical) {
      RECT rect = vertical->GetRectInParent();
      EXPECT_EQ(rect.left, test.client.right - thickness);
      EXPECT_EQ(rect.bottom, test.client.bottom - (test.horizontal ? thickness : 0));
    }
    if (test.horizontal) {
      RECT rect = horizontal->GetRectInParent();
      EXPECT_EQ(rect.top, test.client.bottom - thickness);
      EXPECT_EQ(rect.right, test.client.right - (test.vertical ? thickness : 0));
    }
  }
}

TEST(OVScrollBarPair, Update_RecordsEndAtTheRangeAndNeverShownModeGivesNoBand) {
  PositionOwner owner;
  owner.Create(nullptr);
  OVScrollBarPair pair(nullptr);
  // Create is not called first; Update does it. The vertical range of 300 with a page of 100
  // becomes a maximum of 399. The horizontal range of 0 becomes a record that cannot scroll, which
  // the bar stores zeroed, its size field included.
  pair.Update(&owner, OVScrollBar::kAutomatic, 0, 0, 200, 1, OVScrollBar::kAutomatic, 300, 20, 100, 5, false);
  OVScrollBar* vertical = pair.GetVerticalBar();
  ASSERT_NE(vertical, nullptr);
  const SCROLLINFO& record = vertical->GetScrollInfo();
  EXPECT_EQ(record.cbSize, 28u);
  // 23 is SIF_ALL: range 1, page 2, position 4 and track position 16.
  EXPECT_EQ(record.fMask, 23u);
  EXPECT_EQ(record.nPos, 20);
  EXPECT_EQ(static_cast<int>(record.nPage), 100);
  // Positions run from 0 to the range, not one past it.
  vertical->SetPosition(100000, false);
  // A request far beyond the end lands on 399 - 100 + 1 = 300, the range that was passed in.
  EXPECT_EQ(vertical->GetPosition(), 300);
  // No horizontal range: an empty record.
  EXPECT_EQ(pair.GetHorizontalBar()->GetScrollInfo().cbSize, 0u);
  pair.Update(&owner, OVScrollBar::kNeverShown, 0, 0, 200, 1, OVScrollBar::kNeverShown, 300, 20, 100, 5, false);
  // Layout reads the mode stored in each bar, so it has to follow the Update that set it. Both
  // bars get empty rectangles and are hidden, although the vertical one could scroll.
  pair.Layout(RECT{0, 0, 200, 200});
  EXPECT_FALSE(vertical->IsVisible(false));
}

// ---- Under the virtual display ----

constexpr COLORREF kPaper = RGB(0xFF, 0xFF, 0xFF);

// A drawn top-level window holding a pair of bars; it records their position events.
class ScrollHost : public OVDrawWnd {
 public:
  bool CreatePopup(const RECT& rect) {
    if (!Create(WS_EX_TOPMOST | WS_EX_NOACTIVATE, ovuitest::TestClassName(L"ScrollHost").c_str(), L"", WS_POPUP,
                rect, OVWndRef(), 0, nullptr, true, true)) {
      return false;
    }
    Show(SW_SHOWNOACTIVATE);
    return true;
  }
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override {
    // The background goes first, since it covers the whole rectangle and would wipe out bars
    // painted before it.
    canvas->FillRect(rect, kPaper);
    PaintChildren(canvas, rect, OVPoint{cursorX, cursorY});
    return true;
  }
  void OnVertical(OVWndEvent* event) { vertical.push_back(event->value); }
  void OnHorizontal(OVWndEvent* event) { horizontal.push_back(event->value); }
  // The test programs of a run share the display, and another program's window may take
  // the mouse from a pressed bar at any time: such losses are counted.
  LRESULT OnCaptureChanged(const OVWndRef& getsCapture) override {
    // Checked before the base class handles the message, while a pressed bar is still the capture
    // child. Afterwards there may be none left to count.
    if (GetCaptureChild() != nullptr) ++captureLosses;
    return OVDrawWnd::OnCaptureChanged(getsCapture);
  }

  std::vector<int> vertical;
  std::vector<int> horizontal;
  int captureLosses = 0;
};

class OVScrollBarWindow : public ovuitest::ModulesTest {
 protected:
  static constexpr int kWidth = 240;
  static constexpr int kHeight = 180;

  // The order matters: the base class and the skin service come first, then the window, since the
  // bars are created as its children. Update precedes Layout so that the modes are in place, and
  // the commands are bound last so that setup announces nothing to the host.
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    skin_ = ovui::EnsureSkinService();
    pair_ = std::make_unique<OVScrollBarPair>(skin_);
    ASSERT_TRUE(host_.CreatePopup(RECT{60, 60, 60 + kWidth, 60 + kHeight}));
    ASSERT_TRUE(pair_->Create(&host_));
    // Horizontally 50 positions with lines of 1, vertically 1000 with a page of 100 and lines of
    // 10. The expected positions in the tests below follow from these numbers.
    pair_->Update(&host_, OVScrollBar::kAutomatic, 50, 0, 200, 1, OVScrollBar::kAutomatic, 1000, 0, 100, 10, false);
    pair_->Layout(host_.GetClientRect());
    vertical_ = pair_->GetVerticalBar();
    vertical_->BindCommand(&host_, OVScrollBar::kPositionEvent, &ScrollHost::OnVertical);
    pair_->GetHorizontalBar()->BindCommand(&host_, OVScrollBar::kPositionEvent, &ScrollHost::OnHorizontal);
    ovuitest::PumpMessages();
  }
  void TearDown() override {
    // The window goes while the modules are still up, and the pump handles what its destruction
    // left in the queue before the base class tears them down.
    host_.Destroy();
    ovuitest::PumpMessages();
    ovuitest::ModulesTest::TearDown();
  }

  // A point of the vertical bar (bar coordinates) in the host's client coordinates.
  POINT OnVerticalBar(int x, int y) {
    // Mouse messages carry client coordinates of the host, while thumb and button positions are
    // relative to the bar, so the bar's own place is added.
    RECT rect = vertical_->GetRectInParent();
    return POINT{rect.left + x, rect.top + y};
  }
  void Post(UINT message, POINT point, WPARAM keys) {
    ::PostMessageW(host_.GetHwnd(), message, keys, MAKELPARAM(point.x, point.y));
  }
  void Click(POINT point) {
    // Both messages are queued before any is handled. Windows delivers timer messages after posted
    // ones, so the release arrives before a repeat can fire and a click makes a single step.
    Post(WM_LBUTTONDOWN, point, MK_LBUTTON);
    Post(WM_LBUTTONUP, point, 0);
    ovuitest::PumpMessages();
  }
  int BarLength() {
    // Shorter than the client height, because the horizontal bar takes its thickness off the
    // bottom.
    RECT rect = vertical_->GetRectInParent();
    return rect.bottom - rect.top;
  }
  // Runs a press-to-release step again (at most five times) while another program's
  // window took the mouse during it, since the bar then ends its press early.
  template <typename Step>
  void Undisturbed(Step step) {
    // A step may run several times, so it must set its own starting position and overwrite its
    // results. If the fifth attempt is disturbed too, its outcome stands and the checks after it
    // judge that.
    for (int attempt = 0; attempt < 5; ++attempt) {
      const int losses = host_.captureLosses;
      step();
      if (host_.captureLosses == losses) return;
    }
  }

  OVSkinService* skin_ = nullptr;
  ScrollHost host_;
  std::unique_ptr<OVScrollBarPair> pair_;
  OVScrollBar* vertical_ = nullptr;
};

TEST_F(OVScrollBarWindow, PostedClicks_ArrowTrackRepeatAndThumbDrag) {
  const int button = vertical_->GetButtonSize();
  ASSERT_TRUE(vertical_->IsVisible(false));
  ASSERT_TRUE(pair_->GetHorizontalBar()->IsVisible(false));

  // The down arrow: three lines of 10 pixels.
  Undisturbed([&] {
    vertical_->SetPosition(0, true);
    Click(OnVerticalBar(button / 2, BarLength() - button / 2));
  });
  EXPECT_EQ(vertical_->GetPosition(), 30);
  ASSERT_FALSE(host_.vertical.empty());
  EXPECT_EQ(host_.vertical.back(), 30);

  // The track below the thumb: a page.
  Undisturbed([&] {
    vertical_->SetPosition(30, true);
    // Three pixels above the down arrow is still track, and far below a thumb near the start, so
    // the click moves a full page from 30 to 130.
    Click(OnVerticalBar(button / 2, BarLength() - button - 3));
  });
  EXPECT_EQ(vertical_->GetPosition(), 130);

  // Holding the up arrow repeats until released.
  bool repeated = false;
  // Kept outside the step because the checks and the drag that follows need them; a repeated
  // attempt overwrites the earlier values.
  int released = 0;
  int afterwards = 0;
  Undisturbed([&] {
    vertical_->SetPosition(130, true);
    Post(WM_LBUTTONDOWN, OnVerticalBar(button / 2, button / 2), MK_LBUTTON);
    // The press alone takes 130 to 100. Reaching 70 needs at least one repeat from the timer, so
    // this condition cannot be met by the first step.
    repeated = ovuitest::PumpUntil([&] { return vertical_->GetPosition() <= 70; }, 10000);
    Post(WM_LBUTTONUP, OnVerticalBar(button / 2, button / 2), 0);
    ovuitest::PumpMessages();
    released = vertical_->GetPosition();
    // The condition is never true, so messages are pumped for the whole 120 milliseconds. That is
    // over four repeat intervals of 25, enough for a timer left running to move the bar.
    ovuitest::PumpUntil([] { return false; }, 120);
    afterwards = vertical_->GetPosition();
  });
  EXPECT_TRUE(repeated);
  EXPECT_EQ(afterwards, released);

  // Dragging the thumb past the track's end reaches the last position exactly.
  int dragged = 0;
  Undisturbed([&] {
    vertical_->SetPosition(released, true);
    RECT thumb = vertical_->GetThumbRect();
    POINT grab = OnVerticalBar(button / 2, (thumb.top + thumb.bottom) / 2);
    Post(WM_LBUTTONDOWN, grab, MK_LBUTTON);
    Post(WM_MOUSEMOVE, POINT{grab.x, grab.y + 40}, MK_LBUTTON);
    // Pumped between the two moves, so that the position halfway through the drag can be read
    // before the second move carries the thumb to the end.
    ovuitest::PumpMessages();
    dragged = vertical_->GetPosition();
    Post(WM_MOUSEMOVE, POINT{grab.x, grab.y + 1000}, MK_LBUTTON);
    Post(WM_LBUTTONUP, POINT{grab.x, grab.y + 1000}, 0);
    ovuitest::PumpMessages();
  });
  EXPECT_GT(dragged, released);
  // The second move goes far past the track, and the bar stops at the range's end: 1099 - 100 + 1
  // = 1000. The thumb then touches the down arrow.
  EXPECT_EQ(vertical_->GetPosition(), 1000);
  RECT thumb = vertical_->GetThumbRect();
  EXPECT_EQ(thumb.bottom, BarLength() - button);

  // The horizontal bar's right arrow: three lines of 1 pixel.
  RECT horizontal = pair_->GetHorizontalBar()->GetRectInParent();
  Undisturbed([&] {
    pair_->GetHorizontalBar()->SetPosition(0, true);
    // The rectangle is already in the host's coordinates, so the point needs no conversion. Half a
    // button in from its right edge is the middle of the right arrow.
    Click(POINT{horizontal.right - button / 2, (horizontal.top + horizontal.bottom) / 2});
  });
  EXPECT_EQ(pair_->GetHorizontalBar()->GetPosition(), 3);
  ASSERT_FALSE(host_.horizontal.empty());
  EXPECT_EQ(host_.horizontal.back(), 3);

  // Back to a middle position for the picture.
  vertical_->SetPosition(400, true);
  ::UpdateWindow(host_.GetHwnd());
  ovuitest::PumpMessages();
  std::wstring path = ovtest::SaveWindowScreenshot(host_.GetHwnd(), L"scroll_bars.png");
  EXPECT_FALSE(path.empty());
}

TEST_F(OVScrollBarWindow, ShiftClickOnTheTrack_CentresTheThumbOnThePointer) {
  const int button = vertical_->GetButtonSize();
  BYTE keys[256];
  ASSERT_TRUE(GetKeyboardState(keys));
  BYTE saved = keys[VK_SHIFT];
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  // Two thirds down the track leaves room on both sides for half a thumb, so the thumb can be
  // centred there without being stopped by an end.
  const int target = button + (BarLength() - 2 * button) * 2 / 3;
  // Click pumps its messages before it returns, so the press is handled while SHIFT still counts
  // as held. Restoring the key any earlier would turn this into an ordinary page step.
  Click(OnVerticalBar(button / 2, target));
  keys[VK_SHIFT] = saved;
  SetKeyboardState(keys);
  RECT thumb = vertical_->GetThumbRect();
  // One pixel of difference is allowed, since the thumb's middle and its place for a whole-number
  // position are both rounded.
  EXPECT_NEAR((thumb.top + thumb.bottom) / 2, target, 1);
}

}  // namespace
