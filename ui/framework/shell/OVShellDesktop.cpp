// The shell desktop folder and allocator.

#include "ui/framework/shell/OVShellDesktop.h"

#include <cstdlib>

#include "ui/framework/windows/OVWindowManager.h"

namespace {

OVShellDesktop* g_desktop = nullptr;

void ReleaseDesktopAtExit() {
  OVShellDesktop* desktop = g_desktop;
  g_desktop = nullptr;
  delete desktop;
}

struct ExitHandlerRegistration {
  ExitHandlerRegistration() {
    ovui::GetStaticCreationLock();
    std::atexit(ReleaseDesktopAtExit);
  }
} g_exitHandlerRegistration;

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
  if (g_desktop == nullptr) g_desktop = new OVShellDesktop();
  return g_desktop;
}
