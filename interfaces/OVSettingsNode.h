#pragma once
// A settings node of the tools module, as both the product (system/settings/OVSettings.h)
// and modules/tools compile it. A node is made by OVToolsServices::OpenSettingsNode or
// OpenRegistrySettingsNode, belongs to the caller and is destroyed through its first
// slot, Destroy(1). The slot order is the contract: never reorder, insert or remove a
// slot; a slot the product does not call stays in place under an "Unused" name.
//
// Values are named; the int "index" that the typed operations take selects one of
// several values stored under one name (a player zone's value, for example): index 0
// is the name itself, and ResolveValueName says which stored name any other index
// means. The int "flags" arguments are passed through unchanged; callers pass 0.
//
// A string written with a non-empty key text is a secret: the node keeps it enciphered
// and gives it back only to a read with the same key text.
//
// Name lists come back as one text, the names joined by the separator the caller
// gives (the product uses U+0001); an empty text means no names.
//
// Threading: a node belongs to the thread that opened it.

#include <windows.h>

#include <oleauto.h>

#include <cstdint>

class OVByteSink;

class OVSettingsNode {
 public:
  virtual void Destroy(int flags) = 0;
  // Appends the value's bytes to sink; false when the value is missing.
  virtual bool GetBinary(const wchar_t* name, OVByteSink* sink, int index, int flags) = 0;
  virtual int GetInt(const wchar_t* name, int defaultValue, int index, int flags) = 0;
  // *out becomes a new BSTR (the caller frees it): the value, or the default when the
  // value is missing or cannot be deciphered with keyText. Returns *out.
  virtual BSTR GetString(BSTR* out, const wchar_t* name, const wchar_t* defaultValue, int index, const wchar_t* keyText,
                         int flags) = 0;
  virtual bool SetBinary(const wchar_t* name, const void* bytes, int count, int index, int flags) = 0;
  virtual bool SetInt(const wchar_t* name, int value, int index, int flags) = 0;
  // keyText null or empty stores the text as it is; otherwise enciphered.
  virtual bool SetString(const wchar_t* name, const wchar_t* value, int index, const wchar_t* keyText, int flags) = 0;
  // *out becomes a new BSTR; returns *out.
  virtual BSTR GetSubNodeNames(BSTR* out, wchar_t separator) = 0;
  virtual BSTR GetValueNames(BSTR* out, wchar_t separator) = 0;
  virtual bool DeleteValue(const wchar_t* name) = 0;
  virtual bool ClearValues() = 0;
  // Deletes the sub-node with everything below it.
  virtual bool DeleteSubNode(const wchar_t* name) = 0;
  virtual bool ClearSubNodes() = 0;
  // The node's path ("Properties", "Plugins\Input\mp3"); *out becomes a new BSTR.
  virtual BSTR GetPath(BSTR* out) = 0;
  virtual bool Exists() = 0;
  // The name under which the node stores name's value for index; *out becomes a new BSTR.
  virtual BSTR ResolveValueName(BSTR* out, const wchar_t* name, int index) = 0;
  virtual int Unused16(int value) = 0;
  virtual bool Unused17(const wchar_t* text) = 0;
  virtual bool Unused18(const wchar_t* text) = 0;
  virtual bool Unused19(int value, const wchar_t* text, int a, int b) = 0;
  // Copies every value of this node into target (a node of the same module).
  // overwrite 0 keeps values the target already has; reserved is passed as 1.
  virtual bool CopyValuesTo(OVSettingsNode* target, int overwrite, int reserved) = 0;

 protected:
  ~OVSettingsNode() = default;
};
