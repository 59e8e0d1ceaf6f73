// Comparing and splicing the edit field's texts in place.

#include "ui/controls/edit/OVEditSplice.h"

#include <algorithm>
#include <cstring>

namespace ovui {

namespace {

// Units compared by memcmp before the single steps: long equal runs go at its speed.
constexpr int kBlock = 1024;

}  // namespace

int CommonPrefix(const wchar_t* a, const wchar_t* b, int length) {
  int at = 0;
  while (at + kBlock <= length && std::memcmp(a + at, b + at, kBlock * sizeof(wchar_t)) == 0) at += kBlock;
  while (at < length && a[at] == b[at]) ++at;
  return at;
}

int CommonSuffix(const wchar_t* a, int aLength, const wchar_t* b, int bLength, int limit) {
  int at = 0;
  while (at + kBlock <= limit &&
         std::memcmp(a + aLength - at - kBlock, b + bLength - at - kBlock, kBlock * sizeof(wchar_t)) == 0) {
    at += kBlock;
  }
  while (at < limit && a[aLength - at - 1] == b[bLength - at - 1]) ++at;
  return at;
}

bool SameUnits(const OVString& a, const OVString& b) {
  if (a.GetText() == b.GetText()) return true;
  return a.GetLength() == b.GetLength() &&
         std::memcmp(a.GetText(), b.GetText(), static_cast<size_t>(a.GetLength()) * sizeof(wchar_t)) == 0;
}

bool SameAsChanged(const OVString& text, const OVString& base, int at, int removedLength, const OVString& inserted) {
  if (removedLength == 0 && inserted.GetLength() == 0) return SameUnits(text, base);
  const int baseLength = base.GetLength();
  const int insertedLength = inserted.GetLength();
  if (at < 0 || removedLength < 0 || at + removedLength > baseLength) return false;
  const int rest = baseLength - at - removedLength;
  if (text.GetLength() != at + insertedLength + rest) return false;
  const wchar_t* units = text.GetText();
  auto same = [](const wchar_t* a, const wchar_t* b, int count) {
    return std::memcmp(a, b, static_cast<size_t>(count) * sizeof(wchar_t)) == 0;
  };
  return same(units, base.GetText(), at) && same(units + at, inserted.GetText(), insertedLength) &&
         same(units + at + insertedLength, base.GetText() + at + removedLength, rest);
}

void SpliceText(OVString& text, int start, int end, const wchar_t* insert, int count) {
  const int length = text.GetLength();
  if (start == end && count == 0) return;
  const int total = length - (end - start) + count;
  // Room for the longer of the two, so that the units after the change can move either
  // way inside the one buffer; a buffer that must grow grows by the string's steps.
  wchar_t* buffer = text.LockBuffer(std::max(length, total), false, true);
  std::memmove(buffer + start + count, buffer + end, static_cast<size_t>(length - end) * sizeof(wchar_t));
  if (count > 0) std::memcpy(buffer + start, insert, static_cast<size_t>(count) * sizeof(wchar_t));
  text.ReleaseBuffer(total);
}

OVString CopyOfUnits(const wchar_t* text, int count) {
  OVString copy;
  if (count <= 0) return copy;
  wchar_t* buffer = copy.LockBuffer(count, true, false);
  std::memcpy(buffer, text, static_cast<size_t>(count) * sizeof(wchar_t));
  copy.ReleaseBuffer(count);
  return copy;
}

}  // namespace ovui
