/*
 * Checks the shared process record from three sides. The first tests open two accessors inside
 * this process and watch changes pass between them, putting most values back because later tests
 * see the same record. The second group runs the installation search on a registry key of its own
 * under the current user. The third copies a probe program and its module to a scratch folder,
 * starts the program there and compares the name=value report it leaves, since the executable's
 * folder and the first fill of a record need a fresh process.
 */
#include "system/process/OVProcessInfo.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/OVHandle.h"
#include "system/modules/OVModuleTestSupport.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/registry/OVRegKey.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

namespace {

using ovtest::Wide;

TEST(OVProcessInfoRecord, NameAndLayout) {
  EXPECT_EQ(Wide(OVProcessInfo::GetRecordName(1234)), L"Orvane Process Info v2 (1234)");
#ifdef _WIN64
  // Two pointer fields grow by 4 bytes each, and 3,176 + 8 is 3,184.
  EXPECT_EQ(sizeof(OVProcessRecord), 3184u) << "pointer-sized window and filter fields";
#else
  EXPECT_EQ(sizeof(OVProcessRecord), 3176u);
#endif
}

// In this test process the record was filled by this module; a second accessor of the
// same process opens the same record, as a second module would.
TEST(OVProcessInfoRecord, ASecondAccessorSharesTheRecordButCannotMoveTheInstallation) {
  OVProcessInfo* first = GetProcessInfo(true);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->HasRecord());
  // Holds as long as no other accessor of this process claimed the record earlier, because
  // created_ is set by winning the claim and by nothing else.
  EXPECT_TRUE(first->IsCreator());
  EXPECT_EQ(GetProcessInfo(false), first);
  EXPECT_EQ(first->GetMainThreadId() != 0, true);
  EXPECT_EQ(first->GetUserRegistryRoot(), HKEY_CURRENT_USER);
  EXPECT_FALSE(first->GetModulePath().IsEmpty());
  // The module path was stored by Fill, so this compares the folder derived from the record with
  // the one the paths library finds on its own.
  EXPECT_EQ(Wide(first->GetExecutableFolder()), Wide(GetExeFolder()));

  // Made directly and not through GetProcessInfo, which would return the first accessor again. Its
  // constructor finds the byte at filled and neither waits nor fills.
  OVProcessInfo second;
  ASSERT_TRUE(second.HasRecord());
  EXPECT_FALSE(second.IsCreator());
  OVString before = first->GetProgramFolder();
  // With onlyIfCreator set the call returns before it writes, because second did not fill the
  // record.
  second.SetInstallPath(OVString(L"C:\\Elsewhere"), true, true);
  EXPECT_EQ(Wide(first->GetProgramFolder()), Wide(before)) << "only the record's maker may move it this way";

  OVString savedData = first->GetDataFolder();
  OVString savedModules = first->GetModuleFolder();
  // Without onlyIfCreator an accessor that did not make the record may move it too, and with
  // updateFolders the three folders change together, each given its trailing backslash.
  second.SetInstallPath(OVString(L"C:\\Elsewhere"), true, false);
  EXPECT_EQ(Wide(first->GetProgramFolder()), L"C:\\Elsewhere\\");
  EXPECT_EQ(Wide(first->GetDataFolder()), L"C:\\Elsewhere\\");
  EXPECT_EQ(Wide(first->GetModuleFolder()), L"C:\\Elsewhere\\");
  // updateFolders is false here, so the data and module folders are put back one by one below;
  // passing true would set both to the program folder.
  first->SetInstallPath(before, false, false);
  first->SetDataFolder(savedData);
  first->SetModuleFolder(savedModules);

  LONG a = first->NextSequence();
  LONG b = second.NextSequence();
  EXPECT_EQ(b, a + 1) << "one counter for every module";

  int64_t value = first->GetValue64();
  second.SetValue64(-77);
  EXPECT_EQ(first->GetValue64(), -77);
  first->SetValue64(value);
}

TEST(OVProcessInfoRecord, SettersCutAndFixTheirTexts) {
  OVProcessInfo info;
  ASSERT_TRUE(info.HasRecord());
  OVString savedAppData = info.GetAppDataFolder();
  // 3 + 297 makes 300 characters. The backslash is added first and the cut to 259 follows, so the
  // stored text is a plain prefix of longPath without a trailing backslash.
  std::wstring longPath = L"C:\\" + std::wstring(297, L'p');
  info.SetAppDataFolder(OVString(longPath.c_str()));
  EXPECT_EQ(info.GetAppDataFolder().GetLength(), 259);
  EXPECT_EQ(Wide(info.GetAppDataFolder()), longPath.substr(0, 259));
  info.SetAppDataFolder(OVString(L"D:\\x\\\\\\"));
  EXPECT_EQ(Wide(info.GetAppDataFolder()), L"D:\\x\\");
  info.SetAppDataFolder(savedAppData);

  HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x12345678));
  // The address is stored and compared but not used as a filter, so any pointer of full width will
  // do.
  void* filter = &info;  // an object address of this process, pointer-sized
  HWND savedWindow = info.GetMainWindow();
  void* savedFilter = info.GetMessageFilter();
  info.SetMainWindow(window);
  info.SetMessageFilter(filter);
  // Reads through the module's accessor while info did the writing, which shows that the value
  // went through the mapping.
  EXPECT_EQ(GetProcessInfo(true)->GetMainWindow(), window);
  EXPECT_EQ(GetProcessInfo(true)->GetMessageFilter(), filter);
  info.SetMainWindow(savedWindow);
  info.SetMessageFilter(savedFilter);

  // A second predefined root, so the trip through 32 bits is checked with a value other than the
  // one Fill stores.
  info.SetUserRegistryRoot(HKEY_LOCAL_MACHINE);
  EXPECT_EQ(GetProcessInfo(true)->GetUserRegistryRoot(), HKEY_LOCAL_MACHINE);
  info.SetUserRegistryRoot(HKEY_CURRENT_USER);

  info.SetCheckText(OVString(L"module check"));
  EXPECT_TRUE(GetProcessInfo(true)->VerifyCheckText(OVString(L"module check")));
  EXPECT_FALSE(GetProcessInfo(true)->VerifyCheckText(OVString(L"module check!")));
  // 300 characters are stored as 255. The full text then fails on the comparison of texts, while
  // its first 255 characters pass both that and the check value, which was computed from the
  // stored text.
  std::wstring longCheck(300, L'c');
  info.SetCheckText(OVString(longCheck.c_str()));
  EXPECT_FALSE(info.VerifyCheckText(OVString(longCheck.c_str()))) << "cut to 255 characters";
  EXPECT_TRUE(info.VerifyCheckText(OVString(longCheck.substr(0, 255).c_str())));

  bool installer = info.IsInstallerProcess();
  info.SetInstallerFlag(true);
  EXPECT_TRUE(GetProcessInfo(true)->IsInstallerProcess());
  info.SetInstallerFlag(installer);
}

// The search of the installations key, over a key of this test's own.
class OVProcessInfoInstallations : public ::testing::Test {
 protected:
  // The process id keeps two runs at the same time out of each other's key.
  void SetUp() override { path_ = L"Software\\QuaveraTests\\Installations-" + std::to_wstring(GetCurrentProcessId()); }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str()); }
  // A null path creates the sub-key without a "Path" value; an empty one writes the value with no
  // text. The search passes over both.
  void Add(const wchar_t* name, const wchar_t* path) {
    OVRegKey key(HKEY_CURRENT_USER, (path_ + L"\\" + name).c_str(), true, KEY_ALL_ACCESS);
    if (path != nullptr) {
      ASSERT_EQ(key.SetString(L"Path", path), ERROR_SUCCESS);
    }
  }
  // A null value name addresses the key's unnamed value, which the search reads as the default
  // entry's name.
  void SetDefault(const wchar_t* name) {
    OVRegKey key(HKEY_CURRENT_USER, path_.c_str(), true, KEY_ALL_ACCESS);
    ASSERT_EQ(key.SetString(nullptr, name), ERROR_SUCCESS);
  }
  // Hands the search the current user's root instead of the machine's, so these tests need no
  // administrator rights. An empty instance folder takes no part in the match.
  OVString Find(const wchar_t* wanted, const wchar_t* exeFolder, const wchar_t* instanceFolder = L"") {
    return ovsystem::FindInstallationPath(HKEY_CURRENT_USER, path_.c_str(), OVString(wanted), OVString(exeFolder),
                                          OVString(instanceFolder));
  }
  std::wstring path_;
};

TEST_F(OVProcessInfoInstallations, APathHoldingTheProgramWinsOverTheDefault) {
  // Must come before the first Add, which creates the key.
  EXPECT_TRUE(Find(L"", L"C:\\A\\").IsEmpty()) << "no key";
  Add(L"Main", L"C:\\Main");
  Add(L"Portable", L"d:\\apps\\quavera");
  Add(L"NoPath", nullptr);
  Add(L"Empty", L"");
  SetDefault(L"Main");
  // The prefix match wins wherever it is enumerated, in any letter case.
  EXPECT_EQ(Wide(Find(L"", L"D:\\Apps\\Quavera\\bin\\")), L"d:\\apps\\quavera");
  // The executable's folder matches no entry here, so the result comes from the instance folder
  // alone.
  EXPECT_EQ(Wide(Find(L"", L"X:\\", L"D:\\APPS\\QUAVERA\\")), L"d:\\apps\\quavera");
  // Else the default.
  EXPECT_EQ(Wide(Find(L"", L"X:\\Other\\")), L"C:\\Main");
  // A folder that merely starts like an installation is not inside it.
  EXPECT_EQ(Wide(Find(L"", L"D:\\Apps\\QuaveraBeta\\")), L"C:\\Main");
  // A wanted name picks its entry, or nothing.
  EXPECT_EQ(Wide(Find(L"Portable", L"C:\\Main\\")), L"d:\\apps\\quavera");
  // Main holds the executable's folder, yet it is not returned: a wanted name switches the folder
  // search off.
  EXPECT_TRUE(Find(L"portable", L"C:\\Main\\").IsEmpty()) << "names compare exactly";
  // The default now names a sub-key that does not exist, so nothing is remembered during the
  // search and the result is empty.
  SetDefault(L"Missing");
  EXPECT_TRUE(Find(L"", L"X:\\").IsEmpty());
}

// Installation layouts in a temporary folder: the probe program and its second module
// are copied there and started; they report their record.
class OVProcessInfoLayouts : public ::testing::Test {
 protected:
  // The probe has to run from a folder of the test's own, because the marker is looked for beside
  // the executable and the search compares the executable's folder.
  void SetUp() override {
    folder_ = ovmodtest::MakeScratchFolder();
    ovmodtest::CopyModule(L"OVProcessProbe.exe", folder_, L"OVProcessProbe.exe");
    ovmodtest::CopyModule(L"OVProcessProbeModule.dll", folder_, L"OVProcessProbeModule.dll");
  }
  void TearDown() override {
    // RemoveDirectoryW removes empty folders only, so a test that leaves another file there must
    // add its name to this list. Names that were not created simply fail to delete.
    for (const wchar_t* name : {L"OVProcessProbe.exe", L"OVProcessProbeModule.dll", L"Portable.dat", L"report.txt"}) {
      DeleteFileW((folder_ + name).c_str());
    }
    RemoveDirectoryW(folder_.c_str());
    // Set by the one test that writes to the machine's key. The 64-bit view named here has to
    // match the view the sub-key was created in.
    if (!installation_.empty()) {
      RegDeleteKeyExW(HKEY_LOCAL_MACHINE, installation_.c_str(), KEY_WOW64_64KEY, 0);
    }
  }

  // Starts the probe with the report path as its first argument, waits for it to end and returns
  // its report as a map from name to value. Problems are recorded as non-fatal failures, so the
  // calling test goes on with what was read.
  std::map<std::wstring, std::wstring> Run(const std::wstring& arguments = std::wstring()) {
    std::map<std::wstring, std::wstring> facts;
    std::wstring report = folder_ + L"report.txt";
    std::wstring command = L"\"" + folder_ + L"OVProcessProbe.exe\" \"" + report + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write to the command line, so it gets the string's own buffer and not a
    // constant.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.c_str(), &startup,
                        &process)) {
      ADD_FAILURE() << "the probe did not start";
      return facts;
    }
    OVKernelHandle thread(process.hThread), handle(process.hProcess);
    EXPECT_EQ(WaitForSingleObject(handle.Get(), 60000), WAIT_OBJECT_0);
    // Starts as a value other than 0, so a failed query cannot pass for a successful exit.
    DWORD code = 99;
    GetExitCodeProcess(handle.Get(), &code);
    EXPECT_EQ(code, 0u);
    std::wstring text = ovtest::ReadUtf8File(report);
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find(L'\n', start);
      // Lets the last line end without a line break; start then moves past the end of the text and
      // the loop stops.
      if (end == std::wstring::npos) end = text.size();
      std::wstring line = text.substr(start, end - start);
      // Splits at the first equals sign, so a value may contain more of them: "exe.program=C:\a=b"
      // gives the value "C:\a=b".
      size_t equals = line.find(L'=');
      if (equals != std::wstring::npos) facts[line.substr(0, equals)] = line.substr(equals + 1);
      start = end + 1;
    }
    return facts;
  }

  std::wstring folder_;
  std::wstring installation_;
};

TEST_F(OVProcessInfoLayouts, PortableMarkerMakesTheProgramFolderTheInstallation) {
  // The marker is empty because its existence is what counts; its content is not read.
  ovmodtest::WriteTextFile(folder_ + L"Portable.dat", "");
  auto facts = Run();
  EXPECT_EQ(facts[L"exe.created"], L"1");
  EXPECT_EQ(facts[L"exe.portable"], L"1");
  EXPECT_EQ(facts[L"exe.program"], folder_);
  EXPECT_EQ(facts[L"exe.data"], folder_);
  EXPECT_EQ(facts[L"exe.modules"], folder_);
  EXPECT_EQ(facts[L"exe.loaderFolder"], folder_) << "the loader takes its folder from the record";
  EXPECT_EQ(facts[L"exe.appdata"], folder_ + L"Application Data\\");
  // The program draws 100 and 101, and the module's 102 below continues the same counter.
  EXPECT_EQ(facts[L"exe.sequence"], L"100,101");
  // The second module opened the record the program made.
  EXPECT_EQ(facts[L"module.created"], L"0");
  EXPECT_EQ(facts[L"module.program"], folder_);
  // The module did not fill the record, so its attempt with onlyIfCreator leaves the folder alone.
  EXPECT_EQ(facts[L"module.afterOnlyIfCreator"], folder_);
  EXPECT_EQ(facts[L"module.sequence"], L"102");
  EXPECT_EQ(facts[L"exe.afterMove"], folder_ + L"Moved\\");
}

// The reverse of the test above: the module wins the claim and draws 100, the program opens the
// finished record, and the folders come out the same because both look beside the same executable.
TEST_F(OVProcessInfoLayouts, TheSecondModuleMayMakeTheRecord) {
  ovmodtest::WriteTextFile(folder_ + L"Portable.dat", "");
  auto facts = Run(L"module-first");
  EXPECT_EQ(facts[L"module.created"], L"1");
  EXPECT_EQ(facts[L"exe.created"], L"0");
  EXPECT_EQ(facts[L"exe.program"], folder_);
  EXPECT_EQ(facts[L"module.sequence"], L"100");
  EXPECT_EQ(facts[L"exe.sequence"], L"101,102");
}

// Relies on a machine whose installations key has no entry holding the scratch folder and no
// default entry with a path; either would fill the folders expected to be empty.
TEST_F(OVProcessInfoLayouts, WithoutMarkerOrEntryTheFoldersAreEmpty) {
  auto facts = Run();
  EXPECT_EQ(facts[L"exe.created"], L"1");
  EXPECT_EQ(facts[L"exe.portable"], L"0");
  EXPECT_EQ(facts[L"exe.program"], L"");
  EXPECT_EQ(facts[L"exe.data"], L"");
  EXPECT_EQ(facts[L"exe.modules"], L"");
  EXPECT_EQ(facts[L"exe.appdata"], Wide(GetRoamingAppDataFolder())) << "the roaming folder all the same";
  EXPECT_EQ(facts[L"exe.executable"], folder_);
}

// An installation entry under the machine's installations key (a sub-key of this test's
// own; the key's unnamed value, which every process of the prefix would read, is never
// touched).
TEST_F(OVProcessInfoLayouts, AnInstallationEntryHoldingTheProgramIsFound) {
  // Assigned before the key is created, so TearDown removes the sub-key even when an assertion
  // below ends the test early.
  installation_ = L"Software\\Orvane\\Vireo\\Installations\\QuaveraTest-" + std::to_wstring(GetCurrentProcessId());
  {
    OVRegKey key;
    LONG status = key.Create(HKEY_LOCAL_MACHINE, installation_.c_str(), nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, nullptr);
    // Creating a key under the machine's root takes rights that an ordinary account lacks, so a
    // refusal skips the test and does not fail it.
    if (status == ERROR_ACCESS_DENIED) GTEST_SKIP() << "the machine key is not writable here";
    ASSERT_EQ(status, ERROR_SUCCESS);
    std::wstring upper = folder_;
    for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
    // For a folder "C:\Tmp\x\" the entry holds "C:\TMP\X". The search must add the backslash and
    // ignore letter case to see that it holds the program.
    upper.pop_back();  // stored without its trailing backslash, in another letter case
    ASSERT_EQ(key.SetString(L"Path", upper.c_str()), ERROR_SUCCESS);
  }
  auto facts = Run();
  std::wstring upper = folder_;
  for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
  EXPECT_EQ(facts[L"exe.portable"], L"0");
  // The path is kept in the letter case of the registry, and SetInstallPath adds the backslash
  // that was left out, so upper is used here with its backslash.
  EXPECT_EQ(facts[L"exe.program"], upper);
  EXPECT_EQ(facts[L"exe.modules"], upper);
  EXPECT_EQ(facts[L"exe.appdata"], Wide(GetRoamingAppDataFolder()));
}

}  // namespace
