/*
 * Checks which shortcuts are made, what the links contain and which defaults each kind of
 * installation gets. The fixture puts scratch folders in place of the system's menu,
 * application-data and desktop folders, and fills a destination folder with dummy programs and
 * icons. The tests then call the shortcut functions directly and compare the files on disk, the
 * links as the shell reads them and the version mark in the registry. The fixture's COM
 * initialisation must come before links are made or read, and the replaced folders are restored
 * after each test. Tests that loop over cases clear the folders and registry values which one case
 * could pass on to the next.
 */
#include "installer/wizard/CShortcuts.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>

#include <set>

#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupTestSupport.h"
#include "system/files/OVFolders.h"

namespace {

using namespace ovsetuptest;

// What the shell reads back from a link.
struct LinkFacts {
  // Tells a link that could not be read from one whose fields are really empty, as the arguments
  // of most links here are.
  bool loaded = false;
  std::wstring target;
  std::wstring arguments;
  std::wstring icon;
};

LinkFacts ReadLink(const std::wstring& path) {
  LinkFacts facts;
  IShellLinkW* link = nullptr;
  // Needs COM on the calling thread, which the fixture's SetUp provides.
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return facts;
  }
  IPersistFile* file = nullptr;
  // The shell link object is filled from disk through its second interface, IPersistFile; the
  // getters on link then return what was loaded. Each interface holds a reference of its own and
  // is released separately.
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    if (SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
      facts.loaded = true;
      wchar_t text[MAX_PATH] = L"";
      // SLGP_RAWPATH gives the path as stored in the link, without expanding environment
      // variables.
      link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
      facts.target = text;
      // Emptied before each further call, so that a getter which writes nothing gives an empty
      // text and not the previous field's.
      text[0] = 0;
      link->GetArguments(text, MAX_PATH);
      facts.arguments = text;
      text[0] = 0;
      int index = 0;
      link->GetIconLocation(text, MAX_PATH, &index);
      facts.icon = text;
    }
    file->Release();
  }
  link->Release();
  return facts;
}

// Every file below folder, as paths relative to it.
void ListFiles(const std::wstring& folder, const std::wstring& prefix, std::set<std::wstring>& out) {
  WIN32_FIND_DATAW data;
  // The pattern is joined without a separator, so folder must end in '\'.
  HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
  // A folder that does not exist adds nothing, so the tests can list places where no link was
  // made.
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = data.cFileName;
    // Following these two entries would send the recursion round the same folders without end.
    if (name == L"." || name == L"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // The prefix grows along with the folder: a file in Programs\Quavera Folder is listed as
      // "Programs\Quavera Folder\" plus its name. Folders themselves are not listed, so an empty
      // one leaves no trace.
      ListFiles(folder + name + L"\\", prefix + name + L"\\", out);
    } else {
      out.insert(prefix + name);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

// Windows paths ignore case, and the code asks for both "Application.ico" and "application.ico";
// an exact comparison could fail on the spelling alone.
bool SameText(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

class CShortcuts : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    // SUCCEEDED also accepts S_FALSE, the answer when COM was already initialised on this thread;
    // that too must be balanced by the CoUninitialize in TearDown.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    places_ = ovmodtest::MakeScratchFolder();
    // Placed outside the destination folder, so the Media Server link shows that its target comes
    // from the product data.
    launcher_ = places_ + L"Launcher\\QuaveraLauncher.exe";
    // The title names the links and the separate folder name the menu folder, so a mix-up of the
    // two would show. The version is text here and is stored as the number 7.
    SetProductData({{"Title", "Quavera Test"},
                    {"ProgramFileName", "Quavera.exe"},
                    {"LauncherPath", ovmodtest::Narrow(launcher_)},
                    {"StartMenuFolderName", "Quavera Folder"},
                    {"StartMenuVersion", "7"}});
    ovsetup::CShortcutFolders folders;
    folders.programsMenu = (places_ + L"Programs\\").c_str();
    folders.appData = (places_ + L"AppData\\").c_str();
    folders.desktop = (places_ + L"Desktop\\").c_str();
    // Made beforehand because CreateDesktopShortcut does not create its folder; the Start-menu and
    // Quick Launch folders are left to the code under test.
    CreateDirectoryW(folders.desktop, nullptr);
    // The structure is local to SetUp; the call copies it.
    ovsetup::SetShortcutFoldersForTesting(&folders);
    // Points the data-file search at the destination, where the two icon files are written below.
    if (info_ != nullptr) info_->SetDataFolder(OVString(destination_.c_str()));
    options_.SetDestinationFolder(destination_.c_str());
    // Only the existence of these files counts, so their contents are arbitrary. OVConverter.exe
    // is left out to show that a family program which is not installed gets no link.
    WriteFileBytes(destination_ + L"Quavera.exe", "program");
    WriteFileBytes(destination_ + L"OVMediaUninstall.exe", "uninstaller");
    WriteFileBytes(destination_ + L"OVTagEditor.exe", "family program");
    WriteFileBytes(launcher_, "launcher");
    WriteFileBytes(destination_ + L"Data\\Default Art\\Application.ico", "icon");
    WriteFileBytes(destination_ + L"Data\\Default Art\\Server.ico", "icon");
  }
  void TearDown() override {
    // Restored so that later tests do not work with this test's scratch folders.
    ovsetup::SetShortcutFoldersForTesting(nullptr);
    CoUninitialize();
    SetupTest::TearDown();
  }
  std::set<std::wstring> Links() {
    std::set<std::wstring> files;
    ListFiles(places_, L"", files);
    // The launcher lies under the listed folder but is a link's target, not a shortcut.
    files.erase(L"Launcher\\QuaveraLauncher.exe");
    return files;
  }

  CSetupOptions options_;
  std::wstring places_;
  std::wstring launcher_;
};

// A new installation with every shortcut chosen: the Start-menu folder with the links
// whose targets exist, Quick Launch and the desktop; each link as the shell reads it.
TEST_F(CShortcuts, CreateShortcuts_MakesEveryChosenLinkWhoseTargetExists) {
  const std::wstring menu = places_ + L"Programs\\Quavera Folder\\";
  // A leftover in the menu folder: it would turn up in Links() if the folder were not emptied
  // before the new links are made.
  WriteFileBytes(menu + L"Old Version.lnk", "an earlier version's link");
  ovsetup::CShortcutChoices choices;
  choices.createStartMenu = choices.createDesktop = choices.createQuickLaunch = true;
  ovsetup::CreateShortcuts(options_, choices);

  const std::set<std::wstring> expected = {
      L"Programs\\Quavera Folder\\Quavera Test.lnk",
      L"Programs\\Quavera Folder\\Media Server.lnk",
      L"Programs\\Quavera Folder\\Uninstall Quavera Test.lnk",
      L"Programs\\Quavera Folder\\Tag Editor.lnk",  // the converter is not installed
      L"AppData\\Microsoft\\Internet Explorer\\Quick Launch\\Quavera Test.lnk",
      L"Desktop\\Quavera Test.lnk",
  };
  // Comparing whole sets catches a superfluous link as well as a missing one.
  EXPECT_EQ(Links(), expected);

  const std::wstring art = destination_ + L"Data\\Default Art\\";
  struct Case {
    std::wstring link;
    std::wstring target;
    std::wstring arguments;
    std::wstring icon;
  } const cases[] = {
      {menu + L"Quavera Test.lnk", destination_ + L"Quavera.exe", L"", art + L"Application.ico"},
      {menu + L"Media Server.lnk", launcher_, L"/MediaServer", art + L"Server.ico"},
      {menu + L"Uninstall Quavera Test.lnk", destination_ + L"OVMediaUninstall.exe", L"", L""},
      {menu + L"Tag Editor.lnk", destination_ + L"OVTagEditor.exe", L"", L""},
      {places_ + L"AppData\\Microsoft\\Internet Explorer\\Quick Launch\\Quavera Test.lnk",
       destination_ + L"Quavera.exe", L"", art + L"Application.ico"},
      {places_ + L"Desktop\\Quavera Test.lnk", destination_ + L"Quavera.exe", L"", art + L"Application.ico"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.link));
    const LinkFacts facts = ReadLink(c.link);
    // Stops here for an unreadable link, since comparing its empty fields would only add
    // misleading failures.
    ASSERT_TRUE(facts.loaded);
    EXPECT_TRUE(SameText(facts.target, c.target)) << ovmodtest::Narrow(facts.target);
    // Arguments are compared exactly, while the target and icon paths may differ in case.
    EXPECT_EQ(facts.arguments, c.arguments);
    EXPECT_TRUE(SameText(facts.icon, c.icon)) << ovmodtest::Narrow(facts.icon);
  }
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, NodeKey(L"Installer"), L"Start Menu Version", 0), 7u);
}

// Only what was chosen is made, and nothing at all for a portable installation.
TEST_F(CShortcuts, CreateShortcuts_MakesOnlyTheChosenOnesAndNoneWhenPortable) {
  // The expected count for the Start menu is 4: the program, the media server, the uninstaller and
  // the tag editor. The portable case asks for all three kinds and still expects 0.
  struct Case {
    const char* name;
    bool portable;
    bool startMenu, desktop, quickLaunch;
    size_t links;
  } const cases[] = {
      {"desktop only", false, false, true, false, 1},
      {"quick launch only", false, false, false, true, 1},
      {"start menu only", false, true, false, false, 4},
      {"portable", true, true, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the links of the case before must go or they would be
    // counted again.
    DeleteFolderTree(OVString((places_ + L"Programs\\").c_str()), nullptr);
    DeleteFolderTree(OVString((places_ + L"AppData\\").c_str()), nullptr);
    // Only the link is deleted: the desktop folder has to stay, as nothing would make it again.
    DeleteFileW((places_ + L"Desktop\\Quavera Test.lnk").c_str());
    // Otherwise the 7 stored by the "start menu only" case would still be there when the portable
    // case expects 0.
    RegDeleteTreeW(HKEY_CURRENT_USER, NodeKey(L"Installer").c_str());
    options_.portable = c.portable;
    ovsetup::CShortcutChoices choices;
    choices.createStartMenu = c.startMenu;
    choices.createDesktop = c.desktop;
    choices.createQuickLaunch = c.quickLaunch;
    ovsetup::CreateShortcuts(options_, choices);
    EXPECT_EQ(Links().size(), c.links);
    // For the portable case the mark stays at the fallback of 0 although the Start menu was
    // chosen, because CreateShortcuts returns before that step.
    EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, NodeKey(L"Installer"), L"Start Menu Version", 0),
              c.startMenu && !c.portable ? 7u : 0u);
  }
}

// A Start-menu folder name that is missing or not one plain name: nothing is deleted,
// nothing made, no version stored.
TEST_F(CShortcuts, CreateStartMenuShortcuts_RefusesAFolderNameThatIsNotOnePlainName) {
  // Neighbours in the programs menu that a deletion aimed too high would take away.
  WriteFileBytes(places_ + L"Programs\\Other Program\\Other.lnk", "another program's link");
  WriteFileBytes(places_ + L"Programs\\Keep.txt", "x");
  // Joined to the programs menu, the empty name would mean the menu itself and ".." the folder
  // above it; the third climbs out after starting with a plain name, "a/b" spans two levels and
  // "C:" has the form of a drive.
  const char* const names[] = {"", "..", "Quavera\\..\\..", "a/b", "C:"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    SetProductData({{"ProgramFileName", "Quavera.exe"}, {"StartMenuFolderName", name}, {"StartMenuVersion", "7"}});
    EXPECT_FALSE(ovsetup::CreateStartMenuShortcuts(options_));
    EXPECT_TRUE(PathExists(places_ + L"Programs\\Other Program\\Other.lnk"));
    EXPECT_TRUE(PathExists(places_ + L"Programs\\Keep.txt"));
    // The name is tested before the mark is written, so a refusal leaves the registry untouched.
    EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, NodeKey(L"Installer"), L"Start Menu Version", 0), 0u);
  }
}

// The defaults: a custom installation over an existing one makes no Start menu; the
// same Start-menu version makes none either while its folder is there (after an
// uninstallation, which keeps the mark, it is made again); desktop and Quick Launch only
// for a new (or portable) installation.
TEST_F(CShortcuts, ChooseShortcutDefaults_FollowTheKindOfInstallation) {
  // The express run over an existing installation with mark 6 shows how the columns work: it is
  // not a custom upgrade and 6 differs from 7, so the Start menu is on, while the desktop is off
  // because an earlier installation was found.
  struct Case {
    const char* name;
    bool earlier, portable, express;
    int storedVersion;  // -1: none stored
    bool folderThere;   // the product's Start-menu folder
    bool startMenu, desktop;
  } const cases[] = {
      {"new installation", false, false, false, -1, false, true, true},
      {"new installation, Start menu of this version made", false, false, true, 7, true, false, true},
      {"new installation after an uninstallation of this version", false, false, true, 7, false, true, true},
      {"new installation, Start menu of an older version", false, false, false, 6, true, true, true},
      {"custom over an existing one", true, false, false, -1, true, false, false},
      {"express over an existing one", true, false, true, 6, true, true, false},
      {"express over an existing one of this version", true, false, true, 7, true, false, false},
      {"portable with an earlier installation", true, true, false, -1, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegDeleteTreeW(HKEY_CURRENT_USER, NodeKey(L"Installer").c_str());
    // For -1 nothing is written, so the code under test falls back on its own default for a
    // missing mark.
    if (c.storedVersion >= 0) {
      WriteRegistryDword(HKEY_CURRENT_USER, NodeKey(L"Installer"), L"Start Menu Version", c.storedVersion);
    }
    DeleteFolderTree(OVString((places_ + L"Programs\\").c_str()), nullptr);
    // Writing a file in it brings the folder into being; its name must match StartMenuFolderName
    // from SetUp, as that is the folder the defaults look for.
    if (c.folderThere) WriteFileBytes(places_ + L"Programs\\Quavera Folder\\Quavera Test.lnk", "link");
    // A new record for each case, so no flag carries over. It needs no destination folder, because
    // choosing the defaults makes no links.
    CSetupOptions options;
    options.earlierInstallationFound = c.earlier;
    options.portable = c.portable;
    options.express = c.express;
    const ovsetup::CShortcutChoices choices = ovsetup::ChooseShortcutDefaults(options);
    EXPECT_EQ(choices.createStartMenu, c.startMenu);
    EXPECT_EQ(choices.createDesktop, c.desktop);
    // The table has no column for Quick Launch: it follows the same condition as the desktop
    // shortcut.
    EXPECT_EQ(choices.createQuickLaunch, c.desktop);
  }
}

}  // namespace
