// OVMediaUninstall.exe: the entry point; the work is the kit library's
// (kit/CUninstaller.h).

#include <objbase.h>
#include <windows.h>

#include "core/OVBoundary.h"
#include "kit/CKitPrograms.h"
#include "kit/CUninstaller.h"
#include "system/process/OVCoreGlobals.h"

namespace {

// The process-wide objects of the core and system layers start before every other
// initialiser of the program and its libraries, so that at exit they go after all of
// those, the outside modules last (system/process/OVCoreGlobals.h).
[[gnu::init_priority(ovsystem::kCoreGlobalsInitPriority)]] ovsystem::CoreGlobalsStart g_coreGlobalsStart;

int Run() {
  // Started from the installation folder, that installation is the one to remove; the
  // second stage, a copy elsewhere, is told its folder on the command line.
  CUninstaller uninstaller(ovkit::TakeOwnFolderAsInstallation());
  const HRESULT com = CoInitialize(nullptr);
  const int result = uninstaller.Run(ovkit::GetArgumentText());
  if (SUCCEEDED(com)) CoUninitialize();
  return result;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  ovcore::InstallOutOfMemoryHandler("OVMediaUninstall.exe");
  return ovcore::RunAtBoundary("OVMediaUninstall.exe wWinMain", Run);
}
