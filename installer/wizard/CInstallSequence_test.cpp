#include "installer/wizard/CInstallSequence.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupTestSupport.h"
#include "system/files/OVFolders.h"
#include "system/files/OVFileNames.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/process/OVProcessInfo.h"
#include "testing/OVTestSupport.h"

namespace {

using namespace ovsetuptest;

// A page window on a simulated clock: timers fire in the order they fall due, each at
// most once per round (as WM_TIMER does), and a step may take time.
class FakeHost : public CInstallingHost {
 public:
  void SetPageHeader(const OVString& heading, const OVString&) override { Log(L"heading " + Text(heading)); }
  void RefreshChrome() override { ++refreshes; }
  void ShowStatus(const OVString& text) override { Log(L"status " + Text(text)); }
  void ShowProgress(int minimum, int maximum, int position) override {
    if (minimum != lastMinimum || maximum != lastMaximum) {
      Log(L"range " + std::to_wstring(minimum) + L".." + std::to_wstring(maximum));
    }
    lastMinimum = minimum;
    lastMaximum = maximum;
    lastPosition = position;
  }
  void PumpMessages() override {}
  void StartTimer(int id, int milliseconds) override { timers[id] = {now + milliseconds, milliseconds}; }
  void StopTimer(int id) override { timers.erase(id); }
  void ShowPicture(const OVString& path) override {
    const std::wstring text = Text(path);
    pictures.push_back({now, text.substr(text.find_last_of(L'\\') + 1)});
  }
  void MoveOn() override {
    movedOnAt = now;
    Log(L"move on");
  }
  void CancelWizard() override { Log(L"cancel wizard"); }

  // Fires due timers until none is left or the limit passes.
  void Run(CInstallSequence& sequence, int limitMs) {
    while (!timers.empty() && now < limitMs) {
      int id = -1;
      int due = 0;
      for (const auto& [timer, entry] : timers) {
        if (id < 0 || entry.due < due) {
          id = timer;
          due = entry.due;
        }
      }
      if (due > now) now = due;
      timers[id].due = now + timers[id].period;
      sequence.OnTimer(id);
    }
  }

  static std::wstring Text(const OVString& text) { return text.GetText(); }
  void Log(const std::wstring& line) { lines.push_back(line); }
  bool Has(const std::wstring& line) const {
    for (const std::wstring& entry : lines) {
      if (entry == line) return true;
    }
    return false;
  }

  struct Timer {
    int due;
    int period;
  };
  std::map<int, Timer> timers;
  int now = 0;
  int movedOnAt = -1;
  int refreshes = 0;
  int lastMinimum = 0, lastMaximum = 100, lastPosition = 0;
  std::vector<std::wstring> lines;
  std::vector<std::pair<int, std::wstring>> pictures;
};

// Step owners that record their runs, take the time asked of them, and end as asked.
class FakeSteps : public CInstallSteps {
 public:
  explicit FakeSteps(FakeHost& host) : host_(host) {}
  void RunDependencies(CInstallProgress* page) override { Step(L"dependencies", 0, page); }
  void RunFiles(CInstallProgress* page) override { Step(L"files", 1, page); }
  void RunPlugins(CInstallProgress* page) override { Step(L"plug-ins", 2, page); }
  void CancelDependencies() override { runs.push_back(L"cancel dependencies"); }

  std::vector<std::wstring> runs;
  int durations[3] = {0, 0, 0};
  int failing = -1;

 private:
  void Step(const wchar_t* name, int index, CInstallProgress* page) {
    runs.push_back(name);
    host_.now += durations[index];
    if (index == failing) return;
    page->ScheduleNextStep();
  }
  FakeHost& host_;
};

class CInstallSequenceRun : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    options_.SetInstallerFolder(installerFolder_.c_str());
    options_.SetDestinationFolder(destination_.c_str());
  }
  void Picture(const std::wstring& name) { WriteFileBytes(installerFolder_ + L"Setup\\" + name, "picture"); }

  CSetupOptions options_;
  FakeHost host_;
  FakeSteps steps_{host_};
};

// Without promotion settings: one picture for 1000 ms, the steps in order, and the
// wizard moves on once both are done, never earlier than the slideshow's time.
TEST_F(CInstallSequenceRun, Run_StepsInOrderThenMovesOnAfterTheSlideshow) {
  Picture(L"Promo1.png");
  CInstallSequence sequence(options_, steps_, host_);
  EXPECT_EQ(sequence.GetPromoMilliseconds(), 1000);
  EXPECT_EQ(sequence.GetPromoCount(), 1);
  sequence.Start();
  EXPECT_FALSE(sequence.MayGoNext());
  host_.Run(sequence, 60000);

  EXPECT_EQ(steps_.runs, (std::vector<std::wstring>{L"dependencies", L"files", L"plug-ins"}));
  ASSERT_EQ(host_.pictures.size(), 1u);
  EXPECT_EQ(host_.pictures[0].second, L"Promo1.png");
  EXPECT_GE(host_.movedOnAt, 1000);
  EXPECT_LT(host_.movedOnAt, 1000 + 2 * CInstallSequence::kWaitTickMs);
  EXPECT_TRUE(sequence.MayGoNext());
  EXPECT_TRUE(sequence.IsInstallFinished());
  EXPECT_TRUE(sequence.IsPromoFinished());
  EXPECT_TRUE(host_.Has(L"status Finalizing installation..."));
  EXPECT_EQ(host_.lastPosition, host_.lastMaximum);
  EXPECT_TRUE(host_.timers.empty());
}

// Four pictures over 8000 ms change every 2000 ms; file work that ends while picture 2
// shows leaves a wait of 0..19 ticks of 333 ms.
TEST_F(CInstallSequenceRun, Run_SlideshowPacesTheWaitAfterTheSteps) {
  SetProductData({}, "[Installer]\nPromoCount=4\nPromoMinimumMilliseconds=8000\n");
  for (int n = 1; n <= 4; ++n) Picture(L"Promo" + std::to_wstring(n) + L".jpg");
  steps_.durations[1] = 2500;
  CInstallSequence sequence(options_, steps_, host_);
  sequence.Start();
  host_.Run(sequence, 60000);

  ASSERT_EQ(host_.pictures.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(host_.pictures[i].second, L"Promo" + std::to_wstring(i + 1) + L".jpg");
    if (i >= 2) {
      EXPECT_EQ(host_.pictures[i].first - host_.pictures[i - 1].first, 2000);
    }
  }
  EXPECT_TRUE(host_.Has(L"range 0..19"));
  EXPECT_GE(host_.movedOnAt, 8000);
  EXPECT_LT(host_.movedOnAt, 8000 + 2500 + 2 * CInstallSequence::kWaitTickMs);
}

// An installed copy that is already current keeps its files and plug-ins: steps 1 and
// 2 are passed.
TEST_F(CInstallSequenceRun, Run_CurrentInstalledCopyPassesTheFileAndPluginSteps) {
  options_.allowDowngrade = false;
  options_.earlierInstallationFound = true;  // neither program file has a version: equal
  ASSERT_TRUE(options_.IsInstalledCopyCurrent());
  CInstallSequence sequence(options_, steps_, host_);
  sequence.Start();
  host_.Run(sequence, 60000);
  EXPECT_EQ(steps_.runs, (std::vector<std::wstring>{L"dependencies"}));
  EXPECT_TRUE(sequence.MayGoNext());
}

// A step that ends without asking for the next leaves the page where it is, Next
// disabled; a fatal one cancels the wizard; Cancel reaches the dependency step.
TEST_F(CInstallSequenceRun, Run_StepThatFailsStopsTheSequence) {
  steps_.failing = 1;
  CInstallSequence sequence(options_, steps_, host_);
  sequence.Start();
  host_.Run(sequence, 60000);
  EXPECT_EQ(steps_.runs, (std::vector<std::wstring>{L"dependencies", L"files"}));
  EXPECT_FALSE(sequence.MayGoNext());
  EXPECT_EQ(host_.movedOnAt, -1);

  EXPECT_TRUE(sequence.AbortInstall());
  EXPECT_TRUE(host_.Has(L"cancel wizard"));
  sequence.OnCancel();
  EXPECT_EQ(steps_.runs.back(), L"cancel dependencies");
}

// What the steps report reaches the page: headings with the Cancel permission (the
// chrome redrawn), a permission redrawn only when it changes, positions kept in range.
TEST_F(CInstallSequenceRun, Progress_ReportsReachThePage) {
  CInstallSequence sequence(options_, steps_, host_);
  sequence.SetHeader(L"Installing Files", L"Please wait.", true);
  EXPECT_TRUE(sequence.IsCancelAllowed());
  EXPECT_EQ(host_.refreshes, 1);
  sequence.SetCancelAllowed(true);
  EXPECT_EQ(host_.refreshes, 1);
  sequence.SetCancelAllowed(false);
  EXPECT_EQ(host_.refreshes, 2);
  EXPECT_TRUE(host_.Has(L"heading Installing Files"));
  sequence.SetProgressRange(0, 10);
  sequence.SetProgressPos(12);
  EXPECT_EQ(host_.lastPosition, 10);
  sequence.SetProgressPos(-3);
  EXPECT_EQ(host_.lastPosition, 0);
  EXPECT_FALSE(sequence.OnTimer(6));
  EXPECT_FALSE(sequence.OnTimer(99));
}

// The picture in the translator's language wins over the plain one; png over jpg.
TEST_F(CInstallSequenceRun, FindPromoPicture_LanguageFirstThenPlain) {
  Picture(L"Promo1 - English.jpg");
  Picture(L"Promo1.png");
  Picture(L"Promo2 - English.png");
  Picture(L"Promo2 - English.jpg");
  Picture(L"Promo3.png");
  Picture(L"Promo3.jpg");
  Picture(L"Promo4.jpg");
  CInstallSequence sequence(options_, steps_, host_);
  const std::wstring folder = installerFolder_ + L"Setup\\";
  const std::wstring expected[] = {folder + L"Promo1 - English.jpg", folder + L"Promo2 - English.png",
                                   folder + L"Promo3.png", folder + L"Promo4.jpg", L""};
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(std::wstring(sequence.FindPromoPicture(n).GetText()), expected[n - 1]);
  }
}

class InstallPluginPackagesStep : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    options_.SetInstallerFolder(installerFolder_.c_str());
    options_.SetDestinationFolder(destination_.c_str());
    support_ = installerFolder_ + L"Support\\";
    options_.supportFolders.Add(support_.c_str());
    CreateDirectoryW(destination_.c_str(), nullptr);
    PlaceRecorder(destination_, L"Kitloader.exe");
    name_ = L"Step Package " + ProcessTag();
  }
  void TearDown() override {
    DeleteFolderTree(GetTempFolder(true, true) + name_.c_str() + L"\\", nullptr);
    DeleteFolderTree(GetTempFolder(true, true) + (name_ + L" Bad").c_str() + L"\\", nullptr);
    SetupTest::TearDown();
  }
  void Package(const std::wstring& file, const std::wstring& name, const std::wstring& fixture) {
    const std::wstring folder = support_ + file + L"\\";
    WriteFileBytes(folder + file + L".qzp", "<QZPF version=\"2.0\"><Package><Name>" + ovmodtest::Narrow(name) +
                                                "</Name><URL>" + ovmodtest::Narrow(file) +
                                                ".zip</URL><Action>UNZIPDIR</Action>"
                                                "</Package><Actions></Actions></QZPF>");
    ASSERT_TRUE(CopyFileW(ovtest::FixturePath(fixture).c_str(), (folder + file + L".zip").c_str(), FALSE));
  }
  std::wstring Installed(const std::wstring& name) {
    return ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Plugins\\System"), name.c_str());
  }

  CSetupOptions options_;
  RecordingProgress page_;
  std::wstring support_;
  std::wstring name_;
};

// A package that installs, one whose archive is broken (staged for the next logon) and
// a file that is no package (skipped); each package recorded; the step moves on.
TEST_F(InstallPluginPackagesStep, InstallsStagesAndSkipsThenMovesOn) {
  Package(L"good", name_, L"package-files.zip");
  Package(L"bad", name_ + L" Bad", L"package-badcrc.zip");
  WriteFileBytes(support_ + L"junk.qzp", "not a package");
  CPluginStep().InstallPluginPackages(options_, &page_);

  EXPECT_EQ(page_.lines.front(),
            L"header Installing Plugins | Please wait while Setupwright installs and registers plug-ins. | no cancel");
  EXPECT_TRUE(page_.Has(L"range 0..4"));
  EXPECT_TRUE(page_.Has(L"status Installing plug-in '" + name_ + L"'"));
  EXPECT_TRUE(page_.Has(L"pos 4"));
  EXPECT_EQ(page_.nextSteps, 1);
  EXPECT_EQ(page_.lines.back(), L"next");
  EXPECT_EQ(Installed(name_), L"installed");
  EXPECT_EQ(Installed(name_ + L" Bad"), L"installed");
  ASSERT_EQ(options_.finalizeList.GetCount(), 1);
  EXPECT_EQ(std::wstring(options_.finalizeList.Get(0).GetText()), destination_ + L"Setup\\bad.qzp|");
  EXPECT_TRUE(PathExists(destination_ + L"Setup\\bad.zip"));
}

// At start-up the process names the folder of an earlier installation of the product as
// its program folder, or none on a first installation; the plug-ins, Kitloader and the
// pages after this step belong to the product just installed in the destination.
TEST_F(InstallPluginPackagesStep, WorksOnTheProductInTheDestinationFolder) {
  const ScratchCurrentFolder current;
  const std::wstring earlier = ovmodtest::MakeScratchFolder();
  PlaceRecorder(earlier, L"Kitloader.exe");
  WriteRegistryDword(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"General - Enable Shell Integration", 1);
  options_.shellExtensionInPlace = true;
  const std::wstring folder = support_ + L"copy\\";
  WriteFileBytes(folder + L"copy.qzp", "<QZPF version=\"2.0\"><Package><Name>" + ovmodtest::Narrow(name_) +
                                           "</Name><URL>copy.zip</URL><Action>UNZIPDIR</Action></Package><Actions>"
                                           "<FileEntry><File>readme.txt</File><Action><Command>COPY_PLUGINDIR"
                                           "</Command><Param></Param></Action></FileEntry></Actions></QZPF>");
  ASSERT_TRUE(CopyFileW(ovtest::FixturePath(L"package-files.zip").c_str(), (folder + L"copy.zip").c_str(), FALSE));
  for (const std::wstring& startFolder : {std::wstring(), earlier}) {
    SCOPED_TRACE(ovmodtest::Narrow(startFolder));
    DeleteFileW(record_.c_str());
    DeleteFolderTree(OVString((destination_ + L"Plugins\\").c_str()), nullptr);
    info_->SetInstallPath(OVString(startFolder.c_str()), false, false);
    CPluginStep().InstallPluginPackages(options_, &page_);
    EXPECT_TRUE(PathExists(destination_ + L"Plugins\\readme.txt"));
    EXPECT_FALSE(PathExists(current.Path() + L"Plugins"));
    EXPECT_FALSE(PathExists(earlier + L"Plugins"));
    const std::string starts = RecordedStarts();
    EXPECT_NE(starts.find("\"" + ovmodtest::Narrow(destination_) + "Kitloader.exe\" /RegDLL Shell Extensions"),
              std::string::npos)
        << starts;
    EXPECT_EQ(starts.find(ovmodtest::Narrow(earlier)), std::string::npos) << starts;
    EXPECT_EQ(std::wstring(GetProgramFolder().GetText()), destination_);
  }
}

// The shell extension is registered through Kitloader only when the shell integration
// is on and its library is in place.
TEST_F(InstallPluginPackagesStep, RegistersTheShellExtensionWhenOnAndInPlace) {
  struct Case {
    int integration;  // -1: not stored
    bool inPlace;
    bool registers;
  } const cases[] = {{1, true, true}, {1, false, false}, {0, true, false}, {-1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.integration * 10 + c.inPlace);
    DeleteFileW(record_.c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, NodeKey(L"Properties").c_str());
    if (c.integration >= 0) {
      WriteRegistryDword(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"General - Enable Shell Integration",
                         c.integration);
    }
    options_.shellExtensionInPlace = c.inPlace;
    CPluginStep().InstallPluginPackages(options_, &page_);
    EXPECT_EQ(RecordedStarts().find("/RegDLL Shell Extensions") != std::string::npos, c.registers)
        << RecordedStarts();
  }
}

}  // namespace
