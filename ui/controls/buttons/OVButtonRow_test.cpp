// A row of push buttons made through the factory: tips and handlers, the measured size
// with its gaps, placing from either side, and removal.

#include "ui/controls/buttons/OVButtonRow.h"

#include <gtest/gtest.h>

#include "ui/controls/OVControlsTestSupport.h"
#include "ui/controls/factory/OVControlsSetup.h"
#include "ui/framework/composite/OVControlMakers.h"
#include "ui/framework/layout/OVRect.h"

namespace ovbuttonrow_test {

// Exercises a button row in a host window with a fixed-width fake text measurer, so the expected
// pixels can be worked out by hand. The fixture connects the controls before it creates the host
// and the click listener, and resets that wiring after the test. The test follows one row through
// its life: two buttons added, measured, placed from the right, one pressed by key, then all
// destroyed.
class Listener : public ovuitest::TestWnd {
 public:
  void Clicked() { ++clicks; }
  int clicks = 0;
};

class OVButtonRowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ovui::SetControlMakers(ovui::OVControlMakers());
    ovui::ConnectControls();
    host.Create(nullptr);
    host.rect = RECT{0, 0, 400, 100};
    listener.Create(nullptr);
  }
  void TearDown() override {
    host.KillAllTimers();
    // The makers and hooks are set through free functions, not on the fixture, so they are put
    // back to defaults here.
    ovui::SetControlMakers(ovui::OVControlMakers());
    ovui::SetStaticTextHooks(ovui::OVStaticTextHooks());
  }
  ovuitest::ScopedFakeMeasurer fake;  // 7 px a character, 15 px a line
  ovctrltest::HostWnd host;
  Listener listener;
};

// Inside this namespace the fixture hides the control class of the same name, so the test writes
// ::OVButtonRow to mean the control.
class OVButtonRow : public OVButtonRowFixture {};

TEST_F(OVButtonRow, ButtonsMeasuredAndPlacedSideBySide) {
  ::OVButtonRow row(&host, 6);
  OVWndRefT<OVButton> ok = row.AddButton(OVString(L"OK"), OVString(L"Saves"), &listener, &Listener::Clicked);
  OVWndRefT<OVButton> long_ = row.AddButton(OVString(L"Check for new downloads"), OVString());
  ASSERT_EQ(row.GetCount(), 2);
  EXPECT_EQ(OVString(ok->GetTipText()), OVString(L"Saves"));
  // 75 (the default width) + 6 + 23 x 7 + 20.
  SIZE size = row.Measure();
  EXPECT_EQ(size.cx, 75 + 6 + 181);
  EXPECT_EQ(size.cy, 23);
  OVRect layout(RECT{0, 0, 400, 30});
  row.PlaceRight(&layout);
  RECT first = ok->GetRectInParent();
  RECT second = long_->GetRectInParent();
  // The button added first takes the right edge: 400 - 75 = 325. The next ends one gap further
  // left: 325 - 6 = 319.
  EXPECT_EQ(first.right, 400);
  EXPECT_EQ(first.left, 325);
  EXPECT_EQ(second.right, 319) << "the gap between them";
  ok->OnKeyDown(VK_RETURN, 1, 0);
  EXPECT_EQ(listener.clicks, 1);
  row.DestroyAll();
  EXPECT_EQ(row.GetCount(), 0);
  EXPECT_EQ(host.GetChildCount(), 0);
  EXPECT_FALSE(ok.IsSet()) << "the buttons are gone";
}

}  // namespace ovbuttonrow_test
