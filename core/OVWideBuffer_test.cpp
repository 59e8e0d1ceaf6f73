/*
 * Checks both converters on null, empty and ordinary texts, on characters outside ASCII and, for
 * UTF-8, on invalid bytes. Most results pass through Take, which frees the buffer and returns a
 * comparable string.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "core/OVWideBuffer.h"

namespace {

// Owns the buffer as an array, so it is released with delete[] after the text is copied; null
// becomes a visible marker.
std::wstring Take(wchar_t* buffer) {
  std::unique_ptr<wchar_t[]> owner(buffer);
  return buffer == nullptr ? std::wstring(L"(null)") : std::wstring(buffer);
}

}  // namespace

TEST(OVWideBuffer, AnsiToWideBuffer_ConvertsThroughTheAnsiCodePage) {
  EXPECT_EQ(Take(AnsiToWideBuffer(nullptr)), L"(null)");
  wchar_t* empty = AnsiToWideBuffer("");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], L'\0');
  delete[] empty;
  EXPECT_EQ(Take(AnsiToWideBuffer("plain text")), L"plain text");
  // The byte 0xE9 is whatever the ANSI code page says; the system is the oracle.
  const char accented[] = "caf\xE9";
  wchar_t expected[8] = {};
  ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, accented, -1, expected, 8), 0);
  EXPECT_EQ(Take(AnsiToWideBuffer(accented)), expected);
}

// Three notes in a row need six units, which tests the buffer size. "a\xFF" is a separate literal
// because the 'b' would otherwise extend the hex escape.
TEST(OVWideBuffer, Utf8ToWideBuffer_DecodesIncludingPairsAndInvalidBytes) {
  struct Case {
    const char* utf8;
    const wchar_t* wide;
  };
  const Case cases[] = {
      {"", L""},
      {"abc", L"abc"},
      {"\xC3\xA9t\xC3\xA9", L"\u00E9t\u00E9"},
      {"\xE4\xB8\xAD", L"\u4E2D"},
      {"\xF0\x9F\x8E\xB5 note", L"\U0001F3B5 note"},
      {"\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5", L"\U0001F3B5\U0001F3B5\U0001F3B5"},
      {"a\xFF" "b", L"a\u00FFb"},
      {"\xC3", L"\u00C3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Take(Utf8ToWideBuffer(c.utf8)), c.wide);
  }
  EXPECT_EQ(Take(Utf8ToWideBuffer(nullptr)), L"(null)");
}
