// Tests of the pattern scanner (OVString::ScanPattern, ScanPatternEx).

#include "core/OVPatternScanner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/OVString.h"
#include "testing/OVTestStrings.h"

namespace {

using ovtest::Wide;

// One pattern with two text captures, and what they and the surroundings hold.
struct TextCase {
  const wchar_t* subject;
  const wchar_t* pattern;
  bool ignoreCase;
  bool matches;
  // This and the next three are null in cases that must not match, where they are never read.
  const wchar_t* first;
  const wchar_t* second;
  const wchar_t* prefix;
  const wchar_t* suffix;
};

// In "%?s%?s" over "abc" the first capture could start at 0 or 1 and keeps 0, which forces the
// second to 1 and leaves "c" as suffix. "%s%s" over "x" fails because each capture needs a
// character of its own.
TEST(OVPatternScanner, TextCaptures_AnchorsLiteralsAndSets) {
  const TextCase cases[] = {
      // The first node keeps its earliest start, later ones their latest.
      {L"a-b-c", L"%s-%s", false, true, L"a-b", L"c", L"", L""},
      {L"a-b-c", L"%[!-]s-%s", false, true, L"a", L"b-c", L"", L""},
      {L"Artist - Title.mp3", L"%s - %s.mp3", false, true, L"Artist", L"Title", L"", L""},
      {L"xx Artist - Title yy", L"Artist%w-%s", false, true, L" ", L" Title yy", L"xx ", L""},
      {L"ab12", L"%?s%s", false, true, L"a", L"b12", L"", L""},
      {L"abc", L"%?s%?s", false, true, L"a", L"b", L"", L"c"},
      {L"a \t b", L"a%wb%*s", false, true, L" \t ", L"", L"", L""},
      {L"Track ", L"Track%w%*s", false, true, L" ", L"", L"", L""},
      {L"ARTIST: x, TITLE: y", L"artist: %s, title: %s", true, true, L"x", L"y", L"", L""},
      {L"ARTIST: x, TITLE: y", L"artist: %s, title: %s", false, false, nullptr, nullptr, nullptr, nullptr},
      // Sets compare exactly even when literals ignore case.
      {L"ABC-def", L"%[a-z]s-%s", true, false, nullptr, nullptr, nullptr, nullptr},
      {L"abc-DEF", L"%[a-c]s-%[A-Z]s", true, true, L"abc", L"DEF", L"", L""},
      {L"one two", L"^%[a-z]s %s$", false, true, L"one", L"two", L"", L""},
      {L" one two", L"^%[a-z]s %s", false, false, nullptr, nullptr, nullptr, nullptr},
      // '^' and '$' inside the pattern are literal characters; '\' escapes.
      {L"a^b$c", L"%s^b$%s", false, true, L"a", L"c", L"", L""},
      {L"50%off", L"%s\\%%s", false, true, L"50", L"off", L"", L""},
      {L"x", L"%s%s", false, false, nullptr, nullptr, nullptr, nullptr},
  };
  for (const TextCase& c : cases) {
    // Names the subject and pattern in a failure message, since all cases share the same checks.
    SCOPED_TRACE(testing::Message() << c.subject << " ~ " << c.pattern);
    // The starting values differ from every expected text, so an output that was never written
    // shows up.
    OVString first(L"unset1");
    OVString second(L"unset2");
    OVString prefix(L"unsetP");
    OVString suffix(L"unsetS");
    const bool matched = OVString::ScanPatternEx(c.subject, c.pattern, prefix, suffix, c.ignoreCase,
                                                 &first, &second);
    // An assertion rather than an expectation, because the checks below make sense only when the
    // outcome is the expected one.
    ASSERT_EQ(matched, c.matches);
    if (!c.matches) {
      // Targets are written only once every node has its position.
      EXPECT_EQ(Wide(first), L"unset1");
      EXPECT_EQ(Wide(second), L"unset2");
      continue;
    }
    EXPECT_EQ(Wide(first), c.first);
    EXPECT_EQ(Wide(second), c.second);
    EXPECT_EQ(Wide(prefix), c.prefix);
    EXPECT_EQ(Wide(suffix), c.suffix);
  }
}

// Signs, sets and modifiers all act on where a number may start and how far it runs. "%d" over
// "ab12cd" could start at 2 or 3 and keeps 2, giving 12. With '$' added it fails, because the
// digits end at 4 and the anchor stands at 6.
TEST(OVPatternScanner, NumberCaptures_EachKindWithSignsAndModifiers) {
  struct Case {
    const wchar_t* subject;
    const wchar_t* pattern;
    bool matches;
    // Not read when matches is false.
    int number;
    const wchar_t* prefix;
    const wchar_t* suffix;
  } cases[] = {
      {L"Track 07", L"Track %d", true, 7, L"", L""},
      {L"Disc 2 of 3", L"Disc %d", true, 2, L"", L" of 3"},
      {L"ab12cd", L"%d", true, 12, L"ab", L"cd"},
      {L"ab12cd", L"%d$", false, 0, nullptr, nullptr},
      {L"12ab", L"^%d", true, 12, L"", L"ab"},
      {L"ab12", L"%d$", true, 12, L"ab", L""},
      {L"t=-40", L"t=%d", true, -40, L"", L""},
      {L"t=+5;", L"t=%d;", true, 5, L"", L""},
      {L"x-y", L"x%dy", false, 0, nullptr, nullptr},     // a sign without digits: no candidate
      {L"x-y", L"x%*d-y", true, 0, L"", L""},            // with '*' it covers nothing
      {L"n=123", L"n=%?d", true, 1, L"", L"23"},         // exactly one character
      {L"n=9876", L"n=%[0-5]d", false, 0, nullptr, nullptr},
      {L"n=9876", L"n=%[!0-5]d", true, 9876, L"", L""},
      {L"id=1F;", L"id=%x;", true, 0x1F, L"", L""},
      {L"id=ff", L"id=%x", true, 0xFF, L"", L""},
      {L"id=zz", L"id=%x", false, 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.subject << " ~ " << c.pattern);
    // No case expects -999, so it reveals both a target left unset and one written on failure.
    int number = -999;
    OVString prefix(L"unset");
    OVString suffix(L"unset");
    ASSERT_EQ(OVString::ScanPatternEx(c.subject, c.pattern, prefix, suffix, false, &number), c.matches);
    if (!c.matches) {
      EXPECT_EQ(number, -999);
      continue;
    }
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(Wide(prefix), c.prefix);
    EXPECT_EQ(Wide(suffix), c.suffix);
  }

  int64_t size = 0;
  int32_t count = 0;
  // 12345678901 does not fit in 32 bits, so this passes only if %l stores the full 64-bit value.
  // The %d beside it shows that targets are paired with captures in order.
  EXPECT_TRUE(OVString::ScanPattern(L"12345678901 bytes in 3 files", L"%l bytes in %d files", false, &size,
                                    &count));
  EXPECT_EQ(size, 12345678901LL);
  EXPECT_EQ(count, 3);
  unsigned hex = 0;
  // The value needs all 32 bits. The capture stores it through a signed integer, and reading it
  // back as unsigned must give the same bits.
  EXPECT_TRUE(OVString::ScanPattern(L"FFFFFFFF", L"%x", false, &hex));
  EXPECT_EQ(hex, 0xFFFFFFFFu);
}

// The subject holds "no captures", digits and letters, so "%d %d" or the plain literal would be
// found in it if the number of targets were right. The failure thus comes from the pattern check
// and not from a missing match.
TEST(OVPatternScanner, InvalidPatternsAndMismatchedTargets_FailAndStoreNothing) {
  struct Case {
    const wchar_t* pattern;
    // Printed with a failure to say which rule the pattern breaks.
    const char* why;
  } cases[] = {
      {L"abc\\", "a lone backslash at the end"},
      {L"%q", "unknown conversion letter"},
      {L"%D", "conversion letters are lower case"},
      {L"%#d", "unknown modifier"},
      {L"%", "end inside a capture"},
      {L"%+*", "end after modifiers"},
      {L"%[a-c", "set without its closing bracket"},
      {L"%[z-a]d", "range ending below its start"},
      {L"%d %d", "more captures than targets"},
      {L"%s", "a number target for a text capture"},
      {L"%l", "a 32-bit target for a 64-bit capture"},
      {L"no captures", "more targets than captures"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    int number = 42;
    OVString prefix(L"p");
    OVString suffix(L"s");
    EXPECT_FALSE(OVString::ScanPatternEx(L"no captures 1 2 abc", c.pattern, prefix, suffix, false, &number));
    // The outputs must keep their starting values, because parsing fails before anything is
    // stored.
    EXPECT_EQ(number, 42);
    EXPECT_EQ(Wide(prefix), L"p");
    EXPECT_EQ(Wide(suffix), L"s");
  }
  int number = 42;
  OVString text(L"t");
  // The subject suits both patterns, so only the kind of target can make these two calls fail.
  EXPECT_FALSE(OVString::ScanPattern(L"5", L"%d", false, &text));
  EXPECT_FALSE(OVString::ScanPattern(L"5", L"%s", false, &number));
  EXPECT_EQ(number, 42);
  EXPECT_EQ(Wide(text), L"t");
}

TEST(OVPatternScanner, EmptyPattern_SucceedsWithoutTouchingPrefixOrSuffix) {
  OVString prefix(L"p");
  OVString suffix(L"s");
  // No targets are passed, so the count of zero captures agrees. A null pattern must act like an
  // empty one.
  EXPECT_TRUE(OVString::ScanPatternEx(L"anything", L"", prefix, suffix, false));
  EXPECT_TRUE(OVString::ScanPatternEx(L"anything", nullptr, prefix, suffix, false));
  EXPECT_EQ(Wide(prefix), L"p");
  EXPECT_EQ(Wide(suffix), L"s");
  // On an empty subject both anchors stand at 0. With "x" the '$' stands at 1, where '^' cannot
  // end.
  EXPECT_TRUE(OVString::ScanPattern(L"", L"^$", false));
  EXPECT_FALSE(OVString::ScanPattern(L"x", L"^$", false));
  // A pattern of literals alone still reports its surroundings. The match covers positions 1 to 3,
  // so the suffix starts at 4.
  EXPECT_TRUE(OVString::ScanPatternEx(L"a - b", L" - ", prefix, suffix, false));
  EXPECT_EQ(Wide(prefix), L"a");
  EXPECT_EQ(Wide(suffix), L"b");
}

TEST(OVPatternScanner, LongSubject_ScansInTimeLinearInItsLength) {
  // A million characters under three open captures: narrowing settles in a few sweeps,
  // each proportional to the subject.
  std::wstring subject(1000000, L'a');
  // The only '-' stands at position 1000000, which fixes where the second capture ends.
  subject += L"-end";
  OVString first;
  OVString second;
  OVString third;
  // With 4 nodes and 1000004 characters the limit is 96 sweeps of 4000020 steps each, so a scan
  // that needed many more sweeps would give up and fail here.
  ASSERT_TRUE(OVString::ScanPattern(subject.c_str(), L"%s%s-%s", false, &first, &second, &third));
  // The first capture starts at 0 and the second at its latest start, 999999, so the first takes
  // all but one 'a'.
  EXPECT_EQ(first.GetLength(), 999999);
  EXPECT_EQ(Wide(second), L"a");
  EXPECT_EQ(Wide(third), L"end");
}

}  // namespace
