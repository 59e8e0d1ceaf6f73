// Radio groups made through the factory in a recording host: the exclusive check and its
// notifications, keyboard navigation with wrapping, values and captions, descriptions
// and the group's layout.

#include "ui/controls/radios/OVRadio.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/controls/OVControlsTestSupport.h"
#include "ui/controls/factory/OVControlsSetup.h"
#include "ui/framework/composite/OVControlMakers.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/layout/OVRect.h"

namespace ovradio_test {

using ovctrltest::HostWnd;

// Connects the real control factory for each test and puts the global hooks back afterwards, so
// that no test sees what another one set up.
class RadioFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts from empty makers, then ConnectControls installs the ones AddRadio needs to get a
    // radio from the host.
    ovui::SetControlMakers(ovui::OVControlMakers());
    ovui::ConnectControls();
    host.Create(nullptr);
    host.rect = RECT{0, 0, 300, 300};
  }
  void TearDown() override {
    host.KillAllTimers();
    ovui::SetControlMakers(ovui::OVControlMakers());
    ovui::SetStaticTextHooks(ovui::OVStaticTextHooks());
  }
  // A group of count radios "Radio 0".. with values "v0"..
  void Fill(OVRadioGroup& group, int count) {
    for (int i = 0; i < count; ++i) {
      OVString caption = OVString(L"Radio ") + OVString(i);
      // The stored values have a capital V, which lets the tests look them up as "v1" and see that
      // case is ignored.
      OVWndRef radio = group.AddRadio(caption, OVString(L"V") + OVString(i), OVString());
      ASSERT_TRUE(radio.IsSet());
      // Rows of 18 px every 20 px: radio 2 covers 40 to 58.
      radio.Get()->SetWindowPos(RECT{0, 20 * i, 100, 20 * i + 18}, 0, OVWndRef());
    }
    // Drops whatever the setup posted, so a test counts only its own messages.
    host.posted.clear();
  }
  ::OVRadio* Radio(OVRadioGroup& group, int index) { return static_cast<::OVRadio*>(group.GetRadio(index).Get()); }
  std::vector<int> Checks(OVRadioGroup& group) {
    std::vector<int> checks;
    for (int i = 0; i < group.GetCount(); ++i) checks.push_back(Radio(group, i)->GetCheck());
    return checks;
  }

  // Declared before host, so it is destroyed after it and the fake measuring lasts as long as the
  // windows.
  ovuitest::ScopedFakeMeasurer fake;
  HostWnd host;
};

// Gives the tests their suite name. It hides the control's class inside this namespace, which is
// why the control is written ::OVRadio here.
class OVRadio : public RadioFixture {};

TEST_F(OVRadio, Check_UnchecksTheOthersAndNotifiesOnlyForTheNewOne) {
  OVRadioGroup group(&host);
  Fill(group, 3);
  EXPECT_EQ(Radio(group, 0)->GetStyle() & WS_GROUP, static_cast<DWORD>(WS_GROUP)) << "the first starts a group";
  EXPECT_EQ(Radio(group, 1)->GetStyle() & WS_GROUP, 0u);
  ASSERT_TRUE(group.SelectFirst());
  // SelectFirst notifies as a click does; its message must not count towards the click below.
  host.posted.clear();
  // A click on the second radio.
  Radio(group, 1)->OnLButtonDown(2, 2);
  Radio(group, 1)->OnLButtonUp(2, 2);
  EXPECT_EQ(Checks(group), (std::vector<int>{0, 1, 0}));
  // Exactly one command, from the new radio: the first one lost its check without posting.
  EXPECT_EQ(host.Commands(), std::vector<WPARAM>{static_cast<WPARAM>(Radio(group, 1)->GetDlgCtrlID())});
  // Clicking the checked radio again sends nothing.
  host.posted.clear();
  // Space reaches OnClicked through the base, and SetCheck returns early because the state is
  // unchanged.
  Radio(group, 1)->OnKeyDown(VK_SPACE, 1, 0);
  EXPECT_TRUE(host.posted.empty());
  // No selection: every radio unchecked, nothing posted.
  EXPECT_FALSE(group.SetSelection(-1));
  EXPECT_EQ(Checks(group), (std::vector<int>{0, 0, 0}));
  EXPECT_TRUE(host.posted.empty());
  EXPECT_EQ(group.GetSelection(), -1);
  EXPECT_EQ(OVString(group.GetSelectedValue()), OVString());
}

TEST_F(OVRadio, UpAndDown_MoveTheCheckAndWrapAtTheEnds) {
  struct Case {
    const char* what;
    int count;
    int checked;  // before; -1 for none
    int key;
    int expected;  // the checked radio after
  };
  // The lone unchecked radio still moves, since -1 + 1 = 0 differs from -1. Once checked, Up gives
  // -1, wraps to 0 and equals the current index, so nothing is posted.
  const Case cases[] = {
      {"down from none", 3, -1, VK_DOWN, 0}, {"up from none", 3, -1, VK_UP, 1},
      {"down at the last", 3, 2, VK_DOWN, 0}, {"up at the first", 3, 0, VK_UP, 2},
      {"down in the middle", 3, 1, VK_DOWN, 2}, {"one radio, unchecked", 1, -1, VK_DOWN, 0},
      {"one radio, checked", 1, 0, VK_UP, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OVRadioGroup group(&host);
    Fill(group, c.count);
    // For -1 this only clears the group and returns false, which leaves the case with no check.
    group.SetSelection(c.checked);
    host.posted.clear();
    ::OVRadio* pressed = Radio(group, c.checked >= 0 ? c.checked : 0);
    EXPECT_TRUE(pressed->WantsKey(c.key));
    pressed->OnKeyDown(c.key, 1, 0);
    EXPECT_EQ(group.GetSelection(), c.expected);
    bool moved = c.expected != c.checked;
    EXPECT_EQ(host.Commands().size(), moved ? 1u : 0u);
    if (moved) {
      EXPECT_TRUE(Radio(group, c.expected)->HasFocus(false)) << "the checked radio takes the focus";
    }
    // The host outlives this case's group, so the radios are taken out before the group they point
    // to goes away.
    host.RemoveAllChildren();
  }
}

TEST_F(OVRadio, ValuesMatchIgnoringCaseAndCaptionsExactly) {
  OVRadioGroup group(&host);
  Fill(group, 3);
  EXPECT_EQ(group.IndexOfValue(OVString(L"v2")), 2);
  EXPECT_EQ(group.IndexOfValue(OVString(L"v")), -1) << "the whole value";
  EXPECT_TRUE(group.SetSelectionByValue(OVString(L"v1")));
  // The answer is the value as stored, not as it was spelled in the search.
  EXPECT_EQ(OVString(group.GetSelectedValue()), OVString(L"V1"));
  // Differs from the caption only in the case of its first letter, which is enough to fail.
  EXPECT_FALSE(group.SetSelectionByText(OVString(L"radio 2")));
  EXPECT_EQ(group.GetSelection(), 1) << "no caption matched: nothing changed";
  EXPECT_TRUE(group.SetSelectionByText(OVString(L"Radio 2")));
  EXPECT_EQ(group.GetSelection(), 2);
  EXPECT_TRUE(group.SelectLast());
  EXPECT_EQ(group.FindRadioByValue(OVString(L"V0")).Get(), Radio(group, 0));
  // Index 3 is one past the end of three radios.
  EXPECT_FALSE(group.GetRadio(3).IsSet());
}

TEST_F(OVRadio, Layout_DescriptionsIndentedAndEnabledOnlyForTheCheckedRadio) {
  OVRadioGroup group(&host);
  ASSERT_TRUE(group.AddRadio(OVString(L"Fast"), OVString(L"fast"), OVString(L"Uses more memory")).IsSet());
  // No description, so index 1 holds an empty label entry and Layout places the radio alone.
  ASSERT_TRUE(group.AddRadio(OVString(L"Small"), OVString(L"small"), OVString()).IsSet());
  ASSERT_TRUE(group.GetDescription(0).IsSet());
  EXPECT_FALSE(group.GetDescription(1).IsSet());
  OVRect layout(RECT{10, 10, 290, 290});
  group.Layout(&layout);
  RECT first = group.GetRadio(0).Get()->GetRectInParent();
  RECT label = group.GetDescription(0).Get()->GetRectInParent();
  RECT second = group.GetRadio(1).Get()->GetRectInParent();
  EXPECT_EQ(first.left, 10);
  EXPECT_EQ(first.top, 10);
  EXPECT_EQ(label.left, 30) << "20 px in";
  // The 8 is the layout's default gap, which also separates the label from the next radio.
  EXPECT_EQ(label.top, first.bottom + 8);
  EXPECT_EQ(second.left, 10);
  EXPECT_EQ(second.top, label.bottom + 8) << "the next radio comes after the label";
  EXPECT_GT(group.GetMaxWidth(), 0);

  // The second radio has no label of its own; checking it must still turn the first one's label
  // off.
  group.SetSelection(1);
  group.UpdateDescriptions();
  EXPECT_FALSE(group.GetDescription(0).Get()->IsEnabled(false));
  group.SetSelection(0);
  group.UpdateDescriptions();
  EXPECT_TRUE(group.GetDescription(0).Get()->IsEnabled(false));
  group.EnableAll(false);
  // Radio 1 is the unchecked one here, so EnableAll is seen to reach beyond the selection.
  EXPECT_FALSE(group.GetRadio(1).Get()->IsEnabled(false));
}

}  // namespace ovradio_test
