// The type-ahead search: which characters take part, and how the clock joins quick
// characters into one text and ends the search after a pause.

#include "ui/lists/report/OVTypeAheadSearch.h"

#include <gtest/gtest.h>

#include "testing/OVTestStrings.h"

namespace {

TEST(OVTypeAheadSearch, PrintableCharacters) {
  struct Case {
    const char* name;
    wchar_t character;
    bool printable;
  };
  const Case cases[] = {
      {"letter", L'a', true},
      {"digit", L'7', true},
      {"punctuation", L'-', true},
      {"space", L' ', true},
      {"Latin-1 letter", L'\x00E9', true},
      {"NUL", L'\0', false},
      {"backspace", L'\b', false},
      {"escape", L'\x1B', false},
      {"Cyrillic letter", L'\x0436', true},
      {"CJK ideograph", L'\x4E2D', true},
      {"noncharacter", L'\xFFFF', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OVTypeAheadSearch::IsPrintable(c.character), c.printable);
  }
}

TEST(OVTypeAheadSearch, QuickCharactersJoinAPauseStartsAgain) {
  OVTypeAheadSearch search;
  EXPECT_FALSE(search.IsRunning());
  EXPECT_FALSE(search.Step());
  EXPECT_EQ(ovtest::Wide(search.Add(L'a')), L"a");
  EXPECT_EQ(search.GetClock(), 0);
  // "a" twice within 1250 ms searches for "aa".
  for (int i = 0; i < 24; ++i) EXPECT_FALSE(search.Step());
  EXPECT_EQ(search.GetClock(), 1200);
  EXPECT_EQ(ovtest::Wide(search.Add(L'a')), L"aa");
  // 1250 ms after the last character the search ends at the 25th step.
  for (int i = 0; i < 24; ++i) EXPECT_FALSE(search.Step());
  EXPECT_TRUE(search.Step());
  EXPECT_FALSE(search.IsRunning());
  EXPECT_EQ(search.GetClock(), -1);
  EXPECT_EQ(ovtest::Wide(search.Add(L'b')), L"b");
  search.Reset();
  EXPECT_FALSE(search.IsRunning());
}

}  // namespace
