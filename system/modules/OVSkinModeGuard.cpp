// The skin mode guard over the skin service bridge.

#include "system/modules/OVSkinModeGuard.h"

#include "system/modules/OVBridges.h"

OVSkinModeGuard::OVSkinModeGuard(int mode) : savedMode_(1) {
  OVSkinService* service = GetSkinService(false);
  if (service == nullptr) return;
  savedMode_ = service->GetMode();
  service->SetMode(mode);
}

OVSkinModeGuard::~OVSkinModeGuard() {
  OVSkinService* service = GetSkinService(false);
  if (service != nullptr) service->SetMode(savedMode_);
}
