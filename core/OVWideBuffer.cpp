// Wide-character copies of 8-bit C strings in new[] buffers.

#include "core/OVWideBuffer.h"

#include <windows.h>

#include "core/OVEncoding.h"

wchar_t* AnsiToWideBuffer(const char* text) {
  if (text == nullptr) return nullptr;
  // With -1 the count includes the terminator, so an empty text gives a buffer of one.
  const int units = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (units <= 0) return nullptr;
  wchar_t* buffer = new wchar_t[units];
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, buffer, units) != units) {
    delete[] buffer;
    return nullptr;
  }
  buffer[units - 1] = 0;
  return buffer;
}

wchar_t* Utf8ToWideBuffer(const char* text) {
  if (text == nullptr) return nullptr;
  // The count is of UTF-16 units, pairs counted twice, so the decoder always fits.
  wchar_t* buffer = new wchar_t[CountUtf8Characters(text) + 1];
  Utf8ToWideCount(text, buffer, true);
  return buffer;
}
