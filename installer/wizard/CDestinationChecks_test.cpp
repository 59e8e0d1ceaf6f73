#include "installer/wizard/CDestinationChecks.h"

#include <gtest/gtest.h>

#include "installer/engine/CInstallEngine.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupPayload.h"
#include "installer/options/CSetupTestSupport.h"
#include "system/paths/OVSpecialFolders.h"
#include "testing/OVTestStrings.h"

namespace {

using namespace ovsetuptest;

class CDestinationChecks : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    scratch_ = ovmodtest::MakeScratchFolder();
  }
  std::wstring scratch_;
};

constexpr const wchar_t* kEmpty = L"can not be installed to an empty folder.";
constexpr const wchar_t* kRelative = L"can not be installed to a relative folder.";
constexpr const wchar_t* kRoot = L"can not be installed to the root of a drive.";
constexpr const wchar_t* kWindows = L"can not be installed in the Windows folder.";
constexpr const wchar_t* kOther = L"can not be installed where a pre-existing program is installed.";
constexpr const wchar_t* kCreate = L"Failed to create";

// Each check in its turn, the first failing one winning; folders the checks accept are
// created (all of them below the test's scratch folder).
TEST_F(CDestinationChecks, CheckDestination_RefusesByTheFirstFailingCheck) {
  std::wstring windows(GetWindowsFolder().GetText());  // "C:\windows\"
  std::wstring windowsUpper = windows;
  for (wchar_t& c : windowsUpper) c = towupper(c);
  std::wstring windowsBare = windowsUpper.substr(0, windowsUpper.size() - 1);  // "C:\WINDOWS"
  WriteFileBytes(scratch_ + L"file.txt", "x");
  const std::wstring other = scratch_ + L"Orvane\\Other\\";
  struct Case {
    std::wstring destination;
    const wchar_t* refusal;  // null: accepted
  } const cases[] = {
      {L"", kEmpty},
      {L"Apps\\", kRelative},
      {L"\\Apps\\", kRelative},
      {L"D:\\", kRoot},
      {L"d:/", kRoot},
      {L"\\\\server\\share\\", kRoot},
      {windowsUpper + L"apps\\", kWindows},
      {windows.substr(0, 3) + L"Apps\\..\\" + windows.substr(3) + L"System\\", kWindows},
      // "C:\WINDOWSAPPS\" passes the Windows check (the backslash is part of it) and so
      // reaches the next one, which the other program's folder below it refuses.
      {windowsBare + L"APPS\\", kOther},
      {scratch_, kOther},
      {other, kOther},
      {scratch_ + L"orvane/other", kOther},
      {other + L"..\\", kOther},
      {other + L"Sub\\", nullptr},
      {scratch_ + L"Elsewhere\\Product", nullptr},
      {scratch_ + L"file.txt\\Sub\\", kCreate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.destination));
    CSetupOptions options;
    options.otherUninstallKeys.Add(L"");  // an entry without an install location
    options.otherUninstallKeys.Add(OVString((windowsBare + L"APPS\\Product\\").c_str()));
    options.otherUninstallKeys.Add(OVString(other.c_str()));
    options.SetDestinationFolder(c.destination.c_str());
    const ovsetup::CDestinationCheck check = ovsetup::CheckDestination(options);
    EXPECT_EQ(check.ok, c.refusal == nullptr);
    if (c.refusal != nullptr) {
      EXPECT_NE(std::wstring(check.text.GetText()).find(c.refusal), std::wstring::npos)
          << ovmodtest::Narrow(check.text.GetText());
      EXPECT_EQ(std::wstring(check.caption.GetText()),
                c.refusal == kCreate ? L"Error" : L"Invalid Destination Folder");
    } else {
      EXPECT_TRUE(PathExists(std::wstring(options.GetDestinationFolder().GetText())));
    }
    // A refusal leaves the destination as it was given; these accepted ones were given
    // in their full form already.
    std::wstring expected = c.destination;
    if (!expected.empty() && expected.back() != L'\\') expected += L'\\';
    EXPECT_EQ(std::wstring(options.GetDestinationFolder().GetText()), expected);
  }
  EXPECT_FALSE(PathExists(windowsBare + L"APPS"));
}

// The folders the checks make are the installation's, listed for its record: the
// destination and each parent it lacked, never a folder that was there. Checking again
// (the page left once more) adds none, another destination adds what it made, and a
// refused one only the parents it made before it failed.
TEST_F(CDestinationChecks, CheckDestination_ListsTheFoldersItMade) {
  CreateDirectoryW((scratch_ + L"Existing").c_str(), nullptr);
  WriteFileBytes(scratch_ + L"file.txt", "x");
  const std::wstring apps = scratch_ + L"Existing\\My apps\\";
  CSetupOptions options;
  options.SetDestinationFolder((apps + L"Product").c_str());
  ASSERT_TRUE(ovsetup::CheckDestination(options).ok);
  EXPECT_EQ(ovtest::ToTexts(options.createdFolders), (std::vector<std::wstring>{apps + L"Product\\", apps}));
  ASSERT_TRUE(ovsetup::CheckDestination(options).ok);
  EXPECT_EQ(options.createdFolders.GetCount(), 2);

  options.SetDestinationFolder((apps + L"Other\\").c_str());
  ASSERT_TRUE(ovsetup::CheckDestination(options).ok);
  options.SetDestinationFolder((scratch_ + L"file.txt\\Sub\\").c_str());
  EXPECT_FALSE(ovsetup::CheckDestination(options).ok);
  EXPECT_EQ(ovtest::ToTexts(options.createdFolders),
            (std::vector<std::wstring>{apps + L"Product\\", apps, apps + L"Other\\"}));

  // A name no file system takes: its new parent is made all the same and counts, so
  // that the destination chosen next below it takes it along.
  const std::wstring fresh = apps + L"New\\";
  options.SetDestinationFolder((fresh + std::wstring(300, L'x')).c_str());
  EXPECT_FALSE(ovsetup::CheckDestination(options).ok);
  ASSERT_TRUE(PathExists(fresh));
  options.SetDestinationFolder((fresh + L"Good").c_str());
  ASSERT_TRUE(ovsetup::CheckDestination(options).ok);
  EXPECT_EQ(ovtest::ToTexts(options.createdFolders),
            (std::vector<std::wstring>{apps + L"Product\\", apps, apps + L"Other\\", fresh, fresh + L"Good\\"}));
}

// A destination spelt another way ('/' for '\\', "." and ".." parts, doubled
// separators) passes as its full form, which the checks hand back: the folders they
// made, the installation record's path and created folders and the uninstall entry's
// location all name that one form, so that the uninstaller, which works on it, finds
// and removes them.
TEST_F(CDestinationChecks, CheckDestination_HandsBackTheFullFormForTheLaterSteps) {
  const std::vector<std::wstring> spellings = {
      L"/Apps/Music/Product",
      L"\\Apps\\.\\Music\\Elsewhere\\..\\Product\\.",
      L"\\Apps\\\\Music\\\\Product\\\\",
  };
  SetProductData({{"InstallationName", "Quavera Spelt"}});
  for (const std::wstring& spelling : spellings) {
    SCOPED_TRACE(ovmodtest::Narrow(spelling));
    const std::wstring scratch = ovmodtest::MakeScratchFolder();
    const std::wstring base = scratch.substr(0, scratch.size() - 1);
    const std::wstring full = scratch + L"Apps\\Music\\Product\\";
    RegDeleteTreeW(machine_.Get(), L"Software");
    CSetupOptions options;
    options.uninstallKeyName = L"Quavera Spelt";
    options.SetDestinationFolder((base + spelling).c_str());
    ASSERT_TRUE(ovsetup::CheckDestination(options).ok);
    EXPECT_EQ(std::wstring(options.GetDestinationFolder().GetText()), full);
    EXPECT_EQ(ovtest::ToTexts(options.createdFolders),
              (std::vector<std::wstring>{full, scratch + L"Apps\\Music\\", scratch + L"Apps\\"}));
    ASSERT_TRUE(options.CopyModulesAndRecordInstallation());
    CInstallEngine(options).WriteUninstallEntry();
    const std::wstring record = std::wstring(ovsetup::kInstallationsKey) + L"\\Quavera Spelt";
    EXPECT_EQ(ReadRegistryString(machine_.Get(), record, L"Path"), full);
    EXPECT_EQ(ReadRegistryString(machine_.Get(), record, ovsetup::kCreatedFoldersValue),
              full + L"|" + scratch + L"Apps\\Music\\|" + scratch + L"Apps\\");
    EXPECT_EQ(ReadRegistryString(machine_.Get(), std::wstring(ovsetup::kUninstallKey) + L"\\Quavera Spelt",
                                 L"InstallLocation"),
              full);
  }
}

// The refusal names the program and tells what to do; ApplyDestination shows it once.
TEST_F(CDestinationChecks, ApplyDestination_ShowsTheRefusalInOneBox) {
  SetProductData({{"ProgramName", "Quavera Program"}});
  CSetupOptions options;
  options.SetDestinationFolder(L"D:\\");
  EXPECT_FALSE(ovsetup::ApplyDestination(options));
  ASSERT_EQ(MessageCount(), 1);
  std::wstring caption;
  EXPECT_EQ(MessageText(0, &caption),
            L"Quavera Program can not be installed to the root of a drive.\r\n\r\nPlease enter a new destination "
            L"folder.");
  EXPECT_EQ(caption, L"Invalid Destination Folder");

  options.SetDestinationFolder((scratch_ + L"Product").c_str());
  EXPECT_TRUE(ovsetup::ApplyDestination(options));
  EXPECT_EQ(MessageCount(), 1);
}

// The default: none for a portable installation, else the earlier installation's
// folder, the stored "Install Directory", the product's InstallToPath, Program Files.
TEST_F(CDestinationChecks, ChooseDefaultDestination_TakesTheFirstSourceThatGivesOne) {
  struct Case {
    const char* name;
    bool portable;
    bool earlier;
    const wchar_t* stored;
    const char* installToPath;
    std::wstring expected;
  } const cases[] = {
      {"portable", true, true, L"C:\\Stored\\", "C:\\Configured", L""},
      {"earlier installation", false, true, L"C:\\Stored\\", "C:\\Configured", destination_},
      {"stored", false, false, L"C:\\Stored", "C:\\Configured", L"C:\\Stored\\"},
      {"configured", false, false, nullptr, "C:\\Configured", L"C:\\Configured\\"},
      {"program files", false, false, nullptr, nullptr,
       std::wstring(GetProgramFilesFolder().GetText()) + L"Orvane\\Quavera Setup 7\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> product = {{"InstallationName", "Quavera Setup 7"}};
    if (c.installToPath != nullptr) product["InstallToPath"] = c.installToPath;
    SetProductData(product);
    RegDeleteTreeW(HKEY_CURRENT_USER, NodeKey(L"Installer").c_str());
    if (c.stored != nullptr) WriteRegistryString(HKEY_CURRENT_USER, NodeKey(L"Installer"), L"Install Directory", c.stored);
    CSetupOptions options;
    options.portable = c.portable;
    options.earlierInstallationFound = c.earlier;
    options.SetDestinationFolder(L"C:\\Before\\");
    ovsetup::ChooseDefaultDestination(options);
    EXPECT_EQ(std::wstring(options.GetDestinationFolder().GetText()), c.expected);
  }
}

}  // namespace
