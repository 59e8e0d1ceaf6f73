// The data-file lookup over a data folder the test builds: custom folders before
// default ones, pictures by extension with the language's variant first, and web pages
// of a missing language taken from English. Also the system's network check and the
// installed start page that stands in for an address when the network is down.

#include "system/info/OVDataFiles.h"

#include "system/info/OVSystemInfo.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleTestSupport.h"
#include "system/process/OVProcessInfo.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

namespace {

// Points the process record at a scratch data folder for the length of a test, so that lookups run
// against real files which the test creates one by one. Tests usually start with the least
// preferred file and add better ones, checking after each step that the answer moves. The network
// fixture below derives from this one because the offline start page is found through the same
// lookup. The data folder, the current folder, the loaded modules and the network library are
// state outside the fixture, so the order of setting and restoring matters.
class OVDataFiles : public ovmodtest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // Read before the scratch folder is set, since TearDown can restore only what was saved here.
    previous_ = GetProcessInfo(true)->GetDataFolder();
    data_ = ovmodtest::MakeScratchFolder();
    GetProcessInfo(true)->SetDataFolder(OVString(data_.c_str()));
  }
  void TearDown() override {
    GetProcessInfo(true)->SetDataFolder(previous_);
    ModuleTest::TearDown();
  }
  // Makes <data>\Data\<relative> (folders included) and answers its full path.
  std::wstring Make(const std::wstring& relative) {
    std::wstring path = data_ + L"Data\\" + relative;
    // The search starts behind the scratch folder, so "Default Art\Logo.png" creates "Data" and
    // then "Data\Default Art". The file name has no backslash after it and is not made a folder.
    for (size_t at = path.find(L'\\', data_.size()); at != std::wstring::npos; at = path.find(L'\\', at + 1)) {
      // The result is ignored because a second file in the same folder finds its folders already
      // there.
      CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    }
    ovmodtest::WriteTextFile(path, "x");
    return path;
  }
  OVString previous_;
  std::wstring data_;
};

TEST_F(OVDataFiles, PlainNames_CustomBeforeDefault) {
  std::wstring fallback = Make(L"Default Resources\\Images.xml");
  EXPECT_EQ(ovtest::Wide(FindDataFile(OVString(L"Images.xml"), 0)), fallback);
  EXPECT_EQ(ovtest::Wide(FindDataFile(OVString(L"Images.xml"), 1)), fallback);
  EXPECT_TRUE(FindDataFile(OVString(L"Images.xml"), 2).IsEmpty());
  // The default file stays in place, so kind 0 now has two candidates and must prefer the custom
  // one.
  std::wstring custom = Make(L"Custom Resources\\Images.xml");
  EXPECT_EQ(ovtest::Wide(FindDataFile(OVString(L"Images.xml"), 0)), custom);
  EXPECT_EQ(ovtest::Wide(FindDataFile(OVString(L"Images.xml"), 2)), custom);
  EXPECT_TRUE(FindDataFile(OVString(L"Missing.xml"), 0).IsEmpty());
  // 9 and -1 lie just outside the known kinds 0 to 8 and end in the switch's default branch.
  EXPECT_TRUE(FindDataFile(OVString(L"Images.xml"), 9).IsEmpty());
  EXPECT_TRUE(FindDataFile(OVString(L"Images.xml"), -1).IsEmpty());
}

TEST_F(OVDataFiles, Pictures_ByExtensionWithTheLanguageVariantFirst) {
  // The " - English" variants are tried only when a translator is there to name the language.
  ASSERT_NE(GetTranslator(1, true), nullptr);
  std::wstring defaultPng = Make(L"Default Art\\Logo.png");
  EXPECT_EQ(ovtest::Wide(FindDataFile(OVString(L"image:Logo"), 3)), defaultPng);
  // Any picture of the custom folder comes before the default one.
  std::wstring customGif = Make(L"Custom Art\\Logo - English.gif");
  // ".png" is tried before ".gif", yet the custom GIF wins: all extensions of the first folder are
  // tried before the second folder.
  EXPECT_EQ(ovtest::Wide(FindDataFile(OVString(L"image:Logo"), 3)), customGif);
  std::wstring customJpg = Make(L"Custom Art\\Logo.jpg");
  EXPECT_EQ(ovtest::Wide(FindDataFile(OVString(L"image:Logo"), 3)), customJpg) << ".jpg comes before .gif";
  std::wstring customLanguageJpg = Make(L"Custom Art\\Logo - English.jpg");
  EXPECT_EQ(ovtest::Wide(FindDataFile(OVString(L"image:Logo"), 3)), customLanguageJpg);
  EXPECT_EQ(ovtest::Wide(FindDataFile(OVString(L"image:Logo"), 4)), defaultPng);
  // Without a stem the name is not longer than the prefix, so it is looked up as a plain file
  // name.
  EXPECT_TRUE(FindDataFile(OVString(L"image:"), 3).IsEmpty());
}

TEST_F(OVDataFiles, Webpages_OfAMissingLanguageComeFromEnglish) {
  // A tools module whose translator speaks German.
  std::wstring modules = ovmodtest::MakeScratchFolder();
  ovmodtest::CopyModule(L"OVTools.dll", modules, L"OVTools.dll");
  ovmodtest::WriteTextFile(modules + L"ProductData.ini", "[Product]\r\nLanguage=Deutsch\r\n");
  // Unloading comes before the folder change, so that the translator requested below comes from
  // the new module folder with its German setting and not from a module already loaded.
  GetModuleLoader().UnloadAll(false);
  SetInstallationModuleFolder(OVString(modules.c_str()));
  ASSERT_NE(GetTranslator(1, true), nullptr);

  std::wstring english = Make(L"Default Webpages\\English\\index.htm");
  EXPECT_EQ(ovtest::Wide(FindDataFile(OVString(L"index.htm"), 6)), english);
  EXPECT_EQ(ovtest::Wide(FindDataFile(OVString(L"index.htm"), 7)), english);
  // Kind 8 looks in the custom folder alone, and at this point that has neither a German nor an
  // English page.
  EXPECT_TRUE(FindDataFile(OVString(L"index.htm"), 8).IsEmpty());
  std::wstring german = Make(L"Default Webpages\\Deutsch\\index.htm");
  EXPECT_EQ(ovtest::Wide(FindDataFile(OVString(L"index.htm"), 6)), german);
  std::wstring custom = Make(L"Custom Webpages\\English\\index.htm");
  EXPECT_EQ(ovtest::Wide(FindDataFile(OVString(L"index.htm"), 6)), custom)
      << "the custom folder has no German one: English there, before the default German";
  // Pictures take the language's variant.
  std::wstring logo = Make(L"Default Art\\Logo - Deutsch.png");
  Make(L"Default Art\\Logo.png");
  // Both the plain picture and the variant exist, so this checks the order within one extension.
  EXPECT_EQ(ovtest::Wide(FindDataFile(OVString(L"image:Logo"), 4)), logo);
}

// A data folder that is unknown (empty) or not a full path names no folder: the lookup
// finds nothing, rather than a file of that name below the current folder, where
// anyone may have put a help file or a description the product would then trust.
TEST_F(OVDataFiles, UnknownOrRelativeDataFolder_FindsNothingBelowTheCurrentFolder) {
  wchar_t previousCurrent[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, previousCurrent);
  Make(L"Custom Resources\\Planted.chm");
  Make(L"Default Art\\Planted.png");
  // From here a relative "Data\Custom Resources\Planted.chm" would really exist, so an empty
  // result shows that the lookup refused the folder and not that the file was missing.
  ASSERT_TRUE(SetCurrentDirectoryW(data_.c_str()));
  struct Case {
    const wchar_t* dataFolder;
    const wchar_t* name;
    int kind;
  } const cases[] = {
      {L"", L"Planted.chm", 0},
      {L"", L"image:Planted", 3},
      {L".\\", L"Planted.chm", 0},
      {L"sub\\..\\", L"Planted.chm", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.dataFolder) + " " + ovmodtest::Narrow(c.name));
    GetProcessInfo(true)->SetDataFolder(OVString(c.dataFolder));
    EXPECT_TRUE(FindDataFile(OVString(c.name), c.kind).IsEmpty());
  }
  // The checks in the loop do not end the test on failure, so the current folder is restored even
  // then.
  SetCurrentDirectoryW(previousCurrent);
}

// ---- The network check ----

class OVSystemInfoNetwork : public OVDataFiles {
 protected:
  void TearDown() override {
    // The setting holds a pointer to text owned by the test body, so it is cleared before anything
    // else is torn down.
    ovsystem::SetNetworkLibraryForTesting(nullptr);
    OVDataFiles::TearDown();
  }
};

TEST_F(OVSystemInfoNetwork, IsNetworkConnected_AsksTheSystemsNetworkCheck) {
  // The system's own answer, asked here without the product's code.
  wchar_t system[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  HMODULE sensapi = LoadLibraryW((std::wstring(system) + L"\\sensapi.dll").c_str());
  ASSERT_NE(sensapi, nullptr);
  using IsNetworkAliveFunction = BOOL(WINAPI*)(LPDWORD);
  const auto isNetworkAlive = reinterpret_cast<IsNetworkAliveFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(sensapi, "IsNetworkAlive")));
  ASSERT_NE(isNetworkAlive, nullptr);
  DWORD kinds = 0;
  // The answer is copied into a bool before the library that gave it is released.
  const bool alive = isNetworkAlive(&kinds) != FALSE;
  FreeLibrary(sensapi);
  EXPECT_EQ(IsNetworkConnected(), alive);
  // Compared with the system's own answer, so the test holds on a machine with or without a
  // network.
  EXPECT_EQ(ovsystem::QueryNetworkConnection(), alive ? 1 : 0);

  // An answer of 0 rather than -1 requires this library to export IsNetworkAlive and to return
  // FALSE from it.
  const std::wstring noNetwork = ovtest::ModuleFolder() + L"OVNullEntry.dll";
  const std::wstring missing = data_ + L"missing.dll";
  struct Case {
    const char* what;
    const wchar_t* library;
    int answer;
  } const cases[] = {
      {"a check that reports no network", noNetwork.c_str(), 0},
      {"a library without the check", L"kernel32.dll", -1},
      {"no such library", missing.c_str(), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ovsystem::SetNetworkLibraryForTesting(c.library);
    EXPECT_EQ(ovsystem::QueryNetworkConnection(), c.answer);
    // Both 0 and -1 must read as not connected.
    EXPECT_FALSE(IsNetworkConnected());
  }
}

TEST_F(OVSystemInfoNetwork, ReplaceUrlWhenOffline_OnlyWhenTheSystemSaysSoAndThePageIsThere) {
  const std::wstring noNetwork = ovtest::ModuleFolder() + L"OVNullEntry.dll";
  const wchar_t* const address = L"https://store.example/downloads";
  struct Case {
    const char* what;
    const wchar_t* library;
    bool pageInstalled;
    bool replaced;
  } const cases[] = {
      {"offline, without the page", noNetwork.c_str(), false, false},
      {"the check cannot be asked, with the page", L"kernel32.dll", true, false},
      {"offline, with the page", noNetwork.c_str(), true, true},
  };
  std::wstring page;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The page stays once it is made, so cases that need it absent must come first in the table.
    if (c.pageInstalled && page.empty()) page = Make(L"Default Webpages\\English\\index.htm");
    ovsystem::SetNetworkLibraryForTesting(c.library);
    OVString url(address);
    EXPECT_TRUE(ReplaceUrlWhenOffline(url));
    // Only an answer of 0 together with an installed page changes the address; the kernel32.dll
    // case answers -1 and leaves it alone even though the page is there.
    EXPECT_EQ(ovtest::Wide(url), c.replaced ? page : std::wstring(address));
  }
}

}  // namespace
