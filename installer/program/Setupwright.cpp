// Setupwright.exe: the program's entry. Its application object and the options record
// are built by static initialisation, before the entry runs; everything else is in the
// installer library.

#include <windows.h>

#include "core/OVBoundary.h"
#include "installer/app/CSetupApp.h"
#include "system/process/OVCoreGlobals.h"

namespace {

// The application object and, right after it, the process-wide objects of the core and
// system layers start before every other initialiser of the program and its libraries:
// at exit those go first, the outside modules are unloaded after every object that may
// still call into them, and the application object goes last (system/process/
// OVCoreGlobals.h).
[[gnu::init_priority(ovsystem::kCoreGlobalsInitPriority)]] CSetupApp g_application;
[[gnu::init_priority(ovsystem::kCoreGlobalsInitPriority)]] ovsystem::CoreGlobalsStart g_coreGlobalsStart;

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
