// Middle-button autoscroll: the direction rule over a table of pointer distances, the
// cursor pictures, then the real popup under the virtual display driven by posted mouse
// messages (its place, shape and capture, scrolling by the pointer's distance, the ways
// it ends), kept as a screenshot. Keys and the wheel reach autoscroll only through its
// thread hooks, which posted messages never raise: those tests hand the events to the
// hook procedures as the system would.

#include "ui/lists/autoscroll/OVAutoScrollWnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "system/modules/OVBridges.h"
#include "testing/OVScreenshot.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/lists/autoscroll/OVAutoScrollShapes.h"

namespace {

using Cursor = OVAutoScrollCursor;

TEST(OVAutoScrollDirection, StepsAndCursorFollowTheDistance) {
  struct Case {
    const char* name;
    int mode;
    int dx;
    int dy;
    int divisor;
    int stepX;
    int stepY;
    Cursor cursor;
    bool arms;
  };
  const Case cases[] = {
      {"vertical: 16 px below is still the dead zone", 1, 0, 16, 5, 0, 0, Cursor::kNeutral, false},
      {"vertical: 17 px below scrolls 3 px", 1, 0, 17, 5, 0, 3, Cursor::kDown, false},
      {"vertical: 20 px below scrolls 4 px", 1, 0, 20, 5, 0, 4, Cursor::kDown, false},
      {"vertical: 17 px above scrolls up", 1, 0, -17, 5, 0, -3, Cursor::kUp, false},
      {"vertical: sideways arms without scrolling", 1, 20, 0, 5, 0, 0, Cursor::kNeutral, true},
      {"vertical: sideways and down arms and scrolls", 1, -20, 30, 5, 0, 6, Cursor::kDown, true},
      {"vertical: at least 1 px", 1, 0, 18, 100, 0, 1, Cursor::kDown, false},
      {"vertical: at least 1 px upwards", 1, 0, -18, 100, 0, -1, Cursor::kUp, false},
      {"horizontal: 100 px right scrolls 20 px", 2, 100, 0, 5, 20, 0, Cursor::kRight, false},
      {"horizontal: 17 px left", 2, -17, 0, 5, -3, 0, Cursor::kLeft, false},
      {"horizontal: up and down arm", 2, 3, -17, 5, 0, 0, Cursor::kNeutral, true},
      {"both: dead zone", 3, 16, -16, 5, 0, 0, Cursor::kNeutral, false},
      {"both: only across", 3, 30, 5, 5, 6, 0, Cursor::kRight, false},
      {"both: only down", 3, -2, 40, 5, 0, 8, Cursor::kDown, false},
      {"both: down-right", 3, 30, 40, 5, 6, 8, Cursor::kDownRight, false},
      {"both: up-left", 3, -30, -40, 5, -6, -8, Cursor::kUpLeft, false},
      {"both: up-right", 3, 30, -40, 5, 6, -8, Cursor::kUpRight, false},
      {"both: down-left", 3, -30, 40, 5, -6, 8, Cursor::kDownLeft, false},
      {"mode 0: nothing", 0, 100, 100, 5, 0, 0, Cursor::kNeutral, false},
      {"a divisor of 0 counts as 1", 1, 0, 40, 0, 0, 40, Cursor::kDown, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVAutoScrollDirection direction = ComputeAutoScrollDirection(c.mode, c.dx, c.dy, c.divisor);
    EXPECT_EQ(direction.stepX, c.stepX);
    EXPECT_EQ(direction.stepY, c.stepY);
    EXPECT_EQ(direction.cursor, c.cursor);
    EXPECT_EQ(direction.arms, c.arms);
  }
}

// The ink of a monochrome cursor's pixel: 'b' black, 'w' white, '.' transparent.
char CursorInk(HCURSOR cursor, int x, int y) {
  ICONINFO info{};
  if (!::GetIconInfo(cursor, &info)) return '?';
  // A monochrome cursor keeps AND over XOR in one bitmap twice as high.
  BYTE bits[32 * 64 / 8] = {};
  ::GetBitmapBits(info.hbmMask, sizeof(bits), bits);
  ::DeleteObject(info.hbmMask);
  if (info.hbmColor != nullptr) ::DeleteObject(info.hbmColor);
  auto bit = [&](int row) { return (bits[row * 4 + x / 8] >> (7 - x % 8)) & 1; };
  int andBit = bit(y);
  int xorBit = bit(y + 32);
  if (andBit == 1) return xorBit == 0 ? '.' : '?';
  return xorBit == 0 ? 'b' : 'w';
}

TEST(OVAutoScrollShapes, CursorsPointWhereTheyScroll) {
  struct Case {
    const char* name;
    int mode;
    Cursor cursor;
    bool exists;
    std::vector<POINT> black;
    std::vector<POINT> clear;
  };
  const Case cases[] = {
      {"neutral of mode 1: up and down", 1, Cursor::kNeutral, true, {{15, 15}, {15, 7}, {15, 23}}, {{7, 15}, {23, 15}}},
      {"neutral of mode 2: left and right", 2, Cursor::kNeutral, true, {{7, 15}, {23, 15}}, {{15, 7}, {15, 23}}},
      {"neutral of mode 3: all four", 3, Cursor::kNeutral, true, {{15, 7}, {15, 23}, {7, 15}, {23, 15}}, {{3, 3}}},
      {"down: one large triangle below", 1, Cursor::kDown, true, {{15, 28}, {8, 21}}, {{15, 5}}},
      {"up: one large triangle above", 3, Cursor::kUp, true, {{15, 2}, {22, 9}}, {{15, 25}}},
      {"right", 2, Cursor::kRight, true, {{28, 15}}, {{5, 15}}},
      {"down-left: the corner", 3, Cursor::kDownLeft, true, {{2, 28}, {6, 26}}, {{28, 2}, {28, 28}}},
      {"up-right: the corner", 3, Cursor::kUpRight, true, {{28, 2}}, {{2, 28}}},
      {"mode 1 has no left", 1, Cursor::kLeft, false, {}, {}},
      {"mode 2 has no up", 2, Cursor::kUp, false, {}, {}},
      {"diagonals only in mode 3", 1, Cursor::kDownRight, false, {}, {}},
      {"mode 0 has none", 0, Cursor::kNeutral, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HCURSOR cursor = ovlists::CreateAutoScrollCursor(c.mode, c.cursor);
    ASSERT_EQ(cursor != nullptr, c.exists);
    if (cursor == nullptr) continue;
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(cursor, &info));
    ::DeleteObject(info.hbmMask);
    if (info.hbmColor != nullptr) ::DeleteObject(info.hbmColor);
    EXPECT_EQ(info.xHotspot, 15u);
    EXPECT_EQ(info.yHotspot, 15u);
    for (POINT p : c.black) EXPECT_EQ(CursorInk(cursor, p.x, p.y), 'b') << p.x << "," << p.y;
    for (POINT p : c.clear) EXPECT_EQ(CursorInk(cursor, p.x, p.y), '.') << p.x << "," << p.y;
    // The diamond at the hot spot is outlined in white.
    EXPECT_EQ(CursorInk(cursor, 15, 15), 'b');
    EXPECT_EQ(CursorInk(cursor, 12, 15), 'w');
    ::DestroyCursor(cursor);
  }
  EXPECT_EQ(ovlists::CreateAutoScrollIcon(0), nullptr);
  HICON icon = ovlists::CreateAutoScrollIcon(3);
  ASSERT_NE(icon, nullptr);
  ::DestroyIcon(icon);
}

// Records what autoscroll scrolls.
class RecordingTarget : public OVAutoScrollTarget {
 public:
  void ScrollBy(int dx, int dy) override { steps.push_back({dx, dy}); }
  std::vector<POINT> steps;
};

// A list stand-in to be focused, a recording target, and the cursor put at the origin
// before each start (so a pointer move the system reports by itself lands in the dead
// zone).
class OVAutoScrollWndLive : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ModulesTest::SetUp();
    list_ = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 100, 100, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
    ::ShowWindow(list_, SW_SHOWNOACTIVATE);
    ASSERT_NE(list_, nullptr);
  }
  void TearDown() override {
    if (OVAutoScrollWnd* open = OVAutoScrollWnd::GetOpen()) open->Destroy();
    if (::IsWindow(list_)) ::DestroyWindow(list_);
    ovuitest::PumpMessages();
  }

  OVAutoScrollWnd* Start(int mode) {
    ::SetCursorPos(origin_.x, origin_.y);
    cursor_ = origin_;
    OVAutoScrollWnd* window = OVAutoScrollWnd::Start(&target_, OVWndRef(list_, false), origin_.x, origin_.y,
                                                     OVAutoScrollWnd::kListDivisor, OVAutoScrollWnd::kListPeriodMs,
                                                     mode);
    if (window != nullptr) hwnd_ = window->GetHwnd();
    ovuitest::PumpMessages();
    return window;
  }
  // Posts a mouse message at dx, dy px from the origin, in the popup's coordinates; a
  // move takes the real cursor there too, so a move the system reports agrees.
  void Post(UINT message, int dx, int dy, WPARAM keys = 0) {
    if (message == WM_MOUSEMOVE) {
      cursor_ = POINT{origin_.x + dx, origin_.y + dy};
      ::SetCursorPos(cursor_.x, cursor_.y);
    }
    int x = OVAutoScrollWnd::kOriginOffset + dx;
    int y = OVAutoScrollWnd::kOriginOffset + dy;
    ::PostMessageW(hwnd_, message, keys, MAKELPARAM(x, y));
    ovuitest::PumpMessages();
  }
  // The steps of the next ticks after forgetting the earlier ones.
  std::vector<POINT> NextSteps(size_t count) {
    target_.steps.clear();
    ovuitest::PumpUntil([&] { return target_.steps.size() >= count; }, 5000);
    return target_.steps;
  }
  // The steps of the ticks within ms (a few ticks of 30 ms).
  std::vector<POINT> StepsWithin(DWORD ms) {
    target_.steps.clear();
    ovuitest::PumpUntil([] { return false; }, ms);
    return target_.steps;
  }
  // Runs an attempt up to eight times, as the other window tests do. The test programs of
  // one run share a display: another program's window taking the activation takes the
  // capture too, which ends autoscroll as it should, and another program moving the
  // cursor moves the pointer autoscroll follows. An attempt answers false when either
  // happened before it was done (it checks nothing then), and the next one starts afresh.
  void WithRetries(const std::function<bool()>& attempt) {
    for (int i = 0; i < 8; ++i) {
      if (attempt()) return;
      if (OVAutoScrollWnd* open = OVAutoScrollWnd::GetOpen()) open->Destroy();
      ovuitest::PumpMessages();
    }
    ADD_FAILURE() << "autoscroll ended early in every attempt";
  }
  // The attempt's autoscroll is still open, and the cursor is where the test left it.
  bool StillOpen(OVAutoScrollWnd* window) {
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    return window != nullptr && OVAutoScrollWnd::GetOpen() == window && cursor.x == cursor_.x &&
           cursor.y == cursor_.y;
  }
  bool Ended() {
    return ovuitest::PumpUntil([&] { return OVAutoScrollWnd::GetOpen() == nullptr && !::IsWindow(hwnd_); }, 5000);
  }

  HWND list_ = nullptr;
  HWND hwnd_ = nullptr;
  POINT origin_{333, 277};  // over the list
  POINT cursor_{0, 0};  // where the test put the cursor last
  RecordingTarget target_;
};

TEST_F(OVAutoScrollWndLive, OpensTheRoundPopupAtThePointerWithTheCapture) {
  WithRetries([&] {
    OVAutoScrollWnd* window = Start(kAutoScrollBoth);
    if (window == nullptr) return false;
    HWND capture = ::GetCapture();
    HCURSOR cursor = ::GetCursor();
    ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The painted surface reaches the screen a moment later; nothing scrolls meanwhile
    // with the pointer at the origin.
    std::vector<POINT> steps = StepsWithin(300);
    RECT screen{};
    ::GetWindowRect(hwnd_, &screen);
    // The window's own picture (the screen may show another program's window over it).
    HDC dc = ::GetDC(hwnd_);
    COLORREF centre = ::GetPixel(dc, 17, 17);
    COLORREF fill = ::GetPixel(dc, 26, 26);
    ::ReleaseDC(hwnd_, dc);
    std::wstring path = ovtest::SaveWindowScreenshot(hwnd_, L"autoscroll_popup.png");
    if (!StillOpen(window)) return false;

    EXPECT_TRUE(window->IsKindOf("OVAutoScrollWnd"));
    wchar_t className[64] = {};
    ::GetClassNameW(hwnd_, className, 64);
    EXPECT_EQ(std::wstring(className), L"Orvane Middle Scroll Window Class");
    EXPECT_TRUE(::IsWindowVisible(hwnd_));
    EXPECT_EQ(screen.left, origin_.x - 17);
    EXPECT_EQ(screen.top, origin_.y - 17);
    EXPECT_EQ(screen.right, origin_.x + 19);
    EXPECT_EQ(screen.bottom, origin_.y + 19);
    EXPECT_EQ(capture, hwnd_);
    EXPECT_EQ(cursor, window->GetCursorHandle(Cursor::kNeutral));
    EXPECT_TRUE(steps.empty());
    // Round: the corners lie outside the window's region, the middle and the edges'
    // midpoints inside.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(::GetWindowRgn(hwnd_, region), ERROR);
    EXPECT_FALSE(::PtInRegion(region, 1, 1));
    EXPECT_FALSE(::PtInRegion(region, 34, 34));
    EXPECT_TRUE(::PtInRegion(region, 17, 17));
    EXPECT_TRUE(::PtInRegion(region, 17, 1));
    ::DeleteObject(region);
    // The origin's diamond in black on the ellipse in skin colour 5.
    EXPECT_FALSE(path.empty());
    EXPECT_EQ(centre, RGB(0, 0, 0));
    EXPECT_EQ(fill, GetSkinColor(5, nullptr));
    return true;
  });
}

TEST_F(OVAutoScrollWndLive, ScrollsEveryTickByThePointersDistance) {
  struct Move {
    const char* name;
    int dx;
    int dy;
    int stepY;
    Cursor cursor;
  };
  const Move moves[] = {
      {"17 px below", 0, 17, 3, Cursor::kDown},
      {"20 px below", 0, 20, 4, Cursor::kDown},
      {"100 px above", 0, -100, -20, Cursor::kUp},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.name);
    WithRetries([&] {
      OVAutoScrollWnd* window = Start(kAutoScrollVertical);
      if (window == nullptr) return false;
      Post(WM_MOUSEMOVE, move.dx, move.dy);
      int stepY = window->GetStepY();
      HCURSOR cursor = ::GetCursor();
      std::vector<POINT> steps = NextSteps(3);
      if (!StillOpen(window)) return false;
      EXPECT_EQ(stepY, move.stepY);
      EXPECT_EQ(cursor, window->GetCursorHandle(move.cursor));
      EXPECT_GE(steps.size(), 3u);
      for (POINT step : steps) {
        EXPECT_EQ(step.x, 0);
        EXPECT_EQ(step.y, move.stepY);
      }
      // Back inside the dead zone: no more steps, though a release now ends it.
      Post(WM_MOUSEMOVE, 0, 16);
      steps = StepsWithin(150);
      if (!StillOpen(window)) return false;
      EXPECT_TRUE(steps.empty());
      EXPECT_TRUE(window->IsArmed());
      Post(WM_MBUTTONUP, 0, 16);
      EXPECT_TRUE(Ended());
      return true;
    });
  }
}

TEST_F(OVAutoScrollWndLive, HorizontalModeScrollsAcross) {
  WithRetries([&] {
    OVAutoScrollWnd* window = Start(kAutoScrollHorizontal);
    if (window == nullptr) return false;
    Post(WM_MOUSEMOVE, 100, 0);
    HCURSOR cursor = ::GetCursor();
    std::vector<POINT> steps = NextSteps(2);
    if (!StillOpen(window)) return false;
    EXPECT_EQ(cursor, window->GetCursorHandle(Cursor::kRight));
    EXPECT_GE(steps.size(), 2u);
    for (POINT step : steps) {
      EXPECT_EQ(step.x, 20);
      EXPECT_EQ(step.y, 0);
    }
    return true;
  });
}

TEST_F(OVAutoScrollWndLive, MiddleClickKeepsItRunningUntilTheNextClick) {
  struct Press {
    const char* name;
    UINT message;
    WPARAM keys;
  };
  const Press presses[] = {
      {"left", WM_LBUTTONDOWN, MK_LBUTTON},
      {"middle", WM_MBUTTONDOWN, MK_MBUTTON},
      {"right", WM_RBUTTONDOWN, MK_RBUTTON},
      {"extra", WM_XBUTTONDOWN, MAKEWPARAM(MK_XBUTTON1, XBUTTON1)},
  };
  for (const Press& press : presses) {
    SCOPED_TRACE(press.name);
    WithRetries([&] {
      OVAutoScrollWnd* window = Start(kAutoScrollVertical);
      if (window == nullptr) return false;
      Post(WM_MBUTTONUP, 0, 0);
      ovuitest::PumpUntil([] { return false; }, 60);
      if (!StillOpen(window)) return false;
      EXPECT_EQ(::GetCapture(), hwnd_);
      Post(press.message, 2, 2, press.keys);
      EXPECT_TRUE(Ended());
      EXPECT_NE(::GetCapture(), hwnd_);
      return true;
    });
  }
}

TEST_F(OVAutoScrollWndLive, SidewaysMoveArmsTheReleaseWithoutScrolling) {
  WithRetries([&] {
    OVAutoScrollWnd* window = Start(kAutoScrollVertical);
    if (window == nullptr) return false;
    Post(WM_MOUSEMOVE, 20, 0);
    HCURSOR cursor = ::GetCursor();
    std::vector<POINT> steps = StepsWithin(150);
    if (!StillOpen(window)) return false;
    EXPECT_TRUE(window->IsArmed());
    EXPECT_EQ(cursor, window->GetCursorHandle(Cursor::kNeutral));
    EXPECT_TRUE(steps.empty());
    Post(WM_LBUTTONUP, 20, 0);
    EXPECT_TRUE(Ended());
    EXPECT_TRUE(target_.steps.empty());
    return true;
  });
}

TEST_F(OVAutoScrollWndLive, KeysAndTheWheelEndItTheWheelIsSwallowed) {
  // A key: passed on, and autoscroll ends.
  ASSERT_NE(Start(kAutoScrollBoth), nullptr);
  OVAutoScrollWnd::KeyboardHookProc(HC_ACTION, VK_DOWN, 1);
  EXPECT_TRUE(Ended());

  // A mouse move passes untouched; the wheel ends autoscroll and is swallowed.
  MOUSEHOOKSTRUCT event{};
  WithRetries([&] {
    OVAutoScrollWnd* window = Start(kAutoScrollBoth);
    if (window == nullptr) return false;
    event.pt = origin_;
    event.hwnd = hwnd_;
    LRESULT moved = OVAutoScrollWnd::MouseHookProc(HC_ACTION, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&event));
    ovuitest::PumpMessages();
    if (!StillOpen(window)) return false;
    EXPECT_EQ(moved, 0);
    EXPECT_NE(OVAutoScrollWnd::MouseHookProc(HC_ACTION, WM_MOUSEWHEEL, reinterpret_cast<LPARAM>(&event)), 0);
    EXPECT_TRUE(Ended());
    EXPECT_TRUE(target_.steps.empty());
    return true;
  });

  // Without an open autoscroll the hooks pass everything on.
  EXPECT_EQ(OVAutoScrollWnd::MouseHookProc(HC_ACTION, WM_MOUSEWHEEL, reinterpret_cast<LPARAM>(&event)), 0);
}

TEST_F(OVAutoScrollWndLive, LosingTheCaptureOrTheActivationEndsIt) {
  // Another window takes the capture.
  ASSERT_NE(Start(kAutoScrollVertical), nullptr);
  ::SetCapture(list_);
  EXPECT_TRUE(Ended());
  ::ReleaseCapture();

  // The system cancels modes such as this one when another program is activated.
  ASSERT_NE(Start(kAutoScrollVertical), nullptr);
  ::SendMessageW(hwnd_, WM_CANCELMODE, 0, 0);
  EXPECT_TRUE(Ended());
}

TEST_F(OVAutoScrollWndLive, TheListGoingAwayEndsItInsteadOfScrolling) {
  WithRetries([&] {
    OVAutoScrollWnd* window = Start(kAutoScrollVertical);
    if (window == nullptr) return false;
    Post(WM_MOUSEMOVE, 0, 40);
    std::vector<POINT> steps = NextSteps(1);
    if (!StillOpen(window)) return false;
    EXPECT_FALSE(steps.empty());
    ::DestroyWindow(list_);
    target_.steps.clear();
    EXPECT_TRUE(Ended());
    EXPECT_TRUE(target_.steps.empty());
    return true;
  });
}

TEST_F(OVAutoScrollWndLive, NothingOpensWithoutADirectionOrATarget) {
  EXPECT_EQ(Start(kAutoScrollNone), nullptr);
  EXPECT_EQ(OVAutoScrollWnd::Start(nullptr, OVWndRef(list_, false), origin_.x, origin_.y, 5, 30, 1), nullptr);
  EXPECT_EQ(OVAutoScrollWnd::Start(&target_, OVWndRef(), origin_.x, origin_.y, 5, 30, 1), nullptr);
  EXPECT_EQ(OVAutoScrollWnd::GetOpen(), nullptr);
  EXPECT_EQ(::FindWindowW(L"Orvane Middle Scroll Window Class", nullptr), nullptr);
}

TEST_F(OVAutoScrollWndLive, ASecondStartEndsTheFirst) {
  ASSERT_NE(Start(kAutoScrollVertical), nullptr);
  HWND first = hwnd_;
  OVAutoScrollWnd* second = Start(kAutoScrollHorizontal);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(::IsWindow(first));
  EXPECT_EQ(OVAutoScrollWnd::GetOpen(), second);
  EXPECT_EQ(::GetCapture(), second->GetHwnd());
}

}  // namespace
