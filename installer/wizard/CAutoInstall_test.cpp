/*
 * Runs the search for earlier installations, the choice of how the Welcome page starts, and the
 * countdown against registry keys and product data that each test sets up. Uninstall entries are
 * written below the fixture's machine root, while the stored wish lives in the "Installer" node
 * under HKEY_CURRENT_USER. The results are read back from a CSetupOptions and, for the wish, from
 * the registry itself. The countdown is the one state that outlives a test, because it belongs to
 * the process.
 */
#include "installer/wizard/CAutoInstall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupTestSupport.h"

namespace {

using namespace ovsetuptest;

class CAutoInstall : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    // The installation name is the product name plus " 1". An entry added under exactly that name
    // is therefore the product's own, and other suffixes make it a different program.
    SetProductData({{"InstallationName", ovmodtest::Narrow(ProductName()) + " 1"}, {"Title", "Quavera Test"}});
  }
  // An uninstall entry below the test's machine root.
  void AddEntry(const std::wstring& name, const wchar_t* publisher, const wchar_t* location) {
    const std::wstring key = std::wstring(ovsetup::kUninstallKey) + L"\\" + name;
    WriteRegistryString(machine_.Get(), key, L"Publisher", publisher);
    // A null location leaves the value out altogether, which is how the entry without a folder is
    // made.
    if (location != nullptr) WriteRegistryString(machine_.Get(), key, L"InstallLocation", location);
  }
};

// The product's own entry, the other entries of the maker with their folders (one
// without a folder gives ""), another publisher's entry left out.
TEST_F(CAutoInstall, FindEarlierInstallations_FindsTheOwnEntryAndTheOtherFolders) {
  AddEntry(ProductName() + L" 1", L"Orvane, Inc.", L"C:\\Own");
  AddEntry(ProductName() + L" Other", L"Orvane, Inc.", L"C:\\Apps\\Other");
  AddEntry(ProductName() + L" Bare", L"Orvane, Inc.", nullptr);
  AddEntry(ProductName() + L" Foreign", L"Someone Else", L"C:\\Foreign\\");

  CSetupOptions options;
  // Left over on purpose: the count of 2 below holds only if the search empties the list first.
  options.otherUninstallKeys.Add(L"C:\\Stale\\");
  ovsetup::FindEarlierInstallations(options);
  EXPECT_TRUE(options.earlierInstallationFound);
  EXPECT_EQ(std::wstring(options.uninstallKeyName.GetText()), ProductName() + L" 1");
  ASSERT_EQ(options.otherUninstallKeys.GetCount(), 2);
  std::vector<std::wstring> folders = {options.otherUninstallKeys.Get(0).GetText(),
                                       options.otherUninstallKeys.Get(1).GetText()};
  // Sorted so that the test does not depend on the order in which the keys are enumerated; the
  // empty folder then comes first.
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(folders[0], L"");
  // The entry was written without a trailing '\', so this also shows that the search adds it.
  EXPECT_EQ(folders[1], L"C:\\Apps\\Other\\");
}

TEST_F(CAutoInstall, FindEarlierInstallations_WithoutTheOwnEntryOrPortable) {
  AddEntry(ProductName() + L" Other", L"Orvane, Inc.", L"C:\\Apps\\Other\\");
  {
    SCOPED_TRACE("no own entry: the name is the installation's, a flag set before stays");
    CSetupOptions options;
    ovsetup::FindEarlierInstallations(options);
    EXPECT_FALSE(options.earlierInstallationFound);
    EXPECT_EQ(std::wstring(options.uninstallKeyName.GetText()), ProductName() + L" 1");
    EXPECT_EQ(options.otherUninstallKeys.GetCount(), 1);
    // Set by hand while there is still no own entry, to show that a search finding nothing does
    // not clear it.
    options.earlierInstallationFound = true;
    ovsetup::FindEarlierInstallations(options);
    EXPECT_TRUE(options.earlierInstallationFound);
  }
  {
    SCOPED_TRACE("portable: nothing searched");
    // With the own entry now present, a search would find it and the other one. The empty results
    // thus come from the portable flag and not from an empty registry.
    AddEntry(ProductName() + L" 1", L"Orvane, Inc.", L"C:\\Own\\");
    CSetupOptions options;
    options.portable = true;
    ovsetup::FindEarlierInstallations(options);
    EXPECT_FALSE(options.earlierInstallationFound);
    EXPECT_TRUE(options.uninstallKeyName.IsEmpty());
    EXPECT_EQ(options.otherUninstallKeys.GetCount(), 0);
  }
}

// Silent and upgrade runs move on; the stored wish starts the countdown only where the
// installation allows it, and is cleared where it does not.
TEST_F(CAutoInstall, StartWelcome_ChoosesBySwitchesAndTheStoredWish) {
  struct Case {
    const char* name;
    bool silent, upgrade, allowed;
    int stored;  // -1: none
    ovsetup::CWelcomeStart expected;
    int storedAfter;  // -1: none
  } const cases[] = {
      {"silent", true, false, true, 1, ovsetup::CWelcomeStart::kMoveOn, 1},
      {"upgrade", false, true, false, 1, ovsetup::CWelcomeStart::kMoveOn, 1},
      {"wish stored", false, false, true, 1, ovsetup::CWelcomeStart::kCountDown, 1},
      {"no wish", false, false, true, 0, ovsetup::CWelcomeStart::kWait, 0},
      {"nothing stored", false, false, true, -1, ovsetup::CWelcomeStart::kWait, -1},
      {"not allowed", false, false, false, 1, ovsetup::CWelcomeStart::kWait, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without the node. Otherwise "nothing stored" would find the 0 written for
    // "no wish" before it and read 0 instead of -1.
    RegDeleteTreeW(HKEY_CURRENT_USER, NodeKey(L"Installer").c_str());
    if (c.stored >= 0) WriteRegistryDword(HKEY_CURRENT_USER, NodeKey(L"Installer"), L"Run Auto Install", c.stored);
    CSetupOptions options;
    options.silent = c.silent;
    options.upgrade = c.upgrade;
    options.autoInstallAllowed = c.allowed;
    // The upgrade case has allowed false and a stored 1 that must survive, which pins the order in
    // StartWelcome: moving on is decided before the wish is cleared.
    EXPECT_EQ(ovsetup::StartWelcome(options), c.expected);
    // The default given for a missing value is -1 as a DWORD, which the cast turns back into -1,
    // the mark for "none" in the table.
    EXPECT_EQ(static_cast<int>(ReadRegistryDword(HKEY_CURRENT_USER, NodeKey(L"Installer"), L"Run Auto Install",
                                                 static_cast<DWORD>(-1))),
              c.storedAfter);
  }
}

TEST_F(CAutoInstall, Countdown_TakesOneSecondAtATimeAndNamesItInTheTitle) {
  const int first = ovsetup::TakeAutoInstallSecond();
  // Only an upper bound, since the count is shared by the process and seconds may have been taken
  // before this test. The step of one is checked relative to the first value.
  EXPECT_LE(first, ovsetup::kAutoInstallSeconds);
  EXPECT_EQ(ovsetup::TakeAutoInstallSecond(), first - 1);
  EXPECT_EQ(std::wstring(ovsetup::FormatAutoInstallTitle(30).GetText()),
            L"Quavera Test - Setupwright (Auto Install in 30 seconds)");
  CSetupOptions options;
  ovsetup::BeginAutoInstall(options);
  EXPECT_TRUE(options.express);
  EXPECT_TRUE(options.autoInstalled);
}

}  // namespace
