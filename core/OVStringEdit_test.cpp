// Tests of OVString's editing and search members.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "core/OVArray.h"
#include "core/OVString.h"
#include "core/OVStringEdit.h"
#include "testing/OVTestStrings.h"

namespace {

using ovtest::Units;
using ovtest::Wide;

// A non-BMP character (U+1F600) as its surrogate pair.
#define FACE L"\xD83D\xDE00"

// ---- Search ----

TEST(OVStringEditSearch, FindChar_FindsFromStartAndNeverFindsNul) {
  // Index -1 is not clamped to 0: 'a' stands at 0 in "abc", yet a search from -1 misses it. A
  // search from 2 in "abcabc" passes the 'b' at 1 and answers 4, so the result counts from the
  // beginning of the text, not from start.
  struct Case {
    const wchar_t* text;
    wchar_t c;
    int start;
    int expected;
  } cases[] = {
      {L"abcabc", L'b', 0, 1}, {L"abcabc", L'b', 2, 4}, {L"abcabc", L'x', 0, -1},
      {L"abc", L'a', -1, -1},  {L"abc", L'c', 3, -1},   {L"abc", L'\0', 0, -1},
      {L"", L'a', 0, -1},
  };
  for (const Case& c : cases) {
    // The character goes out as a number because one case searches for NUL, which would not be
    // readable in a failure message.
    SCOPED_TRACE(testing::Message() << c.text << " " << static_cast<int>(c.c) << " " << c.start);
    EXPECT_EQ(OVString(c.text).FindChar(c.c, c.start), c.expected);
  }
}

TEST(OVStringEditSearch, Find_ExactWithEmptyPatternAtStartAndOutsideStartsFindNothing) {
  // A start equal to the length is still inside the range, which is why "" in "" from 0 answers 0,
  // while 6 in the five units of "hello" is outside. Null behaves as the empty pattern and answers
  // the start itself, 2 here. The "aaa" case shows that a match may begin at start even where an
  // earlier one overlaps it.
  struct Case {
    const wchar_t* text;
    const wchar_t* pattern;
    int start;
    int expected;
  } cases[] = {
      {L"hello world", L"o", 0, 4},   {L"hello world", L"o", 5, 7},
      {L"hello world", L"O", 0, -1},  {L"hello world", L"", 3, 3},
      {L"hello world", nullptr, 2, 2}, {L"hello", L"lo", 0, 3},
      {L"hello", L"hello!", 0, -1},   {L"hello", L"h", -1, -1},
      {L"hello", L"h", 6, -1},        {L"", L"", 0, 0},
      {L"aaa", L"aa", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " / " << (c.pattern ? c.pattern : L"(null)")
                                    << " from " << c.start);
    EXPECT_EQ(OVString(c.text).Find(c.pattern, c.start), c.expected);
  }
}

TEST(OVStringEditSearch, FindNoCase_FoldsAndCanReturnTheEnd) {
  // With returnEnd the result is the index just past the match: "aBc" matches at 2 in "xxABCxx"
  // and is three units long, so the answer is 5 instead of 2. A miss is -1, and an empty pattern
  // still answers its start.
  struct Case {
    const wchar_t* text;
    const wchar_t* pattern;
    int start;
    bool returnEnd;
    int expected;
  } cases[] = {
      {L"xxABCxx", L"abc", 0, false, 2}, {L"xxABCxx", L"aBc", 0, true, 5},
      {L"xxABCxx", L"abc", 3, false, -1}, {L"xxabc", L"ABCD", 0, false, -1},
      {L"Hello", L"", 1, false, 1},       {L"Hello", L"L", 0, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " / " << c.pattern);
    EXPECT_EQ(OVString(c.text).FindNoCase(c.pattern, c.start, c.returnEnd), c.expected);
  }
}

TEST(OVStringEditSearch, FindNoCase_AgreesWithTheManagersFoldAboveLatin1) {
  // Cyrillic capital DE and small de; the search must fold exactly as the manager does.
  OVString text(L"x\x0414y");
  // The expected index is worked out from FoldChar instead of being fixed, so the test demands
  // agreement and not a particular fold. If the manager folds U+0414 to U+0434 the match begins at
  // 1, after the 'x'; if it does not, the search must miss too.
  int expected = OVStringManager::FoldChar(L'\x0414') == L'\x0434' ? 1 : -1;
  EXPECT_EQ(text.FindNoCase(L"\x0434y"), expected);
}

TEST(OVStringEditSearch, FindOneOfAndReverseFindOneOf_UseTheSet) {
  // The separators stand at 1, 3 and 5. The order of characters in the set does not matter, since
  // the nearest member in the search direction wins, and a null set matches nothing.
  OVString text(L"a,b;c,d");
  EXPECT_EQ(text.FindOneOf(L";,", 0), 1);
  EXPECT_EQ(text.FindOneOf(L";,", 2), 3);
  EXPECT_EQ(text.FindOneOf(L"x", 0), -1);
  EXPECT_EQ(text.FindOneOf(nullptr, 0), -1);
  // For the reverse search -1 means "from the end", and a start past the end, such as 99, is cut
  // to the last character. The start itself is examined: searching back from 0 still finds the 'a'
  // at 0.
  EXPECT_EQ(text.ReverseFindOneOf(L";,", -1), 5);
  EXPECT_EQ(text.ReverseFindOneOf(L";,", 4), 3);
  EXPECT_EQ(text.ReverseFindOneOf(L";,", 99), 5);
  EXPECT_EQ(text.ReverseFindOneOf(L"a", 0), 0);
  EXPECT_EQ(text.ReverseFindOneOf(L"x", -1), -1);
}

TEST(OVStringEditSearch, FindUnescaped_SkipsEscapedAndNeverExaminesTheLastCharacter) {
  // In "a\;b;c" the ';' at 2 follows the escape character and is passed over, so the one at 4 is
  // the answer. A negative start counts as 0 here, unlike in FindChar and Find. In "ab;" the only
  // ';' is the last character, so the result is -1.
  struct Case {
    const wchar_t* text;
    int start;
    int expected;
  } cases[] = {
      {L";a", 0, 0},       {L"a\\;b;c", 0, 4}, {L"a\\;b;c", -5, 4},
      {L"ab;", 0, -1},     {L"a;b;c", 2, 3},   {L"\\;;x", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " from " << c.start);
    EXPECT_EQ(OVString(c.text).FindUnescaped(L';', L'\\', c.start), c.expected);
  }
}

TEST(OVStringEditSearch, FindNthAndCountOccurrences_CountNonOverlapping) {
  // Occurrences are numbered from 1 and their indexes in "ababab" are 0, 2 and 4. The last
  // argument is true for an exact search and false for a folded one. An empty pattern has no
  // occurrences here, although Find would report it at its start.
  OVString text(L"ababab");
  EXPECT_EQ(text.FindNth(L"ab", 1, true), 0);
  EXPECT_EQ(text.FindNth(L"ab", 2, true), 2);
  EXPECT_EQ(text.FindNth(L"ab", 3, true), 4);
  EXPECT_EQ(text.FindNth(L"ab", 4, true), -1);
  EXPECT_EQ(text.FindNth(L"AB", 2, false), 2);
  EXPECT_EQ(text.FindNth(L"AB", 2, true), -1);
  EXPECT_EQ(text.FindNth(L"", 1, true), -1);
  EXPECT_EQ(text.FindNth(L"abababa", 1, true), -1);
  // Counting resumes after the matched text and not one unit further on: "aaaa" holds "aa" at 0
  // and at 2, which makes 2, while the overlapping match at 1 is left out.
  EXPECT_EQ(OVString(L"aaaa").CountOccurrences(L"aa", true), 2);
  EXPECT_EQ(OVString(L"aAaA").CountOccurrences(L"aa", false), 2);
  EXPECT_EQ(OVString(L"aaaa").CountOccurrences(L"", true), 0);
  EXPECT_EQ(OVString(L"aaaa").CountOccurrences(nullptr, true), 0);
}

TEST(OVStringEditSearch, ReverseFind_FindsTheLastOccurrence) {
  OVString text(L"a.b.c");
  EXPECT_EQ(text.ReverseFind(L'.'), 3);
  EXPECT_EQ(text.ReverseFind(L'x'), -1);
  EXPECT_EQ(text.ReverseFind(L'\0'), -1);
  // The matches of "ab" begin at 0, 3 and 6, and the result is where the last one begins, not
  // where it ends. Matching case, "X" stops at 2; folded, the later 'x' at 5 also counts and wins.
  EXPECT_EQ(OVString(L"abXabxab").ReverseFindText(L"ab", true), 6);
  EXPECT_EQ(OVString(L"abXabx").ReverseFindText(L"X", true), 2);
  EXPECT_EQ(OVString(L"abXabx").ReverseFindText(L"x", false), 5);
  EXPECT_EQ(OVString(L"ab").ReverseFindText(L"abc", true), -1);
  EXPECT_EQ(OVString(L"ab").ReverseFindText(L"", true), -1);
}

TEST(OVStringEditSearch, NulUnitsAndSurrogatesAreOrdinaryUnits) {
  // FACE has to be a literal of its own: a hex escape takes in all hex digits that follow it, so
  // an 'e' written straight after \xDE00 would become part of the number. The eight units are a,
  // b, NUL, c, d, the two surrogates at 5 and 6, and 'e' at 7.
  OVString text = Units(L"ab\0cd" FACE L"e", 8);
  ASSERT_EQ(text.GetLength(), 8);
  EXPECT_EQ(text.Find(L"cd"), 3);
  EXPECT_EQ(text.FindNoCase(L"CD"), 3);
  EXPECT_EQ(text.Find(FACE), 5);
  EXPECT_EQ(text.FindChar(L'e', 0), 7);
  // The text does hold a NUL at 2, and the length covers it, but the character searches refuse to
  // look for NUL. Searches for other text run past it, as "cd" at 3 shows.
  EXPECT_EQ(text.FindChar(L'\0', 0), -1);
  EXPECT_FALSE(text.ContainsChar(L'\0'));
  EXPECT_EQ(text.ReverseFindText(FACE, true), 5);
  // Matching goes by units and not by whole characters, so the low half of a surrogate pair is
  // found on its own.
  EXPECT_EQ(text.CountOccurrences(L"\xDE00", true), 1);
  EXPECT_TRUE(text.EndsWith(FACE L"e"));
}

TEST(OVStringEditSearch, FindBetween_EdgeCases) {
  // The span is half open, [start, end). In "a(b(c)d)e" the brackets stand at 1, 3, 5 and 7: with
  // nesting the open at 1 pairs with the close at 7 and gives 2 to 7, without it the first close
  // at 5 ends the span. Markers widen the span by their own lengths, here to 1 and 8. With toEnd a
  // missing close marker is replaced by the end of the text, but a missing open marker still
  // fails. Empty markers fail, while an empty span, as in "a()b", succeeds with start equal to
  // end.
  struct Case {
    const wchar_t* text;
    const wchar_t* open;
    const wchar_t* close;
    bool caseSensitive;
    int from;
    bool includeMarkers;
    bool nested;
    bool toEnd;
    bool expected;
    int start;
    int end;
  } cases[] = {
      {L"a(b(c)d)e", L"(", L")", true, 0, false, true, false, true, 2, 7},
      {L"a(b(c)d)e", L"(", L")", true, 0, false, false, false, true, 2, 5},
      {L"a(b(c)d)e", L"(", L")", true, 0, true, true, false, true, 1, 8},
      {L"a(b(c)d)e", L"(", L")", true, 2, false, false, false, true, 4, 5},
      {L"x[abc", L"[", L"]", true, 0, false, false, true, true, 2, 5},
      {L"x[abc", L"[", L"]", true, 0, true, false, true, true, 1, 5},
      {L"x[abc", L"[", L"]", true, 0, false, false, false, false, -1, -1},
      {L"xyz", L"[", L"]", true, 0, false, false, true, false, -1, -1},
      {L"<B>bold</b>", L"<b>", L"</B>", false, 0, false, false, false, true, 3, 7},
      {L"<B>bold</b>", L"<b>", L"</B>", true, 0, false, false, false, false, -1, -1},
      {L"{{a}}", L"{{", L"}}", true, 0, true, true, false, true, 0, 5},
      {L"a()b", L"(", L")", true, 0, false, false, false, true, 2, 2},
      {L"a(b)", L"", L")", true, 0, false, false, false, false, -1, -1},
      {L"a(b)", L"(", L"", true, 0, false, true, false, false, -1, -1},
      {L"a(b)", L"(", L")", true, 9, false, false, false, false, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " " << c.open << c.close << " from " << c.from
                                    << " markers " << c.includeMarkers << " nested " << c.nested);
    // Seeding both with 99 proves that the call writes them on failure as well: the failing cases
    // expect -1 in each, not the old value.
    int start = 99;
    int end = 99;
    EXPECT_EQ(OVString(c.text).FindBetween(&start, &end, c.open, c.close, c.caseSensitive, c.from,
                                           c.includeMarkers, c.nested, c.toEnd),
              c.expected);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
  }
}

// Nesting decides which close marker ends the result, "b(c)d" against "b(c". A marker that is not
// found gives an empty string, which looks the same as an empty span; a caller who must tell them
// apart needs FindBetween's return value.
TEST(OVStringEditSearch, GetBetween_NestedAndNot) {
  OVString text(L"a(b(c)d)e");
  EXPECT_EQ(Wide(text.GetBetween(L"(", L")", true, 0, false, true)), L"b(c)d");
  EXPECT_EQ(Wide(text.GetBetween(L"(", L")", true, 0, false, false)), L"b(c");
  EXPECT_EQ(Wide(text.GetBetween(L"[", L"]")), L"");
  int start = 0;
  int end = 0;
  // Nesting is off when the argument is left out, so the first close at 5 ends the span. The
  // positions describe the returned text with its markers, 1 to 6, and their difference is its
  // length of 5.
  EXPECT_EQ(Wide(text.GetBetweenPos(&start, &end, L"(", L")", true, 0, true)), L"(b(c)");
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 6);
}

TEST(OVStringEditSearch, FindAllBetween_ModesChooseWhereTheNextSearchStarts) {
  // In "a(b((c)d)e)" the opens stand at 1, 3 and 4 and the closes at 6, 8 and 10. Mode 0 ignores
  // nesting: the open at 1 gives 2 to 6, and the next search, from 3, gives 4 to 6. Mode 1 pairs
  // nested markers, giving 2 to 10 and then 4 to 8. Mode 2 also pairs them but goes on behind the
  // span it found, so inner spans are not reported.
  struct Case {
    int mode;
    bool includeMarkers;
    std::vector<int> expected;
  } cases[] = {
      // start + 1 lies past the open marker right after the first one.
      {0, false, {2, 6, 4, 6}},
      {1, false, {2, 10, 4, 8}},
      {2, false, {2, 10}},
      {2, true, {1, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " markers " << c.includeMarkers);
    OVIntArray out;
    out.Add(-7);  // found spans are appended, not replacing what is there
    EXPECT_TRUE(OVString(L"a(b((c)d)e)").FindAllBetween(out, L"(", L")", true, 0,
                                                         c.includeMarkers, c.mode));
    ASSERT_EQ(out.GetCount(), static_cast<int>(c.expected.size()) + 1);
    EXPECT_EQ(out[0], -7);
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(out[static_cast<int>(i) + 1], c.expected[i]);
  }
}

TEST(OVStringEditSearch, RightOfText_FromTheFirstMarker) {
  // The third argument means "ignore case", the opposite sense of the caseSensitive argument of
  // GetBetween, and the fourth keeps the marker in the result. From 4 the first '=' is the one at
  // 9, leaving "x". A missing marker gives an empty string, not the whole text.
  OVString text(L"key=Value=x");
  EXPECT_EQ(Wide(text.RightOfText(L"=")), L"Value=x");
  EXPECT_EQ(Wide(text.RightOfText(L"=", 0, false, true)), L"=Value=x");
  EXPECT_EQ(Wide(text.RightOfText(L"=", 4)), L"x");
  EXPECT_EQ(Wide(text.RightOfText(L"VALUE", 0, true)), L"=x");
  EXPECT_EQ(Wide(text.RightOfText(L"VALUE", 0, false)), L"");
}

// ---- Access, tests and comparisons ----

TEST(OVStringEditAccess, SetAtAndLastChar) {
  OVString text(L"abc");
  OVString shared = text;
  // Writing NUL shortens the text to the index written, so "abc" becomes "a" and not three units
  // with a NUL inside. The copy taken before keeps "abc", so the write must first give this string
  // a buffer of its own.
  text.SetAt(1, L'\0');
  EXPECT_EQ(Wide(text), L"a");
  EXPECT_EQ(Wide(shared), L"abc");
  text = L"abc";
  text.SetAt(2, L'X');
  EXPECT_EQ(Wide(text), L"abX");
  // An index equal to the length does not append: both this call and the one with -1 leave the
  // text as it is.
  text.SetAt(3, L'Y');
  text.SetAt(-1, L'Y');
  EXPECT_EQ(Wide(text), L"abX");
  EXPECT_EQ(text.GetLastChar(), L'X');
  EXPECT_EQ(OVString().GetLastChar(), L'\0');
}

TEST(OVStringEditAccess, CharacterTests) {
  OVString text(L"Hello");
  EXPECT_TRUE(text.FirstCharIs(L'H'));
  EXPECT_FALSE(text.FirstCharIs(L'h'));
  EXPECT_TRUE(text.FirstCharIs(L'h', true));
  EXPECT_TRUE(text.EndsWithChar(L'O', true));
  EXPECT_FALSE(text.EndsWithChar(L'O', false));
  // An empty string answers true for NUL, in line with GetLastChar, which returns NUL for it.
  // ContainsChar is different and never reports NUL.
  EXPECT_TRUE(OVString().FirstCharIs(L'\0'));
  EXPECT_TRUE(OVString().EndsWithChar(L'\0'));
  EXPECT_TRUE(text.ContainsChar(L'l'));
  EXPECT_FALSE(OVString().ContainsChar(L'l'));
  // The 'e' of "Hello" lies inside a to f. A range whose two bounds are the same character finds
  // nothing, even though that 'e' is present, so this test cannot take the place of ContainsChar.
  EXPECT_TRUE(text.ContainsCharInRange(L'a', L'f'));
  EXPECT_FALSE(text.ContainsCharInRange(L'p', L'z'));
  EXPECT_FALSE(text.ContainsCharInRange(L'e', L'e'));
  // Mixed case needs at least one upper and one lower case letter; the space and digit in "HELLO
  // 1" count as neither.
  EXPECT_TRUE(text.IsMixedCase());
  EXPECT_FALSE(OVString(L"hello").IsMixedCase());
  EXPECT_FALSE(OVString(L"HELLO 1").IsMixedCase());
}

TEST(OVStringEditAccess, IsSingleCharBefore) {
  // The index names the character after the one tested: at 2 in "a&b" the '&' at 1 is examined,
  // together with the one before it. In "a&&b" the pair at 1 and 2 is doubled and fails, while in
  // "&b" nothing precedes the '&' and it counts as single. An index equal to the length fails,
  // though "a&" does have a single '&' before it.
  struct Case {
    const wchar_t* text;
    int index;
    bool expected;
  } cases[] = {
      {L"a&b", 2, true}, {L"a&&b", 3, false}, {L"&b", 1, true},
      {L"a&b", 0, false}, {L"a&", 2, false}, {L"ab", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " at " << c.index);
    EXPECT_EQ(OVString(c.text).IsSingleCharBefore(c.index, L'&'), c.expected);
  }
}

TEST(OVStringEditAccess, IsNumericAndValidateCharacters) {
  // The first argument of IsNumeric lets an empty text pass, the second admits '.' and ','. A sign
  // is refused, and so are more than 32 characters, however valid each digit is.
  EXPECT_TRUE(OVString(L"123").IsNumeric());
  EXPECT_FALSE(OVString(L"-1").IsNumeric());
  EXPECT_FALSE(OVString(L"1.5").IsNumeric());
  EXPECT_TRUE(OVString(L"1.5").IsNumeric(false, true));
  EXPECT_TRUE(OVString(L"1,500").IsNumeric(false, true));
  EXPECT_FALSE(OVString().IsNumeric());
  EXPECT_TRUE(OVString().IsNumeric(true));
  EXPECT_TRUE(OVString(std::wstring(32, L'9').c_str()).IsNumeric());
  EXPECT_FALSE(OVString(std::wstring(33, L'9').c_str()).IsNumeric());
  // Letters, digits and a set of extra characters are admitted separately, followed by the
  // shortest and longest length allowed. "ab_1" fails once digits are off, and "ab" fails a
  // minimum of 3. A NUL inside the length is examined like other units, so it cannot hide what
  // follows it.
  EXPECT_TRUE(OVString(L"ab_1").ValidateCharacters(true, true, OVString(L"_"), 1, 10));
  EXPECT_FALSE(OVString(L"ab_1").ValidateCharacters(true, false, OVString(L"_"), 1, 10));
  EXPECT_FALSE(OVString(L"ab").ValidateCharacters(true, false, OVString(), 3, 10));
  EXPECT_FALSE(Units(L"a\0b", 3).ValidateCharacters(true, false, OVString(), 0, 10));
}

TEST(OVStringEditAccess, MatchesPattern) {
  struct Case {
    const wchar_t* text;
    const wchar_t* pattern;
    bool caseSensitive;
    bool expected;
  } cases[] = {
      {L"12-AB", L"\\#\\#-ab", false, true},  {L"1-ab", L"\\#\\#-ab", false, false},
      {L"123-ab", L"\\#\\#-ab", false, false}, {L"12-AB", L"\\#\\#-ab", true, false},
      {L"a\\b", L"a\\\\b", true, true},      {L"axb", L"a\\\\b", true, false},
      {L"a?b", L"a\\?b", true, true},        {L"azb", L"a\\?b", true, true},
      {L"", L"", true, true},                 {L"a", L"", true, false},
      {L"", nullptr, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " ~ " << (c.pattern ? c.pattern : L"(null)"));
    EXPECT_EQ(OVString(c.text).MatchesPattern(c.pattern, c.caseSensitive), c.expected);
  }
}

TEST(OVStringEditAccess, AllocLengthAndLock) {
  OVString text(L"abc");
  EXPECT_EQ(text.GetAllocLength(), text.GetCapacity());
  EXPECT_FALSE(text.IsLocked());
  // A lock lasts from LockBuffer until ReleaseBuffer, so the calls belong in pairs. The 3 handed
  // back is the length of the unchanged "abc".
  text.LockBuffer(10, false, true);
  EXPECT_TRUE(text.IsLocked());
  text.ReleaseBuffer(3);
  EXPECT_FALSE(text.IsLocked());
}

TEST(OVStringEditCompare, BeginningsAndEndings) {
  OVString text(L"Hello World");
  EXPECT_TRUE(text.BeginsWith(L"Hello"));
  EXPECT_FALSE(text.BeginsWith(L"hello"));
  // The flag here means "ignore case", whereas in CompareBeginning and CompareEnding below true
  // means "match case". Swapping one call for the other needs the flag turned round.
  EXPECT_TRUE(text.BeginsWith(L"hello", true));
  EXPECT_FALSE(text.BeginsWith(L""));
  EXPECT_FALSE(text.BeginsWith(nullptr));
  EXPECT_FALSE(text.BeginsWith(L"Hello World!"));
  // The last argument is the result for an empty or null text, so the caller decides whether that
  // counts as equal. BeginsWith and EndsWith treat it as no match.
  EXPECT_EQ(text.CompareBeginning(L"", true, 42), 42);
  EXPECT_EQ(text.CompareBeginning(nullptr, true, -3), -3);
  // The sign orders the string against the argument: 'o' sorts before 'p' and after 'a'. Only as
  // many characters as the argument has are compared, so " World" plays no part and "HELLO"
  // without case gives 0.
  EXPECT_LT(text.CompareBeginning(L"Hellp", true, 0), 0);
  EXPECT_GT(text.CompareBeginning(L"Hella", true, 0), 0);
  EXPECT_EQ(text.CompareBeginning(L"HELLO", false, 9), 0);
  EXPECT_TRUE(text.EndsWith(L"World"));
  EXPECT_TRUE(text.EndsWith(L"WORLD", true));
  EXPECT_FALSE(text.EndsWith(L"WORLD"));
  EXPECT_FALSE(text.EndsWith(L""));
  // A text shorter than the ending sorts before it and gives -1; the 5 is used only when the
  // ending is empty.
  EXPECT_EQ(OVString(L"ab").CompareEnding(L"xab", true, 5), -1);
  EXPECT_EQ(text.CompareEnding(L"", true, 5), 5);
  EXPECT_EQ(text.CompareEnding(L"world", false, 5), 0);
}

// ---- Editing ----

using Edit = std::function<void(OVString&)>;

// One row of an editing table. The edit may hold its own EXPECT on the member's return value. The
// expected text is a plain literal that ends at its first NUL, so results with a NUL inside have
// to be tested outside these tables.
struct EditCase {
  const char* name;
  const wchar_t* text;
  Edit edit;
  const wchar_t* expected;
};

// Runs each row on a fresh string and checks both the edited text and a copy made before the edit.
// The trace is set before the edit runs, so that a failing EXPECT inside a lambda is reported with
// the row's name too. The count is a parameter because the array arrives as a pointer.
void RunEditCases(const EditCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const EditCase& c = cases[i];
    SCOPED_TRACE(testing::Message() << c.name << " on \"" << c.text << "\"");
    OVString text(c.text);
    OVString shared = text;  // a change must never show through a shared buffer
    c.edit(text);
    EXPECT_EQ(Wide(text), c.expected);
    // The copy is compared with the original literal and not with another OVString, which might
    // share the same altered buffer and hide the damage.
    EXPECT_EQ(Wide(shared), c.text);
  }
}

// Insert and InsertChar return the new length, or the old one when they refuse an index outside
// [0, length]. Splice takes the index, the new text and the number of characters to delete, and
// clamps: deleting 100 from 4 in "abcdef" removes only "ef". Its index -3 becomes 0 while the
// count stays 1, so "abc" turns into "!bc".
TEST(OVStringEditChange, InsertSpliceAndReplaceRange) {
  // ReplaceRange takes [start, end), so 1 to 3 in "abcdef" replaces "bc". Unlike Splice it refuses
  // a span that ends past the text instead of cutting it, and an empty span changes nothing, so it
  // cannot be used to insert.
  const EditCase cases[] = {
      {"Insert middle", L"abc", [](OVString& s) { EXPECT_EQ(s.Insert(1, L"XY"), 5); }, L"aXYbc"},
      {"Insert end", L"abc", [](OVString& s) { s.Insert(3, L"!"); }, L"abc!"},
      {"Insert past end", L"abc", [](OVString& s) { EXPECT_EQ(s.Insert(4, L"!"), 3); }, L"abc"},
      {"Insert negative", L"abc", [](OVString& s) { s.Insert(-1, L"!"); }, L"abc"},
      {"Insert null", L"abc", [](OVString& s) { s.Insert(1, nullptr); }, L"abc"},
      {"Insert into empty", L"", [](OVString& s) { s.Insert(0, L"x"); }, L"x"},
      {"InsertChar", L"ac", [](OVString& s) { EXPECT_EQ(s.InsertChar(1, L'b'), 3); }, L"abc"},
      {"InsertChar past end", L"ac", [](OVString& s) { s.InsertChar(3, L'b'); }, L"ac"},
      {"Splice", L"abcdef", [](OVString& s) { s.Splice(1, L"XY", 3); }, L"aXYef"},
      {"Splice clamped", L"abcdef", [](OVString& s) { s.Splice(4, L"!", 100); }, L"abcd!"},
      {"Splice negative index", L"abc", [](OVString& s) { s.Splice(-3, L"!", 1); }, L"!bc"},
      {"Splice null deletes", L"abc", [](OVString& s) { s.Splice(1, nullptr, 1); }, L"ac"},
      {"ReplaceRange", L"abcdef", [](OVString& s) { EXPECT_EQ(s.ReplaceRange(1, 3, OVString(L"-")), 5); },
       L"a-def"},
      {"ReplaceRange empty span", L"abc", [](OVString& s) { s.ReplaceRange(1, 1, OVString(L"-")); }, L"abc"},
      {"ReplaceRange past end", L"abc", [](OVString& s) { s.ReplaceRange(1, 4, OVString(L"-")); }, L"abc"},
      {"ReplaceRange whole", L"abc", [](OVString& s) { s.ReplaceRange(0, 3, OVString()); }, L""},
      {"ReplaceBetween", L"a(b)c", [](OVString& s) { s.ReplaceBetween(L"(", L")", OVString(L"XX")); },
       L"a(XX)c"},
      {"ReplaceBetween markers", L"a(b)c",
       [](OVString& s) { s.ReplaceBetween(L"(", L")", OVString(L"-"), true, 0, true); }, L"a-c"},
  };
  RunEditCases(cases, std::size(cases));
}

TEST(OVStringEditChange, ReplaceFamily) {
  // Inserted text is not searched again, otherwise "x" to "xx" would never end. ReplaceFirst
  // returns an index and not a count: from 1 in "abab" the match is at 2, and -1 means none.
  // ReplaceChar with NUL counts both dots of "a.b.c", but the text then ends at the first of them
  // and leaves "a".
  const EditCase cases[] = {
      {"Replace no re-scan", L"xyx", [](OVString& s) { EXPECT_EQ(s.Replace(L"x", L"xx"), 2); }, L"xxyxx"},
      {"Replace to nothing", L"a-b-c", [](OVString& s) { EXPECT_EQ(s.Replace(L"-", nullptr), 2); }, L"abc"},
      {"Replace absent", L"abc", [](OVString& s) { EXPECT_EQ(s.Replace(L"x", L"y"), 0); }, L"abc"},
      {"Replace empty find", L"abc", [](OVString& s) { EXPECT_EQ(s.Replace(L"", L"y"), 0); }, L"abc"},
      {"ReplaceNoCase", L"aXbxc", [](OVString& s) { EXPECT_EQ(s.ReplaceNoCase(L"x", L"_"), 2); }, L"a_b_c"},
      {"ReplaceNoCase limit", L"xXx", [](OVString& s) { EXPECT_EQ(s.ReplaceNoCase(L"x", L"_", 2), 2); },
       L"__x"},
      {"ReplaceNoCase limit 0", L"xXx", [](OVString& s) { EXPECT_EQ(s.ReplaceNoCase(L"x", L"_", 0), 0); },
       L"xXx"},
      {"ReplaceFirst", L"abab", [](OVString& s) { EXPECT_EQ(s.ReplaceFirst(L"ab", L"X", 1), 2); }, L"abX"},
      {"ReplaceFirst absent", L"abab", [](OVString& s) { EXPECT_EQ(s.ReplaceFirst(L"c", L"X", 0), -1); },
       L"abab"},
      {"ReplaceChar", L"a.b.c", [](OVString& s) { EXPECT_EQ(s.ReplaceChar(L'.', L'/'), 2); }, L"a/b/c"},
      {"ReplaceChar absent", L"abc", [](OVString& s) { EXPECT_EQ(s.ReplaceChar(L'.', L'/'), 0); }, L"abc"},
      {"ReplaceChar by NUL", L"a.b.c", [](OVString& s) { EXPECT_EQ(s.ReplaceChar(L'.', L'\0'), 2); }, L"a"},
  };
  RunEditCases(cases, std::size(cases));
}

TEST(OVStringEditChange, ReplaceMany_EarliestMatchWinsThenLowerIndex) {
  const wchar_t* finds[] = {L"a", L"ab"};
  const wchar_t* replacements[] = {L"1", L"2"};
  OVString text(L"abab");
  // At 0 both finds match, and index 0, the "a", wins over the longer "ab". The scan goes on at 1,
  // keeps the 'b', and does the same at 2, giving "1b1b".
  EXPECT_EQ(text.ReplaceMany(finds, replacements, 2, true), 2);
  EXPECT_EQ(Wide(text), L"1b1b");

  text = L"abab";
  // With the flag after the limit set, the matched text is kept and wrapped in the two given
  // strings, and the replacements are not used.
  EXPECT_EQ(text.ReplaceMany(finds, replacements, 2, true, INT_MAX, true, L"<", L">"), 2);
  EXPECT_EQ(Wide(text), L"<a>b<a>b");

  const wchar_t* reversed[] = {L"ab", L"a"};
  text = L"abab";
  EXPECT_EQ(text.ReplaceMany(reversed, replacements, 2, true), 2);
  EXPECT_EQ(Wide(text), L"11");

  // A later find earlier in the text wins over an earlier find further on.
  const wchar_t* swapFinds[] = {L"b", L"a"};
  const wchar_t* swapReplacements[] = {L"a", L"b"};
  // All finds are applied in one pass, so two characters can be swapped. Two separate Replace
  // calls could not do it: 'b' to 'a' makes "aaaa", and 'a' to 'b' then makes "bbbb".
  text = L"aabb";
  EXPECT_EQ(text.ReplaceMany(swapFinds, swapReplacements, 2, true), 4);
  EXPECT_EQ(Wide(text), L"bbaa");

  // One empty find cancels the whole call: nothing is replaced, although the "a" beside it would
  // match twice.
  const wchar_t* withEmpty[] = {L"a", L""};
  text = L"abab";
  EXPECT_EQ(text.ReplaceMany(withEmpty, replacements, 2, true), 0);
  EXPECT_EQ(Wide(text), L"abab");
  EXPECT_EQ(text.ReplaceMany(finds, replacements, 0, true), 0);
  EXPECT_EQ(text.ReplaceMany(finds, replacements, 2, true, 0), 0);

  const wchar_t* upper[] = {L"AB"};
  // A null replacement counts as empty, but the strings around it are still written, so each match
  // leaves "[]".
  const wchar_t* nothing[] = {nullptr};
  text = L"xabyAb";
  EXPECT_EQ(text.ReplaceMany(upper, nothing, 1, false, INT_MAX, false, L"[", L"]"), 2);
  EXPECT_EQ(Wide(text), L"x[]y[]");
}

TEST(OVStringEditChange, ReplaceMany_KeepsNulUnitsAndSurrogates) {
  OVString text = Units(L"a\0b" FACE L"a", 6);
  EXPECT_EQ(text.Replace(L"a", FACE), 2);
  // The expected text is built with its length because it holds a NUL: two units for the first
  // face, NUL, 'b', then two faces of two units each make 8.
  EXPECT_EQ(Wide(text), std::wstring(FACE L"\0b" FACE FACE, 8));
}

// Counts and indexes are clipped, and the sums must not overflow: RemoveRange(2, INT_MAX) cuts to
// the end, and RemoveBothEnds with INT_MAX twice empties the text. RemoveRange(-2, 3) covers -2,
// -1 and 0, so only 'a' goes; the count is not shifted to begin at 0 as Splice does. RemoveSpan
// takes an end instead of a count and ignores a reversed span.
TEST(OVStringEditChange, RemoveFamily) {
  // In the RemoveAfter and RemoveBefore members removeIt decides whether the marker goes as well.
  // The plain forms use the first marker from their start, the Last forms the final one: on
  // "a.b.c" RemoveAfter leaves "a." and RemoveAfterLast, with removeIt, "a.b". When the marker is
  // missing the text stays whole and the result is false. RemoveAfterIndex past the end likewise
  // changes nothing.
  const EditCase cases[] = {
      {"RemoveChar", L"a-b-c", [](OVString& s) { EXPECT_EQ(s.RemoveChar(L'-'), 2); }, L"abc"},
      {"RemoveChar absent", L"abc", [](OVString& s) { EXPECT_EQ(s.RemoveChar(L'-'), 0); }, L"abc"},
      {"RemoveChars", L"a-b_c", [](OVString& s) { EXPECT_EQ(s.RemoveChars(OVString(L"_-")), 2); }, L"abc"},
      {"RemoveChars empty set", L"abc", [](OVString& s) { EXPECT_EQ(s.RemoveChars(OVString()), 0); }, L"abc"},
      {"RemoveLeft", L"abcdef", [](OVString& s) { s.RemoveLeft(2); }, L"cdef"},
      {"RemoveLeft all", L"abc", [](OVString& s) { s.RemoveLeft(3); }, L""},
      {"RemoveLeft negative", L"abc", [](OVString& s) { s.RemoveLeft(-1); }, L"abc"},
      {"RemoveRight", L"abcdef", [](OVString& s) { s.RemoveRight(2); }, L"abcd"},
      {"RemoveRight more", L"abc", [](OVString& s) { s.RemoveRight(9); }, L""},
      {"RemoveBothEnds", L"abcdef", [](OVString& s) { s.RemoveBothEnds(1, 2); }, L"bcd"},
      {"RemoveBothEnds negative left", L"abcdef", [](OVString& s) { s.RemoveBothEnds(-4, 2); }, L"abcd"},
      {"RemoveBothEnds all", L"abcdef", [](OVString& s) { s.RemoveBothEnds(3, 3); }, L""},
      {"RemoveBothEnds huge", L"abcdef", [](OVString& s) { s.RemoveBothEnds(INT_MAX, INT_MAX); }, L""},
      {"RemoveRange", L"abcdef", [](OVString& s) { s.RemoveRange(1, 2); }, L"adef"},
      {"RemoveRange huge count", L"abcdef", [](OVString& s) { s.RemoveRange(2, INT_MAX); }, L"ab"},
      {"RemoveRange negative start", L"abcdef", [](OVString& s) { s.RemoveRange(-2, 3); }, L"bcdef"},
      {"RemoveSpan", L"abcdef", [](OVString& s) { s.RemoveSpan(4, 6); }, L"abcd"},
      {"RemoveSpan reversed", L"abcdef", [](OVString& s) { s.RemoveSpan(4, 2); }, L"abcdef"},
      {"Delete", L"abcdef", [](OVString& s) { EXPECT_EQ(s.Delete(1, 2), 4); }, L"adef"},
      {"Delete past end", L"abcdef", [](OVString& s) { s.Delete(4, 100); }, L"abcd"},
      {"Delete huge", L"abcdef", [](OVString& s) { s.Delete(4, INT_MAX); }, L"abcd"},
      {"RemoveAfter", L"a.b.c", [](OVString& s) { EXPECT_TRUE(s.RemoveAfter(L'.', false)); }, L"a."},
      {"RemoveAfter removeIt", L"a.b.c", [](OVString& s) { s.RemoveAfter(L'.', true, 2); }, L"a.b"},
      {"RemoveAfter absent", L"abc", [](OVString& s) { EXPECT_FALSE(s.RemoveAfter(L'.', true)); }, L"abc"},
      {"RemoveAfterText", L"a--b--c", [](OVString& s) { EXPECT_TRUE(s.RemoveAfterText(L"--", false)); },
       L"a--"},
      {"RemoveAfterText nocase", L"aXYb", [](OVString& s) { s.RemoveAfterText(L"xy", true, false); }, L"a"},
      {"RemoveAfterIndex", L"abcdef", [](OVString& s) { s.RemoveAfterIndex(2, false); }, L"abc"},
      {"RemoveAfterIndex removeIt", L"abcdef", [](OVString& s) { s.RemoveAfterIndex(2, true); }, L"ab"},
      {"RemoveAfterIndex zero", L"abcdef", [](OVString& s) { s.RemoveAfterIndex(0, true); }, L""},
      {"RemoveAfterIndex past", L"abc", [](OVString& s) { s.RemoveAfterIndex(5, true); }, L"abc"},
      {"RemoveAfterLast", L"a.b.c", [](OVString& s) { EXPECT_TRUE(s.RemoveAfterLast(L'.', true)); }, L"a.b"},
      {"RemoveAfterLastText", L"a--b--c",
       [](OVString& s) { EXPECT_TRUE(s.RemoveAfterLastText(L"--", false)); }, L"a--b--"},
      {"RemoveBefore", L"a.b.c", [](OVString& s) { EXPECT_TRUE(s.RemoveBefore(L'.', false)); }, L".b.c"},
      {"RemoveBefore removeIt", L"a.b.c", [](OVString& s) { s.RemoveBefore(L'.', true); }, L"b.c"},
      {"RemoveBeforeText", L"a::b", [](OVString& s) { EXPECT_TRUE(s.RemoveBeforeText(L"::", true)); }, L"b"},
      {"RemoveBeforeIndex", L"abcdef", [](OVString& s) { EXPECT_TRUE(s.RemoveBeforeIndex(2, true)); },
       L"def"},
      {"RemoveBeforeIndex out", L"abc", [](OVString& s) { EXPECT_FALSE(s.RemoveBeforeIndex(3, true)); },
       L"abc"},
      {"RemovePrefix", L"www.x", [](OVString& s) { EXPECT_TRUE(s.RemovePrefix(L"WWW.", false)); }, L"x"},
      {"RemovePrefix case", L"www.x", [](OVString& s) { EXPECT_FALSE(s.RemovePrefix(L"WWW.", true)); },
       L"www.x"},
      {"RemovePrefix empty", L"abc", [](OVString& s) { EXPECT_FALSE(s.RemovePrefix(L"", true)); }, L"abc"},
      {"RemoveSuffix", L"file.txt", [](OVString& s) { EXPECT_TRUE(s.RemoveSuffix(L".txt")); }, L"file"},
      {"RemoveSuffix absent", L"file.txt", [](OVString& s) { EXPECT_FALSE(s.RemoveSuffix(L".doc")); },
       L"file.txt"},
      {"RemoveAllText", L"abXabxab", [](OVString& s) { EXPECT_EQ(s.RemoveAllText(OVString(L"ab")), 3); },
       L"Xx"},
      {"RemoveAllText nocase", L"aXbx", [](OVString& s) { EXPECT_EQ(s.RemoveAllText(OVString(L"x"), false), 2); },
       L"ab"},
  };
  RunEditCases(cases, std::size(cases));
}

TEST(OVStringEditChange, RemoveRanges_MergesOverlapsAndCutsAtTheEnd) {
  // The pairs are half-open spans in the original text's indexes, not shifted by earlier removals.
  // 1 to 3 and 2 to 5 merge into 1 to 5 and remove 4 characters, not 5, and a repeated pair counts
  // once. Spans are cut to the text, so 5 to 100 removes 2 of the 7 characters, and a reversed
  // pair removes none.
  struct Case {
    std::vector<int> pairs;
    const wchar_t* expected;
    int removed;
  } cases[] = {
      {{1, 3, 2, 5}, L"afg", 4},
      {{0, 1, 6, 7}, L"bcdef", 2},
      {{5, 100}, L"abcde", 2},
      {{-5, 2}, L"cdefg", 2},
      {{1, 2, 1, 2}, L"acdefg", 1},
      {{2, 1}, L"abcdefg", 0},
      {{0, 7}, L"", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "expect " << c.expected);
    OVString text(L"abcdefg");
    // The second argument counts pairs, not ints, hence the division by 2.
    EXPECT_EQ(text.RemoveRanges(c.pairs.data(), static_cast<int>(c.pairs.size() / 2)), c.removed);
    EXPECT_EQ(Wide(text), c.expected);
  }
  OVString text(L"abc");
  EXPECT_EQ(text.RemoveRanges(nullptr, 3), 0);
  EXPECT_EQ(Wide(text), L"abc");
}

TEST(OVStringEditChange, RemoveBetweenFamily) {
  // StripTags counts removed spans: six separate tags in the first row, but one for "a<b<c>d>e",
  // where the inner tag goes with the outer. RemoveOccurrences reports 2 for a text of the same
  // shape. In RemoveTextBetween the argument after the start index removes the markers too, and
  // the next one chooses all spans instead of the first.
  const EditCase cases[] = {
      {"StripTags", L"<b>bold</b> and <i>it<x>a</x></i>", [](OVString& s) { EXPECT_EQ(s.StripTags(), 6); },
       L"bold and ita"},
      {"StripTags nested", L"a<b<c>d>e", [](OVString& s) { EXPECT_EQ(s.StripTags(), 1); }, L"ae"},
      {"RemoveTextBetween inner all", L"a(b)c(d)",
       [](OVString& s) { EXPECT_EQ(s.RemoveTextBetween(L"(", L")", true, 0, false, true, false), 2); },
       L"a()c()"},
      {"RemoveTextBetween first only", L"a(b)c(d)",
       [](OVString& s) { EXPECT_EQ(s.RemoveTextBetween(L"(", L")", true, 0, true, false, false), 1); },
       L"ac(d)"},
      {"RemoveTextBetween none", L"abc",
       [](OVString& s) { EXPECT_EQ(s.RemoveTextBetween(L"(", L")", true, 0, true, true, false), 0); },
       L"abc"},
      {"RemoveOccurrences", L"a(b(c)d)e",
       [](OVString& s) { EXPECT_EQ(s.RemoveOccurrences(L"(", L")", true, 0, true), 2); }, L"ae"},
  };
  RunEditCases(cases, std::size(cases));
}

TEST(OVStringEditChange, CaseAndTrim) {
  // Trim also takes tabs, CR and LF, but only at the ends; the blank inside "ab c" stays. The
  // Chars forms treat their argument as a set, so "_-" strips "-_" in either order, and a null set
  // strips nothing. MakeUpper must leave surrogate units alone, or the pair would become another
  // character.
  const EditCase cases[] = {
      {"MakeLower", L"HeLLo 1", [](OVString& s) { s.MakeLower(); }, L"hello 1"},
      {"MakeUpper", L"HeLLo 1", [](OVString& s) { s.MakeUpper(); }, L"HELLO 1"},
      {"MakeUpper surrogates", L"a" FACE, [](OVString& s) { s.MakeUpper(); }, L"A" FACE},
      {"Trim", L" \t ab c \r\n", [](OVString& s) { s.Trim(); }, L"ab c"},
      {"TrimLeft", L"  ab  ", [](OVString& s) { s.TrimLeft(); }, L"ab  "},
      {"TrimRight", L"  ab  ", [](OVString& s) { s.TrimRight(); }, L"  ab"},
      {"Trim all space", L"   ", [](OVString& s) { s.Trim(); }, L""},
      {"TrimChar", L"xxabxx", [](OVString& s) { s.TrimChar(L'x'); }, L"ab"},
      {"TrimLeftChar", L"xxabxx", [](OVString& s) { s.TrimLeftChar(L'x'); }, L"abxx"},
      {"TrimRightChar", L"xxabxx", [](OVString& s) { s.TrimRightChar(L'x'); }, L"xxab"},
      {"TrimChars", L"-_ab_-", [](OVString& s) { s.TrimChars(L"_-"); }, L"ab"},
      {"TrimLeftChars", L"-_ab_-", [](OVString& s) { s.TrimLeftChars(L"_-"); }, L"ab_-"},
      {"TrimRightChars", L"-_ab_-", [](OVString& s) { s.TrimRightChars(L"_-"); }, L"-_ab"},
      {"TrimChars null", L"-ab-", [](OVString& s) { s.TrimChars(nullptr); }, L"-ab-"},
  };
  RunEditCases(cases, std::size(cases));
}

// FlattenLines reads CR LF as one break, and a lone CR or LF as one too. With collapsing, a run of
// breaks gives one separator, even at the beginning: "\r\na\n\r\n\nb" becomes ",a,b".
// RemoveRepeatedLines strips leading blanks and compares neighbours only, so the "a" after "b"
// stays, and three equal lines at the end of a text shrink to two.
TEST(OVStringEditChange, LinesEllipsisAndCounters) {
  // TruncateWithEllipsis counts the dots in the limit: 5 leaves 5 - 3 = 2 characters, "ab...". A
  // limit below 3 still gives all three dots, and INT_MIN must not wrap round when 3 is taken off.
  // A cut at the first CR or LF adds no dots if the rest fits. IncrementNumberSuffix accepts a
  // counter of up to four digits that is not 0; otherwise it appends " (1)". Resetting gives 1,
  // except that 1 becomes 2, so the text changes either way.
  const EditCase cases[] = {
      {"FlattenLines", L"a\r\nb\rc\nd", [](OVString& s) { s.FlattenLines(false, OVString(L" | ")); },
       L"a | b | c | d"},
      {"FlattenLines doubled", L"a\n\nb", [](OVString& s) { s.FlattenLines(false, OVString(L",")); },
       L"a,,b"},
      {"FlattenLines collapse", L"\r\na\n\r\n\nb", [](OVString& s) { s.FlattenLines(true, OVString(L",")); },
       L",a,b"},
      {"FlattenLines none", L"ab", [](OVString& s) { s.FlattenLines(false, OVString(L",")); }, L"ab"},
      {"Truncate", L"abcdefgh", [](OVString& s) { EXPECT_TRUE(s.TruncateWithEllipsis(5, false)); }, L"ab..."},
      {"Truncate fits", L"abcde", [](OVString& s) { EXPECT_FALSE(s.TruncateWithEllipsis(5, false)); },
       L"abcde"},
      {"Truncate tiny", L"abcdefgh", [](OVString& s) { EXPECT_TRUE(s.TruncateWithEllipsis(2, false)); },
       L"..."},
      {"Truncate at line", L"ab\ncd", [](OVString& s) { EXPECT_TRUE(s.TruncateWithEllipsis(10, true)); },
       L"ab"},
      {"Truncate at CR then LF", L"abc\ndef\rg",
       [](OVString& s) { EXPECT_TRUE(s.TruncateWithEllipsis(10, true)); }, L"abc"},
      {"Truncate INT_MIN", L"abc", [](OVString& s) { EXPECT_TRUE(s.TruncateWithEllipsis(INT_MIN, false)); },
       L"..."},
      {"RemoveRepeatedLines", L"a\r\n  a\r\nb\r\na\r\n\tb",
       [](OVString& s) { s.RemoveRepeatedLines(); }, L"a\r\nb\r\na\r\nb"},
      {"RemoveRepeatedLines last", L"x\r\nx\r\nx", [](OVString& s) { s.RemoveRepeatedLines(); },
       L"x\r\nx"},
      {"Song", L"Song", [](OVString& s) { s.IncrementNumberSuffix(false); }, L"Song (1)"},
      {"Song (1)", L"Song (1)", [](OVString& s) { s.IncrementNumberSuffix(false); }, L"Song (2)"},
      {"Song(3)", L"Song(3)", [](OVString& s) { s.IncrementNumberSuffix(false); }, L"Song(4)"},
      {"Song (0)", L"Song (0)", [](OVString& s) { s.IncrementNumberSuffix(false); }, L"Song (0) (1)"},
      {"Song (12345)", L"Song (12345)", [](OVString& s) { s.IncrementNumberSuffix(false); },
       L"Song (12345) (1)"},
      {"Song (9999)", L"Song (9999)", [](OVString& s) { s.IncrementNumberSuffix(false); }, L"Song (10000)"},
      {"reset", L"Song (5)", [](OVString& s) { s.IncrementNumberSuffix(true); }, L"Song (1)"},
      {"reset from 1", L"Song (1)", [](OVString& s) { s.IncrementNumberSuffix(true); }, L"Song (2)"},
      {"not digits", L"Song (a)", [](OVString& s) { s.IncrementNumberSuffix(false); }, L"Song (a) (1)"},
      {"no open", L"Song)", [](OVString& s) { s.IncrementNumberSuffix(false); }, L"Song) (1)"},
      {"only counter", L"(7)", [](OVString& s) { s.IncrementNumberSuffix(false); }, L"(8)"},
  };
  RunEditCases(cases, std::size(cases));
}

TEST(OVStringEditChange, EscapesRoundTrip) {
  OVString text(L"a\nb");
  // The newline becomes the escape character followed by the letter n, two visible units, and
  // UnescapeChars reverses this.
  EXPECT_TRUE(text.EscapeChars(OVString(L"\n"), L'\\'));
  EXPECT_EQ(Wide(text), L"a\\nb");
  EXPECT_TRUE(text.UnescapeChars(L'\\'));
  EXPECT_EQ(Wide(text), L"a\nb");

  OVString all = Units(L"x\\\r\t|\0y", 7);
  OVString escaped = all;
  escaped.EscapeChars(Units(L"\r\t|\0", 4), L'\\');
  // The escape character is doubled although it is not in the set, since unescaping could not tell
  // it apart otherwise. With CR, TAB and '|' that adds four units, 7 to 11. The NUL stays as it
  // is, even though the set lists it.
  EXPECT_EQ(Wide(escaped), std::wstring(L"x\\\\\\r\\t\\|\0y", 11));
  escaped.UnescapeChars(L'\\');
  EXPECT_EQ(Wide(escaped), Wide(all));

  const EditCase cases[] = {
      {"Unescape other", L"\\q\\\\", [](OVString& s) { s.UnescapeChars(L'\\'); }, L"q\\"},
      {"Unescape trailing", L"ab\\", [](OVString& s) { s.UnescapeChars(L'\\'); }, L"ab\\"},
      {"Decode hex", L"\\x41", [](OVString& s) { s.DecodeBackslashEscapes(false, true); }, L"A"},
      {"Decode hex chained", L"ab\\x5cx41", [](OVString& s) { s.DecodeBackslashEscapes(false, true); },
       L"abA"},
      {"Decode hex lower", L"\\x4a\\x4A", [](OVString& s) { s.DecodeBackslashEscapes(false, true); }, L"JJ"},
      {"Decode hex short", L"\\x4", [](OVString& s) { s.DecodeBackslashEscapes(false, true); }, L"\\x4"},
      {"Decode unicode", L"\\u00e9", [](OVString& s) { s.DecodeBackslashEscapes(true, false); }, L"\u00e9"},
      {"Decode unicode upper U", L"\\U20AC!", [](OVString& s) { s.DecodeBackslashEscapes(true, false); },
       L"\u20AC!"},
      {"Decode unicode leaves hex", L"\\x41", [](OVString& s) { s.DecodeBackslashEscapes(true, false); },
       L"\\x41"},
      {"Decode surrogates", L"\\uD83D\\uDE00", [](OVString& s) { s.DecodeBackslashEscapes(true, false); },
       FACE},
  };
  RunEditCases(cases, std::size(cases));
  // The unescaped NUL stays inside the text.
  OVString withNul(L"a\\0b");
  // This case stands outside the table because a row's expected literal would end at the NUL.
  withNul.UnescapeChars(L'\\');
  EXPECT_EQ(Wide(withNul), std::wstring(L"a\0b", 3));
}

TEST(OVStringEditChange, EditsKeepNulUnits) {
  OVString text = Units(L"-a\0b-", 5);
  // The five units are '-', 'a', NUL, 'b' and '-'. Each edit below has to work by the stored
  // length: one that stopped at the NUL would lose the 'b' or miss the trailing '-'.
  text.TrimChar(L'-');
  EXPECT_EQ(Wide(text), std::wstring(L"a\0b", 3));
  text.Insert(3, L"c");
  EXPECT_EQ(Wide(text), std::wstring(L"a\0bc", 4));
  // This leaves the NUL as the first unit, so the string looks empty to code that reads up to a
  // NUL, yet it still has three units and the edits after it must reach them.
  text.RemoveLeft(1);
  EXPECT_EQ(Wide(text), std::wstring(L"\0bc", 3));
  text.MakeUpper();
  EXPECT_EQ(Wide(text), std::wstring(L"\0BC", 3));
  EXPECT_EQ(text.RemoveChar(L'B'), 1);
  EXPECT_EQ(Wide(text), std::wstring(L"\0C", 2));
}

TEST(OVStringEditChange, OutputDebugAlwaysSucceeds) {
  // The result is true for either flag value and for an empty string, so it tells a caller nothing
  // about whether output appeared.
  EXPECT_TRUE(OVString(L"core test line").OutputDebug(true));
  EXPECT_TRUE(OVString().OutputDebug(false));
}

}  // namespace

#undef FACE
