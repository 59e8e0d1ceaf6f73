#include "core/OVRegex.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/OVCoreLog.h"
#include "core/OVStringTokens.h"
#include "testing/OVMutations.h"

namespace {

// The spans of a search as text: "[start,end]" per group, "[-]" for a group that took
// no part; "none" without a match.
std::wstring Spans(const OVRegex& regex, const std::wstring& text, OVRegex::SearchResult* result = nullptr) {
  OVIntArray spans;
  const OVRegex::SearchResult found = regex.Search(text.c_str(), static_cast<int>(text.size()), spans);
  if (result != nullptr) *result = found;
  if (found != OVRegex::kMatch) return L"none";
  std::wstring out;
  for (int i = 0; i + 1 < spans.GetCount(); i += 2) {
    out += spans[i] < 0 ? L"[-]" : L"[" + std::to_wstring(spans[i]) + L"," + std::to_wstring(spans[i + 1]) + L"]";
  }
  return out;
}

std::wstring StandardSpans(const std::wregex& regex, const std::wstring& text) {
  std::wcmatch match;
  if (!std::regex_search(text.c_str(), text.c_str() + text.size(), match, regex)) return L"none";
  std::wstring out;
  for (size_t group = 0; group < match.size(); ++group) {
    out += !match[group].matched ? L"[-]"
                                 : L"[" + std::to_wstring(match.position(group)) + L"," +
                                       std::to_wstring(match.position(group) + match.length(group)) + L"]";
  }
  return out;
}

// Patterns on which this engine and the standard library's agree (both follow ECMA-262
// there), each searched in every text below, with and without case.
const wchar_t* const kOraclePatterns[] = {
    L"a", L"abc", L"a|b", L"a*", L"a+", L"a?", L"a{2}", L"a{2,}", L"a{1,3}", L"a*?", L"a+?b", L"(a)(b)?",
    L"(a|ab)(c|bcd)(d*)", L"^abc", L"abc$", L"^$", L"\\bfoo\\b", L"\\Bo", L"[a-c]+", L"[^a-c]+", L"[\\d\\s]+",
    L"\\w+@\\w+\\.com", L"(\\d+)-(\\d+)", L"(?:ab)+", L"(a)|b", L"(a|b)*c", L"x(?=y)", L"x(?!y)",
    L"(?=(a+))a*b\\1", L"(a)\\1", L"(a*)b\\1", L".*", L".+x", L"[.]", L"\\.", L"a.c", L"\\x41", L"\\u0042",
    L"\\t", L"[\\]]", L"[a-]", L"[-a]", L"}", L"]", L"\\/", L"(?:a|b)*?c", L"(a+)+b", L"(\\w+)\\s*=\\s*(\\w+)",
    L"([A-Za-z]+)", L"\\d{3,}", L"[^]", L"[]", L"(.*)(\\d+)", L"(.*?)(\\d+)", L"(a|b|c)+?d", L"colou?r",
    L"^\\s*(\\S+)\\s*$", L"\\D+", L"\\W+", L"\\S+", L"()", L"(?:)", L"a||b", L"|", L"[\\b]", L"\\0",
    L"(a)(?:b)(c)", L"(?=a)", L"(?!a)", L"(?=(b))", L"x*y*z*", L"(ab|a)(bc|c)?", L"a{0}", L"a{0,0}b",
    L"(a{2,3}){2}", L"(?:a|ab){2}c", L"[A-Z][a-z]+", L"\\d+(?:\\.\\d+)?", L"([a-c])\\1", L"[\\w-]+",
    L"[\\-x]", L"^(a+)\\1$", L"a\\b", L"\\b", L"\\B", L"$a", L"a^", L"(?:a*)*b", L"[^\\s]+\\s", L".{2,3}",
    L"(.)(.)\\2\\1",
};
const wchar_t* const kOracleTexts[] = {
    L"", L"a", L"abc", L"aab", L"xaby", L"xy xz", L"foo bar", L"a@b.com", L"12-345", L"ababab", L"abcd",
    L"aaab", L"bbbc", L"aaaa", L"a\nb", L"ABC", L"key = value", L"color colour", L"  tok  ", L"x]y-z",
    L"a{b}", L"abcabc123", L"..a.c", L"A\tB", L"aba", L"abab", L"aaaaab", L"xxyyzz", L"AbcDef",
    L"3.14 and 42", L"aa", L"abba", L"xay", L"\x01", L"a\x08" L"b", L"-w_x",
};

}  // namespace

// The search agrees with the standard library's ECMAScript engine, the one the product
// used before, wherever that engine follows ECMA-262.
TEST(OVRegexOracle, AgreesWithTheStandardLibrary) {
  for (bool ignoreCase : {false, true}) {
    for (const wchar_t* pattern : kOraclePatterns) {
      SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(pattern)) << " ignoring case "
                                      << ignoreCase);
      std::wregex standard(pattern, ignoreCase ? std::regex::ECMAScript | std::regex::icase : std::regex::ECMAScript);
      OVRegex regex;
      ASSERT_TRUE(regex.Compile(OVString(pattern), ignoreCase));
      for (const wchar_t* text : kOracleTexts) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
        EXPECT_EQ(Spans(regex, text), StandardSpans(standard, text));
      }
    }
  }
}

// Where the standard library's engine strays from ECMA-262, the search follows ECMA-262
// (the results a JavaScript engine gives).
TEST(OVRegexSearch, FollowsEcma262WhereTheStandardLibraryStrays) {
  struct Case {
    const wchar_t* pattern;
    const wchar_t* text;
    const wchar_t* spans;
  };
  const Case cases[] = {
      // A quantified group forgets its captures at every repetition.
      {L"((a)|b)+", L"ab", L"[0,2][1,2][-]"},
      {L"^(?:(a)|b)+$", L"aab", L"[0,3][-]"},
      // A repetition beyond the minimum that matches nothing ends the repetition.
      {L"(a*)*", L"aaab", L"[0,3][0,3]"},
      {L"(a*)*", L"b", L"[0,0][-]"},
      {L"(a*)+", L"a", L"[0,1][0,1]"},
      // A back reference to a group that took no part matches the empty text.
      {L"(x)?\\1y", L"xy xz", L"[1,2][-]"},
      {L"(\\w)(\\w)?\\2", L"a", L"[0,1][0,1][-]"},
      {L"\\1(a)", L"a", L"[0,1][0,1]"},
      // \cX is a control character.
      {L"\\cA", L"A\x01", L"[1,2]"},
      // Lookaheads: captures of a positive one stay, of a negative one do not.
      {L"(?=(\\d+))\\w+", L"x12y", L"[1,4][1,3]"},
      {L"(?!(a))\\w", L"ab", L"[1,2][-]"},
      // Lazy and greedy repetitions of one character and of groups.
      {L"a{2,4}?", L"aaaaa", L"[0,2]"},
      {L"(?:ab){1,2}?c", L"ababc", L"[0,5]"},
      {L"<.+?>", L"<a><b>", L"[0,3]"},
      {L"<.+>", L"<a><b>", L"[0,6]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.pattern)) << " on "
                                    << testing::PrintToString(std::wstring(c.text)));
    OVRegex regex;
    ASSERT_TRUE(regex.Compile(OVString(c.pattern), false));
    EXPECT_EQ(Spans(regex, c.text), c.spans);
  }
}

TEST(OVRegexCompile, RefusesWhatIsNotAPattern) {
  const wchar_t* const refused[] = {
      L"(", L"a)", L"a(b", L"*a", L"+", L"?", L"{2}", L"a{", L"a{,2}", L"a{2,1}", L"[a", L"[z-a]", L"[\\d-z]",
      L"\\", L"(?<a>x)", L"(?i)a", L"a**", L"a{1,2}{3}", L"\\2(a)", L"\\x4", L"\\u004", L"\\c1", L"(?=a)*",
      L"^*", L"\\b+",
  };
  for (const wchar_t* pattern : refused) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(pattern)));
    OVRegex regex;
    EXPECT_FALSE(regex.Compile(OVString(pattern), false));
    EXPECT_FALSE(regex.IsCompiled());
    OVIntArray spans;
    EXPECT_EQ(regex.Search(L"a", 1, spans), OVRegex::kNoMatch);
  }
  // The nesting and size limits.
  const std::wstring deepest = std::wstring(OVRegex::kMaxNesting, L'(') + L"a" + std::wstring(OVRegex::kMaxNesting, L')');
  const std::wstring deeper = L"(" + deepest + L")";
  OVRegex regex;
  EXPECT_TRUE(regex.Compile(OVString(deepest.c_str()), false));
  EXPECT_EQ(regex.GetGroupCount(), OVRegex::kMaxNesting);
  EXPECT_FALSE(regex.Compile(OVString(deeper.c_str()), false));
  EXPECT_FALSE(regex.Compile(OVString(L"(ab){1000}(cd){1000}x{5}(ef){100000}"), false));
  EXPECT_TRUE(regex.Compile(OVString(L"(ab){1000}"), false));
  EXPECT_TRUE(regex.Compile(OVString(L"a{100000}"), false));  // one instruction
}

// The searches that overflowed the stack or ran for many seconds end promptly: with the
// right answer, or as no match past a limit.
TEST(OVRegexSearch, HostilePatternsEndPromptly) {
  struct Case {
    const wchar_t* pattern;
    std::wstring text;
    OVRegex::SearchResult result;
    const wchar_t* spans;
  };
  const Case cases[] = {
      {L"(a|b)*c", std::wstring(4000, L'a'), OVRegex::kNoMatch, L"none"},
      {L"(a|b)*c", std::wstring(4000, L'a') + L"c", OVRegex::kMatch, L"[0,4001][3999,4000]"},
      {L"^([A-Za-z]+)", std::wstring(8000, L'x'), OVRegex::kMatch, L"[0,8000][0,8000]"},
      {L"(.(a*)*)*b", std::wstring(12, L'a'), OVRegex::kNoMatch, L"none"},
      {L"[a-z]*\\d", std::wstring(300000, L'q') + L"7", OVRegex::kMatch, L"[0,300001]"},
      // Both need a number of steps growing exponentially, or with the square of the text.
      {L"(x+x+)+y", L"y" + std::wstring(40, L'x'), OVRegex::kStepLimit, L"none"},
      {L"(a|b)*cd", L"dc" + std::wstring(20000, L'a'), OVRegex::kStepLimit, L"none"},
      // One saved state per repetition of a group: more than the states allowed.
      {L"(a|b)*", std::wstring(1000000, L'a'), OVRegex::kStateLimit, L"none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.pattern)) << ", text of "
                                    << c.text.size());
    OVRegex regex;
    ASSERT_TRUE(regex.Compile(OVString(c.pattern), false));
    OVRegex::SearchResult result;
    EXPECT_EQ(Spans(regex, c.text, &result), c.spans);
    EXPECT_EQ(result, c.result);
  }
}

TEST(OVRegexSearch, MatchesWholeAndIgnoringCase) {
  OVRegex regex;
  ASSERT_TRUE(regex.Compile(OVString(L"a|ab"), false));
  EXPECT_TRUE(regex.MatchesWhole(L"ab", 2));  // the second alternative, not the first match
  EXPECT_FALSE(regex.MatchesWhole(L"abc", 3));
  ASSERT_TRUE(regex.Compile(OVString(L"[a-z]+\\u0045"), true));
  EXPECT_TRUE(regex.MatchesWhole(L"ABce", 4));
  ASSERT_TRUE(regex.Compile(OVString(L"(ab)\\1"), true));
  EXPECT_TRUE(regex.MatchesWhole(L"AbaB", 4));
}

// A search that passes a limit says so in the log, so that it can be told from one
// that found nothing.
TEST(OVRegexSearch, SearchPastALimit_IsLoggedAndFindsNothing) {
  struct Line {
    std::wstring tag;
    std::wstring text;
  };
  static std::vector<Line> lines;
  lines.clear();
  ovcore::SetLogSink([](const wchar_t* tag, const wchar_t* text) { lines.push_back({tag, text}); });
  std::vector<OVString> captures = {OVString(L"stale")};
  int matchStart = -5;
  const std::wstring text = L"y" + std::wstring(40, L'x');
  EXPECT_FALSE(RegexSearchText(OVString(text.c_str()), OVString(L"(x+x+)+y"), true, captures, nullptr,
                               &matchStart, nullptr));
  EXPECT_TRUE(captures.empty());
  EXPECT_EQ(matchStart, -5);
  EXPECT_FALSE(RegexSearchText(OVString(L"no digits"), OVString(L"\\d"), true, captures, nullptr, nullptr,
                               nullptr));
  ovcore::SetLogSink(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].tag, L"RegexSearch");
  EXPECT_NE(lines[0].text.find(L"(x+x+)+y"), std::wstring::npos) << testing::PrintToString(lines[0].text);
  EXPECT_NE(lines[0].text.find(L"41 characters"), std::wstring::npos) << testing::PrintToString(lines[0].text);
}

// Mutated patterns and texts compile or are refused, and search without harm.
TEST(OVRegexSearch, MutationSweep) {
  const std::wstring pattern = L"^(?:(\\w+)|[^a-c\\d]{2,5}?)\\s*(?=x)(a|b)*\\1$";
  const std::wstring text = L"key = abab x ab";
  ovtest::ForEachMutation(pattern, [&](const std::wstring& mutated) {
    OVRegex regex;
    if (!regex.Compile(OVString(mutated.c_str(), static_cast<int>(mutated.size())), true)) return;
    OVIntArray spans;
    regex.Search(text.c_str(), static_cast<int>(text.size()), spans);
  });
  OVRegex regex;
  ASSERT_TRUE(regex.Compile(OVString(pattern.c_str()), false));
  ovtest::ForEachMutation(text, [&](const std::wstring& mutated) {
    OVIntArray spans;
    if (regex.Search(mutated.c_str(), static_cast<int>(mutated.size()), spans) == OVRegex::kMatch) {
      EXPECT_GE(spans[0], 0);
      EXPECT_LE(spans[1], static_cast<int>(mutated.size()));
    }
  });
}
