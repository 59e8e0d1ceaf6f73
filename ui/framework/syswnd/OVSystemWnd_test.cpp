// The system window on real windows: click, double-click and triple-click timing, the
// cursor, creation under a windowless parent and in place of a placeholder, class
// registration, destruction states, the program icon, and a screenshot of a painted
// system window.

#include "ui/framework/syswnd/OVSystemWnd.h"

#include <gtest/gtest.h>

#include "system/modules/OVBridges.h"
#include "system/process/OVApplication.h"
#include "system/process/OVProcessInfo.h"
#include "testing/OVScreenshot.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/syswnd/OVWindowClass.h"

namespace {

using ovuitest::Point;
using ovuitest::PumpUntil;
using ovuitest::RecordingWnd;

// A tick source is a plain function pointer and cannot carry state, so the fake time has to be a
// global.
DWORD g_fakeTicks = 0;
DWORD FakeTicks() { return g_fakeTicks; }

// Replaces the click clock for one test.
class ScopedFakeTicks {
 public:
  // The clock stands still at start until a test moves it, so the time between two messages is
  // exact however slowly the test runs.
  explicit ScopedFakeTicks(DWORD start) : previous_(ovui::SetClickTickSource(FakeTicks)) { g_fakeTicks = start; }
  ~ScopedFakeTicks() { ovui::SetClickTickSource(previous_); }

 private:
  ovui::OVTickSource previous_;
};

// Finds an entry anywhere in the log. "OnClick" does not match inside "OnTripleClick", so the two
// can be told apart.
bool Contains(const std::string& log, const char* entry) { return log.find(entry) != std::string::npos; }

TEST(OVSystemWndClicks, PressAndReleaseMakeAClickOnlyWhenClose) {
  // Distances from the press at 10,10: 13,14 is 5 px; 10,10 is 0; 16,10 is exactly 6, which no
  // longer counts as less than 6; 14,15 is about 6.4.
  const struct {
    int upX, upY;
    bool click;
  } kCases[] = {{13, 14, true}, {10, 10, true}, {16, 10, false}, {14, 15, false}};
  for (const auto& test : kCases) {
    SCOPED_TRACE(testing::Message() << "release at " << test.upX << "," << test.upY);
    RecordingWnd window;
    ASSERT_TRUE(window.CreatePopup());
    window.Take();
    ::SendMessageW(window.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 10));
    ::SendMessageW(window.GetHwnd(), WM_LBUTTONUP, 0, Point(test.upX, test.upY));
    std::string log;
    // The click comes from a timer, so messages have to be pumped. An expected click ends the wait
    // as soon as it is logged; its absence can only be shown by waiting the full 100 ms.
    bool clicked = PumpUntil(
        [&] {
          // Take empties the window's log, so the pieces are gathered here to keep the whole
          // sequence for the failure message.
          log += window.Take();
          return Contains(log, "OnClick");
        },
        test.click ? 5000 : 100);
    EXPECT_EQ(clicked, test.click) << log;
    if (test.click) {
      // The click carries the point of the press, not that of the release: 10,10 even when the
      // button came up at 13,14.
      EXPECT_TRUE(Contains(log, "OnClick(10,10)")) << log;
    }
    // Only a delivered click clears the press point in these cases. A release too far away leaves
    // it at 10,10.
    EXPECT_EQ(window.GetPressPoint(), test.click ? OVPoint(-1, -1) : OVPoint(10, 10));
  }
}

TEST(OVSystemWndClicks, DoubleClickCancelsThePendingClick) {
  RecordingWnd window;
  ASSERT_TRUE(window.CreatePopup());
  ::SendMessageW(window.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 10));
  ::SendMessageW(window.GetHwnd(), WM_LBUTTONUP, 0, Point(10, 10));
  ::SendMessageW(window.GetHwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, Point(10, 10));
  std::string log;
  // The release has already started the 1 ms click timer, so 100 ms of pumping would show the
  // click if the double click had not stopped it.
  EXPECT_FALSE(PumpUntil(
      [&] {
        log += window.Take();
        return Contains(log, "OnClick");
      },
      100));
  EXPECT_TRUE(Contains(log, "OnLButtonDblClk(10,10)")) << log;
  EXPECT_EQ(window.GetPressPoint(), OVPoint(-1, -1));
}

TEST(OVSystemWndClicks, PressSoonAfterADoubleClickIsATripleClick) {
  // Each case is a press after a double click at 20,20. 499 ms is the last moment that counts and
  // 500 is too late. The distance is taken per axis: 24,16 is 4 px off on both and still counts,
  // while 25,20 is 5 px off on one and does not.
  const struct {
    DWORD later;
    int x, y;
    bool triple;
  } kCases[] = {
      {499, 24, 16, true}, {500, 20, 20, false}, {0, 25, 20, false}, {100, 20, 16, true}, {100, 16, 24, true},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(testing::Message() << test.later << " ms later at " << test.x << "," << test.y);
    // Starts far from 0 because a used-up double click is stored as tick 0 at point 0,0. In the
    // first case the second press comes at 100499, well over 500 ms after that.
    ScopedFakeTicks ticks(100000);
    RecordingWnd window;
    ASSERT_TRUE(window.CreatePopup());
    ::SendMessageW(window.GetHwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, Point(20, 20));
    window.Take();
    g_fakeTicks += test.later;
    ::SendMessageW(window.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Point(test.x, test.y));
    std::string log = window.Take();
    EXPECT_EQ(Contains(log, "OnTripleClick"), test.triple) << log;
    // The triple click uses up the double click: the next press is a plain one.
    ::SendMessageW(window.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Point(test.x, test.y));
    // The other cases leave the double click stored and the clock unmoved, so their second press
    // would only repeat the first result.
    if (test.triple) {
      EXPECT_FALSE(Contains(window.Take(), "OnTripleClick"));
    }
  }
}

TEST(OVSystemWnd, CursorComesFromGetCursorAt) {
  RecordingWnd window;
  ASSERT_TRUE(window.CreatePopup());
  window.cursorId = 32649;  // IDC_HAND
  EXPECT_EQ(::SendMessageW(window.GetHwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(window.GetHwnd()),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            1);
  // System cursors are shared, so loading the same one again gives the same handle and the two can
  // be compared directly.
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));
  // 0 leaves the message to the default procedure.
  window.cursorId = 0;
  ::SetCursor(nullptr);
  ::SendMessageW(window.GetHwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(window.GetHwnd()),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_NE(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));
}

TEST(OVSystemWnd, ChildUnderAWindowlessParentUsesTheNearestHost) {
  RecordingWnd host;
  ASSERT_TRUE(host.CreatePopup());
  ovuitest::TestWnd windowless;
  windowless.CreateChildOf(&host, false);
  RecordingWnd child;
  ASSERT_TRUE(child.Create(0, ovuitest::TestClassName(L"Recording").c_str(), L"", WS_CHILD, RECT{1, 2, 11, 12},
                           OVWndRef(&windowless), 0, nullptr, true, true));
  // The two parents differ on purpose: Win32 knows only windows with an HWND, while the object
  // keeps the windowless parent it was given.
  EXPECT_EQ(::GetParent(child.GetHwnd()), host.GetHwnd());
  EXPECT_EQ(child.GetParent().Get(), &windowless);
  // Takes the windowless child out of the host's list before the end of the test, where windowless
  // is destroyed ahead of host.
  host.RemoveChildRef(OVWndRef(&windowless));
}

TEST(OVSystemWnd, CreateInPlaceOfTakesThePlaceholdersRectangle) {
  RecordingWnd parent;
  ASSERT_TRUE(parent.CreatePopup());
  HWND placeholder = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 30, 40, 50, 20, parent.GetHwnd(),
                                       reinterpret_cast<HMENU>(static_cast<UINT_PTR>(1234)), nullptr, nullptr);
  ASSERT_NE(placeholder, nullptr);
  RecordingWnd window;
  // No child has the id 999, so the call fails before anything is created and the same object can
  // be used for the next attempt.
  EXPECT_FALSE(window.CreateInPlaceOf(999, 0, ovuitest::TestClassName(L"Recording").c_str(), L"", WS_CHILD,
                                      OVWndRef(&parent), 0, nullptr, true, true));
  ASSERT_TRUE(window.CreateInPlaceOf(1234, 0, ovuitest::TestClassName(L"Recording").c_str(), L"", WS_CHILD,
                                     OVWndRef(&parent), 0, nullptr, true, true));
  // Mapped back from screen to client coordinates, the rectangle must be the placeholder's: 30 +
  // 50 = 80 on the right and 40 + 20 = 60 at the bottom.
  RECT rect = window.GetWindowRect();
  ::MapWindowPoints(nullptr, parent.GetHwnd(), reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, 30);
  EXPECT_EQ(rect.top, 40);
  EXPECT_EQ(rect.right, 80);
  EXPECT_EQ(rect.bottom, 60);
  EXPECT_FALSE(::IsWindowVisible(placeholder));
  // Only WS_CHILD was passed, so the visible bit can come only from the final Show. The style is
  // read because IsWindowVisible also depends on the parent being visible.
  EXPECT_TRUE(::GetWindowLongW(window.GetHwnd(), GWL_STYLE) & WS_VISIBLE);
  // Right behind the placeholder in the Z order.
  EXPECT_EQ(::GetWindow(placeholder, GW_HWNDNEXT), window.GetHwnd());
}

TEST(OVSystemWnd, DestroyGoesThroughTheStatesAndDetaches) {
  RecordingWnd window;
  ASSERT_TRUE(window.CreatePopup());
  // Gives the teardown a timer to kill; at 100 seconds it will not fire during the test.
  window.SetTimer(77, 100000);
  // Kept because the object drops its handle in Destroy, and the test still has to ask Windows
  // about the old one.
  HWND hwnd = window.GetHwnd();
  window.Take();
  EXPECT_TRUE(window.Destroy());
  EXPECT_EQ(window.GetState(), kOVWndDestroyed);
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(window.GetHwnd(), nullptr);
  // The first two entries are logged while DestroyWindow runs; OnDestroyed follows only after it
  // has succeeded and the handle is detached.
  EXPECT_EQ(window.Take(), "OnDestroy OnNcDestroy OnDestroyed");
  // Nothing left to destroy.
  EXPECT_FALSE(window.Destroy());
  EXPECT_EQ(window.Take(), "");
}

TEST(OVSystemWnd, ClipboardChainChangesAreFollowedOrPassedOn) {
  // Driven with WM_CHANGECBCHAIN alone: the test never joins the process-wide chain.
  RecordingWnd window;
  RecordingWnd next;
  RecordingWnd replacement;
  ASSERT_TRUE(window.CreatePopup() && next.CreatePopup() && replacement.CreatePopup());
  // Sends the message straight to the window under test, with the leaving viewer and the one after
  // it, as a chain member would receive them.
  auto change = [&](HWND removed, HWND following) {
    ::SendMessageW(window.GetHwnd(), WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(removed),
                   reinterpret_cast<LPARAM>(following));
  };
  // Without a next viewer an empty removal names the next one.
  change(nullptr, next.GetHwnd());
  EXPECT_EQ(window.GetNextClipboardViewer().GetHwnd(), next.GetHwnd());
  // Another window's removal goes on to the next viewer.
  next.Take();
  change(replacement.GetHwnd(), nullptr);
  EXPECT_EQ(next.Take(), "OnChangeCbChain(1,0)");
  EXPECT_EQ(window.GetNextClipboardViewer().GetHwnd(), next.GetHwnd());
  // The next viewer's own removal makes its follower the next one.
  change(next.GetHwnd(), replacement.GetHwnd());
  EXPECT_EQ(window.GetNextClipboardViewer().GetHwnd(), replacement.GetHwnd());
  // The viewer that leaves is not told of its own removal; only the link of the window before it
  // changes.
  EXPECT_EQ(next.Take(), "");
  // A removal without a follower makes this window the last of the chain, with no next viewer.
  change(replacement.GetHwnd(), nullptr);
  EXPECT_FALSE(window.GetNextClipboardViewer().IsSet());
}

TEST(OVWindowClass, RegisteredOnceAndUnregisteredByTheApplication) {
  std::wstring name = ovuitest::TestClassName(L"Registered");
  OVString first = RegisterWindowClass(name.c_str(), CS_DBLCLKS, nullptr, nullptr, nullptr, nullptr);
  EXPECT_STREQ(first.GetText(), name.c_str());
  // The second call asks for style 0 but finds the name already registered. It answers the name
  // again, and the style read below is still the one from the first call.
  EXPECT_STREQ(RegisterWindowClass(name.c_str(), 0, nullptr, nullptr, nullptr, nullptr).GetText(), name.c_str());
  WNDCLASSW info;
  ASSERT_TRUE(::GetClassInfoW(ovui::GetFrameworkInstance(), name.c_str(), &info));
  EXPECT_EQ(info.style, static_cast<UINT>(CS_DBLCLKS));
  // No cursor was given, so the class gets the arrow.
  EXPECT_EQ(info.hCursor, LoadArrowCursor());
  if (OVApplication* application = OVApplication::GetCurrent()) {
    // A class lasts as long as the process unless it is unregistered. With an application object,
    // that object keeps the name for this; without one the test has to do it itself.
    EXPECT_TRUE(application->IsClassRegisteredHere(name.c_str()));
  } else {
    ::UnregisterClassW(name.c_str(), ovui::GetFrameworkInstance());
  }
}

TEST(OVWindowClass, FailureAnswersNoNameInsteadOfAnotherClass) {
  EXPECT_TRUE(RegisterWindowClass(L"", 0, nullptr, nullptr, nullptr, nullptr).IsEmpty());
  EXPECT_TRUE(RegisterWindowClass(nullptr, 0, nullptr, nullptr, nullptr, nullptr).IsEmpty());
  // Nothing is created in place of a class that is not there.
  RecordingWnd window;
  // Create goes on after the failed registration, and CreateWindowExW then finds no class of that
  // name, so the failure shows in its answer.
  EXPECT_FALSE(window.Create(0, L"", L"", WS_POPUP, RECT{0, 0, 10, 10}, OVWndRef(), 0, nullptr, true, true));
}

// A system window that paints its client area in two colours.
class PaintedWnd : public OVSystemWnd {
 public:
  void OnPaint(HDC dc, const RECT&) override {
    RECT client = GetClientRect();
    HBRUSH blue = ::CreateSolidBrush(RGB(30, 60, 200));
    ::FillRect(dc, &client, blue);
    ::DeleteObject(blue);
    // A margin of 20 px on each side stays blue, which gives the screenshot test two areas with
    // known colours.
    RECT inner{20, 20, client.right - 20, client.bottom - 20};
    HBRUSH yellow = ::CreateSolidBrush(RGB(240, 200, 20));
    ::FillRect(dc, &inner, yellow);
    ::DeleteObject(yellow);
  }
  // Reports the background as erased, so the pixels of the client area come from OnPaint alone.
  bool OnEraseBkgnd(HDC) override { return true; }
};

TEST(OVSystemWnd, PaintedWindowOnScreen) {
  PaintedWnd window;
  // Topmost, so that other windows are less likely to cover it in the capture. The edges give 200
  // x 100 px, the size of the area captured below.
  ASSERT_TRUE(window.Create(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, ovuitest::TestClassName(L"Painted").c_str(),
                            L"painted", WS_POPUP, RECT{60, 60, 260, 160}, OVWndRef(), 0, nullptr, true, true));
  // Shown without the activation, which another test program's window may be using.
  ::ShowWindow(window.GetHwnd(), SW_SHOWNOACTIVATE);
  ::UpdateWindow(window.GetHwnd());
  ovuitest::PumpMessages();
  std::wstring path = ovtest::SaveWindowScreenshot(window.GetHwnd(), L"OVSystemWnd_painted.png");
  EXPECT_FALSE(path.empty());
  std::vector<uint32_t> pixels = ovtest::CaptureWindow(window.GetHwnd(), RECT{0, 0, 200, 100});
  ASSERT_EQ(pixels.size(), 200u * 100u);
  // Index 5 * 200 + 5 is row 5, column 5, inside the blue margin. The pixels are 0xRRGGBB, so
  // RGB(30, 60, 200) reads 0x1E3CC8; the mask drops the top byte, which carries no colour.
  EXPECT_EQ(pixels[5 * 200 + 5] & 0xFFFFFF, 0x1E3CC8u);
  // Row 50, column 100 is the centre of the window, inside the yellow area: RGB(240, 200, 20) is
  // 0xF0C814.
  EXPECT_EQ(pixels[50 * 200 + 100] & 0xFFFFFF, 0xF0C814u);
}

// The icon file of a data folder of the test's own, the folder before it put back at its end.
class OVSystemWndIcon : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ModulesTest::SetUp();
    // SetApplicationIcon gives up when the settings service does not exist yet, so it is created
    // here; otherwise the icon tests would fail before the file is looked for.
    ASSERT_NE(GetSettingsService(true), nullptr);
    // Read before the folder is replaced, so that TearDown can put it back for the tests that
    // follow.
    previous_ = GetProcessInfo(true)->GetDataFolder();
    data_ = ovuitest::MakeScratchFolder(L"ovui-icon");
    GetProcessInfo(true)->SetDataFolder(OVString(data_.c_str()));
  }
  void TearDown() override { GetProcessInfo(true)->SetDataFolder(previous_); }
  // The two-size icon fixture as Data\Default Art\Application.ico.
  void PlaceIcon() {
    // CreateDirectoryW makes one level at a time, so the outer folder has to come first.
    std::wstring folder = data_ + L"Data\\";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    folder += L"Default Art\\";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(::CopyFileW(ovtest::FixturePath(L"image_two_sizes.ico").c_str(),
                            (folder + L"Application.ico").c_str(), FALSE));
  }

  OVString previous_;
  std::wstring data_;
};

TEST_F(OVSystemWndIcon, ApplicationIconIsTheBigIconAtThirtyTwoPixels) {
  RecordingWnd window;
  EXPECT_FALSE(window.SetApplicationIcon()) << "no window yet";
  ASSERT_TRUE(window.CreatePopup());
  // The data folder is new and still empty, so this fails at the file lookup, and the check after
  // it shows that the window was left without a big icon.
  EXPECT_FALSE(window.SetApplicationIcon()) << "no icon file";
  EXPECT_EQ(::SendMessageW(window.GetHwnd(), WM_GETICON, ICON_BIG, 0), 0);

  PlaceIcon();
  ::SendMessageW(window.GetHwnd(), WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(::LoadIconW(nullptr, MAKEINTRESOURCEW(32512))));
  // A small icon was set just before, so finding none afterwards proves that the call cleared it.
  ASSERT_TRUE(window.SetApplicationIcon());
  HICON big = reinterpret_cast<HICON>(::SendMessageW(window.GetHwnd(), WM_GETICON, ICON_BIG, 0));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(::SendMessageW(window.GetHwnd(), WM_GETICON, ICON_SMALL, 0), 0) << "the small icon is cleared";
  ICONINFO info{};
  // GetIconInfo hands out copies of the icon's two bitmaps, which the caller has to delete. The
  // icon itself stays with the window object.
  ASSERT_TRUE(::GetIconInfo(big, &info));
  BITMAP colour{};
  ::GetObjectW(info.hbmColor, sizeof(colour), &colour);
  EXPECT_EQ(colour.bmWidth, 32) << "the file's 32-pixel image, not its 16-pixel one";
  // Its middle pixel is the 32-pixel image's teal, not the 16-pixel image's magenta.
  std::vector<uint32_t> pixels(32 * 32);
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(format.bmiHeader);
  format.bmiHeader.biWidth = 32;
  // A negative height asks for the rows from top to bottom, so that pixel (x, y) lies at y * 32 +
  // x.
  format.bmiHeader.biHeight = -32;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  HDC screen = ::GetDC(nullptr);
  ::GetDIBits(screen, info.hbmColor, 0, 32, pixels.data(), &format, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  // Index 10 * 32 + 3 = 323 is row 10, column 3; the mask leaves out the alpha byte.
  EXPECT_EQ(pixels[10 * 32 + 3] & 0xFFFFFF, 0x008080u);
  ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);
  window.Destroy();
}

}  // namespace
