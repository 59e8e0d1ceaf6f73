#pragma once
// The framework's side of the skin service: the service is loaded on first use, an
// element that is not valid counts as absent, and foreign dialogs run under a mode
// guard. Colours by index come from the settings service (GetSkinColor in
// system/modules/OVBridges.h).
//
// Threading: UI thread.

#include <windows.h>

#include <cstdint>

#include "interfaces/OVToolsServices.h"

namespace ovui {

// The skin service ready for painting. The first call while no loaded tools module
// offers one loads the module, then calls the service's Load and SetMode(0); later
// calls answer the service at once. Null when the tools module is missing (callers
// then paint their plain fallbacks).
OVSkinService* EnsureSkinService();

// The element (section, name) of the loaded skin, never loading the tools module;
// null when there is no service or element, or the element is not valid.
OVSkinElement* GetSkinElement(const wchar_t* section, const wchar_t* name, bool create);

}  // namespace ovui

// Holds the skin service in a mode while a foreign dialog is shown: remembers the
// current mode (1 when there is no service), sets the new one, and puts the
// remembered one back when it goes out of scope. Without a service it changes nothing.
class OVSkinModeGuard {
 public:
  explicit OVSkinModeGuard(int mode);
  ~OVSkinModeGuard();
  OVSkinModeGuard(const OVSkinModeGuard&) = delete;
  OVSkinModeGuard& operator=(const OVSkinModeGuard&) = delete;

  // The mode that was current when the guard was made.
  int GetSavedMode() const { return savedMode_; }

 private:
  int savedMode_;
};
