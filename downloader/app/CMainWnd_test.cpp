// The downloader's start-up rules and its main window: the registration switches, the
// skin's title-bar icon on the windows after start-up, the second copy waking the
// running one, the window's frame, the first check from the timer, at most "Maximum
// Concurrent Downloads" workers in row order, the check after every item has run, the
// folder opened when all are done, the end of the modal run on request, the "Change" and
// "Settings" buttons running their dialogs, the box of a failed check owned by the window
// and in front of it, and the album pictures fetched from the local test server.

#include "downloader/app/CMainWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "downloader/DownloaderTestSupport.h"
#include "downloader/app/CDownloadListCtrl.h"
#include "downloader/app/CQuaveraDownloader.h"
#include "downloader/dialogs/CCredentialsDlg.h"
#include "downloader/dialogs/CSettingsDlg.h"
#include "ui/controls/buttons/OVButton.h"
#include "ui/controls/statics/OVStatic.h"
#include "ui/framework/composite/OVFieldHooks.h"
#include "ui/framework/dialogs/OVDialogTestSupport.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/windowless/OVControlWnd.h"
#include "system/files/OVFolders.h"
#include "system/modules/OVBridges.h"
#include "system/process/OVCoreGlobalsTestSupport.h"
#include "system/paths/OVPaths.h"
#include "system/process/OVProcessInfo.h"
#include "testing/OVKeyboard.h"
#include "testing/OVScreenshot.h"
#include "testing/OVTestStrings.h"
#include "ui/controls/factory/OVControlsSetup.h"
#include "testing/OVTestSupport.h"

using ovtest::Wide;

namespace {

// Dialog-service automation on: message boxes and progress windows are recorded, never
// shown.
class MainWindowTest : public ovdltest::DownloaderTest {
 protected:
  void SetUp() override {
    DownloaderTest::SetUp();
    dialogs_ = GetDialogService(true);
    ASSERT_NE(dialogs_, nullptr);
    dialogs_->SetAutomation(true);
    downloads_ = ovmodtest::MakeScratchFolder();
  }
  void TearDown() override {
    if (dialogs_ != nullptr) dialogs_->SetAutomation(false);
    SetEnvironmentVariableW(ovdltest::kPlayerScript, nullptr);
    SetEnvironmentVariableW(ovplugintest::kEncoderScript, nullptr);
    DownloaderTest::TearDown();
  }
  int RecordCount() { return dialogs_->GetAutomationRecordCount(); }
  // The text and caption of a recorded box or progress window.
  std::wstring RecordText(int index, std::wstring* caption = nullptr) {
    const ovmodtest::AutomationRecord record = ovmodtest::GetAutomationRecord(index);
    if (caption != nullptr) *caption = record.caption;
    return record.text;
  }
  // A window's store client on a scenario of the test server, signed in by the prompt.
  void UseStore(CMainWnd& window, const wchar_t* scenario) {
    UseStoreThroughTheDialog(window, scenario);
    window.GetStoreSession().SetCredentialsPrompt(&prompt_);
    prompt_.PushAccount(ovdltest::kBasicAccount);
    window.GetSettings().SetDownloadFolder(OVFilename(downloads_.c_str()));
  }
  // A window's store client on a scenario of the test server, with the program's own
  // sign-in: its credentials dialog.
  static void UseStoreThroughTheDialog(CMainWnd& window, const wchar_t* scenario) {
    window.GetStoreSession().SetBaseURLForTesting(ovdltest::StoreBaseUrl(scenario).c_str());
    // Explorer would open a window of the folder after every round, and outlive the test.
    window.GetSettings().SetOpenFolderWhenComplete(false);
  }
  // The track ids of the download list's rows, in order.
  static std::vector<int> Rows(const CMainWnd& window) {
    OVIntArray ids;
    window.GetRowTrackIds(ids);
    std::vector<int> rows;
    for (int row = 0; row < ids.GetCount(); ++row) rows.push_back(ids[row]);
    return rows;
  }
  static int CountStarted(const CMainWnd& window) {
    int started = 0;
    for (int id : Rows(window)) {
      QuaveraDownloadThread* item = window.FindItem(id);
      if (item != nullptr && item->GetStartCount() > 0) ++started;
    }
    return started;
  }
  static int CountRunning(const CMainWnd& window) {
    int running = 0;
    for (int id : Rows(window)) {
      QuaveraDownloadThread* item = window.FindItem(id);
      if (item != nullptr && item->IsRunning()) ++running;
    }
    return running;
  }
  // Builds the window without its first check (the test checks itself).
  static void Build(CMainWnd& window) {
    ASSERT_TRUE(window.CreatePopup(OVWndRef(), 0, 0, true, true));
    window.KillTimer(CMainWnd::kCheckTimer);
  }
  // The window with the basic store's rows after its first check, at most maximumDownloads
  // of them started (0: all waiting).
  void BuildWithRows(CMainWnd& window, int maximumDownloads) {
    UseStore(window, L"basic");
    window.GetSettings().SetMaximumDownloads(maximumDownloads);
    Build(window);
    ASSERT_TRUE(window.CheckForNewDownloads());
  }

  OVDialogService* dialogs_ = nullptr;
  std::wstring downloads_;
  ovdltest::ScriptedPrompt prompt_;
};

using CQuaveraDownloaderStart = MainWindowTest;

TEST_F(CQuaveraDownloaderStart, RegistrationSwitchesEndAtOnce) {
  for (const wchar_t* commandLine : {L"Q.exe /register", L"Q.exe /UNREGISTER", L"Q.exe a /Register b"}) {
    SCOPED_TRACE(ovmodtest::Narrow(commandLine));
    CQuaveraDownloader application;
    application.GetCommandLine().Parse(commandLine);
    EXPECT_FALSE(application.InitInstance());
    // Nothing else happened: no single-instance mutex, no window, no message.
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, L"Global\\Quavera Downloader");
    EXPECT_EQ(mutex, nullptr);
    if (mutex != nullptr) CloseHandle(mutex);
    EXPECT_EQ(application.GetMainWindow(), nullptr);
    EXPECT_EQ(RecordCount(), 0);
  }
}

TEST(CQuaveraDownloaderProgram, ProcessWideObjectsGoBeforeTheApplicationObject) {
  // The program's entry file, built with the recorder of the core globals
  // (program/testdata/globals), run with "/register" so that it ends at once: the
  // process-wide objects were started before every other initialiser, and went while
  // the application object still existed.
  const ovglobalstest::ProbeRun run = ovglobalstest::RunGlobalsProbe(L"OVTestDownloaderGlobals.exe", L"/register");
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.lines, L"started first\nsingleton lock (application alive)\n");
}

// Start-up asks the skin for its title-bar icon: from then on the windows the UI thread
// makes carry the skin's icon in their title bars.
TEST_F(CQuaveraDownloaderStart, StartUpGivesTheWindowsTheSkinsTitlebarIcon) {
  CQuaveraDownloader application;
  application.GetCommandLine().Parse(L"Q.exe");
  ASSERT_TRUE(application.InitInstance());
  HWND window = CreateWindowExW(0, L"STATIC", L"Quavera Downloader", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  MSG message;
  for (int round = 0; round < 5; ++round) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(20);
  }
  const HICON shown = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
  ASSERT_NE(shown, nullptr);
  OVIconHandle skinIcon(GetSkinService(false)->LoadIcon(L"Titlebar Icon", 0));
  EXPECT_EQ(ovtest::IconPixels(shown), ovtest::IconPixels(skinIcon.Get()));
  DestroyWindow(window);
}

TEST_F(CQuaveraDownloaderStart, SecondCopyWakesTheRunningWindowOnlyThroughTheProtocol) {
  const struct {
    const wchar_t* commandLine;
    const wchar_t* runningTitle;  // null: no running window
    bool told;
  } cases[] = {
      {L"Q.exe", L"Quavera Downloader", false},
      {L"Q.exe /Protocol QUAVERA://RUN/orders?x=1", L"Quavera Downloader", true},
      {L"Q.exe /protocol \"quavera://Run\"", L"quavera downloader", true},  // the title compares without case
      {L"Q.exe quavera://Run /Protocol", L"Quavera Downloader", false},     // nothing after the switch
      {L"Q.exe /Protocol quavera://Run", nullptr, false},
      {L"Q.exe /Protocol quavera://Run", L"Quavera Downloader - old", false},
      {L"Q.exe /Protocol http://quavera/Run", L"Quavera Downloader", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.commandLine));
    HWND running = nullptr;
    if (c.runningTitle != nullptr) {
      running = CreateWindowExW(0, L"STATIC", c.runningTitle, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
      ASSERT_NE(running, nullptr);
    }
    const int recordsBefore = RecordCount();
    const bool told = CQuaveraDownloader::TellRunningInstance(OVCommandLine(c.commandLine));
    EXPECT_EQ(told, c.told);
    MSG message;
    const bool posted = running != nullptr &&
                        PeekMessageW(&message, running, CQuaveraDownloader::kCheckForDownloadsMessage,
                                     CQuaveraDownloader::kCheckForDownloadsMessage, PM_REMOVE) != FALSE;
    EXPECT_EQ(posted, c.told);
    if (c.told) {
      EXPECT_EQ(RecordCount(), recordsBefore);
    } else {
      ASSERT_EQ(RecordCount(), recordsBefore + 1);
      std::wstring caption;
      EXPECT_EQ(RecordText(recordsBefore, &caption),
                L"Another instance of the Quavera Downloader is already running on this system.");
      EXPECT_EQ(caption, L"Already Running");
    }
    if (running != nullptr) DestroyWindow(running);
  }
}

TEST_F(CQuaveraDownloaderStart, RequestExitEndsTheMainWindowsRun) {
  // No saved account: the window's checks ask for one, and every credentials dialog is
  // cancelled, so nothing is sent.
  ovdltest::ThreadDialogWatcher canceller(
      "CCredentialsDlg", [](OVWnd* dialog) { static_cast<CCredentialsDlg*>(dialog)->EndCancel(true); }, true);
  {
    // The window loads the saved settings: Explorer must never open from a test.
    CDownloaderSettings settings;
    settings.SetOpenFolderWhenComplete(false);
    ASSERT_TRUE(settings.Save());
  }
  static CQuaveraDownloader* application = nullptr;
  CQuaveraDownloader running;
  application = &running;
  static bool firstAnswer = true;
  static bool secondAnswer = false;
  // The command line comes once the first check's dialog has been cancelled and its own
  // loop has had a tick to end (or after 15 s, to fail instead of hanging): on a busy
  // machine the first check can take longer than any fixed delay, and a protocol check
  // while it still runs is not a second one.
  static const ovdltest::ThreadDialogWatcher* firstCheck = nullptr;
  static int ticks = 0;
  static int ticksSinceFirstDialog = 0;
  firstCheck = &canceller;
  ticks = ticksSinceFirstDialog = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 150, [](HWND, UINT, UINT_PTR id, DWORD) {
    const bool cancelled = firstCheck->Count() >= 1 && ++ticksSinceFirstDialog >= 2;
    if (!cancelled && ++ticks < 100) return;
    KillTimer(nullptr, id);
    CMainWnd* window = application->GetMainWindow();
    // A command line without the protocol does nothing; with it, the window checks.
    secondAnswer = window != nullptr && window->IsWindow() && !application->OnCommandLine(L"/x") &&
                   application->OnCommandLine(L"/Protocol quavera://run");
    firstAnswer = application->RequestExit();
  });
  ASSERT_NE(timer, 0u);
  running.RunMessageLoop();
  EXPECT_FALSE(firstAnswer);  // the window went first
  EXPECT_TRUE(secondAnswer);
  EXPECT_EQ(canceller.Count(), 2);  // the first check's sign-in and the protocol's
  EXPECT_EQ(running.GetMainWindow(), nullptr);
  // Without a window every exit is agreed at once, and no command line is taken.
  EXPECT_TRUE(running.RequestExit());
  EXPECT_FALSE(running.OnCommandLine(L"quavera://Run"));
  application = nullptr;
  firstCheck = nullptr;
}

using CMainWndFrame = MainWindowTest;

TEST_F(CMainWndFrame, CaptionSizesAndRecord) {
  ovui::ConnectControls();
  CMainWnd window;
  UseStore(window, L"empty");
  window.GetStoreSession().SetCredentials(L"listener", L"Open Sesame 7");
  ASSERT_TRUE(window.CreatePopup(OVWndRef(), 0, 0, true, true));
  window.KillTimer(CMainWnd::kCheckTimer);
  const HWND hwnd = window.GetHwnd();
  wchar_t title[64] = {};
  GetWindowTextW(hwnd, title, 64);
  EXPECT_STREQ(title, L"Quavera Downloader");
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  EXPECT_NE(style & WS_MINIMIZEBOX, 0);
  EXPECT_NE(style & WS_THICKFRAME, 0);
  MINMAXINFO limits = {};
  SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, CMainWnd::kMinimumWidth);
  EXPECT_EQ(limits.ptMinTrackSize.y, CMainWnd::kMinimumHeight);
  // A first start opens at the size of a 950 x 400 client area.
  RECT client = {};
  GetClientRect(hwnd, &client);
  EXPECT_GE(client.right, CMainWnd::kPreferredClientWidth);
  EXPECT_GE(client.bottom, CMainWnd::kPreferredClientHeight);
  EXPECT_EQ(GetProcessInfo(true)->GetMainWindow(), hwnd);
  // The user name: its text centred vertically in a label at least 120 pixels wide.
  ASSERT_TRUE(window.GetUserNameText().IsSet());
  EXPECT_TRUE(window.GetUserNameText()->HasVerticalCentreFlag());
  EXPECT_EQ(window.GetUserNameText()->GetMinWidth(), CMainWnd::kUserNameMinimumWidth);
  // The download list keeps a one-pixel margin inside its viewport.
  ASSERT_NE(window.GetDownloadList(), nullptr);
  EXPECT_TRUE(window.GetDownloadList()->GetBorder());
  ovtest::PumpUntil([] { return false; }, 500);
  ::UpdateWindow(hwnd);
  ovtest::PumpMessages();
  EXPECT_FALSE(ovtest::SaveWindowScreenshot(hwnd, L"downloader_main_window.png").empty());

  // A second copy's wake-up runs a check (the store has no open order).
  PostMessageW(hwnd, CQuaveraDownloader::kCheckForDownloadsMessage, 0, 0);
  ASSERT_TRUE(ovtest::PumpUntil([&] { return RecordCount() == 1; }));
  window.Destroy();
}

using CMainWndDownloads = MainWindowTest;

TEST_F(CMainWndDownloads, FirstCheckFromTheTimerRunsThreeAtATimeInRowOrder) {
  // The store answers one open order at a time: four tracks first, the fifth once the
  // first order is complete.
  CMainWnd window;
  UseStore(window, L"basic");
  ASSERT_EQ(window.GetSettings().GetMaximumDownloads(), 3);
  ASSERT_TRUE(window.CreatePopup(OVWndRef(), 0, 0, true, true));
  ASSERT_TRUE(ovtest::PumpUntil([&] { return Rows(window).size() == 4; }));
  // Rows 1 to 3 started at once, in order; row 4 waits for a free slot. A quick download
  // may have freed one already (one pump runs every waiting message): then row 4 has
  // started and one of the first three has ended.
  const std::vector<int> rows = Rows(window);
  int firstThreeRunning = 0;
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    QuaveraDownloadThread* item = window.FindItem(rows[row]);
    EXPECT_EQ(item->GetStartCount(), 1);
    if (item->IsRunning()) ++firstThreeRunning;
  }
  const int fourthStarts = window.FindItem(rows[3])->GetStartCount();
  EXPECT_LE(fourthStarts, 1);
  if (fourthStarts == 1) {
    EXPECT_LT(firstThreeRunning, 3);
  }
  std::wstring caption;
  RecordText(0, &caption);
  EXPECT_EQ(caption, L"Retrieving download list...");

  // Never more than three at once; every row starts exactly once. When all have run, a
  // check from the timer brings the second order's track, and after it a third check
  // finds nothing more.
  int mostRunning = 0;
  ASSERT_TRUE(ovtest::PumpUntil([&] {
    mostRunning = std::max(mostRunning, CountRunning(window));
    return Rows(window).size() == 5 && CountStarted(window) == 5 && CountRunning(window) == 0 &&
           RecordCount() >= 3;
  })) << Rows(window).size() << " rows, " << CountStarted(window) << " started, " << CountRunning(window)
      << " running, " << RecordCount() << " checks";
  EXPECT_LE(mostRunning, 3);
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE(row);
    QuaveraDownloadThread* item = window.FindItem(Rows(window)[row]);
    EXPECT_EQ(item->GetStartCount(), 1);
    EXPECT_EQ(Wide(item->GetStatusText()), L"Finished");
  }
  ovtest::PumpUntil([] { return false; }, 500);
  EXPECT_EQ(RecordCount(), 3);
  EXPECT_EQ(Rows(window).size(), 5u);
  window.Destroy();
}

TEST_F(CMainWndDownloads, RoundWithoutSuccessRestsUntilTheNextCheckTakesItsTracksUpAgain) {
  // A download folder that is a file: every item fails. No check follows by itself (it
  // would take the same tracks up again and again) and the folder does not open; the
  // next check the person asks for offers the failed tracks once more.
  const std::wstring blocked = downloads_ + L"not a folder";
  ovmodtest::WriteTextFile(blocked, "x");
  CMainWnd window;
  UseStore(window, L"basic");
  int openings = 0;
  window.SetFolderOpener([&](const OVFilename&) { return ++openings > 0; });
  window.GetSettings().SetOpenFolderWhenComplete(true);
  window.GetSettings().SetDownloadFolder(OVFilename((blocked + L"\\").c_str()));
  window.GetSettings().SetMaximumDownloads(5);
  Build(window);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(window.CheckForNewDownloads());
    ASSERT_EQ(Rows(window), (std::vector<int>{1, 2, 3, 4}));
    ASSERT_TRUE(ovtest::PumpUntil([&] { return CountStarted(window) == 4 && CountRunning(window) == 0; }));
    ovtest::PumpUntil([] { return false; }, 600);
    for (int row = 0; row < 4; ++row) {
      EXPECT_EQ(Wide(window.FindItem(Rows(window)[row])->GetStatusText()), L"Failed");
      EXPECT_TRUE(window.GetStoreSession().FindTrack(Rows(window)[row])->failed.load());
      // The row says why.
      EXPECT_EQ(Wide(window.GetDownloadList()->GetItemTextAt(row, CDownloadListCtrl::kStatusColumn)),
                L"Failed: the download folder cannot be written");
    }
    EXPECT_EQ(RecordCount(), round);  // only the checks asked for
    EXPECT_EQ(openings, 0);
  }
  window.Destroy();
}

TEST_F(CMainWndDownloads, AFailedTrackIsTakenUpAgainByTheNextCheckAndContinuesWhereItStopped) {
  // The connection breaks in the middle of every track: the items fail and keep their
  // partial files. The next check takes the tracks up again, and each continues its
  // partial file rather than starting over: the marker written into each partial file
  // stays at the start of the finished one.
  CMainWnd window;
  BuildWithRows(window, 0);
  ASSERT_EQ(Rows(window).size(), 4u);
  const std::vector<uint8_t> served = [] {
    OVFileLoader loader;
    OVByteBuffer bytes;
    EXPECT_TRUE(loader.LoadIntoBuffer(OVFilename(ovtest::ServerUrl(L"/files/medium.bin").c_str()), &bytes));
    return std::vector<uint8_t>(bytes.GetData(), bytes.GetData() + bytes.GetLength());
  }();
  ASSERT_EQ(served.size(), (1u << 20) + 7);
  constexpr size_t kBrokenAt = 300000;
  for (int id : Rows(window)) {
    CStoreTrack* track = window.GetStoreSession().FindTrack(id);
    track->path = ovtest::ServerUrl(L"/files/medium.bin?drop_after=" + std::to_wstring(kBrokenAt),
                                    ovtest::ServerPort::kHttps).c_str();
    track->size = static_cast<int64_t>(served.size());
    track->convert.Empty();  // each stays as delivered
  }
  window.GetSettings().SetMaximumDownloads(4);
  window.ScheduleDownloads();
  ASSERT_TRUE(ovtest::PumpUntil([&] { return CountStarted(window) == 4 && CountRunning(window) == 0; }));
  const std::string marker = "continued from here";
  std::map<int, size_t> kept;  // the bytes each partial file holds
  for (int id : Rows(window)) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Wide(window.FindItem(id)->GetStatusText()), L"Failed");
    CStoreTrack* track = window.GetStoreSession().FindTrack(id);
    const std::wstring partial =
        Wide(QuaveraDownloadThread::MakeTargetPaths(downloads_.c_str(), *track).downloadTemporary) +
        OVFileLoader::kPartialSuffix;
    kept[id] = ovtest::ReadFileBytes(partial).size();
    ASSERT_GT(kept[id], marker.size());
    ASSERT_LE(kept[id], kBrokenAt);
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, marker.data(), static_cast<DWORD>(marker.size()), &written, nullptr);
    CloseHandle(file);
    track->path = ovtest::ServerUrl(L"/files/medium.bin", ovtest::ServerPort::kHttps).c_str();
  }
  ovtest::PumpUntil([] { return false; }, 300);
  EXPECT_EQ(RecordCount(), 1);  // nothing arrived: no check by itself

  ASSERT_TRUE(window.CheckForNewDownloads());
  ASSERT_EQ(Rows(window), (std::vector<int>{1, 2, 3, 4}));
  ASSERT_TRUE(ovtest::PumpUntil([&] {
    for (int id : Rows(window)) {
      QuaveraDownloadThread* item = window.FindItem(id);
      if (item == nullptr || item->GetStartCount() == 0 || item->IsRunning()) return false;
    }
    return true;
  }));
  for (int id : {1, 2, 3, 4}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Wide(window.FindItem(id)->GetStatusText()), L"Finished");
    const CStoreTrack* track = window.GetStoreSession().FindTrack(id);
    EXPECT_TRUE(track->done.load());
    const std::vector<uint8_t> file =
        ovtest::ReadFileBytes(Wide(QuaveraDownloadThread::MakeTargetPaths(downloads_.c_str(), *track).finalPath));
    ASSERT_EQ(file.size(), served.size());
    EXPECT_EQ(std::string(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(marker.size())), marker);
    EXPECT_TRUE(std::equal(file.begin() + static_cast<std::ptrdiff_t>(marker.size()), file.end(),
                           served.begin() + static_cast<std::ptrdiff_t>(marker.size())));
  }
  EXPECT_TRUE(window.GetStoreSession().FindOrder(5001)->IsComplete());
  window.KillTimer(CMainWnd::kCheckTimer);
  window.Destroy();
}

TEST_F(CMainWndDownloads, AStoreOutOfReachIsSaidAndTheAccountStaysSignedIn) {
  // The saved account, a store that does not answer or answers with a server's error:
  // the check says the store cannot be reached, asks for no password and empties
  // nothing; the next check, with the store back, signs in with the same account without
  // asking.
  const std::wstring store = ovdltest::StoreBaseUrl(L"basic");
  const size_t hostEnd = store.find(L'/', store.find(L"://") + 3);
  const struct {
    const char* name;
    std::wstring base;
  } cases[] = {
      {"nothing listens", L"https://127.0.0.1:1" + store.substr(hostEnd)},
      {"internal server error", ovtest::ServerUrl(L"/status/500?store=", ovtest::ServerPort::kHttps)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ovdltest::ScriptedPrompt prompt;
    CMainWnd window;
    window.GetStoreSession().SetCredentialsPrompt(&prompt);
    window.GetStoreSession().SetCredentials(ovdltest::kBasicAccount.userName, ovdltest::kBasicAccount.password);
    window.GetSettings().SetDownloadFolder(OVFilename(downloads_.c_str()));
    window.GetSettings().SetOpenFolderWhenComplete(false);
    window.GetSettings().SetMaximumDownloads(0);
    window.GetStoreSession().SetBaseURLForTesting(c.base.c_str());
    Build(window);
    const int before = RecordCount();
    EXPECT_FALSE(window.CheckForNewDownloads());
    ASSERT_EQ(RecordCount(), before + 2);  // the progress window, then the box
    std::wstring caption;
    EXPECT_EQ(RecordText(before + 1, &caption),
              L"The Quavera store cannot be reached right now.\r\n\r\nPlease check your Internet connection and try "
              L"again later.");
    EXPECT_EQ(caption, L"Quavera Downloader");
    EXPECT_EQ(ovmodtest::GetAutomationRecord(before + 1).owner, window.GetHwnd());
    EXPECT_TRUE(prompt.Calls().empty());
    EXPECT_TRUE(window.GetStoreSession().HasCredentials());
    EXPECT_TRUE(Rows(window).empty());

    window.GetStoreSession().SetBaseURLForTesting(store.c_str());
    EXPECT_TRUE(window.CheckForNewDownloads());
    EXPECT_TRUE(prompt.Calls().empty());
    EXPECT_EQ(Rows(window).size(), 4u);
    window.Destroy();
  }
}

TEST_F(CMainWndDownloads, AnOrderThatCannotBeReadAfterTheSignInIsSaidAndTheAccountIsKept) {
  // No saved account: the sign-in through the prompt is taken by the store, which answers
  // with an open order whose tracks it then cannot name. The check says which order
  // failed, not that the sign-in did; nobody is asked again, the account is saved, and
  // the next check signs in with it without asking.
  ovui::ConnectControls();
  CMainWnd window;
  UseStore(window, L"unknownorder");
  Build(window);
  const std::wstring said =
      L"You are signed in, but the tracks of your order 4711 could not be retrieved from the Quavera store.\r\n\r\n"
      L"Please try again later.";
  for (int check = 1; check <= 2; ++check) {
    SCOPED_TRACE(check);
    const int before = RecordCount();
    EXPECT_FALSE(window.CheckForNewDownloads());
    ASSERT_EQ(RecordCount(), before + 2);  // the progress window, then the box
    std::wstring caption;
    EXPECT_EQ(RecordText(before + 1, &caption), said);
    EXPECT_EQ(caption, L"Quavera Downloader");
    EXPECT_EQ(ovmodtest::GetAutomationRecord(before + 1).owner, window.GetHwnd());
    EXPECT_EQ(prompt_.Calls().size(), 1u);
    EXPECT_TRUE(window.GetStoreSession().HasCredentials());
    EXPECT_EQ(Wide(window.GetUserNameText()->GetText()), ovdltest::kBasicAccount.userName);
    CDownloaderSettings saved;
    EXPECT_EQ(Wide(saved.GetUserName()), ovdltest::kBasicAccount.userName);
    EXPECT_EQ(Wide(saved.GetPassword()), ovdltest::kBasicAccount.password);
    EXPECT_TRUE(Rows(window).empty());
  }
  window.Destroy();
}

TEST_F(CMainWndDownloads, StopWithoutRunningDownloadsAsksNothing) {
  CMainWnd window;
  BuildWithRows(window, 0);
  const int records = RecordCount();
  EXPECT_TRUE(window.StopAllDownloads(true));
  EXPECT_EQ(RecordCount(), records);
  EXPECT_EQ(CountStarted(window), 0);
}

TEST_F(CMainWndDownloads, ClosingWhileTwoRunAsksOnceNoKeepsThemYesStopsThemAndCloses) {
  CMainWnd window;
  BuildWithRows(window, 0);
  ASSERT_EQ(Rows(window).size(), 4u);
  // Slow transfers, so that two workers are surely running when the window closes.
  for (int id : Rows(window)) {
    window.GetStoreSession().FindTrack(id)->path =
        ovtest::ServerUrl(L"/drip/2000000?chunk=20000&delay=50", ovtest::ServerPort::kHttps).c_str();
  }
  window.GetSettings().SetMaximumDownloads(2);
  window.ScheduleDownloads();
  ASSERT_EQ(CountRunning(window), 2);
  const int before = RecordCount();

  dialogs_->QueueAutomationAnswer(L"No", nullptr);
  SendMessageW(window.GetHwnd(), WM_CLOSE, 0, 0);
  ASSERT_EQ(RecordCount(), before + 1);  // one question for both
  std::wstring caption;
  EXPECT_EQ(RecordText(before, &caption),
            L"This will stop any pending downloads.\r\n\r\nAre you sure you want to continue?");
  EXPECT_EQ(caption, L"Confirm Stop Downloads");
  EXPECT_EQ(ovmodtest::GetAutomationRecord(before).owner, window.GetHwnd());
  EXPECT_TRUE(window.IsWindow());
  EXPECT_EQ(CountRunning(window), 2);

  // The rows go with the window: the items are looked at through their ids.
  const std::vector<int> rows = Rows(window);
  dialogs_->QueueAutomationAnswer(L"Yes", nullptr);
  SendMessageW(window.GetHwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(RecordCount(), before + 2);
  EXPECT_FALSE(window.IsWindow());
  ovtest::PumpMessages();
  for (size_t row = 0; row < rows.size(); ++row) {
    SCOPED_TRACE(row);
    QuaveraDownloadThread* item = window.FindItem(rows[row]);
    EXPECT_FALSE(item->IsRunning());
    // Stopped items free no slot: the never-started rows stay waiting.
    EXPECT_EQ(item->GetStartCount(), row < 2 ? 1 : 0);
    EXPECT_EQ(Wide(item->GetStatusText()), row < 2 ? L"Canceled" : L"Ready to download");
  }
}

TEST_F(CMainWndDownloads, CancelledCheckStartsNothing) {
  // Four rows wait (nothing may start); the next check is cancelled in its progress
  // window after the maximum went up: no waiting row starts from it.
  CMainWnd window;
  BuildWithRows(window, 0);
  ASSERT_EQ(Rows(window).size(), 4u);
  window.GetSettings().SetMaximumDownloads(3);
  dialogs_->QueueAutomationAnswer(L"Cancel", nullptr);
  window.CheckForNewDownloads();
  EXPECT_EQ(CountStarted(window), 0);
  // An uncancelled check starts them.
  ASSERT_TRUE(window.CheckForNewDownloads());
  EXPECT_EQ(CountStarted(window), 3);
  window.StopAllDownloads(false);
  window.Destroy();
}

TEST_F(CMainWndDownloads, AllDoneOpensTheFolderOnceWhenTheSessionsRoundsAreOver) {
  // The store answers one order at a time: the round of the first order's four tracks,
  // a check, the round of the second order's track, a check that finds nothing. The
  // folder opens once, when all of it is over.
  CMainWnd window;
  UseStore(window, L"basic");
  struct Opening {
    std::wstring folder;
    int running;
    int started;
  };
  std::vector<Opening> openings;
  window.SetFolderOpener([&](const OVFilename& folder) {
    openings.push_back({Wide(folder.GetPath()), CountRunning(window), CountStarted(window)});
    return true;
  });
  window.GetSettings().SetOpenFolderWhenComplete(true);
  window.GetSettings().SetMaximumDownloads(5);
  Build(window);
  ASSERT_TRUE(window.CheckForNewDownloads());
  ASSERT_EQ(Rows(window).size(), 4u);
  // Every worker ends before the first of their events arrives, as on a busy machine:
  // the all-done step still runs once, for the last of them.
  const DWORD deadline = ::GetTickCount() + 30000;
  while (CountRunning(window) > 0 && static_cast<int>(deadline - ::GetTickCount()) > 0) ::Sleep(5);
  ASSERT_EQ(CountRunning(window), 0);
  ASSERT_TRUE(ovtest::PumpUntil([&] { return !openings.empty(); }));
  ovtest::PumpUntil([] { return false; }, 600);
  ASSERT_EQ(openings.size(), 1u);
  EXPECT_EQ(openings[0].folder, downloads_);
  EXPECT_EQ(openings[0].running, 0);
  EXPECT_EQ(openings[0].started, 5);
  EXPECT_EQ(RecordCount(), 3);  // the first check and one after each round
  // "Show Downloads" opens it through the same opener.
  window.OnShowDownloads();
  ASSERT_EQ(openings.size(), 2u);
  EXPECT_EQ(openings.back().folder, downloads_);
  window.Destroy();
}

// Dispatches this thread's messages one at a time until done holds after one of them
// (false after the time-out): the messages behind it stay queued.
bool DispatchUntil(const std::function<bool()>& done, DWORD timeoutMs = 30000) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > timeoutMs) return false;
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

TEST_F(CMainWndDownloads, AStartThatFindsEveryOrderDownloadedOpensTheFolderOnce) {
  // Every track of the store's two open orders is in the download folder already (an
  // earlier run put them there, and its reports never reached the store): each round
  // ends as soon as it starts. A check that ends after the next round's workers did,
  // their "ended" events still queued, is no end of the rounds: the folder opens once,
  // when the last round is over. A later check that brings nothing opens nothing.
  CMainWnd window;
  UseStore(window, L"basic");
  {
    // The tracks, and the files they name, through a session of another store session:
    // its reports bring the second order there and leave both open for the window.
    CStoreSession other;
    other.SetBaseURLForTesting(ovdltest::StoreBaseUrl(L"basic").c_str());
    other.SetCredentials(ovdltest::kBasicAccount.userName, ovdltest::kBasicAccount.password);
    int placed = 0;
    for (int order = 0; order < 2; ++order) {
      OVIntArray ids;
      ASSERT_TRUE(other.GetDownloadList(ids));
      for (int i = 0; i < ids.GetCount(); ++i) {
        const CStoreTrack* track = other.FindTrack(ids[i]);
        ASSERT_NE(track, nullptr);
        auto paths = QuaveraDownloadThread::MakeTargetPaths(downloads_.c_str(), *track);
        bool convert = false;
        QuaveraDownloadThread(&window, &other, ids[i]).DecideConversion(*track, convert, paths.finalPath);
        ASSERT_TRUE(EnsureDirectoryExists(GetFolderOfPath(paths.finalPath), false));
        ovmodtest::WriteTextFile(Wide(paths.finalPath), "an earlier run's file");
        other.MarkTrack(ids[i], false);
        ++placed;
      }
    }
    ASSERT_EQ(placed, 5);
  }
  int openings = 0;
  window.SetFolderOpener([&](const OVFilename&) { return ++openings > 0; });
  window.GetSettings().SetOpenFolderWhenComplete(true);
  window.GetSettings().SetMaximumDownloads(5);
  Build(window);

  // The first order's round: its workers end at once, and its all-done step's check
  // brings the second order, whose round ends at once too.
  ASSERT_TRUE(window.CheckForNewDownloads());
  ASSERT_EQ(Rows(window).size(), 4u);
  ASSERT_TRUE(DispatchUntil([&] { return Rows(window).size() == 5; }));
  const DWORD deadline = ::GetTickCount() + 30000;
  while (CountRunning(window) > 0 && static_cast<int>(deadline - ::GetTickCount()) > 0) ::Sleep(5);
  ASSERT_EQ(CountRunning(window), 0);
  // A check ends now, before the second round's events came (a person's, or the one
  // that started that round on a machine where its workers were quicker than it).
  EXPECT_TRUE(window.CheckForNewDownloads());
  EXPECT_EQ(openings, 0);
  // The second round's events: its all-done step, and the check after it.
  ASSERT_TRUE(ovtest::PumpUntil([&] { return openings > 0; }));
  ovtest::PumpUntil([] { return false; }, 600);
  EXPECT_EQ(openings, 1);
  for (int id : Rows(window)) EXPECT_EQ(Wide(window.FindItem(id)->GetStatusText()), L"Finished");
  EXPECT_TRUE(window.GetStoreSession().FindOrder(5002)->IsComplete());

  // Nothing new: the folder stays as it is.
  EXPECT_TRUE(window.CheckForNewDownloads());
  ovtest::PumpUntil([] { return false; }, 300);
  EXPECT_EQ(openings, 1);
  window.Destroy();
}

// ---- The download list ----

TEST(CDownloadListCtrl, ReadStatusCell_XMLPHTextAndBarOrThePlainText) {
  const OVString downloading = QuaveraDownloadThread::MakeStatusCell(L"Downloading...", 0.423f, 0.0f);
  struct Case {
    OVString cell;
    const wchar_t* text;
    int progress;
  };
  const Case cases[] = {
      {downloading, L"Downloading 42%", 42},
      {QuaveraDownloadThread::MakeStatusCell(L"Processing...", 0.0f, 0.996f), L"Processing 100%", 100},
      {OVString(L"<xmlph VERSION=\"1.0\"><Item Name=\"Text\">Half</Item></xmlph>"), L"Half", -1},
      {OVString(L"<XMLPH version=\"1.0\">\r\n<Item Name=\"Text\">Half</Item>\r\n</XMLPH>"), L"Half", -1},
      {OVString(L"Ready to download"), L"Ready to download", -1},
      {OVString(L"Downloading..."), L"Downloading...", -1},
      {OVString(L"<XMLPH"), L"<XMLPH", -1},
      {OVString(), L"", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.cell.GetText()));
    OVString text(L"old");
    int progress = 7;
    CDownloadListCtrl::ReadStatusCell(c.cell, text, progress);
    EXPECT_EQ(Wide(text), c.text);
    EXPECT_EQ(progress, c.progress);
  }
}

TEST(CDownloadListCtrl, SplitColumnWidths_PictureThenSharesThatAddUpToTheRest) {
  struct Case {
    int available;
    std::vector<int> widths;
  };
  const Case cases[] = {
      {1048, {48, 175, 175, 300, 100, 250}},
      {1000, {48, 166, 166, 285, 95, 240}},
      {48, {48, 0, 0, 0, 0, 0}},
      {10, {48, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.available);
    int widths[CDownloadListCtrl::kColumnCount] = {};
    CDownloadListCtrl::SplitColumnWidths(c.available, widths);
    EXPECT_EQ(std::vector<int>(widths, widths + CDownloadListCtrl::kColumnCount), c.widths);
  }
}

using CMainWndDownloadList = MainWindowTest;

TEST_F(CMainWndDownloadList, RowsShowTheTracksAndTheirStatusCells) {
  ovui::ConnectControls();
  CMainWnd window;
  BuildWithRows(window, 0);
  CDownloadListCtrl* list = window.GetDownloadList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetItemCount(), 4);
  EXPECT_EQ(list->GetRowHeight(), 48);
  EXPECT_FALSE(list->IsSingleSelect());

  // Each row: the track id, its texts, the format and the status.
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    const int trackId = static_cast<int>(list->GetItemDataAt(row));
    const QuaveraDownloadThread* item = window.FindItem(trackId);
    const CStoreTrack* track = window.GetStoreSession().FindTrack(trackId);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(Wide(list->GetItemTextAt(row, CDownloadListCtrl::kArtistColumn)), Wide(track->artist_name));
    EXPECT_EQ(Wide(list->GetItemTextAt(row, CDownloadListCtrl::kAlbumColumn)), Wide(track->valbum_title));
    EXPECT_EQ(Wide(list->GetItemTextAt(row, CDownloadListCtrl::kTrackColumn)), Wide(track->vsong_title));
    std::wstring format = Wide(track->sampling_frequency);
    if (!format.empty()) format += L" ";
    format += Wide(item->GetFormatLabel());
    EXPECT_EQ(Wide(list->GetItemTextAt(row, CDownloadListCtrl::kFormatColumn)), format);
    EXPECT_EQ(Wide(list->GetItemTextAt(row, CDownloadListCtrl::kStatusColumn)), L"Ready to download");
  }

  // The cells: the status column shows its text with the bar; the others wrap.
  list->SetItemTextAt(1, CDownloadListCtrl::kStatusColumn,
                      QuaveraDownloadThread::MakeStatusCell(L"Downloading...", 0.42f, 0.0f));
  OVReportCellInfo cell(list);
  cell.Reset(1, CDownloadListCtrl::kStatusColumn);
  EXPECT_TRUE(list->PrepareCellDraw(cell));
  EXPECT_TRUE(cell.useTextOverride);
  EXPECT_EQ(Wide(cell.textOverride), L"Downloading 42%");
  EXPECT_EQ(cell.progress, 42);
  cell.Reset(0, CDownloadListCtrl::kStatusColumn);
  list->PrepareCellDraw(cell);
  EXPECT_EQ(Wide(cell.textOverride), L"Ready to download");
  EXPECT_EQ(cell.progress, -1);
  cell.Reset(0, CDownloadListCtrl::kArtistColumn);
  list->PrepareCellDraw(cell);
  EXPECT_EQ(cell.textFlags, 0x204);
  EXPECT_FALSE(cell.useTextOverride);
  // Column 0: the album picture of a held item's track, centred, one frame.
  cell.Reset(0, CDownloadListCtrl::kArtworkColumn);
  list->PrepareCellDraw(cell);
  const CStoreTrack* first = window.GetStoreSession().FindTrack(static_cast<int>(list->GetItemDataAt(0)));
  EXPECT_EQ(cell.imageStrip, window.GetArtworkImage(first->artwork));
  EXPECT_EQ(cell.imagePlacement, OVReportCellInfo::kPlaceCentre);
  EXPECT_EQ(cell.opacity, 255);
  // A row whose item is gone shows no picture.
  list->SetItemDataAt(3, 987654);
  cell.Reset(3, CDownloadListCtrl::kArtworkColumn);
  list->PrepareCellDraw(cell);
  EXPECT_EQ(cell.imageStrip, nullptr);
  window.Destroy();
}

TEST_F(CMainWndDownloadList, WindowWithRowsInSeveralStates) {
  ovui::ConnectControls();
  CMainWnd window;
  BuildWithRows(window, 0);
  CDownloadListCtrl* list = window.GetDownloadList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetItemCount(), 4);
  // What the items' cells read in their states: finished (with a reason), downloading,
  // converting, and waiting.
  list->SetItemTextAt(
      0, CDownloadListCtrl::kStatusColumn,
      QuaveraDownloadThread::MakeStatusCell(L"Finished", 0.0f, 0.0f, L"kept as FLAC, no encoder makes WAV"));
  list->SetItemTextAt(1, CDownloadListCtrl::kStatusColumn,
                      QuaveraDownloadThread::MakeStatusCell(L"Downloading...", 0.42f, 0.0f));
  list->SetItemTextAt(2, CDownloadListCtrl::kStatusColumn,
                      QuaveraDownloadThread::MakeStatusCell(L"Processing...", 1.0f, 0.75f));
  list->SelectAt(0, 2, 2);
  const HWND hwnd = window.GetHwnd();
  ::InvalidateRect(hwnd, nullptr, FALSE);
  ::UpdateWindow(hwnd);
  ovtest::PumpUntil([] { return false; }, 300);
  EXPECT_FALSE(ovtest::SaveWindowScreenshot(hwnd, L"downloader_download_list.png").empty());
  // The list fills the window between the header and the footer.
  const RECT rect = list->GetRectInParent();
  RECT client = {};
  GetClientRect(hwnd, &client);
  EXPECT_GT(rect.bottom - rect.top, (client.bottom - client.top) / 2);
  EXPECT_GT(rect.right - rect.left, (client.right - client.left) * 9 / 10);
  window.Destroy();
}

TEST_F(CMainWndDownloadList, AStatusWithItsReasonShowsWholeAtTheWindowsOwnSize) {
  // The longest statuses the items write, each drawn in the status cell of a window of
  // its own size: the text as the cell draws it (its flags, the list's font, the text
  // box) fits the box, neither cut at its right nor below it.
  ovui::ConnectControls();
  CMainWnd window;
  BuildWithRows(window, 0);
  CDownloadListCtrl* list = window.GetDownloadList();
  ASSERT_NE(list, nullptr);
  ASSERT_GT(list->GetItemCount(), 0);
  const struct {
    const wchar_t* status;
    const wchar_t* reason;
  } cases[] = {
      {L"Finished (order not confirmed)", L"kept as FLAC, no encoder makes ALAC"},
      {L"Failed", L"4294967296 bytes arrived where the store named 4294967295"},
      {L"Failed", L"the store's server refused it (HTTP 404)"},
      {L"Failed", L"the file could not be moved into place"},
  };
  for (const auto& c : cases) {
    const OVString text = QuaveraDownloadThread::MakeStatusCell(c.status, 0.0f, 0.0f, c.reason);
    SCOPED_TRACE(ovmodtest::Narrow(Wide(text)));
    list->SetItemTextAt(0, CDownloadListCtrl::kStatusColumn, text);
    OVReportCellInfo cell(list);
    cell.Reset(0, CDownloadListCtrl::kStatusColumn);
    list->PrepareCellDraw(cell);
    RECT box = {};
    list->GetCellTextRect(list->GetItemAt(0), CDownloadListCtrl::kStatusColumn, box, nullptr);
    const int width = box.right - box.left;
    ASSERT_GT(width, 0);
    const bool wraps = (cell.textFlags & kOVTextWrap) != 0;
    const SIZE drawn = ovui::GetTextMeasurer()->MeasureText(nullptr, text.GetText(), list->GetItemFont(),
                                                            wraps ? kOVTextWrap : kOVTextSingleLine,
                                                            wraps ? width : kOVNoWidthLimit);
    EXPECT_LE(drawn.cx, width);
    EXPECT_LE(drawn.cy, box.bottom - box.top);
  }
  window.Destroy();
}

TEST_F(CMainWndDownloadList, ItemChangesRewriteTheirStatusCell) {
  CMainWnd window;
  BuildWithRows(window, 1);
  CDownloadListCtrl* list = window.GetDownloadList();
  ASSERT_NE(list, nullptr);
  // The first row runs and ends; its cell follows the item's status to the end.
  QuaveraDownloadThread* item = window.FindItem(static_cast<int>(list->GetItemDataAt(0)));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetStartCount(), 1);
  ASSERT_TRUE(ovtest::PumpUntil([&] { return !item->IsRunning() && item->GetStartCount() == 1 &&
                                             Wide(item->GetStatusText()) == L"Finished"; }));
  ovtest::PumpMessages();
  EXPECT_EQ(Wide(list->GetItemTextAt(0, CDownloadListCtrl::kStatusColumn)), L"Finished");
  window.Destroy();
}

TEST_F(CMainWndDownloadList, AKeptDeliveryShowsItsOwnFormat) {
  // The store asks for ALAC, and the player refuses to convert the FLAC delivery, which
  // stays as it came: once it is kept, the row names the format of the file there.
  ovdltest::RegisterScriptedEncoder(L"Apple Lossless Audio Codec (ALAC)", L"m4a");
  SetEnvironmentVariableW(ovdltest::kPlayerScript, L"convert=refuse|extension=m4a");
  CMainWnd window;
  BuildWithRows(window, 1);
  CDownloadListCtrl* list = window.GetDownloadList();
  ASSERT_NE(list, nullptr);
  const int trackId = static_cast<int>(list->GetItemDataAt(0));
  const CStoreTrack* track = window.GetStoreSession().FindTrack(trackId);
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(Wide(track->file_name), L"Harbour.flac");
  const std::wstring frequency = Wide(track->sampling_frequency) + L" ";
  EXPECT_EQ(Wide(list->GetItemTextAt(0, CDownloadListCtrl::kFormatColumn)), frequency + L"ALAC");
  QuaveraDownloadThread* item = window.FindItem(trackId);
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(ovtest::PumpUntil([&] { return item->GetStartCount() == 1 && !item->IsRunning(); }));
  ovtest::PumpMessages();
  EXPECT_EQ(Wide(list->GetItemTextAt(0, CDownloadListCtrl::kStatusColumn)),
            L"Finished: kept as FLAC, no encoder makes ALAC");
  EXPECT_EQ(Wide(list->GetItemTextAt(0, CDownloadListCtrl::kFormatColumn)), frequency + L"FLAC");
  window.Destroy();
}

using CMainWndDialogs = MainWindowTest;

TEST_F(CMainWndDialogs, ChangeAsksForTheAccountAndChecksWithTheNewOne) {
  ovdltest::ScopedDialogControls controls;
  CMainWnd window;
  UseStoreThroughTheDialog(window, L"empty");
  window.GetStoreSession().SetCredentials(ovdltest::kUnicodeAccount.userName, ovdltest::kUnicodeAccount.password);
  ASSERT_TRUE(window.GetSettings().SetCredentials(window.GetStoreSession()));
  Build(window);
  bool windowDisabled = false;
  bool drawnActive = false;
  std::wstring shownUserName, shownPassword;
  // The account typed into the next credentials dialog, confirmed with OK.
  auto answerWithBasicAccount = [&](OVWnd* found) {
    auto* dialog = static_cast<CCredentialsDlg*>(found);
    windowDisabled = ::IsWindowEnabled(window.GetHwnd()) == FALSE;
    drawnActive = ovtest::PumpUntil([&] { return ovtest::HasActiveCaption(dialog->GetHwnd()); }, 3000);
    shownUserName = Wide(ovdltest::WindowOf(dialog->GetUserNameField())->GetText());
    shownPassword = Wide(ovdltest::WindowOf(dialog->GetPasswordField())->GetText());
    ovdltest::TypeInto(dialog->GetUserNameField(), ovdltest::kBasicAccount.userName);
    ovdltest::TypeInto(dialog->GetPasswordField(), ovdltest::kBasicAccount.password);
    ovuitest::PostClick(dialog, dialog->GetOKButton());
  };
  {
    ovdltest::ThreadDialogWatcher watcher("CCredentialsDlg", answerWithBasicAccount);
    ovuitest::PostClick(&window, window.GetChangeButton());
    // The new account differs: a check follows (its progress window is recorded).
    ASSERT_TRUE(ovtest::PumpUntil([&] { return watcher.Count() == 1 && RecordCount() == 1; }));
  }
  EXPECT_TRUE(windowDisabled);
  EXPECT_TRUE(drawnActive) << "the dialog's title bar is grey";
  EXPECT_EQ(shownUserName, ovdltest::kUnicodeAccount.userName);
  EXPECT_EQ(shownPassword, L"");
  EXPECT_TRUE(::IsWindowEnabled(window.GetHwnd()));
  EXPECT_EQ(Wide(window.GetUserNameText()->GetText()), ovdltest::kBasicAccount.userName);
  CDownloaderSettings saved;
  EXPECT_EQ(Wide(saved.GetUserName()), ovdltest::kBasicAccount.userName);
  EXPECT_EQ(Wide(saved.GetPassword()), ovdltest::kBasicAccount.password);

  // "Change" again with the same account entered: nothing changes, and no check runs.
  {
    ovdltest::ThreadDialogWatcher watcher("CCredentialsDlg", answerWithBasicAccount);
    ovuitest::PostClick(&window, window.GetChangeButton());
    ASSERT_TRUE(ovtest::PumpUntil([&] { return watcher.Count() == 1 && ::IsWindowEnabled(window.GetHwnd()) != FALSE; }));
    ovtest::PumpUntil([] { return false; }, 300);
  }
  EXPECT_EQ(shownUserName, ovdltest::kBasicAccount.userName);
  EXPECT_EQ(RecordCount(), 1);
  window.Destroy();
}

TEST_F(CMainWndDialogs, TheSignInDialogComesInFrontOfTheProgressBoxWithTheFocus) {
  // No saved account: the first check's sign-in opens the credentials dialog while the
  // "Retrieving download list..." box (shown for real here) is up. The dialog must stand
  // in front of the box, active, with the focus in its user-name field.
  ovdltest::ScopedDialogControls controls;
  dialogs_->SetAutomation(false);
  CMainWnd window;
  UseStoreThroughTheDialog(window, L"basic");
  Build(window);
  struct Seen {
    bool progressShown = false;
    bool aboveProgress = false;
    bool ownForeground = false;  // the foreground window is one of this process's
    bool dialogForeground = false;
    bool focusInDialog = false;
  } seen;
  ovdltest::ThreadDialogWatcher watcher("CCredentialsDlg", [&](OVWnd* found) {
    auto* dialog = static_cast<CCredentialsDlg*>(found);
    const HWND hwnd = dialog->GetHwnd();
    // What a person sees once the dialog has settled: its activation can come late on a
    // loaded machine, so the wait starts once the focus has reached the dialog (or the
    // time-out has passed, which the checks below then show).
    ovtest::PumpUntil([&] { return GetFocus() == hwnd; }, 10000);
    ovtest::PumpUntil([] { return false; }, 700);
    const HWND progress = FindWindowW(L"OVToolsProgressWindow", nullptr);
    seen.progressShown = progress != nullptr && IsWindowVisible(progress);
    for (HWND below = GetWindow(hwnd, GW_HWNDNEXT); below != nullptr; below = GetWindow(below, GW_HWNDNEXT)) {
      seen.aboveProgress = seen.aboveProgress || below == progress;
    }
    DWORD process = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &process);
    seen.ownForeground = process == GetCurrentProcessId();
    seen.dialogForeground = GetForegroundWindow() == hwnd;
    seen.focusInDialog = GetFocus() == hwnd && dialog->GetUserNameField().IsSet() &&
                         ovdltest::ControlOf(dialog->GetUserNameField())->HasFocus(false);
    ovtest::SaveWindowScreenshot(hwnd, L"downloader_sign_in_over_progress.png");
    dialog->EndCancel(true);
  });
  window.CheckForNewDownloads();
  ASSERT_EQ(watcher.Count(), 1);
  EXPECT_TRUE(seen.progressShown);
  EXPECT_TRUE(seen.aboveProgress);
  // Another program of the shared display may hold the foreground; this one's own box
  // never does.
  if (seen.ownForeground) {
    EXPECT_TRUE(seen.dialogForeground);
  }
  EXPECT_TRUE(seen.focusInDialog);
  window.Destroy();
}

TEST_F(CMainWndDialogs, AtEveryStartTheSignInDialogHasTheKeyboardOverTheProgressBox) {
  // Starts without a saved account, one after another, with the real "Retrieving download
  // list..." box and the real sign-in dialog: whichever comes up first, the dialog has the
  // keyboard focus in its user-name field, and what is typed on the keyboard (which the
  // system sends to the foreground window) lands there. The box is owned by the main
  // window and never takes the activation from a window of the program.
  ovdltest::ScopedDialogControls controls;
  dialogs_->SetAutomation(false);
  constexpr int kStarts = 12;
  for (int start = 0; start < kStarts; ++start) {
    SCOPED_TRACE("start " + std::to_string(start + 1));
    CMainWnd window;
    UseStoreThroughTheDialog(window, L"basic");
    Build(window);
    struct Seen {
      bool progressShown = false;
      HWND progressOwner = nullptr;
      bool focusInUserName = false;
      bool drawnActive = false;
      std::wstring typed;
    } seen;
    ovdltest::ThreadDialogWatcher watcher("CCredentialsDlg", [&](OVWnd* found) {
      auto* dialog = static_cast<CCredentialsDlg*>(found);
      const HWND hwnd = dialog->GetHwnd();
      // Typed once both are up and the dialog has settled, as a person would.
      HWND progress = nullptr;
      seen.progressShown = ovtest::PumpUntil(
          [&] {
            progress = FindWindowW(L"OVToolsProgressWindow", nullptr);
            return progress != nullptr && IsWindowVisible(progress);
          },
          10000);
      seen.progressOwner = GetWindow(progress, GW_OWNER);
      ovtest::PumpUntil([&] { return GetFocus() == hwnd; }, 10000);
      ovtest::PumpUntil([] { return false; }, 300);
      seen.focusInUserName = GetFocus() == hwnd && dialog->GetUserNameField().IsSet() &&
                             ovdltest::ControlOf(dialog->GetUserNameField())->HasFocus(false);
      seen.drawnActive = ovtest::HasActiveCaption(hwnd);
      ovtest::TypeOnKeyboard(ovdltest::kBasicAccount.userName);
      ovtest::PumpUntil([&] { return Wide(dialog->GetUserNameField()->GetText()) == ovdltest::kBasicAccount.userName; },
                        3000);
      seen.typed = Wide(dialog->GetUserNameField()->GetText());
      dialog->EndCancel(true);
    });
    window.CheckForNewDownloads();
    ASSERT_EQ(watcher.Count(), 1);
    EXPECT_TRUE(seen.progressShown);
    EXPECT_EQ(seen.progressOwner, window.GetHwnd());
    EXPECT_TRUE(seen.focusInUserName);
    EXPECT_TRUE(seen.drawnActive) << "the dialog's title bar is grey";
    EXPECT_EQ(seen.typed, ovdltest::kBasicAccount.userName);
    window.Destroy();
  }
}

TEST_F(CMainWndDialogs, TheBoxOfAFailedCheckIsOwnedByTheMainWindowAndComesUpInFrontOfIt) {
  // A sign-in the store takes, then an order it cannot name. The check's "Retrieving
  // download list..." box (shown for real here, as is the message box) comes up from its
  // own thread, owned by the main window, and leaves the activation with it; it goes
  // right before the box that says what failed: that box must be owned by the main
  // window, be the foreground window and stand above the main window.
  dialogs_->SetAutomation(false);
  CMainWnd window;
  UseStore(window, L"unknownorder");
  Build(window);
  const HWND main = window.GetHwnd();
  // The sign-in is answered once the progress box is up, as a person's would be.
  bool progressShown = false;
  HWND progressOwner = nullptr;
  bool mainKeptTheFront = false;
  prompt_.SetDuringCall([&] {
    HWND progress = nullptr;
    progressShown = ovtest::PumpUntil(
        [&] {
          progress = FindWindowW(L"OVToolsProgressWindow", nullptr);
          return progress != nullptr && IsWindowVisible(progress);
        },
        10000);
    ovtest::PumpUntil([] { return false; }, 300);
    progressOwner = GetWindow(progress, GW_OWNER);
    mainKeptTheFront = GetForegroundWindow() == main;
  });
  struct Seen {
    HWND owner = nullptr;
    bool foreground = false;
    bool aboveMainWindow = false;
    bool mainWindowDisabled = false;
    bool drawnActive = false;
    std::wstring text;
  } seen;
  std::unique_ptr<ovdltest::ThreadDialogWatcher> watcher =
      ovdltest::ThreadDialogWatcher::ForMessageBoxes([&](HWND box) {
        // What a person sees once the box has settled: the activation handed on as the
        // progress box went may come late on a loaded machine.
        ovtest::PumpUntil([&] { return GetForegroundWindow() == box; }, 10000);
        ovtest::PumpUntil([] { return false; }, 700);
        seen.owner = GetWindow(box, GW_OWNER);
        seen.foreground = GetForegroundWindow() == box;
        for (HWND below = GetWindow(box, GW_HWNDNEXT); below != nullptr; below = GetWindow(below, GW_HWNDNEXT)) {
          seen.aboveMainWindow = seen.aboveMainWindow || below == main;
        }
        seen.mainWindowDisabled = IsWindowEnabled(main) == FALSE;
        seen.drawnActive = ovtest::HasActiveCaption(box);
        wchar_t text[512] = {};
        GetDlgItemTextW(box, 0xFFFF, text, 512);  // the text of a system message box
        seen.text = text;
        ovtest::SaveWindowScreenshot(box, L"downloader_check_failed_box.png");
        PostMessageW(box, WM_COMMAND, IDOK, 0);
      });
  const bool mainInFront = ovtest::PumpUntil([&] { return GetForegroundWindow() == main; }, 10000);
  EXPECT_FALSE(window.CheckForNewDownloads());
  ASSERT_TRUE(mainInFront);
  EXPECT_TRUE(progressShown);
  EXPECT_EQ(progressOwner, main);
  EXPECT_TRUE(mainKeptTheFront) << "the progress box took the activation";
  ASSERT_EQ(watcher->Count(), 1);
  EXPECT_NE(seen.text.find(L"order 4711"), std::wstring::npos) << ovmodtest::Narrow(seen.text);
  EXPECT_EQ(seen.owner, main);
  EXPECT_TRUE(seen.mainWindowDisabled);
  EXPECT_TRUE(seen.foreground);
  EXPECT_TRUE(seen.drawnActive) << "the box's title bar is grey";
  EXPECT_TRUE(seen.aboveMainWindow);
  EXPECT_TRUE(IsWindowEnabled(main));
  window.Destroy();
}

TEST_F(CMainWndDialogs, SettingsRunsTheDialogOverTheWindowsSettings) {
  ovdltest::ScopedDialogControls controls;
  CMainWnd window;
  UseStore(window, L"empty");
  ASSERT_TRUE(window.CreatePopup(OVWndRef(), 0, 0, true, true));
  window.KillTimer(CMainWnd::kCheckTimer);
  bool windowDisabled = false;
  std::wstring shownFolder;
  ovdltest::ThreadDialogWatcher watcher("CSettingsDlg", [&](OVWnd* found) {
    auto* dialog = static_cast<CSettingsDlg*>(found);
    windowDisabled = ::IsWindowEnabled(window.GetHwnd()) == FALSE;
    shownFolder = Wide(ovdltest::WindowOf(dialog->GetFolderField())->GetText());
    ovui::SelectComboText(ovdltest::ControlOf(dialog->GetDownloadsCombo()), L"6");
    ovuitest::PostClick(dialog, dialog->GetOKButton());
  });
  ovuitest::PostClick(&window, window.GetSettingsButton());
  ASSERT_TRUE(ovtest::PumpUntil([&] { return watcher.Count() == 1 && window.GetSettings().GetMaximumDownloads() == 6; }));
  EXPECT_TRUE(windowDisabled);
  EXPECT_EQ(shownFolder, downloads_);
  EXPECT_EQ(CDownloaderSettings().GetMaximumDownloads(), 6);  // saved
  ASSERT_TRUE(ovtest::PumpUntil([&] { return ::IsWindowEnabled(window.GetHwnd()) != FALSE; }));
  window.Destroy();
}

using CMainWndArtwork = MainWindowTest;

TEST_F(CMainWndArtwork, PicturesLoadOncePerAddressAt48By48) {
  // A picture file on disk: the store's text never makes the window read one.
  const std::wstring localPicture = downloads_ + L"cover.bmp";
  {
    std::string bmp(54 + 16, '\0');
    auto put32 = [&](size_t at, uint32_t value) { memcpy(&bmp[at], &value, 4); };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<uint32_t>(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    put32(22, 2);
    bmp[26] = 1;
    bmp[28] = 24;
    ovmodtest::WriteTextFile(localPicture, bmp);
  }
  const struct {
    const char* name;
    std::wstring url;
    bool loaded;
    int width, height;
  } cases[] = {
      {"square over http", ovtest::ServerUrl(L"/picture/300x300.png"), true, 48, 48},
      {"wide over https", ovtest::ServerUrl(L"/picture/200x100.png", ovtest::ServerPort::kHttps), true, 48, 24},
      {"small", ovtest::ServerUrl(L"/picture/12x12.png"), true, 48, 48},
      {"not found", ovtest::ServerUrl(L"/status/404"), false, 0, 0},
      {"untrusted certificate", ovtest::ServerUrl(L"/picture/64x64.png", ovtest::ServerPort::kHttpsUntrusted), false,
       0, 0},
      {"local file", localPicture, false, 0, 0},
      {"network path", L"\\\\127.0.0.1\\share\\cover.png", false, 0, 0},
  };
  CMainWnd window;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OVPicture* picture = window.GetArtworkImage(c.url.c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->IsValid(), c.loaded);
    if (c.loaded) {
      EXPECT_EQ(picture->GetWidth(), c.width);
      EXPECT_EQ(picture->GetHeight(), c.height);
    }
    // The same text gives the kept picture (a failed one is not tried again); the
    // text is compared exactly.
    EXPECT_EQ(window.GetArtworkImage(c.url.c_str()), picture);
    OVString changed(c.url.c_str());
    changed.MakeUpper();
    if (changed != OVString(c.url.c_str())) {
      EXPECT_NE(window.GetArtworkImage(changed), picture);
    }
  }
  EXPECT_EQ(window.GetArtworkImage(OVString()), nullptr);
}

}  // namespace
