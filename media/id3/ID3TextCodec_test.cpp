/*
 * Runs the text codec over literal frame bodies and compares both the text and the position it
 * leaves behind. The position matters as much as the text, since a frame parser reads its next
 * field from there. The writing tests compare whole buffers, marks and terminators included.
 */
#include "media/id3/ID3TextCodec.h"

#include <gtest/gtest.h>

#include "media/id3/ID3TestSupport.h"
#include "testing/OVTestStrings.h"

namespace {

using ovid3test::Bytes;

// start and end are byte offsets into body: where reading begins and where position must stand
// afterwards.
struct TextReadCase {
  const char* name;
  int encoding;
  Bytes body;
  int start;
  bool single;
  const wchar_t* text;
  int end;
};

// The row with E9 needs an ANSI code page that maps this byte to U+00E9, as 1252 does. In the row
// with two marks the second string switches to big-endian by its own mark, and all 12 bytes are
// consumed. The unknown encoding 7 is scanned with one-byte terminators, so a single read of 'a',
// 0, 'b' stops at 2.
const TextReadCase kTextReadCases[] = {
    {"code page, one string", 0, {'a', 'b', 0}, 0, false, L"ab", 3},
    {"code page, no terminator", 0, {'a', 'b'}, 0, false, L"ab", 2},
    {"code page, two strings", 0, {'a', 0, 'b', 'c', 0}, 0, false, L"a; bc", 5},
    {"code page, single stops after one", 0, {'a', 0, 'b', 0}, 0, true, L"a", 2},
    {"empty first string adds nothing", 0, {0, 'b', 0}, 0, false, L"b", 3},
    {"empty second string leaves the separator", 0, {'a', 0, 0}, 0, false, L"a; ", 3},
    {"code page above 127", 0, {0xE9, 0}, 0, false, L"\u00E9", 2},
    {"UTF-16 little-endian mark", 1, {0xFF, 0xFE, 'h', 0, 'i', 0, 0, 0}, 0, false, L"hi", 8},
    {"UTF-16 big-endian mark", 1, {0xFE, 0xFF, 0, 'h', 0, 'i', 0, 0}, 0, false, L"hi", 8},
    {"UTF-16 without a mark is little-endian", 1, {'h', 0, 0x3A, 0x26, 0, 0}, 0, false, L"h\u263A", 6},
    {"UTF-16, each string its own mark", 1, {0xFF, 0xFE, 'a', 0, 0, 0, 0xFE, 0xFF, 0, 'b', 0, 0}, 0, false, L"a; b", 12},
    {"UTF-16 terminator at an even distance", 1, {0xFF, 0xFE, 0x00, 0x01, 0x00, 0x00}, 0, false, L"\u0100", 6},
    {"UTF-16 big-endian", 2, {0x26, 0x3A, 0, 'x', 0, 0}, 0, false, L"\u263Ax", 6},
    {"UTF-16 big-endian drops a mark", 2, {0xFE, 0xFF, 0, 'x'}, 0, false, L"x", 4},
    {"UTF-8", 3, {0xE6, 0x97, 0xA5, 'a', 0, 'b'}, 0, false, L"\u65E5a; b", 6},
    {"from a position", 0, {9, 'a', 0}, 1, false, L"a", 3},
    {"position at the end", 0, {'a'}, 1, false, L"", 1},
    {"unknown encoding advances with nothing", 7, {'a', 0, 'b'}, 0, true, L"", 2},
};

TEST(ID3TextCodec, ReadTextStrings_EachEncoding) {
  for (const TextReadCase& c : kTextReadCases) {
    SCOPED_TRACE(c.name);
    int position = c.start;
    const OVString text = ReadTextStrings(c.encoding, c.body.data(), static_cast<int>(c.body.size()), position, c.single);
    EXPECT_EQ(ovtest::Wide(text), c.text);
    EXPECT_EQ(position, c.end);
  }
}

TEST(ID3TextCodec, AppendEncodedTexts_EveryStringTerminated) {
  OVByteBuffer body;
  OVStringArray texts;
  texts.Add(L"a");
  texts.Add(L"\u00E9");
  AppendEncodedTexts(0, texts, body);
  EXPECT_EQ(ovid3test::ToBytes(body), (Bytes{'a', 0, 0xE9, 0}));

  // Emptied between encodings because the codec appends; otherwise the earlier bytes would stand
  // in front of the expected ones.
  body.SetSize(0, false);
  AppendEncodedTexts(1, texts, body);
  EXPECT_EQ(ovid3test::ToBytes(body), (Bytes{0xFF, 0xFE, 'a', 0, 0, 0, 0xFF, 0xFE, 0xE9, 0, 0, 0}));

  body.SetSize(0, false);
  AppendEncodedText(3, OVString(L"x"), body);
  EXPECT_EQ(body.GetLength(), 0) << "only encodings 0 and 1 are written";
}

TEST(ID3TextCodec, HasNonAsciiChar) {
  // 7F is 127, the highest value that still counts as ASCII.
  EXPECT_FALSE(HasNonAsciiChar(OVString(L"plain \x7F")));
  EXPECT_TRUE(HasNonAsciiChar(OVString(L"caf\u00E9")));
  EXPECT_FALSE(HasNonAsciiChar(OVString()));
}

}  // namespace
