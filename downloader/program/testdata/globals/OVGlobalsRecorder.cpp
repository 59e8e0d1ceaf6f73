// Linked beside QuaveraDownloader.exe's entry file: writes each exit step of the core
// globals, and whether the application object still exists then, as a line of the file
// named by OV_GLOBALS_OUTPUT. Nothing is written when the program never started them.

#include <windows.h>

#include <string>

#include "system/process/OVApplication.h"
#include "system/process/OVCoreGlobals.h"

namespace {

void RecordStep(const wchar_t* step) {
  wchar_t path[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"OV_GLOBALS_OUTPUT", path, MAX_PATH) == 0) return;
  const std::wstring line =
      std::wstring(step) + (OVApplication::GetCurrent() != nullptr ? L" (application alive)\n" : L"\n");
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written, nullptr);
  CloseHandle(file);
}

// The observer is set whatever the order of the initialisers of the two files.
const bool g_observing = (ovsystem::SetCoreGlobalsExitObserverForTesting(RecordStep), true);

}  // namespace
