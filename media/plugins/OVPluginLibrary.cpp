// Binding an input plug-in's exports, and its configuration.

#include "media/plugins/OVPluginLibrary.h"

#include <optional>
#include <utility>

#include "system/dialogs/OVMessageBox.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "system/modules/OVSkinModeGuard.h"

namespace {

template <typename Function>
Function LookUp(const OVLibrary& library, const wchar_t* name) {
  return ovsystem::ExportAs<Function>(library.GetProcAddressW(name));
}

void ShowConfigurationNotice(const wchar_t* text, const OVString& pluginName) {
  OVString message;
  message.Format(GetLocalizedString(text), pluginName);
  ShowMessageBox(message, GetLocalizedString(L"Information"));
}

}  // namespace

bool OVPluginLibrary::LoadPath(const OVString& path) {
  Free();
  if (!IsFullPath(path)) return false;
  return Load(path, 0);
}

OVFileInfo* OVPluginLibrary::CreateFileInfo() const {
  auto getFileInfo = LookUp<OVGetFileInfoExport>(*this, L"GetFileInfo");
  if (getFileInfo == nullptr) return nullptr;
  OVFileInfo* info = nullptr;
  getFileInfo(GetPluginHost(true), &info);
  return info;
}

OVInputSource* OVPluginLibrary::CreateInputSource() const {
  auto getInputSource = LookUp<OVGetInputSourceExport>(*this, L"GetInputSource");
  return getInputSource != nullptr ? getInputSource(GetPluginHost(true)) : nullptr;
}

OVWinampInputModule* OVPluginLibrary::GetWinampModule() const {
  auto getModule = LookUp<OVWinampGetInModuleExport>(*this, L"winampGetInModule2");
  return getModule != nullptr ? getModule() : nullptr;
}

int OVPluginLibrary::GetInputPluginKind() const {
  if (GetProcAddressW(L"GetInputSource") != nullptr) return kOVNativeInputPlugin;
  if (GetProcAddressW(L"winampGetInModule2") != nullptr) return kOVWinampInputPlugin;
  return kOVNoInputPlugin;
}

void OVPluginLibrary::ConfigureInputPlugin(HWND parent, const OVString& pluginName) {
  // Outside the handler, so that the mode is put back before the message is shown.
  std::optional<OVSkinModeGuard> skinMode;
  // Outside it too: a source whose Control raised is still the caller's to destroy.
  OVInputSource* source = nullptr;
  try {
    if (GetProcAddressW(L"GetInputSource") == nullptr) {
      OVWinampInputModule* module = GetWinampModule();
      if (module == nullptr) return;
      module->mainWindow = parent;
      module->dllInstance = GetHandle();
      // A module that leaves a function out is not called there.
      if (module->Init != nullptr) module->Init();
      skinMode.emplace(0);
      if (module->Config != nullptr) module->Config(parent);
      if (module->Quit != nullptr) module->Quit();
      return;
    }
    source = CreateInputSource();
    if (source == nullptr) return;
    if (source->Control(kOVInputControlConfigure, parent, 0) != 0) {
      ShowConfigurationNotice(L"'%s' plug-in doesn't have any configuration.", pluginName);
    }
    std::exchange(source, nullptr)->Destroy(1);
  } catch (...) {
    skinMode.reset();
    if (source != nullptr) {
      try {
        source->Destroy(1);
      } catch (...) {
        // Nothing more can be done with an object that raises from its destruction.
      }
    }
    ShowConfigurationNotice(L"'%s' plug-in performed illegal operation.", pluginName);
  }
}
