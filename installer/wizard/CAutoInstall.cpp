// The search for earlier installations and the auto-install countdown.

#include "installer/wizard/CAutoInstall.h"

#include <atomic>

#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupProduct.h"
#include "installer/options/CSetupRegistry.h"
#include "system/modules/OVBridges.h"
#include "system/registry/OVRegKey.h"
#include "system/settings/OVSettings.h"

namespace ovsetup {

namespace {

std::atomic<int> g_autoInstallSeconds{kAutoInstallSeconds};

}  // namespace

void FindEarlierInstallations(CSetupOptions& options) {
  OVString name;
  OVStringArray others;
  if (!options.portable) {
    bool found = false;
    options.FindUninstallKey(name, others, found);
    if (found) options.earlierInstallationFound = true;
  }
  options.uninstallKeyName = name;
  // Emptied first, so a second search replaces the folders of the earlier one instead of adding to
  // them.
  options.otherUninstallKeys.RemoveAll(true);
  for (int i = 0; i < others.GetCount(); ++i) {
    OVString location;
    OVRegKey entry;
    // An entry that cannot be opened still adds its empty location, which keeps the folders at the
    // same indexes as the key names in others.
    if (entry.Open(MachineRoot(), OVString(kUninstallKey) + L"\\" + others.Get(i), KEY_READ) == ERROR_SUCCESS) {
      location = entry.GetString(L"InstallLocation", L"");
    }
    location.FixTrailingBackslash();
    options.otherUninstallKeys.Add(location);
  }
}

CWelcomeStart StartWelcome(CSetupOptions& options) {
  FindEarlierInstallations(options);
  OVSettings installer(L"Installer", 1);
  // Leaves before the stored wish is read or cleared, so a silent or upgrade run keeps it for a
  // later run even where auto install is not allowed.
  if (options.silent || options.upgrade) return CWelcomeStart::kMoveOn;
  if (!options.autoInstallAllowed) {
    installer.SetInt(L"Run Auto Install", 0);
    return CWelcomeStart::kWait;
  }
  return installer.GetInt(L"Run Auto Install", 0) != 0 ? CWelcomeStart::kCountDown : CWelcomeStart::kWait;
}

// fetch_sub returns the value before the subtraction: 30, then 29, and so on. Nothing stops it at
// 0, so further calls give negative numbers and the caller must end the countdown.
int TakeAutoInstallSecond() { return g_autoInstallSeconds.fetch_sub(1); }

OVString FormatAutoInstallTitle(int seconds) {
  return OVString(GetLocalizedString(L"%s - Setupwright (Auto Install in %d seconds)"), GetProductTitle(),
                  OVFormatArg(seconds));
}

void BeginAutoInstall(CSetupOptions& options) {
  options.express = true;
  options.autoInstalled = true;
}

}  // namespace ovsetup
