/*
 * Wraps the Win32 registry calls around one owned key handle and adds three recursive walks:
 * delete a sub-tree, copy a tree, empty a key. Open and Create obtain the new handle first and
 * pass it to Adopt, which closes the old one and records the view bits; DeleteKeyTree later hands
 * those bits down its walk. GetString, GetInt and the tree copy fetch data through ReadWholeValue,
 * so its size need not be known beforehand, while QueryString and GetDWORD read into a fixed space
 * and report what does not fit.
 */
#include "system/registry/OVRegKey.h"

#include <vector>

namespace {

// Reads a value of any size. A value may grow between the size query and the read,
// so the read is repeated with the size the system reports until it fits.
LONG ReadWholeValue(HKEY key, const wchar_t* name, DWORD* type, std::vector<BYTE>& data) {
  DWORD size = 0;
  // Without a data buffer the call succeeds and stores just the byte count. For a missing value
  // the error status keeps the loop from starting.
  LONG status = RegQueryValueExW(key, name, nullptr, type, nullptr, &size);
  for (int attempt = 0; status == ERROR_SUCCESS || status == ERROR_MORE_DATA; ++attempt) {
    // Room for two extra zero bytes, so a string stored without its terminator can
    // still be read as a terminated text.
    data.assign(static_cast<size_t>(size) + sizeof(wchar_t), 0);
    // The system is told the size without the spare bytes. If the value grew from 10 to 30 bytes
    // since the query, this read gives ERROR_MORE_DATA, got becomes 30 and the next round
    // allocates 32.
    DWORD got = size;
    status = RegQueryValueExW(key, name, nullptr, type, data.empty() ? nullptr : data.data(), &got);
    if (status == ERROR_SUCCESS) {
      // Cut to the bytes really read, so neither the spare zeros nor the rest of a value that
      // shrank count as data.
      data.resize(got);
      return status;
    }
    // At most nine reads (attempts 0 to 8); a value that keeps growing then ends in
    // ERROR_MORE_DATA instead of holding the caller here.
    if (status != ERROR_MORE_DATA || attempt == 8) break;
    size = got;
  }
  data.clear();
  return status;
}

bool IsStringType(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ;
}

// The text of string data: up to the first terminator, or all of it when it has none.
OVString TextOfData(const std::vector<BYTE>& data) {
  // Whole characters only: 5 bytes give 2 characters and the last byte is ignored. Empty data
  // gives 0, so the loop below does not touch the pointer, which may then be null.
  int units = static_cast<int>(data.size() / sizeof(wchar_t));
  const wchar_t* text = reinterpret_cast<const wchar_t*>(data.data());
  int length = 0;
  while (length < units && text[length] != 0) ++length;
  return OVString(text, length);
}

// path + "\" + name, the form both tree walks give to the keys below a path.
OVString JoinKeyPath(const OVString& path, const wchar_t* name) {
  OVString joined;
  joined.Format(L"%s\\%s", path, name);
  return joined;
}

// True when inner is outer or a key below it (ignoring case).
bool IsSameOrBelow(const OVString& inner, const OVString& outer) {
  OVString a(inner.GetText()), b(outer.GetText());
  a.TrimRightChar(L'\\');
  b.TrimRightChar(L'\\');
  if (a.CompareNoCase(b) == 0) return true;
  // The character after the shared part decides. With outer "Software\App" (12 characters),
  // "Software\App\Copy" has a backslash at index 12 and lies below it, while "Software\App2" has
  // "2" there and is a sibling. The length test comes first and keeps that index inside the text.
  return a.GetLength() > b.GetLength() && a[b.GetLength()] == L'\\' && a.Left(b.GetLength()).CompareNoCase(b) == 0;
}

// RegDeleteKeyExW exists from Windows Vista (and XP x64) on; a 32-bit build that must
// start on older versions looks it up. Without it, or for the process's own view, the
// plain RegDeleteKeyW deletes in the process's own view.
LONG DeleteKeyInView(HKEY parent, const wchar_t* name, REGSAM view) {
  using DeleteKeyEx = LONG(WINAPI*)(HKEY, const wchar_t*, REGSAM, DWORD);
  // Looked up once, on the first call, and then kept. GetModuleHandleW takes no reference, so
  // there is nothing to release.
  static const DeleteKeyEx deleteKeyEx = [] {
    HMODULE advapi = GetModuleHandleW(L"advapi32.dll");
    FARPROC found = advapi != nullptr ? GetProcAddress(advapi, "RegDeleteKeyExW") : nullptr;
    return reinterpret_cast<DeleteKeyEx>(reinterpret_cast<void*>(found));
  }();
  if (view != 0 && deleteKeyEx != nullptr) return deleteKeyEx(parent, name, view, 0);
  return RegDeleteKeyW(parent, name);
}

// The depth-first delete behind OVRegKey::DeleteKeyTree.
LONG DeleteTreeInView(HKEY parent, const wchar_t* path, REGSAM view) {
  LONG first = ERROR_SUCCESS;
  {
    // This block closes the key before it is deleted below: a key deleted while a handle is open
    // is only marked, and goes away when the last handle closes.
    OVRegKey key;
    LONG status = key.Open(parent, path, KEY_READ | KEY_WRITE | view);
    if (status != ERROR_SUCCESS) return status;
    wchar_t name[256];
    DWORD index = 0;
    // The index moves on only past a sub-key that stayed. Of a, b and c with b undeletable, a goes
    // at index 0, b takes its place and fails, the index becomes 1 where c now stands, c goes, and
    // index 1 then reports the end.
    for (;;) {
      // Set anew each round, since the call replaces the buffer size with the length of the name
      // found.
      DWORD length = 256;
      status = RegEnumKeyExW(key.GetHandle(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
      if (status == ERROR_NO_MORE_ITEMS) break;
      if (status == ERROR_SUCCESS) status = DeleteTreeInView(key.GetHandle(), name, view);
      if (status != ERROR_SUCCESS) {
        // Left in place: the next sub-key is the one to try.
        if (first == ERROR_SUCCESS) first = status;
        ++index;
      }
    }
  }
  const LONG status = DeleteKeyInView(parent, path, view);
  // A key that still has sub-keys cannot be deleted, so after a failure below, status merely
  // reports that consequence; first holds the cause.
  return first != ERROR_SUCCESS ? first : status;
}

// No DELETE right: the copy removes nothing, so values and sub-keys the destination has and the
// source lacks stay there.
constexpr REGSAM kCopyAccess = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

bool CopyTree(HKEY sourceRoot, const OVString& sourcePath, HKEY destinationRoot, const OVString& destinationPath) {
  OVRegKey destination;
  if (destination.Create(destinationRoot, destinationPath, nullptr, REG_OPTION_NON_VOLATILE, kCopyAccess, nullptr,
                         nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The source is only read: asking for more would fail on keys the user may read but
  // not write (a machine-wide key copied into the user's own).
  OVRegKey source;
  LONG opened = source.Open(sourceRoot, sourcePath, KEY_READ);
  // Also reached when a sub-key disappears between its enumeration and this open; it then counts
  // as copied.
  if (opened == ERROR_FILE_NOT_FOUND) return true;
  if (opened != ERROR_SUCCESS) return false;

  bool complete = true;
  wchar_t name[256];
  for (DWORD index = 0;; ++index) {
    // 256 characters hold the longest key name, 255, and its terminator.
    LONG status = RegEnumKeyW(source.GetHandle(), index, name, 256);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) {
      complete = false;
      break;
    }
    // A failure below is remembered in the result, but the remaining sub-keys and the values of
    // this key are still copied.
    if (!CopyTree(sourceRoot, JoinKeyPath(sourcePath, name), destinationRoot, JoinKeyPath(destinationPath, name))) {
      complete = false;
    }
  }

  // Value names may be up to 16,383 characters; data of any size is read whole.
  std::vector<wchar_t> valueName(16384);
  std::vector<BYTE> data;
  for (DWORD index = 0;; ++index) {
    // The call overwrites this with the length of the name found; without the reset a long name
    // after a short one would not fit.
    DWORD nameLength = static_cast<DWORD>(valueName.size());
    LONG status =
        RegEnumValueW(source.GetHandle(), index, valueName.data(), &nameLength, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) {
      complete = false;
      break;
    }
    DWORD type = 0;
    // The enumeration supplied only the name, so type and data are read by it. The default value
    // has the empty name and takes the same way; data of 0 bytes is written with a null pointer
    // and size 0.
    if (ReadWholeValue(source.GetHandle(), valueName.data(), &type, data) != ERROR_SUCCESS ||
        destination.SetValue(valueName.data(), type, data.empty() ? nullptr : data.data(),
                             static_cast<DWORD>(data.size())) != ERROR_SUCCESS) {
      complete = false;
    }
  }
  return complete;
}

}  // namespace

// The status of the open or create is dropped here; IsOpen tells whether a key is held.
OVRegKey::OVRegKey(HKEY root, const wchar_t* subkey, bool create, REGSAM access) {
  if (create) {
    Create(root, subkey, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, nullptr);
  } else {
    Open(root, subkey, access);
  }
}

LONG OVRegKey::Adopt(HKEY key, REGSAM access) {
  // Must come before the assignment to view_, because CloseWithStatus sets view_ to 0.
  LONG status = CloseWithStatus();
  key_.Reset(key);
  view_ = access & kViewMask;
  return status;
}

LONG OVRegKey::Open(HKEY root, const wchar_t* subkey, REGSAM access) {
  HKEY key = nullptr;
  // The key held before is still open during this call, so root may be this object's own handle,
  // to move on to one of its sub-keys.
  LONG status = RegOpenKeyExW(root, subkey, 0, access, &key);
  if (status != ERROR_SUCCESS) return status;
  return Adopt(key, access);
}

LONG OVRegKey::Create(HKEY root, const wchar_t* subkey, const wchar_t* className, DWORD options, REGSAM access,
                      SECURITY_ATTRIBUTES* security, DWORD* disposition) {
  HKEY key = nullptr;
  DWORD created = 0;
  LONG status =
      RegCreateKeyExW(root, subkey, 0, const_cast<wchar_t*>(className), options, access, security, &key, &created);
  if (disposition != nullptr) *disposition = created;
  if (status != ERROR_SUCCESS) return status;
  return Adopt(key, access);
}

void OVRegKey::Close() {
  CloseWithStatus();
}

LONG OVRegKey::CloseWithStatus() {
  view_ = 0;
  // The status of the close itself, which the handle owner reduces to a bool.
  HKEY key = key_.Release();
  // key_ has given the handle up, so this is its one close; the owner must not close it again.
  return key != nullptr ? RegCloseKey(key) : ERROR_SUCCESS;
}

LONG OVRegKey::DeleteSubKey(const wchar_t* name) {
  if (!key_) return kNoKey;
  // RegDeleteKeyW refuses a key that still has sub-keys; DeleteKeyTree handles those.
  return RegDeleteKeyW(key_.Get(), name);
}

LONG OVRegKey::DeleteValue(const wchar_t* name) {
  if (!key_) return kNoKey;
  return RegDeleteValueW(key_.Get(), name);
}

LONG OVRegKey::QueryValue(const wchar_t* name, DWORD* type, void* data, DWORD* size) const {
  if (!key_) return kNoKey;
  return RegQueryValueExW(key_.Get(), name, nullptr, type, static_cast<BYTE*>(data), size);
}

LONG OVRegKey::SetValue(const wchar_t* name, DWORD type, const void* data, DWORD size) {
  if (!key_) return kNoKey;
  return RegSetValueExW(key_.Get(), name, 0, type, static_cast<const BYTE*>(data), size);
}

LONG OVRegKey::QueryString(const wchar_t* name, wchar_t* buffer, int* length) const {
  if (!key_) return kNoKey;
  if (length == nullptr) return ERROR_INVALID_PARAMETER;
  // A negative capacity counts as 0, as the cast below would turn it into a huge size.
  int capacity = *length > 0 ? *length : 0;
  DWORD bytes = static_cast<DWORD>(capacity) * sizeof(wchar_t);
  *length = 0;
  DWORD type = 0;
  LONG status = RegQueryValueExW(key_.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
  if (status != ERROR_SUCCESS) return status;
  if (!IsStringType(type)) return kNoKey;
  if (buffer != nullptr) {
    // With 0 bytes stored the system put nothing into the buffer, so the terminator is written
    // here. Otherwise "hello", 12 bytes, needs a zero at index 5 and yields length 6.
    if (bytes == 0) {
      if (capacity > 0) buffer[0] = 0;
    } else if (bytes % sizeof(wchar_t) != 0 || buffer[bytes / sizeof(wchar_t) - 1] != 0) {
      return kNoKey;
    }
  }
  *length = static_cast<int>(bytes / sizeof(wchar_t));
  return ERROR_SUCCESS;
}

LONG OVRegKey::SetString(const wchar_t* name, const wchar_t* text, DWORD type) {
  if (text == nullptr) return kNoKey;
  DWORD bytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t));
  return SetValue(name, type, text, bytes);
}

LONG OVRegKey::SetStringData(const wchar_t* text, const wchar_t* valueName, bool multi, int count) {
  if (text == nullptr) return ERROR_INVALID_PARAMETER;
  // The count includes the terminator: "plain" gives 6, stored as 12 bytes. A count given by the
  // caller is used as it is, and 0 stores a value without data.
  if (count == -1 && !multi) count = static_cast<int>(wcslen(text)) + 1;
  if (count < 0) return ERROR_INVALID_PARAMETER;
  return SetValue(valueName, multi ? REG_MULTI_SZ : REG_SZ, text, static_cast<DWORD>(count) * sizeof(wchar_t));
}

OVString OVRegKey::GetString(const wchar_t* name, const wchar_t* defaultValue) const {
  if (!key_) return OVString(defaultValue);
  DWORD type = 0;
  std::vector<BYTE> data;
  if (ReadWholeValue(key_.Get(), name, &type, data) != ERROR_SUCCESS) return OVString(defaultValue);
  // References such as %TEMP% in a REG_EXPAND_SZ text are returned unexpanded.
  if (IsStringType(type)) return TextOfData(data);
  if (type == REG_DWORD && data.size() >= sizeof(DWORD)) {
    DWORD value = 0;
    memcpy(&value, data.data(), sizeof(value));
    OVString text;
    text.FromUInt(value);
    return text;
  }
  return OVString(defaultValue);
}

int OVRegKey::GetInt(const wchar_t* name, int defaultValue) const {
  if (!key_) return defaultValue;
  DWORD type = 0;
  std::vector<BYTE> data;
  if (ReadWholeValue(key_.Get(), name, &type, data) != ERROR_SUCCESS) return defaultValue;
  if (type == REG_DWORD && data.size() >= sizeof(DWORD)) {
    DWORD value = 0;
    memcpy(&value, data.data(), sizeof(value));
    // Values above 2147483647 come out negative: 0xFFFFFFFF gives -1.
    return static_cast<int>(value);
  }
  if (type == REG_SZ) {
    OVString text = TextOfData(data);
    // The default replaces an empty text, not one that is no number; that case is left to ToInt.
    return text.IsEmpty() ? defaultValue : text.ToInt();
  }
  return defaultValue;
}

bool OVRegKey::HasStringValue(const wchar_t* name) const {
  if (!key_) return false;
  DWORD type = 0;
  return RegQueryValueExW(key_.Get(), name, nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS && type == REG_SZ;
}

bool OVRegKey::GetSubKeyName(int index, wchar_t* name, int maxChars) const {
  // A negative index is refused before the cast, which would turn -1 into 4294967295.
  if (!key_ || name == nullptr || index < 0 || maxChars < 16) return false;
  DWORD length = static_cast<DWORD>(maxChars);
  // A buffer too short for the name also gives false, so a loop that runs until false should pass
  // 256 characters, enough for any key name.
  return RegEnumKeyExW(key_.Get(), static_cast<DWORD>(index), name, &length, nullptr, nullptr, nullptr, nullptr) ==
         ERROR_SUCCESS;
}

LONG OVRegKey::EnumValueName(int index, wchar_t* name, int maxChars) const {
  if (!key_) return kNoKey;
  if (name == nullptr || index < 0 || maxChars < 16) return ERROR_INVALID_PARAMETER;
  DWORD length = static_cast<DWORD>(maxChars);
  return RegEnumValueW(key_.Get(), static_cast<DWORD>(index), name, &length, nullptr, nullptr, nullptr, nullptr);
}

LONG OVRegKey::GetDWORD(const wchar_t* name, DWORD* value) const {
  if (!key_) return kNoKey;
  DWORD type = 0;
  DWORD data = 0;
  DWORD size = sizeof(data);
  LONG status = RegQueryValueExW(key_.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
  // Data longer than four bytes, such as an 8-byte REG_QWORD, does not fit and is reported as a
  // wrong type rather than as a short buffer.
  if (status == ERROR_MORE_DATA) return ERROR_INVALID_DATA;
  if (status != ERROR_SUCCESS) return status;
  if (type != REG_DWORD || size != sizeof(data)) return ERROR_INVALID_DATA;
  if (value != nullptr) *value = data;
  return ERROR_SUCCESS;
}

LONG OVRegKey::SetDWORD(const wchar_t* name, DWORD value) {
  return SetValue(name, REG_DWORD, &value, sizeof(value));
}

LONG OVRegKey::DeleteKeyTree(const wchar_t* path) {
  if (!key_) return kNoKey;
  if (path == nullptr || *path == L'\0') return ERROR_INVALID_PARAMETER;
  return DeleteTreeInView(key_.Get(), path, view_);
}

bool CopyRegistryTree(HKEY sourceRoot, const OVString& sourcePath, HKEY destinationRoot,
                      const OVString& destinationPath) {
  // A destination inside the source would be copied into itself again and again.
  if (sourceRoot == destinationRoot && IsSameOrBelow(destinationPath, sourcePath)) return false;
  return CopyTree(sourceRoot, sourcePath, destinationRoot, destinationPath);
}

bool DeleteRegistryTreeContents(HKEY key) {
  std::vector<wchar_t> name(16384);
  for (;;) {
    DWORD length = static_cast<DWORD>(name.size());
    // Index 0 every time, as each deletion moves the next value there. An entry that cannot be
    // deleted would stay at index 0 and come up again forever, so an error ends the work.
    LONG status = RegEnumValueW(key, 0, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS || RegDeleteValueW(key, name.data()) != ERROR_SUCCESS) return true;
  }
  for (;;) {
    DWORD length = 256;
    LONG status = RegEnumKeyExW(key, 0, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) return false;
    if (status != ERROR_SUCCESS) return true;
    {
      OVRegKey child;
      if (child.Open(key, name.data(), KEY_READ | KEY_SET_VALUE | DELETE) != ERROR_SUCCESS) return true;
      if (DeleteRegistryTreeContents(child.GetHandle())) return true;
    }
    // The child handle is closed by now, and name still holds the child's name because the
    // recursive call used a buffer of its own.
    if (RegDeleteKeyW(key, name.data()) != ERROR_SUCCESS) return true;
  }
}
