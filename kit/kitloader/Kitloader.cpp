// Kitloader.exe: the entry point; the work is the kit library's (kit/CKitloader.h).

#include <windows.h>

#include "core/OVBoundary.h"
#include "kit/CKitPrograms.h"
#include "kit/CKitloader.h"

namespace {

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
