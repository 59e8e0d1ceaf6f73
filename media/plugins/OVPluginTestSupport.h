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
inline std::wstring BuiltPlugin(const std::wstring& name) { return ovmodtest::BinFolder() + name; }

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
  folder = ovmodtest::MakeScratchFolder();
  ovmodtest::CopyModule(L"OVTools.dll", folder, L"OVTools.dll");
  ovmodtest::CopyModule(L"OVReader.dll", folder, L"OVReader.dll");
  // The product data with this process's settings key.
  std::string data;
  {
    OVFileHandle file(CreateFileW((ovmodtest::BinFolder() + L"ProductData.ini").c_str(), GENERIC_READ,
                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    char buffer[4096];
    DWORD read = 0;
    while (file && ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) data.append(buffer, read);
  }
  const std::string key = "RegistryKey=";
  const size_t at = data.find("\n" + key);
  EXPECT_NE(at, std::string::npos) << "ProductData.ini names no settings key";
  if (at != std::string::npos) {
    const size_t end = data.find('\n', at + 1);
    data.replace(at + 1, end - at - 1, key + ovmodtest::Narrow(ProductKey()));
  }
  ovmodtest::WriteTextFile(folder + L"ProductData.ini", data);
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
