// Settings nodes in the registry and the INI-style settings export.

#include "modules/tools/OVToolsSettingsNodes.h"

#include <cryptopp/modes.h>
#include <cryptopp/twofish.h>
#include <shlwapi.h>
#include <wincrypt.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/OVByteBuffer.h"
#include "core/OVByteSink.h"
#include "core/OVHandle.h"
#include "core/OVString.h"

namespace {

// Both rights are asked for at once because a node keeps one handle for reads and writes alike.
// Key falls back to KEY_READ when this request is denied.
constexpr REGSAM kReadWrite = KEY_READ | KEY_WRITE;
// Value names are at most 16,383 characters, key names at most 255.
constexpr DWORD kMaxValueName = 16384;
// 255 characters plus the terminator, since RegEnumKeyExW counts the terminator in the buffer size
// it is given.
constexpr DWORD kMaxKeyName = 256;
// The old form enciphers in units of two Twofish blocks.
constexpr size_t kOldCipherUnit = 32;

// Lets the interface methods take null pointers: a null name, value or key text is treated as the
// empty string, and building a std::wstring from null is avoided.
std::wstring TextOrEmpty(const wchar_t* text) {
  return text != nullptr ? text : L"";
}

// Drops backslashes at both ends and keeps those inside: "\Plugins\Input\" becomes
// "Plugins\Input". Text made of backslashes alone becomes empty, which callers read as the node
// itself or as no name at all.
std::wstring TrimBackslashes(std::wstring path) {
  size_t first = path.find_first_not_of(L'\\');
  if (first == std::wstring::npos) return std::wstring();
  size_t last = path.find_last_not_of(L'\\');
  return path.substr(first, last - first + 1);
}

// An empty side adds no separator, so the node "" under a product key gives the product key
// itself, not a path with a trailing backslash.
std::wstring JoinPath(const std::wstring& parent, const std::wstring& child) {
  if (parent.empty()) return child;
  if (child.empty()) return parent;
  return parent + L"\\" + child;
}

// An empty result means that the product data names no key. Callers must refuse it, because
// joining a node path to it would land directly under HKEY_CURRENT_USER.
std::wstring ProductKeyPath(const ProductData& data) {
  return TrimBackslashes(data.Get(L"Settings", L"RegistryKey"));
}

// The text of REG_SZ bytes, without the terminator(s).
std::wstring TextOfBytes(const std::vector<uint8_t>& bytes) {
  // The division drops an odd last byte: 5 bytes give 2 characters. The registry does not promise
  // that REG_SZ data is terminated or even in length, so the length comes from the bytes and not
  // from a search for a zero.
  std::wstring text(bytes.size() / 2, L'\0');
  if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * 2);
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

std::vector<uint8_t> BytesOfText(const std::wstring& text, bool withTerminator) {
  const size_t units = text.size() + (withTerminator ? 1 : 0);
  // The zero fill supplies the terminator: "Hi" with a terminator is 48 00 69 00 00 00, without it
  // the first four bytes.
  std::vector<uint8_t> bytes(units * 2, 0);
  if (!text.empty()) std::memcpy(bytes.data(), text.data(), text.size() * 2);
  return bytes;
}

// ---- Secrets ----

DATA_BLOB BlobOf(const std::vector<uint8_t>& bytes) {
  // The blob borrows the vector's memory, so the vector must outlive it and must not be resized
  // meanwhile. The const_cast only satisfies the field's type; the blobs made here are inputs to
  // DPAPI.
  DATA_BLOB blob;
  blob.cbData = static_cast<DWORD>(bytes.size());
  blob.pbData = const_cast<BYTE*>(bytes.data());
  return blob;
}

// Enciphers text for the current Windows user with the key text as extra entropy. UnprotectText
// must build the entropy in the same way, without a terminator, or stored secrets no longer open.
bool ProtectText(const std::wstring& text, const std::wstring& keyText, std::vector<uint8_t>* out) {
  std::vector<uint8_t> clear = BytesOfText(text, false);
  std::vector<uint8_t> entropy = BytesOfText(keyText, false);
  DATA_BLOB input = BlobOf(clear);
  DATA_BLOB extra = BlobOf(entropy);
  DATA_BLOB output = {};
  const BOOL done = CryptProtectData(&input, nullptr, &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output);
  // Wiped before the result is looked at, so that the clear bytes are erased on the failure path
  // too.
  if (!clear.empty()) SecureZeroMemory(clear.data(), clear.size());
  if (!done) return false;
  out->assign(output.pbData, output.pbData + output.cbData);
  // DPAPI allocates the output itself and expects LocalFree from the caller; out holds its own
  // copy by now.
  LocalFree(output.pbData);
  return true;
}

bool UnprotectText(const std::vector<uint8_t>& stored, const std::wstring& keyText, std::wstring* text) {
  std::vector<uint8_t> entropy = BytesOfText(keyText, false);
  DATA_BLOB input = BlobOf(stored);
  DATA_BLOB extra = BlobOf(entropy);
  DATA_BLOB output = {};
  // An empty value cannot be a DPAPI blob and is turned away before the call. With UI forbidden, a
  // blob that would need a prompt fails instead of showing one.
  if (stored.empty() ||
      !CryptUnprotectData(&input, nullptr, &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)) {
    return false;
  }
  text->assign(reinterpret_cast<const wchar_t*>(output.pbData), output.cbData / 2);
  // The output holds the clear text, so it is wiped before the memory goes back to the heap.
  SecureZeroMemory(output.pbData, output.cbData);
  LocalFree(output.pbData);
  return true;
}

// The text of deciphered old-form bytes: UTF-16 units, a zero unit, and zero bytes up to
// the end of the cipher unit. With a wrong key the zero tail is what fails.
bool TextOfDeciphered(const uint8_t* bytes, size_t count, std::wstring* text) {
  size_t terminator = 0;
  // Steps by whole UTF-16 units, so a zero high byte followed by a zero low byte is not taken for
  // the end. For "Hi" (48 00 69 00 00 00) it stops at 4.
  while (terminator + 1 < count && (bytes[terminator] != 0 || bytes[terminator + 1] != 0)) {
    terminator += 2;
  }
  // No zero unit was found within the bytes, so this is not a text that was stored with its
  // terminator.
  if (terminator + 1 >= count) return false;
  const size_t tail = terminator + 2;
  // Padding only fills up the last unit, so it is shorter than 32 bytes. "Hi" in 32 bytes leaves a
  // tail of 26 and passes; the same text in 64 bytes leaves 58 and is refused.
  if (count - tail >= kOldCipherUnit) return false;
  for (size_t i = tail; i < count; ++i) {
    if (bytes[i] != 0) return false;
  }
  text->assign(reinterpret_cast<const wchar_t*>(bytes), terminator / 2);
  return true;
}

// Turns exactly 32 hexadecimal digits, in either case, into 16 key bytes; "1F" gives 1 * 16 + 15 =
// 31. On false the key may be partly filled and must not be used.
bool DecodeKeyHex(const std::wstring& hex, uint8_t key[16]) {
  if (hex.size() != 32) return false;
  for (int i = 0; i < 16; ++i) {
    int value = 0;
    for (int j = 0; j < 2; ++j) {
      const wchar_t c = hex[2 * i + j];
      int digit = -1;
      if (c >= L'0' && c <= L'9') digit = c - L'0';
      if (c >= L'A' && c <= L'F') digit = c - L'A' + 10;
      if (c >= L'a' && c <= L'f') digit = c - L'a' + 10;
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    key[i] = static_cast<uint8_t>(value);
  }
  return true;
}

// The old form: base64 text of Twofish-ECB under the key text's key, or under the
// product's default key.
bool DecipherOldForm(const std::wstring& stored, const std::wstring& keyText, const std::wstring& defaultKeyHex,
                     std::wstring* text) {
  OVByteBuffer enciphered;
  OVString(stored.c_str()).ToBytesBase64(enciphered);
  // Rounds down to whole units for the default-key attempt: 70 bytes give 64, and 31 give 0, which
  // ends the read. ECB needs whole 16-byte blocks, which a multiple of 32 satisfies.
  const size_t whole = static_cast<size_t>(enciphered.GetLength()) / kOldCipherUnit * kOldCipherUnit;
  if (whole == 0) return false;

  // The key text's own key is tried first. That attempt changes work, while the second attempt
  // starts again from enciphered.
  OVByteBuffer work(enciphered);
  if (work.Decrypt(OVString(keyText.c_str())) &&
      TextOfDeciphered(work.GetData(), static_cast<size_t>(work.GetLength()), text)) {
    SecureZeroMemory(work.GetData(), static_cast<size_t>(work.GetLength()));
    return true;
  }
  // A failed attempt may still have left deciphered bytes in work, so it is wiped here as on the
  // success path.
  if (work.GetData() != nullptr) SecureZeroMemory(work.GetData(), static_cast<size_t>(work.GetLength()));

  uint8_t key[16];
  if (!DecodeKeyHex(defaultKeyHex, key)) return false;
  std::vector<uint8_t> clear(enciphered.GetData(), enciphered.GetData() + whole);
  bool found = false;
  // Crypto++ reports errors by exceptions. They are caught here so that a failure reads as "not
  // found" and the key and the clear bytes below are still wiped.
  try {
    CryptoPP::ECB_Mode<CryptoPP::Twofish>::Decryption cipher(key, sizeof(key));
    cipher.ProcessData(clear.data(), clear.data(), clear.size());
    found = TextOfDeciphered(clear.data(), clear.size(), text);
  } catch (...) {
    found = false;
  }
  SecureZeroMemory(key, sizeof(key));
  SecureZeroMemory(clear.data(), clear.size());
  return found;
}

// ---- Registry helpers ----

// The value's type and bytes; an error code of RegQueryValueExW. Most values fit the
// first buffer, so most reads are one call.
LONG ReadValue(HKEY key, const std::wstring& name, DWORD* type, std::vector<uint8_t>* bytes) {
  bytes->resize(256);
  // The value can grow between two calls, so a reported size may be too small again. The bound
  // keeps a value that is constantly rewritten from holding the caller here. On failure the
  // contents of bytes are leftovers, so check the result first.
  for (int attempt = 0; attempt < 8; ++attempt) {
    DWORD size = static_cast<DWORD>(bytes->size());
    const LONG result = RegQueryValueExW(key, name.c_str(), nullptr, type, bytes->data(), &size);
    if (result == ERROR_SUCCESS) bytes->resize(size);
    // On ERROR_MORE_DATA size holds what the value needs now (it may grow again).
    if (result != ERROR_MORE_DATA) return result;
    bytes->resize(size);
  }
  return ERROR_MORE_DATA;
}

LONG WriteValue(HKEY key, const std::wstring& name, DWORD type, const void* bytes, size_t count) {
  return RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(bytes), static_cast<DWORD>(count));
}

// Collects the names before anyone acts on them. Deleting sub-keys while enumerating by index
// would shift the later ones down and skip some.
std::vector<std::wstring> SubKeyNames(HKEY key) {
  std::vector<std::wstring> names;
  wchar_t name[kMaxKeyName];
  for (DWORD index = 0;; ++index) {
    // The call overwrites length with the name's length, so the full buffer size must be set again
    // for each entry.
    DWORD length = kMaxKeyName;
    LONG result = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_MORE_DATA) continue;
    if (result != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

struct RawValue {
  std::wstring name;
  DWORD type;
  std::vector<uint8_t> bytes;
};

std::vector<RawValue> ValuesOf(HKEY key, bool withData) {
  std::vector<RawValue> values;
  // 16,384 characters are 32 KB, kept on the heap because AppendNode recurses and callers may have
  // small stacks.
  std::vector<wchar_t> name(kMaxValueName);
  for (DWORD index = 0;; ++index) {
    DWORD length = kMaxValueName;
    DWORD type = 0;
    LONG result = RegEnumValueW(key, index, name.data(), &length, nullptr, &type, nullptr, nullptr);
    // The loop still advances the index, so an entry that does not fit is passed over instead of
    // ending the list.
    if (result == ERROR_MORE_DATA) continue;
    if (result != ERROR_SUCCESS) break;
    RawValue value{std::wstring(name.data(), length), type, {}};
    // A value that disappears or cannot be read between the enumeration and this read is left out,
    // and the rest are still returned.
    if (withData && ReadValue(key, value.name, &value.type, &value.bytes) != ERROR_SUCCESS) continue;
    values.push_back(std::move(value));
  }
  return values;
}

// Empty names are skipped, so a key's unnamed default value does not appear in a name list: "a",
// "", "b" with ';' give "a;b".
std::wstring JoinNames(const std::vector<std::wstring>& names, wchar_t separator) {
  std::wstring joined;
  for (const std::wstring& name : names) {
    if (name.empty()) continue;
    if (!joined.empty()) joined += separator;
    joined += name;
  }
  return joined;
}

// The pointer stored in out and the one returned are the same string, so the caller frees it once
// with SysFreeString. The length is passed explicitly, which keeps zero characters inside the
// text.
BSTR StoreBstr(BSTR* out, const std::wstring& text) {
  BSTR result = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (out != nullptr) *out = result;
  return result;
}

// ---- The node ----

class RegistrySettingsNode final : public OVSettingsNode {
 public:
  RegistrySettingsNode(HKEY root, std::wstring keyPath, std::wstring nodePath, std::wstring defaultKeyHex)
      : root_(root),
        keyPath_(std::move(keyPath)),
        nodePath_(std::move(nodePath)),
        defaultKeyHex_(std::move(defaultKeyHex)) {}

  // Opens (with create: creates) the node's key now; false when it does not exist.
  bool Open(bool create) { return Key(create) != nullptr; }

  void Destroy(int flags) override {
    // Bit 0 asks for deletion, and the pointer is dead afterwards. Without it the call does
    // nothing and the node stays usable.
    if ((flags & 1) != 0) delete this;
  }

  bool GetBinary(const wchar_t* name, OVByteSink* sink, int index, int) override {
    if (sink == nullptr) return false;
    DWORD type = 0;
    std::vector<uint8_t> bytes;
    if (Read(ValueName(name, index), &type, &bytes) != ERROR_SUCCESS) return false;
    // Appends after what the sink already holds: with 10 bytes present and a 4-byte value, it
    // grows to 14 and the copy starts at 10.
    const int old = sink->GetLength();
    sink->Resize(old + static_cast<int>(bytes.size()));
    if (bytes.empty()) return true;
    uint8_t* data = sink->GetData();
    // Resize reports nothing here, so growth is confirmed by the pointer and the length before
    // memory is written.
    if (data == nullptr || sink->GetLength() != old + static_cast<int>(bytes.size())) return false;
    std::memcpy(data + old, bytes.data(), bytes.size());
    return true;
  }

  int GetInt(const wchar_t* name, int defaultValue, int index, int) override {
    DWORD type = 0;
    std::vector<uint8_t> bytes;
    if (Read(ValueName(name, index), &type, &bytes) != ERROR_SUCCESS) return defaultValue;
    // Copies the low four bytes, which come first in little-endian data. A REG_QWORD of
    // 0x100000005 therefore reads as 5.
    if ((type == REG_DWORD || type == REG_QWORD) && bytes.size() >= 4) {
      int32_t value = 0;
      std::memcpy(&value, bytes.data(), 4);
      return value;
    }
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
      const std::wstring text = TextOfBytes(bytes);
      int count = 0;
      const int value = OVString::ParseInt(text.c_str(), &count);
      // The count tells a parsed 0 from text without a number; the latter gives the default.
      return count > 0 ? value : defaultValue;
    }
    return defaultValue;
  }

  BSTR GetString(BSTR* out, const wchar_t* name, const wchar_t* defaultValue, int index, const wchar_t* keyText,
                 int) override {
    std::wstring text;
    const bool found = ReadText(ValueName(name, index), TextOrEmpty(keyText), &text);
    BSTR result = StoreBstr(out, found ? text : TextOrEmpty(defaultValue));
    // This local copy may be a deciphered secret. It is wiped after the BSTR is made, since wiping
    // earlier would blank the answer.
    if (!text.empty()) SecureZeroMemory(text.data(), text.size() * sizeof(wchar_t));
    return result;
  }

  bool SetBinary(const wchar_t* name, const void* bytes, int count, int index, int) override {
    // Null bytes with a count of 0 are accepted and store an empty value.
    if (count < 0 || (bytes == nullptr && count > 0)) return false;
    return Write(ValueName(name, index), REG_BINARY, bytes, static_cast<size_t>(count));
  }

  bool SetInt(const wchar_t* name, int value, int index, int) override {
    // Negative numbers keep their bit pattern: -1 is stored as FFFFFFFF and GetInt copies it back
    // into a signed integer as -1.
    const DWORD stored = static_cast<DWORD>(value);
    return Write(ValueName(name, index), REG_DWORD, &stored, sizeof(stored));
  }

  bool SetString(const wchar_t* name, const wchar_t* value, int index, const wchar_t* keyText, int) override {
    const std::wstring text = TextOrEmpty(value);
    const std::wstring key = TextOrEmpty(keyText);
    // An empty key text means plain storage, the same test that ReadText makes when reading back.
    if (key.empty()) {
      std::vector<uint8_t> bytes = BytesOfText(text, true);
      return Write(ValueName(name, index), REG_SZ, bytes.data(), bytes.size());
    }
    std::vector<uint8_t> blob;
    // If enciphering fails nothing is written, so the old value stays and the clear text is not
    // stored in its place.
    if (!ProtectText(text, key, &blob)) return false;
    return Write(ValueName(name, index), REG_BINARY, blob.data(), blob.size());
  }

  BSTR GetSubNodeNames(BSTR* out, wchar_t separator) override {
    std::vector<std::wstring> names;
    Run(false, [&](HKEY key) {
      names = SubKeyNames(key);
      return ERROR_SUCCESS;
    });
    return StoreBstr(out, JoinNames(names, separator));
  }

  BSTR GetValueNames(BSTR* out, wchar_t separator) override {
    std::vector<std::wstring> names;
    Run(false, [&](HKEY key) {
      for (RawValue& value : ValuesOf(key, false)) names.push_back(std::move(value.name));
      return ERROR_SUCCESS;
    });
    return StoreBstr(out, JoinNames(names, separator));
  }

  bool DeleteValue(const wchar_t* name) override {
    // The name is used as stored, with no index applied. A value written for index 2 must be named
    // "Volume (2)", the form ResolveValueName gives.
    const std::wstring valueName = TextOrEmpty(name);
    return Run(false, [&](HKEY key) { return RegDeleteValueW(key, valueName.c_str()); }) == ERROR_SUCCESS;
  }

  bool ClearValues() override {
    bool all = true;
    const LONG result = Run(false, [&](HKEY key) {
      // ValuesOf has finished its enumeration before the first deletion, so indexes cannot shift.
      // One failed deletion does not stop the others, but it turns the result to false.
      for (const RawValue& value : ValuesOf(key, false)) {
        if (RegDeleteValueW(key, value.name.c_str()) != ERROR_SUCCESS) all = false;
      }
      return ERROR_SUCCESS;
    });
    // A node without a key has no values to clear.
    return (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) && all;
  }

  bool DeleteSubNode(const wchar_t* name) override {
    const std::wstring child = TrimBackslashes(TextOrEmpty(name));
    // An empty name would name this node itself.
    if (child.empty()) return false;
    // SHDeleteKeyW removes the sub-key with everything below it, whereas RegDeleteKeyW refuses a
    // key that has sub-keys.
    return Run(false, [&](HKEY key) { return static_cast<LONG>(SHDeleteKeyW(key, child.c_str())); }) == ERROR_SUCCESS;
  }

  bool ClearSubNodes() override {
    bool all = true;
    const LONG result = Run(false, [&](HKEY key) {
      for (const std::wstring& child : SubKeyNames(key)) {
        if (SHDeleteKeyW(key, child.c_str()) != ERROR_SUCCESS) all = false;
      }
      return ERROR_SUCCESS;
    });
    return (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) && all;
  }

  BSTR GetPath(BSTR* out) override { return StoreBstr(out, nodePath_); }

  bool Exists() override {
    // Asks the registry instead of trusting the held handle, which stays non-null after the key is
    // deleted elsewhere. The query then gives ERROR_KEY_DELETED, and Run looks the path up again.
    return Run(false, [](HKEY key) {
             return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr);
           }) == ERROR_SUCCESS;
  }

  BSTR ResolveValueName(BSTR* out, const wchar_t* name, int index) override {
    return StoreBstr(out, ValueName(name, index));
  }

  int Unused16(int) override { return -1; }
  bool Unused17(const wchar_t*) override { return false; }
  bool Unused18(const wchar_t*) override { return false; }
  bool Unused19(int, const wchar_t*, int, int) override { return false; }

  bool CopyValuesTo(OVSettingsNode* target, int overwrite, int) override {
    // Only another registry node offers the raw Read and Write used below. Values keep their type
    // and bytes, so secrets are copied still enciphered; sub-nodes are not copied.
    auto* other = dynamic_cast<RegistrySettingsNode*>(target);
    if (other == nullptr || other == this) return false;
    std::vector<RawValue> values;
    if (Run(false, [&](HKEY key) {
          values = ValuesOf(key, true);
          return ERROR_SUCCESS;
        }) != ERROR_SUCCESS) {
      return false;
    }
    bool all = true;
    for (const RawValue& value : values) {
      // With overwrite 0, a value that the target already has is kept, and this does not count as
      // a failure.
      if (overwrite == 0) {
        DWORD type = 0;
        std::vector<uint8_t> existing;
        if (other->Read(value.name, &type, &existing) == ERROR_SUCCESS) continue;
      }
      if (!other->Write(value.name, value.type, value.bytes.data(), value.bytes.size())) all = false;
    }
    return all;
  }

 private:
  static std::wstring ValueName(const wchar_t* name, int index) {
    std::wstring text = TextOrEmpty(name);
    // Index 0 is the plain name, so "Volume" with index 2 becomes "Volume (2)". Changing this
    // format would orphan the values already stored.
    if (index != 0) text += L" (" + std::to_wstring(index) + L")";
    return text;
  }

  // The node's key, opened (or, with create, created) on first use; null when it does
  // not exist. A key that refuses writing is held for reading.
  HKEY Key(bool create) {
    // A held handle is returned as it is, so create matters only when nothing is open yet.
    if (key_.Get() != nullptr) return key_.Get();
    LONG result = RegOpenKeyExW(root_, keyPath_.c_str(), 0, kReadWrite, key_.Receive());
    if (result == ERROR_ACCESS_DENIED) {
      result = RegOpenKeyExW(root_, keyPath_.c_str(), 0, KEY_READ, key_.Receive());
    }
    if (result == ERROR_FILE_NOT_FOUND && create) {
      // RegCreateKeyExW also creates the missing keys along the path, so a deep node can be
      // written before its parents exist.
      result = RegCreateKeyExW(root_, keyPath_.c_str(), 0, nullptr, 0, kReadWrite, nullptr, key_.Receive(), nullptr);
    }
    // An empty key_ after a failure makes the next call try again, so a node made before its key
    // exists starts working once the key appears.
    if (result != ERROR_SUCCESS) key_.Close();
    return key_.Get();
  }

  // Runs op on the key. When the key was deleted under the held handle (another node
  // deleted it), the handle is dropped and op runs once more on the key as it is now.
  template <typename Op>
  LONG Run(bool create, Op op) {
    // op may run twice, so it must be repeatable and must return ERROR_KEY_DELETED when it meets
    // that code. With create, the second Key call makes the deleted key anew; without it the
    // answer is ERROR_FILE_NOT_FOUND.
    HKEY key = Key(create);
    if (key == nullptr) return ERROR_FILE_NOT_FOUND;
    LONG result = op(key);
    if (result != ERROR_KEY_DELETED) return result;
    key_.Close();
    key = Key(create);
    return key == nullptr ? ERROR_FILE_NOT_FOUND : op(key);
  }

  LONG Read(const std::wstring& name, DWORD* type, std::vector<uint8_t>* bytes) {
    return Run(false, [&](HKEY key) { return ReadValue(key, name, type, bytes); });
  }

  bool Write(const std::wstring& name, DWORD type, const void* bytes, size_t count) {
    // Passing create as true is what lets the first write bring the key into being; Read passes
    // false, so reading leaves the registry unchanged.
    return Run(true, [&](HKEY key) { return WriteValue(key, name, type, bytes, count); }) == ERROR_SUCCESS;
  }

  // The text of a string value; with a key text, the secret deciphered. False when the
  // value is missing or, with a key text, not a secret that this key text opens.
  bool ReadText(const std::wstring& name, const std::wstring& keyText, std::wstring* text) {
    DWORD type = 0;
    std::vector<uint8_t> bytes;
    if (Read(name, &type, &bytes) != ERROR_SUCCESS) return false;
    if (!keyText.empty()) {
      // The registry type tells the two secret forms apart: REG_BINARY is a DPAPI blob, REG_SZ the
      // older base64 text.
      if (type == REG_BINARY) return UnprotectText(bytes, keyText, text);
      if (type == REG_SZ) return DecipherOldForm(TextOfBytes(bytes), keyText, defaultKeyHex_, text);
      return false;
    }
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
      *text = TextOfBytes(bytes);
      return true;
    }
    if (type == REG_DWORD && bytes.size() >= 4) {
      // Read as signed, to match SetInt: FFFFFFFF gives "-1".
      int32_t value = 0;
      std::memcpy(&value, bytes.data(), 4);
      *text = std::to_wstring(value);
      return true;
    }
    // Binary values, secrets among them, have no plain text.
    return false;
  }

  // Borrowed from the caller; the node does not close it, so it must stay valid as long as the
  // node may need to reopen its key.
  HKEY root_;
  std::wstring keyPath_;
  // What GetPath answers. It is relative to the product key for product nodes and equals keyPath_
  // for nodes over any other key.
  std::wstring nodePath_;
  std::wstring defaultKeyHex_;
  OVRegKeyHandle key_;
};

// ---- Export ----

void AppendHexBytes(std::wstring& line, const std::vector<uint8_t>& bytes) {
  static const wchar_t kDigits[] = L"0123456789abcdef";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) line += L',';
    // High half first: 0x1F gives "1" from 0x1F >> 4 and "f" from the low four bits.
    line += kDigits[bytes[i] >> 4];
    line += kDigits[bytes[i] & 0x0F];
  }
}

void AppendValueLine(std::wstring& out, const RawValue& value) {
  std::wstring line = value.name + L"=";
  // A REG_DWORD of any other length falls through to the raw hex form, so its bytes are kept. The
  // number 80 is written as dword:00000050.
  if (value.type == REG_DWORD && value.bytes.size() == 4) {
    uint32_t number = 0;
    std::memcpy(&number, value.bytes.data(), 4);
    wchar_t digits[16];
    swprintf(digits, 16, L"dword:%08x", number);
    line += digits;
  } else if (value.type == REG_SZ && value.bytes.size() % 2 == 0 &&
             TextOfBytes(value.bytes).find_first_of(std::wstring(L"\r\n\0", 3)) == std::wstring::npos) {
    line += L"\"" + TextOfBytes(value.bytes) + L"\"";
  } else if (value.type == REG_BINARY) {
    line += L"hex:";
    AppendHexBytes(line, value.bytes);
  } else {
    // Strings with line breaks, inner zeros or an odd byte count also land here, since a quoted
    // line could not hold them. The type number keeps them distinguishable, so a REG_SZ starts
    // with "hex(1):".
    line += L"hex(" + std::to_wstring(value.type) + L"):";
    AppendHexBytes(line, value.bytes);
  }
  out += line + L"\r\n";
}

void AppendNode(std::wstring& out, const std::wstring& keyPath, const std::wstring& nodePath, bool withSubNodes) {
  OVRegKeyHandle key;
  // A node that cannot be opened adds no section and stops nothing else, so the export goes on
  // with the next one.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) {
    return;
  }
  out += L"[" + nodePath + L"]\r\n";
  for (const RawValue& value : ValuesOf(key.Get(), true)) AppendValueLine(out, value);
  out += L"\r\n";
  if (!withSubNodes) return;
  for (const std::wstring& child : SubKeyNames(key.Get())) {
    // Both paths grow together: keyPath locates the child in the registry, nodePath names its
    // section. Each section is complete before its children's begin.
    AppendNode(out, JoinPath(keyPath, child), JoinPath(nodePath, child), true);
  }
}

bool WriteWholeFile(const wchar_t* path, const std::wstring& text) {
  // CREATE_ALWAYS empties an existing file at once and share mode 0 keeps others out meanwhile.
  // After a failed write the former contents are gone.
  OVFileHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  const DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  DWORD written = 0;
  const bool done = WriteFile(file.Get(), text.data(), size, &written, nullptr) && written == size;
  // Closing may be the first report of a failed write.
  return file.Close() && done;
}

}  // namespace

OVSettingsNode* NewProductSettingsNode(const ProductData& data, const wchar_t* name, int flags) {
  const std::wstring productKey = ProductKeyPath(data);
  // The name "" is valid and means the product key itself; null is not.
  if (name == nullptr || productKey.empty()) return nullptr;
  const std::wstring nodePath = TrimBackslashes(name);
  auto* node = new RegistrySettingsNode(HKEY_CURRENT_USER, JoinPath(productKey, nodePath), nodePath,
                                        data.Get(L"Security", L"DefaultCipherKey"));
  // The result is not checked: the node is returned even if its key could not be created, and
  // later calls try to open it again. The caller releases the node with Destroy(1).
  if ((flags & 1) != 0) node->Open(true);
  return node;
}

OVSettingsNode* NewRegistrySettingsNode(const ProductData& data, HKEY root, const wchar_t* keyPath) {
  if (root == nullptr) return nullptr;
  const std::wstring path = TrimBackslashes(TextOrEmpty(keyPath));
  return new RegistrySettingsNode(root, path, path, data.Get(L"Security", L"DefaultCipherKey"));
}

bool WriteSettingsExport(const ProductData& data, int kind, const wchar_t* file, const wchar_t* nodePath,
                         const wchar_t* const* names, int count) {
  const std::wstring productKey = ProductKeyPath(data);
  if (file == nullptr || *file == L'\0' || productKey.empty()) return false;
  const std::wstring base = TrimBackslashes(TextOrEmpty(nodePath));
  std::vector<std::wstring> parts;
  // Null entries become empty parts, which name the base node itself. A null names array skips the
  // loop whatever count says.
  for (int i = 0; names != nullptr && i < count; ++i) parts.push_back(TrimBackslashes(TextOrEmpty(names[i])));
  // One empty part makes the loop below run once for the base node when no names were given.
  if (parts.empty()) parts.emplace_back();

  // The byte-order mark goes first; as a little-endian wchar_t it is written to the file as FF FE.
  std::wstring text(1, L'\xFEFF');
  for (const std::wstring& part : parts) {
    const std::wstring node = JoinPath(base, part);
    AppendNode(text, JoinPath(productKey, node), node, kind == 0);
  }
  return WriteWholeFile(file, text);
}
