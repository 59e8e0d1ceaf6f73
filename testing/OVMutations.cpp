/*
 * Words the one-line texts that ForEachMutation traces around each visit, so that a failed check
 * inside the visitor names the mutated input it was given.
 */
#include "testing/OVMutations.h"

#include <sstream>

namespace ovtest {

std::string DescribePrefix(size_t length) {
  std::ostringstream text;
  text << "prefix of " << length << " units";
  return text.str();
}

std::string DescribeBitFlip(size_t unit, int bit) {
  std::ostringstream text;
  // OVMutations_test.cpp matches this wording and the prefix wording literally.
  text << "bit " << bit << " of unit " << unit << " flipped";
  return text.str();
}

std::string DescribeSizeField(const SizeField& field, bool maximum) {
  std::ostringstream text;
  text << (field.bigEndian ? "big" : "little") << "-endian size field of " << field.width << " bytes at "
       << field.offset << " set to " << (maximum ? "its maximum" : "0");
  return text.str();
}

}  // namespace ovtest
