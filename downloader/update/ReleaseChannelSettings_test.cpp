// The release-channel values of the settings node "Installer": defaults, the beta
// password kept only enciphered, the update folder with its fallback, and the channel
// names.

#include "downloader/update/ReleaseChannelSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "downloader/DownloaderTestSupport.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/settings/OVSettings.h"
#include "testing/OVTestStrings.h"

using ovtest::Wide;

namespace {

using ReleaseChannelSettingsStore = ovdltest::DownloaderTest;

// Load must set values itself, not merely leave the member defaults alone, and this test tells the
// two apart for the channel.
TEST_F(ReleaseChannelSettingsStore, FirstStartDefaults) {
  ReleaseChannelSettings settings;
  // No channel has the number 7, so the kStable expected below can only come from Load writing the
  // member when nothing is stored.
  settings.channel = 7;
  settings.Load();
  EXPECT_EQ(settings.channel, ReleaseChannelSettings::kStable);
  EXPECT_EQ(Wide(settings.password), L"");
  EXPECT_TRUE(settings.allowBackgroundUpdate);
  EXPECT_EQ(settings.downloadsToKeep, 5);
  EXPECT_EQ(Wide(settings.downloadFolder), L"");
}

TEST_F(ReleaseChannelSettingsStore, SavedValuesComeBackAndThePasswordOnlyEnciphered) {
  ReleaseChannelSettings settings;
  // Channel, password, background flag, count and folder all differ from the member defaults here,
  // so a value that Save or Load left out would come back as its default and fail below.
  settings.channel = ReleaseChannelSettings::kBeta;
  settings.password = L"Beta2023";
  settings.allowBackgroundUpdate = false;
  // Zero is a real setting, distinct from "not stored": a reader that took 0 for a missing value
  // would answer the default 5.
  settings.downloadsToKeep = 0;
  settings.downloadFolder = L"C:\\Updates";
  ASSERT_TRUE(settings.Save());

  ReleaseChannelSettings loaded;
  loaded.Load();
  EXPECT_EQ(loaded.channel, ReleaseChannelSettings::kBeta);
  EXPECT_EQ(Wide(loaded.password), L"Beta2023");
  EXPECT_FALSE(loaded.allowBackgroundUpdate);
  EXPECT_EQ(loaded.downloadsToKeep, 0);
  EXPECT_EQ(Wide(loaded.downloadFolder), L"C:\\Updates");

  // The registry holds no plain form of the password, and another key reads nothing.
  const std::wstring key = ovdltest::ProductKey() + L"\\Installer";
  DWORD type = 0;
  DWORD size = 0;
  // The first call passes no buffer and only asks for the size in bytes; the second fetches the
  // data. RRF_RT_ANY accepts whatever registry type the store chose for the enciphered value.
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, key.c_str(), ReleaseChannelSettings::kPasswordValue, RRF_RT_ANY, &type,
                         nullptr, &size),
            ERROR_SUCCESS);
  std::vector<uint8_t> bytes(size);
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, key.c_str(), ReleaseChannelSettings::kPasswordValue, RRF_RT_ANY, &type,
                         bytes.data(), &size),
            ERROR_SUCCESS);
  const std::wstring wide = L"Beta2023";
  const std::string narrow = "Beta2023";
  const uint8_t* w = reinterpret_cast<const uint8_t*>(wide.data());
  // The search goes byte by byte, so it finds the text at odd offsets too. The eight characters
  // are 16 bytes in the wide form and 8 in the narrow one, and a result of end() means no match.
  EXPECT_EQ(std::search(bytes.begin(), bytes.end(), w, w + wide.size() * sizeof(wchar_t)), bytes.end());
  EXPECT_EQ(std::search(bytes.begin(), bytes.end(), narrow.begin(), narrow.end()), bytes.end());
  OVString read;
  // With the wrong key the caller gets its own default, here "none", and not garbled text.
  OVSettings(ReleaseChannelSettings::kNodeName, 0)
      .GetString(read, ReleaseChannelSettings::kPasswordValue, L"none", 0, L"another key");
  EXPECT_EQ(Wide(read), L"none");

  // An empty password is no value at all.
  loaded.password.Empty();
  ASSERT_TRUE(loaded.Save());
  // The first Save left a value under this name, so the query fails only if saving an empty
  // password removes the old value; merely skipping the write would leave it behind.
  EXPECT_NE(RegGetValueW(HKEY_CURRENT_USER, key.c_str(), ReleaseChannelSettings::kPasswordValue, RRF_RT_ANY, nullptr,
                         nullptr, nullptr),
            ERROR_SUCCESS);
}

TEST_F(ReleaseChannelSettingsStore, BetaPasswordRule) {
  // The lengths 3, 4, 16 and 17 stand on both sides of each limit. The rows with a blank and a
  // hyphen have nine characters, a permitted length, so only the character rule can turn them
  // down.
  const struct {
    const wchar_t* password;
    int channel;  // in memory after Load
  } cases[] = {
      {L"abc", ReleaseChannelSettings::kLatest},          {L"abcd", ReleaseChannelSettings::kBeta},
      {L"Beta2023Beta2023", ReleaseChannelSettings::kBeta}, {L"Beta2023Beta20234", ReleaseChannelSettings::kLatest},
      {L"Beta 2023", ReleaseChannelSettings::kLatest},    {L"Beta-2023", ReleaseChannelSettings::kLatest},
      {L"", ReleaseChannelSettings::kLatest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.password));
    ReleaseChannelSettings settings;
    settings.channel = ReleaseChannelSettings::kBeta;
    settings.password = c.password;
    // Save takes a password that breaks the rule and still succeeds; the rule is applied by Load,
    // which is why a second object does the reading.
    ASSERT_TRUE(settings.Save());
    ReleaseChannelSettings loaded;
    loaded.Load();
    EXPECT_EQ(loaded.channel, c.channel);
    // The default of -1 keeps a missing value from passing as beta. Load changes only its own copy
    // of the channel, so a later valid password makes the stored beta choice count again.
    EXPECT_EQ(OVSettings(ReleaseChannelSettings::kNodeName, 0).GetInt(ReleaseChannelSettings::kChannelValue, -1),
              ReleaseChannelSettings::kBeta);  // the stored value stays
  }
}

TEST_F(ReleaseChannelSettingsStore, UpdateFolderAndItsFallback) {
  ASSERT_NE(GetSettingsService(true), nullptr);  // the data folder is the tools module's
  OVString fallback = GetOrvaneDataFolder();
  // The data folder may come with or without its closing backslash; it needs one before "Install\"
  // is joined on.
  fallback.FixTrailingBackslash();
  fallback += L"Install\\";
  const std::wstring scratch = ovmodtest::MakeScratchFolder();
  // A file where a folder would have to be: the folder cannot be made.
  const std::wstring blocker = scratch + L"blocker";
  ovmodtest::WriteTextFile(blocker, "not a folder");

  // The third row stores a path ending in two backslashes and expects one, while the second stores
  // none and gets one after the product name. In the last row the parent is a file, so creating
  // the folder fails and the fallback is returned.
  const struct {
    const char* name;
    std::wstring stored;
    bool withProductName;
    std::wstring expected;
  } cases[] = {
      {"none stored", L"", true, Wide(fallback)},
      {"stored, with the product name", scratch + L"updates", true, scratch + L"updates\\Quavera Downloader\\"},
      {"stored, without it", scratch + L"plain\\\\", false, scratch + L"plain\\"},
      {"cannot be made", blocker + L"\\below", true, Wide(fallback)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReleaseChannelSettings settings;
    settings.downloadFolder = c.stored.c_str();
    ASSERT_TRUE(settings.Save());
    // GetDownloadFolder is static and sees nothing of the settings object; it works from the
    // stored values, so Save has to come first in each round.
    EXPECT_EQ(Wide(ReleaseChannelSettings::GetDownloadFolder(c.withProductName)), c.expected);
    // The fallback is not created by the call, so its rows compare the path text alone.
    if (c.expected != Wide(fallback)) {
      EXPECT_NE(GetFileAttributesW(c.expected.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    }
  }
}

TEST(ReleaseChannelNames, FoldersAndDisplayNames) {
  // Settings store the channel as these numbers, so a row fails if a number comes to mean another
  // channel. 3 and -1 lie just outside the range at either end and give empty texts, even when the
  // note is asked for.
  const struct {
    int channel;
    const wchar_t* folder;
    const wchar_t* name;
    const wchar_t* withNote;
  } cases[] = {
      {0, L"stable", L"Stable", L"Stable (recommended)"},
      {1, L"latest", L"Latest", L"Latest (may be less stable)"},
      {2, L"beta", L"Beta", L"Beta (requires password)"},
      {3, L"", L"", L""},
      {-1, L"", L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channel);
    EXPECT_EQ(Wide(GetReleaseChannelFolder(c.channel)), c.folder);
    EXPECT_EQ(Wide(GetReleaseChannelDisplayName(c.channel, false)), c.name);
    EXPECT_EQ(Wide(GetReleaseChannelDisplayName(c.channel, true)), c.withNote);
  }
}

}  // namespace
