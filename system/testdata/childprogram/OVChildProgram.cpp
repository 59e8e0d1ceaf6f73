// The program the RunProgram tests start. Its arguments, in any order:
//   exit N      end with exit code N (default 0)
//   sleep MS    wait MS milliseconds first
// When the environment variable OV_CHILD_OUTPUT names a file, the program's command line
// is written to it as UTF-16 before anything else.

#include <windows.h>

#include <shellapi.h>

#include <cstdlib>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const wchar_t* commandLine = GetCommandLineW();
  wchar_t output[MAX_PATH];
  if (GetEnvironmentVariableW(L"OV_CHILD_OUTPUT", output, MAX_PATH) > 0) {
    HANDLE file = CreateFileW(output, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      WriteFile(file, commandLine, static_cast<DWORD>(wcslen(commandLine) * sizeof(wchar_t)), &written, nullptr);
      CloseHandle(file);
    }
  }
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(commandLine, &count);
  int exitCode = 0;
  for (int i = 0; arguments != nullptr && i + 1 < count; ++i) {
    if (wcscmp(arguments[i], L"exit") == 0) exitCode = _wtoi(arguments[i + 1]);
    if (wcscmp(arguments[i], L"sleep") == 0) Sleep(static_cast<DWORD>(_wtoi(arguments[i + 1])));
  }
  if (arguments != nullptr) LocalFree(arguments);
  return exitCode;
}
