/*
 * Checks the formatter from both ends: FormatInto directly with arrays of argument pointers, and
 * OVString's constructors and its Format and AppendFormat members. A table of formats, arguments
 * and expected texts covers the conversions, while separate tests cover null pointers, saturated
 * widths, text already in the output and a string formatted from itself. Arguments hold addresses
 * rather than copies of text, so the strings they name must live until formatting is done.
 */
#include "core/OVFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/OVNumbers.h"
#include "core/OVString.h"
#include "testing/OVTestStrings.h"

namespace {

// Makes a format printable in a trace message: characters from 0x80 up become '?'. The text must
// not be null.
std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; *text != 0; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
  return out;
}

// The formatted text as a standard string, so that failures print readably.
std::wstring FormatWith(const wchar_t* format, const std::vector<OVFormatArg>& args) {
  std::vector<const OVFormatArg*> pointers;
  // Binding by reference matters: the address of a loop copy would dangle, while these point into
  // args, which outlives the call.
  for (const OVFormatArg& arg : args) pointers.push_back(&arg);
  OVString out;
  FormatInto(format, pointers.data(), static_cast<int>(pointers.size()), out);
  return ovtest::Wide(out);
}

TEST(OVFormatInto, ConversionTable) {
  // The %f rows expect a point, so the test stops here if the separator in effect is a different
  // one.
  ASSERT_EQ(GetDecimalSeparator(), L'.');
  // Declared before the table because its rows keep pointers into these strings.
  const OVString text(L"name");
  const OVString abcdef(L"abcdef");
  struct Case {
    const wchar_t* format;
    std::vector<OVFormatArg> args;
    const wchar_t* expected;
  };
  // Some rows differ from C's printf: "%f" of 1.5 has no trailing zeros, a width pads integers
  // with zeros unless the space flag is set, and "%3s" shortens the text.
  const Case cases[] = {
      {L"%s(%d)", {text, 2}, L"name(2)"},
      {L"%04d%02d%02d-%02d%02d%02d", {2024, 5, 6, 7, 8, 9}, L"20240506-070809"},
      {L"StartHTML:%08d\r\n", {97}, L"StartHTML:00000097\r\n"},
      {L"%.2x", {10}, L"0a"},
      {L"0x%X", {-1}, L"0xFFFFFFFF"},
      {L"Downloading %d%%", {42}, L"Downloading 42%"},
      {L"%.1f", {OVFormatArg::Double(2.25)}, L"2.3"},
      {L"%f", {OVFormatArg::Double(1.5)}, L"1.5"},
      {L"%f", {OVFormatArg::Double(1.1)}, L"1.1"},
      {L"% 5d", {42}, L"   42"},
      {L"%h", {255}, L"0x000000FF"},
      {L"%p", {255}, L"000000FF"},
      {L"%3s", {abcdef}, L"abc"},
      {L"%3s", {L"abcdef"}, L"abc"},
      {L"%s", {static_cast<const wchar_t*>(nullptr)}, L"(null)"},
      {L"%d", {text}, L"0"},
      {L"%d %d", {1}, L"1 0"},
      {L"%c", {0}, L""},
      {L"%c", {65}, L"A"},
      {L"%c", {70000}, L""},
      {L"%-5d|", {7}, L"-5d|"},
      {L"%I64d", {OVFormatArg::Int64(5000000000LL)}, L"5000000000"},
      {L"%ld/%d", {OVFormatArg::Int64(-5000000000LL), OVFormatArg::Int64(-5000000000LL)},
       L"-5000000000/-5000000000"},
      {L"%I64u", {OVFormatArg::UInt64(18446744073709551615ull)}, L"18446744073709551615"},
      {L"%u", {-1}, L"18446744073709551615"},  // widened with its sign, then unsigned
      {L"%u", {0xFFFFFFFFu}, L"4294967295"},
      {L"%lu %lx %ls", {7u, 255, L"t"}, L"7 ff t"},
      {L"%Id", {5}, L"Id"},  // 'I' alone is a conversion character
      {L"%X", {OVFormatArg::Int64(-1)}, L"FFFFFFFF"},
      {L"%16X", {OVFormatArg::Int64(-1)}, L"FFFFFFFFFFFFFFFF"},
      {L"%X", {OVFormatArg::UInt64(0x123456789ull)}, L"123456789"},
      {L"%i", {-7}, L"-7"},
      {L"%5.1f|", {OVFormatArg::Double(3.14159)}, L"00003.1|"},
      {L"%.0f%%", {OVFormatArg::Double(42.3)}, L"42%"},
      {L"%s", {OVFormatArg::StringObject(&text)}, L"name"},
      {L"%s", {OVFormatArg::StringObject(nullptr)}, L""},
      {L"%s", {}, L""},
      {L"%d", {OVFormatArg::Double(2.0)}, L"0"},
      {L"%f", {5}, L"0"},
      {L"%q%", {}, L"q"},  // a trailing '%' ends formatting
      {L"100%", {}, L"100"},
      {L"% 3", {}, L""},
      {L"plain", {1, 2}, L"plain"},
      {L"%s=%s", {L"a", text}, L"a=name"},
      {L"%5d", {OVFormatArg::Int64(123)}, L"00123"},
      {L"%.3d", {5}, L"005"},
      {L"%%%d", {3}, L"%3"},
  };
  for (const Case& c : cases) {
    // Names the failing row, as all rows share one EXPECT line.
    SCOPED_TRACE(Narrow(c.format));
    EXPECT_EQ(FormatWith(c.format, c.args), c.expected);
  }
}

TEST(OVFormatInto, MissingArgumentsAndNullPointersFormatAsZeroOrNothing) {
  const OVFormatArg one(1);
  // The null entry still uses up its place, so the second %d gives 0 and the third reads the last
  // 1. The fourth %d and the %s lie beyond the count and give 0 and nothing.
  const OVFormatArg* args[3] = {&one, nullptr, &one};
  OVString out;
  FormatInto(L"%d %d %d %d|%s", args, 3, out);
  EXPECT_EQ(out, L"1 0 1 0|");
  OVString appended(L"x");
  // A null format leaves x unchanged; the next call shows that a null array with count 0 is
  // accepted.
  FormatInto(nullptr, args, 3, appended);
  FormatInto(L"-%d", nullptr, 0, appended);
  EXPECT_EQ(appended, L"x-0");
}

TEST(OVFormatInto, AbsurdWidthSaturatesAndStaysInsideTheIntegerCells) {
  OVString out;
  const OVFormatArg value(5);
  const OVFormatArg* args[1] = {&value};
  // Twenty nines exceed an int, so the width becomes INT_MAX, and the output is held to the 32
  // reserved cells.
  FormatInto(L"%99999999999999999999d", args, 1, out);
  // Asserted rather than expected, because the next line reads index 31. The '?' there marks a
  // number that did not fit.
  ASSERT_EQ(out.GetLength(), 32);
  EXPECT_EQ(out.GetAt(31), L'?');
  OVString text;
  FormatInto(L"%99999999999999999999s", args, 1, text);  // an integer for %s writes nothing
  EXPECT_EQ(text, L"");
}

TEST(OVFormatInto, AppendsToExistingText) {
  OVString out(L"Value: ");
  const OVFormatArg value(12);
  const OVFormatArg* args[1] = {&value};
  // Writing starts at position 7, behind the existing text, and the second call starts behind the
  // first one's output.
  FormatInto(L"%d;", args, 1, out);
  FormatInto(L"%d;", args, 1, out);
  EXPECT_EQ(out, L"Value: 12;12;");
}

TEST(OVStringFormat, EntryPointsBuildReplaceAndAppend) {
  OVString built(L"%s-%d", L"a", 1);
  EXPECT_EQ(built, L"a-1");
  // Six arguments are too many for the four-argument constructor, so this reaches the one with
  // twenty.
  OVString many(L"%d%d%d%d%d%d", 1, 2, 3, 4, 5, 6);
  EXPECT_EQ(many, L"123456");

  // The same string runs through the steps below, so each expected text builds on the one before.
  OVString s(L"old");
  s.Format(L"%d items", 3);
  EXPECT_EQ(s, L"3 items");
  s.AppendFormat(L", %s", L"done");
  EXPECT_EQ(s, L"3 items, done");
  s.FormatMany(L"%d.%d.%d.%d.%d", 1, 2, 3, 4, 5);
  EXPECT_EQ(s, L"1.2.3.4.5");
  // Twenty-one conversions meet twenty arguments, the most this member takes.
  s.AppendFormatMany(L"|%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d", 1, 2, 3, 4, 5, 6, 7, 8, 9, 0,
                     1, 2, 3, 4, 5, 6, 7, 8, 9, 0);
  EXPECT_EQ(s, L"1.2.3.4.5|123456789012345678900");  // the 21st is missing: 0

  const OVFormatArg year(2024);
  const OVFormatArg* args[1] = {&year};
  s.FormatArgs(L"(%d)", args, 1);
  EXPECT_EQ(s, L"(2024)");
  s.AppendFormatArgs(L"[%d]", args, 1);
  EXPECT_EQ(s, L"(2024)[2024]");

  // The text is formatted into a new string first, so the string may be its own argument.
  OVString self(L"ab");
  self.Format(L"%s+%s", self, self);
  EXPECT_EQ(self, L"ab+ab");
  self.AppendFormat(L"/%s", self);
  EXPECT_EQ(self, L"ab+ab/ab+ab");
  // Here the argument is the address of the string being replaced, so its text must be read before
  // the assignment.
  self.Format(L"%s", OVFormatArg::StringObject(&self));
  EXPECT_EQ(self, L"ab+ab/ab+ab");

  // The constructor with a single integer picks the substring constructor, so a lone
  // integer argument is passed as an OVFormatArg.
  EXPECT_EQ(OVString(L"%d", OVFormatArg(5)), L"5");
}

TEST(OVFormatArg, WidensIntegersBySignedness) {
  EXPECT_EQ(OVFormatArg(-1).value, -1);
  // Zero-extension keeps this at 4294967295; widening with a sign would store -1, and %u would
  // print 18446744073709551615.
  EXPECT_EQ(OVFormatArg(0xFFFFFFFFu).value, 0xFFFFFFFFLL);
  EXPECT_EQ(OVFormatArg(static_cast<long>(-2)).value, -2);
  EXPECT_EQ(OVFormatArg(static_cast<unsigned long>(0xFFFFFFFEul)).value, 0xFFFFFFFELL);
  EXPECT_EQ(OVFormatArg(7).type, OVFormatArg::kInteger);
  EXPECT_EQ(OVFormatArg().type, OVFormatArg::kNone);
  const OVString text(L"t");
  EXPECT_EQ(OVFormatArg(text).type, OVFormatArg::kText);
  // Equal pointers show that the argument refers to the string's own characters and makes no copy.
  EXPECT_EQ(OVFormatArg(text).value, static_cast<int64_t>(reinterpret_cast<uintptr_t>(text.GetText())));
  EXPECT_EQ(OVFormatArg::Double(1.0).type, OVFormatArg::kDouble);
  // The IEEE bits of 1.0: sign 0, biased exponent 0x3FF and an empty fraction. A numeric
  // conversion would have stored 1.
  EXPECT_EQ(OVFormatArg::Double(1.0).value, 0x3FF0000000000000LL);
}

}  // namespace
