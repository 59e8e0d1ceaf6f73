#include "testing/OVJobLeaks.h"

#include <windows.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Slots the leaking job below keeps, given back by the test.
std::vector<DWORD>& KeptSlots() {
  static std::vector<DWORD> slots;
  return slots;
}

// A job that loads nothing and keeps a slot each time, as a library that never gives
// its slot back does.
void RunLeakingJobs() {
  ovtest::ExpectJobsGiveEverythingBack(L"C:\\never loaded.dll", 5, [] {
    KeptSlots().push_back(TlsAlloc());
    return true;
  });
}

// Blocks the memory-keeping job below keeps, given back by the test.
std::vector<void*>& KeptBlocks() {
  static std::vector<void*> blocks;
  return blocks;
}

void RunMemoryKeepingJobs() {
  ovtest::ExpectJobsGiveEverythingBack(L"C:\\never loaded.dll", 5, [] {
    KeptBlocks().reserve(16);
    KeptBlocks().push_back(HeapAlloc(GetProcessHeap(), 0, 65536));
    return true;
  });
}

void RunFailingLoads() {
  ovtest::ExpectJobsGiveEverythingBack(L"C:\\never loaded.dll", 5, [] {
    SetLastError(ERROR_DLL_INIT_FAILED);
    return false;
  });
}

}  // namespace

TEST(OVJobLeaks, CountFreeThreadSlots_OneLessForEachSlotTaken) {
  const int before = ovtest::CountFreeThreadSlots();
  ASSERT_GT(before, 2);
  const DWORD first = TlsAlloc();
  const DWORD second = TlsAlloc();
  EXPECT_EQ(ovtest::CountFreeThreadSlots(), before - 2);
  TlsFree(first);
  TlsFree(second);
  EXPECT_EQ(ovtest::CountFreeThreadSlots(), before);
}

TEST(OVJobLeaks, ExpectJobsGiveEverythingBack_FailsOnASlotOrMemoryKeptOrAJobFailed) {
  EXPECT_FATAL_FAILURE(RunLeakingJobs(), "free thread-local slots after job 1");
  for (DWORD slot : KeptSlots()) TlsFree(slot);
  KeptSlots().clear();
  EXPECT_NONFATAL_FAILURE(RunMemoryKeepingJobs(), "heap bytes kept per job: 65536");
  for (void* block : KeptBlocks()) HeapFree(GetProcessHeap(), 0, block);
  KeptBlocks().clear();
  EXPECT_FATAL_FAILURE(RunFailingLoads(), "the first jobs failed; last error 1114");
  // Jobs that give back what they take pass.
  ovtest::ExpectJobsGiveEverythingBack(L"C:\\never loaded.dll", 5, [] { return TlsFree(TlsAlloc()) != FALSE; });
}
