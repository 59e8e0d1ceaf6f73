#include "installer/engine/CStaging.h"

#include <gtest/gtest.h>

#include "installer/engine/CFinalizeList.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupTestSupport.h"
#include "system/settings/OVSettings.h"
#include "testing/OVMutations.h"
#include "testing/OVTestStrings.h"

namespace {

using ovsetuptest::PathExists;
using ovsetuptest::ReadFileText;
using ovsetuptest::WriteFileBytes;
using ovtest::Wide;

class CStaging : public ovsetuptest::SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    options_.SetInstallerFolder(installerFolder_.c_str());
    options_.SetDestinationFolder(destination_.c_str());
    CreateDirectoryW(destination_.c_str(), nullptr);
  }
  CSetupOptions options_;
};

TEST_F(CStaging, RemoveObsoleteFile_DeletesOrLeavesExactlyOneDeleteEntry) {
  WriteFileBytes(destination_ + L"old.txt", "x");
  WriteFileBytes(destination_ + L"held.txt", "x");
  SetFileAttributesW((destination_ + L"old.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  ovsetup::RemoveObsoleteFile(options_, (destination_ + L"old.txt").c_str(), true);
  ovsetup::RemoveObsoleteFile(options_, (destination_ + L"missing.txt").c_str(), true);
  EXPECT_FALSE(PathExists(destination_ + L"old.txt"));
  EXPECT_EQ(options_.finalizeList.GetCount(), 0);

  OVFileHandle held(CreateFileW((destination_ + L"held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  ovsetup::RemoveObsoleteFile(options_, (destination_ + L"held.txt").c_str(), true);
  ASSERT_EQ(options_.finalizeList.GetCount(), 1);
  EXPECT_EQ(Wide(options_.finalizeList[0]), destination_ + L"held.txt|_DELETEFILE");
}

TEST_F(CStaging, StageForFinalize_APackageBringsItsArchiveOrItsFolder) {
  const std::wstring packages = installerFolder_ + L"Support\\";
  WriteFileBytes(packages + L"Skin.qzp", "package");
  WriteFileBytes(packages + L"Skin.zip", "archive");
  WriteFileBytes(packages + L"Other\\Tool.qzp", "package");
  WriteFileBytes(packages + L"Other\\Tool.dll", "library");

  ovsetup::StageForFinalize(options_, (packages + L"Skin.qzp").c_str(), OVString(), false);
  ovsetup::StageForFinalize(options_, (packages + L"Other\\Tool.qzp").c_str(), OVString(), true);
  const std::wstring staging = destination_ + L"Setup\\";
  EXPECT_EQ(ReadFileText(staging + L"Skin.qzp"), "package");
  EXPECT_EQ(ReadFileText(staging + L"Skin.zip"), "archive");
  EXPECT_EQ(ReadFileText(staging + L"Tool.dll"), "library");
  ASSERT_EQ(options_.finalizeList.GetCount(), 2);
  EXPECT_EQ(Wide(options_.finalizeList[0]), staging + L"Skin.qzp|");
  EXPECT_EQ(Wide(options_.finalizeList[1]), staging + L"Tool.qzp|");
}

TEST_F(CStaging, CleanUpOldInstallation_RemovesWhatEarlierVersionsLeft) {
  WriteFileBytes(destination_ + L"Plugins\\OVVisualizer.dll", "obsolete");
  WriteFileBytes(destination_ + L"Web Pages\\index.htm", "old pages");
  WriteFileBytes(destination_ + L"Data\\x.txt", "renewed");
  WriteFileBytes(destination_ + L"Stores\\y.txt", "renewed");
  WriteFileBytes(destination_ + L"Setup\\z.dll", "staged");
  WriteFileBytes(destination_ + L"Keep.txt", "user file");
  WriteFileBytes(destination_ + L"First.txt", "listed");
  WriteFileBytes(destination_ + L"Second.txt", "listed");
  const std::string obsolete = ovmodtest::Narrow(destination_ + L"First.txt;;" + destination_ + L"Second.txt;Relative.txt");
  ovsetuptest::SetProductData({}, "[Product]\nObsoleteFiles=" + obsolete + "\n");
  WriteFileBytes(L"Relative.txt", "beside the process");  // a relative part is not a path to delete
  {
    OVSettings finalize(L"Installer\\Finalize", 1);
    finalize.SetString(L"Delete File (0)", L"stale");
    OVSettings moved(L"PluginsRemoteControl\\Girder", 1);
    moved.SetString(L"Filename", L"a.dll");
  }

  EXPECT_TRUE(ovsetup::CleanUpOldInstallation(options_));
  EXPECT_FALSE(PathExists(destination_ + L"Plugins\\OVVisualizer.dll"));
  EXPECT_FALSE(PathExists(destination_ + L"Web Pages"));
  EXPECT_FALSE(PathExists(destination_ + L"Data"));
  EXPECT_FALSE(PathExists(destination_ + L"Stores"));
  EXPECT_FALSE(PathExists(destination_ + L"Setup\\z.dll"));
  EXPECT_FALSE(PathExists(destination_ + L"First.txt"));
  EXPECT_FALSE(PathExists(destination_ + L"Second.txt"));
  EXPECT_TRUE(PathExists(destination_ + L"Keep.txt"));
  EXPECT_TRUE(PathExists(L"Relative.txt"));
  DeleteFileW(L"Relative.txt");
  EXPECT_EQ(ovsetuptest::ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Installer\\Finalize"), L"Delete File (0)"),
            L"<missing>");
  EXPECT_EQ(ovsetuptest::ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Plugins\\RemoteControl\\Girder"), L"Filename"),
            L"a.dll");
  EXPECT_FALSE(ovsetuptest::RegistryKeyExists(HKEY_CURRENT_USER, NodeKey(L"PluginsRemoteControl")));
  EXPECT_EQ(options_.finalizeList.GetCount(), 0);

  // Without a destination nothing is deleted anywhere.
  WriteFileBytes(destination_ + L"Stores\\y.txt", "renewed");
  CSetupOptions noDestination;
  EXPECT_TRUE(ovsetup::CleanUpOldInstallation(noDestination));
  EXPECT_TRUE(PathExists(destination_ + L"Stores\\y.txt"));
}

TEST(CStagingRestart, IsRestartNeeded_EveryEntryButTheShellExtensionsAsksForIt) {
  struct Case {
    std::vector<const wchar_t*> entries;
    bool restartFlag;
    bool needed;
  } cases[] = {
      {{}, false, false},
      {{}, true, true},
      {{L"C:\\P\\Setup\\a.dll|C:\\P\\a.dll"}, false, true},  // the only, and last, entry counts
      {{L"C:\\P\\Setup\\OVShellExt.dll|C:\\P\\OVShellExt.dll"}, false, false},
      {{L"C:\\P\\Setup\\OVSHELLEXT.DLL|C:\\P\\OVShellExt.dll", L"C:\\P\\b.txt|_DELETEFILE"}, false, true},
      {{L"|C:\\P\\a.dll"}, false, false},  // no bar after the first character
      {{L"no bar at all"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries.empty() ? std::string("no entries") : ovmodtest::Narrow(c.entries[0]));
    CSetupOptions options;
    options.restartNeeded = c.restartFlag;
    for (const wchar_t* entry : c.entries) options.finalizeList.Add(entry);
    EXPECT_EQ(options.IsRestartNeeded(), c.needed);
  }
}

TEST(CStagingRestart, IsRestartNeededAndTheEntryKinds_SurviveMutatedEntries) {
  const std::wstring good = L"C:\\P\\Setup\\OVShellExt.dll|C:\\P\\OVShellExt.dll|_DELETEFILE";
  ovtest::ForEachMutation(good, [](const std::wstring& entry) {
    CSetupOptions options;
    options.finalizeList.Add(OVString(entry.c_str(), static_cast<int>(entry.size())));
    const bool needed = options.IsRestartNeeded();
    const bool deletes = ovsetup::IsDeleteEntry(options.finalizeList[0]);
    EXPECT_TRUE(needed || !needed);
    EXPECT_TRUE(deletes || !deletes);
  });
}

TEST_F(CStaging, PersistFinalizeList_NumbersEachKindFromZeroAndSetsTheRunOnceEntry) {
  const std::wstring runOnce = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
  EXPECT_FALSE(ovsetup::PersistFinalizeList(options_));
  EXPECT_FALSE(ovsetuptest::RegistryKeyExists(HKEY_CURRENT_USER, NodeKey(L"Installer\\Finalize")));
  EXPECT_EQ(ovsetuptest::ReadRegistryString(user_.Get(), runOnce, L"Setupwright Completion"), L"<missing>");

  options_.finalizeList.Add(L"S\\a.dll|T\\a.dll");
  options_.finalizeList.Add(L"T\\old.dll|_DELETEFILE");
  options_.finalizeList.Add(L"S\\b.dll|T\\b.dll");
  options_.registerAtFinish.Add(L"T\\a.dll|_REGISTERFILE");
  EXPECT_TRUE(ovsetup::PersistFinalizeList(options_));
  const std::wstring node = NodeKey(L"Installer\\Finalize");
  EXPECT_EQ(ovsetuptest::ReadRegistryString(HKEY_CURRENT_USER, node, L"Install File (0)"), L"S\\a.dll|T\\a.dll");
  EXPECT_EQ(ovsetuptest::ReadRegistryString(HKEY_CURRENT_USER, node, L"Delete File (0)"), L"T\\old.dll|_DELETEFILE");
  EXPECT_EQ(ovsetuptest::ReadRegistryString(HKEY_CURRENT_USER, node, L"Install File (1)"), L"S\\b.dll|T\\b.dll");
  EXPECT_EQ(ovsetuptest::ReadRegistryString(HKEY_CURRENT_USER, node, L"Register File (0)"), L"T\\a.dll|_REGISTERFILE");
  EXPECT_EQ(ovsetuptest::ReadRegistryString(user_.Get(), runOnce, L"Setupwright Completion"),
            L"\"" + destination_ + L"Kitloader.exe\" \"/FinishInstall\"");
}

TEST_F(CStaging, WriteRunMarker_IsUtf16WithItsMarkAndNoLineEndAfterThePath) {
  ovsetuptest::SetProductData({{"ProgramFileName", "Product.exe"}});
  EXPECT_TRUE(ovsetup::WriteRunMarker(options_));
  const std::wstring expected = L"\xFEFFOVFI0001\r\n" + destination_ + L"Product.exe";
  const std::string bytes = ReadFileText(installerFolder_ + L"Finish.txt");
  ASSERT_EQ(bytes.size(), expected.size() * 2);
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), expected.size()), expected);
}

}  // namespace
