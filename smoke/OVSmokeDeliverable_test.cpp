// The thin target forms work: the program runs its entry point and carries its
// resources, and the plug-in exports its function by its plain name; both reach the
// library.

#include "smoke/OVSmokeDeliverable.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/OVHandle.h"
#include "testing/OVTestSupport.h"

namespace {

// Gives back the program's exit code as its answer, or -1 with a test failure when it could not be
// started.
int RunProgram(const std::wstring& arguments) {
  const std::wstring program = ovtest::ModuleFolder() + L"OVSmokeProgram.exe";
  // CreateProcessW may write into the command line, so it gets a string of its own. The quotes
  // keep a folder name with spaces inside argv[0].
  std::wstring commandLine = L"\"" + program + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    ADD_FAILURE() << "the program did not start (error " << GetLastError() << ")";
    return -1;
  }
  OVKernelHandle thread(process.hThread), child(process.hProcess);
  // The wait ends after 20 seconds at most. A program still running then reports STILL_ACTIVE
  // (259), which equals neither expected answer.
  WaitForSingleObject(child.Get(), 20000);
  DWORD code = static_cast<DWORD>(-1);
  GetExitCodeProcess(child.Get(), &code);
  return static_cast<int>(code);
}

TEST(OVSmokeDeliverable, Program_RunsItsEntryPointOverTheLibrary) {
  EXPECT_EQ(RunProgram(L"abc"), OVSmokeAnswer(L"abc"));
  // Without an argument argc is 1, so the program passes null and the bare 40 comes back.
  EXPECT_EQ(RunProgram(L""), 40);
}

TEST(OVSmokeDeliverable, Program_CarriesItsVersionResource) {
  const std::wstring program = ovtest::ModuleFolder() + L"OVSmokeProgram.exe";
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, block.data()));
  void* value = nullptr;
  UINT length = 0;
  // The value found points into block, which must therefore outlive it.
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\FileDescription", &value, &length));
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), L"Smoke program");
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  // Each half packs two 16-bit numbers, high word first: 1 and 2 here, 3 and 4 below, so version
  // 1.2.3.4.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010002u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00030004u);
}

TEST(OVSmokeDeliverable, Plugin_ExportsItsFunctionByItsPlainName) {
  const std::wstring path = ovtest::ModuleFolder() + L"OVSmokePlugin.dll";
  // Given a full path, this flag makes the loader look for the plug-in's own dependencies in the
  // plug-in's folder.
  HMODULE plugin = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(plugin, nullptr);
  using Answer = int(WINAPI*)(const wchar_t*);
  auto answer = reinterpret_cast<Answer>(reinterpret_cast<void*>(GetProcAddress(plugin, "OVSmokePluginAnswer")));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(L"ab"), 42);
  // On 32-bit x86 a __stdcall name is decorated with its argument bytes, 4 for one pointer; a host
  // asks for the plain name.
  EXPECT_EQ(GetProcAddress(plugin, "OVSmokePluginAnswer@4"), nullptr);
  EXPECT_TRUE(FreeLibrary(plugin));
}

}  // namespace
