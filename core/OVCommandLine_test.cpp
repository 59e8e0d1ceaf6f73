/*
 * Pins how OVCommandLine splits, searches, quotes and joins by comparing its results with plain
 * wide strings. Tables give the expected result of single calls, and later tests send whole
 * argument lists through Join and back through Parse. The round trips leave out a double quote
 * with no backslash before it, because joining adds a backslash that parsing keeps. The random
 * lists are also split by the system's CommandLineToArgvW, so Join must satisfy both readers.
 */
#include "core/OVCommandLine.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "testing/OVMutations.h"
#include "testing/OVTestStrings.h"

namespace {

using Texts = std::vector<std::wstring>;
using ovtest::ToTexts;

// Adds the arguments without Parse, so they can be empty or hold blanks and quotes as given, and a
// join test does not depend on splitting.
OVCommandLine MakeLine(const Texts& arguments) {
  OVCommandLine line;
  for (const std::wstring& argument : arguments) line.Add(OVString(argument.c_str()));
  return line;
}

TEST(OVCommandLine, Parse_Table) {
  struct Case {
    const wchar_t* text;
    Texts expected;
  };
  // Position decides how backslashes before a quote are read. Outside quotes the two in a\\"b c"
  // both stay and the quote opens a part; inside quotes three before a quote become one backslash
  // and a literal quote. A closing quote ends its argument, so "c d"ef gives two, while an opening
  // one joins the text before it, so ab"c d" gives one.
  const Case cases[] = {
      {L"/Run \"C:\\My Files\\a.mp3\"", {L"/Run", L"C:\\My Files\\a.mp3"}},
      {L"a  b", {L"a", L"b"}},
      {L"a \"\" b", {L"a", L"", L"b"}},
      {L"\"\"", {L""}},
      {L"a\\\"b", {L"a\\\"b"}},
      {L"a\\\\\"b c\"", {L"a\\\\b c"}},
      {L"ab\"c d\"", {L"abc d"}},
      {L"\"c d\"ef", {L"c d", L"ef"}},
      {L"", {}},
      {nullptr, {}},
      {L"   ", {}},
      {L"  lead trail  ", {L"lead", L"trail"}},
      {L"a\tb c", {L"a\tb", L"c"}},
      {L"\"unclosed text", {L"unclosed text"}},
      {L"\"unclosed ", {L"unclosed "}},
      {L"\"", {}},
      {L"\\\"", {L"\\\""}},
      {L"\"a \\\" b\"", {L"a \\\" b"}},
      {L"C:\\Path\\ x", {L"C:\\Path\\", L"x"}},
      // Inside quotes two or more backslashes before a quote are read as Windows reads
      // them: pairs give one backslash each, an odd one left escapes the quote.
      {L"/dir \"C:\\Program Files\\\\\" /q", {L"/dir", L"C:\\Program Files\\", L"/q"}},
      {L"\"x\\\\\\\\\"", {L"x\\\\"}},
      {L"\"a\\\\\\\"b c\"", {L"a\\\"b c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text == nullptr ? L"(null)" : c.text);
    // Starts filled, so the null, empty and blank rows also prove that Parse drops the old
    // arguments.
    OVCommandLine line(L"old arguments");
    line.Parse(c.text);
    EXPECT_EQ(ToTexts(line), c.expected);
    EXPECT_EQ(ToTexts(OVCommandLine(c.text)), c.expected);
  }
}

TEST(OVCommandLine, Parse_OfOwnArgument) {
  OVCommandLine line = MakeLine({L"x y \"z w\""});
  // The text comes from the very argument that Parse replaces, so Parse has to finish reading it
  // before the old array goes.
  line.Parse(line[0]);
  EXPECT_EQ(ToTexts(line), (Texts{L"x", L"y", L"z w"}));
}

TEST(OVCommandLine, CopyAndAssignment_CopyEveryArgument) {
  OVCommandLine line(L"/a b");
  OVCommandLine copy(line);
  EXPECT_EQ(ToTexts(copy), (Texts{L"/a", L"b"}));
  OVCommandLine assigned(L"other");
  assigned = line;
  EXPECT_EQ(ToTexts(assigned), (Texts{L"/a", L"b"}));
  OVStringArray plain;
  plain.Add(L"p");
  assigned = plain;
  EXPECT_EQ(ToTexts(assigned), (Texts{L"p"}));
  EXPECT_EQ(ToTexts(OVCommandLine(plain)), (Texts{L"p"}));
  assigned.RemoveAll();
  EXPECT_EQ(assigned.GetCount(), 0);
}

TEST(OVCommandLine, HasSwitch_Table) {
  struct Case {
    const wchar_t* line;
    const wchar_t* name;
    int excludeLast;
    bool found;
    const wchar_t* text;
    Texts values;
  };
  // The slash form is searched through the whole line before the dash form, so "-x /x" yields /x
  // although -x comes first. Excluding 5 of 2 arguments leaves nothing to search, and a negative
  // exclusion must not carry the search past the end.
  const Case cases[] = {
      {L"app /register", L"Register", 0, true, L"/register", {}},
      {L"app -REGISTER x", L"Register", 0, true, L"-REGISTER", {L"x"}},
      {L"app /register", L"Register", 1, false, L"", {}},
      {L"/register app", L"Register", 1, true, L"/register", {L"app"}},
      {L"app /registered", L"Register", 0, false, L"", {}},
      {L"app register", L"Register", 0, false, L"", {}},
      {L"app --register", L"Register", 0, false, L"", {}},
      {L"-x /x", L"X", 0, true, L"/x", {}},
      {L"/a /b", L"b", 5, false, L"", {}},
      {L"/a /b", L"b", -3, true, L"/b", {}},
      {L"", L"a", 0, false, L"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.line << " / " << c.name << " / " << c.excludeLast);
    const OVCommandLine line(c.line);
    OVCommandLineSwitch found;
    // Stale contents show that a failed search clears the result too: its rows expect empty text
    // and no values.
    found.text = L"stale";
    found.values.Add(L"stale");
    EXPECT_EQ(line.HasSwitch(c.name, &found, c.excludeLast), c.found);
    EXPECT_STREQ(found.text, c.text);
    EXPECT_EQ(ToTexts(found.values), c.values);
    EXPECT_EQ(line.HasSwitch(c.name, nullptr, c.excludeLast), c.found);
  }
}

TEST(OVCommandLine, GetSwitch_ValuesAreEveryLaterArgument) {
  const OVCommandLine line(L"app /Open a.mp3 /Play \"b c\"");
  OVCommandLineSwitch found;
  EXPECT_TRUE(line.GetSwitch(L"/open", &found, 0));
  EXPECT_STREQ(found.text, L"/Open");
  EXPECT_EQ(ToTexts(found.values), (Texts{L"a.mp3", L"/Play", L"b c"}));
  // Excluded last arguments are not searched, but still belong to the values.
  EXPECT_TRUE(line.GetSwitch(L"/OPEN", &found, 3));
  EXPECT_EQ(ToTexts(found.values), (Texts{L"a.mp3", L"/Play", L"b c"}));
  // Of five arguments, excluding four leaves only index 0, so /Open at index 1 is out of reach;
  // excluding three still searched it.
  EXPECT_FALSE(line.GetSwitch(L"/open", &found, 4));
  // The whole argument is compared, prefix included, so a bare name misses the switch while an
  // ordinary argument such as "b c" can match.
  EXPECT_FALSE(line.GetSwitch(L"open", &found, 0));
  EXPECT_TRUE(line.GetSwitch(L"b C", nullptr, 0));
}

TEST(OVCommandLine, ReplaceArgument_IgnoresCase) {
  OVCommandLine line(L"/a x /A y");
  EXPECT_TRUE(line.ReplaceArgument(L"/a", L"/b"));
  EXPECT_EQ(ToTexts(line), (Texts{L"/b", L"x", L"/b", L"y"}));
  EXPECT_FALSE(line.ReplaceArgument(L"/z", L"/q"));
  // The text searched for is also the argument being emptied, so the comparison must not be upset
  // by its own replacement.
  EXPECT_TRUE(line.ReplaceArgument(line[1], L""));
  EXPECT_EQ(ToTexts(line), (Texts{L"/b", L"", L"/b", L"y"}));
}

TEST(OVCommandLine, QuoteArgument_Table) {
  struct Case {
    const wchar_t* text;
    const wchar_t* expected;
  };
  // Escaping and wrapping are separate decisions: a"b only gains a backslash, while a "b is
  // wrapped as well because of its blank. A tab does not cause wrapping.
  const Case cases[] = {
      {L"", L"\"\""},
      {L"a b", L"\"a b\""},
      {L"a\"b", L"a\\\"b"},
      {L"a \"b", L"\"a \\\"b\""},
      {L"plain", L"plain"},
      {L"tab\there", L"tab\there"},
      {L"C:\\My Files\\a.mp3", L"\"C:\\My Files\\a.mp3\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(OVCommandLine::QuoteArgument(c.text), c.expected);
  }
}

TEST(OVCommandLine, Join_QuotesFromIndex) {
  const OVCommandLine line = MakeLine({L"x", L"a b", L"c"});
  EXPECT_STREQ(line.Join(1), L"\"a b\" c");
  EXPECT_STREQ(line.Join(0), L"x \"a b\" c");
  EXPECT_STREQ(line.Join(-2), L"x \"a b\" c");
  EXPECT_STREQ(line.Join(3), L"");
  // Without its pair of quotes an empty argument would vanish when the line is parsed again.
  EXPECT_STREQ(MakeLine({L"", L"q"}).Join(0), L"\"\" q");
}

TEST(OVCommandLine, JoinArguments_KeepsEachArgumentAsItIsFromIndex) {
  const OVCommandLine line = MakeLine({L"/DistributorID", L"12 34", L"/Silent", L"say \"hi\""});
  struct Case {
    int firstIndex;
    const wchar_t* joined;
  } const cases[] = {
      {0, L"/DistributorID 12 34 /Silent say \"hi\""},
      {-3, L"/DistributorID 12 34 /Silent say \"hi\""},
      {2, L"/Silent say \"hi\""},
      {4, L""},
      {9, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstIndex);
    // Prefilled to show that the result replaces the old text, even when the start index is at or
    // past the end.
    OVString out(L"left over");
    line.JoinArguments(out, c.firstIndex);
    EXPECT_STREQ(out, c.joined);
  }
}

TEST(OVCommandLine, JoinThenParse_RoundTripsArgumentsWithoutQuotes) {
  // The directory ending in a backslash is joined as "C:\Program Files\\"; undoubled, that
  // backslash would escape the closing quote and pull /q into the argument. Two backslashes and a
  // quote are written with five backslashes: two pairs, plus one that escapes the quote.
  const Texts cases[] = {
      {L"/Run", L"C:\\My Files\\a.mp3"},
      {L"", L"x", L""},
      {L"a", L"b c d", L"e"},
      // Backslashes before the closing quote, and before a quote inside.
      {L"/dir", L"C:\\Program Files\\", L"/q"},
      {L"x\\\\", L"y z\\\\", L"\\"},
      {L"a\\\"b", L"a\\\"b c", L"\\\\\"", L"C:\\dir\\"},
  };
  for (const Texts& arguments : cases) {
    SCOPED_TRACE(arguments.size());
    const OVString joined = MakeLine(arguments).Join(0);
    EXPECT_EQ(ToTexts(OVCommandLine(joined)), arguments);
  }
}

}  // namespace

// Every argument list without a quote that has no backslash before it joins to a line
// that parses back to it, and, without tabs, that the system's own CommandLineToArgvW
// splits the same way (other programs read the lines we build for them with it).
TEST(OVCommandLine, JoinThenParse_RandomArgumentLists) {
  const wchar_t alphabet[] = L"ab \\\"\t";
  // A fixed seed makes every run build the same lists, so a failure can be repeated.
  uint32_t seed = 2024;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    // Takes the high bits, since the low bits of such a generator repeat after short periods.
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
  };
  for (int round = 0; round < 3000; ++round) {
    Texts arguments;
    // One to four arguments of at most six characters, empty ones included.
    for (int count = next(4) + 1; count > 0; --count) {
      std::wstring argument;
      for (int length = next(7); length > 0; --length) {
        const wchar_t c = alphabet[next(6)];
        // A quote with no backslash before it comes back with one: left out here.
        if (c == L'"' && (argument.empty() || argument.back() != L'\\')) continue;
        argument += c;
      }
      arguments.push_back(argument);
    }
    SCOPED_TRACE(testing::PrintToString(arguments));
    const OVString joined = MakeLine(arguments).Join(0);
    EXPECT_EQ(ToTexts(OVCommandLine(joined)), arguments) << testing::PrintToString(std::wstring(joined.GetText()));

    // Windows separates at tabs too, which this command line reads as ordinary
    // characters (and does not quote).
    if (std::wstring(joined.GetText()).find(L'\t') != std::wstring::npos) continue;
    int count = 0;
    // CommandLineToArgvW reads the first item as a program name under different quoting rules, so
    // a placeholder takes that place and the comparison starts at index 1.
    const std::wstring line = L"program.exe " + std::wstring(joined.GetText());
    LPWSTR* split = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(split, nullptr);
    Texts system;
    for (int i = 1; i < count; ++i) system.push_back(split[i]);
    // The pointers and their strings share one block, so one call frees everything, after the
    // texts have been copied.
    LocalFree(split);
    EXPECT_EQ(system, arguments) << testing::PrintToString(std::wstring(joined.GetText()));
  }
}

// Mutated command lines split without harm, and what they split into joins and splits
// back to itself when it holds no quote without a backslash before it.
TEST(OVCommandLine, Parse_MutationSweep) {
  const std::wstring text = L"/Run \"C:\\My Files\\\\\" -q a\\\"b \"\" x\ty";
  ovtest::ForEachMutation(text, [](const std::wstring& mutated) {
    const OVCommandLine line(mutated.c_str());
    for (int i = 0; i < line.GetCount(); ++i) {
      const std::wstring argument = line[i].GetText();
      for (size_t k = 0; k < argument.size(); ++k) {
        // Leaves only the current mutation, whose split has already run; the sweep goes on with
        // the next.
        if (argument[k] == L'"' && (k == 0 || argument[k - 1] != L'\\')) return;
      }
    }
    EXPECT_EQ(ToTexts(OVCommandLine(line.Join(0).GetText())), ToTexts(line));
  });
}
