/*
 * Checks the install counters against the real registry values, and the power actions and the
 * privilege scope against recorders and the process token. The counter tests run CInstallCounters
 * on the fixture's settings nodes and read the values back under HKEY_CURRENT_USER. The power test
 * swaps in functions that only write down their arguments in g_power, which is emptied before each
 * case.
 */
#include "installer/engine/CInstallCounters.h"

#include <gtest/gtest.h>

#include <vector>

#include "installer/engine/OVPowerApi.h"
#include "installer/engine/OVPrivilegeScope.h"
#include "installer/options/CSetupTestSupport.h"
#include "system/settings/OVSettings.h"

namespace {

using ovsetuptest::ReadRegistryDword;
using ovsetuptest::ReadRegistryString;

class CInstallCountersSettings : public ovsetuptest::SetupTest {};

TEST_F(CInstallCountersSettings, TwoInstallationsInARow_CountAndMarkTheFirst) {
  const std::wstring properties = NodeKey(L"Properties");
  const std::wstring installer = NodeKey(L"Installer");
  {
    CInstallCounters first(false, false);
    first.Update();
    first.Finish();
  }
  // The last argument is the answer for a missing value. The code under test writes no 9 here, so
  // a 9 read back means that the value does not exist.
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, properties, L"Install - First Install", 9), 1u);
  EXPECT_NE(ReadRegistryString(HKEY_CURRENT_USER, properties, L"Install - First Install Date"), L"<missing>");
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, properties, L"Install - Number Runs Total", 9), 0u);
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, properties, L"Install - Number Runs After Last Install", 9), 0u);
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, properties, L"File Associations - Set", 9), 9u);
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, installer, L"Install - Install Count", 9), 1u);

  {
    OVSettings node(L"Properties", 0);
    // Stands for 12 program runs between the installations; the second Finish has to bring the
    // value back to 0. The block closes the node before the second installation starts.
    node.SetInt(L"Install - Number Runs After Last Install", 12);
  }
  CInstallCounters second(true, false);
  second.Update();
  second.Finish();
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, properties, L"Install - First Install", 9), 0u);
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, properties, L"File Associations - Set", 9), 1u);
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, properties, L"Install - Number Runs After Last Install", 9), 0u);
  // The count carries on from the stored 1, although a new CInstallCounters object did the
  // counting.
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, installer, L"Install - Install Count", 9), 2u);
}

TEST_F(CInstallCountersSettings, Finish_OnlyAManualInstallationClearsTheStagedUpdate) {
  const std::wstring installer = NodeKey(L"Installer");
  // Puts a complete pending install in place: both texts and both counters, so that each of the
  // four can be seen to stay or go.
  auto stage = [] {
    OVSettings node(L"Installer", 1);
    node.SetString(L"Release Channel - Pending Install", L"Beta");
    node.SetString(L"Release Channel - Pending Install Version", L"2.0");
    node.SetInt(L"Release Channel - Pending Install Run Count", 3);
    node.SetInt(L"Release Channel - Pending Install Install Count", 1);
  };
  stage();
  // With the upgrade flag set, Finish still raises the install count but must leave the pending
  // install alone. Update is not needed for this, as it does not touch these values.
  CInstallCounters(false, true).Finish();
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, installer, L"Release Channel - Pending Install"), L"Beta");
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, installer, L"Release Channel - Pending Install Run Count", 9), 3u);

  CInstallCounters(false, false).Finish();
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, installer, L"Release Channel - Pending Install"), L"");
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, installer, L"Release Channel - Pending Install Version"), L"");
  // The texts are present but empty, while the counters are gone: 9 is the answer for a missing
  // value.
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, installer, L"Release Channel - Pending Install Run Count", 9), 9u);
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, installer, L"Release Channel - Pending Install Install Count", 9), 9u);
}

// What the power stand-ins were asked.
std::vector<std::wstring> g_power;
// Reports success without ending the session, so the test can ask for a shutdown and the machine
// stays up.
BOOL WINAPI RecordExitWindows(UINT flags, DWORD reason) {
  g_power.push_back(L"exit " + std::to_wstring(flags) + L" " + std::to_wstring(reason));
  return TRUE;
}
BOOLEAN WINAPI RecordSuspend(BOOLEAN hibernate, BOOLEAN force, BOOLEAN wakeDisabled) {
  // Each flag becomes one digit in the order of the parameters: "110" is hibernate 1, force 1,
  // wakeDisabled 0.
  g_power.push_back(L"suspend " + std::to_wstring(hibernate) + std::to_wstring(force) + std::to_wstring(wakeDisabled));
  return TRUE;
}

TEST(OVPowerApi, PerformAction_MapsEachActionAndRefusesOthers) {
  struct Case {
    int action;
    bool suspendMissing;
    bool result;
    const wchar_t* call;  // null: nothing asked
  } cases[] = {
      {kPowerShutDown, false, true, L"exit 25 0"},  // EWX_SHUTDOWN | EWX_POWEROFF | EWX_FORCEIFHUNG
      {kPowerRestart, false, true, L"exit 18 0"},   // EWX_REBOOT | EWX_FORCEIFHUNG
      {kPowerSuspend, false, true, L"suspend 010"},
      {kPowerHibernate, false, true, L"suspend 110"},
      {kPowerSuspend, true, false, nullptr},
      {kPowerRestart, true, true, L"exit 18 0"},
      {4, false, false, nullptr},
      {-1, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.action << (c.suspendMissing ? " without SetSuspendState" : ""));
    g_power.clear();
    // A missing suspend function must make only the suspend case fail; the restart case with the
    // same setting still goes through.
    ovsetup::SetPowerFunctionsForTesting(&RecordExitWindows, &RecordSuspend, c.suspendMissing);
    EXPECT_EQ(RunPowerAction(c.action), c.result);
    // An assertion, not an expectation: the next check reads g_power[0], which must exist.
    ASSERT_EQ(g_power.size(), c.call != nullptr ? 1u : 0u);
    if (c.call != nullptr) {
      EXPECT_EQ(g_power[0], c.call);
    }
  }
  ovsetup::SetPowerFunctionsForTesting(nullptr, nullptr, false);
}

TEST(OVPrivilegeScope, EnablesThePrivilegeForItsLifetime) {
  auto enabled = [] {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    LUID luid;
    LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &luid);
    PRIVILEGE_SET set = {};
    set.PrivilegeCount = 1;
    set.Privilege[0].Luid = luid;
    BOOL result = FALSE;
    // Tells whether the privilege is enabled in the token, not merely held by it. The check needs
    // a token opened with TOKEN_QUERY.
    PrivilegeCheck(token, &set, &result);
    CloseHandle(token);
    return result != FALSE;
  };
  {
    OVPrivilegeScope scope(L"SeShutdownPrivilege");
    // Holds only for an account whose token has the privilege, since a privilege that is not held
    // cannot be enabled.
    EXPECT_TRUE(scope.IsEnabled());
    EXPECT_TRUE(enabled());
  }
  OVPrivilegeScope unknown(L"SeNoSuchPrivilege");
  EXPECT_FALSE(unknown.IsEnabled());
}

}  // namespace
