// Tests of the article, capital and spacing rules of OVString.

#include <gtest/gtest.h>

#include "core/OVString.h"
#include "testing/OVTestStrings.h"

namespace {

using ovtest::Wide;

// A length counts the word and its space, so "An Other" gives 3, while "theatre" gives 0 because
// an "a" stands where the space must be. With theOnly set, "an" and "a" are never tried. "The Who,
// A" has both forms and gives 1, since ArticlePosition asks about the ending first.
TEST(OVStringArticles, ArticleLengthAndPosition_IgnoreCaseAndNeedTheSpace) {
  struct Case {
    const wchar_t* text;
    bool theOnly;
    int length;
    int position;
  } cases[] = {
      {L"An Other", false, 3, -1}, {L"An Other", true, 0, 0},   {L"theatre", false, 0, 0},
      {L"A ", false, 2, -1},       {L"THE Who", true, 4, -1},   {L"Who, The", false, 0, 1},
      {L"Who, the", true, 0, 1},   {L"Who, An", true, 0, 0},    {L"Who", false, 0, 0},
      {L"The Who, A", false, 4, 1}, {L"", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " theOnly " << c.theOnly);
    EXPECT_EQ(OVString::ArticleLength(c.text, c.theOnly), c.length);
    EXPECT_EQ(OVString(c.text).ArticlePosition(c.theOnly), c.position);
  }
  EXPECT_EQ(OVString::ArticleLength(nullptr, false), 0);
}

// The word is matched without regard to case but cut from the text itself, so "Beatles, the" keeps
// its small letter. ", The" stays because its 5 characters fall short of the 3 + 3 required.
// "Banana" does end in "a", yet the place two before that letter holds no comma.
TEST(OVStringArticles, MovingArticles_BothWaysKeepTheWrittenForm) {
  struct Case {
    const wchar_t* text;
    int kind;  // 0 trailing (word), 1 leading to end (word), 2 trailing all, 3 leading all
    const wchar_t* word;
    bool theOnly;
    const wchar_t* expected;
  } cases[] = {
      {L"Beatles, The", 0, L"the", false, L"The Beatles"},
      {L"Beatles, the", 0, L"the", false, L"the Beatles"},
      {L", The", 0, L"the", false, L", The"},  // nothing before the comma
      {L"Beatles,The", 0, L"the", false, L"Beatles,The"},
      {L"Banana", 0, L"a", false, L"Banana"},
      {L"A Perfect Circle", 1, L"a", false, L"Perfect Circle, A"},
      {L"Apple", 1, L"a", false, L"Apple"},
      {L"The Who", 1, L"", false, L"The Who"},
      {L"The Who", 1, nullptr, false, L"The Who"},
      {L"Circle, A", 2, nullptr, false, L"A Circle"},
      {L"Circle, A", 2, nullptr, true, L"Circle, A"},
      {L"An Album", 3, nullptr, false, L"Album, An"},
      {L"An Album", 3, nullptr, true, L"An Album"},
      {L"the end", 3, nullptr, true, L"end, the"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " kind " << c.kind);
    OVString text(c.text);
    // Kinds 0 and 1 read only the word of a row, kinds 2 and 3 only its theOnly.
    switch (c.kind) {
      case 0: text.MoveTrailingArticle(c.word); break;
      case 1: text.MoveLeadingArticleToEnd(c.word); break;
      case 2: text.MoveTrailingArticles(c.theOnly); break;
      default: text.MoveLeadingArticles(c.theOnly); break;
    }
    EXPECT_EQ(Wide(text), c.expected);
  }
}

// "An Ox, an" loses its front first and becomes "Ox, an", then "Ox". The row "X, a, an" expects
// one call to take off both endings.
TEST(OVStringArticles, RemovingArticles_LeadingThenTrailing) {
  struct Case {
    const wchar_t* text;
    bool theOnly;
    const wchar_t* expected;
  } cases[] = {
      {L"The Who", false, L"Who"},         {L"A Tribe", true, L"A Tribe"},
      {L"Who, THE", true, L"Who"},         {L"Tribe, A", true, L"Tribe, A"},
      {L"Tribe, A", false, L"Tribe"},      {L"An Ox, an", false, L"Ox"},
      {L"X, a, an", false, L"X"},          {L"Thea", false, L"Thea"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OVString text(c.text);
    // The result is the length of what is left, not the number of characters removed: "The Who"
    // gives 3.
    EXPECT_EQ(text.RemoveArticles(c.theOnly), static_cast<int>(wcslen(c.expected)));
    EXPECT_EQ(Wide(text), c.expected);
  }
}

// The first text holds each of the twelve symbols once and stops at the x. In "((Live))" only the
// opening brackets count, as the L ends the run.
TEST(OVStringArticles, CountLeadingSymbols_OnlyTheSortSymbols) {
  EXPECT_EQ(OVString::CountLeadingSymbols(L"!\"#$'()*?[]_x"), 12);
  EXPECT_EQ(OVString::CountLeadingSymbols(L"((Live))"), 2);
  EXPECT_EQ(OVString::CountLeadingSymbols(L"@home"), 0);
  EXPECT_EQ(OVString::CountLeadingSymbols(L"-x"), 0);
  EXPECT_EQ(OVString::CountLeadingSymbols(nullptr), 0);
}

TEST(OVStringArticles, CapitalizeFirstLetter_SkipsCaselessStopsAtDigitsAndMindsApostrophes) {
  struct Case {
    const wchar_t* text;
    const wchar_t* expected;
  } cases[] = {
      {L" hello", L" Hello"},     {L"3 doors down", L"3 doors down"}, {L"o'neil", L"O'Neil"},
      {L"i'm", L"I'm"},           {L"...and", L"...And"},             {L"", L""},
      {L"(x) 1", L"(X) 1"},       {L"o'", L"O'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OVString text(c.text);
    text.CapitalizeFirstLetter();
    EXPECT_EQ(Wide(text), c.expected);
  }
}

// In "XMLFile" the F follows a capital but precedes a small letter, so the space goes before it.
// "ABBA" stays whole because its last A has nothing after it. In "Mr.Smith" no full stop follows
// within two characters of the S, unlike in "U.S.A.".
TEST(OVStringArticles, SeparateWords_SplitsJoinedWordsButKeepsNamesAndAbbreviations) {
  struct Case {
    const wchar_t* text;
    const wchar_t* expected;
  } cases[] = {
      {L"helloWorld", L"hello World"}, {L"XMLFile", L"XML File"},   {L"Track12", L"Track 12"},
      {L"McCartney", L"McCartney"},    {L"U.S.A.", L"U.S.A."},       {L"ABBA", L"ABBA"},
      {L"Mr.Smith", L"Mr. Smith"},     {L"O'Brien", L"O'Brien"},     {L"AC-DC", L"AC-DC"},
      {L"v1.2, 3", L"v 1.2, 3"},       {L"(Live)", L"(Live)"},       {L"A", L"A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OVString text(c.text);
    text.SeparateWords();
    EXPECT_EQ(Wide(text), c.expected);
  }
}

TEST(OVStringArticles, SpacingRules_CollapseUnderscoresAndDashes) {
  OVString text(L"a -- b  ( c )");
  text.TidyDashesAndSpaces();
  EXPECT_EQ(Wide(text), L"a - b (c)");
  text = L"a---b - - c     d";
  text.TidyDashesAndSpaces();
  EXPECT_EQ(Wide(text), L"a--b - c d");  // one pass each: three hyphens become two
  // Five spaces need repeated passes, going to three, two and then one.
  text = L"x     y  z";
  text.CollapseSpaces();
  EXPECT_EQ(Wide(text), L"x y z");
  text = L"_a_b__";
  text.UnderscoresToSpaces();
  EXPECT_EQ(Wide(text), L" a b  ");
}

// The limit is a quarter of the length of the string asked, rounded down: "Beatles" allows 7 / 4 =
// 1 and "abc" allows 0. That "abc" still matches "ABC" shows that case costs nothing.
TEST(OVStringArticles, IsSimilar_AllowsAQuarterOfTheLengthUpToThree) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    bool similar;
  } cases[] = {
      {L"Beatles", L"Beatle", true},  {L"ABBA", L"ABBB", true},       {L"Queen", L"Quiet", false},
      {L"abc", L"abd", false},        {L"abc", L"ABC", true},         {L"", L"", true},
      {L"Stairway to Heaven", L"Stairway 2 Heaven", true},          // limit 3, distance 2
      {L"Stairway to Heaven", L"Stairwell to Hell", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
    EXPECT_EQ(OVString(c.a).IsSimilar(c.b), c.similar);
  }
}

TEST(OVStringArticles, BreakIntoParagraphs_SeparatorAfterEveryNSentencesButTheLast) {
  OVString text(L"One. Two. Three. Four. Five.");
  text.BreakIntoParagraphs(2, L"\r\n");
  EXPECT_EQ(Wide(text), L"One. Two. \r\nThree. Four. \r\nFive.");
  text = L"One. Two.";
  text.BreakIntoParagraphs(2, L"|");
  EXPECT_EQ(Wide(text), L"One. Two.");
  // A count of 0 must return before the loop, which would otherwise divide by it.
  text = L"One. Two.";
  text.BreakIntoParagraphs(0, L"|");
  EXPECT_EQ(Wide(text), L"One. Two.");
}

}  // namespace
