#pragma once
// The request values a reader is given (SetInfo, SetInfoList) and the helpers every
// reader of the module shares: handing out response values as BSTRs and the module's
// own reference for threads that must outlive a FreeLibrary.
//
// Threading: a ReaderRequest belongs to its reader and is used by the reader's thread.

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <string>

namespace ovreader {

// Environment variable that lets "IGNORE UNKNOWN CERTIFICATE" take effect in this
// process (tests of servers with their own authority, a diagnosis on a user's machine).
constexpr wchar_t kAllowUnknownCertificateVariable[] = L"OV_READER_ALLOW_UNKNOWN_CERTIFICATE";

struct ReaderRequest {
  std::wstring method;        // empty: GET
  std::wstring headers;       // lines separated by "\r\n", no empty lines, no trailing "\r\n"
  std::wstring userAgent;     // empty: the module's own
  bool useCache = false;
  bool succeedOnError = false;
  bool ignoreUnknownCertificate = false;  // asked for; whether it applies is another matter
  bool readOnly = false;
  int64_t rangeStart = 0;

  // One value by name, compared without regard to case; unknown names are ignored. A
  // null value counts as empty.
  void Set(const wchar_t* name, const wchar_t* value);
  // "name|value|name|value"; a name without a value is ignored.
  void SetList(const wchar_t* namesAndValues);
};

// Header lines as one "\r\n"-separated text: "\n" and "\r\n" both end a line, a lone
// "\r" is dropped, empty lines are dropped.
std::wstring NormalizeHeaderLines(const std::wstring& lines);

// True when the process allows certificates of unknown authorities to be accepted.
bool UnknownCertificatesAllowed();

// *out = a new BSTR of value (when out is not null); false, with *out null, when value
// is empty.
bool StoreInfo(BSTR* out, const std::wstring& value);

// Case-insensitive comparison of two names (ASCII letters fold).
bool SameName(const std::wstring& a, const wchar_t* b);

// The value of a header in "\n"-separated header lines: the text after the first line's
// "name:" (name compared without regard to case), trimmed; empty when absent.
std::wstring FindHeader(const std::wstring& headerLines, const wchar_t* name);

// A new reference to this module for a thread that may outlive the loader's
// FreeLibrary: the thread ends with FreeLibraryAndExitThread on it.
HMODULE AddModuleReference();

}  // namespace ovreader
