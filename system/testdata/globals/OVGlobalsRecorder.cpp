// Linked beside a program's entry file into a test build of that program: writes, as
// lines of the file named by OV_GLOBALS_OUTPUT, whether the core globals were started
// before the initialisers of the program's and its libraries' other files, then each
// exit step of the core globals and whether an application object still exists then.
// The tests read them through system/process/OVCoreGlobalsTestSupport.h.

#include <windows.h>

#include <string>

#include "system/process/OVApplication.h"
#include "system/process/OVCoreGlobals.h"

namespace {

void WriteLine(const std::wstring& text) {
  wchar_t path[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"OV_GLOBALS_OUTPUT", path, MAX_PATH) == 0) return;
  const std::wstring line = text + L"\n";
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written, nullptr);
  CloseHandle(file);
}

void RecordStep(const wchar_t* step) {
  WriteLine(std::wstring(step) + (OVApplication::GetCurrent() != nullptr ? L" (application alive)" : L""));
}

// Right after the entry file's initialisers (which carry the core globals' priority)
// and before every initialiser without a priority, whatever file or library it is in:
// the globals must be started by then. The observer is set here too.
struct StartRecorder {
  StartRecorder() {
    WriteLine(ovsystem::AreCoreGlobalsStarted() ? L"started first" : L"not started first");
    ovsystem::SetCoreGlobalsExitObserverForTesting(RecordStep);
  }
};
[[gnu::init_priority(ovsystem::kCoreGlobalsInitPriority + 1)]] StartRecorder g_startRecorder;

}  // namespace
