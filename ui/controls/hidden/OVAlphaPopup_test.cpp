// The hidden message window: it is message-only and never shows, owns timers and
// receives posted messages on its thread, and keeps its timer rules without a window.

#include "ui/controls/hidden/OVAlphaPopup.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/OVTestSupport.h"

namespace {

// Records what reaches the hidden window.
class RecordingPopup : public OVAlphaPopup {
 public:
  RecordingPopup() : OVAlphaPopup(true, OVString(kClassName), OVString(kWindowName)) {}
  LRESULT OnTimer(UINT_PTR id) override {
    timers.push_back(id);
    KillTimer(id);
    return OVAlphaPopup::OnTimer(id);
  }
  LRESULT OnPrivateMessage(WPARAM wParam, LPARAM) override {
    posted.push_back(static_cast<int>(wParam));
    return 0;
  }
  std::vector<UINT_PTR> timers;
  std::vector<int> posted;
};

bool IsTopLevelWindow(HWND hwnd) {
  struct Search {
    HWND wanted;
    bool found;
  } search{hwnd, false};
  ::EnumWindows(
      [](HWND window, LPARAM parameter) -> BOOL {
        auto* state = reinterpret_cast<Search*>(parameter);
        if (window == state->wanted) state->found = true;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST(OVAlphaPopup, IsAMessageOnlyWindowThatNeverShows) {
  RecordingPopup first;
  RecordingPopup second;  // the same names twice coexist
  for (RecordingPopup* popup : {&first, &second}) {
    HWND hwnd = popup->GetHwnd();
    ASSERT_TRUE(::IsWindow(hwnd));
    wchar_t text[64] = {};
    ::GetClassNameW(hwnd, text, 64);
    EXPECT_STREQ(text, L"Orvane Notification Class");
    ::GetWindowTextW(hwnd, text, 64);
    EXPECT_STREQ(text, L"Orvane Notification Window");
    EXPECT_FALSE(::IsWindowVisible(hwnd));
    EXPECT_NE(::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE, 0);
    // Message-only windows are neither top-level windows nor on the taskbar.
    EXPECT_FALSE(IsTopLevelWindow(hwnd));
    EXPECT_TRUE(popup->IsKindOf("OVSystemWnd"));
    EXPECT_STREQ(popup->GetClassName(), "OVSystemWnd");
  }
  EXPECT_NE(first.GetHwnd(), second.GetHwnd());
  EXPECT_EQ(::FindWindowExW(HWND_MESSAGE, nullptr, L"Orvane Notification Class", nullptr) != nullptr, true);
  // Create on a live window changes nothing.
  HWND before = first.GetHwnd();
  EXPECT_TRUE(first.Create(OVString(L"Orvane Notification Class"), OVString(L"Orvane Notification Window")));
  EXPECT_EQ(first.GetHwnd(), before);
}

TEST(OVAlphaPopup, TimersAndPostedMessagesArriveOnTheThread) {
  RecordingPopup popup;
  ASSERT_TRUE(popup.SetTimer(7, 10));
  ASSERT_TRUE(popup.PostMessage(OVMessageWnd::kPrivateMessage, 42, 0));
  ASSERT_TRUE(popup.PostMessage(OVMessageWnd::kPrivateMessage, 43, 0));
  EXPECT_TRUE(ovtest::PumpUntil([&] { return !popup.timers.empty() && popup.posted.size() == 2; }, 10000));
  EXPECT_EQ(popup.timers, std::vector<UINT_PTR>{7});
  EXPECT_EQ(popup.posted, (std::vector<int>{42, 43}));
  // A killed timer never fires.
  ASSERT_TRUE(popup.SetTimer(8, 10));
  EXPECT_TRUE(popup.KillTimer(8));
  ::Sleep(40);
  ovtest::PumpMessages();
  EXPECT_EQ(popup.timers, std::vector<UINT_PTR>{7});
}

TEST(OVAlphaPopup, KillTimerWithoutAWindowReportsSuccess) {
  // Creation not asked for.
  OVAlphaPopup unmade(false, OVString(OVAlphaPopup::kClassName), OVString(OVAlphaPopup::kWindowName));
  EXPECT_FALSE(unmade.IsWindow());
  EXPECT_TRUE(unmade.KillTimer(1));
  EXPECT_FALSE(unmade.SetTimer(1, 10));

  // Creation that failed: an empty class name cannot be registered.
  OVAlphaPopup failed(false, OVString(L""), OVString(L""));
  EXPECT_FALSE(failed.Create(OVString(L""), OVString(L"")));
  EXPECT_FALSE(failed.IsWindow());
  EXPECT_TRUE(failed.KillTimer(2));

  // A destroyed window.
  RecordingPopup destroyed;
  ASSERT_TRUE(destroyed.SetTimer(3, 1000));
  ASSERT_TRUE(destroyed.Destroy());
  EXPECT_FALSE(destroyed.IsWindow());
  EXPECT_TRUE(destroyed.KillTimer(3));
  // It can be made again.
  EXPECT_TRUE(destroyed.Create(OVString(OVAlphaPopup::kClassName), OVString(OVAlphaPopup::kWindowName)));
  EXPECT_TRUE(destroyed.IsWindow());
}

}  // namespace
