#pragma once
// OVString in tests: one exact conversion to std::wstring for comparisons, and the printer
// GoogleTest uses when an OVString appears in a failed assertion. Both keep every unit of
// the string, embedded NULs included, so a test can see a NUL fault instead of a text cut
// short at the first NUL. And a base for string allocators of tests.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/OVByteBuffer.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "core/OVStringManager.h"

namespace ovtest {

// All GetLength() units of the string, embedded NULs included.
std::wstring Wide(const OVString& text);
// A string of exactly count units from units, NUL units included.
OVString Units(const wchar_t* units, int count);
// The array's strings in order, each up to its first NUL.
std::vector<std::wstring> ToTexts(const OVStringArray& array);
// The parts of text between separators: n separators give n + 1 parts, empty ones kept.
std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator);

// A buffer's bytes, and a buffer holding a copy of bytes.
std::vector<uint8_t> Contents(const OVByteBuffer& buffer);
OVByteBuffer MakeBuffer(const std::vector<uint8_t>& bytes);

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
