// The uninstaller: an installation made by the install engine, the shortcuts, the file
// associations and plug-in registrations removed again down to the registry and the
// files as they were before, the person's settings and downloads kept; and the program's
// two stages, which leave nothing of the folder, the uninstaller included.

#include "kit/CUninstaller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "installer/engine/CInstallEngine.h"
#include "installer/engine/CShellRegistration.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupProduct.h"
#include "installer/options/CSetupTestSupport.h"
#include "installer/wizard/CDestinationChecks.h"
#include "installer/wizard/CInstallFinish.h"
#include "installer/wizard/CShortcuts.h"
#include "kit/CKitloader.h"
#include "shell/associations/OVAssociationContext.h"
#include "shell/associations/OVShellTestSupport.h"
#include "system/files/OVFolders.h"
#include "system/filetypes/OVFileTypeTable.h"
#include "system/settings/OVSettings.h"
#include "testing/OVFileTree.h"
#include "testing/OVFolderLink.h"
#include "testing/OVTestSupport.h"

namespace {

using namespace ovsetuptest;

// Every key and value below root\path as sorted lines ("key" and "key|name=data"), the
// keys below skip left out.
void DumpKey(HKEY root, const std::wstring& path, const std::wstring& skip, std::vector<std::wstring>& out) {
  if (!skip.empty() && _wcsicmp(path.c_str(), skip.c_str()) == 0) return;
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  out.push_back(path);
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD nameLength = 256;
    BYTE data[2048];
    DWORD dataSize = sizeof(data);
    DWORD type = 0;
    if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
    std::wstring text;
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
      text.assign(reinterpret_cast<const wchar_t*>(data), dataSize / sizeof(wchar_t));
      while (!text.empty() && text.back() == L'\0') text.pop_back();
    } else {
      text = L"#" + std::to_wstring(dataSize);
    }
    out.push_back(path + L"|" + name + L"=" + text);
  }
  std::vector<std::wstring> children;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD nameLength = 256;
    if (RegEnumKeyExW(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    children.push_back(name);
  }
  RegCloseKey(key);
  for (const std::wstring& child : children) DumpKey(root, path.empty() ? child : path + L"\\" + child, skip, out);
}

std::vector<std::wstring> Dump(HKEY root, const std::wstring& skip = L"") {
  std::vector<std::wstring> lines;
  DumpKey(root, L"", skip, lines);
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string Lines(const std::vector<std::wstring>& lines) {
  std::string text;
  for (const std::wstring& line : lines) text += ovmodtest::Narrow(line) + "\n";
  return text;
}

class CUninstallerWork : public SetupTest {
 protected:
  // A silent installation of the test's installer folder into its destination, with a
  // system folder of its own.
  void SetSilentInstallation(CSetupOptions& options) {
    options.SetInstallerFolder(installerFolder_.c_str());
    options.SetDestinationFolder(destination_.c_str());
    options.SetSystemFolderForTesting(ovmodtest::MakeScratchFolder().c_str());
    options.uninstallKeyName = L"Quavera Test Installation";
    options.silent = true;
  }

  void SetUp() override {
    SetupTest::SetUp();
    CoInitialize(nullptr);
    SetProductData({{"InstallationName", "Quavera Test Installation"},
                    {"ProgramFileName", "Product.exe"},
                    {"Title", "Quavera Product"},
                    {"StartMenuFolderName", "Quavera Product Folder"}});
    places_ = ovmodtest::MakeScratchFolder();
    folders_.programsMenu = (places_ + L"Programs\\").c_str();
    folders_.appData = (places_ + L"AppData\\").c_str();
    folders_.desktop = (places_ + L"Desktop\\").c_str();
    CreateDirectoryW(folders_.programsMenu, nullptr);
    CreateDirectoryW(folders_.appData, nullptr);
    CreateDirectoryW(folders_.desktop, nullptr);
    ovsetup::SetShortcutFoldersForTesting(&folders_);
  }
  void TearDown() override {
    ovsetup::SetShortcutFoldersForTesting(nullptr);
    CoUninitialize();
    SetupTest::TearDown();
  }

  std::wstring places_;
  ovsetup::CShortcutFolders folders_;
};

// The whole round: what the engine, the shortcuts page, Kitloader's file associations
// and a plug-in package wrote is gone again, key by key and file by file; the person's
// settings and downloads stay, and so does a plug-in registration of a library elsewhere.
// The keys a Windows installation has before any product comes: the parents of the
// lists the installation writes into, another player's types, the MIME types' usual
// extensions.
void PrepareWindowsKeys(const ovshelltest::RedirectedRoots& roots, HKEY machineRoot) {
  struct WindowsKey {
    ovshelltest::Root root;
    const wchar_t* path;
  } windowsKeys[] = {
      {ovshelltest::kUser, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer"},
      {ovshelltest::kMachine, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers"},
      {ovshelltest::kMachine, L"Software\\Clients"},
  };
  for (const WindowsKey& windowsKey : windowsKeys) {
    HKEY key = nullptr;
    RegCreateKeyExW(roots.Get(windowsKey.root), windowsKey.path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegCloseKey(key);
  }
  HKEY uninstall = nullptr;
  RegCreateKeyExW(machineRoot, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0, nullptr, 0,
                  KEY_ALL_ACCESS, nullptr, &uninstall, nullptr);
  RegCloseKey(uninstall);
  WriteRegistryString(roots.Get(ovshelltest::kClasses), L".mp3", nullptr, L"OtherPlayer.mp3");
  WriteRegistryString(roots.Get(ovshelltest::kClasses), L".wav", nullptr, L"OtherPlayer.wav");
  OVStringArray extensions;
  OVFileTypeTable::GetAllExtensions(extensions);
  for (int i = 0; i < extensions.GetCount(); ++i) {
    OVStringArray types;
    OVFileTypeTable::GetMimeTypes((OVString(L".") + extensions[i]).GetText(), types, false);
    for (int t = 0; t < types.GetCount(); ++t) {
      WriteRegistryString(roots.Get(ovshelltest::kClasses),
                          std::wstring(L"MIME\\Database\\Content Type\\") + types[t].GetText(), L"Extension",
                          std::wstring(L".") + extensions[i].GetText());
    }
  }
}

TEST_F(CUninstallerWork, RemovesWhatTheInstallationMadeAndKeepsSettingsAndDownloads) {
  ovshelltest::RedirectedRoots roots;
  PrepareWindowsKeys(roots, machine_.Get());
  const std::wstring settingsKey = ProductKey();
  const auto snapshot = [&] {
    std::vector<std::wstring> all;
    for (ovshelltest::Root root : {ovshelltest::kClasses, ovshelltest::kUser, ovshelltest::kMachine}) {
      const std::vector<std::wstring> lines =
          Dump(roots.Get(root), root == ovshelltest::kUser ? settingsKey : std::wstring());
      for (const std::wstring& line : lines) all.push_back(std::wstring(ovshelltest::RootName(root)) + L":" + line);
    }
    for (const std::wstring& line : Dump(machine_.Get())) all.push_back(L"Machine root:" + line);
    for (const std::wstring& line : Dump(user_.Get())) all.push_back(L"User root:" + line);
    return all;
  };
  // The person's settings, made before.
  {
    OVSettings properties(L"Properties", 1);
    properties.SetString(L"Username", L"listener");
    properties.SetString(L"Download Folder", (destination_ + L"Downloads\\").c_str());
    OVSettings elsewhere(L"Plugins\\Input\\ogg", 1);
    elsewhere.SetString(L"Path", L"C:\\Elsewhere\\oggplug.dll");
  }
  const std::vector<std::wstring> registryBefore = snapshot();
  const std::vector<std::wstring> placesBefore = ovtest::ListTree(places_);

  // The installation: the payload's files, a first installation as the engine makes it.
  const std::wstring payload = installerFolder_ + L"Auralith\\";
  CreateDirectoryW(payload.c_str(), nullptr);
  ovmodtest::CopyModule(L"OVVersioned.dll", payload, L"Product.exe");
  for (const wchar_t* file : {L"OVTools.dll", L"Kitloader.exe", L"OVMediaUninstall.exe", L"Plugins\\wavplug.dll",
                              L"Data\\Default Art\\Application.ico", L"Data\\Default Art\\fileimage.ico"}) {
    WriteFileBytes(payload + file, "payload file");
  }
  WriteFileBytes(installerFolder_ + L"License.txt", "licence");
  CreateDirectoryW(destination_.c_str(), nullptr);  // as the Destination page's checks make it
  CSetupOptions options;
  SetSilentInstallation(options);
  info_->SetInstallPath(OVString(), false, false);
  RecordingProgress page;
  CInstallEngine(options).Run(&page);
  ASSERT_EQ(page.nextSteps, 1);
  ovsetup::CShortcutChoices shortcuts;
  shortcuts.createStartMenu = true;
  shortcuts.createDesktop = true;
  ovsetup::CreateShortcuts(options, shortcuts);
  {
    OVSettings properties(L"Properties", 1);
    properties.SetString(L"File Associations - Selected Media Types", L"mp3;wav");
  }
  CKitloader(OVString(destination_.c_str())).RegisterFileAssociations();
  // A package's work with its uninstall records ("0" the last), and a registration a
  // package wrote as registry values.
  WriteFileBytes(destination_ + L"Plugins\\Extra\\notes.txt", "a package's file");
  const std::wstring outsideFile = ovmodtest::MakeScratchFolder() + L"Elsewhere.dll";
  WriteFileBytes(outsideFile, "a file of another program");
  {
    OVSettings input(L"Plugins\\Input\\TST", 1);
    input.SetString(L"Path", (destination_ + L"Plugins\\test.dll").c_str());
    OVSettings plugins(L"Plugins", 1);
    plugins.SetString(L"Served Package", L"3.1");
    OVSettings records(L"Plugins\\Uninstall\\Served Package", 1);
    records.SetString(L"4", (L"F" + outsideFile).c_str());  // outside the installation: stays
    records.SetString(L"3", (L"D" + destination_ + L"Plugins\\Extra\\").c_str());
    records.SetString(L"2", (L"F" + destination_ + L"Plugins\\Extra\\notes.txt").c_str());
    records.SetString(L"1", L"KPlugins\\Input\\TST");
    records.SetString(L"0", L"VPlugins\\Served Package");
    OVSettings system(L"Plugins\\System", 1);
    system.SetString(L"Served Package", L"installed");
    OVSettings wav(L"Plugins\\Input\\wav", 1);
    wav.SetString(L"Path", (destination_ + L"Plugins\\wavplug.dll").c_str());
  }
  WriteFileBytes(destination_ + L"Downloads\\Song.mp3", "a download");
  ovsetup::ConfirmFinish(options, ovsetup::kFinishNothing);  // marks the folder read-only
  ASSERT_NE(snapshot(), registryBefore) << "the installation wrote nothing";
  ASSERT_NE(ovtest::ListTree(places_), placesBefore) << "no shortcut was made";

  CUninstaller uninstaller(OVString(destination_.c_str()));
  uninstaller.RemoveRegistration();
  uninstaller.RemoveFiles(OVString());

  EXPECT_EQ(Lines(snapshot()), Lines(registryBefore));
  EXPECT_EQ(Lines(ovtest::ListTree(places_)), Lines(placesBefore));
  EXPECT_EQ(Lines(ovtest::ListTree(destination_)), "Downloads\\\nDownloads\\Song.mp3\n");
  // The settings stay; the plug-in registrations of the folder and the package's
  // bookkeeping go; a registration of a library elsewhere stays.
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"Username"), L"listener");
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Plugins\\Input\\ogg"), L"Path"),
            L"C:\\Elsewhere\\oggplug.dll");
  for (const wchar_t* node :
       {L"Plugins\\Input\\TST", L"Plugins\\Input\\wav", L"Plugins\\Uninstall", L"Plugins\\System"}) {
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, NodeKey(node))) << ovmodtest::Narrow(node);
  }
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Plugins"), L"Served Package"), L"<missing>");
  EXPECT_TRUE(PathExists(outsideFile)) << "a record names a file outside the installation";
}

// Only what the installations and the product wrote into the folder goes: the payload's
// files of each installation into it (a second one over the first, whose payload lost a
// file and gained another), "License.txt", the installer's staging folder with its
// copies, a package's files and the folders that held them. What the person put there
// stays, with every folder on the way to it and the installation folder itself: the
// store's override file the README tells a person to write, a file of theirs in one of
// the payload's folders, a folder of their own with a file in it, and an empty one.
TEST_F(CUninstallerWork, RemovesOnlyWhatTheInstallationAndTheProductWrote) {
  const std::wstring payload = installerFolder_ + L"Auralith\\";
  WriteFileBytes(installerFolder_ + L"License.txt", "licence");
  const auto install = [&](const std::vector<const wchar_t*>& files) {
    DeleteFolderTree(OVString(payload.c_str()), nullptr);
    for (const wchar_t* file : files) WriteFileBytes(payload + file, "payload file");
    CSetupOptions options;
    SetSilentInstallation(options);
    RecordingProgress page;
    CInstallEngine(options).Run(&page);
    EXPECT_EQ(page.nextSteps, 1);
    ovsetup::ConfirmFinish(options, ovsetup::kFinishNothing);  // marks the folder read-only
  };
  CreateDirectoryW(destination_.c_str(), nullptr);
  install({L"Product.exe", L"OVMediaUninstall.exe", L"Data\\Default Art\\Application.ico", L"Plugins\\Old\\old.txt",
           L"Plugins\\readme.txt"});
  install({L"Product.exe", L"OVMediaUninstall.exe", L"Data\\Default Art\\Application.ico", L"Plugins\\New\\new.txt",
           L"Plugins\\readme.txt"});
  ASSERT_TRUE(PathExists(destination_ + L"Plugins\\Old\\old.txt"));
  // What the installer and a package wrote besides.
  WriteFileBytes(destination_ + L"Setup\\Product.exe", "a staged copy");
  WriteFileBytes(destination_ + L"Setup\\2\\Product.exe", "another staged copy");
  WriteFileBytes(destination_ + L"Visualizations\\Scope\\scope.txt", "a package's file");
  {
    OVSettings records(L"Plugins\\Uninstall\\Visual Package", 1);
    records.SetString(L"0", (L"F" + destination_ + L"Visualizations\\Scope\\scope.txt").c_str());
  }
  // What the person put there.
  WriteFileBytes(destination_ + L"Quavera.xml", "<Quavera><Token>QvOvr7k2</Token></Quavera>");
  WriteFileBytes(destination_ + L"Plugins\\mine.txt", "the person's");
  WriteFileBytes(destination_ + L"My Notes\\notes.txt", "the person's");
  CreateDirectoryW((destination_ + L"Empty Folder").c_str(), nullptr);

  CUninstaller uninstaller(OVString(destination_.c_str()));
  uninstaller.RemoveRegistration();
  uninstaller.RemoveFiles(OVString());
  uninstaller.RemoveEmptyParentFolders();
  EXPECT_EQ(Lines(ovtest::ListTree(destination_)), Lines({L"Empty Folder\\", L"My Notes\\", L"My Notes\\notes.txt",
                                                          L"Plugins\\", L"Plugins\\mine.txt", L"Quavera.xml"}));
  EXPECT_EQ(ReadFileText(destination_ + L"Quavera.xml"), "<Quavera><Token>QvOvr7k2</Token></Quavera>");
  EXPECT_FALSE(RegistryKeyExists(machine_.Get(), ovsetup::kInstallationsKey));
}

// The folders the installation made for a custom destination go once they are empty,
// deepest first, also after a second installation over the first (which made none and
// keeps the first one's record), however many levels it made; a folder that was there
// before stays, empty or not, and so does a made one that still holds something: a file
// of the person's, or the downloads kept in the installation folder, which keep the
// whole way to them.
TEST_F(CUninstallerWork, RemovesTheEmptyFoldersTheInstallationMadeAndNoOther) {
  const std::wstring product = L"Existing\\My apps\\Product\\";
  struct Case {
    const char* name;
    const wchar_t* destination;  // below the scratch folder, below "Existing\" (there before)
    const wchar_t* personsFile;  // below the scratch folder
    std::vector<std::wstring> left;
  } const cases[] = {
      {"nothing of the person's", product.c_str(), nullptr, {L"Existing\\"}},
      {"a file of the person's beside the product",
       product.c_str(),
       L"Existing\\My apps\\notes.txt",
       {L"Existing\\", L"Existing\\My apps\\", L"Existing\\My apps\\notes.txt"}},
      {"the downloads in the installation folder",
       product.c_str(),
       L"Existing\\My apps\\Product\\Downloads\\Song.mp3",
       {L"Existing\\", L"Existing\\My apps\\", product, product + L"Downloads\\", product + L"Downloads\\Song.mp3"}},
      {"two new levels above the installation folder",
       L"Existing\\Apps\\Music\\Quavera Downloader\\",
       nullptr,
       {L"Existing\\"}},
      {"three new levels, a file of the person's two levels up",
       L"Existing\\Apps\\Music\\Albums\\Quavera Downloader\\",
       L"Existing\\Apps\\notes.txt",
       {L"Existing\\", L"Existing\\Apps\\", L"Existing\\Apps\\notes.txt"}},
  };
  const std::wstring payload = installerFolder_ + L"Auralith\\";
  WriteFileBytes(payload + L"Product.exe", "the program");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring scratch = ovmodtest::MakeScratchFolder();
    CreateDirectoryW((scratch + L"Existing").c_str(), nullptr);
    const std::wstring destination = scratch + c.destination;
    for (int installation = 0; installation < 2; ++installation) {
      CSetupOptions options;
      options.SetInstallerFolder(installerFolder_.c_str());
      options.SetDestinationFolder(destination.c_str());
      ASSERT_TRUE(ovsetup::CheckDestination(options).ok);
      ASSERT_TRUE(options.CopyModulesAndRecordInstallation());
      CInstallEngine engine(options);
      engine.InstallFile((payload + L"Product.exe").c_str(), (destination + L"Product.exe").c_str(), true, nullptr,
                         nullptr);
      engine.RecordInstalledFiles();
    }
    if (c.personsFile != nullptr) WriteFileBytes(scratch + c.personsFile, "the person's");
    OVSettings(L"Properties", 1).SetString(L"Download Folder", (destination + L"Downloads\\").c_str());

    CUninstaller uninstaller(OVString(destination.c_str()));
    uninstaller.RemoveRegistration();
    uninstaller.RemoveFiles(OVString());
    uninstaller.RemoveEmptyParentFolders();
    EXPECT_EQ(Lines(ovtest::ListTree(scratch)), Lines(c.left));
  }
}

// The installation record and the uninstall entry of the folder are found however
// their folder is spelt (as an earlier version recorded a destination typed with '/',
// "." and ".." parts or doubled separators), and go with the files the record lists;
// another folder's stay.
TEST_F(CUninstallerWork, FindsTheRecordAndEntryOfTheFolderHoweverTheyAreSpelt) {
  const std::wstring base = destination_.substr(0, destination_.size() - 1);  // "...\Product"
  const std::wstring parent = base.substr(0, base.find_last_of(L'\\'));
  const std::vector<std::wstring> spellings = {
      destination_,
      base,
      parent + L"/Product/",
      parent + L"\\.\\Elsewhere\\..\\Product",
      parent + L"\\\\PRODUCT\\\\",
  };
  const std::wstring installations = ovsetup::kInstallationsKey;
  const std::wstring uninstall = ovsetup::kUninstallKey;
  for (const std::wstring& spelling : spellings) {
    SCOPED_TRACE(ovmodtest::Narrow(spelling));
    WriteFileBytes(destination_ + L"Product.exe", "the program");
    WriteRegistryString(machine_.Get(), installations + L"\\Spelt", L"Path", spelling);
    WriteRegistryString(machine_.Get(), installations + L"\\Spelt", ovsetup::kInstalledFilesValue, L"Product.exe");
    WriteRegistryString(machine_.Get(), installations + L"\\Other", L"Path", parent + L"\\Other\\");
    WriteRegistryString(machine_.Get(), uninstall + L"\\Spelt", L"Publisher", ovsetup::kPublisher);
    WriteRegistryString(machine_.Get(), uninstall + L"\\Spelt", L"InstallLocation", spelling);
    WriteRegistryString(machine_.Get(), uninstall + L"\\Other", L"Publisher", ovsetup::kPublisher);
    WriteRegistryString(machine_.Get(), uninstall + L"\\Other", L"InstallLocation", parent + L"\\Product Two\\");

    CUninstaller uninstaller(OVString(destination_.c_str()));
    uninstaller.RemoveUninstallEntries();
    uninstaller.RemoveInstallationRecord();
    uninstaller.RemoveFiles(OVString());
    EXPECT_FALSE(RegistryKeyExists(machine_.Get(), installations + L"\\Spelt"));
    EXPECT_FALSE(RegistryKeyExists(machine_.Get(), uninstall + L"\\Spelt"));
    EXPECT_TRUE(RegistryKeyExists(machine_.Get(), installations + L"\\Other"));
    EXPECT_TRUE(RegistryKeyExists(machine_.Get(), uninstall + L"\\Other"));
    EXPECT_FALSE(PathExists(destination_));
  }
}

// A package's uninstall records as the package step writes them: "0" the last record
// made, so the uninstaller undoes them from the first of the list on.
void WriteRecords(const wchar_t* package, const std::vector<std::wstring>& records) {
  OVSettings node(OVString(L"Plugins\\Uninstall\\") + package, 1);
  for (size_t i = 0; i < records.size(); ++i) {
    node.SetString(std::to_wstring(i).c_str(), records[i].c_str());
  }
}

// The records are checked where the files really lie: a folder link inside the
// installation folder (made here, as any program of the person could make it where the
// person may write) that leads out of it leads no delete out, whether a record names a
// file or a folder through it, or the link itself; the package's own files and folders
// inside go, and the uninstaller's removal of the folder leaves the outside alone too,
// even where a sub-folder it listed is swapped for such a link before its deletes.
TEST_F(CUninstallerWork, UndoPackageRecords_NeverDeletesThroughALinkOutOfTheFolder) {
  const std::wstring outside = ovmodtest::MakeScratchFolder() + L"Outside";
  WriteFileBytes(outside + L"\\victim.txt", "a file of another program");
  WriteFileBytes(outside + L"\\Sub\\deeper.txt", "another");
  CreateDirectoryW((outside + L"\\Emptied").c_str(), nullptr);
  WriteFileBytes(destination_ + L"Plugins\\own.txt", "the package's file");
  CreateDirectoryW((destination_ + L"Plugins\\Own Folder").c_str(), nullptr);
  ASSERT_TRUE(ovtest::MakeFolderLink(destination_ + L"link", outside)) << "no link could be made";
  ASSERT_TRUE(PathExists(destination_ + L"link\\victim.txt"));
  const std::vector<std::wstring> outsideBefore = ovtest::ListTree(outside + L"\\");

  WriteRecords(L"Linked Package", {
                                      L"F" + destination_ + L"link\\victim.txt",
                                      L"F" + destination_ + L"link\\Sub\\deeper.txt",
                                      L"D" + destination_ + L"link\\Emptied\\",
                                      L"D" + destination_ + L"link\\",
                                      L"F" + destination_ + L"Plugins\\own.txt",
                                      L"D" + destination_ + L"Plugins\\Own Folder\\",
                                  });
  CUninstaller uninstaller(OVString(destination_.c_str()));
  uninstaller.RemovePluginRegistrations();
  EXPECT_EQ(Lines(ovtest::ListTree(outside + L"\\")), Lines(outsideBefore));
  EXPECT_FALSE(PathExists(destination_ + L"Plugins\\own.txt"));
  EXPECT_FALSE(PathExists(destination_ + L"Plugins\\Own Folder"));

  // A folder of the installation holding the outside's names, swapped for a link to the
  // outside once the removal has listed it.
  const std::wstring swapped = destination_ + L"Swapped";
  WriteFileBytes(swapped + L"\\victim.txt", "the installation's file");
  WriteFileBytes(swapped + L"\\Sub\\deeper.txt", "the installation's");
  CreateDirectoryW((swapped + L"\\Emptied").c_str(), nullptr);
  {
    OVSettings record(ovsetup::MachineRoot(), OVString(ovsetup::kInstallationsKey) + L"\\Linked");
    record.SetString(L"Path", destination_.c_str());
    record.SetString(ovsetup::kInstalledFilesValue, L"Swapped\\victim.txt|Swapped\\Sub\\deeper.txt");
  }
  uninstaller.RemoveInstallationRecord();
  const std::wstring movedAway = ovmodtest::MakeScratchFolder() + L"Moved";
  bool linked = false;
  uninstaller.SetFilesListedHookForTesting([&] {
    linked = MoveFileW(swapped.c_str(), movedAway.c_str()) && ovtest::MakeFolderLink(swapped, outside);
  });
  uninstaller.RemoveFiles(OVString());
  ASSERT_TRUE(linked) << "the folder could not be swapped for a link";
  EXPECT_EQ(Lines(ovtest::ListTree(outside + L"\\")), Lines(outsideBefore));
  EXPECT_EQ(ReadFileText(outside + L"\\victim.txt"), "a file of another program");
  EXPECT_TRUE(ovtest::RemoveFolderLink(destination_ + L"link"));
  EXPECT_TRUE(ovtest::RemoveFolderLink(swapped));
}

// A record too short to name anything (empty, or its kind alone) is passed over: every
// record after it is still undone, the package's registry values among them.
TEST_F(CUninstallerWork, UndoPackageRecords_PassesOverAMalformedRecordAndGoesOn) {
  WriteFileBytes(destination_ + L"Plugins\\a.txt", "a");
  WriteFileBytes(destination_ + L"Plugins\\b.txt", "b");
  {
    OVSettings node(L"Package Values\\Node", 1);
    node.SetString(L"x", L"1");
    OVSettings values(L"Package Values", 1);
    values.SetString(L"Kept", L"not the package's");
    values.SetString(L"Made", L"the package's");
  }
  WriteRecords(L"Broken Package", {
                                      L"",
                                      L"F" + destination_ + L"Plugins\\a.txt",
                                      L"K",
                                      L"KPackage Values\\Node",
                                      L"V",
                                      L"F" + destination_ + L"Plugins\\b.txt",
                                      L"X",
                                      L"VPackage Values\\Made",
                                  });
  CUninstaller(OVString(destination_.c_str())).RemovePluginRegistrations();
  EXPECT_FALSE(PathExists(destination_ + L"Plugins\\a.txt"));
  EXPECT_FALSE(PathExists(destination_ + L"Plugins\\b.txt"));
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, NodeKey(L"Package Values\\Node")));
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Package Values"), L"Made"), L"<missing>");
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Package Values"), L"Kept"), L"not the package's");
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, NodeKey(L"Plugins\\Uninstall")));
}

// A package's record names its file in any spelling Windows reads ('/', both separators
// mixed, doubled separators, "." parts, ".." back into the folder): the file goes, the
// folders on the way go once empty, and the removal ends, the installation folder gone.
// A record whose ".." leads out of the folder still deletes nothing. The whole runs in a
// process of its own, so that a walk up to the folder that never ends fails the test
// once the child's time is up instead of holding up the run.
TEST_F(CUninstallerWork, UndoPackageRecords_TakesEverySpellingOfAPathAndEnds) {
  if (!ovtest::InOwnProcess("OV_UNINSTALL_SPELLINGS_CHILD")) return;
  struct Case {
    const char* name;
    const wchar_t* file;    // where the file lies, below the scratch folder
    const wchar_t* record;  // how the record names it, after the installation folder
    bool removed;
  } const cases[] = {
      {"'/' inside the folder", L"Product\\Sub\\b.txt", L"Sub/b.txt", true},
      {"both separators", L"Product\\Sub\\Deep\\b.txt", L"Sub\\Deep/b.txt", true},
      {"doubled separators", L"Product\\Sub\\Deep\\b.txt", L"Sub\\\\Deep\\\\b.txt", true},
      {"'.' parts", L"Product\\Sub\\Deep\\b.txt", L".\\Sub\\.\\Deep\\b.txt", true},
      {"'..' back into the folder", L"Product\\Sub\\b.txt", L"Other\\..\\Sub/b.txt", true},
      {"'..' out of the folder", L"Outside\\b.txt", L"..\\Outside\\b.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring scratch = ovmodtest::MakeScratchFolder();
    const std::wstring destination = scratch + L"Product\\";
    CreateDirectoryW(destination.c_str(), nullptr);
    WriteFileBytes(scratch + c.file, "a package's file");
    WriteRecords(L"Spelt Package", {L"F" + destination + c.record});

    CUninstaller uninstaller(OVString(destination.c_str()));
    uninstaller.RemovePluginRegistrations();
    uninstaller.RemoveFiles(OVString());
    EXPECT_EQ(PathExists(scratch + c.file), !c.removed);
    EXPECT_FALSE(PathExists(destination)) << Lines(ovtest::ListTree(destination));
  }
}

// What stays is found by the file it names, however the installation's list of files,
// the "Download Folder" setting or the running first stage spell it: an 8.3 name, '/'
// for '\', another letter case, or alike. The other file the list names goes.
TEST_F(CUninstallerWork, RemoveFiles_KeepsTheDownloadsAndTheFirstStageHoweverTheyAreSpelt) {
  const wchar_t* const kFirstStage = L"OVMediaUninstall.exe";
  struct Case {
    const char* name;
    const wchar_t* file;       // the file that stays, below the folder
    const wchar_t* listed;     // how "Installed Files" names it; null: by its 8.3 name
    const wchar_t* downloads;  // the setting, after the folder; null: none, the file is the first stage
  } const cases[] = {
      {"a download, spelt alike", L"Downloads\\Song.mp3", L"Downloads\\Song.mp3", L"Downloads\\"},
      {"a download listed by its 8.3 name", L"Downloads\\Song.mp3", nullptr, L"Downloads\\"},
      {"the download folder set with '/'", L"Downloads\\Song.mp3", L"Downloads\\Song.mp3", L"Downloads/"},
      {"the download folder in other letter case", L"Downloads\\Song.mp3", L"downloads\\song.MP3", L"DOWNLOADS\\"},
      {"the first stage, spelt alike", kFirstStage, kFirstStage, nullptr},
      {"the first stage listed by its 8.3 name", kFirstStage, nullptr, nullptr},
      {"the first stage listed in other letter case", kFirstStage, L"ovmediauninstall.EXE", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring destination = ovmodtest::MakeScratchFolder() + L"Product\\";
    WriteFileBytes(destination + c.file, "kept");
    WriteFileBytes(destination + L"Product.exe", "the program");
    std::wstring listed = c.listed != nullptr ? c.listed : L"";
    if (c.listed == nullptr) {
      wchar_t shortFile[MAX_PATH];
      wchar_t shortFolder[MAX_PATH];
      ASSERT_NE(GetShortPathNameW((destination + c.file).c_str(), shortFile, MAX_PATH), 0u);
      ASSERT_NE(GetShortPathNameW(destination.c_str(), shortFolder, MAX_PATH), 0u);
      listed = std::wstring(shortFile).substr(wcslen(shortFolder));
      ASSERT_NE(_wcsicmp(listed.c_str(), c.file), 0) << "no 8.3 name differs from the long one";
    }
    {
      OVSettings properties(L"Properties", 1);
      if (c.downloads != nullptr) {
        properties.SetString(L"Download Folder", (destination + c.downloads).c_str());
      } else {
        properties.DeleteValue(L"Download Folder");
      }
    }
    const std::wstring record = std::wstring(ovsetup::kInstallationsKey) + L"\\Spelt";
    WriteRegistryString(machine_.Get(), record, L"Path", destination);
    WriteRegistryString(machine_.Get(), record, ovsetup::kInstalledFilesValue, listed + L"|Product.exe");

    CUninstaller uninstaller(OVString(destination.c_str()));
    uninstaller.RemoveInstallationRecord();
    uninstaller.RemoveFiles(OVString((destination + kFirstStage).c_str()));
    EXPECT_EQ(ReadFileText(destination + c.file), "kept") << "listed as " << ovmodtest::Narrow(listed);
    EXPECT_FALSE(PathExists(destination + L"Product.exe"));
  }
}

// The installation folder that stays, a file of the person's in it, gets back the
// attributes it had (the read-only mark the Install Complete page gave it), which come
// off only for its removal; an empty one goes. Seen through the uninstaller's attribute
// functions: Wine keeps no read-only mark on a folder.
TEST_F(CUninstallerWork, RemoveFiles_GivesTheFolderThatStaysItsAttributesBack) {
  constexpr DWORD kMarked = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY;
  struct Case {
    const char* name;
    bool personsFile;
    std::vector<DWORD> written;  // the attributes the folder is given, in order
    bool stays;
  } const cases[] = {
      {"a file of the person's keeps it", true, {FILE_ATTRIBUTE_NORMAL, kMarked}, true},
      {"empty, it goes", false, {FILE_ATTRIBUTE_NORMAL}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring destination = ovmodtest::MakeScratchFolder() + L"Product\\";
    WriteFileBytes(destination + L"Product.exe", "the program");
    if (c.personsFile) WriteFileBytes(destination + L"notes.txt", "the person's");
    const std::wstring record = std::wstring(ovsetup::kInstallationsKey) + L"\\Marked";
    WriteRegistryString(machine_.Get(), record, L"Path", destination);
    WriteRegistryString(machine_.Get(), record, ovsetup::kInstalledFilesValue, L"Product.exe");

    CUninstaller uninstaller(OVString(destination.c_str()));
    DWORD attributes = kMarked;
    std::vector<DWORD> written;
    uninstaller.SetFolderAttributeFunctionsForTesting({
        [&](const OVString& folder) {
          EXPECT_EQ(std::wstring(folder.GetText()), destination);
          return attributes;
        },
        [&](const OVString& folder, DWORD given) {
          EXPECT_EQ(std::wstring(folder.GetText()), destination);
          SetFileAttributesW(folder, given);
          attributes = given;
          written.push_back(given);
        },
    });
    uninstaller.RemoveInstallationRecord();
    uninstaller.RemoveFiles(OVString());
    EXPECT_EQ(PathExists(destination), c.stays);
    EXPECT_EQ(written, c.written);
    if (c.stays) {
      EXPECT_EQ(attributes, kMarked);
    }
  }
}

// Model check of the undo: packages of random records (sound ones of every kind, ones
// too short to name anything, unknown kinds, files outside the folder and through a
// link out of it) are undone one after the other against a model that removes exactly
// what a sound record inside the folder names; after each package the settings nodes
// and values, the folder's files and folders and the outside files are compared.
TEST_F(CUninstallerWork, UndoPackageRecords_ModelCheck) {
  const std::wstring outside = ovmodtest::MakeScratchFolder() + L"Outside";
  CreateDirectoryW(outside.c_str(), nullptr);
  CreateDirectoryW(destination_.c_str(), nullptr);
  ASSERT_TRUE(ovtest::MakeFolderLink(destination_ + L"link", outside)) << "no link could be made";
  constexpr int kItems = 4;
  // Each item as a record names it and as the test makes and finds it.
  enum Kind { kNode, kValue, kFile, kFolder, kOutside, kKinds };
  const auto recordOf = [&](int kind, int item) -> std::wstring {
    const std::wstring n = std::to_wstring(item);
    switch (kind) {
      case kNode:
        return L"KModel\\Node" + n;
      case kValue:
        return L"VModel\\Value" + n;
      case kFile:
        return L"F" + destination_ + L"Model\\file" + n + L".txt";
      case kFolder:
        return L"D" + destination_ + L"Model\\Folder" + n + L"\\";
      default:
        return L"F" + outside + L"\\file" + n + L".txt";
    }
  };
  const auto make = [&](int kind, int item) {
    const std::wstring n = std::to_wstring(item);
    switch (kind) {
      case kNode:
        OVSettings(OVString(L"Model\\Node") + n.c_str(), 1).SetString(L"x", L"1");
        break;
      case kValue:
        OVSettings(L"Model", 1).SetString((L"Value" + n).c_str(), L"1");
        break;
      case kFile:
        WriteFileBytes(destination_ + L"Model\\file" + n + L".txt", "f");
        break;
      case kFolder:
        SHCreateDirectoryExW(nullptr, (destination_ + L"Model\\Folder" + n).c_str(), nullptr);
        break;
      default:
        WriteFileBytes(outside + L"\\file" + n + L".txt", "outside");
        break;
    }
  };
  const auto exists = [&](int kind, int item) {
    const std::wstring n = std::to_wstring(item);
    switch (kind) {
      case kNode:
        return RegistryKeyExists(HKEY_CURRENT_USER, NodeKey(L"Model\\Node" + n));
      case kValue:
        return ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Model"), (L"Value" + n).c_str()) != L"<missing>";
      case kFile:
        return PathExists(destination_ + L"Model\\file" + n + L".txt");
      case kFolder:
        return PathExists(destination_ + L"Model\\Folder" + n);
      default:
        return PathExists(outside + L"\\file" + n + L".txt");
    }
  };
  std::set<std::pair<int, int>> model;
  std::mt19937 random(56);
  CUninstaller uninstaller(OVString(destination_.c_str()));
  for (int step = 0; step < 40; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    // Some of what earlier packages removed comes back.
    for (int kind = 0; kind < kKinds; ++kind) {
      for (int item = 0; item < kItems; ++item) {
        if (step == 0 || random() % 3 == 0) {
          make(kind, item);
          model.insert({kind, item});
        }
      }
    }
    std::vector<std::wstring> records;
    std::string listed;
    const int count = 1 + static_cast<int>(random() % 10);
    for (int r = 0; r < count; ++r) {
      const int kind = static_cast<int>(random() % kKinds);
      const int item = static_cast<int>(random() % kItems);
      switch (random() % 6) {
        case 0:
          records.push_back(L"");
          break;
        case 1:
          records.push_back(std::wstring(1, L"FDKVZ"[random() % 5]));
          break;
        case 2:
          records.push_back(L"Z" + recordOf(kind, item).substr(1));
          break;
        case 3:  // through the link: the outside file by its name inside the folder
          records.push_back(L"F" + destination_ + L"link\\file" + std::to_wstring(item) + L".txt");
          break;
        default:
          records.push_back(recordOf(kind, item));
          if (kind != kOutside) model.erase({kind, item});
          break;
      }
      listed += ovmodtest::Narrow(records.back()) + "\n";
    }
    WriteRecords(L"Model Package", records);
    SCOPED_TRACE(listed);
    uninstaller.RemovePluginRegistrations();
    for (int kind = 0; kind < kKinds; ++kind) {
      for (int item = 0; item < kItems; ++item) {
        ASSERT_EQ(exists(kind, item), model.count({kind, item}) == 1) << "kind " << kind << " item " << item;
      }
    }
  }
  EXPECT_TRUE(ovtest::RemoveFolderLink(destination_ + L"link"));
}

// The program from the installation folder: the person declines and nothing happens;
// the silent run removes the folder, the uninstaller's own file included, before the
// program the caller waits for ends (but for that one file, whose removal follows its
// end at once), and leaves no copy of itself behind.
TEST_F(CUninstallerWork, TheProgramRemovesItsOwnFolderInTwoStages) {
  const std::wstring folder = ovmodtest::MakeScratchFolder() + L"Installed Product\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  ovmodtest::CopyModule(L"OVMediaUninstall.exe", folder, L"OVMediaUninstall.exe");
  ovmodtest::CopyModule(L"OVTools.dll", folder, L"OVTools.dll");
  // A Start-menu folder of its own: the program works on the prefix's real folders.
  ovmodtest::WriteTextFile(
      folder + L"ProductData.ini",
      MakeProductData({{"ProgramFileName", "Product.exe"},
                       {"Title", "Quavera Product"},
                       {"StartMenuFolderName", "Quavera Uninstall Test " + ovmodtest::Narrow(ProcessTag())}}));
  WriteFileBytes(folder + L"Product.exe", "the program");
  WriteFileBytes(folder + L"Data\\Default Art\\Application.ico", "art");
  WriteFileBytes(folder + L"Data\\Default Resources\\FileAssociations.xml",
                 ReadFileText(ovfiletypetest::ProductDescriptionFile()));
  // The installation record the program finds its files in: the machine's own, as the
  // program reads it, under a name of this test's.
  const std::wstring record =
      std::wstring(ovsetup::kInstallationsKey) + L"\\Quavera Uninstall Test " + ProcessTag();
  WriteRegistryString(HKEY_LOCAL_MACHINE, record, L"Path", folder);
  WriteRegistryString(HKEY_LOCAL_MACHINE, record, ovsetup::kInstalledFilesValue,
                      L"OVMediaUninstall.exe|OVTools.dll|ProductData.ini|Product.exe|Data\\Default Art\\Application.ico|"
                      L"Data\\Default Resources\\FileAssociations.xml");
  const auto run = [&](const wchar_t* arguments, const wchar_t* automation) {
    SetEnvironmentVariableW(L"OV_DIALOG_AUTOMATION", automation);
    const int exitCode =
        ovtest::RunProcess(nullptr, L"\"" + folder + L"OVMediaUninstall.exe\" " + arguments, nullptr, 60000);
    SetEnvironmentVariableW(L"OV_DIALOG_AUTOMATION", nullptr);
    return static_cast<DWORD>(exitCode);
  };
  EXPECT_EQ(run(L"", L"7"), static_cast<DWORD>(CUninstaller::kDeclined));
  EXPECT_TRUE(PathExists(folder + L"Product.exe"));

  EXPECT_EQ(run(L"/Silent", nullptr), static_cast<DWORD>(CUninstaller::kRemoved));
  EXPECT_FALSE(PathExists(folder + L"Product.exe"));
  EXPECT_FALSE(PathExists(folder + L"Data"));
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, record));
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, record.c_str());
  ovtest::PumpUntil([&] { return !PathExists(folder); }, 10000);
  EXPECT_FALSE(PathExists(folder));
  wchar_t temporary[MAX_PATH];
  GetTempPathW(MAX_PATH, temporary);
  const std::wstring copies = std::wstring(temporary) + L"OVMediaUninstall (*).exe";
  ovtest::PumpUntil(
      [&] {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(copies.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return true;
        FindClose(search);
        return false;
      },
      10000);
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(copies.c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "a copy of the uninstaller stays in the temporary folder";
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

}  // namespace
