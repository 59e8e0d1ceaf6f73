// The windowless control base: state answered from its fields, creation and teardown,
// input through the parent composite, the invalidation chain up to a window with an
// HWND (checked on a real window's update region), fonts, the hover tip (its tooltip
// window under the virtual display with a scripted cursor), and native windows
// following a control's visibility.

#include "ui/framework/windowless/OVControlWnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/OVTestStrings.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/layout/OVRectTestSupport.h"
#include "ui/framework/tooltips/OVTooltipWnd.h"
#include "ui/framework/windows/OVBasicWnd.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace {

using ovuitest::HostWnd;
using ovuitest::PlainWindow;
using ovuitest::TestWnd;

// A windowless top parent that records the rectangles handed up to it.
class RecordingParent : public TestWnd {
 public:
  // The base runs first, then one entry goes into each of the three vectors, so the same index in
  // all three describes one call. A null rect is stored as (-1, -1, -1, -1), which keeps it apart
  // from a real rectangle in the expectations.
  void Invalidate(bool updateNow, const RECT* rect, bool allChildren) override {
    TestWnd::Invalidate(updateNow, rect, allChildren);
    rects.push_back(rect != nullptr ? *rect : RECT{-1, -1, -1, -1});
    updates.push_back(updateNow);
    all.push_back(allChildren);
  }
  std::vector<RECT> rects;
  std::vector<bool> updates;
  std::vector<bool> all;
};

// A plain control whose dirty area can be changed and whose layouts are counted.
class Control : public OVControlWnd {
 public:
  // Runs after the base has clipped the dirty part to the control, so a positive grow can push the
  // rectangle outside the control's own bounds. With grow 0 the rectangle passes unchanged.
  void AdjustInvalidRect(RECT& rect) override {
    if (grow != 0) ::InflateRect(&rect, grow, grow);
  }
  // Counts the layout and still lets the base do it, so a test compares the counter before and
  // after a step instead of relying on its absolute value.
  void OnLayout(OVRect* layout) override {
    ++layouts;
    OVControlWnd::OnLayout(layout);
  }
  int grow = 0;
  int layouts = 0;
};

using ovuitest::Text;

// Gives the tests a fresh recording parent of 400 by 300 and a helper that builds controls inside
// it or inside each other. Controls from the helper are owned by their owner's child list;
// controls a test declares on the stack only refer to the parent and die before it.
class ControlFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    parent.Create(nullptr);
    parent.rect = RECT{0, 0, 400, 300};
  }
  // A control created inside owner at rect and added as an owned child.
  Control* Make(OVCompositeWnd* owner, const RECT& rect) {
    // Ownership passes to the owner's child list at AddChild, so the returned pointer is borrowed
    // and must not be deleted by the test. The control is created before it is positioned, because
    // SetWindowPos on a control that is not yet a window sends no invalidation.
    Control* control = new Control();
    control->Create(OVWndRef(owner));
    owner->AddChild(OVWndRef(control), true);
    control->SetWindowPos(rect, 0, OVWndRef());
    return control;
  }
  void TearDown() override { parent.KillAllTimers(); }
  RecordingParent parent;
};

using OVControlWndState = ControlFixture;

TEST_F(OVControlWndState, ConstructedAndCreated) {
  Control control;
  EXPECT_EQ(control.GetState(), kOVWndConstructed);
  EXPECT_FALSE(control.IsWindow());
  // The thread id is recorded by Create, so it still has its initial 0 here.
  EXPECT_EQ(control.GetThreadId(), 0u);
  EXPECT_EQ(control.GetStyle(), static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
  EXPECT_FALSE(control.GetTabStop());
  EXPECT_TRUE(control.IsKindOf("OVControlWnd"));
  EXPECT_TRUE(control.IsKindOf("OVCompositeWnd"));
  // The type test goes by the names each class chooses to answer, not by the C++ bases:
  // OVControlWnd derives from OVEventWnd, yet that name is not recognised.
  EXPECT_FALSE(control.IsKindOf("OVEventWnd"));
  EXPECT_STREQ(control.GetClassName(), "OVControlWnd");

  EXPECT_TRUE(control.Create(OVWndRef(&parent)));
  EXPECT_EQ(control.GetState(), kOVWndCreated);
  EXPECT_TRUE(control.IsWindow());
  EXPECT_TRUE(control.IsCurrentThread());
  EXPECT_TRUE(control.IsCurrentProcess());
  EXPECT_EQ(control.GetParent().Get(), &parent);

  control.SetDlgCtrlID(20004);
  EXPECT_EQ(control.GetDlgCtrlID(), 20004);
  EXPECT_TRUE(control.ModifyStyle(WS_VISIBLE, WS_BORDER, 0));
  // Remove is applied before add: (WS_CHILD | WS_VISIBLE) without WS_VISIBLE leaves WS_CHILD, and
  // WS_BORDER is then added.
  EXPECT_EQ(control.GetStyle(), static_cast<DWORD>(WS_CHILD | WS_BORDER));
  EXPECT_TRUE(control.IsVisible(false));  // the style does not decide visibility

  EXPECT_TRUE(control.Destroy());
  EXPECT_EQ(control.GetState(), kOVWndDestroyed);
  EXPECT_FALSE(control.IsWindow());
  EXPECT_TRUE(control.Destroy());  // nothing in state 4
  EXPECT_EQ(control.GetState(), kOVWndDestroyed);
}

// Only SW_SHOW, SW_SHOWNOACTIVATE and SW_HIDE touch the flag. The maximized and normal commands
// fall through both branches of Show, so a hidden control stays hidden after SW_SHOWNORMAL even
// though Win32 would show a window for it.
TEST_F(OVControlWndState, ShowCommandsChangeOnlyTheirState) {
  struct Case {
    bool visibleBefore;
    int command;
    bool visibleAfter;
  } cases[] = {
      {false, SW_SHOWNOACTIVATE, true}, {false, SW_SHOW, true},         {false, SW_SHOWMAXIMIZED, false},
      {true, SW_HIDE, false},           {true, SW_SHOWMAXIMIZED, true}, {false, SW_SHOWNORMAL, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + (c.visibleBefore ? " from visible" : " from hidden"));
    Control control;
    control.Create(OVWndRef(&parent));
    // Brings the control to the starting state of the row. A new control is already visible, so
    // SW_SHOW changes nothing here and SW_HIDE drops the flag.
    control.Show(c.visibleBefore ? SW_SHOW : SW_HIDE);
    EXPECT_TRUE(control.Show(c.command));
    EXPECT_EQ(control.IsVisible(false), c.visibleAfter);
  }
}

TEST_F(OVControlWndState, EnabledAndVisibleWithParents) {
  Control* outer = Make(&parent, RECT{0, 0, 100, 100});
  Control* inner = Make(outer, RECT{10, 10, 50, 50});
  outer->Enable(false);
  // Disabling the outer control leaves the inner one's flag alone. Only the query with parents
  // walks upwards and meets the disabled ancestor, so enabling the outer control again needs no
  // work on its children.
  EXPECT_TRUE(inner->IsEnabled(false));
  EXPECT_FALSE(inner->IsEnabled(true));
  outer->Enable(true);
  parent.enabled = false;  // the top of the chain counts too
  EXPECT_FALSE(inner->IsEnabled(true));
  parent.enabled = true;
  EXPECT_TRUE(inner->IsEnabled(true));

  outer->Show(SW_HIDE);
  EXPECT_TRUE(inner->IsVisible(false));
  EXPECT_FALSE(inner->IsVisible(true));
  outer->Show(SW_SHOW);
  EXPECT_TRUE(inner->IsVisible(true));
}

// A modal run disables the dialog's owner, which Win32 gives as the popup's parent: the
// dialog's controls stay enabled; a disabled child window still disables them.
TEST_F(OVControlWndState, EnabledWithParentsStopsAtTheTopLevelWindow) {
  ovuitest::PlainWindow owner;
  // The popup has no WS_CHILD style, which is what ends the ancestor walk: it is asked for its own
  // state, and its owner is not reached.
  ovuitest::PlainWindow popup(WS_POPUP, owner.Get());
  ovuitest::PlainWindow child(WS_CHILD, popup.Get());
  ::EnableWindow(owner.Get(), FALSE);
  struct Case {
    const char* what;
    HWND host;
    bool hostEnabled;
    bool enabled;
  };
  // In the last row the walk asks the child window, sees WS_CHILD, goes on to the popup, finds it
  // enabled and stops there with true. The owner stays disabled through all rows, so a walk that
  // went one step further would fail the first and last rows.
  const Case cases[] = {
      {"in a popup with a disabled owner", popup.Get(), true, true},
      {"in a disabled popup", popup.Get(), false, false},
      {"in a disabled child window", child.Get(), false, false},
      {"in a child window of the popup", child.Get(), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::EnableWindow(c.host, c.hostEnabled ? TRUE : FALSE);
    HostWnd host(c.host);
    Control* control = Make(&host, RECT{0, 0, 20, 20});
    EXPECT_EQ(control->IsEnabled(true), c.enabled);
    host.RemoveAllChildren();
    ::EnableWindow(c.host, TRUE);
  }
}

// A popup may show while its owner stays hidden (a tray program's menu, a dialog of a hidden
// main window): the popup's controls stay visible; a hidden child window still hides them.
TEST_F(OVControlWndState, VisibleWithParentsStopsAtTheTopLevelWindow) {
  ovuitest::PlainWindow owner;
  ovuitest::PlainWindow popup(WS_POPUP, owner.Get());
  ovuitest::PlainWindow child(WS_CHILD, popup.Get());
  ::ShowWindow(owner.Get(), SW_HIDE);
  struct Case {
    const char* what;
    HWND host;
    bool hostShown;
    bool visible;
  };
  const Case cases[] = {
      {"in a popup with a hidden owner", popup.Get(), true, true},
      {"in a hidden popup", popup.Get(), false, false},
      {"in a hidden child window", child.Get(), false, false},
      {"in a shown child window of the popup", child.Get(), true, true},
  };
  // Each round shows the popup and the child again before it sets the row's host, so a window
  // hidden by one row does not decide the next. Without this the popup hidden in the second row
  // would also hide the child rows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::ShowWindow(popup.Get(), SW_SHOWNOACTIVATE);
    ::ShowWindow(child.Get(), SW_SHOWNOACTIVATE);
    ::ShowWindow(c.host, c.hostShown ? SW_SHOWNOACTIVATE : SW_HIDE);
    HostWnd host(c.host);
    Control* control = Make(&host, RECT{0, 0, 20, 20});
    EXPECT_EQ(control->IsVisible(true), c.visible);
    host.RemoveAllChildren();
  }
  ::ShowWindow(popup.Get(), SW_HIDE);
}

TEST_F(OVControlWndState, OnlyAVisibleEnabledTabStopWithAnAreaTakesTheFocus) {
  // Each row after the first breaks a single condition, so a failure names the check that was
  // lost. The area check needs both extents: "empty" has width 5 - 5 = 0 and "flat" has height 3 -
  // 3 = 0.
  struct Case {
    const char* name;
    bool tabStop;
    RECT rect;
    bool enabled;
    bool visible;
    bool created;
    bool canTake;
  } cases[] = {
      {"all", true, {0, 0, 10, 10}, true, true, true, true},
      {"no tab stop", false, {0, 0, 10, 10}, true, true, true, false},
      {"empty", true, {5, 0, 5, 10}, true, true, true, false},
      {"flat", true, {0, 3, 10, 3}, true, true, true, false},
      {"disabled", true, {0, 0, 10, 10}, false, true, true, false},
      {"hidden", true, {0, 0, 10, 10}, true, false, true, false},
      {"not created", true, {0, 0, 10, 10}, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Control control;
    // The setters below also work on a control that was never created: they store their values,
    // and Invalidate returns early because the state is not a window's. Only the creation state
    // then keeps the focus away.
    if (c.created) control.Create(OVWndRef(&parent));
    control.SetTabStop(c.tabStop);
    control.SetWindowPos(c.rect, 0, OVWndRef());
    control.Enable(c.enabled);
    control.Show(c.visible ? SW_SHOW : SW_HIDE);
    EXPECT_EQ(control.CanTakeFocus(), c.canTake);
  }
  // The parent's state does not count.
  Control control;
  control.Create(OVWndRef(&parent));
  control.SetTabStop(true);
  control.SetWindowPos(RECT{0, 0, 10, 10}, 0, OVWndRef());
  // CanTakeFocus asks for the control's own flags without parents, so a hidden parent does not
  // change the answer. The parent belongs to this test's own fixture object, so it need not be
  // shown again.
  parent.visible = false;
  EXPECT_TRUE(control.CanTakeFocus());
}

TEST_F(OVControlWndState, CreatingAgainTearsDownTheFirstIncarnation) {
  Control* control = Make(&parent, RECT{0, 0, 100, 100});
  Control* child = Make(control, RECT{0, 0, 10, 10});
  // The watch answers whether the child has died without touching it; the child pointer itself
  // must not be used after the second Create.
  OVWndDestroyWatch watch(child);
  EXPECT_EQ(control->GetChildCount(), 1);
  control->Create(OVWndRef(&parent));
  EXPECT_TRUE(watch.IsDestroyed());
  EXPECT_EQ(control->GetChildCount(), 0);
  EXPECT_EQ(control->GetState(), kOVWndCreated);
}

TEST_F(OVControlWndState, PositioningLaysOutOnChangeOrWhenAsked) {
  Control* control = Make(&parent, RECT{10, 10, 110, 60});
  // Taken after Make, whose positioning has already caused a layout. The checks below count from
  // this base.
  int layouts = control->layouts;
  // The rectangle equals the stored one and layout after positioning is off, so neither branch
  // lays out. The hide flag is handled separately and still takes effect.
  control->SetWindowPos(RECT{10, 10, 110, 60}, SWP_HIDEWINDOW, OVWndRef());
  EXPECT_FALSE(control->IsVisible(false));
  EXPECT_EQ(control->layouts, layouts);
  control->SetLayoutAfterPositioning(true);
  control->SetWindowPos(RECT{10, 10, 110, 60}, SWP_SHOWWINDOW, OVWndRef());
  EXPECT_TRUE(control->IsVisible(false));
  EXPECT_EQ(control->layouts, layouts + 1);
  control->SetLayoutAfterPositioning(false);
  // A changed rectangle is laid out even with the option off, which brings the count to two. The
  // left edge moves from 10 to 20 while the right stays at 110, so the client width becomes 90.
  control->SetWindowPos(RECT{20, 10, 110, 60}, 0, OVWndRef());
  EXPECT_EQ(control->layouts, layouts + 2);
  EXPECT_EQ(Text(control->GetRectInParent()), "20,10,110,60");
  EXPECT_EQ(Text(control->GetClientRect()), "0,0,90,50");
}

using OVControlWndInvalidate = ControlFixture;

TEST_F(OVControlWndInvalidate, ClimbsTheWindowlessParentsInTheirCoordinates) {
  Control* outer = Make(&parent, RECT{10, 20, 210, 120});
  Control* inner = Make(outer, RECT{5, 5, 45, 25});
  parent.rects.clear();

  // Traced for "adjusted by the control": (2, 3, 10, 8) grown by 4 is (-2, -1, 14, 12), moved by
  // the inner origin (5, 5) it is (3, 4, 19, 17), and by the outer origin (10, 20) it is (13, 24,
  // 29, 37). For "clipped to the control" the inner size of 40 by 20 cuts the part to (30, 10, 40,
  // 20) before the same two moves.
  struct Case {
    const char* name;
    bool useRect;
    RECT rect;
    int grow;
    const char* expected;  // what reaches the top parent, "" for nothing
  } cases[] = {
      {"whole control", false, {}, 0, "15,25,55,45"},
      {"part", true, {2, 3, 10, 8}, 0, "17,28,25,33"},
      {"clipped to the control", true, {30, 10, 90, 90}, 0, "45,35,55,45"},
      {"outside the control", true, {50, 50, 60, 60}, 0, ""},
      {"adjusted by the control", true, {2, 3, 10, 8}, 4, "13,24,29,37"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    parent.rects.clear();
    parent.updates.clear();
    parent.all.clear();
    inner->grow = c.grow;
    // Both flags go in as true, so the results at the top can tell them apart: updateNow has to
    // arrive as true and allChildren as false.
    inner->Invalidate(true, c.useRect ? &c.rect : nullptr, true);
    // An empty string stands for no call at all, and the loop goes on before anything indexes the
    // empty vectors.
    if (c.expected[0] == 0) {
      EXPECT_TRUE(parent.rects.empty());
      continue;
    }
    // The outer control passes the rectangle on unchanged in its own bounds.
    ASSERT_EQ(parent.rects.size(), 1u);
    EXPECT_EQ(Text(parent.rects[0]), c.expected);
    EXPECT_TRUE(parent.updates[0]);
    EXPECT_FALSE(parent.all[0]);  // not passed on
  }
}

TEST_F(OVControlWndInvalidate, HiddenEmptyOrDeadControlsSendNothing) {
  struct Case {
    const char* name;
    std::function<void(Control*)> make;
  } cases[] = {
      {"hidden", [](Control* c) { c->Show(SW_HIDE); }},
      {"empty", [](Control* c) { c->SetWindowPos(RECT{10, 10, 10, 60}, 0, OVWndRef()); }},
      {"destroyed", [](Control* c) { c->Destroy(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Control* probe = Make(&parent, RECT{10, 10, 60, 60});
    c.make(probe);
    // Cleared after the change and not before it, because hiding a control itself sends its area
    // to the parent while the flag is still up.
    parent.rects.clear();
    probe->Invalidate(false, nullptr, false);
    EXPECT_TRUE(parent.rects.empty());
  }
  Control alone;
  alone.Create(OVWndRef());
  alone.SetWindowPos(RECT{0, 0, 10, 10}, 0, OVWndRef());
  alone.Invalidate(false, nullptr, false);  // no parent: nothing, no crash
}

TEST_F(OVControlWndInvalidate, StateChangesRepaintTheirArea) {
  Control* control = Make(&parent, RECT{10, 10, 60, 40});
  // The rows run in order on one shared control and build on each other: "disable again" expects
  // nothing only because the row before has already disabled it. A new row must leave the state
  // that the next one starts from.
  struct Case {
    const char* name;
    std::function<void()> change;
    size_t expected;
  } cases[] = {
      {"disable", [&] { control->Enable(false); }, 1},
      {"disable again", [&] { control->Enable(false); }, 0},
      {"enable", [&] { control->Enable(true); }, 1},
      // The area of a control being hidden must be repainted, or its pixels stay.
      {"hide", [&] { control->Show(SW_HIDE); }, 1},
      {"hide again", [&] { control->Show(SW_HIDE); }, 0},
      {"show", [&] { control->Show(SW_SHOW); }, 1},
      {"font without redraw", [&] { control->SetFontObject(nullptr, false, false); }, 0},
      {"font with redraw", [&] { control->SetFontObject(nullptr, true, false); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    parent.rects.clear();
    c.change();
    ASSERT_EQ(parent.rects.size(), c.expected);
    if (c.expected == 1) {
      EXPECT_EQ(Text(parent.rects[0]), "10,10,60,40");
    }
  }
}

TEST(OVControlWndInvalidateHost, ReachesTheUpdateRegionOfTheHostWindow) {
  PlainWindow top(WS_POPUP | WS_VISIBLE);
  HostWnd host(top.Get());
  auto* outer = new Control();
  outer->Create(OVWndRef(&host));
  host.AddChild(OVWndRef(outer), true);
  outer->SetWindowPos(RECT{20, 10, 180, 90}, 0, OVWndRef());
  auto* inner = new Control();
  inner->Create(OVWndRef(outer));
  outer->AddChild(OVWndRef(inner), true);
  inner->SetWindowPos(RECT{30, 15, 70, 35}, 0, OVWndRef());

  ::ValidateRect(top.Get(), nullptr);
  // The part moves by the inner origin (30, 15) to (32, 17, 42, 27), then by the outer origin (20,
  // 10) to (52, 27, 62, 37) in the client area of the host. The region was validated just before,
  // so nothing from creation or layout widens the result.
  RECT dirty{2, 2, 12, 12};
  inner->Invalidate(false, &dirty, false);
  RECT update{};
  ASSERT_TRUE(::GetUpdateRect(top.Get(), &update, FALSE));
  EXPECT_EQ(Text(update), "52,27,62,37");
  host.KillAllTimers();
}

TEST(OVControlWndThroughParent, CaptureFocusAndTimersGoThroughTheParent) {
  TestWnd parent;
  parent.Create(nullptr);
  Control a;
  Control b;
  a.Create(OVWndRef(&parent));
  b.Create(OVWndRef(&parent));

  a.SetCapture();
  EXPECT_TRUE(a.HasCapture());
  EXPECT_FALSE(b.HasCapture());
  b.ReleaseCapture();  // not the capture child: nothing
  EXPECT_TRUE(a.HasCapture());
  a.ReleaseCapture();
  EXPECT_FALSE(a.HasCapture());
  EXPECT_EQ(parent.GetCaptureChild(), nullptr);

  a.SetFocus();
  EXPECT_TRUE(a.HasFocus(false));
  // Asked with deep set to true, which the control ignores: it compares itself with the direct
  // focus child of its parent in either case.
  EXPECT_FALSE(b.HasFocus(true));
  b.SetFocus();
  EXPECT_TRUE(b.HasFocus(false));
  EXPECT_FALSE(a.HasFocus(false));

  EXPECT_TRUE(a.SetTimer(7, 100));
  EXPECT_EQ(parent.GetHostTimerCount(), 1);
  // The control's timer becomes one host timer of the parent with the same period. The timer is
  // known by control and id together, so the same id 7 asked for by the other control finds
  // nothing and leaves this one running.
  ASSERT_EQ(parent.timers.size(), 1u);
  EXPECT_EQ(parent.timers.begin()->second, 100u);
  EXPECT_FALSE(b.KillTimer(7));  // b has no timer 7
  EXPECT_TRUE(a.KillTimer(7));
  EXPECT_EQ(parent.GetHostTimerCount(), 0);
}

// Capture, focus and timers need a tracked framework parent. An empty reference fails that test,
// and so does the wrapper of a plain HWND because of its kind, so both rows expect the same quiet
// refusals.
TEST(OVControlWndThroughParent, WithoutAParentCompositeNothingHappens) {
  PlainWindow foreign;
  struct Case {
    const char* name;
    OVWndRef parent;
  } cases[] = {
      {"no parent", OVWndRef()},
      {"a plain window wrapper", OVWndRef(foreign.Get(), false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Control control;
    control.Create(c.parent);
    control.SetWindowPos(RECT{0, 0, 10, 10}, 0, OVWndRef());
    control.SetCapture();
    EXPECT_FALSE(control.HasCapture());
    control.SetFocus();
    EXPECT_FALSE(control.HasFocus(true));
    EXPECT_FALSE(control.SetTimer(1, 10));
    EXPECT_FALSE(control.KillTimer(1));
    control.ReleaseCapture();
    control.EndCrossFades();
  }
  // A cross-fade is asked of whatever parent is set, not only of a composite. The refusal is
  // therefore certain only without a parent, and is checked apart from the table.
  Control alone;
  alone.Create(OVWndRef());
  EXPECT_FALSE(alone.StartCrossFade(100, nullptr));
}

// A parent recording the cross-fade requests of its children.
class FadingParent : public TestWnd {
 public:
  // The rectangle may be dereferenced here because the control passes the address of its own
  // computed area, also when its caller gave null.
  bool StartCrossFade(int milliseconds, const RECT* rect) override {
    fades.push_back(std::to_string(milliseconds) + ":" + Text(*rect));
    return answer;
  }
  void EndCrossFades() override { ++ends; }
  std::vector<std::string> fades;
  int ends = 0;
  bool answer = true;
};

TEST(OVControlWndThroughParent, CrossFadesAreAskedOfTheParentInItsCoordinates) {
  FadingParent parent;
  parent.Create(nullptr);
  Control control;
  control.Create(OVWndRef(&parent));
  control.SetWindowPos(RECT{10, 20, 60, 50}, 0, OVWndRef());
  EXPECT_TRUE(control.StartCrossFade(250, nullptr));
  // An empty rectangle counts like null, so the request covers the whole control: (0, 0, 50, 30)
  // moved by (10, 20) gives (10, 20, 60, 50).
  RECT empty{3, 3, 3, 3};
  EXPECT_TRUE(control.StartCrossFade(250, &empty));
  RECT part{5, 5, 15, 10};
  // The parent's refusal has to come back through the control as its own result. The request is
  // recorded all the same, with (5, 5, 15, 10) moved to (15, 25, 25, 30).
  parent.answer = false;
  EXPECT_FALSE(control.StartCrossFade(100, &part));
  ASSERT_EQ(parent.fades.size(), 3u);
  EXPECT_EQ(parent.fades[0], "250:10,20,60,50");
  EXPECT_EQ(parent.fades[1], "250:10,20,60,50");
  EXPECT_EQ(parent.fades[2], "100:15,25,25,30");
  control.EndCrossFades();
  EXPECT_EQ(parent.ends, 1);
}

TEST(OVControlWndFont, OwnedFontsAreDestroyedWhenReplacedOrWithTheControl) {
  ovuitest::ScopedFakeMeasurer fake;
  // Declared outside the block so that it outlives the control and its destroy count can be read
  // after the control's destructor has run.
  ovuitest::FakeFont borrowed(1, false);
  int madeBefore = fake.measurer.fontsMade;
  {
    Control control;
    OVOwnedRef<OVFont> holder;
    control.GetFont(holder);
    EXPECT_EQ(holder.Get(), nullptr);

    control.SetFont(100, 175, 0);  // a bold caption: a new font, owned
    EXPECT_EQ(fake.measurer.fontsMade, madeBefore + 1);
    control.GetFont(holder);
    auto* made = static_cast<ovuitest::FakeFont*>(holder.Get());
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(holder.IsOwned());
    holder.Release();  // not owned: the control keeps it
    EXPECT_EQ(made->GetDestroyed(), 0);

    // Replacing the font calls Destroy on the old one because the control owned it, so the made
    // pointer is not read after this line.
    control.SetFontObject(&borrowed, false, false);  // the owned one goes
    control.GetFont(holder);
    EXPECT_EQ(holder.Get(), &borrowed);
    // Setting the font it already holds must not destroy it. Here it is not owned either, so the
    // count stays at 0 through this call and the destructor.
    control.SetFontObject(&borrowed, false, false);
  }
  EXPECT_EQ(borrowed.GetDestroyed(), 0);  // not owned: never destroyed
}

TEST(OVControlWndTip, TheTipTextFollowsTheMouse) {
  TestWnd parent;
  parent.Create(nullptr);
  Control control;
  control.Create(OVWndRef(&parent));
  control.SetWindowPos(RECT{0, 0, 50, 20}, 0, OVWndRef());
  control.SetTipText(OVString(L"Opens the folder"));
  EXPECT_EQ(ovtest::Wide(control.GetTipTextAt(0, 0)), L"Opens the folder");
  EXPECT_EQ(ovtest::Wide(control.GetTipTextAt(-100, 900)), L"Opens the folder");
  // The tip text and the shown text are separate: setting the first reaches the hover tip only at
  // the next TrackMouse.
  EXPECT_TRUE(control.GetShownTipText().IsEmpty());
  control.GetEvents()->TrackMouse(5, 5);
  EXPECT_EQ(ovtest::Wide(control.GetShownTipText()), L"Opens the folder");
  EXPECT_TRUE(control.IsMouseInside());
  control.GetEvents()->OnMouseLeave();
  EXPECT_TRUE(control.GetShownTipText().IsEmpty());
  // The control's OnMouseLeave only clears the hover tip, so the leave-poll timer is ended by hand
  // while the control is alive.
  control.KillTimer(OVCoreWnd::kTimerLeavePoll);
  parent.KillAllTimers();
}

// The tooltips' desktop with the cursor where the test puts it, always over the owner.
class ScriptedTipDesktop : public ovui::OVTooltipDesktop {
 public:
  OVPoint GetCursorPos() override { return cursor; }
  // Whatever the point, the cursor counts as over the owner while the owner is a window, so the
  // real mouse cannot take a tooltip away during a test.
  bool IsMouseOverOwner(const OVWndRef& owner, const OVPoint&, bool) override { return owner.IsWindow(); }
  OVPoint cursor{300, 300};
};

// A control with two tip areas: the left half and the right half; nothing below y 20.
class TwoAreaControl : public Control {
 public:
  // The height is tested first, so the lower part has no tip in either half: (10, 5) gives the
  // left text, (60, 5) the right one and (60, 30) an empty one.
  OVString GetTipTextAt(int x, int y) override {
    if (y >= 20) return OVString();
    return OVString(x < 50 ? L"Left half" : L"Right half");
  }
};

// Runs the hover tip against a scripted cursor. The desktop is a member of the fixture, so
// TearDown has to unhook it before the fixture object goes.
class OVControlWndHoverTip : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ModulesTest::SetUp();
    ovui::SetTooltipDesktop(&desktop);
    parent.Create(nullptr);
  }
  void TearDown() override {
    parent.KillAllTimers();
    ovui::SetTooltipDesktop(nullptr);
  }
  // control created inside the parent at (0, 0, 100, 40) with a quick tip.
  void Place(Control& control) {
    control.Create(OVWndRef(&parent));
    control.SetWindowPos(RECT{0, 0, 100, 40}, 0, OVWndRef());
    control.GetHoverTip().SetDelay(30);
  }
  // The mouse at (x, y) in the control; the tooltips' cursor follows.
  void Move(Control& control, int x, int y) {
    // The cursor moves first, because TrackMouse asks the hover tip to show itself and the tip
    // should find the cursor at the new place. The point (60, 5) becomes (360, 305).
    desktop.cursor = OVPoint{300 + x, 300 + y};
    control.GetEvents()->TrackMouse(x, y);
  }
  // Pumps messages until the tooltip is in the wanted state or 5 seconds have passed, since the
  // tip appears only after its delay. No tooltip at all counts as not shown.
  static bool WaitShown(Control& control, bool shown) {
    return ovuitest::PumpUntil(
        [&] {
          OVTooltipWnd* tooltip = control.GetHoverTip().GetTooltip();
          return (tooltip != nullptr && tooltip->IsVisible(false)) == shown;
        },
        5000);
  }
  static void Leave(Control& control) {
    control.GetEvents()->OnMouseLeave();
    control.KillTimer(OVCoreWnd::kTimerLeavePoll);
  }

  ScriptedTipDesktop desktop;
  TestWnd parent;
};

TEST_F(OVControlWndHoverTip, ShowsTheTipTextOverTheControlAndGoesWhenTheMouseLeaves) {
  Control control;
  Place(control);
  Move(control, 5, 5);
  EXPECT_EQ(control.GetHoverTip().GetTooltip(), nullptr);  // no tip text, no tooltip

  control.SetTipText(OVString(L"Opens the folder"));
  Move(control, 6, 5);
  OVTooltipWnd* tooltip = control.GetHoverTip().GetTooltip();
  ASSERT_NE(tooltip, nullptr);
  EXPECT_TRUE(tooltip->GetOwner().Get() == &control);
  ASSERT_TRUE(WaitShown(control, true));
  EXPECT_EQ(ovtest::Wide(tooltip->GetDefaultSource().text), L"Opens the folder");
  // The handle is kept because the tooltip object is gone after Leave; only the handle value can
  // still be asked about then.
  HWND window = tooltip->GetHwnd();
  EXPECT_TRUE(::IsWindowVisible(window));

  Leave(control);
  EXPECT_EQ(control.GetHoverTip().GetTooltip(), nullptr);
  EXPECT_FALSE(::IsWindow(window));  // the window went with the tooltip
  EXPECT_TRUE(control.GetShownTipText().IsEmpty());

  // Back over the control: a new tooltip.
  Move(control, 7, 5);
  EXPECT_TRUE(WaitShown(control, true));
  Leave(control);
}

TEST_F(OVControlWndHoverTip, FollowsTheTipAreasUnderTheMouse) {
  TwoAreaControl control;
  Place(control);
  Move(control, 10, 5);
  ASSERT_TRUE(WaitShown(control, true));
  OVTooltipWnd* tooltip = control.GetHoverTip().GetTooltip();
  EXPECT_EQ(ovtest::Wide(tooltip->GetDefaultSource().text), L"Left half");

  Move(control, 60, 5);  // the other area, still near the spot: shown again at once
  EXPECT_EQ(control.GetHoverTip().GetTooltip(), tooltip);
  EXPECT_EQ(ovtest::Wide(tooltip->GetDefaultSource().text), L"Right half");
  EXPECT_TRUE(tooltip->IsVisible(false));

  Move(control, 60, 30);  // a part of the control without a tip: hidden
  // The tooltip is hidden but still exists, which is why the pointer may be used here. Only
  // leaving the control removes it.
  EXPECT_FALSE(tooltip->IsVisible(false));
  Leave(control);
}

TEST_F(OVControlWndHoverTip, MovesOverOneTextKeepTheHideTime) {
  Control control;
  Place(control);
  control.SetTipText(OVString(L"Stays a while"));
  Move(control, 5, 5);
  ASSERT_TRUE(WaitShown(control, true));
  OVTooltipWnd* tooltip = control.GetHoverTip().GetTooltip();
  // With a hide time of 300 ms and a move about every 20 ms, many moves fall within it. If each
  // one restarted the time, the tip would still be visible when the loop gives up after 3 seconds.
  tooltip->SetHideTimer(300);
  // The mouse keeps moving over the control: the tip is not drawn anew with each move,
  // so it still times out.
  DWORD start = ::GetTickCount();
  int step = 0;
  while (tooltip->IsVisible(false) && ::GetTickCount() - start < 3000) {
    // The x position alternates between 6 and 5, so each call is a real move while the tip text
    // stays the same.
    Move(control, 5 + (++step % 2), 5);
    // The condition is never met, so this simply pumps messages for 20 ms and lets the tooltip's
    // timer run.
    ovuitest::PumpUntil([] { return false; }, 20);
  }
  EXPECT_FALSE(tooltip->IsVisible(false));
  Leave(control);
}

TEST_F(OVControlWndHoverTip, TheTooltipGoesWithTheControl) {
  HWND window = nullptr;
  {
    Control control;
    Place(control);
    control.SetTipText(OVString(L"Going"));
    Move(control, 5, 5);
    ASSERT_TRUE(WaitShown(control, true));
    window = control.GetHoverTip().GetTooltip()->GetHwnd();
    // Leave is not used here, because it would take the tooltip down itself; the destructor of the
    // control has to do it.
    control.KillTimer(OVCoreWnd::kTimerLeavePoll);
  }
  EXPECT_FALSE(::IsWindow(window));
}

TEST(OVControlWndNative, NativeWindowsInsideFollowTheControlsVisibility) {
  PlainWindow top(WS_POPUP | WS_VISIBLE);
  PlainWindow native(WS_CHILD, top.Get());
  HostWnd host(top.Get());
  auto* outer = new Control();
  outer->Create(OVWndRef(&host));
  host.AddChild(OVWndRef(outer), true);
  outer->SetWindowPos(RECT{0, 0, 150, 80}, 0, OVWndRef());
  auto* inner = new Control();
  inner->Create(OVWndRef(outer));
  outer->AddChild(OVWndRef(inner), true);
  inner->SetWindowPos(RECT{0, 0, 100, 50}, 0, OVWndRef());

  HostWnd wrapper(native.Get());
  OVCoreWnd* asCore = &wrapper;
  // The qualified name runs OVCoreWnd's own SetParent instead of an override. The native window
  // was created as a child of the top window, while the framework parent of its wrapper becomes
  // the inner control.
  asCore->OVCoreWnd::SetParent(OVWndRef(inner));
  // Not owned, since the wrapper lives on the stack.
  inner->AddChild(OVWndRef(&wrapper), false);
  wrapper.Show(SW_SHOWNOACTIVATE);
  EXPECT_TRUE(::IsWindowVisible(native.Get()));

  outer->Show(SW_HIDE);  // two windowless levels up
  EXPECT_FALSE(::IsWindowVisible(native.Get()));
  // Only the HWND was hidden; the wrapper's own flag is still up. That flag is what
  // UpdateNativeDescendants reads to choose between showing and hiding, so the window can come
  // back with the control.
  EXPECT_TRUE(wrapper.IsVisible(false));
  outer->Show(SW_SHOW);
  EXPECT_TRUE(::IsWindowVisible(native.Get()));

  wrapper.Show(SW_HIDE);  // hidden by itself: stays hidden when the control shows
  outer->Show(SW_HIDE);
  outer->Show(SW_SHOW);
  EXPECT_FALSE(::IsWindowVisible(native.Get()));
  // The wrapper was declared last and dies first, so it is taken out of the inner control's list
  // before that.
  inner->RemoveChildAt(0);
  host.KillAllTimers();
}

}  // namespace
