// Stand-in installer: appends its whole command line (UTF-16) and a line break to the
// file named by OV_TEST_INSTALLER_RECORD, so a test sees how it was started.

#include <windows.h>

int wmain() {
  wchar_t record[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"OV_TEST_INSTALLER_RECORD", record, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  HANDLE file = CreateFileW(record, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  const wchar_t* line = GetCommandLineW();
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(lstrlenW(line) * sizeof(wchar_t)), &written, nullptr);
  WriteFile(file, L"\n", sizeof(wchar_t), &written, nullptr);
  CloseHandle(file);
  return 0;
}
