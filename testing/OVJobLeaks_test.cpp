#include "testing/OVJobLeaks.h"

#include <windows.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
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
  {
    // The failure gives the 64 KB each job keeps; the process's other threads (Wine's
    // among them) may allocate or free a few bytes meanwhile, so the figure is read, not
    // matched to the byte.
    testing::TestPartResultArray results;
    {
      testing::ScopedFakeTestPartResultReporter reporter(
          testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
      RunMemoryKeepingJobs();
    }
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results.GetTestPartResult(0).nonfatally_failed());
    const std::string message = results.GetTestPartResult(0).message();
    const std::string label = "heap bytes kept per job: ";
    const size_t at = message.find(label);
    ASSERT_NE(at, std::string::npos) << message;
    EXPECT_NEAR(std::stod(message.substr(at + label.size())), 65536.0, 1024.0) << message;
  }
  for (void* block : KeptBlocks()) HeapFree(GetProcessHeap(), 0, block);
  KeptBlocks().clear();
  EXPECT_FATAL_FAILURE(RunFailingLoads(), "the first jobs failed; last error 1114");
  // Jobs that give back what they take pass.
  ovtest::ExpectJobsGiveEverythingBack(L"C:\\never loaded.dll", 5, [] { return TlsFree(TlsAlloc()) != FALSE; });
}
