/*
 * No service pointer outlives a call: each function asks for the settings service anew. The text
 * getters differ only in the member function they pass to GetSettingsText, which handles a missing
 * service and owns the BSTR for them. CloseRunningProduct looks the window up through
 * FindProductWindow, first to post to it and then to see it go.
 */
#include "installer/options/CSetupProduct.h"

#include "core/OVBStr.h"
#include "system/modules/OVBridges.h"

namespace ovsetup {

OVString GetSettingsText(bool (OVSettingsService::*getter)(BSTR* out)) {
  OVSettingsService* settings = GetSettingsService(true);
  if (settings == nullptr) return OVString();
  OVBStr text;
  (settings->*getter)(text.Receive());
  return OVString(text);
}

OVString GetProductName() { return GetSettingsText(&OVSettingsService::GetProductName); }
OVString GetInstallationName() { return GetSettingsText(&OVSettingsService::GetInstallationName); }
OVString GetProductTitle() { return GetSettingsText(&OVSettingsService::GetProductTitle); }
OVString GetProgramName() { return GetSettingsText(&OVSettingsService::GetProgramName); }
OVString GetProgramFileName() { return GetSettingsText(&OVSettingsService::GetProgramFileName); }
OVString GetLauncherName() { return GetSettingsText(&OVSettingsService::GetLauncherName); }
OVString GetDisplayVersion() { return GetSettingsText(&OVSettingsService::GetDisplayVersion); }
OVString GetProductWebAddress() { return GetSettingsText(&OVSettingsService::GetProductWebAddress); }
OVString GetLauncherPath() { return GetSettingsText(&OVSettingsService::GetLauncherPath); }
OVString GetStartMenuFolderName() { return GetSettingsText(&OVSettingsService::GetStartMenuFolderName); }
OVString GetStartMenuVersion() { return GetSettingsText(&OVSettingsService::GetStartMenuVersion); }

// defaultValue serves twice: it is returned here when there is no service, and otherwise handed to
// the service.
OVString GetServiceValue(const wchar_t* path, const wchar_t* defaultValue) {
  OVSettingsService* settings = GetSettingsService(true);
  if (settings == nullptr) return OVString(defaultValue);
  OVBStr text;
  settings->GetValue(text.Receive(), path, defaultValue, 0, 0);
  return OVString(text);
}

int GetServiceInt(const wchar_t* path, int defaultValue) {
  OVSettingsService* settings = GetSettingsService(true);
  return settings != nullptr ? settings->GetIntValue(path, defaultValue) : defaultValue;
}

HWND FindProductWindow() {
  OVSettingsService* settings = GetSettingsService(true);
  return settings != nullptr ? settings->FindProductWindow() : nullptr;
}

// Returns nothing, even when the wait runs out with the window still there, so a caller that must
// know asks FindProductWindow again.
void CloseRunningProduct() {
  constexpr DWORD kCloseWaitMs = 5000;
  constexpr DWORD kClosePollMs = 100;
  HWND window = FindProductWindow();
  if (window == nullptr) return;
  // Posting returns without waiting for the product to handle the message, hence the polling
  // below.
  PostMessageW(window, WM_CLOSE, 0, 0);
  // The unsigned difference survives a wrap of the tick count: from 0xFFFFFF00 to 0x00000100 it
  // gives 512 ms.
  const DWORD start = GetTickCount();
  while (FindProductWindow() != nullptr && GetTickCount() - start < kCloseWaitMs) Sleep(kClosePollMs);
}

}  // namespace ovsetup
