// The shared window procedure on real windows: every message of the switch reaching its
// event slot with its arguments and result, sent and posted; the bound-handler step
// and the private message 0x8898; nested dispatch; subclassing foreign windows and the
// subclass map; pre-translation; windows going away.

#include "ui/framework/dispatch/OVMessageWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "system/threads/OVMessagePump.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/windows/OVWindowManager.h"

namespace {

using ovuitest::Point;
using ovuitest::PumpMessages;
using ovuitest::RecordingWnd;

TEST(OVMessageWnd, MessageSwitch_EverySentMessageReachesItsSlot) {
  RecordingWnd window;
  ASSERT_TRUE(window.CreatePopup());
  ::SetWindowPos(window.GetHwnd(), nullptr, 100, 50, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  // Creation and the move above have already logged calls of their own. Dropping them here lets
  // the first row compare nothing but its own message.
  window.Take();
  // The scroll rows log their last number from the handle in lParam: 1 when it is this window's,
  // as in the WM_VSCROLL row, and 0 when it is null, as in the WM_HSCROLL row.
  window.scrollBar = window.GetHwnd();
  HWND self = window.GetHwnd();
  // The code 0xFFFFFFF0 must come out signed, so the WM_NOTIFY row expects -16 next to the id 42.
  // The same header also serves as a non-null lParam for WM_SIZING and WM_MOVING, which log just 1
  // for it.
  NMHDR header{self, 42, 0xFFFFFFF0u};
  const struct {
    UINT message;
    // Packed halves are expected back as separate numbers. A wheel delta of -120 stored in a WORD
    // is logged as 65536 - 120 = 65416, and 3 << 5 in the 0x2CB row is logged as 3.
    WPARAM wParam;
    // Points have to be read as signed halves: Point(-5, 7) must come back as -5,7 and not as
    // 65531,7. In the key rows the high half is logged whole, so 0xC03F gives 49215.
    LPARAM lParam;
    // The slot call as text, with its arguments in decimal. Calls are joined by a space when one
    // message reaches two slots, as WM_COMMAND with code 1 does: OnCommandCode1(8), then
    // OnSelChange(8).
    const char* expected;
    // What SendMessageW must return. Several slots answer with a number of their own (7, 11, 12,
    // 13, 14, 0x5A), so a result taken from the wrong slot would show.
    LRESULT result;
  } kCases[] = {
      {WM_SHOWWINDOW, 1, 3, "OnShowWindow(1,3)", 0},
      {WM_ENABLE, 0, 0, "OnEnable(0)", 0},
      {WM_SIZING, WMSZ_BOTTOM, reinterpret_cast<LPARAM>(&header), "OnSizing(6,1)", 0},
      {WM_MOVING, 0, reinterpret_cast<LPARAM>(&header), "OnMoving(1)", 0},
      {WM_MOUSEMOVE, 0, Point(-5, 7), "OnMouseMove(-5,7)", 0},
      {WM_MBUTTONDOWN, 0, Point(1, 2), "OnMButtonDown(1,2)", 0},
      {WM_MBUTTONUP, 0, Point(1, 2), "OnMButtonUp(1,2)", 0},
      {WM_RBUTTONDOWN, 0, Point(3, 4), "OnRButtonDown(3,4)", 0},
      {WM_RBUTTONUP, 0, Point(3, 4), "OnRButtonUp(3,4)", 0},
      {WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON2), Point(5, 6), "OnXButtonDown(5,6,2)", 0},
      {WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1), Point(5, 6), "OnXButtonUp(5,6,1)", 0},
      // Wheel points are screen coordinates made client ones; the delta is unsigned.
      {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), Point(110, 60), "OnMouseWheel(65416,10,10)", 0},
      {WM_MOUSEHWHEEL, MAKEWPARAM(0, 120), Point(100, 50), "OnMouseHWheel(120,0,0)", 0},
      {WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(self), "OnCaptureChanged(1)", 0},
      {WM_NCMOUSEMOVE, HTCAPTION, Point(9, 8), "OnNcMouseMove(9,8)", 0},
      {WM_KEYDOWN, VK_F5, MAKELPARAM(2, 0x3F), "OnKeyDown(116,2,63)", 0},
      {WM_KEYUP, VK_F5, MAKELPARAM(1, 0xC03F), "OnKeyUp(116,1,49215)", 0},
      {WM_CHAR, L'%', MAKELPARAM(1, 0x06), "OnChar(37,1,6)", 0},
      {0x2CB, 3 << 5, Point(4, 5), "OnFlick(4,5,3)", 1},
      {WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 77), reinterpret_cast<LPARAM>(self), "OnVScroll(5,77,1)", 0},
      {WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0, "OnHScroll(1,0,0)", 0},
      {WM_CONTEXTMENU, reinterpret_cast<WPARAM>(self), Point(-1, -1), "OnContextMenu(1,-1,-1)", 0},
      {WM_SETFOCUS, 0, 0, "OnSetFocus(0)", 0},
      {WM_KILLFOCUS, reinterpret_cast<WPARAM>(self), 0, "OnKillFocus(1)", 0},
      {WM_ACTIVATEAPP, 1, 77, "OnActivateApp(1,77)", 0},
      {WM_GETFONT, 0, 0, "OnGetFont", 0x5A},
      {WM_GETDLGCODE, 0, 0, "OnGetDlgCode", DLGC_WANTARROWS},
      {WM_DRAWCLIPBOARD, 0, 0, "OnDrawClipboard", 0},
      {WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(self), 0, "OnChangeCbChain(1,0)", 0},
      {WM_QUERYENDSESSION, 0, 0, "OnQueryEndSession", 0},
      {WM_ENDSESSION, 1, 0, "OnEndSession(1)", 0},
      {WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0, "OnPowerBroadcast(18)", 7},
      {WM_DEVICECHANGE, 0x8000, 0, "OnDeviceChange(32768)", 1},
      {WM_DISPLAYCHANGE, 32, Point(1280, 1024), "OnDisplayChange(32,1280,1024)", 0},
      {WM_SYSCOLORCHANGE, 0, 0, "OnSysColorChange", 0},
      {WM_HOTKEY, 4, 5, "OnHotKey(4,5)", 0},
      {WM_APPCOMMAND, 0, 0x70000, "OnAppCommand(458752)", 11},
      {WM_SYSCOMMAND, 0xF1F0, 0, "OnSysCommand(61936)", 12},
      {0x83E8, 21, 22, "OnPrivateMessage(21,22)", 13},
      {WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header), "OnNotify(42,-16,1)", 14},
      {WM_NOTIFY, 0, 0, "", 0},
      {WM_COMMAND, MAKEWPARAM(20001, 0), 0, "OnCommand(20001)", 0},
      {WM_COMMAND, MAKEWPARAM(7, 0x1800), 0, "OnCommandNotify1800(7)", 0},
      {WM_COMMAND, MAKEWPARAM(8, 1), 0, "OnCommandCode1(8) OnSelChange(8)", 0},
      {WM_COMMAND, MAKEWPARAM(9, 2), 0, "OnDoubleClicked(9)", 0},
      {WM_COMMAND, MAKEWPARAM(10, EN_CHANGE), 0, "OnEditChange(10)", 0},
      {WM_COMMAND, MAKEWPARAM(11, EN_KILLFOCUS), 0, "OnEditKillFocus(11)", 0},
      {WM_COMMAND, MAKEWPARAM(12, 0x77), 0, "", 0},
      {WM_ERASEBKGND, 0, 0, "OnEraseBkgnd(0)", 1},
  };
  // The rows share one window and are plain sends. The WM_ENABLE row, for instance, calls the slot
  // but does not really disable the window for the rows after it.
  for (const auto& test : kCases) {
    SCOPED_TRACE(std::string("message ") + std::to_string(test.message) + " " + test.expected);
    // The window belongs to this thread, so SendMessageW calls its procedure directly and the log
    // is complete when it returns. No pumping is needed.
    LRESULT result = ::SendMessageW(self, test.message, test.wParam, test.lParam);
    // Take also empties the log, so nothing carries over into the next row. The comparison is
    // exact, which makes an additional slot call fail as well as a lacking one.
    EXPECT_EQ(window.Take(), test.expected);
    EXPECT_EQ(result, test.result);
  }
  window.recordHitTests = true;
  // The hit-test point stays in screen coordinates: 120,70 is logged unchanged although the window
  // stands at 100,50. The wheel rows, by contrast, turn 110,60 into 10,10.
  EXPECT_EQ(::SendMessageW(self, WM_NCHITTEST, 0, Point(120, 70)), HTCAPTION);
  EXPECT_EQ(window.Take(), "OnNcHitTest(120,70)");
  // A context menu nobody takes goes on to the default procedure (which answers 0).
  window.contextMenuResult = true;
  // wParam is null here, so the first logged number is 0, where the table row that passed the
  // window's own handle expects 1.
  EXPECT_EQ(::SendMessageW(self, WM_CONTEXTMENU, 0, Point(3, 3)), 0);
  EXPECT_EQ(window.Take(), "OnContextMenu(0,3,3)");
}

// Posted messages take a different path from sent ones: they wait in the thread's queue and pass
// through the loop's pre-translation and translation before the window procedure sees them.
TEST(OVMessageWnd, MessageSwitch_PostedMessagesGoThroughTheLoop) {
  RecordingWnd window;
  ASSERT_TRUE(window.CreatePopup());
  window.Take();
  HWND self = window.GetHwnd();
  // The loop's translation turns this key press into a WM_CHAR with the same repeat count and scan
  // code. Without Shift or Caps Lock, key 65 becomes the character 97.
  ASSERT_TRUE(::PostMessageW(self, WM_KEYDOWN, 'A', MAKELPARAM(1, 0x1E)));
  ASSERT_TRUE(::PostMessageW(self, 0x83E8, 5, 6));
  ASSERT_TRUE(::PostMessageW(self, WM_COMMAND, MAKEWPARAM(3, 0), 0));
  ASSERT_TRUE(::PostMessageW(self, 0x36A, 0, 0));  // the idle notice is only removed
  ::SetTimer(self, 77, 1, nullptr);
  // Windows hands out WM_TIMER only when no posted message is waiting. Once OnTimer(77) is in the
  // log, the messages posted above have therefore been handled. The wait gives up after 5000 ms.
  ASSERT_TRUE(ovuitest::PumpUntil(
      [&] { return std::find(window.log.begin(), window.log.end(), "OnTimer(77)") != window.log.end(); }, 5000));
  ::KillTimer(self, 77);
  // The timer may have fired more than once, so the check below looks only at the start of the
  // log. The four expected calls take 18, 21, 12 and 15 characters, and with three spaces between
  // them that makes 69.
  PumpMessages();
  // Translation queues the character of the key behind what was posted.
  EXPECT_EQ(window.Take().substr(0, 69), "OnKeyDown(65,1,30) OnPrivateMessage(5,6) OnCommand(3) OnChar(97,1,30)");
}

TEST(OVMessageWnd, PaintAndSizeAndCreationResults) {
  RecordingWnd window;
  ASSERT_TRUE(window.CreatePopup());
  window.Take();
  ::ShowWindow(window.GetHwnd(), SW_SHOWNOACTIVATE);
  ::UpdateWindow(window.GetHwnd());
  // Showing the window causes paint and size calls of its own. They are dropped so that the next
  // check sees just the one paint asked for by InvalidateRect and carried out at once by
  // UpdateWindow.
  window.Take();
  ::InvalidateRect(window.GetHwnd(), nullptr, FALSE);
  ::UpdateWindow(window.GetHwnd());
  // The painting flag is set only inside OnPaint.
  EXPECT_EQ(window.Take(), "OnPaint(1,1,200)");
  EXPECT_EQ(window.GetWindowFlags() & OVCoreWnd::kFlagPainting, 0u);
  ::SetWindowPos(window.GetHwnd(), nullptr, 0, 0, 150, 90, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The logged client size equals the size asked for, so this popup has no frame; the leading 0 is
  // SIZE_RESTORED. A repaint caused by the resize stays pending, because nothing pumps or updates
  // the window before Take.
  EXPECT_EQ(window.Take(), "OnSize(0,150,90)");
  ::ShowWindow(window.GetHwnd(), SW_HIDE);

  // OnCreate answering false makes the creation fail (WM_CREATE answers -1).
  RecordingWnd refused;
  // This must be set before CreatePopup, since OnCreate runs inside that call.
  refused.createResult = false;
  EXPECT_FALSE(refused.CreatePopup());
  // Only the first entry is checked: Windows destroys a window whose WM_CREATE answers -1, and
  // that teardown can log further calls after OnCreate.
  EXPECT_EQ(refused.log.front(), "OnCreate");
  EXPECT_EQ(refused.GetHwnd(), nullptr);
}

TEST(OVMessageWnd, CommandsReachOnlyCreatedWindows) {
  RecordingWnd window;
  ASSERT_TRUE(window.CreatePopup());
  window.Take();
  // The handle stays valid throughout and the same command is sent twice. Just the object's state
  // changes, which shows that the state decides whether commands are delivered.
  window.SetStateForTest(kOVWndCreating);
  ::SendMessageW(window.GetHwnd(), WM_COMMAND, MAKEWPARAM(5, 0), 0);
  EXPECT_EQ(window.Take(), "");
  window.SetStateForTest(kOVWndCreated);
  ::SendMessageW(window.GetHwnd(), WM_COMMAND, MAKEWPARAM(5, 0), 0);
  EXPECT_EQ(window.Take(), "OnCommand(5)");
}

// A window that records what reaches its cursor operation and answers as told.
class CursorWnd : public RecordingWnd {
 public:
  // The first logged number tells whether the reference names this very window. The hit test is
  // logged signed, so HTERROR appears as -2, and the mouse message by its number, such as 512 for
  // WM_MOUSEMOVE.
  bool OnSetCursor(const OVWndRef& window, int hitTest, UINT mouseMessage) override {
    Log("OnSetCursor", window.GetHwnd() == GetHwnd(), hitTest, static_cast<int>(mouseMessage));
    return handleCursor;
  }
  // The answer of the operation: with true the sender gets 1, while with false the message counts
  // as unhandled and the sender gets 0.
  bool handleCursor = true;
};

// Windows reports a click on a disabled window as WM_SETCURSOR with HTERROR and the button
// message. Presses of that kind must bypass the operation, but moves and releases with the same
// HTERROR must still reach it.
TEST(OVMessageWnd, SetCursor_AButtonPressOnADisabledWindowNeverReachesTheCursorOperation) {
  CursorWnd window;
  ASSERT_TRUE(window.CreatePopup());
  HWND self = window.GetHwnd();
  const struct {
    const char* name;
    bool disabled;
    int hitTest;
    UINT mouseMessage;
    // This stays true in the disabled rows on purpose. If a press did reach the operation, the
    // result would be 1 and not the expected 0.
    bool handled;
    const char* expected;
    LRESULT result;
  } kCases[] = {
      {"client area", false, HTCLIENT, WM_MOUSEMOVE, true, "OnSetCursor(1,1,512)", 1},
      {"client area, not handled", false, HTCLIENT, WM_MOUSEMOVE, false, "OnSetCursor(1,1,512)", 0},
      {"left press on a disabled window", true, HTERROR, WM_LBUTTONDOWN, true, "", 0},
      {"right press on a disabled window", true, HTERROR, WM_RBUTTONDOWN, true, "", 0},
      {"middle press on a disabled window", true, HTERROR, WM_MBUTTONDOWN, true, "", 0},
      {"moving over a disabled window", true, HTERROR, WM_MOUSEMOVE, true, "OnSetCursor(1,-2,512)", 1},
      {"releasing over a disabled window", true, HTERROR, WM_LBUTTONUP, true, "OnSetCursor(1,-2,514)", 1},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    ::EnableWindow(self, test.disabled ? FALSE : TRUE);
    // EnableWindow sends WM_ENABLE when the state really changes, and that call must not count
    // towards the row.
    window.Take();
    window.handleCursor = test.handled;
    // Disabling a window stops mouse and keyboard input but not sent messages, so this arrives in
    // both states. HTERROR travels in the low word as 65534 and has to be sign-extended back to
    // -2.
    LRESULT result = ::SendMessageW(self, WM_SETCURSOR, reinterpret_cast<WPARAM>(self),
                                    MAKELPARAM(static_cast<WORD>(test.hitTest), test.mouseMessage));
    EXPECT_EQ(window.Take(), test.expected);
    EXPECT_EQ(result, test.result);
  }
  ::EnableWindow(self, TRUE);
}

// A window that binds handlers to messages.
class BindingWnd : public RecordingWnd {
 public:
  // The comma operator counts the call first and then returns wParam + 100. Second adds 200, so
  // the result alone tells which handler answered last.
  LRESULT First(WPARAM wParam, LPARAM) { return ++firstCalls, static_cast<LRESULT>(wParam) + 100; }
  LRESULT Second(WPARAM wParam, LPARAM) { return ++secondCalls, static_cast<LRESULT>(wParam) + 200; }
  // Takes no arguments and returns nothing, so the dispatcher has to supply the message's result
  // itself; the last check expects 0.
  void Plain() { ++plainCalls; }
  int firstCalls = 0;
  int secondCalls = 0;
  int plainCalls = 0;
};

TEST(OVMessageWnd, BoundHandlersComeFirstAndCanClaimTheObjectMessage) {
  BindingWnd window;
  ASSERT_TRUE(window.CreatePopup());
  HWND self = window.GetHwnd();
  // The lookup must come before the binding at the end, which takes this message over. The cast to
  // OVWnd* matters because the answer is compared as a raw number, and a base class can lie at
  // another address than the whole object.
  EXPECT_EQ(::SendMessageW(self, ovui::kMessageGetWindowObject, 0, 0),
            reinterpret_cast<LRESULT>(static_cast<OVWnd*>(&window)));

  // Both bindings of one message run; the last answer is the result, and the switch
  // never sees the message.
  window.BindMessage<BindingWnd>(0x83E8, &BindingWnd::First);
  window.BindMessage<BindingWnd>(0x83E8, &BindingWnd::Second);
  window.Take();
  // With wParam 5, First answers 105, which is discarded, and Second answers 205, which is
  // returned. Binding a message again adds a handler and does not replace the earlier one.
  EXPECT_EQ(::SendMessageW(self, 0x83E8, 5, 0), 205);
  EXPECT_EQ(window.firstCalls, 1);
  EXPECT_EQ(window.secondCalls, 1);
  EXPECT_EQ(window.Take(), "");
  // A message without a binding is handled normally; message 0 binds nothing.
  window.BindMessage<BindingWnd>(0, &BindingWnd::First);
  // The bindings on 0x83E8 are still in place, yet WM_GETFONT gets its usual 0x5A through the
  // switch.
  EXPECT_EQ(::SendMessageW(self, WM_GETFONT, 0, 0), 0x5A);

  // The private message can be claimed: the binding answers instead of the object.
  window.BindMessage<BindingWnd>(ovui::kMessageGetWindowObject, &BindingWnd::Plain, nullptr, nullptr);
  // From here on, code that asks this window for its object by message receives null, though the
  // object is alive and attached.
  EXPECT_EQ(::SendMessageW(self, ovui::kMessageGetWindowObject, 0, 0), 0);
  EXPECT_EQ(window.plainCalls, 1);
}

TEST(OVMessageWnd, NestedDispatchGivesTheOuterMessageBack) {
  RecordingWnd window;
  ASSERT_TRUE(window.CreatePopup());
  // Both variables start with values the checks would reject, so the test fails if the callback
  // never runs.
  UINT seenAfter = 0;
  LRESULT defaultAnswer = -1;
  window.onPrivateMessage = [&](WPARAM wParam, LPARAM) {
    if (wParam != 1) return;
    ::SendMessageW(window.GetHwnd(), WM_GETFONT, 0, 0);
    // By now the inner WM_GETFONT has been dispatched and has returned. If its message data were
    // still current, the DefaultProc call below would forward WM_GETFONT and not the outer 0x83E8.
    seenAfter = window.GetCurrentMessage();
    // DefaultProc calls the default procedure with the outer message again.
    defaultAnswer = window.DefaultProc();
  };
  ::SendMessageW(window.GetHwnd(), 0x83E8, 1, 0);
  EXPECT_EQ(seenAfter, 0x83E8u);
  EXPECT_EQ(defaultAnswer, 0);
  // Outside any dispatch the current message is 0, so leaving the outermost level has to restore
  // that too.
  EXPECT_EQ(window.GetCurrentMessage(), 0u);
}

TEST(OVMessageWnd, CloseDestroysAndTheHandleLeavesTheMap) {
  auto window = std::make_unique<RecordingWnd>();
  ASSERT_TRUE(window->CreatePopup());
  // A copy is needed because GetHwnd answers null once the window is destroyed, while the checks
  // below still ask about the old handle.
  HWND hwnd = window->GetHwnd();
  EXPECT_EQ(FindWindowObject(hwnd, false), window.get());
  window->Take();
  ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
  // The order is fixed: closing leads to DestroyWindow, which sends WM_DESTROY and then
  // WM_NCDESTROY, and OnDestroyed comes last. The object itself outlives its window here, so its
  // members can still be read.
  EXPECT_EQ(window->Take(), "OnClose OnDestroy OnNcDestroy OnDestroyed");
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(window->GetHwnd(), nullptr);
  EXPECT_EQ(window->GetState(), kOVWndDestroyed);
  EXPECT_EQ(FindWindowObject(hwnd, false), nullptr);

  // A window destroyed by someone else lets its handle go as well.
  RecordingWnd other;
  ASSERT_TRUE(other.CreatePopup());
  HWND otherHwnd = other.GetHwnd();
  ::DestroyWindow(otherHwnd);
  EXPECT_EQ(other.GetHwnd(), nullptr);
  EXPECT_EQ(FindWindowObject(otherHwnd, false), nullptr);

  // An object deleted while its window lives takes the window with it.
  auto living = std::make_unique<RecordingWnd>();
  ASSERT_TRUE(living->CreatePopup());
  HWND livingHwnd = living->GetHwnd();
  living.reset();
  EXPECT_FALSE(::IsWindow(livingHwnd));
  EXPECT_EQ(FindWindowObject(livingHwnd, false), nullptr);
}

// ---- Foreign windows ----

int g_foreignCalls = 0;
// The address a foreign framework (another module's copy) answers 0x8898 with.
char g_foreignObject[64];

// Answers 0x83E8 with a recognizable 77 and counts it, so a test can tell from the result and the
// counter whether a message got as far as the window's own procedure.
LRESULT CALLBACK ForeignProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == 0x83E8) {
    ++g_foreignCalls;
    return 77;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// Answers the object query with a non-null address that belongs to no OVWnd. Code that cast this
// answer blindly would treat a plain char array as a window object.
LRESULT CALLBACK OtherFrameworkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == ovui::kMessageGetWindowObject) return reinterpret_cast<LRESULT>(&g_foreignObject);
  return ForeignProc(hwnd, message, wParam, lParam);
}

// Takes the value SetWindowLongPtrW returns when OnTopProc is installed. It has to be set before
// the next message arrives, because OnTopProc forwards everything to it.
WNDPROC g_onTopPrevious = nullptr;
int g_onTopCalls = 0;
LRESULT CALLBACK OnTopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == 0x83E8) ++g_onTopCalls;
  // The saved value may be a special handle rather than a function address when character sets
  // differ, so it is called through CallWindowProcW and not directly.
  return ::CallWindowProcW(g_onTopPrevious, hwnd, message, wParam, lParam);
}

// Registers a window class for the given procedure and returns its name. Each caller passes a stem
// of its own, since a class keeps the procedure it was first registered with.
const wchar_t* ForeignClass(const wchar_t* stem, WNDPROC procedure) {
  // Keeps the returned pointers valid after the function ends. There are four slots used in turn,
  // so a fifth call overwrites the first name and its pointer must no longer be in use.
  static std::wstring names[4];
  static int used = 0;
  std::wstring name = ovuitest::TestClassName(stem);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = name.c_str();
  ::RegisterClassW(&windowClass);
  names[used % 4] = name;
  // The index is read before it is incremented, so this is the slot just filled above.
  return names[used++ % 4].c_str();
}

class PlainMessageWnd : public OVMessageWnd {
 public:
  // Adding 1 to the default answer shows which layers ran: 78 means this object and ForeignProc,
  // 77 means ForeignProc alone.
  LRESULT OnPrivateMessage(WPARAM, LPARAM) override {
    ++calls;
    return DefaultProc() + 1;
  }
  int calls = 0;
};

TEST(OVMessageWndSubclass, AttachForeign_PutsTheFrameworkInFrontAndGivesItBack) {
  ovuitest::PlainWindow foreign(WS_POPUP, nullptr, ForeignClass(L"Foreign", ForeignProc));
  HWND hwnd = foreign.Get();
  g_foreignCalls = 0;
  EXPECT_FALSE(IsFrameworkWindow(hwnd));
  {
    PlainMessageWnd window;
    ASSERT_TRUE(window.AttachForeign(hwnd));
    EXPECT_EQ(window.GetState(), kOVWndAttachedForeign);
    EXPECT_TRUE(IsFrameworkWindow(hwnd));
    // The object sees the message first; DefaultProc reaches the window's own procedure.
    EXPECT_EQ(::SendMessageW(hwnd, 0x83E8, 0, 0), 78);
    EXPECT_EQ(window.calls, 1);
    EXPECT_EQ(g_foreignCalls, 1);
    // Subclassing again changes nothing.
    EXPECT_TRUE(window.Subclass());
    EXPECT_EQ(::SendMessageW(hwnd, 0x83E8, 0, 0), 78);
    EXPECT_EQ(g_foreignCalls, 2);
    // WM_COMMAND of an attached foreign window goes to its own procedure.
    EXPECT_TRUE(window.Unsubclass());
    EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC)), ForeignProc);
    // Nothing is left to undo, so a second call answers false and leaves the restored procedure
    // alone.
    EXPECT_FALSE(window.Unsubclass());
  }
  // Gone with its object: the window's own procedure answers alone again.
  EXPECT_EQ(::SendMessageW(hwnd, 0x83E8, 0, 0), 77);
  // The handle has survived the object. Deleting an object that created its window destroys the
  // window, but an attached one is merely let go.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC)), ForeignProc);
}

TEST(OVMessageWndSubclass, ProcedureOnTopIsRecordedAndSweptWithTheWindow) {
  ovuitest::PlainWindow foreign(WS_POPUP, nullptr, ForeignClass(L"ForeignTop", ForeignProc));
  HWND hwnd = foreign.Get();
  g_foreignCalls = 0;
  g_onTopCalls = 0;
  {
    PlainMessageWnd window;
    ASSERT_TRUE(window.AttachForeign(hwnd));
    // Someone else subclasses on top of the framework.
    g_onTopPrevious = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OnTopProc)));
    // The message runs from OnTopProc to the framework's procedure, then to the object and through
    // DefaultProc to ForeignProc, which gives 77 + 1 = 78.
    EXPECT_EQ(::SendMessageW(hwnd, 0x83E8, 0, 0), 78);
    // Writing ForeignProc back into the window now would cut OnTopProc out of the chain. The
    // framework's procedure therefore stays reachable, and the previous procedure has to be
    // remembered for it.
    EXPECT_TRUE(window.Unsubclass());
    EXPECT_EQ(window.GetPreviousProc(), ForeignProc);
  }
  // The object is gone, the procedure on top still calls the framework's: the recorded
  // procedure carries the message on.
  EXPECT_GE(OVWindowManager::Instance().GetSubclassCount(), 1);
  EXPECT_EQ(::SendMessageW(hwnd, 0x83E8, 0, 0), 77);
  // One call came while the object lived and one after it was gone; both passed through OnTopProc
  // and ended in ForeignProc.
  EXPECT_EQ(g_onTopCalls, 2);
  EXPECT_EQ(g_foreignCalls, 2);

  // Once the window is gone, the next message for a window without an object, a second
  // later, sweeps the entry away.
  int before = OVWindowManager::Instance().GetSubclassCount();
  ::DestroyWindow(hwnd);
  ::Sleep(1100);
  // Its creation makes sure that the window class used by name below is registered.
  RecordingWnd registering;
  ASSERT_TRUE(registering.CreatePopup());
  // Created directly, with no window object pending, so the shared procedure finds no object for
  // its creation messages. Those are the messages that set off the sweep, the Sleep above having
  // let more than a second pass.
  HWND bare = ::CreateWindowExW(0, ovuitest::TestClassName(L"Recording").c_str(), L"", WS_POPUP, 0, 0, 10, 10,
                                nullptr, nullptr, ovui::GetFrameworkInstance(), nullptr);
  ASSERT_NE(bare, nullptr);
  // Less than, not exactly one less, because a sweep can also remove entries of other windows that
  // are gone.
  EXPECT_LT(OVWindowManager::Instance().GetSubclassCount(), before);
  ::DestroyWindow(bare);
}

TEST(OVMessageWndSubclass, AnotherModulesFrameworkWindowIsNeitherOursNorSubclassed) {
  ovuitest::PlainWindow foreign(WS_POPUP, nullptr, ForeignClass(L"OtherFramework", OtherFrameworkProc));
  HWND hwnd = foreign.Get();
  // It answers 0x8898 with an object of its own: a framework window, but not ours.
  EXPECT_TRUE(IsFrameworkWindow(hwnd));
  // The answer to the query is not taken for an object of this module, so the lookup gives null. A
  // reference can still carry the bare handle, as the next lines show.
  EXPECT_EQ(FindWindowObject(hwnd, true), nullptr);
  OVWndRef reference(hwnd, true);
  EXPECT_EQ(reference.GetHwnd(), hwnd);
  PlainMessageWnd window;
  ASSERT_TRUE(window.AttachForeign(hwnd));
  // Attaching succeeds but leaves the window procedure untouched, since the other framework
  // already handles this window's messages.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC)), OtherFrameworkProc);
  // Lets go of the handle before the object's destructor runs, which happens before the foreign
  // window itself is destroyed.
  window.AttachHwnd(nullptr);
}

TEST(OVMessageWnd, PreTranslateMessageOffersKeysUpTheParentChain) {
  RecordingWnd parent;
  ASSERT_TRUE(parent.CreatePopup());
  RecordingWnd child;
  ASSERT_TRUE(child.Create(0, ovuitest::TestClassName(L"Recording").c_str(), L"", WS_CHILD, RECT{0, 0, 10, 10},
                           OVWndRef(&parent), 0, nullptr, true, true));
  parent.recordPreTranslate = child.recordPreTranslate = true;
  parent.Take();
  child.Take();
  // Built by hand and never queued: PreTranslateMessage is called directly, so no loop or key
  // translation takes part.
  MSG message{child.GetHwnd(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
  // Both windows decline, so the walk goes from the child to its parent and ends with false.
  EXPECT_FALSE(PreTranslateMessage(&message, nullptr, false));
  EXPECT_EQ(child.Take(), "PreTranslateKey(9)");
  EXPECT_EQ(parent.Take(), "PreTranslateKey(9)");
  // The parent takes it; a stop window ends the walk early.
  parent.preTranslateResult = true;
  EXPECT_TRUE(PreTranslateMessage(&message, nullptr, false));
  child.Take();
  parent.Take();
  // The stop window itself is still asked, and the walk ends after it. The parent would still take
  // the key, so false also shows that it was not asked.
  EXPECT_FALSE(PreTranslateMessage(&message, child.GetHwnd(), false));
  EXPECT_EQ(child.Take(), "PreTranslateKey(9)");
  EXPECT_EQ(parent.Take(), "");
  // A thread message has no window to start the walk from, so nobody is asked and the answer is
  // false.
  MSG noWindow{nullptr, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_FALSE(PreTranslateMessage(&noWindow, nullptr, false));
}

}  // namespace
