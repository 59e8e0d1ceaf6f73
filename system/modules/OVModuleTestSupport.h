#pragma once
// Test helpers of the system tests that load modules: where the built modules lie,
// scratch module folders, and a fixture that leaves the loader empty and the module
// journal running for each test.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/OVHandle.h"
#include "core/OVString.h"
#include "core/OVStringSink.h"
#include "modules/OVModuleJournal.h"
#include "system/files/OVFilesTestSupport.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "testing/OVTestSupport.h"

namespace ovmodtest {

// The folder of this process's scratch folders: "OVT" and the process id in hexadecimal
// below the temporary folder, removed with everything in it when the process ends. Its
// name is a plain 8.3 name, so Wine never gives it a mangled short name that another
// run's folder could share (a short path would then name the other folder).
class ScratchRoot {
 public:
  ScratchRoot() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    wchar_t name[16];
    swprintf(name, 16, L"OVT%05X\\", static_cast<unsigned>(GetCurrentProcessId()));
    path_ = std::wstring(temp) + name;
    CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~ScratchRoot() { ovfilestest::RemoveTree(path_); }
  const std::wstring& Path() const { return path_; }

 private:
  std::wstring path_;
};

// A new empty folder below the process's scratch root, with a trailing backslash. A
// folder an earlier run of the same process id left behind is passed over.
inline std::wstring MakeScratchFolder() {
  static ScratchRoot root;
  static int counter = 0;
  std::wstring folder;
  do {
    folder = root.Path() + std::to_wstring(++counter) + L"\\";
  } while (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
  return folder;
}

// Copies a built module (file name in <build>/bin) into folder under a new name.
inline void CopyModule(const std::wstring& builtName, const std::wstring& folder,
                       const std::wstring& newName) {
  ASSERT_TRUE(CopyFileW((ovtest::ModuleFolder() + builtName).c_str(), (folder + newName).c_str(), FALSE))
      << "copying " << std::string(builtName.begin(), builtName.end());
}

inline void WriteTextFile(const std::wstring& path, const std::string& bytes) {
  OVFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file.IsValid());
  DWORD written = 0;
  WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// A new scratch module folder with the built tools and reader modules and the built
// product data, its settings key replaced by productKey (below HKEY_CURRENT_USER), so that
// the settings the modules read and write never meet another run's in the shared prefix;
// productValues are added to its [Product] section.
inline std::wstring MakeModulesFolder(const std::wstring& productKey,
                                      const std::vector<std::pair<std::string, std::string>>& productValues = {}) {
  const std::wstring folder = MakeScratchFolder();
  CopyModule(L"OVTools.dll", folder, L"OVTools.dll");
  CopyModule(L"OVReader.dll", folder, L"OVReader.dll");
  std::string data;
  {
    OVFileHandle file(CreateFileW((ovtest::ModuleFolder() + L"ProductData.ini").c_str(), GENERIC_READ,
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
    data.replace(at + 1, end - at - 1, key + std::string(productKey.begin(), productKey.end()));
  }
  if (!productValues.empty()) {
    data += "\r\n[Product]\r\n";
    for (const auto& [name, value] : productValues) data += name + "=" + value + "\r\n";
  }
  WriteTextFile(folder + L"ProductData.ini", data);
  return folder;
}

// How often entry occurs in the journal (entries end with ';').
inline int CountEntries(const std::wstring& journal, const std::wstring& entry) {
  int count = 0;
  std::wstring needle = entry + L";";
  for (size_t at = journal.find(needle); at != std::wstring::npos; at = journal.find(needle, at + 1)) {
    if (at == 0 || journal[at - 1] == L';') ++count;
  }
  return count;
}

inline std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Each test starts with nothing loaded, the built modules as the module folder and an
// empty journal, and ends with everything unloaded again.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetModuleLoader().UnloadAll(false);
    SetInstallationModuleFolder(OVString(ovtest::ModuleFolder().c_str()));
    ovjournal::Start();
  }
  void TearDown() override {
    GetModuleLoader().UnloadAll(false);
    ovjournal::Stop();
  }
};

// A message box or progress window the dialog service's automation recorded: for a box
// its text and caption, for a progress window its last line and its caption; the window
// a box would have been owned by.
struct AutomationRecord {
  std::wstring text;
  std::wstring caption;
  std::wstring answer;
  int style = 0;
  HWND owner = nullptr;
};
inline AutomationRecord GetAutomationRecord(int index) {
  OVString text, caption, answer;
  OVStringSink textSink(&text), captionSink(&caption), answerSink(&answer);
  AutomationRecord record;
  GetDialogService(true)->GetAutomationRecord(index, &textSink, &captionSink, &record.style, &answerSink);
  record.owner = GetDialogService(true)->GetAutomationRecordOwner(index);
  record.text = text.GetText();
  record.caption = caption.GetText();
  record.answer = answer.GetText();
  return record;
}

}  // namespace ovmodtest
