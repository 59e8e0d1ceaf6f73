// Kitloader: registers or unregisters the COM library named on its command line.
//   Kitloader.exe /RegDLL <path>      DllRegisterServer of the library
//   Kitloader.exe /UnRegDLL <path>    DllUnregisterServer of the library
// The path is the rest of the command line after the switch (it may hold blanks; one
// pair of surrounding quotation marks is removed). Exit code 0 on success, 1 for a
// command line it does not understand, 2 when the library refused or could not be
// loaded. Nothing is shown.

#include <windows.h>
#include <ole2.h>

#include "core/OVBoundary.h"
#include "core/OVString.h"
#include "system/process/OVRunProgram.h"

namespace {

constexpr int kSucceeded = 0;
constexpr int kUsage = 1;
constexpr int kFailed = 2;

// The command line after the program's own name.
OVString ArgumentText() {
  OVString program;
  OVString arguments;
  SplitCommandLine(OVString(GetCommandLineW()), program, arguments);
  arguments.Trim();
  return arguments;
}

int Run() {
  const OVString arguments = ArgumentText();
  OVString path;
  bool doRegister = true;
  if (arguments.BeginsWith(L"/RegDLL ", true)) {
    path = arguments.MidToEnd(8);
  } else if (arguments.BeginsWith(L"/UnRegDLL ", true)) {
    path = arguments.MidToEnd(10);
    doRegister = false;
  } else {
    return kUsage;
  }
  path.Trim();
  if (path.GetLength() >= 2 && path.FirstCharIs(L'"') && path.EndsWithChar(L'"')) {
    path = path.Mid(1, path.GetLength() - 2);
  }
  if (path.IsEmpty()) return kUsage;
  // As RegSvr32 does, so that libraries that use COM while registering find it ready.
  const HRESULT ole = OleInitialize(nullptr);
  const bool done = RegisterDllInProcess(path, doRegister);
  if (SUCCEEDED(ole)) OleUninitialize();
  return done ? kSucceeded : kFailed;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  OVInstallOutOfMemoryHandler("Kitloader.exe");
  return OVRunAtBoundary("Kitloader.exe WinMain", Run);
}
