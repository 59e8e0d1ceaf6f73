/*
 * Checks the text codecs and their OVString wrappers against fixture files holding Python's
 * results, against the system's own conversions and against tables written in place. ReadFixture
 * splits a file into rows, the From...Field helpers turn the hexadecimal fields into bytes or
 * text, and the result is compared with what the codec gives, often through Hexdump so that a
 * failure shows code units. The free functions write into buffers the caller has sized, so a
 * measuring or capacity call comes first; blocks they allocate are released with delete[]. The
 * tests share only constant data and can run in any order.
 */
#include "core/OVEncoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/OVOwnedPtr.h"
#include "core/OVString.h"
#include "testing/OVMutations.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

namespace {

using ovtest::Wide;

using Bytes = std::vector<uint8_t>;

// ---- Fixture reading: one case per line, tab-separated hexadecimal fields ----

Bytes FromHexField(const std::string& field) {
  Bytes bytes;
  // Two digits make one byte, so "C3A9" gives 0xC3 and 0xA9. The i + 1 bound drops an unpaired
  // last character instead of reading it as a digit, and stoi throws when a pair does not start
  // with a number.
  for (size_t i = 0; i + 1 < field.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(field.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::wstring FromUtf16Field(const std::string& field) {
  const Bytes bytes = FromHexField(field);
  // The bytes are copied in memory order, so the field must hold little-endian UTF-16: "4100"
  // gives 0x0041, the letter A. An odd last byte is left out by the division.
  std::wstring text(bytes.size() / 2, L'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * 2);
  return text;
}

std::string FromAsciiField(const std::string& field) {
  const Bytes bytes = FromHexField(field);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::vector<std::string>> ReadFixture(const wchar_t* name) {
  const Bytes file = ovtest::ReadFileBytes(ovtest::FixturePath(name));
  std::vector<std::vector<std::string>> rows;
  std::string line;
  std::vector<std::string> fields;
  std::string field;
  // A row is stored when its line feed arrives, so the last line of a fixture needs one as well or
  // it is lost. Empty fields are kept, and even a blank line gives one empty field, so row[0]
  // exists in each row.
  for (uint8_t b : file) {
    if (b == '\t') {
      fields.push_back(field);
      field.clear();
    } else if (b == '\n') {
      fields.push_back(field);
      rows.push_back(fields);
      fields.clear();
      field.clear();
    } else {
      field.push_back(static_cast<char>(b));
    }
  }
  // Without this check a fixture that yields no rows would let the calling test pass without
  // comparing anything.
  EXPECT_FALSE(rows.empty()) << "fixture is empty";
  return rows;
}

std::wstring Hexdump(const std::wstring& text) {
  std::wstring out;
  // Four digits, a space and the terminator take six of the eight places, which fits any 16-bit
  // unit.
  wchar_t cell[8];
  for (wchar_t c : text) {
    swprintf(cell, 8, L"%04X ", static_cast<unsigned>(c));
    out += cell;
  }
  return out;
}

std::string Narrow(const std::wstring& text) {
  std::string out;
  // A character outside ASCII turns into '?', which is neither a base64 nor a hexadecimal
  // character, so a stray one shows up as a mismatch instead of being cut down to a plausible
  // byte.
  for (wchar_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

OVString MakeString(const std::wstring& text) { return OVString(text.c_str(), static_cast<int>(text.size())); }

std::string Utf8Of(const std::wstring& text) {
  // Measuring and writing both leave out the terminator, so the string has exactly the measured
  // size. If the two functions disagreed on the length, the comparison in the calling test would
  // fail.
  std::string out(static_cast<size_t>(GetUtf8Length(text.c_str(), false, static_cast<int>(text.size()))), '\0');
  WideToUtf8(text.c_str(), out.data(), false, static_cast<int>(text.size()));
  return out;
}

std::wstring DecodeUtf8(const std::string& bytes) {
  // The extra unit is for the terminator that the last argument requests. The returned count
  // leaves it out, so the resize removes it from the result.
  std::wstring out(bytes.size() + 1, L'\0');
  const int n = Utf8ToWide(bytes.data(), static_cast<int>(bytes.size()), out.data(), true);
  out.resize(static_cast<size_t>(n));
  return out;
}

Bytes Utf32Of(const std::wstring& text) {
  Bytes out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = static_cast<uint16_t>(text[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair independently of the codec under test. For 0xD83D 0xDE00 the high
      // half gives 0x3D << 10 = 0xF400 and the low half 0x200; with 0x10000 added the sum is
      // 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint16_t>(text[i + 1]) - 0xDC00);
      ++i;
    }
    // The lowest byte goes first, so U+1F600 is stored as 00 F6 01 00.
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(c >> (8 * b)));
  }
  return out;
}

Bytes WithMark(std::initializer_list<uint8_t> mark, const Bytes& bytes) {
  Bytes out;
  out.reserve(mark.size() + bytes.size());
  for (uint8_t b : mark) out.push_back(b);
  for (uint8_t b : bytes) out.push_back(b);
  return out;
}

// Texts every codec must carry: outside the Basic Multilingual Plane among them.
const std::wstring kRoundTripTexts[] = {
    L"A",
    L"plain",
    L"caf\u00e9 \u00ff\u0100",
    L"\u65e5\u672c\u8a9e \u20ac",
    L"\U0001F600",
    L"Song \U0001F3B5 title \U0001F600",
    L"rare \U00020000\U0002A6D6 CJK",
    L"\U00010000\U0010FFFF",
    L"\uFFFD\uFFFF\uFEFF",
    L"a<b>&\"'",
    L"50% off %41 %% 100%",
};

// ---- UTF-8 against Python's codec ----

TEST(OVEncodingUtf8, WideToUtf8_MatchesPythonCodec) {
  for (const auto& row : ReadFixture(L"utf8_encode.txt")) {
    const std::wstring text = FromUtf16Field(row[0]);
    const std::string expected = FromAsciiField(row[1]);
    SCOPED_TRACE(Hexdump(text));
    EXPECT_EQ(Utf8Of(text), expected);
    // With the second argument true the length includes the terminator, hence one more than the
    // expected bytes.
    EXPECT_EQ(GetUtf8Length(text.c_str(), true, static_cast<int>(text.size())), static_cast<int>(expected.size()) + 1);

    OVOwnedChars holder;
    MakeString(text).ToUTF8(holder);
    ASSERT_NE(holder.Get(), nullptr);
    // This std::string is built up to the first NUL, so the comparison also depends on ToUTF8
    // terminating its buffer.
    EXPECT_EQ(std::string(holder.Get()), expected);

    const OVString bytes = MakeString(text).ToUTF8String();
    ASSERT_EQ(bytes.GetLength(), static_cast<int>(expected.size()));
    // ToUTF8String stores each UTF-8 byte as one wide character. The cast through uint8_t matters
    // where char is signed: without it 0xC3 would widen to 0xFFC3 and never match.
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(bytes[static_cast<int>(i)], static_cast<wchar_t>(static_cast<uint8_t>(expected[i])));
  }
}

TEST(OVEncodingUtf8, Utf8ToWide_MatchesPythonReplaceHandler) {
  for (const auto& row : ReadFixture(L"utf8_decode.txt")) {
    const std::string bytes = FromAsciiField(row[0]);
    const std::wstring expected = FromUtf16Field(row[1]);
    SCOPED_TRACE(row[0]);
    EXPECT_EQ(Hexdump(DecodeUtf8(bytes)), Hexdump(expected));
    // The count is in UTF-16 units, not code points, so a four-byte sequence counts as two. A
    // length of -1 means up to the terminator, and the next line asks for the same result with an
    // explicit length.
    EXPECT_EQ(CountUtf8Characters(bytes.c_str(), -1), static_cast<int>(expected.size()));
    EXPECT_EQ(CountUtf8Characters(bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(expected.size()));

    OVString s;
    s.FromUTF8(bytes.c_str());
    EXPECT_EQ(Hexdump(Wide(s)), Hexdump(expected));
    OVString fromByteString;
    OVString byteString;
    // Builds the one-character-per-byte form that ToUTF8String produces and FromUTF8String reads.
    // Going through uint8_t keeps bytes from 0x80 up within 0x80 to 0xFF.
    for (char c : bytes) byteString.AppendChar(static_cast<wchar_t>(static_cast<uint8_t>(c)));
    fromByteString.FromUTF8String(byteString);
    EXPECT_EQ(Hexdump(Wide(fromByteString)), Hexdump(expected));
  }
}

TEST(OVEncodingUtf8, RoundTrip_KeepsEveryCharacterIncludingNonBmp) {
  for (const std::wstring& text : kRoundTripTexts) {
    SCOPED_TRACE(Hexdump(text));
    EXPECT_EQ(DecodeUtf8(Utf8Of(text)), text);
    char* block = AllocUtf8FromWide(text.c_str(), -1);
    ASSERT_NE(block, nullptr);
    // The extra unit holds the terminator written by the next call. That call's count excludes it,
    // so the string is cut back to the text size before the comparison.
    std::wstring back(static_cast<size_t>(CountUtf8Characters(block, -1)) + 1, L'\0');
    EXPECT_EQ(Utf8ToWideCount(block, back.data(), true), static_cast<int>(text.size()));
    back.resize(text.size());
    EXPECT_EQ(back, text);
    // The block belongs to the caller and was allocated as an array, so it needs the array form of
    // delete.
    delete[] block;
    OVString s;
    s.FromUTF8String(MakeString(text).ToUTF8String());
    EXPECT_EQ(Wide(s), text);
  }
}

TEST(OVEncodingUtf8, LoneSurrogates_EncodeAsReplacementCharacter) {
  struct Case {
    std::wstring text;
    std::string utf8;
  };
  // Each half without its partner becomes U+FFFD, three bytes in UTF-8. The fourth case has both
  // halves in the wrong order, which do not combine and so give two replacements. The last case is
  // a proper pair and gives one four-byte sequence.
  const Case cases[] = {
      {std::wstring(1, wchar_t(0xD800)), "\xEF\xBF\xBD"},
      {std::wstring(1, wchar_t(0xDFFF)), "\xEF\xBF\xBD"},
      {L"a" + std::wstring(1, wchar_t(0xD83D)), "a\xEF\xBF\xBD"},
      {std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {L"\U0001F600", "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hexdump(c.text));
    EXPECT_EQ(Utf8Of(c.text), c.utf8);
  }
  // A pair cut by the count is a lone half.
  const wchar_t pair[] = L"\U0001F600";
  char out[8] = {};
  // With a count of 1 only 0xD83D is seen: three replacement bytes plus the terminator make 4. The
  // same measurement without the terminator gives 3.
  EXPECT_EQ(WideToUtf8(pair, out, true, 1), 4);
  EXPECT_STREQ(out, "\xEF\xBF\xBD");
  EXPECT_EQ(GetUtf8Length(pair, false, 1), 3);
}

TEST(OVEncodingUtf8, GetUtf8SequenceLength_ValidFormsOnly) {
  struct Case {
    const char* bytes;
    int expected;
  };
  // Many entries sit on either side of a limit. C2 80 is the lowest two-byte form and C1 BF is
  // overlong; ED 9F BF is U+D7FF and ED A0 80 would be the surrogate U+D800; F4 8F BF BF is
  // U+10FFFF and F4 90 80 80 lies just past it. The empty string gives 1 because its terminator is
  // itself a one-byte character.
  const Case cases[] = {
      {"A", 1},          {"", 1},
      {"\xC3\xA9", 2},   {"\xC2\x80", 2},         {"\xC1\xBF", -1},     {"\xC3(", -1},
      {"\xE2\x82\xAC", 3}, {"\xE0\xA0\x80", 3},   {"\xE0\x80\x80", -1}, {"\xED\x9F\xBF", 3},
      {"\xED\xA0\x80", -1}, {"\xE2\x82", -1},
      {"\xF0\x9F\x98\x80", 4}, {"\xF4\x8F\xBF\xBF", 4}, {"\xF4\x90\x80\x80", -1}, {"\xF0\x80\x80\x80", -1},
      {"\xF5\x80\x80\x80", -1}, {"\x80", -1}, {"\xFF", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(GetUtf8SequenceLength(c.bytes, -1), c.expected);
  }
  // The same byte gives -1 in the table above, but with an explicit length of 1 it counts as a
  // sequence of one.
  EXPECT_EQ(GetUtf8SequenceLength("\x80", 1), 1);
}

TEST(OVEncodingUtf8, Utf8ToWide_StopsAtNulAndByteLength) {
  wchar_t out[16];
  // Five bytes are offered, but the NUL at index 2 ends the text first. The result counts the two
  // characters before it and not the terminator.
  EXPECT_EQ(Utf8ToWide("ab\0cd", 5, out, true), 2);
  EXPECT_STREQ(out, L"ab");
  // The byte length cuts a sequence: each byte of the cut part reads as the character
  // of the same value.
  EXPECT_EQ(Utf8ToWide("a\xE2\x82\xAC", 3, out, true), 3);
  EXPECT_EQ(out[1], 0xE2);
  EXPECT_EQ(out[2], 0x82);
  EXPECT_EQ(CountUtf8Characters("a\xE2\x82\xAC", 3), 3);
  OVString s;
  // The five bytes cover the four of the emoji and the 'x', so the length has to be counted in
  // bytes and not in characters.
  s.FromUTF8Length("\xF0\x9F\x98\x80xyz", 5);
  EXPECT_EQ(Wide(s), L"\U0001F600x");
  // The string still holds text from the call before, so this shows that a null source clears it.
  s.FromUTF8(nullptr);
  EXPECT_TRUE(s.IsEmpty());
}

// ---- UTF-16, UTF-32 and the encoding codes ----

TEST(OVEncodingUtf16, FromUTF16_HonoursMarkAndSwapping) {
  OVString s;
  // 0xFFFE is the byte order mark read in the wrong order. It turns swapping on even though the
  // last argument is false, so 0x4100 becomes 0x0041, and the mark itself is dropped.
  const wchar_t swappedA[] = {wchar_t(0xFFFE), wchar_t(0x4100), 0};
  s.FromUTF16(swappedA, -1, true, false);
  EXPECT_EQ(Wide(s), L"A");
  const wchar_t marked[] = {wchar_t(0xFEFF), L'h', L'i', 0};
  s.FromUTF16(marked, -1, true, false);
  EXPECT_EQ(Wide(s), L"hi");
  // With the third argument false the mark is ordinary text: 0xFEFF, 'h' and 'i' make three
  // characters.
  s.FromUTF16(marked, -1, false, false);
  EXPECT_EQ(s.GetLength(), 3);
  s.FromUTF16(L"abcdef", 3, false, false);
  EXPECT_EQ(Wide(s), L"abc");
  s.FromUTF16(L"ab\0cd", 5, false, false);
  EXPECT_EQ(Wide(s), L"ab");
  const wchar_t pair[] = {wchar_t(0x3DD8), wchar_t(0x00DE), 0};  // U+1F600, byte-swapped
  // No mark is present here, so the last argument alone requests the swap. The halves must be
  // swapped before they are paired: 0x3DD8 becomes 0xD83D and 0x00DE becomes 0xDE00.
  s.FromUnicode(pair, -1, false, true);
  EXPECT_EQ(Wide(s), L"\U0001F600");
  s.FromUTF16(nullptr);
  EXPECT_TRUE(s.IsEmpty());
}

TEST(OVEncodingUtf32, FromUTF32_DecodesBeyondBmpAndReplacesInvalidValues) {
  struct Case {
    std::vector<uint32_t> units;
    bool swapped;
    std::wstring expected;
  };
  // A length of -1 is passed for these, so each list needs a zero unit to stop at. In the third
  // case the swapped mark turns swapping on and 0x00F60100 reads as 0x0001F600. In the fifth,
  // values past 0x10FFFF and surrogate values each give one U+FFFD and the text after them goes
  // on.
  const Case cases[] = {
      {{0x41, 0x1F600, 0x20000, 0}, false, L"A\U0001F600\U00020000"},
      {{0x0000FEFF, 0x10FFFF, 0}, false, L"\U0010FFFF"},
      {{0xFFFE0000, 0x41000000, 0x00F60100, 0}, false, L"A\U0001F600"},
      {{0x41000000, 0}, true, L"A"},
      {{0x110000, 0xD800, 0xDFFF, 0xFFFFFFFF, 0x42, 0}, false, L"\uFFFD\uFFFD\uFFFD\uFFFDB"},
      {{0x41, 0, 0x42}, false, L"A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hexdump(c.expected));
    OVString s;
    s.FromUTF32(c.units.data(), -1, true, c.swapped);
    EXPECT_EQ(Hexdump(Wide(s)), Hexdump(c.expected));
  }
  OVString s;
  // The array has no zero at the end, so here the count of 2 is what stops the reading.
  const uint32_t two[] = {0x1F600, 0x41, 0x42};
  s.FromUTF32(two, 2, false, false);
  EXPECT_EQ(Wide(s), L"\U0001F600A");
}

TEST(OVEncodingTextDetection, FromBytes_AutomaticDetectionCases) {
  struct Case {
    Bytes bytes;
    std::wstring expected;
  };
  // What the single byte 0xE9 means depends on the machine's ANSI code page, so the expected text
  // is taken from the system at run time. The zeroed buffer supplies the terminator, which a
  // conversion of one byte does not write.
  char eAcuteAnsi[2] = {'\xE9', 0};
  wchar_t eAcuteWide[4] = {};
  MultiByteToWideChar(CP_ACP, 0, eAcuteAnsi, 1, eAcuteWide, 4);
  // The UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF FE, so detection must tell the
  // longer one apart first. Without a mark, 41 00 00 00 reads as UTF-32 and 41 00 42 00 as UTF-16.
  const Case cases[] = {
      {{0xFF, 0xFE, 0x41, 0x00}, L"A"},
      {{0xFE, 0xFF, 0x00, 0x41}, L"A"},
      {{0xEF, 0xBB, 0xBF, 0x41}, L"A"},
      {{0x41, 0x00, 0x42, 0x00}, L"AB"},
      {{0x41, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00, 0x00}, L"AB"},
      {{0x41, 0x00, 0x00, 0x00}, L"A"},
      {{0xC3, 0xA9}, L"\u00e9"},
      {{0xE9}, eAcuteWide},
      {{0xF0, 0x9F, 0x98, 0x80, 0x21}, L"\U0001F600!"},
      {{0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}, L"\U0001F600"},
      {{0xFF, 0xFE, 0x00, 0x00, 0x00, 0xF6, 0x01, 0x00}, L"\U0001F600"},  // UTF-32 mark
      {{0x41, 0x00, 0x00, 0x00, 0x00, 0xF6, 0x01, 0x00}, L"A\U0001F600"},
      {{}, L""},
      {{0x00, 0x00}, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hexdump(c.expected));
    // Starting with old text makes the two cases with an empty result show that the earlier
    // content is replaced.
    OVString s(L"old");
    EXPECT_TRUE(s.FromBytes(c.bytes.data(), static_cast<int>(c.bytes.size()), kEncodingAutomatic, false));
    EXPECT_EQ(Hexdump(Wide(s)), Hexdump(c.expected));
  }
}

TEST(OVEncodingTextDetection, DetectEncoding_VerdictAndStart) {
  struct Case {
    Bytes bytes;
    int encoding;
    int start;
  };
  // The start offset skips the three bytes of a UTF-8 mark but stays 0 for a UTF-16 one, so
  // whoever converts UTF-16 still meets its mark. Pure ASCII such as 41 42 is reported as ANSI,
  // because nothing in it points to UTF-8.
  const Case cases[] = {
      {{0xEF, 0xBB, 0xBF, 0x41}, kEncodingUtf8, 3},
      {{0xFF, 0xFE, 0x41, 0x00}, kEncodingUtf16, 0},
      {{0x41, 0xC3, 0xA9, 0x00, 0x42}, kEncodingUtf8, 0},     // multi-byte seen before the zero
      {{0xC3, 0xA9, 0xE9, 0x41}, kEncodingAnsi, 0},           // one invalid sequence spoils UTF-8
      {{0xED, 0xA0, 0x80}, kEncodingAnsi, 0},                 // an encoded surrogate is invalid
      {{0xC0, 0x80}, kEncodingAnsi, 0},                       // overlong
      {{0x41, 0x42}, kEncodingAnsi, 0},
      {{0x41, 0x00, 0x00, 0x42}, kEncodingUtf16, 0},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    SCOPED_TRACE(i);
    // Starting from -1 shows that the function stores an offset even when that offset is 0.
    int start = -1;
    EXPECT_EQ(DetectEncoding(cases[i].bytes.data(), static_cast<int>(cases[i].bytes.size()), &start), cases[i].encoding);
    EXPECT_EQ(start, cases[i].start);
  }
}

TEST(OVEncodingTextDetection, FromBytes_EveryEncodingCodeRoundTrips) {
  for (const std::wstring& text : kRoundTripTexts) {
    SCOPED_TRACE(Hexdump(text));
    const std::string utf8 = Utf8Of(text);
    Bytes utf16(text.size() * 2);
    std::memcpy(utf16.data(), text.data(), utf16.size());
    const Bytes utf8Bytes(utf8.begin(), utf8.end());
    const Bytes utf32 = Utf32Of(text);
    const Bytes utf16Marked = WithMark({0xFF, 0xFE}, utf16);
    const Bytes utf8Marked = WithMark({0xEF, 0xBB, 0xBF}, utf8Bytes);
    const Bytes utf32Marked = WithMark({0xFF, 0xFE, 0x00, 0x00}, utf32);

    struct Case {
      int encoding;
      const Bytes* bytes;
    };
    // The explicit codes are tried both with and without a mark, and both must give the same text.
    // The automatic code is paired here with marked bytes, where the encoding does not have to be
    // inferred from the content.
    const Case cases[] = {
        {kEncodingUtf8, &utf8Bytes}, {kEncodingUtf16, &utf16}, {kEncodingUtf16, &utf16Marked},
        {kEncodingUtf8WithMark, &utf8Marked}, {kEncodingUtf8WithMark, &utf8Bytes}, {kEncodingUtf32, &utf32},
        {kEncodingUtf32, &utf32Marked}, {kEncodingAutomatic, &utf16Marked}, {kEncodingAutomatic, &utf8Marked},
        {kEncodingAutomatic, &utf32Marked},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.encoding);
      // Conversion must leave the caller's bytes as they were, so a copy is taken before the call
      // and compared afterwards.
      const Bytes before = *c.bytes;
      OVString s;
      EXPECT_TRUE(s.FromBytes(c.bytes->data(), static_cast<int>(c.bytes->size()), c.encoding, false));
      EXPECT_EQ(Hexdump(Wide(s)), Hexdump(text));
      EXPECT_EQ(*c.bytes, before);
    }
  }
}

TEST(OVEncodingTextDetection, FromBytes_AnsiCodesAndCopyFirst) {
  const Bytes bytes = {'a', 'b', 0, 'c'};
  // kEncodingUtf16NoMark and the unknown code 99 are expected to read the bytes just as
  // kEncodingAnsi does. With the last argument false the text ends at the zero byte; with true the
  // zero is dropped and the 'c' behind it is kept.
  for (int encoding : {kEncodingAnsi, kEncodingUtf16NoMark, 99}) {
    SCOPED_TRACE(encoding);
    OVString s;
    s.FromBytes(bytes.data(), 4, encoding, false);
    EXPECT_EQ(Wide(s), L"ab");
    s.FromBytes(bytes.data(), 4, encoding, true);
    EXPECT_EQ(Wide(s), L"abc");
  }
  // The same holds for UTF-8: the sequence after the zero byte is joined to the one before it.
  const Bytes utf8 = {0xC3, 0xA9, 0, 0xC3, 0xA9};
  OVString s;
  s.FromBytes(utf8.data(), 5, kEncodingUtf8, true);
  EXPECT_EQ(Wide(s), L"\u00e9\u00e9");
  // An odd UTF-16 byte count reads the last byte as a unit with a zero high byte.
  const Bytes odd = {0x41, 0x00, 0x42};
  s.FromBytes(odd.data(), 3, kEncodingUtf16, false);
  EXPECT_EQ(Wide(s), L"AB");
}

TEST(OVEncodingCodePages, FromAnsiAndMultiByteMatchTheSystemConversion) {
  OVString s;
  s.FromAnsi("abc\xE9", -1, true);
  wchar_t expected[8] = {};
  // The system's result is the reference because the meaning of 0xE9 varies with the ANSI code
  // page. The length -1 makes the call convert the terminator too.
  MultiByteToWideChar(CP_ACP, 0, "abc\xE9", -1, expected, 8);
  EXPECT_EQ(Wide(s), expected);
  s.FromAnsi("abcdef", 3, true);
  EXPECT_EQ(Wide(s), L"abc");
  s.FromAnsi("ab\0cd", 5, true);
  EXPECT_EQ(Wide(s), L"ab");
  // With the last argument false no code page is used: each byte becomes the character of the same
  // value, so 0xE9 is U+00E9 on any machine.
  s.FromAnsi("x\xE9", -1, false);
  EXPECT_EQ(Wide(s), L"x\u00e9");
  s.FromAnsi(nullptr, -1, true);
  EXPECT_TRUE(s.IsEmpty());

  char* multi = AllocMultiByteFromWide(L"caf\u00e9 \u4e2d", CP_UTF8);
  ASSERT_NE(multi, nullptr);
  EXPECT_STREQ(multi, "caf\xC3\xA9 \xE4\xB8\xAD");
  delete[] multi;
  EXPECT_EQ(AllocMultiByteFromWide(nullptr, CP_ACP), nullptr);

  OVOwnedChars holder;
  OVString(L"abc").ToMultiByte(holder, CP_ACP);
  EXPECT_STREQ(holder.Get(), "abc");

  // Source and target are both UTF-8 here, so the four bytes must come back unchanged although the
  // character needs two units in UTF-16.
  char* converted = ConvertUtf8ToCodePage("\xF0\x9F\x98\x80", CP_UTF8);
  ASSERT_NE(converted, nullptr);
  EXPECT_STREQ(converted, "\xF0\x9F\x98\x80");
  delete[] converted;
  char* utf8 = ConvertAnsiToUtf8("plain");
  ASSERT_NE(utf8, nullptr);
  EXPECT_STREQ(utf8, "plain");
  delete[] utf8;

  // The literal is split after \x7F because the 'c' would otherwise be read as another hexadecimal
  // digit. The tab and 0x7F are the characters replaced.
  s = L"a\tb\x7F" L"c";
  s.MakePrintable437();
  EXPECT_EQ(Wide(s), L"a?b?c");

  // The caller receives a separate array and has to release it with delete[].
  wchar_t* copy = OVString(L"copy").ToNewWideCopy();
  EXPECT_STREQ(copy, L"copy");
  delete[] copy;
}

// ---- Base64 and hexadecimal against Python ----

TEST(OVEncodingBase64, MatchesPythonBase64WithLineFeedEvery64) {
  for (const auto& row : ReadFixture(L"base64.txt")) {
    const Bytes bytes = FromHexField(row[0]);
    const std::string text = row.size() > 1 ? FromAsciiField(row[1]) : std::string();
    SCOPED_TRACE(row[0]);
    OVString s;
    s.FromBytesBase64(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(Narrow(Wide(s)), text);
    EXPECT_EQ(GetBase64TextLength(static_cast<int>(bytes.size())), static_cast<int>(text.size()));

    // The spare byte keeps the vector non-empty, so data() points to real storage even when the
    // fixture's input is empty.
    Bytes decoded(static_cast<size_t>(GetBase64DecodedCapacity(s.GetLength())) + 1);
    decoded.resize(static_cast<size_t>(DecodeBase64(s.GetText(), s.GetLength(), decoded.data())));
    EXPECT_EQ(decoded, bytes);
  }
}

TEST(OVEncodingBase64, DecodesPythonMimeTextWithCrLf) {
  for (const auto& row : ReadFixture(L"base64_mime.txt")) {
    const std::string text = FromAsciiField(row[0]);
    const Bytes expected = FromHexField(row[1]);
    SCOPED_TRACE(row[1]);
    const std::wstring wide(text.begin(), text.end());
    // Carriage returns and line feeds count as characters in the capacity although they decode to
    // nothing, so the buffer is larger than needed until the resize.
    Bytes decoded(static_cast<size_t>(GetBase64DecodedCapacity(static_cast<int>(wide.size()))));
    decoded.resize(static_cast<size_t>(DecodeBase64(wide.data(), static_cast<int>(wide.size()), decoded.data())));
    EXPECT_EQ(decoded, expected);
  }
}

TEST(OVEncodingBase64, LengthsAndLenientDecoding) {
  // 48 bytes are 16 groups, exactly 64 characters, and no line feed follows a full last line. One
  // byte more starts a 17th group: 68 characters and one line feed at index 64 make 69.
  const Bytes b48(48, 0x5A), b49(49, 0x5A);
  OVString s;
  s.FromBytesBase64(b48.data(), 48);
  EXPECT_EQ(s.GetLength(), 64);
  EXPECT_EQ(std::wstring(s.GetText()).find(L'\n'), std::wstring::npos);
  s.FromBytesBase64(b49.data(), 49);
  EXPECT_EQ(s.GetLength(), 69);
  EXPECT_EQ(s[64], L'\n');
  s.FromBytesBase64(b49.data(), 0);
  EXPECT_TRUE(s.IsEmpty());

  // Sizes near the int limit are computed without overflow: a text too long to count
  // gives 0 rather than a wrapped (and too small) buffer size.
  EXPECT_EQ(GetBase64TextLength(48), 64);
  EXPECT_EQ(GetBase64TextLength(49), 69);
  // 500,000,000 groups give 2,000,000,000 characters, and (2,000,000,000 - 1) / 64 adds 31,249,999
  // line feeds. The sum still fits below 2,147,483,647.
  EXPECT_EQ(GetBase64TextLength(1500000000), 2031249999);
  EXPECT_EQ(GetBase64TextLength(INT32_MAX), 0);
  EXPECT_EQ(GetBase64TextLength(1650000000), 0);  // 4 * 550000000 alone passes the limit
  // The length is rounded up to 536,870,912 groups of three bytes. Adding 3 to the length in int
  // before dividing would overflow.
  EXPECT_EQ(GetBase64DecodedCapacity(INT32_MAX), 1610612736);
  EXPECT_EQ(GetBase64DecodedCapacity(5), 6);

  struct Case {
    const wchar_t* text;
    Bytes expected;
  };
  // In "T!Fu" the values are 19, 0, 5 and 46, which join to 0x4C016E. Padding shortens the output,
  // while a group that simply ends early still yields three bytes: "TQ==" gives one byte, but a
  // trailing "TQ" gives 'M', 0, 0.
  const Case cases[] = {
      {L"TWFu", {'M', 'a', 'n'}},
      {L"TWE=", {'M', 'a'}},
      {L"TQ==", {'M'}},
      {L"TWFuTQ", {'M', 'a', 'n', 'M', 0, 0}},  // partial group: as if zeros followed
      {L"TW\r\nFu", {'M', 'a', 'n'}},
      {L"T!Fu", {0x4C, 0x01, 0x6E}},            // '!' counts as value 0
      {L"TW\u0141u", {0x4D, 0x60, 0x2E}},       // so does a character above 255
      {L"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const int n = static_cast<int>(wcslen(c.text));
    Bytes decoded(static_cast<size_t>(GetBase64DecodedCapacity(n)) + 1);
    decoded.resize(static_cast<size_t>(DecodeBase64(c.text, n, decoded.data())));
    EXPECT_EQ(decoded, c.expected);
  }

  // The nines make written bytes visible. "TWE=" fills two bytes and the rest must become 0.
  // "TWFuTWFu" needs six bytes, more than the four offered, so the call fails and must not leave
  // the earlier 'M' behind.
  uint8_t block[4] = {9, 9, 9, 9};
  EXPECT_TRUE(OVString(L"TWE=").ToBytesBase64Into(block, 4));
  EXPECT_EQ(block[0], 'M');
  EXPECT_EQ(block[1], 'a');
  EXPECT_EQ(block[2], 0);
  EXPECT_FALSE(OVString(L"TWFuTWFu").ToBytesBase64Into(block, 4));
  EXPECT_EQ(block[0], 0);
}

TEST(OVEncodingHex, MatchesPythonBinascii) {
  for (const auto& row : ReadFixture(L"hex.txt")) {
    const Bytes bytes = FromHexField(row[0]);
    SCOPED_TRACE(row[0]);
    const std::string upper = row.size() > 1 ? FromAsciiField(row[1]) : std::string();
    const std::string lower = row.size() > 2 ? FromAsciiField(row[2]) : std::string();
    OVString s;
    s.FromBytesHex(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(Narrow(Wide(s)), upper);
    const std::wstring wideLower(lower.begin(), lower.end());
    Bytes decoded(bytes.size() + 1);
    decoded.resize(static_cast<size_t>(DecodeHex(wideLower.data(), static_cast<int>(wideLower.size()), decoded.data())));
    EXPECT_EQ(decoded, bytes);
    // Starting from -1 shows that the count is set for empty input as well.
    int count = -1;
    uint8_t* lenient = s.ToBytesFromHex(&count);
    EXPECT_EQ(count, static_cast<int>(bytes.size()));
    // The pointer is read only for a positive count, since empty input need not yield a block. The
    // delete[] below is fine with null.
    if (count > 0) {
      EXPECT_EQ(Bytes(lenient, lenient + count), bytes);
    }
    delete[] lenient;
  }
}

TEST(OVEncodingHex, OddLengthAndInvalidPairs) {
  struct Case {
    const wchar_t* text;
    Bytes strict;
    Bytes lenient;
  };
  // For an odd length the strict decoder reads the first digit as a byte of its own, so "ABC"
  // gives 0A BC, while the lenient one pairs from the left and drops the last digit. At a bad pair
  // the strict decoder stops and keeps what it has; the lenient one writes 0 and goes on.
  const Case cases[] = {
      {L"ABC", {0x0A, 0xBC}, {0xAB}},
      {L"abcd", {0xAB, 0xCD}, {0xAB, 0xCD}},
      {L"12G456", {0x12}, {0x12, 0x00, 0x56}},  // wcstol reads nothing from "G4"
      {L"zz", {}, {0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const int n = static_cast<int>(wcslen(c.text));
    // Rounding up leaves room for the single leading digit of an odd length: three characters need
    // two bytes. The lenient decoder below works on whole pairs, so n / 2 is enough there.
    Bytes strict(static_cast<size_t>(n + 1) / 2 + 1);
    strict.resize(static_cast<size_t>(DecodeHex(c.text, n, strict.data())));
    EXPECT_EQ(strict, c.strict);
    Bytes lenient(static_cast<size_t>(n / 2) + 1);
    lenient.resize(static_cast<size_t>(DecodeHexPairsLenient(c.text, n, lenient.data())));
    EXPECT_EQ(lenient, c.lenient);
  }
}

// ---- URLs ----

TEST(OVEncodingUrl, EncodeURL_MatchesPythonQuote) {
  for (const auto& row : ReadFixture(L"url_encode.txt")) {
    const std::wstring text = FromUtf16Field(row[0]);
    SCOPED_TRACE(Hexdump(text));
    OVString s = MakeString(text);
    s.EncodeURL(L'%');
    EXPECT_EQ(Narrow(Wide(s)), FromAsciiField(row[1]));
  }
}

TEST(OVEncodingUrl, DecodeURL_MatchesPythonUnquote) {
  for (const auto& row : ReadFixture(L"url_decode.txt")) {
    // The first field is a literal flag, not hexadecimal: "1" means that '+' decodes to a space.
    // Text and expected result follow in the next two fields.
    const bool plus = row[0] == "1";
    const std::wstring text = FromUtf16Field(row[1]);
    const std::wstring expected = FromUtf16Field(row[2]);
    SCOPED_TRACE(Hexdump(text) + (plus ? L" plus" : L""));
    EXPECT_EQ(Hexdump(DecodeURLText(text.data(), static_cast<int>(text.size()), L'%', false, plus)),
              Hexdump(expected));
  }
}

TEST(OVEncodingUrl, DecodeURL_WithProtectionDecodesEachEscapeOnceLikePythonUnquote) {
  for (const auto& row : ReadFixture(L"url_decode_protected.txt")) {
    const bool plus = row[0] == "1";
    const std::wstring text = FromUtf16Field(row[1]);
    const std::wstring expected = FromUtf16Field(row[2]);
    SCOPED_TRACE(Hexdump(text) + (plus ? L" plus" : L""));
    OVString s = MakeString(text);
    s.DecodeURL(L'%', true, plus);
    EXPECT_EQ(Hexdump(Wide(s)), Hexdump(expected));
  }
}

TEST(OVEncodingUrl, EscapeRulesAndRoundTrip) {
  struct Case {
    const wchar_t* text;
    bool protect;
    bool plus;
    std::wstring expected;
  };
  // "%2541" shows what protection does: %25 gives '%', and with protection that '%' is not read
  // again, so "%41" remains. Without it the new '%' joins the following 41 and the result is "A".
  const Case cases[] = {
      {L"a+b%2Bc", false, true, L"a b+c"},
      {L"%C3%A9", false, false, L"\u00e9"},
      {L"%2541", true, false, L"%41"},
      {L"%2541", false, false, L"A"},
      {L"%F0%9F%98%80", true, true, L"\U0001F600"},
      {L"\u65e5%E6%9C%AC", true, true, L"\u65e5\u672c"},   // literal text survives beside escapes
      {L"\U0001F600%C3%A9", true, true, L"\U0001F600\u00e9"},
      // A byte that starts no valid sequence is the character of the same value.
      {L"%E9", true, true, L"\u00e9"},
      {L"caf%E9%20x", true, true, L"caf\u00e9 x"},
      {L"%ED%A0%80", true, true, L"\u00ed\u00a0\u0080"},    // an encoded surrogate is invalid
      {L"%41%00%C3%A9", true, true, std::wstring(L"A\0\u00e9", 3)},  // %00 does not cut the text
      {L"50%", true, true, L"50%"},
      // A protected escape stops only itself: the escapes right after it still decode.
      {L"50%25%20off", true, true, L"50% off"},
      {L"%25%25", true, false, L"%%"},
      {L"%25%41", true, false, L"%A"},
      {L"%25%C3%A9", true, false, L"%\u00e9"},
      {L"%25%2541", true, false, L"%%41"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OVString s(c.text);
    s.DecodeURL(L'%', c.protect, c.plus);
    EXPECT_EQ(Hexdump(Wide(s)), Hexdump(c.expected));
  }

  OVString space(L" ");
  space.EncodeURL(L'%');
  EXPECT_EQ(Wide(space), L"%20");
  EXPECT_EQ(Wide(OVString(L"\u00e9").ToURLEncoded()), L"%C3%A9");
  EXPECT_EQ(Wide(OVString(L"~").ToURLEncoded()), L"~");
  const wchar_t lone[] = {L'a', wchar_t(0xD800), 0};
  EXPECT_EQ(Wide(OVString(lone).ToURLEncoded()), L"a%EF%BF%BD");
  EXPECT_EQ(Wide(OVString(L"a b").ToURLEncoded()), L"a%20b");
  EXPECT_TRUE(OVString::NeedsURLEscape(L'/'));
  EXPECT_FALSE(OVString::NeedsURLEscape(L'~'));

  // A text with nothing to escape keeps its buffer.
  OVString plain(L"abc");
  OVString shared(plain);
  // The copy shares its source's buffer, so equal pointers afterwards show that the call neither
  // rewrote the text nor made a new buffer.
  shared.EncodeURL(L'%');
  EXPECT_EQ(shared.GetText(), plain.GetText());

  for (const std::wstring& text : kRoundTripTexts) {
    SCOPED_TRACE(Hexdump(text));
    EXPECT_EQ(Wide(MakeString(text).ToURLEncoded().ToURLDecoded()), text);
    OVString custom = MakeString(text);
    // The escape character can be chosen, but both directions must be given the same one. Of the
    // shared texts, the one with "%41" in it matters most for the default '%': its own percent
    // signs must come back as written and not be decoded.
    custom.EncodeURL(L'=');
    custom.DecodeURL(L'=', true, false);
    EXPECT_EQ(Wide(custom), text);
  }
}

// ---- XML ----

TEST(OVEncodingXmlEscaping, EncodeXML_Flags) {
  struct Case {
    std::wstring text;
    int flags;
    std::wstring expected;
  };
  // The cases show the flags by effect: 0x08 escapes double quotes, 0x04 apostrophes, and 0x10
  // turns control characters into lower-case hexadecimal references. With 0x30, \x01 becomes a
  // reference but the \x02 and \x1F after it become '?', while tab, line feed and carriage return
  // pass unchanged. '<', '>' and '&' are escaped even with 0.
  const Case cases[] = {
      {L"a<b&c>", 0, L"a&lt;b&amp;c&gt;"},
      {L"\"it's\"", 0, L"\"it's\""},
      {L"\"it's\"", 0x08, L"&quot;it's&quot;"},
      {L"\"it's\"", 0x04, L"\"it&apos;s\""},
      {L"\"it's\"", 0x0C, L"&quot;it&apos;s&quot;"},
      {L"a\x07z", 0x10, L"a&#x7;z"},
      {L"a\x07z", 0, L"a\x07z"},
      {L"\x1F\x0B", 0x10, L"&#x1f;&#xb;"},
      {L"\x01\x02\x1F", 0x30, L"&#x1;??"},
      {L"\t\n\r", 0x30, L"\t\n\r"},
      {std::wstring(L"a\0b", 3), 0x10, L"a&#x0;b"},
      {L"\U0001F600 & \u00e9", 0x3C, L"\U0001F600 &amp; \u00e9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hexdump(c.text));
    // The length is passed explicitly because one case holds a NUL that must be encoded and not
    // end the text.
    EXPECT_EQ(Hexdump(EncodeXMLText(c.text.data(), static_cast<int>(c.text.size()), c.flags)), Hexdump(c.expected));
  }
  OVString plain(L"nothing");
  OVString shared(plain);
  shared.EncodeXML(0x3C);
  EXPECT_EQ(shared.GetText(), plain.GetText());
  OVString s(L"a<b");
  s.EncodeXML(0);
  EXPECT_EQ(Wide(s), L"a&lt;b");
}

TEST(OVEncodingXmlEscaping, DecodeXMLEntities_NamedAndNumericReferences) {
  struct Case {
    const wchar_t* text;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"&eacute;", L"\u00e9"},
      {L"&#x41;&#65;", L"AA"},
      {L"&#8230;", L"\u2026"},
      {L"a&nbsp;b", L"a b"},
      {L"a & b", L"a & b"},
      {L"&", L"&"},
      {L"&amp;lt;", L"&lt;"},
      {L"&lt;&gt;&quot;&apos;", L"<>\"'"},
      {L"&ndash;&mdash;&rsquo;&hellip;&ldquo;&rdquo;", L"--'\u2026\u201C\u201D"},
      {L"&Auml;&auml;&THORN;&yuml;&frac12;", L"\u00c4\u00e4\u00de\u00ff\u00bd"},
      {L"&EACUTE;", L"&EACUTE;"},              // names are case-sensitive
      {L"&#x20AC;", L"\u20ac"},
      {L"&#X4a;", L"J"},
      {L"&#123;", L"{"},
      {L"&#12;x", L"\x0C" L"x"},
      {L"&65;", L"A"},
      {L"&123;", L"{"},
      {L"&#x1F600;", L"\U0001F600"},           // beyond U+FFFF: a surrogate pair
      {L"&#128512;", L"\U0001F600"},
      {L"&#x10FFFF;", L"\U0010FFFF"},
      {L"&#x20000;&#131072;", L"\U00020000\U00020000"},
      {L"&#x110000;", L"&#x110000;"},          // beyond Unicode: unchanged
      {L"&#1114112;", L"&#1114112;"},
      {L"&ab;", L"&ab;"},                      // reads as 0: unchanged, no NUL
      {L"&foo;", L"&foo;"},
      {L"&#0;", L"&#0;"},
      {L"&#x00;", L"&#x00;"},
      {L"&#00;x", L"&#00;x"},
      {L"&#-5;", L"&#-5;"},
      {L"&unknownentity;", L"&unknownentity;"},
      {L"&&amp;", L"&&"},
      {L"no references", L"no references"},
      // Every well-formed numeric reference, whatever its number of digits.
      {L"&#9;&#x9;&#xA;&#x3A9;", L"\t\t\n\u03a9"},
      {L"&#0000000065;&#x000041;", L"AA"},
      {L"&#x1;&#xf;&#x1f;", L"\x01\x0f\x1f"},
      // Malformed ones stay as written.
      {L"&#12ab;", L"&#12ab;"},
      {L"&#1x;", L"&#1x;"},
      {L"&#x;&#;&#x1g;", L"&#x;&#;&#x1g;"},
      {L"&#65", L"&#65"},
      {L"&1a;", L"&1a;"},
      {L"&1234;", L"&1234;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OVString s(c.text);
    s.DecodeXMLEntities();
    EXPECT_EQ(Hexdump(Wide(s)), Hexdump(c.expected));
    // The left side counts up to the first NUL and the right side is the stored length, so a NUL
    // written into the text would make them differ.
    EXPECT_EQ(std::wstring(s.GetText()).size(), static_cast<size_t>(s.GetLength())) << "no NUL inserted";
  }
  // The name is passed without '&' and ';'. It must match in full: the prefix "eacut" gives 0, the
  // value for an unknown name.
  EXPECT_EQ(LookupXMLEntity(L"eacute", 6), 0xE9);
  EXPECT_EQ(LookupXMLEntity(L"eacut", 5), 0);
}

// EncodeXML writes control characters as hexadecimal references; each reads back.
TEST(OVEncodingXmlEscaping, ControlCharacterReferences_DecodeBack) {
  std::wstring text;
  for (wchar_t c = 1; c < 0x20; ++c) text += c;
  text += L"<&>\"'";
  OVString s = MakeString(text);
  s.EncodeXML(0x1C);
  // Makes sure the encoder really replaced the control characters. If both calls did nothing, the
  // final comparison would still pass.
  EXPECT_EQ(Wide(s).find(L'\x01'), std::wstring::npos);
  s.DecodeXMLEntities();
  EXPECT_EQ(Hexdump(Wide(s)), Hexdump(text));
}

// After a '&' the decoder looks no further than the longest name, or the end of a run
// of digits: long runs of '&' or of digits without ';' decode in one pass.
TEST(OVEncodingXmlEscaping, DecodeXMLEntities_LongRunsWithoutSemicolon) {
  // A search to the end of the text after each of the 400,000 '&' would take about 80 billion
  // steps, so a decoder that loses its bound shows here as a test that hardly finishes.
  const std::wstring runs[] = {std::wstring(400000, L'&'), L"&#" + std::wstring(400000, L'1'),
                               L"&#x" + std::wstring(400000, L'f') + L"&amp;"};
  for (const std::wstring& run : runs) {
    OVString s = MakeString(run);
    s.DecodeXMLEntities();
    // The run that ends in "&amp;" loses the four characters "amp;" and keeps the '&'. The two
    // runs without a semicolon must come back unchanged.
    const std::wstring expected = run.substr(0, run.size() - (run.back() == L';' ? 4 : 0));
    EXPECT_EQ(Wide(s), expected);
  }
}

// Mutated reference-rich text: the decoder never grows the text and never writes a NUL
// the text did not hold.
TEST(OVEncodingXmlEscaping, DecodeXMLEntities_MutationSweep) {
  const std::wstring text = L"a&lt;&#65;&#x1F600;&eacute;&#0009;&12;&&x;&#x10FFFF;&#1114112;&hellip;z";
  ovtest::ForEachMutation(text, [](const std::wstring& mutated) {
    OVString s = MakeString(mutated);
    s.DecodeXMLEntities();
    const std::wstring decoded = Wide(s);
    // A character needs fewer units than any reference that names it: "&lt;" turns four into one,
    // and even a surrogate pair replaces a much longer reference. That is the rule that lets the
    // result fit in the space of the original text.
    EXPECT_LE(decoded.size(), mutated.size());
    // A mutation may put a NUL into the input itself, and then finding one in the output proves
    // nothing.
    if (mutated.find(L'\0') == std::wstring::npos) {
      EXPECT_EQ(decoded.find(L'\0'), std::wstring::npos);
    }
  });
}

TEST(OVEncodingXmlEscaping, RoundTrip_EncodeThenDecode) {
  for (const std::wstring& text : kRoundTripTexts) {
    SCOPED_TRACE(Hexdump(text));
    OVString s = MakeString(text);
    // 0x0C escapes both kinds of quotes besides '<', '>' and '&', so the text made of markup
    // characters is changed in every place where it could be.
    s.EncodeXML(0x0C);
    s.DecodeXMLEntities();
    EXPECT_EQ(Wide(s), text);
  }
}

// ---- GUIDs ----

TEST(OVEncodingGuidText, FormatAndParse) {
  const GUID zero{};
  OVString s;
  s.FromGUID(&zero);
  EXPECT_EQ(Wide(s), L"{00000000-0000-0000-0000-000000000000}");

  // The first three fields print as numbers, and the last eight bytes print in storage order, two
  // before the final hyphen and six after it.
  const GUID id = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  s.FromGUID(&id);
  EXPECT_EQ(Wide(s), L"{12345678-9ABC-DEF0-0123-456789ABCDEF}");

  struct Case {
    const wchar_t* text;
    bool valid;
  };
  // The braces are optional, and the opening one is accepted without its partner. One wrong digit
  // at the very end makes the whole value zero instead of leaving the parts already read.
  const Case cases[] = {
      {L"{12345678-9ABC-DEF0-0123-456789ABCDEF}", true},
      {L"12345678-9abc-def0-0123-456789abcdef", true},
      {L"{12345678-9ABC-DEF0-0123-456789ABCDEF", true},
      {L"", false},
      {L"not a guid", false},
      {L"12345678-9ABC-DEF0-0123", false},
      {L"{12345678-9ABC-DEF0-0123-456789ABCDEG}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GUID out;
    // The 0x55 fill shows that a failed parse actively writes zeros. The call also returns the
    // pointer it was given.
    std::memset(&out, 0x55, sizeof(out));
    EXPECT_EQ(OVString(c.text).ToGUID(&out), &out);
    EXPECT_EQ(IsEqualGUID(out, c.valid ? id : zero), TRUE);
  }

  OVString fresh;
  // A null source makes a new GUID instead of an empty text. Its length is 32 digits, four hyphens
  // and two braces, 38 in all.
  fresh.FromGUID(nullptr);
  GUID parsed;
  fresh.ToGUID(&parsed);
  EXPECT_EQ(fresh.GetLength(), 38);
  EXPECT_EQ(IsEqualGUID(parsed, zero), FALSE);

  // The argument decides the start value: 1 creates a new GUID, 0 leaves it all zero, and Clear
  // brings a created one back to zero.
  OVGuid created(1), empty(0);
  EXPECT_EQ(IsEqualGUID(created.value, zero), FALSE);
  EXPECT_EQ(IsEqualGUID(empty.value, zero), TRUE);
  created.Clear();
  EXPECT_EQ(IsEqualGUID(created.value, zero), TRUE);
}

}  // namespace
