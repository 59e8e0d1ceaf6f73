// Message boxes: answered by our tools module's dialog automation, seen in detail
// through a recording dialog service, and shown by the system's box (replaced here, so
// no real box ever appears) when the tools module is missing.

#include "system/dialogs/OVMessageBox.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "core/OVBStr.h"
#include "core/OVHandle.h"
#include "core/OVStringSink.h"
#include "system/modules/OVBridges.h"
#include "interfaces/OVMessageBoxRequest.h"
#include "system/modules/OVModuleTestSupport.h"
#include "system/process/OVProcessInfo.h"

using ovmodtest::ModuleTest;
using ovmodtest::Narrow;

namespace {

// Shows a null BSTR as "(null)", so that a comparison with an empty string fails for it. The
// length comes from the BSTR itself, which keeps embedded null characters.
std::wstring Text(BSTR text) {
  return text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring(L"(null)");
}

// ---- The system's box, replaced ----

struct SystemBoxCall {
  std::wstring text;
  std::wstring caption;
  UINT style;
};
// Global because the replacement is a plain function with no context argument. SystemBoxGuard
// clears the calls and resets the answer, so a test starts from no calls and IDOK.
std::vector<SystemBoxCall> g_systemBoxCalls;
int g_systemBoxAnswer = IDOK;

// Builds std::wstring from both pointers, so callers must pass non-null strings. The answer is
// whatever the test put in g_systemBoxAnswer, without a check that the style has such a button.
int WINAPI RecordSystemBox(HWND, LPCWSTR text, LPCWSTR caption, UINT style) {
  g_systemBoxCalls.push_back(SystemBoxCall{text, caption, style});
  return g_systemBoxAnswer;
}

// Every test replaces the system's box first, so that a path reaching it by mistake
// records a call instead of blocking on a real box.
class SystemBoxGuard {
 public:
  // The setter hands back the function that was installed before, which the destructor reinstates.
  // Guards may therefore nest, as long as they end in reverse order.
  SystemBoxGuard() : previous_(ovsystem::SetSystemMessageBoxFunction(&RecordSystemBox)) {
    g_systemBoxCalls.clear();
    g_systemBoxAnswer = IDOK;
  }
  ~SystemBoxGuard() { ovsystem::SetSystemMessageBoxFunction(previous_); }

 private:
  OVSystemMessageBoxFunction previous_;
};

// A top-level window of this thread for the owner tests, shown without taking the
// activation; destroyed with the object.
class TopWindow {
 public:
  // The window is created without WS_VISIBLE and is enabled or disabled before it is shown, so a
  // disabled one never appears enabled.
  explicit TopWindow(DWORD exStyle = 0, bool visible = true, bool enabled = true)
      : hwnd_(CreateWindowExW(exStyle, L"STATIC", L"owner test", WS_POPUP, 0, 0, 120, 80, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr)) {
    EnableWindow(hwnd_, enabled ? TRUE : FALSE);
    if (visible) ShowWindow(hwnd_, SW_SHOWNA);
  }
  ~TopWindow() { DestroyWindow(hwnd_); }
  // A copy would hold the same handle and destroy the window twice.
  TopWindow(const TopWindow&) = delete;
  TopWindow& operator=(const TopWindow&) = delete;
  HWND Get() const { return hwnd_; }

 private:
  HWND hwnd_;
};

// The top-level windows of the owner tests, bottom to top: two that may own a box (lower
// and upper, in that order), then a tool window and a disabled window above them, and a
// hidden one; none of the last three may own a box.
struct OwnerCandidates {
  // The members are built before this body runs, so all five windows exist here. Raising three of
  // them in turn leaves the order lower, upper, tool, disabled from bottom to top; SWP_NOACTIVATE
  // keeps the activation out of it.
  OwnerCandidates() {
    for (HWND window : {upper.Get(), tool.Get(), disabled.Get()}) {
      SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
  TopWindow lower;
  TopWindow upper;
  // This window and the next two each break a single condition: this one is visible and enabled
  // but a tool window, the next is visible but disabled, and the last is enabled but hidden. A
  // wrong owner therefore points to the condition that was ignored.
  TopWindow tool{WS_EX_TOOLWINDOW};
  TopWindow disabled{0, true, false};
  TopWindow hidden{0, false};
};

// While it lives, the process record names window as the main window.
class ScopedMainWindow {
 public:
  // The old main window is read in the initializer, before the body overwrites it. Nested objects
  // restore correctly because they end in reverse order.
  explicit ScopedMainWindow(HWND window) : previous_(GetProcessInfo(true)->GetMainWindow()) {
    GetProcessInfo(true)->SetMainWindow(window);
  }
  ~ScopedMainWindow() { GetProcessInfo(true)->SetMainWindow(previous_); }
  ScopedMainWindow(const ScopedMainWindow&) = delete;
  ScopedMainWindow& operator=(const ScopedMainWindow&) = delete;

 private:
  HWND previous_;
};

// ---- Through our tools module's automation ----

class OVMessageBox : public ModuleTest {
 protected:
  // The base set-up runs first, then automation is switched on so that boxes are answered without
  // a user. The assertion ends the set-up before a null service could be used.
  void SetUp() override {
    ModuleTest::SetUp();
    dialogs = GetDialogService(true);
    ASSERT_NE(dialogs, nullptr);
    dialogs->SetAutomation(true);
  }

  struct Record {
    OVString text;
    OVString caption;
    int style = 0;
    OVString answer;
  };
  // The sinks are bound to the strings of the record, which the service fills through them. A bad
  // index fails the expectation but still returns a record, so the comparisons that follow may
  // fail as well.
  Record RecordAt(int index) {
    Record record;
    OVStringSink text(&record.text);
    OVStringSink caption(&record.caption);
    OVStringSink answer(&record.answer);
    EXPECT_TRUE(dialogs->GetAutomationRecord(index, &text, &caption, &record.style, &answer));
    return record;
  }

  // As a member it is in place before SetUp runs and is removed only after TearDown, so no part of
  // a test can reach the real system box.
  SystemBoxGuard systemBox;
  OVDialogService* dialogs = nullptr;
};

// A scripted answer may be a button's text or its result id in digits: "7" gives IDNO and "2"
// gives IDCANCEL. The result is not limited to the two ids passed in: MB_YESNOCANCEL is called
// with IDYES and IDNO, yet the answer "2" returns IDCANCEL.
TEST_F(OVMessageBox, ShowMessageBoxEx_ReturnsTheResultOfTheChosenButton) {
  struct Case {
    int style;
    int first;
    int second;
    const wchar_t* scripted;  // the automation's answer; null: its default (the first result)
    int expected;
    const wchar_t* expectedAnswer;
  } cases[] = {
      {MB_OK, IDOK, IDOK, nullptr, IDOK, L"OK"},
      {MB_YESNO, IDYES, IDNO, nullptr, IDYES, L"Yes"},
      {MB_YESNO, IDYES, IDNO, L"No", IDNO, L"No"},
      {MB_YESNO, IDYES, IDNO, L"7", IDNO, L"No"},
      {MB_OKCANCEL, IDOK, IDCANCEL, L"Cancel", IDCANCEL, L"Cancel"},
      {MB_YESNOCANCEL, IDYES, IDNO, L"2", IDCANCEL, L"Cancel"},
      {MB_RETRYCANCEL, IDRETRY, IDCANCEL, nullptr, IDRETRY, L"Retry"},
      {MB_ABORTRETRYIGNORE, IDABORT, IDIGNORE, L"Ignore", IDIGNORE, L"Ignore"},
      {MB_YESNO | MB_ICONQUESTION, IDYES, IDNO, L"Yes", IDYES, L"Yes"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index);
    // A queued answer serves one box. The later MB_RETRYCANCEL case queues nothing and gets the
    // default again, although earlier cases were scripted.
    if (c.scripted != nullptr) dialogs->QueueAutomationAnswer(c.scripted, nullptr);
    int result = ShowMessageBoxEx(
        L"This will stop any pending downloads.\r\n\r\nAre you sure you want to continue?",
        L"Quavera Downloader", c.style, c.first, c.second);
    EXPECT_EQ(result, c.expected);
    Record record = RecordAt(index);
    EXPECT_EQ(record.text,
              L"This will stop any pending downloads.\r\n\r\nAre you sure you want to continue?");
    EXPECT_EQ(record.caption, L"Quavera Downloader");
    EXPECT_EQ(record.style, c.style);
    EXPECT_EQ(record.answer, c.expectedAnswer);
    ++index;
  }
  // Equality here means one record for each call, which is also what lets index address the record
  // of the current case.
  EXPECT_EQ(dialogs->GetAutomationRecordCount(), index);
  EXPECT_TRUE(g_systemBoxCalls.empty());
}

TEST_F(OVMessageBox, ShowMessageBox_ShowsAnOkNotice) {
  ShowMessageBox(L"Another instance of the Quavera Downloader is already running on this system.",
                 L"Quavera Downloader");
  ShowMessageBox(L"Second", nullptr, L"Do not show this again", 1, 1);
  ASSERT_EQ(dialogs->GetAutomationRecordCount(), 2);
  Record first = RecordAt(0);
  EXPECT_EQ(first.text,
            L"Another instance of the Quavera Downloader is already running on this system.");
  EXPECT_EQ(first.caption, L"Quavera Downloader");
  EXPECT_EQ(first.style, MB_OK);
  EXPECT_EQ(first.answer, L"OK");
  Record second = RecordAt(1);
  EXPECT_EQ(second.text, L"Second");
  // The second call passed a null caption, which must be recorded as empty text.
  EXPECT_EQ(second.caption, L"");
  EXPECT_TRUE(g_systemBoxCalls.empty());
}

TEST_F(OVMessageBox, AskForText_GivesTheEnteredTextOnlyForTheOkButton) {
  struct Case {
    const wchar_t* scripted;
    const wchar_t* input;
    int expected;
    const wchar_t* expectedOut;
  } cases[] = {
      {L"OK", L"My Playlist", 1, L"My Playlist"},
      {L"1", L"", 1, L""},
      {nullptr, nullptr, 1, L"Untitled"},  // default answer: OK with the default text
      {L"Cancel", L"ignored", 2, L"unchanged"},
      {L"2", nullptr, 2, L"unchanged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scripted != nullptr ? Narrow(c.scripted) : "default");
    if (c.scripted != nullptr) dialogs->QueueAutomationAnswer(c.scripted, c.input);
    // The starting text tells an untouched out from one that was set to empty. With the answer "1"
    // and empty input, out becomes empty; with "Cancel" the input "ignored" is discarded and out
    // keeps "unchanged".
    OVString out(L"unchanged");
    EXPECT_EQ(AskForText(out, L"Name of the new playlist:", L"New Playlist", L"Untitled",
                         MB_OKCANCEL, IDOK, IDCANCEL, 1),
              c.expected);
    EXPECT_EQ(out, c.expectedOut);
  }
  Record record = RecordAt(0);
  EXPECT_EQ(record.text, L"Name of the new playlist:");
  EXPECT_EQ(record.caption, L"New Playlist");
  EXPECT_EQ(record.style, MB_OKCANCEL);
}

// A false result does not prove that the second button was chosen: "restart now" equals neither
// text because of its case and still gives false.
TEST_F(OVMessageBox, AskTwoButtons_IsTrueOnlyForTheFirstButton) {
  struct Case {
    const wchar_t* scripted;
    bool expected;
  } cases[] = {
      {nullptr, true},  // the automation's default: the first button
      {L"Restart now", true},
      {L"Later", false},
      {L"restart now", false},  // the texts must match exactly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scripted != nullptr ? Narrow(c.scripted) : "default");
    if (c.scripted != nullptr) dialogs->QueueAutomationAnswer(c.scripted, nullptr);
    EXPECT_EQ(AskTwoButtons(L"Restart to finish the update?", L"Update", L"Restart now", L"Later"),
              c.expected);
  }
  Record record = RecordAt(0);
  EXPECT_EQ(record.text, L"Restart to finish the update?");
  EXPECT_EQ(record.caption, L"Update");
  EXPECT_EQ(record.answer, L"Restart now");
}

TEST_F(OVMessageBox, AutomationRecordsTheOwnerTheBoxWouldHave) {
  // The service owns a box by the thread's active window; without one, by the thread's
  // topmost visible and enabled top-level window that is no tool window. No main window
  // is named here, so the boxes leave the activation as it is.
  ScopedMainWindow noMainWindow(nullptr);
  // Must exist before the cases, whose table takes handles from it, and must outlive the picker
  // call further down, which names lower as its owner.
  const OwnerCandidates windows;
  const struct {
    const char* name;
    HWND active;
    HWND owner;
  } cases[] = {
      // First: activating a window raises it.
      {"no active window: the topmost window that may own it", nullptr, windows.upper.Get()},
      {"the active window", windows.lower.Get(), windows.lower.Get()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Null takes the activation away from this thread's windows. The assertion after it confirms
    // the starting state, since the expected owner depends on it.
    SetActiveWindow(c.active);
    ASSERT_EQ(GetActiveWindow(), c.active);
    // Records pile up over the cases, so the count before the call is the index of the record that
    // the call adds.
    const int index = dialogs->GetAutomationRecordCount();
    ShowMessageBox(L"Saved.", L"Quavera");
    ASSERT_EQ(dialogs->GetAutomationRecordCount(), index + 1);
    EXPECT_EQ(ovmodtest::GetAutomationRecord(index).owner, c.owner);
  }
  // A picker's owner is the one it was given; a progress window has none.
  dialogs->QueueAutomationAnswer(L"OK", L"C:\\Music");
  OVBStr path;
  dialogs->BrowseForFolder(path.Receive(), windows.lower.Get(), L"Select Path", L"C:\\", 0);
  EXPECT_EQ(ovmodtest::GetAutomationRecord(dialogs->GetAutomationRecordCount() - 1).owner, windows.lower.Get());
  // The window is destroyed at once, and its record is then read as the newest one.
  dialogs->ShowProgress(L"Working", 0, 0, false, 0, 0, nullptr, 0, 0)->Destroy(1);
  EXPECT_EQ(ovmodtest::GetAutomationRecord(dialogs->GetAutomationRecordCount() - 1).owner, nullptr);
  // The count is one past the last valid index, and asking for it must give null.
  EXPECT_EQ(dialogs->GetAutomationRecordOwner(dialogs->GetAutomationRecordCount()), nullptr);
}

// What a real box showed: found by a thread timer, which the box's own modal run
// dispatches, then closed with OK. One watch at a time.
struct SeenBox {
  HWND box = nullptr;
  HWND owner = nullptr;
  std::vector<HWND> below;  // the windows under it, topmost first
};
SeenBox g_seenBox;

// Runs on each timer tick until a box is up. The search goes over this thread's windows only, so a
// dialog of another thread or program is not picked up.
void CALLBACK WatchForBox(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        // Class "#32770" is the system's dialog class. The buffer cuts longer class names to 15
        // characters, which cannot turn them into this one.
        wchar_t className[16] = {};
        GetClassNameW(window, className, 16);
        if (!IsWindowVisible(window) || wcscmp(className, L"#32770") != 0) return TRUE;
        *reinterpret_cast<HWND*>(data) = window;
        // Stops the enumeration at the first match, so a later dialog cannot replace it.
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  // No box yet: the timer stays alive and the next tick looks again.
  if (found == nullptr) return;
  // Stops the ticks before anything is stored, so that the list of windows below is filled once
  // for each box. The id passed in is the one SetTimer returned, because the timer belongs to no
  // window.
  KillTimer(nullptr, timer);
  g_seenBox.box = found;
  g_seenBox.owner = GetWindow(found, GW_OWNER);
  // GW_HWNDNEXT steps down the Z order, so the walk starts right under the box and ends at the
  // bottom.
  for (HWND below = GetWindow(found, GW_HWNDNEXT); below != nullptr; below = GetWindow(below, GW_HWNDNEXT)) {
    g_seenBox.below.push_back(below);
  }
  // Posted, not sent, so the box handles it after this callback has returned to its message loop.
  // IDOK in the low word acts like a click on OK.
  PostMessageW(found, WM_COMMAND, IDOK, 0);
}

// A window above the box is not in the list, so false covers that case too.
bool IsBelow(const SeenBox& seen, HWND window) {
  for (HWND below : seen.below) {
    if (below == window) return true;
  }
  return false;
}

TEST_F(OVMessageBox, ARealBoxWithoutAnActiveWindowIsOwnedByTheTopmostWindowThatMayOwnItAndStandsAboveIt) {
  // The thread has no active window and the main window cannot take the activation: the
  // box the dialog service shows for real is owned by the thread's topmost visible and
  // enabled window that is no tool window, and stands above it.
  dialogs->SetAutomation(false);
  // Shown here for real, so the stacking of these windows decides both the expected owner and what
  // lies under the box.
  const OwnerCandidates windows;
  const struct {
    const char* name;
    HWND main;
  } cases[] = {
      {"no main window", nullptr},
      {"the main window disabled", windows.disabled.Get()},
      {"the main window hidden", windows.hidden.Get()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedMainWindow main(c.main);
    SetActiveWindow(nullptr);
    ASSERT_EQ(GetActiveWindow(), nullptr);
    // Clears the previous case, whose handle and window list could otherwise satisfy the checks
    // when no box appears.
    g_seenBox = SeenBox();
    // With no window given, the system picks the timer id and returns it. The timer must be set
    // before the box is shown, because the next call does not return until the box is closed.
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, &WatchForBox);
    ShowMessageBox(L"Saved.", L"Quavera");
    // Needed when no box was found, since the timer would then run on into the next case. After a
    // normal run the timer is already gone and this call has no effect.
    KillTimer(nullptr, timer);
    ASSERT_NE(g_seenBox.box, nullptr) << "no box was shown";
    EXPECT_EQ(g_seenBox.owner, windows.upper.Get());
    EXPECT_TRUE(IsBelow(g_seenBox, windows.upper.Get())) << "the box stands behind its owner";
    // A modal box disables its owner while it is up, so an owner left disabled would mean that the
    // box did not end properly.
    EXPECT_TRUE(IsWindowEnabled(windows.upper.Get())) << "the box gave its owner back";
  }
  // Neither the automation nor the replaced system box was used, so the box seen came from the
  // dialog service itself.
  EXPECT_EQ(dialogs->GetAutomationRecordCount(), 0);
  EXPECT_TRUE(g_systemBoxCalls.empty());
}

// ---- The requests in detail, through a recording dialog service ----

class RecordingDialogService final : public OVDialogService {
 public:
  // Holds copies, because the request frees its strings when it is destroyed, while the tests read
  // these values after the call under test has returned.
  struct Seen {
    std::wstring text, caption;
    int flag = 0;
    std::wstring option1, option2, option3;
    int optionValue = 0;
    int buttonCount = 0;
    std::vector<std::wstring> buttons;
    std::wstring firstExtra, secondExtra;
    int inputWanted = 0;
    std::wstring inputDefault;
    int inputOption = 0;
    int timeoutSeconds = 0;
    std::wstring timeoutText;
    bool modal = false;
    HWND active = nullptr;  // the thread's active window as the box is asked for
  };

  // Takes its snapshot first and only then plays the user, by writing the prepared answer and
  // input into the request. Returning true reports that the box was shown.
  bool ShowMessage(OVMessageBoxRequest* request, bool modal) override {
    calls.push_back(L"ShowMessage");
    Seen s;
    s.active = GetActiveWindow();
    s.text = Text(request->text);
    s.caption = Text(request->caption);
    s.flag = request->flag;
    s.option1 = Text(request->optionText1);
    s.option2 = Text(request->optionText2);
    s.option3 = Text(request->optionText3);
    s.optionValue = request->optionValue;
    s.buttonCount = request->buttonCount;
    // Copies only the counted buttons; the slots beyond them hold empty strings that say nothing
    // about the call.
    for (int i = 0; i < request->buttonCount; ++i) s.buttons.push_back(Text(request->buttons[i]));
    s.firstExtra = Text(request->firstExtraButton);
    s.secondExtra = Text(request->secondExtraButton);
    s.inputWanted = request->inputWanted;
    s.inputDefault = Text(request->inputDefault);
    s.inputOption = request->inputOption;
    s.timeoutSeconds = request->timeoutSeconds;
    s.timeoutText = Text(request->timeoutText);
    s.modal = modal;
    seen.push_back(s);
    // Replace frees the request's own string and stores a copy, so the request stays the owner and
    // the answer can be reused for the next call.
    OVMessageBoxRequest::Replace(&request->resultText, answer.c_str());
    OVMessageBoxRequest::Replace(&request->inputResult, input.c_str());
    return true;
  }
  // The tests with this service ask only for message boxes, so the other windows and pickers
  // report null or false and leave their out parameters alone.
  OVBusyIndicator* ShowBusy(const wchar_t*, int) override { return nullptr; }
  OVProgressWindow* ShowProgress(const wchar_t*, int, int, bool, int, int, OVAbortable*, int,
                                 int) override {
    return nullptr;
  }
  bool BrowseForFolder(BSTR*, HWND, const wchar_t*, const wchar_t*, int) override { return false; }
  bool SelectFile(BSTR*, HWND, const wchar_t*, const wchar_t*, const wchar_t*) override {
    return false;
  }
  bool SelectFileInFolder(BSTR*, HWND, const wchar_t*, const wchar_t*, int, const wchar_t*) override {
    return false;
  }
  // Button texts "Button <id>", so a test sees which id was asked.
  bool GetText(BSTR* out, int id) override {
    calls.push_back(L"GetText " + std::to_wstring(id));
    *out = SysAllocString((L"Button " + std::to_wstring(id)).c_str());
    return true;
  }
  // Reverses GetText: for "Button 7" it skips the seven characters of the prefix and returns 7.
  // Text without that prefix gives 0.
  int ResultFromText(const wchar_t* text) override {
    calls.push_back(std::wstring(L"ResultFromText ") + text);
    return wcsncmp(text, L"Button ", 7) == 0 ? _wtoi(text + 7) : 0;
  }
  // Logs the text and flag as they stand at this moment, which shows that both were set before the
  // preparation. The request is left unchanged, so no buttons are added and the snapshot holds
  // only what the caller set.
  void PrepareMessage(OVMessageBoxRequest* request, int style, int first, int second) override {
    calls.push_back(L"PrepareMessage " + std::to_wstring(style) + L" " + std::to_wstring(first) +
                    L" " + std::to_wstring(second) + L" text=" + Text(request->text) +
                    L" flag=" + std::to_wstring(request->flag));
  }
  void SetAutomation(bool) override {}
  void QueueAutomationAnswer(const wchar_t*, const wchar_t*) override {}
  int GetAutomationRecordCount() override { return 0; }
  bool GetAutomationRecord(int, OVStringSink*, OVStringSink*, int*, OVStringSink*) override {
    return false;
  }
  HWND GetAutomationRecordOwner(int) override { return nullptr; }

  std::wstring answer;
  std::wstring input;
  std::vector<std::wstring> calls;
  std::vector<Seen> seen;
};

// The source is a plain function without a context argument, so it finds the current test's
// service through this pointer.
RecordingDialogService* g_recording = nullptr;
OVDialogService* RecordingSource(bool) { return g_recording; }

class OVMessageBoxRecordingService : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pointer is set before the source is installed, and TearDown goes the other way round, so
    // the source is never installed while the pointer is null.
    g_recording = &service;
    previous = ovsystem::SetDialogServiceSource(&RecordingSource);
  }
  void TearDown() override {
    ovsystem::SetDialogServiceSource(previous);
    g_recording = nullptr;
  }
  SystemBoxGuard systemBox;
  // The test framework builds a new fixture for each test, so the lists of calls and snapshots
  // start empty.
  RecordingDialogService service;
  OVDialogServiceSource previous = nullptr;
};

TEST_F(OVMessageBoxRecordingService, ShowMessageBox_PreparesAnOkNoticeWithFlagAndOption) {
  service.answer = L"Button 1";
  ShowMessageBox(L"Saved.", L"Quavera", L"Do not show again", 0x1234, 1);
  // "0 1 1" stands for MB_OK with IDOK as both first and second result. The list also shows that
  // the answer text is not looked up afterwards, as a notice has no result to return.
  EXPECT_EQ(service.calls, (std::vector<std::wstring>{L"PrepareMessage 0 1 1 text=Saved. flag=1",
                                                      L"ShowMessage"}));
  ASSERT_EQ(service.seen.size(), 1u);
  const RecordingDialogService::Seen& s = service.seen[0];
  EXPECT_EQ(s.text, L"Saved.");
  EXPECT_EQ(s.caption, L"Quavera");
  EXPECT_EQ(s.flag, 1);
  EXPECT_EQ(s.option1, L"Do not show again");
  EXPECT_EQ(s.option2, L"");
  EXPECT_EQ(s.option3, L"");
  EXPECT_EQ(s.optionValue, 0x34);  // the low byte
  EXPECT_EQ(s.timeoutSeconds, -1);
  EXPECT_EQ(s.inputWanted, 0);
  EXPECT_TRUE(s.modal);
}

// Empty and null option texts count the same, and the option value 5 that came with them is
// dropped instead of being sent without a text.
TEST_F(OVMessageBoxRecordingService, ShowMessageBox_WithoutOptionTextLeavesTheOptionUnset) {
  ShowMessageBox(L"Saved.", L"Quavera", L"", 5, 0);
  ShowMessageBox(L"Saved.", L"Quavera", nullptr, 5, 0);
  ASSERT_EQ(service.seen.size(), 2u);
  for (const RecordingDialogService::Seen& s : service.seen) {
    EXPECT_EQ(s.option1, L"");
    EXPECT_EQ(s.optionValue, 0);
    EXPECT_EQ(s.flag, 0);
  }
}

// "4 6 7" stands for MB_YESNO, IDYES and IDNO. The later IDYES is the id of the option's second
// text and the later IDNO that of the time-out text. GetText is called for them only when there is
// an option or a positive time-out, after the preparation and before the box is shown.
TEST_F(OVMessageBoxRecordingService, ShowMessageBoxEx_SetsOptionAndTimeOutFromTheirTextIds) {
  struct Case {
    const char* name;
    const wchar_t* optionText;
    int timeoutSeconds;
    std::vector<std::wstring> expectedCalls;
    int expectedTimeout;
    const wchar_t* expectedTimeoutText;
    const wchar_t* expectedOption2;
  } cases[] = {
      {"time-out 0 sets none", nullptr, 0,
       {L"PrepareMessage 4 6 7 text=Continue? flag=0", L"ShowMessage", L"ResultFromText Button 7"},
       -1, L"", L""},
      {"negative time-out sets none", nullptr, -5,
       {L"PrepareMessage 4 6 7 text=Continue? flag=0", L"ShowMessage", L"ResultFromText Button 7"},
       -1, L"", L""},
      {"time-out 10 with its text", nullptr, 10,
       {L"PrepareMessage 4 6 7 text=Continue? flag=0", L"GetText 7", L"ShowMessage",
        L"ResultFromText Button 7"},
       10, L"Button 7", L""},
      {"option with its second text", L"Remember", 0,
       {L"PrepareMessage 4 6 7 text=Continue? flag=0", L"GetText 6", L"ShowMessage",
        L"ResultFromText Button 7"},
       -1, L"", L"Button 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The service collects over its whole life, so both lists are emptied to let each case compare
    // exact contents.
    service.calls.clear();
    service.seen.clear();
    service.answer = L"Button 7";
    EXPECT_EQ(ShowMessageBoxEx(L"Continue?", L"Quavera", MB_YESNO, IDYES, IDNO, c.optionText,
                               IDYES, 2, IDNO, c.timeoutSeconds),
              IDNO);
    EXPECT_EQ(service.calls, c.expectedCalls);
    ASSERT_EQ(service.seen.size(), 1u);
    EXPECT_EQ(service.seen[0].timeoutSeconds, c.expectedTimeout);
    EXPECT_EQ(service.seen[0].timeoutText, c.expectedTimeoutText);
    EXPECT_EQ(service.seen[0].option2, c.expectedOption2);
    // The value 2 is passed in every case but reaches the request only together with an option
    // text.
    EXPECT_EQ(service.seen[0].optionValue, c.optionText != nullptr ? 2 : 0);
    EXPECT_EQ(service.seen[0].flag, 0);
  }
}

// The answer is judged by its text: after the box, the text for IDOK is fetched and compared.
// "Button 1" gives 1 and takes over the input; anything else, even with just a trailing space,
// gives 2 and leaves out alone.
TEST_F(OVMessageBoxRecordingService, AskForText_AsksForInputAndComparesWithTheOkButtonText) {
  struct Case {
    const wchar_t* answer;
    int expected;
    const wchar_t* expectedOut;
  } cases[] = {
      {L"Button 1", 1, L"typed"},
      {L"Button 2", 2, L"unchanged"},
      {L"Button 1 ", 2, L"unchanged"},  // exactly equal only
      {L"", 2, L"unchanged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.answer));
    service.calls.clear();
    service.seen.clear();
    service.answer = c.answer;
    service.input = L"typed";
    OVString out(L"unchanged");
    EXPECT_EQ(AskForText(out, L"Name:", L"Rename", L"old name", MB_OKCANCEL, IDOK, IDCANCEL, 3),
              c.expected);
    EXPECT_EQ(out, c.expectedOut);
    // "1 1 2" stands for MB_OKCANCEL, IDOK and IDCANCEL. GetText follows ShowMessage, and
    // ResultFromText is not used.
    EXPECT_EQ(service.calls, (std::vector<std::wstring>{L"PrepareMessage 1 1 2 text=Name: flag=0",
                                                        L"ShowMessage", L"GetText 1"}));
    ASSERT_EQ(service.seen.size(), 1u);
    EXPECT_EQ(service.seen[0].inputWanted, 1);
    EXPECT_EQ(service.seen[0].inputDefault, L"old name");
    EXPECT_EQ(service.seen[0].inputOption, 3);
    EXPECT_EQ(service.seen[0].caption, L"Rename");
  }
}

TEST_F(OVMessageBoxRecordingService, AskTwoButtons_SendsBothButtonsAndTheirExtraTexts) {
  service.answer = L"Keep";
  EXPECT_TRUE(AskTwoButtons(L"Replace the file?", L"Copy", L"Keep", L"Replace"));
  service.answer = L"Replace";
  EXPECT_FALSE(AskTwoButtons(L"Replace the file?", L"Copy", L"Keep", L"Replace"));
  // The caller brings its own button texts, so the request is not prepared from a style and no
  // text is looked up, neither before nor after the box.
  EXPECT_EQ(service.calls, (std::vector<std::wstring>{L"ShowMessage", L"ShowMessage"}));
  ASSERT_EQ(service.seen.size(), 2u);
  const RecordingDialogService::Seen& s = service.seen[0];
  EXPECT_EQ(s.buttonCount, 2);
  EXPECT_EQ(s.buttons, (std::vector<std::wstring>{L"Keep", L"Replace"}));
  // The same two texts go out twice, as buttons and as extra buttons, so a change to one pair must
  // keep the other in step.
  EXPECT_EQ(s.firstExtra, L"Keep");
  EXPECT_EQ(s.secondExtra, L"Replace");
  EXPECT_EQ(s.text, L"Replace the file?");
  EXPECT_TRUE(s.modal);
}

TEST_F(OVMessageBoxRecordingService, TheBoxConcernsTheActiveWindowElseTheVisibleMainWindowOfThisThread) {
  // The service owns the box by the thread's active window. Without one (another
  // thread's window held the activation), the main window is made the active window
  // first, when it is one of this thread's that may own a box.
  TopWindow main;
  // A second window that may also own a box. In the first case it is active while main is the main
  // window, which shows that the active window wins.
  TopWindow dialog;
  TopWindow hidden(0, false);
  TopWindow disabled(0, true, false);
  const struct {
    const char* name;
    HWND mainWindow;
    HWND active;    // before the box
    HWND expected;  // as the service is asked
  } cases[] = {
      {"the active window stays", main.Get(), dialog.Get(), dialog.Get()},
      {"no active window: the main window", main.Get(), nullptr, main.Get()},
      {"no active window and no main window", nullptr, nullptr, nullptr},
      {"a hidden main window is left alone", hidden.Get(), nullptr, nullptr},
      {"a disabled main window is left alone", disabled.Get(), nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedMainWindow scoped(c.mainWindow);
    // Sets the state before the box. The hidden and disabled cases expect null afterwards, so they
    // depend on no other window being active here.
    SetActiveWindow(c.active);
    ASSERT_EQ(GetActiveWindow(), c.active);
    service.seen.clear();
    ShowMessageBox(L"Saved.", L"Quavera");
    ASSERT_EQ(service.seen.size(), 1u);
    // Compares the active window noted inside ShowMessage, which is the moment that decides the
    // owner.
    EXPECT_EQ(service.seen[0].active, c.expected);
  }
  // A main window of another thread (which lives until the box was asked for) is no
  // owner for a box of this one.
  struct Other {
    // Written by the other thread and read here only after made is signalled. Both events are
    // manual-reset and start unsignalled, so a signal that comes before the wait is not lost.
    HWND window = nullptr;
    OVKernelHandle made{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    OVKernelHandle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  } other;
  OVKernelHandle thread(CreateThread(
      nullptr, 0,
      [](void* parameter) -> DWORD {
        auto* other = static_cast<Other*>(parameter);
        other->window = CreateWindowExW(0, L"STATIC", L"other thread", WS_POPUP, 0, 0, 120, 80, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
        // Shown and left enabled, so that belonging to another thread is the only thing that rules
        // the window out.
        ShowWindow(other->window, SW_SHOWNA);
        SetEvent(other->made.Get());
        // Keeps the window alive until the box was asked for. A window must be destroyed by the
        // thread that created it, which is why the cleanup waits here and is not done by the test.
        WaitForSingleObject(other->done.Get(), INFINITE);
        DestroyWindow(other->window);
        return 0;
      },
      &other, 0, nullptr));
  ASSERT_TRUE(thread.IsValid());
  WaitForSingleObject(other.made.Get(), INFINITE);
  {
    // The inner block restores the former main window before the other thread destroys this one.
    ScopedMainWindow scoped(other.window);
    SetActiveWindow(nullptr);
    service.seen.clear();
    ShowMessageBox(L"Saved.", L"Quavera");
    ASSERT_EQ(service.seen.size(), 1u);
    // Confirms that the window was still visible, so being hidden was not what kept it from being
    // activated.
    EXPECT_TRUE(IsWindowVisible(other.window));
    EXPECT_EQ(service.seen[0].active, nullptr);
  }
  SetEvent(other.done.Get());
  // The thread works on other, which lives on this function's stack, so it has to end before the
  // test returns.
  WaitForSingleObject(thread.Get(), INFINITE);
}

// ---- Without the tools module: the system's box ----

class OVMessageBoxFallback : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // An empty module folder: the tools module cannot be loaded.
    SetInstallationModuleFolder(OVString(ovmodtest::MakeScratchFolder().c_str()));
  }
  // Puts the regular module folder back, so that later tests can load the tools module again.
  void TearDown() override {
    ModuleTest::TearDown();
    SetInstallationModuleFolder(OVString(ovtest::ModuleFolder().c_str()));
  }
  SystemBoxGuard systemBox;
};

// The system's box takes only a text, a caption and a style, so the option and the time-out of 10
// are dropped. Its answer is passed on as it is: IDOK comes back for MB_OK even though IDYES and
// IDNO were given as results.
TEST_F(OVMessageBoxFallback, MessageBoxes_UseTheSystemBoxWithTheSameStyleAndResults) {
  struct Case {
    const char* name;
    int style;
    int systemAnswer;
    int expected;
  } cases[] = {
      {"OK", MB_OK, IDOK, IDOK},
      {"Yes of yes/no", MB_YESNO, IDYES, IDYES},
      {"No of yes/no", MB_YESNO, IDNO, IDNO},
      {"Cancel of OK/cancel", MB_OKCANCEL, IDCANCEL, IDCANCEL},
      {"icon and default button kept", MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2, IDNO, IDNO},
      {"Retry", MB_RETRYCANCEL, IDRETRY, IDRETRY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_systemBoxCalls.clear();
    g_systemBoxAnswer = c.systemAnswer;
    EXPECT_EQ(ShowMessageBoxEx(L"Continue?", L"Quavera", c.style, IDYES, IDNO, L"Remember", IDYES,
                               1, IDNO, 10),
              c.expected);
    ASSERT_EQ(g_systemBoxCalls.size(), 1u);
    EXPECT_EQ(g_systemBoxCalls[0].text, L"Continue?");
    EXPECT_EQ(g_systemBoxCalls[0].caption, L"Quavera");
    EXPECT_EQ(g_systemBoxCalls[0].style, static_cast<UINT>(c.style));
  }
  // Confirms that the tools module was not loaded, so the cases did test the replacement path.
  EXPECT_EQ(GetModuleLoader().toolsServices, nullptr);
}

TEST_F(OVMessageBoxFallback, ShowMessageBox_ShowsAnOkBox) {
  ShowMessageBox(L"Another instance of the Quavera Downloader is already running on this system.",
                 L"Quavera Downloader", L"option", 1, 1);
  // Null texts must reach the system's box as empty strings; the recorder could not build its
  // copies from null pointers.
  ShowMessageBox(nullptr, nullptr);
  ASSERT_EQ(g_systemBoxCalls.size(), 2u);
  EXPECT_EQ(g_systemBoxCalls[0].text,
            L"Another instance of the Quavera Downloader is already running on this system.");
  EXPECT_EQ(g_systemBoxCalls[0].caption, L"Quavera Downloader");
  EXPECT_EQ(g_systemBoxCalls[0].style, static_cast<UINT>(MB_OK));
  EXPECT_EQ(g_systemBoxCalls[1].text, L"");
  EXPECT_EQ(g_systemBoxCalls[1].caption, L"");
}

// The captions "Restart now" and "Later" cannot appear on a yes/no box, so Yes stands for the
// first button. IDCANCEL checks that everything but Yes counts as false.
TEST_F(OVMessageBoxFallback, AskTwoButtons_AsksYesOrNoWithYesForTheFirst) {
  struct Case {
    int systemAnswer;
    bool expected;
  } cases[] = {{IDYES, true}, {IDNO, false}, {IDCANCEL, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.systemAnswer);
    g_systemBoxCalls.clear();
    g_systemBoxAnswer = c.systemAnswer;
    EXPECT_EQ(AskTwoButtons(L"Restart to finish the update?", L"Update", L"Restart now", L"Later"),
              c.expected);
    ASSERT_EQ(g_systemBoxCalls.size(), 1u);
    EXPECT_EQ(g_systemBoxCalls[0].style, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(g_systemBoxCalls[0].text, L"Restart to finish the update?");
  }
}

// The system's box has no input field, so the question counts as cancelled: the result is 2, out
// keeps its text and no box is shown.
TEST_F(OVMessageBoxFallback, AskForText_AnswersCancelWithoutABox) {
  OVString out(L"unchanged");
  EXPECT_EQ(AskForText(out, L"Name:", L"Rename", L"old", MB_OKCANCEL, IDOK, IDCANCEL, 1), 2);
  EXPECT_EQ(out, L"unchanged");
  EXPECT_TRUE(g_systemBoxCalls.empty());
}

}  // namespace
