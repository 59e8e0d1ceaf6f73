// Kitloader.exe: the entry point; the work is the kit library's (kit/CKitloader.h).

#include <windows.h>

#include "core/OVBoundary.h"
#include "kit/CKitPrograms.h"
#include "kit/CKitloader.h"
#include "system/process/OVCoreGlobals.h"

namespace {

// The process-wide objects of the core and system layers start before every other
// initialiser of the program and its libraries, so that at exit they go after all of
// those, the outside modules last (system/process/OVCoreGlobals.h).
[[gnu::init_priority(ovsystem::kCoreGlobalsInitPriority)]] ovsystem::CoreGlobalsStart g_coreGlobalsStart;

int Run() {
  // Kitloader lives in the installation folder: that installation is the one it works on.
  CKitloader kitloader(ovkit::TakeOwnFolderAsInstallation());
  return kitloader.Run(ovkit::GetArgumentText());
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  ovcore::InstallOutOfMemoryHandler("Kitloader.exe");
  return ovcore::RunAtBoundary("Kitloader.exe wWinMain", Run);
}
