/*
 * Walks a format text from left to right, appending its literal runs and its filled-in conversions
 * to an OVString. FormatInto is the single parser: it takes arguments strictly in order through a
 * running index, and small readers turn a missing or wrongly typed argument into zero or no text.
 * Integers are written straight into the output's buffer, while doubles pass through a local array
 * first. OVString's members gather their arguments into an array of pointers; the constructors
 * then fill the new string itself, whereas the Format and AppendFormat families build a separate
 * result before touching the target.
 */
#include "core/OVFormat.h"

#include <climits>
#include <cstring>
#include <cwctype>

#include "core/OVNumbers.h"
#include "core/OVString.h"
#include "core/OVStringManager.h"

// Keeps only the character pointer, not the length, so %s measures the text again with
// WideTextLength.
OVFormatArg::OVFormatArg(const OVString& text)
    : type(kText), value(static_cast<int64_t>(reinterpret_cast<uintptr_t>(text.GetText()))) {}

OVFormatArg OVFormatArg::Int64(int64_t number) {
  OVFormatArg arg;
  arg.type = kInteger;
  arg.value = number;
  return arg;
}

// The field is signed, but the bits survive: 18446744073709551615 is stored as -1 and %u casts it
// back.
OVFormatArg OVFormatArg::UInt64(uint64_t number) { return Int64(static_cast<int64_t>(number)); }

OVFormatArg OVFormatArg::Double(double number) {
  OVFormatArg arg;
  arg.type = kDouble;
  // Copies the bits; a cast would convert the number and lose its fraction.
  std::memcpy(&arg.value, &number, sizeof(number));
  return arg;
}

// Stores the object's address, so characters and length are read only when %s runs. A null object
// prints nothing, unlike a null kText pointer, which prints (null).
OVFormatArg OVFormatArg::StringObject(const OVString* text) {
  OVFormatArg arg;
  arg.type = kStringObject;
  arg.value = static_cast<int64_t>(reinterpret_cast<uintptr_t>(text));
  return arg;
}

namespace {

// Every integer conversion reserves this many cells at the end of the output.
constexpr int kIntegerCells = 32;

const OVFormatArg* ArgumentAt(const OVFormatArg* const* args, int count, int index) {
  if (args == nullptr || index < 0 || index >= count) return nullptr;
  return args[index];
}

// The type check keeps a double's bits or a pointer from being printed as a number; both give 0.
int64_t IntegerOf(const OVFormatArg* arg) {
  return arg != nullptr && arg->type == OVFormatArg::kInteger ? arg->value : 0;
}

double DoubleOf(const OVFormatArg* arg) {
  double number = 0.0;
  if (arg != nullptr && arg->type == OVFormatArg::kDouble) {
    std::memcpy(&number, &arg->value, sizeof(number));
  }
  return number;
}

bool IsFormatDigit(wchar_t c) {
  return c < 0x100 ? OVStringManager::IsDigit(c) : std::iswdigit(c) != 0;
}

// Reads a run of digits as a count; saturates instead of overflowing on absurd widths.
int ReadCount(const wchar_t*& p) {
  // The caller's pointer moves past the digits. With no digits the count is 0, so "%.d" has
  // precision 0, not an absent one.
  int number = 0;
  while (IsFormatDigit(*p)) {
    const int digit = *p - L'0';
    // The limit is tested before multiplying, so the product can't overflow: 214748364 followed by
    // 7 gives INT_MAX exactly, followed by 8 it saturates. Once at INT_MAX, further digits leave
    // it there.
    number = number > (INT_MAX - digit) / 10 ? INT_MAX : number * 10 + digit;
    ++p;
  }
  return number;
}

// Writes an integer straight into out's buffer, behind its current text.
void AppendInteger(OVString& out, uint64_t value, bool isSigned, int minDigits, int radix,
                   int flags) {
  const int length = out.GetLength();
  // The size covers the existing text plus the integer's cells. The number starts at position,
  // which is the old length, so the earlier text stays in front of it.
  wchar_t* buffer = out.LockBuffer(length + kIntegerCells, false, true);
  int position = length;
  if (isSigned) {
    FormatInteger(buffer, length + kIntegerCells, &position, static_cast<int64_t>(value),
                  minDigits, radix, flags);
  } else {
    FormatUnsigned(buffer, length + kIntegerCells, &position, value, minDigits, radix, flags);
  }
  // The formatting call has moved position to the end of the number, which becomes the new text
  // length.
  out.ReleaseBuffer(position);
}

}  // namespace

void FormatInto(const wchar_t* format, const OVFormatArg* const* args, int count, OVString& out) {
  if (format == nullptr) return;
  // Moves on only for conversions that take an argument; %% and unknown characters leave it alone.
  int argIndex = 0;
  const wchar_t* p = format;
  while (*p != 0) {
    if (*p != L'%') {
      const wchar_t* run = p;
      while (*p != 0 && *p != L'%') ++p;
      out.AppendChars(run, static_cast<int>(p - run), nullptr, 0);
      continue;
    }
    ++p;  // the '%'
    int flags = 0;
    // Only one space directly after the '%' counts as the flag; a second one would be taken as the
    // conversion character.
    if (*p == L' ') {
      flags |= kNumberSpacePadding;
      ++p;
    }
    // -1 means not given, which differs from an explicit 0. A leading zero is just a digit of the
    // width, so "%04d" has width 4.
    int width = -1;
    if (IsFormatDigit(*p)) width = ReadCount(p);
    int precision = -1;
    if (*p == L'.') {
      ++p;
      precision = ReadCount(p);
    }
    // Length marks have no effect: I64 before d or u, l before d, s, x or u.
    if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4' && (p[3] == L'd' || p[3] == L'u')) {
      // Leaves p on the d or u. The comparisons stop at the first mismatch, so a format ending
      // early is not read past its terminator.
      p += 3;
    } else if (p[0] == L'l' && (p[1] == L'd' || p[1] == L's' || p[1] == L'x' || p[1] == L'u')) {
      ++p;
    }
    const wchar_t conversion = *p;
    // A '%' at the very end (possibly after flags or a width) writes nothing more.
    if (conversion == 0) break;
    ++p;

    // For integers, width and precision both mean a minimum digit count, and width wins: "%04d"
    // and "%.4d" both ask for 4, "%5.2d" for 5.
    const int minDigits = width >= 0 ? width : precision;
    switch (conversion) {
      case L'%':
        out.AppendChar(L'%');
        break;
      case L'c': {
        const int64_t value = IntegerOf(ArgumentAt(args, count, argIndex++));
        // An out-of-range value uses up its argument but writes nothing. Without the upper limit,
        // 70000 would be cut to the 16-bit character 4464.
        if (value >= 1 && value <= 65535) out.AppendChar(static_cast<wchar_t>(value));
        break;
      }
      case L'd':
      case L'i':
        AppendInteger(out, static_cast<uint64_t>(IntegerOf(ArgumentAt(args, count, argIndex++))),
                      true, minDigits, 10, flags);
        break;
      case L'u':
        AppendInteger(out, static_cast<uint64_t>(IntegerOf(ArgumentAt(args, count, argIndex++))),
                      false, minDigits, 10, flags);
        break;
      case L'X':
      case L'x':
      case L'p':
      case L'h': {
        // An int of -1 arrives widened to sixteen F digits; the mask further down trims it to
        // FFFFFFFF, while "%16X" keeps all sixteen. A 64-bit value with the same upper half is
        // trimmed too, so ask for more than eight digits to keep it whole.
        uint64_t value = static_cast<uint64_t>(IntegerOf(ArgumentAt(args, count, argIndex++)));
        int digits = minDigits;
        int hexFlags = flags;
        if (conversion == L'x') hexFlags |= kNumberLowerCase;
        if (conversion == L'h') hexFlags |= kNumberHexPrefix;
        // Pads to eight digits even when no width was given, since digits is then -1: 255 becomes
        // 000000FF for %p.
        if ((conversion == L'p' || conversion == L'h') && digits < 8) digits = 8;
        // A negative 32-bit value is written as its eight hexadecimal digits.
        if ((value >> 32) == 0xFFFFFFFFu && digits <= 8) value &= 0xFFFFFFFFu;
        AppendInteger(out, value, false, digits, 16, hexFlags);
        break;
      }
      case L'f': {
        const double value = DoubleOf(ArgumentAt(args, count, argIndex++));
        wchar_t text[kFormatDoubleCells];
        const int length =
            FormatDouble(text, kFormatDoubleCells, value, precision, precision >= 0, width, flags);
        out.AppendChars(text, length, nullptr, 0);
        break;
      }
      case L's': {
        const OVFormatArg* arg = ArgumentAt(args, count, argIndex++);
        const wchar_t* text = nullptr;
        int length = 0;
        if (arg != nullptr && arg->type == OVFormatArg::kStringObject && arg->value != 0) {
          const OVString* string =
              reinterpret_cast<const OVString*>(static_cast<uintptr_t>(arg->value));
          text = string->GetText();
          length = string->GetLength();
        } else if (arg != nullptr && arg->type == OVFormatArg::kText) {
          text = reinterpret_cast<const wchar_t*>(static_cast<uintptr_t>(arg->value));
          if (text == nullptr) text = L"(null)";
          length = WideTextLength(text);
        }
        // For %s the width is a maximum, not padding: "%3s" cuts abcdef to abc, and (null) to (nu.
        // Precision is ignored.
        if (width >= 0 && length > width) length = width;
        if (text != nullptr && length > 0) out.AppendChars(text, length, nullptr, 0);
        break;
      }
      default:
        // No argument is taken and parsing resumes right behind the character, so "%-5d" writes
        // -5d.
        out.AppendChar(conversion);
        break;
    }
  }
}

// ---- OVString's formatter entry points ----

namespace {

// Formatting into a fresh string leaves the target's characters untouched while arguments may
// still point to them.
OVString FormatNew(const wchar_t* format, const OVFormatArg* const* args, int count) {
  OVString result;
  FormatInto(format, args, count, result);
  return result;
}

}  // namespace

OVString::OVString(const wchar_t* format, const OVFormatArg& a1, const OVFormatArg& a2,
                   const OVFormatArg& a3, const OVFormatArg& a4)
    : OVString() {
  // The count is fixed at 4, so a fifth conversion finds no argument. A slot of type kNone reads
  // as zero or as nothing.
  const OVFormatArg* args[4] = {&a1, &a2, &a3, &a4};
  FormatInto(format, args, 4, *this);
}

OVString::OVString(const wchar_t* format, const OVFormatArg& a1, const OVFormatArg& a2,
                   const OVFormatArg& a3, const OVFormatArg& a4, const OVFormatArg& a5,
                   const OVFormatArg& a6, const OVFormatArg& a7, const OVFormatArg& a8,
                   const OVFormatArg& a9, const OVFormatArg& a10, const OVFormatArg& a11,
                   const OVFormatArg& a12, const OVFormatArg& a13, const OVFormatArg& a14,
                   const OVFormatArg& a15, const OVFormatArg& a16, const OVFormatArg& a17,
                   const OVFormatArg& a18, const OVFormatArg& a19, const OVFormatArg& a20)
    : OVString() {
  const OVFormatArg* args[20] = {&a1,  &a2,  &a3,  &a4,  &a5,  &a6,  &a7,  &a8,  &a9,  &a10,
                                 &a11, &a12, &a13, &a14, &a15, &a16, &a17, &a18, &a19, &a20};
  FormatInto(format, args, 20, *this);
}

OVString& OVString::Format(const wchar_t* format, const OVFormatArg& a1, const OVFormatArg& a2,
                           const OVFormatArg& a3, const OVFormatArg& a4) {
  // The array holds addresses of the caller's arguments; temporaries made in the call live until
  // its full expression ends, so they outlast the formatting.
  const OVFormatArg* args[4] = {&a1, &a2, &a3, &a4};
  return FormatArgs(format, args, 4);
}

OVString& OVString::FormatMany(const wchar_t* format, const OVFormatArg& a1, const OVFormatArg& a2,
                               const OVFormatArg& a3, const OVFormatArg& a4, const OVFormatArg& a5,
                               const OVFormatArg& a6, const OVFormatArg& a7, const OVFormatArg& a8,
                               const OVFormatArg& a9, const OVFormatArg& a10,
                               const OVFormatArg& a11, const OVFormatArg& a12,
                               const OVFormatArg& a13, const OVFormatArg& a14,
                               const OVFormatArg& a15, const OVFormatArg& a16,
                               const OVFormatArg& a17, const OVFormatArg& a18,
                               const OVFormatArg& a19, const OVFormatArg& a20) {
  const OVFormatArg* args[20] = {&a1,  &a2,  &a3,  &a4,  &a5,  &a6,  &a7,  &a8,  &a9,  &a10,
                                 &a11, &a12, &a13, &a14, &a15, &a16, &a17, &a18, &a19, &a20};
  return FormatArgs(format, args, 20);
}

// Replaces the whole text, so a null format leaves the string empty.
OVString& OVString::FormatArgs(const wchar_t* format, const OVFormatArg* const* args, int count) {
  *this = FormatNew(format, args, count);
  return *this;
}

OVString& OVString::AppendFormat(const wchar_t* format, const OVFormatArg& a1,
                                 const OVFormatArg& a2, const OVFormatArg& a3,
                                 const OVFormatArg& a4) {
  const OVFormatArg* args[4] = {&a1, &a2, &a3, &a4};
  return AppendFormatArgs(format, args, 4);
}

OVString& OVString::AppendFormatMany(
    const wchar_t* format, const OVFormatArg& a1, const OVFormatArg& a2, const OVFormatArg& a3,
    const OVFormatArg& a4, const OVFormatArg& a5, const OVFormatArg& a6, const OVFormatArg& a7,
    const OVFormatArg& a8, const OVFormatArg& a9, const OVFormatArg& a10, const OVFormatArg& a11,
    const OVFormatArg& a12, const OVFormatArg& a13, const OVFormatArg& a14,
    const OVFormatArg& a15, const OVFormatArg& a16, const OVFormatArg& a17,
    const OVFormatArg& a18, const OVFormatArg& a19, const OVFormatArg& a20) {
  const OVFormatArg* args[20] = {&a1,  &a2,  &a3,  &a4,  &a5,  &a6,  &a7,  &a8,  &a9,  &a10,
                                 &a11, &a12, &a13, &a14, &a15, &a16, &a17, &a18, &a19, &a20};
  return AppendFormatArgs(format, args, 20);
}

OVString& OVString::AppendFormatArgs(const wchar_t* format, const OVFormatArg* const* args,
                                     int count) {
  // The result is complete before Append changes this string, so a string holding ab can append
  // "/%s" of itself and become ab/ab.
  Append(FormatNew(format, args, count));
  return *this;
}
