/*
 * Feeds short byte sequences through both forms of the removal and checks the output; the copying
 * form must also report the right counts of consumed and dropped bytes.
 */
#include "media/id3/ID3Unsynchronisation.h"

#include <gtest/gtest.h>

#include "media/id3/ID3TestSupport.h"

namespace {

using ovid3test::Bytes;

struct RemovalCase {
  const char* name;
  Bytes in;
  int limit;
  Bytes out;
  int consumed;
  int removed;
};

// In the row with limit 3, FF is copied, its 00 skipped, then FB FF fills the output. Reading
// stops at offset 4, before the second 00, so only one removal counts.
const RemovalCase kRemovalCases[] = {
    {"nothing to remove", {1, 2, 3}, -1, {1, 2, 3}, 3, 0},
    {"FF 00 loses its zero", {0xFF, 0x00, 0xE0}, -1, {0xFF, 0xE0}, 3, 1},
    {"FF 00 00 keeps the second zero", {0xFF, 0x00, 0x00}, -1, {0xFF, 0x00}, 3, 1},
    {"FF FF 00", {0xFF, 0xFF, 0x00}, -1, {0xFF, 0xFF}, 3, 1},
    {"FF at the end", {0x41, 0xFF}, -1, {0x41, 0xFF}, 2, 0},
    {"limit stops the output", {0xFF, 0x00, 0xFB, 0xFF, 0x00, 0xFB, 7}, 3, {0xFF, 0xFB, 0xFF}, 4, 1},
    {"limit counts output bytes", {0xFF, 0x00, 1, 2, 3}, 2, {0xFF, 1}, 3, 1},
    {"empty input", {}, -1, {}, 0, 0},
};

TEST(ID3Unsynchronisation, RemoveUnsynchronisation_DropsTheZeroAfterEachFF) {
  for (const RemovalCase& c : kRemovalCases) {
    SCOPED_TRACE(c.name);
    OVByteBuffer out;
    // Starts at -1 so that a call which left it unset would fail even where 0 is expected.
    int removed = -1;
    const int consumed = RemoveUnsynchronisation(c.in.data(), static_cast<int>(c.in.size()), c.limit, out, &removed);
    EXPECT_EQ(ovid3test::ToBytes(out), c.out);
    EXPECT_EQ(consumed, c.consumed);
    EXPECT_EQ(removed, c.removed);

    OVByteBuffer inPlace = ovid3test::Buffer(c.in);
    // Passing null here also covers callers that don't want the count.
    RemoveUnsynchronisation(inPlace, c.limit, nullptr);
    EXPECT_EQ(ovid3test::ToBytes(inPlace), c.out);
  }
}

}  // namespace
