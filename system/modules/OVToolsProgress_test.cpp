// The dialog service's progress window: answered by the automation switch, and shown for
// real on the virtual display (its screenshot is kept as progress_window.png).

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "core/OVStringSink.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleTestSupport.h"
#include "testing/OVKeyboard.h"
#include "testing/OVScreenshot.h"
#include "testing/OVTestSupport.h"

using ovmodtest::ModuleTest;
using ovmodtest::Narrow;

namespace {

// Counts the aborts a progress window's Cancel sends.
class CountingAbortable : public OVAbortable {
 public:
  void Abort() override { aborts.fetch_add(1); }
  std::atomic<int> aborts{0};
};

class OVToolsProgressWindow : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    dialogs = GetDialogService(true);
    ASSERT_NE(dialogs, nullptr);
  }
  void TearDown() override {
    if (dialogs != nullptr) dialogs->SetAutomation(false);
    ModuleTest::TearDown();
  }
  OVDialogService* dialogs = nullptr;
};

std::wstring WindowText(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

// The progress window of this process once it is shown; null after timeoutMs.
HWND FindProgressWindow(DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, L"OVToolsProgressWindow", nullptr)) != nullptr) {
      DWORD process = 0;
      GetWindowThreadProcessId(window, &process);
      if (process == GetCurrentProcessId() && IsWindowVisible(window)) return window;
    }
    if (GetTickCount() - start > timeoutMs) return nullptr;
    Sleep(20);
  }
}

// Waits until condition holds or a second passed.
template <typename Condition>
bool Eventually(Condition condition) {
  for (int i = 0; i < 100; ++i) {
    if (condition()) return true;
    Sleep(10);
  }
  return condition();
}

TEST_F(OVToolsProgressWindow, AutomationCancelsWithAQueuedCancelAndRecordsTheWindow) {
  struct Case {
    const wchar_t* queued;  // null: nothing queued
    bool cancellable;
    bool cancelled;
  } cases[] = {{nullptr, true, false}, {L"Cancel", true, true}, {L"2", true, true}, {L"Cancel", false, false},
               {L"OK", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.queued != nullptr ? Narrow(c.queued) : "nothing") +
                 (c.cancellable ? " cancellable" : " not cancellable"));
    dialogs->SetAutomation(true);
    if (c.queued != nullptr) dialogs->QueueAutomationAnswer(c.queued, nullptr);
    CountingAbortable target;
    OVProgressWindow* window = dialogs->ShowProgress(L"Working...", 0, 0, c.cancellable, 0, 0, &target, 0, 0);
    ASSERT_NE(window, nullptr);
    window->SetProgress(L"Downloading 'a.mp3'  (1 MB of 4 MB)", L"", 25);
    EXPECT_EQ(window->IsCancelled(), c.cancelled);
    window->SetProgress(L"Downloading 'a.mp3'  (2 MB of 4 MB)", L"", 150);
    EXPECT_EQ(window->IsCancelled(), c.cancelled);
    EXPECT_EQ(target.aborts.load(), c.cancelled ? 1 : 0);
    window->Destroy(1);
    EXPECT_EQ(FindProgressWindow(0), nullptr) << "automation shows nothing";
    ASSERT_EQ(dialogs->GetAutomationRecordCount(), 1);
    OVString line, caption, answer;
    OVStringSink lineSink(&line), captionSink(&caption), answerSink(&answer);
    int percent = -1;
    ASSERT_TRUE(dialogs->GetAutomationRecord(0, &lineSink, &captionSink, &percent, &answerSink));
    EXPECT_EQ(std::wstring(line.GetText()), L"Downloading 'a.mp3'  (2 MB of 4 MB)");
    EXPECT_EQ(std::wstring(caption.GetText()), L"Working...");
    EXPECT_EQ(percent, 100) << "the percentage is clamped";
    EXPECT_EQ(std::wstring(answer.GetText()), c.cancelled ? L"Cancel" : L"");
  }
}

TEST_F(OVToolsProgressWindow, ShownWindowShowsTheValuesAndItsCancelAbortsTheWork) {
  dialogs->SetAutomation(false);
  CountingAbortable target;
  OVProgressWindow* progress = dialogs->ShowProgress(L"Working...", 0, 0, true, 0, 0, &target, 0, 0);
  ASSERT_NE(progress, nullptr);
  progress->SetProgress(L"Downloading 'Album Track 01.flac'  (12.5 MB of 40.0 MB)", L"From the store", 31);
  HWND window = FindProgressWindow(5000);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(WindowText(window), L"Working...");
  EXPECT_TRUE(Eventually([&] { return SendDlgItemMessageW(window, 103, PBM_GETPOS, 0, 0) == 31; }));
  EXPECT_EQ(WindowText(GetDlgItem(window, 101)), L"Downloading 'Album Track 01.flac'  (12.5 MB of 40.0 MB)");
  EXPECT_EQ(WindowText(GetDlgItem(window, 102)), L"From the store");
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Sleep(200);
  EXPECT_FALSE(ovtest::SaveWindowScreenshot(window, L"progress_window.png").empty());

  EXPECT_FALSE(progress->IsCancelled());
  HWND cancel = GetDlgItem(window, IDCANCEL);
  ASSERT_NE(cancel, nullptr);
  SendMessageW(cancel, BM_CLICK, 0, 0);
  EXPECT_TRUE(Eventually([&] { return progress->IsCancelled(); }));
  EXPECT_EQ(target.aborts.load(), 1);
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(target.aborts.load(), 1) << "a second cancel aborts nothing more";
  EXPECT_TRUE(IsWindow(window)) << "the window stays until its work ends";
  progress->Destroy(1);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(OVToolsProgressWindow, ItNeverTakesTheActivationFromAWindowOfTheProgram) {
  // The window the work is for is active as the box is asked for; the box is owned by it.
  // When the box shows, a window of the program is the foreground window (that one, or a
  // dialog that came up over it before the delay ended): the box shows without taking
  // the activation, so what the person types on the keyboard stays in their field.
  dialogs->SetAutomation(false);
  const struct {
    const char* name;
    bool dialogFirst;  // a second window takes the front before the box shows
  } cases[] = {{"the owner in front", false}, {"a dialog in front", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND owner = CreateWindowExW(0, L"STATIC", L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 80, 60, 520, 360,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    SetForegroundWindow(owner);
    ASSERT_EQ(GetActiveWindow(), owner);
    OVProgressWindow* progress = dialogs->ShowProgress(L"Working...", 500, 0, true, 0, 0, nullptr, 0, 0);
    ASSERT_NE(progress, nullptr);
    HWND dialog = nullptr;
    if (c.dialogFirst) {
      dialog = CreateWindowExW(0, L"STATIC", L"Dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 200, 150, 300, 200, owner,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
      SetForegroundWindow(dialog);
    }
    const HWND front = c.dialogFirst ? dialog : owner;
    // The field the person types into.
    HWND field = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 24, front, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    SetFocus(field);
    EXPECT_EQ(GetForegroundWindow(), front);
    // This thread's messages go on while it waits, as the UI thread's would.
    HWND window = nullptr;
    ovtest::PumpUntil([&] { return (window = FindProgressWindow(0)) != nullptr; }, 5000);
    ASSERT_NE(window, nullptr);
    ovtest::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(GetWindow(window, GW_OWNER), owner);
    EXPECT_EQ(GetForegroundWindow(), front) << "the box took the activation";
    EXPECT_EQ(GetActiveWindow(), front);
    // What is typed on the keyboard lands in the field.
    ovtest::TypeOnKeyboard(L"listener");
    ovtest::PumpUntil([&] { return WindowText(field) == L"listener"; }, 3000);
    EXPECT_EQ(WindowText(field), L"listener");
    progress->Destroy(1);
    if (dialog != nullptr) DestroyWindow(dialog);
    DestroyWindow(owner);
  }
}

TEST_F(OVToolsProgressWindow, DelayedWindowNeverShowsForShortWork) {
  dialogs->SetAutomation(false);
  OVProgressWindow* progress = dialogs->ShowProgress(L"Working...", 4000, 0, true, 0, 0, nullptr, 0, 0);
  ASSERT_NE(progress, nullptr);
  progress->SetProgress(L"Reading 'x'  (1 KB)", L"", 0);
  EXPECT_EQ(FindProgressWindow(300), nullptr);
  const DWORD start = GetTickCount();
  progress->Destroy(1);
  EXPECT_LT(GetTickCount() - start, 1000u) << "closing does not wait for the delay";
  EXPECT_EQ(FindProgressWindow(0), nullptr);
}

}  // namespace
