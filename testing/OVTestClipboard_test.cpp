// Tests of the clipboard rounds: a round that another process's emptying disturbed runs
// again, and only the last run's failures count. The other process is a child of this
// program that empties the clipboard with a window of its own and keeps it, as Wine's
// clipboard thread does when another desktop process takes it over.

#include "testing/OVTestClipboard.h"

#include <windows.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/OVHandle.h"
#include "testing/OVTestSupport.h"

namespace {

constexpr const char* kChildVariable = "OV_CLIPBOARD_EMPTIER_CHILD";

HWND MessageWindow() {
  return CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

bool Place(HWND window, const std::wstring& text) {
  if (!OpenClipboard(window)) return false;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(block);
  const bool placed = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  if (!placed) GlobalFree(block);
  CloseClipboard();
  return placed;
}

std::wstring Read(HWND window) {
  std::wstring text;
  if (!OpenClipboard(window)) return L"<not opened>";
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const wchar_t*>(GlobalLock(block));
    GlobalUnlock(block);
  }
  CloseClipboard();
  return text;
}

// The child half: empties the clipboard with a window of its own, says so, and keeps
// its window (the clipboard's owner) until told to end.
TEST(OVTestClipboardChild, EmptiesTheClipboardAndKeepsIt) {
  const char* name = getenv(kChildVariable);
  if (name == nullptr) GTEST_SKIP() << "runs as the child of a clipboard round test";
  const std::wstring events(name, name + strlen(name));
  OVKernelHandle emptied(OpenEventW(EVENT_MODIFY_STATE, FALSE, (events + L".emptied").c_str()));
  OVKernelHandle release(OpenEventW(SYNCHRONIZE, FALSE, (events + L".release").c_str()));
  ASSERT_TRUE(emptied && release);
  HWND window = MessageWindow();
  ASSERT_TRUE(ovtest::PumpUntil([&] { return OpenClipboard(window) != FALSE; }, 30000));
  EXPECT_TRUE(EmptyClipboard());
  CloseClipboard();
  SetEvent(emptied.Get());
  EXPECT_TRUE(ovtest::PumpUntil([&] { return WaitForSingleObject(release.Get(), 0) == WAIT_OBJECT_0; },
                                ovtest::kHangTimeoutMs));
  DestroyWindow(window);
}

// Children of this program that each empty the clipboard once and stay until the end.
class Emptiers {
 public:
  ~Emptiers() {
    for (const Child& child : children_) SetEvent(child.release.Get());
    for (const Child& child : children_) WaitForSingleObject(child.process.Get(), ovtest::kHangTimeoutMs);
  }

  // Starts one and returns when it has emptied the clipboard. This thread handles what
  // the emptying sends to the clipboard's owner meanwhile, which may be its window. A
  // child that ended first (a start Wine lost on a loaded machine) is started again.
  bool Empty() {
    for (int start = 0; start < 3; ++start) {
      const std::wstring name = L"Quavera.Test.Emptier." + std::to_wstring(GetCurrentProcessId()) + L"." +
                                std::to_wstring(children_.size());
      Child child;
      child.emptied.Reset(CreateEventW(nullptr, TRUE, FALSE, (name + L".emptied").c_str()));
      child.release.Reset(CreateEventW(nullptr, TRUE, FALSE, (name + L".release").c_str()));
      wchar_t self[MAX_PATH * 4];
      GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
      std::wstring line = L"\"" + std::wstring(self) + L"\" --gtest_filter=OVTestClipboardChild.*";
      const std::string value(name.begin(), name.end());
      SetEnvironmentVariableA(kChildVariable, value.c_str());
      STARTUPINFOW startup{};
      startup.cb = sizeof(startup);
      PROCESS_INFORMATION process{};
      const bool started = CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                          &process) != FALSE;
      SetEnvironmentVariableA(kChildVariable, nullptr);
      if (!started) continue;
      CloseHandle(process.hThread);
      child.process.Reset(process.hProcess);
      const HANDLE emptied = child.emptied.Get();
      const HANDLE ended = child.process.Get();
      children_.push_back(std::move(child));
      const auto signalled = [](HANDLE handle) { return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; };
      ovtest::PumpUntil([&] { return signalled(emptied) || signalled(ended); }, ovtest::kHangTimeoutMs);
      if (signalled(emptied)) return true;
    }
    return false;
  }

 private:
  struct Child {
    OVKernelHandle process;
    OVKernelHandle emptied;
    OVKernelHandle release;
  };
  std::vector<Child> children_;
};

// Runs round as a clipboard round and collects what that reports instead of failing.
void RunRound(const std::function<void()>& round, testing::TestPartResultArray* reported) {
  testing::ScopedFakeTestPartResultReporter intercept(
      testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, reported);
  ovtest::ClipboardRound(round);
}

TEST(OVTestClipboard, ARoundAnotherProcessEmptiedRunsAgainAndOnlyItsLastRunCounts) {
  const struct {
    const char* name;
    int emptiedRuns;  // the first runs, in which a child empties the clipboard after the placing
    int runs;
    bool reported;
  } cases[] = {
      {"undisturbed", 0, 1, false},
      {"emptied in its first run", 1, 2, false},
      {"emptied in every run", 3, 3, true},
  };
  HWND window = MessageWindow();
  ASSERT_NE(window, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Emptiers emptiers;
    int runs = 0;
    testing::TestPartResultArray reported;
    RunRound(
        [&] {
          ++runs;
          ASSERT_TRUE(Place(window, L"mine"));
          if (runs <= c.emptiedRuns) {
            ASSERT_TRUE(emptiers.Empty());
          }
          EXPECT_EQ(Read(window), L"mine");
        },
        &reported);
    EXPECT_EQ(runs, c.runs);
    ASSERT_EQ(reported.size(), c.reported ? 1 : 0);
    if (c.reported) {
      EXPECT_TRUE(reported.GetTestPartResult(0).nonfatally_failed());
      EXPECT_NE(std::string(reported.GetTestPartResult(0).message()).find("another process took the clipboard"),
                std::string::npos);
    }
  }
  DestroyWindow(window);
}

TEST(OVTestClipboard, AnUndisturbedRoundsFailuresAreReportedOnceAndAFatalOneEndsTheRound) {
  HWND window = MessageWindow();
  ASSERT_NE(window, nullptr);
  int runs = 0;
  bool ranOn = false;
  testing::TestPartResultArray reported;
  RunRound(
      [&] {
        ++runs;
        ASSERT_TRUE(Place(window, L"mine"));
        EXPECT_EQ(Read(window), L"not mine");
        ASSERT_EQ(Read(window), L"not mine either");
        ranOn = true;
      },
      &reported);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(ranOn);
  ASSERT_EQ(reported.size(), 2);
  EXPECT_TRUE(reported.GetTestPartResult(0).nonfatally_failed());
  EXPECT_TRUE(reported.GetTestPartResult(1).fatally_failed());
  EXPECT_NE(std::string(reported.GetTestPartResult(1).message()).find("not mine either"), std::string::npos);
  EXPECT_GT(reported.GetTestPartResult(1).line_number(), 0);
  DestroyWindow(window);
}

}  // namespace
