// Product texts and art files of the shell integration.

#include "shell/associations/OVShellProduct.h"

#include "core/OVBStr.h"
#include "system/info/OVDataFiles.h"
#include "system/modules/OVBridges.h"

namespace ovshell {

OVString GetSettingsText(bool (OVSettingsService::*getter)(BSTR* out)) {
  OVSettingsService* settings = GetSettingsService(true);
  if (settings == nullptr) return OVString();
  OVBStr text;
  (settings->*getter)(text.Receive());
  return OVString(text);
}

OVString FindArtFile(const OVString& name) {
  // The data-file kind of art: "Data\Custom Art\" first, then "Data\Default Art\".
  constexpr int kArtFiles = 3;
  return FindDataFile(name, kArtFiles);
}

}  // namespace ovshell
