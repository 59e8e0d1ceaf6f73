/*
 * Checks the settings migration, the clean-up of obsolete nodes and the take-over of the
 * installer's library by planting registry values and files, running one of the three and reading
 * back what remains. CSettingsMigrationTrees supplies a product name, a data folder and a
 * destination that let a migration run, and the library tests share it; the clean-up test needs
 * none of these. Plantings must precede the call under test, because the code decides from what it
 * finds in the registry and on disk. The export function is global state, so the test that
 * replaces it also restores it.
 */
#include "installer/migration/CSettingsMigration.h"

#include <gtest/gtest.h>

#include <string>

#include "core/OVPropertySet.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupTestSupport.h"
#include "system/settings/OVSettings.h"
#include "testing/OVMutations.h"
#include "testing/OVTestStrings.h"

namespace {

using ovsetuptest::PathExists;
using ovsetuptest::ReadFileText;
using ovsetuptest::ReadRegistryDword;
using ovsetuptest::ReadRegistryString;
using ovsetuptest::WriteFileBytes;
using ovsetuptest::WriteRegistryDword;
using ovsetuptest::WriteRegistryString;

// Holds options that pass the migration's first checks, so a test changes just the condition it is
// about.
class CSettingsMigrationTrees : public ovsetuptest::SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    data_ = ovmodtest::MakeScratchFolder();
    // The name must equal kCurrentInstallationName exactly or the migration stops. The data folder
    // carries the name too, because the old data folder is derived by replacing "Cantorium 18"
    // with "Cantorium 17" in its path.
    ovsetuptest::SetProductData(
        {{"InstallationName", "Cantorium 18"}, {"DataFolder", ovmodtest::Narrow(data_) + "Cantorium 18\\"}});
    // The migration uses this folder purely as text: it is the replacement for the old
    // installation folder inside string values.
    options_.SetDestinationFolder(L"D:\\New Place\\");
  }
  // An empty key gives the tree's root without a trailing backslash.
  std::wstring Previous(const std::wstring& key = L"") {
    return L"Software\\Orvane\\Cantorium 17" + (key.empty() ? L"" : L"\\" + key);
  }
  std::wstring Current(const std::wstring& key = L"") {
    return L"Software\\Orvane\\Cantorium 18" + (key.empty() ? L"" : L"\\" + key);
  }

  std::wstring data_;
  CSetupOptions options_;
};

TEST_F(CSettingsMigrationTrees, MigratePreviousVersion_CopiesTheTreeRewritingVersionAndFolder) {
  HKEY user = user_.Get();
  OVPropertySet library;
  // The placeholder becomes the old data folder, so this names "Cantorium 17\Library" below data_.
  // The library file written there further down makes the folder exist, without which nothing
  // would be copied.
  library.SetString(L"LibraryPath", L"[App Data Path]Library", false);
  WriteRegistryString(user, Previous(L"Properties"), L"Library", library.ToXML(L"XMLPH", false, 1.0).GetText());
  // Exercises both replacements in one value, the folder in other letter case than the recorded
  // "C:\Old Place\". "C:\OLD place\" becomes "D:\New Place\" and "Cantorium 17" becomes "Cantorium
  // 18", giving "D:\New Place\Cantorium 18\Music".
  WriteRegistryString(user, Previous(L"Properties"), L"Recent Folder", L"C:\\OLD place\\Cantorium 17\\Music");
  WriteRegistryString(user, Previous(L"Properties"), L"Unrelated", L"C:\\Elsewhere");
  WriteRegistryDword(user, Previous(L"Properties"), L"Count", 17);
  {
    HKEY key = nullptr;
    RegCreateKeyExW(user, Previous(L"Properties").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    // The same text as the version name, but stored as REG_BINARY, so it must bypass the
    // replacement. sizeof counts the NUL, so 13 bytes are stored and the copy can be compared as a
    // C string.
    const char binary[] = "Cantorium 17";
    RegSetValueExW(key, L"Blob", 0, REG_BINARY, reinterpret_cast<const BYTE*>(binary), sizeof(binary));
    RegCloseKey(key);
  }
  // This key is not in the skip list: the tree copy brings it over and the migration's last step
  // deletes it again.
  WriteRegistryString(user, Previous(L"Properties\\Libraries\\Main"), L"Path", L"x");
  // Read from the old tree directly, before the copy, so the folder pair is known although
  // "Installer" itself is never copied.
  WriteRegistryString(user, Previous(L"Installer"), L"Install Directory", L"C:\\Old Place\\");
  WriteRegistryString(user, Previous(L"Dependencies"), L"x", L"y");
  // The skip list is passed on at depth 0 alone, so a key called "Installer" further down is
  // copied like any other.
  WriteRegistryString(user, Previous(L"Views\\Installer"), L"Deep", L"kept below the top");
  // Must vanish: the destination tree is emptied before copying, and the skipped "Installer" key
  // puts nothing back.
  WriteRegistryString(user, Current(L"Installer"), L"Own", L"replaced");
  WriteFileBytes(data_ + L"Cantorium 17\\Library\\Main.db", "library");

  CSettingsMigration migration(options_);
  EXPECT_TRUE(migration.MigratePreviousVersion());
  EXPECT_EQ(ReadRegistryString(user, Current(L"Properties"), L"Recent Folder"), L"D:\\New Place\\Cantorium 18\\Music");
  EXPECT_EQ(ReadRegistryString(user, Current(L"Properties"), L"Unrelated"), L"C:\\Elsewhere");
  EXPECT_EQ(ReadRegistryDword(user, Current(L"Properties"), L"Count", 0), 17u);
  {
    char blob[32] = {};
    DWORD size = sizeof(blob);
    RegGetValueW(user, Current(L"Properties").c_str(), L"Blob", RRF_RT_REG_BINARY, nullptr, blob, &size);
    EXPECT_STREQ(blob, "Cantorium 17") << "values that are no strings arrive unchanged";
  }
  EXPECT_EQ(ReadRegistryString(user, Current(L"Properties"), L"Library"), L"<missing>");
  EXPECT_FALSE(ovsetuptest::RegistryKeyExists(user, Current(L"Properties\\Libraries")));
  EXPECT_FALSE(ovsetuptest::RegistryKeyExists(user, Current(L"Installer")));
  EXPECT_FALSE(ovsetuptest::RegistryKeyExists(user, Current(L"Dependencies")));
  EXPECT_EQ(ReadRegistryString(user, Current(L"Views\\Installer"), L"Deep"), L"kept below the top");
  EXPECT_EQ(ReadFileText(data_ + L"Cantorium 18\\Library\\Main.db"), "library");
}

TEST_F(CSettingsMigrationTrees, MigratePreviousVersion_OnlyForTheInstallationThatFollowsIt) {
  // The previous tree exists in all four cases, so a refusal comes from the name or a flag and not
  // from a missing source.
  WriteRegistryString(user_.Get(), Previous(L"Properties"), L"A", L"Cantorium 17");
  struct Case {
    const char* name;
    // The first case sets no flag and differs from the expected name in letter case alone, which
    // is enough to refuse.
    bool portable, earlier, noUpgrade;
  } cases[] = {
      {"cantorium 18", false, false, false},
      {"Cantorium 18", true, false, false},
      {"Cantorium 18", false, true, false},
      {"Cantorium 18", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ovsetuptest::SetProductData({{"InstallationName", c.name}});
    CSetupOptions options;
    options.portable = c.portable;
    options.earlierInstallationFound = c.earlier;
    options.noUpgrade = c.noUpgrade;
    CSettingsMigration migration(options);
    EXPECT_FALSE(migration.MigratePreviousVersion());
    // Copying would create the current tree's root key, so its absence shows that the refusal came
    // before any write.
    EXPECT_FALSE(ovsetuptest::RegistryKeyExists(user_.Get(), Current()));
  }
  // The same folder in other letter case adds no folder pair.
  WriteRegistryString(user_.Get(), Previous(L"Installer"), L"Install Directory", L"d:\\new place\\");
  ovsetuptest::SetProductData({{"InstallationName", "Cantorium 18"}});
  CSettingsMigration migration(options_);
  EXPECT_TRUE(migration.MigratePreviousVersion());
  // The one pair left is the version name. "d:\new place\" equals the destination when case is
  // ignored, so the old folder needs no replacement.
  EXPECT_EQ(migration.GetFindTexts().GetCount(), 1);
  EXPECT_EQ(ReadRegistryString(user_.Get(), Current(L"Properties"), L"A"), L"Cantorium 18");
}

// Without a previous version there is nothing to carry over: the current version's own
// settings (a reinstallation after an uninstall, the installer's library just taken
// over) stay as they are, its library values included.
TEST_F(CSettingsMigrationTrees, MigratePreviousVersion_WithoutAPreviousTreeKeepsTheCurrentSettings) {
  HKEY user = user_.Get();
  WriteRegistryString(user, Current(L"Properties"), L"Username", L"kept");
  // The migration's closing step deletes this value and the "Libraries" key whether or not the
  // copy found a source, so the check for a previous tree has to return before it.
  WriteRegistryString(user, Current(L"Properties"), L"Library", L"current library");
  WriteRegistryString(user, Current(L"Properties\\Libraries\\Main"), L"Path", L"x");
  WriteRegistryString(user, Current(L"Installer"), L"No Show Appearance Page", L"1");
  ASSERT_FALSE(ovsetuptest::RegistryKeyExists(user, Previous()));

  CSettingsMigration migration(options_);
  EXPECT_FALSE(migration.MigratePreviousVersion());
  EXPECT_EQ(ReadRegistryString(user, Current(L"Properties"), L"Username"), L"kept");
  EXPECT_EQ(ReadRegistryString(user, Current(L"Properties"), L"Library"), L"current library");
  EXPECT_EQ(ReadRegistryString(user, Current(L"Properties\\Libraries\\Main"), L"Path"), L"x");
  EXPECT_EQ(ReadRegistryString(user, Current(L"Installer"), L"No Show Appearance Page"), L"1");
  // Looking for the previous tree must not create it, or the next run would take an empty tree for
  // a previous version.
  EXPECT_FALSE(ovsetuptest::RegistryKeyExists(user, Previous()));
}

// The Library value decides only whether a library folder is copied. Text that cannot be parsed,
// or that names no existing folder, must leave the result true and the registry copy running.
TEST_F(CSettingsMigrationTrees, MigratePreviousVersion_SurvivesAMutatedLibraryValue) {
  OVPropertySet library;
  library.SetString(L"LibraryPath", L"[App Data Path]Lib", false);
  const std::wstring good = library.ToXML(L"XMLPH", false, 1.0).GetText();
  ovtest::ForEachMutation(good, [&](const std::wstring& text) {
    WriteRegistryString(user_.Get(), Previous(L"Properties"), L"Library", text);
    CSettingsMigration migration(options_);
    EXPECT_TRUE(migration.MigratePreviousVersion());
  });
}

// Reads back through HKEY_CURRENT_USER and NodeKey, because the clean-up works on settings nodes
// and takes no registry root.
class CSettingsMigrationCleanUp : public ovsetuptest::SetupTest {};

TEST_F(CSettingsMigrationCleanUp, RemoveObsoleteSettings_MovesAndDeletesTheOldNodes) {
  {
    // The value sits one level below the moved node, so finding it afterwards shows that the move
    // takes sub-nodes along.
    OVSettings(L"PluginsRemoteControl\\Girder", 1).SetString(L"Filename", L"g.dll");
    OVSettings(L"Handheld", 1).SetInt(L"Bitrate", 128);
    OVSettings(L"Plugins\\Lounge ModeNews", 1).SetInt(L"x", 1);
    OVSettings(L"Plugins\\Kept", 1).SetInt(L"x", 1);
    OVSettings(L"Plugins\\Interface\\last.fm", 1).SetInt(L"x", 1);
    OVSettings(L"UPnP Server 2", 1).SetInt(L"x", 1);
    // Top-level nodes are matched by the prefix "UPnP Server" ignoring case, with no separator
    // required after it, so this one goes as well.
    OVSettings(L"upnp serverX", 1).SetInt(L"x", 1);
    OVSettings(L"Library Specific\\Empty", 1);
    OVSettings(L"Library Specific\\Stacked", 1).SetInt(L"Stack Updated", 1);
    // A "Library Specific" node goes when it has no values or when "Stack Updated" is its sole
    // one. This node has two values, so it must stay.
    OVSettings two(L"Library Specific\\Two", 1);
    two.SetInt(L"Stack Updated", 1);
    two.SetInt(L"Other", 2);
    OVSettings properties(L"Properties", 1);
    properties.SetString(L"Rename From Info - Find", L"x");
    properties.SetString(L"Username", L"kept");
  }
  RemoveObsoleteSettings();
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Plugins\\RemoteControl\\Girder"), L"Filename"), L"g.dll");
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, NodeKey(L"Portable Devices\\Conversion"), L"Bitrate", 0), 128u);
  // The first two were moved rather than deleted, and a move must leave nothing at the old path.
  for (const wchar_t* gone : {L"PluginsRemoteControl", L"Handheld", L"Plugins\\Lounge ModeNews",
                              L"Plugins\\Interface\\last.fm", L"UPnP Server 2", L"upnp serverX",
                              L"Library Specific\\Empty", L"Library Specific\\Stacked"}) {
    EXPECT_FALSE(ovsetuptest::RegistryKeyExists(HKEY_CURRENT_USER, NodeKey(gone))) << ovmodtest::Narrow(gone);
  }
  EXPECT_TRUE(ovsetuptest::RegistryKeyExists(HKEY_CURRENT_USER, NodeKey(L"Plugins\\Kept")));
  EXPECT_TRUE(ovsetuptest::RegistryKeyExists(HKEY_CURRENT_USER, NodeKey(L"Library Specific\\Two")));
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"Rename From Info - Find"), L"<missing>");
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"Username"), L"kept");
}

TEST_F(CSettingsMigrationTrees, CloneInstallerLibrary_TakesTheShippedLibraryOverForAFreshInstallation) {
  const std::wstring library = ovmodtest::MakeScratchFolder();
  options_.libraryFolder = library.c_str();
  WriteFileBytes(library + L"Thumbs.db", "thumbs");
  // True means that the take-over applies to this installation, not that anything was copied; the
  // missing Clone.flg shows the latter.
  EXPECT_TRUE(CloneInstallerLibrary(options_));
  EXPECT_FALSE(PathExists(data_ + L"Cantorium 18\\Library\\Clone.flg")) << "only Thumbs.db: nothing to take";

  WriteFileBytes(library + L"Main.db", "library");
  WriteFileBytes(library + L"Settings\\export.txt", "settings");
  EXPECT_TRUE(CloneInstallerLibrary(options_));
  EXPECT_EQ(ReadFileText(data_ + L"Cantorium 18\\Library\\Main.db"), "library");
  EXPECT_TRUE(PathExists(data_ + L"Cantorium 18\\Library\\Clone.flg"));
  // The whole library is copied first and "Settings" is then removed from the copy, since settings
  // are handed over through the export instead.
  EXPECT_FALSE(PathExists(data_ + L"Cantorium 18\\Library\\Settings"));

  options_.earlierInstallationFound = true;
  EXPECT_FALSE(CloneInstallerLibrary(options_));
  // Portable outweighs an earlier installation: the same options that were just refused are now
  // accepted.
  options_.portable = true;
  EXPECT_TRUE(CloneInstallerLibrary(options_));
}

// A global, because SettingsExportFunction is a plain function pointer and cannot carry captured
// state.
std::wstring g_exportedTo;
bool ExportThatSucceeds(int kind, const wchar_t* folder) {
  g_exportedTo = std::to_wstring(kind) + L" " + folder;
  return true;
}

// A package whose library holds settings: the person's nodes and values that they
// replace go only once the tools module has exported them. The tools module's own
// export exports nothing to a folder and says so: then everything stays.
TEST_F(CSettingsMigrationTrees, CloneInstallerLibrary_DeletesThePersonsSettingsOnlyOnceTheyWereExported) {
  // The installer's folder names the library beside it, as at start-up.
  options_.SetInstallerFolder(installerFolder_.c_str());
  options_.ReadInstallXml();
  ASSERT_EQ(ovtest::Wide(options_.GetLibraryFolder()), installerFolder_ + L"Library\\");
  WriteFileBytes(installerFolder_ + L"Library\\Settings\\export.txt", "settings");
  struct Case {
    const char* name;
    ovsetup::SettingsExportFunction exportSettings;  // null: the tools module's
    bool exported;
  } const cases[] = {
      {"the tools module's export", nullptr, false},
      {"an export that succeeds", &ExportThatSucceeds, true},
  };
  // One value per row, with siblings such as "DLNA" Enabled and "Library Server" Port that must
  // survive even a successful export, so a deletion that reaches too far shows up.
  struct Planted {
    const wchar_t* node;
    const wchar_t* value;
    bool goesWhenExported;
  } const planted[] = {
      {L"CD Writer", L"Drive", true},
      {L"Installer", L"Install - Install Count", true},
      {L"Library Specific\\Main", L"View", true},
      {L"Portable Devices\\Conversion", L"Format", true},
      {L"DLNA\\Servers\\One", L"Name", true},
      {L"DLNA", L"Enabled", false},
      {L"Library Server", L"UUID", true},
      {L"Library Server", L"Port", false},
      {L"Properties", L"Library Name", true},
      {L"Properties", L"Install - First Install", true},
      {L"Properties", L"Username", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Planted anew for each case, so that no case depends on what an earlier one deleted.
    for (const Planted& p : planted) OVSettings(p.node, 1).SetString(p.value, L"planted");
    g_exportedTo.clear();
    ovsetup::SetSettingsExportForTesting(c.exportSettings);
    EXPECT_TRUE(CloneInstallerLibrary(options_));
    ovsetup::SetSettingsExportForTesting(nullptr);
    if (c.exportSettings != nullptr) {
      // Kind 0, then the installer's own settings folder with its trailing backslash, not the copy
      // in the data folder, whose "Settings" is already deleted by then.
      EXPECT_EQ(g_exportedTo, L"0 " + installerFolder_ + L"Library\\Settings\\");
    }
    for (const Planted& p : planted) {
      const bool gone = c.exported && p.goesWhenExported;
      EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, NodeKey(p.node), p.value), gone ? L"<missing>" : L"planted")
          << ovmodtest::Narrow(p.node) << " " << ovmodtest::Narrow(p.value);
    }
  }
}

}  // namespace
