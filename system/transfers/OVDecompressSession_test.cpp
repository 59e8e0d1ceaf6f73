// Texts coded through the tools module's coders, against texts Python's gzip and zlib
// modules coded (testdata/gen_compressed.py).

#include "system/transfers/OVDecompressSession.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "system/modules/OVModuleLoader.h"
#include "system/modules/OVModuleTestSupport.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

namespace {

using OVDecompressSessionText = ovmodtest::ModuleTest;

OVByteBuffer FixtureBuffer(const wchar_t* name) {
  const std::vector<uint8_t> bytes = ovtest::ReadFileBytes(ovtest::FixturePath(name));
  OVByteBuffer buffer;
  buffer.SetData(bytes.data(), static_cast<int>(bytes.size()));
  return buffer;
}

// The fixture's text, as Python wrote its UTF-16 code units.
std::wstring FixtureText(const wchar_t* name) {
  const std::vector<uint8_t> bytes = ovtest::ReadFileBytes(ovtest::FixturePath(name));
  std::wstring text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) text.push_back(static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8)));
  return text;
}

TEST_F(OVDecompressSessionText, DecodeText_ReadsTextsPythonCoded) {
  const std::wstring expected = FixtureText(L"decompress-text.utf16");
  ASSERT_GT(expected.size(), 1000u);
  OVDecompressSession session;
  for (const wchar_t* name : {L"decompress-text.gz", L"decompress-text.zlib"}) {
    SCOPED_TRACE(ovmodtest::Narrow(name));
    OVString text(L"old");
    EXPECT_TRUE(session.DecodeText(FixtureBuffer(name), &text));
    EXPECT_EQ(std::wstring(text.GetText(), static_cast<size_t>(text.GetLength())), expected);
  }
}

TEST_F(OVDecompressSessionText, EncodeText_GivesOneGzipMemberThatDecodesToTheText) {
  const struct Case {
    const char* name;
    std::wstring text;
    int utf8Bytes;
  } cases[] = {
      {"empty", L"", 0},
      {"ASCII", L"plain text", 10},
      {"two, three and four UTF-8 bytes", L"\x00FC\x4E2D\xD83C\xDFB5", 9},
      {"long and repetitive", std::wstring(300000, L'a'), 300000},
      // A U+0000 is a character like any other: the text goes on past it.
      {"NULs inside, first and last", std::wstring(L"\0a\0\0\x00FC\0b\0", 8), 9},
  };
  OVDecompressSession session;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVByteBuffer coded;
    ASSERT_TRUE(session.EncodeText(ovtest::Units(c.text.data(), static_cast<int>(c.text.size())), &coded));
    // RFC 1952: ID1 ID2 CM (deflate), and the trailer's ISIZE is the plain length.
    ASSERT_GE(coded.GetLength(), 18);
    EXPECT_EQ(coded.GetData()[0], 0x1F);
    EXPECT_EQ(coded.GetData()[1], 0x8B);
    EXPECT_EQ(coded.GetData()[2], 8);
    EXPECT_EQ(coded.GetInt32At(coded.GetLength() - 4, -1, false), c.utf8Bytes);
    if (c.utf8Bytes > 1000) {
      EXPECT_LT(coded.GetLength(), c.utf8Bytes / 100);
    }
    OVString back;
    EXPECT_TRUE(session.DecodeText(coded, &back));
    EXPECT_EQ(std::wstring(back.GetText(), static_cast<size_t>(back.GetLength())), c.text);
  }
}

// Bytes after the end of the data (a file's padding, a stray line feed) are ignored
// whatever their number, as gzip ignores them; a gzip member followed by a single one
// must not look cut short where two or more do not.
TEST_F(OVDecompressSessionText, DecompressBufferAndDecodeText_IgnoreAnyStrayBytesAfterTheData) {
  const std::vector<uint8_t> plain = ovtest::ReadFileBytes(ovtest::FixturePath(L"decompress-small.txt"));
  const std::wstring text(plain.begin(), plain.end());
  const struct Case {
    const wchar_t* fixture;
    const char* stray;
  } cases[] = {
      {L"decompress-small.gz", ""},     {L"decompress-small.gz", "\n"},   {L"decompress-small.gz", "\n\n"},
      {L"decompress-small.gz", "\x1F"}, {L"decompress-small.gz", "xyz"}, {L"decompress-small.zlib", "\n"},
      {L"decompress-small.deflate", "\n"},
  };
  OVDecompressSession session;
  for (const Case& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.fixture) + " + " + std::to_string(std::strlen(c.stray)) + " stray bytes");
    OVByteBuffer coded = FixtureBuffer(c.fixture);
    ASSERT_GT(coded.GetLength(), 0);
    coded.Append(reinterpret_cast<const uint8_t*>(c.stray), static_cast<int>(std::strlen(c.stray)));
    OVByteBuffer decoded;
    EXPECT_TRUE(session.DecompressBuffer(coded, &decoded, 1 << 20, false, false, nullptr));
    EXPECT_EQ(ovtest::Contents(decoded), plain);
    OVString back;
    EXPECT_TRUE(session.DecodeText(coded, &back));
    EXPECT_EQ(ovtest::Wide(back), text);
  }
}

TEST_F(OVDecompressSessionText, DecodeText_RefusesBrokenDataAndTextsPastTheLimit) {
  OVDecompressSession session;
  OVString text(L"old");
  EXPECT_FALSE(session.DecodeText(FixtureBuffer(L"decompress-truncated.gz"), &text));
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_FALSE(session.DecodeText(OVByteBuffer(), &text));
  // U+00E9 takes two UTF-8 bytes: the limit exactly still decodes, one character more not.
  const int atLimit = OVDecompressSession::kMaxTextBytes / 2;
  for (int extra : {0, 1}) {
    SCOPED_TRACE(extra);
    const std::wstring plain(static_cast<size_t>(atLimit + extra), L'\x00E9');
    OVByteBuffer coded;
    ASSERT_TRUE(session.EncodeText(OVString(plain.c_str()), &coded));
    EXPECT_EQ(session.DecodeText(coded, &text), extra == 0);
    EXPECT_EQ(text.GetLength(), extra == 0 ? atLimit : 0);
  }
}

TEST_F(OVDecompressSessionText, WithoutTheToolsModuleNothingIsCoded) {
  SetInstallationModuleFolder(OVString(ovmodtest::MakeScratchFolder().c_str()));
  OVDecompressSession session;
  EXPECT_FALSE(session.IsAvailable());
  OVByteBuffer coded = FixtureBuffer(L"decompress-text.gz");
  EXPECT_FALSE(session.EncodeText(OVString(L"text"), &coded));
  EXPECT_EQ(coded.GetLength(), 0);
  OVString text(L"old");
  EXPECT_FALSE(session.DecodeText(FixtureBuffer(L"decompress-text.gz"), &text));
  EXPECT_TRUE(text.IsEmpty());
}

}  // namespace
