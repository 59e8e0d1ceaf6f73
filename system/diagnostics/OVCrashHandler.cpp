/*
 * Reports an unhandled exception in the log and, where allowed, in a minidump. InstallCrashHandler
 * fills the globals and then registers the filter, which only reads them, apart from the flag it
 * claims on entry. The filter works on the crashed thread and goes from the simplest step to the
 * riskiest: the crash line, the current message, then the dump. A failure in a later step thus
 * leaves the earlier lines written.
 */
#include "system/diagnostics/OVCrashHandler.h"

// clang-format off
#include <windows.h>
#include <dbghelp.h>
#include <shlobj.h>
// clang-format on

#include <initializer_list>

#include "core/OVBStr.h"
#include "core/OVFormat.h"
#include "core/OVHandle.h"
#include "core/OVStringManager.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/process/OVApplication.h"

namespace {

// Process-wide state: set once at installation, read by the filter.
OVApplication* g_application = nullptr;
OVStringArray* g_userDataFolders = nullptr;  // never freed: the filter may run during exit
// Goes from 0 to 1 and is never reset. It is swapped atomically because two threads may crash at
// the same moment.
volatile LONG g_handled = 0;

constexpr const wchar_t* kTag = L"TopLevelExceptionFilter";

// Takes up to three arguments and fills the rest of the four places with empty records, so no
// pointer handed to the log is null.
void WriteLine(OVLogService* log, const wchar_t* format, const OVFormatArg& a1 = OVFormatArg(),
               const OVFormatArg& a2 = OVFormatArg(), const OVFormatArg& a3 = OVFormatArg()) {
  const OVFormatArg none;
  const OVFormatArg* args[4] = {&a1, &a2, &a3, &none};
  log->WriteW(1, kTag, format, args, 4);
}

// Copies size bytes at address without faulting when the address is bad: a command
// message's wParam comes from whoever posted it.
bool ReadOwnMemory(const void* address, void* out, SIZE_T size) {
  SIZE_T read = 0;
  return ReadProcessMemory(GetCurrentProcess(), address, out, size, &read) && read == size;
}

void LogMessage(OVLogService* log) {
  if (g_application == nullptr) return;
  const MSG message = g_application->GetCurrentMessage();
  // Both parameters are widened to 64 bits, so a pointer in them is not cut short in a 64-bit
  // process.
  WriteLine(log, L"Message: %d, wParam: %d, lParam: %d", OVFormatArg(static_cast<int>(message.message)),
            OVFormatArg::Int64(static_cast<int64_t>(message.wParam)), OVFormatArg::Int64(static_cast<int64_t>(message.lParam)));
  if (message.message != kOVCommandMessage) return;
  OVCommandRecord record = {};
  // The record is read whole or not at all; a null or stale wParam ends here, with the message
  // line already logged.
  if (!ReadOwnMemory(reinterpret_cast<const void*>(message.wParam), &record, sizeof(record))) return;
  WriteLine(log, L"KTC: %d, Param: %d", OVFormatArg(static_cast<int>(record.command)),
            OVFormatArg(static_cast<int>(record.parameter)));
}

// Every check comes before the file is created, so a missing dump function or a refused path
// neither leaves an empty file nor wipes an older dump.
void WriteDump(OVLogService* log, EXCEPTION_POINTERS* exception) {
  OVMiniDumpApi api;
  if (!api.IsAvailable()) return;
  OVBStr name;
  if (!log->GetDumpFileName(name.Receive())) return;
  const OVString path(name);
  if (g_userDataFolders == nullptr || !ovsystem::IsPathInsideFolders(path, *g_userDataFolders)) return;
  // CREATE_ALWAYS empties an existing file of that name, so a new dump replaces the old one.
  OVFileHandle file(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return;
  api.WriteDump(file.Get(), exception);
}

}  // namespace

// The function pointer is valid only while library_ keeps the DLL loaded, so both live in one
// object.
OVMiniDumpApi::OVMiniDumpApi() : library_(L"dbghelp.dll") {
  writeDump_ = library_.GetProcAddress("MiniDumpWriteDump");
}

bool OVMiniDumpApi::WriteDump(HANDLE file, EXCEPTION_POINTERS* exception) const {
  if (writeDump_ == nullptr) return false;
  using WriteDumpFunction = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                          PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);
  MINIDUMP_EXCEPTION_INFORMATION information = {};
  // This names the calling thread as the faulting one, so the call must stay on the thread that
  // crashed.
  information.ThreadId = GetCurrentThreadId();
  information.ExceptionPointers = exception;
  information.ClientPointers = TRUE;
  const auto write = reinterpret_cast<WriteDumpFunction>(reinterpret_cast<void*>(writeDump_));
  // With a null exception the dump is still written, just without exception information.
  return write(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpWithDataSegs,
               exception != nullptr ? &information : nullptr, nullptr, nullptr) != FALSE;
}

void InstallCrashHandler(OVApplication* application) {
  g_application = application;
  // A repeated call replaces the application but keeps the folder list already built.
  if (g_userDataFolders == nullptr) {
    auto* folders = new OVStringArray;
    for (int csidl : {CSIDL_APPDATA, CSIDL_LOCAL_APPDATA}) {
      const OVString folder = GetSpecialFolder(csidl);
      // An empty name is left out. If both are empty the list accepts no path, and no dump is
      // written.
      if (!folder.IsEmpty()) folders->Add(folder);
    }
    g_userDataFolders = folders;
  }
  // Registered last, since the filter can run from this moment on and needs the globals in place.
  SetUnhandledExceptionFilter(TopLevelExceptionFilter);
}

LONG WINAPI TopLevelExceptionFilter(EXCEPTION_POINTERS* exception) {
  // A second exception while the first is handled goes straight to the system.
  if (InterlockedExchange(&g_handled, 1) != 0) return EXCEPTION_CONTINUE_SEARCH;
  // The flag is already claimed here, so a crash without a log service still uses up the one
  // handling.
  OVLogService* log = GetLogService(false);
  if (log == nullptr) return EXCEPTION_CONTINUE_SEARCH;
  log->WriteW(1, kTag, L"Unhandled exception -- program crashing", nullptr, 0);
  LogMessage(log);
  WriteDump(log, exception);
  return EXCEPTION_CONTINUE_SEARCH;
}

// Compares text after normalising it: "C:\a\..\b\x.dmp" is first turned into "C:\b\x.dmp", so dots
// cannot make a path look as if it lay in C:\a.
bool ovsystem::IsPathInsideFolders(const OVString& path, const OVStringArray& folders) {
  // Drive-letter paths only: no device, UNC or relative names.
  if (path.GetLength() < 3 || path[1] != L':' || path[2] != L'\\') return false;
  wchar_t buffer[MAX_PATH * 2];
  DWORD length = GetFullPathNameW(path, MAX_PATH * 2, buffer, nullptr);
  // 0 means failure, and a result that does not fit returns the size needed, which is at least the
  // buffer's; both count as outside.
  if (length == 0 || length >= MAX_PATH * 2) return false;
  // The folders are long names; a short name in the path must not hide a match.
  OVString full(buffer, static_cast<int>(length));
  // The file may not exist yet, and GetLongPathNameW fails on missing names, so only the folder
  // part is expanded and the file name put back. If the folder is missing too, the path stays as
  // it was.
  const int slash = full.ReverseFind(L'\\');
  length = GetLongPathNameW(full.Left(slash), buffer, MAX_PATH * 2);
  if (length > 0 && length < MAX_PATH * 2) full = OVString(buffer, static_cast<int>(length)) + full.MidToEnd(slash);
  for (int i = 0; i < folders.GetCount(); ++i) {
    OVString folder = folders[i];
    if (folder.IsEmpty()) continue;
    // The closing backslash keeps "C:\a\Local" from matching "C:\a\LocalLow\x.dmp".
    if (folder.GetLastChar() != L'\\') folder.AppendChar(L'\\');
    const int count = folder.GetLength();
    // The path must be longer than the folder, so the folder itself is not inside.
    if (full.GetLength() > count && OVStringManager::CompareNoCaseN(full, folder, count) == 0) {
      return true;
    }
  }
  return false;
}
