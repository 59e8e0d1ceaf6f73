/*
 * Checks the conversion between an integer sample rate and its ten-byte extended form in both
 * directions, then feeds the reader values that have no exact integer rate.
 */
#include "media/audio/AiffSampleRate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(AiffSampleRate, ReadsAndWritesTheExtendedValue) {
  struct Case {
    uint32_t rate;
    std::vector<uint8_t> bytes;
  };
  // For 44100 the exponent 0x400E is 16383 + 15; its low byte 14 gives a shift of 16, which leaves
  // 0xAC44.
  const Case cases[] = {
      {44100, {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}},
      {48000, {0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}},
      {8000, {0x40, 0x0B, 0xFA, 0x00, 0, 0, 0, 0, 0, 0}},
      {1, {0x3F, 0xFF, 0x80, 0x00, 0, 0, 0, 0, 0, 0}},
      {2147483647, {0x40, 0x1D, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(ReadAiffSampleRate(c.bytes.data()), c.rate);
    uint8_t written[10];
    WriteAiffSampleRate(c.rate, written);
    EXPECT_EQ(std::vector<uint8_t>(written, written + 10), c.bytes);
  }
  // 44100.5 rounds up through the last bit shifted out; values below 1 and from 2^32 on
  // read as 0.
  const uint8_t fraction[10] = {0x40, 0x0E, 0xAC, 0x44, 0x80, 0, 0, 0, 0, 0};
  EXPECT_EQ(ReadAiffSampleRate(fraction), 44101u);
  // Exponent byte 0xFE reads as -2, a shift of 32; 0x1F below gives -1. Both lie outside 0 to 31.
  const uint8_t half[10] = {0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(ReadAiffSampleRate(half), 0u);
  const uint8_t huge[10] = {0x40, 0x1F, 0x80, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(ReadAiffSampleRate(huge), 0u);
}

}  // namespace
