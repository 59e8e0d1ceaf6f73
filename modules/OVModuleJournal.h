#pragma once
// The module journal: a record of what the modules were asked to do, in order, kept
// in the process environment variable OV_MODULE_JOURNAL so that it crosses module
// boundaries without any shared code. It is written only while that variable exists
// (tests create it); a product process never has it, and then nothing happens.
//
// Threading: appends from several threads may interleave; the tests that read the
// journal drive the modules from one thread.

#include <windows.h>

#include <string>

namespace ovjournal {

constexpr wchar_t kVariable[] = L"OV_MODULE_JOURNAL";
// Every journal starts with this character, so that an empty journal still exists.
constexpr wchar_t kStart = L'>';

inline std::wstring ReadRaw() {
  DWORD size = GetEnvironmentVariableW(kVariable, nullptr, 0);
  if (size == 0) return std::wstring();
  std::wstring value(size, L'\0');
  DWORD length = GetEnvironmentVariableW(kVariable, value.data(), size);
  value.resize(length < size ? length : 0);
  return value;
}

// Appends "entry;" when the journal exists.
inline void Append(const std::wstring& entry) {
  std::wstring value = ReadRaw();
  if (value.empty()) return;
  value += entry;
  value += L';';
  SetEnvironmentVariableW(kVariable, value.c_str());
}

// Starts an empty journal.
inline void Start() {
  const wchar_t start[2] = {kStart, L'\0'};
  SetEnvironmentVariableW(kVariable, start);
}

// Removes the journal; modules stop writing.
inline void Stop() { SetEnvironmentVariableW(kVariable, nullptr); }

// The entries written since Start ("a;b;"), empty when there is no journal.
inline std::wstring Read() {
  std::wstring value = ReadRaw();
  return value.empty() ? value : value.substr(1);
}

}  // namespace ovjournal
