#include "core/OVNumbers.h"

#include <windows.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <string>

#include "core/OVStringManager.h"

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
  int Length() const { return length_; }

 private:
  wchar_t* buffer_;
  int size_;
  int length_ = 0;
};

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                   1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                   1e14, 1e15, 1e16, 1e17, 1e18};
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

// decimals -1 with a fraction: the shortest digits that read back to x (x < 2^53 here,
// so the integer part is exact in 64 bits and equals the integer part of those digits).
void WriteShortestDouble(DoubleText& out, double x, bool fixed, int minIntegerDigits, int flags) {
  char text[64];
  auto result = std::to_chars(text, text + sizeof(text), x, std::chars_format::scientific);
  *result.ptr = 0;
  // text is d[.ddd]e[+-]xx
  char digits[32];
  int count = 0;
  const char* p = text;
  for (; *p != 0 && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') digits[count++] = *p;
  }
  const int exponent = (*p == 'e') ? std::atoi(p + 1) : 0;

  out.PutInteger(static_cast<int64_t>(x), minIntegerDigits);
  // Fraction places run from exponent - 1 ... down to exponent - (count - 1), each digit
  // at index exponent - place of digits (zeros outside it).
  const int fractionDigits = count - 1 - exponent;  // > 0 because x has a fraction
  if (fractionDigits <= 0 || !StartFraction(out, flags)) return;
  for (int place = -1; place >= -fractionDigits; --place) {
    const int index = exponent - place;
    out.Put(index >= 0 && index < count ? static_cast<wchar_t>(digits[index]) : L'0');
  }
  // A fixed form keeps at least the 16 decimals it always had.
  if (fixed) {
    for (int k = fractionDigits; k < 16; ++k) out.Put(L'0');
  }
}

void WriteDouble(DoubleText& out, double x, int decimals, bool fixed, int minIntegerDigits,
                 int flags) {
  if (std::isnan(x)) {
    out.PutAscii("nan", 3);
    return;
  }
  if (x < 0) {
    out.Put(L'-');
    x = -x;
  } else if (flags & kDoublePlusSign) {
    out.Put(L'+');
  }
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
    if (f == std::floor(f) || j == d + 1) break;
  }
  int64_t m = static_cast<int64_t>(f);
  if (fixed) {
    while (j < d) {
      m *= 10;
      ++j;
    }
  }
  if (j > d) {
    const int64_t divisor = kIntegerPowersOfTen[j - d];
    m = (m + divisor / 2) / divisor;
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

struct DigitRun {
  uint64_t magnitude = 0;
  bool negative = false;
};

// Reads white space, one sign and the digits of base; stops before a digit that would
// take the value above largest and then saturates at largest.
DigitRun ReadDigits(const wchar_t* text, int* count, unsigned base, uint64_t largest) {
  DigitRun run;
  if (text == nullptr) {
    if (count != nullptr) *count = 0;
    return run;
  }
  int pos = 0;
  while (text[pos] != 0 && OVStringManager::IsSpace(text[pos])) ++pos;
  if (text[pos] == L'-') {
    run.negative = true;
    ++pos;
  } else if (text[pos] == L'+') {
    ++pos;
  }
  uint64_t value = 0;
  for (;; ++pos) {
    const int digit = GetBase36DigitValue(text[pos]);
    if (digit < 0 || static_cast<unsigned>(digit) >= base) break;
    if (value > (largest - static_cast<unsigned>(digit)) / base) {
      value = largest;
      break;
    }
    value = value * base + static_cast<unsigned>(digit);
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

double ReadDouble(const wchar_t* text, int* count, bool acceptEitherSeparator, int maxCharacters,
                  int nesting) {
  if (count != nullptr) *count = 0;
  if (text == nullptr || maxCharacters <= 0 || text[0] == 0) return 0.0;

  int pos = 0;
  while (pos < maxCharacters && (text[pos] == L' ' || text[pos] == L'+')) ++pos;
  bool negative = false;
  if (pos < maxCharacters && text[pos] == L'-') {
    negative = true;
    ++pos;
  }

  if (pos < maxCharacters && MatchesWord(text, pos, maxCharacters, "inf")) {
    if (count != nullptr) *count = pos + 3;
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  if (pos < maxCharacters && MatchesWord(text, pos, maxCharacters, "nan")) {
    if (count != nullptr) *count = pos + 3;
    return std::numeric_limits<double>::quiet_NaN();
  }

  const wchar_t separator = GetDecimalSeparator();
  // value = digits x 10^scale; the digits live on the stack (room for the significant
  // ones, a sticky digit and the exponent text).
  char digits[kMaxSignificantDigits + 32];
  size_t digitCount = 0;
  long long scale = 0;
  bool droppedNonZero = false;
  bool inFraction = false;
  long long exponent = 0;
  while (pos < maxCharacters) {
    const wchar_t c = text[pos];
    const int digit = c < 0x80 ? (c >= L'0' && c <= L'9' ? c - L'0' : -1) : GetDigitValue(c);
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
      const double e =
          ReadDouble(text + pos + 1, &used, true, kParseNoLimit, nesting + 1);
      pos += 1 + used;
      if (std::isnan(e)) {
        exponent = 0;
      } else if (e > 100000.0) {
        exponent = 100000;
      } else if (e < -100000.0) {
        exponent = -100000;
      } else {
        exponent = static_cast<long long>(e);
      }
    }
    break;
  }
  if (count != nullptr) *count = pos;

  double value = 0.0;
  if (digitCount != 0) {
    if (droppedNonZero) {
      digits[digitCount++] = '1';
      --scale;
    }
    const long long totalExponent = scale + exponent;
    const long long leadingPlace = totalExponent + static_cast<long long>(digitCount);
    digits[digitCount++] = 'e';
    auto written = std::to_chars(digits + digitCount, digits + sizeof(digits), totalExponent);
    auto result = std::from_chars(digits, written.ptr, value, std::chars_format::scientific);
    if (result.ec == std::errc::result_out_of_range) {
      value = leadingPlace > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc()) {
      value = 0.0;
    }
  }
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

int FormatInteger(wchar_t* buffer, int bufferSize, int* position, int64_t value, int minDigits,
                  int radix, int flags) {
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
  const DigitRun run = ReadDigits(text, count, 10, 0x7FFFFFFF);
  const int value = static_cast<int>(run.magnitude);
  return run.negative ? -value : value;
}

unsigned ParseUInt(const wchar_t* text, int* count) {
  const DigitRun run = ReadDigits(text, count, 10, 0xFFFFFFFFu);
  const unsigned value = static_cast<unsigned>(run.magnitude);
  return run.negative ? 0u - value : value;
}

int ParseHex(const wchar_t* text, int* count) {
  const DigitRun run = ReadDigits(text, count, 16, 0x7FFFFFFF);
  const int value = static_cast<int>(run.magnitude);
  return run.negative ? -value : value;
}

unsigned ParseUHex(const wchar_t* text, int* count) {
  const DigitRun run = ReadDigits(text, count, 16, 0xFFFFFFFFu);
  const unsigned value = static_cast<unsigned>(run.magnitude);
  return run.negative ? 0u - value : value;
}

int64_t ParseInt64(const wchar_t* text, int* count) {
  const DigitRun run = ReadDigits(text, count, 10, 0x7FFFFFFFFFFFFFFFull);
  const int64_t value = static_cast<int64_t>(run.magnitude);
  return run.negative ? -value : value;
}

uint64_t ParseUInt64(const wchar_t* text, int* count) {
  const DigitRun run = ReadDigits(text, count, 10, ~0ull);
  return run.negative ? 0 - run.magnitude : run.magnitude;
}

uint64_t ParseHex64(const wchar_t* text, int* count) {
  const DigitRun run = ReadDigits(text, count, 16, ~0ull);
  return run.negative ? 0 - run.magnitude : run.magnitude;
}

double ParseDouble(const wchar_t* text, int* count, bool acceptEitherSeparator, int maxCharacters) {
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
