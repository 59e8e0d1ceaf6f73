/*
 * Fetches one product text from the settings service, giving an empty string when there is no
 * service.
 */
#include "downloader/settings/DownloaderProductValues.h"

#include "core/OVBStr.h"
#include "system/modules/OVBridges.h"

OVString GetDownloaderProductValue(const wchar_t* path) {
  OVSettingsService* settings = GetSettingsService(true);
  if (settings == nullptr) return OVString();
  OVBStr text;
  settings->GetValue(text.Receive(), path, L"", 0, 0);
  return OVString(text);
}
