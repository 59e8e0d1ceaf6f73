#pragma once
// Test helpers of the shell integration. The association code writes below
// HKEY_CLASSES_ROOT, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE of the Wine prefix that
// every concurrent test run shares; each test therefore redirects the three roots of
// its own process (RegOverridePredefKey) to keys below
//   HKEY_CURRENT_USER\Software\QuaveraTests\Shell-<pid>\Classes, \User and \Machine
// and removes that tree afterwards. The product itself is installed into a scratch
// folder of this process: the tools and reader modules with product data of its own
// (names, ProgID version, launcher, extension, MIME types, URL protocols) and the art
// files, and the table reads the sample description file of the file-type tests.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/OVHandle.h"
#include "system/filetypes/OVFileTypeTestSupport.h"
#include "system/modules/OVModuleLoader.h"
#include "system/process/OVProcessInfo.h"
#include "system/registry/OVRegKey.h"
#include "testing/OVTestSupport.h"

namespace ovshelltest {

// The launcher of the installation MakeInstallation writes ("LauncherPath").
constexpr wchar_t kLauncher[] = L"C:\\Program Files\\Quavera Test\\QLaunch.exe";
// The AutoPlay handlers' key, below a root.
constexpr wchar_t kAutoplay[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers\\";

inline std::wstring ScratchKey() {
  return L"Software\\QuaveraTests\\Shell-" + std::to_wstring(GetCurrentProcessId());
}

// The redirected roots, named as the tests read them back.
enum Root { kClasses, kUser, kMachine };

inline const wchar_t* RootName(Root root) {
  switch (root) {
    case kClasses:
      return L"Classes";
    case kUser:
      return L"User";
    default:
      return L"Machine";
  }
}

// While alive, this process's three roots lead into the scratch key.
class RedirectedRoots {
 public:
  RedirectedRoots() {
    RegDeleteTreeW(HKEY_CURRENT_USER, ScratchKey().c_str());
    const HKEY predefined[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
    for (int i = 0; i < 3; ++i) {
      OVRegKeyHandle& key = keys_[i];
      const std::wstring path = ScratchKey() + L"\\" + RootName(static_cast<Root>(i));
      EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Receive(),
                                nullptr),
                ERROR_SUCCESS);
    }
    // HKEY_CURRENT_USER last: the other scratch keys are made below the real one.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(RegOverridePredefKey(predefined[i], keys_[i].Get()), ERROR_SUCCESS);
    }
  }
  ~RedirectedRoots() {
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) RegOverridePredefKey(root, nullptr);
    for (OVRegKeyHandle& key : keys_) key.Reset();
    // The shared parent stays: deleted "when empty" here, it was marked deleted under
    // another test program creating its own key below it at that moment.
    RegDeleteTreeW(HKEY_CURRENT_USER, ScratchKey().c_str());
  }
  RedirectedRoots(const RedirectedRoots&) = delete;
  RedirectedRoots& operator=(const RedirectedRoots&) = delete;

  // The scratch key standing for root (the redirected predefined key reaches the same).
  HKEY Get(Root root) const { return keys_[root].Get(); }

 private:
  OVRegKeyHandle keys_[3];
};

// ---- Reading back what was written (through the scratch handles) ----

// The REG_SZ text of a value, or "(none)" when the key or the value is missing or has
// another type; valueName null: the unnamed value.
inline std::wstring ReadString(HKEY root, const std::wstring& path, const wchar_t* valueName) {
  OVRegKey key(root, path.c_str(), false, KEY_READ);
  if (!key.HasStringValue(valueName)) return L"(none)";
  const OVString text = key.GetString(valueName, L"");
  return std::wstring(text.GetText(), static_cast<size_t>(text.GetLength()));
}

inline bool KeyExists(HKEY root, const std::wstring& path) {
  OVRegKey key(root, path.c_str(), false, KEY_READ);
  return key.IsOpen();
}

// "name=text" of every value of the key in name order (DWORDs as "#number"); empty
// when the key is missing.
inline std::vector<std::wstring> ValuesOf(HKEY root, const std::wstring& path) {
  std::vector<std::wstring> values;
  OVRegKey key(root, path.c_str(), false, KEY_READ);
  if (!key.IsOpen()) return values;
  wchar_t name[1024];
  for (int index = 0; key.EnumValueName(index, name, 1024) == ERROR_SUCCESS; ++index) {
    DWORD number = 0;
    if (key.GetDWORD(name, &number) == ERROR_SUCCESS) {
      values.push_back(std::wstring(name) + L"=#" + std::to_wstring(number));
    } else {
      const OVString text = key.GetString(name, L"?");
      values.push_back(std::wstring(name) + L"=" + std::wstring(text.GetText(), static_cast<size_t>(text.GetLength())));
    }
  }
  std::sort(values.begin(), values.end());
  return values;
}

inline void WriteString(HKEY root, const std::wstring& path, const wchar_t* valueName, const std::wstring& text) {
  OVRegKey key(root, path.c_str(), true, KEY_ALL_ACCESS);
  ASSERT_TRUE(key.IsOpen());
  ASSERT_EQ(key.SetString(valueName, text.c_str()), ERROR_SUCCESS);
}

// ---- The installed product ----

struct Installation {
  std::wstring folder;  // with its trailing backslash
};

// A scratch installation with this process's product data: a launcher when
// withLauncher, art files in "Data\Default Art\" ("fileimage.ico") and "Data\Custom
// Art\" ("Application.ico").
inline std::wstring MakeInstallation(bool withLauncher) {
  std::vector<std::pair<std::string, std::string>> values = {
      {"Name", "Quavera Test Player"},
      {"NameWithVersion", "Quavera Test Player 7.5"},
      {"ProgIDVersion", "7"},
      {"ProgramFileName", "QuaveraPlayer.exe"},
      {"FileExtension", "qza"},
      {"MimeTypes", "application/x-auralith-qza;application/x-quavera-test"},
      {"UrlProtocols", "quaveratest;qvtest://"},
      {"LauncherName", withLauncher ? "QLaunch.exe" : ""},
      {"LauncherPath", withLauncher ? "C:\\Program Files\\Quavera Test\\QLaunch.exe" : ""},
  };
  const std::wstring folder = ovfiletypetest::ProductModulesFolder(L"shell", values);
  for (const wchar_t* art : {L"Data\\", L"Data\\Default Art\\", L"Data\\Custom Art\\"}) {
    CreateDirectoryW((folder + art).c_str(), nullptr);
  }
  ovmodtest::WriteTextFile(folder + L"Data\\Default Art\\fileimage.ico", "icon");
  ovmodtest::WriteTextFile(folder + L"Data\\Custom Art\\Application.ico", "icon");
  return folder;
}

// Each test: the roots redirected, the product installed (with or without a launcher),
// the sample description file; afterwards everything undone.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override { Install(true); }
  void TearDown() override {
    GetModuleLoader().UnloadAll(false);
    roots_.reset();
    ovfiletypetest::UseDescriptionFile(ovfiletypetest::ProductDescriptionFile());
    RegDeleteTreeW(HKEY_CURRENT_USER, ovfiletypetest::ProcessProductKey(L"shell").c_str());
  }

  void Install(bool withLauncher) {
    static std::wstring folders[2];
    std::wstring& folder = folders[withLauncher ? 1 : 0];
    if (folder.empty()) folder = MakeInstallation(withLauncher);
    folder_ = folder;
    GetModuleLoader().UnloadAll(false);
    roots_.reset();
    roots_ = std::make_unique<RedirectedRoots>();
    GetProcessInfo(true)->SetInstallPath(OVString(folder.c_str()), true, false);
    SetInstallationModuleFolder(OVString(folder.c_str()));
    ovfiletypetest::UseDescriptionFile(ovtest::SourcePath(L"..\\system\\filetypes\\testdata\\FileAssociationsSample.xml"));
  }

  HKEY Classes() const { return roots_->Get(kClasses); }
  HKEY User() const { return roots_->Get(kUser); }
  HKEY Machine() const { return roots_->Get(kMachine); }

  std::wstring folder_;
  std::unique_ptr<RedirectedRoots> roots_;
};

}  // namespace ovshelltest
