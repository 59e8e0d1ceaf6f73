// The modal message loop: its ends (done flag, watched window, time-out, WM_QUIT) and
// the handling of what is still queued.

#include "ui/framework/syswnd/OVModalLoop.h"

#include <gtest/gtest.h>

#include "ui/framework/dispatch/OVDispatchTestSupport.h"

namespace {

using ovuitest::RecordingWnd;

TEST(OVModalLoop, EndsWhenTheDoneFlagIsSet) {
  RecordingWnd window;
  ASSERT_TRUE(window.CreatePopup());
  bool done = false;
  // Message 1 sets the flag while message 2 is still queued, so the loop ends with one message
  // left for the final drain.
  window.onPrivateMessage = [&](WPARAM wParam, LPARAM) {
    if (wParam == 1) done = true;
  };
  ::PostMessageW(window.GetHwnd(), OVMessageWnd::kPrivateMessage, 1, 0);
  ::PostMessageW(window.GetHwnd(), OVMessageWnd::kPrivateMessage, 2, 0);
  window.Take();
  EXPECT_TRUE(RunModalMessageLoop(&done, OVWndRef(&window), -1));
  // What was still queued is handled after the loop.
  EXPECT_EQ(window.Take(), "OnPrivateMessage(1,0) OnPrivateMessage(2,0)");
}

TEST(OVModalLoop, WatchedWindowDyingEndsItWithFalse) {
  RecordingWnd window;
  ASSERT_TRUE(window.CreatePopup());
  ::PostMessageW(window.GetHwnd(), WM_CLOSE, 0, 0);
  // With a null flag and no time-out, only the window's death or a WM_QUIT could end the loop, and
  // false singles out the death.
  EXPECT_FALSE(RunModalMessageLoop(nullptr, OVWndRef(&window), -1));
  EXPECT_EQ(window.GetHwnd(), nullptr);
}

TEST(OVModalLoop, QuitEndsTheLoopAndIsPostedAgain) {
  ::PostQuitMessage(7);
  DWORD start = ::GetTickCount();
  // An unset reference does not count as a dead window, so the answer is true. The 20 s time-out
  // is a backstop: a missed WM_QUIT fails the 10 s bound below instead of hanging.
  EXPECT_TRUE(RunModalMessageLoop(nullptr, OVWndRef(), 20000));
  EXPECT_LT(::GetTickCount() - start, 10000u);
  MSG message;
  ASSERT_TRUE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7u);
}

TEST(OVModalLoop, QuietThreadEndsAtTheTimeOut) {
  const int kTimeouts[] = {0, 150};
  for (int timeout : kTimeouts) {
    SCOPED_TRACE(timeout);
    ovuitest::PumpMessages();
    DWORD start = ::GetTickCount();
    EXPECT_TRUE(RunModalMessageLoop(nullptr, OVWndRef(), timeout));
    DWORD elapsed = ::GetTickCount() - start;
    // The 20 ms allow for the coarse steps of GetTickCount. They are added on the left because 0 -
    // 20 would wrap in unsigned arithmetic.
    EXPECT_GE(elapsed + 20, static_cast<DWORD>(timeout));
    EXPECT_LT(elapsed, 5000u);
  }
}

}  // namespace
