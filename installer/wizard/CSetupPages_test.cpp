// The pages of the setup wizard under the virtual display with the real controls, each
// in a wizard of its own (or with the page that follows it): clicks on the controls and
// the buttons are posted, timers of the pages fire as they do in a run, and the steps of
// a test run from a timer of the wizard, so that the pages' own timers keep their turn.
// Shortcuts go to test folders, registry values to the test's key, the installation's
// steps to stand-ins; a screenshot of every page is kept.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupTestSupport.h"
#include "installer/wizard/CAppearancePage.h"
#include "installer/wizard/CDestinationPage.h"
#include "installer/wizard/CFileAssociationsPage.h"
#include "installer/wizard/CInstallCompletePage.h"
#include "installer/wizard/CInstallingPage.h"
#include "installer/wizard/CSetupTypePages.h"
#include "installer/wizard/CSetupWizard.h"
#include "installer/wizard/CShortcutsPage.h"
#include "installer/wizard/CWelcomePage.h"
#include "system/filetypes/OVFileTypeTestSupport.h"
#include "testing/OVScreenshot.h"
#include "ui/controls/buttons/OVButton.h"
#include "ui/controls/buttons/OVCheckbox.h"
#include "ui/controls/factory/OVControlsSetup.h"
#include "ui/controls/filename/OVFilenameWnd.h"
#include "ui/framework/dialogs/OVDialogTestSupport.h"
#include "ui/framework/native/OVNativeWnd.h"
#include "ui/controls/tabs/OVTabBar.h"
#include "ui/lists/report/OVReportCtrlRich.h"

namespace {

using namespace ovsetuptest;

// A setup wizard with the pages a test adds. Its steps run on a timer of the wizard, one
// per tick; a step that answers false is asked again at the next tick (it waits for
// something the pages do on their own timers).
class PageWizard : public CSetupWizard {
 public:
  static constexpr UINT_PTR kStepTimer = 7777;
  static constexpr UINT kStepMs = 30;
  // A run never waits longer than this for its steps.
  static constexpr int kStepLimit = 1000;

  explicit PageWizard(CSetupOptions& options) : CSetupWizard(options, false) {}

  template <typename Page, typename... Arguments>
  Page* Add(Arguments... arguments) {
    auto page = std::make_unique<Page>(this, arguments...);
    Page* added = page.get();
    AddPage(added, false);
    pages_.push_back(std::move(page));
    return added;
  }
  // The wizard's own setup without the program's icons and its coming to the front: a
  // test's wizard takes the activation from no other test program on the display.
  void Initialize() override { OVWizardWnd::Initialize(); }
  // Runs the steps, the wizard shown or not; the modal result. Without an owner, as the
  // program runs it (an owner disabled by the modal run would grey the pages' controls).
  int Run(bool shown) {
    if (!CreatePopup(OVWndRef(), 0, 0, true, shown)) return -100;
    Relayout(true);
    SetTimer(kStepTimer, kStepMs);
    return RunModalLoop();
  }
  LRESULT OnTimer(UINT_PTR id) override {
    if (id != kStepTimer) return CSetupWizard::OnTimer(id);
    if (inStep_) return 0;  // a step that pumps messages is not entered again
    if (++ticks_ > kStepLimit) {
      ADD_FAILURE() << "the steps did not end; stopped at step " << step_;
      Cancel();
      return 0;
    }
    inStep_ = true;
    if (step_ < steps.size() && steps[step_](*this)) ++step_;
    inStep_ = false;
    return 0;
  }

  // The page shown and its texts.
  OVWizardPage* Current() const { return GetPage(-1); }
  std::wstring Heading() const { return GetHeading().GetText(); }
  std::wstring Title() { return GetCaption().GetText(); }
  std::wstring NextText() { return GetNextButton()->GetText().GetText(); }
  bool NextEnabled() { return GetNextButton()->IsEnabled(false); }
  bool BackEnabled() { return GetBackButton()->IsEnabled(false); }
  bool CancelEnabled() { return GetCancelButton()->IsEnabled(false); }
  // A click on a button of the bar, once the guard after a page change has passed.
  void Click(const OVWndRef& button) {
    ::Sleep(OVWizardWnd::kButtonGuardMs + 20);
    ovuitest::PostClick(GetButtonBar().Get(), button);
  }
  // A click on a windowless control of the page shown. A check box hits only where it
  // was painted: the page is painted off the screen first, so that the wizard need not
  // be shown (a shown one takes the activation from other test programs).
  void ClickOnPage(const OVWndRef& control) {
    OVWizardPage* page = Current();
    page->PaintWindow(nullptr, page->GetClientRect());
    ovuitest::PostClick(page, control);
  }
  // Keeps the wizard's look as a test artifact.
  void Screenshot(const wchar_t* name) {
    Relayout(true);
    ::UpdateWindow(GetHwnd());
    ::RedrawWindow(GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The display shows what was painted a moment later; a step that runs meanwhile
    // waits for its turn (OnTimer).
    ovtest::PumpUntil([] { return false; }, 300);
    EXPECT_FALSE(ovtest::SaveWindowScreenshot(GetHwnd(), name).empty());
  }

  std::vector<std::function<bool(PageWizard&)>> steps;

 private:
  std::vector<std::unique_ptr<OVWizardPage>> pages_;
  bool inStep_ = false;
  size_t step_ = 0;
  int ticks_ = 0;
};

// Stand-ins for the installation's steps: each reports and moves on at once.
class QuickSteps : public CInstallSteps {
 public:
  void RunDependencies(CInstallProgress* page) override { Step(L"dependencies", page); }
  void RunFiles(CInstallProgress* page) override {
    page->SetHeader(L"Installing Files", L"Please wait while Setupwright installs files.", false);
    page->SetProgressRange(0, 10);
    page->SetProgressPos(6);
    page->SetStatus(L"Copying Quavera.exe");
    Step(L"files", page);
  }
  void RunPlugins(CInstallProgress* page) override { Step(L"plug-ins", page); }
  void CancelDependencies() override { runs.push_back(L"cancel"); }

  std::vector<std::wstring> runs;
  bool hold = false;  // the file step waits for the test
  CInstallProgress* held = nullptr;

 private:
  void Step(const wchar_t* name, CInstallProgress* page) {
    runs.push_back(name);
    if (hold && std::wstring(name) == L"files") {
      held = page;
      return;
    }
    page->ScheduleNextStep();
  }
};

class CSetupPages : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    ovui::ConnectControls();
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    SetProductData({{"Title", "Quavera Test"},
                    {"ProgramName", "Quavera"},
                    {"ProgramFileName", "Quavera.exe"},
                    {"InstallationName", ovmodtest::Narrow(ProductName()) + " 1"},
                    {"StartMenuFolderName", "Quavera Folder"},
                    {"StartMenuVersion", "3"},
                    {"LauncherPath", kLauncherPath}});
    options_.SetInstallerFolder(installerFolder_.c_str());
    places_ = ovmodtest::MakeScratchFolder();
    ovsetup::CShortcutFolders folders;
    folders.programsMenu = (places_ + L"Programs\\").c_str();
    folders.appData = (places_ + L"AppData\\").c_str();
    folders.desktop = (places_ + L"Desktop\\").c_str();
    CreateDirectoryW(folders.desktop, nullptr);
    ovsetup::SetShortcutFoldersForTesting(&folders);
  }
  void TearDown() override {
    ovsetup::SetShortcutFoldersForTesting(nullptr);
    CoUninitialize();
    SetupTest::TearDown();
  }
  void InstallProgram() {
    CreateDirectoryW(destination_.c_str(), nullptr);
    WriteFileBytes(destination_ + L"Quavera.exe", "program");
    options_.SetDestinationFolder(destination_.c_str());
  }

  CSetupOptions options_;
  std::wstring places_;
};

// ---- Welcome ----

TEST_F(CSetupPages, Welcome_ShowsTheLicenceAndAcceptsItWithNext) {
  WriteFileBytes(installerFolder_ + L"License.txt", "First line\nSecond line");
  PageWizard wizard(options_);
  CWelcomePage* welcome = wizard.Add<CWelcomePage>();
  wizard.Add<CSetupTypePage>();
  std::wstring licence;
  wizard.steps = {
      [&](PageWizard& w) {
        EXPECT_EQ(w.Heading(), L"Welcome");
        EXPECT_EQ(w.NextText(), L"Accept");
        EXPECT_FALSE(w.BackEnabled());
        licence = welcome->GetLicenseView().Get()->GetText().GetText();
        // The search for earlier installations has run.
        return !options_.uninstallKeyName.IsEmpty();
      },
      [&](PageWizard& w) {
        w.Click(w.GetNextButton());
        return true;
      },
      [&](PageWizard& w) {
        if (w.Heading() != L"Setup Type") return false;
        w.Click(w.GetCancelButton());
        return true;
      },
  };
  EXPECT_EQ(wizard.Run(false), 2);
  EXPECT_EQ(licence, L"First line\r\nSecond line");
  EXPECT_FALSE(options_.express);
}

// Silent runs leave the page by themselves; the pages after it pass themselves.
TEST_F(CSetupPages, Welcome_SilentRunMovesOnWithoutAClick) {
  options_.silent = true;
  PageWizard wizard(options_);
  wizard.Add<CWelcomePage>();
  wizard.Add<CSetupTypePage>();
  wizard.Add<CCustomSetupPage>();
  EXPECT_EQ(wizard.Run(false), 1);
  EXPECT_FALSE(options_.express);
  EXPECT_FALSE(options_.portable);
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, NodeKey(L"Installer"), L"Run Auto Install", 9), 9u);
}

// The stored wish starts the countdown: the title counts the seconds, and at its end
// an express installation goes on by itself past the setup-type pages.
TEST_F(CSetupPages, Welcome_CountdownEndsInAnExpressInstallation) {
  WriteRegistryDword(HKEY_CURRENT_USER, NodeKey(L"Installer"), L"Run Auto Install", 1);
  PageWizard wizard(options_);
  CWelcomePage* welcome = wizard.Add<CWelcomePage>();
  wizard.Add<CSetupTypePage>();
  wizard.Add<CCustomSetupPage>();
  std::wstring title;
  wizard.steps = {
      [&](PageWizard&) {
        if (options_.uninstallKeyName.IsEmpty()) return false;
        ::PostMessageW(welcome->GetHwnd(), WM_TIMER, CWelcomePage::kCountdownTickTimer, 0);
        return true;
      },
      [&](PageWizard& w) {
        title = w.Title();
        ::PostMessageW(welcome->GetHwnd(), WM_TIMER, CWelcomePage::kCountdownEndTimer, 0);
        return true;
      },
  };
  EXPECT_EQ(wizard.Run(false), 1);
  EXPECT_NE(title.find(L"Quavera Test - Setupwright (Auto Install in "), std::wstring::npos) << title;
  EXPECT_TRUE(options_.express);
  EXPECT_TRUE(options_.autoInstalled);
}

// ---- Setup type and destination ----

// Custom, then Portable: the destination starts empty and is refused so; a folder typed
// in is checked, created and taken.
TEST_F(CSetupPages, SetupTypeCustomPortableThenDestination) {
  PageWizard wizard(options_);
  CSetupTypePage* type = wizard.Add<CSetupTypePage>();
  CCustomSetupPage* custom = wizard.Add<CCustomSetupPage>();
  CDestinationPage* destination = wizard.Add<CDestinationPage>();
  const std::wstring portableFolder = ovmodtest::MakeScratchFolder() + L"Portable\\";
  std::wstring field = L"<none>";
  wizard.steps = {
      [&](PageWizard& w) {
        EXPECT_EQ(type->GetChoices().GetSelection(), 0);
        w.ClickOnPage(type->GetChoices().GetRadio(1));
        w.ClickOnPage(OVWndRef(type->GetAutoInstallBox()));
        return true;
      },
      [&](PageWizard& w) {
        EXPECT_EQ(type->GetChoices().GetSelection(), 1);
        w.Click(w.GetNextButton());
        return true;
      },
      [&](PageWizard& w) {
        if (w.Current() != custom) return false;
        w.ClickOnPage(custom->GetChoices().GetRadio(1));
        return true;
      },
      [&](PageWizard& w) {
        w.Click(w.GetNextButton());
        return true;
      },
      [&](PageWizard& w) {
        if (w.Current() != destination) return false;
        EXPECT_EQ(destination->GetFolderField()->GetMode(), CDestinationPage::kFolderMode);
        field = destination->GetFolderField()->GetEdit().Get()->GetText().GetText();
        w.Click(w.GetNextButton());  // an empty folder: refused
        return true;
      },
      [&](PageWizard& w) {
        if (MessageCount() < 1) return false;
        EXPECT_EQ(w.Current(), destination);
        // Typed without the trailing backslash, which the field's path adds.
        destination->GetFolderField()->GetEdit().Get()->SetText(
            portableFolder.substr(0, portableFolder.size() - 1).c_str());
        w.Click(w.GetNextButton());
        return true;
      },
  };
  EXPECT_EQ(wizard.Run(false), 1);
  EXPECT_EQ(field, L"");
  ASSERT_EQ(MessageCount(), 1);
  EXPECT_NE(MessageText(0).find(L"Quavera can not be installed to an empty folder."), std::wstring::npos);
  EXPECT_FALSE(options_.express);
  EXPECT_TRUE(options_.portable);
  EXPECT_EQ(std::wstring(options_.GetDestinationFolder().GetText()), portableFolder);
  EXPECT_TRUE(PathExists(portableFolder));
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, NodeKey(L"Installer"), L"Run Auto Install", 9), 1u);
}

// Express passes the portable page and the destination, which takes its default.
TEST_F(CSetupPages, SetupTypeExpressPassesTheLaterPages) {
  SetProductData({{"InstallToPath", ovmodtest::Narrow(destination_)}});
  PageWizard wizard(options_);
  wizard.Add<CSetupTypePage>();
  wizard.Add<CCustomSetupPage>();
  wizard.Add<CDestinationPage>();
  wizard.steps = {[&](PageWizard& w) {
    w.Click(w.GetNextButton());
    return true;
  }};
  EXPECT_EQ(wizard.Run(false), 1);
  EXPECT_TRUE(options_.express);
  EXPECT_FALSE(options_.portable);
  EXPECT_EQ(std::wstring(options_.GetDestinationFolder().GetText()), destination_);
  EXPECT_TRUE(PathExists(destination_));
  EXPECT_EQ(MessageCount(), 0);
}

// Over an earlier installation whose folder can no longer be made (here a file stands in
// its way, as a drive that is gone would), the page shows with the refusal; the folder
// the person then types is the one checked and taken, not the old one again.
TEST_F(CSetupPages, DestinationOverAnEarlierInstallationTakesTheFolderTypedAfterARefusal) {
  const std::wstring places = ovmodtest::MakeScratchFolder();
  WriteFileBytes(places + L"Gone", "a file, not a folder");
  info_->SetInstallPath(OVString((places + L"Gone\\Quavera\\").c_str()), false, false);
  options_.earlierInstallationFound = true;
  options_.upgrade = true;
  options_.express = true;
  PageWizard wizard(options_);
  CDestinationPage* destination = wizard.Add<CDestinationPage>();
  const std::wstring typed = places + L"New Place\\";
  wizard.steps = {
      [&](PageWizard& w) {
        if (MessageCount() < 1 || w.Current() != destination) return false;
        destination->GetFolderField()->GetEdit().Get()->SetText(typed.c_str());
        w.Click(w.GetNextButton());
        return true;
      },
      [&](PageWizard& w) {
        // Still here after a second refusal: the typed folder was never looked at.
        if (MessageCount() >= 2) w.Cancel();
        return false;
      },
  };
  EXPECT_EQ(wizard.Run(false), 1);
  ASSERT_GE(MessageCount(), 1);
  EXPECT_NE(MessageText(0).find(L"Failed to create"), std::wstring::npos);
  EXPECT_EQ(MessageCount(), 1);
  EXPECT_FALSE(options_.express);
  EXPECT_EQ(std::wstring(options_.GetDestinationFolder().GetText()), typed);
  EXPECT_TRUE(PathExists(typed));
}

// ---- The setup wizard's own pages ----

// The program's wizard holds the nine pages in the order of an installation.
TEST_F(CSetupPages, SetupWizard_HoldsItsPagesInOrder) {
  CSetupWizard wizard(options_);
  const char* const expected[] = {"CWelcomePage",         "CSetupTypePage",  "CCustomSetupPage",
                                  "CDestinationPage",     "CInstallingPage", "CAppearancePage",
                                  "CFileAssociationsPage", "CShortcutsPage", "CInstallCompletePage"};
  ASSERT_EQ(wizard.GetPageCount(), 9);
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(wizard.GetPage(i), nullptr);
    EXPECT_STREQ(wizard.GetPage(i)->GetClassName(), expected[i]);
    EXPECT_TRUE(wizard.GetPage(i)->IsKindOf("CSetupPage"));
  }
  EXPECT_EQ(wizard.GetPage(CSetupWizard::kInstallingPageIndex)->GetClassName(), std::string("CInstallingPage"));
}

// A page that always shows, to stop a walk after the pages under test.
class StopPage : public CSetupPage {
 public:
  explicit StopPage(OVWizardWnd* wizard) : CSetupPage(wizard, OVString(L"Stop"), OVString()) {}
  bool CanSkip() override { return false; }
};

// Custom and Portable, then Back to the first page and Express: the portable choice is
// cleared again and the Normal/Portable page passes itself.
TEST_F(CSetupPages, SetupTypeBackToExpressClearsPortable) {
  PageWizard wizard(options_);
  CSetupTypePage* type = wizard.Add<CSetupTypePage>();
  CCustomSetupPage* custom = wizard.Add<CCustomSetupPage>();
  StopPage* stop = wizard.Add<StopPage>();
  bool portableOnTheWay = false;
  bool backOnCustom = false;
  wizard.steps = {
      [&](PageWizard& w) {
        w.ClickOnPage(type->GetChoices().GetRadio(1));  // Custom
        w.Click(w.GetNextButton());
        return true;
      },
      [&](PageWizard& w) {
        if (w.Current() != custom) return false;
        backOnCustom = w.BackEnabled();
        w.ClickOnPage(custom->GetChoices().GetRadio(1));  // Portable
        w.Click(w.GetNextButton());
        return true;
      },
      [&](PageWizard& w) {
        if (w.Current() != stop) return false;
        portableOnTheWay = options_.portable;
        w.Click(w.GetBackButton());
        return true;
      },
      [&](PageWizard& w) {
        if (w.Current() != custom) return false;
        w.Click(w.GetBackButton());
        return true;
      },
      [&](PageWizard& w) {
        if (w.Current() != type) return false;
        // The page shows as it was left.
        EXPECT_EQ(type->GetChoices().GetSelection(), 1);
        w.ClickOnPage(type->GetChoices().GetRadio(0));  // Express
        w.Click(w.GetNextButton());
        return true;
      },
      [&](PageWizard& w) {
        if (w.Current() != stop) return false;  // the Normal/Portable page passed itself
        w.Click(w.GetNextButton());
        return true;
      },
  };
  EXPECT_EQ(wizard.Run(false), 1);
  EXPECT_TRUE(backOnCustom);
  EXPECT_TRUE(portableOnTheWay);
  EXPECT_TRUE(options_.express);
  EXPECT_FALSE(options_.portable);
}

// ---- Shortcuts ----

TEST_F(CSetupPages, Shortcuts_TheTickedOnesAreMadeOnNext) {
  InstallProgram();
  PageWizard wizard(options_);
  CShortcutsPage* shortcuts = wizard.Add<CShortcutsPage>();
  bool startTicked = false;
  bool desktopTicked = false;
  bool cancelEnabled = true;
  wizard.steps = {
      [&](PageWizard& w) {
        // The page comes after the Installing page: the run can no longer be cancelled.
        cancelEnabled = w.CancelEnabled();
        startTicked = shortcuts->GetStartMenuBox()->GetCheck() != 0;
        desktopTicked = shortcuts->GetDesktopBox()->GetCheck() != 0;
        w.ClickOnPage(OVWndRef(shortcuts->GetDesktopBox()));
        return true;
      },
      [&](PageWizard& w) {
        w.Click(w.GetNextButton());
        return true;
      },
  };
  EXPECT_EQ(wizard.Run(false), 1);
  EXPECT_FALSE(cancelEnabled);
  EXPECT_TRUE(startTicked);
  EXPECT_TRUE(desktopTicked);
  EXPECT_TRUE(PathExists(places_ + L"Programs\\Quavera Folder\\Quavera Test.lnk"));
  EXPECT_FALSE(PathExists(places_ + L"Desktop\\Quavera Test.lnk"));
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, NodeKey(L"Installer"), L"Create Start Menu", 9), 1u);
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, NodeKey(L"Installer"), L"Start Menu Version", 9), 3u);
}

// The pages' texts as a person reads them: the welcome names the product, the
// destination names the button beside its field, and the shortcuts' prompt ends its
// sentence.
TEST_F(CSetupPages, PageTexts_NameTheProductAndTheButtonAndEndTheirSentences) {
  InstallProgram();
  PageWizard texts(options_);
  CWelcomePage* welcome = texts.Add<CWelcomePage>();
  CDestinationPage* destination = texts.Add<CDestinationPage>();
  PageWizard wizard(options_);
  CShortcutsPage* shortcuts = wizard.Add<CShortcutsPage>();
  std::wstring prompt;
  wizard.steps = {
      [&](PageWizard& w) {
        prompt = shortcuts->GetPromptLabel().Get()->GetText().GetText();
        w.Cancel();
        return true;
      },
  };
  wizard.Run(false);
  EXPECT_EQ(std::wstring(welcome->GetDescription().GetText()), L"Welcome to the Quavera Test Setupwright.");
  EXPECT_EQ(std::wstring(destination->GetDescription().GetText()),
            L"Click Next to install to this folder, or click Browse to install to a different folder.");
  EXPECT_EQ(prompt, L"Setupwright is now ready to install shortcuts. Please select from the following options.");
}

// ---- Installing and Install Complete ----

// The steps run, the page follows them, moves on by itself once the slideshow has run,
// and Finish leaves the marker that names the program to run.
TEST_F(CSetupPages, InstallingThenComplete_RunsTheStepsAndFinishes) {
  InstallProgram();
  QuickSteps steps;
  PageWizard wizard(options_);
  CInstallingPage* installing = wizard.Add<CInstallingPage>(static_cast<CInstallSteps*>(&steps));
  CInstallCompletePage* complete = wizard.Add<CInstallCompletePage>();
  bool back = true;
  bool next = true;
  bool runTicked = false;
  std::wstring heading;
  wizard.steps = {
      [&](PageWizard& w) {
        back = w.BackEnabled();
        next = w.NextEnabled();
        return true;
      },
      [&](PageWizard& w) {
        if (w.Current() != complete) return false;
        heading = w.Heading();
        runTicked = complete->GetRunBox().Get() != nullptr && complete->GetRunBox()->GetCheck() != 0;
        w.Click(w.GetNextButton());
        return true;
      },
  };
  EXPECT_EQ(wizard.Run(false), 1);
  EXPECT_FALSE(back);
  EXPECT_FALSE(next);
  EXPECT_EQ(steps.runs, (std::vector<std::wstring>{L"dependencies", L"files", L"plug-ins"}));
  EXPECT_TRUE(installing->GetSequence()->IsInstallFinished());
  EXPECT_EQ(heading, L"Install Complete");
  EXPECT_TRUE(runTicked);
  EXPECT_EQ(complete->GetFinalAction(), ovsetup::kFinishRun);
  EXPECT_TRUE(PathExists(installerFolder_ + L"Finish.txt"));
}

// ---- Appearance ----

TEST_F(CSetupPages, Appearance_ListsTheSkinsOfEachViewAndStoresTheChoice) {
  SetProductData({}, "[General]\nDoveZoza=Blue\nMiniSkin=Slim\n");
  const std::wstring standard = destination_ + L"Skins\\Standard View\\";
  const std::wstring mini = destination_ + L"Skins\\Mini View\\";
  WriteFileBytes(standard + L"Blue\\main.xml", "<QZMS version=\"3\"><Skin Name=\"Blue\"/><MAINFRAME/></QZMS>");
  WriteFileBytes(standard + L"Red\\main.xml", "<QZMS version=\"3\"><Skin Name=\"Red\"/><MAINFRAME/></QZMS>");
  WriteFileBytes(mini + L"Tiny\\main.xml", "<QZS version=\"1\"><Skin Name=\"Tiny\"/></QZS>");
  PageWizard wizard(options_);
  CAppearancePage* appearance = wizard.Add<CAppearancePage>();
  std::vector<std::wstring> standardRows;
  std::vector<std::wstring> miniRows;
  wizard.steps = {
      [&](PageWizard&) {
        for (int i = 0; i < appearance->GetRowCount(); ++i) standardRows.push_back(appearance->GetRowText(i).GetText());
        EXPECT_EQ(appearance->GetSelectedRow(), 0);  // Blue, the default
        appearance->SelectRow(1);                     // Red
        appearance->SelectView(CSkinSelection::kMiniView);
        for (int i = 0; i < appearance->GetRowCount(); ++i) miniRows.push_back(appearance->GetRowText(i).GetText());
        appearance->SelectRow(1);  // Tiny
        return true;
      },
      [&](PageWizard& w) {
        w.Click(w.GetNextButton());
        return true;
      },
  };
  EXPECT_EQ(wizard.Run(false), 1);
  EXPECT_EQ(standardRows, (std::vector<std::wstring>{L"Blue", L"Red"}));
  EXPECT_EQ(miniRows, (std::vector<std::wstring>{L"Slim", L"Tiny"}));
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"Standard View Skin"),
            standard + L"Red\\");
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"Mini View Skin"), mini + L"Tiny\\");
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, NodeKey(L"Installer"), L"No Show Appearance Page", 9), 1u);
}

// A click at a point of a windowless control of the page shown (the control's client
// coordinates), painted off the screen first as ClickOnPage does.
void ClickOnPageAt(OVWizardPage* page, const OVWndRef& control, POINT point) {
  page->PaintWindow(nullptr, page->GetClientRect());
  const RECT rect = control.Get()->GetRectInHost();
  const LPARAM at = MAKELPARAM(rect.left + point.x, rect.top + point.y);
  ::PostMessageW(page->GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageW(page->GetHwnd(), WM_LBUTTONUP, 0, at);
}

TEST_F(CSetupPages, Appearance_ClicksOnTheTabAndARowChooseTheMiniSkin) {
  SetProductData({}, "[General]\nDoveZoza=Blue\nMiniSkin=Slim\n");
  const std::wstring standard = destination_ + L"Skins\\Standard View\\";
  const std::wstring mini = destination_ + L"Skins\\Mini View\\";
  WriteFileBytes(standard + L"Blue\\main.xml", "<QZMS version=\"3\"><Skin Name=\"Blue\"/><MAINFRAME/></QZMS>");
  WriteFileBytes(mini + L"Tiny\\main.xml", "<QZS version=\"1\"><Skin Name=\"Tiny\"/></QZS>");
  PageWizard wizard(options_);
  CAppearancePage* appearance = wizard.Add<CAppearancePage>();
  std::vector<std::wstring> miniRows;
  int shownView = -1;
  int selectedRow = -1;
  wizard.steps = {
      [&](PageWizard& w) {
        auto* tabs = static_cast<OVTabBar*>(appearance->GetViewTabs().Get());
        const RECT cell = tabs->GetTab(1)->cell;
        ClickOnPageAt(w.Current(), appearance->GetViewTabs(),
                      POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
        return true;
      },
      [&](PageWizard& w) {
        if (appearance->GetShownView() != CSkinSelection::kMiniView) return false;
        shownView = appearance->GetShownView();
        for (int i = 0; i < appearance->GetRowCount(); ++i) miniRows.push_back(appearance->GetRowText(i).GetText());
        auto* list = static_cast<OVReportCtrlRich*>(appearance->GetSkinList().Get());
        RECT row{};
        EXPECT_TRUE(list->GetItemRectAt(1, row, false));
        ClickOnPageAt(w.Current(), appearance->GetSkinList(), POINT{row.left + 20, (row.top + row.bottom) / 2});
        return true;
      },
      [&](PageWizard& w) {
        if (appearance->GetSelectedRow() != 1) return false;
        selectedRow = appearance->GetSelectedRow();
        w.Click(w.GetNextButton());
        return true;
      },
  };
  EXPECT_EQ(wizard.Run(false), 1);
  EXPECT_EQ(shownView, CSkinSelection::kMiniView);
  EXPECT_EQ(miniRows, (std::vector<std::wstring>{L"Slim", L"Tiny"}));
  EXPECT_EQ(selectedRow, 1);
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"Mini View Skin"), mini + L"Tiny\\");
}

// ---- File associations ----

TEST_F(CSetupPages, FileAssociations_CategoryRowsTakeNoTickTypeRowsDo) {
  CreateDirectoryW(destination_.c_str(), nullptr);
  PlaceRecorder(destination_, L"Kitloader.exe");
  PageWizard wizard(options_);
  CFileAssociationsPage* page = wizard.Add<CFileAssociationsPage>();
  std::vector<bool> categoryTicks;
  bool aacTicked = false;
  bool mp3Ticked = true;
  wizard.steps = {
      [&](PageWizard& w) {
        auto* list = static_cast<OVReportCtrlRich*>(page->GetTypeList().Get());
        const OVObjArray<CFileTypeRow>& rows = page->GetRows();
        for (int i = 0; i < rows.GetCount(); ++i) {
          if (rows[i]->category) {
            list->ToggleItemCheck(list->GetItemAt(i));
            categoryTicks.push_back(list->GetCheckStateAt(i) != 0);
          } else if (rows[i]->text.Find(L"(aac)") >= 0) {
            list->ToggleItemCheck(list->GetItemAt(i));
          } else if (rows[i]->text.Find(L"(mp3)") >= 0) {
            page->SetRowChecked(i, false);
          }
        }
        for (int i = 0; i < page->GetRows().GetCount(); ++i) {
          const CFileTypeRow& row = *page->GetRows()[i];
          if (row.text.Find(L"(aac)") >= 0) aacTicked = row.checked;
          if (row.text.Find(L"(mp3)") >= 0) mp3Ticked = row.checked;
        }
        w.Click(w.GetNextButton());
        return true;
      },
  };
  EXPECT_EQ(wizard.Run(false), 1);
  EXPECT_EQ(categoryTicks, std::vector<bool>(categoryTicks.size(), false));
  EXPECT_FALSE(categoryTicks.empty());
  EXPECT_TRUE(aacTicked);
  EXPECT_FALSE(mp3Ticked);
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"File Associations - Selected Media Types"),
            L"aac;aiff;aif;flac;m4a;wav");
}

// The ticks the page opens with: the defaults on a first installation; after an
// uninstallation, which keeps the stored choice and gives the types back, that choice.
// Next stores what is ticked then (nothing after Unselect All) and starts Kitloader.
TEST_F(CSetupPages, FileAssociations_OpensWithTheDefaultsOrTheChoiceStoredBefore) {
  struct Case {
    const char* name;
    const wchar_t* stored;  // null: none
    bool unselectAll;
    std::wstring offered, storedAfter;
  } const cases[] = {
      {"first installation", nullptr, false, L"aiff;aif;flac;mp3;m4a;wav", L"aiff;aif;flac;mp3;m4a;wav"},
      {"first installation, Unselect All", nullptr, true, L"aiff;aif;flac;mp3;m4a;wav", L""},
      {"after an uninstallation", L"OGG;mp3", false, L"mp3;ogg", L"mp3;ogg"},
  };
  CreateDirectoryW(destination_.c_str(), nullptr);
  PlaceRecorder(destination_, L"Kitloader.exe");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegDeleteTreeW(HKEY_CURRENT_USER, NodeKey(L"Properties").c_str());
    DeleteFileW(record_.c_str());
    if (c.stored != nullptr) {
      WriteRegistryString(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"File Associations - Selected Media Types",
                          c.stored);
    }
    PageWizard wizard(options_);
    CFileAssociationsPage* page = wizard.Add<CFileAssociationsPage>();
    OVStringArray offered;
    wizard.steps = {
        [&](PageWizard& w) {
          CFileTypeSelection::GetSelection(page->GetRows(), offered, nullptr);
          if (c.unselectAll) w.ClickOnPage(OVWndRef(page->GetUnselectAllButton()));
          return true;
        },
        [&](PageWizard& w) {
          w.Click(w.GetNextButton());
          return true;
        },
    };
    EXPECT_EQ(wizard.Run(false), 1);
    EXPECT_EQ(std::wstring(offered.Join(L";").GetText()), c.offered);
    EXPECT_EQ(
        ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"File Associations - Selected Media Types"),
        c.storedAfter);
    EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"File Associations - Set", 9), 1u);
    EXPECT_NE(RecordedStarts().find("/RegFileAssociations"), std::string::npos);
  }
}

// A product without a launcher opens no media type: the page is passed, the stored
// choice stays as it was, and Kitloader is started all the same (it gives back what an
// earlier installation claimed).
TEST_F(CSetupPages, FileAssociations_WithoutALauncherThePageIsPassedAndTheChoiceKept) {
  CreateDirectoryW(destination_.c_str(), nullptr);
  PlaceRecorder(destination_, L"Kitloader.exe");
  SetProductData({{"LauncherPath", ""}});
  WriteRegistryString(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"File Associations - Selected Media Types",
                      L"ogg;mp3");
  PageWizard wizard(options_);
  CFileAssociationsPage* page = wizard.Add<CFileAssociationsPage>();
  StopPage* stop = wizard.Add<StopPage>();
  bool shown = false;
  wizard.steps = {
      [&](PageWizard& w) {
        shown = w.Current() == page;
        if (w.Current() != stop) return false;
        w.Click(w.GetNextButton());
        return true;
      },
  };
  EXPECT_EQ(wizard.Run(false), 1);
  EXPECT_FALSE(shown);
  EXPECT_TRUE(page->CanSkip());
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"File Associations - Selected Media Types"),
            L"ogg;mp3");
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"File Associations - Set", 9), 9u);
  EXPECT_NE(RecordedStarts().find("/RegFileAssociations"), std::string::npos);
}

// ---- Screenshots ----

// One shown run through every page, each kept as a picture.
TEST_F(CSetupPages, Screenshots_OfEveryPage) {
  WriteFileBytes(installerFolder_ + L"License.txt", "The licence agreement.\nSecond line of the agreement.");
  InstallProgram();
  CreateDirectoryW(destination_.c_str(), nullptr);
  PlaceRecorder(destination_, L"Kitloader.exe");
  SetProductData({{"InstallToPath", ovmodtest::Narrow(destination_)}, {"LauncherPath", kLauncherPath}},
                 "[General]\nDoveZoza=Blue\nMiniSkin=Slim\n");
  WriteFileBytes(destination_ + L"Skins\\Standard View\\Blue\\main.xml",
                 "<QZMS version=\"3\"><Skin Name=\"Blue\"/><MAINFRAME/></QZMS>");
  // A preview picture of the skin: a title band over a body, as a skin's picture shows
  // its main window.
  {
    constexpr int kWidth = 300;
    constexpr int kHeight = 200;
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t shade = static_cast<uint32_t>(200 - y / 4);
        pixels[static_cast<size_t>(y) * kWidth + x] =
            y < 24 ? 0xFF2050A0u : (0xFF000000u | (shade << 16) | (shade << 8) | 0xF0u);
      }
    }
    ASSERT_TRUE(ovtest::WritePng(destination_ + L"Skins\\Standard View\\Blue\\TheSkin.png", pixels, kWidth, kHeight));
  }
  QuickSteps steps;
  steps.hold = true;
  PageWizard wizard(options_);
  wizard.Add<CWelcomePage>();
  CSetupTypePage* type = wizard.Add<CSetupTypePage>();
  wizard.Add<CCustomSetupPage>();
  wizard.Add<CDestinationPage>();
  wizard.Add<CInstallingPage>(static_cast<CInstallSteps*>(&steps));
  wizard.Add<CAppearancePage>();
  wizard.Add<CFileAssociationsPage>();
  wizard.Add<CShortcutsPage>();
  wizard.Add<CInstallCompletePage>();
  // Each shown page: its picture, then Next; the Installing page once its file step
  // reported, then the step goes on.
  auto shoot = [&](const wchar_t* heading, const wchar_t* name) {
    return [=, &steps](PageWizard& w) {
      if (w.Heading() != heading) return false;
      w.Screenshot(name);
      if (std::wstring(name) == L"setup-page-installing.png") {
        steps.held->ScheduleNextStep();
      } else {
        w.Click(w.GetNextButton());
      }
      return true;
    };
  };
  wizard.steps = {
      shoot(L"Welcome", L"setup-page-welcome.png"),
      [&](PageWizard& w) {
        if (w.Current() != type) return false;
        w.ClickOnPage(type->GetChoices().GetRadio(1));  // Custom, shown in the picture
        return true;
      },
      shoot(L"Setup Type", L"setup-page-type.png"),
      [&](PageWizard& w) { return w.Current() != type; },
      shoot(L"Setup Type", L"setup-page-custom.png"),
      shoot(L"Destination Folder", L"setup-page-destination.png"),
      [&](PageWizard&) { return steps.held != nullptr; },
      shoot(L"Installing Files", L"setup-page-installing.png"),
      shoot(L"Appearance Selection", L"setup-page-appearance.png"),
      shoot(L"File Associations", L"setup-page-associations.png"),
      shoot(L"Create Shortcuts", L"setup-page-shortcuts.png"),
      shoot(L"Install Complete", L"setup-page-complete.png"),
  };
  EXPECT_EQ(wizard.Run(true), 1);
}

}  // namespace
