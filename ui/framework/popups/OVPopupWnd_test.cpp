// Popups under the virtual display: the owner they get, centring and keeping on screen
// over scripted monitors, saved placements, the modal run and its results driven by
// posted keys and messages, dialog keys, frame types and the tracking sizes.

#include "ui/framework/popups/OVPopupWnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/layout/OVRectTestSupport.h"
#include "ui/framework/monitors/OVMonitorTestSupport.h"
#include "ui/framework/popups/OVPopupWndTestSupport.h"
#include "ui/framework/skin/OVSkin.h"
#include "ui/framework/skinned/OVBackgroundRequest.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

using ovui::RectHeight;
using ovui::RectWidth;

namespace {

using ovuitest::FakeMonitor;
using ovuitest::PlainWindow;
using ovuitest::ScopedPlacementName;
using ovuitest::ScriptedMonitors;
using ovuitest::TestPopup;

using ovuitest::Text;

// The rectangle starts zeroed, so a window that no longer exists compares as 0,0,0,0 because
// GetWindowRect then fails and writes nothing.
RECT WindowRect(HWND hwnd) {
  RECT rect{};
  ::GetWindowRect(hwnd, &rect);
  return rect;
}

// A visible owner window at rect.
struct Owner {
  // The rectangle is given by its edges and turned into position and size for SetWindowPos. The
  // window has no caption or sizing border, and SWP_NOACTIVATE keeps the move from changing the
  // active window, which FindOwnerWindow may consult.
  explicit Owner(const RECT& rect) : window(WS_POPUP | WS_VISIBLE) {
    ::SetWindowPos(window.Get(), nullptr, rect.left, rect.top, RectWidth(rect), RectHeight(rect),
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  HWND Get() const { return window.Get(); }
  PlainWindow window;
};

// With kPlacementRight this makes a union of 0,0,1600,700. The right monitor ends at y 500, so the
// area below it, x 1000 to 1600 and y 500 to 700, is inside the union but on no monitor. Changing
// either rectangle changes the expected values of the tests that use them.
const FakeMonitor kPlacementMain{{0, 0, 1000, 700}, {0, 0, 1000, 660}, true, L"\\\\.\\DISPLAY1"};
const FakeMonitor kPlacementRight{{1000, 0, 1600, 500}, {1000, 0, 1600, 500}, false, L"\\\\.\\DISPLAY2"};

// The centre decides whether a rectangle is shifted or centred afresh; the union decides how far
// it is shifted. 1450,350,1650,550 has its centre at 1550,450 on the right monitor and moves 50 to
// the left to end at 1600. Its bottom stays at 550, below that monitor but within the union's 700.
// 1100,600,1300,700 lies inside the union, but its centre 1200,650 is on no monitor, so it is
// centred.
TEST(OVPopupPlacement, KeepRectOnScreenShiftsIntoTheMonitorsOrCentresOnTheFirst) {
  ScriptedMonitors monitors({kPlacementMain, kPlacementRight});
  struct Case {
    RECT rect;
    const char* expected;
  } cases[] = {
      {{100, 100, 300, 200}, "100,100,300,200"},       // inside: unchanged
      {{1450, 350, 1650, 550}, "1400,350,1600,550"},   // centre on the right monitor: shifted into the union
      {{-50, -20, 150, 80}, "0,0,200,100"},            // over the top-left corner
      {{-300, 0, 1900, 800}, "0,0,2200,800"},          // larger than the union: top and left win
      {{3000, 3000, 3200, 3100}, "400,300,600,400"},   // centre on no monitor: centred on the first
      {{1100, 600, 1300, 700}, "400,300,600,400"},     // below the right monitor, off every one
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(Text(test.rect));
    // Centring uses the first rectangle of the main monitor, not the second: the middle of 1000 x
    // 700 is 500,350, so a 200 x 100 window gets 400,300,600,400. With the height of 660 its top
    // would be 280.
    EXPECT_EQ(Text(KeepRectOnScreen(test.rect)), test.expected);
  }
}

// The owner's centre is 300,250, so a 200 x 100 window starts at 200,200. The preferred window's
// centre is 700,600, so a 100 x 100 window starts at 650,550. The scripted monitors are set up
// only after these two checks, for the case without a window.
TEST(OVPopupPlacement, CenterRectOnOwnerFollowsTheOwnerItsAnswerOrTheMonitor) {
  Owner owner(RECT{100, 100, 500, 400});
  Owner other(RECT{600, 500, 800, 700});
  EXPECT_EQ(Text(CenterRectOnOwner(200, 100, ::GetCurrentThreadId(), OVWndRef(owner.Get(), false), OVWndRef())),
            "200,200,400,300");
  // A preferred window wins over the owner.
  EXPECT_EQ(Text(CenterRectOnOwner(100, 100, ::GetCurrentThreadId(), OVWndRef(owner.Get(), false),
                                   OVWndRef(other.Get(), false))),
            "650,550,750,650");
  // No window: the primary monitor of the scripted screen.
  ScriptedMonitors monitors({kPlacementMain, kPlacementRight});
  EXPECT_EQ(Text(CenterRectOnOwner(200, 100, ::GetCurrentThreadId(), OVWndRef(), OVWndRef())), "400,300,600,400");
}

// An owner that names another window with 0x36B.
HWND g_namedWindow = nullptr;
// The handle travels back as the message result. While g_namedWindow is null the answer is zero,
// which names no window.
LRESULT CALLBACK NamingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == OVPopupWnd::kCentreOnMessage) return reinterpret_cast<LRESULT>(g_namedWindow);
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// The window that is asked sits at 0,0,100,100 and the one it names at 300,300,500,500, so the
// result shows which of them was used: centre 400,400 gives 350,350,450,450, centre 50,50 gives
// 0,0,100,100.
TEST(OVPopupPlacement, AnOwnerOfTheThreadMayNameTheWindowToCentreOn) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = NamingProc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  std::wstring className = ovuitest::TestClassName(L"Naming");
  windowClass.lpszClassName = className.c_str();
  ::RegisterClassW(&windowClass);
  // The window needs its own class because the answer to 0x36B comes from the class's window
  // procedure.
  PlainWindow naming(WS_POPUP | WS_VISIBLE, nullptr, className.c_str());
  ::SetWindowPos(naming.Get(), nullptr, 0, 0, 100, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  Owner named(RECT{300, 300, 500, 500});
  g_namedWindow = named.Get();
  // The thread id passed in must be that of the thread that created the window. The call further
  // down passes the id plus one, so the message is not sent and the window's own rectangle counts.
  EXPECT_EQ(Text(CenterRectOnOwner(100, 100, ::GetCurrentThreadId(), OVWndRef(naming.Get(), false), OVWndRef())),
            "350,350,450,450");
  // Of another thread the window is not asked.
  EXPECT_EQ(Text(CenterRectOnOwner(100, 100, ::GetCurrentThreadId() + 1, OVWndRef(naming.Get(), false),
                                   OVWndRef())),
            "0,0,100,100");
  // The named window is destroyed at the end of this test, so the global must not keep its handle.
  g_namedWindow = nullptr;
}

// The candidate belongs to this thread, so it is kept and the climb starts from it. Activating a
// popup owned by the top window makes it that window's last active popup, which is what the second
// half of the search looks at.
TEST(OVPopupPlacement, FindOwnerWindowClimbsToTheTopAndTakesAnOpenDialogButNoMenu) {
  Owner top(RECT{0, 0, 300, 300});
  PlainWindow child(WS_CHILD | WS_VISIBLE, top.Get());
  EXPECT_EQ(FindOwnerWindow(OVWndRef(child.Get(), false), false, false).GetHwnd(), top.Get());

  // An open dialog owned by the window becomes the owner instead.
  PlainWindow dialog(WS_POPUP | WS_VISIBLE, top.Get());
  ::SetActiveWindow(dialog.Get());
  // The candidate is still the child: the search climbs to the top window first and only then
  // moves to the dialog that was activated last.
  EXPECT_EQ(FindOwnerWindow(OVWndRef(child.Get(), false), false, false).GetHwnd(), dialog.Get());
  ::DestroyWindow(dialog.Get());

  // An open popup menu never does.
  WNDCLASSW menuClass{};
  menuClass.lpfnWndProc = ::DefWindowProcW;
  menuClass.hInstance = ::GetModuleHandleW(nullptr);
  menuClass.lpszClassName = OVPopupWnd::kMenuClass;
  ::RegisterClassW(&menuClass);
  PlainWindow menu(WS_POPUP | WS_VISIBLE, top.Get(), OVPopupWnd::kMenuClass);
  ::SetActiveWindow(menu.Get());
  // The menu is now the last active popup of the top window, just as the dialog was before. Only
  // its class name makes the search stay with the top window.
  EXPECT_EQ(FindOwnerWindow(OVWndRef(top.Get(), false), false, false).GetHwnd(), top.Get());
}

// A window belongs to the thread that creates it and goes when that thread ends, so the worker has
// to stay alive while the checks run. It waits on an event and pumps no messages meanwhile, so a
// message sent to its window from here would block until the worker is released.
TEST(OVPopupPlacement, FindOwnerWindowDropsACandidateOfAnotherThread) {
  HWND foreign = nullptr;
  HANDLE made = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread worker([&] {
    PlainWindow window(WS_POPUP);
    // Written before the event is set and read after the wait for it, so the two threads do not
    // race on the handle.
    foreign = window.Get();
    ::SetEvent(made);
    ::WaitForSingleObject(done, 10000);
  });
  ::WaitForSingleObject(made, 10000);
  Owner mine(RECT{0, 0, 100, 100});
  ::SetActiveWindow(mine.Get());
  // The dropped candidate leaves the search to this thread's active window, with the desktop as
  // the last resort. The checks accept either result, as long as it is set and is not the worker's
  // window.
  OVWndRef found = FindOwnerWindow(OVWndRef(foreign, false), true, false);
  EXPECT_NE(found.GetHwnd(), foreign);
  EXPECT_TRUE(found.IsSet());
  // In main-thread mode the candidate stays.
  EXPECT_EQ(FindOwnerWindow(OVWndRef(foreign, false), true, true).GetHwnd(), foreign);
  ::SetEvent(done);
  // The worker still waits on the second event until it is set, so both handles may be closed only
  // after the join.
  worker.join();
  ::CloseHandle(made);
  ::CloseHandle(done);
}

// Fixture of the tests that create a TestPopup; the tests of the free placement functions do
// without it.
class OVPopupWndModal : public ovuitest::ModulesTest {};

// One posted message and the modal result it should lead to. The message is posted with lParam 0.
struct KeyCase {
  const char* name;
  UINT message;
  WPARAM wParam;
  int expected;
};

// Enter takes the longest way: PreTranslateKey calls OnEnterKey, which posts WM_COMMAND with IDOK,
// and TestPopup::OnCommand ends the run with 1. Escape posts WM_CLOSE, and SC_CLOSE leads to the
// same message through the default window procedure; OnClose makes both -1. The private message
// carries its result, 2, in wParam.
TEST_F(OVPopupWndModal, DoModalResultsFollowThePostedKeysAndMessages) {
  const KeyCase cases[] = {
      {"Enter", WM_KEYDOWN, VK_RETURN, 1},
      {"Escape", WM_KEYDOWN, VK_ESCAPE, -1},
      {"close button", WM_SYSCOMMAND, SC_CLOSE, -1},
      {"end message", OVPopupWnd::kEndModalMessage, 2, 2},
  };
  for (const KeyCase& test : cases) {
    SCOPED_TRACE(test.name);
    Owner owner(RECT{100, 100, 700, 600});
    TestPopup popup;
    popup.preferredSize = SIZE{300, 200};
    // Posting inside WM_CREATE works because the window handle already exists; the message waits
    // in the thread's queue until messages are pumped. The capture by reference is valid because
    // DoModal returns before the loop moves on to the next case.
    popup.onCreated = [&](TestPopup& self) { ::PostMessageW(self.GetHwnd(), test.message, test.wParam, 0); };
    EXPECT_EQ(popup.DoModal(OVWndRef(owner.Get(), false), 0, 0), test.expected);
    EXPECT_EQ(popup.GetHwnd(), nullptr);
    EXPECT_TRUE(::IsWindowEnabled(owner.Get()));
  }
}

// A popup that notes whether its owner is enabled while it runs, then ends with 7.
class OwnerWatchingPopup : public TestPopup {
 public:
  LRESULT OnPrivateMessage(WPARAM, LPARAM) override {
    // Has to be read before EndModal, which enables the owner again and destroys the window the
    // owner is looked up from.
    ownerEnabled = ::IsWindowEnabled(GetParent().GetHwnd()) != FALSE;
    EndModal(7, false);
    return 0;
  }
  // Starts as true, the value the test rejects, so a handler that never ran cannot pass for a
  // disabled owner.
  bool ownerEnabled = true;
};

// The result 7 comes only from the private message handler, so it also proves that the owner's
// state was recorded during the run.
TEST_F(OVPopupWndModal, TheOwnerIsDisabledDuringTheRunAndEnabledAfterIt) {
  Owner owner(RECT{100, 100, 700, 600});
  OwnerWatchingPopup popup;
  popup.onCreated = [](TestPopup& self) { ::PostMessageW(self.GetHwnd(), OVMessageWnd::kPrivateMessage, 0, 0); };
  EXPECT_EQ(popup.DoModal(OVWndRef(owner.Get(), false), 0, 0), 7);
  EXPECT_FALSE(popup.ownerEnabled);
  EXPECT_TRUE(::IsWindowEnabled(owner.Get()));
}

// A popup that keeps its window when asked to close (as a window does that asks the user
// first and hears No), notes whether its owner is enabled afterwards, then ends with 5.
class CloseRefusingPopup : public TestPopup {
 public:
  // The base is not called, so the window is not destroyed and the modal result is not reset. The
  // run goes on after the close request.
  LRESULT OnClose() override {
    ++closes;
    return 0;
  }
  LRESULT OnPrivateMessage(WPARAM, LPARAM) override {
    ownerEnabled = ::IsWindowEnabled(GetParent().GetHwnd()) != FALSE;
    EndModal(5, false);
    return 0;
  }
  int closes = 0;
  bool ownerEnabled = true;
};

// The two messages are handled in the order they were posted: first the refused close, then the
// private message that records the owner's state. WM_CLOSE enables the owner for a moment before
// the placement is saved, so this checks that a popup still open afterwards has disabled it again.
// The result is 5, not -1, because the override leaves the result alone.
TEST_F(OVPopupWndModal, ARefusedCloseKeepsTheOwnerDisabledForTheRestOfTheRun) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
  } cases[] = {
      {"WM_CLOSE", WM_CLOSE, 0},
      {"close button", WM_SYSCOMMAND, SC_CLOSE},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Owner owner(RECT{100, 100, 700, 600});
    CloseRefusingPopup popup;
    popup.onCreated = [&](TestPopup& self) {
      ::PostMessageW(self.GetHwnd(), test.message, test.wParam, 0);
      ::PostMessageW(self.GetHwnd(), OVMessageWnd::kPrivateMessage, 0, 0);
    };
    EXPECT_EQ(popup.DoModal(OVWndRef(owner.Get(), false), 0, 0), 5);
    EXPECT_EQ(popup.closes, 1);
    EXPECT_FALSE(popup.ownerEnabled);
    EXPECT_TRUE(::IsWindowEnabled(owner.Get()));
  }
}

// Runs a handler when the private message arrives (the run has started by then).
class HandlerPopup : public TestPopup {
 public:
  // An empty handler is allowed; the message then does nothing and the run continues.
  LRESULT OnPrivateMessage(WPARAM, LPARAM) override {
    if (onPrivate) onPrivate(*this);
    return 0;
  }
  std::function<void(HandlerPopup&)> onPrivate;
};

TEST_F(OVPopupWndModal, RunsEndedFromOtherWindows) {
  // The owner goes while the popup runs: the popup goes with it, the run ends with -1.
  {
    Owner owner(RECT{100, 100, 700, 600});
    HWND ownerHwnd = owner.Get();
    HandlerPopup popup;
    popup.onCreated = [](TestPopup& self) { ::PostMessageW(self.GetHwnd(), OVMessageWnd::kPrivateMessage, 0, 0); };
    // Windows destroys owned windows together with their owner, so the popup loses its own window
    // while this handler is still running. No EndModal took place, so the result stays -1.
    popup.onPrivate = [ownerHwnd](HandlerPopup&) { ::DestroyWindow(ownerHwnd); };
    EXPECT_EQ(popup.DoModal(OVWndRef(ownerHwnd, false), 0, 0), -1);
    EXPECT_EQ(popup.GetHwnd(), nullptr);
    EXPECT_FALSE(popup.IsModalRunning());
  }
  // An inner popup's handler ends the outer run: the inner one goes with its owner, the
  // outer run keeps the result it was given, and the first owner is enabled again.
  {
    Owner owner(RECT{100, 100, 700, 600});
    HandlerPopup outer;
    HandlerPopup inner;
    int innerResult = 0;
    bool outerDisabled = false;
    outer.onCreated = [](TestPopup& self) { ::PostMessageW(self.GetHwnd(), OVMessageWnd::kPrivateMessage, 0, 0); };
    outer.onPrivate = [&](HandlerPopup& self) {
      inner.onCreated = [](TestPopup& innerSelf) {
        ::PostMessageW(innerSelf.GetHwnd(), OVMessageWnd::kPrivateMessage, 0, 0);
      };
      // Runs inside the inner modal loop, which itself runs inside the outer popup's message
      // handler. Ending the outer popup destroys its window and with it the inner one it owns. The
      // inner loop then returns -1, this handler's caller unwinds, and the outer loop returns 4.
      inner.onPrivate = [&](HandlerPopup&) {
        // Read before EndModal, while the outer window still exists; it is the inner popup's owner
        // and therefore disabled during the inner run.
        outerDisabled = !::IsWindowEnabled(self.GetHwnd());
        self.EndModal(4, false);
      };
      innerResult = inner.DoModal(OVWndRef(&self), 0, 0);
    };
    EXPECT_EQ(outer.DoModal(OVWndRef(owner.Get(), false), 0, 0), 4);
    EXPECT_TRUE(outerDisabled);
    EXPECT_EQ(innerResult, -1);
    EXPECT_EQ(inner.GetHwnd(), nullptr);
    EXPECT_TRUE(::IsWindowEnabled(owner.Get()));
  }
}

TEST_F(OVPopupWndModal, WithoutAPreferredSizeItOpensAt320By180CentredOnTheOwner) {
  Owner owner(RECT{100, 100, 700, 600});
  TestPopup popup;
  ASSERT_TRUE(popup.CreatePopup(OVWndRef(owner.Get(), false), 0, 0, false, true));
  // The owner's centre is 400,350; half of 320 x 180 is 160 and 90, which gives the left edge 240
  // and the top edge 260.
  EXPECT_EQ(Text(WindowRect(popup.GetHwnd())), "240,260,560,440");
  EXPECT_TRUE(::IsWindowVisible(popup.GetHwnd()));
  EXPECT_EQ(::GetWindow(popup.GetHwnd(), GW_OWNER), owner.Get());
  wchar_t className[64] = {};
  ::GetClassNameW(popup.GetHwnd(), className, 64);
  EXPECT_STREQ(className, L"Orvane Popup Class");
  popup.Destroy();
}

// The worker may post before the modal loop has started. The message is not lost, because the
// window exists from WM_CREATE on and its queue keeps the message until the loop fetches it.
TEST_F(OVPopupWndModal, EndModalPostedFromAWorkerEndsTheRunOnTheUiThread) {
  Owner owner(RECT{100, 100, 700, 600});
  TestPopup popup;
  std::thread worker;
  popup.onCreated = [&](TestPopup& self) {
    worker = std::thread([&self] { self.EndModal(3, true); });
  };
  EXPECT_EQ(popup.DoModal(OVWndRef(owner.Get(), false), 200, 100), 3);
  // A std::thread that is still joinable when it is destroyed terminates the process. The join
  // also keeps the popup alive for as long as the worker may use the reference to it.
  worker.join();
}

// No modal run is started here; the test pumps the messages itself and counts the calls of
// OnEnterKey. The first half posts the same key twice, with and without a menu window, so only the
// menu can explain the difference.
TEST_F(OVPopupWndModal, EnterNeitherEndsItWhileAMenuIsOpenNorFromAMultiLineEdit) {
  Owner owner(RECT{100, 100, 700, 600});
  {
    TestPopup popup;
    ASSERT_TRUE(popup.CreatePopup(OVWndRef(owner.Get(), false), 300, 200, false, true));
    WNDCLASSW menuClass{};
    menuClass.lpfnWndProc = ::DefWindowProcW;
    menuClass.hInstance = ::GetModuleHandleW(nullptr);
    menuClass.lpszClassName = OVPopupWnd::kMenuClass;
    ::RegisterClassW(&menuClass);
    {
      // Created without WS_VISIBLE: the existence of a window of this class in the process is
      // enough to hold Enter back. The inner block ends its life before the second key is posted.
      PlainWindow menu(WS_POPUP, nullptr, OVPopupWnd::kMenuClass);
      ::PostMessageW(popup.GetHwnd(), WM_KEYDOWN, VK_RETURN, 0);
      ovuitest::PumpMessages();
      EXPECT_EQ(popup.enterKeys, 0);
    }
    ::PostMessageW(popup.GetHwnd(), WM_KEYDOWN, VK_RETURN, 0);
    ovuitest::PumpMessages();
    EXPECT_EQ(popup.enterKeys, 1);
    popup.Destroy();
  }
  {
    TestPopup popup;
    ASSERT_TRUE(popup.CreatePopup(OVWndRef(owner.Get(), false), 300, 200, false, true));
    // A multi-line edit answers WM_GETDLGCODE by asking for every key, which PreTranslateKey
    // respects. The key is posted to the edit and not to the popup, because the window the message
    // is addressed to is the one that is asked.
    HWND edit = ::CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, 10, 10,
                                  200, 100, popup.GetHwnd(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    ::SetFocus(edit);
    ::PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    ::PostMessageW(edit, WM_CHAR, L'\r', 0);
    ovuitest::PumpMessages();
    EXPECT_EQ(popup.enterKeys, 0);
    EXPECT_TRUE(::IsWindow(popup.GetHwnd()));
    popup.Destroy();
  }
}

// The first block moves the window to 150,160 with a size of 410 x 310 and saves that by closing.
// The cases then open it with a requested size of 300 x 200: with the size restored the right edge
// is 150 + 410 = 560, without it 150 + 300 = 450.
TEST_F(OVPopupWndModal, APlacementIsSavedOnCloseAndRestored) {
  ScopedPlacementName name(L"OVTestPopup");
  Owner owner(RECT{100, 100, 700, 600});
  {
    TestPopup popup;
    popup.frameType = 1;
    popup.settingsName = name.Get();
    ASSERT_TRUE(popup.CreatePopup(OVWndRef(owner.Get(), false), 300, 200, false, true));
    ::SetWindowPos(popup.GetHwnd(), nullptr, 150, 160, 410, 310, SWP_NOZORDER | SWP_NOACTIVATE);
    ::PostMessageW(popup.GetHwnd(), WM_CLOSE, 0, 0);
    // The close request was posted before the loop started and is the message that ends it, with
    // -1.
    EXPECT_EQ(popup.RunModalLoop(), -1);
  }
  // The case that restores the size has to stay first. Every popup saves its placement again when
  // it is destroyed, so the later cases leave 300 x 200 behind in place of 410 x 310.
  struct Case {
    const char* name;
    int frameType;
    bool restoresSize;
    const char* expected;
  } cases[] = {
      {"sizable", 1, true, "150,160,560,470"},
      {"sizable without its size", 1, false, "150,160,450,360"},
      {"fixed", 0, true, "150,160,450,360"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TestPopup popup;
    popup.frameType = test.frameType;
    popup.restoresSize = test.restoresSize;
    popup.settingsName = name.Get();
    ASSERT_TRUE(popup.CreatePopup(OVWndRef(owner.Get(), false), 300, 200, false, true));
    EXPECT_EQ(Text(WindowRect(popup.GetHwnd())), test.expected);
    EXPECT_TRUE(::IsWindowVisible(popup.GetHwnd()));
    // Destroyed without moving: the same placement is saved again.
    popup.Destroy();
  }
}

// The stored rectangle is 400 x 300 with its centre at 5200,5150, far from the monitors. The frame
// is sizable, so a placement that was accepted would have brought its size along; the expected 300
// x 200 around 400,350 shows that position and size are both dropped.
TEST_F(OVPopupWndModal, AStoredPlacementOffEveryMonitorIsCentredOnTheOwnerAgain) {
  ScopedPlacementName name(L"OVTestPopupOff");
  WINDOWPLACEMENT stored{};
  // SetWindowPlacement needs the length to be set, and the saved value is the raw structure of 44
  // bytes, the size ReadPlacement asks for.
  stored.length = sizeof(stored);
  stored.showCmd = SW_SHOWNORMAL;
  stored.rcNormalPosition = RECT{5000, 5000, 5400, 5300};  // a second monitor no longer attached
  ASSERT_TRUE(OVSettings(OVPopupWnd::kPlacementNode, 0).SetBinary(name.Get().c_str(), &stored, sizeof(stored)));
  Owner owner(RECT{100, 100, 700, 600});
  TestPopup popup;
  popup.frameType = 1;
  popup.settingsName = name.Get();
  ASSERT_TRUE(popup.CreatePopup(OVWndRef(owner.Get(), false), 300, 200, false, true));
  EXPECT_EQ(Text(WindowRect(popup.GetHwnd())), "250,250,550,450");
  popup.Destroy();
}

// The popup has an owner, so it keeps WS_POPUP in every case. The minimum of 150 applies to the
// width only; -1 leaves the height to the values the message came with.
TEST_F(OVPopupWndModal, FrameTypesSetTheBordersAndTheTrackingSizes) {
  Owner owner(RECT{100, 100, 700, 600});
  struct Case {
    int frameType;
    bool thick;
    bool border;
    bool maximize;
  } cases[] = {
      {0, false, true, false},
      {1, true, true, true},
      {2, true, true, true},
      {3, true, true, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.frameType);
    TestPopup popup;
    popup.frameType = test.frameType;
    popup.minimumSize = SIZE{150, -1};
    ASSERT_TRUE(popup.CreatePopup(OVWndRef(owner.Get(), false), 300, 200, false, true));
    DWORD style = static_cast<DWORD>(::GetWindowLongW(popup.GetHwnd(), GWL_STYLE));
    EXPECT_EQ((style & WS_THICKFRAME) != 0, test.thick);
    EXPECT_EQ((style & WS_BORDER) != 0, test.border);
    EXPECT_EQ((style & WS_MAXIMIZEBOX) != 0, test.maximize);
    EXPECT_NE(style & WS_POPUP, 0u);
    MINMAXINFO info{};
    // Recognisable start values: a 1 or 5000 found after the message shows that the popup left
    // that coordinate alone.
    info.ptMinTrackSize = POINT{1, 1};
    info.ptMaxTrackSize = POINT{5000, 5000};
    ::SendMessageW(popup.GetHwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // Frame 2 fixes the width at the current 300 by making minimum and maximum equal, which
    // overrides the minimum of 150. Frame 3 does the same with the height of 200, while its width
    // still follows the minimum.
    EXPECT_EQ(info.ptMinTrackSize.x, test.frameType == 2 ? 300 : 150);
    EXPECT_EQ(info.ptMaxTrackSize.x, test.frameType == 2 ? 300 : 5000);
    EXPECT_EQ(info.ptMinTrackSize.y, test.frameType == 3 ? 200 : 1);
    EXPECT_EQ(info.ptMaxTrackSize.y, test.frameType == 3 ? 200 : 5000);
    popup.Destroy();
  }
}

// A windowless child that fills itself with one colour.
class FilledControl : public ovuitest::TestControl {
 public:
  bool OnDraw(OVCanvas* canvas, const RECT&, int, int) override {
    canvas->FillRect(GetClientRect(), RGB(200, 0, 0));
    return true;
  }
};

// The popup is created without placement, so it is not shown by it; the test calls PaintWindow and
// reads the offscreen image. Pixel 50,50 lies outside the child at 10,10,30,30 and shows the
// background, pixel 15,15 lies inside it and shows the child's colour.
TEST_F(OVPopupWndModal, PaintsTheSkinBackgroundAndItsChildrenThroughTheDrawnWindow) {
  ASSERT_NE(ovui::EnsureSkinService(), nullptr);
  PlainWindow owner(WS_POPUP);
  TestPopup popup;
  EXPECT_TRUE(popup.IsKindOf("OVDrawWnd"));
  ASSERT_TRUE(popup.CreatePopup(OVWndRef(owner.Get(), false), 300, 200, false, false));
  FilledControl child;
  child.Create(&popup);
  popup.AddChild(OVWndRef(&child), false);
  child.SetWindowPos(RECT{10, 10, 30, 30}, SWP_SHOWWINDOW, OVWndRef());
  ASSERT_TRUE(popup.PaintWindow(nullptr, RECT{}));
  OVPicture* painted = popup.GetOffscreenImage()->GetPicture();
  RECT client = popup.GetClientRect();
  // A reference image of the same size, with the background drawn over the whole client rectangle,
  // so that equal positions in the two images can be compared.
  OVOffscreenImage direct(client.right, client.bottom);
  ovui::PaintDialogBackground(&direct, client);
  EXPECT_EQ(ovuitest::Hex(painted->GetPixel(50, 50)), ovuitest::Hex(direct.GetPicture()->GetPixel(50, 50)));
  EXPECT_EQ(ovuitest::Hex(painted->GetPixel(15, 15)), ovuitest::Hex(ovuitest::Opaque(RGB(200, 0, 0))));
  // The child is declared after the popup and so destroyed before it; it has to leave the popup's
  // list while it still exists.
  popup.RemoveChildRef(OVWndRef(&child));
  popup.Destroy();
}

// The child half of the next test: a process with an open popup menu, until told to go.
constexpr const wchar_t* kMenuChildVariable = L"OV_TEST_MENU_CHILD";

// Does its work only when the parent test has set the environment variable; in an ordinary run the
// variable is absent, the call returns 0 and the test is skipped. The variable's value is the
// suffix of the two event names.
TEST(OVPopupWndMenuChild, Run) {
  wchar_t names[64] = {};
  if (::GetEnvironmentVariableW(kMenuChildVariable, names, 64) == 0) GTEST_SKIP() << "runs as a child only";
  std::wstring suffix(names);
  WNDCLASSW menuClass{};
  menuClass.lpfnWndProc = ::DefWindowProcW;
  menuClass.hInstance = ::GetModuleHandleW(nullptr);
  menuClass.lpszClassName = OVPopupWnd::kMenuClass;
  ::RegisterClassW(&menuClass);
  PlainWindow menu(WS_POPUP, nullptr, OVPopupWnd::kMenuClass);
  // Opened and not created: the parent creates both events before it starts this process. The
  // access rights cover just what follows, setting this event and waiting on the other. It is set
  // only after the menu window exists.
  HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, (L"OVMenuChildReady-" + suffix).c_str());
  HANDLE done = ::OpenEventW(SYNCHRONIZE, FALSE, (L"OVMenuChildDone-" + suffix).c_str());
  ASSERT_NE(ready, nullptr);
  ASSERT_NE(done, nullptr);
  ::SetEvent(ready);
  ::WaitForSingleObject(done, 30000);
  ::CloseHandle(ready);
  ::CloseHandle(done);
}

// The child process owns the only menu window, so Enter must still reach the popup. The process id
// in the event names keeps test runs going on at the same time apart.
TEST_F(OVPopupWndModal, AMenuOfAnotherProcessLeavesEnterToThePopup) {
  std::wstring suffix = std::to_wstring(::GetCurrentProcessId());
  HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, (L"OVMenuChildReady-" + suffix).c_str());
  HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, (L"OVMenuChildDone-" + suffix).c_str());
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  // Kept in a std::wstring because CreateProcessW may write to the command line buffer. The quotes
  // keep a path with spaces in one piece, and the filter limits the child to its half of the test.
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=OVPopupWndMenuChild.Run";
  ::SetEnvironmentVariableW(kMenuChildVariable, suffix.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION child{};
  // The child receives a copy of the environment at this point, so the variable can be removed
  // right afterwards. The child test is then skipped again when this process runs it itself.
  BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &child);
  ::SetEnvironmentVariableW(kMenuChildVariable, nullptr);
  ASSERT_TRUE(started);
  ASSERT_EQ(::WaitForSingleObject(ready, 30000), WAIT_OBJECT_0);
  // Shows that a search by class name alone does find the other process's menu, so the popup has
  // to tell by the process that the menu is not its own.
  ASSERT_NE(::FindWindowW(OVPopupWnd::kMenuClass, nullptr), nullptr);

  PlainWindow owner(WS_POPUP);
  TestPopup popup;
  ASSERT_TRUE(popup.CreatePopup(OVWndRef(owner.Get(), false), 300, 200, false, false));
  ::PostMessageW(popup.GetHwnd(), WM_KEYDOWN, VK_RETURN, 0);
  ovuitest::PumpMessages();
  // Counted once although a menu window exists on the desktop; with a menu of this process the
  // count stays 0.
  EXPECT_EQ(popup.enterKeys, 1);
  popup.Destroy();

  ::SetEvent(done);
  ::WaitForSingleObject(child.hProcess, 30000);
  ::CloseHandle(child.hThread);
  ::CloseHandle(child.hProcess);
  ::CloseHandle(ready);
  ::CloseHandle(done);
}

}  // namespace
