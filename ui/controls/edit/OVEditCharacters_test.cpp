// Character edges in UTF-16 texts: pairs above U+FFFF are one character, a surrogate
// without its partner is one of its own.

#include "ui/controls/edit/OVEditCharacters.h"

#include <gtest/gtest.h>

namespace {

// Checks both steps and the split test over one table of texts and offsets, including unpaired
// surrogates and an offset past the end.
TEST(OVEditCharacters, PairsAreOneCharacterLoneSurrogatesTheirOwn) {
  const struct {
    const char* name;
    // The literals break before a letter b because it is a hexadecimal digit and would be read as
    // part of the escape.
    const wchar_t* text;
    int offset;
    int next;
    int previous;
    bool splits;
  } cases[] = {
      {"before a pair", L"a\xD83D\xDE00" L"b", 1, 3, 0, false},
      {"inside a pair", L"a\xD83D\xDE00" L"b", 2, 3, 1, true},
      {"after a pair", L"a\xD83D\xDE00" L"b", 3, 4, 1, false},
      {"two pairs", L"\xD83D\xDE00\xD834\xDD1E", 2, 4, 0, false},
      {"a lone low unit", L"a\xDE00" L"b", 1, 2, 0, false},
      {"a lone high unit", L"a\xD83D" L"b", 2, 3, 1, false},
      {"two high units", L"\xD83D\xD83D\xDE00", 1, 3, 0, false},
      {"at the ends", L"ab", 0, 1, 0, false},
      {"past the end", L"ab", 9, 2, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const OVString text(c.text);
    // For two high units and a low one, offset 1 starts the pair, so next is 3, while previous
    // steps over the lone unit to 0.
    EXPECT_EQ(ovui::NextCharacterOffset(text, c.offset), c.next);
    EXPECT_EQ(ovui::PreviousCharacterOffset(text, c.offset), c.previous);
    EXPECT_EQ(ovui::SplitsCharacter(text, c.offset), c.splits);
  }
}

}  // namespace
