// OVFadeOverlayList on a windowless window that records its timers and invalidations,
// with the fade's clock set by the test: the square-root curve on painted pixels,
// restarting a rectangle, the repaint timer and its end, and refused registrations.
// OVHoldTracker: firing after the delay, repeating, and the release.

#include "ui/framework/fades/OVFadeOverlayList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/fades/OVHoldTracker.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace {

using ovuitest::Hex;
using ovuitest::Opaque;

DWORD g_now = 0;
DWORD FakeNow() { return g_now; }

class InvalidationRecorder : public ovuitest::TestWnd {
 public:
  void Invalidate(bool, const RECT* rect, bool) override {
    invalidated.push_back(rect != nullptr ? *rect : RECT{-1, -1, -1, -1});
  }
  std::vector<RECT> invalidated;
};

class OVFadeOverlayListTest : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ModulesTest::SetUp();
    g_now = 100000;
    previous_ = OVFadeOverlayList::SetTickSource(FakeNow);
    window.Create(nullptr);
    ASSERT_TRUE(canvas.Prepare(40, 30, nullptr, 0, false, nullptr));
    canvas.FillRect(RECT{0, 0, 40, 30}, RGB(0, 0, 0));
  }
  void TearDown() override { OVFadeOverlayList::SetTickSource(previous_); }

  InvalidationRecorder window;
  OVOffscreenImage canvas;

 private:
  OVFadeOverlayList::TickSource previous_ = nullptr;
};

using OVFadeOverlayListCurve = OVFadeOverlayListTest;

TEST_F(OVFadeOverlayListCurve, SnapshotFadesWithTheSquareRootOfElapsedTime) {
  OVFadeOverlayList fades(OVWndRef(&window), OVFadeOverlayList::kDrawWindowTimer);
  ASSERT_TRUE(fades.AddFromCanvas(&canvas, RECT{4, 4, 20, 12}, 250, true));
  EXPECT_EQ(window.timers[OVFadeOverlayList::kDrawWindowTimer], 30u);
  struct Case {
    DWORD elapsed;
    int opacity;
  };
  // 255 x (1 - sqrt(t / 250)), truncated; 125 ms: sqrt(0.5) = 0.71, about 29 % left.
  const Case cases[] = {{0, 255}, {25, 174}, {125, 74}, {200, 26}, {250, 0}, {400, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("after " + std::to_string(c.elapsed) + " ms");
    g_now = 100000 + c.elapsed;
    EXPECT_EQ(fades.GetOpacity(0), c.opacity);
    // The new look is white; the old black snapshot goes over it at the opacity.
    canvas.FillRect(RECT{0, 0, 40, 30}, RGB(0xFF, 0xFF, 0xFF));
    ASSERT_TRUE(fades.Paint(&canvas));
    uint32_t pixel = canvas.GetPicture()->GetPixel(10, 8);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 255 - c.opacity, 2) << Hex(pixel);
    EXPECT_EQ(Hex(canvas.GetPicture()->GetPixel(3, 8)), Hex(Opaque(RGB(0xFF, 0xFF, 0xFF))));
    EXPECT_EQ(Hex(canvas.GetPicture()->GetPixel(20, 8)), Hex(Opaque(RGB(0xFF, 0xFF, 0xFF))));
  }
  EXPECT_DOUBLE_EQ(fades.GetProgress(0), 1.0);
}

TEST_F(OVFadeOverlayListCurve, SnapshotHoldsTheCanvasPixelsOfTheRectangle) {
  canvas.FillRect(RECT{8, 6, 12, 9}, RGB(0x20, 0xA0, 0x40));
  OVFadeOverlayList fades(OVWndRef(&window), 5001);
  ASSERT_TRUE(fades.AddFromCanvas(&canvas, RECT{6, 5, 14, 10}, 150, true));
  OVPicture* snapshot = fades.GetSnapshot(0);
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(snapshot->GetWidth(), 8);
  EXPECT_EQ(snapshot->GetHeight(), 5);
  EXPECT_EQ(Hex(snapshot->GetPixel(2, 1)), Hex(Opaque(RGB(0x20, 0xA0, 0x40))));
  EXPECT_EQ(Hex(snapshot->GetPixel(1, 1)), Hex(Opaque(RGB(0, 0, 0))));
  // The canvas keeps its drawing mode.
  EXPECT_EQ(canvas.GetPicture()->GetDrawMode(), 0);
  // At once the snapshot covers a changed canvas exactly.
  canvas.FillRect(RECT{0, 0, 40, 30}, RGB(0xFF, 0xFF, 0xFF));
  fades.Paint(&canvas);
  EXPECT_EQ(Hex(canvas.GetPicture()->GetPixel(9, 7)), Hex(Opaque(RGB(0x20, 0xA0, 0x40))));
  EXPECT_EQ(Hex(canvas.GetPicture()->GetPixel(6, 5)), Hex(Opaque(RGB(0, 0, 0))));

  // Without a snapshot only repaints run.
  ASSERT_TRUE(fades.AddFromCanvas(&canvas, RECT{30, 20, 35, 25}, 150, false));
  EXPECT_EQ(fades.GetSnapshot(1), nullptr);
}

TEST_F(OVFadeOverlayListCurve, SameRectangleAgainRestartsOneEntryWithTheNewSnapshot) {
  OVFadeOverlayList fades(OVWndRef(&window), 5001);
  ASSERT_TRUE(fades.AddFromCanvas(&canvas, RECT{0, 0, 10, 10}, 250, true));
  OVPicture* first = fades.GetSnapshot(0);
  g_now += 100;
  canvas.FillRect(RECT{0, 0, 40, 30}, RGB(0xFF, 0, 0));
  ASSERT_TRUE(fades.AddFromCanvas(&canvas, RECT{0, 0, 10, 10}, 250, true));
  ASSERT_EQ(fades.GetCount(), 1);
  EXPECT_NE(fades.GetSnapshot(0), first);
  EXPECT_EQ(Hex(fades.GetSnapshot(0)->GetPixel(0, 0)), Hex(Opaque(RGB(0xFF, 0, 0))));
  EXPECT_EQ(fades.GetOpacity(0), 255);
  ASSERT_TRUE(fades.AddFromCanvas(&canvas, RECT{0, 0, 10, 11}, 250, true));
  EXPECT_EQ(fades.GetCount(), 2);
}

TEST_F(OVFadeOverlayListCurve, TimerRepaintsEndsEntriesAndStops) {
  OVFadeOverlayList fades(OVWndRef(&window), 5001);
  ASSERT_TRUE(fades.AddFromCanvas(&canvas, RECT{0, 0, 10, 10}, 250, true));
  g_now += 100;
  ASSERT_TRUE(fades.AddFromCanvas(&canvas, RECT{20, 0, 30, 10}, 150, true));
  EXPECT_FALSE(fades.OnTimer(5002));
  EXPECT_TRUE(window.invalidated.empty());

  g_now += 149;  // first at 249 of 250 ms, second at 149 of 150 ms
  EXPECT_TRUE(fades.OnTimer(5001));
  ASSERT_EQ(window.invalidated.size(), 2u);
  EXPECT_EQ(window.invalidated[0].left, 20);  // last entry first
  EXPECT_EQ(window.invalidated[1].left, 0);
  EXPECT_EQ(fades.GetCount(), 2);

  g_now += 1;  // both due
  EXPECT_TRUE(fades.OnTimer(5001));
  EXPECT_EQ(fades.GetCount(), 0);
  EXPECT_EQ(window.invalidated.size(), 4u);
  EXPECT_EQ(window.timers.count(5001), 0u);
  // Later timer messages of the same id are the list's, with nothing to do.
  EXPECT_TRUE(fades.OnTimer(5001));
  EXPECT_EQ(window.invalidated.size(), 4u);
}

TEST_F(OVFadeOverlayListCurve, RefusedRegistrations) {
  OVFadeOverlayList fades(OVWndRef(&window), 5001);
  OVOffscreenImage unprepared;
  struct Case {
    const char* what;
    RECT rect;
    int duration;
    OVCanvas* canvas;
  };
  const Case cases[] = {
      {"zero duration", {0, 0, 10, 10}, 0, &canvas},
      {"negative duration", {0, 0, 10, 10}, -5, &canvas},
      {"empty rectangle", {5, 5, 5, 10}, 250, &canvas},
      {"inverted rectangle", {5, 5, 2, 10}, 250, &canvas},
      {"no canvas picture", {0, 0, 10, 10}, 250, &unprepared},
      {"no canvas", {0, 0, 10, 10}, 250, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(fades.AddFromCanvas(c.canvas, c.rect, c.duration, true));
  }
  EXPECT_FALSE(fades.AddFromScreen(RECT{0, 0, 10, 10}, RECT{0, 0, 10, 10}, 0));
  EXPECT_FALSE(fades.AddFromScreen(RECT{0, 0, 10, 10}, RECT{0, 0, 0, 10}, 250));
  EXPECT_FALSE(fades.AddRect(RECT{0, 0, 0, 0}, 250));
  EXPECT_EQ(fades.GetCount(), 0);
  EXPECT_EQ(window.setTimerCalls, 0);

  // A window that is gone registers nothing.
  ovuitest::TestWnd gone;
  OVFadeOverlayList orphan(OVWndRef(&gone), 5001);
  EXPECT_FALSE(orphan.AddFromCanvas(&canvas, RECT{0, 0, 10, 10}, 250, true));
  EXPECT_FALSE(orphan.AddRect(RECT{0, 0, 10, 10}, 250));
}

TEST_F(OVFadeOverlayListCurve, ScreenCaptureAndPlainRectangles) {
  OVFadeOverlayList fades(OVWndRef(&window), 5001);
  ASSERT_TRUE(fades.AddFromScreen(RECT{0, 0, 12, 7}, RECT{3, 3, 15, 10}, 250));
  ASSERT_NE(fades.GetSnapshot(0), nullptr);
  EXPECT_EQ(fades.GetSnapshot(0)->GetWidth(), 12);
  EXPECT_EQ(fades.GetSnapshot(0)->GetPixel(5, 5) >> 24, 0xFFu);  // the screen is opaque
  ASSERT_TRUE(fades.AddRect(RECT{30, 0, 40, 5}, 0));
  EXPECT_EQ(fades.GetSnapshot(1), nullptr);
  EXPECT_TRUE(fades.OnTimer(5001));
  EXPECT_EQ(fades.GetCount(), 1);  // the plain rectangle of 0 ms ends at once
}

TEST_F(OVFadeOverlayListCurve, DestructionKillsTheTimerOfALiveWindow) {
  {
    OVFadeOverlayList fades(OVWndRef(&window), 5001);
    ASSERT_TRUE(fades.AddFromCanvas(&canvas, RECT{0, 0, 10, 10}, 250, true));
    EXPECT_EQ(window.timers.count(5001), 1u);
  }
  EXPECT_EQ(window.timers.count(5001), 0u);
  ASSERT_FALSE(window.killedTimers.empty());
  EXPECT_EQ(window.killedTimers.back(), 5001u);
}

TEST(OVFadeOverlayList, AreRectsEqual) {
  RECT a{1, 2, 3, 4};
  RECT b{1, 2, 3, 4};
  RECT c{1, 2, 3, 5};
  EXPECT_TRUE(OVFadeOverlayList::AreRectsEqual(&a, &b));
  EXPECT_FALSE(OVFadeOverlayList::AreRectsEqual(&a, &c));
  EXPECT_FALSE(OVFadeOverlayList::AreRectsEqual(&a, nullptr));
  EXPECT_FALSE(OVFadeOverlayList::AreRectsEqual(nullptr, nullptr));
}

TEST(OVHoldTracker, FiresAfterTheDelayRepeatsAndReleases) {
  OVHoldTracker tracker;
  tracker.Set(RECT{0, 0, 10, 10}, 100.0f, 50.0f);
  struct Step {
    float elapsed;
    int x, y;
    bool forceOutside;
    bool fires;
    int count;
  };
  // Each step looks at the point at the total before adding its elapsed time.
  const Step steps[] = {
      {40, 20, 20, false, false, 0},  // outside, total 0 -> 40
      {40, 5, 5, false, false, 0},    // enters at 40
      {40, 5, 5, false, false, 0},    // 80: held 40
      {40, 5, 5, false, false, 0},    // 120: held 80
      {40, 5, 5, false, true, 1},     // 160: held 120 > 100: first firing
      {40, 5, 5, false, false, 1},    // 200: 40 since the firing
      {40, 5, 5, false, true, 2},     // 240: 80 > 50: repeat
      {40, 9, 9, false, false, 2},    // 280: right and bottom edges - 1 are inside
      {40, 10, 5, false, true, 0},    // 320: the right edge is outside: release
      {40, 10, 5, false, false, 0},
      {40, 0, 0, true, false, 0},     // forced outside
  };
  int index = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE("step " + std::to_string(index++));
    EXPECT_EQ(tracker.Update(step.elapsed, step.x, step.y, step.forceOutside), step.fires);
    EXPECT_EQ(tracker.GetFireCount(), step.count);
  }
  EXPECT_FALSE(tracker.IsInside());
  EXPECT_EQ(tracker.GetHeldTime(), 0.0f);
}

TEST(OVHoldTracker, WithoutIntervalFiresOnceAndHeldFraction) {
  OVHoldTracker tracker;
  tracker.Set(RECT{0, 0, 10, 10}, 0.0f, -1.0f);
  EXPECT_FALSE(tracker.Update(10, 1, 1, false));  // enters at 0; 0 > 0 is false
  EXPECT_TRUE(tracker.Update(10, 1, 1, false));   // 10 > 0
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(tracker.Update(10, 1, 1, false));
  EXPECT_TRUE(tracker.IsInside());
  EXPECT_FLOAT_EQ(tracker.GetHeldTime(), 60.0f);
  EXPECT_FLOAT_EQ(tracker.GetHeldFraction(120.0f), 0.5f);
  EXPECT_FLOAT_EQ(tracker.GetHeldFraction(30.0f), 1.0f);
  EXPECT_FLOAT_EQ(tracker.GetHeldFraction(0.0f), 1.0f);
  // Leaving without having fired releases nothing.
  OVHoldTracker quiet;
  quiet.Set(RECT{0, 0, 10, 10}, 1000.0f, 10.0f);
  EXPECT_FALSE(quiet.Update(10, 1, 1, false));
  EXPECT_FALSE(quiet.Update(10, 50, 1, false));
}

}  // namespace
