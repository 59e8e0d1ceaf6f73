#include "testing/OVThreadSlots.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace ovtest {
namespace {

// Slots left free while the jobs run: more than one load of any of our libraries takes
// at once (its string manager and its run time's thread record), few enough that one
// slot lost per job makes a load fail within the jobs the tests run.
constexpr int kSpareSlots = 16;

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

 private:
  std::vector<DWORD> slots_;
};

}  // namespace

int CountFreeThreadSlots() {
  std::vector<DWORD> taken;
  for (DWORD slot = TlsAlloc(); slot != TLS_OUT_OF_INDEXES; slot = TlsAlloc()) taken.push_back(slot);
  for (DWORD slot : taken) TlsFree(slot);
  return static_cast<int>(taken.size());
}

void ExpectJobsKeepThreadSlots(const std::wstring& path, int cycles, const std::function<bool()>& job) {
  for (int k = 0; k < 2; ++k) ASSERT_TRUE(job()) << "the first jobs failed; last error " << GetLastError();
  const int freeBefore = CountFreeThreadSlots();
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
}

}  // namespace ovtest
