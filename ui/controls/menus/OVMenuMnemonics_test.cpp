// The text rules of menu items: explicit mnemonics, distinct mnemonics for a level,
// stripping the markers and the label as drawn.

#include "ui/controls/menus/OVMenuMnemonics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/OVTestStrings.h"

namespace {

// Runs the mnemonic functions over tables of texts, with a trace that names the failing row. The
// tables cover the three readings of an ampersand: a marker, a doubled literal, and one that marks
// nothing because a blank or the end follows. Assignment is checked on whole lists, since the
// result for one text depends on the others.
TEST(OVMenuMnemonics, FindExplicitMnemonicSkipsLiteralAndTrailingAmpersands) {
  struct Case {
    const wchar_t* text;
    int expected;
  } cases[] = {
      {L"&Open", 1},          {L"E&xit", 2},
      {L"Save & Close", -1},  // an ampersand before a blank marks nothing
      {L"Save & &Close", 8},  // the search goes on after "& "
      {L"Fish &&Chips", -1},  // "&&" is a literal ampersand
      {L"A&&&B", 4},          {L"Trailing&", -1}, {L"", -1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(test.text)));
    EXPECT_EQ(ovui::FindExplicitMnemonic(OVString(test.text)), test.expected);
  }
}

TEST(OVMenuMnemonics, AssignMnemonicsGivesEachItemAFreeCharacter) {
  struct Case {
    const char* name;
    std::vector<const wchar_t*> texts;
    std::vector<const wchar_t*> expected;
  } cases[] = {
      {"the second O is taken", {L"Open", L"Options"}, {L"&Open", L"O&ptions"}},
      {"explicit ones are taken first", {L"Open", L"&Options"}, {L"O&pen", L"&Options"}},
      {"an ampersand before a blank is no mnemonic", {L"Save & Close"}, {L"&Save & Close"}},
      {"case is ignored", {L"abc", L"ABC", L"Abc"}, {L"&abc", L"A&BC", L"Ab&c"}},
      {"all taken: none", {L"ab", L"ba", L"ab"}, {L"&ab", L"&ba", L"ab"}},
      {"the shortcut after a tab is not used", {L"a", L"a\tCtrl+X"}, {L"&a", L"a\tCtrl+X"}},
      {"blanks and literal ampersands are passed over", {L" &&x"}, {L" &&&x"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    OVStringArray texts;
    for (const wchar_t* text : test.texts) texts.Add(OVString(text));
    // The texts are changed in place, so the same array is compared with the expected list
    // afterwards.
    ovui::AssignMnemonics(texts);
    ASSERT_EQ(texts.GetCount(), static_cast<int>(test.expected.size()));
    // In the row "abc", "ABC", "Abc" the letters a, b and c are handed out in turn, because a
    // letter taken in one case is taken in the other.
    for (int i = 0; i < texts.GetCount(); ++i) EXPECT_EQ(ovtest::Wide(texts[i]), test.expected[i]);
  }
}

TEST(OVMenuMnemonics, StripAndDisplay) {
  struct Case {
    const wchar_t* text;
    const wchar_t* stripped;
    const wchar_t* shown;
    int underline;
  } cases[] = {
      {L"&Open", L"Open", L"Open", 0},
      {L"O&ptions", L"Options", L"Options", 1},
      {L"Fish &&Chips", L"Fish &&Chips", L"Fish &Chips", -1},
      {L"Save && Close", L"Save && Close", L"Save & Close", -1},
      {L"&Save & Close", L"Save  Close", L"Save & Close", 0},
      {L"End&", L"End", L"End&", -1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(test.text)));
    EXPECT_EQ(ovtest::Wide(ovui::StripMnemonics(OVString(test.text))), test.stripped);
    // The odd start value shows that the function writes -1 itself when there is nothing to
    // underline.
    int underline = 99;
    EXPECT_EQ(ovtest::Wide(ovui::MenuDisplayLabel(OVString(test.text), true, &underline)), test.shown);
    EXPECT_EQ(underline, test.underline);
    // With underlining off the index must be -1 even for "&Open", which gave 0 just before.
    ovui::MenuDisplayLabel(OVString(test.text), false, &underline);
    EXPECT_EQ(underline, -1);
  }
}

}  // namespace
