/*
 * Turns named text settings into the typed fields of a ReaderRequest and supplies helpers for
 * header text, BSTR results and module lifetime. SetList cuts a list into pairs and passes each to
 * Set, which picks the field by name and converts the text; a later value for the same name
 * replaces the earlier one. Headers are brought into one form before they are stored, and
 * FindHeader searches text of that form as well as plain "\n" lines.
 */
#include "modules/reader/OVReaderRequest.h"

#include <cwchar>
#include <cwctype>

namespace ovreader {
namespace {

wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

// Only the exact text "1" means on; "true", "01" and null all mean off.
bool IsOn(const wchar_t* value) { return value != nullptr && wcscmp(value, L"1") == 0; }

std::wstring Trim(const std::wstring& text) {
  size_t first = 0;
  while (first < text.size() && (text[first] == L' ' || text[first] == L'\t')) ++first;
  size_t last = text.size();
  while (last > first && (text[last - 1] == L' ' || text[last - 1] == L'\t' || text[last - 1] == L'\r')) --last;
  return text.substr(first, last - first);
}

// A decimal offset; -1 for anything else (a sign, letters, overflow).
int64_t ParseOffset(const wchar_t* text) {
  if (text == nullptr || *text == L'\0') return -1;
  int64_t value = 0;
  for (const wchar_t* c = text; *c != L'\0'; ++c) {
    if (*c < L'0' || *c > L'9') return -1;
    // Tested before the multiplication, because signed overflow is undefined: below this bound
    // value * 10 + 9 still fits.
    if (value > (INT64_MAX - 9) / 10) return -1;
    value = value * 10 + (*c - L'0');
  }
  return value;
}

}  // namespace

bool SameName(const std::wstring& a, const wchar_t* b) {
  if (b == nullptr) return a.empty();
  size_t i = 0;
  for (; i < a.size() && b[i] != L'\0'; ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  // Both names must end together, otherwise "RANGE" would match "RANGE_START".
  return i == a.size() && b[i] == L'\0';
}

void ReaderRequest::Set(const wchar_t* name, const wchar_t* value) {
  if (name == nullptr) return;
  const std::wstring key(name);
  const std::wstring text(value != nullptr ? value : L"");
  if (SameName(key, L"HTTPREQUEST_TYPE")) {
    method = text;
  } else if (SameName(key, L"INFO_HEADERS")) {
    headers = NormalizeHeaderLines(text);
  } else if (SameName(key, L"USE_CACHE")) {
    useCache = IsOn(value);
  } else if (SameName(key, L"RANGE_START")) {
    const int64_t offset = ParseOffset(value);
    // Text that is no offset arrives as -1 and resets the start to 0; an earlier offset is not
    // kept.
    rangeStart = offset > 0 ? offset : 0;
  } else if (SameName(key, L"SUCCEED_ON_ERROR")) {
    succeedOnError = IsOn(value);
  } else if (SameName(key, L"IGNORE UNKNOWN CERTIFICATE")) {
    ignoreUnknownCertificate = IsOn(value);
  } else if (SameName(key, L"USER_AGENT")) {
    userAgent = text;
  } else if (SameName(key, L"READ_ONLY")) {
    readOnly = IsOn(value);
  }
}

void ReaderRequest::SetList(const wchar_t* namesAndValues) {
  if (namesAndValues == nullptr) return;
  const std::wstring list(namesAndValues);
  size_t at = 0;
  // For "A|1|B|2" the first round sets A to "1" and moves at to 4, where B begins. "A||B|2" sets A
  // to an empty value.
  while (at <= list.size()) {
    const size_t nameEnd = list.find(L'|', at);
    if (nameEnd == std::wstring::npos) break;  // a name without a value
    const size_t valueEnd = list.find(L'|', nameEnd + 1);
    const std::wstring name = list.substr(at, nameEnd - at);
    const std::wstring value =
        list.substr(nameEnd + 1, (valueEnd == std::wstring::npos ? list.size() : valueEnd) - nameEnd - 1);
    Set(name.c_str(), value.c_str());
    if (valueEnd == std::wstring::npos) break;
    at = valueEnd + 1;
  }
}

std::wstring NormalizeHeaderLines(const std::wstring& lines) {
  std::wstring result;
  std::wstring line;
  auto finishLine = [&] {
    if (!line.empty()) {
      // The separator goes in front of every line but the first, so the result never ends with
      // one.
      if (!result.empty()) result += L"\r\n";
      result += line;
    }
    line.clear();
  };
  for (wchar_t c : lines) {
    if (c == L'\n') {
      finishLine();
    } else if (c != L'\r') {
      line += c;
    }
  }
  // The last line may lack its "\n" and would be lost without this call.
  finishLine();
  return result;
}

bool UnknownCertificatesAllowed() {
  wchar_t value[8] = {};
  const DWORD length = GetEnvironmentVariableW(kAllowUnknownCertificateVariable, value, 8);
  // The call returns the length without the terminator, 0 when the variable is absent, or the
  // needed size when the buffer is too small, so 1 means exactly one character.
  return length == 1 && value[0] == L'1';
}

bool StoreInfo(BSTR* out, const std::wstring& value) {
  if (out == nullptr) return false;
  *out = nullptr;
  if (value.empty()) return false;
  *out = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
  return *out != nullptr;
}

std::wstring FindHeader(const std::wstring& headerLines, const wchar_t* name) {
  if (name == nullptr || *name == L'\0') return std::wstring();
  const size_t nameLength = wcslen(name);
  size_t at = 0;
  while (at < headerLines.size()) {
    size_t end = headerLines.find(L'\n', at);
    if (end == std::wstring::npos) end = headerLines.size();
    const std::wstring line = headerLines.substr(at, end - at);
    // The colon must directly follow the name, so "Content" does not find "Content-Type: x". The
    // size test comes first to keep the index in range.
    if (line.size() > nameLength && line[nameLength] == L':' && SameName(line.substr(0, nameLength), name)) {
      // Trim also removes the "\r" that splitting at "\n" leaves behind.
      return Trim(line.substr(nameLength + 1));
    }
    at = end + 1;
  }
  return std::wstring();
}

HMODULE AddModuleReference() {
  HMODULE module = nullptr;
  // Without the unchanged-refcount flag this call raises the module's reference count, which the
  // receiver must release.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                     reinterpret_cast<LPCWSTR>(&AddModuleReference), &module);
  return module;
}

}  // namespace ovreader
