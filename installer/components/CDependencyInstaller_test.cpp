#include "installer/components/CDependencyInstaller.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "installer/components/CDependencyComponents.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupTestSupport.h"
#include "system/info/OVVersionInfo.h"
#include "system/modules/OVBridges.h"
#include "testing/OVTestStrings.h"

namespace {

using namespace ovsetuptest;
using ovtest::Wide;

class CDependencyInstallerRun : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    support_ = installerFolder_ + L"Support\\";
    CreateDirectoryW(support_.c_str(), nullptr);
    options_.supportFolders.Add(OVString(support_.c_str()));
    options_.SetDestinationFolder(OVString(destination_.c_str()));
    systemFolder_ = ovmodtest::MakeScratchFolder();
    options_.SetSystemFolderForTesting(OVString(systemFolder_.c_str()));
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"OV_SETUP_RECORD_EXIT", nullptr);
    SetEnvironmentVariableW(L"OV_SETUP_RECORD_SLEEP", nullptr);
    SetupTest::TearDown();
  }

  // Product data with lines added to its sections: product texts by number and
  // special features.
  void SetSections(const std::string& productStrings, const std::string& specialFeatures) {
    std::string data = MakeProductData({});
    auto insert = [&data](const std::string& section, const std::string& lines) {
      const size_t at = data.find("[" + section + "]\n");
      ASSERT_NE(at, std::string::npos) << section;
      data.insert(at + section.size() + 3, lines);
    };
    insert("ProductStrings", productStrings);
    insert("SpecialFeatures", specialFeatures);
    GetModuleLoader().UnloadAll(false);
    ovmodtest::WriteTextFile(ModulesFolder() + L"ProductData.ini", data);
    GetDialogService(true)->SetAutomation(true);
  }
  // An installed .NET version: its setup entry with "Install" 1.
  void RegisterDotNet(const wchar_t* name) {
    WriteRegistryDword(machine_.Get(), std::wstring(ovsetup::kDotNetKey) + L"\\" + name, L"Install", 1);
  }
  static std::string HttpAddress(const std::string& path) {
    const char* port = getenv("OV_TEST_HTTP_PORT");
    return std::string("http://127.0.0.1:") + (port != nullptr ? port : "1") + path;
  }

  CSetupOptions options_;
  std::wstring support_;
  std::wstring systemFolder_;
};

TEST_F(CDependencyInstallerRun, Run_NoDependenciesOrPortableSkipsEveryComponent) {
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant);
    options_.noDependencies = variant == 0;
    options_.portable = variant == 1;
    // A required .NET version that is missing would run the setup.
    SetSections("", "MinDotNetVersion=4.0\n");
    PlaceRecorder(support_, L"dotnetfx.exe");
    RecordingProgress page;
    CDependencyInstaller installer(options_);
    EXPECT_TRUE(installer.Run(&page));
    ASSERT_EQ(page.lines.size(), 2u);
    EXPECT_EQ(page.lines[0],
              L"header Installing Dependencies | Please wait while Setupwright installs dependencies. | no cancel");
    EXPECT_EQ(page.lines[1], L"next");
    EXPECT_EQ(RecordedStarts(), "");
  }
}

// Without a required version nothing runs, even without any .NET entry; the media
// servers found in the support folder run silently; the step goes on.
TEST_F(CDependencyInstallerRun, Run_AllComponentsOnAMachineThatNeedsNothing) {
  PlaceRecorder(support_, L"SqueezeboxServer.exe");
  RecordingProgress page;
  CDependencyInstaller installer(options_);
  EXPECT_TRUE(installer.Run(&page));
  EXPECT_EQ(page.nextSteps, 1);
  EXPECT_EQ(page.aborts, 0);
  const std::string starts = RecordedStarts();
  EXPECT_NE(starts.find("SqueezeboxServer.exe\t"), std::string::npos) << starts;
  EXPECT_NE(starts.find("/silent"), std::string::npos) << starts;
  EXPECT_EQ(starts.find("dotnetfx"), std::string::npos) << starts;
  EXPECT_TRUE(page.Has(L"status Installing Squeezebox Server..."));
  EXPECT_EQ(MessageCount(), 0);
}

// The .NET setup's result: 3010 with a registered version is success with a restart;
// 0 without any registered version is a failure with code 0 and no explanation; a
// known failure code gets its text. A failure is shown and the installation goes on.
TEST_F(CDependencyInstallerRun, DotNet_JudgesTheSetupsExitCode) {
  PlaceRecorder(support_, L"dotnetfx.exe");
  struct Case {
    const wchar_t* exitCode;
    bool registered;
    bool installed;
    bool restart;
    const wchar_t* message;
  } const cases[] = {
      {L"3010", true, true, true, nullptr},
      {L"0", true, true, false, nullptr},
      {L"0", false, false, false, L".NET Framework Setup failed.\r\nError 0: "},
      {L"4101", true, false, false,
       L".NET Framework Setup failed.\r\nError 4101: Another instance of setup is already "
       L"running."},
      {L"77", true, false, false, L".NET Framework Setup failed.\r\nError 77: Setup Failure\u2014unknown reason."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Wide(c.exitCode));
    RegDeleteTreeW(machine_.Get(), ovsetup::kDotNetKey);
    // The installed 2.0 is older than the required 4.0, so the setup runs; whether a
    // version is registered afterwards decides with the exit code.
    if (c.registered) RegisterDotNet(L"v2.0.50727");
    SetSections("", "MinDotNetVersion=4.0\n");
    SetEnvironmentVariableW(L"OV_SETUP_RECORD_EXIT", c.exitCode);
    std::unique_ptr<CDependencyInstaller> installer;
    std::unique_ptr<CDotNetComponent> component;
    bool installed = false;
    std::string starts;
    for (int attempt = 1;; ++attempt) {
      DeleteFileW(record_.c_str());
      options_.restartNeeded = false;
      component.reset();
      installer = std::make_unique<CDependencyInstaller>(options_);
      component = std::make_unique<CDotNetComponent>(*installer);
      installed = component->Install();
      starts = RecordedStarts();
      // A failure the component reports without a line from the stand-in: the stand-in
      // never got to its first statement (a start refused, or a process ended on its way
      // in, now and then under a loaded Wine), so the attempt tells nothing about the
      // judging and is made again. A component that does not start the setup, or judges
      // a started one wrongly, fails every attempt.
      if (installed || !starts.empty() || installer->GetErrorText().IsEmpty() || attempt == 3) break;
      std::printf("[  RETRY   ] the setup left no trace; the component said: %s\n",
                  ovmodtest::Narrow(installer->GetErrorText().GetText()).c_str());
    }
    EXPECT_EQ(installed, c.installed) << ovmodtest::Narrow(installer->GetErrorText().GetText());
    EXPECT_EQ(options_.restartNeeded, c.restart);
    EXPECT_NE(starts.find("dotnetfx.exe\" /q:a /c:\"install /l /q\""), std::string::npos) << starts;
    if (c.message != nullptr) {
      EXPECT_EQ(Wide(installer->GetErrorText()), c.message);
      const int before = MessageCount();
      EXPECT_TRUE(component->OnFailure());
      ASSERT_EQ(MessageCount(), before + 1);
      std::wstring caption;
      EXPECT_EQ(MessageText(before, &caption), c.message);
      EXPECT_EQ(caption, L"Information");
    }
  }
}

// An installed version at least as new as the required one runs nothing.
TEST_F(CDependencyInstallerRun, DotNet_ANewEnoughVersionRunsNothing) {
  PlaceRecorder(support_, L"dotnetfx.exe");
  RegisterDotNet(L"v4.5.2");
  WriteRegistryDword(machine_.Get(), std::wstring(ovsetup::kDotNetKey) + L"\\v9.0", L"Install", 0);
  SetSections("", "MinDotNetVersion=4.5\n");
  CDependencyInstaller installer(options_);
  EXPECT_EQ(CDotNetComponent::GetInstalledVersion(), ParseVersion64(OVString(L"4.5.2")));
  CDotNetComponent component(installer);
  EXPECT_TRUE(component.Install());
  EXPECT_EQ(RecordedStarts(), "");
}

// A setup that does not end is ended after the time limit; the progress stops at 65.
TEST_F(CDependencyInstallerRun, ComponentSetup_EndedAfterTheTimeLimit) {
  PlaceRecorder(support_, L"dotnetfx.exe");
  SetSections("", "MinDotNetVersion=4.0\n");
  SetEnvironmentVariableW(L"OV_SETUP_RECORD_SLEEP", L"60000");
  RecordingProgress page;
  CDependencyInstaller installer(options_);
  installer.SetSetupTimeLimitForTesting(750);
  installer.Run(&page);
  // The failure is shown and the installation goes on.
  EXPECT_EQ(page.nextSteps, 1);
  ASSERT_GE(MessageCount(), 1);
  EXPECT_EQ(MessageText(0), L"Installation of .NET Framework was aborted due to time-out");
  EXPECT_TRUE(page.Has(L"pos 3"));
  EXPECT_FALSE(page.Has(L"pos 66"));
}

// A failed download says what the server answered; nothing is left in the support
// folder. A file that downloads whole but carries no trusted signature is deleted and
// never run.
TEST_F(CDependencyInstallerRun, Download_ServerErrorsAndUnsignedFilesAreRefused) {
  SetSections("15=" + HttpAddress("/status/404") + "\n11=" + HttpAddress("/bytes/5000") + "\n", "");
  CDependencyInstaller installer(options_);
  RecordingProgress page;
  installer.Run(&page);  // sets the page
  const OVString path = installer.FindOrDownloadSetup(OVString(L"d3dx943.exe"), OVString(L"DirectX components"), 15);
  EXPECT_TRUE(path.IsEmpty());
  const std::wstring error = Wide(installer.GetErrorText());
  const std::string address = HttpAddress("/status/404");
  EXPECT_EQ(error.find(L"Failed to download from \n" + std::wstring(address.begin(), address.end())), 0u) << error;
  EXPECT_NE(error.find(L"Server returned: 404"), std::wstring::npos) << error;
  EXPECT_FALSE(PathExists(support_ + L"d3dx943.exe"));
  EXPECT_TRUE(page.Has(L"status Downloading DirectX components from server..."));
  EXPECT_TRUE(page.Has(L"cancel on"));
  EXPECT_EQ(page.lines.back(), L"cancel off");

  EXPECT_TRUE(installer.FindOrDownloadSetup(OVString(L"WMFDist.exe"), OVString(L"WMF"), 11).IsEmpty());
  EXPECT_NE(Wide(installer.GetErrorText()).find(L"is not signed by a trusted publisher"), std::wstring::npos);
  EXPECT_FALSE(PathExists(support_ + L"WMFDist.exe"));
  EXPECT_EQ(RecordedStarts(), "");

  // Without an address nothing is fetched.
  EXPECT_TRUE(installer.FindOrDownloadSetup(OVString(L"WhitebearMediaServerSetup.exe"), OVString(L"W"), -1).IsEmpty());
}

TEST_F(CDependencyInstallerRun, Download_WholeBodyWithProgress) {
  SetSections("12=" + HttpAddress("/bytes/20000") + "\n", "");
  CDependencyInstaller installer(options_);
  RecordingProgress page;
  installer.Run(&page);
  page.lines.clear();
  const std::wstring target = support_ + L"Fetched.bin";
  ASSERT_TRUE(installer.Download(GetProductString(12), OVString(target.c_str())));
  EXPECT_EQ(ReadFileText(target).size(), 20000u);
  EXPECT_EQ(page.lines.front(), L"range 0..100");
  EXPECT_EQ(page.lines.back(), L"pos 100");
}

// The setup's own name appears only once the whole body has arrived: a download that
// ends half-way (the installer ended, the machine off) must not leave a file there that
// the next installation takes for a setup that came with the installer and runs
// unchecked.
TEST_F(CDependencyInstallerRun, Download_TheSetupsNameHoldsOnlyAWholeBody) {
  SetSections("12=" + HttpAddress("/bytes/20000") + "\n", "");
  const std::wstring target = support_ + L"Fetched.exe";
  // Looks for the target at every step of the progress.
  class WatchingProgress : public RecordingProgress {
   public:
    explicit WatchingProgress(const std::wstring& path) : path_(path) {}
    void SetProgressPos(int position) override {
      RecordingProgress::SetProgressPos(position);
      if (PathExists(path_)) ++seen;
    }
    int seen = 0;

   private:
    std::wstring path_;
  } page(target);
  CDependencyInstaller installer(options_);
  installer.Run(&page);
  page.seen = 0;
  ASSERT_TRUE(installer.Download(GetProductString(12), OVString(target.c_str())));
  EXPECT_EQ(page.seen, 0);
  EXPECT_EQ(ReadFileText(target).size(), 20000u);
  EXPECT_EQ(page.lines.back(), L"pos 100");
  // Nothing else is left beside it.
  std::vector<std::wstring> files;
  WIN32_FIND_DATAW found = {};
  HANDLE search = FindFirstFileW((support_ + L"*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) files.push_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  EXPECT_EQ(files, std::vector<std::wstring>{L"Fetched.exe"});
}

// A cancel during a component's work stops the step without AbortInstall; a component
// that fails without a way on aborts the installation.
TEST_F(CDependencyInstallerRun, RunComponent_CancelAndFailure) {
  RecordingProgress page;
  CDependencyInstaller installer(options_);
  installer.Run(&page);
  page.lines.clear();
  installer.Cancel();
  EXPECT_FALSE(installer.RunComponent(new CEmptyComponent(installer)));
  EXPECT_EQ(page.aborts, 0);

  CDependencyInstaller second(options_);
  second.Run(&page);
  const int before = MessageCount();
  second.SetErrorText(OVString(L"Windows Media Format Setup failed."));
  CWmfComponent wmf(second);
  EXPECT_FALSE(wmf.OnFailure());
  ASSERT_EQ(MessageCount(), before + 1);
  EXPECT_EQ(MessageText(before), L"Windows Media Format Setup failed. Can not continue with installation.");
}

TEST_F(CDependencyInstallerRun, Wmf_ResultTextsAndNoSetupOnThisWindows) {
  EXPECT_EQ(Wide(CWmfComponent::ResultText(0xD2AF9)), L"");
  EXPECT_EQ(Wide(CWmfComponent::ResultText(0xC00D2AFC)), L"Installation was not successful.");
  EXPECT_EQ(Wide(CWmfComponent::ResultText(0x12345)), L"Unknown error.");
  // Windows of this machine needs no Windows Media Format setup: nothing runs, nothing
  // is shown.
  PlaceRecorder(support_, L"WMFDist95.exe");
  CDependencyInstaller installer(options_);
  CWmfComponent wmf(installer);
  EXPECT_EQ(wmf.GetRequiredVersion(), 0);
  EXPECT_TRUE(wmf.Install());
  EXPECT_EQ(RecordedStarts(), "");
  EXPECT_EQ(MessageCount(), 0);
}

// MSXML 4: a newer library of the support folder replaces the system's; an older one
// does not.
TEST_F(CDependencyInstallerRun, Msxml4_CopiesOnlyNewerLibraries) {
  ovmodtest::CopyModule(L"OVVersioned.dll", support_, L"MSXML4A.DLL");
  ovmodtest::CopyModule(L"OVVersioned.dll", support_, L"MSXML4R.DLL");
  WriteFileBytes(systemFolder_ + L"MSXML4R.DLL", "no version");
  ovmodtest::CopyModule(L"OVVersioned.dll", systemFolder_, L"MSXML4.DLL");
  WriteFileBytes(support_ + L"MSXML4.DLL", "older");
  RecordingProgress page;
  CDependencyInstaller installer(options_);
  installer.Run(&page);
  page.lines.clear();
  CMsxml4Component msxml(installer);
  EXPECT_TRUE(msxml.Install());
  EXPECT_NE(ReadFileText(systemFolder_ + L"MSXML4A.DLL"), "");
  EXPECT_NE(ReadFileText(systemFolder_ + L"MSXML4R.DLL"), "no version");
  EXPECT_NE(ReadFileText(systemFolder_ + L"MSXML4.DLL"), "older");
  EXPECT_TRUE(page.Has(L"status Installing MSXML4 ..."));
  EXPECT_TRUE(page.Has(L"pos 75"));
  EXPECT_EQ(page.lines.back(), L"pos 100");
}

// The start-up media of Install.xml land in "Media\" and a playlist among them is
// named in the settings.
TEST_F(CDependencyInstallerRun, StartupMedia_CopiedWithTheirPlaylist) {
  const std::wstring media = installerFolder_ + L"Bundled\\";
  WriteFileBytes(media + L"Playlist.mpl", "playlist");
  WriteFileBytes(media + L"Songs\\one.mp3", "audio");
  WriteFileBytes(installerFolder_ + L"Install.xml",
                 "<OVIC version=\"1.0\"><Settings><BundledMedia>Bundled</BundledMedia></Settings></OVIC>");
  options_.SetInstallerFolder(OVString(installerFolder_.c_str()));
  options_.ReadInstallXml();
  ASSERT_FALSE(options_.GetMediaFolder().IsEmpty());
  CDependencyInstaller installer(options_);
  CStartupMediaComponent component(installer);
  EXPECT_TRUE(component.Install());
  EXPECT_EQ(ReadFileText(destination_ + L"Media\\Songs\\one.mp3"), "audio");
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"Install - Startup Media"),
            destination_ + L"Media\\Playlist.mpl");
}

}  // namespace
