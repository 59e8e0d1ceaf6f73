// The tools module's drive service, loaded as the product loads it.

#include <gtest/gtest.h>

#include "core/OVHandle.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleTestSupport.h"

namespace {

using OVToolsDrives = ovmodtest::ModuleTest;

TEST_F(OVToolsDrives, FolderFileAndBufferableTests) {
  OVDriveService* drives = GetDriveService(true);
  ASSERT_NE(drives, nullptr);
  std::wstring folder = ovmodtest::MakeScratchFolder();
  std::wstring file = folder + L"a.flac";
  ovmodtest::WriteTextFile(file, "abc");

  struct Case {
    std::wstring path;
    bool folderExists;
    bool fileExists;
  } cases[] = {
      {folder, true, false},                                         // a folder, ending in '\'
      {folder.substr(0, folder.size() - 1) + L"x\\", false, false},  // a folder that is not there
      {folder + L"*.*", true, false},                                // a search pattern: its folder
      {file, true, true},                                            // a file: its folder is there
      {folder + L"missing\\a.flac", false, false},
      {L"", false, false},
      {L"http://host/a.flac", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drives->FolderExists(c.path.c_str(), 0), c.folderExists) << ovmodtest::Narrow(c.path);
    EXPECT_EQ(drives->FileExists(c.path.c_str(), 0), c.fileExists) << ovmodtest::Narrow(c.path);
    EXPECT_EQ(drives->IsBufferablePath(c.path.c_str(), 0), c.fileExists) << ovmodtest::Narrow(c.path);
  }
  EXPECT_FALSE(drives->FolderExists(nullptr, 0));
  EXPECT_FALSE(drives->FileExists(nullptr, 0));

  // Folders may be made on a drive whose root is there, never below a missing drive or
  // on a relative path.
  EXPECT_TRUE(drives->IsFolderPath((folder + L"New\\Deeper\\").c_str(), 0));
  DWORD letters = GetLogicalDrives();
  wchar_t letter = L'Y';
  while (letter > L'G' && (letters & (1u << (letter - L'A'))) != 0) --letter;
  std::wstring missingDrive = std::wstring(1, letter) + L":\\New\\";
  EXPECT_FALSE(drives->IsFolderPath(missingDrive.c_str(), 0));
  EXPECT_FALSE(drives->IsFolderPath(L"relative\\folder\\", 0));
  EXPECT_FALSE(drives->IsFolderPath(L"http://host/x/", 0));

  DeleteFileW(file.c_str());
  RemoveDirectoryW(folder.c_str());
}

}  // namespace
