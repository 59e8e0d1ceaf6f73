#include "core/OVArray.h"

#include <cmath>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <vector>

#include "core/OVNumbers.h"

int OVArray::GetGrowCapacity(int needed) const {
  // A step of 0 would divide by zero and a negative step would shrink the request,
  // so only a positive step is a fixed step; everything else grows automatically.
  // Steps that would pass the int range stop at its end; Reserve then refuses what no
  // block can hold.
  if (growBy > 0) {
    const int64_t steps = static_cast<int64_t>(growBy) * (needed / growBy + 1);
    return steps > INT_MAX ? INT_MAX : static_cast<int>(steps);
  }
  if (needed <= 4) return 4;
  if (needed <= 64) return 64;
  if (needed <= 256) return 256;
  if (needed <= 1024) return 1024;
  if (needed <= 4096) return 4096;
  if (needed <= 16384) return 16384;
  if (needed <= 65536) return 65536;
  return needed > INT_MAX - 65536 ? INT_MAX : needed + 65536;
}

void OVArray::Reserve(void** block, int elementSize, int needed, bool exact, bool zeroNewSlots,
                      bool keepOld) {
  if (needed <= capacity) return;
  int newCapacity = exact ? needed : GetGrowCapacity(needed);
  // In 64 bits: on a 32-bit build the product could wrap to a small block that the
  // callers would then write far beyond. A block larger than memory can ever hold is
  // running out of memory.
  const uint64_t wantedBytes = static_cast<uint64_t>(newCapacity) * static_cast<uint64_t>(elementSize);
  if (wantedBytes > static_cast<uint64_t>(PTRDIFF_MAX)) {
    // As operator new fails: the module's handler (which ends the process), else throw.
    if (std::new_handler handler = std::get_new_handler()) handler();
    throw std::bad_alloc();
  }
  size_t newBytes = static_cast<size_t>(wantedBytes);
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

bool OVIntArray::ShrinkToFit(int available, const OVIntArray& widths, int kind, bool proportional,
                             const OVIntArray* kept) {
  const int count = widths.GetCount();
  if (count == 0) return false;
  std::vector<int> result(widths.GetData(), widths.GetData() + count);
  std::vector<bool> isKept(count, false);
  if (kept != nullptr) {
    for (int i = 0; i < kept->GetCount(); ++i) {
      if ((*kept)[i] >= 0 && (*kept)[i] < count) isKept[(*kept)[i]] = true;
    }
  }
  int sum = 0;
  int widest = 0;
  int keptSum = 0;
  int free = 0;
  for (int i = 0; i < count; ++i) {
    sum += result[i];
    widest = std::max(widest, result[i]);
    if (isKept[i]) {
      keptSum += result[i];
    } else {
      ++free;
    }
  }
  bool fixLast = true;
  if (available < sum) {
    if (proportional) {
      if (sum - keptSum > 0) {
        const double scale = static_cast<double>(available - keptSum) / (sum - keptSum);
        for (int i = 0; i < count; ++i) {
          if (!isKept[i]) result[i] = std::max(0, static_cast<int>(result[i] * scale + 0.5));
        }
      }
    } else {
      int total = sum;
      while (total > available) {
        int widestFree = -1;
        for (int i = 0; i < count; ++i) {
          if (!isKept[i] && result[i] > 0 && (widestFree < 0 || result[i] > result[widestFree])) widestFree = i;
        }
        if (widestFree < 0) break;
        --result[widestFree];
        --total;
      }
    }
  } else if (kind == 0 && static_cast<int64_t>(count) * widest < available) {
    for (int i = 0; i < count; ++i) result[i] = available / count;
  } else if (kind == 0 || kind == 1) {
    for (int i = 0; i < count; ++i) {
      if (!isKept[i] && free > 0) result[i] += (available - sum) / free;
    }
  } else if (kind == 3) {
    fixLast = false;
  }
  if (fixLast && count >= 2) {
    int before = 0;
    for (int i = 0; i < count - 1; ++i) before += result[i];
    if (before < available) result[count - 1] = available - before;
  }
  RemoveAll(false);
  for (int width : result) Add(width);
  return true;
}
