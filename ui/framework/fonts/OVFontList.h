#pragma once
// Arrays of font entries, as the list painter keeps the fonts it makes while it
// paints. An entry holds a pointer and flags: bit 0 (kOVOwnedFlag) means the entry
// owns what it points to, bit 1 (kOVArrayFormFlag) that it points to an OVFontArray of
// further entries. OVFontList owns its entries and releases each when it is destroyed
// or an entry is removed; OVFontArray frees only its storage.
//
// Threading: one thread at a time.

#include <cstdint>

#include "core/OVArray.h"
#include "core/OVOwnedPtr.h"
#include "interfaces/OVImageServices.h"

class OVFontArray;

struct OVFontEntry {
  void* pointer = nullptr;
  uint32_t flags = 0;

  static OVFontEntry Font(OVFont* font, bool owned) {
    return OVFontEntry{font, owned ? kOVOwnedFlag : 0u};
  }
  static OVFontEntry Array(OVFontArray* entries, bool owned);

  OVFont* GetFont() const {
    return (flags & kOVArrayFormFlag) == 0 ? static_cast<OVFont*>(pointer) : nullptr;
  }
  OVFontArray* GetArray() const {
    return (flags & kOVArrayFormFlag) != 0 ? static_cast<OVFontArray*>(pointer) : nullptr;
  }
  // An owning entry destroys its font (through the font's Destroy), or releases every
  // entry of its array and then frees the array; any entry then forgets the pointer.
  void Release();
};

class OVFontArray : public OVTypedArray<OVFontEntry> {};

class OVFontList : public OVFontArray {
 public:
  OVFontList() = default;
  ~OVFontList() override { RemoveAll(true); }
  void DestroyElement(int index) override { data_[index].Release(); }
};
