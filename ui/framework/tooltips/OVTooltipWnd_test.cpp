// OVTooltipWnd under the virtual display with a scripted desktop (cursor and "mouse
// over the owner"): scheduling, showing after the delay, staying near the spot, hiding
// when the cursor leaves or after the hide time, the window kept for a second after
// hiding, placement at the monitor edge and at a fixed position, clicks, key changes,
// the background fetch, and the control tips.

#include "ui/framework/tooltips/OVTooltipWnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "testing/OVScreenshot.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/monitors/OVMonitor.h"
#include "ui/framework/tooltips/OVControlTip.h"

namespace {

class ScriptedTooltipDesktop : public ovui::OVTooltipDesktop {
 public:
  OVPoint GetCursorPos() override { return cursor; }
  bool IsMouseOverOwner(const OVWndRef& owner, const OVPoint&, bool) override {
    if (::GetCurrentThreadId() != uiThread) askedOffTheUiThread = true;
    return overOwner && owner.IsWindow();
  }

  OVPoint cursor{300, 300};
  bool overOwner = true;
  DWORD uiThread = ::GetCurrentThreadId();
  std::atomic<bool> askedOffTheUiThread{false};
};

// A source whose key changes every 100 pixels to the right, and which can ask for
// the background fetch.
class ColumnSource : public OVTooltipText {
 public:
  OVTipKey GetTipKey(OVTipKey* key, const OVPoint& cursor) override {
    OVTipKey result;
    result.values[0] = cursor.x / 100;
    if (key != nullptr) *key = result;
    return result;
  }
  bool GetTip(const OVTipKey& key, OVString& out, OVOwnedRef<OVPicture>& image, bool* fetchLater) override {
    if (fetch) {
      *fetchLater = true;
      return true;
    }
    return OVTooltipText::GetTip(key, out, image, fetchLater);
  }
  bool FetchTip(const OVTipKey&, OVString& out, OVOwnedRef<OVPicture>&) override {
    if (hold != nullptr) ::WaitForSingleObject(hold, 5000);
    fetchThread = ::GetCurrentThreadId();
    out = L"Fetched";
    return true;
  }

  bool fetch = false;
  HANDLE hold = nullptr;  // when set, the fetch waits for it
  std::atomic<DWORD> fetchThread{0};
};

// The frame margins a first showing adds around the content (the shadow).
RECT ShadowMargins() {
  ovuitest::PicturePtr probe = ovuitest::NewPicture();
  probe->SetShadow(1);
  return probe->GetShadowMargins();
}

class OVTooltipWndTest : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ModulesTest::SetUp();
    ovui::SetTooltipDesktop(&desktop);
    // Shown without activation: Wine waits up to two seconds for an activated window to
    // be withdrawn when it is destroyed.
    owner = ::CreateWindowExW(WS_EX_NOACTIVATE, L"STATIC", L"owner", WS_POPUP, 250, 250, 200, 150, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    ::ShowWindow(owner, SW_SHOWNOACTIVATE);
    tooltip.SetOwner(OVWndRef(owner, false));
    tooltip.GetDefaultSource().text = L"Hello, tip";
  }
  void TearDown() override {
    tooltip.Reset();
    if (tooltip.IsWindow()) tooltip.Destroy();
    ::DestroyWindow(owner);
    ovui::SetTooltipDesktop(nullptr);
    ModulesTest::TearDown();
  }
  void MoveCursor(int x, int y) {
    desktop.cursor = OVPoint{x, y};
    tooltip.TrackCursor();
  }
  bool WaitVisible(bool visible, DWORD timeoutMs) {
    return ovuitest::PumpUntil([&] { return tooltip.IsVisible(false) == visible; }, timeoutMs);
  }

  ScriptedTooltipDesktop desktop;
  HWND owner = nullptr;
  OVTooltipWnd tooltip;
};

using OVTooltipWndTimers = OVTooltipWndTest;
using OVTooltipWndPlacement = OVTooltipWndTest;

TEST_F(OVTooltipWndTimers, ShowsAfterTheDelayStaysNearTheSpotHidesWhenTheCursorLeaves) {
  tooltip.SetShowDelay(40);
  tooltip.TrackCursor(&tooltip.GetDefaultSource());
  EXPECT_TRUE(tooltip.IsWindow());  // made to carry the show timer
  EXPECT_FALSE(tooltip.IsVisible(false));
  RECT tracking = tooltip.GetTrackingRect();
  EXPECT_EQ(tracking.left, 240);
  EXPECT_EQ(tracking.bottom, 360);

  ASSERT_TRUE(WaitVisible(true, 5000));
  EXPECT_NE(::GetWindowLongW(tooltip.GetHwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_NE(tooltip.GetPicture(), nullptr);
  RECT shown = tooltip.GetTipRect();
  EXPECT_GT(ovui::RectWidth(shown), 12);
  // Placed next to the hot rectangle (x - 5, y - 10, x + 5, y + 20), not over it; the
  // shadow in the frame margins may reach over it.
  RECT margins = ShadowMargins();
  EXPECT_TRUE(shown.top + margins.top >= 320 || shown.bottom - margins.bottom <= 290)
      << shown.top << " " << shown.bottom;
  // The screen it covers fades out over the tip within 250 ms.
  EXPECT_TRUE(ovuitest::PumpUntil([&] { return tooltip.GetFadeOverlays()->GetCount() == 0; }, 3000));
  ::UpdateWindow(tooltip.GetHwnd());
  EXPECT_FALSE(ovtest::SaveWindowScreenshot(tooltip.GetHwnd(), L"tooltip_window.png").empty());

  // Within 60 pixels of the spot the shown tip stays as it is.
  MoveCursor(355, 245);
  EXPECT_TRUE(tooltip.IsVisible(false));
  EXPECT_EQ(tooltip.GetTipRect().left, shown.left);

  // Leaving the square hides it; the window stays for the second of timer 4.
  HWND window = tooltip.GetHwnd();
  MoveCursor(361, 300);
  EXPECT_FALSE(tooltip.IsVisible(false));
  EXPECT_TRUE(tooltip.IsWindow());
  EXPECT_EQ(tooltip.GetPicture(), nullptr);

  // Coming back within the second reuses the window.
  MoveCursor(362, 300);
  ASSERT_TRUE(WaitVisible(true, 5000));
  EXPECT_EQ(tooltip.GetHwnd(), window);
}

// A tooltip that records the timers it starts, so that their intervals can be read as
// values instead of being waited for, and when each was started and went off. The
// ticks are taken at the moments themselves: a busy queue may hold a waiting test back
// from seeing a change for hundreds of milliseconds.
class RecordingTooltip : public OVTooltipWnd {
 public:
  struct Fired {
    UINT_PTR id;
    DWORD tick;
    DWORD startedTick;    // when the timer was last started before it went off
    bool visibleBefore;   // the tip was shown when the timer went off
    bool windowAfter;     // the window was still there once it was handled
  };

  bool SetTimer(UINT_PTR id, UINT milliseconds) override {
    started.push_back({id, milliseconds});
    startedTicks.push_back(::GetTickCount());
    return OVTooltipWnd::SetTimer(id, milliseconds);
  }
  LRESULT OnTimer(UINT_PTR id) override {
    Fired entry{id, ::GetTickCount(), 0, IsVisible(false), false};
    for (size_t i = started.size(); i-- > 0;) {
      if (started[i].first == id) {
        entry.startedTick = startedTicks[i];
        break;
      }
    }
    LRESULT result = OVTooltipWnd::OnTimer(id);
    entry.windowAfter = IsWindow();
    fired.push_back(entry);
    return result;
  }
  // The interval the timer was last started with; 0 when it never was.
  UINT Interval(UINT_PTR id) const {
    for (auto it = started.rbegin(); it != started.rend(); ++it) {
      if (it->first == id) return it->second;
    }
    return 0;
  }
  // The first time the timer went off; null while it has not.
  const Fired* FirstFired(UINT_PTR id) const {
    for (const Fired& entry : fired) {
      if (entry.id == id) return &entry;
    }
    return nullptr;
  }
  std::vector<std::pair<UINT_PTR, UINT>> started;
  std::vector<DWORD> startedTicks;
  std::vector<Fired> fired;
};

TEST_F(OVTooltipWndTimers, DefaultTimerIntervals) {
  RecordingTooltip recording;
  recording.SetOwner(OVWndRef(owner, false));
  recording.GetDefaultSource().text = L"Intervals";
  struct Step {
    const char* what;
    std::function<void()> act;
    UINT_PTR timer;
    UINT interval;
  };
  const Step steps[] = {
      {"scheduled: the show delay", [&] { recording.TrackCursor(&recording.GetDefaultSource()); },
       OVTooltipWnd::kTimerShow, 750},
      {"shown: the hide time", [&] { ASSERT_TRUE(recording.ShowNow()); }, OVTooltipWnd::kTimerHide, 30000},
      {"shown: the cursor check", [] {}, OVTooltipWnd::kTimerCheck, 100},
      {"shown: the screen fades out over the tip", [] {}, OVFadeOverlayList::kDrawWindowTimer, 30},
      {"hidden: the window goes a second later", [&] { recording.Hide(); }, OVTooltipWnd::kTimerDestroy, 1000},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(recording.Interval(step.timer), step.interval);
  }
  // A source's own delay wins over the show delay.
  class SlowSource : public OVTooltipText {
   public:
    int GetDelay(const OVTipKey&) override { return 2500; }
  } slow;
  slow.text = L"Slow";
  desktop.cursor = OVPoint{330, 330};
  recording.TrackCursor(&slow);
  EXPECT_EQ(recording.Interval(OVTooltipWnd::kTimerShow), 2500u);
  recording.Reset();
  if (recording.IsWindow()) recording.Destroy();
}

TEST_F(OVTooltipWndTimers, DefaultDelayIsAboutThreeQuartersOfASecond) {
  DWORD start = ::GetTickCount();
  tooltip.TrackCursor(&tooltip.GetDefaultSource());
  ASSERT_TRUE(WaitVisible(true, 5000));
  EXPECT_GE(::GetTickCount() - start, 700u);
}

TEST_F(OVTooltipWndTimers, HideTimeAndTheWindowGoesOneSecondAfterHiding) {
  // The times are read from the moments the timers were started and went off: on a
  // loaded machine the showing's fade can keep the queue busy past the hide time, so a
  // waiting test may never see the tip shown, or see it late.
  RecordingTooltip recording;
  recording.SetOwner(OVWndRef(owner, false));
  recording.GetDefaultSource().text = L"Hides";
  recording.SetHideTime(400);
  recording.SetShowDelay(20);
  recording.TrackCursor(&recording.GetDefaultSource());
  ASSERT_TRUE(ovuitest::PumpUntil([&] { return recording.FirstFired(OVTooltipWnd::kTimerHide) != nullptr; }, 5000));
  RecordingTooltip::Fired hide = *recording.FirstFired(OVTooltipWnd::kTimerHide);  // timer 1
  EXPECT_TRUE(hide.visibleBefore);
  EXPECT_GE(hide.tick - hide.startedTick, 300u);
  EXPECT_TRUE(hide.windowAfter);
  EXPECT_FALSE(recording.IsVisible(false));
  EXPECT_TRUE(ovuitest::PumpUntil([&] { return !recording.IsWindow(); }, 5000));  // timer 4
  const RecordingTooltip::Fired* destroy = recording.FirstFired(OVTooltipWnd::kTimerDestroy);
  ASSERT_NE(destroy, nullptr);
  EXPECT_GE(destroy->startedTick, hide.tick);  // started by the hiding
  EXPECT_GE(destroy->tick - destroy->startedTick, 900u);
  EXPECT_FALSE(destroy->windowAfter);

  // A later tip makes the window again.
  recording.SetHideTime(0);
  desktop.cursor = OVPoint{310, 310};
  recording.TrackCursor();
  EXPECT_TRUE(recording.IsWindow());
  EXPECT_TRUE(ovuitest::PumpUntil([&] { return recording.IsVisible(false); }, 5000));
  recording.Reset();
  if (recording.IsWindow()) recording.Destroy();
}

TEST_F(OVTooltipWndTimers, CursorCheckHidesWhenTheCursorLeavesTheOwner) {
  tooltip.SetShowDelay(20);
  tooltip.TrackCursor(&tooltip.GetDefaultSource());
  ASSERT_TRUE(WaitVisible(true, 5000));
  desktop.overOwner = false;  // timer 3, every 100 ms
  EXPECT_TRUE(WaitVisible(false, 5000));
}

TEST_F(OVTooltipWndTimers, NothingToShowOrOutsideTheOwnerShowsNothing) {
  tooltip.GetDefaultSource().text = L"";
  tooltip.Update(false);
  EXPECT_FALSE(tooltip.ShowNow());
  EXPECT_FALSE(tooltip.IsVisible(false));

  tooltip.GetDefaultSource().text = L"Text";
  desktop.overOwner = false;
  tooltip.Update(false);
  EXPECT_FALSE(tooltip.ShowNow());
  EXPECT_FALSE(tooltip.IsVisible(false));

  desktop.overOwner = true;
  tooltip.Update(false);
  EXPECT_TRUE(tooltip.ShowNow());
  EXPECT_TRUE(tooltip.IsVisible(false));
}

TEST_F(OVTooltipWndTimers, CompareKeysHidesAtOnceWhenTheContentChanges) {
  ColumnSource source;
  source.text = L"Column";
  tooltip.SetCompareKeys(true);
  tooltip.SetShowDelay(20);
  tooltip.TrackCursor(&source);
  ASSERT_TRUE(WaitVisible(true, 5000));
  EXPECT_EQ(tooltip.GetTipKey().values[0], 3);
  MoveCursor(299, 300);  // inside the square, another key
  EXPECT_FALSE(tooltip.IsVisible(false));
  EXPECT_EQ(tooltip.GetTrackingRect().left, 299 - 60);  // scheduled anew
  ASSERT_TRUE(WaitVisible(true, 5000));
  EXPECT_EQ(tooltip.GetTipKey().values[0], 2);

  // Without compare keys a changed key under a shown tip shows the new one at once.
  tooltip.SetCompareKeys(false);
  MoveCursor(301, 300);
  EXPECT_TRUE(tooltip.IsVisible(false));
  EXPECT_EQ(tooltip.GetTipKey().values[0], 3);
}

TEST_F(OVTooltipWndTimers, BackgroundFetchShowsWhatTheSourceFetched) {
  ColumnSource source;
  source.fetch = true;
  tooltip.TrackCursor(&source);
  ASSERT_TRUE(tooltip.ShowNow());
  EXPECT_TRUE(tooltip.IsFetching() || tooltip.IsVisible(false));
  ASSERT_TRUE(WaitVisible(true, 5000));
  EXPECT_FALSE(tooltip.IsFetching());
  EXPECT_NE(source.fetchThread.load(), 0u);
  EXPECT_NE(source.fetchThread.load(), ::GetCurrentThreadId());
  EXPECT_NE(tooltip.GetPicture(), nullptr);
  // The owner (which the UI thread may delete at any time) is looked at only there.
  EXPECT_FALSE(desktop.askedOffTheUiThread.load());

  // A fetch whose cursor left the owner meanwhile hides instead of showing.
  tooltip.Hide();
  HANDLE hold = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  source.hold = hold;
  tooltip.Update(false);
  ASSERT_TRUE(tooltip.ShowNow());
  ASSERT_TRUE(tooltip.IsFetching());
  desktop.overOwner = false;
  source.fetchThread = 0;
  ::SetEvent(hold);
  ASSERT_TRUE(ovuitest::PumpUntil([&] { return source.fetchThread.load() != 0; }, 5000));
  // The report arrives and is handled: the hiding empties the tracking rectangle.
  EXPECT_TRUE(ovuitest::PumpUntil([&] { return ::IsRectEmpty(&tooltip.GetTrackingRect()) != FALSE; }, 5000));
  EXPECT_FALSE(tooltip.IsVisible(false));
  // The thread that was still ending when it reported goes with the next hide once it
  // has ended (on a loaded machine it may still be ending after the report was handled).
  EXPECT_TRUE(ovuitest::PumpUntil(
      [&] {
        tooltip.Hide();
        return !tooltip.IsFetching();
      },
      5000));
  EXPECT_FALSE(tooltip.IsVisible(false));
  ::CloseHandle(hold);
}

TEST_F(OVTooltipWndTimers, ClickGivesTheFocusToTheOwnerAndNeverActivatesTheTip) {
  tooltip.Update(false);
  ASSERT_TRUE(tooltip.ShowNow());
  HWND active = ::GetActiveWindow();
  EXPECT_EQ(::SendMessageW(tooltip.GetHwnd(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(owner),
                           MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
            MA_NOACTIVATE);
  EXPECT_NE(::GetActiveWindow(), tooltip.GetHwnd());
  EXPECT_EQ(::GetFocus(), owner);
  (void)active;
}

// Messages that reach the owner, recorded by a procedure put in front of its own.
std::vector<MSG> g_ownerMessages;
WNDPROC g_ownerProcedure = nullptr;
LRESULT CALLBACK RecordOwnerMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_MOUSEFIRST && message <= 0x20D)
    g_ownerMessages.push_back(MSG{hwnd, message, wParam, lParam, 0, {}});
  return ::CallWindowProcW(g_ownerProcedure, hwnd, message, wParam, lParam);
}

TEST_F(OVTooltipWndTimers, ForwardMouseHandsMouseMessagesToTheOwner) {
  g_ownerMessages.clear();
  g_ownerProcedure = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordOwnerMessage)));
  tooltip.SetForwardMouse(true);
  tooltip.Update(false);
  ASSERT_TRUE(tooltip.ShowNow());
  RECT tip = tooltip.GetWindowRect();
  ::SendMessageW(tooltip.GetHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 7));
  ::SendMessageW(tooltip.GetHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(400, 300));
  ::SendMessageW(tooltip.GetHwnd(), WM_SETCURSOR, 0, 0);  // not a mouse message
  ASSERT_EQ(g_ownerMessages.size(), 2u);
  // The point moves into the owner's client coordinates (the owner's client area starts
  // at (250, 250) on the screen); the wheel's screen point stays.
  EXPECT_EQ(g_ownerMessages[0].message, static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_EQ(static_cast<short>(LOWORD(g_ownerMessages[0].lParam)), tip.left + 5 - 250);
  EXPECT_EQ(static_cast<short>(HIWORD(g_ownerMessages[0].lParam)), tip.top + 7 - 250);
  EXPECT_EQ(g_ownerMessages[1].lParam, MAKELPARAM(400, 300));
  EXPECT_TRUE(tooltip.IsVisible(false));
  EXPECT_NE(::GetWindowLongW(tooltip.GetHwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  ::SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_ownerProcedure));
}

TEST_F(OVTooltipWndPlacement, EdgeOfTheMonitorAndFixedPosition) {
  OVMonitor monitor(-1);
  RECT screen = monitor.GetRect(false);
  struct Case {
    const char* what;
    OVPoint cursor;
  };
  const Case cases[] = {
      {"bottom right corner", OVPoint{screen.right - 2, screen.bottom - 2}},
      {"top left corner", OVPoint{screen.left + 1, screen.top + 1}},
      {"right edge", OVPoint{screen.right - 1, (screen.top + screen.bottom) / 2}},
  };
  tooltip.GetDefaultSource().text = L"A tip with a few words that takes some room";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    desktop.cursor = c.cursor;
    tooltip.Update(false);
    ASSERT_TRUE(tooltip.ShowNow());
    RECT rect = tooltip.GetTipRect();
    EXPECT_GE(rect.left, screen.left);
    EXPECT_GE(rect.top, screen.top);
    EXPECT_LE(rect.right, screen.right);
    EXPECT_LE(rect.bottom, screen.bottom);
    tooltip.Hide();
  }

  // A fixed position puts the tip's content 6 pixels above and left of it.
  tooltip.GetDefaultSource().SetPosition(400, 200);
  tooltip.GetDefaultSource().frame = false;
  desktop.cursor = OVPoint{300, 300};
  tooltip.Update(false);
  ASSERT_TRUE(tooltip.ShowNow());
  EXPECT_EQ(tooltip.GetTipRect().left, 394);
  EXPECT_EQ(tooltip.GetTipRect().top, 194);
}

TEST_F(OVTooltipWndPlacement, OneLinePerPartAndWrapping) {
  auto shownSize = [&](const wchar_t* text) {
    tooltip.GetDefaultSource().text = text;
    tooltip.Update(false);
    EXPECT_TRUE(tooltip.ShowNow());
    RECT rect = tooltip.GetTipRect();
    tooltip.Hide();
    return SIZE{ovui::RectWidth(rect), ovui::RectHeight(rect)};
  };
  SIZE one = shownSize(L"Line");
  SIZE two = shownSize(L"Line\nLine");
  EXPECT_EQ(two.cx, one.cx);
  EXPECT_GT(two.cy, one.cy);
  std::wstring longText;
  for (int i = 0; i < 60; ++i) longText += L"word ";
  SIZE wrapped = shownSize(longText.c_str());
  OVMonitor monitor(-1);
  EXPECT_LE(wrapped.cx, ovui::RectWidth(monitor.GetRect(false)) * 55 / 100 + 40);
  EXPECT_GT(wrapped.cy, one.cy);
}

using OVControlTipShow = OVTooltipWndTest;

TEST_F(OVControlTipShow, MadeOnFirstShowFollowsTheTextAndGoesWithTheControl) {
  OVBasicWnd ownerWrapper(owner);
  OVControlTip tip;
  tip.Show(&ownerWrapper);
  EXPECT_EQ(tip.GetTooltip(), nullptr);  // no text, no tip
  tip.SetDelay(30);
  tip.SetPosition(280, 260);
  tip.SetText(L"Control");
  tip.Show(&ownerWrapper);
  ASSERT_NE(tip.GetTooltip(), nullptr);
  EXPECT_TRUE(tip.GetTooltip()->GetDefaultSource().text == L"Control");
  EXPECT_TRUE(ovuitest::PumpUntil([&] { return tip.GetTooltip()->IsVisible(false); }, 5000));
  EXPECT_EQ(tip.GetTooltip()->GetTipRect().left + ShadowMargins().left, 274);
  tip.SetText(L"Changed");
  EXPECT_TRUE(tip.GetTooltip()->GetDefaultSource().text == L"Changed");
  EXPECT_EQ(tip.GetTooltip()->GetDefaultSource().positionX, 280);
  tip.DestroyTip();
  EXPECT_EQ(tip.GetTooltip(), nullptr);
  tip.Show(&ownerWrapper);  // made again
  EXPECT_NE(tip.GetTooltip(), nullptr);
}

}  // namespace
