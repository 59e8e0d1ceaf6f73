#pragma once
// Test helpers of the installer tests. Every test program run gets its own copy of the
// tools, reader and image modules in a scratch folder, with product data whose settings key
// names this process ("Software\Orvane\Quavera setup test <pid>"); the installer's
// machine and user roots point at sub-keys of that key, so that nothing an installation
// writes reaches the shared prefix's real uninstall entries, run-once entries or
// installation records. Each test starts with an empty key, a fresh installer folder and
// destination, message boxes answered by the dialog service's automation, and ends with
// the modules unloaded and the key deleted.

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "core/OVHandle.h"
#include "core/OVString.h"
#include "installer/engine/CInstallProgress.h"
#include "installer/options/CSetupPayload.h"
#include "installer/options/CSetupRegistry.h"
#include "modules/OVModuleJournal.h"
#include "system/dialogs/OVMessageBox.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "system/modules/OVModuleTestSupport.h"
#include "system/process/OVProcessInfo.h"

namespace ovsetuptest {

// The lines in order, separated by ", ".
inline std::wstring JoinLines(const std::vector<std::wstring>& lines) {
  std::wstring joined;
  for (const std::wstring& line : lines) joined += (joined.empty() ? L"" : L", ") + line;
  return joined;
}

inline std::wstring ProcessTag() {
  return std::to_wstring(GetCurrentProcessId());
}

// The settings key of this process's product data, below HKEY_CURRENT_USER.
inline std::wstring ProductKey() {
  return L"Software\\Orvane\\Quavera setup test " + ProcessTag();
}
// The keys that stand for the machine, user and classes roots.
inline std::wstring MachineKey() {
  return ProductKey() + L" roots\\Machine";
}
inline std::wstring UserKey() {
  return ProductKey() + L" roots\\User";
}
inline std::wstring ClassesKey() {
  return ProductKey() + L" roots\\Classes";
}
// The product name of this process's product data (uninstall entries begin with it).
inline std::wstring ProductName() {
  return L"Quavera Setup Test " + ProcessTag();
}

// A launcher for the product data ("LauncherPath"): a product with one opens media
// files, so its File Associations page shows and its media types are claimed.
constexpr const char* kLauncherPath = "C:\\Program Files\\Quavera Test\\QLaunch.exe";

// The product data of the tests: the built one with this process's key and names, and
// the given [Product] values (key=value) in place of the built ones or added.
inline std::string MakeProductData(const std::map<std::string, std::string>& product) {
  std::string data;
  {
    OVFileHandle file(CreateFileW((ovtest::ModuleFolder() + L"ProductData.ini").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    char buffer[4096];
    DWORD read = 0;
    while (file && ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) data.append(buffer, read);
  }
  auto replace = [&data](const std::string& key, const std::string& value, const std::string& section) {
    const size_t at = data.find("\n" + key + "=");
    if (at != std::string::npos) {
      const size_t end = data.find('\n', at + 1);
      data.replace(at + 1, end - at - 1, key + "=" + value);
    } else {
      const size_t sectionAt = data.find("[" + section + "]\n");
      const size_t insertAt = sectionAt == std::string::npos ? data.size() : data.find('\n', sectionAt) + 1;
      data.insert(insertAt, key + "=" + value + "\n");
    }
  };
  replace("RegistryKey", ovmodtest::Narrow(ProductKey()), "Settings");
  replace("Name", ovmodtest::Narrow(ProductName()), "Product");
  for (const auto& [key, value] : product) replace(key, value, "Product");
  // [ProductStrings] and [SpecialFeatures] values: "Section.Key" names.
  return data;
}

// The scratch module folder of this process, made on first use and removed with the
// process's scratch root.
inline std::wstring ModulesFolder() {
  static std::wstring folder;
  if (!folder.empty()) return folder;
  folder = ovmodtest::MakeScratchFolder();
  ovmodtest::CopyModule(L"OVTools.dll", folder, L"OVTools.dll");
  ovmodtest::CopyModule(L"OVReader.dll", folder, L"OVReader.dll");
  // Drawn windows paint through the image module's off-screen images.
  ovmodtest::CopyModule(L"OVImage.dll", folder, L"OVImage.dll");
  ovmodtest::WriteTextFile(folder + L"ProductData.ini", MakeProductData({}));
  return folder;
}

// Rewrites the product data and reloads the modules, so that they read it anew; the
// dialog service's automation is turned on again. extra: whole lines appended (other
// sections).
inline void SetProductData(const std::map<std::string, std::string>& product, const std::string& extra = "") {
  GetModuleLoader().UnloadAll(false);
  ovmodtest::WriteTextFile(ModulesFolder() + L"ProductData.ini", MakeProductData(product) + "\n" + extra);
  if (OVDialogService* dialogs = GetDialogService(true)) dialogs->SetAutomation(true);
}

// A value written below a registry root key of the test.
inline void WriteRegistryString(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY opened = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr), 0);
  RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(opened);
}
inline void WriteRegistryDword(HKEY root, const std::wstring& key, const wchar_t* name, DWORD value) {
  HKEY opened = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr), 0);
  RegSetValueExW(opened, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(opened);
}
// The value's text; "<missing>" when it is not there.
inline std::wstring ReadRegistryString(HKEY root, const std::wstring& key, const wchar_t* name) {
  wchar_t buffer[2048];
  DWORD size = sizeof(buffer);
  DWORD type = 0;
  if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, buffer,
                   &size) != 0) {
    return L"<missing>";
  }
  return buffer;
}
inline DWORD ReadRegistryDword(HKEY root, const std::wstring& key, const wchar_t* name, DWORD missing) {
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) != 0) return missing;
  return value;
}
inline bool RegistryKeyExists(HKEY root, const std::wstring& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != 0) return false;
  RegCloseKey(opened);
  return true;
}

inline void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  const size_t separator = path.find_last_of(L'\\');
  if (separator != std::wstring::npos) SHCreateDirectoryExW(nullptr, path.substr(0, separator).c_str(), nullptr);
  ovmodtest::WriteTextFile(path, bytes);
}
inline std::string ReadFileText(const std::wstring& path) {
  std::string data;
  OVFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  char buffer[4096];
  DWORD read = 0;
  while (file && ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) data.append(buffer, read);
  return data;
}
inline bool PathExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Every file a package must hold (installer/options/CSetupPayload.h) that folder lacks,
// as a small stand-in file: the payload's program file is the one the product data in
// use names. Real modules a test placed first stay.
inline void PlaceRequiredPackageFiles(const std::wstring& folder) {
  const OVStringArray files = ovsetup::ListRequiredPackageFiles();
  for (int i = 0; i < files.GetCount(); ++i) {
    const std::wstring path = folder + files[i].GetText();
    if (!PathExists(path)) WriteFileBytes(path, "stand-in");
  }
}

// The recorder program (installer/testdata/recorder) copied under a name into folder;
// its starts are recorded into RecordPath().
inline void PlaceRecorder(const std::wstring& folder, const std::wstring& name) {
  ovmodtest::CopyModule(L"OVSetupRecorder.exe", folder, name);
}

// A scratch folder that is the process's current folder while the holder lives (the
// previous one comes back even when a test ends early). PlantDecoys puts the recorder
// under a program's name in it and in its "bin\" sub-folder: where a program looked for
// below an empty or relative folder, or along the search path, would be found.
class ScratchCurrentFolder {
 public:
  ScratchCurrentFolder() : path_(ovmodtest::MakeScratchFolder()) {
    GetCurrentDirectoryW(MAX_PATH, previous_);
    SetCurrentDirectoryW(path_.c_str());
  }
  ~ScratchCurrentFolder() { SetCurrentDirectoryW(previous_); }
  ScratchCurrentFolder(const ScratchCurrentFolder&) = delete;
  ScratchCurrentFolder& operator=(const ScratchCurrentFolder&) = delete;

  void PlantDecoys(const std::wstring& program) const {
    PlaceRecorder(path_, program);
    CreateDirectoryW((path_ + L"bin").c_str(), nullptr);
    PlaceRecorder(path_ + L"bin\\", program);
  }
  const std::wstring& Path() const { return path_; }

 private:
  std::wstring path_;
  wchar_t previous_[MAX_PATH] = {};
};

// A page that records what the steps report: every call as one line.
class RecordingProgress : public CInstallProgress {
 public:
  void SetHeader(const OVString& heading, const OVString& description, bool cancelAllowed) override {
    lines.push_back(L"header " + std::wstring(heading.GetText()) + L" | " + description.GetText() +
                    (cancelAllowed ? L" | cancel" : L" | no cancel"));
  }
  void SetCancelAllowed(bool allowed) override { lines.push_back(allowed ? L"cancel on" : L"cancel off"); }
  void SetStatus(const OVString& text) override { lines.push_back(L"status " + std::wstring(text.GetText())); }
  void SetProgressRange(int minimum, int maximum) override {
    lines.push_back(L"range " + std::to_wstring(minimum) + L".." + std::to_wstring(maximum));
  }
  void SetProgressPos(int position) override { lines.push_back(L"pos " + std::to_wstring(position)); }
  void ScheduleNextStep() override {
    lines.push_back(L"next");
    ++nextSteps;
  }
  bool AbortInstall() override {
    lines.push_back(L"abort");
    ++aborts;
    return true;
  }
  bool Has(const std::wstring& line) const {
    for (const std::wstring& entry : lines) {
      if (entry == line) return true;
    }
    return false;
  }

  std::vector<std::wstring> lines;
  int nextSteps = 0;
  int aborts = 0;
};

// Each test: the process's modules with this process's product data, empty keys, the
// registry roots redirected, dialog automation on, a fresh installer folder
// (installerFolder_) and destination (destination_), and the process record's program
// folder pointing at the destination.
class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetModuleLoader().UnloadAll(false);
    SetInstallationModuleFolder(OVString(ModulesFolder().c_str()));
    SetProductData({});
    RegDeleteTreeW(HKEY_CURRENT_USER, ProductKey().c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, (ProductKey() + L" roots").c_str());
    RegCreateKeyExW(HKEY_CURRENT_USER, MachineKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, machine_.Receive(),
                    nullptr);
    RegCreateKeyExW(HKEY_CURRENT_USER, UserKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, user_.Receive(),
                    nullptr);
    RegCreateKeyExW(HKEY_CURRENT_USER, ClassesKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, classes_.Receive(),
                    nullptr);
    ovsetup::RedirectRegistryRootsForTesting(machine_.Get(), user_.Get(), classes_.Get());
    installerFolder_ = ovmodtest::MakeScratchFolder();
    destination_ = ovmodtest::MakeScratchFolder() + L"Product\\";
    record_ = installerFolder_ + L"record.txt";
    SetEnvironmentVariableW(L"OV_SETUP_RECORD", record_.c_str());
    SetEnvironmentVariableW(L"OV_SETUP_RECORD_EXIT", nullptr);
    SetEnvironmentVariableW(L"OV_SETUP_RECORD_SLEEP", nullptr);
    info_ = GetProcessInfo(true);
    if (info_ != nullptr) {
      oldProgramFolder_ = info_->GetProgramFolder();
      oldDataFolder_ = info_->GetDataFolder();
      info_->SetInstallPath(OVString(destination_.c_str()), false, false);
    }
    // A box that falls back to the system's (the tools module gone) must never wait for
    // a person: it fails the test and answers No.
    previousSystemBox_ = ovsystem::SetSystemMessageBoxFunction(&RefuseSystemMessageBox);
    OVDialogService* dialogs = GetDialogService(true);
    ASSERT_NE(dialogs, nullptr);
    dialogs->SetAutomation(true);
  }
  static int WINAPI RefuseSystemMessageBox(HWND, LPCWSTR text, LPCWSTR caption, UINT) {
    ADD_FAILURE() << "a system message box: " << ovmodtest::Narrow(caption != nullptr ? caption : L"") << ": "
                  << ovmodtest::Narrow(text != nullptr ? text : L"");
    return IDNO;
  }
  void TearDown() override {
    if (info_ != nullptr) {
      info_->SetInstallPath(oldProgramFolder_, false, false);
      info_->SetDataFolder(oldDataFolder_);
    }
    GetModuleLoader().UnloadAll(false);
    ovsetup::RedirectRegistryRootsForTesting(nullptr, nullptr);
    machine_.Close();
    user_.Close();
    classes_.Close();
    RegDeleteTreeW(HKEY_CURRENT_USER, ProductKey().c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, (ProductKey() + L" roots").c_str());
    SetEnvironmentVariableW(L"OV_SETUP_RECORD", nullptr);
    ovsystem::SetSystemMessageBoxFunction(previousSystemBox_);
  }

  // Queues an answer of the next message box.
  void QueueAnswer(const wchar_t* answer) { GetDialogService(true)->QueueAutomationAnswer(answer, nullptr); }
  int MessageCount() { return GetDialogService(true)->GetAutomationRecordCount(); }
  // The text and caption of a recorded message box.
  std::wstring MessageText(int index, std::wstring* caption = nullptr) {
    const ovmodtest::AutomationRecord record = ovmodtest::GetAutomationRecord(index);
    if (caption != nullptr) *caption = record.caption;
    return record.text;
  }
  std::string RecordedStarts() { return ReadFileText(record_); }
  // The recorded starts once there are any, for starts that were not waited for; "" after
  // five seconds without one.
  std::string RecordedStartsOnceThere() {
    std::string recorded = RecordedStarts();
    for (int wait = 0; wait < 100 && recorded.empty(); ++wait) {
      Sleep(50);
      recorded = RecordedStarts();
    }
    return recorded;
  }
  // The settings key of a node of the product settings.
  std::wstring NodeKey(const std::wstring& node) { return ProductKey() + (node.empty() ? L"" : L"\\" + node); }

  OVRegKeyHandle machine_;
  OVRegKeyHandle user_;
  OVRegKeyHandle classes_;
  std::wstring installerFolder_;
  std::wstring destination_;
  std::wstring record_;
  OVProcessInfo* info_ = nullptr;
  OVString oldProgramFolder_;
  OVString oldDataFolder_;
  OVSystemMessageBoxFunction previousSystemBox_ = nullptr;
};

}  // namespace ovsetuptest
