// Setup.exe: the entry point; the work is the kit library's (kit/CSetupStarter.h).

#include <windows.h>

#include "core/OVBoundary.h"
#include "kit/CKitPrograms.h"
#include "kit/CSetupStarter.h"
#include "system/paths/OVSpecialFolders.h"

namespace {

int Run() {
  CSetupStarter starter(GetExeFolder());
  return starter.Run(ovkit::GetArgumentText());
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  ovcore::InstallOutOfMemoryHandler("Setup.exe");
  return ovcore::RunAtBoundary("Setup.exe wWinMain", Run);
}
