// RunProgram against a small program of the tests (system/testdata/childprogram), and
// the three ways of registering a COM library against a test library
// (system/testdata/comserver) in the prefix's registry. The library registers a class
// identifier this process makes up, so concurrent runs never share a key.

#include "system/programs/OVRunProgram.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "core/OVHandle.h"
#include "system/diagnostics/OVTraceScope.h"
#include "system/info/OVSystemInfo.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleTestSupport.h"
#include "system/process/OVProcessInfo.h"
#include "testing/OVTestSupport.h"

using ovmodtest::Narrow;

namespace {

OVString ChildProgram() {
  return OVString((ovtest::ModuleFolder() + L"OVChildProgram.exe").c_str());
}

// Children of this process still running OVChildProgram.exe.
int RunningChildren() {
  OVFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return -1;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  int count = 0;
  for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
    if (entry.th32ParentProcessID == GetCurrentProcessId() && _wcsicmp(entry.szExeFile, L"OVChildProgram.exe") == 0) {
      ++count;
    }
  }
  return count;
}

// Waits up to two seconds for the children to be gone (termination completes
// asynchronously).
int ChildrenLeftAfterEnding() {
  int count = RunningChildren();
  for (int i = 0; i < 200 && count > 0; ++i) {
    Sleep(10);
    count = RunningChildren();
  }
  return count;
}

class EnvironmentScope {
 public:
  EnvironmentScope(const wchar_t* name, const std::wstring& value) : name_(name) {
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~EnvironmentScope() { SetEnvironmentVariableW(name_, nullptr); }

 private:
  const wchar_t* name_;
};

struct VersionScope {
  explicit VersionScope(int code) { ovsystem::SetWindowsVersionForTesting(code); }
  ~VersionScope() { ovsystem::SetWindowsVersionForTesting(-1); }
};

TEST(OVRunProgram, WaitGivesTheProgramsExitCode) {
  for (int code : {0, 7, 300}) {
    SCOPED_TRACE(code);
    DWORD exitCode = 12345;
    EXPECT_TRUE(RunProgramAndWait(ChildProgram(), OVString(L"exit %d", OVFormatArg(code)), false, false, &exitCode,
                                  NORMAL_PRIORITY_CLASS, false, 0, nullptr, OVString()));
    EXPECT_EQ(exitCode, static_cast<DWORD>(code));
  }
  // Without waiting the start alone counts; the exit code stays -1.
  DWORD exitCode = 0;
  EXPECT_TRUE(RunProgram(ChildProgram(), L"exit 3", false, false, false, &exitCode, BELOW_NORMAL_PRIORITY_CLASS, false,
                         0, nullptr, OVString()));
  EXPECT_EQ(exitCode, 0xFFFFFFFFu);
  EXPECT_EQ(ChildrenLeftAfterEnding(), 0);
}

TEST(OVRunProgram, TimeOutAndCancelEndTheProgramByForce) {
  DWORD exitCode = 0;
  EXPECT_FALSE(RunProgramAndWait(ChildProgram(), L"sleep 20000", false, false, &exitCode, NORMAL_PRIORITY_CLASS, false,
                                 700, nullptr, OVString()));
  EXPECT_EQ(exitCode, 0xFFFFFFFFu);
  EXPECT_EQ(ChildrenLeftAfterEnding(), 0);

  OVKernelHandle cancelEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  HANDLE cancel = cancelEvent.Get();
  std::thread canceller([cancel] {
    Sleep(300);
    SetEvent(cancel);
  });
  for (bool pump : {true, false}) {
    SCOPED_TRACE(pump);
    EXPECT_FALSE(RunProgramAndWait(ChildProgram(), L"sleep 20000", false, pump, &exitCode, NORMAL_PRIORITY_CLASS, false,
                                   0, cancel, OVString()));
    EXPECT_EQ(exitCode, 0xFFFFFFFFu);
    EXPECT_EQ(ChildrenLeftAfterEnding(), 0);
  }
  canceller.join();
}

// A window of the test thread that counts the user message posted to it.
std::atomic<int> g_received{0};

LRESULT CALLBACK CountingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 11) ++g_received;
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(OVRunProgram, WaitKeepsTheCallersWindowsAliveOnlyWhenPumping) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = CountingWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"OVRunProgramTestWindow";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowW(L"OVRunProgramTestWindow", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  for (bool pump : {true, false}) {
    SCOPED_TRACE(pump);
    g_received = 0;
    std::thread poster([window] {
      Sleep(100);
      PostMessageW(window, WM_USER + 11, 0, 0);
    });
    EXPECT_TRUE(RunProgramAndWait(ChildProgram(), L"sleep 400", false, pump, nullptr, NORMAL_PRIORITY_CLASS, false, 0,
                                  nullptr, OVString()));
    poster.join();
    EXPECT_EQ(g_received.load(), pump ? 1 : 0);
    MSG message;
    while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  DestroyWindow(window);
  UnregisterClassW(L"OVRunProgramTestWindow", GetModuleHandleW(nullptr));
}

TEST(OVRunProgram, ParametersReachTheProgramOnEitherStartPath) {
  const std::wstring output = ovmodtest::MakeScratchFolder() + L"command line.txt";
  EnvironmentScope scope(L"OV_CHILD_OUTPUT", output);
  struct Case {
    int version;
    const wchar_t* parameters;
    const wchar_t* expectedEnding;
  } cases[] = {
      {kWindowsXP, L"-x exit 0", L" -x exit 0"},   // through the shell
      {kWindows98, L"-x exit 0", L" -x exit 0"},   // CreateProcessW: a blank put in front
      {kWindows98, L" -y exit 0", L" -y exit 0"},  // already there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    VersionScope version(c.version);
    DeleteFileW(output.c_str());
    DWORD exitCode = 1;
    ASSERT_TRUE(RunProgramAndWait(ChildProgram(), c.parameters, false, false, &exitCode, NORMAL_PRIORITY_CLASS, false,
                                  0, nullptr, OVString()));
    EXPECT_EQ(exitCode, 0u);
    const std::vector<uint8_t> bytes = ovtest::ReadFileBytes(output);
    const std::wstring commandLine(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    const std::wstring ending = c.expectedEnding;
    ASSERT_GE(commandLine.size(), ending.size());
    EXPECT_EQ(commandLine.substr(commandLine.size() - ending.size()), ending) << Narrow(commandLine);
    if (c.version == kWindows98) {
      EXPECT_EQ(commandLine, ending);
    }
  }
  DeleteFileW(output.c_str());
}

class OVRunProgramErrors : public ovmodtest::ModuleTest {};

TEST_F(OVRunProgramErrors, FailedStartShowsTheMessageForItsCause) {
  OVDialogService* dialogs = GetDialogService(true);
  ASSERT_NE(dialogs, nullptr);
  dialogs->SetAutomation(true);
  const std::wstring folder = ovmodtest::MakeScratchFolder();
  const std::wstring notAProgram = folder + L"not a program.exe";
  ovmodtest::WriteTextFile(notAProgram, "plain text, no program");
  struct Case {
    int version;
    std::wstring file;
    bool showErrors;
    const wchar_t* pattern;  // null: no message
    int code;                // the error number an unknown cause shows
  } cases[] = {
      {kWindowsXP, folder + L"missing.exe", true, L"File '%s' is not found.", 0},
      {kWindows98, folder + L"missing.exe", true, L"File '%s' is not found.", 0},
      {kWindows98, folder + L"no folder\\missing.exe", true, L"The specified path to file '%s' was not found.", 0},
      {kWindowsXP, notAProgram, true, L"File '%s' is invalid.", 0},
      {kWindows98, notAProgram, true, L"Can not start program '%s'.  Error unknown.  (%d)", ERROR_BAD_EXE_FORMAT},
      {kWindowsXP, folder + L"missing.exe", false, nullptr, 0},
  };
  int expectedRecords = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.file) + " on " + std::to_string(c.version));
    VersionScope version(c.version);
    DWORD exitCode = 0;
    EXPECT_FALSE(RunProgramAndWait(OVString(c.file.c_str()), OVString(), false, false, &exitCode, NORMAL_PRIORITY_CLASS,
                                   c.showErrors, 0, nullptr, OVString()));
    EXPECT_EQ(exitCode, 0xFFFFFFFFu);
    if (c.pattern == nullptr) continue;
    ASSERT_EQ(dialogs->GetAutomationRecordCount(), ++expectedRecords);
    const ovmodtest::AutomationRecord record = ovmodtest::GetAutomationRecord(expectedRecords - 1);
    EXPECT_EQ(OVString(record.text.c_str()), OVString(c.pattern, c.file.c_str(), OVFormatArg(c.code)));
    EXPECT_EQ(record.caption, L"Information");
  }
  EXPECT_EQ(dialogs->GetAutomationRecordCount(), expectedRecords);
  DeleteFileW(notAProgram.c_str());
}

// The trace of a start names the address without its sign-in data or its query values,
// where tokens travel.
TEST_F(OVRunProgramErrors, TheTraceKeepsTokensOfAnAddressOut) {
  ASSERT_NE(GetLogService(true), nullptr);
  OVLogListener log(-1);
  EXPECT_FALSE(RunProgram(OVString(L"ovnosuchscheme://user:pa55@store.example/get?token=s3cret"),
                          OVString(L"--from=https://store.example/a?token=s3cret"), false, false, false, nullptr,
                          NORMAL_PRIORITY_CLASS, false, 0, nullptr, OVString()));
  ASSERT_GT(log.GetLines().GetCount(), 1);
  EXPECT_EQ(std::wstring(log.GetLines().Get(1).GetText()),
            L"RunProgram: Filename: ovnosuchscheme://***@store.example/get?token=*** / Parameters: "
            L"--from=https://store.example/a?token=***");
  for (int i = 0; i < log.GetLines().GetCount(); ++i) {
    const std::wstring line = log.GetLines().Get(i).GetText();
    SCOPED_TRACE(Narrow(line));
    EXPECT_EQ(line.find(L"s3cret"), std::wstring::npos);
    EXPECT_EQ(line.find(L"pa55"), std::wstring::npos);
  }
}

TEST(OVRunProgram, SplitCommandLine_ProgramAndArguments) {
  struct Case {
    const wchar_t* commandLine;
    const wchar_t* program;
    const wchar_t* arguments;
  } cases[] = {
      {L"\"C:\\Program Files\\App\\app.exe\" -a", L"C:\\Program Files\\App\\app.exe", L"-a"},
      {L"\"C:\\App\\app.exe\"    -a -b", L"C:\\App\\app.exe", L"-a -b"},
      {L"app.exe -a -b", L"app.exe", L"-a -b"},
      {L"\"app.exe", L"app.exe", L""},
      {L"app.exe", L"app.exe", L""},
      {L"", L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.commandLine));
    OVString program(L"stale");
    OVString arguments(L"stale");
    EXPECT_TRUE(SplitCommandLine(c.commandLine, program, arguments));
    EXPECT_EQ(program, c.program);
    EXPECT_EQ(arguments, c.arguments);
  }
}

TEST(OVRunProgram, IsComServerFileName_LooksForTheLowerCaseExtensions) {
  struct Case {
    const wchar_t* path;
    bool expected;
  } cases[] = {
      {L"C:\\x\\lib.dll", true},  {L"ctl.ocx", true},         {L"filter.ax", true},
      {L"C:\\x\\LIB.DLL", false}, {L"C:\\x\\app.exe", false}, {L"a.dll.bak", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    EXPECT_EQ(IsComServerFileName(c.path), c.expected);
  }
}

// ---- Registration ----

class OVRegisterDll : public ovmodtest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    GUID id;
    CoCreateGuid(&id);
    OVString text;
    text.FromGUID(&id);
    classId_ = text.GetText();
    SetEnvironmentVariableW(L"OV_TEST_COM_CLSID", classId_.c_str());
    library_ = OVString((ovtest::ModuleFolder() + L"OVTestComServer.dll").c_str());
    // Tests move the program folder and the current folder; both come back even when a
    // test stops early.
    OVProcessInfo* info = GetProcessInfo(true);
    ASSERT_NE(info, nullptr);
    programFolder_ = info->GetProgramFolder();
    GetCurrentDirectoryW(MAX_PATH, currentFolder_);
  }
  void TearDown() override {
    if (currentFolder_[0] != L'\0') SetCurrentDirectoryW(currentFolder_);
    if (OVProcessInfo* info = GetProcessInfo(true)) info->SetInstallPath(programFolder_, false, false);
    RegDeleteKeyW(HKEY_CURRENT_USER, (ClassKey() + L"\\InprocServer32").c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, ClassKey().c_str());
    SetEnvironmentVariableW(L"OV_TEST_COM_CLSID", nullptr);
    SetEnvironmentVariableW(L"OV_TEST_COM_FAIL", nullptr);
    SetEnvironmentVariableW(L"OV_TEST_COM_NEEDS", nullptr);
    SetEnvironmentVariableW(L"OV_TEST_COM_FAULT", nullptr);
    SetEnvironmentVariableW(L"OV_TEST_COM_APARTMENT", nullptr);
    ModuleTest::TearDown();
  }
  std::wstring ClassKey() const { return L"Software\\Classes\\CLSID\\" + classId_; }
  // The registered server path; empty when the class is not registered.
  std::wstring RegisteredServer() const {
    wchar_t value[MAX_PATH] = {};
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, (ClassKey() + L"\\InprocServer32").c_str(), nullptr, RRF_RT_REG_SZ, nullptr,
                     value, &size) != ERROR_SUCCESS) {
      return std::wstring();
    }
    return value;
  }

  std::wstring classId_;
  OVString library_;
  OVString programFolder_;
  wchar_t currentFolder_[MAX_PATH] = {};
};

TEST_F(OVRegisterDll, InProcess_RegistersWithoutChangingTheCurrentFolder) {
  const std::wstring scratch = ovmodtest::MakeScratchFolder();
  SetCurrentDirectoryW(scratch.c_str());

  EXPECT_TRUE(RegisterDllInProcess(library_, true));
  EXPECT_EQ(_wcsicmp(RegisteredServer().c_str(), library_), 0);
  wchar_t during[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, during);
  EXPECT_EQ(std::wstring(during) + L"\\", scratch);
  EXPECT_TRUE(RegisterDllInProcess(library_, false));
  EXPECT_TRUE(RegisteredServer().empty());

  SetEnvironmentVariableW(L"OV_TEST_COM_FAIL", L"1");
  EXPECT_FALSE(RegisterDllInProcess(library_, true));
  EXPECT_FALSE(RegisterDllInProcess(L"OVTestComServer.dll", true));  // not a full path
  EXPECT_FALSE(RegisterDllInProcess(OVString((scratch + L"missing.dll").c_str()), true));
  EXPECT_FALSE(RegisterDllInProcess(OVString((ovtest::ModuleFolder() + L"OVVersioned.dll").c_str()), true));
}

// A library that names a file of its own folder without the folder while it registers
// (a type library, a data file) finds it: the library's folder is current meanwhile,
// and the caller's current folder is back afterwards.
TEST_F(OVRegisterDll, InProcess_TheLibrarysFolderIsCurrentWhileItRegisters) {
  const std::wstring libraryFolder = ovmodtest::MakeScratchFolder();
  ovmodtest::CopyModule(L"OVTestComServer.dll", libraryFolder, L"OVTestComServer.dll");
  ovmodtest::WriteTextFile(libraryFolder + L"Registration.dat", "x");
  const OVString library((libraryFolder + L"OVTestComServer.dll").c_str());
  const std::wstring elsewhere = ovmodtest::MakeScratchFolder();
  ASSERT_TRUE(SetCurrentDirectoryW(elsewhere.c_str()));
  SetEnvironmentVariableW(L"OV_TEST_COM_NEEDS", L"Registration.dat");

  for (bool doRegister : {true, false}) {
    SCOPED_TRACE(doRegister);
    EXPECT_TRUE(RegisterDllInProcess(library, doRegister));
    EXPECT_EQ(RegisteredServer().empty(), !doRegister);
    wchar_t after[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, after);
    EXPECT_EQ(std::wstring(after) + L"\\", elsewhere);
  }
  // The same library without its file still fails, and the current folder comes back.
  DeleteFileW((libraryFolder + L"Registration.dat").c_str());
  EXPECT_FALSE(RegisterDllInProcess(library, true));
  wchar_t after[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, after);
  EXPECT_EQ(std::wstring(after) + L"\\", elsewhere);
}

LONG WINAPI StandInFilter(EXCEPTION_POINTERS*) {
  return EXCEPTION_CONTINUE_SEARCH;
}

// A library that faults while it registers or unregisters gives false and leaves this
// program running, with its current folder and its unhandled-exception filter as they
// were; registering works again afterwards.
TEST_F(OVRegisterDll, InProcess_AFaultInTheLibraryGivesFalseAndTheProgramGoesOn) {
  const std::wstring elsewhere = ovmodtest::MakeScratchFolder();
  ASSERT_TRUE(SetCurrentDirectoryW(elsewhere.c_str()));
  const LPTOP_LEVEL_EXCEPTION_FILTER before = SetUnhandledExceptionFilter(StandInFilter);
  SetEnvironmentVariableW(L"OV_TEST_COM_FAULT", L"1");

  for (bool doRegister : {true, false}) {
    SCOPED_TRACE(doRegister);
    EXPECT_FALSE(RegisterDllInProcess(library_, doRegister));
    wchar_t after[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, after);
    EXPECT_EQ(std::wstring(after) + L"\\", elsewhere);
    EXPECT_EQ(SetUnhandledExceptionFilter(StandInFilter), &StandInFilter);
  }
  SetUnhandledExceptionFilter(before);

  SetEnvironmentVariableW(L"OV_TEST_COM_FAULT", nullptr);
  EXPECT_TRUE(RegisterDllInProcess(library_, true));
  EXPECT_EQ(_wcsicmp(RegisteredServer().c_str(), library_), 0);
  EXPECT_TRUE(RegisterDllInProcess(library_, false));
}

// The library registers in the kind of COM apartment the calling thread is in, as it
// would when called on that thread itself.
TEST_F(OVRegisterDll, InProcess_TheLibraryRunsInTheCallersKindOfApartment) {
  struct Case {
    const wchar_t* name;
    bool initialise;
    DWORD model;
  };
  const Case cases[] = {
      {L"none", false, 0},
      {L"sta", true, COINIT_APARTMENTTHREADED},
      {L"mta", true, COINIT_MULTITHREADED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    SetEnvironmentVariableW(L"OV_TEST_COM_APARTMENT", c.name);
    bool registered = false;
    bool unregistered = false;
    std::thread caller([&] {
      const bool initialised = c.initialise && SUCCEEDED(CoInitializeEx(nullptr, c.model));
      registered = RegisterDllInProcess(library_, true);
      unregistered = RegisterDllInProcess(library_, false);
      if (initialised) CoUninitialize();
    });
    caller.join();
    EXPECT_TRUE(registered);
    EXPECT_TRUE(unregistered);
    EXPECT_TRUE(RegisteredServer().empty());
  }
  // In another kind of apartment than the library asks for, it refuses.
  SetEnvironmentVariableW(L"OV_TEST_COM_APARTMENT", L"sta");
  bool registered = true;
  std::thread caller([&] {
    const bool initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    registered = RegisterDllInProcess(library_, true);
    if (initialised) CoUninitialize();
  });
  caller.join();
  EXPECT_FALSE(registered);
}

TEST_F(OVRegisterDll, RegSvr32_ReportsWhatRegSvr32Did) {
  EXPECT_TRUE(RegisterDllWithRegSvr32(library_, true, false));
  EXPECT_EQ(_wcsicmp(RegisteredServer().c_str(), library_), 0);
  EXPECT_TRUE(RegisterDllWithRegSvr32(library_, false, true));
  EXPECT_TRUE(RegisteredServer().empty());

  SetEnvironmentVariableW(L"OV_TEST_COM_FAIL", L"1");
  EXPECT_FALSE(RegisterDllWithRegSvr32(library_, true, false));
  EXPECT_TRUE(RegisteredServer().empty());
}

TEST_F(OVRegisterDll, Kitloader_RegistersTheLibraryAfterItsSwitch) {
  const OVString kitloader((ovtest::ModuleFolder() + L"Kitloader.exe").c_str());
  struct Case {
    OVString parameters;
    bool failing;
    DWORD expectedExit;
    bool registeredAfter;
  } cases[] = {
      {OVString(L"/RegDLL ") + library_, false, 0, true},
      {OVString(L"/UnRegDLL ") + library_, false, 0, false},
      {OVString(L"/regdll \"") + library_ + L"\"", false, 0, true},
      {OVString(L"/UnRegDLL ") + library_, false, 0, false},
      // A library is no package: the installation fails, it is not a usage error.
      {OVString(L"/Install ") + library_, false, 2, false},
      {OVString(L"/Frobnicate ") + library_, false, 1, false},
      {OVString(L"/RegDLL"), false, 1, false},
      {OVString(L"/RegDLL ") + library_, true, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.parameters.GetText()));
    SetEnvironmentVariableW(L"OV_TEST_COM_FAIL", c.failing ? L"1" : nullptr);
    DWORD exitCode = 99;
    EXPECT_TRUE(RunProgramAndWait(kitloader, c.parameters, false, false, &exitCode, NORMAL_PRIORITY_CLASS, false, 0,
                                  nullptr, OVString()));
    EXPECT_EQ(exitCode, c.expectedExit);
    EXPECT_EQ(!RegisteredServer().empty(), c.registeredAfter);
  }
}

// Kitloader registers a library with the library's folder current, as registering in
// process does, whatever folder it was started in.
TEST_F(OVRegisterDll, Kitloader_TheLibrarysFolderIsCurrentWhileItRegisters) {
  const std::wstring libraryFolder = ovmodtest::MakeScratchFolder();
  ovmodtest::CopyModule(L"OVTestComServer.dll", libraryFolder, L"OVTestComServer.dll");
  ovmodtest::WriteTextFile(libraryFolder + L"Registration.dat", "x");
  const OVString library((libraryFolder + L"OVTestComServer.dll").c_str());
  ASSERT_TRUE(SetCurrentDirectoryW(ovmodtest::MakeScratchFolder().c_str()));
  SetEnvironmentVariableW(L"OV_TEST_COM_NEEDS", L"Registration.dat");
  const OVString kitloader((ovtest::ModuleFolder() + L"Kitloader.exe").c_str());
  for (bool doRegister : {true, false}) {
    SCOPED_TRACE(doRegister);
    DWORD exitCode = 99;
    EXPECT_TRUE(RunProgramAndWait(kitloader, OVString(doRegister ? L"/RegDLL " : L"/UnRegDLL ") + library, false, false,
                                  &exitCode, NORMAL_PRIORITY_CLASS, false, 0, nullptr, OVString()));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(RegisteredServer().empty(), !doRegister);
  }
}

TEST_F(OVRegisterDll, KitloaderFromTheProgramFolderReportsItsExitCode) {
  OVDialogService* dialogs = GetDialogService(true);
  ASSERT_NE(dialogs, nullptr);
  dialogs->SetAutomation(true);
  OVProcessInfo* info = GetProcessInfo(true);
  ASSERT_NE(info, nullptr);
  info->SetInstallPath(OVString(ovtest::ModuleFolder().c_str()), false, false);
  EXPECT_TRUE(RegisterDllWithKitloader(library_, true));
  EXPECT_EQ(_wcsicmp(RegisteredServer().c_str(), library_), 0);
  EXPECT_TRUE(RegisterDllWithKitloader(library_, false));
  EXPECT_TRUE(RegisteredServer().empty());
  SetEnvironmentVariableW(L"OV_TEST_COM_FAIL", L"1");
  EXPECT_FALSE(RegisterDllWithKitloader(library_, true));
  SetEnvironmentVariableW(L"OV_TEST_COM_FAIL", nullptr);
  EXPECT_TRUE(RunKitloader(OVString(L"/RegDLL ") + library_, true));
  EXPECT_FALSE(RegisteredServer().empty());
  EXPECT_EQ(dialogs->GetAutomationRecordCount(), 0);

  // (A Kitloader missing from the program folder is not tried: its window is shown, so
  // the shell would show its own error box and wait for someone to close it.)
}

// The installer and the settings name the product's shell extension "Shell Extensions"
// rather than by path: Kitloader registers "OVShellExt.dll" from its own folder for it.
TEST_F(OVRegisterDll, KitloaderTakesShellExtensionsForTheShellExtensionBesideIt) {
  OVDialogService* dialogs = GetDialogService(true);
  ASSERT_NE(dialogs, nullptr);
  dialogs->SetAutomation(true);
  const std::wstring programFolder = ovmodtest::MakeScratchFolder();
  ovmodtest::CopyModule(L"Kitloader.exe", programFolder, L"Kitloader.exe");
  ovmodtest::CopyModule(L"OVTestComServer.dll", programFolder, L"OVShellExt.dll");
  GetProcessInfo(true)->SetInstallPath(OVString(programFolder.c_str()), false, false);

  EXPECT_TRUE(RegisterDllWithKitloader(L"Shell Extensions", true));
  EXPECT_EQ(_wcsicmp(RegisteredServer().c_str(), (programFolder + L"OVShellExt.dll").c_str()), 0);
  EXPECT_TRUE(RegisterDllWithKitloader(L"Shell Extensions", false));
  EXPECT_TRUE(RegisteredServer().empty());

  // Without the library beside it, registering by that name fails.
  DeleteFileW((programFolder + L"OVShellExt.dll").c_str());
  EXPECT_FALSE(RegisterDllWithKitloader(L"Shell Extensions", true));
  EXPECT_TRUE(RegisteredServer().empty());
  EXPECT_EQ(dialogs->GetAutomationRecordCount(), 0);
}

TEST(OVRunProgramPaths, ProgramInFolderOnlyBelowAFullPath) {
  struct Case {
    const wchar_t* folder;
    const wchar_t* file;
    const wchar_t* expected;
  } const cases[] = {
      {L"C:\\Program Files\\Quavera\\", L"OVService.exe", L"C:\\Program Files\\Quavera\\OVService.exe"},
      {L"\\\\server\\share\\", L"Kitloader.exe", L"\\\\server\\share\\Kitloader.exe"},
      {L"C:\\Program Files\\Quavera\\", L"", L""},
      {L"", L"OVService.exe", L""},
      {L"bin\\", L"OVService.exe", L""},
      {L".\\", L"OVService.exe", L""},
      {L"\\Quavera\\", L"OVService.exe", L""},
      {L"C:Quavera\\", L"OVService.exe", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.folder) + " + " + Narrow(c.file));
    EXPECT_EQ(std::wstring(GetProgramInFolder(OVString(c.folder), OVString(c.file)).GetText()), c.expected);
  }
}

// Without a program folder given as a full path, Kitloader is not looked for elsewhere: a
// Kitloader.exe in the current folder must not run.
TEST_F(OVRegisterDll, KitloaderIsNeverLookedForOutsideAKnownProgramFolder) {
  OVDialogService* dialogs = GetDialogService(true);
  ASSERT_NE(dialogs, nullptr);
  dialogs->SetAutomation(true);
  OVProcessInfo* info = GetProcessInfo(true);
  ASSERT_NE(info, nullptr);
  const std::wstring scratch = ovmodtest::MakeScratchFolder();
  ASSERT_TRUE(
      CopyFileW((ovtest::ModuleFolder() + L"Kitloader.exe").c_str(), (scratch + L"Kitloader.exe").c_str(), FALSE));
  SetCurrentDirectoryW(scratch.c_str());

  const wchar_t* folders[] = {L"", L".", L"bin"};
  int expectedRecords = 0;
  for (const wchar_t* folder : folders) {
    SCOPED_TRACE(Narrow(folder));
    info->SetInstallPath(folder, false, false);
    EXPECT_FALSE(RunKitloader(OVString(L"/RegDLL ") + library_, true));
    EXPECT_FALSE(RegisterDllWithKitloader(library_, true));
    EXPECT_TRUE(RegisteredServer().empty());
    expectedRecords += 2;
    ASSERT_EQ(dialogs->GetAutomationRecordCount(), expectedRecords);
    EXPECT_EQ(ovmodtest::GetAutomationRecord(expectedRecords - 1).text, L"File 'Kitloader.exe' is not found.");
  }

  DeleteFileW((scratch + L"Kitloader.exe").c_str());
}

}  // namespace
