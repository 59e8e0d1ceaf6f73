// Kitloader's commands: the command line, the stored file-type choice applied, the
// finalize list worked off at the next logon, and the program started as the run-once
// entry starts it.

#include "kit/CKitloader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/engine/CFinalizeList.h"
#include "installer/options/CSetupTestSupport.h"
#include "shell/associations/OVAssociationContext.h"
#include "shell/associations/OVShellTestSupport.h"
#include "system/settings/OVSettings.h"

namespace {

using namespace ovsetuptest;

class CKitloaderWork : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    CreateDirectoryW(destination_.c_str(), nullptr);
    CoInitialize(nullptr);
  }
  void TearDown() override {
    CoUninitialize();
    SetupTest::TearDown();
  }
};

TEST_F(CKitloaderWork, Run_RefusesCommandLinesItDoesNotUnderstand) {
  CKitloader kitloader(OVString(destination_.c_str()));
  for (const wchar_t* line : {L"", L"/Nothing", L"/RegDLL", L"/Q", L"/Q /RegFileAssociationsX", L"/Install \"\""}) {
    SCOPED_TRACE(ovmodtest::Narrow(line));
    EXPECT_EQ(kitloader.Run(line), CKitloader::kUsage);
  }
  EXPECT_EQ(kitloader.Run(L"/regdll \"C:\\missing folder\\none.dll\""), CKitloader::kFailed);
}

// The types the File Associations page stored are claimed (in whatever letter case
// they were stored); a type the product held before and is no longer chosen is given
// back; another program's type that was not chosen stays that program's. A product
// without a launcher opens no media type: it claims none of the chosen ones and gives
// back those an earlier installation (with a launcher) claimed.
TEST_F(CKitloaderWork, RegisterFileAssociations_ClaimsTheStoredTypesAndGivesBackTheOthers) {
  struct Case {
    const char* name;
    bool launcher;
    std::vector<std::wstring> ours;  // of mp3, wav, ogg, flac, m4a
  } const cases[] = {
      {"with a launcher", true, {L"mp3", L"wav"}},
      {"without a launcher", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ovshelltest::RedirectedRoots roots;
    SetProductData({{"LauncherPath", kLauncherPath}});
    WriteRegistryString(HKEY_CLASSES_ROOT, L".flac", nullptr, L"OtherPlayer.flac");
    {
      OVAssociationContext earlier{OVString()};
      earlier.RegisterExtension(L"ogg", true, OVString());
      earlier.RegisterExtension(L"mp3", true, OVString());
    }
    SetProductData({{"LauncherPath", c.launcher ? kLauncherPath : ""}});
    {
      OVSettings properties(L"Properties", 1);
      properties.SetString(L"File Associations - Selected Media Types", L"mp3;WAV;notatype");
    }
    CKitloader kitloader(OVString(destination_.c_str()));
    EXPECT_EQ(kitloader.Run(L"\"/RegFileAssociations\""), CKitloader::kDone);

    OVAssociationContext probe{OVString()};
    std::vector<std::wstring> ours;
    for (const wchar_t* type : {L"mp3", L"wav", L"ogg", L"flac", L"m4a"}) {
      if (probe.IsFileTypeAssociated(type)) ours.push_back(type);
    }
    EXPECT_EQ(ours, c.ours);
    EXPECT_EQ(ReadRegistryString(HKEY_CLASSES_ROOT, L".flac", nullptr), L"OtherPlayer.flac");
    EXPECT_EQ(ReadRegistryString(HKEY_CLASSES_ROOT, L".wav", nullptr),
              c.launcher ? std::wstring(probe.GetProgIDForExtension(L".wav").GetText()) : L"<missing>");
  }
}

// The work the installation left: a staged copy moved over its target, a file deleted,
// a library registered; an entry whose copy lies outside the staging folder is not
// done. The node is emptied and the staging folder goes.
TEST_F(CKitloaderWork, FinishInstall_DoesTheStoredWorkAndEmptiesTheNode) {
  const std::wstring classId =
      L"{6B1A5E02-5E7A-4C11-9A31-" + std::wstring(12 - ProcessTag().size(), L'0') + ProcessTag() + L"}";
  SetEnvironmentVariableW(L"OV_TEST_COM_CLSID", classId.c_str());
  const std::wstring staging = destination_ + L"Setup\\";
  WriteFileBytes(staging + L"Product.exe", "new program");
  WriteFileBytes(destination_ + L"Product.exe", "old program");
  WriteFileBytes(destination_ + L"Old.txt", "obsolete");
  const std::wstring elsewhere = ovmodtest::MakeScratchFolder();
  WriteFileBytes(elsewhere + L"Other.exe", "not staged by the installation");
  ovmodtest::CopyModule(L"OVTestComServer.dll", destination_, L"OVTestComServer.dll");
  {
    OVSettings finalize(L"Installer\\Finalize", 1);
    finalize.SetString(L"Install File (0)", (staging + L"Product.exe|" + destination_ + L"Product.exe").c_str());
    finalize.SetString(L"Install File (1)", (elsewhere + L"Other.exe|" + destination_ + L"Other.exe").c_str());
    finalize.SetString(L"Delete File (0)", (destination_ + L"Old.txt|_DELETEFILE").c_str());
    finalize.SetString(L"Register File (0)", (destination_ + L"OVTestComServer.dll|_REGISTERFILE").c_str());
  }

  CKitloader kitloader(OVString(destination_.c_str()));
  EXPECT_FALSE(kitloader.FinishInstall()) << "the entry from outside the staging folder is refused";

  EXPECT_EQ(ReadFileText(destination_ + L"Product.exe"), "new program");
  EXPECT_FALSE(PathExists(staging)) << "the staging folder goes once it is empty";
  EXPECT_FALSE(PathExists(destination_ + L"Old.txt"));
  EXPECT_FALSE(PathExists(destination_ + L"Other.exe"));
  EXPECT_TRUE(PathExists(elsewhere + L"Other.exe"));
  const std::wstring server =
      ReadRegistryString(HKEY_CURRENT_USER, L"Software\\Classes\\CLSID\\" + classId + L"\\InprocServer32", nullptr);
  EXPECT_EQ(server, destination_ + L"OVTestComServer.dll");
  std::vector<std::wstring> left;
  {
    OVSettings finalize(L"Installer\\Finalize", 0);
    OVStringArray names;
    finalize.GetValueNames(names, true);
    for (int i = 0; i < names.GetCount(); ++i) left.push_back(names[i].GetText());
  }
  EXPECT_TRUE(left.empty());
  RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\Classes\\CLSID\\" + classId).c_str());
  SetEnvironmentVariableW(L"OV_TEST_COM_CLSID", nullptr);
}

// A package file handed over as the INSTALL action or the run-once entry hands it: quiet,
// its actions done (here a registry value below the product's key), refused when it is
// no package.
TEST_F(CKitloaderWork, Install_QuietlyInstallsAPackageFile) {
  const std::wstring folder = ovmodtest::MakeScratchFolder() + L"Package Folder\\";
  const std::wstring package = folder + L"Settings.qzp";
  const std::wstring key = ProductKey() + L"\\Installed By Package";
  WriteFileBytes(package,
                 "<QZPF version=\"2.0\"><Package><Name>Settings Package</Name><URL>Settings.qzp</URL>"
                 "<Action>NONE</Action></Package><Actions><FileEntry><File>Settings.qzp</File><Action>"
                 "<Command>REGISTRY</Command><Param>HKEY_CURRENT_USER|" +
                     ovmodtest::Narrow(key) + "|Value|done</Param></Action></FileEntry></Actions></QZPF>");
  WriteFileBytes(folder + L"Broken.qzp", "not a package");
  CKitloader kitloader(OVString(destination_.c_str()));
  EXPECT_EQ(kitloader.Run(OVString((L"/Q /Install \"" + package + L"\"").c_str())), CKitloader::kDone);
  EXPECT_EQ(ReadRegistryString(user_.Get(), key, L"Value"), L"done");  // the installer's user root
  EXPECT_EQ(kitloader.Run(OVString((L"/Q /Install " + folder + L"Broken.qzp").c_str())), CKitloader::kFailed);
}

// The program as the run-once entry starts it: its own folder is the installation, both
// its path and its switch in double quotes.
TEST_F(CKitloaderWork, TheProgramFinishesAnInstallationAsTheRunOnceEntryStartsIt) {
  const std::wstring folder = ovmodtest::MakeScratchFolder() + L"Installed Product\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  ovmodtest::CopyModule(L"Kitloader.exe", folder, L"Kitloader.exe");
  ovmodtest::CopyModule(L"OVTools.dll", folder, L"OVTools.dll");
  ovmodtest::WriteTextFile(folder + L"ProductData.ini", MakeProductData({}));
  WriteFileBytes(folder + L"Left.txt", "to delete at the next logon");
  {
    OVSettings finalize(L"Installer\\Finalize", 1);
    finalize.SetString(L"Delete File (0)", (folder + L"Left.txt|_DELETEFILE").c_str());
  }
  std::wstring commandLine = ovsetup::MakeFinishCommandLine(OVString(folder.c_str())).GetText();
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(
      CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  OVKernelHandle processHandle(process.hProcess);
  OVKernelHandle threadHandle(process.hThread);
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  EXPECT_EQ(exitCode, static_cast<DWORD>(CKitloader::kDone));
  EXPECT_FALSE(PathExists(folder + L"Left.txt"));
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Installer\\Finalize"), L"Delete File (0)"), L"<missing>");
}

}  // namespace
