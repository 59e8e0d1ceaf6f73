// The installer's start-up: a second start, a failed check, the keys that skip the
// checks, the switches and the skin it takes (and the wizard's title-bar icon from it),
// the launcher's name; and the program
// itself, started under the virtual display, its wizard closed by the person's answer.

#include "installer/app/CSetupApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/OVProcessorFeatures.h"
#include "installer/checks/CSystemChecks.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupTestSupport.h"
#include "modules/OVModuleJournal.h"
#include "system/files/OVFolders.h"
#include "system/process/OVCoreGlobalsTestSupport.h"
#include "testing/OVScreenshot.h"
#include "testing/OVTestSupport.h"
#include "testing/OVWindowSearch.h"
#include "ui/framework/popups/OVPopupWnd.h"

namespace {

using namespace ovsetuptest;

// A machine whose every check passes, unless a case says otherwise; the questions asked
// are counted.
class PassingFacts : public CSystemFacts {
 public:
  bool HasAdministratorRights() override {
    ++asked;
    return rights;
  }
  bool IsProductRunning() override { return false; }
  void CloseRunningProduct() override {}
  void StopService(const OVString&) override {}
  OVString GetProgramFolder() override { return OVString(); }
  bool IsBrowserSufficient() override { return true; }
  int AskAboutBrowser() override { return ovsetup::kBrowserQuitSetup; }
  void OpenBrowserDownloadPage() override {}
  uint32_t GetProcessorFeatures() override { return kProcessorFeaturesKnown | kProcessorMMX; }
  int GetWindowsVersion() override { return 7; }

  bool rights = true;
  int asked = 0;
};

SHORT WINAPI AllKeysDown(int) { return static_cast<SHORT>(0x8000); }
SHORT WINAPI NoKeysDown(int) { return 0; }

// Every shown popup of this thread is asked to close as the title-bar button asks, the
// question answered with Yes.
HWND FindPopupOfThisThread() {
  struct Search {
    HWND found = nullptr;
  } search;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (wcscmp(name, OVPopupWnd::kWindowClass) != 0 || !IsWindowVisible(window)) return TRUE;
        reinterpret_cast<Search*>(data)->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool g_closeAsked = false;
// The small (title-bar) icon the wizard had when it was closed.
std::vector<uint32_t> g_wizardIcon;
void CALLBACK CloseTheWizard(HWND, UINT, UINT_PTR, DWORD) {
  if (g_closeAsked) return;
  HWND wizard = FindPopupOfThisThread();
  if (wizard == nullptr) return;
  g_closeAsked = true;
  g_wizardIcon = ovtest::IconPixels(reinterpret_cast<HICON>(SendMessageW(wizard, WM_GETICON, ICON_SMALL, 0)));
  GetDialogService(true)->QueueAutomationAnswer(L"6", nullptr);
  PostMessageW(wizard, WM_SYSCOMMAND, SC_CLOSE, 0);
}

class CSetupAppTest : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    SetProductData({{"LauncherName", "Quavera Launcher.exe"}});
    PlaceRequiredPackageFiles(installerFolder_);
    options.SetInstallerFolder(OVString(installerFolder_.c_str()));
    WriteFileBytes(installerFolder_ + L"System\\Always Overwrite\\Vireo Launcher.exe", "launcher");
    app.SetMutexName(OVString((L"Orvane Installer test " + ProcessTag()).c_str()));
    app.SetSystemFacts(&facts);
    app.SetKeyStateFunction(&NoKeysDown);
    SetEnvironmentVariableW(ovjournal::kVariable, L">");
  }
  void TearDown() override {
    SetEnvironmentVariableW(ovjournal::kVariable, nullptr);
    if (OVProcessInfo* info = GetProcessInfo(true)) info->SetInstallerFlag(false);
    SetupTest::TearDown();
  }
  bool LauncherRenamed() {
    return PathExists(installerFolder_ + L"System\\Always Overwrite\\Quavera Launcher.exe") &&
           !PathExists(installerFolder_ + L"System\\Always Overwrite\\Vireo Launcher.exe");
  }
  // Runs the start step with a timer that closes the wizard once it shows.
  bool RunStart(const wchar_t* commandLine) {
    app.GetCommandLine().Parse(commandLine);
    g_closeAsked = false;
    g_wizardIcon.clear();
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, &CloseTheWizard);
    const bool result = app.InitInstance();
    KillTimer(nullptr, timer);
    return result;
  }

  CSetupOptions options;
  PassingFacts facts;
  CSetupApp app{options};
};

using CSetupAppStart = CSetupAppTest;

TEST_F(CSetupAppStart, ASecondStartSaysSoAndTouchesNothingElse) {
  OVMutex running;
  ASSERT_TRUE(running.Create(OVString((L"Orvane Installer test " + ProcessTag()).c_str())));
  EXPECT_FALSE(RunStart(L"/NoRun"));
  ASSERT_EQ(MessageCount(), 1);
  std::wstring caption;
  EXPECT_EQ(MessageText(0, &caption),
            L"Another instance of the Orvane installer is already running on this system.\r\n\r\n"
            L"Please finish any other Orvane installations and try again.");
  EXPECT_EQ(caption, L"Orvane Installer");
  EXPECT_EQ(facts.asked, 0);  // no check ran
  EXPECT_FALSE(LauncherRenamed());
  EXPECT_FALSE(g_closeAsked);
}

// The per-user copies that registry virtualisation made of the maker's machine keys go
// with everything below them, in both views' stores; every other copy stays. This runs
// before the single-instance test, so a second start does it too.
TEST_F(CSetupAppStart, TheMakersVirtualisedCopiesGoWithEverythingBelowThem) {
  const std::wstring store = L"Software\\Classes\\VirtualStore\\Machine\\Software\\";
  const std::wstring store32 = store + L"Wow6432Node\\";
  WriteRegistryString(user_.Get(), store + L"Orvane\\Vireo\\Installations\\Quavera", L"Path", L"C:\\Old\\");
  WriteRegistryString(user_.Get(), store32 + L"Orvane\\Auralith\\Plugins\\Input\\MP3", L"IVersion", L"4");
  WriteRegistryString(user_.Get(), store32 + L"Orvane", L"Top", L"value");
  WriteRegistryString(user_.Get(), store + L"Other Maker\\Product", L"Keep", L"1");
  WriteRegistryString(user_.Get(), store32 + L"Other Maker", L"Keep", L"1");
  OVMutex running;
  ASSERT_TRUE(running.Create(OVString((L"Orvane Installer test " + ProcessTag()).c_str())));

  EXPECT_FALSE(RunStart(L""));

  EXPECT_FALSE(RegistryKeyExists(user_.Get(), store + L"Orvane"));
  EXPECT_FALSE(RegistryKeyExists(user_.Get(), store32 + L"Orvane"));
  EXPECT_EQ(ReadRegistryString(user_.Get(), store + L"Other Maker\\Product", L"Keep"), L"1");
  EXPECT_EQ(ReadRegistryString(user_.Get(), store32 + L"Other Maker", L"Keep"), L"1");
}

// A start beside an incomplete package names the first file missing and ends with its
// own exit code, before any check, the launcher or the wizard.
TEST_F(CSetupAppStart, AnIncompletePackageIsNamedAndEndsBeforeTheChecks) {
  struct Case {
    const char* name;
    std::wstring removed;  // relative to the installer's folder; a folder ends with '\'
    std::wstring missing;
  } cases[] = {
      {"no payload", L"Auralith\\", L"Auralith\\QuaveraDownloader.exe"},
      {"no file-type description", L"Auralith\\Data\\Default Resources\\FileAssociations.xml",
       L"Auralith\\Data\\Default Resources\\FileAssociations.xml"},
      {"no uninstaller", L"Auralith\\OVMediaUninstall.exe", L"Auralith\\OVMediaUninstall.exe"},
      {"no licence", L"License.txt", L"License.txt"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    PlaceRequiredPackageFiles(installerFolder_);
    const std::wstring removed = installerFolder_ + test.removed;
    if (removed.back() == L'\\') {
      DeleteFolderTree(OVString(removed.c_str()), nullptr);
    } else {
      DeleteFileW(removed.c_str());
    }
    const int messagesBefore = MessageCount();
    app.SetExitCode(0);

    EXPECT_FALSE(RunStart(L""));
    EXPECT_EQ(app.GetExitCode(), CSetupApp::kExitIncompletePackage);
    ASSERT_EQ(MessageCount(), messagesBefore + 1);
    std::wstring caption;
    EXPECT_EQ(MessageText(messagesBefore, &caption),
              L"Setupwright cannot find the files it installs: \"" + installerFolder_ + test.missing +
                  L"\" is missing beside it.\r\n\r\nPlease run Setupwright from its complete installation package.");
    EXPECT_EQ(caption, L"Setupwright");
    EXPECT_EQ(facts.asked, 0);
    EXPECT_FALSE(LauncherRenamed());
    EXPECT_FALSE(g_closeAsked);
  }
}

TEST_F(CSetupAppStart, AFailedCheckEndsBeforeTheLauncherAndTheWizard) {
  facts.rights = false;
  EXPECT_FALSE(RunStart(L""));
  ASSERT_EQ(MessageCount(), 1);
  std::wstring caption;
  MessageText(0, &caption);
  EXPECT_EQ(caption, L"Information");
  EXPECT_FALSE(LauncherRenamed());
  EXPECT_FALSE(g_closeAsked);
}

TEST_F(CSetupAppStart, ThePreparedProcessRunsTheWizardAndEnds) {
  struct Case {
    const char* name;
    SHORT(WINAPI* keys)(int);
    bool rights;
    int checksAsked;
  } cases[] = {
      {"checks pass", &NoKeysDown, true, 1},
      {"Ctrl+Shift+F skips a failing check", &AllKeysDown, false, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    facts.rights = test.rights;
    facts.asked = 0;
    app.SetKeyStateFunction(test.keys);
    WriteFileBytes(installerFolder_ + L"System\\Always Overwrite\\Vireo Launcher.exe", "launcher");
    DeleteFileW((installerFolder_ + L"System\\Always Overwrite\\Quavera Launcher.exe").c_str());
    SetEnvironmentVariableW(ovjournal::kVariable, L">");

    EXPECT_FALSE(RunStart(L"/NoRun /DistributorID  Acme "));
    EXPECT_EQ(facts.asked, test.checksAsked);
    EXPECT_TRUE(LauncherRenamed());
    // The switches, the payload as the process's module and data folder, the skin below
    // the payload's Standard View (the product data's default, "Quavera").
    EXPECT_TRUE(options.noRun);
    EXPECT_EQ(options.GetDistributorID(), OVString(L"Acme"));
    const std::wstring payload = installerFolder_ + L"Auralith\\";
    EXPECT_EQ(std::wstring(GetProcessInfo(true)->GetModuleFolder().GetText()), payload);
    EXPECT_EQ(std::wstring(GetProcessInfo(true)->GetDataFolder().GetText()), payload);
    EXPECT_TRUE(GetProcessInfo(true)->IsInstallerProcess());
    const std::wstring journal = ovjournal::ReadRaw();
    EXPECT_NE(journal.find(L"tools:SetSkinFile " + payload + L"Skins\\Standard View\\Quavera;"), std::wstring::npos)
        << ovmodtest::Narrow(journal);
    EXPECT_EQ(journal.find(L"tools:ShowLanguageSelection"), std::wstring::npos);
    // The wizard is gone; when it showed, closing it asked first, and its title bar had
    // the skin's icon (the default skin's: the payload has no skin of that name).
    EXPECT_EQ(FindPopupOfThisThread(), nullptr);
    if (g_closeAsked) {
      std::wstring caption;
      MessageText(MessageCount() - 1, &caption);
      EXPECT_EQ(caption, L"Confirm Cancellation");
      OVIconHandle skinIcon(GetSkinService(false)->LoadIcon(L"Titlebar Icon", 0));
      EXPECT_FALSE(g_wizardIcon.empty());
      EXPECT_EQ(g_wizardIcon, ovtest::IconPixels(skinIcon.Get()));
    }
  }
}

// The skin chosen for the installed product names the payload's skin of the same folder
// when that one is a Standard View skin; otherwise the setting's skin stays. Nothing is
// stored by the start.
TEST_F(CSetupAppStart, TheStoredSkinChoiceNamesThePayloadsSkin) {
  constexpr const char* kSkin = "<QZMS version=\"3\"><Skin Name=\"Green\"/><MAINFRAME/></QZMS>";
  constexpr const char* kNotASkin = "<QZMS version=\"2\"><MAINFRAME/></QZMS>";
  struct Case {
    const char* name;
    const char* payloadSkin;  // main.xml of the payload's "Green"; null: none
    bool stored;              // a valid "Green" is the stored choice
    const wchar_t* expected;  // the skin folder's name in the payload
  } cases[] = {
      {"stored and in the payload", kSkin, true, L"Green"},
      {"stored, the payload's is no skin", kNotASkin, true, L"Blue"},
      {"stored, not in the payload", nullptr, true, L"Blue"},
      {"nothing stored", kSkin, false, L"Blue"},
  };
  SetProductData({{"LauncherName", "Quavera Launcher.exe"}}, "[General]\nDoveZoza=Blue\n");
  const std::wstring payload = installerFolder_ + L"Auralith\\";
  // The payload's reader module reads the skins' "main.xml" once the payload is the
  // process's module folder.
  CreateDirectoryW(payload.c_str(), nullptr);
  ovmodtest::CopyModule(L"OVReader.dll", payload, L"OVReader.dll");
  const std::wstring installed = ovmodtest::MakeScratchFolder() + L"Skins\\Standard View\\Green\\";
  WriteFileBytes(installed + L"main.xml", kSkin);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RegDeleteTreeW(HKEY_CURRENT_USER, NodeKey(L"Properties").c_str());
    if (test.stored) WriteRegistryString(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"Standard View Skin", installed);
    DeleteFileW((payload + L"Skins\\Standard View\\Green\\main.xml").c_str());
    if (test.payloadSkin != nullptr) WriteFileBytes(payload + L"Skins\\Standard View\\Green\\main.xml", test.payloadSkin);
    SetEnvironmentVariableW(ovjournal::kVariable, L">");
    EXPECT_FALSE(RunStart(L"/NoRun"));
    const std::wstring journal = ovjournal::ReadRaw();
    EXPECT_NE(journal.find(L"tools:SetSkinFile " + payload + L"Skins\\Standard View\\" + test.expected + L";"),
              std::wstring::npos)
        << ovmodtest::Narrow(journal);
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"Standard View Skin"),
              test.stored ? installed : L"<missing>");
  }
}

TEST(CSetupAppSkin, TheSavedChoiceReplacesTheSettingOnlyWhenItIsASkin) {
  bool (*isValid)(const OVString&) = [](const OVString& path) { return path.Find(L"Green") >= 0; };
  struct Case {
    const wchar_t* setting;
    const wchar_t* current;
    const wchar_t* expected;
  } cases[] = {
      {L"Blue", L"", L"C:\\Payload\\Skins\\Standard View\\Blue"},
      {L"Blue", L"C:\\Program Files\\Quavera\\Skins\\Standard View\\Green\\",
       L"C:\\Payload\\Skins\\Standard View\\Green"},
      {L"Blue", L"Green", L"C:\\Payload\\Skins\\Standard View\\Blue"},  // one part only
      {L"Blue", L"C:\\Skins\\Red\\", L"C:\\Payload\\Skins\\Standard View\\Blue"},  // not a skin
      {L"", L"", L"C:\\Payload\\Skins\\Standard View\\"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(test.current));
    EXPECT_EQ(std::wstring(ovsetup::ChooseSkinFile(OVString(L"C:\\Payload\\Skins\\Standard View\\"),
                                                   OVString(test.setting), OVString(test.current), isValid)
                               .GetText()),
              test.expected);
  }
}

// ---- The program ----

HWND FindPopupOfProcess(DWORD processId) {
  return ovtest::FindShownWindowOfProcess(processId, OVPopupWnd::kWindowClass);
}
// The system's message box.
HWND FindDialogOfProcess(DWORD processId) {
  return ovtest::FindShownWindowOfProcess(processId, L"#32770");
}

using SetupwrightProgram = SetupTest;

TEST_F(SetupwrightProgram, StartsShowsItsWizardAndEndsWhenTheWizardIsClosed) {
  // The installer beside its payload: the modules with this process's product data.
  const std::wstring folder = installerFolder_;
  ovmodtest::CopyModule(L"Setupwright.exe", folder, L"Setupwright.exe");
  const std::wstring payload = folder + L"Auralith\\";
  CreateDirectoryW(payload.c_str(), nullptr);
  ovmodtest::CopyModule(L"OVTools.dll", payload, L"OVTools.dll");
  CreateDirectoryW(payload.c_str(), nullptr);
  ovmodtest::CopyModule(L"OVReader.dll", payload, L"OVReader.dll");
  ovmodtest::CopyModule(L"OVImage.dll", payload, L"OVImage.dll");
  ovmodtest::WriteTextFile(payload + L"ProductData.ini", MakeProductData({{"LauncherName", "Quavera Launcher.exe"}}));
  PlaceRequiredPackageFiles(folder);
  WriteFileBytes(folder + L"System\\Always Overwrite\\Vireo Launcher.exe", "launcher");
  const bool orvaneKeyExisted = RegistryKeyExists(HKEY_LOCAL_MACHINE, L"Software\\Orvane");

  // Nothing is installed: no page is passed by itself, and closing is answered Yes.
  std::wstring commandLine = L"\"" + folder + L"Setupwright.exe\" /NoDependencies /NoAssociations /NoRun /NoUpgrade";
  SetEnvironmentVariableW(L"OV_DIALOG_AUTOMATION", L"6");
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                                      &startup, &process);
  SetEnvironmentVariableW(L"OV_DIALOG_AUTOMATION", nullptr);
  ASSERT_TRUE(started);
  OVKernelHandle processHandle(process.hProcess);
  OVKernelHandle threadHandle(process.hThread);

  HWND wizard = nullptr;
  const bool ready = ovtest::PumpUntil(
      [&] {
        wizard = FindPopupOfProcess(process.dwProcessId);
        return wizard != nullptr || WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
      },
      30000);
  ASSERT_TRUE(ready);
  if (wizard != nullptr) {
    ovtest::PumpUntil([] { return false; }, 500);
    EXPECT_FALSE(ovtest::SaveWindowScreenshot(wizard, L"setupwright_wizard.png").empty());
    EXPECT_TRUE(ovtest::HasActiveCaption(wizard)) << "the wizard's title bar is grey";
    wchar_t title[128] = {};
    GetWindowTextW(wizard, title, 128);
    EXPECT_NE(std::wstring(title).find(L"Setupwright"), std::wstring::npos) << ovmodtest::Narrow(title);
    PostMessageW(wizard, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  EXPECT_EQ(exitCode, 0u);
  // The checks passed (the launcher got its name after them) and left nothing behind.
  EXPECT_TRUE(PathExists(folder + L"System\\Always Overwrite\\Quavera Launcher.exe"));
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, L"Software\\Orvane\\Rights Check"));
  if (!orvaneKeyExisted) RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Orvane");
}

// Setupwright on its own, as a user may find it without its package: a box says which
// file is missing (the tools module is missing too, so it is the system's box), and the
// program ends with its error code once the box is closed, before any window of its own.
TEST_F(SetupwrightProgram, AloneSaysWhatIsMissingAndEndsWithAnError) {
  const std::wstring folder = installerFolder_;
  ovmodtest::CopyModule(L"Setupwright.exe", folder, L"Setupwright.exe");
  std::wstring commandLine = L"\"" + folder + L"Setupwright.exe\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                             &process));
  OVKernelHandle processHandle(process.hProcess);
  OVKernelHandle threadHandle(process.hThread);

  HWND box = nullptr;
  ovtest::PumpUntil(
      [&] {
        box = FindDialogOfProcess(process.dwProcessId);
        return box != nullptr || WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
      },
      30000);
  ASSERT_NE(box, nullptr) << "no message box";
  EXPECT_EQ(FindPopupOfProcess(process.dwProcessId), nullptr) << "a wizard beside the box";
  ovtest::PumpUntil([] { return false; }, 300);
  EXPECT_FALSE(ovtest::SaveWindowScreenshot(box, L"setupwright_without_package.png").empty());
  wchar_t caption[64] = {};
  GetWindowTextW(box, caption, 64);
  EXPECT_STREQ(caption, L"Setupwright");
  wchar_t text[512] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 512);
  EXPECT_NE(std::wstring(text).find(L"\"" + folder + L"Auralith\\"), std::wstring::npos) << ovmodtest::Narrow(text);
  PostMessageW(box, WM_COMMAND, IDOK, 0);

  ASSERT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  EXPECT_EQ(exitCode, static_cast<DWORD>(CSetupApp::kExitIncompletePackage));
}

// The program's entry file starts the process-wide objects of the core and system
// layers right after its application object, before every other initialiser: at exit
// they go while the application object still exists (the process information its start
// made among them). Run alone, the program names the missing package and ends once its
// box is closed.
TEST_F(SetupwrightProgram, ProcessWideObjectsGoBeforeTheApplicationObject) {
  const ovglobalstest::ProbeRun run =
      ovglobalstest::RunGlobalsProbe(L"OVTestSetupwrightGlobals.exe", L"", [](DWORD processId) {
        if (HWND box = FindDialogOfProcess(processId)) PostMessageW(box, WM_COMMAND, IDOK, 0);
      });
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, static_cast<DWORD>(CSetupApp::kExitIncompletePackage));
  EXPECT_EQ(run.lines,
            L"started first\n"
            L"singleton lock (application alive)\n"
            L"process information (application alive)\n");
}

}  // namespace
