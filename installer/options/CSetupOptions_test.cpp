/*
 * Checks the setup record with tables of cases and with real files and registry entries: switches,
 * page rules, folder forms, Install.xml, the lookups and the version comparison, and also the
 * helpers that keep a path inside a folder. The records are built locally instead of taken from
 * GetSetupOptions, so no setting passes from one test to the next. Tests that need a disk or
 * registry derive from SetupTest and fill its folders or its machine key first, because the record
 * reads them at the moment of the call.
 */
#include "installer/options/CSetupOptions.h"

#include <gtest/gtest.h>

#include "installer/options/CSetupPaths.h"
#include "installer/options/CSetupTestSupport.h"
#include "testing/OVMutations.h"
#include "testing/OVTestStrings.h"

namespace {

using ovsetuptest::SetupTest;
using ovtest::Wide;

// Each row states the whole expected outcome, so a switch that also set a neighbouring option
// would fail. In "/DistributorID   ACME  /NoDependencies" the second slash ends the first part,
// the name is cut off and the blanks are trimmed, which leaves "ACME".
TEST(CSetupOptionsSwitches, ParseSwitches_PrefixesWithoutRegardToCaseFirstMatchWins) {
  struct Case {
    const wchar_t* line;
    bool silent, upgrade, noAssociations, noDependencies, noUpgrade, noRun;
    const wchar_t* distributor;
  } cases[] = {
      {L"/Silent", true, false, false, false, false, false, L""},
      {L"/silentLY", true, false, false, false, false, false, L""},
      {L"/Silent/NoRun", true, false, false, false, false, true, L""},
      {L"Silent /NoRun", false, false, false, false, false, true, L""},  // before the first "/": no switch
      {L"/Upgrade C:\\Program Files\\Product", false, true, false, false, false, false, L""},
      {L"/DistributorID   ACME  /NoDependencies", false, false, false, true, false, false, L"ACME"},
      {L"/DistributorID=ACME", false, false, false, false, false, false, L"=ACME"},
      {L"/NoAssociations/NoUpgrade//Unknown", false, false, true, false, true, false, L""},
      {L"", false, false, false, false, false, false, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.line));
    // ParseSwitches sets flags but does not clear them, so each row needs a fresh record.
    CSetupOptions options;
    EXPECT_TRUE(options.ParseSwitches(c.line));
    EXPECT_EQ(options.silent, c.silent);
    EXPECT_EQ(options.upgrade, c.upgrade);
    EXPECT_EQ(options.noAssociations, c.noAssociations);
    EXPECT_EQ(options.noDependencies, c.noDependencies);
    EXPECT_EQ(options.noUpgrade, c.noUpgrade);
    EXPECT_EQ(options.noRun, c.noRun);
    EXPECT_EQ(Wide(options.distributorID), c.distributor);
  }
}

// Rule 2 is tried with and without an earlier installation. Express with rule 2 is passed over
// one; without one it falls through to the portable part, which is false because the run is not
// portable, so the page shows.
TEST(CSetupOptionsPages, CanSkipPage_FollowsTheRulesOfEachRun) {
  struct Case {
    bool silent, express, portable, earlier;
    int expressRule, portableRule;
    bool skip;
  } cases[] = {
      {true, false, false, false, 1, 1, true},   {false, false, false, false, 0, 0, false},
      {false, true, false, false, 0, 1, true},   {false, true, false, false, 1, 1, false},
      {false, true, false, false, 2, 1, false},  {false, true, false, true, 2, 1, true},
      {false, false, true, false, 1, 0, true},   {false, false, true, false, 1, 2, false},
      {false, false, true, true, 1, 2, true},    {false, false, true, true, 1, 1, false},
  };
  for (const Case& c : cases) {
    // The rows have no names, so a failure prints the inputs as one run of digits in the order of
    // the fields.
    SCOPED_TRACE(testing::Message() << c.silent << c.express << c.portable << c.earlier << c.expressRule
                                    << c.portableRule);
    CSetupOptions options;
    options.silent = c.silent;
    options.express = c.express;
    options.portable = c.portable;
    options.earlierInstallationFound = c.earlier;
    EXPECT_EQ(options.CanSkipPage(c.expressRule, c.portableRule), c.skip);
  }
}

TEST(CSetupOptionsFolders, SetDestinationFolder_KeepsExactlyOneBackslash) {
  // One record takes all three folders, which also shows that each call replaces the earlier
  // value.
  CSetupOptions options;
  options.SetDestinationFolder(L"C:\\Apps\\Product");
  EXPECT_EQ(Wide(options.GetDestinationFolder()), L"C:\\Apps\\Product\\");
  options.SetDestinationFolder(L"C:\\Apps\\Product\\\\\\");
  EXPECT_EQ(Wide(options.GetDestinationFolder()), L"C:\\Apps\\Product\\");
  // A lone backslash would name the root of the current drive, so an unset destination has to
  // remain empty.
  options.SetDestinationFolder(L"");
  EXPECT_EQ(Wide(options.GetDestinationFolder()), L"");
}

TEST(CSetupPaths, JoinInsideFolder_TakesOnlyNamesThatStayInside) {
  // The refused rows cover different ways out of a folder. "C:Windows" is relative to the current
  // directory of drive C, a colon after a file name opens an alternate stream, and NUL and COM1
  // are devices even with an extension. Windows drops dots and blanks at the end of a name, so
  // "Folder." would reach another name than the one checked.
  struct Case {
    const wchar_t* relative;
    const wchar_t* joined;  // null: refused
  } cases[] = {
      {L"Support", L"C:\\Setup\\Support"},
      {L"Support\\Packages\\", L"C:\\Setup\\Support\\Packages\\"},
      {L"Support/Packages", L"C:\\Setup\\Support\\Packages"},
      {L"a\\\\b", L"C:\\Setup\\a\\b"},
      {L"..\\Support", nullptr},
      {L"Support\\..\\..\\Windows", nullptr},
      {L".\\Support", nullptr},
      {L"\\Windows", nullptr},
      {L"C:\\Windows", nullptr},
      {L"C:Windows", nullptr},
      {L"\\\\server\\share", nullptr},
      {L"http://example.com/x", nullptr},
      {L"file.txt:stream", nullptr},
      {L"NUL", nullptr},
      {L"com1.txt", nullptr},
      {L"Folder.", nullptr},
      {L"Folder ", nullptr},
      {L"...", nullptr},
      {L"a|b", nullptr},
      {L"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.relative));
    OVString out;
    EXPECT_EQ(ovsetup::JoinInsideFolder(L"C:\\Setup", c.relative, out), c.joined != nullptr);
    // A refusal must also leave the output empty, so a caller that overlooks the result holds no
    // half-built path.
    EXPECT_EQ(Wide(out), c.joined != nullptr ? c.joined : L"");
  }
  // Letter case is ignored, as Windows file names require.
  EXPECT_TRUE(ovsetup::IsPathInsideFolder(L"C:\\Program Files\\Product\\Plugins\\a.dll", L"c:\\program files\\product"));
  // The text begins with the folder, but ".." leads out of it, so a plain prefix comparison would
  // give the wrong answer.
  EXPECT_FALSE(ovsetup::IsPathInsideFolder(L"C:\\Program Files\\Product\\..\\Other\\a.dll", L"C:\\Program Files\\Product"));
  // "ProductX" begins with "Product"; the match has to end at a separator.
  EXPECT_FALSE(ovsetup::IsPathInsideFolder(L"C:\\Program Files\\ProductX\\a.dll", L"C:\\Program Files\\Product"));
  // The folder itself does not count as lying inside itself.
  EXPECT_FALSE(ovsetup::IsPathInsideFolder(L"C:\\Program Files\\Product\\", L"C:\\Program Files\\Product"));
}

// Supplies the Install.xml texts; the folders they name are made by each test, since a folder is
// taken only when it exists.
class CSetupOptionsInstallXml : public SetupTest {
 protected:
  // Install.xml in folder with the given text (written as UTF-8).
  void WriteInstallXml(const std::wstring& folder, const std::string& text) {
    ovsetuptest::WriteFileBytes(folder + L"Install.xml", text);
  }
  // The values go into the text unescaped, so they must not contain characters with a meaning in
  // XML. The element "Other" is there to show that an unknown one does no harm.
  std::string SettingsXml(const char* version, const char* support, const char* downgrade, const char* media) {
    return std::string("<?xml version=\"1.0\"?>\r\n<OVIC version=\"") + version + "\">\r\n  <Settings>\r\n" +
           "    <SupportFiles>" + support + "</SupportFiles>\r\n    <AllowDowngrade>" + downgrade +
           "</AllowDowngrade>\r\n    <BundledMedia>" + media + "</BundledMedia>\r\n    <Other>x</Other>\r\n" +
           "  </Settings>\r\n</OVIC>\r\n";
  }
};

// The two Install.xml files differ on purpose: the parent's names ParentExtra, so reading it in
// place of the nearer one would show in the support folders.
TEST_F(CSetupOptionsInstallXml, ReadInstallXml_ResolvesItsFoldersAgainstItsOwnFolderAndReadsTheDowngradeRule) {
  // The installer lies in a sub-folder; the parent holds another Install.xml.
  const std::wstring setup = installerFolder_ + L"Setup\\";
  CreateDirectoryW(setup.c_str(), nullptr);
  CreateDirectoryW((setup + L"Extra").c_str(), nullptr);
  CreateDirectoryW((setup + L"Media").c_str(), nullptr);
  CreateDirectoryW((installerFolder_ + L"ParentExtra").c_str(), nullptr);
  WriteInstallXml(installerFolder_, SettingsXml("1.0", "ParentExtra", "0", ""));
  // A full path to a folder of the package, as a package's maker may write one.
  const std::string parentExtra = ovmodtest::Narrow(installerFolder_) + "ParentExtra";

  // In the "0.9" row the file forbids downgrades and names existing folders, yet the defaults are
  // expected, since the version rejects the file as a whole. The "2.5" row is accepted: its
  // missing folders are dropped one by one, while "7" is still read as true. The last row mixes
  // forward slashes and ".." and gives a URL as media, which is no existing folder and so leaves
  // the media folder empty.
  struct Case {
    const char* version;
    std::string support;
    const char* downgrade;
    std::string media;
    const wchar_t* secondSupport;  // below the scratch folder; null: only "Support\"
    bool allowDowngrade;
    const wchar_t* mediaFolder;  // below the scratch folder; "": none
  } cases[] = {
      {"1.0", "Extra", "0", "Media", L"Setup\\Extra\\", false, L"Setup\\Media\\"},
      {"1", "Extra\\", "1", "", L"Setup\\Extra\\", true, L""},
      {"0.9", "Extra", "0", "Media", nullptr, true, L""},
      {"2.5", "Missing", "7", "Missing", nullptr, true, L""},
      {"1.0", "..\\ParentExtra", "", "..\\Setup\\Media", L"ParentExtra\\", true, L"Setup\\Media\\"},
      {"1.0", parentExtra, "", ".\\Extra\\..\\Media\\.", L"ParentExtra\\", true, L"Setup\\Media\\"},
      {"1.0", parentExtra + "\\", "", parentExtra + "\\Missing", L"ParentExtra\\", true, L""},
      {"1.0", "Extra/../../ParentExtra/", "", "http://example.com/media/", L"ParentExtra\\", true, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.support + " " + c.media);
    // Replaces the previous row's file; the parent's stays in place throughout.
    WriteInstallXml(setup, SettingsXml(c.version, c.support.c_str(), c.downgrade, c.media.c_str()));
    CSetupOptions options;
    options.SetInstallerFolder(setup.c_str());
    EXPECT_TRUE(options.ReadInstallXml());
    // Stops the test on a wrong count, because the lines below index into the list.
    ASSERT_EQ(options.supportFolders.GetCount(), c.secondSupport != nullptr ? 2 : 1);
    // The installer's own folder is expected although it was not created: it is added without a
    // check for existence, unlike the one from the file.
    EXPECT_EQ(Wide(options.supportFolders[0]), setup + L"Support\\");
    if (c.secondSupport != nullptr) {
      EXPECT_EQ(Wide(options.supportFolders[1]), installerFolder_ + c.secondSupport);
    }
    EXPECT_EQ(options.allowDowngrade, c.allowDowngrade);
    EXPECT_EQ(Wide(options.GetMediaFolder()), c.mediaFolder[0] != 0 ? installerFolder_ + c.mediaFolder : L"");
    EXPECT_EQ(Wide(options.GetLibraryFolder()), setup + L"Library\\");
  }

  // Without one beside it, the parent's is read (its folders relative to the parent).
  DeleteFileW((setup + L"Install.xml").c_str());
  CSetupOptions fromParent;
  fromParent.SetInstallerFolder(setup.c_str());
  fromParent.ReadInstallXml();
  ASSERT_EQ(fromParent.supportFolders.GetCount(), 2);
  // "ParentExtra" lies beside the parent's file and not in Setup, so resolving it against the
  // installer folder would find nothing.
  EXPECT_EQ(Wide(fromParent.supportFolders[1]), installerFolder_ + L"ParentExtra\\");
  EXPECT_FALSE(fromParent.allowDowngrade);
  // Covers all the records above: neither a rejected version nor a missing folder may bring up a
  // message.
  EXPECT_EQ(MessageCount(), 0);
}

// Only the number of support folders is checked, because a changed byte may alter any value and
// still leave a readable file. The call must return for each variant.
TEST_F(CSetupOptionsInstallXml, ReadInstallXml_SurvivesEveryMutationOfTheFile) {
  const std::string good =
      "<OVIC version=\"1.0\"><Settings><SupportFiles>S</SupportFiles><AllowDowngrade>0</AllowDowngrade>"
      "<BundledMedia>M</BundledMedia></Settings></OVIC>";
  // With this folder present the unchanged text yields two support folders, so the upper bound can
  // be reached. "M" is not created here.
  CreateDirectoryW((installerFolder_ + L"S").c_str(), nullptr);
  ovtest::ForEachMutation(good, [&](const std::string& bytes) {
    WriteInstallXml(installerFolder_, bytes);
    CSetupOptions options;
    options.SetInstallerFolder(installerFolder_.c_str());
    options.ReadInstallXml();
    // "Support\" is added before the file is opened, so one entry remains even when nothing can be
    // read.
    EXPECT_GE(options.supportFolders.GetCount(), 1);
    // SupportFiles is looked up once per call, so the file can add one folder at most.
    EXPECT_LE(options.supportFolders.GetCount(), 2);
  });
}

class CSetupOptionsLookups : public SetupTest {};

// The folders are added by hand, without ReadInstallXml, so "One" comes first and "Two" second.
// The program file exists only in "Two", which makes the search go past the first folder.
TEST_F(CSetupOptionsLookups, FindSupportFileAndCollectPackages_WalkTheSupportFoldersInOrder) {
  CSetupOptions options;
  options.SetInstallerFolder(installerFolder_.c_str());
  options.supportFolders.Add((installerFolder_ + L"One\\").c_str());
  options.supportFolders.Add((installerFolder_ + L"Two\\").c_str());
  ovsetuptest::WriteFileBytes(installerFolder_ + L"Two\\dotnetfx.exe", "x");
  ovsetuptest::WriteFileBytes(installerFolder_ + L"One\\a.qzp", "x");
  // Lies one level deeper and has its extension in capitals: the collection has to descend and to
  // ignore letter case.
  ovsetuptest::WriteFileBytes(installerFolder_ + L"Two\\Deep\\b.QZP", "x");
  // Windows also matches wildcards against short 8.3 names, where a longer extension is cut to
  // three letters, so this file could slip in under "*.qzp".
  ovsetuptest::WriteFileBytes(installerFolder_ + L"Two\\c.qzpx", "x");

  EXPECT_EQ(Wide(options.FindSupportFile(L"dotnetfx.exe", true)), installerFolder_ + L"Two\\dotnetfx.exe");
  EXPECT_EQ(Wide(options.FindSupportFile(L"missing.exe", true)), L"");
  // Nothing by that name exists, so the path is built on the first folder, as a place where the
  // file would go.
  EXPECT_EQ(Wide(options.FindSupportFile(L"missing.exe", false)), installerFolder_ + L"One\\missing.exe");

  OVStringArray packages;
  // Has to vanish, since CollectPackages empties the list before it fills it.
  packages.Add(L"stale");
  EXPECT_TRUE(options.CollectPackages(packages));
  ASSERT_EQ(packages.GetCount(), 2);
  EXPECT_EQ(Wide(packages[0]), installerFolder_ + L"One\\a.qzp");
  EXPECT_EQ(Wide(packages[1]), installerFolder_ + L"Two\\Deep\\b.QZP");
}

// Three stages: no own entry, an own entry, and one that differs from it in letter case only. The
// entry for 17 stays throughout and so appears in others each time.
TEST_F(CSetupOptionsLookups, FindUninstallKey_FindsTheOwnEntryAndListsTheMakersOthers) {
  ovsetuptest::SetProductData({{"InstallationName", ovmodtest::Narrow(ovsetuptest::ProductName()) + " 18"}});
  const std::wstring uninstall = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  const std::wstring own = ovsetuptest::ProductName() + L" 18";
  const std::wstring other = ovsetuptest::ProductName() + L" 17";
  const std::wstring foreign = ovsetuptest::ProductName() + L" Tools";
  // The publisher is written in capitals because it is compared without regard to case.
  ovsetuptest::WriteRegistryString(machine_.Get(), uninstall + other, L"Publisher", L"ORVANE, INC.");
  // The name begins with the product name, but the publisher is another, so it must not be listed.
  ovsetuptest::WriteRegistryString(machine_.Get(), uninstall + foreign, L"Publisher", L"Someone Else");
  // The reverse case: the right publisher under a name that does not begin with the product name.
  ovsetuptest::WriteRegistryString(machine_.Get(), uninstall + L"Unrelated", L"Publisher", L"Orvane, Inc.");

  CSetupOptions options;
  OVString name;
  OVStringArray others;
  // Starts as true so that the false expected below can only come from the call.
  bool found = true;
  // No entry has this name yet and the 17 entry does not collide with it, so the installation name
  // is returned unnumbered.
  EXPECT_EQ(Wide(options.FindUninstallKey(name, others, found)), own);
  EXPECT_FALSE(found);
  ASSERT_EQ(others.GetCount(), 1);
  EXPECT_EQ(Wide(others[0]), other);

  ovsetuptest::WriteRegistryString(machine_.Get(), uninstall + own, L"Publisher", L"Orvane, Inc.");
  // FindUninstallKey appends, so without this the 17 entry would be counted twice.
  others.RemoveAll(true);
  options.FindUninstallKey(name, others, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(Wide(name), own);
  EXPECT_EQ(others.GetCount(), 1);

  // An entry whose name differs from the own one only in letter case is another
  // entry to the registry's eyes no more: the own name is made unique against it.
  RegDeleteTreeW(machine_.Get(), (uninstall + own).c_str());
  std::wstring lower = own;
  for (wchar_t& c : lower) c = static_cast<wchar_t>(towlower(c));
  ovsetuptest::WriteRegistryString(machine_.Get(), uninstall + lower, L"Publisher", L"Orvane, Inc.");
  others.RemoveAll(true);
  // The lower-case entry passes the prefix test but is not equal to the own name, so it lands in
  // others. The search for a free name ignores case, finds it there and moves on to " (1)".
  EXPECT_EQ(Wide(options.FindUninstallKey(name, others, found)), own + L" (1)");
  EXPECT_FALSE(found);
  // The 17 entry and the lower-case one.
  EXPECT_EQ(others.GetCount(), 2);
}

// Starts from a state that gives true, then changes one condition at a time, so each false has a
// single cause.
TEST_F(CSetupOptionsLookups, IsInstalledCopyCurrent_ComparesTheProgramFilesVersions) {
  ovsetuptest::SetProductData({{"ProgramFileName", "Product.exe"}});
  CSetupOptions options;
  options.SetInstallerFolder(installerFolder_.c_str());
  CreateDirectoryW((installerFolder_ + L"Auralith").c_str(), nullptr);
  CreateDirectoryW(destination_.c_str(), nullptr);
  ovmodtest::CopyModule(L"OVVersioned.dll", installerFolder_ + L"Auralith\\", L"Product.exe");
  // The same module serves as payload and as installed program, so the versions are equal and the
  // comparison rests on "at least as new".
  ovmodtest::CopyModule(L"OVVersioned.dll", destination_, L"Product.exe");

  options.allowDowngrade = false;
  options.earlierInstallationFound = true;
  EXPECT_TRUE(options.IsInstalledCopyCurrent());
  options.allowDowngrade = true;
  EXPECT_FALSE(options.IsInstalledCopyCurrent());
  options.allowDowngrade = false;
  options.earlierInstallationFound = false;
  EXPECT_FALSE(options.IsInstalledCopyCurrent());
  options.earlierInstallationFound = true;
  // Without version data the installed file ranks below the payload, so a damaged program does not
  // pass as current.
  ovsetuptest::WriteFileBytes(destination_ + L"Product.exe", "no version");
  EXPECT_FALSE(options.IsInstalledCopyCurrent());
}

}  // namespace
