/*
 * Checks the sweep by recording what the visitor receives and comparing it with the input. The
 * tests rely on the order of visits: prefixes by length, then bit flips, then size fields, so a
 * visit's index tells which mutation it was. Later tests check that a failure carries the
 * mutation's description and that a field outside the input is reported.
 */
#include "testing/OVMutations.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <bitset>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Units that differ between two inputs of one size, as (unit, bit) pairs.
template <typename Units>
std::vector<std::pair<size_t, int>> ChangedBits(const Units& a, const Units& b) {
  std::vector<std::pair<size_t, int>> changed;
  for (size_t i = 0; i < a.size(); ++i) {
    // Both unit types used here are unsigned, so widening adds no difference of its own; a signed
    // char with its top bit flipped would show as bits 7 to 63. b must be at least as long as a.
    const uint64_t difference = static_cast<uint64_t>(a[i]) ^ static_cast<uint64_t>(b[i]);
    for (int bit = 0; bit < 64; ++bit) {
      if ((difference >> bit) & 1) changed.emplace_back(i, bit);
    }
  }
  return changed;
}

TEST(OVMutations, ByteInput_EveryPrefixEveryBitAndEachSizeFieldAtBothEnds) {
  const std::vector<uint8_t> input = {0x49, 0x44, 0x33, 0x04, 0x00, 0x10, 0x20, 0x30};
  const std::vector<ovtest::SizeField> fields = {
      {.offset = 4, .width = 2, .bigEndian = false},
      {.offset = 4, .width = 4, .bigEndian = true, .maximum = 0x7F7F7F7F},
  };
  std::vector<std::vector<uint8_t>> seen;
  ovtest::ForEachMutation(input, fields, [&](const std::vector<uint8_t>& bytes) { seen.push_back(bytes); });

  const size_t prefixes = input.size() + 1, flips = 8 * input.size();
  // For these 8 bytes: 9 prefixes, 64 flips and 2 visits for each of 2 fields, 77 in all.
  ASSERT_EQ(seen.size(), prefixes + flips + 2 * fields.size());
  for (size_t length = 0; length < prefixes; ++length) {
    EXPECT_EQ(seen[length], std::vector<uint8_t>(input.begin(), input.begin() + length));
  }
  // One changed bit per visit and 64 distinct pairs from 64 visits mean no bit is missed or
  // repeated.
  std::set<std::pair<size_t, int>> flipped;
  for (size_t i = prefixes; i < prefixes + flips; ++i) {
    ASSERT_EQ(seen[i].size(), input.size());
    const auto changed = ChangedBits(input, seen[i]);
    ASSERT_EQ(changed.size(), 1u) << "visit " << i;
    flipped.insert(changed[0]);
  }
  EXPECT_EQ(flipped.size(), flips);  // each bit once

  const size_t sizes = prefixes + flips;
  // Each field is visited with 0 first, then its maximum, always from a fresh copy of the input:
  // bytes 4 and 5 change here while 0x20 and 0x30 stay.
  EXPECT_EQ(seen[sizes + 0], (std::vector<uint8_t>{0x49, 0x44, 0x33, 0x04, 0x00, 0x00, 0x20, 0x30}));
  EXPECT_EQ(seen[sizes + 1], (std::vector<uint8_t>{0x49, 0x44, 0x33, 0x04, 0xFF, 0xFF, 0x20, 0x30}));
  EXPECT_EQ(seen[sizes + 2], (std::vector<uint8_t>{0x49, 0x44, 0x33, 0x04, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(seen[sizes + 3], (std::vector<uint8_t>{0x49, 0x44, 0x33, 0x04, 0x7F, 0x7F, 0x7F, 0x7F}));
}

TEST(OVMutations, TextInput_FlipsEveryBitOfEachUnit) {
  const std::wstring input = L"<a/>";
  std::vector<std::wstring> seen;
  ovtest::ForEachMutation(input, [&](const std::wstring& text) { seen.push_back(text); });
  // 5 prefixes and 16 flips for each of the 4 units: 69 visits.
  ASSERT_EQ(seen.size(), input.size() + 1 + 16 * input.size());
  EXPECT_EQ(seen.front(), L"");
  EXPECT_EQ(seen[input.size()], input);
  std::set<std::pair<size_t, int>> flipped;
  for (size_t i = input.size() + 1; i < seen.size(); ++i) {
    const auto changed = ChangedBits(input, seen[i]);
    ASSERT_EQ(changed.size(), 1u);
    flipped.insert(changed[0]);
  }
  EXPECT_EQ(flipped.size(), 16 * input.size());
  EXPECT_TRUE(flipped.count({3, 15}));  // the top bit of the last unit
}

TEST(OVMutations, FailuresNameTheMutation) {
  const std::string input = "ab";
  // 'b' is 0x62, so flipping its bit 0 gives 'c' (0x63). No other mutation yields "ac", and the
  // macro needs exactly one failure.
  EXPECT_NONFATAL_FAILURE(ovtest::ForEachMutation(input,
                                                  [](const std::string& text) {
                                                    EXPECT_NE(text, "ac");
                                                  }),
                          "bit 0 of unit 1 flipped");
  EXPECT_NONFATAL_FAILURE(ovtest::ForEachMutation(input,
                                                  [](const std::string& text) {
                                                    EXPECT_NE(text, "a");
                                                  }),
                          "prefix of 1 units");
}

TEST(OVMutations, SizeFieldOutsideTheInput_FailsTheTest) {
  const std::vector<uint8_t> input = {1, 2, 3};
  int visits = 0;
  // Only 2 bytes remain from offset 1, fewer than the width of 4. The sweep stops at the first
  // failed write, so the maximum is not tried and just one failure is reported.
  EXPECT_NONFATAL_FAILURE(
      ovtest::ForEachMutation(input, {{.offset = 1, .width = 4}}, [&](const std::vector<uint8_t>&) { ++visits; }),
      "outside the input");
  EXPECT_EQ(visits, 4 + 24);  // prefixes and flips still ran
}

}  // namespace
