#pragma once
// The printf-like formatter engine. Arguments are typed values (OVFormatArg) rather
// than a variable argument list, so a wrong or missing argument formats as zero or as
// nothing and never reads foreign memory. OVString's Format, AppendFormat and format
// constructors (declared with its number members) all end in FormatInto.
//
// Threading: the engine keeps no state; it runs on any thread.
//
// Conversions: %% %c %d %i %u %X %x %p %h %f %s, with an optional space flag (padding
// zeros become spaces), a width, a precision and the skipped length marks I64 and l.
// There is no '-', '+', '0' or '#' flag: such a character is written as itself.

#include <cstdint>

class OVString;

// One typed argument: two fields, passed by value and laid out the same in every module
// that hands arguments to the log service.
struct OVFormatArg {
  static constexpr int32_t kNone = 0;          // an empty argument slot
  static constexpr int32_t kText = 1;          // value: pointer to a UTF-16 text, may be null
  static constexpr int32_t kStringObject = 2;  // value: address of an OVString
  static constexpr int32_t kInteger = 3;       // value: 64-bit integer
  static constexpr int32_t kDouble = 4;        // value: the bits of an IEEE double

  int32_t type = kNone;
  int64_t value = 0;

  OVFormatArg() = default;
  OVFormatArg(const wchar_t* text)  // NOLINT: implicit by design, as are the others
      : type(kText), value(static_cast<int64_t>(reinterpret_cast<uintptr_t>(text))) {}
  // The string's characters (type 1); the string must outlive the call.
  OVFormatArg(const OVString& text);
  // 32-bit integers widen with their sign or with zeros. (long is 32 bits on Windows;
  // DWORD and LONG arguments land here.)
  OVFormatArg(int number) : type(kInteger), value(number) {}
  OVFormatArg(unsigned number) : type(kInteger), value(static_cast<int64_t>(number)) {}
  OVFormatArg(long number) : type(kInteger), value(number) {}
  OVFormatArg(unsigned long number) : type(kInteger), value(static_cast<int64_t>(number)) {}

  // The field fillings for 64-bit integers, doubles and string objects.
  static OVFormatArg Int64(int64_t number);
  static OVFormatArg UInt64(uint64_t number);
  static OVFormatArg Double(double number);
  static OVFormatArg StringObject(const OVString* text);
};

// Appends format filled with the arguments to out. args holds count pointers; a null
// pointer or an index at or beyond count is a missing argument. Never fails; a null
// format appends nothing.
void FormatInto(const wchar_t* format, const OVFormatArg* const* args, int count, OVString& out);
