#pragma once
// OVRegKey: the owner of one open registry key. Every direct registry access of the
// product goes through it, so a key is always closed when its owner goes out of scope
// and the 32-bit or 64-bit view asked for when the key was opened stays known.
// Two free functions copy and empty whole registry trees.
//
// Results are Win32 error codes (0 = ERROR_SUCCESS); an operation that needs a held
// key returns ERROR_INVALID_DATA (13) when none is held. Nothing throws or shows a
// message. A failed Open or Create leaves the key held before open and held.
//
// Lookups that only read open their keys with KEY_READ: a standard user cannot open
// HKEY_LOCAL_MACHINE or HKEY_CLASSES_ROOT keys for writing, and a lookup asking for
// more would then find nothing.
//
// Threading: an owner belongs to one thread (usually a local object); the registry
// itself may be used from any thread.

#include <windows.h>

#include "core/OVHandle.h"
#include "core/OVString.h"

class OVRegKey {
 public:
  // The result of an operation that needs a key when none is held.
  static constexpr LONG kNoKey = ERROR_INVALID_DATA;
  // The access-mask bits that choose a registry view.
  static constexpr REGSAM kViewMask = KEY_WOW64_32KEY | KEY_WOW64_64KEY;

  OVRegKey() = default;
  // With create, RegCreateKeyExW (non-volatile, no class, no security); otherwise
  // RegOpenKeyExW. On failure nothing is held.
  OVRegKey(HKEY root, const wchar_t* subkey, bool create, REGSAM access);
  ~OVRegKey() { Close(); }
  OVRegKey(const OVRegKey&) = delete;
  OVRegKey& operator=(const OVRegKey&) = delete;

  // RegOpenKeyExW. On success a key held before is closed (the result is then the
  // status of that close) and the new key and its view bits are held; on failure the
  // held key stays and the open error is returned.
  LONG Open(HKEY root, const wchar_t* subkey, REGSAM access);
  // RegCreateKeyExW with these values; *disposition (may be null) is stored even when
  // the call fails. On success as Open.
  LONG Create(HKEY root, const wchar_t* subkey, const wchar_t* className, DWORD options, REGSAM access,
              SECURITY_ATTRIBUTES* security, DWORD* disposition);
  // Key and view become 0; nothing happens without a key.
  void Close();
  // The status of RegCloseKey; 0 when nothing was held.
  LONG CloseWithStatus();

  LONG DeleteSubKey(const wchar_t* name);
  LONG DeleteValue(const wchar_t* name);
  // Straight to RegQueryValueExW and RegSetValueExW.
  LONG QueryValue(const wchar_t* name, DWORD* type, void* data, DWORD* size) const;
  LONG SetValue(const wchar_t* name, DWORD type, const void* data, DWORD size);

  // A REG_SZ or REG_EXPAND_SZ value into buffer, which holds *length characters; on
  // success *length is the character count including the terminator. Without a buffer
  // the call only measures. 13 for another type, and (with a buffer) for an odd byte
  // count or stored data that does not end with its terminator; 0 bytes read as "".
  LONG QueryString(const wchar_t* name, wchar_t* buffer, int* length) const;
  // The text and its terminator ((length + 1) x 2 bytes) under type (REG_SZ or
  // REG_EXPAND_SZ); 13 for a null text.
  LONG SetString(const wchar_t* name, const wchar_t* text, DWORD type = REG_SZ);
  // REG_MULTI_SZ when multi, else REG_SZ, of count characters (count x 2 bytes). For
  // REG_SZ a count of -1 means the text's length plus its terminator; for REG_MULTI_SZ
  // it is refused with ERROR_INVALID_PARAMETER (87) and nothing is written, as is a
  // null text or any other negative count.
  LONG SetStringData(const wchar_t* text, const wchar_t* valueName, bool multi, int count);

  // The text of a REG_SZ or REG_EXPAND_SZ value (terminated even when the stored data
  // is not), the decimal text of a REG_DWORD, else defaultValue (also without a key).
  OVString GetString(const wchar_t* name, const wchar_t* defaultValue) const;
  // A REG_DWORD's value; the number a REG_SZ text holds (defaultValue for an empty
  // text); defaultValue otherwise.
  int GetInt(const wchar_t* name, int defaultValue) const;
  // A value of that name exists and has type REG_SZ.
  bool HasStringValue(const wchar_t* name) const;
  // The name of the sub-key at index into name (maxChars characters with the
  // terminator; fewer than 16 are refused). False when there is no such sub-key.
  bool GetSubKeyName(int index, wchar_t* name, int maxChars) const;
  // The name of the value at index into name (maxChars characters with the terminator;
  // fewer than 16 are refused with ERROR_INVALID_PARAMETER); ERROR_NO_MORE_ITEMS past
  // the last value, ERROR_MORE_DATA for a longer name.
  LONG EnumValueName(int index, wchar_t* name, int maxChars) const;

  // A REG_DWORD value into *value; 13 when the value has another type or size (value
  // untouched), the system's error when it is missing.
  LONG GetDWORD(const wchar_t* name, DWORD* value) const;
  LONG SetDWORD(const wchar_t* name, DWORD value);

  // Deletes the sub-key at path (below this key) with everything below it, in this
  // key's registry view: its sub-keys depth first (names of up to 255 characters),
  // then the sub-key itself. 0, or the first error met; a sub-key that cannot be
  // deleted is passed over and the rest still deleted. An empty or null path is
  // refused with ERROR_INVALID_PARAMETER: it would name this key itself.
  LONG DeleteKeyTree(const wchar_t* path);

  HKEY GetHandle() const { return key_.Get(); }
  // The KEY_WOW64_32KEY and KEY_WOW64_64KEY bits the key was opened with; 0 without a key.
  REGSAM GetView() const { return view_; }
  bool IsOpen() const { return key_.IsValid(); }
  bool operator==(HKEY other) const { return key_.Get() == other; }
  bool operator!=(HKEY other) const { return key_.Get() != other; }

 private:
  // Replaces the held key by a newly opened one; the status of closing the old one.
  LONG Adopt(HKEY key, REGSAM access);

  OVRegKeyHandle key_;
  REGSAM view_ = 0;
};

// Copies the values and sub-keys of source into destination (created when missing),
// the whole tree below. Values of any size are copied. True when everything was
// copied, and when the source does not exist (the destination is then created
// empty); false when the destination cannot be made, the source exists but cannot be
// read, any key or value could not be copied, or the destination lies inside the
// source (the copy would never end).
bool CopyRegistryTree(HKEY sourceRoot, const OVString& sourcePath, HKEY destinationRoot,
                      const OVString& destinationPath);

// Deletes every value and every sub-key tree below key; the key itself stays.
// Note the inverted result: false when the key was emptied, true when an error
// stopped the work.
bool DeleteRegistryTreeContents(HKEY key);
