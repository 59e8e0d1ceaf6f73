#pragma once
// The settings an installation leaves for our own audio plug-ins, whose libraries lie in
// one folder: the WAV and AIFF input plug-in (wavplug.dll) for the types "wav" and "aiff",
// and the two encoders of OVWaveEncoder.dll the conversions use. Written into the
// settings store of the product data in force; the conversion tests and the whole
// program's run share it.

#include <string>

#include "interfaces/OVInputPlugin.h"
#include "system/settings/OVSettings.h"

namespace ovdltest {

// folder ends with a backslash. False when a value could not be written.
inline bool RegisterOurAudioPlugins(const std::wstring& folder) {
  constexpr int kEncoderInterfaceVersion = 5;
  bool ok = true;
  for (const wchar_t* type : {L"wav", L"aiff"}) {
    OVSettings node((std::wstring(L"Plugins\\Input\\") + type).c_str(), 1);
    ok = node.SetString(L"Path", (folder + L"wavplug.dll").c_str()) &&
         node.SetInt(L"IVersion", kOVInputPluginInterfaceVersion) && ok;
  }
  const struct {
    const wchar_t* name;
    int index;
  } encoders[] = {{L"Uncompressed Wave", 0}, {L"AIFF Encoder", 1}};
  for (const auto& encoder : encoders) {
    OVSettings node((std::wstring(L"Plugins\\Encoders\\") + encoder.name).c_str(), 1);
    ok = node.SetString(L"Path", (folder + L"OVWaveEncoder.dll").c_str()) && node.SetInt(L"Index", encoder.index) &&
         node.SetInt(L"IVersion", kEncoderInterfaceVersion) && ok;
  }
  return ok;
}

}  // namespace ovdltest
