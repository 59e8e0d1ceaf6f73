// Tests of the crash handler. Each case runs a child process (this program again with
// OV_CRASH_CHILD set) that installs the handler and then faults or calls the filter; the
// parent reads the log file and looks for the dump.

#include "system/diagnostics/OVCrashHandler.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "system/files/OVFilesTestSupport.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "system/modules/OVModuleTestSupport.h"
#include "system/process/OVApplication.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

namespace {

using ovtest::Wide;

std::wstring Environment(const wchar_t* name) {
  wchar_t value[2048];
  const DWORD length = GetEnvironmentVariableW(name, value, 2048);
  return length > 0 && length < 2048 ? std::wstring(value, length) : std::wstring();
}

std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return std::wstring();
  std::wstring folder(path);
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  return folder;
}

// ---- The child ----

// The command record the crashing message points to; static, so it outlives the crash.
OVCommandRecord g_record = {7, 42};
LPTOP_LEVEL_EXCEPTION_FILTER g_installed = nullptr;

// Exit codes of the faulting child besides the fault's own code.
constexpr UINT kWrongFilter = 3;
constexpr UINT kWrongAnswer = 4;

// Runs the installed handler for the real fault, then ends the process with the fault's
// code. Wine would go on to start its debugger, which shows a crash dialog on the
// display every test run shares; ending here keeps that from happening, for this
// process only.
LONG WINAPI EndAfterHandler(EXCEPTION_POINTERS* exception) {
  if (g_installed != &TopLevelExceptionFilter) TerminateProcess(GetCurrentProcess(), kWrongFilter);
  const LONG answer = g_installed(exception);
  TerminateProcess(GetCurrentProcess(),
                   answer == EXCEPTION_CONTINUE_SEARCH ? exception->ExceptionRecord->ExceptionCode : kWrongAnswer);
  return EXCEPTION_EXECUTE_HANDLER;
}

TEST(OVCrashHandlerChild, Run) {
  const std::wstring mode = Environment(L"OV_CRASH_CHILD");
  if (mode.empty()) GTEST_SKIP() << "runs only as the child of the crash handler tests";
  SetInstallationModuleFolder(OVString(Environment(L"OV_CRASH_MODULES").c_str()));
  if (mode != L"nomodule") {
    OVLogService* log = GetLogService(true);
    ASSERT_NE(log, nullptr);
    log->SetLevel(0x7FFFFFFF, 0, true);
  }
  OVApplication application(GetModuleHandleW(nullptr));
  MSG message = {};
  if (mode == L"twice") {
    message.message = WM_TIMER;
    message.wParam = 5;
    message.lParam = 6;
  } else {
    message.message = kOVCommandMessage;
    message.wParam = reinterpret_cast<WPARAM>(&g_record);
    message.lParam = 3;
  }
  application.SetCurrentMessage(message);
  // Wine's dump writer, finding the process unknown to dbghelp, reads the debug
  // information of every module and saves each global variable as a memory block of its
  // own, one wineserver round trip apiece: some 45,000 and ten seconds or more per dump.
  // Made known here without its modules, the process gets a dump with the same streams
  // (threads, modules, exception, stack) but no global variables, which these tests do not
  // read.
  OVLibrary dbghelp(L"dbghelp.dll");
  using SymInitializeFunction = BOOL(WINAPI*)(HANDLE, PCWSTR, BOOL);
  const auto symInitialize =
      reinterpret_cast<SymInitializeFunction>(reinterpret_cast<void*>(dbghelp.GetProcAddress("SymInitializeW")));
  ASSERT_NE(symInitialize, nullptr);
  ASSERT_TRUE(symInitialize(GetCurrentProcess(), nullptr, FALSE));
  InstallCrashHandler(&application);
  g_installed = SetUnhandledExceptionFilter(EndAfterHandler);

  if (mode == L"twice") {
    CONTEXT context = {};
    RtlCaptureContext(&context);
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = EXCEPTION_BREAKPOINT;
    EXCEPTION_POINTERS pointers = {&record, &context};
    EXPECT_EQ(TopLevelExceptionFilter(&pointers), EXCEPTION_CONTINUE_SEARCH);
    EXPECT_EQ(TopLevelExceptionFilter(&pointers), EXCEPTION_CONTINUE_SEARCH);
    SetUnhandledExceptionFilter(g_installed);
    GetModuleLoader().UnloadAll(false);  // closes the log file
    return;
  }
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}

// ---- The parent ----

class OVCrashHandler : public ::testing::Test {
 protected:
  // A module folder with the tools module whose data folder is dataFolder.
  void PrepareModules(const std::wstring& dataFolder) {
    modules_ = ovmodtest::MakeScratchFolder();
    ovmodtest::CopyModule(L"OVTools.dll", modules_, L"OVTools.dll");
    dataFolder_ = dataFolder;
    ovmodtest::WriteTextFile(modules_ + L"ProductData.ini", "[Product]\r\nDataFolder=" + ovmodtest::Narrow(dataFolder) +
                                                                "\r\nLogFileName=Crash.log\r\n");
  }
  void TearDown() override {
    if (!dataFolder_.empty()) ovfilestest::RemoveTree(dataFolder_);
  }
  int RunChild(const wchar_t* mode) {
    return ovtest::RunSelf(L"--gtest_filter=OVCrashHandlerChild.Run",
                           {std::wstring(L"OV_CRASH_CHILD=") + mode, L"OV_CRASH_MODULES=" + modules_});
  }
  std::wstring Log() const { return ovtest::ReadUtf8File(dataFolder_ + L"Crash.log"); }
  std::string DumpStart() const {
    std::string bytes = ovfilestest::ReadBytes(dataFolder_ + L"Crash.dmp");
    return bytes.substr(0, 4);
  }
  static int Count(const std::wstring& text, const std::wstring& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }
  static std::wstring UniqueName() { return L"OVCrash" + std::to_wstring(GetCurrentProcessId()) + L"\\"; }

  std::wstring modules_;
  std::wstring dataFolder_;
};

TEST_F(OVCrashHandler, FaultingChild_LogsCrashMessageAndCommandAndWritesADumpInTheUsersDataFolder) {
  PrepareModules(ShellFolder(CSIDL_APPDATA) + UniqueName());
  EXPECT_EQ(static_cast<DWORD>(RunChild(L"fault")), static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
  const std::wstring log = Log();
  EXPECT_EQ(Count(log, L"TopLevelExceptionFilter: Unhandled exception -- program crashing\r\n"), 1) << log;
  EXPECT_NE(log.find(L"TopLevelExceptionFilter: Message: 33769, wParam: "), std::wstring::npos) << log;
  EXPECT_NE(log.find(L", lParam: 3\r\n"), std::wstring::npos) << log;
  EXPECT_NE(log.find(L"TopLevelExceptionFilter: KTC: 7, Param: 42\r\n"), std::wstring::npos) << log;
  EXPECT_EQ(DumpStart(), "MDMP");
}

TEST_F(OVCrashHandler, SecondCall_IsNotHandledAgain) {
  PrepareModules(ShellFolder(CSIDL_LOCAL_APPDATA) + UniqueName());
  EXPECT_EQ(RunChild(L"twice"), 0);
  const std::wstring log = Log();
  EXPECT_EQ(Count(log, L"Unhandled exception -- program crashing"), 1) << log;
  EXPECT_NE(log.find(L"TopLevelExceptionFilter: Message: 275, wParam: 5, lParam: 6\r\n"), std::wstring::npos) << log;
  EXPECT_EQ(log.find(L"KTC:"), std::wstring::npos) << "no command line for another message";
  EXPECT_EQ(DumpStart(), "MDMP");
}

TEST_F(OVCrashHandler, DumpOutsideTheUsersOwnFolders_IsNotWritten) {
  // The machine-wide data folder is shared by every user of the machine.
  PrepareModules(ShellFolder(CSIDL_COMMON_APPDATA) + UniqueName());
  EXPECT_EQ(static_cast<DWORD>(RunChild(L"fault")), static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
  EXPECT_EQ(Count(Log(), L"Unhandled exception -- program crashing"), 1);
  EXPECT_FALSE(ovfilestest::Exists(dataFolder_ + L"Crash.dmp"));
}

TEST_F(OVCrashHandler, WithoutTheToolsModule_NeitherLogNorDump) {
  PrepareModules(ShellFolder(CSIDL_APPDATA) + UniqueName());
  EXPECT_EQ(static_cast<DWORD>(RunChild(L"nomodule")), static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
  EXPECT_FALSE(ovfilestest::Exists(dataFolder_)) << "nothing made the data folder";
}

TEST(OVCrashHandlerPaths, IsPathInsideFolders_OnlyBelowAFolderAfterResolvingDots) {
  OVStringArray folders;
  folders.Add(L"C:\\users\\me\\AppData\\Roaming\\");
  folders.Add(L"C:\\users\\me\\AppData\\Local");
  struct Case {
    const wchar_t* path;
    bool inside;
  } cases[] = {
      {L"C:\\users\\me\\AppData\\Roaming\\Orvane\\Crash.dmp", true},
      {L"c:\\USERS\\me\\appdata\\local\\x.dmp", true},
      {L"C:\\users\\me\\AppData\\Roaming\\..\\..\\..\\Public\\x.dmp", false},
      {L"C:\\users\\me\\AppData\\RoamingElsewhere\\x.dmp", false},
      {L"C:\\users\\me\\AppData\\Roaming", false},
      {L"C:\\ProgramData\\x.dmp", false},
      {L"\\\\server\\share\\x.dmp", false},
      {L"Crash.dmp", false},
      {L"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ovsystem::IsPathInsideFolders(c.path, folders), c.inside);
  }
}

}  // namespace
