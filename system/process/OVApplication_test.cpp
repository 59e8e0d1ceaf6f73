// The application base: the order of its steps for programs and libraries, the exit
// code, and the window classes it registers and unregisters.

#include "system/process/OVApplication.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Records its steps; the current application while it lives.
class StepApplication : public OVApplication {
 public:
  bool InitInstance() override {
    steps += "init ";
    return initResult;
  }
  // Passes on to the base so that the classes are really unregistered, which the class test below
  // depends on.
  bool ExitInstance() override {
    steps += "exit ";
    return OVApplication::ExitInstance();
  }
  void RunMessageLoop() override {
    steps += "loop ";
    // The code is set only here, so it reaches the result of Run only when the loop ran.
    SetExitCode(exitCodeInLoop);
  }

  // Each step adds its word and a space, so one comparison checks both order and number: "init
  // loop exit ".
  std::string steps;
  bool initResult = true;
  int exitCodeInLoop = 0;
};

// Stem "Own" in process 1234 gives "OVTestAppOwn-1234".
std::wstring ClassName(const wchar_t* stem) {
  return std::wstring(L"OVTestApp") + stem + L"-" + std::to_wstring(::GetCurrentProcessId());
}

TEST(OVApplication, Run_StepsInOrderAndTheExitCode) {
  const struct {
    bool init;
    int code;
    const char* steps;
    // In the last case the start fails, the loop is skipped and 42 is never stored, so Run returns
    // the initial 0.
    int result;
  } kCases[] = {{true, 0, "init loop exit ", 0}, {true, 42, "init loop exit ", 42}, {false, 42, "init exit ", 0}};
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.steps);
    // A new object for each case starts with empty steps and exit code 0, and becomes the current
    // application that GetInstanceHandle reads below.
    StepApplication application;
    application.initResult = test.init;
    application.exitCodeInLoop = test.code;
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    EXPECT_EQ(application.Run(instance, nullptr, SW_SHOWMINIMIZED), test.result);
    EXPECT_EQ(application.steps, test.steps);
    EXPECT_EQ(OVApplication::GetInstanceHandle(), instance);
    EXPECT_EQ(application.GetShowCommand(), SW_SHOWMINIMIZED);
  }
  // No application leaves no instance handle behind.
  EXPECT_EQ(OVApplication::GetCurrent(), nullptr);
  EXPECT_EQ(OVApplication::GetInstanceHandle(), nullptr);
}

TEST(OVApplication, Initialize_FirstAttachStartsAndTheLastDetachEnds) {
  StepApplication application;
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  EXPECT_TRUE(application.Initialize(instance, DLL_PROCESS_ATTACH, nullptr));
  EXPECT_TRUE(application.Initialize(instance, DLL_PROCESS_ATTACH, nullptr));
  EXPECT_EQ(application.steps, "init ");
  EXPECT_EQ(application.GetInstance(), instance);
  // The test parses nothing itself, so the arguments can only come from the first attach.
  EXPECT_GT(application.GetCommandLine().GetCount(), 0);
  // Thread notifications must leave the count at 2; if this one were counted, the two detaches
  // below would not reach 0.
  EXPECT_TRUE(application.Initialize(instance, DLL_THREAD_ATTACH, nullptr));
  EXPECT_TRUE(application.Initialize(instance, DLL_PROCESS_DETACH, nullptr));
  // The first detach only lowers the count from 2 to 1, so no exit step has run yet.
  EXPECT_EQ(application.steps, "init ");
  EXPECT_TRUE(application.Initialize(instance, DLL_PROCESS_DETACH, nullptr));
  EXPECT_EQ(application.steps, "init exit ");

  // A failing start makes the attach fail and exits at once.
  StepApplication failing;
  failing.initResult = false;
  EXPECT_FALSE(failing.Initialize(instance, DLL_PROCESS_ATTACH, nullptr));
  EXPECT_EQ(failing.steps, "init exit ");
}

// A class needs a window procedure to be registered; the tests create no window of it.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(OVApplication, ExitUnregistersOnlyTheClassesItRegistered) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  std::wstring outside = ClassName(L"Outside");
  std::wstring own = ClassName(L"Own");
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = PlainProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = outside.c_str();
  ASSERT_NE(::RegisterClassW(&windowClass), 0);
  {
    StepApplication application;
    // Neither Run nor Initialize is called here, so the instance that ExitInstance passes to
    // UnregisterClassW has to be set by hand.
    application.SetInstance(instance);
    // Registered before: counts as registered, but is not the application's.
    EXPECT_TRUE(OVApplication::RegisterClass(windowClass));
    EXPECT_FALSE(application.IsClassRegisteredHere(outside.c_str()));
    windowClass.lpszClassName = own.c_str();
    EXPECT_TRUE(OVApplication::RegisterClass(windowClass));
    // The second request finds the class already there and still answers true.
    EXPECT_TRUE(OVApplication::RegisterClass(windowClass));
    EXPECT_TRUE(application.IsClassRegisteredHere(own.c_str()));
    // Called explicitly because the destructor does not run the exit step; without it the class
    // would outlive the block.
    EXPECT_TRUE(application.ExitInstance());
  }
  WNDCLASSW info;
  EXPECT_FALSE(::GetClassInfoW(instance, own.c_str(), &info));
  EXPECT_TRUE(::GetClassInfoW(instance, outside.c_str(), &info));
  ::UnregisterClassW(outside.c_str(), instance);
  // Without an application nothing is registered.
  EXPECT_FALSE(OVApplication::RegisterClass(windowClass));
}

TEST(OVApplication, CurrentMessageKeepsWhatTheLoopFetched) {
  StepApplication application;
  EXPECT_EQ(application.GetCurrentMessage().message, 0u);
  MSG message{nullptr, WM_TIMER, 5, 6, 0, {}};
  application.SetCurrentMessage(message);
  EXPECT_EQ(application.GetCurrentMessage().message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(application.GetCurrentMessage().wParam, 5u);
  // The arrow is a shared system cursor, so loading it twice gives the same handle.
  EXPECT_EQ(LoadArrowCursor(), ::LoadCursorW(nullptr, IDC_ARROW));
}

}  // namespace
