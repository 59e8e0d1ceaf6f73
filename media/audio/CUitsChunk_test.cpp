/*
 * Checks the chunk's bytes against literals for both ways a chunk comes about: a record set as
 * text, whose size follows from the text, and a chunk built with a header size and a payload, as
 * after reading a file.
 */
#include "media/audio/CUitsChunk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/OVTestStrings.h"

namespace {

std::string Rendered(const CUitsChunk& chunk) {
  OVByteBuffer bytes;
  chunk.Render(bytes);
  return std::string(reinterpret_cast<const char*>(bytes.GetData()), static_cast<size_t>(bytes.GetLength()));
}

TEST(CUitsChunk, RecordText_IsPaddedToAnEvenLength) {
  struct Case {
    const char* id;
    const wchar_t* text;
    uint32_t size;
    std::string bytes;
  };
  // The expected strings carry an explicit length because they contain zero bytes, at which a
  // plain literal would end.
  const Case cases[] = {
      {"UITS", L"<a/>", 4, std::string("UITS\x04\0\0\0<a/>", 12)},
      {"UITS", L"<ab/>", 6, std::string("UITS\x06\0\0\0<ab/>\0", 14)},
      {"APPL", L"<a/>", 8, std::string("APPL\0\0\0\x08UITS<a/>", 16)},
      {"APPL", L"<ab/>", 10, std::string("APPL\0\0\0\x0AUITS<ab/>\0", 18)},
      {"UITS", L"\u00e9", 2, std::string("UITS\x02\0\0\0\xC3\xA9", 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    CUitsChunk chunk(c.id, 0);
    EXPECT_FALSE(chunk.IsChanged());
    chunk.SetRecordText(c.text);
    EXPECT_TRUE(chunk.IsChanged());
    EXPECT_EQ(chunk.GetSize(), c.size);
    EXPECT_EQ(chunk.GetTotalLength(), static_cast<int64_t>(c.bytes.size()));
    EXPECT_EQ(Rendered(chunk), c.bytes);
    EXPECT_EQ(ovtest::Wide(chunk.GetRecordText()), c.text);
  }
}

TEST(CUitsChunk, ReadChunk_WritesItsOddSizeWithAPadByte) {
  // A chunk read from a file keeps the size of its header.
  CUitsChunk chunk("UITS", 3);
  // The fourth byte is the pad as stored in a file. Render takes 3 payload bytes and adds a pad of
  // its own, so the result has one zero, not two.
  chunk.GetPayload().SetData("abc\0", 4);
  EXPECT_EQ(chunk.GetTotalLength(), 12);
  EXPECT_EQ(Rendered(chunk), std::string("UITS\x03\0\0\0abc\0", 12));
  EXPECT_EQ(ovtest::Wide(chunk.GetRecordText()), L"abc");
}

}  // namespace
