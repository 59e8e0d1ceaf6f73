// Tests of OVString's substrings, tokens, marker expansion and regular-expression search.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/OVString.h"
#include "core/OVStringEdit.h"
#include "core/OVStringTokens.h"
#include "testing/OVMutations.h"
#include "testing/OVTestStrings.h"

namespace {

using ovtest::Units;
using ovtest::Wide;

// Checks OVString's substring, token, marker and regular-expression code against expected results
// written out by hand, chiefly in tables whose rows are named by SCOPED_TRACE when they fail.
// Results pass through Wide, so embedded NUL units take part in the comparison where the expected
// text carries a length. Small OVMarkerExpander classes stand at the receiving end of
// ExpandMarkers and either record and rewrite each span or leave it alone. The regex table runs
// without and with an OVRegexCache, and further tests look at the cache's keys and eviction
// directly. FACE is one character made of two 16-bit units, which shows that positions and lengths
// count units, not characters.
#define FACE L"\xD83D\xDE00"

// ---- Substrings ----

TEST(OVStringTokensSubstring, LeftRightMidClampAndShareTheWholeText) {
  OVString text(L"abcd");
  struct Case {
    const char* name;
    OVString result;
    const wchar_t* expected;
    // True demands the same buffer as the source; false demands nothing about sharing, only the
    // right text.
    bool sharesWhole;
  } cases[] = {
      {"Left(0)", text.Left(0), L"", false},
      {"Left(-3)", text.Left(-3), L"", false},
      {"Left(2)", text.Left(2), L"ab", false},
      {"Left(4)", text.Left(4), L"abcd", true},
      {"Left(99)", text.Left(99), L"abcd", true},
      {"Right(0)", text.Right(0), L"", false},
      {"Right(1)", text.Right(1), L"d", false},
      {"Right(9)", text.Right(9), L"abcd", true},
      {"Mid(1,2)", text.Mid(1, 2), L"bc", false},
      {"Mid(5,2)", text.Mid(5, 2), L"", false},
      {"Mid(-2,3)", text.Mid(-2, 3), L"abc", false},
      {"Mid(2,-1)", text.Mid(2, -1), L"", false},
      {"Mid(0,9)", text.Mid(0, 9), L"abcd", true},
      {"Mid(3,9)", text.Mid(3, 9), L"d", false},
      {"MidToEnd(0)", text.MidToEnd(0), L"abcd", true},
      {"MidToEnd(-1)", text.MidToEnd(-1), L"abcd", true},
      {"MidToEnd(2)", text.MidToEnd(2), L"cd", false},
      {"MidToEnd(4)", text.MidToEnd(4), L"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Wide(c.result), c.expected);
    if (c.sharesWhole) {
      // Both sides are pointers, so this compares addresses: a result covering the whole text must
      // be the source's own buffer, not an equal copy.
      EXPECT_EQ(c.result.GetText(), text.GetText());
    }
  }
}

TEST(OVStringTokensSubstring, NulUnitsAndSurrogates) {
  // The count is given because the literal holds a NUL. The seven units are a, b, NUL, c, d and
  // the two halves of FACE.
  OVString text = Units(L"ab\0cd" FACE, 7);
  // Left keeps the NUL as an ordinary unit; the expected string needs its explicit length 4 for
  // the same reason.
  EXPECT_EQ(Wide(text.Left(4)), std::wstring(L"ab\0c", 4));
  EXPECT_EQ(Wide(text.Right(3)), L"d" FACE);
  // Mid's copy stops at an embedded NUL.
  EXPECT_EQ(Wide(text.Mid(1, 4)), L"b");
  // This range starts just after the NUL at index 2, so nothing cuts it short and units 3 to 6 all
  // arrive.
  EXPECT_EQ(Wide(text.Mid(3, 4)), L"cd" FACE);
  EXPECT_EQ(Wide(text.RightOfLastChar(L'd')), FACE);
  // The search runs past the NUL as well: c is found at index 3 and the three units before it are
  // returned, NUL included.
  EXPECT_EQ(Wide(text.LeftOfChar(L'c')), std::wstring(L"ab\0", 3));
}

// The optional arguments are, in order, whether the found separator is kept in the result, whether
// a failed search returns the whole text or nothing, and, for the LeftOf members, the index where
// the search starts.
TEST(OVStringTokensSubstring, LeftOfAndRightOfSets) {
  OVString readme(L"readme");
  // Separators lie at 3 (/), 7 (\) and 12 (.). A start index moves only the search, not the
  // result: LeftOfAny from 4 finds index 7 and still returns everything from the front, "dir/sub".
  OVString path(L"dir/sub\\file.txt");
  struct Case {
    const char* name;
    OVString result;
    const wchar_t* expected;
  } cases[] = {
      {"LeftOfChar not found whole", readme.LeftOfChar(L'.', false, true, 0), L"readme"},
      {"LeftOfChar not found empty", readme.LeftOfChar(L'.', false, false, 0), L""},
      {"LeftOfChar", path.LeftOfChar(L'.'), L"dir/sub\\file"},
      {"LeftOfChar include", path.LeftOfChar(L'.', true), L"dir/sub\\file."},
      {"LeftOfAny", path.LeftOfAny(OVString(L"\\/")), L"dir"},
      {"LeftOfAny from 4", path.LeftOfAny(OVString(L"\\/"), false, true, 4), L"dir/sub"},
      {"LeftOfAny start past end", path.LeftOfAny(OVString(L"\\/"), false, false, 99), L""},
      {"RightOfLastAny", path.RightOfLastAny(OVString(L"\\/")), L"file.txt"},
      {"RightOfLastAny include", path.RightOfLastAny(OVString(L"\\/"), true), L"\\file.txt"},
      {"RightOfLastChar missing whole", readme.RightOfLastChar(L'.'), L"readme"},
      {"RightOfLastChar missing empty", readme.RightOfLastChar(L'.', false, false), L""},
      {"RightOfLastChar last char", OVString(L"abc.").RightOfLastChar(L'.'), L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Wide(c.result), c.expected);
  }
}

// The flag adds the one unit that ended the run, even when the run itself is empty: LeftWhileIn
// with "x" gives " " then. When the whole text is in the set there is no such unit, and the text
// comes back as it is.
TEST(OVStringTokensSubstring, WhileRuns) {
  // Blanks at 0, 1, 4, 7 and 8, hyphens at 2 and 6. From the right, the set " -" covers "-  " and
  // the flag adds the y at 5.
  OVString text(L"  -x y-  ");
  struct Case {
    const char* name;
    OVString result;
    const wchar_t* expected;
  } cases[] = {
      {"LeftWhileChar", text.LeftWhileChar(L' '), L"  "},
      {"LeftWhileChar next", text.LeftWhileChar(L' ', true), L"  -"},
      {"LeftWhileIn", text.LeftWhileIn(OVString(L" -")), L"  -"},
      {"LeftWhileIn none", text.LeftWhileIn(OVString(L"x")), L""},
      {"LeftWhileIn none next", text.LeftWhileIn(OVString(L"x"), true), L" "},
      {"RightWhileChar", text.RightWhileChar(L' '), L"  "},
      {"RightWhileIn next", text.RightWhileIn(OVString(L" -"), true), L"y-  "},
      {"all in set", OVString(L"aaa").LeftWhileChar(L'a', true), L"aaa"},
      {"all in set right", OVString(L"aaa").RightWhileChar(L'a', true), L"aaa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Wide(c.result), c.expected);
  }
}

// ---- Tokens ----

TEST(OVStringTokensToken, NextToken_SkipsSeparatorsAndEndsWithMinusOne) {
  struct Step {
    const wchar_t* token;
    int position;
  };
  struct Case {
    const wchar_t* text;
    const wchar_t* separators;
    // The calls in order, each continuing from the position the one before it left; the empty
    // token with -1 marks the end.
    std::vector<Step> steps;
  } cases[] = {
      {L"a,,b", L",", {{L"a", 2}, {L"b", -1}, {L"", -1}}},
      {L",a;b,", L",;", {{L"a", 3}, {L"b", -1}, {L"", -1}}},
      {L"a,,", L",", {{L"a", 2}, {L"", -1}}},
      {L"abc", L",", {{L"abc", -1}}},
      {L"", L",", {{L"", -1}}},
      {L"a b", nullptr, {{L"a b", -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "\"" << c.text << "\"");
    OVString text(c.text);
    // Declared outside the step loop because the carried position is what is being tested.
    int position = 0;
    for (const Step& step : c.steps) {
      EXPECT_EQ(Wide(text.NextToken(c.separators, &position)), step.token);
      EXPECT_EQ(position, step.position);
    }
  }
  // The end value -1 can be passed in again and gives an empty token instead of starting over.
  int position = -1;
  EXPECT_EQ(Wide(OVString(L"a").NextToken(L",", &position)), L"");
  // A position beyond the text is treated as the end too, and is replaced by -1.
  position = 99;
  EXPECT_EQ(Wide(OVString(L"a").NextToken(L",", &position)), L"");
  EXPECT_EQ(position, -1);
}

// Kind 2 is a run of letters, 3 a run of digits, and 0 with start -1 means no word at that
// position. With inner punctuation, an apostrophe or hyphen between letters belongs to the word,
// so "it's" is found even from index 2. In "x 'ab" the apostrophe follows a blank, so the word
// starts at 3 without it.
TEST(OVStringTokensToken, GetWordAt) {
  struct Case {
    const wchar_t* text;
    int position;
    bool innerPunctuation;
    const wchar_t* word;
    int kind;
    int start;
  } cases[] = {
      {L"12ab", 1, false, L"12", 3, 0},
      {L"12ab", 2, false, L"ab", 2, 2},
      {L"hello world", 7, false, L"world", 2, 6},
      {L"hello world", 5, false, L"", 0, -1},
      {L"it's", 3, true, L"it's", 2, 0},
      {L"it's", 2, true, L"it's", 2, 0},
      {L"it's", 3, false, L"s", 2, 3},
      {L"it's", 2, false, L"", 0, -1},
      {L"x 'ab", 3, true, L"ab", 2, 3},
      {L"well-known", 0, true, L"well-known", 2, 0},
      {L"well-known", 6, false, L"known", 2, 5},
      {L"abc", -1, false, L"", 0, -1},
      {L"abc", 3, false, L"", 0, -1},
      {L"!", 0, false, L"", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " at " << c.position << " inner "
                                    << c.innerPunctuation);
    // Values no row expects, so the checks below also prove that both outputs are written when
    // there is no word.
    int kind = 99;
    int start = 99;
    EXPECT_EQ(Wide(OVString(c.text).GetWordAt(c.position, &kind, &start, c.innerPunctuation)),
              c.word);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(start, c.start);
  }
  // Either output pointer may be null when the caller wants only the word.
  EXPECT_EQ(Wide(OVString(L"ab").GetWordAt(0, nullptr, nullptr, false)), L"ab");
}

// Kinds are 1 for blanks, 2 for letters, 3 for digits and 4 for anything else. Kind 4 comes one
// unit at a time, so the two halves of FACE are two tokens. With inner punctuation a hyphen may
// also begin a word, as in "-a-b".
TEST(OVStringTokensToken, ReadToken_ClassifiesRuns) {
  struct Token {
    const wchar_t* text;
    int kind;
  };
  struct Case {
    const wchar_t* text;
    bool innerPunctuation;
    std::vector<Token> tokens;
  } cases[] = {
      {L"it's 42!", true, {{L"it's", 2}, {L" ", 1}, {L"42", 3}, {L"!", 4}}},
      {L"it's 42!", false, {{L"it", 2}, {L"'", 4}, {L"s", 2}, {L" ", 1}, {L"42", 3}, {L"!", 4}}},
      {L" \t-a-b", true, {{L" \t", 1}, {L"-a-b", 2}}},
      {L"a1" FACE, false, {{L"a", 2}, {L"1", 3}, {L"\xD83D", 4}, {L"\xDE00", 4}}},
      {L"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " inner " << c.innerPunctuation);
    int position = 0;
    OVString token;
    for (const Token& expected : c.tokens) {
      EXPECT_EQ(ReadToken(c.text, &position, c.innerPunctuation, token), expected.kind);
      EXPECT_EQ(Wide(token), expected.text);
    }
    // One call more than there are tokens: it must report the end and also clear the token left by
    // the previous call.
    EXPECT_EQ(ReadToken(c.text, &position, c.innerPunctuation, token), kTokenNone);
    EXPECT_TRUE(token.IsEmpty());
  }
}

TEST(OVStringTokensToken, PredicatesAndRunExtractors) {
  OVIsWordChar word;
  EXPECT_TRUE(word.Test(L"a", 0));
  // An apostrophe at the front does not count as part of a word, while the hyphen in "-s" below
  // does.
  EXPECT_FALSE(word.Test(L"'s", 0));
  EXPECT_TRUE(word.Test(L"'s", 1));
  EXPECT_FALSE(word.Test(L"'1", 1));
  EXPECT_TRUE(word.Test(L"-s", 0));
  // Index 3 lies beyond the terminator of this one-unit text and must give false.
  EXPECT_FALSE(word.Test(L"-", 3));
  EXPECT_TRUE(OVIsDigit().Test(L"7", 0));
  EXPECT_FALSE(OVIsDigit().Test(L"x", 0));
  EXPECT_TRUE(OVIsSpace().Test(L"\t", 0));
  EXPECT_TRUE(OVIsLetter().Test(L"Q", 0));

  // Starts with text in it, so the first check also shows that a found run replaces the output
  // instead of being appended.
  OVString out(L"old");
  int position = 3;
  // GetRunAt widens in both directions: from the b at 3 it finds "abc" and moves the position back
  // to the run's start, 2.
  EXPECT_TRUE(OVString::GetRunAt(OVIsLetter(), L"12abc34", &position, out));
  EXPECT_EQ(Wide(out), L"abc");
  EXPECT_EQ(position, 2);
  position = 3;
  // GetRunFrom only goes forward: from 3 it takes "bc" and leaves the position just behind the
  // run, at 5.
  EXPECT_TRUE(OVString::GetRunFrom(OVIsLetter(), L"12abc34", &position, out));
  EXPECT_EQ(Wide(out), L"bc");
  EXPECT_EQ(position, 5);
  position = 0;
  // Index 0 is a digit, so there is no run. The output is emptied but the position stays, which
  // lets a caller try another predicate from the same place.
  EXPECT_FALSE(OVString::GetRunFrom(OVIsLetter(), L"12abc34", &position, out));
  EXPECT_TRUE(out.IsEmpty());
  EXPECT_EQ(position, 0);
  position = 8;  // beyond the terminator
  EXPECT_FALSE(OVString::GetRunAt(OVIsLetter(), L"12abc34", &position, out));
  position = 0;
  EXPECT_FALSE(OVString::GetRunAt(OVIsLetter(), nullptr, &position, out));
}

// ---- Marker expansion ----

// Records every call and replaces each span by "<" inner ">" with the parameter added.
class RecordingExpander : public OVMarkerExpander {
 public:
  // On entry *replacement holds the span with its markers, and on return it holds what goes into
  // the text. It must therefore be recorded before it is overwritten.
  void Expand(const OVString& inner, OVString* replacement, int parameter) override {
    inners.push_back(Wide(inner));
    spans.push_back(Wide(*replacement));
    parameters.push_back(parameter);
    *replacement = L"<";
    *replacement += inner;
    *replacement += L">";
  }
  // The three vectors grow together, so the same index in each belongs to the same call. Nested
  // spans are recorded before the span around them.
  std::vector<std::wstring> inners;
  std::vector<std::wstring> spans;
  std::vector<int> parameters;
};

// Spans are expanded from the inside out: in "a[b[c]d]e" the span [c] becomes <c> first, and the
// outer call then receives b<c>d. An open marker without a close, or a close without an open,
// stays as text. An escaped marker is text as well and keeps its escape character. With equal
// markers, as %, they pair off from left to right.
TEST(OVStringTokensMarkers, ExpandMarkers) {
  struct Case {
    const wchar_t* text;
    const wchar_t* open;
    const wchar_t* close;
    // 0 switches escaping off: the same text a\[b]c is then expanded, with the backslash kept as
    // an ordinary unit.
    wchar_t escape;
    const wchar_t* expected;
    std::vector<std::wstring> inners;
    // The spans as the expander received them, so an outer one already contains the replacements
    // of those inside it.
    std::vector<std::wstring> spans;
  } cases[] = {
      {L"a[b[c]d]e", L"[", L"]", L'\\', L"a<b<c>d>e", {L"c", L"b<c>d"}, {L"[c]", L"[b<c>d]"}},
      {L"a\\[b]c", L"[", L"]", L'\\', L"a\\[b]c", {}, {}},
      {L"a[b\\]c]", L"[", L"]", L'\\', L"a<b\\]c>", {L"b\\]c"}, {L"[b\\]c]"}},
      {L"a\\[b]c", L"[", L"]", 0, L"a\\<b>c", {L"b"}, {L"[b]"}},
      {L"x[a]]y", L"[", L"]", 0, L"x<a>]y", {L"a"}, {L"[a]"}},
      {L"a[b[c", L"[", L"]", 0, L"a[b[c", {}, {}},
      {L"a[b[c]d", L"[", L"]", 0, L"a[b<c>d", {L"c"}, {L"[c]"}},
      {L"plain", L"[", L"]", 0, L"plain", {}, {}},
      {L"x%name%y%z%", L"%", L"%", 0, L"x<name>y<z>", {L"name", L"z"}, {L"%name%", L"%z%"}},
      {L"$(a$(b))!", L"$(", L")", 0, L"<a<b>>!", {L"b", L"a<b>"}, {L"$(b)", L"$(a<b>)"}},
      {L"[" FACE L"]", L"[", L"]", 0, L"<" FACE L">", {FACE}, {L"[" FACE L"]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " " << c.open << " " << c.close);
    OVString text(c.text);
    // A second holder of the same buffer; expansion must build its result elsewhere and leave this
    // one's text as it was.
    OVString shared = text;
    RecordingExpander expander;
    // 7 has no meaning of its own; it must reach each Expand call unchanged.
    EXPECT_TRUE(text.ExpandMarkers(OVString(c.open), OVString(c.close), &expander, c.escape, 7));
    EXPECT_EQ(Wide(text), c.expected);
    EXPECT_EQ(Wide(shared), c.text);
    EXPECT_EQ(expander.inners, c.inners);
    EXPECT_EQ(expander.spans, c.spans);
    for (int parameter : expander.parameters) EXPECT_EQ(parameter, 7);
  }
}

// A missing expander is an error and gives false. An empty marker is not: the call succeeds,
// changes nothing and never reaches the expander.
TEST(OVStringTokensMarkers, ExpandMarkers_RefusesNullExpanderAndEmptyMarkers) {
  OVString text(L"a[b]");
  EXPECT_FALSE(text.ExpandMarkers(OVString(L"["), OVString(L"]"), nullptr, 0, 0));
  RecordingExpander expander;
  EXPECT_TRUE(text.ExpandMarkers(OVString(), OVString(L"]"), &expander, 0, 0));
  EXPECT_TRUE(text.ExpandMarkers(OVString(L"["), OVString(), &expander, 0, 0));
  EXPECT_EQ(Wide(text), L"a[b]");
  EXPECT_TRUE(expander.inners.empty());
}

TEST(OVStringTokensMarkers, ExpandMarkers_ReplacementIsNotReadAgain) {
  // The expander puts markers into its replacement; they stay as text.
  class Bracketer : public OVMarkerExpander {
   public:
    void Expand(const OVString&, OVString* replacement, int) override { *replacement = L"[[x]]"; }
  } expander;
  OVString text(L"1[a]2");
  EXPECT_TRUE(text.ExpandMarkers(OVString(L"["), OVString(L"]"), &expander, 0, 0));
  EXPECT_EQ(Wide(text), L"1[[x]]2");
}

// Leaves every span as it stood and counts the calls.
class KeepingExpander : public OVMarkerExpander {
 public:
  // *replacement already holds the span, so not touching it puts the same text back.
  void Expand(const OVString&, OVString*, int) override { ++calls; }
  int calls = 0;
};

// Deep nesting and long runs of markers cost time in the length of the text: open
// spans are written back once each, and spans nest at most kMaxMarkerDepth deep (an
// open marker deeper than that is text). Spans expanded to themselves give the text back.
TEST(OVStringTokensMarkers, ExpandMarkers_DeepNestingAndLongRuns) {
  struct Case {
    std::wstring text;
    const wchar_t* open;
    const wchar_t* close;
  };
  // 200,000 units in which the open marker "ab" stands at each even offset and the close marker
  // "ba" overlaps it at the odd ones.
  std::wstring ab;
  for (int i = 0; i < 100000; ++i) ab += L"ab";
  // 100,000 open markers with no close marker at all, so the whole text must survive as plain
  // text.
  std::wstring twice;
  for (int i = 0; i < 100000; ++i) twice += L"<<";
  const Case cases[] = {
      {twice, L"<<", L">>"},
      {ab, L"ab", L"ba"},
      {std::wstring(60000, L'{') + std::wstring(60000, L'}'), L"{", L"}"},
      {L"x" + std::wstring(60000, L'[') + L"y", L"[", L"]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.open << " " << c.close);
    OVString text(c.text.c_str(), static_cast<int>(c.text.size()));
    KeepingExpander keeping;
    EXPECT_TRUE(text.ExpandMarkers(OVString(c.open), OVString(c.close), &keeping, 0, 0));
    EXPECT_EQ(Wide(text), c.text);
  }

  // 60,000 nested spans: the outermost kMaxMarkerDepth are spans, the rest is text of
  // the innermost; the close markers left over have no open span.
  const int depth = OVString::kMaxMarkerDepth;
  const std::wstring nested = std::wstring(60000, L'{') + std::wstring(60000, L'}');
  OVString text(nested.c_str(), static_cast<int>(nested.size()));
  RecordingExpander recording;
  EXPECT_TRUE(text.ExpandMarkers(OVString(L"{"), OVString(L"}"), &recording, 0, 0));
  // The same shape in small, with five nested pairs and a depth of 2: {{{{{}}}}} becomes
  // <<{{{>>}}}. The first close markers belong to the deepest spans that were opened. The depth
  // must not exceed 60000, or the counts subtracted here would turn negative.
  const std::wstring expected = std::wstring(depth, L'<') + std::wstring(60000 - depth, L'{') +
                                std::wstring(depth, L'>') + std::wstring(60000 - depth, L'}');
  EXPECT_EQ(Wide(text), expected);
  EXPECT_EQ(recording.inners.size(), static_cast<size_t>(depth));
}

// Mutated marker text expanded to itself stays the same.
TEST(OVStringTokensMarkers, ExpandMarkers_MutationSweep) {
  // Holds nested spans, an escaped open marker, a doubled close and two opens left unclosed, so
  // that small changes to it reach many different pairings.
  const std::wstring text = L"a[b[c]d]e\\[x]]y[[z";
  ovtest::ForEachMutation(text, [](const std::wstring& mutated) {
    // Each mutation runs with escaping off and with the backslash as escape character.
    for (wchar_t escape : {L'\0', L'\\'}) {
      OVString s(mutated.c_str(), static_cast<int>(mutated.size()));
      KeepingExpander keeping;
      EXPECT_TRUE(s.ExpandMarkers(OVString(L"["), OVString(L"]"), &keeping, escape, 0));
      // A mutation may contain a NUL, and the string built from it ends there, so the expected
      // text is cut at the same place. Without a NUL, find returns npos and substr gives the whole
      // text.
      EXPECT_EQ(Wide(s), mutated.substr(0, mutated.find(L'\0')));
    }
  });
}

// ---- Regular expressions ----

struct RegexCase {
  const wchar_t* text;
  const wchar_t* pattern;
  bool caseSensitive;
  bool expected;
  // Only the groups, not the whole match. A group that took no part still has its place as an
  // empty string, as (b)? does in "xxacyy".
  std::vector<std::wstring> captures;
  int matchStart;
  // Units left behind the match: "xxacyy" has six, the match starts at 2 and is 2 long, so 2
  // remain.
  int charactersAfter;
};

// Rows with -5 expect failure, and a pattern that does not compile counts as one. "$" finds
// nothing in "abc" but matches the empty text, while "^" matches at 0 with all three units after
// it. Behind FACE the b is at 3, because FACE takes two units.
const RegexCase kRegexCases[] = {
    {L"xxacyy", L"a(b)?c", true, true, {L""}, 2, 2},
    {L"XXACYY", L"a(b)?c", false, true, {L""}, 2, 2},
    {L"XXACYY", L"a(b)?c", true, false, {}, -5, -5},
    {L"xxabcyy", L"a(b)?(c)", true, true, {L"b", L"c"}, 2, 2},
    {L"abc", L"$", true, false, {}, -5, -5},
    {L"", L"$", true, true, {}, 0, 0},
    {L"abc", L"^", true, true, {}, 0, 3},
    {L"abc", L"(", true, false, {}, -5, -5},
    {L"abc", L"a)", true, false, {}, -5, -5},
    {L"key = value", L"(\\w+)\\s*=\\s*(\\w+)", true, true, {L"key", L"value"}, 0, 0},
    {L"a" FACE L"b", L"b", true, true, {}, 3, 0},
    {L"no digits", L"\\d+", true, false, {}, -5, -5},
};

TEST(OVStringTokensRegex, RegexSearchText_WithAndWithoutCache) {
  // Eight is the number of distinct pair values of pattern and case flag in the table whose
  // brackets balance, so there is room for all of them.
  OVRegexCache cache(8);
  for (OVRegexCache* useCache : {static_cast<OVRegexCache*>(nullptr), &cache}) {
    for (const RegexCase& c : kRegexCases) {
      SCOPED_TRACE(testing::Message() << c.text << " ~ " << c.pattern << " cache " << (useCache != nullptr));
      // An old entry that must vanish in each row, whether the search succeeds or not.
      std::vector<OVString> captures = {OVString(L"stale")};
      // A failed search must leave both numbers untouched, which the -5 in the table checks.
      int matchStart = -5;
      int charactersAfter = -5;
      EXPECT_EQ(RegexSearchText(OVString(c.text), OVString(c.pattern), c.caseSensitive, captures,
                                useCache, &matchStart, &charactersAfter),
                c.expected);
      std::vector<std::wstring> got;
      for (const OVString& capture : captures) got.push_back(Wide(capture));
      EXPECT_EQ(got, c.captures);
      EXPECT_EQ(matchStart, c.matchStart);
      EXPECT_EQ(charactersAfter, c.charactersAfter);
    }
  }
  std::vector<OVString> captures;
  // The cache and both position outputs are optional.
  EXPECT_TRUE(RegexSearchText(OVString(L"ab"), OVString(L"b"), true, captures, nullptr, nullptr,
                              nullptr));
}

// The text is searched by its length, not up to its first NUL: c is found at index 2, with only d
// after it.
TEST(OVStringTokensRegex, RegexSearchText_SeesNulUnitsInsideTheText) {
  std::vector<OVString> captures;
  int matchStart = -1;
  int after = -1;
  EXPECT_TRUE(RegexSearchText(Units(L"a\0cd", 4), OVString(L"(c)"), true, captures, nullptr,
                              &matchStart, &after));
  EXPECT_EQ(matchStart, 2);
  EXPECT_EQ(after, 1);
  // Stops the test here when there is no capture, since the next line indexes the vector.
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_EQ(Wide(captures[0]), L"c");
}

TEST(OVStringTokensRegex, Lookup_SamePatternAndFlagsHitsTheCache) {
  OVRegexCache cache(4);
  const int sensitive = OVRegexCache::FlagsFor(true);
  const int ignoring = OVRegexCache::FlagsFor(false);
  // The case rule is part of the cache key, so the two flag values have to differ for the same
  // pattern to get two entries.
  EXPECT_NE(sensitive, ignoring);
  const OVRegex* first = cache.Lookup(OVString(L"a+b"), sensitive);
  ASSERT_NE(first, nullptr);
  // An equal pattern in another buffer is the same key.
  EXPECT_EQ(cache.Lookup(OVString(L"a+b"), sensitive), first);
  EXPECT_EQ(cache.GetCount(), 1);
  const OVRegex* folded = cache.Lookup(OVString(L"a+b"), ignoring);
  EXPECT_NE(folded, first);
  EXPECT_EQ(cache.GetCount(), 2);
  // A pattern that does not compile gives null and takes no place in the cache.
  EXPECT_EQ(cache.Lookup(OVString(L"(unclosed"), sensitive), nullptr);
  EXPECT_EQ(cache.GetCount(), 2);

  // The search through the cache compiles once and reuses the entry.
  std::vector<OVString> captures;
  EXPECT_TRUE(RegexSearchText(OVString(L"xaab"), OVString(L"a+b"), true, captures, &cache, nullptr,
                              nullptr));
  EXPECT_TRUE(RegexSearchText(OVString(L"ab"), OVString(L"a+b"), true, captures, &cache, nullptr,
                              nullptr));
  // Both searches used the existing case-sensitive entry; any other key would have made this 3.
  EXPECT_EQ(cache.GetCount(), 2);
  EXPECT_EQ(cache.Lookup(OVString(L"a+b"), sensitive), first);
}

TEST(OVStringTokensRegex, Lookup_DropsTheOldestEntriesBeyondTheMaximum) {
  OVRegexCache cache(2);
  const int flags = OVRegexCache::FlagsFor(true);
  const OVRegex* one = cache.Lookup(OVString(L"one"), flags);
  const OVRegex* two = cache.Lookup(OVString(L"two"), flags);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  // A hit does not move the entry: "one" stays the oldest and goes first.
  EXPECT_EQ(cache.Lookup(OVString(L"one"), flags), one);
  // The cache is full with "one" and "two", so this insertion pushes "one" out although it was
  // asked for last.
  const OVRegex* three = cache.Lookup(OVString(L"three"), flags);
  EXPECT_EQ(cache.GetCount(), 2);
  EXPECT_EQ(cache.Lookup(OVString(L"two"), flags), two);
  EXPECT_EQ(cache.Lookup(OVString(L"three"), flags), three);
  EXPECT_EQ(cache.GetCount(), 2);
  // "one" has to be compiled again here, so it is tested by what it matches and not against the
  // pointer from before it was dropped.
  EXPECT_TRUE(cache.Lookup(OVString(L"one"), flags)->MatchesWhole(L"one", 3));
  EXPECT_EQ(cache.GetCount(), 2);

  OVRegexCache tiny(0);  // still keeps the expression it just compiled
  // A maximum of 0 is raised to 1, so that Lookup has an entry to return.
  EXPECT_EQ(tiny.GetMaxEntries(), 1);
  const OVRegex* kept = tiny.Lookup(OVString(L"x"), flags);
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->MatchesWhole(L"x", 1));
}

}  // namespace

#undef FACE
