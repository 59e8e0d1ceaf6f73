// The GUI application's steps, run in a fresh process of this test program: the start
// step enters COM and installs the crash handler, the loop hands every message to the
// message step until WM_QUIT and keeps the last one, the exit step leaves COM again.

#include "ui/framework/app/OVGuiApplication.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <cstdlib>
#include <string>

#include "system/diagnostics/OVCrashHandler.h"
#include "testing/OVTestSupport.h"

namespace {

constexpr UINT kStepMessage = WM_APP + 7;

class LoopApplication : public OVGuiApplication {
 public:
  bool InitInstance() override {
    if (!OVGuiApplication::InitInstance()) return false;
    // COM is entered: a second entry only counts up.
    comAfterStart = ::CoInitialize(nullptr);
    if (SUCCEEDED(comAfterStart)) ::CoUninitialize();
    filterAfterStart = ::SetUnhandledExceptionFilter(nullptr);
    ::SetUnhandledExceptionFilter(filterAfterStart);
    window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ::PostMessageW(window, kStepMessage, 1, 2);
    ::PostMessageW(window, 0x36A, 0, 0);
    ::PostQuitMessage(9);
    return true;
  }
  bool PumpMessage() override {
    bool more = OVGuiApplication::PumpMessage();
    fetched += std::to_string(GetCurrentMessage().message) + " ";
    return more;
  }

  HRESULT comAfterStart = E_FAIL;
  LPTOP_LEVEL_EXCEPTION_FILTER filterAfterStart = nullptr;
  HWND window = nullptr;
  std::string fetched;
};

TEST(OVGuiApplication, StepsAndLoopInAFreshProcess) {
  EXPECT_EQ(ovtest::RunSelf(L"--gtest_filter=OVGuiApplicationChild.*", {L"OV_GUI_APPLICATION_CHILD=1"}), 0);
}

TEST(OVGuiApplicationChild, Run) {
  if (std::getenv("OV_GUI_APPLICATION_CHILD") == nullptr) GTEST_SKIP() << "runs in its own process";
  LoopApplication application;
  EXPECT_EQ(application.Run(::GetModuleHandleW(nullptr), nullptr, SW_SHOW), 0);
  EXPECT_EQ(application.comAfterStart, S_FALSE);
  EXPECT_EQ(application.filterAfterStart, &TopLevelExceptionFilter);
  // Every message was fetched into the record, the last one being the quit.
  EXPECT_EQ(application.fetched, std::to_string(kStepMessage) + " 874 18 ");
  EXPECT_EQ(application.GetCurrentMessage().message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(application.GetCurrentMessage().wParam, 9u);
  // The exit step left COM: entering it now is a first entry again.
  HRESULT again = ::CoInitialize(nullptr);
  EXPECT_EQ(again, S_OK);
  if (SUCCEEDED(again)) ::CoUninitialize();
  ::DestroyWindow(application.window);
}

}  // namespace
