#pragma once
// Runs a test build of a program's entry file with the recorder of the core globals
// (system/testdata/globals/OVGlobalsRecorder.cpp) and returns what it recorded: first
// "started first" (or "not started first"), then one line per exit step of the core
// globals, " (application alive)" after it while the program's application object
// still existed. A program must start the globals from its entry file before every
// other initialiser and, with an application object, let them go before it.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/OVHandle.h"
#include "testing/OVTestSupport.h"

namespace ovglobalstest {

struct ProbeRun {
  bool started = false;
  DWORD exitCode = 9999;
  std::wstring lines;
};

// Starts the built program (its file name in the build's program folder) with the
// arguments in a current folder of the caller's choice, calls whileRunning with its
// process id every 100 ms until it ends (it may close a box the program shows), and
// gives its exit code and lines; waits at most ovtest::kHangTimeoutMs.
inline ProbeRun RunGlobalsProbe(const std::wstring& programName, const std::wstring& arguments,
                                const std::function<void(DWORD)>& whileRunning = {}) {
  ProbeRun run;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring output = std::wstring(temp) + L"OVGlobals-" + programName + L"-" +
                              std::to_wstring(GetCurrentProcessId()) + L".txt";
  DeleteFileW(output.c_str());
  const std::wstring program = ovtest::ModuleFolder() + programName;
  std::wstring commandLine = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  SetEnvironmentVariableW(L"OV_GLOBALS_OUTPUT", output.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  run.started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, temp,
                               &startup, &process) != FALSE;
  SetEnvironmentVariableW(L"OV_GLOBALS_OUTPUT", nullptr);
  if (!run.started) return run;
  OVKernelHandle processHandle(process.hProcess);
  OVKernelHandle threadHandle(process.hThread);
  const DWORD start = GetTickCount();
  while (WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT &&
         GetTickCount() - start < static_cast<DWORD>(ovtest::kHangTimeoutMs)) {
    if (whileRunning) whileRunning(process.dwProcessId);
  }
  if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 9999);
  GetExitCodeProcess(process.hProcess, &run.exitCode);
  const std::vector<uint8_t> bytes = ovtest::ReadFileBytes(output);
  DeleteFileW(output.c_str());
  run.lines.assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
  return run;
}

}  // namespace ovglobalstest
