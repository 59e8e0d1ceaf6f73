// Product texts and art files of the shell integration.

#include "shell/associations/OVShellProduct.h"

#include <windows.h>

#include <initializer_list>

#include "core/OVBStr.h"
#include "system/modules/OVBridges.h"
#include "system/process/OVProcessInfo.h"

namespace ovshell {

OVString GetSettingsText(bool (OVSettingsService::*getter)(BSTR* out)) {
  OVSettingsService* settings = GetSettingsService(true);
  if (settings == nullptr) return OVString();
  OVBStr text;
  (settings->*getter)(text.Receive());
  return OVString(text);
}

OVString FindArtFile(const OVString& name) {
  OVProcessInfo* info = GetProcessInfo(true);
  const OVString data = info != nullptr ? info->GetDataFolder() : OVString();
  if (data.IsEmpty() || name.IsEmpty()) return OVString();
  for (const wchar_t* folder : {L"Data\\Custom Art\\", L"Data\\Default Art\\"}) {
    const OVString path = data + folder + name;
    const DWORD attributes = GetFileAttributesW(path.GetText());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return path;
  }
  return OVString();
}

}  // namespace ovshell
