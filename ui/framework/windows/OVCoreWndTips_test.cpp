// Hover tracking and hover tips on a windowless window, with a scripted desktop (cursor,
// clock, the tip popup's presence) and the timers fired by hand.

#include <gtest/gtest.h>

#include <functional>

#include "ui/framework/windows/OVCoreWnd.h"
#include "ui/framework/windows/OVWindowManager.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace {

using ovuitest::TestWnd;

class ScriptedDesktop : public ovui::OVTipDesktop {
 public:
  OVPoint GetCursorPos() override { return cursor; }
  DWORD GetTickCount() override { return tick; }
  bool IsMenuWindowOpen() override { return menuOpen; }
  bool IsOverMenuWindow(const OVPoint&) override { return overMenu; }
  bool IsLeftButtonDown() override { return leftDown; }

  OVPoint cursor{500, 500};
  DWORD tick = 100000;
  bool menuOpen = false;
  bool overMenu = false;
  bool leftDown = false;
};

// A 100 x 100 window at the screen's origin: tip 1 on the left half, tip 2 on the right.
class OVCoreWndTips : public ::testing::Test {
 protected:
  void SetUp() override {
    ovui::SetTipDesktop(&desktop);
    OVWindowManager::Instance().tipPosition = POINT{-1, -1};
    window.Create(nullptr);
    window.rect = RECT{0, 0, 100, 100};
    window.tipIdAt = [](int x, int) -> OVTipId { return x < 50 ? 1 : 2; };
    // Taking the focus closes the tip popup.
    window.onSetFocus = [this] { desktop.menuOpen = false; };
  }
  void TearDown() override { ovui::SetTipDesktop(nullptr); }

  void MoveTo(int x, int y) {
    desktop.cursor = OVPoint(x, y);
    window.OnMouseMove(x, y);
  }
  bool HasTimer(UINT_PTR id) const { return window.timers.count(id) != 0; }
  UINT TimerMs(UINT_PTR id) const { return window.timers.at(id); }

  ScriptedDesktop desktop;
  TestWnd window;
};

TEST_F(OVCoreWndTips, MoveSchedulesTheTipAfter200MsAndAClickAfter1Ms) {
  MoveTo(10, 10);
  EXPECT_EQ(window.mouseEnters, 1);
  ASSERT_TRUE(HasTimer(OVCoreWnd::kTimerLeavePoll));
  EXPECT_EQ(TimerMs(OVCoreWnd::kTimerLeavePoll), 50u);
  ASSERT_TRUE(HasTimer(OVCoreWnd::kTimerTipDelay));
  EXPECT_EQ(TimerMs(OVCoreWnd::kTimerTipDelay), 200u);
  EXPECT_EQ(window.GetPendingTipId(), 1u);

  TestWnd clicked;
  clicked.Create(nullptr);
  clicked.rect = RECT{0, 0, 100, 100};
  clicked.tipIdAt = [](int, int) -> OVTipId { return 7; };
  clicked.OnLButtonDown(60, 10);
  ASSERT_TRUE(clicked.timers.count(OVCoreWnd::kTimerTipDelay));
  EXPECT_EQ(clicked.timers.at(OVCoreWnd::kTimerTipDelay), 1u);
  EXPECT_EQ(clicked.GetPendingTipId(), 7u);
}

TEST_F(OVCoreWndTips, LeavingResetsTheLastPointToMinusOneOne) {
  MoveTo(10, 10);
  window.OnTimer(OVCoreWnd::kTimerLeavePoll);  // cursor still inside
  EXPECT_EQ(window.mouseLeaves, 0);
  desktop.cursor = OVPoint(300, 300);
  window.OnTimer(OVCoreWnd::kTimerLeavePoll);
  EXPECT_EQ(window.mouseLeaves, 1);
  EXPECT_FALSE(window.IsMouseInside());
  EXPECT_EQ(window.GetLastMousePoint(), OVPoint(-1, 1));
  EXPECT_FALSE(HasTimer(OVCoreWnd::kTimerLeavePoll));
  // A move to (-1, 1) is no move; (-1, -1) is.
  window.OnMouseMove(-1, 1);
  EXPECT_EQ(window.trackedPoints.size(), 1u);
  window.OnMouseMove(-1, -1);
  EXPECT_EQ(window.trackedPoints.size(), 2u);
  EXPECT_EQ(window.mouseEnters, 2);
}

TEST_F(OVCoreWndTips, MouseInsideAtNeedsTheEnterThePointAndWithOwnFocusAFocusHere) {
  const RECT left{0, 0, 50, 100};
  EXPECT_FALSE(window.IsMouseInsideAt(10, 10, left, false)) << "the mouse has not entered";
  MoveTo(10, 10);
  EXPECT_TRUE(window.IsMouseInsideAt(10, 10, left, false));
  EXPECT_TRUE(window.IsMouseInsideAt(0, 99, left, false));
  EXPECT_FALSE(window.IsMouseInsideAt(50, 10, left, false));
  ::SetFocus(nullptr);
  EXPECT_FALSE(window.IsMouseInsideAt(10, 10, left, true)) << "no window of this process has the focus";
}

TEST_F(OVCoreWndTips, ShownTipStaysInItsAreaAndClosesAfter750MsElsewhere) {
  MoveTo(10, 10);
  bool closedEarly = false;
  DWORD closedAt = 0;
  window.showTip = [&](OVTipId id) {
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(window.GetShownTipId(), 1u);
    EXPECT_EQ(TimerMs(OVCoreWnd::kTimerTipCheck), 100u);
    desktop.menuOpen = true;  // the tip popup runs its loop
    DWORD shownAt = desktop.tick;
    // Moving inside the same area keeps the tip and refreshes its tick.
    desktop.tick = shownAt + 2000;
    MoveTo(20, 20);
    window.OnTimer(OVCoreWnd::kTimerTipCheck);
    closedEarly = !desktop.menuOpen;
    // Another area: the tip stays for 750 ms after the last check that found the cursor
    // over it, then the window takes the focus, which closes it.
    MoveTo(60, 10);
    for (DWORD elapsed : {100u, 500u, 750u}) {
      desktop.tick = shownAt + 2000 + elapsed;
      window.OnTimer(OVCoreWnd::kTimerTipCheck);
      if (!desktop.menuOpen && closedAt == 0) closedAt = elapsed;
    }
    desktop.tick = shownAt + 2000 + 751;
    window.OnTimer(OVCoreWnd::kTimerTipCheck);
    if (!desktop.menuOpen && closedAt == 0) closedAt = 751;
    return true;
  };
  desktop.cursor = OVPoint(10, 10);
  window.OnTimer(OVCoreWnd::kTimerTipDelay);
  ASSERT_EQ(window.shownTips.size(), 1u);
  EXPECT_FALSE(closedEarly);
  EXPECT_EQ(closedAt, 751u);
  EXPECT_EQ(window.setFocusCalls, 1);
  EXPECT_FALSE(HasTimer(OVCoreWnd::kTimerTipCheck));
  // After the tip: nothing shown, and the tip position is the cursor's.
  EXPECT_EQ(window.GetShownTipId(), 0u);
  EXPECT_EQ(OVPoint(OVWindowManager::Instance().tipPosition), OVPoint(60, 10));
}

TEST_F(OVCoreWndTips, AClickClosesTheShownTipAtOnce) {
  MoveTo(10, 10);
  bool closedByClick = false;
  window.showTip = [&](OVTipId) {
    desktop.menuOpen = true;
    desktop.cursor = OVPoint(60, 10);
    window.OnLButtonDown(60, 10);
    closedByClick = !desktop.menuOpen;
    return true;
  };
  desktop.cursor = OVPoint(10, 10);
  window.OnTimer(OVCoreWnd::kTimerTipDelay);
  EXPECT_TRUE(closedByClick);
  EXPECT_EQ(window.setFocusCalls, 1);
}

TEST_F(OVCoreWndTips, PendingTipIsDroppedWhenTheCursorLeftItsArea) {
  MoveTo(10, 10);
  desktop.cursor = OVPoint(60, 10);  // moved on before the delay ran out
  window.OnTimer(OVCoreWnd::kTimerTipDelay);
  EXPECT_TRUE(window.shownTips.empty());
  EXPECT_FALSE(HasTimer(OVCoreWnd::kTimerTipDelay));
  // Nor is a tip shown while another menu window is open.
  MoveTo(20, 10);
  desktop.menuOpen = true;
  window.OnTimer(OVCoreWnd::kTimerTipDelay);
  EXPECT_TRUE(window.shownTips.empty());
}

TEST_F(OVCoreWndTips, WindowDeletedWhileItsTipShowsIsNotTouchedAgain) {
  TestWnd* doomed = new TestWnd();
  doomed->Create(nullptr);
  doomed->rect = RECT{0, 0, 100, 100};
  doomed->tipIdAt = [](int, int) -> OVTipId { return 3; };
  doomed->showTip = [doomed](OVTipId) {
    delete doomed;
    return true;
  };
  desktop.cursor = OVPoint(10, 10);
  doomed->OnMouseMove(10, 10);
  doomed->OnTimer(OVCoreWnd::kTimerTipDelay);
  EXPECT_EQ(OVPoint(OVWindowManager::Instance().tipPosition), OVPoint(10, 10));
}

TEST_F(OVCoreWndTips, ScheduleTipAndUnknownTimersGoOn) {
  window.ScheduleTip(0, 300);
  EXPECT_FALSE(HasTimer(OVCoreWnd::kTimerTipDelay));
  window.ScheduleTip(9, 300);
  EXPECT_EQ(TimerMs(OVCoreWnd::kTimerTipDelay), 300u);
  EXPECT_EQ(window.GetPendingTipId(), 9u);
  EXPECT_EQ(window.OnTimer(42), 0);
}

}  // namespace
