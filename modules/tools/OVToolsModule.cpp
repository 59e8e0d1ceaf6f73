// The tools module's entry point and its interface: hands out the services and
// starts and stops them with the module.

#include "modules/tools/OVToolsModule.h"

#include <oleauto.h>

#include <mutex>

#include "core/OVBoundary.h"
#include "modules/OVModuleJournal.h"
#include "modules/tools/OVToolsDecompressor.h"
#include "modules/tools/OVToolsDrives.h"
#include "modules/tools/OVToolsImages.h"
#include "modules/tools/OVToolsPluginHost.h"
#include "modules/tools/OVToolsSettingsNodes.h"
#include "modules/tools/OVToolsSkin.h"

namespace {

HINSTANCE g_module = nullptr;

// The answer of an operation the product does not call: the call journaled (with a
// getter's flag), nothing made.
void* RecordUnused(const wchar_t* slot) {
  ovjournal::Append(std::wstring(L"tools:") + slot);
  return nullptr;
}

class ToolsServices final : public OVToolsServices {
 public:
  ToolsServices()
      : translator_(data_), settings_(data_, skin_), log_(settings_), skin_(data_, log_) {}

  // Every module loader of the process initialises the module once and uninitialises it
  // once: the program's and a plug-in's own (a plug-in links the system library, so it
  // has a loader of its own). Only the first initialisation starts the services and only
  // the last uninitialisation stops them, so that a plug-in that is freed does not stop
  // the dispatcher, the log and the rest under the program.
  bool Initialize(bool, HINSTANCE) override {
    ovjournal::Append(L"tools:Initialize");
    {
      std::lock_guard<std::mutex> lock(initLock_);
      if (initCount_++ > 0) return true;
    }
    data_.Load(ModuleFolder() + L"ProductData.ini");
    locale_.Load();
    dialogs_.ReadAutomationFromEnvironment();
    translator_.ReadAutomationFromEnvironment();
    dispatcher_.Start();
    return true;
  }
  bool Uninitialize(bool, HINSTANCE) override {
    ovjournal::Append(L"tools:Uninitialize");
    {
      std::lock_guard<std::mutex> lock(initLock_);
      if (initCount_ == 0 || --initCount_ > 0) return true;
    }
    dispatcher_.Stop();
    DialogService::UnregisterWindowClasses();
    pluginHost_.Release();
    skin_.Release();
    log_.CloseFile();
    return true;
  }
  void* Unused3() override { return RecordUnused(L"Unused3"); }
  void ApplicationExiting(HINSTANCE) override { ovjournal::Append(L"tools:ApplicationExiting"); }
  bool SetStartupMode(int mode) override {
    startupMode_ = mode;
    return true;
  }
  OVTextService* GetTextService(bool) override { return &text_; }
  OVTranslator* GetTranslator(bool) override { return &translator_; }
  OVSkinService* GetSkinService(bool) override { return &skin_; }
  OVSettingsService* GetSettingsService(bool) override { return &settings_; }
  OVLogService* GetLogService(bool) override { return &log_; }
  OVDialogService* GetDialogService(bool) override { return &dialogs_; }
  OVImageListService* GetImageListService(bool) override { return &images_; }
  OVPluginHost* GetPluginHost(bool) override { return &pluginHost_; }
  void* Unused14(bool flag) override { return RecordUnused(flag ? L"Unused14 1" : L"Unused14 0"); }
  OVThreadEventDispatcher* GetThreadEventDispatcher(bool) override { return &dispatcher_; }
  OVLocaleService* GetLocaleService(bool) override { return &locale_; }
  void* Unused17(bool flag) override { return RecordUnused(flag ? L"Unused17 1" : L"Unused17 0"); }
  OVDriveService* GetDriveService(bool) override { return &drives_; }
  void* Unused19() override { return RecordUnused(L"Unused19"); }
  OVSettingsNode* OpenSettingsNode(const wchar_t* name, int flags) override {
    return ovcore::RunAtBoundary("OpenSettingsNode",
                                 [&] { return NewProductSettingsNode(data_, name, flags); });
  }
  OVSettingsNode* OpenRegistrySettingsNode(HKEY root, const wchar_t* path) override {
    return ovcore::RunAtBoundary("OpenRegistrySettingsNode",
                           [&] { return NewRegistrySettingsNode(data_, root, path); });
  }
  void* Unused22() override { return RecordUnused(L"Unused22"); }
  void* Unused23() override { return RecordUnused(L"Unused23"); }
  OVDecompressor* CreateDecompressor() override {
    return ovcore::RunAtBoundary("CreateDecompressor",
                                 []() -> OVDecompressor* { return new Decompressor(); });
  }
  void* Unused25() override { return RecordUnused(L"Unused25"); }
  void* Unused26() override { return RecordUnused(L"Unused26"); }
  OVEditHelper* CreateEditHelper() override { return nullptr; }
  void OnInstallPathChanged() override { ovjournal::Append(L"tools:OnInstallPathChanged"); }
  // No settings are exported to a folder; saying so keeps the installer from deleting
  // the settings it would have replaced with a library's.
  bool ExportSettingsToFolder(int, const wchar_t*) override { return false; }
  bool ExportSettingsToFile(int kind, const wchar_t* file, const wchar_t* nodePath,
                            const wchar_t* const* names, int count) override {
    return ovcore::RunAtBoundary("ExportSettingsToFile",
                           [&] { return WriteSettingsExport(data_, kind, file, nodePath, names, count); });
  }
  void* Unused31() override { return RecordUnused(L"Unused31"); }
  void* Unused32() override { return RecordUnused(L"Unused32"); }
  void* Unused33() override { return RecordUnused(L"Unused33"); }

 private:
  std::mutex initLock_;
  int initCount_ = 0;  // initialisations not yet undone (initLock_)
  ProductData data_;
  TextService text_;
  Translator translator_;
  SettingsService settings_;
  LogService log_;
  DialogService dialogs_;
  ThreadEventDispatcher dispatcher_;
  LocaleService locale_;
  DriveService drives_;
  ovtools::SkinService skin_;
  ovtools::ImageListService images_;
  ovtools::PluginHost pluginHost_;
  int startupMode_ = 0;
};

ToolsServices g_services;

}  // namespace

HINSTANCE ModuleInstance() { return g_module; }

std::wstring ModuleFolder() {
  wchar_t path[1024];
  DWORD length = GetModuleFileNameW(g_module, path, 1024);
  if (length == 0 || length >= 1024) return std::wstring();
  std::wstring folder(path, length);
  size_t slash = folder.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
}

bool RegisterModuleWindowClass(const WNDCLASSEXW& windowClass) {
  if (RegisterClassExW(&windowClass) != 0) return true;
  if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  if (GetClassInfoExW(windowClass.hInstance, windowClass.lpszClassName, &existing) &&
      existing.lpfnWndProc == windowClass.lpfnWndProc) {
    return true;
  }
  // The earlier load's procedure is gone with its code; its windows went with its threads.
  UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
  return RegisterClassExW(&windowClass) != 0;
}

bool StoreText(BSTR* out, const std::wstring& text) {
  if (out == nullptr) return false;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return true;
}

extern "C" OVToolsServices* GetOVToolsDLL(int interfaceVersion) {
  return ovcore::RunAtBoundary("GetOVToolsDLL", [&]() -> OVToolsServices* {
    return interfaceVersion == kOVToolsInterfaceVersion ? &g_services : nullptr;
  });
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  return ovcore::RunAtBoundary("OVTools.dll DllMain", [&]() -> BOOL {
    if (reason == DLL_PROCESS_ATTACH) {
      ovcore::InstallOutOfMemoryHandler("OVTools.dll");
      g_module = instance;
      ovjournal::Append(L"tools:loaded");
    }
    if (reason == DLL_PROCESS_DETACH) ovjournal::Append(L"tools:unloaded");
    return TRUE;
  });
}
