// Registration lookup and the answers of a plug-in's objects.

#include "media/plugins/OVInputPluginHost.h"

#include <windows.h>

#include "core/OVStringSink.h"
#include "system/files/OVFileNames.h"
#include "system/settings/OVSettings.h"

namespace {

// Extensions that share another one's plug-in.
struct ExtensionAlias {
  const wchar_t* extension;
  const wchar_t* registeredAs;
};
constexpr ExtensionAlias kExtensionAliases[] = {
    {L"wmv", L"wma"},
    {L"asf", L"wma"},
    {L"fla", L"flac"},
};

// Only a lookup: opening the node with creation would leave an empty registration
// behind for every extension asked about.
constexpr int kOpenForReading = 0;

}  // namespace

OVString FindInputPluginPath(const OVString& extension) {
  OVString key(extension);
  key.RemoveChar(L'.');
  key.MakeLower();
  for (const ExtensionAlias& alias : kExtensionAliases) {
    if (key == alias.extension) key = alias.registeredAs;
  }

  OVSettings node(OVString(L"Plugins\\Input\\") + key, kOpenForReading);
  OVString path;
  node.GetString(path, L"Path");
  if (node.GetInt(L"IVersion", 1) != kOVInputPluginInterfaceVersion) return OVString();
  // A library is a local file: the test never goes to the network for a URL.
  if (!IsExistingFile(path)) return OVString();
  return path;
}

OVString GetFileInfoValue(OVFileInfo* info, const OVString& name, const OVString& defaultValue) {
  OVString result;
  OVStringSink sink(&result);
  if (!info->Get(name, &sink)) return defaultValue;
  return result;
}

void GetInputSourceInfoInto(OVInputSource* source, int code, OVString& out,
                            const OVString& defaultValue) {
  // A copy first: out and defaultValue may be the same string.
  const OVString fallback(defaultValue);
  if (source == nullptr) {
    out = fallback;
    return;
  }
  out.Empty();
  OVStringSink sink(&out);
  if (source->GetInfo(code, &sink) != 0) out = fallback;
}

OVString GetInputSourceInfoText(OVInputSource* source, int code, const OVString& defaultValue) {
  OVString result;
  GetInputSourceInfoInto(source, code, result, defaultValue);
  return result;
}

int64_t GetInputSourceInfoNumber(OVInputSource* source, int code, int64_t defaultValue) {
  return GetInputSourceInfoText(source, code, OVString(defaultValue)).ToInt64();
}
