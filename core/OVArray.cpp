#include "core/OVArray.h"

#include <cmath>
#include <climits>

#include "core/OVNumbers.h"

int OVArray::GetGrowCapacity(int needed) const {
  // A step of 0 would divide by zero and a negative step would shrink the request,
  // so only a positive step is a fixed step; everything else grows automatically.
  if (growBy > 0) return growBy * (needed / growBy + 1);
  if (needed <= 4) return 4;
  if (needed <= 64) return 64;
  if (needed <= 256) return 256;
  if (needed <= 1024) return 1024;
  if (needed <= 4096) return 4096;
  if (needed <= 16384) return 16384;
  if (needed <= 65536) return 65536;
  return needed + 65536;
}

void OVArray::Reserve(void** block, int elementSize, int needed, bool exact, bool zeroNewSlots,
                      bool keepOld) {
  if (needed <= capacity) return;
  int newCapacity = exact ? needed : GetGrowCapacity(needed);
  size_t newBytes = static_cast<size_t>(newCapacity) * static_cast<size_t>(elementSize);
  unsigned char* newBlock = new unsigned char[newBytes];
  unsigned char* oldBlock = static_cast<unsigned char*>(*block);
  size_t keptBytes = 0;
  if (keepOld && oldBlock != nullptr && count > 0) {
    keptBytes = static_cast<size_t>(count) * static_cast<size_t>(elementSize);
    std::memcpy(newBlock, oldBlock, keptBytes);
  }
  if (zeroNewSlots && count < newCapacity) {
    size_t from = static_cast<size_t>(count) * static_cast<size_t>(elementSize);
    std::memset(newBlock + from, 0, newBytes - from);
  }
  delete[] oldBlock;
  *block = newBlock;
  capacity = newCapacity;
}

void OVArray::FreeBlock(void* block) { delete[] static_cast<unsigned char*>(block); }

void OVIntArray::Fill(int value) {
  if (array_.count <= 0) return;
  if (value == 0) {
    std::memset(data_, 0, static_cast<size_t>(array_.count) * sizeof(int));
    return;
  }
  for (int i = 0; i < array_.count; ++i) data_[i] = value;
}

namespace {

// Truncates toward zero; values beyond the integer range saturate and a NaN gives 0,
// where a plain conversion would be undefined.
int TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

bool OVIntArray::ParseNumbers(const wchar_t* text, wchar_t separator) {
  RemoveAll(true);
  if (text == nullptr) return true;
  const wchar_t* part = text;
  while (true) {
    const wchar_t* end = part;
    while (*end != L'\0' && *end != separator) ++end;
    bool last = *end == L'\0';
    if (last && end == part) break;  // nothing after the last separator
    int length = static_cast<int>(end - part);
    Add(length == 0 ? 0 : TruncateToInt(ParseDouble(part, nullptr, false, length)));
    if (last) break;
    part = end + 1;
  }
  return true;
}
