#include "core/OVRelativePath.h"

#include <cwchar>

namespace {

// Characters a name of ours never holds, beside the control characters.
bool IsForbiddenCharacter(wchar_t c) {
  return c < 0x20 || c == L'<' || c == L'>' || c == L'"' || c == L'|' || c == L'?' || c == L'*' || c == L':';
}

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// Windows opens a device for these names in any folder, with any extension.
bool IsDeviceName(const wchar_t* name, size_t length) {
  size_t stem = 0;
  while (stem < length && name[stem] != L'.') ++stem;
  auto is = [&](const wchar_t* device) { return wcslen(device) == stem && _wcsnicmp(name, device, stem) == 0; };
  if (is(L"CON") || is(L"PRN") || is(L"AUX") || is(L"NUL") || is(L"CONIN$") || is(L"CONOUT$")) return true;
  if (stem == 4 && (_wcsnicmp(name, L"COM", 3) == 0 || _wcsnicmp(name, L"LPT", 3) == 0)) {
    // COM1..COM9 and LPT1..LPT9, and the superscript digits Windows also maps.
    const wchar_t digit = name[3];
    return (digit >= L'1' && digit <= L'9') || digit == 0x00B9 || digit == 0x00B2 || digit == 0x00B3;
  }
  return false;
}

bool IsSafeComponent(const wchar_t* name, size_t length) {
  if (length == 0) return false;
  if (name[length - 1] == L'.' || name[length - 1] == L' ') return false;  // also "." and ".."
  for (size_t i = 0; i < length; ++i) {
    if (IsForbiddenCharacter(name[i])) return false;
  }
  return !IsDeviceName(name, length);
}

}  // namespace

bool IsSafeRelativePath(const wchar_t* path, bool folderEnd) {
  if (path == nullptr || path[0] == L'\0' || IsSeparator(path[0])) return false;
  size_t length = wcslen(path);
  if (folderEnd && IsSeparator(path[length - 1])) --length;
  size_t start = 0;
  for (size_t i = 0; i <= length; ++i) {
    if (i < length && !IsSeparator(path[i])) continue;
    if (!IsSafeComponent(path + start, i - start)) return false;
    start = i + 1;
  }
  return true;
}
