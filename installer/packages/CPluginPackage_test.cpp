/*
 * Tests package installation from the package file to the files, registry values and records it
 * leaves. Most tests write a package into a scratch folder, put an archive beside it, call Open
 * and Install on a fresh object and then look at the disk, the settings, the shared failure flag
 * and the error text. The action tests call DoAction directly with their own path and folder,
 * without any package file. The fixture replaces the signature check with a rule on the file's
 * path, and has to restore it, since that setting outlives a test.
 */
#include "installer/packages/CPluginPackage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cwchar>
#include <string>
#include <vector>

#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupTestSupport.h"
#include "installer/packages/CFileDownloader.h"
#include "interfaces/OVDecompressor.h"
#include "system/files/OVFileNames.h"
#include "system/files/OVFolders.h"
#include "system/modules/OVBridges.h"
#include "system/process/OVSharedMemory.h"
#include "testing/OVFileTree.h"
#include "testing/OVTestServer.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

namespace {

using namespace ovsetuptest;

// Every library of a test is unsigned; names holding "Unsigned" stand for the ones
// whose signature does not verify.
bool TrustAllButUnsigned(const OVString& path) {
  // The whole path is searched, not only the file name, so a folder called "Unsigned" would make
  // everything in it fail too.
  return std::wstring(path.GetText()).find(L"Unsigned") == std::wstring::npos;
}

// Turns each byte into one wide character, which gives the same text back only for ASCII.
std::wstring Widen(const std::string& text) {
  return std::wstring(text.begin(), text.end());
}

// Gives gtest a std::wstring, so that comparisons go by content and a failure can print the text.
std::wstring Narrowless(const OVString& text) {
  return text.GetText();
}

class PluginPackage : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    ovsetup::SetPackageCodeCheckForTesting(&TrustAllButUnsigned);
    packages_ = ovmodtest::MakeScratchFolder();
    // The name also becomes the unpack folder below the temporary folder and the name of the
    // package's settings values, and the tests find both by it.
    name_ = L"Test Package " + ProcessTag();
    // The same name the package uses on a failure. The fixture keeps it open for the whole test,
    // so the value written through the package's own view can still be read after Install returns.
    flag_.Create(ovsetup::kInstallPackageErrorName, 4);
    *static_cast<volatile LONG*>(flag_.GetView()) = 0;
    systemFolder_ = ovmodtest::MakeScratchFolder();
    // Keeps actions that copy to the system folder away from the machine's own one.
    GetSetupOptions().SetSystemFolderForTesting(OVString(systemFolder_.c_str()));
  }
  void TearDown() override {
    ovsetup::SetPackageCodeCheckForTesting(nullptr);
    GetSetupOptions().SetSystemFolderForTesting(OVString());
    // Failed checks and tests that never call Cleanup leave the unpack folder behind, so it is
    // removed here in any case.
    DeleteFolderTree(GetTempFolder(true, true) + name_.c_str() + L"\\", nullptr);
    SetupTest::TearDown();
  }

  // An XML package: actions, the archive and the file entries (already XML).
  std::wstring WriteXmlPackage(const std::string& actions, const std::string& url, const std::string& entries,
                               const std::string& version = "2.0", const std::string& packageVersion = "") {
    // The parts are joined without escaping, so each must already be valid XML text. Every call
    // writes the same test.qzp: only the package written last is on disk.
    const std::string text = "<QZPF version=\"" + version + "\"><Package><Name>" + ovmodtest::Narrow(name_) +
                             "</Name><URL>" + url + "</URL><Version>" + packageVersion + "</Version><Action>" +
                             actions + "</Action></Package><Actions>" + entries + "</Actions></QZPF>";
    const std::wstring path = packages_ + L"test.qzp";
    WriteFileBytes(path, text);
    return path;
  }
  // One FileEntry: the file and its (command, parameter) actions.
  static std::string Entry(const std::string& file, const std::vector<std::pair<std::string, std::string>>& actions,
                           const std::string& fileType = "") {
    std::string text = "<FileEntry><File>" + file + "</File>";
    // FileType is left out when empty, while Param is always written, if need be without text.
    // Actions keep the order of the list, which is the order they run in.
    if (!fileType.empty()) text += "<FileType>" + fileType + "</FileType>";
    for (const auto& [command, parameter] : actions) {
      text += "<Action><Command>" + command + "</Command><Param>" + parameter + "</Param></Action>";
    }
    return text + "</FileEntry>";
  }
  // The fixture archive copied beside the package as archive.zip.
  void PlaceArchive(const std::wstring& fixture) {
    // FALSE allows overwriting, so a loop can place one archive after the other under the name the
    // packages give as their URL. A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_TRUE(CopyFileW(ovtest::FixturePath(fixture).c_str(), (packages_ + L"archive.zip").c_str(), FALSE));
  }
  // A built test plug-in copied beside the package.
  void PlacePlugin(const std::wstring& built, const std::wstring& name) {
    ovmodtest::CopyModule(built, packages_, name);
  }
  LONG FailureFlag() const { return *static_cast<volatile LONG*>(flag_.GetView()); }
  // A value that does not exist reads as "<missing>", which lets a test show where the records
  // end.
  std::wstring UninstallValue(int index) {
    return ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Plugins\\Uninstall\\" + name_),
                              std::to_wstring(index).c_str());
  }
  // Builds the path the way UnpackArchive does. It matches only as long as name_ holds no
  // character that the cleaning of file names would replace.
  std::wstring UnpackFolder() { return std::wstring(GetTempFolder(true, true).GetText()) + name_ + L"\\"; }

  std::wstring packages_;
  std::wstring name_;
  std::wstring systemFolder_;
  OVSharedMemory flag_;
};

// ---- Reading the package file ----

// A package file given as an http:// address is fetched into the temporary folder and
// read from there like a local one; an address that cannot be fetched opens nothing.
TEST_F(PluginPackage, Open_APackageFileGivenAsAnHttpAddressIsFetched) {
  const std::string text =
      "<QZPF version=\"2.0\"><Package><Name>Served Package</Name><URL>archive.zip</URL>"
      "<Version>3.1</Version><Action>UNZIPDIR|DONT_CLEANUP</Action></Package></QZPF>";
  std::wstring query;
  // Every byte that is not a letter or digit is escaped, '<' for example as "%3C", so that '=' and
  // '|' in the XML cannot be taken as part of the query. The array holds three characters and the
  // terminator. unsigned char keeps isalnum and the hex format within one byte.
  for (unsigned char c : text) {
    wchar_t escaped[4];
    swprintf(escaped, 4, L"%%%02X", c);
    query += isalnum(c) ? std::wstring(1, static_cast<wchar_t>(c)) : std::wstring(escaped);
  }
  const std::wstring url = ovtest::ServerUrl(L"/typed?type=text/xml&body=" + query);
  ASSERT_FALSE(url.empty());

  CPluginPackage package(false, false, true);
  ASSERT_TRUE(package.Open(OVString(url.c_str())));
  EXPECT_EQ(Narrowless(package.GetName()), L"Served Package");
  EXPECT_EQ(Narrowless(package.packageUrl), L"archive.zip");
  EXPECT_EQ(Narrowless(package.packageVersion), L"3.1");
  // MakeDownloadFileName is asked a second time here, so this also relies on it giving the same
  // name at each call.
  EXPECT_EQ(Narrowless(package.packageFile), Narrowless(ovsetup::MakeDownloadFileName()));
  EXPECT_EQ(ReadFileText(package.packageFile.GetText()), text);

  CPluginPackage missing(false, false, true);
  // The failed download leaves Open with an empty file name, and it returns before it tries either
  // form.
  EXPECT_FALSE(missing.Open(OVString(ovtest::ServerUrl(L"/status/404").c_str())));
  EXPECT_TRUE(missing.packageFile.IsEmpty());
}

TEST_F(PluginPackage, Open_XmlVersionsAndRequiredValues) {
  struct Case {
    const char* version;
    const char* actions;
    const char* url;
    bool opens;
  };
  // Each refused row spoils a single thing. "1.0" reads as 10; " | " splits into two blanks that
  // trim to nothing, so no action is left; the last row lacks the archive.
  const Case cases[] = {
      {"2.0", "UNZIPDIR", "archive.zip", true},  {"2", "UNZIPDIR", "archive.zip", true},
      {"2.1", "UNZIPDIR", "archive.zip", false},  // read as 21
      {"1.0", "UNZIPDIR", "archive.zip", false}, {"2.0", "", "archive.zip", false},
      {"2.0", " | ", "archive.zip", false},      {"2.0", "UNZIPDIR", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.actions + " " + c.url);
    CPluginPackage package(false, false, true);
    EXPECT_EQ(package.Open(OVString(WriteXmlPackage(c.actions, c.url, "", c.version).c_str())), c.opens);
  }
  // Actions are split at '|' and trimmed.
  CPluginPackage package(false, false, true);
  // The lower-case word must still answer to UNZIPDIR: package-level actions are compared without
  // regard to case, unlike the commands of file actions.
  ASSERT_TRUE(package.Open(OVString(WriteXmlPackage(" unzipdir | DONT_CLEANUP ", "a.zip", "").c_str())));
  EXPECT_TRUE(package.HasPackageAction(L"UNZIPDIR"));
  EXPECT_TRUE(package.HasPackageAction(L"DONT_CLEANUP"));
  EXPECT_FALSE(package.HasPackageAction(L"NONE"));
  EXPECT_EQ(Narrowless(package.GetName()), name_);
}

TEST_F(PluginPackage, Open_RefusesOtherRootsAndNamesWithSeparators) {
  const std::wstring path = packages_ + L"other.qzp";
  // Everything but the root is complete, so the root alone causes the refusal. Because the file
  // does parse as XML, the INI form is not tried, and the name stays empty.
  WriteFileBytes(
      path, "<Other version=\"2.0\"><Package><Name>N</Name><URL>u.zip</URL><Action>NONE</Action></Package></Other>");
  CPluginPackage other(false, false, true);
  EXPECT_FALSE(other.Open(OVString(path.c_str())));
  EXPECT_EQ(Narrowless(other.GetName()), L"");
  for (const char* name : {"..\\..\\Windows", "a/b"}) {
    SCOPED_TRACE(name);
    // Name, URL and action are all present, so only the separator in the name can make Open fail.
    WriteFileBytes(path, std::string("<QZPF version=\"2.0\"><Package><Name>") + name +
                             "</Name><URL>u.zip</URL><Action>NONE</Action></Package></QZPF>");
    CPluginPackage package(false, false, true);
    EXPECT_FALSE(package.Open(OVString(path.c_str())));
  }
}

TEST_F(PluginPackage, Open_IniFormWithOptionalAction) {
  const std::wstring path = packages_ + L"ini.qzp";
  // The text does not parse as XML, which sends Open to the INI form. ActionOpt has to arrive in
  // the same list as Action.
  WriteFileBytes(path, "[Package]\r\nName=" + ovmodtest::Narrow(name_) +
                           "\r\nUrl=archive.zip\r\nAction=UNZIPDIR\r\nActionOpt=DONT_CLEANUP\r\nVersion=1.5\r\n");
  CPluginPackage package(false, false, true);
  ASSERT_TRUE(package.Open(OVString(path.c_str())));
  EXPECT_TRUE(package.HasPackageAction(L"DONT_CLEANUP"));
  EXPECT_EQ(Narrowless(package.packageVersion), L"1.5");
  // A null document is what Install and RunActions go by when they choose the INI form.
  EXPECT_EQ(package.packageXml.Get(), nullptr);
}

// ---- Unpacking ----

TEST_F(PluginPackage, UnzipToFolder_WritesFilesAndRefusesHostileOrBrokenArchives) {
  struct Case {
    const wchar_t* fixture;
    bool keepFolders;
    bool unpacks;
    std::vector<std::wstring> files;  // what the folder holds afterwards
  };
  // The refused archives expect an empty list: not only the bad entry but no entry at all may be
  // written. Without keepFolders, "Sub\inner.txt" lands as "inner.txt" and no folder is made.
  const Case cases[] = {
      {L"package-files.zip", true, true, {L"data.bin", L"readme.txt", L"stored.txt", L"Sub\\", L"Sub\\inner.txt"}},
      {L"package-files.zip", false, true, {L"data.bin", L"inner.txt", L"readme.txt", L"stored.txt"}},
      {L"package-utf8.zip", true, true, {L"Gr\u00fc\u00dfe.txt"}},
      {L"package-evil-parent.zip", true, false, {}},
      {L"package-evil-nested.zip", true, false, {}},
      {L"package-evil-backslash.zip", true, false, {}},
      {L"package-evil-absolute.zip", true, false, {}},
      {L"package-evil-drive.zip", true, false, {}},
      {L"package-evil-unc.zip", true, false, {}},
      {L"package-evil-device.zip", true, false, {}},
      {L"package-evil-stream.zip", true, false, {}},
      {L"package-evil-dots.zip", true, false, {}},
      {L"package-evil-parent.zip", false, false, {}},  // flattening does not make it safe
      {L"package-encrypted.zip", true, false, {}},
      {L"package-truncated.zip", true, false, {}},
  };
  OVDecompressor* decompressor = CreateDecompressor();
  ASSERT_NE(decompressor, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.fixture) + (c.keepFolders ? " keep" : " flat"));
    const std::wstring root = ovmodtest::MakeScratchFolder();
    // Two levels below root and not yet there, so the unzipper has to create both. An entry that
    // climbs one or two levels out would land in "Unpacked" or in root, where the search below
    // sees it.
    const std::wstring folder = root + L"Unpacked\\Deeper\\";
    EXPECT_EQ(decompressor->UnzipToFolder(ovtest::FixturePath(c.fixture).c_str(), folder.c_str(), c.keepFolders),
              c.unpacks);
    const std::vector<std::wstring> files = ovtest::ListTree(folder);
    std::vector<std::wstring> expected = c.files;
    // The comparison needs one order, and the table is not in it: by character code "Sub\" comes
    // before "data.bin".
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
    // Looks through all of root, including the two levels above the target, and not only through
    // the unpacked folder.
    for (const std::wstring& entry : ovtest::ListTree(root)) {
      EXPECT_EQ(entry.find(L"evil"), std::wstring::npos) << ovmodtest::Narrow(entry);
    }
  }
  // The deflated file decodes to exactly the bytes Python compressed.
  const std::wstring folder = ovmodtest::MakeScratchFolder();
  ASSERT_TRUE(decompressor->UnzipToFolder(ovtest::FixturePath(L"package-files.zip").c_str(), folder.c_str(), true));
  EXPECT_EQ(ReadFileText(folder + L"data.bin"), ReadFileText(ovtest::FixturePath(L"package-data.bin")));
  EXPECT_EQ(ReadFileText(folder + L"Sub\\inner.txt"), "inner file\r\n");
  // A CRC-32 that does not match fails, and the damaged file is not left behind.
  const std::wstring bad = ovmodtest::MakeScratchFolder();
  // Here the unzipper itself must drop the damaged file. Removing the rest of a broken archive's
  // folder is the package's part, tested further below.
  EXPECT_FALSE(decompressor->UnzipToFolder(ovtest::FixturePath(L"package-badcrc.zip").c_str(), bad.c_str(), true));
  EXPECT_FALSE(PathExists(bad + L"data.bin"));
  decompressor->Destroy(1);
}

// ---- Installing ----

TEST_F(PluginPackage, Install_UnzipsCopiesRecordsAndCleansUp) {
  PlaceArchive(L"package-files.zip");
  // "archive.zip" holds no slash, so Install takes it as a name in the package file's folder and
  // downloads nothing.
  const std::wstring path = WriteXmlPackage("UNZIPDIR|SAVE_DIR_STRUCT", "archive.zip",
                                            Entry("readme.txt", {{"COPY_PLUGINDIR", ""}}), "2.0", "3.1");
  CPluginPackage package(false, false, true);
  ASSERT_TRUE(package.Open(OVString(path.c_str())));
  ASSERT_TRUE(package.Install(false)) << ovmodtest::Narrow(package.GetErrorText().GetText());
  EXPECT_EQ(ReadFileText(destination_ + L"Plugins\\readme.txt"), "readme of the package\r\n");
  // SAVE_DIR_STRUCT kept the archive's folders.
  EXPECT_TRUE(PathExists(UnpackFolder() + L"Sub\\inner.txt"));
  // Copying a single file leaves the work folder at the unpack folder. Only a folder copy moves it
  // on.
  EXPECT_EQ(Narrowless(package.GetWorkFolder()), UnpackFolder());
  // The local archive stays.
  EXPECT_TRUE(PathExists(packages_ + L"archive.zip"));
  package.Cleanup();
  // Cleanup removes what was unpacked; the copy below Plugins lies outside that folder.
  EXPECT_FALSE(PathExists(UnpackFolder()));
}

TEST_F(PluginPackage, Install_CopyIntoMissingSubFolderFails) {
  PlaceArchive(L"package-files.zip");
  // SAVE_DIR_STRUCT is needed here: it leaves the file under "Sub", and the copy keeps that part
  // of the name below Help. The copy does not create Help\Sub, so the first run fails.
  const std::wstring path =
      WriteXmlPackage("UNZIPDIR|SAVE_DIR_STRUCT", "archive.zip", Entry("Sub\\inner.txt", {{"COPY_HELPDIR", ""}}));
  CPluginPackage package(false, false, true);
  ASSERT_TRUE(package.Open(OVString(path.c_str())));
  EXPECT_FALSE(package.Install(false));
  EXPECT_EQ(Narrowless(package.GetErrorText()),
            L"Destination file is in use.\r\n" + destination_ + L"Help\\Sub\\inner.txt");
  // Even without an error box the failure has to reach the shared flag.
  EXPECT_EQ(FailureFlag(), 1);
  // With the sub-folder there, the copy lands in it.
  CreateDirectoryW((destination_ + L"Help\\Sub").c_str(), nullptr);
  // A fresh object, because Open adds to the action list of its object and does not clear it. What
  // the failed run unpacked does not matter: UnpackArchive empties the folder first.
  CPluginPackage again(false, false, true);
  ASSERT_TRUE(again.Open(OVString(path.c_str())));
  EXPECT_TRUE(again.Install(false));
  EXPECT_EQ(ReadFileText(destination_ + L"Help\\Sub\\inner.txt"), "inner file\r\n");
}

TEST_F(PluginPackage, Install_RecordsVersionAndUninstallRecordsInReverse) {
  PlaceArchive(L"package-files.zip");
  // The run makes three records in this order: the copy of readme.txt, the copy of stored.txt,
  // then the version value. Stored in reverse they become values "2", "1" and "0".
  const std::wstring path = WriteXmlPackage(
      "UNZIPDIR", "archive.zip",
      Entry("readme.txt", {{"COPY_PLUGINDIR", ""}}) + Entry("stored.txt", {{"COPY_PLUGINDIR", ""}}), "2.0", "3.1");
  CPluginPackage package(false, false, true);
  ASSERT_TRUE(package.Open(OVString(path.c_str())));
  ASSERT_TRUE(package.Install(false));
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Plugins"), name_.c_str()), L"3.1");
  // "0" is the last record made.
  EXPECT_EQ(UninstallValue(0), L"VPlugins\\" + name_);
  EXPECT_EQ(UninstallValue(1), L"F" + destination_ + L"Plugins\\stored.txt");
  EXPECT_EQ(UninstallValue(2), L"F" + destination_ + L"Plugins\\readme.txt");
  // Shows that there are exactly three records: unpacking by itself adds none.
  EXPECT_EQ(UninstallValue(3), L"<missing>");
}

TEST_F(PluginPackage, Install_IniFilesEndAtTheFirstGap) {
  PlaceArchive(L"package-files.zip");
  const std::wstring path = packages_ + L"ini.qzp";
  // File3 has a valid file and action, so only the missing File2 can keep it from running.
  WriteFileBytes(path, "[Package]\r\nName=" + ovmodtest::Narrow(name_) +
                           "\r\nUrl=archive.zip\r\nAction=UNZIPDIR\r\n[Action]\r\nFile1=readme.txt\r\n"
                           "File1Action1=COPY_PLUGINDIR\r\nFile3=stored.txt\r\nFile3Action1=COPY_PLUGINDIR\r\n");
  CPluginPackage package(false, false, true);
  ASSERT_TRUE(package.Open(OVString(path.c_str())));
  // A gap ends the list quietly; the package still counts as installed.
  ASSERT_TRUE(package.Install(false));
  EXPECT_TRUE(PathExists(destination_ + L"Plugins\\readme.txt"));
  EXPECT_FALSE(PathExists(destination_ + L"Plugins\\stored.txt"));
}

TEST_F(PluginPackage, Install_FileNamesThatLeaveTheirFoldersFailThePackage) {
  struct Case {
    std::string entry;
    bool installs;
  };
  const std::string outside = ovmodtest::Narrow(ovmodtest::MakeScratchFolder()) + "victim.txt";
  // The file really exists, so finding it after each DELETE case shows that the refusal came
  // before the deletion.
  WriteFileBytes(Widen(outside), "victim");
  // The refused rows cover climbing with either separator, a full path without the URL type, a
  // full path outside both allowed folders, a stream name, a device name, and copy folders that
  // climb or start at a drive. The last two rows show that allowed names still work; "url" in
  // lower case counts as the URL type.
  const Case cases[] = {
      {Entry("..\\..\\victim.txt", {{"DELETE", ""}}), false},
      {Entry("Sub/../../victim.txt", {{"DELETE", ""}}), false},
      {Entry(outside, {{"DELETE", ""}}), false},
      {Entry(outside, {{"DELETE", ""}}, "URL"), false},  // a full path outside both folders
      {Entry("readme.txt:stream", {{"COPY_PLUGINDIR", ""}}), false},
      {Entry("CON", {{"COPY_PLUGINDIR", ""}}), false},
      {Entry("readme.txt", {{"COPY_DIRECTORY", "..\\..\\Elsewhere"}}), false},
      {Entry("readme.txt", {{"COPY_DIRECTORY", "C:\\Elsewhere"}}), false},
      // Inside the work folder, given as a full path: allowed.
      {Entry(ovmodtest::Narrow(UnpackFolder()) + "readme.txt", {{"COPY_PLUGINDIR", ""}}, "url"), true},
      {Entry("readme.txt", {{"COPY_DIRECTORY", "FullSkins\\Extra"}}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    PlaceArchive(L"package-files.zip");
    *static_cast<volatile LONG*>(flag_.GetView()) = 0;
    CPluginPackage package(false, false, true);
    ASSERT_TRUE(package.Open(OVString(WriteXmlPackage("UNZIPDIR", "archive.zip", c.entry).c_str())));
    EXPECT_EQ(package.Install(false), c.installs);
    // The flag is set back to 0 before each row, so the value read here belongs to this package
    // alone.
    EXPECT_EQ(FailureFlag(), c.installs ? 0 : 1);
    EXPECT_TRUE(PathExists(Widen(outside)));
    EXPECT_FALSE(PathExists(destination_ + L"..\\Elsewhere"));
  }
  // The parameter was "FullSkins\Extra", but the copy lies below "Skins\Lounge Mode": the first
  // folder is translated to the product's own folder and the rest is kept.
  EXPECT_TRUE(PathExists(destination_ + L"Skins\\Lounge Mode\\Extra\\readme.txt"));
}

TEST_F(PluginPackage, DoAction_CopyDeleteAndCase) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> actions;
    bool copyRemains;
    bool originalRemains;
  };
  // DELETE after a copy removes the copy, because the copy has become the current path.
  // DELETE_ORIGINAL goes by the path as first resolved and removes the unpacked file. An unknown
  // command, or a known one in lower case, does nothing and does not fail the package.
  const Case cases[] = {
      {{{"copy_plugindir", ""}}, false, true},  // lower case: not a copy, passed over
      {{{"COPY_PLUGINDIR", ""}, {"DELETE", ""}}, false, true},
      {{{"COPY_PLUGINDIR", ""}, {"DELETE_ORIGINAL", ""}}, true, false},
      {{{"SOMETHING_ELSE", ""}}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.actions.back().first);
    // The third row leaves its copy in Plugins, which would spoil the fourth. The unpacked
    // readme.txt needs no such care, as every Install unpacks afresh.
    DeleteFileW((destination_ + L"Plugins\\readme.txt").c_str());
    PlaceArchive(L"package-files.zip");
    CPluginPackage package(false, false, true);
    ASSERT_TRUE(package.Open(
        OVString(WriteXmlPackage("UNZIPDIR|DONT_CLEANUP", "archive.zip", Entry("readme.txt", c.actions)).c_str())));
    ASSERT_TRUE(package.Install(false));
    EXPECT_EQ(PathExists(destination_ + L"Plugins\\readme.txt"), c.copyRemains);
    EXPECT_EQ(PathExists(UnpackFolder() + L"readme.txt"), c.originalRemains);
  }
}

// A program or library a package copies among the product's files runs later (the
// product's program, Kitloader, a library it loads): like code the package runs, it must
// be signed, whatever the copy's destination and the file's extension. Other files are
// copied as they are; a folder copy holding unsigned code copies nothing.
TEST_F(PluginPackage, DoAction_CopiedCodeMustBeSigned) {
  PlaceRecorder(packages_, L"Tool.exe");
  PlaceRecorder(packages_, L"UnsignedTool.exe");
  PlaceRecorder(packages_, L"UnsignedLibrary.txt");  // code whatever its extension
  // Begins with 'M' but not with "MZ". Its name would fail the replaced check, so a successful
  // copy shows that the check was never asked for a file that is no program image.
  WriteFileBytes(packages_ + L"UnsignedReadme.txt", "MAYBE not code");
  struct Case {
    const char* file;
    const char* command;
    const char* parameter;
    const wchar_t* target;  // below the destination folder
    bool succeeds;
  };
  // One refused file is tried with three commands, since the rule must not depend on the
  // destination. The ".txt" library shows that the contents decide and not the extension.
  const Case cases[] = {
      {"Tool.exe", "COPY_PLUGINDIR", "", L"Plugins\\Tool.exe", true},
      {"UnsignedTool.exe", "COPY_PLUGINDIR", "", L"Plugins\\UnsignedTool.exe", false},
      {"UnsignedTool.exe", "COPY_PROGRAM", "", L"UnsignedTool.exe", false},
      {"UnsignedTool.exe", "COPY_DIRECTORY", "bin", L"bin\\UnsignedTool.exe", false},
      {"UnsignedLibrary.txt", "COPY_HELPDIR", "", L"Help\\UnsignedLibrary.txt", false},
      {"UnsignedReadme.txt", "COPY_HELPDIR", "", L"Help\\UnsignedReadme.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.file);
    CPluginPackage package(false, false, true);
    // path and folder are variables of each round, because DoAction takes them by reference and a
    // copy changes them.
    OVString path(Widen(ovmodtest::Narrow(packages_) + c.file).c_str());
    OVString folder(packages_.c_str());
    EXPECT_EQ(package.DoAction(path, folder, path, OVString(Widen(c.file).c_str()), OVString(Widen(c.command).c_str()),
                               OVString(Widen(c.parameter).c_str())),
              c.succeeds);
    // The same value serves for both checks: a refused copy must also leave no file behind.
    EXPECT_EQ(PathExists(destination_ + c.target), c.succeeds);
    if (!c.succeeds) {
      EXPECT_NE(std::wstring(package.GetErrorText().GetText()).find(L"not signed by a trusted publisher"),
                std::wstring::npos);
    }
  }

  // "*.*": the whole work folder, checked before anything is copied.
  const std::wstring signedOnly = ovmodtest::MakeScratchFolder();
  PlaceRecorder(signedOnly, L"Tool.exe");
  WriteFileBytes(signedOnly + L"Sub\\readme.txt", "text");
  const std::wstring withUnsigned = ovmodtest::MakeScratchFolder();
  // The plain file lies at the top and the unsigned library one level down. A copy that checked
  // file by file as it went could have copied readme.txt before meeting the library.
  WriteFileBytes(withUnsigned + L"readme.txt", "text");
  CreateDirectoryW((withUnsigned + L"Sub").c_str(), nullptr);
  PlaceRecorder(withUnsigned + L"Sub\\", L"UnsignedTool.dll");
  for (const auto& [work, succeeds] : {std::pair<std::wstring, bool>{signedOnly, true}, {withUnsigned, false}}) {
    SCOPED_TRACE(succeeds);
    // Removes the first round's copies; without this the second round would find readme files it
    // did not copy.
    DeleteFolderTree(OVString((destination_ + L"Visualizations\\").c_str()), nullptr);
    CPluginPackage package(false, false, true);
    OVString path((work + L"*.*").c_str());
    OVString folder(work.c_str());
    // The file name "*.*" turns the copy command into a copy of the whole folder.
    EXPECT_EQ(package.DoAction(path, folder, path, OVString(L"*.*"), OVString(L"COPY_LUMAGRAM"), OVString()),
              succeeds);
    const std::wstring lumagram = destination_ + L"Visualizations\\Lumagram\\";
    if (succeeds) {
      EXPECT_TRUE(PathExists(lumagram + L"Tool.exe"));
      EXPECT_TRUE(PathExists(lumagram + L"Sub\\readme.txt"));
    } else {
      EXPECT_FALSE(PathExists(lumagram + L"readme.txt")) << "nothing is copied";
      EXPECT_FALSE(PathExists(lumagram + L"Sub\\UnsignedTool.dll"));
    }
  }
}

TEST_F(PluginPackage, DoAction_RegistryValues) {
  struct Case {
    std::string parameter;
    bool succeeds;
    HKEY root;  // where the value lands (null: nowhere)
    std::wstring key;
    const wchar_t* name;
    std::wstring data;
  };
  const std::string makerKey = "Software\\Orvane\\Quavera setup test " + ovmodtest::Narrow(ProcessTag());
  // The program path is put into registry values without its trailing backslash:
  // "[PROGRAMPATH]\Plugins\a.dll" must not get two in a row.
  const std::wstring destination = destination_.substr(0, destination_.size() - 1);
  // A parameter is root, key, name and data, divided by '|'. Both spellings of the program path
  // are replaced, and an unknown root counts as the user part. With three parts the action
  // succeeds and is expected to write nothing. Refused are the autostart key, the classes root,
  // and the maker's key without a key of its own below it.
  const Case cases[] = {
      {"HKEY_CURRENT_USER|" + makerKey + "\\Pkg|Path|[PROGRAMPATH]\\Plugins\\a.dll", true, user_.Get(),
       Widen(makerKey) + L"\\Pkg", L"Path", destination + L"\\Plugins\\a.dll"},
      {"SOMEWHERE|" + makerKey + "\\Pkg|Other|<PROGRAMPATH>", true, user_.Get(), Widen(makerKey) + L"\\Pkg", L"Other",
       destination},
      {"HKEY_LOCAL_MACHINE|Software\\Orvane\\Pkg|Machine|1", true, machine_.Get(), L"Software\\Orvane\\Pkg", L"Machine",
       L"1"},
      {"HKEY_CURRENT_USER|" + makerKey + "\\Pkg|Three parts", true, nullptr, L"", nullptr, L""},
      {"HKEY_CURRENT_USER|Software\\Microsoft\\Windows\\CurrentVersion\\Run|Evil|evil.exe", false, nullptr, L"",
       nullptr, L""},
      {"HKEY_CLASSES_ROOT|Software\\Orvane\\Pkg|Evil|x", false, nullptr, L"", nullptr, L""},
      {"HKEY_CURRENT_USER|Software\\Orvane\\|Evil|x", false, nullptr, L"", nullptr, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter);
    CPluginPackage package(false, false, true);
    // REGISTRY works on no file, so path and folder stay empty.
    OVString path;
    OVString folder;
    EXPECT_EQ(package.DoAction(path, folder, OVString(), OVString(), OVString(L"REGISTRY"),
                               OVString(Widen(c.parameter).c_str())),
              c.succeeds);
    // Rows without a root are checked in the loop by their result only.
    if (c.root != nullptr) {
      EXPECT_EQ(ReadRegistryString(c.root, c.key, c.name), c.data);
    }
  }
  // Looks in the real user part for what the refused autostart row would have written, both as a
  // key and as a value.
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Evil"));
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"Evil"),
            L"<missing>");
}

TEST_F(PluginPackage, DoAction_RunInstallAndProductControl) {
  PlaceRecorder(packages_, L"Tool.exe");
  PlaceRecorder(packages_, L"UnsignedTool.exe");
  CreateDirectoryW(destination_.c_str(), nullptr);
  // INSTALL does not start the package's file itself but the Kitloader in the program folder, with
  // that file as an argument, so a recorder has to stand there.
  PlaceRecorder(destination_, L"Kitloader.exe");
  struct Case {
    const char* file;
    const char* command;
    const char* parameter;
    bool skipProductControl;
    bool succeeds;
    const char* recorded;  // the start recorded, after the program's name and a tab
  };
  // RUN keeps its parameter out of the program's command line, while EXECUTE passes it on whole,
  // DONTWAIT included. INSTALL checks the package's file even though another program is started.
  // With product control skipped, START_KT and CLOSE_KT succeed without starting anything.
  const Case cases[] = {
      {"Tool.exe", "RUN", "DONTWAIT", true, true, "Tool.exe\t\"<packages>Tool.exe\""},
      {"Tool.exe", "EXECUTE", "/a DONTWAIT", true, true, "Tool.exe\t\"<packages>Tool.exe\" /a DONTWAIT"},
      {"UnsignedTool.exe", "RUN", "", true, false, ""},
      {"Tool.exe", "INSTALL", "", true, true,
       "Kitloader.exe\t\"<destination>Kitloader.exe\" /Q /Install \"<packages>Tool.exe\""},
      {"UnsignedTool.exe", "INSTALL", "", true, false, ""},
      {"Tool.exe", "START_KT", "", true, true, ""},
      {"Tool.exe", "CLOSE_KT", "", true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.parameter);
    // Each row begins with no record, so a start can only come from its own action.
    DeleteFileW(record_.c_str());
    CPluginPackage package(false, false, c.skipProductControl);
    OVString path(Widen(ovmodtest::Narrow(packages_) + c.file).c_str());
    OVString folder(packages_.c_str());
    EXPECT_EQ(package.DoAction(path, folder, path, OVString(Widen(c.file).c_str()), OVString(Widen(c.command).c_str()),
                               OVString(Widen(c.parameter).c_str())),
              c.succeeds);
    // A start without waiting may record a moment later.
    const std::string recorded = *c.recorded != '\0' ? RecordedStartsOnceThere() : RecordedStarts();
    std::string expected = c.recorded;
    for (const auto& [mark, value] : {std::pair<std::string, std::wstring>{"<packages>", packages_},
                                      std::pair<std::string, std::wstring>{"<destination>", destination_}}) {
      // Replaces every occurrence of the mark. The loop ends because the folder put in does not
      // contain the mark itself.
      for (size_t at; (at = expected.find(mark)) != std::string::npos;)
        expected.replace(at, mark.size(), ovmodtest::Narrow(value));
    }
    // Each recorded start ends with a line break; a row without a start expects an empty record.
    if (!expected.empty()) expected += "\n";
    EXPECT_EQ(recorded, expected);
    if (!c.succeeds) {
      // The text must give the signature as the reason, so a start that failed for another cause
      // does not pass.
      EXPECT_NE(std::wstring(package.GetErrorText().GetText()).find(L"not signed by a trusted publisher"),
                std::wstring::npos);
    }
  }
}

// START_KT starts the product only from a program folder known as a full path: below an
// empty or relative folder the program would be looked for in the current folder and
// along the search path, where another program of its name may lie.
TEST_F(PluginPackage, DoAction_StartsTheProductOnlyFromAFullProgramFolder) {
  const std::wstring program = L"QuaveraDownloader.exe";
  CreateDirectoryW(destination_.c_str(), nullptr);
  PlaceRecorder(destination_, program);
  const ScratchCurrentFolder current;
  // Programs of the same name are planted as decoys. If one of them were started, the exact
  // comparison at the end would fail.
  current.PlantDecoys(program);

  // The refused folders first, the program folder last: once the start from the program
  // folder is recorded, the starts before it would have been recorded too.
  DeleteFileW(record_.c_str());
  for (const std::wstring& folder : {std::wstring(), std::wstring(L"bin\\"), std::wstring(L".\\"), destination_}) {
    SCOPED_TRACE(ovmodtest::Narrow(folder));
    info_->SetInstallPath(OVString(folder.c_str()), false, false);
    // The third argument is false here, unlike in the other tests, since START_KT does nothing
    // while product control is skipped.
    CPluginPackage package(false, false, false);
    OVString path;
    OVString unpacked;
    // True also for the refused folders: the start is left out, but the package does not fail for
    // it.
    EXPECT_TRUE(package.DoAction(path, unpacked, OVString(), OVString(), OVString(L"START_KT"), OVString()));
  }
  RecordedStartsOnceThere();
  // Gives an unwanted start time to write its line. The whole record is then compared, so exactly
  // one start, from the full path, is accepted.
  Sleep(300);
  EXPECT_EQ(RecordedStarts(), ovmodtest::Narrow(program + L"\t\"" + destination_ + program + L"\"\n"));
}

// REGISTER falls back to a remote-control registration, whose node is recorded for the
// uninstall like every node a registration writes.
TEST_F(PluginPackage, DoAction_RegisterRecordsTheRemoteControlNode) {
  ovmodtest::CopyModule(L"OVSetupPluginGirder.dll", packages_, L"remote.dll");
  ovmodtest::CopyModule(L"OVSetupPluginPlain.dll", packages_, L"plain.dll");
  struct Case {
    const wchar_t* file;
    bool succeeds;
    const wchar_t* record;  // "" none
  };
  // The record's "K" stands before a settings node, where the other tests have "V" before a value
  // and "F" before a file. The second library offers neither kind of registration, so it must
  // fail.
  const Case cases[] = {
      {L"remote.dll", true, L"KPlugins\\RemoteControl\\Test Remote"},
      {L"plain.dll", false, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.file));
    CPluginPackage package(false, false, true);
    OVString path((packages_ + c.file).c_str());
    OVString folder(packages_.c_str());
    EXPECT_EQ(package.DoAction(path, folder, path, OVString(c.file), OVString(L"REGISTER"), OVString()), c.succeeds);
    // A failed registration must leave no record, or the uninstall would undo something that was
    // never done. The error names the full path of the file.
    if (*c.record == L'\0') {
      EXPECT_EQ(package.GetUninstallRecords().GetCount(), 0);
      EXPECT_EQ(Narrowless(package.GetErrorText()), L"Failed to register object.\r\n" + packages_ + c.file);
    } else {
      ASSERT_EQ(package.GetUninstallRecords().GetCount(), 1);
      EXPECT_EQ(Narrowless(package.GetUninstallRecords().Get(0)), c.record);
    }
  }
}

TEST_F(PluginPackage, InstallSkin_MovesByTheRootOfMainXml) {
  struct Case {
    const wchar_t* fixture;
    const wchar_t* view;
  };
  // The first and the last fixture both end in Mini View, the other two in the view their root
  // names.
  const Case cases[] = {
      {L"package-skin-qzs.zip", L"Mini View"},
      {L"package-skin-qzms.zip", L"Standard View"},
      {L"package-skin-qzfs.zip", L"Lounge Mode"},
      {L"package-skin-none.zip", L"Mini View"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.fixture));
    // All views are emptied before each fixture, so a skin found afterwards was put there by this
    // round.
    DeleteFolderTree(OVString((destination_ + L"Skins\\").c_str()), nullptr);
    PlaceArchive(c.fixture);
    CPluginPackage package(false, false, true);
    ASSERT_TRUE(package.Open(OVString(WriteXmlPackage("INSTALLSKIN", "archive.zip", "").c_str())));
    ASSERT_TRUE(package.Install(false));
    const std::wstring folder = destination_ + L"Skins\\" + c.view + L"\\" + name_ + L"\\";
    EXPECT_TRUE(PathExists(folder + L"skin.txt"));
    // After a skin installation the work folder is the installed skin, not a temporary folder;
    // file actions and the records go by it.
    EXPECT_EQ(Narrowless(package.GetWorkFolder()), folder);
    // A skin meant for another view must not leave a folder of its name in Mini View.
    if (std::wstring(c.view) != L"Mini View") {
      EXPECT_FALSE(PathExists(destination_ + L"Skins\\Mini View\\" + name_));
    }
    // The skin is the package's: its folder and files are recorded for the uninstaller,
    // the folder before what it holds (the undo runs the records in reverse).
    const OVStringArray& records = package.GetUninstallRecords();
    // Find gives an index, negative when there is no such record. In the undo, which runs
    // backwards, the larger index comes first: the files go, then the folder that held them.
    const int folderRecord = records.Find((L"D" + folder).c_str(), false);
    ASSERT_GE(folderRecord, 0);
    for (const wchar_t* file : {L"main.xml", L"skin.txt"}) {
      EXPECT_GT(records.Find((L"F" + folder + file).c_str(), false), folderRecord) << ovmodtest::Narrow(file);
    }
    // The installed skin is not the package's to clean up.
    package.Cleanup();
    EXPECT_TRUE(PathExists(folder + L"skin.txt"));
  }
}

// A broken archive (a file's checksum wrong, the archive cut short) fails the package
// and leaves no half-unpacked folder behind: above all no half skin among the product's
// skins, where the skin choice would offer it.
TEST_F(PluginPackage, Run_ABrokenArchiveLeavesNoHalfUnpackedFolder) {
  struct Case {
    const char* actions;
    const wchar_t* fixture;
  };
  const Case cases[] = {
      {"INSTALLSKIN", L"package-badcrc.zip"},
      {"INSTALLSKIN", L"package-truncated.zip"},
      {"UNZIPDIR", L"package-badcrc.zip"},
  };
  // Both possible places are checked in every round, the skin folder and the unpack folder,
  // whichever the package used.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.actions) + " " + ovmodtest::Narrow(c.fixture));
    PlaceArchive(c.fixture);
    CPluginPackage package(false, false, true);
    ASSERT_TRUE(package.Open(OVString(WriteXmlPackage(c.actions, "archive.zip", "").c_str())));
    EXPECT_FALSE(package.Install(false));
    EXPECT_EQ(FailureFlag(), 1);
    EXPECT_FALSE(PathExists(destination_ + L"Skins\\Mini View\\" + name_));
    EXPECT_FALSE(PathExists(UnpackFolder()));
    EXPECT_TRUE(PathExists(packages_ + L"archive.zip")) << "a local archive is never deleted";
    *static_cast<volatile LONG*>(flag_.GetView()) = 0;
  }
}

TEST_F(PluginPackage, Run_NoKindFailsWithTheBoxWhenAsked) {
  PlaceArchive(L"package-files.zip");
  // The second argument asks for the error box, which the other tests leave off.
  CPluginPackage package(false, true, true);
  // DONT_CLEANUP counts as an action, so Open accepts the package, but it names no kind, so Run
  // has nothing to unpack and fails.
  ASSERT_TRUE(package.Open(OVString(WriteXmlPackage("DONT_CLEANUP", "archive.zip", "").c_str())));
  EXPECT_FALSE(package.Install(false));
  EXPECT_EQ(FailureFlag(), 1);
  ASSERT_EQ(MessageCount(), 1);
  std::wstring caption;
  // Position 0 means that the text begins this way. The reason and the URL that follow are left
  // out of the comparison.
  EXPECT_EQ(MessageText(0, &caption).find(L"Failed to install package.\r\n\r\nMore Info: "), 0u);
  EXPECT_EQ(caption, L"Information");
}

// A downloaded archive goes after the package ran, whether it worked or not, unless the
// package uses the download itself (media), has none to unpack (NONE) or asks to keep it.
TEST_F(PluginPackage, Run_DownloadedArchiveIsRemovedUnlessTheKindKeepsIt) {
  struct Case {
    const char* actions;
    bool succeeds;
    bool kept;
  };
  const Case cases[] = {
      {"NO_KIND_HERE", false, false}, {"UNZIPDIR", false, false},  // the bytes are no archive
      {"INSTALLMEDIA", true, true},   {"PREVIEWMEDIA", true, true},
      {"NONE", true, true},           {"NO_KIND_HERE|DONT_CLEANUP", false, true},
  };
  // The last part of this address, "3000", has no dot before its last three characters, so the
  // download is stored with the extension "tmp". It does not end in "zip" either, so no archive
  // beside the package is looked for.
  const std::string url = ovmodtest::Narrow(ovtest::ServerUrl(L"/bytes/3000"));
  ASSERT_FALSE(url.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.actions);
    CPluginPackage package(false, false, true);
    ASSERT_TRUE(package.Open(OVString(WriteXmlPackage(c.actions, url, "").c_str())));
    EXPECT_EQ(package.Install(false), c.succeeds);
    // Makes sure that the archive was really downloaded: a local one is never deleted, and the
    // check below would then say nothing about the rule.
    ASSERT_FALSE(package.archiveIsLocal);
    ASSERT_FALSE(package.archivePath.IsEmpty());
    EXPECT_EQ(PathExists(package.archivePath.GetText()), c.kept);
    // Removes the downloads that the package was right to keep, so that they do not gather in the
    // temporary folder.
    DeleteFileW(package.archivePath);
  }
}

TEST_F(PluginPackage, Run_UnpackFailureNamesTheArchive) {
  PlaceArchive(L"package-evil-parent.zip");
  CPluginPackage package(false, false, true);
  ASSERT_TRUE(package.Open(OVString(WriteXmlPackage("UNZIPDIR", "archive.zip", "").c_str())));
  EXPECT_FALSE(package.Install(false));
  // The package wrote only "archive.zip"; the error shows the full path that Install made of it.
  EXPECT_EQ(Narrowless(package.GetErrorText()), L"Failed to unzip file '" + packages_ + L"archive.zip'.");
}

}  // namespace
