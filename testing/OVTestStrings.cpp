#include "testing/OVTestStrings.h"

#include <gtest/gtest.h>

#include <ostream>

namespace ovtest {

std::wstring Wide(const OVString& text) {
  return std::wstring(text.GetText(), static_cast<size_t>(text.GetLength()));
}

}  // namespace ovtest

void PrintTo(const OVString& text, std::ostream* out) { *out << ::testing::PrintToString(ovtest::Wide(text)); }
