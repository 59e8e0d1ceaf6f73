#pragma once
// The crash handler: when an exception escapes every handler, it writes what it knows
// into the log (the crash, the message the application's loop was handling and, for a
// command message, the command) and saves a minidump of the process, then lets the
// operating system's own handling go on.
//
// The dump holds memory of the process, secrets included, so it is written only where
// the log service puts it and only when that place lies inside the current user's own
// application-data folders (roaming or local); a dump path anywhere else (a shared
// folder, the program folder, another drive) writes no dump.
//
// Threading: InstallCrashHandler runs once on the UI thread at start-up; the filter
// runs on whichever thread crashed, once per process.

#include <windows.h>

#include <cstdint>

#include "core/OVLibrary.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"

class OVApplication;

// The command message: its wParam points to an OVCommandRecord.
constexpr UINT kOVCommandMessage = WM_APP + 1001;  // 33769
struct OVCommandRecord {
  int32_t command;
  int32_t parameter;
};

// Remembers application (may be null) and installs TopLevelExceptionFilter as the
// process's unhandled-exception filter. Also finds the user's application-data
// folders now, so the filter needs no shell call while the process is failing.
void InstallCrashHandler(OVApplication* application);

// Logs the crash on channel 1 under the tag "TopLevelExceptionFilter" and writes the
// dump; does nothing on a second call, and nothing at all when the tools module's log
// service is not loaded. Always EXCEPTION_CONTINUE_SEARCH.
LONG WINAPI TopLevelExceptionFilter(EXCEPTION_POINTERS* exception);

// "dbghelp.dll" (from the system folder) and its MiniDumpWriteDump; freed with the holder.
class OVMiniDumpApi {
 public:
  OVMiniDumpApi();
  OVMiniDumpApi(const OVMiniDumpApi&) = delete;
  OVMiniDumpApi& operator=(const OVMiniDumpApi&) = delete;

  bool IsAvailable() const { return writeDump_ != nullptr; }
  // A dump of this process with its data segments (MiniDumpWithDataSegs) and the
  // exception of the calling thread into file; false when it was not written.
  bool WriteDump(HANDLE file, EXCEPTION_POINTERS* exception) const;

 private:
  OVLibrary library_;
  FARPROC writeDump_ = nullptr;
};

namespace ovsystem {

// True when path is a full local path that, once "." and ".." are resolved, lies
// inside one of folders (ignoring case, at a separator).
bool IsPathInsideFolders(const OVString& path, const OVStringArray& folders);

}  // namespace ovsystem
