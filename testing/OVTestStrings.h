#pragma once
// OVString in tests: one exact conversion to std::wstring for comparisons, and the printer
// GoogleTest uses when an OVString appears in a failed assertion. Both keep every unit of
// the string, embedded NULs included, so a test can see a NUL fault instead of a text cut
// short at the first NUL. And a base for string allocators of tests.

#include <iosfwd>
#include <string>

#include "core/OVString.h"
#include "core/OVStringManager.h"

namespace ovtest {

// All GetLength() units of the string, embedded NULs included.
std::wstring Wide(const OVString& text);

// A string allocator of a test that makes and takes back the blocks itself (Allocate,
// Free) and leaves every other slot to the process manager.
class BlockMakingAllocator : public OVStringAllocator {
 public:
  wchar_t* AllocateEmpty() override { return OVStringManager::Get()->AllocateEmpty(); }
  wchar_t* AllocateZeroed(int characters) override {
    return OVStringManager::Get()->AllocateZeroed(characters);
  }
  wchar_t* CreateFromNarrow(const char* text) override {
    return OVStringManager::Get()->CreateFromNarrow(text);
  }
  wchar_t* CreateString(const wchar_t* source, int sourceLength, int capacity, bool forceOwnBuffer,
                        bool lengthIsExact, bool useCache) override {
    return OVStringManager::Get()->CreateString(source, sourceLength, capacity, forceOwnBuffer,
                                                lengthIsExact, useCache);
  }
  wchar_t* GetEmptyString() override { return OVStringManager::Get()->GetEmptyString(); }

 protected:
  BlockMakingAllocator() = default;
  ~BlockMakingAllocator() = default;
};

}  // namespace ovtest

// Found by GoogleTest through argument-dependent lookup; prints as a quoted wide string
// literal (L"a\0b") with every unit of the string.
void PrintTo(const OVString& text, std::ostream* out);
