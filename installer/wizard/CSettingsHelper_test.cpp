#include "installer/wizard/CSettingsHelper.h"

#include <gtest/gtest.h>

#include "installer/options/CSetupTestSupport.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/settings/OVSettings.h"

namespace {

using namespace ovsetuptest;

class CSettingsHelperProperties : public SetupTest {
 protected:
  // The shell extension's context-menu handler key of this process's product, below
  // the test's classes root.
  void RegisterHandler() {
    HKEY handler = nullptr;
    ASSERT_EQ(RegCreateKeyExW(classes_.Get(), (L"*\\shellex\\ContextMenuHandlers\\" + ProductName()).c_str(), 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &handler, nullptr),
              0);
    RegCloseKey(handler);
  }
  void StoreProperty(const wchar_t* name, DWORD value) {
    WriteRegistryDword(HKEY_CURRENT_USER, NodeKey(L"Properties"), name, value);
  }
};

// Stored value over configured default over built-in default, for numbers with and
// without a configurable default.
TEST_F(CSettingsHelperProperties, GetInt_StoredOverConfiguredOverBuiltIn) {
  SetProductData({}, "[DefaultSettings]\nSTART_MODE=2\nLIBCONVERSION_ENCODER=7\n");
  StoreProperty(L"Library Server Conversion - Encoder", 9);
  StoreProperty(L"Ripping - Max Encoding Processes", 6);
  struct Case {
    int number;
    int expected;
  } const cases[] = {
      {9, 2},   // "Startup - Mode": configured default, nothing stored
      {17, 9},  // "Library Server Conversion - Encoder": stored wins over configured 7
      {11, 1},  // "Startup - Show Splash Screen": built-in
      {24, 3},  // "General - Jump On Play Mode Video": built-in 3
      {75, 6},  // "Ripping - Max Encoding Processes": no key, stored
      {76, 4},  // "Ripping - Max Combined Processes": no key, built-in
      {68, 1},  // a disc-lookup notice: built-in 1
      {78, 0},  // outside the table
      {-1, 0},
  };
  CSettingsHelper helper;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(helper.GetInt(c.number), c.expected);
    EXPECT_EQ(GetSettingInt(c.number), c.expected);
  }
}

TEST_F(CSettingsHelperProperties, GetString_DefaultsAndNames) {
  SetProductData({}, "[DefaultSettings]\nBURN_SOUNDFILE=tada.wav\n");
  CSettingsHelper helper;
  EXPECT_STREQ(helper.GetString(16), L"(1:0)(2:80)");
  EXPECT_STREQ(helper.GetString(21), L"Video");
  EXPECT_STREQ(helper.GetString(54), L"chord.wav");
  EXPECT_STREQ(helper.GetString(55), L"tada.wav");
  EXPECT_STREQ(helper.GetString(0), GetMyMusicFolder());
  EXPECT_STREQ(helper.GetString(78), L"");
  EXPECT_STREQ(helper.GetPropertyName(77), L"Ripping - Encode and Rip Concurrently");
  EXPECT_STREQ(helper.GetDefaultSettingKey(12), L"");
  EXPECT_STREQ(helper.GetDefaultSettingKey(65), L"ASSOC_AUDIO_CD");

  ASSERT_TRUE(helper.SetString(54, OVString(L"ding.wav")));
  EXPECT_STREQ(helper.GetString(54), L"ding.wav");
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"Ripping - Complete Sound File"),
            L"ding.wav");
  EXPECT_FALSE(helper.SetString(78, OVString(L"x")));
  EXPECT_FALSE(helper.Set(78, 1));
}

// A helper given a node reads and writes that node.
TEST_F(CSettingsHelperProperties, GivenNode_IsUsed) {
  OVSettings other(L"Other Properties", 1);
  CSettingsHelper helper(&other);
  ASSERT_TRUE(helper.Set(2, 1));
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, NodeKey(L"Other Properties"), L"General - Minimize To System Tray", 7),
            1u);
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, NodeKey(L"Properties")));
  EXPECT_EQ(GetSettingInt(2, &other), 1);
  EXPECT_EQ(GetSettingInt(2), 0);
}

// The built-in default of shell integration follows the handler key; a configured
// default and a stored value win over it.
TEST_F(CSettingsHelperProperties, ShellIntegration_DefaultFollowsHandlerKey) {
  EXPECT_EQ(GetSettingInt(CSettingsHelper::kShellIntegration), 0);
  RegisterHandler();
  EXPECT_EQ(GetSettingInt(CSettingsHelper::kShellIntegration), 1);
  SetProductData({}, "[DefaultSettings]\nENABLESHELLINTEGRATION=0\n");
  EXPECT_EQ(GetSettingInt(CSettingsHelper::kShellIntegration), 0);
  StoreProperty(L"General - Enable Shell Integration", 1);
  EXPECT_EQ(GetSettingInt(CSettingsHelper::kShellIntegration), 1);
}

// Kitloader runs only when the wanted state differs from the system's; the value is
// stored even when the registration fails.
TEST_F(CSettingsHelperProperties, SetShellIntegration_RunsKitloaderOnlyOnChange) {
  CreateDirectoryW(destination_.c_str(), nullptr);
  PlaceRecorder(destination_, L"Kitloader.exe");
  SetEnvironmentVariableW(L"OV_SETUP_RECORD_EXIT", L"1");
  CSettingsHelper helper;
  ASSERT_TRUE(helper.Set(CSettingsHelper::kShellIntegration, 0));
  EXPECT_EQ(RecordedStarts(), "");
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"General - Enable Shell Integration", 7), 0u);

  ASSERT_TRUE(helper.Set(CSettingsHelper::kShellIntegration, 1));
  const std::string starts = RecordedStarts();
  EXPECT_NE(starts.find("Kitloader.exe\t"), std::string::npos) << starts;
  EXPECT_NE(starts.find("/RegDLL Shell Extensions"), std::string::npos) << starts;
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"General - Enable Shell Integration", 7), 1u);
}

}  // namespace
