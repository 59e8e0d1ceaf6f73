#pragma once
// OVString in tests: one exact conversion to std::wstring for comparisons, and the printer
// GoogleTest uses when an OVString appears in a failed assertion. Both keep every unit of
// the string, embedded NULs included, so a test can see a NUL fault instead of a text cut
// short at the first NUL.

#include <iosfwd>
#include <string>

#include "core/OVString.h"

namespace ovtest {

// All GetLength() units of the string, embedded NULs included.
std::wstring Wide(const OVString& text);

}  // namespace ovtest

// Found by GoogleTest through argument-dependent lookup; prints as a quoted wide string
// literal (L"a\0b") with every unit of the string.
void PrintTo(const OVString& text, std::ostream* out);
