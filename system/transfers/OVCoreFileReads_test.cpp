/*
 * Runs ReadAll against a reader held in memory and checks that the buffer is emptied first, that a
 * count is read from the reader's position, and that -1 means whatever lies between that position
 * and the reported size. Each table row sets the position, the count and the failure to imitate;
 * the loop then compares the result, the buffer's bytes and the number of Read calls. A null
 * reader is tried last, outside the table.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/OVByteBuffer.h"
#include "system/modules/OVReaderBase.h"
#include "testing/OVTestStrings.h"

namespace {

// A reader over bytes in memory whose Open, size and Read failure are set by the test;
// it counts the Read calls.
class ReadAllSource final : public OVReaderBase {
 public:
  ReadAllSource(std::vector<uint8_t> bytes, int64_t position) : bytes_(bytes), position_(position) {}

  bool Open() override { return opens; }
  // A reportedSize of 0 or more is passed on as it stands, so a row can claim an unknown or huge
  // size without holding such bytes.
  int64_t GetSize() override { return reportedSize >= 0 ? reportedSize : static_cast<int64_t>(bytes_.size()); }
  int64_t GetPosition() override { return position_; }
  int Read(void* buffer, int bytes) override {
    ++reads;
    if (fails) return -1;
    // At position 7 of 10 bytes a request for 20 finds 3 left and copies 3; at position 10 the
    // count is 0 and nothing is copied.
    const int64_t left = static_cast<int64_t>(bytes_.size()) - position_;
    const int count = static_cast<int>(left < bytes ? left : bytes);
    if (count > 0) memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(count));
    position_ += count;
    return count;
  }

  bool opens = true;
  bool fails = false;
  int64_t reportedSize = -1;  // -1: the size of the bytes
  int reads = 0;

 private:
  std::vector<uint8_t> bytes_;
  int64_t position_;
};

TEST(OVByteBuffer, ReadAll_ReadsFromThePositionOnceReady) {
  const std::vector<uint8_t> source = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  struct Case {
    const char* name;
    int64_t position;
    int count;
    bool opens;
    bool fails;
    int64_t reportedSize;
    bool result;
    std::vector<uint8_t> expected;
    int reads;
  };
  const Case cases[] = {
      {"a count from the position", 2, 3, true, false, -1, true, {12, 13, 14}, 1},
      {"the rest", 6, -1, true, false, -1, true, {16, 17, 18, 19}, 1},
      {"a count past the end reads what there is", 7, 20, true, false, -1, true, {17, 18, 19}, 1},
      {"at the end nothing is read", 10, 5, true, false, -1, false, {}, 1},
      {"not ready", 0, 3, false, false, -1, false, {}, 0},
      {"a failed read", 0, 3, true, true, -1, false, {}, 1},
      {"the rest of an unknown size", 0, -1, true, false, 0, false, {}, 0},
      {"a rest past what a buffer holds", 0, -1, true, false, int64_t{1} << 32, false, {}, 0},
      {"no count", 0, 0, true, false, -1, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadAllSource reader(source, c.position);
    reader.opens = c.opens;
    reader.fails = c.fails;
    reader.reportedSize = c.reportedSize;
    OVByteBuffer buffer = ovtest::MakeBuffer({1, 2, 3, 4});  // emptied in every case
    EXPECT_EQ(buffer.ReadAll(&reader, c.count), c.result);
    EXPECT_EQ(ovtest::Contents(buffer), c.expected);
    // Rows that expect 0 reads show that ReadAll gave up before asking for data, which the result
    // alone could not tell from an empty read.
    EXPECT_EQ(reader.reads, c.reads);
  }
  OVByteBuffer buffer = ovtest::MakeBuffer({1});
  EXPECT_FALSE(buffer.ReadAll(nullptr, 3));
  EXPECT_EQ(buffer.GetLength(), 0);
}

}  // namespace
