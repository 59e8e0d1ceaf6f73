#pragma once
// The product's names and settings as the installer reads them from the tools module's
// settings service (loaded first when needed). Without the tools module every text is
// empty and every value its default, so the installer still runs, naming nothing.
//
// Threading: any thread.

#include <windows.h>

#include "core/OVString.h"
#include "interfaces/OVToolsServices.h"

namespace ovsetup {

// One text of the settings service; empty without the tools module.
OVString GetSettingsText(bool (OVSettingsService::*getter)(BSTR* out));

OVString GetProductName();
OVString GetInstallationName();
OVString GetProductTitle();
OVString GetProgramName();
OVString GetProgramFileName();
OVString GetLauncherName();
OVString GetDisplayVersion();
OVString GetProductWebAddress();
OVString GetLauncherPath();
OVString GetStartMenuFolderName();
OVString GetStartMenuVersion();

// The value at a settings-service path ("/*/Section/Key"), or defaultValue.
OVString GetServiceValue(const wchar_t* path, const wchar_t* defaultValue);
int GetServiceInt(const wchar_t* path, int defaultValue);

// The running product's main window (through the settings service), or null.
HWND FindProductWindow();
// Asks the running product to close and waits up to 5 s for its window to go.
void CloseRunningProduct();

// The publisher the product's uninstall entries carry.
constexpr const wchar_t* kPublisher = L"Orvane, Inc.";

}  // namespace ovsetup
