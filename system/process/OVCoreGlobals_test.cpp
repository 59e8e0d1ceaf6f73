// Tests of the start-up and exit order of the core globals. A child process (this
// program again with OV_GLOBALS_CHILD set) starts them from a global initialiser after
// its own stand-in for the application object, as a program does, and writes each exit
// step, with whether the tools module is still loaded, to a file the parent reads.

#include "system/process/OVCoreGlobals.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "system/filetypes/OVFileTypeTable.h"
#include "system/info/OVSystemInfo.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "system/modules/OVModuleTestSupport.h"
#include "system/process/OVProcessInfo.h"
#include "testing/OVTestSupport.h"

namespace {

std::wstring EnvironmentVariable(const wchar_t* name) {
  wchar_t value[1024];
  const DWORD length = GetEnvironmentVariableW(name, value, 1024);
  return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

// ---- The child ----

void Write(const std::wstring& line) {
  const std::wstring path = EnvironmentVariable(L"OV_GLOBALS_OUTPUT");
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::wstring text = line + (GetModuleHandleW(L"OVTools.dll") != nullptr ? L" (modules loaded)\n" : L"\n");
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
  CloseHandle(file);
}

void RecordStep(const wchar_t* step) { Write(step); }
void DestroyApplication() { Write(L"application"); }

// The program's global application object comes first, then the start-up.
struct ChildStartUp {
  ChildStartUp() {
    if (EnvironmentVariable(L"OV_GLOBALS_CHILD").empty()) return;
    std::atexit(DestroyApplication);
    ovsystem::StartCoreGlobals();
    ovsystem::SetCoreGlobalsExitObserverForTesting(RecordStep);
  }
} g_childStartUp;

TEST(OVCoreGlobalsChild, Run) {
  const std::wstring mode = EnvironmentVariable(L"OV_GLOBALS_CHILD");
  if (mode.empty()) GTEST_SKIP() << "runs only as the child of the start-up tests";
  ASSERT_TRUE(ovsystem::AreCoreGlobalsStarted());
  if (mode != L"used") return;
  SetInstallationModuleFolder(OVString(EnvironmentVariable(L"OV_GLOBALS_MODULES").c_str()));  // makes the record
  ASSERT_NE(GetProcessInfo(false), nullptr);
  ASSERT_NE(GetLogService(true), nullptr);
  ASSERT_NE(OVFileTypeTable::FindMimeEntry(L"audio/mpeg"), nullptr);  // makes the table
  OVLock lock(OVSingletonLock());
  EXPECT_EQ(GetWmaPluginVersionInfo(1), 0);  // a holder made after the start-up
}

// ---- The parent ----

std::wstring RunChild(const wchar_t* mode) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring output = std::wstring(temp) + L"OVGlobals" + std::to_wstring(GetCurrentProcessId()) + L".txt";
  DeleteFileW(output.c_str());
  const int exitCode = ovtest::RunSelf(L"--gtest_filter=OVCoreGlobalsChild.Run",
                                       {std::wstring(L"OV_GLOBALS_CHILD=") + mode, L"OV_GLOBALS_OUTPUT=" + output,
                                        L"OV_GLOBALS_MODULES=" + ovtest::ModuleFolder()});
  EXPECT_EQ(exitCode, 0);
  std::wstring text;
  HANDLE file = CreateFileW(output.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    wchar_t buffer[1024];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) text.append(buffer, read / 2);
    CloseHandle(file);
  }
  DeleteFileW(output.c_str());
  return text;
}

TEST(OVCoreGlobals, Exit_LockTableAndRecordGoWhileTheModulesAreLoadedThenTheModulesThenTheApplication) {
  EXPECT_EQ(RunChild(L"used"),
            L"singleton lock (modules loaded)\n"
            L"file-type table (modules loaded)\n"
            L"process information (modules loaded)\n"
            L"application\n");
}

TEST(OVCoreGlobals, Exit_ObjectsNeverUsedAreNotTouched) {
  EXPECT_EQ(RunChild(L"unused"),
            L"singleton lock\n"
            L"application\n");
}

}  // namespace
