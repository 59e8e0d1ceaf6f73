/*
 * Tests the conversions between numbers and text, both as free functions and as OVString members.
 * The helpers at the top own the buffers, call one writer or reader and check its returned length
 * or count before handing back a value that a test can compare. Expected results come from tables
 * of worked examples, from fixture files, from the standard library's to_chars and from_chars on
 * seeded random input, and from reading written text back. Most of the tests rely on '.' as the
 * process's decimal separator; the comma case needs a process of its own because the separator is
 * settled once.
 */
#include "core/OVNumbers.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/OVString.h"
#include "testing/OVTestSupport.h"
#include "testing/OVUnreadablePage.h"

namespace {

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr uint64_t kUInt64Max = std::numeric_limits<uint64_t>::max();

// Runs the signed writer on a buffer with one extra cell holding '#', which the writer is not told
// about. With bufferSize 8 there are nine cells, and cell 8 must still hold '#' afterwards. The
// checks are EXPECT because ASSERT can't be used in a function that returns a value.
std::wstring Integer(int64_t value, int minDigits, int radix, int flags, int bufferSize = 80) {
  std::vector<wchar_t> buffer(static_cast<size_t>(bufferSize) + 1, L'#');
  int position = 0;
  // The position goes in as the first cell to write and comes out just past the last one, so
  // starting at 0 makes it equal to the returned count. A refused call must leave both at 0.
  const int written = FormatInteger(buffer.data(), bufferSize, &position, value, minDigits, radix, flags);
  EXPECT_EQ(written, position);
  EXPECT_LE(position, bufferSize);
  EXPECT_EQ(buffer[static_cast<size_t>(bufferSize)], L'#') << "wrote past the buffer";
  // The text is taken by length, not up to a terminator, because a cut number can fill the whole
  // buffer and leave no cell for one.
  return std::wstring(buffer.data(), static_cast<size_t>(position));
}

// The unsigned twin of Integer, with the same hidden guard cell. It exists separately because this
// writer takes fewer radixes and ignores some flags, and because values above the signed maximum
// can't pass through Integer.
std::wstring Unsigned(uint64_t value, int minDigits, int radix, int flags, int bufferSize = 80) {
  std::vector<wchar_t> buffer(static_cast<size_t>(bufferSize) + 1, L'#');
  int position = 0;
  const int written = FormatUnsigned(buffer.data(), bufferSize, &position, value, minDigits, radix, flags);
  EXPECT_EQ(written, position);
  EXPECT_EQ(buffer[static_cast<size_t>(bufferSize)], L'#') << "wrote past the buffer";
  return std::wstring(buffer.data(), static_cast<size_t>(position));
}

std::wstring Double(double x, int decimals, bool fixed, int minIntegerDigits, int flags) {
  wchar_t buffer[kFormatDoubleCells];
  const int length = FormatDouble(buffer, kFormatDoubleCells, x, decimals, fixed, minIntegerDigits, flags);
  // The returned length must exclude the terminator, and the terminator must really be there for
  // wcslen to stop.
  EXPECT_EQ(static_cast<size_t>(length), std::wcslen(buffer));
  return std::wstring(buffer, static_cast<size_t>(length));
}

// Comparing bit patterns is stricter than ==: it tells -0 from 0 and notices an error in the last
// bit. The copy goes through memcpy because reading a double through an integer pointer is
// undefined in C++.
uint64_t BitsOf(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof(bits));
  return bits;
}

// Accepts whatever pattern it is given, so random bits can yield NaN, infinities and subnormals;
// the callers drop what their comparison can't handle.
double DoubleFromBits(uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof(x));
  return x;
}

// Keeps the low byte of a unit, so the result is exact for ASCII alone. In failure messages a
// digit such as 0x0967 shows up as 'g' (0x67), which is good enough to find the row.
std::string NarrowUnits(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Exact up to n = 19; 10^20 no longer fits in 64 bits and would wrap. Zero or a negative n gives
// 1.
uint64_t PowerOfTen(int n) {
  uint64_t value = 1;
  while (n-- > 0) value *= 10;
  return value;
}

// std::to_chars in fixed notation: the shortest digits that read back, no exponent.
std::string ShortestFixed(double x) {
  // Fixed notation gets long at both ends of the range: the largest double has 309 integer digits,
  // and the smallest ones need more than 300 zeros after the point. to_chars writes no terminator,
  // so the end comes from result.ptr.
  char text[800];
  auto result = std::to_chars(text, text + sizeof(text), x, std::chars_format::fixed);
  return std::string(text, result.ptr);
}

std::vector<std::wstring> FixtureLines(const wchar_t* name) {
  std::vector<std::wstring> lines;
  std::wstringstream stream(ovtest::ReadUtf8File(ovtest::FixturePath(name)));
  std::wstring line;
  while (std::getline(stream, line)) {
    if (!line.empty()) lines.push_back(line);
  }
  // Without this check a missing fixture would give an empty list, and the loops over it would
  // pass without testing anything.
  EXPECT_GT(lines.size(), 100u) << "fixture missing or short";
  return lines;
}

// Extraction skips runs of white space, so padding between columns and a carriage return at the
// end of a line produce no extra fields. Callers assert the number of fields before they index
// them.
std::vector<std::wstring> Fields(const std::wstring& line) {
  std::vector<std::wstring> fields;
  std::wstringstream stream(line);
  std::wstring field;
  while (stream >> field) fields.push_back(field);
  return fields;
}

// ---- FormatInteger / FormatUnsigned ----

TEST(OVNumbersFormatInteger, WorkedExamplesAndFlags) {
  // The expected texts below group with ',', which holds only while the decimal separator is '.';
  // a comma locale swaps the two.
  ASSERT_EQ(GetDecimalSeparator(), L'.');
  struct Case {
    int64_t value;
    int minDigits;
    int radix;
    int flags;
    const wchar_t* expected;
  };
  // As the rows show, 0x01 gives lower-case letters, 0x02 a plus sign, 0x04 the 0x prefix, 0x08
  // grouping, 0x10 an ordinal suffix and 0x20 spaces instead of padding zeros. The minimum counts
  // digits alone: -42 with minimum 5 becomes "-00042", six characters, and 42 with minimum 6 and
  // grouping becomes "000,042". A negative minimum acts as none. The rows with kInt64Min matter
  // because its magnitude, 2^63, does not fit in int64_t.
  const Case cases[] = {
      {-42, 5, 10, 0, L"-00042"},
      {-42, 5, 10, 0x20, L"-   42"},
      {1234567, 0, 10, 0x08, L"1,234,567"},
      {255, 0, 16, 0x04, L"0xFF"},
      {255, 0, 16, 0x05, L"0xff"},
      {0, 0, 10, 0x02, L"0"},
      {22, 0, 10, 0x10, L"22nd"},
      {11, 0, 10, 0x10, L"11st"},
      {12, 0, 10, 0x10, L"12nd"},
      {13, 0, 10, 0x10, L"13rd"},
      {1, 0, 10, 0x10, L"1st"},
      {104, 0, 10, 0x10, L"104th"},
      {5, 0, 10, 0x02, L"+5"},
      {-5, 0, 10, 0x02, L"-5"},
      {0, 0, 10, 0, L"0"},
      {0, 3, 10, 0x20, L"  0"},
      {7, 1, 10, 0, L"7"},
      {7, -3, 10, 0, L"7"},
      {123, 0, 10, 0x08, L"123"},
      {1234, 0, 10, 0x08, L"1,234"},
      {-123456, 0, 10, 0x08, L"-123,456"},
      {42, 6, 10, 0x08, L"000,042"},
      {35, 0, 36, 0, L"Z"},
      {35, 0, 36, 0x01, L"z"},
      {5, 0, 2, 0, L"101"},
      {5, 8, 2, 0, L"00000101"},
      {255, 0, 10, 0x04, L"255"},  // the prefix belongs to radix 16 only
      {kInt64Min, 0, 10, 0, L"-9223372036854775808"},
      {kInt64Max, 0, 10, 0x08, L"9,223,372,036,854,775,807"},
      {kInt64Min, 0, 16, 0x04, L"-0x8000000000000000"},
  };
  // The trace names the failing row, and EXPECT lets the rows after it run too.
  for (const Case& c : cases) {
    SCOPED_TRACE(NarrowUnits(c.expected));
    EXPECT_EQ(Integer(c.value, c.minDigits, c.radix, c.flags), c.expected);
  }
}

TEST(OVNumbersFormatInteger, RefusesBadRadixNullBufferAndSmallRoom) {
  EXPECT_EQ(Integer(5, 0, 1, 0), L"");
  EXPECT_EQ(Integer(5, 0, 37, 0), L"");
  // Eight cells is the smallest room that is accepted; the next test starts from there.
  EXPECT_EQ(Integer(5, 0, 10, 0, 7), L"");  // 7 cells are not enough
  int position = 0;
  // A refused call returns 0 and leaves the position where it was, so a caller that appends
  // several pieces can carry on from the same cell.
  EXPECT_EQ(FormatInteger(nullptr, 80, &position, 5, 0, 10, 0), 0);
  EXPECT_EQ(position, 0);
  wchar_t buffer[16];
  EXPECT_EQ(FormatInteger(buffer, 16, nullptr, 5, 0, 10, 0), 0);
  // Eight cells from position 10 of an 18-cell buffer: enough.
  position = 10;
  EXPECT_EQ(FormatInteger(buffer, 18, &position, 5, 0, 10, 0), 1);
  EXPECT_EQ(position, 11);
  EXPECT_EQ(buffer[10], L'5');
}

TEST(OVNumbersFormatInteger, DigitsThatDoNotFitEndWithQuestionMarkInLastCell) {
  struct Case {
    int64_t value;
    int minDigits;
    int flags;
    int bufferSize;
    const wchar_t* expected;
  };
  // A number has to leave one cell free: 1234567 fits in 8 cells, but 12345678 would fill them and
  // becomes "1234567?". Sign and group separators use up cells as well, hence "-123456?" and
  // "1,234,5?". The ordinal suffix may take the last cell, as in "123456th", and is dropped whole
  // when it does not fit, with no question mark.
  const Case cases[] = {
      {123456789, 0, 0, 8, L"1234567?"},
      {1234567, 0, 0, 8, L"1234567"},
      {12345678, 0, 0, 8, L"1234567?"},
      {-1234567, 0, 0, 8, L"-123456?"},
      {1234567, 0, 0x08, 8, L"1,234,5?"},
      {1234, 0, 0x10, 8, L"1234th"},
      {123456, 0, 0x10, 8, L"123456th"},
      {1234567, 0, 0x10, 8, L"1234567"},  // no room for the suffix: left out
      {1, 40, 0, 10, L"000000000?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NarrowUnits(c.expected));
    EXPECT_EQ(Integer(c.value, c.minDigits, 10, c.flags, c.bufferSize), c.expected);
  }
}

TEST(OVNumbersFormatUnsigned, WorkedExamplesAndIgnoredFlags) {
  struct Case {
    uint64_t value;
    int minDigits;
    int radix;
    int flags;
    const wchar_t* expected;
  };
  // Two differences from the signed writer show here: zero does get a plus sign, and the grouping
  // and ordinal flags have no effect. Lower case, the 0x prefix and padding with spaces work the
  // same way.
  const Case cases[] = {
      {0, 0, 10, 0x02, L"+0"},
      {7, 0, 10, 0x02, L"+7"},
      {kUInt64Max, 0, 10, 0, L"18446744073709551615"},
      {kUInt64Max, 0, 16, 0x04, L"0xFFFFFFFFFFFFFFFF"},
      {0xABCu, 0, 16, 0x01, L"abc"},
      {42, 5, 10, 0x20, L"   42"},
      {1234567, 0, 10, 0x08, L"1234567"},  // no grouping
      {22, 0, 10, 0x10, L"22"},            // no ordinal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NarrowUnits(c.expected));
    EXPECT_EQ(Unsigned(c.value, c.minDigits, c.radix, c.flags), c.expected);
  }
  // Radix 17 is refused here although the signed writer goes up to 36, so callers that loop over
  // radixes must stop at 16 for unsigned values.
  EXPECT_EQ(Unsigned(5, 0, 17, 0), L"");
  EXPECT_EQ(Unsigned(5, 0, 1, 0), L"");
}

// Python's own base conversion is the oracle; every radix 2-36 for signed values and
// 2-16 for unsigned ones. Radix 10 and 16 read back with our readers, the others with
// the standard library's from_chars.
TEST(OVNumbersFormatInteger, AgreesWithPythonInEveryRadixAndReadsBack) {
  for (const std::wstring& line : FixtureLines(L"numbers_integers.txt")) {
    const std::vector<std::wstring> f = Fields(line);
    // The columns are the kind ("s" for signed), the radix, the value in decimal and the expected
    // text. ASSERT stops before a short line is indexed out of range.
    ASSERT_EQ(f.size(), 4u) << NarrowUnits(line);
    SCOPED_TRACE(NarrowUnits(line));
    const int radix = std::stoi(f[1]);
    if (f[0] == L"s") {
      const int64_t value = std::stoll(f[2]);
      const std::wstring text = Integer(value, 0, radix, 0);
      EXPECT_EQ(text, f[3]);
      if (radix == 10) {
        int count = 0;
        const int64_t back = ParseInt64(text.c_str(), &count);
        // The reader limits the magnitude to the signed maximum whatever the sign, so the one
        // value whose magnitude is larger can't come back unchanged.
        EXPECT_EQ(back, value == kInt64Min ? -kInt64Max : value);  // saturates at -max
      } else if (radix == 16) {
        // The hexadecimal reader returns an unsigned value and negates it modulo 2^64 when it sees
        // a minus sign, so the cast gives back the signed value. This holds for the smallest value
        // too, since 2^63 is its own negative modulo 2^64.
        EXPECT_EQ(static_cast<int64_t>(ParseHex64(text.c_str())), value);
      } else {
        const std::string narrow = NarrowUnits(text);
        int64_t back = 0;
        // from_chars takes narrow characters, hence the copy. It accepts letters of either case,
        // so the writer's upper-case digits can be passed as they are.
        auto result = std::from_chars(narrow.data(), narrow.data() + narrow.size(), back, radix);
        EXPECT_EQ(result.ec, std::errc());
        EXPECT_EQ(back, value);
      }
    } else {
      const uint64_t value = std::stoull(f[2]);
      const std::wstring text = Unsigned(value, 0, radix, 0);
      EXPECT_EQ(text, f[3]);
      if (radix == 10) {
        EXPECT_EQ(ParseUInt64(text.c_str()), value);
      }
      if (radix == 16) {
        EXPECT_EQ(ParseHex64(text.c_str()), value);
      }
    }
  }
}

TEST(OVNumbersFormatInteger, GroupingAgreesWithPython) {
  // The grouping character is whichever of '.' and ',' is not the decimal separator. The fixture
  // is written with ',', so its text is translated below before it is compared.
  const wchar_t group = GetDecimalSeparator() == L'.' ? L',' : L'.';
  for (const std::wstring& line : FixtureLines(L"numbers_grouped.txt")) {
    const std::vector<std::wstring> f = Fields(line);
    ASSERT_EQ(f.size(), 2u);
    SCOPED_TRACE(NarrowUnits(line));
    std::wstring expected = f[1];
    for (wchar_t& c : expected) {
      if (c == L',') c = group;
    }
    EXPECT_EQ(Integer(std::stoll(f[0]), 0, 10, 0x08), expected);
  }
}

TEST(OVNumbersFormatInteger, RandomValuesRoundTripInDecimalAndHexadecimal) {
  // The fixed seed makes a failure repeatable, because the C++ standard defines this generator's
  // sequence exactly.
  std::mt19937_64 random(12345);
  for (int k = 0; k < 100000; ++k) {
    // The second draw picks how many bits to drop. Without the shift nearly every value would have
    // 19 or 20 decimal digits, and short numbers would go untested.
    const uint64_t bits = random() >> (random() % 64);
    // The negation is done on the unsigned value, where wrapping is defined: for bits = 5, 0 -
    // bits is 2^64 - 5, which the cast turns into -5.
    const int64_t value = static_cast<int64_t>(random() % 2 ? bits : 0 - bits);
    // The decimal reader stops at -kInt64Max, so this value does not survive the round trip.
    if (value == kInt64Min) continue;
    const std::wstring decimal = Integer(value, 0, 10, 0);
    int count = 0;
    ASSERT_EQ(ParseInt64(decimal.c_str(), &count), value) << value;
    ASSERT_EQ(count, static_cast<int>(decimal.size()));
    ASSERT_EQ(ParseUInt64(Unsigned(bits, 0, 10, 0).c_str()), bits);
    // Alternates between lower-case and upper-case digits so that the reader meets both.
    const std::wstring hex = Unsigned(bits, 0, 16, (k % 2) ? 0x01 : 0);
    ASSERT_EQ(ParseHex64(hex.c_str(), &count), bits) << bits;
    ASSERT_EQ(count, static_cast<int>(hex.size()));
    // Outside this range the 32-bit reader saturates and would not give the value back.
    if (value >= INT32_MIN && value <= INT32_MAX) {
      ASSERT_EQ(ParseInt(decimal.c_str()), static_cast<int>(value));
    }
  }
}

// The standard library's to_chars writes the same digits in every radix (lower case),
// so a fast path can never change a digit: every radix, magnitudes of every bit length,
// with and without a minimum digit count that the value's own digits exceed.
TEST(OVNumbersFormatInteger, AgreesWithToCharsOnRandomValues) {
  std::mt19937_64 random(20240611);
  char expected[80];
  for (int k = 0; k < 300000; ++k) {
    const uint64_t bits = random() >> (random() % 64);
    const int64_t value = static_cast<int64_t>(random() % 2 ? bits : 0 - bits);
    // Three quarters of the rounds use radix 10; the rest draw a radix from 2 to 36 (2 plus 0 to
    // 34).
    const int radix = k % 4 == 0 ? 2 + static_cast<int>(random() % 35) : 10;
    const int minDigits = k % 3 == 0 ? static_cast<int>(random() % 24) : 0;
    // The standard library's digits, with zeros in front up to the minimum.
    auto padded = [minDigits](const char* first, const char* last) {
      // The sign is split off first because the padding zeros go between it and the digits: "-42"
      // with minimum 5 has to become "-00042", not "000-42".
      std::string sign = *first == '-' ? "-" : "";
      std::string digits(first + sign.size(), last);
      if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
      return sign + digits;
    };
    auto result = std::to_chars(expected, expected + sizeof(expected), value, radix);
    // Flag 0x01 is needed for the comparison, since to_chars writes letters in lower case.
    ASSERT_EQ(NarrowUnits(Integer(value, minDigits, radix, 0x01)), padded(expected, result.ptr))
        << value << " radix " << radix << " minimum " << minDigits;
    // The unsigned writer refuses larger radixes and would return an empty text.
    if (radix <= 16) {
      result = std::to_chars(expected, expected + sizeof(expected), bits, radix);
      ASSERT_EQ(NarrowUnits(Unsigned(bits, minDigits, radix, 0x01)), padded(expected, result.ptr))
          << bits << " radix " << radix << " minimum " << minDigits;
    }
  }
}

// Every eight-digit group is cut into digit pairs by one fixed-point multiplication: a
// sweep over the whole group range (and over the groups of larger values) keeps it exact.
TEST(OVNumbersFormatInteger, DigitGroupsAgreeWithToCharsAcrossTheirRange) {
  char expected[32];
  // The step 997 shares no factor with 10, so the low digits keep changing from one value to the
  // next; about 100,000 steps cover the eight-digit range.
  for (int64_t v = 0; v < 100000000; v += 997) {
    // Tries v as the only group, then as the upper group with two different lower groups. For v =
    // 997 the values are 997, 99799999002 and 99700000997; in the last one the lower group must
    // keep its leading zeros, 00000997. The largest value stays below 10^16, so nothing overflows.
    for (const int64_t value : {v, v * 100000000 + 99999999 - v, v * 100000000 + v}) {
      auto result = std::to_chars(expected, expected + sizeof(expected), value);
      ASSERT_EQ(NarrowUnits(Integer(value, 0, 10, 0)), std::string(expected, result.ptr)) << value;
    }
  }
}

// Zeros padded to a minimum digit count, at every length up to the 20 cells that hold the
// largest value, and at the edge of the room left in the buffer.
TEST(OVNumbersFormatInteger, MinimumDigitsAndRoomAtEveryLength) {
  // Stops at 19 digits because 10^18 is the largest power of ten that fits in int64_t.
  for (int digits = 1; digits <= 19; ++digits) {
    const int64_t value = static_cast<int64_t>(PowerOfTen(digits - 1));  // 1 and zeros
    for (int minDigits = 0; minDigits <= 22; ++minDigits) {
      SCOPED_TRACE(testing::Message() << digits << " digits, minimum " << minDigits);
      const int width = minDigits > digits ? minDigits : digits;
      // The sign comes on top of the width: three digits with minimum 5 give "-00100".
      const std::wstring expected = L"-" + std::wstring(static_cast<size_t>(width - digits), L'0') +
                                    L"1" + std::wstring(static_cast<size_t>(digits - 1), L'0');
      EXPECT_EQ(Integer(-value, minDigits, 10, 0), expected);
      // A buffer one cell short of the text and its terminator cell ends in '?'.
      const int size = static_cast<int>(expected.size()) + 1;
      // Both calls below need at least the 8 cells that the writer insists on, and the smaller one
      // gets size - 1.
      if (size - 1 > 7) {
        EXPECT_EQ(Integer(-value, minDigits, 10, 0, size), expected);
        // Three digits with minimum 7 give "-0000100", eight characters. Nine cells hold it whole,
        // while eight cells yield "-000010?": the last digit gives way to the mark.
        EXPECT_EQ(Integer(-value, minDigits, 10, 0, size - 1), expected.substr(0, expected.size() - 1) + L"?");
      }
    }
  }
}

// ---- FormatDouble ----

TEST(OVNumbersFormatDouble, WorkedExamples) {
  struct Case {
    double x;
    int decimals;
    bool fixed;
    int minIntegerDigits;
    int flags;
    const wchar_t* expected;
  };
  // Halves that a double holds exactly round away from zero: 2.5 gives 3, 0.125 gives 0.13 and
  // -0.25 gives -0.3, where rounding to even would give 2, 0.12 and -0.2. Without the fixed form,
  // trailing zeros go, and the point with them: 9.96 at one decimal rounds to 10.0 and is written
  // "10". The minimum counts integer digits alone, so 3.5 with 3 becomes "003.5". Flag 0x01 has a
  // different meaning here than for integers: it writes '.' whatever the locale's separator.
  const Case cases[] = {
      {2.5, 0, false, 0, 0x01, L"3"},
      {0.125, 2, false, 0, 0x01, L"0.13"},
      {5, 2, true, 0, 0x01, L"5.00"},
      {1.5, -1, false, 0, 0x01, L"1.5"},
      {0.1, -1, false, 0, 0x01, L"0.1"},
      {-0.25, 1, false, 0, 0x01, L"-0.3"},
      {9.96, 1, false, 0, 0x01, L"10"},
      {2.25, 1, true, 0, 0x01, L"2.3"},
      {1.0, 1, true, 0, 0x01, L"1.0"},
      {3.5, -1, false, 3, 0x01, L"003.5"},
      {7, -1, false, 3, 0x01, L"007"},
      {1.5, -1, false, 0, 0x03, L"+1.5"},
      {0, -1, false, 0, 0x03, L"+0"},
      {-1.5, -1, false, 0, 0x03, L"-1.5"},
      {1.25, 5, false, 0, 0x01, L"1.25"},
      {1.25, 5, true, 0, 0x01, L"1.25000"},
      {0.5, 0, false, 0, 0x01, L"1"},
      {123456789.0, -1, false, 0, 0x01, L"123456789"},
      {1.1, 16, false, 0, 0x01, L"1.1000000000000001"},  // asked for 16 decimals
      {0.000123, 20, false, 0, 0x01, L"0.000123"},         // out of range: as 16
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NarrowUnits(c.expected));
    EXPECT_EQ(Double(c.x, c.decimals, c.fixed, c.minIntegerDigits, c.flags), c.expected);
  }
}

// Decimals -1 used to write the binary noise of (x - integer) * 10^j; it now writes the
// shortest digits that read back to the same double.
TEST(OVNumbersFormatDouble, AllDecimalsWritesShortestDigitsWithoutBinaryNoise) {
  struct Case {
    double x;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {1.1, L"1.1"},
      {0.1 + 0.2, L"0.30000000000000004"},
      {4.35, L"4.35"},
      {100.25, L"100.25"},
      {-0.000123, L"-0.000123"},
      {1e-7, L"0.0000001"},
      {123456.789, L"123456.789"},
      {0.7, L"0.7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NarrowUnits(c.expected));
    EXPECT_EQ(Double(c.x, -1, false, 0, 0x01), c.expected);
  }
  // A fixed form with decimals -1 keeps at least 16 decimals.
  EXPECT_EQ(Double(1.1, -1, true, 0, 0x01), L"1.1000000000000000");
}

TEST(OVNumbersFormatDouble, InfinityNaNAndHugeMagnitudesReadBack) {
  struct Case {
    double x;
    int decimals;
    bool fixed;
    int flags;
    const wchar_t* expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Infinity and NaN ignore the decimals and the fixed form. Infinity takes the plus sign of flag
  // 0x02, but NaN does not.
  const Case cases[] = {
      {inf, -1, false, 0x01, L"inf"},
      {-inf, 2, true, 0x01, L"-inf"},
      {inf, -1, false, 0x03, L"+inf"},
      {std::numeric_limits<double>::quiet_NaN(), -1, false, 0x03, L"nan"},
      {1e20, -1, false, 0x01, L"100000000000000000000"},
      {1e20, 2, true, 0x01, L"100000000000000000000.00"},
      {-1e20, 2, false, 0x01, L"-100000000000000000000"},
      {9223372036854775808.0, -1, false, 0x01, L"9223372036854775808"},
      {18446744073709551616.0, 0, false, 0x01, L"18446744073709551616"},
      {1e23, -1, false, 0x01, L"99999999999999991611392"},  // the double's exact value
      {1e23, 3, false, 0x01, L"99999999999999991611392"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NarrowUnits(c.expected));
    const std::wstring text = Double(c.x, c.decimals, c.fixed, 0, c.flags);
    EXPECT_EQ(text, c.expected);
    int count = 0;
    // The last argument lets the reader take both '.' and ',' as the decimal separator, so the
    // text reads back whatever the locale.
    const double back = ParseDouble(text.c_str(), &count, true);
    EXPECT_EQ(count, static_cast<int>(text.size()));
    // NaN is unequal to itself, so a plain comparison would fail here even for a correct result.
    if (std::isnan(c.x)) {
      EXPECT_TRUE(std::isnan(back));
    } else {
      EXPECT_EQ(back, c.x);
    }
  }
  // The largest double is a whole number of 309 digits. It is written exactly, so its leading
  // digits go past the 17 that would be enough to identify it.
  const std::wstring largest = Double(std::numeric_limits<double>::max(), -1, false, 0, 0x01);
  EXPECT_EQ(largest.size(), 309u);
  EXPECT_EQ(largest.substr(0, 20), L"17976931348623157081");
  EXPECT_EQ(ParseDouble(largest.c_str()), std::numeric_limits<double>::max());
}

TEST(OVNumbersFormatDouble, ShortBufferIsCutAndTerminated) {
  wchar_t buffer[5];
  // One of the five cells goes to the terminator. Unlike the integer writers this one leaves no
  // mark when it cuts: 123456.5 becomes "1234", so a caller can't see the loss in the text.
  EXPECT_EQ(FormatDouble(buffer, 5, 123456.5, -1, false, 0, 0x01), 4);
  EXPECT_STREQ(buffer, L"1234");
  // With no cells or no buffer there is no place even for a terminator, so the result is 0.
  EXPECT_EQ(FormatDouble(buffer, 0, 1.0, -1, false, 0, 0), 0);
  EXPECT_EQ(FormatDouble(nullptr, 5, 1.0, -1, false, 0, 0), 0);
}

// Python is the oracle for decimals -1: repr's shortest round-trip digits for fractions,
// the exact integer for whole numbers.
TEST(OVNumbersFormatDouble, ShortestDigitsAgreeWithPythonAndReadBack) {
  for (const std::wstring& line : FixtureLines(L"numbers_shortest.txt")) {
    const std::vector<std::wstring> f = Fields(line);
    ASSERT_EQ(f.size(), 2u);
    SCOPED_TRACE(NarrowUnits(line));
    // The fixture stores the double as its hexadecimal bit pattern, so no decimal conversion can
    // disturb the input being tested.
    const double x = DoubleFromBits(std::stoull(f[0], nullptr, 16));
    const std::wstring text = Double(x, -1, false, 0, 0x01);
    EXPECT_EQ(text, f[1]);
    int count = 0;
    const double back = ParseDouble(text.c_str(), &count, true);
    EXPECT_EQ(count, static_cast<int>(text.size()));
    // A negative zero compares equal to 0 and is therefore expected to come back as positive zero:
    // its sign is not kept in the text.
    EXPECT_EQ(BitsOf(back), BitsOf(x == 0 ? 0.0 : x));
  }
}

TEST(OVNumbersFormatDouble, RandomDoublesRoundTrip) {
  std::mt19937_64 random(67890);
  for (int k = 0; k < 100000; ++k) {
    double x = DoubleFromBits(random());
    // Mixes three kinds of input: raw bit patterns, 53-bit integers scaled down by up to 2^79, and
    // thousandths between -1000 and 1000. Raw patterns alone would seldom give a number of
    // everyday size.
    if (k % 3 == 1) x = std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 80));
    if (k % 3 == 2) x = static_cast<double>(static_cast<int64_t>(random() % 2000000) - 1000000) / 1000.0;
    // Infinities stay in, because they are written and read as words and compare equal; NaN would
    // fail the comparison.
    if (std::isnan(x)) continue;
    const std::wstring text = Double(x, -1, false, 0, 0x01);
    int count = 0;
    const double back = ParseDouble(text.c_str(), &count, true);
    ASSERT_EQ(count, static_cast<int>(text.size())) << NarrowUnits(text);
    ASSERT_EQ(back, x) << NarrowUnits(text);
  }
}

// Below 2^53 the shortest form (decimals -1) is the standard library's shortest fixed
// notation with our separator: the few-decimals fast path, the standard library's own
// path behind it, whole numbers and values of every magnitude down to the subnormals.
TEST(OVNumbersFormatDouble, ShortestAgreesWithToCharsOnRandomValues) {
  std::mt19937_64 random(86420);
  for (int k = 0; k < 300000; ++k) {
    double x;
    switch (k % 5) {
      case 0:  // any bit pattern below 2^53
        // The constant is the bit pattern of 2^53. Patterns of non-negative doubles sort in the
        // same order as their values, so the remainder gives a value below 2^53.
        x = DoubleFromBits(random() % 0x4340000000000000ull);
        break;
      case 1:  // a few decimals, the everyday case
        x = static_cast<double>(static_cast<int64_t>(random() % 2000000000) - 1000000000) /
            std::pow(10.0, static_cast<double>(random() % 10));
        break;
      case 2:  // arbitrary mantissas at moderate magnitudes
        x = std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 90));
        break;
      case 3:  // whole numbers and halves
        x = static_cast<double>(static_cast<int64_t>(random() >> (random() % 64 + 11))) / 2;
        break;
      default:  // small values with a few significant digits
        x = static_cast<double>(random() % 100000) * std::pow(10.0, -static_cast<double>(random() % 30));
        break;
    }
    if (k % 2) x = -x;
    // Rounding in the cases above can reach the limit itself, and zero can turn into -0 after the
    // change of sign, which to_chars writes with a minus. Both are left out.
    if (!(std::fabs(x) < 9007199254740992.0) || x == 0) continue;
    ASSERT_EQ(NarrowUnits(Double(x, -1, false, 0, 0x01)), ShortestFixed(x)) << std::hex << BitsOf(x);
  }
}

// ---- Digits ----

TEST(OVNumbersDigitValue, KnowsTheEighteenScriptsAndNotTamil) {
  const wchar_t zeros[] = {0x0030, 0x0660, 0x06F0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0C66,
                           0x0CE6, 0x0D66, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x17E0, 0x1810, 0xFF10};
  for (wchar_t zero : zeros) {
    SCOPED_TRACE(static_cast<int>(zero));
    for (int d = 0; d < 10; ++d) EXPECT_EQ(GetDigitValue(static_cast<wchar_t>(zero + d)), d);
    // The units on both sides of a script's ten digits must be refused; for ASCII those are ':'
    // and '/'.
    EXPECT_EQ(GetDigitValue(static_cast<wchar_t>(zero + 10)), -1);
    EXPECT_EQ(GetDigitValue(static_cast<wchar_t>(zero - 1)), -1);
    // Each script's digits are read by the integer and double readers.
    const wchar_t text[] = {static_cast<wchar_t>(zero + 1), static_cast<wchar_t>(zero + 2),
                            static_cast<wchar_t>(zero + 3), 0};
    int count = 0;
    EXPECT_EQ(ParseInt(text, &count), 123);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(ParseUInt64(text), 123u);
    EXPECT_EQ(ParseDouble(text), 123.0);
  }
  for (int tamil = 0x0BE6; tamil <= 0x0BEF; ++tamil) EXPECT_EQ(GetDigitValue(static_cast<wchar_t>(tamil)), -1);
  EXPECT_EQ(GetDigitValue(0), -1);
  EXPECT_EQ(GetDigitValue(L'a'), -1);
}

TEST(OVNumbersBase36DigitValue, Table) {
  struct Case {
    wchar_t c;
    int expected;
  };
  // Tests the characters that touch the letter ranges ('@' and '[' around A to Z, '`' and '{'
  // around a to z). Digits of other scripts count, as 0x0967 does for 1, but the full-width letter
  // 0xFF21 does not.
  const Case cases[] = {
      {L'0', 0},   {L'9', 9},     {L'A', 10},     {L'a', 10},      {L'Z', 35},  {L'z', 35},
      {L'@', -1},  {L'[', -1},    {L'`', -1},     {L'{', -1},      {0x7F, -1},  {0, -1},
      {L' ', -1},  {0x0967, 1},   {0xFF15, 5},    {0x00E9, -1},    {0xFF21, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.c));
    EXPECT_EQ(GetBase36DigitValue(c.c), c.expected);
  }
}

// ---- Integer readers ----

enum class Reader { Int, UInt, Hex, UHex, Int64, UInt64, Hex64 };

// The result widened to 64 bits (the 32-bit unsigned ones with a zero high word).
int64_t Read(Reader reader, const wchar_t* text, int* count) {
  switch (reader) {
    case Reader::Int: return ParseInt(text, count);
    case Reader::UInt: return ParseUInt(text, count);
    case Reader::Hex: return ParseHex(text, count);
    case Reader::UHex: return ParseUHex(text, count);
    case Reader::Int64: return ParseInt64(text, count);
    // The cast keeps the bits, so the largest unsigned value shows up as -1 in the tables.
    case Reader::UInt64: return static_cast<int64_t>(ParseUInt64(text, count));
    case Reader::Hex64: return static_cast<int64_t>(ParseHex64(text, count));
  }
  return 0;
}

TEST(OVNumbersIntegerReaders, ValuesCountsAndSaturation) {
  struct Case {
    Reader reader;
    const wchar_t* text;
    int64_t expected;
    int count;
  };
  // The count includes leading white space and the sign. On overflow the reader stops before the
  // digit that does not fit: "2147483648" gives 2147483647 with a count of 9. The limit applies to
  // the magnitude, so "-2147483648" gives -2147483647. Unsigned readers accept a minus sign and
  // negate modulo their width: "-99999999999" saturates at 4294967295 after nine digits, and
  // negating that gives 1. A second sign ends the number, so "+-5" reads as 0 with a count of 1.
  const Case cases[] = {
      {Reader::Int, L"  -12ab", -12, 5},
      {Reader::Int, L"2147483648", 2147483647, 9},
      {Reader::Int, L"-2147483648", -2147483647, 10},
      {Reader::Int, L"2147483647", 2147483647, 10},
      {Reader::Int, L"99999999999999999999", 2147483647, 9},
      {Reader::Int, L"\x0967\x0968\x0969", 123, 3},
      {Reader::Int, L"\xFF11\xFF12", 12, 2},
      {Reader::Int, L"\t\r\n 7", 7, 5},
      {Reader::Int, L"+5", 5, 2},
      {Reader::Int, L"+-5", 0, 1},
      {Reader::Int, L"  +", 0, 3},
      {Reader::Int, L"", 0, 0},
      {Reader::Int, nullptr, 0, 0},
      {Reader::Int, L"12.7", 12, 2},
      {Reader::Int, L"0x1F", 0, 1},
      {Reader::Hex, L"ffg", 255, 2},
      {Reader::Hex, L"80000000", 0x7FFFFFFF, 7},
      {Reader::Hex, L"-80000000", -0x7FFFFFFF, 8},
      {Reader::Hex, L"7fffffff", 0x7FFFFFFF, 8},
      {Reader::UInt, L"-1", 4294967295, 2},
      {Reader::UInt, L"4294967295", 4294967295, 10},
      {Reader::UInt, L"4294967296", 4294967295, 9},
      {Reader::UInt, L"-99999999999", 1, 10},
      {Reader::UHex, L"1FFFFFFFF", 0xFFFFFFFF, 8},
      {Reader::UHex, L"DeadBeef", 0xDEADBEEF, 8},
      {Reader::Int64, L"9223372036854775807", kInt64Max, 19},
      {Reader::Int64, L"9223372036854775808", kInt64Max, 18},
      {Reader::Int64, L"-9223372036854775808", -kInt64Max, 19},
      {Reader::UInt64, L"18446744073709551615", -1, 20},
      {Reader::UInt64, L"18446744073709551616", -1, 19},
      {Reader::UInt64, L"-1", -1, 2},
      {Reader::UInt64, L"-99999999999999999999", 1, 20},
      {Reader::Hex64, L"FFFFFFFFFFFFFFFFF", -1, 16},
      {Reader::Hex64, L"  123456789abcdef0", 0x123456789ABCDEF0, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text == nullptr ? std::string("(null)") : NarrowUnits(c.text));
    // The odd starting value exposes a reader that leaves the count unset, which matters for null
    // and empty texts, where 0 is expected.
    int count = -5;
    EXPECT_EQ(Read(c.reader, c.text, &count), c.expected);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(Read(c.reader, c.text, nullptr), c.expected);  // the count is optional
  }
}

// from_chars reads the same values from canonical texts and from texts with leading
// zeros, in decimal and hexadecimal, for every reader and every length up to the
// largest value (the saturation beyond is tested above).
TEST(OVNumbersIntegerReaders, AgreeWithFromCharsOnRandomTexts) {
  std::mt19937_64 random(13579);
  char text[96];
  for (int k = 0; k < 300000; ++k) {
    // Walks through the seven enumerators in order; an eighth reader would not be tested until
    // this 7 is raised too.
    const Reader reader = static_cast<Reader>(k % 7);
    const bool hex = reader == Reader::Hex || reader == Reader::UHex || reader == Reader::Hex64;
    const bool isSigned = reader == Reader::Int || reader == Reader::Hex || reader == Reader::Int64;
    const bool wide64 = reader == Reader::Int64 || reader == Reader::UInt64 || reader == Reader::Hex64;
    uint64_t magnitude = random() >> (random() % 64);
    const uint64_t largest = wide64 ? (isSigned ? 0x7FFFFFFFFFFFFFFFull : ~0ull) : (isSigned ? 0x7FFFFFFFu : 0xFFFFFFFFu);
    // largest + 1 would wrap to 0 for the 64-bit unsigned maximum, but no magnitude can exceed
    // that one, so the division is not reached then.
    if (magnitude > largest) magnitude %= largest + 1;
    const bool negative = isSigned && random() % 2 == 1;
    size_t length = 0;
    if (negative) text[length++] = '-';
    // Up to 29 leading zeros must not count towards the range, even though they make the text
    // longer than the largest value.
    const int zeros = k % 5 == 0 ? static_cast<int>(random() % 30) : 0;
    for (int i = 0; i < zeros; ++i) text[length++] = '0';
    length = static_cast<size_t>(std::to_chars(text + length, text + sizeof(text), magnitude, hex ? 16 : 10).ptr - text);
    if (hex && k % 3 == 0) {
      for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>(std::toupper(text[i]));
    }
    const std::string narrow(text, length);
    int64_t expected = 0;
    // The signed and unsigned branches are separate because from_chars refuses a minus sign for
    // unsigned types; negative texts are made for the signed readers alone.
    if (isSigned) {
      auto result = std::from_chars(text, text + length, expected, hex ? 16 : 10);
      ASSERT_EQ(result.ec, std::errc()) << narrow;
    } else {
      uint64_t value = 0;
      auto result = std::from_chars(text, text + length, value, hex ? 16 : 10);
      ASSERT_EQ(result.ec, std::errc()) << narrow;
      expected = static_cast<int64_t>(value);
    }
    const std::wstring wide(narrow.begin(), narrow.end());
    int count = 0;
    ASSERT_EQ(Read(reader, wide.c_str(), &count), expected) << narrow << " reader " << k % 7;
    ASSERT_EQ(count, static_cast<int>(length)) << narrow;
  }
}

// Digits are taken several at a time where they lie well inside the memory: every
// length of ASCII digits, followed by another script's digit, a letter or the end, at
// every place of a text whose terminator is the last unit before an unreadable page.
TEST(OVNumbersIntegerReaders, DigitRunsEndAnywhereEvenBeforeAnUnreadablePage) {
  ovtest::PageBeforeUnreadable memory;
  // Without the page arrangement the pointers below would be meaningless, so the test stops here.
  ASSERT_TRUE(memory.Usable());
  wchar_t* const region = memory.Begin();
  wchar_t* const pageEnd = memory.End();
  // The terminator, a letter, the point, and '/' and ':', which sit right beside the ASCII digits,
  // must end the run. The last three are digits of other scripts (1, 5 and 0) and must carry the
  // number on, so a fast path for ASCII has to hand over to the general one.
  const wchar_t followers[] = {0, L'a', L'.', L'/', L':', 0x0967, 0xFF15, 0x0660};
  for (int length = 0; length <= 19; ++length) {
    for (wchar_t follower : followers) {
      // "98765432109..." cut to length, then the follower and the terminator.
      std::wstring text;
      for (int i = 0; i < length; ++i) text += static_cast<wchar_t>(L'0' + (9 - i % 10));
      if (follower != 0) text += follower;
      // What the reader must give: every digit while the value stays in range.
      uint64_t expected = 0;
      int expectedCount = 0;
      for (wchar_t c : text) {
        const int digit = GetDigitValue(c);
        if (digit < 0) break;
        // Another digit fits exactly when value * 10 + digit stays within the maximum, rearranged
        // so that the test itself can't overflow. For length 19, 9876543210987654321 is too large:
        // the value saturates and the count stays at 18.
        if (expected > (0x7FFFFFFFFFFFFFFFull - static_cast<unsigned>(digit)) / 10) {
          expected = 0x7FFFFFFFFFFFFFFFull;
          break;
        }
        expected = expected * 10 + static_cast<unsigned>(digit);
        ++expectedCount;
      }
      // Twelve shifts move the end of the text to different distances from the page boundary, so a
      // reader that takes several units at once meets the boundary at different offsets.
      for (size_t shift = 0; shift < 12; ++shift) {
        SCOPED_TRACE(testing::Message() << "length " << length << ", follower " << static_cast<int>(follower)
                                        << ", shift " << shift);
        // The terminator is the last unit before the unreadable page, or shift units
        // earlier with ASCII digits after it that must not count.
        wchar_t* const end = pageEnd - 1 - shift;
        // The memory around the text is filled with digits, so reading beyond the terminator
        // changes the value or the count instead of passing unnoticed.
        for (wchar_t* p = region; p < pageEnd; ++p) *p = L'3';
        wchar_t* const start = end - text.size();
        // The extra unit copied is the terminator, which lands exactly on end.
        std::wmemcpy(start, text.c_str(), text.size() + 1);
        int count = -1;
        EXPECT_EQ(ParseInt64(start, &count), static_cast<int64_t>(expected));
        EXPECT_EQ(count, expectedCount);
        const std::wstring negative = L"-" + text;
        wchar_t* const negativeStart = end - negative.size();
        std::wmemcpy(negativeStart, negative.c_str(), negative.size() + 1);
        EXPECT_EQ(ParseInt64(negativeStart, &count), -static_cast<int64_t>(expected));
        EXPECT_EQ(count, expectedCount + 1);
        // The double reader takes the same runs; as a fraction too.
        if (length > 0 && follower < 0x80 && follower != L'.') {  // not the separator
          const std::string ascii(text.begin(), text.begin() + length);
          double value = 0;
          std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
          EXPECT_EQ(ParseDouble(start, &count), value);
          EXPECT_EQ(count, length);
          const std::wstring fraction = L"0." + text;
          wchar_t* const fractionStart = end - fraction.size();
          std::wmemcpy(fractionStart, fraction.c_str(), fraction.size() + 1);
          const std::string asciiFraction = "0." + ascii;
          std::from_chars(asciiFraction.data(), asciiFraction.data() + asciiFraction.size(), value);
          EXPECT_EQ(ParseDouble(fractionStart, &count), value);
          // The two extra characters are the "0." in front of the digits.
          EXPECT_EQ(count, length + 2);
        }
      }
    }
  }
}

// ---- Double reader ----

// A character limit inside a run of digits ends the number there, in the integer part
// and in the fraction, at every length.
TEST(OVNumbersParseDouble, LimitCutsDigitRunsAnywhere) {
  const std::string narrow = "-12345678901234567.8901234567";
  const std::wstring wide(narrow.begin(), narrow.end());
  // Starts at 2 because a lone minus sign is no number, and from_chars would have no value to
  // compare with.
  for (int limit = 2; limit <= static_cast<int>(narrow.size()); ++limit) {
    SCOPED_TRACE(limit);
    std::string cut = narrow.substr(0, static_cast<size_t>(limit));
    if (cut.back() == '.') cut.pop_back();  // "12." reads as "12"
    double expected = 0;
    std::from_chars(cut.data(), cut.data() + cut.size(), expected);
    int count = 0;
    EXPECT_EQ(ParseDouble(wide.c_str(), &count, false, limit), expected);
    // The separator counts as read even with nothing behind it: with limit 19 the text ends in the
    // point and the count is 19, while the value is that of the integer part.
    EXPECT_EQ(count, limit);
  }
}

TEST(OVNumbersParseDouble, WorkedExamplesAndCounts) {
  ASSERT_EQ(GetDecimalSeparator(), L'.');
  struct Case {
    const wchar_t* text;
    bool either;
    int maxCharacters;
    double expected;
    int count;
  };
  // Without the either option ',' is a thousands separator that is skipped but counted, so "1,5"
  // reads as 15 with a count of 3. Signs and spaces may mix before the number, unlike in the
  // integer readers. The exponent is read as a number itself: "1e1e1" is 1 times 10 to the power
  // 1e1, or 1e10, and "1e2.7" uses the whole part 2. The words inf and nan count only when they
  // stand alone, so "info" gives 0 with a count of 0.
  const Case cases[] = {
      {L"1,5", true, kParseNoLimit, 1.5, 3},
      {L"1,5", false, kParseNoLimit, 15, 3},
      {L"2.5e3", false, kParseNoLimit, 2500, 5},
      {L"2.5E-1x", false, kParseNoLimit, 0.25, 6},
      {L"  +-3", false, kParseNoLimit, -3, 5},
      {L" + +7", false, kParseNoLimit, 7, 5},
      {L"12345", false, 3, 123, 3},
      {L"1,234.5", false, kParseNoLimit, 1234.5, 7},
      {L"1.2.3", false, kParseNoLimit, 1.2, 3},
      {L"1e2.7", false, kParseNoLimit, 100, 5},
      {L"1e1e1", false, kParseNoLimit, 1e10, 5},
      {L"\x0967.\x096B", false, kParseNoLimit, 1.5, 3},
      {L".5", false, kParseNoLimit, 0.5, 2},
      {L"abc", false, kParseNoLimit, 0, 0},
      {L"  x", false, kParseNoLimit, 0, 2},
      {L"   5", false, 2, 0, 2},
      {L"", false, kParseNoLimit, 0, 0},
      {nullptr, false, kParseNoLimit, 0, 0},
      {L"5", false, 0, 0, 0},
      {L"1e400", false, kParseNoLimit, std::numeric_limits<double>::infinity(), 5},
      {L"-1e400", false, kParseNoLimit, -std::numeric_limits<double>::infinity(), 6},
      {L"1e-400", false, kParseNoLimit, 0, 6},
      {L"inf", false, kParseNoLimit, std::numeric_limits<double>::infinity(), 3},
      {L"-INF ", false, kParseNoLimit, -std::numeric_limits<double>::infinity(), 4},
      {L"info", false, kParseNoLimit, 0, 0},
      {L"Nancy", false, kParseNoLimit, 0, 0},
      {L"inf", false, 2, 0, 0},
      {L"0.1000000000000000055511151231257827021181583404541015625", false, kParseNoLimit, 0.1, 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text == nullptr ? std::string("(null)") : NarrowUnits(c.text));
    int count = -5;
    EXPECT_EQ(ParseDouble(c.text, &count, c.either, c.maxCharacters), c.expected);
    EXPECT_EQ(count, c.count);
  }
  int count = 0;
  EXPECT_TRUE(std::isnan(ParseDouble(L"nan", &count)));
  EXPECT_EQ(count, 3);
  // Needs signbit because -0 == 0 is true.
  EXPECT_TRUE(std::signbit(ParseDouble(L"-0")));
}

TEST(OVNumbersParseDouble, NestedExponentsAndLongTextsStayBounded) {
  std::wstring nested;
  // An exponent may hold an exponent of its own, so this text asks for 100,000 levels. Following
  // them all by recursion could exhaust the stack; the test asks merely for a positive value and
  // some progress.
  for (int k = 0; k < 100000; ++k) nested += L"1e";
  nested += L"1";
  int count = 0;
  const double value = ParseDouble(nested.c_str(), &count);
  EXPECT_TRUE(value > 0);
  EXPECT_GT(count, 0);

  std::wstring digits(200000, L'9');
  EXPECT_EQ(ParseDouble(digits.c_str(), &count), std::numeric_limits<double>::infinity());
  // The value has long overflowed to infinity, yet the digits must still be consumed, or a caller
  // would resume in the middle of the number.
  EXPECT_EQ(count, 200000);
  std::wstring fraction = L"0." + std::wstring(100000, L'0') + L"1";
  EXPECT_EQ(ParseDouble(fraction.c_str()), 0.0);
}

// Python's float() is the oracle: correctly rounded for any number of digits.
TEST(OVNumbersParseDouble, AgreesWithPythonFloat) {
  for (const std::wstring& line : FixtureLines(L"numbers_parse.txt")) {
    const std::vector<std::wstring> f = Fields(line);
    ASSERT_EQ(f.size(), 2u);
    SCOPED_TRACE(NarrowUnits(line));
    int count = 0;
    const double value = ParseDouble(f[0].c_str(), &count, true);
    // The second column holds the expected bit pattern, so a result that is off by one unit in the
    // last place fails.
    EXPECT_EQ(BitsOf(value), std::stoull(f[1], nullptr, 16));
    EXPECT_EQ(count, static_cast<int>(f[0].size()));
  }
}

// A limit reads exactly what the text cut at the limit reads, the exponent included: the
// cut text "1e" means 1.
TEST(OVNumbersParseDouble, LimitAppliesInsideTheExponent) {
  struct Case {
    const wchar_t* text;
    int maxCharacters;
    double expected;
    int count;
  };
  // "2.5e-12" with limit 5 is cut to "2.5e-", whose exponent has no digits, so the value is 2.5;
  // one character more gives "2.5e-1", or 0.25. The count includes the unfinished exponent, as it
  // does for the cut text.
  const Case cases[] = {
      {L"1e5", 2, 1, 2},
      {L"1e5", 3, 100000, 3},
      {L"2.5e-12", 5, 2.5, 5},
      {L"2.5e-12", 6, 0.25, 6},
      {L"1e1e1", 4, 10, 4},
      {L"3e 7", 2, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << NarrowUnits(c.text) << " limit " << c.maxCharacters);
    int count = -5;
    EXPECT_EQ(ParseDouble(c.text, &count, false, c.maxCharacters), c.expected);
    EXPECT_EQ(count, c.count);
  }

  // The same rule over random number-like texts and every limit.
  std::mt19937 random(515);
  const wchar_t alphabet[] = L"0123456789.,eE+- x";
  for (int k = 0; k < 20000; ++k) {
    std::wstring text;
    const int length = 1 + static_cast<int>(random() % 12);
    // The subtraction leaves the array's terminator out of the draw; a zero unit would end the
    // text early.
    for (int i = 0; i < length; ++i) text += alphabet[random() % (sizeof(alphabet) / sizeof(wchar_t) - 1)];
    for (int limit = 1; limit <= length; ++limit) {
      const std::wstring cut = text.substr(0, static_cast<size_t>(limit));
      int count = 0;
      int cutCount = 0;
      const double limited = ParseDouble(text.c_str(), &count, k % 2 == 0, limit);
      const double whole = ParseDouble(cut.c_str(), &cutCount, k % 2 == 0);
      // Compares bits so that a lost sign on a zero is noticed too.
      ASSERT_EQ(BitsOf(limited), BitsOf(whole)) << NarrowUnits(text) << " limit " << limit;
      ASSERT_EQ(count, cutCount) << NarrowUnits(text) << " limit " << limit;
    }
  }
}

// from_chars reads the same numbers: texts written by to_chars in every notation, and
// random digit strings of every length with a point and an exponent. (Our reader takes
// "e+12" through its nested reader, which skips the '+'.)
TEST(OVNumbersParseDouble, AgreesWithFromCharsOnRandomTexts) {
  std::mt19937_64 random(97531);
  char text[400];
  for (int k = 0; k < 400000; ++k) {
    size_t length = 0;
    if (k % 2 == 0) {
      double x = DoubleFromBits(random());
      if (k % 4 == 2) x = static_cast<double>(static_cast<int64_t>(random() % 20000000) - 10000000) / 1000.0;
      if (std::isnan(x) || std::isinf(x)) continue;
      // Fixed notation is limited to moderate magnitudes; others fall back to general, which keeps
      // the texts short enough for the buffer.
      const std::chars_format format = k % 8 < 2   ? std::chars_format::general
                                       : k % 8 < 4 ? std::chars_format::scientific
                                       : k % 8 < 6 && std::fabs(x) < 1e30 && std::fabs(x) > 1e-30
                                           ? std::chars_format::fixed
                                           : std::chars_format::general;
      auto written = std::to_chars(text, text + sizeof(text), x, format);
      ASSERT_EQ(written.ec, std::errc());
      length = static_cast<size_t>(written.ptr - text);
    } else {
      const int digits = 1 + static_cast<int>(random() % 24);
      const int point = static_cast<int>(random() % (digits + 1));
      if (random() % 3 == 0) text[length++] = '-';
      for (int i = 0; i < digits; ++i) {
        // A draw of 0 or of digits itself leaves the number without a point, so whole numbers
        // occur as well.
        if (i == point && i > 0) text[length++] = '.';
        text[length++] = static_cast<char>('0' + random() % 10);
      }
      if (random() % 2) {
        // Exponents run from -350 to 349, a little beyond the range of a double at both ends.
        length += static_cast<size_t>(std::snprintf(text + length, 16, "e%d", static_cast<int>(random() % 700) - 350));
      }
    }
    const std::string narrow(text, length);
    double expected = 0;
    auto result = std::from_chars(text, text + length, expected);
    if (result.ec == std::errc::result_out_of_range) {
      continue;  // from_chars leaves the value alone; our range is tested elsewhere
    }
    ASSERT_EQ(result.ec, std::errc()) << narrow;
    // If from_chars stopped early, its value would belong to a shorter text and the comparison
    // below would mean nothing.
    ASSERT_EQ(result.ptr, text + length) << narrow;
    const std::wstring wide(narrow.begin(), narrow.end());
    int count = 0;
    const double value = ParseDouble(wide.c_str(), &count, true);
    ASSERT_EQ(BitsOf(value), BitsOf(expected)) << narrow;
    ASSERT_EQ(count, static_cast<int>(length)) << narrow;
  }
}

// ---- Fixed-form readers ----

TEST(OVNumbersParseBool, Table) {
  struct Case {
    const wchar_t* text;
    bool expected;
  };
  // In these rows a text is true when it is "yes" or "true" with letter case ignored, or when a
  // nonzero digit turns up, as in "0.5" and "1x". Signs and leading spaces are not skipped, so
  // "-1" and " 1" are false. Digits of other scripts count by their value.
  const Case cases[] = {
      {L"0", false},   {L"00", false}, {L"0.5", true},  {L"2", true},    {L"Yes", true},
      {L"TRUE", true}, {L"-1", false}, {L"on", false},  {L"", false},    {nullptr, false},
      {L" 1", false},  {L"0,0", false}, {L"1x", true},  {L"yess", false}, {L"\x0966", false},
      {L"\x0967", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text == nullptr ? std::string("(null)") : NarrowUnits(c.text));
    EXPECT_EQ(ParseBool(c.text), c.expected);
  }
}

TEST(OVNumbersParseByteSize, Table) {
  struct Case {
    const wchar_t* text;
    int64_t expected;
  };
  // K multiplies by 1024 and M by 1024 * 1024, in either letter case and with a space allowed in
  // between: "3 m" is 3 * 1048576 = 3145728. G is not a multiplier, so "5G" reads as 5. A product
  // that does not fit saturates with its sign kept.
  const Case cases[] = {
      {L"10K", 10240},
      {L"3 m", 3145728},
      {L"5G", 5},
      {L"7", 7},
      {L"-2k", -2048},
      {L"", 0},
      {L"9223372036854775807M", kInt64Max},
      {L"-9223372036854775807K", -kInt64Max},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NarrowUnits(c.text));
    EXPECT_EQ(ParseByteSize(c.text), c.expected);
  }
}

TEST(OVNumbersParseIPv4, Table) {
  struct Case {
    const wchar_t* text;
    bool mostSignificantFirst;
    unsigned expected;
  };
  // With mostSignificantFirst the first field becomes the highest byte: 192, 168, 1, 2 are C0, A8,
  // 01, 02. Without it the bytes are reversed. Too few or too many fields give 0. In the row with
  // 256, its 0x100 meets the 04 of the third field and makes it 05.
  const Case cases[] = {
      {L"192.168.1.2", true, 0xC0A80102u},
      {L"192.168.1.2", false, 0x0201A8C0u},
      {L"1.2.3", true, 0},
      {L"1.2.3.4.5", true, 0},
      {L"", true, 0},
      {L"1.2.4.256", true, 0x01020500u},  // not refused: the bits mix into the next byte
      {L"1.2.3.1e300", true, 0xFFFFFFFFu},
      {L"1.2.3.nan", true, 0x01020300u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NarrowUnits(c.text));
    EXPECT_EQ(ParseIPv4(c.text, c.mostSignificantFirst), c.expected);
  }
}

TEST(OVNumbersParseMACAddress, Table) {
  struct Case {
    const wchar_t* text;
    bool ok;
    uint8_t bytes[6];
  };
  // Several separators are accepted. A field has to fit in a byte, so 100, which is 256, refuses
  // the whole text, as does a wrong number of fields.
  const Case cases[] = {
      {L"00:1A:2b:3C:4d:5E", true, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
      {L"00.1a.2b.3c.4d.5e", true, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
      {L"01-02-03-04-05-ff", true, {1, 2, 3, 4, 5, 0xFF}},
      {L"01|02|03|04|05|06", true, {1, 2, 3, 4, 5, 6}},
      {L"00:1A:2B:3C:4D", false, {}},
      {L"00:1A:2B:3C:4D:5E:6F", false, {}},
      {L"100:1A:2B:3C:4D:5E", false, {}},
      {L"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NarrowUnits(c.text));
    uint8_t bytes[6];
    // The fill value makes sure that the bytes are really written: a refused text must leave six
    // zeros, not the old contents.
    std::memset(bytes, 0xAA, sizeof(bytes));
    EXPECT_EQ(ParseMACAddress(c.text, bytes), c.ok);
    EXPECT_EQ(std::memcmp(bytes, c.bytes, 6), 0);
  }
}

// ---- Decimal separator under a comma locale ----

// The separator is found once per process, so the comma case runs in a child process
// that switches the C run time to a comma locale before anything asks for it.
TEST(OVNumbersDecimalSeparator, CommaLocaleIsUsedEverywhere_ChildProcess) {
  // The rest of the body runs only where this call returns true, so the locale change does not
  // reach the tests that expect '.'.
  if (!ovtest::InOwnProcess("OV_NUMBERS_COMMA_LOCALE_CHILD")) return;
  ASSERT_TRUE(ovtest::SwitchToCommaLocale()) << "no comma locale available";

  // This first request settles the separator, so the locale switch has to come before it.
  EXPECT_EQ(GetDecimalSeparator(), L',');
  EXPECT_EQ(Integer(1234567, 0, 10, 0x08), L"1.234.567");
  EXPECT_EQ(Double(1.5, -1, false, 0, 0), L"1,5");
  // Flag 0x01 keeps '.' even here, which suits text that must not depend on the locale.
  EXPECT_EQ(Double(1.5, -1, false, 0, 0x01), L"1.5");
  EXPECT_EQ(Double(5, 2, true, 0, 0), L"5,00");
  EXPECT_EQ(ParseDouble(L"1,5"), 1.5);
  EXPECT_EQ(ParseDouble(L"1.234,5"), 1234.5);  // '.' is a thousands separator here
  EXPECT_EQ(ParseDouble(L"1.5", nullptr, true), 1.5);
  EXPECT_EQ(OVString(L"%.1f", OVFormatArg::Double(2.25)), L"2,3");
  // Writing and reading both use the comma, so the default forms still round-trip exactly.
  EXPECT_EQ(OVString(0.1 + 0.2).ToDouble(), 0.1 + 0.2);
  // The answer stays for the process even when the locale changes again.
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(GetDecimalSeparator(), L',');
}

// ---- OVString's number members ----

TEST(OVStringNumbers, ConstructorsAndAssignmentsFromIntegers) {
  EXPECT_EQ(OVString(42), L"42");
  EXPECT_EQ(OVString(-42, 5, 10, 0x20), L"-   42");
  EXPECT_EQ(OVString(int64_t{-5000000000}), L"-5000000000");
  // The constructor writes into 32 characters: 2^40 in binary is cut after 31 digits.
  const OVString binary(int64_t{1} << 40, 0, 2, 0);
  // 2^40 has 41 binary digits. The result keeps the first 31 of them and puts the mark in the last
  // of the 32 cells.
  EXPECT_EQ(binary, (std::wstring(L"1") + std::wstring(30, L'0') + L"?").c_str());
  EXPECT_EQ(binary.GetLength(), 32);
  // FromInt64 works in 31 characters: 30 digits and the mark.
  OVString s;
  s.FromInt64(int64_t{1} << 40, 0, 2, 0);
  EXPECT_EQ(s, (std::wstring(L"1") + std::wstring(29, L'0') + L"?").c_str());
  EXPECT_EQ(s.FromInt(-7), L"-7");
  // The prefix does not count towards the minimum of four digits.
  EXPECT_EQ(s.FromInt(255, 4, 16, 0x04), L"0x00FF");
  EXPECT_EQ(s.FromUInt(4294967295u), L"4294967295");
  EXPECT_EQ(s.FromUInt(0xFFFFFFFFu, 0, 16, 0), L"FFFFFFFF");
  EXPECT_EQ(s.FromInt64(kInt64Min), L"-9223372036854775808");
  EXPECT_EQ(s.FromUInt64(kUInt64Max), L"18446744073709551615");
  EXPECT_EQ(s.FromUInt64(kUInt64Max, 0, 2, 0).GetLength(), 32);  // 31 digits and '?'
  EXPECT_EQ(s.FromInt(3, 0, 10, 0x10), L"3rd");
}

TEST(OVStringNumbers, DoublesAndFixedForms) {
  OVString s;
  EXPECT_EQ(OVString(1.1), L"1.1");
  EXPECT_EQ(OVString(2.25, 1, true, 0, 0x01), L"2.3");
  EXPECT_EQ(s.FormatDouble(0.1 + 0.2, -1, false, 0, 0x01), L"0.30000000000000004");
  EXPECT_EQ(s.FromDouble(5, 2, true, 0, 0x01), L"5.00");
  EXPECT_EQ(s.FromHex(255, true), L"0xFF");
  EXPECT_EQ(s.FromHex(0xDEADBEEF, false), L"DEADBEEF");
  EXPECT_EQ(s.FromHex(0, false), L"0");
  EXPECT_EQ(s.FromIPv4(0xC0A80102u), L"192.168.1.2");
  EXPECT_EQ(s.FromIPv4(0xFFFFFFFFu), L"255.255.255.255");
  // A pointer is written as eight hexadecimal digits, padded with zeros and without a prefix.
  EXPECT_EQ(s.FromPointer(reinterpret_cast<void*>(0x1234)), L"00001234");
  EXPECT_EQ(s.FromBool(true), L"1");
  EXPECT_EQ(s.FromBool(false), L"0");
  EXPECT_EQ(OVString::GetDecimalSeparator(), GetDecimalSeparator());
}

TEST(OVStringNumbers, FromRandomDrawsFromTheChosenClassesOnly) {
  struct Case {
    bool lower, upper, digits;
    const wchar_t* alphabet;
  };
  const Case cases[] = {
      {true, false, false, L"abcdefghijklmnopqrstuvwxyz"},
      {false, true, false, L"ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {false, false, true, L"0123456789"},
      {true, true, true, L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NarrowUnits(c.alphabet));
    OVString s;
    s.FromRandom(200, c.lower, c.upper, c.digits);
    // ASSERT, because the loop below indexes 200 characters. The draws are random, so the test
    // checks the length and the alphabet, not particular texts.
    ASSERT_EQ(s.GetLength(), 200);
    for (int k = 0; k < 200; ++k) EXPECT_NE(std::wcschr(c.alphabet, s.GetAt(k)), nullptr);
  }
  OVString s(L"keep");
  // With no class chosen or a negative length the string has to become empty; starting from "keep"
  // shows that the old text is replaced.
  EXPECT_EQ(s.FromRandom(5, false, false, false), L"");
  s = L"keep";
  EXPECT_EQ(s.FromRandom(-1, true, true, true), L"");
}

TEST(OVStringNumbers, FromVariantUsesTheSystemConversion) {
  OVString s(L"old");
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = 42;
  EXPECT_EQ(s.FromVariant(v), L"42");
  V_VT(&v) = VT_BSTR;
  // The variant owns this string. FromVariant does not take it over, so VariantClear must free it
  // before the type is changed below; otherwise it would leak.
  V_BSTR(&v) = SysAllocString(L"text");
  EXPECT_EQ(s.FromVariant(v), L"text");
  VariantClear(&v);
  V_VT(&v) = VT_UNKNOWN;  // a null object has no text: the conversion fails
  V_UNKNOWN(&v) = nullptr;
  // A failed conversion must empty the string, so it starts with text that would give away a
  // skipped assignment.
  s = L"old";
  EXPECT_EQ(s.FromVariant(v), L"");
}

TEST(OVStringNumbers, ReadersOfTheStringsText) {
  EXPECT_EQ(OVString(L" -12x").ToInt(), -12);
  EXPECT_EQ(OVString(L"4294967295").ToUInt(), 4294967295u);
  EXPECT_EQ(OVString(L"-5000000000").ToInt64(), -5000000000);
  EXPECT_EQ(OVString(L"18446744073709551615").ToUInt64(), kUInt64Max);
  // The 0x prefix is optional here, unlike in ParseHex's decimal relatives, where "0x1F" stops
  // after the 0. With an upper-case X the number ends after the 0 in the same way.
  EXPECT_EQ(OVString(L"0x1F").HexToInt(), 31u);
  EXPECT_EQ(OVString(L"1F").HexToInt(), 31u);
  EXPECT_EQ(OVString(L"0X1F").HexToInt(), 0u);  // only a lower-case x is a prefix
  EXPECT_EQ(OVString(L"0xFFFFFFFFFFFFFFFF").HexToInt64(), kUInt64Max);
  EXPECT_EQ(OVString(L"1,5").ToDouble(nullptr, true), 1.5);
  int count = 0;
  EXPECT_EQ(OVString(L"12345").ToDouble(&count, false, 3), 123.0);
  EXPECT_EQ(count, 3);
  // 305419896 is 0x12345678, and reversing its four bytes gives 0x78563412.
  EXPECT_EQ(OVString(L"305419896").ToIntSwapped(), 0x78563412);
  EXPECT_EQ(OVString(L"10K").ToByteSize(), 10240);
  EXPECT_TRUE(OVString(L"Yes").ToBool());
  EXPECT_FALSE(OVString(L"00").ToBool());
  EXPECT_EQ(OVString(L"192.168.1.2").ToIPv4(true), 0xC0A80102u);
  uint8_t mac[6];
  EXPECT_TRUE(OVString(L"0a:0b:0c:0d:0e:0f").ToMACAddress(mac));
  EXPECT_EQ(mac[5], 0x0F);
  EXPECT_EQ(OVString::ParseInt(L"77"), 77);
  EXPECT_EQ(OVString::ParseDouble(L"2.5e3"), 2500.0);
}

TEST(OVStringNumbers, IsIntegerOnlyForTheCanonicalText) {
  struct Case {
    const wchar_t* text;
    bool expected;
  };
  // A text passes when it is exactly what writing its value back would give. "007", "+5" and "-0"
  // would come back as "7", "5" and "0", and 2147483648 lies beyond the 32-bit range.
  const Case cases[] = {
      {L"42", true},   {L"-7", true},  {L"0", true},    {L"007", false},         {L"+5", false},
      {L"-0", false},  {L" 1", false}, {L"", false},    {L"2147483648", false},  {L"12a", false},
      {L"2147483647", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NarrowUnits(c.text));
    EXPECT_EQ(OVString(c.text).IsInteger(), c.expected);
  }
}

}  // namespace
