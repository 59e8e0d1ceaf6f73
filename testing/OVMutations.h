#pragma once
// The mutation sweep every reader of outside bytes goes through: the reader is handed
// every prefix of a good input, the input with each single bit flipped, and the input with
// each of its size fields set to 0 and to the field's maximum. The reader must neither
// crash nor hang on any of them (a hang shows as the test program's time-out); what it
// returns is up to the caller's visitor to check.
//
// The sweep grows with the input (one call per bit), so hand it a small real-shaped
// input of a few hundred units.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace ovtest {

// A field of the input that holds a size, a count or an offset.
struct SizeField {
  size_t offset = 0;      // first byte of the field
  int width = 4;          // 1 to 8 bytes
  bool bigEndian = false;
  // The value written as "the maximum", cut to width bytes: all bits set by default;
  // pass the largest valid encoding where the field has one (0x7F7F7F7F for a synchsafe
  // size, whose bytes keep their top bit clear).
  uint64_t maximum = UINT64_MAX;
};

// Which mutation a visit sees; the sweep reports it through SCOPED_TRACE.
std::string DescribePrefix(size_t length);
std::string DescribeBitFlip(size_t unit, int bit);
std::string DescribeSizeField(const SizeField& field, bool maximum);

// Writes value into field's bytes of units (cut to the field's width). False, with a
// test failure, when the field does not fit inside units.
template <typename Units>
bool WriteSizeField(Units& units, const SizeField& field, uint64_t value) {
  static_assert(sizeof(units[0]) == 1, "size fields are byte offsets: use a byte input");
  if (field.width < 1 || field.width > 8 || field.offset > units.size() ||
      units.size() - field.offset < static_cast<size_t>(field.width)) {
    ADD_FAILURE() << "size field at " << field.offset << " (" << field.width << " bytes) is outside the input";
    return false;
  }
  for (int i = 0; i < field.width; ++i) {
    const int shift = 8 * (field.bigEndian ? field.width - 1 - i : i);
    units[field.offset + static_cast<size_t>(i)] =
        static_cast<std::remove_reference_t<decltype(units[0])>>((value >> shift) & 0xFF);
  }
  return true;
}

// Calls visit(mutated) for every prefix of input (lengths 0 to its whole size), for input
// with each bit of each unit flipped in turn, and for input with each size field set to 0
// and to its maximum. Units is a byte vector, std::string or std::wstring (text readers
// get their unit's every bit flipped); size fields apply to byte inputs only.
template <typename Units, typename Visit>
void ForEachMutation(const Units& input, const std::vector<SizeField>& sizeFields, Visit&& visit) {
  for (size_t length = 0; length <= input.size(); ++length) {
    SCOPED_TRACE(DescribePrefix(length));
    const Units prefix(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(length));
    visit(prefix);
  }

  constexpr int kBits = static_cast<int>(8 * sizeof(input[0]));
  Units flipped = input;
  for (size_t unit = 0; unit < input.size(); ++unit) {
    for (int bit = 0; bit < kBits; ++bit) {
      SCOPED_TRACE(DescribeBitFlip(unit, bit));
      using Unit = std::remove_reference_t<decltype(flipped[0])>;
      const auto original = flipped[unit];
      flipped[unit] = static_cast<Unit>(static_cast<uint64_t>(original) ^ (uint64_t{1} << bit));
      visit(static_cast<const Units&>(flipped));
      flipped[unit] = original;
    }
  }

  if constexpr (sizeof(input[0]) == 1) {
    for (const SizeField& field : sizeFields) {
      for (bool maximum : {false, true}) {
        SCOPED_TRACE(DescribeSizeField(field, maximum));
        Units changed = input;
        if (!WriteSizeField(changed, field, maximum ? field.maximum : 0)) return;
        visit(static_cast<const Units&>(changed));
      }
    }
  } else if (!sizeFields.empty()) {
    ADD_FAILURE() << "size fields are byte offsets: use a byte input";
  }
}

template <typename Units, typename Visit>
void ForEachMutation(const Units& input, Visit&& visit) {
  ForEachMutation(input, std::vector<SizeField>{}, visit);
}

}  // namespace ovtest
