// Setupwright.exe: the program's entry. Its application object and the options record
// are built by static initialisation, before the entry runs; everything else is in the
// installer library.

#include <windows.h>

#include "core/OVBoundary.h"
#include "installer/app/CSetupApp.h"

namespace {

CSetupApp g_application;

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int showCommand) {
  ovcore::InstallOutOfMemoryHandler("Setupwright.exe");
  return ovcore::RunAtBoundary("wWinMain", [&]() -> int {
    OVApplication* application = OVApplication::GetCurrent();
    if (application == nullptr) return 0;
    application->GetCommandLine().Parse(commandLine);
    return application->Run(instance, previous, showCommand);
  });
}
