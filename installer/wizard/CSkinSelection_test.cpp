/*
 * Tests CSkinSelection against real folders, "main.xml" files and registry values. The fixture
 * writes skins below the two view folders, product settings come from SetProductData, and Stored
 * reads the registry directly to check what GetSkin and SetSkin wrote. The tests go from the
 * validity rules through display names and the choice of the current skin to the complete list,
 * which builds on all three. Within the last two tests the order of the steps matters, as each
 * expectation rests on the value stored by the steps before it.
 */
#include "installer/wizard/CSkinSelection.h"

#include <gtest/gtest.h>

#include <string>

#include "installer/options/CSetupTestSupport.h"

namespace {

using namespace ovsetuptest;

// Holds the two view folders, each with its trailing '\', so that tests can append a skin's folder
// name directly.
class CSkinSelectionRules : public SetupTest {
 protected:
  void SetUp() override {
    // The base is set up first, as both paths below derive from its destination_.
    SetupTest::SetUp();
    standard_ = destination_ + L"Skins\\Standard View\\";
    mini_ = destination_ + L"Skins\\Mini View\\";
  }
  // A skin folder with its main.xml.
  std::wstring Skin(const std::wstring& folder, const std::string& xml) {
    // The file name is appended as it is, so folder must end in '\'. The folder is returned to let
    // a test write a skin and pass its path on in one expression.
    WriteFileBytes(folder + L"main.xml", xml);
    return folder;
  }
  // Builds a Standard View "main.xml"; the texts go in unescaped, so they must not hold quotes or
  // markup. mainFrame = false leaves out the child that IsValidSkin asks for last.
  static std::string Standard(const std::string& version, const std::string& style, const std::string& name,
                              bool mainFrame = true) {
    return "<QZMS version=\"" + version + "\" style=\"" + style + "\"><Skin Name=\"" + name + "\"/>" +
           (mainFrame ? "<MAINFRAME/>" : "") + "</QZMS>";
  }
  static std::string Mini(const std::string& version, const std::string& style, const std::string& name) {
    return "<QZS version=\"" + version + "\" style=\"" + style + "\"><Skin Name=\"" + name + "\"/></QZS>";
  }
  // Reads past CSkinSelection, so the stored text is seen exactly as written, trailing '\'
  // included.
  std::wstring Stored(const wchar_t* name) {
    return ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Properties"), name);
  }
  static std::wstring W(const OVString& text) { return text.GetText(); }

  std::wstring standard_;
  std::wstring mini_;
};

// Which folders are skins of which view.
TEST_F(CSkinSelectionRules, IsValidSkin_RootVersionStyleAndFrame) {
  // Two styles are listed, so "light" shows that case is ignored and "Dar" that a part of "Dark"
  // is not enough.
  SetProductData({}, "[General]\nDoveZozaStyles=Dark;Light\n");
  struct Case {
    const char* name;
    int view;
    std::string xml;  // empty: no main.xml
    bool valid;
  } const cases[] = {
      {"standard 3.005, listed style", 0, Standard("3.005", "light", "A"), true},
      {"standard 2.9", 0, Standard("2.9", "Dark", "A"), false},
      {"standard, style not listed", 0, Standard("3", "Blue", "A"), false},
      {"standard, style only a part", 0, Standard("3", "Dar", "A"), false},
      {"standard without MAINFRAME", 0, Standard("3", "Dark", "A", false), false},
      {"standard root for the mini view", 1, Standard("1", "", "A"), false},
      {"mini 1, no style", 1, Mini("1", "", "M"), true},
      {"mini with a style", 1, Mini("1", "Dark", "M"), false},
      {"mini 1.02", 1, Mini("1.02", "", "M"), false},
      {"broken xml", 1, "<QZS version=\"1\"", false},
      {"no main.xml", 1, "", false},
  };
  CSkinSelection skins;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a folder of its own, Case0 to Case10, so that no "main.xml" of an earlier case
    // can answer for the one that has none.
    const std::wstring folder = destination_ + L"Case" + std::to_wstring(n++) + L"\\";
    // CreateDirectoryW makes only the last folder of a path, so the parent comes first; from the
    // second case on it exists already and the failed call does not matter.
    CreateDirectoryW(destination_.c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    if (!c.xml.empty()) Skin(folder, c.xml);
    EXPECT_EQ(skins.IsValidSkin(c.view, folder.c_str()), c.valid);
  }
  // Neither of these paths leads to a file; both are refused before loading.
  EXPECT_FALSE(skins.IsValidSkin(1, CSkinSelection::kSlimPath));
  EXPECT_FALSE(skins.IsValidSkin(0, L""));
}

// Without a styles setting only skins without a style qualify.
TEST_F(CSkinSelectionRules, IsValidSkin_EmptyStylesAllowOnlyTheEmptyStyle) {
  CSkinSelection skins;
  // No product data is set here, so the styles setting falls back to "".
  EXPECT_TRUE(skins.IsValidSkin(0, Skin(standard_ + L"Plain\\", Standard("3", "", "Plain")).c_str()));
  EXPECT_FALSE(skins.IsValidSkin(0, Skin(standard_ + L"Styled\\", Standard("3", "Dark", "Styled")).c_str()));
}

TEST_F(CSkinSelectionRules, GetSkinDisplayName_NameFolderOrUnknown) {
  CSkinSelection skins;
  Skin(mini_ + L"Named\\", Mini("1", "", "Pretty Name"));
  // The root fits but has no "Skin" child, which gives "Unknown" and not the folder's name.
  Skin(mini_ + L"Nameless\\", "<QZS version=\"1\"/>");
  // Here the root is that of the other view, so the name inside is not used and the folder's name
  // stands in.
  Skin(mini_ + L"Other Root\\", Standard("3", "", "Standard Name"));
  EXPECT_EQ(W(skins.GetSkinDisplayName(1, (mini_ + L"Named\\").c_str())), L"Pretty Name");
  EXPECT_EQ(W(skins.GetSkinDisplayName(1, (mini_ + L"Nameless\\").c_str())), L"Unknown");
  EXPECT_EQ(W(skins.GetSkinDisplayName(1, (mini_ + L"Other Root\\").c_str())), L"Other Root");
  EXPECT_EQ(W(skins.GetSkinDisplayName(1, (mini_ + L"Missing").c_str())), L"Missing");
  EXPECT_EQ(W(skins.GetSkinDisplayName(1, L"SKIN:\\\\slim\\")), L"Slim");
  EXPECT_EQ(W(skins.GetSkinDisplayName(0, L"")), L"Unknown");
}

// Defaults from the settings ("Slim" in any case is the built-in skin); a stored skin
// that is not valid (or ignored) gives way to the default, which is stored at once.
TEST_F(CSkinSelectionRules, GetSkin_StoredWhenValidElseTheDefaultStored) {
  // "SLIM" tests the comparison without case. Only the Mini View gets a key name, so the Standard
  // View shows the built-in default name.
  SetProductData({}, "[General]\nDoveZoza=Blue\nMiniSkin=SLIM\nMiniSkinKey=Mini Key\n");
  CSkinSelection skins;
  EXPECT_EQ(W(skins.GetSkinKeyName(0)), L"Standard View Skin");
  EXPECT_EQ(W(skins.GetSkinKeyName(1)), L"Mini Key");
  EXPECT_EQ(W(skins.GetDefaultSkin(0)), standard_ + L"Blue\\");
  EXPECT_EQ(W(skins.GetDefaultSkin(1)), L"skin:\\\\Slim\\");

  const std::wstring red = Skin(standard_ + L"Red\\", Standard("3", "", "Red"));
  WriteRegistryString(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"Standard View Skin",
                      standard_ + L"Red");  // stored without its backslash
  EXPECT_EQ(W(skins.GetSkin(0, false, true)), red);
  // Without useDefault nothing is written, so "Red" is still the stored skin after this call.
  EXPECT_EQ(W(skins.GetSkin(0, true, false)), L"");
  // No "Blue" folder was written: the default is returned and stored without being tested.
  EXPECT_EQ(W(skins.GetSkin(0, true, true)), standard_ + L"Blue\\");  // forced: the default
  EXPECT_EQ(Stored(L"Standard View Skin"), standard_ + L"Blue\\");
  WriteRegistryString(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"Mini Key", L"C:\\Gone\\");
  EXPECT_EQ(W(skins.GetSkin(1, false, true)), L"skin:\\\\Slim\\");
  EXPECT_EQ(Stored(L"Mini Key"), L"skin:\\\\Slim\\");
}

// The list of a view: valid skins by display name, sorted, "Slim" first for the Mini
// View; the current skin's name.
TEST_F(CSkinSelectionRules, EnumerateSkins_ListsTheValidSkinsSorted) {
  SetProductData({}, "[General]\nMiniSkin=Slim\n");
  Skin(mini_ + L"Zeta\\", Mini("1", "", "Zeta Skin"));
  Skin(mini_ + L"Alpha\\", Mini("1", "", "Alpha Skin"));
  // This folder, the next one and the loose file must stay out of the list: unreadable XML, the
  // other view's root, and no folder at all.
  Skin(mini_ + L"Broken\\", "<QZS");
  Skin(mini_ + L"Standard\\", Standard("3", "", "Wrong View"));
  WriteFileBytes(mini_ + L"file.xml", "<QZS version=\"1\"/>");
  CSkinSelection skins;
  OVStringArray names;
  OVStringMap paths;
  OVString current;
  skins.EnumerateSkins(1, names, paths, current);
  // "Slim" plus the two valid folders, Alpha and Zeta.
  ASSERT_EQ(names.GetCount(), 3);
  EXPECT_EQ(W(names.Get(0)), L"Slim");
  EXPECT_EQ(W(names.Get(1)), L"Alpha Skin");
  EXPECT_EQ(W(names.Get(2)), L"Zeta Skin");
  OVString path;
  ASSERT_TRUE(paths.Lookup(L"Alpha Skin", path));
  EXPECT_EQ(W(path), mini_ + L"Alpha\\");
  ASSERT_TRUE(paths.Lookup(L"Slim", path));
  EXPECT_EQ(W(path), L"skin:\\\\Slim\\");
  // Nothing was stored before, so the current skin is the configured default.
  EXPECT_EQ(W(current), L"Slim");

  // Passed without its '\', which SetSkin adds before storing.
  skins.SetSkin(1, (mini_ + L"Zeta").c_str());
  EXPECT_EQ(Stored(L"Mini View Skin"), mini_ + L"Zeta\\");
  // The same containers are used again; EnumerateSkins empties them first.
  skins.EnumerateSkins(1, names, paths, current);
  EXPECT_EQ(W(current), L"Zeta Skin");
}

}  // namespace
