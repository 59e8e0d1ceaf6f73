#pragma once
// Numbers in text: the integer and double writers behind every number the system shows
// or stores, the integer readers (decimal digits of eighteen scripts, saturating on
// overflow), the double reader, and the fixed-form readers of truth values, byte sizes,
// IPv4 and MAC addresses. OVString's number members are thin layers over these.
//
// Threading: everything here is free of state except the decimal separator, which is
// found once per process (a benign race: every thread computes the same character).

#include <cstdint>

// Flags of FormatInteger (FormatUnsigned honours 0x01, 0x02, 0x04 and 0x20 only).
constexpr int kNumberLowerCase = 0x01;      // digits above 9 as a-z (default A-Z)
constexpr int kNumberPlusSign = 0x02;       // "+" before positive values
constexpr int kNumberHexPrefix = 0x04;      // "0x" when the radix is 16
constexpr int kNumberGroupThousands = 0x08; // group digits by three
constexpr int kNumberOrdinal = 0x10;        // English ordinal suffix (st, nd, rd, th)
constexpr int kNumberSpacePadding = 0x20;   // padding zeros written as spaces

// Flags of FormatDouble.
constexpr int kDoublePointSeparator = 0x01;  // always '.', not the user's separator
constexpr int kDoublePlusSign = 0x02;        // "+" before non-negative values

// A buffer of this many cells holds every text FormatDouble can produce.
constexpr int kFormatDoubleCells = 640;

// "No character limit" for ParseDouble.
constexpr int kParseNoLimit = 0x7FFFFFFF;

// Writes value in radix 2-36 at buffer[*position] and advances *position past what it
// wrote; returns the number of characters written. The text is not terminated.
// Nothing is written for a null buffer or position, a radix outside 2-36, or when 7 or
// fewer cells remain; digits that do not fit end with '?' in the last cell.
int FormatInteger(wchar_t* buffer, int bufferSize, int* position, int64_t value, int minDigits,
                  int radix, int flags);
// Unsigned variant: radix 2-16, no grouping or ordinal; flag 0x02 writes '+' before any
// value, zero included.
int FormatUnsigned(wchar_t* buffer, int bufferSize, int* position, uint64_t value,
                   int minDigits, int radix, int flags);

// Writes x in decimal notation into buffer (terminated; at most bufferSize - 1
// characters, so pass kFormatDoubleCells to never cut). Returns the length.
//   decimals 0-16: rounded half up to that many decimals; with fixed exactly that many,
//                  otherwise trailing zeros are dropped.
//   decimals -1:   the shortest digits that read back to the same double.
//   other values:  as 16.
// minIntegerDigits pads the integer part with zeros. Infinities and NaN are written
// "inf", "-inf" and "nan"; integer parts beyond 64 bits are written in full.
int FormatDouble(wchar_t* buffer, int bufferSize, double x, int decimals, bool fixed,
                 int minIntegerDigits, int flags);

// The user's decimal separator, '.' or ',', found on the first call by formatting 1.1
// through the C run time and kept for the life of the process.
wchar_t GetDecimalSeparator();

// 0-9 for a decimal digit of one of eighteen scripts, otherwise -1.
int GetDigitValue(wchar_t c);
// 0-35 for 0-9, A-Z and a-z; GetDigitValue for characters above 0x7A; -1 otherwise.
int GetBase36DigitValue(wchar_t c);

// Integer readers. Each skips white space, reads one optional sign and then digits;
// count (optional) receives the characters examined up to where reading stopped. On
// overflow reading stops at the digit that would overflow and the result saturates
// (the unsigned readers negate the saturated value after '-', giving 1).
int ParseInt(const wchar_t* text, int* count = nullptr);
unsigned ParseUInt(const wchar_t* text, int* count = nullptr);
int ParseHex(const wchar_t* text, int* count = nullptr);
unsigned ParseUHex(const wchar_t* text, int* count = nullptr);
int64_t ParseInt64(const wchar_t* text, int* count = nullptr);
uint64_t ParseUInt64(const wchar_t* text, int* count = nullptr);
uint64_t ParseHex64(const wchar_t* text, int* count = nullptr);

// Double reader: spaces and '+' signs, an optional '-', integer digits, a fraction after
// the user's separator (or after '.' or ',' with acceptEitherSeparator; the other one is
// skipped as a thousands separator), an optional exponent after 'e' or 'E'. Also reads
// back "inf" and "nan" as FormatDouble writes them. The result is correctly rounded.
double ParseDouble(const wchar_t* text, int* count = nullptr, bool acceptEitherSeparator = false,
                   int maxCharacters = kParseNoLimit);

// Truth value of a text: numbers other than zero, "true" and "yes" in any case.
bool ParseBool(const wchar_t* text);
// A decimal number optionally followed by K (x 1,024) or M (x 1,048,576); saturates.
int64_t ParseByteSize(const wchar_t* text);
// Four parts separated by '.'; 0 for any other number of parts.
unsigned ParseIPv4(const wchar_t* text, bool mostSignificantFirst);
// Six hexadecimal bytes separated by '-', ':', '.' or '|'; on failure the output is
// zeroed and the result is false.
bool ParseMACAddress(const wchar_t* text, uint8_t address[6]);
