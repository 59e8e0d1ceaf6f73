#include "media/audio/AudioByteOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The vector- and word-wide paths against one sample at a time, for every length up to a
// few vectors and at an unaligned start, with the partial sample at the end left alone.
TEST(AudioByteOrder, ReverseSampleBytes_EverySampleWholeTheTailUntouched) {
  for (int sampleBytes : {2, 3, 4, 8}) {
    for (int count = 0; count <= 100; ++count) {
      SCOPED_TRACE(testing::Message() << sampleBytes << " bytes per sample, " << count << " bytes");
      std::vector<uint8_t> storage(static_cast<size_t>(count) + 1);
      for (size_t i = 0; i < storage.size(); ++i) storage[i] = static_cast<uint8_t>(i * 37 + 11);
      std::vector<uint8_t> expected(storage.begin() + 1, storage.end());
      const int whole = count / sampleBytes * sampleBytes;
      for (int at = 0; at < whole; at += sampleBytes) {
        std::reverse(expected.begin() + at, expected.begin() + at + sampleBytes);
      }
      ovaudio::ReverseSampleBytes(storage.data() + 1, count, sampleBytes);
      EXPECT_EQ(std::vector<uint8_t>(storage.begin() + 1, storage.end()), expected);
    }
  }
}

}  // namespace
