// The release-channel check against the local test server's channels
// (testing/server/ov_test_store.py): the index read, the installer downloaded and its
// Authenticode signature checked, the fallback from beta to latest, the up-to-date
// message, the interval of automatic checks and cancelling.

#include "downloader/update/CReleaseUpdateCheck.h"
#include "downloader/update/CReleaseUpdater.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/OVDateTime.h"
#include "downloader/DownloaderTestSupport.h"
#include "downloader/update/PendingInstall.h"
#include "downloader/update/ReleaseChannelSettings.h"
#include "downloader/update/ReleaseIndex.h"
#include "system/settings/OVSettings.h"
#include "testing/OVMutations.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

using ovtest::Wide;

namespace {

// Upper limit in milliseconds for the waits on a worker, so that a hanging check makes a test fail
// and does not block the run.
constexpr DWORD kSafetyNetMs = 30000;

// The count needs no lock: the calls arrive through the event that the test's own thread pumps.
class CountingOwner : public CReleaseUpdateOwner {
 public:
  void OnUpdaterNotification() override { ++count; }
  int count = 0;
};

// Gives each test a scratch update folder, product data that points at a server scenario, and
// stored channel settings. The suites below are aliases of this class, so they share its set-up. A
// test calls UseScenario and StoreChannel before it makes a check, since Run reads both.
class ReleaseUpdateTest : public ovdltest::DownloaderTest {
 protected:
  void SetUp() override {
    DownloaderTest::SetUp();
    // The path is expected to end with a separator, because the tests append folder names straight
    // to it.
    updateFolder_ = ovmodtest::MakeScratchFolder();
  }
  // Product text 44 names the base resource of a server scenario, and the product data
  // the release publisher when one is given (the tools module reads them when it is
  // loaded next).
  void UseScenario(const std::wstring& scenario, const std::wstring& resource = std::wstring(),
                   const std::string& publisher = std::string(), const std::string& extra = std::string()) {
    GetModuleLoader().UnloadAll(false);
    // Without a resource of its own, a scenario is served over https, which GetReleaseBaseURL
    // demands. A given resource replaces the address entirely, and the scenario name is then
    // unused.
    const std::wstring url =
        resource.empty() ? ovtest::ServerUrl(L"/releases/" + scenario + L"/base.txt", ovtest::ServerPort::kHttps)
                         : resource;
    std::string data = "[ProductStrings]\n44=" + ovdltest::Utf8(url) + "\n";
    if (!publisher.empty()) data += ovdltest::ReleasePublisherProductData(publisher);
    // The extra text comes last, so it has to open its own section, as "[Product]" does in the
    // display name test.
    ovdltest::WriteProductData(data + extra);
  }
  void StoreChannel(int channel, const wchar_t* password) {
    ReleaseChannelSettings settings;
    settings.channel = channel;
    settings.password = password;
    settings.downloadFolder = updateFolder_.c_str();
    // A failed assertion in a helper leaves the helper but not the test that called it; the test
    // then goes on with the settings as they are.
    ASSERT_TRUE(settings.Save());
  }
  // Runs one manual check to its end, pumping the events.
  bool RunCheck(CReleaseUpdateCheck& check) {
    check.CheckForUpdates(CReleaseUpdateCheck::kManual);
    const ULONGLONG start = GetTickCount64();
    // Waits at most 10 ms a turn, so the end of the worker is noticed even when no message
    // arrives. Pumping inside the loop delivers the owner's notifications while the check is still
    // running.
    while (check.IsChecking() && GetTickCount64() - start < kSafetyNetMs) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      ovtest::PumpMessages();
    }
    // Events posted just before the worker ended may still be in the queue, and the tests count
    // them.
    ovtest::PumpMessages();
    // The exit code is what Run returned. After a time-out the worker is still running here, and
    // Stop ends it.
    const bool result = check.GetExitCode();
    check.Stop(-1);
    ovtest::PumpMessages();
    return result;
  }
  // -1 stands for a value that is not there, which tells a deleted value (a canceled check) from 0
  // (failed) and 1 (succeeded).
  int SuccessValue() { return OVSettings(L"Installer", 0).GetInt(CReleaseUpdateCheck::kLastCheckSuccessValue, -1); }
  std::wstring InstallerPath() { return updateFolder_ + L"Quavera Downloader\\QuaveraDownloader90001.exe"; }

  std::wstring updateFolder_;
  // The server's installers are signed by the tests' certificate authority, trusted while
  // a test runs.
  std::unique_ptr<ovdltest::TrustedTestRoot> root_ = std::make_unique<ovdltest::TrustedTestRoot>();
};

using CReleaseUpdateCheckChannels = ReleaseUpdateTest;

TEST_F(CReleaseUpdateCheckChannels, NewerVersion_InstallerDownloadedCheckedAndPending) {
  if (!ovdltest::InProcessTrustingTheTestRoot()) return;
  ASSERT_TRUE(root_->Added());
  UseScenario(L"newer", std::wstring(), ovdltest::kTestPublisher);
  StoreChannel(ReleaseChannelSettings::kStable, L"");
  CountingOwner owner;
  CReleaseUpdateCheck check(&owner);
  ASSERT_TRUE(RunCheck(check));
  OVString path;
  OVString version;
  ASSERT_TRUE(GetPendingInstall(&path, &version));
  EXPECT_EQ(Wide(path), InstallerPath());
  EXPECT_EQ(Wide(version), L"9.0.1");
  OVString recorded;
  OVSettings(L"Installer", 0).GetString(recorded, kPendingInstallSha256Value);
  // The digest stored with the pending install has to be that of the file on disk, not merely some
  // text.
  EXPECT_EQ(Wide(Sha256OfFile(path)), Wide(recorded));
  EXPECT_EQ(Wide(check.GetStatusText()), L"An update is ready to install.");
  EXPECT_EQ(SuccessValue(), 1);
  OVString date;
  OVSettings(L"Installer", 0).GetString(date, CReleaseUpdateCheck::kLastCheckDateValue);
  EXPECT_TRUE(date.EndsWith(L" GMT")) << ovmodtest::Narrow(Wide(date));
  EXPECT_GE(owner.count, 2);  // "Checking..." of a manual check, then the ready installer

  // The same version found again is not downloaded a second time.
  DeleteFileW((path + L".ovpart.validator").GetText());
  FILETIME before{};
  {
    // The handle lives in its own block and is closed before the second check; it shares reading
    // alone, so left open it would keep the file from being rewritten, and the comparison would
    // prove nothing.
    OVFileHandle file(CreateFileW(path.GetText(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    GetFileTime(file.Get(), nullptr, nullptr, &before);
  }
  // Puts some time between the two readings, so that a rewritten file would show a later write
  // time.
  Sleep(20);
  ASSERT_TRUE(RunCheck(check));
  FILETIME after{};
  {
    OVFileHandle file(CreateFileW(path.GetText(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    GetFileTime(file.Get(), nullptr, nullptr, &after);
  }
  EXPECT_EQ(CompareFileTime(&before, &after), 0);
}

// Covers three refusals: no signature, a signature without a trusted root, and a publisher that
// differs from the one in the product data. In each case the check has to fail as a whole, with no
// file, no pending record and a stored 0, which marks a failure and not a cancel.
TEST_F(CReleaseUpdateCheckChannels, AnInstallerNotTrustworthilySignedIsDeletedAndNothingRecorded) {
  const struct {
    const wchar_t* scenario;
    const char* publisher;
  } cases[] = {{L"unsigned", ""}, {L"untrusted", ""}, {L"newer", "Someone Else"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.scenario) + " " + c.publisher);
    UseScenario(c.scenario, std::wstring(), c.publisher);
    StoreChannel(ReleaseChannelSettings::kStable, L"");
    // Works without an owner as well: OnEvent tests the pointer before it calls.
    CReleaseUpdateCheck check(nullptr);
    EXPECT_FALSE(RunCheck(check));
    EXPECT_FALSE(GetPendingInstall(nullptr, nullptr));
    EXPECT_EQ(GetFileAttributesW(InstallerPath().c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Wide(check.GetStatusText()), L"There was a problem checking for updates.");
    EXPECT_EQ(SuccessValue(), 0);
  }
}

// The number counts the old installers beside the new one: with 2, old3 and old4 stay and the new
// file makes three. Zero and a negative number both mean that nothing is deleted.
TEST_F(CReleaseUpdateCheckChannels, UpdateFolderKeepsTheNewestInstallersBeforeTheNewOne) {
  if (!ovdltest::InProcessTrustingTheTestRoot()) return;
  const struct {
    int keep;
    std::vector<std::wstring> left;  // the old files that stay
  } cases[] = {
      {2, {L"old3.exe", L"old4.exe"}},
      {0, {L"old1.exe", L"old2.exe", L"old3.exe", L"old4.exe"}},
      {-1, {L"old1.exe", L"old2.exe", L"old3.exe", L"old4.exe"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keep);
    UseScenario(L"newer");
    // A new folder for each case keeps the files of the case before out of the count. It has to
    // come before StoreChannel, which saves this path as the download folder.
    updateFolder_ = ovmodtest::MakeScratchFolder();
    StoreChannel(ReleaseChannelSettings::kStable, L"");
    OVSettings(L"Installer", 0).SetInt(ReleaseChannelSettings::kDownloadsToKeepValue, c.keep);
    // Clears the record of the case before, which names the same version in another folder.
    SetPendingInstall(OVString(), OVString());
    const std::wstring folder = updateFolder_ + L"Quavera Downloader\\";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    // The third field, the day of the week, is ignored by SystemTimeToFileTime, so 0 will do. The
    // loop moves the day from 11 to 14 January.
    SYSTEMTIME when{2024, 1, 0, 10, 12, 0, 0, 0};
    for (int i = 1; i <= 4; ++i) {
      const std::wstring path = folder + L"old" + std::to_wstring(i) + L".exe";
      ovmodtest::WriteTextFile(path, "an older installer");
      when.wDay = static_cast<WORD>(10 + i);  // old1 is the oldest
      FILETIME time{};
      SystemTimeToFileTime(&when, &time);
      // The files are made within moments of each other, so their write times are set by hand to
      // give them a clear order of age. The handle closes at the end of each turn, before the
      // check runs.
      OVFileHandle file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &time));
    }
    CReleaseUpdateCheck check(nullptr);
    ASSERT_TRUE(RunCheck(check));
    EXPECT_NE(GetFileAttributesW(InstallerPath().c_str()), INVALID_FILE_ATTRIBUTES);
    std::vector<std::wstring> left;
    for (int i = 1; i <= 4; ++i) {
      const std::wstring name = L"old" + std::to_wstring(i) + L".exe";
      if (GetFileAttributesW((folder + name).c_str()) != INVALID_FILE_ATTRIBUTES) left.push_back(name);
    }
    // Both lists run from old1 upwards, so comparing them checks which files stayed as well as how
    // many.
    EXPECT_EQ(left, c.left);
  }
}

// Calls OnProgress directly, with no download behind it. 0.125 is exact as a float, so 12.5 is a
// true half and has to become 13, while 99.4 goes down to 99. The values 1.5 and -0.2 lie outside
// the range and end at 100 and 0.
TEST_F(CReleaseUpdateCheckChannels, DownloadProgressTextRoundsHalvesUpAndClamps) {
  CReleaseUpdateCheck check(nullptr);
  const struct {
    float fraction;
    const wchar_t* text;
  } cases[] = {
      {0.0f, L"Downloading 0%"},    {0.125f, L"Downloading 13%"}, {0.5f, L"Downloading 50%"},
      {0.994f, L"Downloading 99%"}, {1.0f, L"Downloading 100%"},  {1.5f, L"Downloading 100%"},
      {-0.2f, L"Downloading 0%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fraction);
    check.OnProgress(c.fraction);
    EXPECT_EQ(Wide(check.GetStatusText()), c.text);
    OVString detail = L"x";
    // Progress is set with an empty detail, so the call reports that there is none.
    EXPECT_FALSE(check.GetStatusDetail(detail));
  }
}

// Both runs use one check object, because the set of messages already shown belongs to it. The
// owner is called twice in the first run and once in the second, which makes three, although the
// status text is set again each time.
TEST_F(CReleaseUpdateCheckChannels, UpToDateMessageReachesTheOwnerOnce) {
  UseScenario(L"same");
  StoreChannel(ReleaseChannelSettings::kLatest, L"");
  CountingOwner owner;
  CReleaseUpdateCheck check(&owner);
  ASSERT_TRUE(RunCheck(check));
  EXPECT_EQ(Wide(check.GetStatusText()), L"Quavera Downloader is up to date.\r\nEnjoy your music!");
  OVString detail;
  EXPECT_TRUE(check.GetStatusDetail(detail));
  EXPECT_EQ(Wide(detail), L"https://www.quavera.example/news");
  const int first = owner.count;
  EXPECT_EQ(first, 2);  // "Checking..." and the message
  ASSERT_TRUE(RunCheck(check));
  EXPECT_EQ(owner.count, first + 1);  // only "Checking..." the second time
  EXPECT_FALSE(GetPendingInstall(nullptr, nullptr));
}

// With no message in the entry, Run builds the text itself and sets it without notifying, so the
// single call comes from the start of the manual check.
TEST_F(CReleaseUpdateCheckChannels, UpToDateWithoutAMessageNamesTheDisplayNameAndTheVersion) {
  // The product's entry of the channel is this version and says nothing of its own.
  const struct {
    const char* productData;
    const wchar_t* status;
  } cases[] = {
      {"", L"Quavera Downloader is up to date (1.0.0.1)"},
      {"[Product]\nDisplayName=Quavera for the Tests\n", L"Quavera for the Tests is up to date (1.0.0.1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.productData);
    // Writing the product data anew for each case lets the second one bring a display name, which
    // then takes the place of the default in the text.
    UseScenario(L"samequiet", std::wstring(), std::string(), c.productData);
    StoreChannel(ReleaseChannelSettings::kLatest, L"");
    CountingOwner owner;
    CReleaseUpdateCheck check(&owner);
    ASSERT_TRUE(RunCheck(check));
    EXPECT_EQ(Wide(check.GetStatusText()), c.status);
    OVString detail = L"x";
    EXPECT_FALSE(check.GetStatusDetail(detail));
    EXPECT_EQ(owner.count, 1);  // "Checking...", no news
  }
}

// The same check object goes through all four turns, since the count of fallbacks lives in it. The
// channel is stored once, before the loop, so the change seen after turn 4 was made by Run.
TEST_F(CReleaseUpdateCheckChannels, BetaFallsBackToLatestAndSwitchesOnTheFourthTime) {
  if (!ovdltest::InProcessTrustingTheTestRoot()) return;
  UseScenario(L"betafail");
  StoreChannel(ReleaseChannelSettings::kBeta, L"Beta2023");
  CReleaseUpdateCheck check(nullptr);
  for (int turn = 1; turn <= 4; ++turn) {
    SCOPED_TRACE(turn);
    // Each turn starts with no pending install, so the result does not rest on the installer
    // recorded in the turn before.
    SetPendingInstall(OVString(), OVString());
    EXPECT_TRUE(RunCheck(check));  // the latest channel's installer
    EXPECT_EQ(check.GetFallbackCount(), turn);
    ReleaseChannelSettings stored;
    stored.Load();
    // Run raises the count before it compares: turns 1 to 3 give at most 3 and keep beta, turn 4
    // gives 4 and saves latest.
    EXPECT_EQ(stored.channel, turn < 4 ? ReleaseChannelSettings::kBeta : ReleaseChannelSettings::kLatest);
  }
}

// One scenario serves a fallback index with another version, the other an index with none. Run
// counts a fallback after its index has been accepted, so the count has to stay at 0.
TEST_F(CReleaseUpdateCheckChannels, FallbackIndexMustBeVersionOne) {
  for (const wchar_t* scenario : {L"fallback2", L"nofallbackversion"}) {
    SCOPED_TRACE(ovmodtest::Narrow(scenario));
    UseScenario(scenario);
    // A beta password the server does not know: the beta index is missing.
    StoreChannel(ReleaseChannelSettings::kBeta, L"Other2023");
    CReleaseUpdateCheck check(nullptr);
    EXPECT_FALSE(RunCheck(check));
    EXPECT_EQ(check.GetFallbackCount(), 0);
  }
}

// Load turns a beta channel with too short a password into the latest one in memory. Run therefore
// asks for the latest index directly, with no fallback involved, and saves nothing: the stored
// channel is still 2, the beta value.
TEST_F(CReleaseUpdateCheckChannels, ShortBetaPasswordUsesLatestAndKeepsTheStoredValues) {
  UseScenario(L"same");
  StoreChannel(ReleaseChannelSettings::kBeta, L"abc");
  ReleaseChannelSettings loaded;
  loaded.Load();
  EXPECT_EQ(loaded.channel, ReleaseChannelSettings::kLatest);
  CReleaseUpdateCheck check(nullptr);
  EXPECT_TRUE(RunCheck(check));  // the latest index answers
  EXPECT_EQ(OVSettings(L"Installer", 0).GetInt(ReleaseChannelSettings::kChannelValue, -1), 2);
}

// The first resource fails the https test on its own address, before anything is loaded. The
// second passes it and is loaded, but the text it returns names an http base and fails the same
// test.
TEST_F(CReleaseUpdateCheckChannels, BaseAddressMustBeHttps) {
  // A resource on plain http, and one on https that names an http base.
  for (const std::wstring& resource :
       {ovtest::ServerUrl(L"/releases/newer/base.txt", ovtest::ServerPort::kHttp),
        ovtest::ServerUrl(L"/typed?type=text/plain&body=http://127.0.0.1/releases/newer/", ovtest::ServerPort::kHttps)}) {
    SCOPED_TRACE(ovmodtest::Narrow(resource));
    UseScenario(L"", resource);
    StoreChannel(ReleaseChannelSettings::kStable, L"");
    CReleaseUpdateCheck check(nullptr);
    EXPECT_FALSE(RunCheck(check));
    // Asks once more after the check: a refused address is not cached, so this call repeats the
    // attempt and has to refuse it again.
    EXPECT_EQ(Wide(check.GetReleaseBaseURL()), L"");
  }
}

TEST_F(CReleaseUpdateCheckChannels, StopDuringTheCheckCancels) {
  // The base resource answers after 8 seconds, so the stop half a second later finds the worker
  // still waiting for its first answer.
  UseScenario(L"", ovtest::ServerUrl(L"/delay?ms=8000", ovtest::ServerPort::kHttps));
  StoreChannel(ReleaseChannelSettings::kStable, L"");
  // A value that exists beforehand makes the -1 at the end prove a deletion, and not just that
  // nothing was ever written.
  OVSettings(L"Installer", 0).SetInt(CReleaseUpdateCheck::kLastCheckSuccessValue, 1);
  CReleaseUpdateCheck check(nullptr);
  check.CheckForUpdates(CReleaseUpdateCheck::kManual);
  Sleep(500);
  // Returns when the worker has ended, so the texts and settings it wrote last can be read at
  // once, without pumping messages.
  check.StopCheck();
  EXPECT_FALSE(check.IsChecking());
  EXPECT_EQ(Wide(check.GetStatusText()), L"The check for updates has been canceled");
  EXPECT_EQ(SuccessValue(), -1);  // deleted
  OVString date;
  OVSettings(L"Installer", 0).GetString(date, CReleaseUpdateCheck::kLastCheckDateValue, L"none");
  // A canceled check writes no date, so the next automatic one is not put off by it.
  EXPECT_EQ(Wide(date), L"none");
}

using CReleaseUpdaterWindow = ReleaseUpdateTest;

// Follows the path from the window's timer to a finished automatic check, then shows that the
// interval holds back the next tick.
TEST_F(CReleaseUpdaterWindow, HiddenWindowWhoseTimerAsksForAnAutomaticCheck) {
  if (!ovdltest::InProcessTrustingTheTestRoot()) return;
  UseScenario(L"newer", std::wstring(), ovdltest::kTestPublisher);
  StoreChannel(ReleaseChannelSettings::kStable, L"");
  CountingOwner owner;
  CReleaseUpdater updater(&owner);
  const HWND hwnd = updater.GetHwnd();
  ASSERT_NE(hwnd, nullptr);
  wchar_t text[64] = {};
  GetClassNameW(hwnd, text, 64);
  EXPECT_STREQ(text, L"Orvane Notification Class");
  GetWindowTextW(hwnd, text, 64);
  EXPECT_STREQ(text, L"Orvane Notification Window");
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_TRUE(updater.StartTimer());

  // Timer 1 (as the minute's tick delivers it) starts an automatic check, which is due:
  // nothing was checked before.
  SendMessageW(hwnd, WM_TIMER, CReleaseUpdater::kCheckTimer, 0);
  // Both conditions are needed: Run stores the 1 shortly before it returns, so the value can be
  // there while the worker is still running.
  EXPECT_TRUE(ovtest::PumpUntil([&] { return SuccessValue() == 1 && !updater.GetCheck().IsChecking(); }, kSafetyNetMs));
  EXPECT_EQ(Wide(updater.GetCheck().GetStatusText()), L"An update is ready to install.");

  // The next tick finds no check due (the stable channel waits 48 hours).
  OVSettings(L"Installer", 0).SetInt(CReleaseUpdateCheck::kLastCheckSuccessValue, 7);
  SendMessageW(hwnd, WM_TIMER, CReleaseUpdater::kCheckTimer, 0);
  ovtest::PumpMessages();
  EXPECT_FALSE(updater.GetCheck().IsChecking());
  EXPECT_EQ(SuccessValue(), 7);
}

using CReleaseUpdateCheckInterval = ReleaseUpdateTest;

// The cases lie on both sides of each interval: 48 hours for channel 0, 4 for channel 1 and 24 for
// the unknown channel 7. Beta is left to the test below, because its interval depends on the time
// of day.
TEST_F(CReleaseUpdateCheckInterval, AutomaticCheckIsDueAfterTheChannelsInterval) {
  const double now = OVDateTime::Now().GetValue();
  auto storeLast = [](double hoursAgo, int success) {
    OVSettings node(L"Installer", 0);
    // The stored text has whole seconds and time passes before it is read, so the cases keep clear
    // of the exact limits, as 4.1 does for 4 hours. OVDateTime counts in days, hence the division
    // by 24.
    node.SetString(CReleaseUpdateCheck::kLastCheckDateValue,
                   OVDateTime(OVDateTime::Now().GetValue() - hoursAgo / 24.0).FormatRFC1123());
    node.SetInt(CReleaseUpdateCheck::kLastCheckSuccessValue, success);
  };
  // First run: no values at all, due for every channel.
  for (int channel : {0, 1, 2, 7}) EXPECT_TRUE(CReleaseUpdateCheck::IsAutomaticCheckDue(channel, now));
  // The last two cases are failed checks. Their intervals are longer than the hour's wait after a
  // failure, so once the interval has passed they are due like any other.
  const struct {
    int channel;
    double hoursAgo;
    int success;
    bool due;
  } cases[] = {
      {0, 47.0, 1, false}, {0, 48.2, 1, true},  {1, 3.9, 1, false}, {1, 4.1, 1, true},
      {7, 23.0, 1, false}, {7, 24.1, 1, true},  {1, 4.5, 0, true},  {0, 49.0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.channel) + " " + std::to_string(c.hoursAgo));
    storeLast(c.hoursAgo, c.success);
    EXPECT_EQ(CReleaseUpdateCheck::IsAutomaticCheckDue(c.channel, now), c.due);
  }
}

TEST_F(CReleaseUpdateCheckInterval, BetaChecksOftenOnCentralWorkingAfternoons) {
  // Local times made from UTC: Wednesday 2024-01-10 23:30 UTC is 17:30 in Chicago
  // (standard time), Saturday 2024-01-13 23:30 UTC a weekend, 2024-07-10 22:30 UTC is
  // 17:30 in Chicago (daylight time), 2024-01-10 12:00 UTC a morning there.
  const struct {
    int year, month, day, hour, minute;
    double hours;
  } cases[] = {
      {2024, 1, 10, 23, 30, 1.0 / 12.0},
      {2024, 1, 13, 23, 30, 1.0},
      {2024, 7, 10, 22, 30, 1.0 / 12.0},
      {2024, 1, 10, 12, 0, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.day) + " " + std::to_string(c.hour));
    // The function takes local time, so each UTC moment is first turned into the local time of the
    // machine. The expected result is then the same in whatever time zone the test runs.
    OVDateTime local(c.year, c.month, c.day, c.hour, c.minute, 0);
    local.ToLocalTime();
    EXPECT_DOUBLE_EQ(CReleaseUpdateCheck::GetCheckIntervalHours(2, local.GetValue()), c.hours);
  }
  // These channels do not look at the time, so 0.0 will do; 5 is no known channel and gets the
  // default.
  EXPECT_EQ(CReleaseUpdateCheck::GetCheckIntervalHours(0, 0.0), 48.0);
  EXPECT_EQ(CReleaseUpdateCheck::GetCheckIntervalHours(1, 0.0), 4.0);
  EXPECT_EQ(CReleaseUpdateCheck::GetCheckIntervalHours(5, 0.0), 24.0);
}

// Reads the index without a server. The same entry object is passed to each call, so the later
// expectations also show that a call replaces what the one before left in it.
TEST(ReleaseIndex, EntryOfTheProductAndItsDigest) {
  OVXMLDoc doc;
  ASSERT_TRUE(doc.ParseString(OVString(ovdltest::FixtureText(L"release_index_newer.xml").c_str())));
  ReleaseEntry entry;
  ASSERT_TRUE(ReadReleaseIndex(doc, L"Quavera Downloader", false, entry));
  ASSERT_TRUE(entry.found);
  // A version has 16 bits for each of its four parts, the first one highest. 9.0.1 is thus 9 in
  // the top part and 1 in the third, and two versions compare as plain numbers.
  EXPECT_EQ(entry.version, (uint64_t{9} << 48) | (uint64_t{1} << 16));
  // The address stays as the index gives it; Run puts the channel's folder in front when it has no
  // "://".
  EXPECT_EQ(Wide(entry.url), L"QuaveraDownloader9001.exe");
  EXPECT_TRUE(ReadReleaseIndex(doc, L"Quavera Downloader", true, entry));  // version="1"
  // An index without the product is still a readable index: the call succeeds and found is false.
  ASSERT_TRUE(ReadReleaseIndex(doc, L"Another Product", false, entry));
  EXPECT_FALSE(entry.found);

  OVXMLDoc same;
  ASSERT_TRUE(same.ParseString(OVString(ovdltest::FixtureText(L"release_index_same.xml").c_str())));
  // The product's name is matched without regard to case.
  ASSERT_TRUE(ReadReleaseIndex(same, L"QUAVERA DOWNLOADER", false, entry));
  EXPECT_EQ(Wide(entry.upToDateMessage), L"Quavera Downloader is up to date.\r\nEnjoy your music!");
}

// The index comes from the server, so its version attribute reads the same whatever the
// user's decimal separator is.
void ExpectVersionOneReadAlike() {
  struct Case {
    const wchar_t* version;
    bool accepted;
  };
  // "1,0" has to count as 1 and not as 10, which is refused, so the comma must be read as a
  // separator and not skipped. "1.5" shows that the part after the separator is not cut off.
  const Case cases[] = {{L"1", true}, {L"1.0", true}, {L"1,0", true}, {L"1.00", true},
                        {L"1.5", false}, {L"10", false}, {L"0,1", false}};
  for (const Case& test : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(test.version));
    // The entry is empty, so the outcome hangs on the version attribute alone.
    const std::wstring text = std::wstring(L"<Index version=\"") + test.version + L"\"><Entry/></Index>";
    OVXMLDoc doc;
    ASSERT_TRUE(doc.ParseString(OVString(text.c_str())));
    ReleaseEntry entry;
    EXPECT_EQ(ReadReleaseIndex(doc, L"Quavera Downloader", true, entry), test.accepted);
  }
}

TEST(ReleaseIndex, VersionOneReadsAlikeWithEitherSeparator) { ExpectVersionOneReadAlike(); }

// The separator is found once per process, so the comma case runs in a child process
// that switches the C run time to a comma locale before anything asks for it.
TEST(ReleaseIndex, VersionOneReadsAlikeUnderACommaLocale_ChildProcess) {
  if (!ovtest::InOwnProcess("OV_RELEASE_INDEX_COMMA_CHILD")) return;
  ASSERT_TRUE(ovtest::SwitchToCommaLocale()) << "no comma locale available";
  // Makes sure the comma is really in force; under a point the cases below would merely repeat the
  // test above.
  ASSERT_EQ(OVString::GetDecimalSeparator(), L',');
  ExpectVersionOneReadAlike();
}

// Feeds damaged copies of a good index through the parser and the reader. Most of what it shows is
// that they get through; the one stated rule is that an accepted address keeps within
// kReleaseIndexMaxField.
TEST(ReleaseIndex, MutationSweep) {
  const std::vector<uint8_t> bytes = ovtest::ReadFileBytes(ovtest::FixturePath(L"release_index_newer.xml"));
  ASSERT_FALSE(bytes.empty());
  ovtest::ForEachMutation(bytes, [](const std::vector<uint8_t>& mutated) {
    OVString text;
    text.FromBytes(mutated.data(), static_cast<int>(mutated.size()), 2, false);
    OVXMLDoc doc;
    // The result is not looked at, so that a document whose parsing failed goes to the reader too.
    doc.ParseString(text);
    ReleaseEntry entry;
    if (ReadReleaseIndex(doc, L"Quavera Downloader", true, entry) && entry.found) {
      EXPECT_LE(entry.url.GetLength(), kReleaseIndexMaxField);
    }
  });
}

}  // namespace
