/*
 * Lets a test drive real window messages through a framework window and compare what came out with
 * a string. A test creates a RecordingWnd with CreatePopup, sends or posts messages, runs
 * PumpMessages or PumpUntil for the queued ones, then calls Take for the text of the log, which
 * also empties it. The overridden operations turn their arguments into log entries; some then go
 * on to OVSystemWnd, others stop there with a fixed answer. The public fields choose answers and
 * switch noisy entries on, so they have to be set before the message they concern arrives, and
 * those for creation before CreatePopup.
 */
#pragma once
// Helpers of the dispatch tests: a framework window with its own HWND that writes every
// event operation it receives into a log (with the arguments as the message switch
// decoded them), a pump for the calling thread's queue, and a class name unique to
// this process.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "system/threads/OVMessagePump.h"
#include "ui/framework/syswnd/OVSystemWnd.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace ovuitest {

// Handles every message queued for the calling thread now, through the shared message
// step.
inline void PumpMessages() { PumpPendingMessages(nullptr, 0, 0xFFFFFFFF); }

// Pumps until condition holds or timeoutMs passes; whether it holds.
inline bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  // The elapsed time is an unsigned difference, so it stays right when the tick count wraps: from
  // 0xFFFFFFF0 to 0x10 it gives 0x20, 32 ms.
  DWORD start = ::GetTickCount();
  for (;;) {
    // Pumping comes before the test and the test before the clock, so even a timeout of 0 handles
    // the queue and checks the condition once.
    PumpMessages();
    if (condition()) return true;
    // The wait after this check lasts 10 ms at most, so a condition that another thread makes true
    // without posting a message is still noticed. The timeout can be overrun by about one such
    // slice plus the time the handlers take.
    if (::GetTickCount() - start > timeoutMs) return false;
    ::MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

// The lParam of a mouse message at (x, y).
inline LPARAM Point(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// "OVTest<stem>-<process id>": window classes of one test run never meet another run's.
inline std::wstring TestClassName(const wchar_t* stem) {
  return std::wstring(L"OVTest") + stem + L"-" + std::to_wstring(::GetCurrentProcessId());
}

// A framework window that records what reaches its event interface. Results that the
// window procedure returns come from the fields below.
class RecordingWnd : public OVSystemWnd {
 public:
  RecordingWnd() = default;

  // A hidden top-level popup of the test class, with the creation hook.
  bool CreatePopup(bool hook = true, DWORD style = WS_POPUP) {
    // The temporary string of the class name lives until the end of this full expression, so its
    // pointer is valid for the whole Create call. The rectangle is 200 wide and 100 high.
    return Create(0, TestClassName(L"Recording").c_str(), L"recording", style, RECT{10, 10, 210, 110}, OVWndRef(),
                  0, nullptr, true, hook);
  }

  // Joins the entries with single spaces and empties the log, so each call gives only what arrived
  // since the last one: entries "OnMouseMove(3,4)" and "OnClose" become "OnMouseMove(3,4)
  // OnClose", and an empty log gives an empty string.
  std::string Take() {
    std::string all;
    for (const std::string& entry : log) all += (all.empty() ? "" : " ") + entry;
    log.clear();
    return all;
  }

  // ---- Recorded event operations ----
  void Initialize() override {
    // The entry goes in before the base runs, so whatever the base sets off is logged after it.
    // The test's hook runs last, on a window the base has initialized.
    Log("Initialize");
    OVSystemWnd::Initialize();
    if (onInitialize) onInitialize();
  }
  bool OnCreate(CREATESTRUCTW* create) override {
    Log("OnCreate");
    // A false here becomes -1 as the answer to WM_CREATE, which makes Windows destroy the window
    // and fail its creation. The base is not reached then.
    if (!createResult) return false;
    return OVSystemWnd::OnCreate(create);
  }
  // The comma operator runs Log first and returns the right-hand value; the one-line overrides
  // below use the same form.
  LRESULT OnDestroy() override { return Log("OnDestroy"), OVSystemWnd::OnDestroy(); }
  LRESULT OnNcDestroy() override { return Log("OnNcDestroy"), OVSystemWnd::OnNcDestroy(); }
  LRESULT OnClose() override { return Log("OnClose"), OVSystemWnd::OnClose(); }
  LRESULT OnNcCalcSize(bool calc, LPARAM lParam) override {
    // The flag silences only the entry; the base handles the message either way, so recording does
    // not change how the window behaves.
    if (recordFrames) Log("OnNcCalcSize", calc);
    return OVSystemWnd::OnNcCalcSize(calc, lParam);
  }
  LRESULT OnShowWindow(bool show, int status) override { return Log("OnShowWindow", show, status), 0; }
  LRESULT OnEnable(bool enable) override { return Log("OnEnable", enable), 0; }
  LRESULT OnWindowPosChanging(WINDOWPOS* position) override {
    if (recordFrames) Log("OnWindowPosChanging", position != nullptr);
    return OVSystemWnd::OnWindowPosChanging(position);
  }
  LRESULT OnWindowPosChanged(WINDOWPOS* position) override {
    if (recordFrames) Log("OnWindowPosChanged", position != nullptr);
    return OVSystemWnd::OnWindowPosChanged(position);
  }
  LRESULT OnTimer(UINT_PTR id) override {
    Log("OnTimer", static_cast<int>(id));
    return OVSystemWnd::OnTimer(id);
  }
  void OnPaint(HDC dc, const RECT& update) override {
    // The entry holds whether there is a DC, whether the painting flag is set during the call, and
    // the width of the update rectangle: "OnPaint(1,1,200)" for a 200 pixel wide area.
    Log("OnPaint", dc != nullptr, (GetWindowFlags() & kFlagPainting) != 0, update.right - update.left);
  }
  LRESULT OnSize(int type, int width, int height) override { return Log("OnSize", type, width, height), 0; }
  LRESULT OnSizing(int edge, RECT* rect) override { return Log("OnSizing", edge, rect != nullptr), 0; }
  LRESULT OnMoving(RECT* rect) override { return Log("OnMoving", rect != nullptr), 0; }
  LRESULT OnGetMinMaxInfo(MINMAXINFO* info) override {
    if (recordFrames) Log("OnGetMinMaxInfo", info != nullptr);
    return OVSystemWnd::OnGetMinMaxInfo(info);
  }
  LRESULT OnMouseMove(int x, int y) override { return Log("OnMouseMove", x, y), 0; }
  LRESULT OnLButtonDown(int x, int y) override {
    Log("OnLButtonDown", x, y);
    return OVSystemWnd::OnLButtonDown(x, y);
  }
  LRESULT OnLButtonUp(int x, int y) override {
    Log("OnLButtonUp", x, y);
    return OVSystemWnd::OnLButtonUp(x, y);
  }
  LRESULT OnMButtonDown(int x, int y) override { return Log("OnMButtonDown", x, y), 0; }
  LRESULT OnMButtonUp(int x, int y) override { return Log("OnMButtonUp", x, y), 0; }
  LRESULT OnRButtonDown(int x, int y) override { return Log("OnRButtonDown", x, y), 0; }
  LRESULT OnRButtonUp(int x, int y) override { return Log("OnRButtonUp", x, y), 0; }
  LRESULT OnXButtonDown(int x, int y, int button) override { return Log("OnXButtonDown", x, y, button), 0; }
  LRESULT OnXButtonUp(int x, int y, int button) override { return Log("OnXButtonUp", x, y, button), 0; }
  // No arm of the message switch calls OnClick or OnTripleClick, so such an entry comes from
  // another caller, not straight from a message.
  void OnClick(int x, int y) override { Log("OnClick", x, y); }
  void OnLButtonDblClk(int x, int y) override {
    Log("OnLButtonDblClk", x, y);
    OVSystemWnd::OnLButtonDblClk(x, y);
  }
  void OnTripleClick(int x, int y) override { Log("OnTripleClick", x, y); }
  LRESULT OnMouseWheel(int delta, int x, int y) override { return Log("OnMouseWheel", delta, x, y), 0; }
  LRESULT OnMouseHWheel(int delta, int x, int y) override { return Log("OnMouseHWheel", delta, x, y), 0; }
  LRESULT OnCaptureChanged(const OVWndRef& window) override {
    return Log("OnCaptureChanged", window.GetHwnd() != nullptr), 0;
  }
  LRESULT OnNcHitTest(int x, int y) override {
    // While hit tests are recorded, every point counts as caption, so Windows sends mouse input
    // there as non-client messages. Otherwise the base decides and nothing is logged.
    if (!recordHitTests) return OVSystemWnd::OnNcHitTest(x, y);
    Log("OnNcHitTest", x, y);
    return HTCAPTION;
  }
  LRESULT OnNcMouseMove(int x, int y) override { return Log("OnNcMouseMove", x, y), 0; }
  LRESULT OnKeyDown(int key, int repeat, int flags) override { return Log("OnKeyDown", key, repeat, flags), 0; }
  LRESULT OnKeyUp(int key, int repeat, int flags) override { return Log("OnKeyUp", key, repeat, flags), 0; }
  LRESULT OnChar(int character, int repeat, int flags) override {
    return Log("OnChar", character, repeat, flags), 0;
  }
  void OnFlick(int x, int y, int direction) override { Log("OnFlick", x, y, direction); }
  LRESULT OnVScroll(int request, int position, const OVWndRef& bar) override {
    // The last value is 1 when the message names the control whose handle the test stored in
    // scrollBar.
    return Log("OnVScroll", request, position, bar.GetHwnd() == scrollBar), 0;
  }
  LRESULT OnHScroll(int request, int position, const OVWndRef& bar) override {
    return Log("OnHScroll", request, position, bar.GetHwnd() == scrollBar), 0;
  }
  bool OnContextMenu(const OVWndRef& window, int x, int y) override {
    Log("OnContextMenu", window.GetHwnd() == GetHwnd(), x, y);
    // With false the message switch goes on to DefaultProc; with true it answers 0 and stops.
    return contextMenuResult;
  }
  LRESULT OnSetFocus(const OVWndRef& lost) override { return Log("OnSetFocus", lost.IsSet()), 0; }
  LRESULT OnKillFocus(const OVWndRef& gets) override { return Log("OnKillFocus", gets.IsSet()), 0; }
  LRESULT OnActivateApp(bool active, DWORD thread) override {
    return Log("OnActivateApp", active, static_cast<int>(thread)), 0;
  }
  LRESULT OnActivate(int state, const OVWndRef& other, bool minimised) override {
    if (recordFrames) Log("OnActivate", state, other.IsSet(), minimised);
    return OVSystemWnd::OnActivate(state, other, minimised);
  }
  bool OnNcActivate(bool active) override {
    if (recordFrames) Log("OnNcActivate", active);
    return OVSystemWnd::OnNcActivate(active);
  }
  int GetCursorAt(int, int) override { return cursorId; }
  bool PreTranslateKey(MSG* message) override {
    if (!recordPreTranslate) return OVSystemWnd::PreTranslateKey(message);
    // For a key message wParam is the virtual key. Returning true ends PreTranslateMessage at this
    // window, so neither its parents nor the process filter see the message.
    Log("PreTranslateKey", static_cast<int>(message->wParam));
    return preTranslateResult;
  }
  // The switch returns this value unchanged, so a sender can tell the operation's own answer from
  // a plain 0. The fixed numbers 7, 11, 12, 13 and 14 below work the same way.
  LRESULT OnGetFont() override { return Log("OnGetFont"), 0x5A; }
  LRESULT OnGetDlgCode() override { return Log("OnGetDlgCode"), DLGC_WANTARROWS; }
  LRESULT OnDrawClipboard() override { return Log("OnDrawClipboard"), 0; }
  LRESULT OnChangeCbChain(const OVWndRef& removed, const OVWndRef& next) override {
    Log("OnChangeCbChain", removed.GetHwnd() != nullptr, next.GetHwnd() != nullptr);
    return OVSystemWnd::OnChangeCbChain(removed, next);
  }
  // The switch turns false into 0, which for this message refuses the end of the session.
  bool OnQueryEndSession() override { return Log("OnQueryEndSession"), false; }
  LRESULT OnEndSession(bool ending) override { return Log("OnEndSession", ending), 0; }
  LRESULT OnPowerBroadcast(WPARAM event) override { return Log("OnPowerBroadcast", static_cast<int>(event)), 7; }
  bool OnDeviceChange(WPARAM event, LPARAM) override { return Log("OnDeviceChange", static_cast<int>(event)), true; }
  LRESULT OnDisplayChange(int bits, int width, int height) override {
    return Log("OnDisplayChange", bits, width, height), 0;
  }
  LRESULT OnSysColorChange() override { return Log("OnSysColorChange"), 0; }
  LRESULT OnHotKey(WPARAM wParam, LPARAM lParam) override {
    return Log("OnHotKey", static_cast<int>(wParam), static_cast<int>(lParam)), 0;
  }
  LRESULT OnAppCommand(WPARAM, LPARAM lParam) override { return Log("OnAppCommand", static_cast<int>(lParam)), 11; }
  // The base is not called, so a system command such as moving or closing is recorded but not
  // carried out.
  LRESULT OnSysCommand(WPARAM wParam, LPARAM) override {
    return Log("OnSysCommand", static_cast<int>(wParam)), 12;
  }
  LRESULT OnPrivateMessage(WPARAM wParam, LPARAM lParam) override {
    // The hook runs before the entry is written, so messages it sends to this window are logged
    // ahead of the one that caused them.
    if (onPrivateMessage) onPrivateMessage(wParam, lParam);
    return Log("OnPrivateMessage", static_cast<int>(wParam), static_cast<int>(lParam)), 13;
  }
  void OnCommand(int id) override { Log("OnCommand", id); }
  void OnCommandNotify1800(int id) override { Log("OnCommandNotify1800", id); }
  void OnSelChange(int id) override { Log("OnSelChange", id); }
  void OnDoubleClicked(int id) override { Log("OnDoubleClicked", id); }
  void OnEditChange(int id) override { Log("OnEditChange", id); }
  void OnEditKillFocus(int id) override { Log("OnEditKillFocus", id); }
  void OnCommandCode1(int id) override { Log("OnCommandCode1", id); }
  void OnNotify(int id, int code, NMHDR* header, LRESULT* result) override {
    // The code arrives as a signed int, so the common notifications log as negative numbers:
    // NM_CLICK gives -2.
    Log("OnNotify", id, code, header != nullptr);
    *result = 14;
  }
  // True tells Windows that the background is done although nothing was drawn.
  bool OnEraseBkgnd(HDC dc) override { return Log("OnEraseBkgnd", dc != nullptr), true; }
  void OnDestroyed() override { Log("OnDestroyed"); }

  // Opens the state to tests because WM_COMMAND is routed by it: only kOVWndCreated leads to
  // OnCommand and its siblings, while kOVWndAttachedForeign leads to DefaultProc.
  void SetStateForTest(int state) { SetState(state); }

  std::vector<std::string> log;
  bool createResult = true;
  bool contextMenuResult = false;
  bool recordFrames = false;    // the creation, frame and activation messages
  bool recordHitTests = false;  // WM_NCHITTEST (sent with every mouse move otherwise)
  bool recordPreTranslate = false;
  // Read only while recordPreTranslate is on; otherwise the base gives the answer.
  bool preTranslateResult = false;
  int cursorId = 0;
  HWND scrollBar = nullptr;
  std::function<void()> onInitialize;
  std::function<void(WPARAM, LPARAM)> onPrivateMessage;

 protected:
  // "name(arg,arg,...)" appended to the log; derived test windows record with it too.
  template <typename... Args>
  void Log(const char* name, Args... args) {
    std::string entry = name;
    // Without arguments the entry is the bare name, "OnClose" and not "OnClose()".
    if constexpr (sizeof...(Args) > 0) {
      entry += "(";
      // The fold runs the arguments from left to right, and first keeps a comma from leading the
      // list. The cast to long long gives every integer type one to_string overload, so a bool
      // shows as 0 or 1: Log("OnSize", 0, 200, 100) makes "OnSize(0,200,100)".
      bool first = true;
      ((entry += (first ? "" : ","), entry += std::to_string(static_cast<long long>(args)), first = false), ...);
      entry += ")";
    }
    log.push_back(entry);
  }
};

}  // namespace ovuitest
