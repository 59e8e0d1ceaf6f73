// The button behaviour over a recording host: visual states and their fades, clicks and
// their notifications, keys, auto-repeat on the host's clock, tip-on-click, captions.

#include "ui/controls/buttons/OVButtonBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ui/controls/OVControlsTestSupport.h"
#include "ui/controls/buttons/OVButton.h"
#include "ui/controls/buttons/OVCheckbox.h"
#include "ui/controls/buttons/OVSpinButton.h"
#include "ui/controls/radios/OVRadio.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/skin/OVSkinTestSupport.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace ovbuttonbase_test {

using ovctrltest::HostWnd;

// Records the events it is bound to.
class Listener : public ovuitest::TestWnd {
 public:
  void Clicked() { events.push_back(70); }
  void Repeated() { events.push_back(71); }
  void TipWanted() { events.push_back(72); }
  std::vector<int> events;
};

// The built modules: the image module makes the canvases the paints draw on.
class OVButtonBaseFixture : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    host.Create(nullptr);
    host.rect = RECT{0, 0, 300, 200};
    listener.Create(nullptr);
  }
  void TearDown() override { host.KillAllTimers(); }

  // Creates control in the host at rect with id and binds the listener to its events.
  template <typename T>
  T* Add(T* control, const RECT& rect, int id, const wchar_t* caption = L"OK") {
    control->Create(OVWndRef(&host), OVString(caption), id);
    host.AddChild(OVWndRef(control), true);
    control->SetWindowPos(rect, 0, OVWndRef());
    control->BindCommand(&listener, 70, &Listener::Clicked);
    control->BindCommand(&listener, 71, &Listener::Repeated);
    return control;
  }

  ovuitest::ScopedFakeMeasurer fake;
  HostWnd host;
  Listener listener;
};

class OVButtonBase : public OVButtonBaseFixture {};
// The check box paints, and so gets a hit area, only with the skin's box element.
class OVCheckbox : public OVButtonBaseFixture {
 protected:
  void SetUp() override {
    OVButtonBaseFixture::SetUp();
    ASSERT_NE(ovui::EnsureSkinService(), nullptr);
  }
};
class OVSpinButton : public OVButtonBaseFixture {};

TEST_F(OVButtonBase, VisualState_FollowsEnablingPressFocusAndHoverWithFades) {
  OVButton* button = Add(new OVButton(), RECT{10, 10, 85, 33}, 21);
  struct Step {
    const char* what;
    bool enabled;
    bool pressed;  // forced
    bool hot;      // forced
    int x, y;      // cursor in the button
    int state;
    int fade;  // 0: no fade (no change)
  };
  const Step steps[] = {
      {"outside", true, false, false, 100, 100, 0, 0},
      {"hovered", true, false, false, 5, 5, 1, 150},
      {"still hovered", true, false, false, 6, 6, 1, 0},
      {"forced pressed", true, true, false, 100, 100, 2, 150},
      {"forced hot", true, false, true, 100, 100, 1, 150},
      {"left", true, false, false, 100, 100, 0, 250},
      {"disabled wins", false, true, true, 5, 5, 3, 150},
      {"enabled again", true, false, false, 100, 100, 0, 250},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    button->Enable(step.enabled);
    button->SetForcedPressed(step.pressed);
    button->SetForcedHot(step.hot);
    host.fades.clear();
    button->UpdateVisualState(step.x, step.y);
    EXPECT_EQ(button->GetVisualState(), step.state);
    if (step.fade == 0) {
      EXPECT_TRUE(host.fades.empty());
    } else {
      ASSERT_EQ(host.fades.size(), 1u);
      EXPECT_EQ(host.fades[0].milliseconds, step.fade);
      RECT whole = button->GetRectInParent();
      EXPECT_TRUE(EqualRect(&host.fades[0].rect, &whole)) << "the whole button fades";
    }
  }
  // The focus gives the hot look.
  button->SetFocus();
  button->UpdateVisualState(100, 100);
  EXPECT_EQ(button->GetVisualState(), 1);
}

TEST_F(OVButtonBase, Click_OnReleaseInsidePostsCommandThenFiresEvent) {
  OVButton* button = Add(new OVButton(), RECT{10, 10, 85, 33}, 21);
  button->OnLButtonDown(5, 5);
  EXPECT_TRUE(button->IsPressed());
  EXPECT_TRUE(button->HasCapture());
  EXPECT_TRUE(button->HasFocus(false)) << "a press takes the focus";
  EXPECT_TRUE(host.Commands().empty()) << "nothing before the release";
  button->UpdateVisualState(5, 5);
  EXPECT_EQ(button->GetVisualState(), 2);
  button->OnLButtonUp(6, 6);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_FALSE(button->HasCapture());
  EXPECT_EQ(host.Commands(), std::vector<WPARAM>{21});
  ASSERT_EQ(host.posted.size(), 1u);
  EXPECT_EQ(host.posted[0].lParam, 0);
  EXPECT_EQ(listener.events, std::vector<int>{70});
}

TEST_F(OVButtonBase, Click_ReleasedOutsideOrWithoutPressDoesNothing) {
  OVButton* button = Add(new OVButton(), RECT{10, 10, 85, 33}, 21);
  button->OnLButtonDown(5, 5);
  button->OnLButtonUp(200, 5);  // dragged off before the release
  EXPECT_FALSE(button->IsPressed());
  button->OnLButtonUp(5, 5);  // a release without a press
  button->OnLButtonDown(-3, 5);  // a press beside the button
  EXPECT_FALSE(button->IsPressed());
  EXPECT_TRUE(host.posted.empty());
  EXPECT_TRUE(listener.events.empty());
}

TEST_F(OVButtonBase, Keys_EnterAndSpaceClickAtKeyDown) {
  OVButton* button = Add(new OVButton(), RECT{10, 10, 85, 33}, 21);
  EXPECT_TRUE(button->WantsKey(VK_RETURN));
  EXPECT_TRUE(button->WantsKey(VK_SPACE));
  EXPECT_FALSE(button->WantsKey(VK_ESCAPE));
  button->OnKeyDown(VK_RETURN, 1, 0);
  button->OnKeyDown(VK_SPACE, 1, 0);
  button->OnKeyDown(VK_TAB, 1, 0);
  EXPECT_EQ(host.Commands(), (std::vector<WPARAM>{21, 21}));
  EXPECT_EQ(button->GetVisualState(), 0) << "no pressed look from the keyboard";
}

TEST_F(OVButtonBase, AutoRepeat_PushButtonFiresEvent71AndNeverClicks) {
  OVButton* button = Add(new OVButton(), RECT{10, 10, 85, 33}, 21);
  button->SetAutoRepeat(100, 50);
  button->OnLButtonDown(5, 5);
  host.Advance(210);  // ticks at 100, 150, 200
  button->OnLButtonUp(5, 5);  // and one more at the release
  EXPECT_EQ(listener.events, (std::vector<int>{71, 71, 71, 71}));
  EXPECT_TRUE(host.posted.empty());
  EXPECT_TRUE(host.due.empty()) << "the repeat timer is gone";
}

// A modal run or another window taking the mouse while a button is held (the host's
// capture child is told): the press ends without a click, and a held button's repeats
// stop instead of running on behind the other window.
TEST_F(OVButtonBase, CaptureLostDuringAPress_EndsItWithoutAClickOrMoreRepeats) {
  const struct {
    const char* name;
    int repeatDelay;  // 0: none
    size_t eventsWhileHeld;
  } kCases[] = {
      {"plain button", 0, 0},
      {"auto-repeating button", 100, 3},  // ticks at 100, 150, 200
  };
  int id = 30;
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    listener.events.clear();
    OVButton* button = Add(new OVButton(), RECT{10, 10, 85, 33}, id++);
    if (test.repeatDelay > 0) button->SetAutoRepeat(test.repeatDelay, 50);
    button->OnLButtonDown(5, 5);
    host.Advance(210);
    ASSERT_EQ(listener.events.size(), test.eventsWhileHeld);
    ASSERT_TRUE(button->IsPressed());
    button->OnCaptureChanged(OVWndRef());
    EXPECT_FALSE(button->IsPressed());
    EXPECT_TRUE(host.due.empty()) << "the repeat timer is gone";
    host.Advance(300);
    button->OnLButtonUp(5, 5);  // a release that arrives after all
    EXPECT_EQ(listener.events.size(), test.eventsWhileHeld) << "no click, no further repeat";
    EXPECT_TRUE(host.posted.empty());
  }
}

TEST_F(OVButtonBase, TipOnClick_ShowsTheTipInsteadOfNotifying) {
  OVButton* button = Add(new OVButton(), RECT{10, 10, 85, 33}, 21);
  button->EnableTipOnClick(&listener, &Listener::TipWanted);
  EXPECT_EQ(button->GetTipIdAt(5, 5), reinterpret_cast<OVTipId>(button));
  EXPECT_EQ(button->GetTipIdAt(500, 5), 0u);
  EXPECT_TRUE(button->ShowTip(reinterpret_cast<OVTipId>(button)));
  EXPECT_FALSE(button->ShowTip(1));
  EXPECT_EQ(listener.events, std::vector<int>{72});
  button->OnKeyDown(VK_RETURN, 1, 0);
  EXPECT_TRUE(host.posted.empty());
  EXPECT_EQ(button->GetPendingTipId(), reinterpret_cast<OVTipId>(button)) << "the tip is on its way";
}

TEST(OVButtonBaseCaption, LiteralCaption_DoubledAmpersandsBecomeOne) {
  struct Case {
    const wchar_t* caption;
    const wchar_t* drawn;
  };
  const Case cases[] = {
      {L"Save && Close", L"Save & Close"}, {L"&Open", L"&Open"}, {L"&&&x", L"&&x"}, {L"A&&&&B", L"A&&B"},
      {L"", L""},                          {L"&", L"&"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << OVString(c.caption).ToUTF8String().GetText());
    EXPECT_EQ(OVString(ovui::LiteralCaption(OVString(c.caption))), OVString(c.drawn));
  }
}

TEST_F(OVCheckbox, Click_CyclesCheckedAndUncheckedAndNotifiesEachTime) {
  ::OVCheckbox* box = Add(new ::OVCheckbox(), RECT{10, 50, 150, 70}, 22, L"Open folder");
  // The hit area is the painted one.
  OVCanvas canvas(140, 20);
  box->OnDraw(&canvas, RECT{0, 0, 140, 20}, -1, -1);
  EXPECT_TRUE(box->HitTest(3, 3, true));
  const int expected[] = {1, 0, 1};
  for (int state : expected) {
    box->OnLButtonDown(3, 3);
    box->OnLButtonUp(3, 3);
    EXPECT_EQ(box->GetCheck(), state);
  }
  box->SetCheck(::OVCheckbox::kIndeterminate);
  box->OnKeyDown(VK_SPACE, 1, 0);
  EXPECT_EQ(box->GetCheck(), 1) << "an indeterminate box becomes checked";
  EXPECT_EQ(host.Commands(), (std::vector<WPARAM>{22, 22, 22, 22}));
  EXPECT_EQ(listener.events.size(), 4u);
}

TEST_F(OVCheckbox, HitTest_OnlyInsideTheLastPaint) {
  ::OVCheckbox* box = Add(new ::OVCheckbox(), RECT{10, 50, 150, 70}, 22, L"Open folder");
  EXPECT_FALSE(box->HitTest(3, 3, true)) << "nothing hits before the first paint";
  OVCanvas canvas(140, 20);
  box->OnDraw(&canvas, RECT{0, 0, 60, 20}, -1, -1);
  EXPECT_TRUE(box->HitTest(59, 3, true));
  EXPECT_FALSE(box->HitTest(60, 3, true));
}

TEST_F(OVSpinButton, Hold_StepsAfter300ThenEvery80AndOnceMoreAtRelease) {
  ::OVSpinButton* spin = Add(new ::OVSpinButton(::OVSpinButton::kUp), RECT{10, 80, 26, 91}, 23, L"");
  spin->OnLButtonDown(3, 3);
  host.Advance(299);
  EXPECT_TRUE(host.Commands().empty()) << "no step before 300 ms";
  host.Advance(1);
  EXPECT_EQ(host.Commands().size(), 1u) << "the first step at 300 ms";
  host.Advance(200);  // 380, 460
  EXPECT_EQ(host.Commands().size(), 3u);
  spin->OnLButtonUp(3, 3);
  EXPECT_EQ(host.Commands().size(), 4u) << "one more at the release";
  EXPECT_EQ(listener.events.size(), 4u);
  // A short press steps exactly once, at the release.
  host.posted.clear();
  spin->OnLButtonDown(3, 3);
  host.Advance(120);
  EXPECT_TRUE(host.Commands().empty());
  spin->OnLButtonUp(3, 3);
  EXPECT_EQ(host.Commands(), std::vector<WPARAM>{23});
}

TEST_F(OVSpinButton, CaptureLostWhileHeld_StepsNoMore) {
  ::OVSpinButton* spin = Add(new ::OVSpinButton(::OVSpinButton::kUp), RECT{10, 80, 26, 91}, 23, L"");
  spin->OnLButtonDown(3, 3);
  host.Advance(300);
  ASSERT_EQ(host.Commands().size(), 1u);
  spin->OnCaptureChanged(OVWndRef());
  host.Advance(500);
  spin->OnLButtonUp(3, 3);
  EXPECT_EQ(host.Commands().size(), 1u) << "no step behind the other window, none at a late release";
}

// ---- Pictures over a scripted skin: which image each state and check state draws ----

class OVButtonPaint : public OVButtonBaseFixture {
 protected:
  void SetUp() override {
    OVButtonBaseFixture::SetUp();
    // Only now can the image module make the picture.
    ASSERT_TRUE(canvas.Prepare(200, 40, nullptr, 0, false, nullptr));
  }
  // Puts control in visual state (0 normal, 1 hot, 2 pressed, 3 disabled).
  static void ShowState(::OVButtonBase* control, int state) {
    control->Enable(state != 3);
    control->SetForcedPressed(state == 2);
    control->SetForcedHot(state == 1);
    control->UpdateVisualState(-100, -100);
    ASSERT_EQ(control->GetVisualState(), state);
  }
  // The images of (section, name) drawn by the last paint: index, and whether it went
  // through a faded layer instead of straight onto the canvas.
  std::vector<std::pair<int, bool>> Drawn(const wchar_t* section, const wchar_t* name) {
    std::vector<std::pair<int, bool>> drawn;
    for (const auto& draw : scripted.skin.DrawsOf(section, name)) {
      drawn.emplace_back(draw.index, draw.surface != canvas.GetPicture());
    }
    return drawn;
  }

  ovuitest::ScopedScriptedSkin scripted;
  OVCanvas canvas;
};

TEST_F(OVButtonPaint, PushButton_MissingStateImagesFallBackFadedThroughTheElementsPicture) {
  // The element's picture starts at alpha 200: a state the skin has draws at that alpha, a
  // missing one at 100, straight onto the canvas, and the picture is at 200 again after.
  struct Case {
    int images;
    int state;
    int index;
    int alpha;
  };
  const Case cases[] = {
      {4, 0, 0, 200}, {4, 1, 1, 200}, {4, 2, 2, 200}, {4, 3, 3, 200},
      // Only the normal image: every other state shows it at reduced opacity.
      {1, 0, 0, 200}, {1, 1, 0, 100}, {1, 2, 0, 100}, {1, 3, 0, 100},
      // Fewer than four: disabled takes image 0, the others the last image.
      {2, 2, 1, 100}, {2, 3, 0, 100}, {3, 2, 2, 200}, {3, 3, 0, 100},
  };
  OVButton* button = Add(new OVButton(), RECT{10, 10, 85, 33}, 21);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.images << " images, state " << c.state);
    OVPicture* strip = scripted.skin.AddElement(L"Frame", L"Button", SIZE{75, 23}, c.images)->GetPicture();
    ASSERT_NE(strip, nullptr);
    strip->SetOpacity(200);
    ShowState(button, c.state);
    scripted.skin.draws.clear();
    button->OnDraw(&canvas, RECT{0, 0, 75, 23}, -1, -1);
    const auto draws = scripted.skin.DrawsOf(L"Frame", L"Button");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].index, c.index);
    EXPECT_EQ(draws[0].alpha, c.alpha);
    EXPECT_EQ(draws[0].surface, canvas.GetPicture());
    EXPECT_EQ(strip->GetOpacity(), 200);
  }
}

TEST_F(OVButtonPaint, CheckBoxAndRadio_TwoImagesPerStateUncheckedThenChecked) {
  scripted.skin.AddElement(L"Frame", L"CheckBox", SIZE{13, 13}, 8);
  scripted.skin.AddElement(L"Frame", L"RadioButton", SIZE{13, 13}, 8);
  ::OVCheckbox* box = Add(new ::OVCheckbox(), RECT{10, 50, 150, 70}, 22, L"Box");
  OVRadio* radio = Add(new OVRadio(nullptr), RECT{10, 80, 150, 100}, 24, L"Radio");
  struct Case {
    int state;
    int check;  // 2: indeterminate (check box only)
    std::vector<std::pair<int, bool>> drawn;
  };
  const Case cases[] = {
      {0, 0, {{0, false}}}, {0, 1, {{1, false}}}, {1, 0, {{2, false}}}, {1, 1, {{3, false}}},
      {2, 1, {{5, false}}}, {3, 0, {{6, false}}}, {3, 1, {{7, false}}},
      // Indeterminate: the unchecked image, the checked one over it half transparent.
      {0, 2, {{0, false}, {1, true}}}, {3, 2, {{6, false}, {7, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << ", check " << c.check);
    box->SetCheck(c.check);
    ShowState(box, c.state);
    scripted.skin.draws.clear();
    box->OnDraw(&canvas, RECT{0, 0, 140, 20}, -1, -1);
    EXPECT_EQ(Drawn(L"Frame", L"CheckBox"), c.drawn);
    if (c.check == 2) continue;
    radio->SetCheck(c.check);
    ShowState(radio, c.state);
    scripted.skin.draws.clear();
    radio->OnDraw(&canvas, RECT{0, 0, 140, 20}, -1, -1);
    EXPECT_EQ(Drawn(L"Frame", L"RadioButton"), c.drawn);
  }
}

TEST_F(OVButtonPaint, PlaceBySkin_GoesWhereTheSkinPlacesTheElementAtItsNaturalSize) {
  OVButton* button = Add(new OVButton(), RECT{10, 10, 85, 33}, 21);
  button->SetSkinSection(L"Play");
  const RECT room{40, 20, 140, 80};
  struct Case {
    const char* name;
    std::function<RECT(const RECT&)> placement;
    RECT expected;
  };
  const Case cases[] = {
      {"centred", nullptr, RECT{75, 40, 105, 60}},
      {"bottom right", [](const RECT& r) { return RECT{r.right - 30, r.bottom - 20, r.right, r.bottom}; },
       RECT{110, 60, 140, 80}},
      // Only the corner is the skin's: the size stays the element's own.
      {"whole room", [](const RECT& r) { return r; }, RECT{40, 20, 70, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scripted.skin.AddElement(L"Frame", L"Play", SIZE{30, 20}, 4)->placement = c.placement;
    button->PlaceBySkin(room);
    const RECT placed = button->GetRectInParent();
    EXPECT_TRUE(::EqualRect(&placed, &c.expected))
        << placed.left << "," << placed.top << "," << placed.right << "," << placed.bottom;
  }
}

}  // namespace ovbuttonbase_test
