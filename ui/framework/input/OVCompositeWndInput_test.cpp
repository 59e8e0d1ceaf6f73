// Input routing of a composite with a real host window: mouse messages reach the
// windowless child under the point (the capture child first, the topmost first) in the
// child's coordinates and then the host's own handling; keys reach the deep focus
// child; Tab and the arrows move the focus through the focusable children.

#include "ui/framework/composite/OVCompositeWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ui/framework/dispatch/OVDispatchTestSupport.h"

namespace {

using ovuitest::Point;
using ovuitest::TestControl;

// The host: an OVSystemWnd whose default processing is logged.
class LoggingHostWnd : public OVSystemWnd {
 public:
  bool CreatePopup(DWORD style = WS_POPUP) {
    return Create(0, ovuitest::TestClassName(L"Host").c_str(), L"host", style, RECT{100, 100, 400, 300},
                  OVWndRef(), 0, nullptr, true, true);
  }
  LRESULT DefaultProc() override {
    if (log != nullptr && currentMessage_ != WM_SETCURSOR && currentMessage_ != WM_NCHITTEST) {
      log->push_back("Default");
    }
    return OVSystemWnd::DefaultProc();
  }
  std::vector<std::string>* log = nullptr;
};

// A windowless control that logs the input it receives and can take the focus.
class InputControl : public TestControl {
 public:
  InputControl(const char* label, std::vector<std::string>* log, RECT area) : label_(label), log_(log) {
    rect = area;
  }

  LRESULT OnLButtonDown(int x, int y) override { return Log("LDown", x, y), 0; }
  LRESULT OnLButtonUp(int x, int y) override { return Log("LUp", x, y), 0; }
  LRESULT OnRButtonUp(int x, int y) override { return Log("RUp", x, y), 0; }
  LRESULT OnMButtonDown(int x, int y) override { return Log("MDown", x, y), 0; }
  void OnLButtonDblClk(int x, int y) override { Log("DblClk", x, y); }
  LRESULT OnKeyDown(int key, int, int) override { return Log("KeyDown", key, 0), 0; }
  LRESULT OnChar(int character, int, int) override { return Log("Char", character, 0), 0; }
  int GetCursorAt(int, int) override { return cursor; }
  bool AcceptsDoubleClick() override { return acceptsDoubleClick; }
  bool OnContextMenu(const OVWndRef&, int x, int y) override { return Log("Menu", x, y), true; }
  LRESULT OnKillFocus(const OVWndRef& getsFocus) override {
    Log("KillFocus", getsFocus.IsSet(), 0);
    return TestControl::OnKillFocus(getsFocus);
  }
  LRESULT OnSetFocus(const OVWndRef& lostFocus) override {
    Log("SetFocus", lostFocus.IsSet(), 0);
    return TestControl::OnSetFocus(lostFocus);
  }
  LRESULT OnCaptureChanged(const OVWndRef& getsCapture) override {
    Log("CaptureLost", getsCapture.IsSet(), 0);
    return TestControl::OnCaptureChanged(getsCapture);
  }

  bool CanTakeFocus() override { return focusable && visible && enabled; }
  void SetFocus() override {
    OVWndRef parent = GetParent();
    if (OVCompositeWnd* composite = parent.IsSet() ? parent.Get()->AsComposite() : nullptr) {
      composite->SetFocusChild(this);
    }
  }
  bool HasFocus(bool) override {
    OVWndRef parent = GetParent();
    OVCompositeWnd* composite = parent.IsSet() ? parent.Get()->AsComposite() : nullptr;
    return composite != nullptr && composite->GetFocusChild(false) == this;
  }
  bool WantsKey(int key) override { return wantsKey == key; }
  DWORD GetStyle() override { return style; }
  // The capture climbs through the parents as a control's does.
  void SetCapture() override { OVControlWnd::SetCapture(); }
  void ReleaseCapture() override { OVControlWnd::ReleaseCapture(); }
  bool HasCapture() override { return OVControlWnd::HasCapture(); }

  bool acceptsDoubleClick = true;
  bool focusable = true;
  int cursor = 0;
  int wantsKey = -1;

 private:
  void Log(const char* what, int x, int y) {
    log_->push_back(label_ + ":" + what + "(" + std::to_string(x) + "," + std::to_string(y) + ")");
  }
  std::string label_;
  std::vector<std::string>* log_;
};

std::string Join(std::vector<std::string>& log) {
  std::string all;
  for (const std::string& entry : log) all += (all.empty() ? "" : " ") + entry;
  log.clear();
  return all;
}

class OVCompositeWndInput : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.CreatePopup());
    a.CreateChildOf(&host, false);
    b.CreateChildOf(&host, false);
    disabled.CreateChildOf(&host, false);
    disabled.enabled = false;
    hidden.CreateChildOf(&host, false);
    hidden.visible = false;
    host.log = &log;
  }
  void TearDown() override {
    host.log = nullptr;
    host.Destroy();
  }
  LRESULT Send(UINT message, LPARAM lParam, WPARAM wParam = 0) {
    return ::SendMessageW(host.GetHwnd(), message, wParam, lParam);
  }

  std::vector<std::string> log;
  LoggingHostWnd host;
  InputControl a{"A", &log, RECT{10, 10, 60, 60}};
  InputControl b{"B", &log, RECT{40, 40, 100, 100}};  // above A
  InputControl disabled{"D", &log, RECT{0, 0, 30, 30}};
  InputControl hidden{"H", &log, RECT{0, 0, 300, 200}};
};

TEST_F(OVCompositeWndInput, MouseGoesToTheTopmostLiveChildThenTheHost) {
  const struct {
    UINT message;
    int x, y;
    const char* expected;
  } kCases[] = {
      {WM_LBUTTONUP, 50, 50, "B:LUp(10,10) Default"},    // overlap: the later child wins
      {WM_LBUTTONUP, 20, 20, "A:LUp(10,10) Default"},    // under the disabled one
      // The default procedure follows a right-button release with WM_CONTEXTMENU (screen
      // coordinates: the host lies at 100, 100).
      {WM_RBUTTONUP, 99, 99, "B:RUp(59,59) Default B:Menu(199,199)"},
      {WM_MBUTTONDOWN, 150, 150, "Default"},             // no child: hidden one skipped
      {WM_LBUTTONUP, 5, 5, "Default"},                   // only the disabled one there
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.expected);
    Send(test.message, Point(test.x, test.y));
    EXPECT_EQ(Join(log), test.expected);
  }
}

TEST_F(OVCompositeWndInput, CaptureChildGetsEverythingInItsOwnCoordinates) {
  host.SetCaptureChild(&b);
  Send(WM_LBUTTONUP, Point(5, 5));
  EXPECT_EQ(Join(log), "B:LUp(-35,-35) Default");
  Send(WM_RBUTTONUP, Point(250, 150));
  EXPECT_EQ(Join(log), "B:RUp(210,110) Default B:Menu(350,250)");
  host.SetCaptureChild(nullptr);
  log.clear();
  Send(WM_LBUTTONUP, Point(5, 5));
  EXPECT_EQ(Join(log), "Default");
}

// The mouse capture taken from the host (a modal run disabling it, another window
// capturing, a plain release): the windowless capture child, and the one inside it,
// stop receiving every mouse message of the window and hear once that they lost the
// capture; the host capturing again changes nothing.
TEST_F(OVCompositeWndInput, CaptureTakenFromTheHostEndsTheCaptureChildren) {
  LoggingHostWnd other;
  ASSERT_TRUE(other.CreatePopup());
  InputControl inner{"I", &log, RECT{5, 5, 20, 20}};
  inner.CreateChildOf(&a, false);
  ::ShowWindow(host.GetHwnd(), SW_SHOWNOACTIVATE);
  const struct {
    const char* name;
    std::function<void()> take;
    const char* told;  // nothing when the children keep the capture
  } kCases[] = {
      {"a modal run disables the host", [&] { ::EnableWindow(host.GetHwnd(), FALSE); },
       "A:CaptureLost(0,0) I:CaptureLost(0,0)"},
      {"another window captures", [&] { ::SetCapture(other.GetHwnd()); }, "A:CaptureLost(1,0) I:CaptureLost(1,0)"},
      {"the capture is released", [] { ::ReleaseCapture(); }, "A:CaptureLost(0,0) I:CaptureLost(0,0)"},
      {"the host captures again", [&] { ::SetCapture(host.GetHwnd()); }, nullptr},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    inner.SetCapture();
    ASSERT_EQ(::GetCapture(), host.GetHwnd());
    ASSERT_EQ(host.GetCaptureChild(), &a);
    log.clear();
    test.take();
    ::EnableWindow(host.GetHwnd(), TRUE);
    log.erase(std::remove(log.begin(), log.end(), "Default"), log.end());
    EXPECT_EQ(Join(log), test.told != nullptr ? test.told : "");
    if (test.told != nullptr) {
      EXPECT_EQ(host.GetCaptureChild(), nullptr);
      EXPECT_EQ(a.GetCaptureChild(), nullptr);
      // The next press over B is B's.
      Send(WM_LBUTTONUP, Point(90, 90));
      EXPECT_EQ(Join(log), "B:LUp(50,50) Default");
    } else {
      EXPECT_EQ(host.GetCaptureChild(), &a);
      EXPECT_EQ(a.GetCaptureChild(), &inner);
      Send(WM_LBUTTONUP, Point(90, 90));
      EXPECT_EQ(Join(log), "A:LUp(80,80) Default");
      inner.ReleaseCapture();
    }
    ::ReleaseCapture();
  }
  ::ShowWindow(host.GetHwnd(), SW_HIDE);
  a.RemoveAllChildren();
  other.Destroy();
}

TEST_F(OVCompositeWndInput, DoubleClickBecomesAPressForChildrenThatRefuseIt) {
  Send(WM_LBUTTONDBLCLK, Point(20, 20));
  EXPECT_EQ(Join(log), "A:DblClk(10,10)");
  a.acceptsDoubleClick = false;
  Send(WM_LBUTTONDBLCLK, Point(20, 20));
  EXPECT_EQ(Join(log), "A:LDown(10,10)");
}

TEST_F(OVCompositeWndInput, CursorAndContextMenuComeFromTheChild) {
  b.cursor = 32649;
  EXPECT_EQ(host.GetCursorAt(70, 70), 32649);
  EXPECT_EQ(host.GetCursorAt(250, 150), 0);
  // From the keyboard the menu goes to the focus child, wherever the mouse is.
  host.SetFocusChild(&a);
  log.clear();
  Send(WM_CONTEXTMENU, Point(-1, -1), reinterpret_cast<WPARAM>(host.GetHwnd()));
  EXPECT_EQ(Join(log), "A:Menu(-1,-1)");
  POINT screen{70, 70};
  ::ClientToScreen(host.GetHwnd(), &screen);
  Send(WM_CONTEXTMENU, Point(screen.x, screen.y), reinterpret_cast<WPARAM>(host.GetHwnd()));
  EXPECT_EQ(Join(log), "B:Menu(" + std::to_string(screen.x) + "," + std::to_string(screen.y) + ")");
}

TEST_F(OVCompositeWndInput, KeysGoToTheFocusChildThenTheHost) {
  Send(WM_KEYDOWN, 0, 'A');
  EXPECT_EQ(Join(log), "Default");
  host.SetFocusChild(&b);
  log.clear();
  Send(WM_KEYDOWN, 0, 'A');
  Send(WM_CHAR, 0, 'a');
  EXPECT_EQ(Join(log), "B:KeyDown(65,0) Default B:Char(97,0) Default");
}

TEST_F(OVCompositeWndInput, TabAndArrowsMoveTheFocusInTabOrder) {
  host.SetTabNavigation(true);
  host.SetArrowNavigation(true);
  ::ShowWindow(host.GetHwnd(), SW_SHOW);
  ::SetFocus(host.GetHwnd());
  ASSERT_EQ(::GetFocus(), host.GetHwnd());
  // Tab order: B before A.
  host.MoveInTabOrder(OVWndRef(&b), OVWndRef());
  auto press = [&](WPARAM key, UINT message = WM_KEYDOWN) {
    MSG queued{host.GetHwnd(), message, key, 0, 0, {}};
    return PreTranslateMessage(&queued, nullptr, false);
  };
  // Nothing focused yet: forward goes to the first entry.
  EXPECT_TRUE(press(VK_TAB));
  EXPECT_EQ(host.GetFocusChild(false), &b);
  EXPECT_TRUE(press(VK_RIGHT));
  EXPECT_EQ(host.GetFocusChild(false), &a);
  EXPECT_TRUE(press(VK_RIGHT));  // wraps around
  EXPECT_EQ(host.GetFocusChild(false), &b);
  EXPECT_TRUE(press(VK_LEFT));
  EXPECT_EQ(host.GetFocusChild(false), &a);
  // With a modifier held down (the thread's key state, restored afterwards): Shift+Tab
  // steps back, Ctrl+Tab is never taken.
  auto pressWith = [&](int modifier, WPARAM key) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    const BYTE saved = keys[modifier];
    keys[modifier] = 0x80;
    ::SetKeyboardState(keys);
    bool taken = press(key);
    keys[modifier] = saved;
    ::SetKeyboardState(keys);
    return taken;
  };
  EXPECT_TRUE(pressWith(VK_SHIFT, VK_TAB));
  EXPECT_EQ(host.GetFocusChild(false), &b);
  EXPECT_FALSE(pressWith(VK_CONTROL, VK_TAB));
  EXPECT_EQ(host.GetFocusChild(false), &b);
  EXPECT_TRUE(press(VK_TAB));
  EXPECT_EQ(host.GetFocusChild(false), &a);
  // Characters never navigate, "%" and "'" included, nor key-up messages.
  EXPECT_FALSE(press(L'%', WM_CHAR));
  EXPECT_FALSE(press(L'\'', WM_CHAR));
  EXPECT_FALSE(press(VK_TAB, WM_KEYUP));
  EXPECT_EQ(host.GetFocusChild(false), &a);
  // A focused child that wants the key keeps it.
  a.wantsKey = VK_RIGHT;
  EXPECT_FALSE(press(VK_RIGHT));
  EXPECT_EQ(host.GetFocusChild(false), &a);
  // With one focusable entry that has the focus, Tab goes on to translation.
  b.focusable = false;
  a.wantsKey = -1;
  EXPECT_FALSE(press(VK_TAB));
  EXPECT_EQ(host.GetFocusChild(false), &a);
  ::ShowWindow(host.GetHwnd(), SW_HIDE);
}

// The focus moving from a windowless control of one host window to one of another: the
// old control loses it once, the new one gains it once.
TEST_F(OVCompositeWndInput, FocusMovingToAnotherHostTellsEachControlOnce) {
  LoggingHostWnd other;
  ASSERT_TRUE(other.CreatePopup());
  InputControl e{"E", &log, RECT{10, 10, 60, 60}};
  e.CreateChildOf(&other, false);
  ::ShowWindow(host.GetHwnd(), SW_SHOWNOACTIVATE);
  ::ShowWindow(other.GetHwnd(), SW_SHOWNOACTIVATE);
  a.SetFocus();
  ASSERT_EQ(::GetFocus(), host.GetHwnd());
  ASSERT_EQ(host.GetFocusChild(false), &a);
  log.clear();
  e.SetFocus();
  EXPECT_EQ(::GetFocus(), other.GetHwnd());
  EXPECT_EQ(other.GetFocusChild(false), &e);
  EXPECT_EQ(host.GetFocusChild(false), nullptr);
  // What the controls were told (the host's default processing aside).
  log.erase(std::remove(log.begin(), log.end(), "Default"), log.end());
  EXPECT_EQ(Join(log), "A:KillFocus(1,0) E:SetFocus(1,0)");
  ::ShowWindow(host.GetHwnd(), SW_HIDE);
  other.Destroy();
}

// A child window with children of its own: while its parent navigates by Tab, Tab inside
// it is left to the parent, which steps over all its descendants; with the parent's Tab
// navigation off, the child window steps among its own children.
TEST_F(OVCompositeWndInput, TabInsideAChildWindowIsLeftToANavigatingParent) {
  LoggingHostWnd inner;
  ASSERT_TRUE(inner.Create(0, ovuitest::TestClassName(L"Inner").c_str(), L"inner", WS_CHILD | WS_VISIBLE,
                           RECT{150, 10, 290, 190}, OVWndRef(&host), 0, nullptr, true, true));
  host.AddChild(OVWndRef(&inner), false);
  InputControl c{"C", &log, RECT{0, 0, 50, 50}};
  InputControl d{"D2", &log, RECT{0, 60, 50, 110}};
  c.CreateChildOf(&inner, false);
  d.CreateChildOf(&inner, false);
  inner.SetTabNavigation(true);
  ::ShowWindow(host.GetHwnd(), SW_SHOW);
  auto tabInInner = [&] {
    MSG queued{inner.GetHwnd(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    return PreTranslateMessage(&queued, nullptr, false);
  };

  const struct {
    const char* name;
    bool parentNavigates;
    OVWnd* expected;
  } kCases[] = {
      // Focus list of the host: A, B, then the inner window's C and D2; after the last
      // entry comes the first.
      {"the parent navigates over every descendant", true, &a},
      {"the child window navigates among its own", false, &d},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    host.SetTabNavigation(test.parentNavigates);
    d.SetFocus();
    ASSERT_EQ(::GetFocus(), inner.GetHwnd());
    ASSERT_EQ(inner.GetFocusChild(false), &d);
    if (!test.parentNavigates) c.SetFocus();
    EXPECT_TRUE(tabInInner());
    OVWnd* focused = host.GetFocusChild(true);
    EXPECT_EQ(focused, test.expected);
  }
  ::ShowWindow(host.GetHwnd(), SW_HIDE);
  host.RemoveChildRef(OVWndRef(&inner));
  inner.Destroy();
}

}  // namespace
