/*
 * Runs the header reader, the size and header writers, the flag decoder and the id conversion over
 * small hand-built byte sequences. Most cases are table rows that give a version, the input and
 * the expected result, and one loop per table feeds them through the function. Results are
 * compared in detail only where the call succeeded, since output fields carry no promise after a
 * failure. The same sizes recur in several versions, so that a mix-up of big-endian and synchsafe
 * reading changes the number.
 */
#include "media/id3/ID3FrameHeader.h"

#include <gtest/gtest.h>

#include <string>

#include "media/id3/ID3TestSupport.h"

namespace {

using ovid3test::Bytes;
using ovid3test::Concat;

// One header row. For a status other than kFrame the id, size and flags are placeholders that are
// not compared.
struct FrameHeaderCase {
  const char* name;
  int version;
  Bytes bytes;  // the header and whatever follows it
  ID3FrameHeaderStatus status;
  const char* id;
  uint32_t size;
  uint16_t flags;
};

// Exactly ten bytes, so a size of 10 just fits and a size of 11 runs one byte past the end.
const Bytes kBody10(10, 0x41);

// Size bytes 00 00 01 00 mean 128 in version 2.4, and 00 00 00 80 mean 128 in 2.3. The body of
// each kFrame row is as long as its size says, because the reader refuses a body that does not
// fit. In the flags row the file bytes 40 80 give 0x8040, the first byte being the low half.
const FrameHeaderCase kFrameHeaderCases[] = {
    {"2.2 id converted", 2, Concat({{'T', 'T', '2', 0, 0, 3}, {0, 'a', 0}}), ID3FrameHeaderStatus::kFrame, "TIT2", 3, 0},
    {"2.2 id without successor", 2, Concat({{'X', 'Y', 'Z', 0, 0, 1}, {0}}), ID3FrameHeaderStatus::kFrame, "XYZ?", 1, 0},
    {"2.2 PIC becomes APIC", 2, Concat({{'P', 'I', 'C', 0, 0, 0}}), ID3FrameHeaderStatus::kFrame, "APIC", 0, 0},
    {"2.2 padding", 2, Bytes(6, 0), ID3FrameHeaderStatus::kPadding, "", 0, 0},
    {"2.3 big-endian size and flags", 3, Concat({{'T', 'I', 'T', '2', 0, 0, 0, 10, 0x40, 0x80}, kBody10}),
     ID3FrameHeaderStatus::kFrame, "TIT2", 10, 0x8040},
    {"2.3 size 0x80 is plain", 3, Concat({{'T', 'I', 'T', '2', 0, 0, 0, 0x80, 0, 0}, Bytes(128, 0)}),
     ID3FrameHeaderStatus::kFrame, "TIT2", 128, 0},
    {"2.4 synchsafe size", 4, Concat({{'T', 'I', 'T', '2', 0, 0, 1, 0, 0, 0}, Bytes(128, 0)}),
     ID3FrameHeaderStatus::kFrame, "TIT2", 128, 0},
    {"2.4 size with a top bit set reads big-endian", 4, Concat({{'T', 'I', 'T', '2', 0, 0, 1, 0x80, 0, 0}, Bytes(384, 0)}),
     ID3FrameHeaderStatus::kFrame, "TIT2", 384, 0},
    {"padding", 4, Bytes(10, 0), ID3FrameHeaderStatus::kPadding, "", 0, 0},
    {"lower-case id", 3, Concat({{'t', 'I', 'T', '2', 0, 0, 0, 1, 0, 0}, {0}}), ID3FrameHeaderStatus::kInvalidId, "", 0, 0},
    {"garbage byte", 3, Concat({{0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0}}), ID3FrameHeaderStatus::kInvalidId, "", 0, 0},
    {"body past the end", 3, Concat({{'T', 'I', 'T', '2', 0, 0, 0, 11, 0, 0}, kBody10}),
     ID3FrameHeaderStatus::kInvalidSize, "", 0, 0},
    {"negative size", 3, Concat({{'T', 'I', 'T', '2', 0x80, 0, 0, 0, 0, 0}}), ID3FrameHeaderStatus::kInvalidSize, "", 0, 0},
    {"short header", 3, Bytes{'T', 'I', 'T', '2', 0}, ID3FrameHeaderStatus::kTruncated, "", 0, 0},
};

TEST(ID3FrameHeader, ReadFrameHeader_EachVersionsLayout) {
  for (const FrameHeaderCase& c : kFrameHeaderCases) {
    SCOPED_TRACE(c.name);
    ID3FrameHeader header;
    const ID3FrameHeaderStatus status =
        ReadFrameHeader(c.version, c.bytes.data(), static_cast<int>(c.bytes.size()), &header);
    // Cast to int so that a failure prints the two status numbers.
    EXPECT_EQ(static_cast<int>(status), static_cast<int>(c.status));
    if (status != ID3FrameHeaderStatus::kFrame) continue;
    EXPECT_EQ(std::string(header.id, 4), c.id);
    EXPECT_EQ(header.size, c.size);
    EXPECT_EQ(header.flags, c.flags);
  }
}

TEST(ID3FrameHeader, SizeBytes_KeptAsTheTagsVersionWritesThem) {
  const Bytes v22 = {'T', 'A', 'L', 0x01, 0x02, 0x03};
  // 0x10203 is 66051, the size the three header bytes announce; with a shorter body the reader
  // would return kInvalidSize before the size bytes could be checked.
  const Bytes big(0x10203, 0);
  ID3FrameHeader header;
  // The joined bytes are a temporary that lasts until the call is over. That is enough, as the
  // header holds copies and no pointer into them.
  ASSERT_EQ(ReadFrameHeader(2, Concat({v22, big}).data(), static_cast<int>(v22.size() + big.size()), &header),
            ID3FrameHeaderStatus::kFrame);
  EXPECT_EQ(Bytes(header.sizeBytes, header.sizeBytes + 4), (Bytes{0, 1, 2, 3}));

  uint8_t out[10];
  // These bytes must come out unchanged, since WriteFrameHeader does not encode them. Flags 0x0102
  // are written low byte first, as 02 01.
  const uint8_t sizeBytes[4] = {0, 0, 3, 0};
  WriteFrameHeader("TXXX", sizeBytes, 0x0102, out);
  EXPECT_EQ(Bytes(out, out + 10), (Bytes{'T', 'X', 'X', 'X', 0, 0, 3, 0, 0x02, 0x01}));

  uint8_t encoded[4];
  // 384 is 1 * 256 + 128 in plain bytes, giving 01 80, and 3 * 128 in seven-bit groups, giving 03
  // 00.
  EncodeFrameSize(3, 384, encoded);
  EXPECT_EQ(Bytes(encoded, encoded + 4), (Bytes{0, 0, 1, 0x80}));
  EncodeFrameSize(4, 384, encoded);
  EXPECT_EQ(Bytes(encoded, encoded + 4), (Bytes{0, 0, 3, 0}));
}

// One flags row. Body holds the extra bytes and then some contents, and contentOffset is the
// number of extra bytes; the fields after readable count only when it is true.
struct FormatCase {
  const char* name;
  int version;
  uint16_t flags;
  Bytes body;
  bool readable;
  int contentOffset;
  bool compressed;
  bool encrypted;
  bool unsynchronised;
  int64_t expectedLength;
};

const FormatCase kFormatCases[] = {
    {"plain", 4, 0, {1, 2}, true, 0, false, false, false, -1},
    {"2.4 data length", 4, 0x0100, {0, 0, 1, 0, 9}, true, 4, false, false, false, 128},
    {"2.4 compressed with data length", 4, 0x0900, {0, 0, 0, 20, 9}, true, 4, true, false, false, 20},
    {"2.4 group, then data length", 4, 0x4100, {7, 0, 0, 0, 5, 9}, true, 5, false, false, false, 5},
    {"2.4 encrypted", 4, 0x0400, {1, 2}, true, 1, false, true, false, -1},
    {"2.4 unsynchronised", 4, 0x0200, {1}, true, 0, false, false, true, -1},
    {"2.4 data length cut short", 4, 0x0100, {0, 0, 1}, false, 0, false, false, false, -1},
    {"2.3 compressed: big-endian size", 3, 0x8000, {0, 0, 1, 0, 9}, true, 4, true, false, false, 256},
    {"2.3 compressed and grouped", 3, 0xA000, {0, 0, 0, 9, 7, 9}, true, 5, true, false, false, 9},
    {"2.3 encrypted", 3, 0x4000, {1, 2}, true, 1, false, true, false, -1},
    {"2.3 ignores the 2.4 bits", 3, 0x0B00, {1, 2}, true, 0, false, false, false, -1},
};

TEST(ID3FrameHeader, ReadFrameFormat_ExtraBytesInEachVersionsOrder) {
  for (const FormatCase& c : kFormatCases) {
    SCOPED_TRACE(c.name);
    ID3FrameFormat format;
    // An assertion, so a wrong verdict stops the test before fields that may not be filled are
    // compared.
    ASSERT_EQ(ReadFrameFormat(c.version, c.flags, c.body.data(), static_cast<int>(c.body.size()), &format),
              c.readable);
    if (!c.readable) continue;
    EXPECT_EQ(format.contentOffset, c.contentOffset);
    EXPECT_EQ(format.compressed, c.compressed);
    EXPECT_EQ(format.encrypted, c.encrypted);
    EXPECT_EQ(format.unsynchronised, c.unsynchronised);
    EXPECT_EQ(format.expectedLength, c.expectedLength);
  }
}

TEST(ID3FrameHeader, ConvertV22FrameId_FullTable) {
  // Pairs whose second id ends in '?' are those the conversion table has no entry for: the three
  // characters are kept and the mark is added.
  const char* const pairs[][2] = {{"TT2", "TIT2"}, {"TP1", "TPE1"}, {"COM", "COMM"}, {"ULT", "USLT"}, {"PIC", "APIC"},
                                  {"TCP", "TCMP"}, {"TSA", "TSOA"}, {"POP", "POPM"}, {"WXX", "WXXX"}, {"TOR", "TORY"},
                                  {"LNK", "LNK?"}, {"CRM", "CRM?"}, {"ZZZ", "ZZZ?"}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair[0]);
    // Four characters without a terminator, hence the explicit length when the string is built
    // below.
    char out[4];
    const bool converted = ConvertV22FrameId(reinterpret_cast<const uint8_t*>(pair[0]), out);
    EXPECT_EQ(std::string(out, 4), pair[1]);
    // The expected return value is derived from the pair itself: false exactly when the expected
    // id ends in '?'.
    EXPECT_EQ(converted, pair[1][3] != '?');
  }
}

}  // namespace
