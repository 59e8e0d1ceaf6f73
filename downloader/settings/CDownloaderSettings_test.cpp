// The downloader's settings in "Properties": defaults, the load rule of the folder, the
// password kept only enciphered, and saving all values on every change.

#include "downloader/settings/CDownloaderSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/OVHandle.h"
#include "downloader/DownloaderTestSupport.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/settings/OVSettings.h"
#include "testing/OVTestStrings.h"

using ovtest::Wide;

namespace {

// Adds a view of the stored registry bytes themselves, since reading through OVSettings with the
// key would show the password deciphered.
class DownloaderSettingsTest : public ovdltest::DownloaderTest {
 protected:
  // The raw registry value of "Properties", its type and bytes.
  bool ReadRaw(const wchar_t* name, DWORD* type, std::vector<uint8_t>* bytes) {
    const std::wstring key = ovdltest::ProductKey() + L"\\Properties";
    // The first call passes no buffer and only asks for the size in bytes; the second fills the
    // vector resized to it. A missing value already fails the first call, so false can stand for
    // "not stored".
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY, type, nullptr, &size) != ERROR_SUCCESS) {
      return false;
    }
    bytes->resize(size);
    return RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY, type, bytes->data(), &size) ==
           ERROR_SUCCESS;
  }
  static bool Contains(const std::vector<uint8_t>& bytes, const void* needle, size_t length) {
    const uint8_t* first = static_cast<const uint8_t*>(needle);
    // An empty needle would count as found in any non-empty data, so callers pass real text.
    return std::search(bytes.begin(), bytes.end(), first, first + length) != bytes.end();
  }
};

using CDownloaderSettingsStore = DownloaderSettingsTest;

// The test stores nothing first, so what it sees are the fallbacks that Load supplies.
TEST_F(CDownloaderSettingsStore, FirstStartDefaults) {
  CDownloaderSettings settings;
  OVString music = GetMyMusicFolder();
  music.FixTrailingBackslash();
  EXPECT_EQ(Wide(settings.GetDownloadFolder().GetPath()), Wide(music) + L"Quavera\\");
  EXPECT_EQ(settings.GetMaximumDownloads(), 3);
  EXPECT_TRUE(settings.GetOpenFolderWhenComplete());
  EXPECT_EQ(Wide(settings.GetUserName()), L"");
  EXPECT_EQ(Wide(settings.GetPassword()), L"");
}

// Rows with a null second column must load as the default folder. "My Quavera" shows that the name
// matters only at the start of the text.
TEST_F(CDownloaderSettingsStore, StoredFolderRule) {
  const OVString fallback = CDownloaderSettings::GetDefaultDownloadFolder();
  const struct {
    const wchar_t* stored;
    const wchar_t* loaded;  // null: the default
  } cases[] = {
      {L"Quavera\\Sub", nullptr},
      {L"quavera", nullptr},
      {L"", nullptr},
      {L"D:\\Music\\Bought\\", L"D:\\Music\\Bought\\"},
      {L"D:\\No\\Longer\\There\\", L"D:\\No\\Longer\\There\\"},  // never tested at load
      {L"My Quavera", L"My Quavera"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.stored));
    ASSERT_TRUE(OVSettings(L"Properties", 1).SetString(L"Download Folder", c.stored));
    // Built anew for each row, because the stored folder is read during construction.
    CDownloaderSettings settings;
    EXPECT_EQ(Wide(settings.GetDownloadFolder().GetPath()), c.loaded ? c.loaded : Wide(fallback));
  }
}

TEST_F(CDownloaderSettingsStore, ValuesWrittenByAnotherToolAreTaken) {
  OVSettings node(L"Properties", 1);
  ASSERT_TRUE(node.SetInt(L"Maximum Concurrent Downloads", 12));
  ASSERT_TRUE(node.SetInt(L"Complete - Open Download Folder", 0));
  ASSERT_TRUE(node.SetString(L"Username", L"listener"));
  CDownloaderSettings settings;
  // 12 lies well above the default of 3 and must come through unchanged.
  EXPECT_EQ(settings.GetMaximumDownloads(), 12);
  EXPECT_FALSE(settings.GetOpenFolderWhenComplete());
  EXPECT_EQ(Wide(settings.GetUserName()), L"listener");
}

TEST_F(CDownloaderSettingsStore, EveryChangeWritesAllValuesAndThePasswordOnlyEnciphered) {
  // The last character makes the two encodings searched for below differ: the 15 characters take
  // 30 bytes as UTF-16 and 16 as UTF-8.
  const std::wstring password = L"Open Sesame 7 \u00e4";
  {
    CDownloaderSettings settings;
    CStoreSession session;
    session.SetCredentials(L"listener", password.c_str());
    EXPECT_TRUE(settings.SetCredentials(session));
    EXPECT_FALSE(settings.SetCredentials(session));  // unchanged: nothing saved
  }
  // Changing only the folder option writes all five values again, the password too.
  OVSettings(L"Properties", 1).DeleteValue(L"Maximum Concurrent Downloads");
  {
    CDownloaderSettings settings;
    EXPECT_EQ(Wide(settings.GetPassword()), password);
    // The object still holds the password in memory, so the Save below has to put the deleted
    // value back.
    OVSettings(L"Properties", 1).DeleteValue(L"Password");
    settings.SetOpenFolderWhenComplete(false);
    ASSERT_TRUE(settings.Save());
  }
  // A fresh object, so what follows comes from the store and not from fields left in memory.
  CDownloaderSettings loaded;
  EXPECT_EQ(Wide(loaded.GetUserName()), L"listener");
  EXPECT_EQ(Wide(loaded.GetPassword()), password);
  EXPECT_FALSE(loaded.GetOpenFolderWhenComplete());
  EXPECT_EQ(loaded.GetMaximumDownloads(), 3);
  DWORD type = 0;
  std::vector<uint8_t> bytes;
  // The 3 checked above would also appear as the default for a missing value; only the raw read
  // proves that Save wrote it back.
  ASSERT_TRUE(ReadRaw(L"Maximum Concurrent Downloads", &type, &bytes));
  ASSERT_TRUE(ReadRaw(L"Password", &type, &bytes));
  EXPECT_NE(type, static_cast<DWORD>(REG_SZ));
  const std::string utf8 = ovdltest::Utf8(password);
  // The length is given in bytes, hence the factor for the size of a wide character.
  EXPECT_FALSE(Contains(bytes, password.data(), password.size() * sizeof(wchar_t)));
  EXPECT_FALSE(Contains(bytes, utf8.data(), utf8.size()));
  // Read as plain text or under another key it gives nothing.
  OVString read;
  OVSettings(L"Properties", 0).GetString(read, L"Password", L"none", 0, L"another key");
  // "none" is the fallback passed to GetString, so getting it back means that the other key
  // yielded no text.
  EXPECT_EQ(Wide(read), L"none");
}

// Runs the same fixture with a key that is present but empty, which makes Load and Save skip the
// password.
class CDownloaderSettingsWithoutKey : public DownloaderSettingsTest {
 protected:
  // The product data names an empty key text.
  std::string ExtraProductData() override { return "[Security]\nAccountPasswordKey=\n"; }
};

TEST_F(CDownloaderSettingsWithoutKey, NoKeyNoStoredPassword) {
  {
    CDownloaderSettings settings;
    CStoreSession session;
    session.SetCredentials(L"listener", L"secret");
    // Still true: the account differs from the empty one just loaded, and the result reports that
    // change, not what was stored.
    ASSERT_TRUE(settings.SetCredentials(session));
  }
  DWORD type = 0;
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(ReadRaw(L"Password", &type, &bytes));
  // The user name did reach the store, so the missing password is not merely the result of a save
  // that never happened.
  EXPECT_TRUE(ReadRaw(L"Username", &type, &bytes));
  CDownloaderSettings loaded;
  EXPECT_EQ(Wide(loaded.GetPassword()), L"");
}

}  // namespace
