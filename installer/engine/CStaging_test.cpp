/*
 * Exercises the staging side of an installation: removing obsolete files, copying files that must
 * wait into the destination's Setup folder, cleaning up an earlier installation and recording the
 * unfinished work in the registry. Most tests share a fixture whose options name an installer
 * folder and a destination folder; a test calls one or more steps with these options, then checks
 * the disk, the registry and the finalize list. Entries of that list read "staged|target" or
 * "path|_DELETEFILE". Tests that ask for a move at restart first install a recorder in place of
 * the real call, so that nothing is registered with Windows.
 */
#include "installer/engine/CStaging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/engine/CFinalizeList.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupProduct.h"
#include "installer/options/CSetupTestSupport.h"
#include "system/programs/OVRunProgram.h"
#include "system/settings/OVSettings.h"
#include "testing/OVMutations.h"
#include "testing/OVTestStrings.h"

namespace {

using ovsetuptest::PathExists;
using ovsetuptest::ReadFileText;
using ovsetuptest::WriteFileBytes;
using ovtest::Wide;

// Gives each test fresh options that point at the two test folders. Both folder strings must end
// in a backslash, because the tests append file names to them directly.
class CStaging : public ovsetuptest::SetupTest {
 protected:
  void SetUp() override {
    // Runs before the folder strings are read, so that whatever the base prepares is in place by
    // then.
    SetupTest::SetUp();
    options_.SetInstallerFolder(installerFolder_.c_str());
    options_.SetDestinationFolder(destination_.c_str());
    // Makes only the last level of the path; for a folder that exists already the call merely
    // fails, which does no harm here.
    CreateDirectoryW(destination_.c_str(), nullptr);
  }
  CSetupOptions options_;
};

// Covers the three outcomes of one call: a read-only file is deleted, a missing file counts as
// done, and a file in use becomes a delete entry for later.
TEST_F(CStaging, RemoveObsoleteFile_DeletesOrLeavesExactlyOneDeleteEntry) {
  WriteFileBytes(destination_ + L"old.txt", "x");
  WriteFileBytes(destination_ + L"held.txt", "x");
  // DeleteFileW refuses a read-only file, so the test passes only if the attribute is dealt with
  // and the file is not simply queued.
  SetFileAttributesW((destination_ + L"old.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  ovsetup::RemoveObsoleteFile(options_, (destination_ + L"old.txt").c_str(), true);
  ovsetup::RemoveObsoleteFile(options_, (destination_ + L"missing.txt").c_str(), true);
  EXPECT_FALSE(PathExists(destination_ + L"old.txt"));
  EXPECT_EQ(options_.finalizeList.GetCount(), 0);

  // The share mode leaves out FILE_SHARE_DELETE, so deleting the file fails with a sharing
  // violation while this handle is open.
  OVFileHandle held(CreateFileW((destination_ + L"held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  ovsetup::RemoveObsoleteFile(options_, (destination_ + L"held.txt").c_str(), true);
  // An assertion that ends the test, because the next check reads entry 0 and needs it to exist.
  ASSERT_EQ(options_.finalizeList.GetCount(), 1);
  EXPECT_EQ(Wide(options_.finalizeList[0]), destination_ + L"held.txt|_DELETEFILE");
}

// A COM library is unregistered before it is deleted whatever the letter case of its
// name, so that no class is left registered to a file that is gone.
TEST_F(CStaging, RemoveObsoleteFile_UnregistersALibraryWhateverTheCaseOfItsName) {
  // The last group of a class id has 12 digits, so the process tag is padded on the left with
  // zeros: a tag of 4 characters gets 8. The tag may have 12 characters at most, or the unsigned
  // subtraction would wrap round.
  const std::wstring classId = L"{6B1A5E01-5E7A-4C11-9A31-" +
                               std::wstring(12 - ovsetuptest::ProcessTag().size(), L'0') + ovsetuptest::ProcessTag() +
                               L"}";
  const std::wstring serverKey = L"Software\\Classes\\CLSID\\" + classId + L"\\InprocServer32";
  // Must be set before the library is registered, since the checks look for the registration under
  // this id. It is cleared again at the end, so that later tests in the process do not see it.
  SetEnvironmentVariableW(L"OV_TEST_COM_CLSID", classId.c_str());
  for (const wchar_t* name : {L"old.dll", L"OLD.DLL", L"Old.Ocx"}) {
    SCOPED_TRACE(ovmodtest::Narrow(name));
    const std::wstring path = destination_ + name;
    ovmodtest::CopyModule(L"OVTestComServer.dll", destination_, name);
    ASSERT_TRUE(RegisterDllInProcess(path.c_str(), true));
    // Proves that the registration was really there; without this, finding the value missing after
    // the removal would show nothing. The paths are compared without regard to letter case.
    ASSERT_EQ(_wcsicmp(ovsetuptest::ReadRegistryString(HKEY_CURRENT_USER, serverKey, L"").c_str(), path.c_str()), 0);

    ovsetup::RemoveObsoleteFile(options_, path.c_str(), true);
    EXPECT_FALSE(PathExists(path));
    EXPECT_EQ(ovsetuptest::ReadRegistryString(HKEY_CURRENT_USER, serverKey, L""), L"<missing>");
    // Removes whatever is left of the class key, so that the next name in the loop starts without
    // it.
    RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\Classes\\CLSID\\" + classId).c_str());
  }
  SetEnvironmentVariableW(L"OV_TEST_COM_CLSID", nullptr);
}

// The first package is staged with false and must bring the archive of the same name beside it;
// the second is staged with true and must bring the other file of its folder. Both land directly
// in Setup, without the "Other" level.
TEST_F(CStaging, StageForFinalize_APackageBringsItsArchiveOrItsFolder) {
  const std::wstring packages = installerFolder_ + L"Support\\";
  WriteFileBytes(packages + L"Skin.qzp", "package");
  WriteFileBytes(packages + L"Skin.zip", "archive");
  WriteFileBytes(packages + L"Other\\Tool.qzp", "package");
  WriteFileBytes(packages + L"Other\\Tool.dll", "library");

  ovsetup::StageForFinalize(options_, (packages + L"Skin.qzp").c_str(), OVString(), false);
  ovsetup::StageForFinalize(options_, (packages + L"Other\\Tool.qzp").c_str(), OVString(), true);
  const std::wstring staging = destination_ + L"Setup\\";
  EXPECT_EQ(ReadFileText(staging + L"Skin.qzp"), "package");
  EXPECT_EQ(ReadFileText(staging + L"Skin.zip"), "archive");
  EXPECT_EQ(ReadFileText(staging + L"Tool.dll"), "library");
  // The files that come along get no entries of their own: two calls leave two entries. As no
  // target was given, nothing follows the bar.
  ASSERT_EQ(options_.finalizeList.GetCount(), 2);
  EXPECT_EQ(Wide(options_.finalizeList[0]), staging + L"Skin.qzp|");
  EXPECT_EQ(Wide(options_.finalizeList[1]), staging + L"Tool.qzp|");
}

// What the tests' stand-in for the delayed move was asked: "staged -> target".
std::vector<std::wstring> g_moves;
// Answers TRUE so that the caller takes the move as accepted, and ignores the flags. Both paths
// must be non-null, because each is turned into text.
BOOL WINAPI RecordMove(LPCWSTR existing, LPCWSTR target, DWORD) {
  g_moves.push_back(std::wstring(existing) + L" -> " + target);
  return TRUE;
}

// Adds the recorder to the fixture, so that each test can compare the exact pairs of paths that
// would have been moved at restart.
class CStagingMoves : public CStaging {
 protected:
  void SetUp() override {
    CStaging::SetUp();
    // The record is a global that outlives a test, so the moves of an earlier one have to be
    // dropped here.
    g_moves.clear();
    ovsetup::SetDelayedMoveForTesting(&RecordMove);
  }
  void TearDown() override {
    // Takes the recorder out again, so that tests after this one do not run with it.
    ovsetup::SetDelayedMoveForTesting(nullptr);
    CStaging::TearDown();
  }
};

// A 32-bit and a 64-bit library of one name, both in use: each target gets its own
// staged copy, so that the restart moves each file over its own target. The same target
// staged again reuses its copy.
TEST_F(CStagingMoves, ReplaceAtRestart_FilesOfOneNameEachKeepTheirOwnCopy) {
  const std::wstring source = installerFolder_ + L"Auralith\\";
  WriteFileBytes(source + L"OVShellExt.dll", "32-bit");
  WriteFileBytes(source + L"x64\\OVShellExt.dll", "64-bit");
  const std::wstring staging = destination_ + L"Setup\\";
  // The second case has the same file name but another target, so its copy goes to Setup\2. The
  // third repeats the first and must come back to the plain Setup copy instead of opening another
  // numbered folder.
  const struct {
    std::wstring source;
    std::wstring target;
    std::wstring staged;
    const char* content;
  } cases[] = {
      {source + L"OVShellExt.dll", destination_ + L"OVShellExt.dll", staging + L"OVShellExt.dll", "32-bit"},
      {source + L"x64\\OVShellExt.dll", destination_ + L"x64\\OVShellExt.dll", staging + L"2\\OVShellExt.dll",
       "64-bit"},
      {source + L"OVShellExt.dll", destination_ + L"OVShellExt.dll", staging + L"OVShellExt.dll", "32-bit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.target));
    // Cleared for each case, so that the count of 1 below also holds for the repeated target,
    // which must ask for its move again.
    g_moves.clear();
    EXPECT_TRUE(ovsetup::ReplaceAtRestart(options_, c.source.c_str(), c.target.c_str()));
    ASSERT_EQ(g_moves.size(), 1u);
    EXPECT_EQ(g_moves[0], c.staged + L" -> " + c.target);
  }
  // Read only after all the cases have run: checked inside the loop, a later copy that overwrote
  // an earlier one would go unnoticed.
  for (const auto& c : cases) EXPECT_EQ(ReadFileText(c.staged), c.content);

  // When Windows takes no move, the finalize list gets the target's own copy as well.
  ovsetup::StageForFinalize(options_, (source + L"x64\\OVShellExt.dll").c_str(),
                            (destination_ + L"x64\\OVShellExt.dll").c_str(), false);
  // A count of 1 also shows that the three accepted moves above added nothing to the finalize
  // list; the single entry comes from the call just made.
  ASSERT_EQ(options_.finalizeList.GetCount(), 1);
  EXPECT_EQ(Wide(options_.finalizeList[0]),
            staging + L"2\\OVShellExt.dll|" + destination_ + L"x64\\OVShellExt.dll");
}

// The dependency step runs before the install engine's clean-up: what it staged for the
// restart stays; an earlier installation's staging folder still goes when nothing was
// staged yet.
TEST_F(CStagingMoves, CleanUpOldInstallation_KeepsWhatThisInstallationStagedAlready) {
  WriteFileBytes(installerFolder_ + L"Support\\MSXML4.DLL", "new parser");
  const std::wstring target = ovmodtest::MakeScratchFolder() + L"MSXML4.DLL";
  EXPECT_TRUE(ovsetup::ReplaceAtRestart(options_, (installerFolder_ + L"Support\\MSXML4.DLL").c_str(),
                                        target.c_str()));
  // Makes sure that the copy was staged through the delayed move before the clean-up is tried on
  // it.
  ASSERT_EQ(g_moves.size(), 1u);
  EXPECT_TRUE(ovsetup::CleanUpOldInstallation(options_));
  EXPECT_EQ(ReadFileText(destination_ + L"Setup\\MSXML4.DLL"), "new parser");

  // Fresh options have staged nothing themselves, so the same Setup folder now counts as a
  // leftover. The flag is needed because no program file was put into the destination, and without
  // either sign the folders are left alone.
  CSetupOptions earlier;
  earlier.SetDestinationFolder(destination_.c_str());
  earlier.earlierInstallationFound = true;
  EXPECT_TRUE(ovsetup::CleanUpOldInstallation(earlier));
  EXPECT_FALSE(PathExists(destination_ + L"Setup"));
}

// An upgrade into a destination that holds the product: the clean-up renews the
// installation's folders, but a copy this installation staged for the restart before it
// (the dependency step runs first) stays where the registered move expects it.
TEST_F(CStagingMoves, CleanUpOldInstallation_AnUpgradeKeepsTheCopyStagedForTheRestart) {
  WriteFileBytes(destination_ + Wide(ovsetup::GetProgramFileName()), "the installed program");
  // Serves as a probe: the Data folder must vanish, which proves that the clean-up did its work
  // and did not spare the staged copy merely by doing nothing.
  WriteFileBytes(destination_ + L"Data\\old.txt", "renewed by the payload");
  options_.earlierInstallationFound = true;
  WriteFileBytes(installerFolder_ + L"Support\\MSXML4.DLL", "new parser");
  const std::wstring target = ovmodtest::MakeScratchFolder() + L"MSXML4.DLL";
  ASSERT_TRUE(ovsetup::ReplaceAtRestart(options_, (installerFolder_ + L"Support\\MSXML4.DLL").c_str(), target.c_str()));
  ASSERT_EQ(g_moves.size(), 1u);

  EXPECT_TRUE(ovsetup::CleanUpOldInstallation(options_));
  EXPECT_FALSE(PathExists(destination_ + L"Data")) << "the clean-up of an installation ran";
  // (The staged copy's name may differ from the source's in letter case.)
  EXPECT_EQ(_wcsicmp(g_moves[0].c_str(), (destination_ + L"Setup\\MSXML4.DLL -> " + target).c_str()), 0)
      << ovmodtest::Narrow(g_moves[0]);
  EXPECT_EQ(ReadFileText(destination_ + L"Setup\\MSXML4.DLL"), "new parser");
}

// Sets up one leftover of each kind, in files, folders and registry, and then checks them after a
// single clean-up. Keep.txt is neither listed nor in a folder that the clean-up removes, so it
// must survive.
TEST_F(CStaging, CleanUpOldInstallation_RemovesWhatEarlierVersionsLeft) {
  WriteFileBytes(destination_ + L"Plugins\\OVVisualizer.dll", "obsolete");
  WriteFileBytes(destination_ + L"Web Pages\\index.htm", "old pages");
  WriteFileBytes(destination_ + L"Data\\x.txt", "renewed");
  WriteFileBytes(destination_ + L"Stores\\y.txt", "renewed");
  WriteFileBytes(destination_ + L"Setup\\z.dll", "staged");
  WriteFileBytes(destination_ + L"Keep.txt", "user file");
  WriteFileBytes(destination_ + L"First.txt", "listed");
  WriteFileBytes(destination_ + L"Second.txt", "listed");
  // The list is split at semicolons into four parts: First.txt and Second.txt with full paths, an
  // empty part between the double semicolon, and a relative name. Only the two full paths may be
  // deleted.
  const std::string obsolete = ovmodtest::Narrow(destination_ + L"First.txt;;" + destination_ + L"Second.txt;Relative.txt");
  ovsetuptest::SetProductData({}, "[Product]\nObsoleteFiles=" + obsolete + "\n");
  // The program file marks the destination as holding the product; without it or the start-up
  // flag, the folders would not be removed by name.
  WriteFileBytes(destination_ + Wide(ovsetup::GetProgramFileName()), "the earlier version's program");
  WriteFileBytes(L"Relative.txt", "beside the process");  // a relative part is not a path to delete
  {
    // The inner block ends the life of both settings objects before the clean-up works on their
    // nodes.
    OVSettings finalize(L"Installer\\Finalize", 1);
    finalize.SetString(L"Delete File (0)", L"stale");
    // The old node name has no backslash after "Plugins". The clean-up must carry its value over
    // to Plugins\RemoteControl\Girder and remove the old key.
    OVSettings moved(L"PluginsRemoteControl\\Girder", 1);
    moved.SetString(L"Filename", L"a.dll");
  }

  EXPECT_TRUE(ovsetup::CleanUpOldInstallation(options_));
  EXPECT_FALSE(PathExists(destination_ + L"Plugins\\OVVisualizer.dll"));
  EXPECT_FALSE(PathExists(destination_ + L"Web Pages"));
  EXPECT_FALSE(PathExists(destination_ + L"Data"));
  EXPECT_FALSE(PathExists(destination_ + L"Stores"));
  EXPECT_FALSE(PathExists(destination_ + L"Setup\\z.dll"));
  EXPECT_FALSE(PathExists(destination_ + L"First.txt"));
  EXPECT_FALSE(PathExists(destination_ + L"Second.txt"));
  EXPECT_TRUE(PathExists(destination_ + L"Keep.txt"));
  EXPECT_TRUE(PathExists(L"Relative.txt"));
  // This file lies in the current folder, outside the fixture's folders, so the test removes it
  // itself.
  DeleteFileW(L"Relative.txt");
  EXPECT_EQ(ovsetuptest::ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Installer\\Finalize"), L"Delete File (0)"),
            L"<missing>");
  EXPECT_EQ(ovsetuptest::ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Plugins\\RemoteControl\\Girder"), L"Filename"),
            L"a.dll");
  EXPECT_FALSE(ovsetuptest::RegistryKeyExists(HKEY_CURRENT_USER, NodeKey(L"PluginsRemoteControl")));
  // No file was in use, so everything was deleted at once and nothing was put off.
  EXPECT_EQ(options_.finalizeList.GetCount(), 0);

  // Without a destination nothing is deleted anywhere.
  WriteFileBytes(destination_ + L"Stores\\y.txt", "renewed");
  CSetupOptions noDestination;
  EXPECT_TRUE(ovsetup::CleanUpOldInstallation(noDestination));
  EXPECT_TRUE(PathExists(destination_ + L"Stores\\y.txt"));
}

// A first installation into a folder that holds no installation of the product (one
// the person chose, with folders of their own) removes no folder by its name; the same
// folder as the installation found at start-up is cleaned.
TEST_F(CStaging, CleanUpOldInstallation_LeavesTheFoldersOfAFolderWithoutTheProduct) {
  // Each file stands in for its folder, whose name is one that the clean-up removes when it finds
  // an installation.
  const std::vector<std::wstring> folders = {L"Data\\notes.txt", L"Skins\\mine.xml", L"Stores\\list.txt",
                                             L"Web Pages\\index.htm", L"Setup\\setup.exe"};
  for (const std::wstring& file : folders) WriteFileBytes(destination_ + file, "the person's own");
  EXPECT_TRUE(ovsetup::CleanUpOldInstallation(options_));
  for (const std::wstring& file : folders) EXPECT_TRUE(PathExists(destination_ + file)) << ovmodtest::Narrow(file);

  // The installation found at start-up lives there (the test's process record names the
  // destination as the program folder).
  options_.earlierInstallationFound = true;
  // Only the flag has changed since the first call, so it alone decides between leaving the
  // folders and removing them.
  EXPECT_TRUE(ovsetup::CleanUpOldInstallation(options_));
  for (const std::wstring& file : folders) EXPECT_FALSE(PathExists(destination_ + file)) << ovmodtest::Narrow(file);
}

// The restart flag is enough by itself. Otherwise an entry counts when it has a bar after its
// first character and is not the shell extension's. In the case with two entries b.txt decides, so
// the search must not stop at the first entry.
TEST(CStagingRestart, IsRestartNeeded_EveryEntryButTheShellExtensionsAsksForIt) {
  struct Case {
    std::vector<const wchar_t*> entries;
    bool restartFlag;
    bool needed;
  } cases[] = {
      {{}, false, false},
      {{}, true, true},
      {{L"C:\\P\\Setup\\a.dll|C:\\P\\a.dll"}, false, true},  // the only, and last, entry counts
      {{L"C:\\P\\Setup\\OVShellExt.dll|C:\\P\\OVShellExt.dll"}, false, false},
      {{L"C:\\P\\Setup\\OVSHELLEXT.DLL|C:\\P\\OVShellExt.dll", L"C:\\P\\b.txt|_DELETEFILE"}, false, true},
      {{L"|C:\\P\\a.dll"}, false, false},  // no bar after the first character
      {{L"no bar at all"}, false, false},
  };
  for (const Case& c : cases) {
    // The first entry labels the case; an empty list has none to read, hence the fixed text.
    SCOPED_TRACE(c.entries.empty() ? std::string("no entries") : ovmodtest::Narrow(c.entries[0]));
    CSetupOptions options;
    options.restartNeeded = c.restartFlag;
    for (const wchar_t* entry : c.entries) options.finalizeList.Add(entry);
    EXPECT_EQ(options.IsRestartNeeded(), c.needed);
  }
}

// Feeds damaged entries to both parsers. The expectations hold for either result, so the test can
// fail only by a crash or the like, not by a wrong answer.
TEST(CStagingRestart, IsRestartNeededAndTheEntryKinds_SurviveMutatedEntries) {
  const std::wstring good = L"C:\\P\\Setup\\OVShellExt.dll|C:\\P\\OVShellExt.dll|_DELETEFILE";
  ovtest::ForEachMutation(good, [](const std::wstring& entry) {
    CSetupOptions options;
    // The length is passed along, so that a null character inside a mutated entry does not mark
    // its end.
    options.finalizeList.Add(OVString(entry.c_str(), static_cast<int>(entry.size())));
    const bool needed = options.IsRestartNeeded();
    const bool deletes = ovsetup::IsDeleteEntry(options.finalizeList[0]);
    EXPECT_TRUE(needed || !needed);
    EXPECT_TRUE(deletes || !deletes);
  });
}

TEST_F(CStaging, PersistFinalizeList_NumbersEachKindFromZeroAndSetsTheRunOnceEntry) {
  const std::wstring runOnce = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
  // With nothing to finish the call returns false and must write neither the node nor the run-once
  // value, or the next logon would start a completion without work.
  EXPECT_FALSE(ovsetup::PersistFinalizeList(options_));
  EXPECT_FALSE(ovsetuptest::RegistryKeyExists(HKEY_CURRENT_USER, NodeKey(L"Installer\\Finalize")));
  EXPECT_EQ(ovsetuptest::ReadRegistryString(user_.Get(), runOnce, L"Setupwright Completion"), L"<missing>");

  // The kinds are mixed on purpose: b.dll comes third in the list but is the second install entry,
  // so it must be numbered 1, not 2.
  options_.finalizeList.Add(L"S\\a.dll|T\\a.dll");
  options_.finalizeList.Add(L"T\\old.dll|_DELETEFILE");
  options_.finalizeList.Add(L"S\\b.dll|T\\b.dll");
  options_.registerAtFinish.Add(L"T\\a.dll|_REGISTERFILE");
  EXPECT_TRUE(ovsetup::PersistFinalizeList(options_));
  const std::wstring node = NodeKey(L"Installer\\Finalize");
  EXPECT_EQ(ovsetuptest::ReadRegistryString(HKEY_CURRENT_USER, node, L"Install File (0)"), L"S\\a.dll|T\\a.dll");
  EXPECT_EQ(ovsetuptest::ReadRegistryString(HKEY_CURRENT_USER, node, L"Delete File (0)"), L"T\\old.dll|_DELETEFILE");
  EXPECT_EQ(ovsetuptest::ReadRegistryString(HKEY_CURRENT_USER, node, L"Install File (1)"), L"S\\b.dll|T\\b.dll");
  EXPECT_EQ(ovsetuptest::ReadRegistryString(HKEY_CURRENT_USER, node, L"Register File (0)"), L"T\\a.dll|_REGISTERFILE");
  // Program path and switch each stand in quotes of their own, so a destination with spaces still
  // reads as one path.
  EXPECT_EQ(ovsetuptest::ReadRegistryString(user_.Get(), runOnce, L"Setupwright Completion"),
            L"\"" + destination_ + L"Kitloader.exe\" \"/FinishInstall\"");
}

TEST_F(CStaging, WriteRunMarker_IsUtf16WithItsMarkAndNoLineEndAfterThePath) {
  ovsetuptest::SetProductData({{"ProgramFileName", "Product.exe"}});
  EXPECT_TRUE(ovsetup::WriteRunMarker(options_));
  // The hexadecimal escape ends at the letter O, which is no hexadecimal digit; a letter from A to
  // F there would be taken into the number.
  const std::wstring expected = L"\xFEFFOVFI0001\r\n" + destination_ + L"Product.exe";
  const std::string bytes = ReadFileText(installerFolder_ + L"Finish.txt");
  // Two bytes for each UTF-16 unit, so a line end or null after the path would show up as extra
  // bytes. The check also has to come before the cast below, which reads that many units.
  ASSERT_EQ(bytes.size(), expected.size() * 2);
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), expected.size()), expected);
}

}  // namespace
