#include "testing/OVTestClipboard.h"

#include <windows.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "testing/OVTestLocks.h"
#include "testing/OVTestSupport.h"

namespace ovtest {

namespace {

bool OfAnotherProcess(HWND window) {
  DWORD process = 0;
  return window != nullptr && GetWindowThreadProcessId(window, &process) != 0 && process != GetCurrentProcessId();
}

// True while a window of another process has the clipboard open or owns it, which is
// what such an emptying leaves (the clipboard owned by that thread's window); the
// round's own writes never do.
bool TakenByAnotherProcess() {
  return OfAnotherProcess(GetOpenClipboardWindow()) || OfAnotherProcess(GetClipboardOwner());
}

constexpr int kRuns = 3;

}  // namespace

void ClipboardRound(const std::function<void()>& round) {
  for (int run = 1;; ++run) {
    SharedLock lock(kClipboardLock);
    if (!lock.IsHeld()) {
      ADD_FAILURE() << "the clipboard lock did not come";
      return;
    }
    // An emptying thread first tells the owner, which may be a window of this thread:
    // handle what it sent, then wait until it has closed the clipboard again.
    PumpUntil([] { return !OfAnotherProcess(GetOpenClipboardWindow()); }, 5000);
    testing::TestPartResultArray results;
    {
      testing::ScopedFakeTestPartResultReporter intercept(
          testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
      round();
    }
    const bool taken = TakenByAnotherProcess();
    if (taken && run < kRuns) continue;
    const char* note = taken ? "\n(another process took the clipboard during each run of this round)" : "";
    for (int i = 0; i < results.size(); ++i) {
      const testing::TestPartResult& result = results.GetTestPartResult(i);
      const char* file = result.file_name() != nullptr ? result.file_name() : "";
      if (result.fatally_failed()) GTEST_FAIL_AT(file, result.line_number()) << result.message() << note;
      if (result.nonfatally_failed()) ADD_FAILURE_AT(file, result.line_number()) << result.message() << note;
    }
    return;
  }
}

}  // namespace ovtest
