// Tests of the text rules: subsequence and edit distance against an independent
// reference (core/testdata/gen_text_rules.py), title case, clean-ups, sentences,
// plurals and trailing articles.

#include "core/OVTextRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

namespace {

using ovtest::Split;
using ovtest::Wide;

// Each non-empty fixture line holds five fields separated by tabs: the two texts, the subsequence
// length, the subsequence itself and the edit distance.
TEST(OVTextRules, SubsequenceAndDistance_MatchTheReferenceOverRandomPairs) {
  const std::wstring fixture = ovtest::ReadUtf8File(ovtest::FixturePath(L"text_rules.txt"));
  // Stops here when the fixture is missing or empty, instead of failing later on the pair count.
  ASSERT_FALSE(fixture.empty());
  OVCommonSubsequence reused;  // one state across every pair, as a caller of many would keep it
  int pairs = 0;
  for (const std::wstring& line : Split(fixture, L'\n')) {
    if (line.empty()) continue;
    const std::vector<std::wstring> fields = Split(line, L'\t');
    // The fields are indexed below, so a wrong count has to end the test. The number shown counts
    // non-empty lines from 0.
    ASSERT_EQ(fields.size(), 5u) << "fixture line " << pairs;
    const OVString a(fields[0].c_str());
    const OVString b(fields[1].c_str());
    const int length = std::stoi(fields[2]);
    const int distance = std::stoi(fields[4]);
    SCOPED_TRACE(testing::Message() << "\"" << fields[0] << "\" / \"" << fields[1] << "\"");

    const OVString subsequence = a.CommonSubsequence(b);
    EXPECT_EQ(subsequence.GetLength(), length);
    EXPECT_EQ(Wide(subsequence), fields[3]);
    // The same search through a state that still holds the previous pair's rows and result;
    // anything left over from a longer pair would show as a difference here.
    reused.Compute(a.GetText(), b.GetText());
    EXPECT_EQ(Wide(reused.GetResult()), fields[3]);

    EXPECT_EQ(a.EditDistance(b), distance);
    // Distance does not depend on the order of the texts. The subsequence is not checked in
    // reverse, because its characters come from the first text.
    EXPECT_EQ(b.EditDistance(a), distance);
    // The limits around the distance test the cut-off itself. For equal texts, distance - 1 is -1,
    // and even a distance of 0 is then over the limit.
    for (int limit : {0, 1, 2, 3, distance - 1, distance, distance + 1, distance + 7}) {
      SCOPED_TRACE(testing::Message() << "limit " << limit);
      // The limit is inclusive: a distance of 3 gives 3 with limit 3 and INT_MAX with limit 2.
      const int expected = distance <= limit ? distance : INT_MAX;
      EXPECT_EQ(a.EditDistance(b, limit), expected);
      EXPECT_EQ(b.EditDistance(a, limit), expected);
    }
    ++pairs;
  }
  // A shortened fixture would pass the loop unnoticed, so the number of pairs is checked too.
  EXPECT_GT(pairs, 600);
}

TEST(OVTextRules, SubsequenceAndDistance_EdgeCases) {
  EXPECT_EQ(Wide(OVString(L"abc").CommonSubsequence(L"xyz")), L"");
  EXPECT_EQ(Wide(OVString(L"").CommonSubsequence(L"abc")), L"");
  EXPECT_EQ(Wide(OVString(L"abc").CommonSubsequence(L"")), L"");
  EXPECT_EQ(Wide(OVString(L"AbC").CommonSubsequence(L"aBc")), L"AbC");  // from the first text
  OVCommonSubsequence state;
  state.Compute(nullptr, L"abc");
  EXPECT_EQ(Wide(state.GetResult()), L"");
  // The negative count makes the second text empty although its characters are there.
  state.Compute(L"abcdef", 3, L"xbcdx", -4);
  EXPECT_EQ(Wide(state.GetResult()), L"");
  // Only "abc" of the first text counts, so the result stops at "bc"; reading past the count would
  // give "bcd".
  state.Compute(L"abcdef", 3, L"xbcdx", 5);
  EXPECT_EQ(Wide(state.GetResult()), L"bc");

  EXPECT_EQ(OVString(L"The Beatles").EditDistance(L"THE BEATLES"), 0);
  EXPECT_EQ(OVString(L"abc").EditDistance(L"abcdef", 1), INT_MAX);  // lengths alone
  EXPECT_EQ(OVString(L"abc").EditDistance(L"abcdef", 3), 3);
  EXPECT_EQ(OVString(L"abc").EditDistance(L""), 3);
  EXPECT_EQ(OVString(L"").EditDistance(L""), 0);
  // Even equal texts, at distance 0, lie above a negative limit.
  EXPECT_EQ(OVString(L"abc").EditDistance(L"abc", -1), INT_MAX);
  // Far longer than any stack buffer: the rows go to the heap and stay linear.
  OVString longA;
  OVString longB;
  for (int i = 0; i < 3000; ++i) {
    longA.AppendChar(static_cast<wchar_t>(L'a' + i % 7));
    // The second text has 'a' wherever the first has 'd', and no 'd' of its own, so each 'd' must
    // cost one edit and can never be part of the subsequence.
    longB.AppendChar(static_cast<wchar_t>(L'a' + (i % 7 == 3 ? 0 : i % 7)));
  }
  EXPECT_EQ(longA.EditDistance(longB, 2), INT_MAX);
  // 3000 / 7 is 428 and the remainder 4 adds one more 'd', so the distance is 429 and the common
  // subsequence below has 2571 characters.
  EXPECT_EQ(longA.EditDistance(longB), 3000 / 7 + (3000 % 7 > 3 ? 1 : 0));
  EXPECT_EQ(longA.CommonSubsequence(longB).GetLength(), 3000 - (3000 / 7 + (3000 % 7 > 3 ? 1 : 0)));
}

// The rows fix what each mode does: 0 keeps small words low except at the start and end, 1
// capitalises every word, 2 only the first, 3 and 4 change the whole text to upper or lower case,
// and 7 leaves it alone. Modes 0 to 2 write words such as "dj" or "uk" in capitals; mode 4 does
// not.
TEST(OVTextRules, TitleCase_ModesWordListsAndSeparators) {
  struct Case {
    const wchar_t* text;
    int mode;
    const wchar_t* expected;
  } cases[] = {
      {L"the return of the king", 0, L"The Return of the King"},
      {L"ac/dc", 0, L"AC/DC"},
      {L"song feat. someone", 0, L"Song Feat. Someone"},  // '.' separates: "feat" is no small word
      {L"live in the uk", 0, L"Live in the UK"},
      {L"rock-and roll", 0, L"Rock-And Roll"},  // not after a single space: capitalised
      {L"of mice and men", 0, L"Of Mice and Men"},
      {L"the end of", 0, L"The End Of"},
      {L"o'neil (live)", 0, L"O'Neil (Live)"},
      {L"the KING of dj", 1, L"The King Of DJ"},
      {L"the KING of dj", 2, L"The king of DJ"},
      {L"the King of dj", 3, L"THE KING OF DJ"},
      {L"The King Of DJ", 4, L"the king of dj"},
      {L"part ii", 4, L"part ii"},
      {L"Left Alone", 7, L"Left Alone"},
      {L"", 0, L""},
      {L" - ", 0, L" - "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " mode " << c.mode);
    OVString text(c.text);
    text.TitleCase(c.mode);
    EXPECT_EQ(Wide(text), c.expected);
  }
}

// The first row needs the steps to work together: underscores turn into spaces, doubled spaces and
// dashes shrink to one, the words are capitalised and the article moves to the end. Mode -1 leaves
// the case as it is, and a final line break survives.
TEST(OVTextRules, CleanTitle_StepsInOrderAndLineByLine) {
  struct Case {
    const wchar_t* text;
    bool cleanDashes;
    int mode;
    bool underscores;
    bool trimDashes;
    bool moveArticles;
    bool onlyThe;
    const wchar_t* expected;
  } cases[] = {
      {L"the_rolling__stones -- live_", true, 0, true, true, true, false, L"Rolling Stones - Live, The"},
      {L"- a night --", false, -1, false, true, false, false, L"a night"},
      {L"a night", false, -1, false, false, true, true, L"a night"},
      {L"a night", false, -1, false, false, true, false, L"night, a"},
      {L"first line\nsecond line\n", false, 1, false, false, false, false, L"First Line\nSecond Line\n"},
      {L"", true, 0, true, true, true, false, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OVString text(c.text);
    // The flags convert to each other and to the mode without a compiler error, so their order
    // here must follow the declaration.
    text.CleanTitle(c.cleanDashes, c.mode, c.underscores, c.trimDashes, c.moveArticles, c.onlyThe);
    EXPECT_EQ(Wide(text), c.expected);
  }
}

// Nested empty brackets vanish entirely, as "([])" shows. A lone lower-case "x" is dropped, also
// when it is only left alone once its brackets are gone, while "X" stays.
TEST(OVTextRules, CleanBrackets_RemovesEmptyBracketsAndStrayDashes) {
  struct Case {
    const wchar_t* text;
    const wchar_t* expected;
  } cases[] = {
      {L"Title () -", L"Title"},
      {L"Title[] ( - Live)", L"Title (Live)"},
      {L"Title (Live - )", L"Title (Live)"},
      {L"Title -  - Remix", L"Title - Remix"},
      {L"Title -  (Live)", L"Title (Live)"},
      {L"- : Title", L"Title"},
      {L"  : - Title", L"Title"},
      {L"([])", L""},
      {L"x", L""},
      {L"X", L"X"},
      {L"x ()", L""},
      {L"Title", L"Title"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OVString text(c.text);
    text.CleanBrackets();
    EXPECT_EQ(Wide(text), c.expected);
  }
}

// A break needs an end mark, exactly one space, and then a capital or a quotation mark. A point
// after a single initial, as in "J. Smith", does not end the sentence.
TEST(OVTextRules, SplitSentences_KeepsAbbreviationsAndJoinsBackToTheText) {
  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> sentences;
  } cases[] = {
      {L"It rains. It pours! Why? Nobody knows.",
       {L"It rains. ", L"It pours! ", L"Why? ", L"Nobody knows."}},
      {L"Two spaces.  Then lower.", {L"Two spaces.  Then lower."}},  // the next must be one space
      {L"See e.g. This one.", {L"See e.g. This one."}},         // point two characters back
      {L"Written by J. Smith. Then more.", {L"Written by J. Smith. ", L"Then more."}},
      {L"No marks at all", {L"No marks at all"}},
      {L"Ends here. lower case goes on.", {L"Ends here. lower case goes on."}},
      {L"Quoted end. \"Next\" one.", {L"Quoted end. ", L"\"Next\" one."}},
      {L"Mark at end.", {L"Mark at end."}},
      {L"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OVStringArray out;
    // SplitSentences must replace the array's content, not append to it. The empty text shows this
    // best: it expects no entries at all.
    out.Add(L"stale");
    EXPECT_TRUE(OVString(c.text).SplitSentences(out));
    // The loop below indexes the expected list by the actual count, so a mismatch must stop the
    // test first.
    ASSERT_EQ(out.GetCount(), static_cast<int>(c.sentences.size()));
    std::wstring joined;
    for (int i = 0; i < out.GetCount(); ++i) {
      EXPECT_EQ(Wide(out[i]), c.sentences[static_cast<size_t>(i)]);
      joined += Wide(out[i]);
    }
    // Each sentence keeps its trailing space, so joining them restores the text exactly.
    EXPECT_EQ(joined, c.text);
  }
}

// The ending goes after the last letter, so "Track 12" becomes "Tracks 12". A 'y' can turn into
// "ies", "class" and "PEOPLE" stay as they are, and so do a drive path and a text without letters.
TEST(OVTextRules, MakePlural_InsertsBeforeTrailingNonLetters) {
  struct Case {
    const wchar_t* text;
    const wchar_t* expected;
  } cases[] = {
      {L"file", L"files"},     {L"class", L"class"},     {L"item)", L"items)"},
      {L"Gallery", L"Galleries"}, {L"PEOPLE", L"PEOPLE"}, {L"Track 12", L"Tracks 12"},
      {L"C:\\", L"C:\\"},      {L"123", L"123"},         {L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OVString text(c.text);
    text.MakePlural();
    EXPECT_EQ(Wide(text), c.expected);
  }
}

TEST(OVTextRules, RemoveTrailingArticle_AnyCaseAndOnlyTheWhenAsked) {
  struct Case {
    const wchar_t* text;
    bool onlyThe;
    const wchar_t* expected;
  } cases[] = {
      {L"Beatles, The", false, L"Beatles"}, {L"Beatles, tHe", true, L"Beatles"},
      {L"Tribe, A", true, L"Tribe, A"},     {L"Tribe, A", false, L"Tribe"},
      {L"Ox, An", false, L"Ox"},            {L"Ox, An", true, L"Ox, An"},
      {L"Theatre", false, L"Theatre"},      {L", the", false, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OVString text(c.text);
    // The return value is the length left after the removal, 7 for "Beatles, The". The call edits
    // the text in place, so the content is compared afterwards.
    EXPECT_EQ(text.RemoveTrailingArticle(c.onlyThe), static_cast<int>(wcslen(c.expected)));
    EXPECT_EQ(Wide(text), c.expected);
  }
}

}  // namespace
