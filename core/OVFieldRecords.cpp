// Length-prefixed field records on OVString: writers that append one field, the
// sequential reader that walks a record with a position and the front readers that take
// the first field off the text.
//
// Only the length is trusted to find a value's end, so values may hold any characters.
// Records come from files and other processes: a length that overflows or runs past the
// text is refused, never read.

#include "core/OVFieldRecords.h"

#include <cstdint>
#include <cstring>
#include <cwchar>

#include "core/OVNumbers.h"
#include "core/OVStringEdit.h"

namespace {

bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Reads ASCII digits at text[*position] within length into *value, moving *position
// past each digit read. False when no digit stands there or the value overflows an int
// (the position then rests after the digit that overflowed).
bool ReadFieldLength(const wchar_t* text, int length, int* position, int* value) {
  int64_t number = 0;
  int start = *position;
  while (*position < length && IsAsciiDigit(text[*position])) {
    number = number * 10 + (text[*position] - L'0');
    ++*position;
    if (number > INT32_MAX) return false;
  }
  if (*position == start) return false;
  *value = static_cast<int>(number);
  return true;
}

}  // namespace

int MaxFieldsRemaining(const OVString& record, int position) {
  int length = record.GetLength();
  if (position < 0 || position >= length) return 0;
  return (length - position) / kMinimumFieldLength;
}

// ---- Writers ----

namespace {

// Appends one field holding units characters of value (NUL units included: the length
// prefix carries them) to record; returns the new length.
int AppendField(OVString& record, const wchar_t* value, size_t valueUnits) {
  const int length = record.GetLength();
  wchar_t digits[24];
  int digitCount = 0;
  for (size_t rest = valueUnits; digitCount == 0 || rest > 0; rest /= 10) {
    digits[digitCount++] = static_cast<wchar_t>(L'0' + rest % 10);
  }
  const int64_t fieldLength = static_cast<int64_t>(valueUnits) + digitCount + 3;
  const int64_t total = length + fieldLength;
  // A field that would not fit an OVString's length is not written.
  if (total > INT32_MAX - 1024) return length;
  const int newLength = static_cast<int>(total);
  // A value taken from the record's own buffer (a record written into itself) would
  // be read from freed memory once the buffer grows below; copy it first.
  OVString ownValue;
  const wchar_t* text = record.GetText();
  const uintptr_t valueAddress = reinterpret_cast<uintptr_t>(value);
  if (valueUnits > 0 && valueAddress >= reinterpret_cast<uintptr_t>(text) &&
      valueAddress <= reinterpret_cast<uintptr_t>(text + length)) {
    ownValue = ovcore::MakeStringFromUnits(value, static_cast<int>(valueUnits));
    value = ownValue.GetText();
  }
  // Records are built one field after another: growing in 1,024-unit steps spares most
  // of the reallocations.
  wchar_t* buffer = record.LockBuffer((newLength / 1024 + 1) * 1024, false, true);
  wchar_t* write = buffer + length;
  *write++ = L'(';
  while (digitCount > 0) *write++ = digits[--digitCount];
  *write++ = L':';
  if (valueUnits > 0) {
    memcpy(write, value, valueUnits * sizeof(wchar_t));
    write += valueUnits;
  }
  *write = L')';
  record.ReleaseBuffer(newLength);
  return newLength;
}

}  // namespace

int OVString::SerializeText(const wchar_t* value) {
  return AppendField(*this, value, value == nullptr ? 0 : wcslen(value));
}

int OVString::SerializeText(const OVString& value) {
  return AppendField(*this, value.GetText(), static_cast<size_t>(value.GetLength()));
}

int OVString::SerializeInt(int value) {
  wchar_t digits[32];
  int position = 0;
  ::FormatInteger(digits, 32, &position, value, 0, 10, 0);
  digits[position] = 0;
  return SerializeText(digits);
}

int OVString::SerializeDouble(double value) {
  wchar_t digits[kFormatDoubleCells];
  ::FormatDouble(digits, kFormatDoubleCells, value, -1, false, 0, 0);
  return SerializeText(digits);
}

// ---- Sequential readers ----

bool OVString::LoadField(int* position, OVString& out, const wchar_t* defaultValue) const {
  // Reading into the record itself would destroy what is being read.
  if (&out == this || position == nullptr) return false;
  const int length = GetLength();
  int at = *position;
  bool read = false;
  int valueLength = 0;
  int valueStart = 0;
  if (at >= 0 && at < length && text_[at] == L'(') {
    ++at;
    if (ReadFieldLength(text_, length, &at, &valueLength) && at < length) {
      if (text_[at++] == L':') {
        valueStart = at;
        // The value and its ')' must lie inside the text; 64-bit so no sum can wrap.
        if (static_cast<int64_t>(valueLength) + 1 <= static_cast<int64_t>(length) - at &&
            text_[at + valueLength] == L')') {
          at += valueLength + 1;
          read = true;
        }
      }
    }
  }
  *position = at;
  if (read) {
    out = ovcore::MakeStringFromUnits(text_ + valueStart, valueLength);
  } else {
    out = OVString(defaultValue);
  }
  return read;
}

int OVString::LoadInt(int* position, int defaultValue) const {
  OVString value;
  LoadField(position, value, L"");
  return value.IsEmpty() ? defaultValue : ::ParseInt(value.GetText());
}

// ---- Front readers ----

bool OVString::IsFieldStart(const wchar_t* text) {
  if (text == nullptr || text[0] != L'(' || !IsAsciiDigit(text[1])) return false;
  const wchar_t* at = text + 2;
  while (IsAsciiDigit(*at)) ++at;
  return *at == L':';
}

OVString& OVString::LoadText(OVString& out, const wchar_t* defaultValue, bool remove) {
  OVString value(defaultValue);
  const int length = GetLength();
  if (length > 1 && IsFieldStart(text_)) {
    // IsFieldStart saw the digits and the ':' that ends them. The length reads as
    // ParseInt reads it, saturating, and the value is cut at the end of the text: this
    // reader takes what there is and never reads past it.
    int colon = 1;
    while (IsAsciiDigit(text_[colon])) ++colon;
    const int64_t valueLength = ::ParseInt(text_ + 1);
    const int available = length - (colon + 1);
    const int taken = valueLength < available ? static_cast<int>(valueLength) : available;
    value = ovcore::MakeStringFromUnits(text_ + colon + 1, taken);
    // This reader does not look at the closing ')': the field with its ')' is removed,
    // or the whole text when the field runs past its end.
    if (remove) {
      const int64_t fieldLength = valueLength + colon + 2;
      if (fieldLength >= length) {
        Empty();
      } else {
        RemoveLeft(static_cast<int>(fieldLength));
      }
    }
  }
  out = value;
  return out;
}

int OVString::LoadIntAt(int defaultValue, bool remove) {
  OVString value;
  LoadText(value, L"", remove);
  return value.IsEmpty() ? defaultValue : ::ParseInt(value.GetText());
}

double OVString::LoadDouble(double defaultValue, bool remove) {
  OVString value;
  LoadText(value, L"", remove);
  return value.IsEmpty() ? defaultValue : ::ParseDouble(value.GetText(), nullptr, true, kParseNoLimit);
}
