/*
 * Counts an installation in the settings nodes "Properties" and "Installer" in two steps, Update
 * and then Finish. The constructor's flags choose what is written, and the steps share nothing
 * else.
 */
#include "installer/engine/CInstallCounters.h"

#include "core/OVDateTime.h"
#include "system/settings/OVSettings.h"

void CInstallCounters::Update() {
  OVSettings properties(L"Properties", 0);
  properties.SetInt(L"Install - First Install", update_ ? 0 : 1);
  if (!update_) {
    properties.SetString(L"Install - First Install Date", OVDateTime::Now().GetDateText(true, L""));
    properties.SetInt(L"Install - Number Runs Total", 0);
  } else {
    properties.SetInt(L"File Associations - Set", 1);
  }
}

void CInstallCounters::Finish() {
  {
    OVSettings properties(L"Properties", 0);
    properties.SetInt(L"Install - Number Runs After Last Install", 0);
  }
  {
    OVSettings installer(L"Installer", 1);
    // A missing count reads as 0, so the first Finish stores 1 and the next one 2.
    installer.SetInt(L"Install - Install Count", installer.GetInt(L"Install - Install Count", 0) + 1);
  }
  if (!upgrade_) ClearPendingInstall(OVString(), OVString());
}

void ClearPendingInstall(const OVString& name, const OVString& version) {
  OVSettings installer(L"Installer", 0);
  installer.SetString(L"Release Channel - Pending Install", name);
  installer.SetString(L"Release Channel - Pending Install Version", version);
  // The counters are deleted rather than set to 0; name and version stay as values, empty when
  // Finish calls.
  installer.DeleteValue(L"Release Channel - Pending Install Run Count");
  installer.DeleteValue(L"Release Channel - Pending Install Install Count");
}
