#include "testing/OVTestDiagnostics.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace ovtest {
namespace {

// "Suite.Test" while a test runs, empty between tests. Written by the thread that runs
// the tests, read by whichever thread crashes: a torn read shows a garbled name at
// worst, and the last byte always stays NUL.
char g_runningTest[512];

// This program's own image and name, kept at installation: the crash report looks up
// nothing that takes the loader's lock.
const void* g_programBase = nullptr;
char g_programName[MAX_PATH];

LPTOP_LEVEL_EXCEPTION_FILTER g_previousFilter = nullptr;

constexpr const char* kCrashLabel = "[  CRASH   ]";  // unhandled: the process ends
constexpr const char* kFaultLabel = "[  FAULT   ]";  // as raised, handled or not
std::terminate_handler g_previousTerminate = nullptr;

// The code GCC's unwinder raises for a C++ exception. The C run time's own filter lets
// an uncaught one continue into std::terminate, which is reported there.
constexpr DWORD kGccThrowMask = 0x20FFFFFF;
constexpr DWORD kGccThrow = 0x20474343;

// The file named by OV_RUNNING_TEST_FILE (tools/wine-run sets it), to which every test
// start of this program and of the test programs it starts is appended: when a program
// hangs and is stopped, its output (brief, and cut off) cannot say which test was
// running, but this file still can. Empty: not kept.
wchar_t g_startLog[MAX_PATH];

void AppendTestStart(const char* testName) {
  if (g_startLog[0] == 0) return;
  const HANDLE file = CreateFileW(g_startLog, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  char line[600];
  const int length = snprintf(line, sizeof(line), "%s (process %lu)\n", testName, GetCurrentProcessId());
  DWORD written = 0;
  if (length > 0) WriteFile(file, line, static_cast<DWORD>(strlen(line)), &written, nullptr);
  CloseHandle(file);
}

class RunningTestRecorder : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo& test) override {
    snprintf(g_runningTest, sizeof(g_runningTest) - 1, "%s.%s", test.test_suite_name(), test.name());
    AppendTestStart(g_runningTest);
  }
  void OnTestEnd(const testing::TestInfo&) override { g_runningTest[0] = 0; }
};

// Straight to the handle: the C run time's stream lock may be held by the crashed thread.
void WriteErrorLine(const char* line) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(error, line, static_cast<DWORD>(strlen(line)), &written, nullptr);
  WriteFile(error, "\n", 1, &written, nullptr);
}

// The name an image mapped at base gives itself in its export directory (every DLL
// of ours and of Wine has one); null when it has none.
const char* ExportedName(const uint8_t* base) {
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return nullptr;
  if (nt->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_EXPORT) return nullptr;
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (directory.VirtualAddress == 0 || directory.Size < sizeof(IMAGE_EXPORT_DIRECTORY)) return nullptr;
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
  return exports->Name != 0 ? reinterpret_cast<const char*>(base + exports->Name) : nullptr;
}

LONG WINAPI ReportUnhandledException(EXCEPTION_POINTERS* exception) {
  if ((exception->ExceptionRecord->ExceptionCode & kGccThrowMask) != kGccThrow) {
    char line[1024];
    FormatCrashLine(kCrashLabel, *exception->ExceptionRecord, GetCurrentThreadId(), g_runningTest, line,
                    sizeof(line));
    WriteErrorLine(line);
  }
  return g_previousFilter != nullptr ? g_previousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

// Faults of the kind a fault of ours raises; not the ones the system raises in passing
// (guard pages, debug output, C++ exceptions).
bool IsFault(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_STACK_OVERFLOW:
    case STATUS_HEAP_CORRUPTION:
    case STATUS_STACK_BUFFER_OVERRUN:
      return true;
    default:
      return false;
  }
}

// GoogleTest sends each failure it prints to the debug output as well, its first line
// being "file:line: Failure" (or Skipped, Success); it is in the output once already.
bool IsGoogleTestResult(const char* text) {
  const char* end = strchr(text, '\n');
  const size_t length = end != nullptr ? static_cast<size_t>(end - text) : strlen(text);
  for (const char* kind : {": Failure", ": Skipped", ": Success"}) {
    const size_t kindLength = strlen(kind);
    if (length >= kindLength && strncmp(text + length - kindLength, kind, kindLength) == 0) return true;
  }
  return false;
}

// Sees every exception as it is raised, before any handler, for two things that
// otherwise leave no trace under Wine:
// - a fault inside a window procedure that the system itself sends a message to
//   (WM_CAPTURECHANGED from SetCapture, ReleaseCapture or EnableWindow, for one): Wine
//   calls it inside a handler that swallows the fault without a word, and the program
//   goes on from there;
// - debug output (OutputDebugString raises it as an exception), which is where the
//   boundary guard of every window and thread procedure says why it ends the process
//   (core/OVBoundary.h).
LONG WINAPI ReportFirstChance(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  if (IsFault(record.ExceptionCode)) {
    char line[1024];
    FormatCrashLine(kFaultLabel, record, GetCurrentThreadId(), g_runningTest, line, sizeof(line));
    WriteErrorLine(line);
    return EXCEPTION_CONTINUE_SEARCH;
  }
  const bool narrow = record.ExceptionCode == DBG_PRINTEXCEPTION_C;
  const bool wide = record.ExceptionCode == DBG_PRINTEXCEPTION_WIDE_C;
  if ((!narrow && !wide) || record.NumberParameters < 2 || record.ExceptionInformation[1] == 0) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  char text[1024];
  if (wide) {
    const auto* source = reinterpret_cast<const wchar_t*>(record.ExceptionInformation[1]);
    const int length = WideCharToMultiByte(CP_UTF8, 0, source, -1, text, sizeof(text) - 1, nullptr, nullptr);
    text[length > 0 ? length : 0] = 0;
  } else {
    snprintf(text, sizeof(text), "%s", reinterpret_cast<const char*>(record.ExceptionInformation[1]));
  }
  size_t length = strlen(text);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) text[--length] = 0;
  if (length == 0 || IsGoogleTestResult(text)) return EXCEPTION_CONTINUE_SEARCH;
  char line[1200];
  snprintf(line, sizeof(line), "[  DEBUG   ] during %s: %s",
           g_runningTest[0] != 0 ? g_runningTest : "no test (outside any test)", text);
  WriteErrorLine(line);
  return EXCEPTION_CONTINUE_SEARCH;
}

[[noreturn]] void ReportTerminate() {
  char line[1024];
  snprintf(line, sizeof(line), "[  CRASH   ] std::terminate (an uncaught C++ exception?) in thread 0x%lX during %s",
           GetCurrentThreadId(), g_runningTest[0] != 0 ? g_runningTest : "no test (outside any test)");
  WriteErrorLine(line);
  if (g_previousTerminate != nullptr) g_previousTerminate();
  abort();
}

}  // namespace

void FormatCrashLine(const char* label, const EXCEPTION_RECORD& record, DWORD threadId, const char* testName,
                     char* line, size_t size) {
  if (size == 0) return;
  const auto address = reinterpret_cast<uintptr_t>(record.ExceptionAddress);

  char where[MAX_PATH + 64];
  MEMORY_BASIC_INFORMATION region{};
  if (address != 0 && VirtualQuery(record.ExceptionAddress, &region, sizeof(region)) == sizeof(region) &&
      region.Type == MEM_IMAGE && region.AllocationBase != nullptr) {
    const auto* base = static_cast<const uint8_t*>(region.AllocationBase);
    const char* name = base == g_programBase && g_programName[0] != 0 ? g_programName : ExportedName(base);
    if (name != nullptr) {
      snprintf(where, sizeof(where), "%s+0x%llX", name,
               static_cast<unsigned long long>(address - reinterpret_cast<uintptr_t>(base)));
    } else {
      snprintf(where, sizeof(where), "0x%llX (module at 0x%llX)", static_cast<unsigned long long>(address),
               static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(base)));
    }
  } else {
    snprintf(where, sizeof(where), "0x%llX in no module", static_cast<unsigned long long>(address));
  }

  char access[64] = "";
  if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
    const ULONG_PTR kind = record.ExceptionInformation[0];
    snprintf(access, sizeof(access), " (%s 0x%llX)", kind == 0 ? "reading" : kind == 8 ? "executing" : "writing",
             static_cast<unsigned long long>(record.ExceptionInformation[1]));
  }

  snprintf(line, size, "%s exception 0x%08lX%s at %s in thread 0x%lX during %s", label,
           static_cast<unsigned long>(record.ExceptionCode), access, where, static_cast<unsigned long>(threadId),
           testName != nullptr && testName[0] != 0 ? testName : "no test (outside any test)");
}

void InstallTestDiagnostics() {
  // What a test printed must be in the file before the process can die.
  setvbuf(stdout, nullptr, _IONBF, 0);
  setvbuf(stderr, nullptr, _IONBF, 0);

  g_programBase = GetModuleHandleW(nullptr);
  char path[MAX_PATH] = "";
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    const char* name = path;
    for (const char* at = path; *at != 0; ++at) {
      if (*at == '\\' || *at == '/') name = at + 1;
    }
    snprintf(g_programName, sizeof(g_programName), "%s", name);
  }

  const DWORD logLength = GetEnvironmentVariableW(L"OV_RUNNING_TEST_FILE", g_startLog, MAX_PATH);
  if (logLength == 0 || logLength >= MAX_PATH) g_startLog[0] = 0;

  AddVectoredExceptionHandler(1, ReportFirstChance);
  g_previousFilter = SetUnhandledExceptionFilter(ReportUnhandledException);
  g_previousTerminate = std::set_terminate(ReportTerminate);
  testing::UnitTest::GetInstance()->listeners().Append(new RunningTestRecorder);
}

}  // namespace ovtest
