#pragma once
// The settings an installation leaves for our own audio plug-ins, whose libraries lie in
// one folder: the WAV and AIFF input plug-in (wavplug.dll) for the types "wav" and "aiff",
// and the two encoders of OVWaveEncoder.dll the conversions use. Written into the
// settings store of the product data in force; the conversion tests and the whole
// program's run share it, and the tests register their scripted encoder with its
// encoder step.

#include <string>

#include "interfaces/OVInputPlugin.h"
#include "system/settings/OVSettings.h"

namespace ovdltest {

// The encoder of index in the library registered under name, with its "Settings" and
// "Settings (File Conversion)" values where they are not null. False when a value could
// not be written.
inline bool RegisterEncoder(const wchar_t* name, const std::wstring& library, int index,
                            const wchar_t* settings = nullptr, const wchar_t* conversionSettings = nullptr) {
  constexpr int kEncoderInterfaceVersion = 5;
  OVSettings node((std::wstring(L"Plugins\\Encoders\\") + name).c_str(), 1);
  bool ok = node.SetString(L"Path", library.c_str()) && node.SetInt(L"Index", index) &&
            node.SetInt(L"IVersion", kEncoderInterfaceVersion);
  if (settings != nullptr) ok = node.SetString(L"Settings", settings) && ok;
  if (conversionSettings != nullptr) ok = node.SetString(L"Settings (File Conversion)", conversionSettings) && ok;
  return ok;
}

// folder ends with a backslash. False when a value could not be written.
inline bool RegisterOurAudioPlugins(const std::wstring& folder) {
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
    ok = RegisterEncoder(encoder.name, folder + L"OVWaveEncoder.dll", encoder.index) && ok;
  }
  return ok;
}

}  // namespace ovdltest
