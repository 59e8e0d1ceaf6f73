// Test Winamp input module: exports winampGetInModule2 only. Init, Config and Quit write
// to the module journal what the host handed them, Config also the skin service's mode
// at that moment (asked of the tools module already loaded in the process). Scripted
// through OV_TEST_WINAMP_PLUGIN:
//   module=null      winampGetInModule2 answers null
//   functions=none   the structure holds no Init, Config and Quit
//   config=throw     Config throws

#include <windows.h>

#include <stdexcept>
#include <string>

#include "core/OVBoundary.h"
#include "interfaces/OVInputPlugin.h"
#include "interfaces/OVToolsServices.h"
#include "media/plugins/testdata/OVTestPluginScript.h"
#include "modules/OVModuleJournal.h"

namespace {

HINSTANCE g_instance = nullptr;
OVWinampInputModule g_module = {};

std::wstring Script(const std::wstring& key) {
  return ovplugintest::ScriptValue(ovplugintest::kWinampPluginScript, key);
}

void Journal(const std::wstring& entry) { ovjournal::Append(L"winamp:" + entry); }

std::wstring SkinMode() {
  HMODULE tools = GetModuleHandleW(L"OVTools.dll");
  auto getTools = tools != nullptr
                      ? reinterpret_cast<OVToolsServices* (*)(int)>(
                            reinterpret_cast<void (*)()>(GetProcAddress(tools, "GetOVToolsDLL")))
                      : nullptr;
  OVToolsServices* services = getTools != nullptr ? getTools(kOVToolsInterfaceVersion) : nullptr;
  OVSkinService* skin = services != nullptr ? services->GetSkinService(false) : nullptr;
  return skin != nullptr ? std::to_wstring(skin->GetMode()) : L"none";
}

void Init() {
  Journal(std::wstring(L"Init") + (g_module.dllInstance == g_instance ? L" own instance" : L" other instance"));
}

void Config(HWND parent) {
  Journal(std::wstring(L"Config") + (parent != nullptr && parent == g_module.mainWindow ? L" parent" : L" no parent") +
          L" skin " + SkinMode());
  if (Script(L"config") == L"throw") throw std::runtime_error("test module configuration failed");
}

void Quit() { Journal(L"Quit"); }

}  // namespace

extern "C" OVWinampInputModule* winampGetInModule2() {
  return ovcore::RunAtBoundary("winampGetInModule2", []() -> OVWinampInputModule* {
    Journal(L"winampGetInModule2");
    if (Script(L"module") == L"null") return nullptr;
    g_module = OVWinampInputModule{};
    g_module.version = 0x100;
    if (Script(L"functions") != L"none") {
      g_module.Init = &Init;
      g_module.Config = &Config;
      g_module.Quit = &Quit;
    }
    return &g_module;
  });
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  return ovcore::RunAtBoundary("OVTestWinampPlugin.dll DllMain", [&]() -> BOOL {
    if (reason == DLL_PROCESS_ATTACH) {
      ovcore::InstallOutOfMemoryHandler("OVTestWinampPlugin.dll");
      g_instance = instance;
    }
    return TRUE;
  });
}
