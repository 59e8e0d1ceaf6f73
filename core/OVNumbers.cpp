#include "core/OVNumbers.h"

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <string>

#include "core/OVStringManager.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr wchar_t kUpperDigits[] = L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr wchar_t kLowerDigits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";

// First code point (the zero) of each script's ten decimal digits.
constexpr wchar_t kDigitZeros[] = {0x0030, 0x0660, 0x06F0, 0x0966, 0x09E6, 0x0A66,
                                   0x0AE6, 0x0B66, 0x0C66, 0x0CE6, 0x0D66, 0x0E50,
                                   0x0ED0, 0x0F20, 0x1040, 0x17E0, 0x1810, 0xFF10};

// 0 = not yet known. Written once with the same value by whichever thread gets there.
volatile LONG g_decimalSeparator = 0;

wchar_t GroupingChar() { return GetDecimalSeparator() == L'.' ? L',' : L'.'; }

// ---- Decimal digits, two at a time ----

// Every power of ten that a double holds exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// "00" to "99", two UTF-16 units per entry.
struct DigitPairTable {
  wchar_t units[200];
  constexpr DigitPairTable() : units() {
    for (int i = 0; i < 100; ++i) {
      units[2 * i] = static_cast<wchar_t>(L'0' + i / 10);
      units[2 * i + 1] = static_cast<wchar_t>(L'0' + i % 10);
    }
  }
};
constexpr DigitPairTable kDigitPairs;

constexpr uint64_t kUnsignedPowersOfTen[] = {1ull,
                                             10ull,
                                             100ull,
                                             1000ull,
                                             10000ull,
                                             100000ull,
                                             1000000ull,
                                             10000000ull,
                                             100000000ull,
                                             1000000000ull,
                                             10000000000ull,
                                             100000000000ull,
                                             1000000000000ull,
                                             10000000000000ull,
                                             100000000000000ull,
                                             1000000000000000ull,
                                             10000000000000000ull,
                                             100000000000000000ull,
                                             1000000000000000000ull,
                                             10000000000000000000ull};

inline void PutDigitPair(wchar_t* out, uint32_t pair) {
  std::memcpy(out, kDigitPairs.units + 2 * pair, 2 * sizeof(wchar_t));
}

// Number of decimal digits of v (1 for 0): the bit length gives the count or one more.
inline int DecimalDigitCount(uint64_t v) {
  // v | 1 has the same digit count as v (10^k is even) and one digit for 0.
  const uint64_t odd = v | 1;
  const int bits = 64 - __builtin_clzll(odd);
  const int guess = (bits * 1233) >> 12;  // floor(bits * log10(2))
  return guess + (odd >= kUnsignedPowersOfTen[guess] ? 1 : 0);
}

// The four digit pairs of v (below 10^8), most significant first. v / 10^6 is taken
// in 32.32 fixed point, one multiplication; each next pair is the integer part of
// the fraction times 100. The scale rounds up and the one unit added keeps every
// fraction from falling below its true value (checked for every v below 10^8).
inline void SplitEightDigits(uint32_t v, uint32_t* pairs) {
  uint64_t t = (static_cast<uint64_t>(v) * 72057594038ull >> 24) + 1;  // ceil(2^56 / 10^6)
  pairs[0] = static_cast<uint32_t>(t >> 32);
  t = 100 * static_cast<uint64_t>(static_cast<uint32_t>(t));
  pairs[1] = static_cast<uint32_t>(t >> 32);
  t = 100 * static_cast<uint64_t>(static_cast<uint32_t>(t));
  pairs[2] = static_cast<uint32_t>(t >> 32);
  t = 100 * static_cast<uint64_t>(static_cast<uint32_t>(t));
  pairs[3] = static_cast<uint32_t>(t >> 32);
}

// Writes v as exactly count (1-20) decimal digits at out: its own digits with zeros in
// front up to count. The ten digit pairs of the 20-digit form come from two divisions
// and independent pair steps, and every pair is stored, those in front of out into a
// scratch cell: no branch depends on the value, which matters as much as the
// arithmetic when lengths vary from one number to the next.
[[gnu::always_inline]] inline void WriteDecimal(wchar_t* out, uint64_t v, int count) {
  // Two independent divisions rather than one after the other.
  const uint64_t high = v / 100000000;
  const uint32_t top = static_cast<uint32_t>(v / 10000000000000000ull);  // at most 1844
  uint32_t pairs[10];  // pairs[9] holds the last two digits
  pairs[0] = top / 100;
  pairs[1] = top % 100;
  SplitEightDigits(static_cast<uint32_t>(high - static_cast<uint64_t>(top) * 100000000), pairs + 2);
  SplitEightDigits(static_cast<uint32_t>(v % 100000000), pairs + 6);
  // An odd count starts with the second digit of a pair; an even one has that cell
  // overwritten by its first pair below.
  out[0] = kDigitPairs.units[2 * pairs[9 - (count - 1) / 2] + 1];
  wchar_t scratch[2];
  for (int k = 0; k < 10; ++k) {
    const int at = count - 2 * (k + 1);
    PutDigitPair(at >= 0 ? out + at : scratch, pairs[9 - k]);
  }
}

// WriteDecimal for the parts of a double, which mostly have at most eight digits: one
// 8-digit split serves them (the branch goes the same way value after value).
[[gnu::always_inline]] inline void WriteShortDecimal(wchar_t* out, uint64_t v, int count) {
  if (count > 8) {
    WriteDecimal(out, v, count);
    return;
  }
  uint32_t pairs[4];
  SplitEightDigits(static_cast<uint32_t>(v), pairs);
  out[0] = kDigitPairs.units[2 * pairs[3 - (count - 1) / 2] + 1];
  wchar_t scratch[2];
  for (int k = 0; k < 4; ++k) {
    const int at = count - 2 * (k + 1);
    PutDigitPair(at >= 0 ? out + at : scratch, pairs[3 - k]);
  }
}

// Writes the digits of magnitude (at least minDigits of them) at *position; the
// shared digit step of both integer writers. Every character is written only while
// the cell before the last is free; the last cell takes the '?' that marks a cut.
void WriteDigits(wchar_t* buffer, int bufferSize, int* position, uint64_t magnitude,
                 int minDigits, int radix, int flags, bool group) {
  wchar_t digits[64];
  int count = 0;
  if (radix == 10) {  // a constant divisor becomes a multiplication: the common case
    do {
      digits[count++] = static_cast<wchar_t>(magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
  } else {
    do {
      digits[count++] = static_cast<wchar_t>(magnitude % static_cast<unsigned>(radix));
      magnitude /= static_cast<unsigned>(radix);
    } while (magnitude != 0);
  }

  // A minimum beyond what any buffer can hold only produces the '?' below.
  const int total = minDigits > count ? minDigits : count;
  const wchar_t* table = (flags & kNumberLowerCase) ? kLowerDigits : kUpperDigits;
  const wchar_t groupChar = group && total > 3 ? GroupingChar() : 0;
  const int start = *position;
  bool onlyZeros = true;
  for (int remaining = total; remaining >= 1; --remaining) {
    if (*position >= bufferSize - 1) {
      buffer[(*position)++] = L'?';
      return;
    }
    if (groupChar != 0 && remaining != total && remaining % 3 == 0) {
      buffer[(*position)++] = groupChar;
      if (*position >= bufferSize - 1) {
        buffer[(*position)++] = L'?';
        return;
      }
    }
    const int digit = remaining > count ? 0 : digits[remaining - 1];
    wchar_t c = table[digit];
    if (digit != 0) {
      onlyZeros = false;
    } else if ((flags & kNumberSpacePadding) && onlyZeros && remaining >= 2) {
      c = L' ';
    }
    buffer[(*position)++] = c;
  }
  if (*position == start) buffer[(*position)++] = L'0';
}

bool CanWrite(const wchar_t* buffer, int bufferSize, const int* position) {
  return buffer != nullptr && position != nullptr && *position >= 0 &&
         bufferSize - *position > 7;
}

// ---- Double writing ----

class DoubleText {
 public:
  DoubleText(wchar_t* buffer, int size) : buffer_(buffer), size_(size) {}
  void Put(wchar_t c) {
    if (length_ < size_ - 1) buffer_[length_++] = c;
  }
  void PutAscii(const char* text, size_t count) {
    for (size_t i = 0; i < count; ++i) Put(static_cast<wchar_t>(text[i]));
  }
  void PutInteger(int64_t value, int minDigits) {
    // Integer parts and fixed fractions keep to the first 256 cells, so a huge minimum
    // digit count ends in '?' there instead of running on.
    const int limit = size_ < 256 ? size_ : 256;
    FormatInteger(buffer_, limit, &length_, value, minDigits, 10, 0);
  }
  // Exactly count digits of value (leading zeros included), as far as they fit.
  void PutDigits(uint64_t value, int count) {
    if (size_ - 1 - length_ >= count) {
      WriteDecimal(buffer_ + length_, value, count);
      length_ += count;
      return;
    }
    wchar_t digits[20];
    WriteDecimal(digits, value, count);
    for (int k = 0; k < count; ++k) Put(digits[k]);
  }
  int Length() const { return length_; }

  // The plain forms below skip the cell checks: callers first ask for room for a sign,
  // 20 integer digits, a separator and 20 fraction digits, well inside every cap.
  bool HasRoomForPlainNumber() const { return size_ - length_ > 48 && length_ < 128; }
  void PutUnchecked(wchar_t c) { buffer_[length_++] = c; }
  // '-' when negative, without a branch on it.
  void PutMinusIf(bool negative) {
    buffer_[length_] = L'-';
    length_ += negative ? 1 : 0;
  }
  // ASCII digits with the character at point replaced by separator. (Through a local
  // pointer: a store to the buffer could otherwise alias the length field.)
  void PutPlainText(const char* text, const char* end, const char* point, wchar_t separator) {
    wchar_t* target = buffer_ + length_;
    for (const char* c = text; c != end; ++c) *target++ = c == point ? separator : static_cast<wchar_t>(*c);
    length_ += static_cast<int>(end - text);
  }
  void PutPlainInteger(uint64_t value) {
    const int count = DecimalDigitCount(value);
    WriteShortDecimal(buffer_ + length_, value, count);
    length_ += count;
  }
  void PutPlainDigits(uint64_t value, int count) {
    WriteShortDecimal(buffer_ + length_, value, count);
    length_ += count;
  }

 private:
  wchar_t* buffer_;
  int size_;
  int length_ = 0;
};


constexpr int64_t kIntegerPowersOfTen[] = {1,
                                           10,
                                           100,
                                           1000,
                                           10000,
                                           100000,
                                           1000000,
                                           10000000,
                                           100000000,
                                           1000000000,
                                           10000000000,
                                           100000000000,
                                           1000000000000,
                                           10000000000000,
                                           100000000000000,
                                           1000000000000000,
                                           10000000000000000,
                                           100000000000000000,
                                           1000000000000000000};

// The fraction separator and, only once fewer than 192 characters are written, the
// fraction digits: a cap that keeps a padded integer part from crowding out the text.
bool StartFraction(DoubleText& out, int flags) {
  if (out.Length() >= 192) return false;
  out.Put((flags & kDoublePointSeparator) ? L'.' : GetDecimalSeparator());
  return true;
}

// Integer parts of 2^63 and above: every such double is a whole number. Written with
// its exact digits, as smaller whole numbers are, never through a 64-bit integer.
void WriteHugeDouble(DoubleText& out, double x, int decimals, bool fixed, int minIntegerDigits,
                     int flags) {
  char digits[400];
  auto result = std::to_chars(digits, digits + sizeof(digits), x, std::chars_format::fixed, 0);
  const size_t count = static_cast<size_t>(result.ptr - digits);
  for (int pad = minIntegerDigits - static_cast<int>(count); pad > 0 && out.Length() < 256; --pad) {
    out.Put(L'0');
  }
  out.PutAscii(digits, count);
  if (fixed && decimals != -1) {
    const int d = decimals >= 0 && decimals <= 16 ? decimals : 16;
    if (d > 0 && StartFraction(out, flags)) {
      for (int k = 0; k < d; ++k) out.Put(L'0');
    }
  }
}

// decimals -1 with a fraction: the shortest digits that read back to x. Such an x lies
// below 2^53 (every double above is whole), and no whole number reads back to it, so
// the integer part of those digits is the integer part of x.
//
// Most values the system writes have a few decimals: for j = 1, 2, ... the nearest
// integer m to x * 10^j is tried, and m / 10^j (one correctly rounded division, as a
// reader rounds) equal to x means its j decimals read back. While x * 10^j stays below
// 2^50, the spacing of doubles there is so small that only that nearest m can read back,
// so the first j found gives the shortest digits, and the closest ones, which is what
// the standard library's shortest form writes. Past that range the standard library
// finds them.
// The nearest integer to x * 10^j, and whether it might read back: an m that does lies
// within about one spacing of x (scaled) from x * 10^j, so a multiplication rules out
// most j before the division decides.
inline bool NearScaled(double x, double ulp, int j, int64_t* m) {
  const double power = kPowersOfTen[j];
  const double s = x * power;
  // Signed conversions: the unsigned ones cost a test each way on this processor.
  int64_t n = static_cast<int64_t>(s);
  n += s - static_cast<double>(n) >= 0.5 ? 1 : 0;
  *m = n;
  return std::fabs(s - static_cast<double>(n)) <= 2 * ulp * power;
}

bool FindShortFraction(double x, uint64_t* scaled, int* places) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof(bits));
  const uint64_t exponent = bits >> 52;
  if (exponent <= 52) return false;  // below 2^-970: not the everyday case
  uint64_t ulpBits = (exponent - 52) << 52;
  double ulp;
  std::memcpy(&ulp, &ulpBits, sizeof(ulp));
  constexpr double kExactRange = 1125899906842624.0;  // 2^50
  int j = 1;
  if (x * 1e4 < kExactRange) {
    // The first four tries side by side, with no branch between them (the number of
    // decimals varies from one value to the next); the first that might read back is
    // checked.
    int64_t m[4];
    const unsigned nearMask = (NearScaled(x, ulp, 1, &m[0]) ? 1u : 0u) |
                              (NearScaled(x, ulp, 2, &m[1]) ? 2u : 0u) |
                              (NearScaled(x, ulp, 3, &m[2]) ? 4u : 0u) |
                              (NearScaled(x, ulp, 4, &m[3]) ? 8u : 0u);
    if (nearMask == 0) {
      j = 5;
    } else {
      const int first = __builtin_ctz(nearMask);
      if (static_cast<double>(m[first]) / kPowersOfTen[first + 1] == x) {
        *scaled = static_cast<uint64_t>(m[first]);
        *places = first + 1;
        return true;
      }
      j = first + 2;
    }
  } else {
    // At most three decimals fit the exact range here, and such large values with a
    // fraction are rare: the standard library takes them.
    return false;
  }
  for (; j <= 17; ++j) {
    if (!(x * kPowersOfTen[j] < kExactRange)) return false;
    int64_t m = 0;
    if (NearScaled(x, ulp, j, &m) && static_cast<double>(m) / kPowersOfTen[j] == x) {
      *scaled = static_cast<uint64_t>(m);
      *places = j;
      return true;
    }
  }
  return false;
}

void WriteShortestDouble(DoubleText& out, double x, bool fixed, int minIntegerDigits, int flags) {
  uint64_t scaled = 0;
  int places = 0;
  if (FindShortFraction(x, &scaled, &places)) {
    const uint64_t integer = static_cast<uint64_t>(static_cast<int64_t>(x));
    const uint64_t fraction = scaled - integer * kUnsignedPowersOfTen[places];
    if (minIntegerDigits <= 1 && out.HasRoomForPlainNumber()) {
      out.PutPlainInteger(integer);
      out.PutUnchecked((flags & kDoublePointSeparator) ? L'.' : GetDecimalSeparator());
      out.PutPlainDigits(fraction, places);
    } else {
      out.PutInteger(static_cast<int64_t>(integer), minIntegerDigits);
      if (!StartFraction(out, flags)) return;
      out.PutDigits(fraction, places);
    }
  } else {
    // The standard library's shortest digits in fixed notation: "integer.fraction".
    char text[400];
    auto result = std::to_chars(text, text + sizeof(text), x, std::chars_format::fixed);
    const char* point = std::find(text, result.ptr, '.');
    if (minIntegerDigits <= 1 && point + 1 < result.ptr && result.ptr - text < 40 &&
        out.HasRoomForPlainNumber()) {
      // Everyday magnitudes: the text as it stands, with our separator.
      const wchar_t separator = (flags & kDoublePointSeparator) ? L'.' : GetDecimalSeparator();
      out.PutPlainText(text, result.ptr, point, separator);
      places = static_cast<int>(result.ptr - (point + 1));
      if (fixed) {
        for (int k = places; k < 16; ++k) out.Put(L'0');
      }
      return;
    }
    out.PutInteger(static_cast<int64_t>(x), minIntegerDigits);
    if (point == result.ptr || point + 1 == result.ptr || !StartFraction(out, flags)) return;
    places = static_cast<int>(result.ptr - (point + 1));
    out.PutAscii(point + 1, static_cast<size_t>(places));
  }
  // A fixed form keeps at least the 16 decimals it always had.
  if (fixed) {
    for (int k = places; k < 16; ++k) out.Put(L'0');
  }
}

void WriteDouble(DoubleText& out, double x, int decimals, bool fixed, int minIntegerDigits,
                 int flags) {
  if (std::isnan(x)) {
    out.PutAscii("nan", 3);
    return;
  }
  // Signs vary from one value to the next: no branch on them. (-0 is not below zero
  // and is written as 0.)
  const bool negative = x < 0;
  out.PutMinusIf(negative);
  x = std::fabs(x);
  if ((flags & kDoublePlusSign) && !negative) out.Put(L'+');
  if (std::isinf(x)) {
    out.PutAscii("inf", 3);
    return;
  }
  if (x >= 9223372036854775808.0) {
    WriteHugeDouble(out, x, decimals, fixed, minIntegerDigits, flags);
    return;
  }

  int64_t integer = static_cast<int64_t>(x);
  const bool whole = static_cast<double>(integer) == x;
  if (whole && !(fixed && decimals != -1)) {
    out.PutInteger(integer, minIntegerDigits);
    return;
  }
  if (decimals == -1) {
    WriteShortestDouble(out, x, fixed, minIntegerDigits, flags);
    return;
  }

  const int d = decimals >= 0 && decimals <= 16 ? decimals : 16;
  const double fraction = x - static_cast<double>(integer);
  int j = 0;
  double f = fraction;
  for (;; ++j) {
    f = fraction * kPowersOfTen[j];
    // f lies in [0, 10^17): truncation is its floor.
    if (f == static_cast<double>(static_cast<int64_t>(f)) || j == d + 1) break;
  }
  int64_t m = static_cast<int64_t>(f);
  if (fixed) {
    while (j < d) {
      m *= 10;
      ++j;
    }
  }
  if (j > d) {
    // The loop above stops at d + 1 decimals at the latest: one decimal too many,
    // rounded half up (a division by a constant, which costs a multiplication).
    m = (m + 5) / 10;
    j = d;
  }
  if (m >= kIntegerPowersOfTen[j]) {
    ++integer;
    m = 0;
  }
  if (!fixed) {
    while (j > 0 && m % 10 == 0) {
      m /= 10;
      --j;
    }
  }
  out.PutInteger(integer, minIntegerDigits);
  if (j > 0 && StartFraction(out, flags)) out.PutInteger(m, j);
}

// ---- Integer reading ----

// GetBase36DigitValue of each ASCII character, 0xFF for a character that is no digit.
struct AsciiDigitTable {
  uint8_t values[128];
  constexpr AsciiDigitTable() : values() {
    for (int c = 0; c < 128; ++c) {
      values[c] = c >= '0' && c <= '9'   ? static_cast<uint8_t>(c - '0')
                  : c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c - 'A' + 10)
                  : c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 10)
                                         : 0xFF;
    }
  }
  uint8_t operator[](wchar_t c) const { return values[c]; }
};
constexpr AsciiDigitTable kAsciiDigitValues;

struct DigitRun {
  uint64_t magnitude = 0;
  bool negative = false;
};

#if defined(__SSE2__)
// The inverse of 5^k modulo 2^32 (Newton's iteration; five steps reach 32 bits).
constexpr uint32_t InverseOfPowerOfFive(int k) {
  uint32_t d = 1;
  for (int i = 0; i < k; ++i) d *= 5;
  uint32_t x = d;
  for (int i = 0; i < 5; ++i) x *= 2 - d * x;
  return x;
}
constexpr uint32_t kInversesOfPowersOfFive[9] = {
    InverseOfPowerOfFive(0), InverseOfPowerOfFive(1), InverseOfPowerOfFive(2),
    InverseOfPowerOfFive(3), InverseOfPowerOfFive(4), InverseOfPowerOfFive(5),
    InverseOfPowerOfFive(6), InverseOfPowerOfFive(7), InverseOfPowerOfFive(8)};

// Whether 16 bytes from p lie in one page: reading them then cannot fault, even past the
// text's terminator.
inline bool CanReadSixteenBytes(const wchar_t* p) {
  return (reinterpret_cast<uintptr_t>(p) & 4095) <= 4096 - 16;
}

// The leading ASCII digits among the eight units at text (0-8 of them) and their value,
// in a few vector steps instead of a loop whose end depends on the number.
inline int ReadEightDigits(const wchar_t* text, uint32_t* value) {
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  const __m128i digits = _mm_sub_epi16(units, _mm_set1_epi16(L'0'));
  // Units below '0' wrap around and stay above 9 too.
  const __m128i above = _mm_subs_epu16(digits, _mm_set1_epi16(9));
  const unsigned digitMask = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi16(above, _mm_setzero_si128())));
  const int n = __builtin_ctz(~digitMask) / 2;  // bit 16 is always clear
  // Only the leading run counts: units from the first non-digit on are zeroed.
  const __m128i lead =
      _mm_cmplt_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), _mm_set1_epi16(static_cast<short>(n)));
  const __m128i kept = _mm_and_si128(digits, lead);
  // Pairs, then fours: the eight digits as d0d1d2d3 and d4d5d6d7.
  const __m128i pairs = _mm_madd_epi16(kept, _mm_setr_epi16(10, 1, 10, 1, 10, 1, 10, 1));
  const __m128i fours =
      _mm_madd_epi16(_mm_packs_epi32(pairs, pairs), _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1));
  const uint32_t high = static_cast<uint32_t>(_mm_cvtsi128_si32(fours));
  const uint32_t low = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(fours, 4)));
  // That is the n digits times 10^(8-n): an exact division by 2^(8-n), then by 5^(8-n)
  // as a multiplication by its inverse.
  const int zeros = 8 - n;
  *value = ((high * 10000 + low) >> zeros) * kInversesOfPowersOfFive[zeros];
  return n;
}
#endif

// Appends the ASCII digits from text[pos] (none at or past limit) to mantissa, which
// wraps around past 20 digits (callers do not use it then); returns where they end.
inline int TakeDecimalDigits(const wchar_t* text, int pos, int limit, uint64_t* mantissa) {
#if defined(__SSE2__)
  while (limit - pos >= 8 && CanReadSixteenBytes(text + pos)) {
    uint32_t block = 0;
    const int n = ReadEightDigits(text + pos, &block);
    *mantissa = *mantissa * static_cast<uint64_t>(kIntegerPowersOfTen[n]) + block;
    pos += n;
    if (n < 8) return pos;
  }
#endif
  for (unsigned d; pos < limit && (d = static_cast<unsigned>(text[pos] - L'0')) <= 9; ++pos) {
    *mantissa = *mantissa * 10 + d;
  }
  return pos;
}

// Reads white space, one sign and the digits of kBase; stops before a digit that would
// take the value above largest and then saturates at largest. safeDigits: the most
// digits whose value cannot exceed largest (kBase^safeDigits - 1 <= largest).
template <unsigned kBase>
DigitRun ReadDigits(const wchar_t* text, int* count, uint64_t largest, int safeDigits) {
  DigitRun run;
  if (text == nullptr) {
    if (count != nullptr) *count = 0;
    return run;
  }
  // The usual text is a sign or none and then an ASCII digit: the sign is taken without
  // a branch on it (signs vary from one number to the next). Anything else, white space
  // in front above all, goes the whole way.
  const wchar_t first = text[0];
  run.negative = first == L'-';
  int pos = (first == L'-' || first == L'+') ? 1 : 0;
  if (static_cast<unsigned>(text[pos] - L'0') > 9) {
    pos = 0;
    run.negative = false;
    while (text[pos] != 0 && OVStringManager::IsSpace(text[pos])) ++pos;
    if (text[pos] == L'-') {
      run.negative = true;
      ++pos;
    } else if (text[pos] == L'+') {
      ++pos;
    }
  }
  uint64_t value = 0;
  // The first safeDigits ASCII digits can never pass largest and are taken without the
  // overflow test, eight at a time where the processor can, then one by one; the loop
  // below goes on from there with it.
  int unchecked = safeDigits;
#if defined(__SSE2__)
  if constexpr (kBase == 10) {
    while (unchecked >= 8 && CanReadSixteenBytes(text + pos)) {
      uint32_t block = 0;
      const int n = ReadEightDigits(text + pos, &block);
      value = value * static_cast<uint64_t>(kIntegerPowersOfTen[n]) + block;
      pos += n;
      unchecked -= n;
      if (n < 8) break;
    }
  }
#endif
  for (; unchecked > 0; --unchecked, ++pos) {
    const wchar_t c = text[pos];
    unsigned digit;
    if constexpr (kBase == 10) {
      digit = static_cast<unsigned>(c - L'0');
      if (digit > 9) break;
    } else {
      if (c >= 0x80) break;
      digit = kAsciiDigitValues[c];
      if (digit >= kBase) break;
    }
    value = value * kBase + digit;
  }
  // A decimal number ends at any ASCII character that is no digit; only a character
  // beyond ASCII (another script's digit) or one more digit needs the loop below.
  const bool ended = kBase == 10 && text[pos] < 0x80 && static_cast<unsigned>(text[pos] - L'0') > 9;
  if (!ended) {
    for (;; ++pos) {
      const int digit = GetBase36DigitValue(text[pos]);
      if (digit < 0 || static_cast<unsigned>(digit) >= kBase) break;
      if (value > (largest - static_cast<unsigned>(digit)) / kBase) {
        value = largest;
        break;
      }
      value = value * kBase + static_cast<unsigned>(digit);
    }
  }
  if (count != nullptr) *count = pos;
  run.magnitude = value;
  return run;
}

// ---- Double reading ----

// Exponents are read by the same reader; this bounds how deep "1e1e1e..." may nest, so
// a hostile text cannot exhaust the stack.
constexpr int kMaxExponentNesting = 4;
// Beyond this many significant digits only whether anything non-zero follows matters
// for correct rounding (a halfway point between doubles has at most 767 digits).
constexpr size_t kMaxSignificantDigits = 800;

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// True when text[pos..] holds word (lower-case ASCII) in any case, inside the limit,
// and no letter follows it (so "info" or "nancy" are not numbers).
bool MatchesWord(const wchar_t* text, int pos, int maxCharacters, const char* word) {
  const int length = static_cast<int>(std::strlen(word));
  if (maxCharacters - pos < length) return false;
  for (int k = 0; k < length; ++k) {
    wchar_t c = text[pos + k];
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
    if (c != static_cast<wchar_t>(word[k])) return false;
  }
  return !(pos + length < maxCharacters && IsAsciiLetter(text[pos + length]));
}

// The double nearest to digits x 10^exponent (digits: ASCII, no leading zero, room for
// the exponent text behind them); infinity or zero beyond the range.
double DecimalToDouble(char* digits, size_t digitCount, size_t room, long long exponent) {
  const long long leadingPlace = exponent + static_cast<long long>(digitCount);
  char* end = digits + digitCount;
  *end++ = 'e';
  auto written = std::to_chars(end, digits + room, exponent);
  double value = 0.0;
  auto result = std::from_chars(digits, written.ptr, value, std::chars_format::scientific);
  if (result.ec == std::errc::result_out_of_range) {
    return leadingPlace > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return result.ec == std::errc() ? value : 0.0;
}

double ReadDouble(const wchar_t* text, int* count, bool acceptEitherSeparator, int maxCharacters,
                  int nesting);

// The exponent after 'e' or 'E': read by the same reader within what is left of the
// limit, truncated to an integer; NaN reads as 0 and the size is bounded, which every
// double already is.
long long ReadExponent(const wchar_t* text, int* used, int maxCharacters, int nesting) {
  const double e = ReadDouble(text, used, true, maxCharacters, nesting + 1);
  if (std::isnan(e)) return 0;
  if (e > 100000.0) return 100000;
  if (e < -100000.0) return -100000;
  return static_cast<long long>(e);
}

// The value of a decimal digit of any of the eighteen scripts, or -1.
inline int DecimalDigitOf(wchar_t c) {
  if (static_cast<unsigned>(c - L'0') <= 9) return c - L'0';
  return c >= 0x80 ? GetDigitValue(c) : -1;
}

#if defined(__x86_64__)
// Rounds (top + e) x 2^exponent to the nearest double, ties to even: top has its
// highest bit set and e, between 0 and 1, is non-zero when sticky. Returns false when
// the result would not be a normal double. Only the 64-bit build's 128-bit steps need it.
bool RoundToDouble(uint64_t top, bool sticky, int exponent, double* value) {
  uint64_t mantissa = top >> 11;  // 53 bits
  const bool roundBit = ((top >> 10) & 1) != 0;
  const bool rest = (top & 0x3FF) != 0 || sticky;
  if (roundBit && (rest || (mantissa & 1) != 0)) ++mantissa;
  exponent += 11;
  if (mantissa == (1ull << 53)) {
    mantissa >>= 1;
    ++exponent;
  }
  const int biased = exponent + 52 + 1023;
  if (biased <= 0 || biased >= 2047) return false;
  const uint64_t bits = (static_cast<uint64_t>(biased) << 52) | (mantissa & ((1ull << 52) - 1));
  std::memcpy(value, &bits, sizeof(bits));
  return true;
}
#endif

// The double nearest to mantissa x 10^exponent for a mantissa of at most 19 digits,
// where plain 64-bit arithmetic decides it exactly: both factors exact (one correctly
// rounded operation), or the exact 128-bit product or quotient rounded once. False
// when neither applies.
bool ShortDecimalToDouble(uint64_t mantissa, long long exponent, double* value) {
  if (mantissa <= (1ull << 53) && exponent >= -22 && exponent <= 22) {
    *value = exponent < 0 ? static_cast<double>(mantissa) / kPowersOfTen[-exponent]
                          : static_cast<double>(mantissa) * kPowersOfTen[exponent];
    return true;
  }
#if defined(__x86_64__)
  if (exponent >= 0 && exponent <= 19) {
    const unsigned __int128 product =
        static_cast<unsigned __int128>(mantissa) * kUnsignedPowersOfTen[exponent];
    const uint64_t high = static_cast<uint64_t>(product >> 64);
    const uint64_t low = static_cast<uint64_t>(product);
    if (high == 0) {
      const int zeros = __builtin_clzll(low);
      return RoundToDouble(low << zeros, false, -zeros, value);
    }
    const int zeros = __builtin_clzll(high);
    const uint64_t top = zeros == 0 ? high : (high << zeros) | (low >> (64 - zeros));
    return RoundToDouble(top, (low << zeros) != 0, 64 - zeros, value);
  }
  if (exponent < 0 && exponent >= -19) {
    // mantissa / 10^k: both normalised to their top bit, the quotient of 128 by 64 bits
    // has 64 bits, and the remainder says whether anything was cut.
    const uint64_t divisor = kUnsignedPowersOfTen[-exponent];
    const int mantissaZeros = __builtin_clzll(mantissa);
    const int divisorZeros = __builtin_clzll(divisor);
    const uint64_t m = mantissa << mantissaZeros;
    const uint64_t d = divisor << divisorZeros;
    const int half = m >= d ? 1 : 0;
    const uint64_t high = m >> half;
    const uint64_t low = half != 0 ? m << 63 : 0;
    uint64_t quotient;
    uint64_t remainder;
    asm("divq %[d]" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), [d] "r"(d));
    return RoundToDouble(quotient, remainder != 0, half - 64 + divisorZeros - mantissaZeros, value);
  }
#endif
  return false;
}

// The usual text, read without the general steps' registers and state; false when the
// text is anything else.
[[gnu::always_inline]] inline bool ReadUsualDouble(const wchar_t* text, int* count,
                                                   bool acceptEitherSeparator, int maxCharacters,
                                                   double* result) {
  {
    // The usual text first: an optional '-', ASCII digits with at most one decimal
    // separator, 19 digits at most, and no exponent. Anything else (white space, '+',
    // other scripts' digits, a thousands separator, an exponent, words) is read by
    // the general steps below.
    const bool negative = text[0] == L'-';
    int pos = negative ? 1 : 0;
    uint64_t mantissa = 0;
    const int integerStart = pos;
    pos = TakeDecimalDigits(text, pos, maxCharacters, &mantissa);
    const int digits = pos - integerStart;
    int fractionDigits = 0;
    bool usual = true;
    if (pos < maxCharacters && (text[pos] == L'.' || text[pos] == L',')) {
      if (text[pos] == GetDecimalSeparator() || acceptEitherSeparator) {
        const int fractionStart = ++pos;
        pos = TakeDecimalDigits(text, pos, maxCharacters, &mantissa);
        fractionDigits = pos - fractionStart;
      } else {
        usual = false;  // a thousands separator
      }
    }
    if (usual && digits + fractionDigits > 0 && digits + fractionDigits <= 19 &&
        !(pos < maxCharacters && (text[pos] == L'e' || text[pos] == L'E' || text[pos] >= 0x80))) {
      // A mantissa up to 2^53 and a power of ten up to 10^19 are exact doubles, and
      // their quotient is rounded once, as it should be: the usual case needs no call.
      double value = 0.0;
      const bool exact = mantissa <= (1ull << 53);
      if (exact) value = static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
      if (exact || ShortDecimalToDouble(mantissa, -fractionDigits, &value)) {
        if (count != nullptr) *count = pos;
        *result = negative ? -value : value;
        return true;
      }
    }
  }
  return false;
}

[[gnu::noinline]] double ReadDouble(const wchar_t* text, int* count, bool acceptEitherSeparator,
                                    int maxCharacters, int nesting) {
  if (count != nullptr) *count = 0;
  if (text == nullptr || maxCharacters <= 0 || text[0] == 0) return 0.0;
  double usual = 0.0;
  if (ReadUsualDouble(text, count, acceptEitherSeparator, maxCharacters, &usual)) return usual;

  int pos = 0;
  while (pos < maxCharacters && (text[pos] == L' ' || text[pos] == L'+')) ++pos;
  bool negative = false;
  if (pos < maxCharacters && text[pos] == L'-') {
    negative = true;
    ++pos;
  }

  if (pos < maxCharacters) {
    const wchar_t first = text[pos] | 0x20;
    if (first == L'i' && MatchesWord(text, pos, maxCharacters, "inf")) {
      if (count != nullptr) *count = pos + 3;
      return negative ? -std::numeric_limits<double>::infinity()
                      : std::numeric_limits<double>::infinity();
    }
    if (first == L'n' && MatchesWord(text, pos, maxCharacters, "nan")) {
      if (count != nullptr) *count = pos + 3;
      return std::numeric_limits<double>::quiet_NaN();
    }
  }

  const wchar_t separator = GetDecimalSeparator();
  // value = digits x 10^(scale + exponent). The usual number has at most 19 significant
  // digits: they are gathered in one integer. A longer one is read again below, with
  // every digit kept.
  const int numberStart = pos;
  uint64_t mantissa = 0;
  int significant = 0;
  long long scale = 0;
  bool inFraction = false;
  long long exponent = 0;
  bool manyDigits = false;
  while (pos < maxCharacters) {
    const wchar_t c = text[pos];
    const int digit = DecimalDigitOf(c);
    if (digit >= 0) {
      if (mantissa == 0 && digit == 0) {
        ++pos;
        if (inFraction) --scale;
        continue;
      }
      if (significant == 19) {
        manyDigits = true;
        break;
      }
      ++pos;
      mantissa = mantissa * 10 + static_cast<unsigned>(digit);
      ++significant;
      if (inFraction) --scale;
      continue;
    }
    if (c == L'.' || c == L',') {
      if (inFraction) break;
      if (c == separator || acceptEitherSeparator) inFraction = true;
      ++pos;
      continue;
    }
    if ((c == L'e' || c == L'E') && nesting < kMaxExponentNesting) {
      int used = 0;
      exponent = ReadExponent(text + pos + 1, &used, maxCharacters - pos - 1, nesting);
      pos += 1 + used;
    }
    break;
  }

  double value = 0.0;
  if (!manyDigits) {
    if (count != nullptr) *count = pos;
    if (mantissa != 0) {
      const long long total = scale + exponent;
      if (!ShortDecimalToDouble(mantissa, total, &value)) {
        char digits[64];
        auto written = std::to_chars(digits, digits + 32, mantissa);
        value = DecimalToDouble(digits, static_cast<size_t>(written.ptr - digits), sizeof(digits), total);
      }
    }
    return negative ? -value : value;
  }

  // Every digit: they live on the stack (room for the significant ones, a sticky digit
  // and the exponent text).
  pos = numberStart;
  char digits[kMaxSignificantDigits + 32];
  size_t digitCount = 0;
  scale = 0;
  bool droppedNonZero = false;
  inFraction = false;
  exponent = 0;
  while (pos < maxCharacters) {
    const wchar_t c = text[pos];
    const int digit = DecimalDigitOf(c);
    if (digit >= 0) {
      ++pos;
      if (digitCount == 0 && digit == 0) {
        if (inFraction) --scale;
        continue;
      }
      if (digitCount < kMaxSignificantDigits) {
        digits[digitCount++] = static_cast<char>('0' + digit);
        if (inFraction) --scale;
      } else {
        if (!inFraction) ++scale;
        if (digit != 0) droppedNonZero = true;
      }
      continue;
    }
    if (c == L'.' || c == L',') {
      if (inFraction) break;
      if (c == separator || acceptEitherSeparator) inFraction = true;
      ++pos;
      continue;
    }
    if ((c == L'e' || c == L'E') && nesting < kMaxExponentNesting) {
      int used = 0;
      exponent = ReadExponent(text + pos + 1, &used, maxCharacters - pos - 1, nesting);
      pos += 1 + used;
    }
    break;
  }
  if (count != nullptr) *count = pos;
  if (droppedNonZero) {
    digits[digitCount++] = '1';
    --scale;
  }
  if (digitCount != 0) value = DecimalToDouble(digits, digitCount, sizeof(digits), scale + exponent);
  return negative ? -value : value;
}

// Truncates a double towards zero into 64 bits; NaN gives 0 and out-of-range values
// saturate, where a plain conversion would be undefined.
int64_t TruncateToInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

}  // namespace

namespace {
int FormatIntegerInGeneral(wchar_t* buffer, int bufferSize, int* position, int64_t value,
                           int minDigits, int radix, int flags);
}  // namespace

int FormatInteger(wchar_t* buffer, int bufferSize, int* position, int64_t value, int minDigits,
                  int radix, int flags) {
  // The common case first: plain decimal digits that surely fit (a sign, 20 digits
  // and the ordinal suffix, with the last cell free). The characters are those of the
  // general steps below, written in pairs.
  if (radix == 10 && (flags & (kNumberGroupThousands | kNumberSpacePadding)) == 0 &&
      minDigits <= 20 && buffer != nullptr && position != nullptr && *position >= 0 &&
      bufferSize - *position > 23) {
    const int start = *position;
    wchar_t* out = buffer + start;
    // The sign without a branch on it (signs vary as much as lengths): '-' is written
    // either way and stays only when the digits start after it.
    const uint64_t signMask = static_cast<uint64_t>(value >> 63);  // all ones when negative
    const uint64_t magnitude = (static_cast<uint64_t>(value) ^ signMask) - signMask;
    out[0] = L'-';
    out += signMask & 1;
    if ((flags & kNumberPlusSign) && value > 0) *out++ = L'+';
    const int digits = DecimalDigitCount(magnitude);
    const int count = digits < minDigits ? minDigits : digits;
    WriteDecimal(out, magnitude, count);
    out += count;
    if (flags & kNumberOrdinal) {
      const wchar_t last = out[-1];
      const wchar_t* suffix = last == L'1' ? L"st" : last == L'2' ? L"nd" : last == L'3' ? L"rd" : L"th";
      *out++ = suffix[0];
      *out++ = suffix[1];
    }
    *position = static_cast<int>(out - buffer);
    return *position - start;
  }
  return FormatIntegerInGeneral(buffer, bufferSize, position, value, minDigits, radix, flags);
}

namespace {

// Every other case of FormatInteger, step by step; kept apart so that the common case
// above does not pay for its registers.
[[gnu::noinline]] int FormatIntegerInGeneral(wchar_t* buffer, int bufferSize, int* position,
                                             int64_t value, int minDigits, int radix, int flags) {
  if (!CanWrite(buffer, bufferSize, position) || radix < 2 || radix > 36) return 0;
  const int start = *position;
  uint64_t magnitude = static_cast<uint64_t>(value);
  if (value < 0) {
    buffer[(*position)++] = L'-';
    magnitude = 0 - magnitude;
  } else if (value > 0 && (flags & kNumberPlusSign)) {
    buffer[(*position)++] = L'+';
  }
  if (radix == 16 && (flags & kNumberHexPrefix)) {
    buffer[(*position)++] = L'0';
    buffer[(*position)++] = L'x';
  }
  WriteDigits(buffer, bufferSize, position, magnitude, minDigits, radix, flags,
              (flags & kNumberGroupThousands) != 0);

  // Ordinal suffix after the last written character; left out when it would not fit.
  if ((flags & kNumberOrdinal) && bufferSize - *position >= 2) {
    const wchar_t last = buffer[*position - 1];
    const wchar_t* suffix = last == L'1' ? L"st" : last == L'2' ? L"nd" : last == L'3' ? L"rd" : L"th";
    buffer[(*position)++] = suffix[0];
    buffer[(*position)++] = suffix[1];
  }
  return *position - start;
}

}  // namespace

int FormatUnsigned(wchar_t* buffer, int bufferSize, int* position, uint64_t value, int minDigits,
                   int radix, int flags) {
  if (!CanWrite(buffer, bufferSize, position) || radix < 2 || radix > 16) return 0;
  const int start = *position;
  if (flags & kNumberPlusSign) buffer[(*position)++] = L'+';
  if (radix == 16 && (flags & kNumberHexPrefix)) {
    buffer[(*position)++] = L'0';
    buffer[(*position)++] = L'x';
  }
  WriteDigits(buffer, bufferSize, position, value, minDigits, radix, flags, false);
  return *position - start;
}

int FormatDouble(wchar_t* buffer, int bufferSize, double x, int decimals, bool fixed,
                 int minIntegerDigits, int flags) {
  if (buffer == nullptr || bufferSize <= 0) return 0;
  if (bufferSize >= kFormatDoubleCells) {
    DoubleText out(buffer, bufferSize);
    WriteDouble(out, x, decimals, fixed, minIntegerDigits, flags);
    buffer[out.Length()] = 0;
    return out.Length();
  }
  wchar_t work[kFormatDoubleCells];
  DoubleText out(work, kFormatDoubleCells);
  WriteDouble(out, x, decimals, fixed, minIntegerDigits, flags);
  const int length = out.Length() < bufferSize - 1 ? out.Length() : bufferSize - 1;
  std::wmemcpy(buffer, work, static_cast<size_t>(length));
  buffer[length] = 0;
  return length;
}

wchar_t GetDecimalSeparator() {
  const LONG known = g_decimalSeparator;
  if (known != 0) return static_cast<wchar_t>(known);
  // The C run time writes 1.1 with the locale's separator right after the first digit.
  wchar_t text[16] = {};
  _snwprintf(text, 15, L"%.1f", 1.1);
  const wchar_t separator = text[1] == L',' ? L',' : L'.';
  InterlockedExchange(&g_decimalSeparator, separator);
  return separator;
}

int GetDigitValue(wchar_t c) {
  if (c < 0x0660) return c >= L'0' && c <= L'9' ? c - L'0' : -1;
  for (wchar_t zero : kDigitZeros) {
    if (c >= zero && c < zero + 10) return c - zero;
  }
  return -1;
}

int GetBase36DigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'Z') return c - L'A' + 10;
  if (c >= L'a' && c <= L'z') return c - L'a' + 10;
  if (c >= 0x7B) return GetDigitValue(c);
  return -1;
}

int ParseInt(const wchar_t* text, int* count) {
  const DigitRun run = ReadDigits<10>(text, count, 0x7FFFFFFF, 9);
  const int value = static_cast<int>(run.magnitude);
  return run.negative ? -value : value;
}

unsigned ParseUInt(const wchar_t* text, int* count) {
  const DigitRun run = ReadDigits<10>(text, count, 0xFFFFFFFFu, 9);
  const unsigned value = static_cast<unsigned>(run.magnitude);
  return run.negative ? 0u - value : value;
}

int ParseHex(const wchar_t* text, int* count) {
  const DigitRun run = ReadDigits<16>(text, count, 0x7FFFFFFF, 7);
  const int value = static_cast<int>(run.magnitude);
  return run.negative ? -value : value;
}

unsigned ParseUHex(const wchar_t* text, int* count) {
  const DigitRun run = ReadDigits<16>(text, count, 0xFFFFFFFFu, 8);
  const unsigned value = static_cast<unsigned>(run.magnitude);
  return run.negative ? 0u - value : value;
}

int64_t ParseInt64(const wchar_t* text, int* count) {
  const DigitRun run = ReadDigits<10>(text, count, 0x7FFFFFFFFFFFFFFFull, 18);
  const int64_t value = static_cast<int64_t>(run.magnitude);
  return run.negative ? -value : value;
}

uint64_t ParseUInt64(const wchar_t* text, int* count) {
  const DigitRun run = ReadDigits<10>(text, count, ~0ull, 19);
  return run.negative ? 0 - run.magnitude : run.magnitude;
}

uint64_t ParseHex64(const wchar_t* text, int* count) {
  const DigitRun run = ReadDigits<16>(text, count, ~0ull, 16);
  return run.negative ? 0 - run.magnitude : run.magnitude;
}

double ParseDouble(const wchar_t* text, int* count, bool acceptEitherSeparator, int maxCharacters) {
  double usual = 0.0;
  if (text != nullptr && maxCharacters > 0 &&
      ReadUsualDouble(text, count, acceptEitherSeparator, maxCharacters, &usual)) {
    return usual;
  }
  return ReadDouble(text, count, acceptEitherSeparator, maxCharacters, 0);
}

bool ParseBool(const wchar_t* text) {
  if (text == nullptr || text[0] == 0) return false;
  const int first = GetDigitValue(text[0]);
  if (first >= 0) {
    if (text[1] == 0) return first != 0;
    return ParseDouble(text, nullptr, true, kParseNoLimit) != 0.0;
  }
  return OVStringManager::CompareNoCase(text, L"true") == 0 ||
         OVStringManager::CompareNoCase(text, L"yes") == 0;
}

int64_t ParseByteSize(const wchar_t* text) {
  if (text == nullptr) return 0;
  int count = 0;
  const int64_t value = ParseInt64(text, &count);
  const wchar_t* rest = text + count;
  while (*rest != 0 && OVStringManager::IsSpace(*rest)) ++rest;
  int64_t multiplier = 1;
  if (*rest == L'K' || *rest == L'k') multiplier = 1024;
  if (*rest == L'M' || *rest == L'm') multiplier = 1048576;
  // Saturate rather than overflow: a text like 9000000000000M is not a size.
  const int64_t limit = std::numeric_limits<int64_t>::max() / multiplier;
  if (value > limit) return std::numeric_limits<int64_t>::max();
  if (value < -limit) return -std::numeric_limits<int64_t>::max();
  return value * multiplier;
}

unsigned ParseIPv4(const wchar_t* text, bool mostSignificantFirst) {
  if (text == nullptr) text = L"";
  unsigned parts[4] = {};
  int partCount = 0;
  const wchar_t* start = text;
  for (const wchar_t* p = text;; ++p) {
    if (*p != L'.' && *p != 0) continue;
    if (partCount == 4) return 0;
    // Each part alone, so that an exponent cannot read on into the next part.
    const std::wstring part(start, static_cast<size_t>(p - start));
    parts[partCount++] =
        static_cast<unsigned>(TruncateToInt64(ParseDouble(part.c_str(), nullptr, true, kParseNoLimit)));
    if (*p == 0) break;
    start = p + 1;
  }
  if (partCount != 4) return 0;
  if (mostSignificantFirst) return parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3];
  return parts[3] << 24 | parts[2] << 16 | parts[1] << 8 | parts[0];
}

bool ParseMACAddress(const wchar_t* text, uint8_t address[6]) {
  if (address == nullptr) return false;
  uint8_t bytes[6] = {};
  int partCount = 0;
  bool valid = text != nullptr;
  if (valid) {
    std::wstring copy(text);
    for (wchar_t& c : copy) {
      if (c == L'.' || c == L':' || c == L'|') c = L'-';
    }
    size_t start = 0;
    for (;;) {
      const size_t end = copy.find(L'-', start);
      const std::wstring part = copy.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
      const int value = ParseHex(part.c_str());
      if (partCount >= 6 || value < 0 || value > 255) {
        valid = false;
        break;
      }
      bytes[partCount++] = static_cast<uint8_t>(value);
      if (end == std::wstring::npos) break;
      start = end + 1;
    }
  }
  if (!valid || partCount != 6) {
    std::memset(address, 0, 6);
    return false;
  }
  std::memcpy(address, bytes, 6);
  return true;
}
