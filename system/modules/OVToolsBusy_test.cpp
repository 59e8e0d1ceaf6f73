// The dialog service's busy window: shown on the virtual display once the work takes
// longer than the delay, over the window that was active, without taking the activation
// (its screenshot is kept as busy_window.png); never shown for short work or under the
// automation switch.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleTestSupport.h"
#include "testing/OVScreenshot.h"
#include "testing/OVWindowSearch.h"

using ovmodtest::ModuleTest;

namespace {

class OVToolsBusyWindow : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    dialogs = GetDialogService(true);
    ASSERT_NE(dialogs, nullptr);
    dialogs->SetAutomation(false);
  }
  void TearDown() override {
    if (dialogs != nullptr) dialogs->SetAutomation(false);
    ModuleTest::TearDown();
  }
  OVDialogService* dialogs = nullptr;
};

// The busy window of this process once it is shown; null after timeoutMs.
HWND FindBusyWindow(DWORD timeoutMs) {
  return ovtest::WaitForShownWindowOfProcess(GetCurrentProcessId(), L"OVToolsBusyWindow", timeoutMs);
}

POINT Centre(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

TEST_F(OVToolsBusyWindow, LongWork_ShowsTheTextOverTheActiveWindowWithoutTakingTheActivation) {
  // The window the person works in: the busy window comes up over it.
  HWND owner = CreateWindowExW(0, L"STATIC", L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 80, 60, 520, 360, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(owner, nullptr);
  SetForegroundWindow(owner);
  SetActiveWindow(owner);
  ASSERT_EQ(GetActiveWindow(), owner);

  OVBusyIndicator* busy = dialogs->ShowBusy(L"Loading...", 50);
  ASSERT_NE(busy, nullptr);
  HWND window = FindBusyWindow(5000);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ovtest::WindowText(window), L"Loading...");
  const POINT over = Centre(owner);
  const POINT centre = Centre(window);
  EXPECT_LE(std::abs(centre.x - over.x), 1);
  EXPECT_LE(std::abs(centre.y - over.y), 1);
  EXPECT_NE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_EQ(GetActiveWindow(), owner) << "the focus stays where the person left it";
  EXPECT_NE(GetForegroundWindow(), window);
  // Its own thread keeps it painted while this thread is busy.
  EXPECT_NE(GetWindowThreadProcessId(window, nullptr), GetCurrentThreadId());
  Sleep(200);
  EXPECT_FALSE(ovtest::SaveWindowScreenshot(window, L"busy_window.png").empty());

  // Only the end of the work closes it.
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(window));
  busy->Destroy(1);
  EXPECT_FALSE(IsWindow(window));
  DestroyWindow(owner);
}

TEST_F(OVToolsBusyWindow, ShortWorkAndAutomation_ShowNothing) {
  struct Case {
    const char* name;
    bool automation;
    int delayMs;
  } cases[] = {{"work shorter than the delay", false, 4000}, {"automation", true, 0}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    dialogs->SetAutomation(test.automation);
    OVBusyIndicator* busy = dialogs->ShowBusy(L"Loading...", test.delayMs);
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(FindBusyWindow(400), nullptr);
    const DWORD start = GetTickCount();
    busy->Destroy(1);
    EXPECT_LT(GetTickCount() - start, 1000u) << "closing does not wait for the delay";
    EXPECT_EQ(FindBusyWindow(0), nullptr);
    EXPECT_EQ(dialogs->GetAutomationRecordCount(), 0) << "nobody was asked anything";
  }
}

}  // namespace
