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
// OVSkinModeGuard: the skin service held in a mode while a foreign dialog is shown.
#include "system/modules/OVSkinModeGuard.h"

namespace ovui {

// The skin service ready for painting. The first call while no loaded tools module
// offers one loads the module, then calls the service's Load and SetMode(0); later
// calls answer the service at once. Null when the tools module is missing (callers
// then paint their plain fallbacks).
OVSkinService* EnsureSkinService();

// The element (section, name) of the loaded skin, never loading the tools module;
// null when there is no service or element, or the element is not valid.
OVSkinElement* GetSkinElement(const wchar_t* section, const wchar_t* name, bool create);

// The skin service now in use, never loading the tools module: a service put in place
// with SetSkinServiceOverride, else the loaded module's; null when there is none.
OVSkinService* GetLoadedSkinService();
// An integer value of the loaded skin (section, name), or defaultValue without a
// service or value; kind and flags go to the service unchanged.
int GetSkinValue(const wchar_t* section, const wchar_t* name, int defaultValue, int kind, int flags);

// Puts service in place of the tools module's for EnsureSkinService, GetSkinElement,
// GetLoadedSkinService and GetSkinValue (tests script skins with it); null puts the
// module's back. Answers the previous override.
OVSkinService* SetSkinServiceOverride(OVSkinService* service);

}  // namespace ovui
