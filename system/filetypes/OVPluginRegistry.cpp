// Plug-in registrations in the settings store, with the earlier product's key behind.

#include "system/filetypes/OVPluginRegistry.h"

#include <windows.h>

#include <memory>

namespace {

// Registration nodes are opened for reading only (flags 0): opening with creation
// would leave an empty node behind for every name asked about, and the list of
// registered plug-ins would then show it.
constexpr int kOpenForReading = 0;

bool IsAccepted(OVSettings& node, int lowestVersion, int highestVersion) {
  const int version = node.GetInt(L"IVersion", -1);
  return version >= lowestVersion && version <= highestVersion;
}

}  // namespace

bool ListRegisteredPlugins(const OVString& kind, OVStringArray& names, bool includeEarlier) {
  names.RemoveAll();
  OVSettings(OVString(L"Plugins\\") + kind, kOpenForReading).GetSubNodeNames(names, true);
  if (!includeEarlier) return true;

  OVStringArray earlier;
  OVSettings(HKEY_LOCAL_MACHINE, OVString(kOVEarlierPluginsKey) + L"\\" + kind)
      .GetSubNodeNames(earlier, true);
  for (int i = 0; i < earlier.GetCount(); ++i) {
    if (names.Find(earlier[i], false, true) < 0) names.Add(earlier[i]);
  }
  return true;
}

OVSettings* OpenPluginSettings(const OVString& kind, const OVString& name, int lowestVersion,
                               int highestVersion) {
  auto node = std::make_unique<OVSettings>(OVString(L"Plugins\\") + kind + L"\\" + name,
                                           kOpenForReading);
  if (IsAccepted(*node, lowestVersion, highestVersion)) return node.release();

  node = std::make_unique<OVSettings>(
      HKEY_LOCAL_MACHINE, OVString(kOVEarlierPluginsKey) + L"\\" + kind + L"\\" + name);
  if (IsAccepted(*node, lowestVersion, highestVersion)) return node.release();
  return nullptr;
}
