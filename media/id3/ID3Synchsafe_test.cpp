/*
 * Checks the size conversions against byte patterns written out by hand, so an error shared by the
 * encoder and the decoder can't cancel itself out.
 */
#include "media/id3/ID3Synchsafe.h"

#include <gtest/gtest.h>

namespace {

struct SynchsafeCase {
  uint32_t value;
  uint8_t bytes[4];
};

// The last row sets three groups at once: 262144 + 2048 + 5 = 264197.
const SynchsafeCase kSynchsafeCases[] = {
    {0, {0, 0, 0, 0}},
    {127, {0, 0, 0, 0x7F}},
    {128, {0, 0, 1, 0}},
    {384, {0, 0, 3, 0}},
    {0x0FFFFFFF, {0x7F, 0x7F, 0x7F, 0x7F}},
    {(0x10 << 14) + (0x10 << 7) + 5, {0, 0x10, 0x10, 5}},
};

TEST(ID3Synchsafe, EncodeAndDecode_SevenBitsPerByteMostSignificantFirst) {
  for (const SynchsafeCase& c : kSynchsafeCases) {
    SCOPED_TRACE(c.value);
    uint8_t bytes[4];
    EncodeSynchsafe(c.value, bytes);
    EXPECT_EQ(0, memcmp(bytes, c.bytes, 4));
    EXPECT_EQ(DecodeSynchsafe(c.bytes), c.value);
    EXPECT_TRUE(IsSynchsafe(c.bytes));
  }
}

TEST(ID3Synchsafe, Decode_MasksTopBitsAndEncodeDropsBitsAbove28) {
  const uint8_t topBits[4] = {0x80, 0x80, 0x81, 0xFF};
  // 0x81 masks to 1, which counts 128, and 0xFF masks to 127, so the sum is 255.
  EXPECT_EQ(DecodeSynchsafe(topBits), (1u << 7) | 0x7Fu);
  EXPECT_FALSE(IsSynchsafe(topBits));
  uint8_t bytes[4];
  // Only bit 28 and the value 5 are set; the bit is lost.
  EncodeSynchsafe(0x10000005, bytes);
  EXPECT_EQ(DecodeSynchsafe(bytes), 5u);
}

TEST(ID3Synchsafe, BigEndianSizes) {
  const uint8_t bytes[4] = {0x00, 0x00, 0x01, 0x80};
  EXPECT_EQ(ReadBigEndian32(bytes), 384u);
  // Skipping the leading zero leaves 00 01 80, the same 384 in three bytes.
  EXPECT_EQ(ReadBigEndian24(bytes + 1), 384u);
  uint8_t written[4];
  WriteBigEndian32(0x12345678, written);
  EXPECT_EQ(ReadBigEndian32(written), 0x12345678u);
  EXPECT_EQ(written[0], 0x12);
}

}  // namespace
