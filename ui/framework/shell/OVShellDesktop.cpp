// The shell desktop folder and allocator.

#include "ui/framework/shell/OVShellDesktop.h"

#include <cstdlib>

#include "ui/framework/windows/OVWindowManager.h"

namespace {

// Holds the one process-wide desktop: GetShellDesktop creates it under the static creation lock,
// and an exit handler registered during static initialisation deletes it, releasing both
// interfaces.
OVShellDesktop* g_shellDesktop = nullptr;

void ReleaseDesktopAtExit() {
  OVShellDesktop* desktop = g_shellDesktop;
  g_shellDesktop = nullptr;
  delete desktop;
}

struct ShellDesktopExitRegistration {
  ShellDesktopExitRegistration() {
    // Exit handlers run in reverse order, so whatever this call registers for exit is torn down
    // after ReleaseDesktopAtExit.
    ovui::GetStaticCreationLock();
    std::atexit(ReleaseDesktopAtExit);
  }
} g_shellDesktopExitRegistration;

}  // namespace

OVShellDesktop::OVShellDesktop() {
  if (FAILED(::SHGetDesktopFolder(&folder_))) folder_ = nullptr;
  if (FAILED(::SHGetMalloc(&malloc_))) malloc_ = nullptr;
}

OVShellDesktop::~OVShellDesktop() {
  if (folder_ != nullptr) folder_->Release();
  if (malloc_ != nullptr) malloc_->Release();
}

OVShellDesktop* GetShellDesktop() {
  OVLock lock(ovui::GetStaticCreationLock());
  if (g_shellDesktop == nullptr) g_shellDesktop = new OVShellDesktop();
  return g_shellDesktop;
}
