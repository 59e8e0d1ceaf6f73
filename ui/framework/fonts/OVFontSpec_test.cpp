// The font description: defaults from the product settings and the system's message
// font, points at 96 and 120 DPI, scaling, the Windows structure and the stored text.

#include "ui/framework/fonts/OVFontSpec.h"

#include <gtest/gtest.h>

#include <cwchar>

#include "core/OVHandle.h"
#include "system/settings/OVSettings.h"
#include "testing/OVTestStrings.h"
#include "ui/framework/OVFrameworkTestSupport.h"

namespace {

// These tests replace the tools module's product data or unload the modules, so they run on the
// modules fixture, while the tests of plain values use TEST alone.
class OVFontSpecDefaults : public ovuitest::ModulesTest {};

// Asks with the full structure size, whereas LoadDefaultFont leaves out the padded border width.
// That member comes after lfMessageFont, so the font is at the same place in both.
LOGFONTW MessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  return metrics.lfMessageFont;
}

TEST(OVFontSpec, Construction_IsHeightZeroWeight400AndNoFace) {
  OVFontSpec spec;
  EXPECT_EQ(spec.height, 0);
  EXPECT_EQ(spec.weight, 400);
  EXPECT_FALSE(spec.italic);
  EXPECT_FALSE(spec.strikeOut);
  EXPECT_TRUE(spec.faceName.IsEmpty());
  EXPECT_EQ(spec.GetVersion(), 1.0);
  // IsValid needs a face and a height. The checks add one at a time, so that neither alone is
  // enough.
  EXPECT_FALSE(spec.IsValid());
  spec.faceName = L"Tahoma";
  EXPECT_FALSE(spec.IsValid());
  spec.height = -11;
  EXPECT_TRUE(spec.IsValid());
}

TEST(OVFontSpec, PointsToPixels_RoundsHalfAwayFromZeroAtTheDpi) {
  struct Case {
    int points;
    int dpi;
    int pixels;
  };
  // 8 points at 96 DPI are 768 / 72 = 10.67 and round up to 11, while 7 points are 9.33 and round
  // down to 9. The negative rows must mirror the positive ones, because font heights are stored
  // negative.
  const Case cases[] = {{9, 96, 12}, {9, 120, 15}, {8, 96, 11}, {8, 120, 13}, {10, 120, 17},
                        {-9, 96, -12}, {-8, 96, -11}, {0, 120, 0},  {12, 144, 24}, {7, 96, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.points) + " pt at " + std::to_string(c.dpi));
    EXPECT_EQ(ovui::PointsToPixelsAt(c.points, c.dpi), c.pixels);
  }
  // The screen's DPI depends on the machine, so only its lower bound and the agreement with the
  // DPI-taking function are checked.
  int dpi = OVFontSpec::GetScreenDpiY();
  EXPECT_GE(dpi, 1);
  EXPECT_EQ(OVFontSpec::PointsToPixels(9), ovui::PointsToPixelsAt(9, dpi));
}

TEST(OVFontSpec, PixelsToPoints_RoundsHalfAwayFromZeroAtTheDpi) {
  struct Case {
    int pixels;
    int dpi;
    int points;
  };
  // 2 pixels at 96 DPI are exactly 1.5 points and show the rule for halves: 2, and -2 for the
  // negative value. The last row has a DPI of 0, which counts as 1, so 16 pixels give 16 x 72 =
  // 1152.
  const Case cases[] = {{12, 96, 9},  {11, 96, 8},  {13, 120, 8}, {15, 96, 11}, {2, 96, 2},
                        {-2, 96, -2}, {0, 120, 0}, {24, 144, 12}, {16, 0, 1152}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pixels) + " px at " + std::to_string(c.dpi));
    EXPECT_EQ(ovui::PixelsToPointsAt(c.pixels, c.dpi), c.points);
  }
  EXPECT_EQ(OVFontSpec::PixelsToPoints(12), ovui::PixelsToPointsAt(12, OVFontSpec::GetScreenDpiY()));
}

// Expected values computed independently: h = 2^64 - 1, then h = (h * 65599 + v) mod 2^64
// over height (unless left out), weight, strike-out, italic and the lower-cased face.
TEST(OVFontSpec, GetHash_TakesTheFieldsInOrderAndTheFaceIgnoringCase) {
  struct Case {
    int height;
    int weight;
    bool italic;
    bool strikeOut;
    const wchar_t* face;
    bool withoutHeight;
    uint64_t hash;
  };
  // The rows work in groups. The first two differ only in the case of the face and share a hash;
  // the next two differ only in a height that is left out. The face starting with U+03A9 takes the
  // path for characters above 0xFF, and the empty face leaves just the four leading steps. The hex
  // escape ends at the "m", which is no hex digit; a letter from a to f there would be read as
  // part of it.
  const Case cases[] = {
      {-12, 400, false, false, L"Tahoma", false, 0x1dccb9640815aac3ull},
      {-12, 400, false, false, L"TAHOMA", false, 0x1dccb9640815aac3ull},
      {-12, 400, false, false, L"Tahoma", true, 0xe71f14920d68d0f9ull},
      {30, 400, false, false, L"Tahoma", true, 0xe71f14920d68d0f9ull},
      {-12, 700, true, false, L"TAHOMA", false, 0xe5bf0769406b4270ull},
      {16, 400, false, true, L"\x03A9mega", false, 0xbe2f102b3d537a7dull},
      {0, 400, false, false, L"", false, 0xff03a47b810bda8full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " " << c.weight << " " << c.italic << c.strikeOut << " "
                                    << c.withoutHeight);
    OVFontSpec spec;
    spec.Set(c.height, c.weight, c.italic, c.strikeOut, OVString(c.face));
    EXPECT_EQ(spec.GetHash(c.withoutHeight), c.hash);
  }
  OVFontSpec spec;
  // Every field is moved off its initial value first, so a field that Reset forgot would show.
  spec.Set(-20, 700, true, true, OVString(L"Arial"));
  spec.Reset();
  EXPECT_EQ(spec.height, 0);
  EXPECT_EQ(spec.weight, 400);
  EXPECT_FALSE(spec.italic);
  EXPECT_FALSE(spec.strikeOut);
  EXPECT_TRUE(spec.faceName.IsEmpty());
}

TEST(OVFontSpec, ScalingAndTheWindowsStructure) {
  OVFontSpec spec;
  spec.height = -12;
  // -12 x 90 / 100 is -10.8, rounded to -11.
  spec.ScaleHeight(90);
  EXPECT_EQ(spec.height, -11);
  // Starts from the constructor's weight: 400 x 175 / 100 = 700.
  spec.ScaleWeight(175);
  EXPECT_EQ(spec.weight, 700);
  spec.italic = true;
  spec.faceName = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";  // 40 characters
  LOGFONTW font;
  // Fills the structure with a non-zero pattern, so the zero checks on underline, width and
  // character set prove that ToLogFont clears what it does not set.
  std::memset(&font, 0x5A, sizeof(font));
  spec.ToLogFont(font);
  EXPECT_EQ(font.lfHeight, -11);
  EXPECT_EQ(font.lfWeight, 700);
  EXPECT_EQ(font.lfItalic, 1);
  EXPECT_EQ(font.lfStrikeOut, 0);
  EXPECT_EQ(font.lfUnderline, 0);
  EXPECT_EQ(font.lfWidth, 0);
  EXPECT_EQ(font.lfCharSet, 0);
  // The 26 capitals and the first five small letters make up the 31 characters that fit before the
  // terminator.
  EXPECT_EQ(std::wstring(font.lfFaceName), L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");

  // Set takes everything but the underline.
  LOGFONTW source{};
  source.lfHeight = -20;
  source.lfWeight = 300;
  source.lfStrikeOut = 1;
  // Set on purpose although the description has no field for it; the other values must still
  // arrive.
  source.lfUnderline = 1;
  wcscpy(source.lfFaceName, L"Courier New");
  OVFontSpec taken;
  taken.Set(source);
  EXPECT_EQ(taken.height, -20);
  EXPECT_EQ(taken.weight, 300);
  EXPECT_TRUE(taken.strikeOut);
  EXPECT_EQ(taken.faceName, L"Courier New");
}

TEST(OVFontSpec, StoredText_RoundTripsAndHoldsTheFiveItems) {
  OVFontSpec spec;
  // All five values differ from those of a new object, so the copy below can get them only from
  // the text.
  spec.height = -15;
  spec.weight = 600;
  spec.italic = true;
  spec.strikeOut = true;
  spec.faceName = L"Segoe UI";
  OVString text;
  spec.ToXMLPH(text);
  // Searched with their quotes, so that an item name is matched whole. Their order is not checked.
  for (const wchar_t* item : {L"\"Height\"", L"\"Weight\"", L"\"Italic\"", L"\"Strikeout\"", L"\"TypeName\""}) {
    EXPECT_GE(text.Find(item), 0) << ovtest::Wide(text);
  }
  // Stops after the 1 of the version, because the separator that follows depends on the user's
  // locale.
  EXPECT_EQ(text.Find(L"<XMLPH version=\"1"), 0) << ovtest::Wide(text);
  OVFontSpec copy;
  ASSERT_TRUE(copy.FromXMLPH(text));
  EXPECT_EQ(copy.height, -15);
  EXPECT_EQ(copy.weight, 600);
  EXPECT_TRUE(copy.italic);
  EXPECT_TRUE(copy.strikeOut);
  EXPECT_EQ(copy.faceName, L"Segoe UI");
  EXPECT_EQ(ovui::FontValueName(), L"Font v5");
}

// The stored value is read back by every earlier release of the program: each field is
// one Item element with the value as its text, booleans as 0 and 1, a face name escaped
// as XML text, and nothing else between the root's lines.
TEST(OVFontSpec, StoredText_ItemsAreTheFiveFieldsInTheirStoredForm) {
  struct Case {
    int height;
    int weight;
    bool italic;
    bool strikeOut;
    const wchar_t* face;
    const wchar_t* items[5];
  };
  // The second face contains the characters that XML text must escape, and the third is empty,
  // which is written as a self-closed element instead of an empty pair of tags.
  const Case cases[] = {
      {-12, 500, false, false, L"Tahoma",
       {L"<Item Name=\"Height\">-12</Item>\r\n", L"<Item Name=\"Weight\">500</Item>\r\n",
        L"<Item Name=\"Italic\">0</Item>\r\n", L"<Item Name=\"Strikeout\">0</Item>\r\n",
        L"<Item Name=\"TypeName\">Tahoma</Item>\r\n"}},
      {-20, 700, true, true, L"A&B <Sans>",
       {L"<Item Name=\"Height\">-20</Item>\r\n", L"<Item Name=\"Weight\">700</Item>\r\n",
        L"<Item Name=\"Italic\">1</Item>\r\n", L"<Item Name=\"Strikeout\">1</Item>\r\n",
        L"<Item Name=\"TypeName\">A&amp;B &lt;Sans&gt;</Item>\r\n"}},
      {0, 400, false, false, L"",
       {L"<Item Name=\"Height\">0</Item>\r\n", L"<Item Name=\"Weight\">400</Item>\r\n",
        L"<Item Name=\"Italic\">0</Item>\r\n", L"<Item Name=\"Strikeout\">0</Item>\r\n",
        L"<Item Name=\"TypeName\"/>\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.face);
    OVFontSpec spec;
    spec.height = c.height;
    spec.weight = c.weight;
    spec.italic = c.italic;
    spec.strikeOut = c.strikeOut;
    spec.faceName = c.face;
    OVString text;
    spec.ToXMLPH(text);
    // The root line carries the version with the user's decimal separator.
    int body = text.Find(L"\">\r\n");
    ASSERT_GT(body, 0) << ovtest::Wide(text);
    EXPECT_TRUE(text.Left(body) == L"<XMLPH version=\"1.0" || text.Left(body) == L"<XMLPH version=\"1,0")
        << ovtest::Wide(text);
    EXPECT_TRUE(text.EndsWith(L"</Item>\r\n</XMLPH>") || text.EndsWith(L"/>\r\n</XMLPH>")) << ovtest::Wide(text);
    int length = body + 4 + 8;  // the root line's end and the closing tag
    for (const wchar_t* item : c.items) {
      // Each item may stand anywhere after the root line's text, so the order of the items is left
      // open.
      EXPECT_GE(text.Find(item), body) << item << "\n" << ovtest::Wide(text);
      length += static_cast<int>(wcslen(item));
    }
    // Every expected item was found, so a total equal to the sum of the parts leaves no room for a
    // sixth item or stray white space.
    EXPECT_EQ(text.GetLength(), length) << "no other items: " << ovtest::Wide(text);
  }
}

TEST_F(OVFontSpecDefaults, AFaceSetting_GivesTheSizeAtTheScreenDpiAndWeight500) {
  // Gives no size, so the built-in 9 points apply.
  ovuitest::UseToolsWithProductData("[General]\r\nDefaultFontName=Tahoma\r\n");
  OVFontSpec spec;
  spec.LoadDefaults();
  EXPECT_EQ(spec.faceName, L"Tahoma");
  EXPECT_EQ(spec.weight, 500);
  EXPECT_EQ(spec.height, -ovui::PointsToPixelsAt(9, OVFontSpec::GetScreenDpiY()));
  // The literal value holds at 96 DPI only: 9 x 96 / 72 = 12, negated.
  if (OVFontSpec::GetScreenDpiY() == 96) {
    EXPECT_EQ(spec.height, -12);
  }

  // The same settings on a screen of 120 DPI.
  OVFontSpec large;
  // Passes the DPI directly, which makes the result independent of the machine: 9 x 120 / 72 = 15.
  ovui::LoadDefaultFont(large, 120);
  EXPECT_EQ(large.height, -15);
  EXPECT_EQ(large.faceName, L"Tahoma");
}

TEST_F(OVFontSpecDefaults, ASizeSetting_IsRead) {
  ovuitest::UseToolsWithProductData("[General]\r\nDefaultFontName=Verdana\r\nDefaultFontSize=12\r\n");
  OVFontSpec spec;
  ovui::LoadDefaultFont(spec, 96);
  // 12 x 96 / 72 = 16, negated.
  EXPECT_EQ(spec.height, -16);
  EXPECT_EQ(spec.faceName, L"Verdana");
}

TEST_F(OVFontSpecDefaults, NoFaceSetting_TakesTheWholeMessageFont) {
  LOGFONTW message = MessageFont();
  // Without a system face LoadDefaultFont would turn to its fixed face name, and the comparisons
  // below would not hold.
  ASSERT_NE(message.lfFaceName[0], L'\0');
  // An empty face name and a missing one must act alike. The size of 30 in the first text must not
  // show up in the result, since the message font replaces the height as well.
  const char* const settings[] = {"[General]\r\nDefaultFontName=\r\nDefaultFontSize=30\r\n", "[General]\r\n"};
  for (const char* productData : settings) {
    SCOPED_TRACE(productData);
    ovuitest::UseToolsWithProductData(productData);
    OVFontSpec spec;
    spec.LoadDefaults();
    EXPECT_EQ(spec.height, message.lfHeight);
    EXPECT_EQ(spec.weight, message.lfWeight);
    EXPECT_EQ(spec.italic, message.lfItalic != 0);
    EXPECT_EQ(spec.strikeOut, message.lfStrikeOut != 0);
    EXPECT_EQ(spec.faceName, message.lfFaceName);
  }
}

TEST_F(OVFontSpecDefaults, WithoutTheToolsModule_TheMessageFontStill) {
  std::wstring empty = ovuitest::MakeScratchFolder(L"ovui-nomodules");
  // Unloading alone would not be enough, as the service could be loaded again on request; the
  // empty folder leaves nothing to load. SettingsValue then answers with its fallbacks, and the
  // empty face leads to the message font.
  GetModuleLoader().UnloadAll(false);
  SetInstallationModuleFolder(OVString(empty.c_str()));
  OVFontSpec spec;
  spec.LoadDefaults();
  EXPECT_EQ(spec.faceName, MessageFont().lfFaceName);
}

// The settings of these tests live under a registry key of their own, named after the
// process, which the fixture deletes again.
class OVFontSpecStore : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ModulesTest::SetUp();
    // The process id keeps test runs at the same time from sharing a key.
    key_ = L"Software\\Orvane\\OVFontSpec test " + std::to_wstring(GetCurrentProcessId());
    // The key is narrowed character by character, which is correct only while it holds plain
    // ASCII.
    ovuitest::UseToolsWithProductData("[General]\r\nDefaultFontName=Tahoma\r\n[Settings]\r\nRegistryKey=" +
                                      std::string(key_.begin(), key_.end()) + "\r\n");
  }
  void TearDown() override {
    // The modules go before the key, so that nothing still loaded can write to it after the
    // deletion.
    GetModuleLoader().UnloadAll(false);
    RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
  }
  std::wstring key_;
};

const wchar_t kNode[] = L"Fonts\\List";

TEST_F(OVFontSpecStore, SaveAndLoad_RoundTripThroughTheFontValue) {
  OVFontSpec spec;
  spec.height = -17;
  spec.weight = 700;
  spec.strikeOut = true;
  spec.faceName = L"Courier New";
  spec.Save(OVString(kNode));
  OVSettings node(kNode, 0);
  OVString stored;
  // Names the value literally instead of calling FontValueName, so a changed name fails here.
  node.GetString(stored, L"Font v5");
  EXPECT_EQ(stored.Find(L"<XMLPH"), 0) << ovtest::Wide(stored);

  OVFontSpec loaded;
  // The stored font is not italic, so this must be false again after loading.
  loaded.italic = true;
  ASSERT_TRUE(loaded.Load(false, OVString(kNode)));
  EXPECT_EQ(loaded.height, -17);
  EXPECT_EQ(loaded.weight, 700);
  EXPECT_FALSE(loaded.italic) << "the fields start from their construction values";
  EXPECT_TRUE(loaded.strikeOut);
  EXPECT_EQ(loaded.faceName, L"Courier New");
}

TEST_F(OVFontSpecStore, Save_RemovesTheOldFormsAndLoadIgnoresThem) {
  {
    // The inner block ends the writing node's life before Load opens the same node.
    OVSettings node(kNode, 1);
    node.SetInt(L"Font Height", 12);
    node.SetString(L"Font", OVString(L"Arial"));
    node.SetString(L"Font Version", OVString(L"1"));
  }
  OVFontSpec legacy;
  // Must be cleared even though no stored font is found, because Load resets the fields before it
  // reads.
  legacy.faceName = L"left over";
  EXPECT_FALSE(legacy.Load(false, OVString(kNode)));
  EXPECT_TRUE(legacy.faceName.IsEmpty());
  EXPECT_EQ(legacy.weight, 400);

  OVFontSpec spec;
  spec.height = -12;
  spec.faceName = L"Tahoma";
  spec.Save(OVString(kNode));
  OVSettings node(kNode, 0);
  OVStringArray names;
  ASSERT_TRUE(node.GetValueNames(names, true));
  // Three old values were written and one new one saved; a count of 1 shows that Save deleted all
  // the old ones.
  ASSERT_EQ(names.GetCount(), 1);
  EXPECT_EQ(names[0], L"Font v5");
}

TEST_F(OVFontSpecStore, Load_FallsBackToTheDefaultsOnlyWhenAsked) {
  {
    OVSettings node(kNode, 1);
    // The value is present but is not XMLPH text, so Load must report failure just as for a
    // missing one.
    node.SetString(L"Font v5", OVString(L"Arial, 12 pt, bold"));
  }
  OVFontSpec broken;
  EXPECT_FALSE(broken.Load(false, OVString(kNode)));
  EXPECT_EQ(broken.height, 0);
  EXPECT_TRUE(broken.faceName.IsEmpty());
  OVFontSpec missing;
  // The answer stays false although the defaults are loaded: it tells whether a stored font was
  // read, not whether the description is usable. The face comes from the fixture's product data.
  EXPECT_FALSE(missing.Load(true, OVString(L"Fonts\\Nothing here")));
  EXPECT_EQ(missing.faceName, L"Tahoma");
  EXPECT_EQ(missing.weight, 500);
}

}  // namespace
