#pragma once
// Test helpers of the plug-in host tests. Every test program run gets its own copy of the
// tools and reader modules in a scratch folder, with product data whose settings key
// names this process ("Software\Orvane\Quavera media test <pid>"), so that plug-in
// registrations and the settings the hosts read never meet another run's in the shared
// prefix. Each test starts with an empty settings key, an empty module journal and no
// scripts for the test plug-ins, and ends with the modules unloaded and the key deleted.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/OVHandle.h"
#include "media/plugins/testdata/OVTestPluginScript.h"
#include "modules/OVModuleJournal.h"
#include "system/modules/OVModuleLoader.h"
#include "system/modules/OVModuleTestSupport.h"

namespace ovmediatest {

inline std::wstring ProcessTag() { return std::to_wstring(GetCurrentProcessId()); }

// The settings key of this process's product data, below HKEY_CURRENT_USER.
inline std::wstring ProductKey() { return L"Software\\Orvane\\Quavera media test " + ProcessTag(); }

// A built test plug-in (file name in <build>/bin) by full path.
inline std::wstring BuiltPlugin(const std::wstring& name) { return ovtest::ModuleFolder() + name; }

// The scratch module folder of this process, made on first use and removed when the
// program ends.
class ModulesFolderEnvironment : public ::testing::Environment {
 public:
  static std::wstring& Folder() {
    static std::wstring folder;
    return folder;
  }
  void TearDown() override {
    GetModuleLoader().UnloadAll(false);
    const std::wstring folder = Folder();
    if (folder.empty()) return;
    for (const wchar_t* name : {L"OVTools.dll", L"OVReader.dll", L"ProductData.ini"}) {
      DeleteFileW((folder + name).c_str());
    }
    RemoveDirectoryW(folder.c_str());
  }
};
inline ::testing::Environment* const kModulesFolderEnvironment =
    ::testing::AddGlobalTestEnvironment(new ModulesFolderEnvironment());

inline std::wstring ModulesFolder() {
  std::wstring& folder = ModulesFolderEnvironment::Folder();
  if (!folder.empty()) return folder;
  folder = ovmodtest::MakeModulesFolder(ProductKey());
  return folder;
}

inline void SetScript(const wchar_t* variable, const std::wstring& script) {
  SetEnvironmentVariableW(variable, script.c_str());
}

inline void ClearScripts() {
  for (const wchar_t* variable : {ovplugintest::kInputPluginScript, ovplugintest::kWinampPluginScript,
                                  ovplugintest::kEncoderScript}) {
    SetEnvironmentVariableW(variable, nullptr);
  }
}

// Each test starts with the process's modules, an empty settings key and journal.
class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetModuleLoader().UnloadAll(false);
    SetInstallationModuleFolder(OVString(ModulesFolder().c_str()));
    RegDeleteTreeW(HKEY_CURRENT_USER, ProductKey().c_str());
    ClearScripts();
    ovjournal::Start();
  }
  void TearDown() override {
    GetModuleLoader().UnloadAll(false);
    ovjournal::Stop();
    ClearScripts();
    RegDeleteTreeW(HKEY_CURRENT_USER, ProductKey().c_str());
  }
};

}  // namespace ovmediatest
