#include "installer/engine/CInstallEngine.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "installer/engine/CShellRegistration.h"
#include "installer/engine/CStaging.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupProduct.h"
#include "installer/options/CSetupTestSupport.h"
#include "shell/associations/OVShellTestSupport.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/settings/OVSettings.h"
#include "testing/OVTestStrings.h"

namespace {

using ovsetuptest::PathExists;
using ovsetuptest::ReadFileText;
using ovsetuptest::WriteFileBytes;
using ovtest::Wide;

// What the delayed-move stand-in was asked, and what it answers.
std::vector<std::wstring> g_delayedMoves;
// FALSE plays a Windows that refuses the move, which sends the engine to the finalize list
// instead.
BOOL g_delayedMoveAnswer = TRUE;
// Has the signature of MoveFileExW and notes each request as "existing -> target flags", with the
// flags in decimal. Nothing is moved now or at a restart, so a target in use keeps its old bytes
// and the staged copy stays where a test can read it.
BOOL WINAPI RecordDelayedMove(LPCWSTR existing, LPCWSTR target, DWORD flags) {
  g_delayedMoves.push_back(std::wstring(existing) + L" -> " + target + L" " + std::to_wstring(flags));
  return g_delayedMoveAnswer;
}

// A global because the hook is a plain function pointer and can carry no state of its own.
int g_shellRegistrations = 0;
void CountShellRegistration() {
  ++g_shellRegistrations;
}

// The engine keeps a reference to options_, so a test sees what a call decided by reading its
// flags and lists afterwards, and may reset a flag between two calls on the same engine.
class CInstallEngineFiles : public ovsetuptest::SetupTest {
 protected:
  // The base set-up comes first because the installer folder and the destination used below are
  // its members. The destination is made here since the engine expects the folder to exist before
  // it runs.
  void SetUp() override {
    SetupTest::SetUp();
    options_.SetInstallerFolder(installerFolder_.c_str());
    options_.SetDestinationFolder(destination_.c_str());
    CreateDirectoryW(destination_.c_str(), nullptr);
    g_delayedMoves.clear();
    g_delayedMoveAnswer = TRUE;
    ovsetup::SetDelayedMoveForTesting(&RecordDelayedMove);
    g_shellRegistrations = 0;
    ovsetup::SetShellRegistrationForTesting(&CountShellRegistration);
    // The last group of a class id has 12 digits, so the process tag is padded with zeros on the
    // left: a tag of 4 characters gets 8 zeros. The tag must not be longer than 12, because the
    // subtraction is unsigned and would wrap to a huge count.
    clsid_ = L"{6B1A5E00-5E7A-4C11-9A31-" + std::wstring(12 - ovsetuptest::ProcessTag().size(), L'0') +
             ovsetuptest::ProcessTag() + L"}";
    // Child processes inherit the environment by default, so a library registered by a separate
    // RegSvr32 gets the same class id as one registered in this process.
    SetEnvironmentVariableW(L"OV_TEST_COM_CLSID", clsid_.c_str());
  }
  // Takes the hooks out before the base cleans up, so no later test calls into these globals. The
  // class key lies in the real user hive and is deleted while clsid_ still names it.
  void TearDown() override {
    ovsetup::SetDelayedMoveForTesting(nullptr);
    ovsetup::SetShellRegistrationForTesting(nullptr);
    RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\Classes\\CLSID\\" + clsid_).c_str());
    SetEnvironmentVariableW(L"OV_TEST_COM_CLSID", nullptr);
    SetupTest::TearDown();
  }
  // Reads the unnamed default value of InprocServer32, where COM keeps the path of the library.
  // "<missing>" means that nothing has registered the class yet.
  std::wstring RegisteredServer() {
    return ovsetuptest::ReadRegistryString(HKEY_CURRENT_USER,
                                           L"Software\\Classes\\CLSID\\" + clsid_ + L"\\InprocServer32", L"");
  }
  std::wstring Source(const std::wstring& name) { return installerFolder_ + L"Source\\" + name; }

  CSetupOptions options_;
  std::wstring clsid_;
};

// Walks the version rule through a table, then uses the read-only attribute to tell a skipped copy
// from a repeated one.
TEST_F(CInstallEngineFiles, InstallFile_CopiesLibrariesOnlyWhenNewerUnlessForced) {
  CInstallEngine engine(options_);
  CreateDirectoryW((installerFolder_ + L"Source").c_str(), nullptr);
  // Needs a file with a real version resource: Tool.exe must rank above both a missing target and
  // one without a version, which count as version 0.
  ovmodtest::CopyModule(L"OVVersioned.dll", installerFolder_ + L"Source\\", L"Tool.exe");
  WriteFileBytes(Source(L"Unversioned.dll"), "plain bytes");
  WriteFileBytes(Source(L"Readme.txt"), "new text");

  struct Case {
    const wchar_t* name;
    const char* targetBefore;  // null: no target
    bool force;
    bool copied;
  } cases[] = {
      {L"Tool.exe", nullptr, false, true},  // newer than nothing
      {L"Tool.exe", "old, without version", false, true},
      {L"Unversioned.dll", nullptr, false, false},  // version 0 is not higher than 0
      {L"Unversioned.dll", "old", true, true},
      {L"Readme.txt", "old text", false, true},  // not a library: always copied
  };
  // One engine serves all rows. "Sub\" is not made beforehand, so the first row also needs
  // InstallFile to create the missing folder of its target.
  for (const Case& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.name));
    const std::wstring target = destination_ + L"Sub\\" + c.name;
    // Names recur in the table, so what an earlier row copied must go first; a row with a null
    // targetBefore then really starts without a target.
    DeleteFileW(target.c_str());
    if (c.targetBefore != nullptr) WriteFileBytes(target, c.targetBefore);
    OVStringArray registerList;
    // True is expected in the uncopied row as well: the result tells whether the file applies to
    // this Windows, not whether it was copied.
    EXPECT_TRUE(engine.InstallFile(Source(c.name).c_str(), target.c_str(), c.force, nullptr, &registerList));
    // Compares contents instead of existence, so an old target left in place counts as not copied.
    // In the third row the source holds "plain bytes" and there is no target, so the two differ
    // and match copied = false.
    EXPECT_EQ(ReadFileText(target) == ReadFileText(Source(c.name)), c.copied);
  }
  // The same version again, not forced: the target stays.
  const std::wstring target = destination_ + L"Sub\\Tool.exe";
  // The second row left Tool.exe here with the source's version. Marking it read-only gives a
  // trace that a copy would wipe out, since both files hold the same bytes and their contents
  // could not show one.
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(engine.InstallFile(Source(L"Tool.exe").c_str(), target.c_str(), false, nullptr, nullptr));
  EXPECT_NE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY, 0u) << "not copied again";
  // CopyFileW refuses a read-only target, so this passes only when the engine deals with the
  // attribute before it copies.
  EXPECT_TRUE(engine.InstallFile(Source(L"Tool.exe").c_str(), target.c_str(), true, nullptr, nullptr));
  EXPECT_EQ(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY, 0u)
      << "a forced copy replaces a read-only target";
}

// Goes through the ways a COM library is registered, using one class id throughout, so each
// registration overwrites the path that the one before it wrote.
TEST_F(CInstallEngineFiles, InstallFile_RegistersComLibrariesCopiedOrNot) {
  CInstallEngine engine(options_);
  CreateDirectoryW((installerFolder_ + L"Source").c_str(), nullptr);
  ovmodtest::CopyModule(L"OVTestComServer.dll", installerFolder_ + L"Source\\", L"OVTestComServer.dll");
  const std::wstring target = destination_ + L"OVTestComServer.dll";

  OVStringArray registerList;
  EXPECT_TRUE(engine.InstallFile(Source(L"OVTestComServer.dll").c_str(), target.c_str(), true, nullptr, &registerList));
  ASSERT_EQ(registerList.GetCount(), 1);
  EXPECT_EQ(Wide(registerList[0]), target);
  EXPECT_EQ(RegisteredServer(), L"<missing>") << "a listed library waits for the registration step";

  // Without a list it is registered at once, also when it was not copied (same version).
  EXPECT_TRUE(engine.InstallFile(Source(L"OVTestComServer.dll").c_str(), target.c_str(), false, nullptr, nullptr));
  // Compared without regard to case, as Windows paths are: the registered path need not be spelled
  // like the one passed in.
  EXPECT_EQ(_wcsicmp(RegisteredServer().c_str(), target.c_str()), 0);

  // A 64-bit file below "x64\" is copied on 64-bit Windows and registered by RegSvr32.
  const std::wstring x64Target = destination_ + L"x64\\OVTestComServer.dll";
  // Holds on 64-bit Windows only; on 32-bit Windows InstallFile returns false for a target below
  // "x64\" and copies nothing.
  EXPECT_TRUE(engine.InstallFile(Source(L"OVTestComServer.dll").c_str(), x64Target.c_str(), true, nullptr, nullptr));
  EXPECT_TRUE(PathExists(x64Target));
  // The path has changed from the destination's copy to the one below "x64\", and it is read
  // straight after the call, so InstallFile must have waited for the registration to finish.
  EXPECT_EQ(_wcsicmp(RegisteredServer().c_str(), x64Target.c_str()), 0);

  // The outside modules are copied elsewhere and passed over here.
  WriteFileBytes(Source(L"OVTools.dll"), "module");
  // Even force does not make InstallFile copy an outside module, and passing it over still returns
  // true.
  EXPECT_TRUE(engine.InstallFile(Source(L"OVTools.dll").c_str(), (destination_ + L"OVTools.dll").c_str(), true, nullptr,
                                 nullptr));
  EXPECT_FALSE(PathExists(destination_ + L"OVTools.dll"));
}

// Takes one blocked file through the delayed move, the shell extension's exception and the refused
// move. The handles stay open to the end, so no target can be written at any stage.
TEST_F(CInstallEngineFiles, InstallFile_FileInUseWaitsForTheRestartOrTheFinalizeList) {
  CInstallEngine engine(options_);
  WriteFileBytes(Source(L"Player.dat"), "new");
  WriteFileBytes(Source(L"OVShellExt.dll"), "new extension");
  WriteFileBytes(destination_ + L"Player.dat", "old");
  WriteFileBytes(destination_ + L"OVShellExt.dll", "old extension");
  // Held open as a running program holds its files: others may read, nobody may write.
  OVFileHandle held(CreateFileW((destination_ + L"Player.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  OVFileHandle heldExtension(CreateFileW((destination_ + L"OVShellExt.dll").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                         nullptr, OPEN_EXISTING, 0, nullptr));
  // Without this handle the target would be free, the copy would succeed and the checks below
  // would fail for the wrong reason.
  ASSERT_TRUE(held.IsValid());

  EXPECT_TRUE(engine.InstallFile(Source(L"Player.dat").c_str(), (destination_ + L"Player.dat").c_str(), true, nullptr,
                                 nullptr));
  ASSERT_EQ(g_delayedMoves.size(), 1u);
  // The flags 5 are MOVEFILE_REPLACE_EXISTING (1) plus MOVEFILE_DELAY_UNTIL_REBOOT (4). The source
  // is the staged copy in the destination's "Setup\" folder, not the payload, which may be gone by
  // the restart.
  EXPECT_EQ(g_delayedMoves[0], destination_ + L"Setup\\Player.dat -> " + destination_ + L"Player.dat 5");
  EXPECT_EQ(ReadFileText(destination_ + L"Setup\\Player.dat"), "new");
  EXPECT_TRUE(options_.restartNeeded);
  // An accepted move leaves nothing for the finalize list; a file goes one way or the other, not
  // both.
  EXPECT_EQ(options_.finalizeList.GetCount(), 0);

  // The shell extension waits too, but asks for no restart: its registration waits.
  options_.restartNeeded = false;
  OVStringArray registerList;
  EXPECT_TRUE(engine.InstallFile(Source(L"OVShellExt.dll").c_str(), (destination_ + L"OVShellExt.dll").c_str(), true,
                                 nullptr, &registerList));
  EXPECT_FALSE(options_.restartNeeded);
  EXPECT_FALSE(options_.shellExtensionInPlace);
  // Registering now would load the old library still in place, so the extension stays out of the
  // caller's list and is noted for the finish with the "|_REGISTERFILE" mark.
  EXPECT_EQ(registerList.GetCount(), 0);
  ASSERT_EQ(options_.registerAtFinish.GetCount(), 1);
  EXPECT_EQ(Wide(options_.registerAtFinish[0]), destination_ + L"OVShellExt.dll|_REGISTERFILE");

  // When Windows takes no move, the staged copy goes into the finalize list.
  g_delayedMoveAnswer = FALSE;
  EXPECT_TRUE(engine.InstallFile(Source(L"Player.dat").c_str(), (destination_ + L"Player.dat").c_str(), true, nullptr,
                                 nullptr));
  ASSERT_EQ(options_.finalizeList.GetCount(), 1);
  // An entry is the staged path and the target joined by "|". The flag checked next stays false
  // since its reset above, while IsRestartNeeded also counts a filled finalize list.
  EXPECT_EQ(Wide(options_.finalizeList[0]), destination_ + L"Setup\\Player.dat|" + destination_ + L"Player.dat");
  EXPECT_FALSE(options_.restartNeeded);
  EXPECT_TRUE(options_.IsRestartNeeded()) << "the entry asks for the restart";
  EXPECT_EQ(ReadFileText(destination_ + L"Player.dat"), "old");
}

// The two files add up to 300 + 100 = 400 bytes, so the bar stands at 100 only once both are
// counted. The source is given once without and once with a trailing backslash, and both forms
// must work.
TEST_F(CInstallEngineFiles, InstallFolder_ProgressByBytesAndAnEmptyPayloadDoesNotDivideByZero) {
  CInstallEngine engine(options_);
  WriteFileBytes(Source(L"a.txt"), std::string(300, 'a'));
  WriteFileBytes(Source(L"Deep\\b.txt"), std::string(100, 'b'));
  ovsetuptest::RecordingProgress page;
  engine.InstallFolder((installerFolder_ + L"Source").c_str(), destination_.c_str(), true, &page, nullptr);
  EXPECT_EQ(ReadFileText(destination_ + L"a.txt"), std::string(300, 'a'));
  EXPECT_EQ(ReadFileText(destination_ + L"Deep\\b.txt"), std::string(100, 'b'));
  EXPECT_TRUE(page.Has(L"range 0..100"));
  EXPECT_EQ(page.lines.back(), L"pos 100");

  ovsetuptest::RecordingProgress emptyPage;
  WriteFileBytes(installerFolder_ + L"Empty\\zero.txt", "");
  // The only file has 0 bytes, so the total is 0 and a share of it cannot be computed; the
  // progress must still end at 100.
  engine.InstallFolder((installerFolder_ + L"Empty\\").c_str(), destination_.c_str(), true, &emptyPage, nullptr);
  EXPECT_EQ(emptyPage.lines.back(), L"pos 100");
}

// Adds what Run needs beyond single files: product data, modules, a system file, the licence and a
// key name for the uninstall entry.
class CInstallEngineRun : public CInstallEngineFiles {
 protected:
  void SetUp() override {
    CInstallEngineFiles::SetUp();
    ovsetuptest::SetProductData({{"InstallationName", "Quavera Test Installation"},
                                 {"ProgramFileName", "Product.exe"},
                                 {"LauncherName", "Launcher.exe"},
                                 {"Title", "Quavera Product"},
                                 {"DisplayVersion", "2.5.1"},
                                 {"WebAddress", "https://quavera.example/help"}});
    const std::wstring payload = installerFolder_ + L"Auralith\\";
    CreateDirectoryW(payload.c_str(), nullptr);
    // A copy of the versioned module, because plain bytes named .exe would count as version 0 and
    // be passed over in an empty destination unless the copy were forced.
    ovmodtest::CopyModule(L"OVVersioned.dll", payload, L"Product.exe");
    WriteFileBytes(payload + L"OVTools.dll", "module bytes");
    WriteFileBytes(payload + L"Data\\Default Art\\application.ico", "icon");
    WriteFileBytes(payload + L"Skins\\Standard View\\main.xml", "<QZMS/>");
    WriteFileBytes(installerFolder_ + L"License.txt", "licence");
    systemFile_ = L"OVSetupTest" + ovsetuptest::ProcessTag() + L".txt";
    WriteFileBytes(installerFolder_ + L"System\\Always Overwrite\\" + systemFile_, "system file");
    // The Windows system folder of the tests: a scratch folder of their own.
    systemFolder_ = ovmodtest::MakeScratchFolder();
    options_.SetSystemFolderForTesting(systemFolder_.c_str());
    // Without this name WriteUninstallEntry writes nothing, and the tests that read the entry
    // would find no key.
    options_.uninstallKeyName = L"Quavera Test Installation";
    options_.distributorID = L"ACME";
  }
  std::wstring UninstallKey() {
    return L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quavera Test Installation";
  }

  std::wstring systemFile_;
  std::wstring systemFolder_;
};

// Fills the destination with leftovers of an earlier installation, runs the whole step once and
// then checks the page, the files, the record and the uninstall entry in turn.
TEST_F(CInstallEngineRun, Run_CopiesRecordsAndWritesTheUninstallEntry) {
  // What the earlier version left: its program, an obsolete file, the staging folder, a
  // finalize list.
  WriteFileBytes(destination_ + L"Product.exe", "earlier program");
  WriteFileBytes(destination_ + L"OVWebServer.dll", "obsolete");
  WriteFileBytes(destination_ + L"Setup\\stale.dll", "staged");
  WriteFileBytes(destination_ + L"Skins\\Old Skin\\main.xml", "old skin");
  {
    // The inner scope ends this settings object before the engine starts, so the test holds none
    // open while the clean-up removes the stale entry.
    OVSettings finalize(L"Installer\\Finalize", 1);
    finalize.SetString(L"Install File (0)", L"stale");
  }
  ovsetuptest::RecordingProgress page;
  CInstallEngine engine(options_);
  engine.Run(&page);

  EXPECT_EQ(page.nextSteps, 1);
  EXPECT_EQ(page.aborts, 0);
  EXPECT_EQ(page.lines.front(),
            L"header Copying Files | Please wait while Setupwright copies and registers files. | no cancel");
  // The steps in their order, as the status line shows them.
  std::vector<std::wstring> statuses;
  // Progress and status lines arrive mixed, so only the status lines are gathered. rfind with
  // position 0 can match only at the start of the line, which makes it a prefix test.
  for (const std::wstring& line : page.lines) {
    if (line.rfind(L"status ", 0) == 0) statuses.push_back(line);
  }
  // The order matters: a clean-up after the copy could delete new files, and the libraries can be
  // registered only once they are in place.
  const std::vector<std::wstring> expectedStatuses = {
      L"status Cleaning installation directory...",
      L"status Loading default library and settings...",
      L"status Upgrading from previous version...",
      L"status Installing system files...",
      L"status Installing " + std::wstring(ovsetup::GetProgramName().GetText()) + L" program files...",
      L"status Registering program files...",
      L"status Creating registry settings...",
  };
  EXPECT_EQ(statuses, expectedStatuses);
  // The page moves on as the very last act, when no work of the engine is left.
  EXPECT_EQ(page.lines.back(), L"next");
  EXPECT_FALSE(PathExists(destination_ + L"OVWebServer.dll"));
  EXPECT_FALSE(PathExists(destination_ + L"Setup\\stale.dll"));
  // The whole old skin folder goes, although the payload has no file of that name to overwrite it.
  EXPECT_FALSE(PathExists(destination_ + L"Skins\\Old Skin"));
  EXPECT_EQ(ovsetuptest::ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Installer\\Finalize"), L"Install File (0)"),
            L"<missing>");

  EXPECT_TRUE(PathExists(destination_ + L"Product.exe"));
  EXPECT_EQ(ReadFileText(destination_ + L"OVTools.dll"), "module bytes");
  EXPECT_EQ(ReadFileText(destination_ + L"License.txt"), "licence");
  EXPECT_EQ(ReadFileText(destination_ + L"Skins\\Standard View\\main.xml"), "<QZMS/>");
  EXPECT_EQ(ReadFileText(systemFolder_ + systemFile_), "system file");
  EXPECT_EQ(g_shellRegistrations, 1);

  const std::wstring record = L"Software\\Orvane\\Vireo\\Installations";
  // A null value name reads the key's default value, which names the installation; its details lie
  // in the subkey of the same name.
  EXPECT_EQ(ovsetuptest::ReadRegistryString(machine_.Get(), record, nullptr), L"Quavera Test Installation");
  EXPECT_EQ(ovsetuptest::ReadRegistryString(machine_.Get(), record + L"\\Quavera Test Installation", L"Path"),
            destination_);
  EXPECT_NE(ovsetuptest::ReadRegistryString(machine_.Get(), record + L"\\Quavera Test Installation", L"Version"), L"");
  EXPECT_EQ(ovsetuptest::ReadRegistryString(machine_.Get(), record + L"\\Quavera Test Installation", L"Launcher Name"),
            L"Launcher.exe");
  EXPECT_EQ(ovsetuptest::ReadRegistryString(machine_.Get(), record + L"\\Quavera Test Installation", L"Uninstall Key"),
            L"Quavera Test Installation");
  // The last argument is the answer for a missing value, so anything but 0 shows that the value
  // was written.
  EXPECT_NE(ovsetuptest::ReadRegistryDword(machine_.Get(), record + L"\\Quavera Test Installation", L"OS Version", 0),
            0u);
  EXPECT_EQ(ovsetuptest::ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Installer"), L"Distributor ID"), L"ACME");
  EXPECT_EQ(ovsetuptest::ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Installer"), L"Install Directory"),
            destination_);

  const std::wstring uninstall = UninstallKey();
  struct Value {
    const wchar_t* name;
    std::wstring expected;
  } values[] = {
      {L"DisplayName", L"Quavera Product"},
      {L"HelpLink", L"https://quavera.example/help"},
      {L"URLUpdateInfo", L"https://quavera.example/help"},
      {L"URLInfoAbout", L"https://quavera.example/help"},
      {L"InstallLocation", destination_},
      {L"Publisher", L"Orvane, Inc."},
      {L"DisplayVersion", L"2.5.1"},
      {L"DisplayIcon", destination_ + L"Data\\Default Art\\application.ico"},
      {L"UninstallString", L"\"" + destination_ + L"OVMediaUninstall.exe\""},
  };
  // The three web values all come from the single WebAddress of the product data. The uninstall
  // command is quoted because the destination may contain spaces, while the icon path stands bare.
  for (const Value& value : values) {
    EXPECT_EQ(ovsetuptest::ReadRegistryString(machine_.Get(), uninstall, value.name), value.expected)
        << ovmodtest::Narrow(value.name);
  }
}

// A first installation: nothing was found at start-up, so the process knows no
// installation folder until the engine names the destination. Every command, icon and
// protocol of the shell integration, and the uninstall entry, then name the installed
// program by its full path.
TEST_F(CInstallEngineRun, Run_TheShellAndUninstallEntriesNameTheInstalledProgram) {
  // Clears the path the process already knows, so the right folder in the entries can come only
  // from the engine setting it during Run.
  info_->SetInstallPath(OVString(), false, false);
  ovsetup::SetShellRegistrationForTesting(nullptr);
  {
    // Must be alive both during Run, whose shell keys it catches, and during the reads through
    // roots.Get; hence the block around them.
    ovshelltest::RedirectedRoots roots;
    ovsetuptest::RecordingProgress page;
    CInstallEngine engine(options_);
    engine.Run(&page);
    ASSERT_EQ(page.nextSteps, 1);

    const std::wstring program = destination_ + L"Product.exe";
    const std::wstring prefix = L"QuaveraSetupTest" + ovsetuptest::ProcessTag() + L".1";
    // A null value means the key's default value. The last row is the other way round: the
    // program's path is the name of the value and "Yes" its data. Its pointer into program stays
    // valid because program outlives the table.
    struct Expected {
      ovshelltest::Root root;
      std::wstring key;
      const wchar_t* value;
      std::wstring data;
    } expected[] = {
        {ovshelltest::kClasses, prefix + L".Mime\\shell\\open\\command", nullptr, L"\"" + program + L"\" /Mime \"%L\""},
        {ovshelltest::kClasses, prefix + L".Pack\\shell\\open\\command", nullptr,
         L"\"" + destination_ + L"Kitloader.exe\" /Install \"%L\""},
        {ovshelltest::kClasses, L"quavera\\shell\\open\\command", nullptr, L"\"" + program + L"\" /Protocol \"%L\""},
        {ovshelltest::kUser, L"Software\\Netscape\\Netscape Navigator\\User Trusted External Applications",
         program.c_str(), L"Yes"},
    };
    for (const Expected& e : expected) {
      SCOPED_TRACE(ovmodtest::Narrow(e.key));
      EXPECT_EQ(ovshelltest::ReadString(roots.Get(e.root), e.key, e.value), e.data);
    }
    // The product data names no launcher: the keyboard's Media key would start the
    // program, which plays nothing.
    EXPECT_FALSE(
        ovshelltest::KeyExists(roots.Get(ovshelltest::kUser),
                               L"SOFTWARE\\Microsoft\\Keyboard\\Native Media Players\\" + ovsetuptest::ProductName()));
  }
  EXPECT_EQ(std::wstring(GetProcessInfo(true)->GetProgramFolder().GetText()), destination_);
  EXPECT_EQ(ovsetuptest::ReadRegistryString(machine_.Get(), UninstallKey(), L"DisplayIcon"),
            destination_ + L"Data\\Default Art\\application.ico");
  EXPECT_EQ(ovsetuptest::ReadRegistryString(machine_.Get(), UninstallKey(), L"UninstallString"),
            L"\"" + destination_ + L"OVMediaUninstall.exe\"");
}

// A portable run copies the program files, the module and the licence but leaves the machine root
// and the system folder alone. The install directory is still written to the user's settings.
TEST_F(CInstallEngineRun, Run_PortableWritesNoRecordNoUninstallEntryAndNoSystemFiles) {
  options_.portable = true;
  ovsetuptest::RecordingProgress page;
  CInstallEngine engine(options_);
  engine.Run(&page);
  EXPECT_EQ(page.nextSteps, 1);
  EXPECT_TRUE(PathExists(destination_ + L"Product.exe"));
  EXPECT_TRUE(PathExists(destination_ + L"OVTools.dll"));
  EXPECT_TRUE(PathExists(destination_ + L"License.txt"));
  EXPECT_FALSE(PathExists(systemFolder_ + systemFile_));
  EXPECT_FALSE(ovsetuptest::RegistryKeyExists(machine_.Get(), L"Software\\Orvane\\Vireo\\Installations"));
  EXPECT_FALSE(ovsetuptest::RegistryKeyExists(machine_.Get(), UninstallKey()));
  EXPECT_EQ(ovsetuptest::ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Installer"), L"Install Directory"),
            destination_);
}

TEST_F(CInstallEngineRun, Run_AModuleInUseAsksToRetryAndGivingUpAbortsTheInstallation) {
  WriteFileBytes(destination_ + L"OVTools.dll", "running module");
  OVFileHandle held(CreateFileW((destination_ + L"OVTools.dll").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  // Answers the retry question. The critical error that follows is the second message and is only
  // counted and read.
  QueueAnswer(L"Cancel");
  ovsetuptest::RecordingProgress page;
  CInstallEngine engine(options_);
  engine.Run(&page);
  EXPECT_EQ(page.aborts, 1);
  EXPECT_EQ(page.nextSteps, 0);
  ASSERT_EQ(MessageCount(), 2);
  std::wstring caption;
  EXPECT_NE(
      MessageText(0, &caption).find(L"Please ensure that the file '" + destination_ + L"OVTools.dll' is not in use."),
      std::wstring::npos);
  EXPECT_EQ(caption, L"Failure Copying System File");
  MessageText(1, &caption);
  EXPECT_EQ(caption, L"Install Error");
  // Modules are copied before the program files, so a missing Product.exe shows that giving up
  // stopped the run at once.
  EXPECT_FALSE(PathExists(destination_ + L"Product.exe"));
}

// A program file that is in use and cannot be staged either (the destination takes no
// more files; here a file stands where the staging folder would go) is not passed over
// as if installed: the person is asked to retry, and giving up ends the installation
// with the critical error, before the registration and the uninstall entry.
TEST_F(CInstallEngineRun, Run_AProgramFileNeitherCopiedNorStagedAsksToRetryAndGivingUpAborts) {
  WriteFileBytes(destination_ + L"Product.exe", "running program");
  // A file of this name keeps the staging folder from being created, so the engine can neither
  // overwrite the running program nor put a copy aside.
  WriteFileBytes(destination_ + L"Setup", "not a folder");
  OVFileHandle held(CreateFileW((destination_ + L"Product.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held.IsValid());
  // Answers are used in order: Retry leads to a second attempt, which fails in the same way as the
  // file is still held, and Cancel then gives up. That makes three messages: two questions and the
  // critical error.
  QueueAnswer(L"Retry");
  QueueAnswer(L"Cancel");
  ovsetuptest::RecordingProgress page;
  CInstallEngine engine(options_);
  engine.Run(&page);
  EXPECT_EQ(page.aborts, 1);
  EXPECT_EQ(page.nextSteps, 0);
  EXPECT_TRUE(engine.GaveUp());
  ASSERT_EQ(MessageCount(), 3);
  std::wstring caption;
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(MessageText(i, &caption).find(L"Please ensure that the file '" + destination_ +
                                            L"Product.exe' is not in use."),
              std::wstring::npos);
    EXPECT_EQ(caption, L"Failure Copying System File");
  }
  MessageText(2, &caption);
  EXPECT_EQ(caption, L"Install Error");
  // A failed staging must leave no entry, since the finalize list would otherwise name a staged
  // file that does not exist.
  EXPECT_EQ(options_.finalizeList.GetCount(), 0);
  EXPECT_FALSE(options_.restartNeeded);
  EXPECT_FALSE(page.Has(L"status Registering program files..."));
  EXPECT_FALSE(ovsetuptest::RegistryKeyExists(machine_.Get(), UninstallKey()));
}

// CreateShortcut works through COM, so the thread is initialised first. SUCCEEDED also admits
// S_FALSE, given when COM was already initialised here; that too must be balanced by
// CoUninitialize.
TEST_F(CInstallEngineRun, CreateShortcut_WritesALinkTheShellReadsBack) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  const std::wstring link = destination_ + L"Product.lnk";
  const std::wstring target = destination_ + L"Product.exe";
  CreateDirectoryW(destination_.c_str(), nullptr);
  WriteFileBytes(target, "program");
  EXPECT_EQ(CreateShortcut(target.c_str(), link.c_str(), L"/MediaServer", L"Media", L"C:\\icon.ico"), S_OK);
  IShellLinkW* shellLink = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                             reinterpret_cast<void**>(&shellLink)),
            S_OK);
  IPersistFile* file = nullptr;
  ASSERT_EQ(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
  // Load fills this fresh link object from the file, so the values read next come from the disk
  // and not from the object that saved them.
  ASSERT_EQ(file->Load(link.c_str(), STGM_READ), S_OK);
  wchar_t text[MAX_PATH];
  shellLink->GetArguments(text, MAX_PATH);
  EXPECT_STREQ(text, L"/MediaServer");
  shellLink->GetPath(text, MAX_PATH, nullptr, 0);
  EXPECT_EQ(_wcsicmp(text, target.c_str()), 0);
  // Both interfaces are released before CoUninitialize, after which COM objects of this thread
  // must no longer be used.
  file->Release();
  shellLink->Release();
  CoUninitialize();
}

}  // namespace
