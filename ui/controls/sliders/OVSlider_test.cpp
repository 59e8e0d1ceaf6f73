// The slider over a scripted skin in a recording host: handle geometry, jumps and grab
// offsets while dragging, the events, Escape, keys and the wheel, handle images by state,
// the preferred size, and the track's range arithmetic.

#include "ui/controls/sliders/OVSlider.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/controls/OVControlsTestSupport.h"
#include "ui/framework/skin/OVSkinTestSupport.h"

namespace ovslider_test {

using ovctrltest::HostWnd;

// Serves as the target of BindCommand. One vector holds both event numbers, so a test can check
// their order as well as their count.
class Listener : public ovuitest::TestWnd {
 public:
  void Changed() { events.push_back(50); }
  void Finished() { events.push_back(51); }
  std::vector<int> events;
};

class SliderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Skin().AddElement(L"Slider", L"HorizontalBackground", SIZE{16, 18}, 1);
    Skin().AddElement(L"Slider", L"HorizontalFront", SIZE{16, 18}, 1);
    // The 10 px width leaves 190 px of travel on a 200 px slider, the divisor in the expectations
    // below. The image counts, 4 here and 2 for the vertical handle, pick the two branches of
    // SetHandleState.
    Skin().AddElement(L"Slider", L"HorizontalHandle", SIZE{10, 18}, 4);
    Skin().AddElement(L"Slider", L"VerticalBackground", SIZE{22, 16}, 1);
    Skin().AddElement(L"Slider", L"VerticalHandle", SIZE{22, 10}, 2);
    host.Create(nullptr);
    host.rect = RECT{0, 0, 400, 300};
    listener.Create(nullptr);
  }
  void TearDown() override { host.KillAllTimers(); }
  ovuitest::ScriptedSkin& Skin() { return scripted.skin; }
  // A slider of 0..100 at rect in the host.
  ::OVSlider* Add(int horizontal, const RECT& rect) {
    auto* slider = new ::OVSlider(horizontal);
    slider->SetRange(0, 100);
    slider->Create(OVWndRef(&host));
    host.AddChild(OVWndRef(slider), true);
    slider->SetWindowPos(rect, 0, OVWndRef());
    slider->BindCommand(&listener, 50, &Listener::Changed);
    slider->BindCommand(&listener, 51, &Listener::Finished);
    return slider;
  }

  // Members are destroyed in reverse order, so the scripted skin has to stay declared first to
  // outlive the host and the listener.
  ovuitest::ScopedScriptedSkin scripted;
  HostWnd host;
  Listener listener;
};

// The fixture takes the control's name for the test suite and hides it inside this namespace,
// which is why the control is written ::OVSlider throughout.
class OVSlider : public SliderFixture {};

TEST_F(OVSlider, Press_BesideTheHandleJumpsThereAndTheReleaseCommits) {
  ::OVSlider* slider = Add(1, RECT{0, 0, 200, 18});
  // Half of the 190 px travel is 95, the left edge expected below. This call adds no event, as the
  // check for a single 50 after the press shows.
  slider->SetValue(50, false);
  RECT handle = slider->GetTrack().GetLayout().handle;
  EXPECT_EQ(handle.left, 95);
  EXPECT_EQ(handle.right, 105);
  EXPECT_EQ(slider->GetTrack().GetLayout().front.right, 100) << "filled to the handle's centre";
  slider->OnLButtonDown(150, 9);
  EXPECT_TRUE(slider->IsDragging());
  EXPECT_TRUE(slider->HasCapture());
  EXPECT_NEAR(slider->GetValue(), 76.3, 0.05) << "(150 - 5) / 190 of the range";
  // Passing false reads the committed value, which stays at 50 while the drag changes the pending
  // one.
  EXPECT_NEAR(slider->GetTrack().GetValue(false, 1), 50, 1e-9) << "not committed yet";
  EXPECT_EQ(listener.events, std::vector<int>{50});
  slider->TrackMouse(160, 9);
  EXPECT_EQ(listener.events, (std::vector<int>{50, 50}));
  // The release is at the point of the last move, so the value doesn't change again and just 51 is
  // added.
  slider->OnLButtonUp(160, 9);
  EXPECT_FALSE(slider->IsDragging());
  EXPECT_FALSE(slider->HasCapture());
  EXPECT_NEAR(slider->GetTrack().GetValue(false, 1), 155.0 / 190 * 100, 1e-9);
  EXPECT_EQ(listener.events, (std::vector<int>{50, 50, 51}));
}

TEST_F(OVSlider, Drag_KeepsWhereTheHandleWasTaken) {
  ::OVSlider* slider = Add(1, RECT{0, 0, 200, 18});
  slider->SetValue(50, false);
  slider->OnLButtonDown(103, 9);  // 3 px right of the handle's centre
  EXPECT_NEAR(slider->GetValue(), 50, 1e-9) << "taking the handle does not move it";
  slider->TrackMouse(113, 9);
  // The grab offset of 3 turns 113 into 110, and (110 - 5) / 190 is 10/190 of the range above the
  // starting half.
  EXPECT_NEAR(slider->GetValue(), 50 + 10.0 / 190 * 100, 1e-9);
  // Escape ends the drag without committing.
  slider->OnKeyDown(VK_ESCAPE, 1, 0);
  EXPECT_FALSE(slider->IsDragging());
  EXPECT_FALSE(slider->HasCapture());
  EXPECT_NEAR(slider->GetValue(), 50, 1e-9);
  EXPECT_EQ(slider->GetTrack().GetLayout().handle.left, 95) << "the committed value's look";
  // The late button release finds no drag in progress, so it neither commits nor reports a
  // finished adjustment.
  slider->OnLButtonUp(113, 9);
  EXPECT_EQ(std::count(listener.events.begin(), listener.events.end(), 51), 0) << "nothing to finish";
}

TEST_F(OVSlider, KeysAndWheel_StepTheCommittedValue) {
  ::OVSlider* horizontal = Add(1, RECT{0, 0, 200, 18});
  ::OVSlider* vertical = Add(0, RECT{210, 0, 232, 200});
  struct Case {
    const char* what;
    ::OVSlider* slider;
    int key;    // 0: a wheel turn
    int delta;  // the wheel's
    double expected;
  };
  // A full notch is 120. Smaller turns still step by 1, and -240 steps by 2. The vertical slider
  // has its minimum at the top, so turning the wheel up lowers its value.
  const Case cases[] = {
      {"right", horizontal, VK_RIGHT, 0, 51},       {"down", horizontal, VK_DOWN, 0, 51},
      {"left", horizontal, VK_LEFT, 0, 49},         {"up", horizontal, VK_UP, 0, 49},
      {"a notch up", horizontal, 0, 120, 51},       {"two notches down", horizontal, 0, -240, 48},
      {"a small turn up", horizontal, 0, 40, 51},   {"vertical: a notch up", vertical, 0, 120, 49},
      {"vertical: a small turn down", vertical, 0, -40, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts again from 50, and the events are cleared afterwards, so the cases don't
    // depend on their order.
    c.slider->SetValue(50, false);
    listener.events.clear();
    if (c.key != 0) {
      EXPECT_TRUE(c.slider->WantsKey(c.key));
      c.slider->OnKeyDown(c.key, 1, 0);
    } else {
      c.slider->OnMouseWheel(c.delta, 0, 0);
    }
    EXPECT_DOUBLE_EQ(c.slider->GetValue(), c.expected);
    EXPECT_EQ(listener.events, std::vector<int>{50});
  }
  // From the maximum, the step to 101 is clamped back to 100; the value hasn't moved, so no event
  // may follow.
  horizontal->SetValue(100, false);
  listener.events.clear();
  horizontal->OnKeyDown(VK_RIGHT, 1, 0);
  EXPECT_DOUBLE_EQ(horizontal->GetValue(), 100);
  EXPECT_TRUE(listener.events.empty()) << "no change at the end, no event";
}

TEST_F(OVSlider, HandleImage_FollowsTheStateAndTheImageCount) {
  ::OVSlider* horizontal = Add(1, RECT{0, 0, 200, 18});
  ::OVSlider* vertical = Add(0, RECT{210, 0, 232, 200});
  // Value 0 puts the handle at 0..10, so x = 4 lies on it and x = 150 far beside it.
  horizontal->SetValue(0, false);
  OVCanvas canvas(240, 200);
  // The handle image is chosen for the cursor position passed to OnDraw, so it is read after a
  // paint.
  auto image = [&](::OVSlider* slider, int x, int y) {
    slider->OnDraw(&canvas, slider->GetClientRect(), x, y);
    return slider->GetTrack().GetHandleImage();
  };
  EXPECT_EQ(image(horizontal, 150, 9), 0);
  EXPECT_EQ(image(horizontal, 4, 9), 1) << "the cursor over the handle";
  // Takes the handle 1 px left of its centre at 5; the grab offset of -1 keeps the value at 0 and
  // the handle under the cursor.
  horizontal->OnLButtonDown(4, 9);
  EXPECT_EQ(image(horizontal, 4, 9), 2) << "dragging";
  horizontal->OnLButtonUp(4, 9);
  horizontal->Enable(false);
  EXPECT_EQ(image(horizontal, 4, 9), 3);
  // A two-image handle shows its second image only when disabled.
  EXPECT_EQ(image(vertical, 11, 3), 0);
  vertical->Enable(false);
  // Image 1 means disabled for a two-image handle, but hot for one with four images.
  EXPECT_EQ(image(vertical, 11, 3), 1);
  vertical->SetHandleStates(false);
  EXPECT_EQ(image(vertical, 11, 3), -1) << "no handle drawn";
  // Across the axis the slider asks for the background's size.
  SIZE wide = horizontal->GetPreferredSize(OVSizeQuery{-1, -1, OVSizeQuery::kWantHeight});
  EXPECT_EQ(wide.cx, -1);
  EXPECT_EQ(wide.cy, 18);
  SIZE tall = vertical->GetPreferredSize(OVSizeQuery{-1, -1, OVSizeQuery::kWantWidth});
  // The vertical slider's width comes from the height of its background element, 16, not from that
  // element's width of 22.
  EXPECT_EQ(tall.cx, 16);
  EXPECT_EQ(tall.cy, -1);
}

TEST(OVSliderTrack, Range_EmptyRangeReadsZeroAndValuesClamp) {
  OVSliderTrack track;
  EXPECT_FALSE(track.SetRange(0, 100)) << "unchanged";
  // The default range is 0..100 already, so 150 is cut to 100 on storing.
  track.SetValue(150, false, 1);
  EXPECT_DOUBLE_EQ(track.GetValue(false, 1), 100);
  track.SetValue(25, false, 1);
  EXPECT_DOUBLE_EQ(track.GetValue(false, 2), 6.25) << "a quarter squared";
  track.SetValue(6.25, false, 2);
  // Storing 6.25 with exponent 2 takes the root of 0.0625, which is 0.25, and so lands on 25
  // again.
  EXPECT_DOUBLE_EQ(track.GetValue(false, 1), 25);
  // Minimum equal to maximum counts as empty and collapses to 0..0, not to 5..5; the 3 stored next
  // is therefore clamped to 0.
  EXPECT_TRUE(track.SetRange(5, 5));
  EXPECT_DOUBLE_EQ(track.GetMinimum(), 0);
  EXPECT_DOUBLE_EQ(track.GetMaximum(), 0);
  track.SetValue(3, false, 1);
  EXPECT_DOUBLE_EQ(track.GetValue(false, 1), 0);
  EXPECT_DOUBLE_EQ(track.GetFraction(false), 0);
  EXPECT_DOUBLE_EQ(ClampAdd(95, 0, 100, 10), 100);
  EXPECT_EQ(MapToTrackbar(0.5, 0, 1, 0, 100), 50);
  // Position 25 of 0..100 is a quarter, and a quarter of 0..2 is 0.5.
  EXPECT_DOUBLE_EQ(MapTrackbarPosition(25, 0, 100, 0, 2), 0.5);
}

}  // namespace ovslider_test
