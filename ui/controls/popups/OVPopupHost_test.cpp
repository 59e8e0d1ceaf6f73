// The popup host: its window protocol (attach, place, show once, close) and its content
// shown as a flat one-item menu, ended by CloseMenu, by the owner's destruction or by
// the host's own.

#include "ui/controls/popups/OVPopupHost.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/controls/menus/OVMenuTestSupport.h"
#include "ui/controls/menus/OVNotificationWnd.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/skinned/OVDrawWnd.h"

namespace {

using ovctrltest::MenuScript;
using ovctrltest::ScriptedMenuDesktop;

// A window class that counts the moves of its windows.
int g_moves = 0;
// Counts position changes only: a pure resize or show carries SWP_NOMOVE and leaves the counter
// alone. Messages still go to DefWindowProcW, so the window behaves like an ordinary one.
LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_WINDOWPOSCHANGED && (reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_NOMOVE) == 0) ++g_moves;
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// Registers the class on the first call only, through the initializer of the static name. The text
// is static too, because the returned pointer refers to its buffer.
const wchar_t* ContentClass() {
  static const wchar_t* name = [] {
    static std::wstring text = L"OVPopupHostContent-" + std::to_wstring(::GetCurrentProcessId());
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = CountingProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = text.c_str();
    ::RegisterClassW(&windowClass);
    return text.c_str();
  }();
  return name;
}

// Supplies a real child window and a fixed content size, and counts the notifications so the tests
// can check how often each one arrived.
class TestHost : public OVPopupHost {
 public:
  OVWndRef CreatePopupWindow(const OVWndRef& parent) override {
    // Created without WS_VISIBLE, so a visible window later proves that SetPopupRect showed it.
    HWND hwnd = ::CreateWindowExW(0, ContentClass(), L"", WS_CHILD, 0, 0, 10, 10, parent.GetHwnd(), nullptr,
                                  nullptr, nullptr);
    return OVWndRef(hwnd, false);
  }
  SIZE GetContentSize() override { return SIZE{120, 80}; }
  void OnPopupShown() override { ++shown; }
  void OnClosing() override { ++closing; }
  void OnPopupClosed() override { ++closed; }
  int shown = 0;
  int closing = 0;
  int closed = 0;
};

struct PlainParent {
  PlainParent() {
    // The parent has to be visible itself, since IsWindowVisible also requires every ancestor to
    // be visible.
    hwnd = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 50, 50, 300, 300, nullptr, nullptr, nullptr,
                             nullptr);
  }
  ~PlainParent() { ::DestroyWindow(hwnd); }
  HWND hwnd;
};

TEST(OVPopupHost, TheFirstRectangleShowsTheWindowOnceAndTheSameOneDoesNotMoveIt) {
  PlainParent parent;
  TestHost host;
  EXPECT_FALSE(host.SetPopupRect(RECT{0, 0, 10, 10}));  // no window yet
  OVWndRef window = host.AttachPopupWindow(OVWndRef(parent.hwnd, false));
  ASSERT_TRUE(window.IsWindow());
  EXPECT_EQ(::GetParent(window.GetHwnd()), parent.hwnd);
  EXPECT_EQ(host.GetPopupSize().cx, 120);

  // Cleared after the window is created, so that only moves made by SetPopupRect count.
  g_moves = 0;
  const RECT place{10, 20, 130, 100};
  EXPECT_TRUE(host.SetPopupRect(place));
  EXPECT_EQ(host.shown, 1);
  EXPECT_TRUE(::IsWindowVisible(window.GetHwnd()));
  EXPECT_EQ(::GetFocus(), window.GetHwnd());
  // GetWindowRect reports screen coordinates, while SetPopupRect takes the parent's client
  // coordinates. The two corner points are mapped back: with the borderless parent at 50,50, a
  // window at screen 60,70 becomes 10,20.
  RECT rect;
  ::GetWindowRect(window.GetHwnd(), &rect);
  ::MapWindowPoints(nullptr, parent.hwnd, reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.right, 130);
  int moves = g_moves;
  EXPECT_GE(moves, 1);
  // An equal rectangle returns true before any window call, so the counter must stay exactly where
  // it was.
  EXPECT_TRUE(host.SetPopupRect(place));
  EXPECT_EQ(g_moves, moves);
  // The stored rectangle is no longer empty, so this one moves the window without a second
  // OnPopupShown.
  EXPECT_TRUE(host.SetPopupRect(RECT{0, 0, 120, 80}));
  EXPECT_GT(g_moves, moves);
  EXPECT_EQ(host.shown, 1);

  EXPECT_TRUE(host.ClosePopup());
  EXPECT_EQ(host.closing, 1);
  EXPECT_EQ(host.closed, 1);
  EXPECT_FALSE(host.GetPopupWnd().IsSet());
  EXPECT_FALSE(host.SetPopupRect(place));
  // With no live window both notifications are skipped, yet the call still reports true.
  EXPECT_TRUE(host.ClosePopup());  // nothing more
  EXPECT_EQ(host.closed, 1);

  // Without the closing notice.
  host.AttachPopupWindow(OVWndRef(parent.hwnd, false));
  // Turning the flag off silences OnClosing alone: closing stays at 1 while closed rises to 2.
  host.SetNotifyClosing(false);
  host.ClosePopup();
  EXPECT_EQ(host.closing, 1);
  EXPECT_EQ(host.closed, 2);
}

// Gives each menu test a framework window as owner. Its rectangle, 100,100 to 400,130, is also the
// anchor the tests pass to ShowAsMenu.
class OVPopupHostMenu : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    owner_ = new OVDrawWnd();
    ASSERT_TRUE(owner_->Create(0, L"OVPopupHostTestOwner", L"", WS_POPUP | WS_VISIBLE, RECT{100, 100, 400, 130},
                               OVWndRef(), 0, nullptr, true, true));
  }
  void TearDown() override { delete owner_; }

  OVDrawWnd* owner_ = nullptr;
  ScriptedMenuDesktop desktop_;
};

TEST_F(OVPopupHostMenu, TheContentIsTheOnlyItemOfAFlatMenuUntilCloseMenu) {
  TestHost host;
  // Starts as true so the later check means something: ShowAsMenu itself only ever sets the flag,
  // so a false value must come from the menu run.
  bool aborted = true;
  // ShowAsMenu does not return until the menu ends, so the checks are handed over beforehand as
  // steps. The first step reports whether the popup window is visible yet; the second inspects the
  // menu and ends it.
  MenuScript script([&] { return host.GetOwnMenu(); },
                    {[&] { return host.GetPopupWnd().IsWindow() && ::IsWindowVisible(host.GetPopupWnd().GetHwnd()); },
                     [&] {
                       OVNotificationWnd* menu = host.GetOwnMenu();
                       EXPECT_EQ(host.GetMenu(), menu);
                       EXPECT_EQ(host.GetContext(), 7);
                       EXPECT_TRUE(menu->IsFlat());
                       EXPECT_TRUE(menu->IsNoScroll());
                       OVMenuLevel* root = menu->GetRootLevel();
                       EXPECT_EQ(root->GetItemCount(), 1);
                       HWND menuWindow = ovctrltest::LevelWindow(root);
                       EXPECT_EQ(::GetParent(host.GetPopupWnd().GetHwnd()), menuWindow);
                       // Flat: the window is the content's size (wider when the anchor is).
                       RECT client;
                       ::GetClientRect(menuWindow, &client);
                       // The anchor is 400 - 100 = 300 wide, more than the content's 120, so the
                       // anchor's width wins. The height stays that of the content, 80, plus the
                       // padding above and below.
                       EXPECT_EQ(client.right, 300);
                       EXPECT_EQ(client.bottom, 80 + 2 * menu->GetItemPadding());
                       RECT window;
                       ::GetWindowRect(menuWindow, &window);
                       EXPECT_EQ(window.left, 100);
                       // The menu opens directly under the anchor, whose bottom edge is 130, and
                       // lines up with its left edge at 100.
                       EXPECT_EQ(window.top, 130);
                       EXPECT_TRUE(host.CloseMenu());
                       return true;
                     }});
  EXPECT_TRUE(host.ShowAsMenu(OVWndRef(owner_), 7, RECT{100, 100, 400, 130}, -1, &aborted));
  EXPECT_FALSE(script.TimedOut());
  EXPECT_FALSE(aborted);
  EXPECT_EQ(host.shown, 1);
  // A lower bound, because ShowAsMenu calls OnPopupClosed after the run and ClosePopup may already
  // have called it when the menu window went.
  EXPECT_GE(host.closed, 1);
  EXPECT_EQ(host.GetOwnMenu(), nullptr);
  // The rectangle is emptied after a normal end, so the next run counts as a first showing again.
  EXPECT_EQ(host.GetPopupRect().right, 0);
  EXPECT_FALSE(host.CloseMenu());  // no menu any more
}

TEST_F(OVPopupHostMenu, AnOwnerDestroyedDuringTheRunAbortsIt) {
  TestHost host;
  bool aborted = false;
  MenuScript script([&] { return host.GetOwnMenu(); },
                    {[&] { return host.GetPopupWnd().IsWindow(); },
                     [&] {
                       // Destroys only the window; the owner object lives on until TearDown
                       // deletes it.
                       owner_->Destroy();
                       return true;
                     }});
  EXPECT_FALSE(host.ShowAsMenu(OVWndRef(owner_), 0, RECT{100, 100, 400, 130}, -1, &aborted));
  EXPECT_FALSE(script.TimedOut());
  EXPECT_TRUE(aborted);
}

TEST_F(OVPopupHostMenu, AHostDeletedDuringTheRunAbortsIt) {
  auto* host = new TestHost();
  bool aborted = false;
  bool deleted = false;
  // The flag is tested before host is dereferenced, because the script may ask for the menu again
  // after the host is deleted.
  MenuScript script([&]() -> OVNotificationWnd* { return deleted ? nullptr : host->GetOwnMenu(); },
                    {[&] { return host->GetPopupWnd().IsWindow(); },
                     [&] {
                       deleted = true;
                       // The destructor releases the menu while ShowAsMenu is still on the stack.
                       // That call must then return through the aborted flag, without touching a
                       // member.
                       delete host;
                       return true;
                     }});
  EXPECT_FALSE(host->ShowAsMenu(OVWndRef(owner_), 0, RECT{100, 100, 400, 130}, -1, &aborted));
  EXPECT_FALSE(script.TimedOut());
  EXPECT_TRUE(aborted);
}

TEST_F(OVPopupHostMenu, WithoutAnAbortedFlagItAlwaysCleansUp) {
  TestHost host;
  MenuScript script([&] { return host.GetOwnMenu(); },
                    {[&] { return host.GetPopupWnd().IsWindow(); }, [&] { return host.CloseMenu(); }});
  // A null flag skips both abort checks, so even an empty owner ends in the normal cleanup and a
  // true result.
  EXPECT_TRUE(host.ShowAsMenu(OVWndRef(), 0, RECT{100, 100, 400, 130}, -1, nullptr));
  EXPECT_FALSE(script.TimedOut());
  EXPECT_EQ(host.GetOwnMenu(), nullptr);
  // With the flag and no framework owner the run counts as aborted.
  bool aborted = false;
  MenuScript again([&] { return host.GetOwnMenu(); },
                   {[&] { return host.GetPopupWnd().IsWindow(); }, [&] { return host.CloseMenu(); }});
  // The same run with a flag: an empty owner is no framework window, so the flag is set even
  // though CloseMenu ended the menu in the ordinary way.
  EXPECT_FALSE(host.ShowAsMenu(OVWndRef(), 0, RECT{100, 100, 400, 130}, -1, &aborted));
  EXPECT_TRUE(aborted);
}

}  // namespace
