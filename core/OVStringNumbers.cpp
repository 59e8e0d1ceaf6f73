// OVString's numbers in text: constructors and assignments from numbers, the fixed forms
// (hexadecimal, IPv4, pointer, truth value, random text, COM variant) and the readers of
// a string's own text. The work is done by the free functions of core/OVNumbers.h.
#include <windows.h>
#include <oleauto.h>

#include <cstdlib>

#include "core/OVNumbers.h"
#include "core/OVString.h"

namespace {

// Integers written by the constructors get a fresh buffer of this many characters.
constexpr int kConstructorCells = 32;
// FromInt, FromUInt and FromInt64 write into a work area of this size.
constexpr int kSignedWorkCells = 31;
// Decimal fits with room to spare: the largest uint64_t, 18446744073709551615, has 20 digits.
constexpr int kUnsignedWorkCells = 32;

// The one path for signed integers. The formatter is told the same cell count that was asked of
// the writer, so it can't be given a larger bound than the buffer was requested for. Position
// starts at 0, comes back as the number of characters written and becomes the string's length.
void WriteInteger(OVString& target, int cells, int64_t value, int minDigits, int radix,
                  int flags) {
  OVStringWriter writer(target, cells);
  int position = 0;
  ::FormatInteger(writer.GetBuffer(), cells, &position, value, minDigits, radix, flags);
  writer.SetCount(position);
}

}  // namespace

// Delegating to the default constructor first makes this a valid empty string before the writer
// works on it. The int is widened with its sign, so -1 stays -1 as an int64_t.
OVString::OVString(int value, int minDigits, int radix, int flags) : OVString() {
  WriteInteger(*this, kConstructorCells, value, minDigits, radix, flags);
}

OVString::OVString(int64_t value, int minDigits, int radix, int flags) : OVString() {
  WriteInteger(*this, kConstructorCells, value, minDigits, radix, flags);
}

// Goes through the member FormatDouble, so the text is built on the stack first and not in a
// writer's buffer of kConstructorCells.
OVString::OVString(double x, int decimals, bool fixed, int minIntegerDigits, int flags)
    : OVString() {
  FormatDouble(x, decimals, fixed, minIntegerDigits, flags);
}

OVString& OVString::FromInt(int value, int minDigits, int radix, int flags) {
  WriteInteger(*this, kSignedWorkCells, value, minDigits, radix, flags);
  return *this;
}

OVString& OVString::FromUInt(unsigned value, int minDigits, int radix, int flags) {
  // Widened with a zero high word, so it is never negative.
  WriteInteger(*this, kSignedWorkCells, static_cast<int64_t>(value), minDigits, radix, flags);
  return *this;
}

OVString& OVString::FromInt64(int64_t value, int minDigits, int radix, int flags) {
  WriteInteger(*this, kSignedWorkCells, value, minDigits, radix, flags);
  return *this;
}

// Doesn't use WriteInteger: its int64_t parameter would turn values from 2^63 upwards into
// negative numbers. The steps are otherwise the same, with the unsigned formatter in the middle.
OVString& OVString::FromUInt64(uint64_t value, int minDigits, int radix, int flags) {
  OVStringWriter writer(*this, kUnsignedWorkCells);
  int position = 0;
  ::FormatUnsigned(writer.GetBuffer(), kUnsignedWorkCells, &position, value, minDigits, radix,
                   flags);
  writer.SetCount(position);
  return *this;
}

// Formats into a local array and then takes over exactly the characters produced, so the string's
// own buffer is not involved until the length is known. The leading :: is needed to reach the free
// function, because the plain name would find this member.
OVString& OVString::FormatDouble(double x, int decimals, bool fixed, int minIntegerDigits,
                                 int flags) {
  wchar_t text[kFormatDoubleCells];
  const int length =
      ::FormatDouble(text, kFormatDoubleCells, x, decimals, fixed, minIntegerDigits, flags);
  FromSubstring(text, length);
  return *this;
}

OVString& OVString::FromDouble(double x, int decimals, bool fixed, int minIntegerDigits,
                               int flags) {
  return FormatDouble(x, decimals, fixed, minIntegerDigits, flags);
}

// Upper-case digits without padding: 255 gives "0xFF" with the prefix and "FF" without. The prefix
// has a lower-case x, the only form that HexToInt and HexToInt64 skip.
OVString& OVString::FromHex(unsigned value, bool prefix) {
  return Format(prefix ? L"0x%X" : L"%X", OVFormatArg(value));
}

OVString& OVString::FromIPv4(unsigned address) {
  return Format(L"%d.%d.%d.%d", OVFormatArg(static_cast<int>(address >> 24)),
                OVFormatArg(static_cast<int>((address >> 16) & 0xFF)),
                OVFormatArg(static_cast<int>((address >> 8) & 0xFF)),
                OVFormatArg(static_cast<int>(address & 0xFF)));
}

// Widened through uintptr_t to 64 bits, so the argument has the same size in 32-bit and 64-bit
// builds.
OVString& OVString::FromPointer(const void* pointer) {
  return Format(L"%p", OVFormatArg::UInt64(reinterpret_cast<uintptr_t>(pointer)));
}

OVString& OVString::FromBool(bool value) {
  FromChar(value ? L'1' : L'0');
  return *this;
}

// Builds an alphabet from the chosen sets, then draws each character from it independently, so
// characters can repeat. The draws come from std::rand, so the same seed and the same sequence of
// calls give the same text.
OVString& OVString::FromRandom(int count, bool lowerCase, bool upperCase, bool digits) {
  // Exactly large enough for all three sets together: 26 + 26 + 10.
  wchar_t alphabet[62];
  int size = 0;
  if (lowerCase) {
    for (wchar_t c = L'a'; c <= L'z'; ++c) alphabet[size++] = c;
  }
  if (upperCase) {
    for (wchar_t c = L'A'; c <= L'Z'; ++c) alphabet[size++] = c;
  }
  if (digits) {
    for (wchar_t c = L'0'; c <= L'9'; ++c) alphabet[size++] = c;
  }
  // Also keeps the remainder below from dividing by zero when no set was chosen.
  if (count <= 0 || size == 0) {
    Empty();
    return *this;
  }
  OVStringWriter writer(*this, count);
  wchar_t* buffer = writer.GetBuffer();
  // With lower case and digits chosen size is 36, so a draw of 40 gives index 4, the letter e.
  for (int k = 0; k < count; ++k) buffer[k] = alphabet[std::rand() % size];
  writer.SetCount(count);
  return *this;
}

// Lets COM convert the value to a string in a temporary variant, leaving the source as it was; the
// const_cast is there only because the API takes a non-const pointer. A failed conversion empties
// this string instead of keeping its former text.
OVString& OVString::FromVariant(const VARIANT& value) {
  VARIANT text;
  // Must come before the conversion, which clears whatever the destination holds before writing to
  // it.
  VariantInit(&text);
  // A null BSTR is a valid way to express the empty string, so it takes the Empty branch too.
  if (SUCCEEDED(VariantChangeType(&text, const_cast<VARIANT*>(&value), 0, VT_BSTR)) &&
      V_VT(&text) == VT_BSTR && V_BSTR(&text) != nullptr) {
    *this = V_BSTR(&text);
  } else {
    Empty();
  }
  // Frees the converted BSTR, so it has to follow the assignment that reads it.
  VariantClear(&text);
  return *this;
}

// In this and the following forwarders the leading :: selects the free function of the same name.
// Without it each member would call itself without end.
wchar_t OVString::GetDecimalSeparator() { return ::GetDecimalSeparator(); }

int OVString::FormatInteger(wchar_t* buffer, int bufferSize, int* position, int64_t value,
                            int minDigits, int radix, int flags) {
  return ::FormatInteger(buffer, bufferSize, position, value, minDigits, radix, flags);
}

int OVString::FormatUnsigned(wchar_t* buffer, int bufferSize, int* position, uint64_t value,
                             int minDigits, int radix, int flags) {
  return ::FormatUnsigned(buffer, bufferSize, position, value, minDigits, radix, flags);
}

int OVString::ParseInt(const wchar_t* text, int* count) { return ::ParseInt(text, count); }
unsigned OVString::ParseUInt(const wchar_t* text, int* count) { return ::ParseUInt(text, count); }
int OVString::ParseHex(const wchar_t* text, int* count) { return ::ParseHex(text, count); }
unsigned OVString::ParseUHex(const wchar_t* text, int* count) { return ::ParseUHex(text, count); }
int64_t OVString::ParseInt64(const wchar_t* text, int* count) { return ::ParseInt64(text, count); }
uint64_t OVString::ParseUInt64(const wchar_t* text, int* count) {
  return ::ParseUInt64(text, count);
}
uint64_t OVString::ParseHex64(const wchar_t* text, int* count) {
  return ::ParseHex64(text, count);
}

double OVString::ParseDouble(const wchar_t* text, int* count, bool acceptEitherSeparator,
                             int maxCharacters) {
  return ::ParseDouble(text, count, acceptEitherSeparator, maxCharacters);
}

int OVString::GetDigitValue(wchar_t c) { return ::GetDigitValue(c); }
int OVString::GetBase36DigitValue(wchar_t c) { return ::GetBase36DigitValue(c); }

int OVString::ToInt() const { return ::ParseInt(text_); }
unsigned OVString::ToUInt() const { return ::ParseUInt(text_); }
int64_t OVString::ToInt64() const { return ::ParseInt64(text_); }
uint64_t OVString::ToUInt64() const { return ::ParseUInt64(text_); }

// Only a lower-case "0x" at the very start is skipped: "0xFF" passes "FF" on, while "0XFF" is
// passed on whole. For an empty text the first test meets the terminator and the second character
// is not read.
unsigned OVString::HexToInt() const {
  const bool prefixed = text_[0] == L'0' && text_[1] == L'x';
  return ::ParseUHex(prefixed ? text_ + 2 : text_);
}

uint64_t OVString::HexToInt64() const {
  const bool prefixed = text_[0] == L'0' && text_[1] == L'x';
  return ::ParseHex64(prefixed ? text_ + 2 : text_);
}

double OVString::ToDouble(int* count, bool acceptEitherSeparator, int maxCharacters) const {
  return ::ParseDouble(text_, count, acceptEitherSeparator, maxCharacters);
}

bool OVString::ToBool() const { return ::ParseBool(text_); }

// A round trip: the text counts as an integer only if writing its parsed value gives back the same
// characters. "42" passes, "42 " with a trailing space does not, and neither does "3000000000",
// which no int can produce.
bool OVString::IsInteger() const {
  OVString canonical;
  canonical.FromInt(::ParseInt(text_));
  return canonical == *this;
}

int64_t OVString::ToByteSize() const { return ::ParseByteSize(text_); }

// Reverses the four bytes of the parsed value: 0x01020304 becomes 0x04030201, so the text "1"
// gives 16777216. The work is done unsigned so that the right shifts bring in zeros, not copies of
// the sign bit.
int OVString::ToIntSwapped() const {
  const unsigned value = static_cast<unsigned>(::ParseInt(text_));
  return static_cast<int>((value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) |
                          (value << 24));
}

unsigned OVString::ToIPv4(bool mostSignificantFirst) const {
  return ::ParseIPv4(text_, mostSignificantFirst);
}

// The array parameter is really a pointer, so the compiler doesn't check its size: the caller must
// supply room for six bytes.
bool OVString::ToMACAddress(uint8_t address[6]) const { return ::ParseMACAddress(text_, address); }
