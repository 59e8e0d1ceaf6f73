/*
 * Converts between the program's string, array and buffer types and the standard containers that
 * tests compare. The conversions of single strings and buffers carry an explicit length, so
 * embedded zeros survive, and the GoogleTest printer goes through the same Wide conversion as the
 * comparisons.
 */
#include "testing/OVTestStrings.h"

#include <gtest/gtest.h>

#include <ostream>

#include "core/OVStringEdit.h"

namespace ovtest {

std::wstring Wide(const OVString& text) {
  return std::wstring(text.GetText(), static_cast<size_t>(text.GetLength()));
}

OVString Units(const wchar_t* units, int count) { return ovcore::MakeStringFromUnits(units, count); }

std::vector<std::wstring> ToTexts(const OVStringArray& array) {
  std::vector<std::wstring> texts;
  // Built from the pointer alone, so unlike Wide the copy ends at the first NUL.
  for (int i = 0; i < array.GetCount(); ++i) texts.emplace_back(array[i].GetText());
  return texts;
}

std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
    if (end == std::wstring::npos) return parts;
    // After a trailing separator start equals the text's length, which substr accepts: "a," gives
    // "a" and then an empty part.
    start = end + 1;
  }
}

std::vector<uint8_t> Contents(const OVByteBuffer& buffer) {
  return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

OVByteBuffer MakeBuffer(const std::vector<uint8_t>& bytes) {
  OVByteBuffer buffer;
  buffer.SetData(bytes.data(), static_cast<int>(bytes.size()));
  return buffer;
}

}  // namespace ovtest

void PrintTo(const OVString& text, std::ostream* out) { *out << ::testing::PrintToString(ovtest::Wide(text)); }
