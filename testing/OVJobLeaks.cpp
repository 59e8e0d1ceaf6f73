#include "testing/OVJobLeaks.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ovtest {
namespace {

// Slots left free while the jobs run: more than one load of any of our libraries takes
// at once (its string manager and its run time's thread record), few enough that one
// slot lost per job makes a load fail within the jobs the tests run.
constexpr int kSpareSlots = 16;

// Heap bytes a job may leave busy on average. winpthreads and the C++ run time of a freed
// library keep what they made for the thread that ran the job (its thread record, the
// exception globals: 1 to 4 KB); what a load keeps for the process, such as the run
// time's 73 KB emergency exception pool, is well above.
constexpr size_t kHeapBytesPerJob = 8192;

// Takes free slots until `spare` are left; gives them back when destroyed.
class HeldSlots {
 public:
  explicit HeldSlots(int spare) {
    for (DWORD slot = TlsAlloc(); slot != TLS_OUT_OF_INDEXES; slot = TlsAlloc()) slots_.push_back(slot);
    for (int k = 0; k < spare && !slots_.empty(); ++k) {
      TlsFree(slots_.back());
      slots_.pop_back();
    }
  }
  ~HeldSlots() {
    for (DWORD slot : slots_) TlsFree(slot);
  }
  HeldSlots(const HeldSlots&) = delete;
  HeldSlots& operator=(const HeldSlots&) = delete;
  int Count() const { return static_cast<int>(slots_.size()); }

 private:
  std::vector<DWORD> slots_;
};

}  // namespace

int CountFreeThreadSlots() { return HeldSlots(0).Count(); }

int CountBusyHeapBlocks(size_t low, size_t high, size_t* bytes) {
  HANDLE heaps[256];
  const DWORD heapCount = GetProcessHeaps(256, heaps);
  int count = 0;
  size_t total = 0;
  for (DWORD i = 0; i < heapCount && i < 256; ++i) {
    PROCESS_HEAP_ENTRY entry{};
    HeapLock(heaps[i]);
    while (HeapWalk(heaps[i], &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0 && entry.cbData >= low && entry.cbData <= high) {
        ++count;
        total += entry.cbData;
      }
    }
    HeapUnlock(heaps[i]);
  }
  if (bytes != nullptr) *bytes = total;
  return count;
}

size_t CountBusyHeapBytes() {
  size_t bytes = 0;
  CountBusyHeapBlocks(0, SIZE_MAX, &bytes);
  return bytes;
}

void ExpectJobsGiveEverythingBack(const std::wstring& path, int cycles, const std::function<bool()>& job) {
  for (int k = 0; k < 2; ++k) ASSERT_TRUE(job()) << "the first jobs failed; last error " << GetLastError();
  const int freeBefore = CountFreeThreadSlots();
  const size_t busyBefore = CountBusyHeapBytes();
  {
    HeldSlots held(kSpareSlots);
    const int spare = CountFreeThreadSlots();
    for (int k = 1; k <= cycles; ++k) {
      SetLastError(ERROR_SUCCESS);
      ASSERT_TRUE(job()) << "job " << k << " of " << cycles << " failed; last error " << GetLastError();
      ASSERT_EQ(GetModuleHandleW(path.c_str()), nullptr) << "job " << k << " left the library loaded";
      ASSERT_EQ(CountFreeThreadSlots(), spare) << "free thread-local slots after job " << k;
    }
  }
  EXPECT_EQ(CountFreeThreadSlots(), freeBefore);
  const size_t busyAfter = CountBusyHeapBytes();
  EXPECT_LE(busyAfter, busyBefore + static_cast<size_t>(cycles) * kHeapBytesPerJob)
      << "heap bytes kept per job: " << (static_cast<double>(busyAfter) - static_cast<double>(busyBefore)) / cycles;
}

}  // namespace ovtest
