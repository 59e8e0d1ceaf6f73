// Starting programs, waiting for them, and registering COM libraries.

#include "system/programs/OVRunProgram.h"

#include <shellapi.h>

#include "core/OVHandle.h"
#include "core/OVLibrary.h"
#include "system/diagnostics/OVStopwatch.h"
#include "system/diagnostics/OVTraceScope.h"
#include "system/dialogs/OVMessageBox.h"
#include "system/info/OVSystemInfo.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "system/modules/OVSystemFunctions.h"
#include "system/paths/OVPaths.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/programs/OVRegistrationCall.h"
#include "system/threads/OVMessagePump.h"

namespace {

// The wait slices: short while the caller's messages must flow, long otherwise.
constexpr DWORD kPumpingSliceMs = 10;
constexpr DWORD kQuietSliceMs = 500;
// What a program ended by force exits with.
constexpr UINT kForcedExitCode = 0xFFFFFFFF;

void ShowStartFailure(const OVString& file, DWORD code) {
  const wchar_t* pattern = L"Can not start program '%s'.  Error unknown.  (%d)";
  if (code == ERROR_FILE_NOT_FOUND) pattern = L"File '%s' is not found.";
  if (code == ERROR_PATH_NOT_FOUND) pattern = L"The specified path to file '%s' was not found.";
  if (code == ERROR_BAD_FORMAT) pattern = L"File '%s' is invalid.";
  const OVString text(GetLocalizedString(pattern), file, OVFormatArg(code));
  ShowMessageBox(text, GetLocalizedString(L"Information"));
}

// Waits for process as RunProgram describes; true when it ended by itself.
bool WaitForProgram(OVTraceScope& scope, HANDLE process, bool pumpMessages, DWORD* exitCode, int timeoutMs,
                    HANDLE cancelEvent) {
  scope.Log("Waiting for completion");
  OVStopwatch stopwatch;
  HANDLE handles[2] = {process, cancelEvent};
  const DWORD count = cancelEvent != nullptr ? 2 : 1;
  const DWORD slice = pumpMessages ? kPumpingSliceMs : kQuietSliceMs;
  bool ended = false;
  for (;;) {
    const DWORD result = WaitForMultipleObjects(count, handles, FALSE, slice);
    if (result == WAIT_TIMEOUT) {
      const double elapsed = stopwatch.GetElapsedMs(false);
      const int64_t elapsedMs = elapsed > 0 ? static_cast<int64_t>(elapsed) : 0;
      if (timeoutMs > 0 && elapsedMs > timeoutMs) {
        scope.Log("Timeout");
        break;
      }
      if (pumpMessages) PumpPendingMessages(nullptr, 0, 0xFFFFFFFF);
      continue;
    }
    if (result == WAIT_OBJECT_0) {
      scope.Log("Finished");
      if (exitCode != nullptr) GetExitCodeProcess(process, exitCode);
      ended = true;
    } else if (cancelEvent != nullptr && result == WAIT_OBJECT_0 + 1) {
      scope.Log("Cancel");
    } else {
      scope.Log("Unknown wait code (%d)", result);
    }
    break;
  }
  if (!ended) TerminateProcess(process, kForcedExitCode);
  scope.Log("Done waiting");
  return ended;
}

// RunProgram of Kitloader as RunKitloader describes; a Kitloader that cannot be located
// counts as a file that is not found.
bool RunKitloaderWith(const OVString& parameters, bool wait, DWORD* exitCode) {
  const OVString kitloader = GetProgramInFolder(GetProgramFolder(), OVString(L"Kitloader.exe"));
  if (kitloader.IsEmpty()) {
    ShowStartFailure(OVString(L"Kitloader.exe"), ERROR_FILE_NOT_FOUND);
    return false;
  }
  return RunProgram(kitloader, parameters, true, wait, false, exitCode, NORMAL_PRIORITY_CLASS, true, 0, nullptr,
                    OVString());
}

}  // namespace

bool RunProgram(const OVString& file, const OVString& parameters, bool show, bool wait, bool pumpMessages,
                DWORD* exitCode, int priorityClass, bool showErrors, int timeoutMs, HANDLE cancelEvent,
                const OVString& verb) {
  OVTraceScope scope(1, L"RunProgram");
  scope.LogW(L"Filename: %s / Parameters: %s", MaskURLSecrets(file), MaskURLSecrets(parameters));
  if (exitCode != nullptr) *exitCode = kForcedExitCode;

  const int version = GetWindowsVersion(nullptr);
  OVString arguments(parameters);
  // CreateProcessW hands the parameters over as the whole command line, whose first
  // word the program takes for its own name: a blank in front keeps the first argument.
  if (version <= kWindowsNT && !arguments.IsEmpty() && arguments[0] != L' ') arguments.Prepend(L" ");

  OVKernelHandle process;
  OVKernelHandle thread;
  bool started = false;
  DWORD code = 0;
  if (version >= kWindows2000) {
    scope.Log("Performing ShellExecute...");
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // No SEE_MASK_NOZONECHECKS: a program downloaded from the internet (the updater's
    // installer) keeps the system's check of where it came from.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | (show ? 0 : SEE_MASK_FLAG_NO_UI);
    info.lpVerb = verb.IsEmpty() ? nullptr : verb.GetText();
    info.lpFile = file;
    info.lpParameters = arguments;
    info.nShow = show ? SW_SHOWNORMAL : SW_HIDE;
    ShellExecuteExW(&info);
    code = static_cast<DWORD>(reinterpret_cast<INT_PTR>(info.hInstApp));
    started = code > 32;
    process.Reset(info.hProcess);
  } else {
    scope.Log("CreatingProcess...");
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION created = {};
    // CreateProcessW may write into its command line: give it a buffer of its own.
    OVString commandLine(arguments);
    wchar_t* buffer = commandLine.LockBuffer();
    started = CreateProcessW(file, buffer, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &created) != FALSE;
    code = started ? 0 : GetLastError();
    commandLine.ReleaseBuffer();
    process.Reset(created.hProcess);
    thread.Reset(created.hThread);
  }

  bool result = false;
  if (started && process) {
    scope.Log("Running process...");
    if (priorityClass != 0 && priorityClass != NORMAL_PRIORITY_CLASS) {
      SetPriorityClass(process.Get(), static_cast<DWORD>(priorityClass));
    }
    result = wait ? WaitForProgram(scope, process.Get(), pumpMessages, exitCode, timeoutMs, cancelEvent) : true;
  } else if (started) {
    result = true;  // the shell handled the file without a process
  } else {
    scope.Log("Failed to start (error %d)", code);
    if (showErrors) ShowStartFailure(file, code);
  }
  scope.SetResult(result ? 1 : 0);
  return result;
}

bool RunProgramAndWait(const OVString& file, const OVString& parameters, bool show, bool pumpMessages, DWORD* exitCode,
                       int priorityClass, bool showErrors, int timeoutMs, HANDLE cancelEvent, const OVString& verb) {
  return RunProgram(file, parameters, show, true, pumpMessages, exitCode, priorityClass, showErrors, timeoutMs,
                    cancelEvent, verb);
}

OVString GetProgramInFolder(const OVString& folder, const OVString& fileName) {
  if (fileName.IsEmpty() || !OVLibrary::IsFullPath(folder)) return OVString();
  return folder + fileName;
}

bool RunKitloader(const OVString& parameters, bool wait) {
  return RunKitloaderWith(parameters, wait, nullptr);
}

bool RegisterDllWithKitloader(const OVString& path, bool doRegister) {
  // As RunKitloader, with Kitloader's exit code asked: a registration it could not do is
  // no success.
  DWORD exitCode = kForcedExitCode;
  const bool ran = RunKitloaderWith(OVString(doRegister ? L"/RegDLL " : L"/UnRegDLL ") + path, true, &exitCode);
  return ran && exitCode == 0;
}

bool RegisterDllWithRegSvr32(const OVString& path, bool doRegister, bool withoutRedirection) {
  OVKernel32Api kernel32;
  BOOL wow64 = FALSE;
  const bool switchRedirection = withoutRedirection && kernel32.IsWow64Process != nullptr &&
                                 kernel32.Wow64EnableWow64FsRedirection != nullptr &&
                                 kernel32.IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
  if (switchRedirection) kernel32.Wow64EnableWow64FsRedirection(FALSE);

  const OVString parameters(L"/s %s\"%s\"", doRegister ? L"" : L"/u ", path);
  DWORD exitCode = kForcedExitCode;
  const bool ran = RunProgramAndWait(GetWindowsFolder() + L"system32\\RegSvr32.exe", parameters, false, true, &exitCode,
                                     NORMAL_PRIORITY_CLASS, false, 0, nullptr, OVString());
  if (switchRedirection) kernel32.Wow64EnableWow64FsRedirection(TRUE);
  return ran && exitCode == 0;
}

bool RegisterDllInProcess(const OVString& path, bool doRegister) {
  if (!OVLibrary::IsFullPath(path)) return false;
  // The library's folder is current while it registers: libraries name their type
  // library or data files without a folder then. Its own folder also comes first in the
  // search for its dependencies. The caller's folder comes back afterwards.
  const OVString previousFolder = GetCurrentFolder();
  const OVString libraryFolder = GetFolderOfPath(path);
  if (!libraryFolder.IsEmpty()) SetCurrentDirectoryW(libraryFolder);
  bool registered = false;
  {
    OVLibrary library;
    if (library.Load(path, LOAD_WITH_ALTERED_SEARCH_PATH)) {
      const ovsystem::ServerEntry entry = ovsystem::ExportAs<ovsystem::ServerEntry>(
          library.GetProcAddress(doRegister ? "DllRegisterServer" : "DllUnregisterServer"));
      if (entry != nullptr) {
        const ovsystem::RegistrationOutcome outcome = ovsystem::CallRegistrationEntry(entry);
        registered = outcome == ovsystem::RegistrationOutcome::kSucceeded;
        // A library that faulted stays loaded: its detach code may fault again, and it
        // may have left callbacks behind that point into it.
        if (outcome == ovsystem::RegistrationOutcome::kFaulted) library.Detach();
      }
    }
  }
  if (!previousFolder.IsEmpty()) SetCurrentDirectoryW(previousFolder);
  return registered;
}

bool IsComServerFileName(const OVString& path) {
  return path.Find(L".dll") >= 0 || path.Find(L".ocx") >= 0 || path.Find(L".ax") >= 0;
}

bool SplitCommandLine(const OVString& commandLine, OVString& program, OVString& arguments) {
  program = commandLine;
  arguments.Empty();
  if (commandLine.FirstCharIs(L'"')) {
    const int closing = commandLine.FindChar(L'"', 1);
    if (closing >= 0) {
      program = commandLine.Mid(1, closing - 1);
      arguments = commandLine.MidToEnd(closing + 1);
      arguments.TrimLeftChar(L' ');
    } else {
      program = commandLine.MidToEnd(1);
    }
  } else {
    const int blank = commandLine.FindChar(L' ');
    if (blank >= 0) {
      program = commandLine.Left(blank);
      arguments = commandLine.MidToEnd(blank + 1);
    }
  }
  return true;
}
