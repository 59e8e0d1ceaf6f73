// Version resources through the wide functions of Version.dll, and 64-bit versions.

#include "system/info/OVVersionInfo.h"

#include <cwchar>

#include "core/OVStringArray.h"
#include "system/files/OVFileNames.h"
#include "system/modules/OVModuleLoader.h"
#include "system/process/OVApplication.h"

namespace {

// The buffer of a formatted value path.
constexpr int kValuePathLength = 1024;

// One entry of the resource's translation table: two 16-bit words, the language first, laid out so
// that the bytes can be read in place. Language 0x0409 with code page 0x04B0 becomes "040904b0" in
// a value path.
struct Translation {
  WORD language;
  WORD codePage;
};

}  // namespace

OVVersionInfo::OVVersionInfo() {
  LoadVersionLibrary();
}

OVVersionInfo::OVVersionInfo(const OVString& path) {
  LoadVersionLibrary();
  Load(path);
}

OVVersionInfo::~OVVersionInfo() {
  Clear();
  library_.Free();
}

// The pointers are set to null before loading, so a failed reload cannot leave functions from an
// earlier load in use.
bool OVVersionInfo::LoadVersionLibrary() {
  Clear();
  getSize_ = nullptr;
  getInfo_ = nullptr;
  query_ = nullptr;
  if (library_.Load(L"Version.dll")) {
    getSize_ = ovsystem::ExportAs<SizeFunction>(library_.GetProcAddress("GetFileVersionInfoSizeW"));
    getInfo_ = ovsystem::ExportAs<InfoFunction>(library_.GetProcAddress("GetFileVersionInfoW"));
    query_ = ovsystem::ExportAs<QueryFunction>(library_.GetProcAddress("VerQueryValueW"));
  }
  return IsLibraryLoaded();
}

bool OVVersionInfo::IsLibraryLoaded() const {
  // All three are needed to read anything, so a library lacking one of them counts as not loaded.
  return getSize_ != nullptr && getInfo_ != nullptr && query_ != nullptr;
}

// fixed_ points into data_, so the two are dropped together. The library and its functions stay,
// which lets Load begin with this call.
void OVVersionInfo::Clear() {
  path_.Empty();
  delete[] data_;
  data_ = nullptr;
  fixed_ = nullptr;
  handle_ = 0;
}

HRESULT OVVersionInfo::Load(const OVString& path) {
  Clear();
  // Set before the file is read, but kept only on success: every failing route below ends in the
  // Clear that empties it again.
  path_ = path;
  if (IsLibraryLoaded() && FileExists(path, true)) {
    const DWORD size = getSize_(path, &handle_);
    if (size > 0) {
      data_ = new uint8_t[size]();
      if (getInfo_(path, handle_, size, data_)) return S_OK;
    }
  }
  Clear();
  return E_FAIL;
}

// The query returns a pointer into data_ and not a copy, so fixed_ is valid only until the next
// Clear or Load.
HRESULT OVVersionInfo::LoadFixedInfo() {
  if (data_ == nullptr || !IsLibraryLoaded()) return E_FAIL;
  void* block = nullptr;
  UINT length = 0;
  // The length check keeps a block shorter than the structure from being read past its end.
  if (!query_(data_, L"\\", &block, &length) || block == nullptr || length < sizeof(VS_FIXEDFILEINFO)) {
    return E_FAIL;
  }
  fixed_ = static_cast<VS_FIXEDFILEINFO*>(block);
  // 0xFEEF04BD is the signature that marks a VS_FIXEDFILEINFO. fixed_ is already set when it does
  // not match, so callers must go by the result and not by the pointer.
  return fixed_->dwSignature == 0xFEEF04BD ? S_OK : E_FAIL;
}

HRESULT OVVersionInfo::GetFileVersionText(OVString& out, bool fourParts) {
  out.Empty();
  if (FAILED(LoadFixedInfo())) return E_FAIL;
  // Each 32-bit half holds two parts, the higher one in its high word: MS 0x00050001 is 5 and 1,
  // LS 0x0A281588 is 2600 and 5512.
  const int major = HIWORD(fixed_->dwFileVersionMS);
  const int minor = LOWORD(fixed_->dwFileVersionMS);
  const int build = HIWORD(fixed_->dwFileVersionLS);
  const int revision = LOWORD(fixed_->dwFileVersionLS);
  if (fourParts) {
    out.Format(L"%d.%d.%d.%d", major, minor, build, revision);
  } else {
    out.Format(L"%d.%d.%d", major, minor, build);
  }
  return S_OK;
}

HRESULT OVVersionInfo::GetFileVersion64(uint64_t* out) {
  OVString text;
  // Asks for four parts, since the short form would lose the revision. Each part comes from a
  // 16-bit word, so packing the text again cuts nothing off.
  const HRESULT result = GetFileVersionText(text, true);
  if (out != nullptr) *out = SUCCEEDED(result) ? ParseVersion64(text) : 0;
  return result;
}

// Works in two queries: the first finds the language and code page, the second reads the value at
// the path made from them. out is emptied first, so it holds no old text after a failure.
bool OVVersionInfo::QueryString(OVString& out, const wchar_t* format) {
  out.Empty();
  if (data_ == nullptr || format == nullptr || !IsLibraryLoaded()) return false;
  void* block = nullptr;
  UINT length = 0;
  if (!query_(data_, L"\\VarFileInfo\\Translation", &block, &length) || block == nullptr ||
      length < sizeof(Translation)) {
    return false;
  }
  const Translation first = *static_cast<const Translation*>(block);
  wchar_t valuePath[kValuePathLength];
  // swprintf returns a negative number when the path does not fit the buffer, and that counts as a
  // missing value.
  if (swprintf(valuePath, kValuePathLength, format, first.language, first.codePage) < 0) return false;
  // Cleared so that the translation table's pointer cannot be taken for the value's.
  block = nullptr;
  length = 0;
  if (!query_(data_, valuePath, &block, &length) || block == nullptr) return false;
  // length counts characters, the terminator included when the resource has one.
  out = OVString(static_cast<const wchar_t*>(block), static_cast<int>(length));
  return true;
}

HRESULT OVVersionInfo::GetStringValue(OVString& out, const wchar_t* format) {
  return QueryString(out, format) ? S_OK : E_FAIL;
}

HRESULT OVVersionInfo::GetCompanyName(OVString& out) {
  return GetStringValue(out, L"\\StringFileInfo\\%04x%04x\\CompanyName");
}

HRESULT OVVersionInfo::GetFileDescription(OVString& out) {
  return GetStringValue(out, L"\\StringFileInfo\\%04x%04x\\FileDescription");
}

HRESULT OVVersionInfo::GetLegalCopyright(OVString& out) {
  return GetStringValue(out, L"\\StringFileInfo\\%04x%04x\\LegalCopyright");
}

HRESULT OVVersionInfo::GetProductName(OVString& out) {
  return GetStringValue(out, L"\\StringFileInfo\\%04x%04x\\ProductName");
}

HRESULT OVVersionInfo::GetProductVersionText(OVString& out) {
  return GetStringValue(out, L"\\StringFileInfo\\%04x%04x\\ProductVersion");
}

HRESULT OVVersionInfo::GetProductVersion64(uint64_t* out) {
  OVString text;
  const HRESULT result = GetProductVersionText(text);
  // The text is free-form and is read by ParseVersion64's rules, so "2,5" becomes 2.5.0.0.
  if (out != nullptr) *out = SUCCEEDED(result) ? ParseVersion64(text) : 0;
  return result;
}

uint64_t MakeVersion64(unsigned major, unsigned minor, unsigned build, unsigned revision) {
  // Each part is masked so that a large one cannot spill into its neighbour: 0x12345 becomes
  // 0x2345. The cast comes before the shift, because shifting a 32-bit value by 32 or 48 is
  // undefined.
  return (static_cast<uint64_t>(major & 0xFFFF) << 48) | (static_cast<uint64_t>(minor & 0xFFFF) << 32) |
         (static_cast<uint64_t>(build & 0xFFFF) << 16) | static_cast<uint64_t>(revision & 0xFFFF);
}

uint64_t ParseVersion64(const OVString& text) {
  OVString dotted(text);
  // Commas are replaced only if the text has no dot at all, so "1,2,3,4" splits into four parts
  // while "1.2,3" keeps its comma inside the second part.
  if (dotted.FindChar(L'.') < 0 && dotted.FindChar(L',') >= 0) dotted.ReplaceChar(L',', L'.');
  OVStringArray parts;
  parts.Split(dotted, L".");
  unsigned values[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4 && i < parts.GetCount(); ++i) {
    values[i] = static_cast<unsigned>(OVString::ParseInt(parts[i]));
  }
  return MakeVersion64(values[0], values[1], values[2], values[3]);
}

OVString FormatVersion64(uint64_t version) {
  const int major = static_cast<int>((version >> 48) & 0xFFFF);
  const int minor = static_cast<int>((version >> 32) & 0xFFFF);
  const int build = static_cast<int>((version >> 16) & 0xFFFF);
  const int revision = static_cast<int>(version & 0xFFFF);
  OVString text;
  // Leaving off a zero revision loses nothing, since ParseVersion64 reads a missing part as 0.
  if (revision != 0) {
    text.Format(L"%d.%d.%d.%d", major, minor, build, revision);
  } else {
    text.Format(L"%d.%d.%d", major, minor, build);
  }
  return text;
}

int CompareVersionTexts(const OVString& a, const OVString& b) {
  const uint64_t first = ParseVersion64(a);
  const uint64_t second = ParseVersion64(b);
  return first > second ? 1 : (first == second ? 0 : -1);
}

HRESULT GetFileVersionNumber(const wchar_t* path, uint64_t* out) {
  if (path == nullptr || out == nullptr) return E_INVALIDARG;
  *out = ReadFileVersion64(OVString(path));
  return S_OK;
}

uint64_t ReadFileVersion64(const OVString& path) {
  OVVersionInfo info(path);
  uint64_t version = 0;
  // The result can be ignored, because a failure writes 0 to version.
  info.GetFileVersion64(&version);
  return version;
}

void ReadFileVersion64To(const OVString& path, uint64_t* out) {
  if (out != nullptr) *out = ReadFileVersion64(path);
}

OVString GetFileVersionText(const OVString& path, bool fourParts) {
  OVVersionInfo info;
  OVString text;
  if (!info.IsLibraryLoaded() || FAILED(info.Load(path))) return text;
  info.GetFileVersionText(text, fourParts);
  return text;
}

OVString GetModuleVersionText(bool fourParts) {
  wchar_t path[1024];
  const DWORD length = GetModuleFileNameW(OVApplication::GetInstanceHandle(), path, 1024);
  // A returned length equal to the buffer size means the path was cut off, and a cut path would
  // not name this module.
  if (length == 0 || length >= 1024) return OVString();
  return GetFileVersionText(OVString(path, static_cast<int>(length)), fourParts);
}
