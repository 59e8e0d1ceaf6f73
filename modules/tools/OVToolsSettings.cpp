// Product data and the settings service of the tools module.

#include "modules/tools/OVToolsModule.h"

#include <cwctype>

#include "core/OVString.h"
#include "modules/OVModuleJournal.h"
#include "modules/tools/OVToolsSkin.h"
#include "modules/tools/OVToolsSkinFile.h"

// Converts one character at a time by the C locale's rules, so the length stays the same.
std::wstring LowerCase(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
  return text;
}

namespace {

// Text of nothing but blanks gives an empty string; blanks inside the text are kept. Removing the
// carriage return here lets Load split lines at the line feed alone.
std::wstring Trim(const std::wstring& text) {
  size_t first = text.find_first_not_of(L" \t\r\n");
  if (first == std::wstring::npos) return std::wstring();
  size_t last = text.find_last_not_of(L" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The first call asks for the size and the second fills the buffer; both count the terminating
// zero, hence length - 1. If "%SystemDrive%\Music" becomes "C:\Music", size is 9 and 8 characters
// remain. When a call fails, or the result has outgrown the buffer in between, the text comes back
// unexpanded.
std::wstring ExpandVariables(const std::wstring& text) {
  if (text.find(L'%') == std::wstring::npos) return text;
  DWORD size = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (size == 0) return text;
  std::wstring expanded(size, L'\0');
  DWORD length = ExpandEnvironmentStringsW(text.c_str(), expanded.data(), size);
  if (length == 0 || length > size) return text;
  expanded.resize(length - 1);
  return expanded;
}

// The answer of a text query the product does not call: the call journaled with its
// arguments, no text.
bool RecordUnusedTextQuery(const wchar_t* slot, BSTR* out, int first, int second) {
  // Unused5 with 3 and 7 is journaled as "tools:settings Unused5 3 7".
  ovjournal::Append(std::wstring(L"tools:settings ") + slot + L" " + std::to_wstring(first) + L" " +
                    std::to_wstring(second));
  if (out != nullptr) *out = nullptr;
  return false;
}

}  // namespace

// Replaces all earlier values, so a file that cannot be opened leaves the data empty and gives
// false. Lines that are neither a section nor a key with a value are skipped without failing the
// load.
bool ProductData::Load(const std::wstring& path) {
  values_.clear();
  OVFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
  file.Close();

  // Skips the UTF-8 byte order mark; left in, it would stand before the first line's "[" and that
  // section would not be recognised.
  size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  OVString decoded;
  decoded.FromUTF8Length(bytes.data() + start, static_cast<int>(bytes.size() - start));
  std::wstring text(decoded.GetText(), static_cast<size_t>(decoded.GetLength()));

  std::wstring section;
  size_t position = 0;
  // Position goes one past the end after the last line, which ends the loop; a last line without a
  // line feed is therefore still read.
  while (position <= text.size()) {
    size_t end = text.find(L'\n', position);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = Trim(text.substr(position, end - position));
    position = end + 1;
    if (line.empty() || line[0] == L';') continue;
    // A lone "[" does not pass, as its last character is not "]", so the line has at least two
    // characters and size() - 2 cannot wrap.
    if (line.front() == L'[' && line.back() == L']') {
      section = Trim(line.substr(1, line.size() - 2));
      continue;
    }
    size_t equals = line.find(L'=');
    // Keys before the first section, or after an empty "[]", are dropped.
    if (equals == std::wstring::npos || section.empty()) continue;
    // Only the first equals sign divides the line: "a=b=c" stores "b=c" under a. A key repeated in
    // a section keeps its last value.
    values_[MakeKey(section, Trim(line.substr(0, equals)))] = Trim(line.substr(equals + 1));
  }
  return true;
}

// Storing and looking up both go through here, which makes names case-insensitive: "Product" and
// "Name" give "product/name".
std::wstring ProductData::MakeKey(const std::wstring& section, const std::wstring& key) {
  return LowerCase(section) + L"/" + LowerCase(key);
}

// A missing key and an empty value both give empty text; Has tells them apart. Variables are
// expanded on each read, not on loading, so the result follows the current environment.
std::wstring ProductData::Get(const std::wstring& section, const std::wstring& key) const {
  auto found = values_.find(MakeKey(section, key));
  return found == values_.end() ? std::wstring() : ExpandVariables(found->second);
}

bool ProductData::Has(const std::wstring& section, const std::wstring& key) const {
  return values_.count(MakeKey(section, key)) != 0;
}

bool SettingsService::StoreProductText(BSTR* out, const wchar_t* key) {
  return StoreText(out, data_.Get(L"Product", key));
}

bool SettingsService::GetProductName(BSTR* out) { return StoreProductText(out, L"Name"); }
bool SettingsService::GetProductNameWithVersion(BSTR* out) {
  return StoreProductText(out, L"NameWithVersion");
}
bool SettingsService::GetVersionText(BSTR* out) { return StoreProductText(out, L"Version"); }
// The number in decimal is the key: 12 reads the entry "12" of the ProductStrings section.
bool SettingsService::GetProductString(BSTR* out, int number) {
  return StoreText(out, data_.Get(L"ProductStrings", std::to_wstring(number)));
}
bool SettingsService::Unused5(BSTR* out, int first, int second) {
  return RecordUnusedTextQuery(L"Unused5", out, first, second);
}
bool SettingsService::Unused6(BSTR* out, int first, int second) {
  return RecordUnusedTextQuery(L"Unused6", out, first, second);
}
bool SettingsService::GetProgramFileName(BSTR* out) {
  return StoreProductText(out, L"ProgramFileName");
}
bool SettingsService::GetLauncherName(BSTR* out) { return StoreProductText(out, L"LauncherName"); }
bool SettingsService::GetDataFolder(BSTR* out) { return StoreText(out, DataFolder()); }
bool SettingsService::GetUrlProtocols(BSTR* out) { return StoreProductText(out, L"UrlProtocols"); }
bool SettingsService::GetExtraUrlProtocols(BSTR* out) {
  return StoreProductText(out, L"ExtraUrlProtocols");
}
bool SettingsService::GetLauncherPath(BSTR* out) { return StoreProductText(out, L"LauncherPath"); }
bool SettingsService::GetProgIDVersion(BSTR* out) { return StoreProductText(out, L"ProgIDVersion"); }
bool SettingsService::GetProductFileExtension(BSTR* out) {
  return StoreProductText(out, L"FileExtension");
}
bool SettingsService::GetProductMimeTypes(BSTR* out) { return StoreProductText(out, L"MimeTypes"); }

bool SettingsService::GetInstallationName(BSTR* out) { return StoreProductText(out, L"InstallationName"); }
bool SettingsService::GetProductTitle(BSTR* out) { return StoreProductText(out, L"Title"); }
bool SettingsService::GetProgramName(BSTR* out) { return StoreProductText(out, L"ProgramName"); }
bool SettingsService::GetDisplayVersion(BSTR* out) { return StoreProductText(out, L"DisplayVersion"); }
bool SettingsService::GetProductWebAddress(BSTR* out) { return StoreProductText(out, L"WebAddress"); }
bool SettingsService::GetStartMenuFolderName(BSTR* out) { return StoreProductText(out, L"StartMenuFolderName"); }
bool SettingsService::GetStartMenuVersion(BSTR* out) { return StoreProductText(out, L"StartMenuVersion"); }
bool SettingsService::GetDisplayName(BSTR* out) {
  const std::wstring name = data_.Get(L"Product", L"DisplayName");
  // A DisplayName that is absent or empty falls back to Name.
  return StoreText(out, name.empty() ? data_.Get(L"Product", L"Name") : name);
}

HWND SettingsService::FindProductWindow() {
  const std::wstring windowClass = ProductValue(L"MainWindowClass");
  if (windowClass.empty()) return nullptr;
  // A null title matches any title, so the class alone decides which top-level window is found.
  return FindWindowW(windowClass.c_str(), nullptr);
}

// Ends the folder in exactly one backslash, so a file name can be appended directly: "D:\Data" and
// "D:\Data\\" both give "D:\Data\". An unset folder stays empty and does not turn into a lone
// backslash.
std::wstring SettingsService::DataFolder() const {
  std::wstring folder = data_.Get(L"Product", L"DataFolder");
  while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  if (!folder.empty()) folder += L'\\';
  return folder;
}

// The skin's colour wins, then the Colors entry of the product data. The final 0 is also black, so
// a caller cannot tell a missing colour from a black one.
COLORREF SettingsService::GetColor(int index, const wchar_t* section) {
  COLORREF colour = 0;
  if (skin_.GetColor(index, section, &colour)) return colour;
  return ovtools::ParseColour(data_.Get(L"Colors", ovtools::SkinColourKey(section, index)), &colour) ? colour : 0;
}

// Splits "/root/section/key" and ignores what the root says. For "/A/Player/Volume" the slashes
// are at 1 and 8 of the remaining text, giving "Player" and "Volume". An empty section, an empty
// key or a further slash gives false; the outputs may already be written by then, so only a true
// result makes them usable.
bool SettingsService::SplitPath(const wchar_t* path, std::wstring* section, std::wstring* key) {
  if (path == nullptr || path[0] != L'/') return false;
  std::wstring text(path + 1);
  size_t rootEnd = text.find(L'/');
  if (rootEnd == std::wstring::npos) return false;
  size_t sectionEnd = text.find(L'/', rootEnd + 1);
  if (sectionEnd == std::wstring::npos || sectionEnd == rootEnd + 1) return false;
  *section = text.substr(rootEnd + 1, sectionEnd - rootEnd - 1);
  *key = text.substr(sectionEnd + 1);
  return !key->empty() && key->find(L'/') == std::wstring::npos;
}

// Stores text in either case and returns whether it came from the product data; on false, out gets
// the default, or empty text when that is null.
bool SettingsService::GetValue(BSTR* out, const wchar_t* path, const wchar_t* defaultValue, int,
                               int) {
  std::wstring section;
  std::wstring key;
  std::wstring value;
  bool found = SplitPath(path, &section, &key) && data_.Has(section, key);
  if (found) value = data_.Get(section, key);
  // A setting written without a value reads as unset.
  if (value.empty()) {
    found = false;
    value = defaultValue != nullptr ? defaultValue : L"";
  }
  StoreText(out, value);
  return found;
}

int SettingsService::GetIntValue(const wchar_t* path, int defaultValue) {
  std::wstring section;
  std::wstring key;
  if (!SplitPath(path, &section, &key)) return defaultValue;
  std::wstring value = data_.Get(section, key);
  // The default stands in only for a bad path or an absent or empty value; any other text goes to
  // ParseInt, whose answer is returned as it is.
  if (value.empty()) return defaultValue;
  return OVString::ParseInt(value.c_str());
}
