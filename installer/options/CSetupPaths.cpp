#include "installer/options/CSetupPaths.h"

#include <windows.h>

#include <cwchar>

#include "system/paths/OVPaths.h"

namespace ovsetup {

namespace {

// Characters Windows refuses in a name, and the separators and colon that would give a
// part a folder, a drive or a stream of its own.
bool IsForbiddenCharacter(wchar_t c) { return c < 32 || std::wcschr(L"<>:\"|?*\\/", c) != nullptr; }

bool IsDeviceName(const OVString& part) {
  OVString base = part.LeftOfChar(L'.');
  base.TrimRight();
  base.MakeUpper();
  static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"};
  for (const wchar_t* device : kDevices) {
    if (base == device) return true;
  }
  return base.GetLength() == 4 && (base.BeginsWith(L"COM") || base.BeginsWith(L"LPT")) && base[3] >= L'1' &&
         base[3] <= L'9';
}

OVString WithTrailingBackslash(const OVString& folder) {
  OVString result(folder);
  if (!result.IsEmpty() && !result.EndsWithChar(L'\\')) result.AppendChar(L'\\');
  return result;
}

}  // namespace

bool IsSafeNamePart(const OVString& part) {
  if (part.IsEmpty()) return false;
  // "." and "..", and names Windows shortens into other names by dropping trailing dots
  // and blanks.
  const wchar_t last = part.GetLastChar();
  if (last == L'.' || last == L' ') return false;
  for (int i = 0; i < part.GetLength(); ++i) {
    if (IsForbiddenCharacter(part[i])) return false;
  }
  return !IsDeviceName(part);
}

bool JoinInsideFolder(const OVString& folder, const OVString& relative, OVString& out) {
  out.Empty();
  if (folder.IsEmpty() || relative.IsEmpty()) return false;
  OVString joined = WithTrailingBackslash(folder);
  bool any = false;
  int start = 0;
  const int length = relative.GetLength();
  while (start <= length) {
    int end = start;
    while (end < length && relative[end] != L'\\' && relative[end] != L'/') ++end;
    if (end > start) {
      const OVString part = relative.Mid(start, end - start);
      if (!IsSafeNamePart(part)) return false;
      if (any) joined.AppendChar(L'\\');
      joined.Append(part);
      any = true;
    } else if (start == 0 && length > 0) {
      return false;  // a leading separator: a path from the root
    }
    start = end + 1;
  }
  if (!any) return false;
  const wchar_t lastCharacter = relative.GetLastChar();
  if (lastCharacter == L'\\' || lastCharacter == L'/') joined.AppendChar(L'\\');
  out = joined;
  return true;
}

bool IsPathInsideFolder(const OVString& path, const OVString& folder) {
  const OVString base = WithTrailingBackslash(folder);
  if (base.IsEmpty() || path.GetLength() <= base.GetLength()) return false;
  if (path.CompareBeginning(base, false, 1) != 0) return false;
  // What follows the folder must be safe parts only ("..", a stream colon and the like
  // would lead out again).
  OVString rest;
  return JoinInsideFolder(base, path.MidToEnd(base.GetLength()), rest);
}

OVString GetFullPathForm(const OVString& path) {
  OVString probe(path);
  probe.ReplaceChar(L'/', L'\\');
  if (!IsFullLocalPath(probe)) return OVString();
  wchar_t buffer[MAX_PATH * 2];
  const DWORD length = GetFullPathNameW(probe, MAX_PATH * 2, buffer, nullptr);
  if (length == 0 || length >= MAX_PATH * 2) return OVString();
  return OVString(buffer, static_cast<int>(length));
}

OVString GetFullFolderForm(const OVString& folder) { return WithTrailingBackslash(GetFullPathForm(folder)); }

bool IsReparsePoint(const OVString& path) {
  OVString trimmed(path);
  trimmed.TrimRightChar(L'\\');
  const DWORD attributes = GetFileAttributesW(trimmed);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace ovsetup
