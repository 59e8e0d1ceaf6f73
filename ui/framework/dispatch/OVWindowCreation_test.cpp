// Window creation under the creation hook: the object sees its creation messages only
// with the hook, no hook is left behind, creations nest, and threads create windows at
// the same time without meeting each other's objects or waiting on each other.

#include "ui/framework/dispatch/OVWindowCreation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/windows/OVWindowManager.h"

namespace {

using ovuitest::RecordingWnd;

// Records WM_NCCREATE through a message binding, which sees every message first.
class NcCreateWnd : public RecordingWnd {
 public:
  NcCreateWnd() { BindMessage<NcCreateWnd>(WM_NCCREATE, &NcCreateWnd::SeenNcCreate); }
  LRESULT SeenNcCreate(WPARAM, LPARAM) {
    ncCreateSeen = true;
    hwndAtNcCreate = GetHwnd();
    return DefaultProc();
  }
  bool ncCreateSeen = false;
  HWND hwndAtNcCreate = nullptr;
};

TEST(OVWindowCreation, WithTheHook_TheObjectSeesItsCreationMessages) {
  NcCreateWnd window;
  ASSERT_TRUE(window.CreatePopup(true));
  EXPECT_TRUE(window.ncCreateSeen);
  EXPECT_EQ(window.hwndAtNcCreate, window.GetHwnd());
  ASSERT_GE(window.log.size(), 2u);
  EXPECT_EQ(window.log[0], "OnCreate");
  EXPECT_EQ(window.log[1], "Initialize");
  EXPECT_EQ(window.GetState(), kOVWndCreated);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(window.GetHwnd(), GWLP_WNDPROC)),
            &OVMessageWnd::StaticWindowProc);
  // The hook removed itself with the creation, and nothing is left open.
  EXPECT_EQ(GetCreationHook(), nullptr);
  EXPECT_EQ(GetPendingWindow(), nullptr);
  EXPECT_EQ(GetCreationDepth(), 0);
}

TEST(OVWindowCreation, WithoutTheHook_TheHandleIsKnownOnlyAfterwards) {
  NcCreateWnd window;
  ASSERT_TRUE(window.CreatePopup(false));
  EXPECT_FALSE(window.ncCreateSeen);
  EXPECT_TRUE(window.log.empty() || window.log[0] != "OnCreate");
  EXPECT_EQ(FindWindowObject(window.GetHwnd(), false), &window);
  // Later messages reach the object.
  window.Take();
  ::SendMessageW(window.GetHwnd(), OVMessageWnd::kPrivateMessage, 1, 2);
  EXPECT_EQ(window.Take(), "OnPrivateMessage(1,2)");
  EXPECT_EQ(GetCreationDepth(), 0);
}

TEST(OVWindowCreation, FailedCreationLeavesTheObjectDetachedAndNothingOpen) {
  RecordingWnd window;
  EXPECT_FALSE(window.Create(0, L"OVTestNoSuchClass", L"", WS_POPUP, RECT{0, 0, 10, 10}, OVWndRef(), 0, nullptr,
                             false, true));
  EXPECT_EQ(window.GetHwnd(), nullptr);
  EXPECT_EQ(GetCreationHook(), nullptr);
  EXPECT_EQ(GetCreationDepth(), 0);
  // A second creation of a live window is refused.
  ASSERT_TRUE(window.CreatePopup());
  HWND first = window.GetHwnd();
  EXPECT_FALSE(window.CreatePopup());
  EXPECT_EQ(window.GetHwnd(), first);
}

TEST(OVWindowCreation, ChildMadeInsideTheParentsCreationNests) {
  RecordingWnd parent;
  RecordingWnd child;
  int depthInside = 0;
  parent.onInitialize = [&] {
    depthInside = GetCreationDepth();
    child.Create(0, ovuitest::TestClassName(L"Recording").c_str(), L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 20},
                 OVWndRef(&parent), 0, nullptr, true, true);
  };
  ASSERT_TRUE(parent.CreatePopup());
  EXPECT_EQ(depthInside, 1);
  ASSERT_TRUE(child.IsWindow());
  EXPECT_EQ(FindWindowObject(parent.GetHwnd(), false), &parent);
  EXPECT_EQ(FindWindowObject(child.GetHwnd(), false), &child);
  EXPECT_EQ(::GetParent(child.GetHwnd()), parent.GetHwnd());
  EXPECT_EQ(child.GetState(), kOVWndCreated);
  EXPECT_EQ(GetCreationDepth(), 0);
  EXPECT_EQ(GetCreationHook(), nullptr);
}

TEST(OVWindowCreation, ThreadsCreateAtOnceAndEachGetsItsOwnWindows) {
  constexpr int kThreads = 4;
  constexpr int kWindows = 40;
  std::atomic<int> mismatches{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      std::vector<std::unique_ptr<RecordingWnd>> windows;
      for (int i = 0; i < kWindows; ++i) {
        auto window = std::make_unique<RecordingWnd>();
        if (!window->CreatePopup()) {
          ++failures;
          continue;
        }
        if (FindWindowObject(window->GetHwnd(), false) != window.get() || window->log.empty() ||
            window->log[0] != "OnCreate") {
          ++mismatches;
        }
        windows.push_back(std::move(window));
      }
      windows.clear();
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(OVWindowCreation, WorkerCreatingAWindowDoesNotWaitForTheCreatingUiThread) {
  // The UI thread waits, inside its own window's creation, for a worker that creates a
  // window of its own (a sign-in dialog): one lock across both creations would never
  // let the worker finish.
  RecordingWnd window;
  HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(done, nullptr);
  bool workerCreated = false;
  DWORD waited = WAIT_FAILED;
  std::thread worker;
  window.onInitialize = [&] {
    worker = std::thread([&] {
      RecordingWnd dialog;
      workerCreated = dialog.CreatePopup();
      ::SetEvent(done);
    });
    waited = ::WaitForSingleObject(done, 10000);
  };
  ASSERT_TRUE(window.CreatePopup());
  worker.join();
  ::CloseHandle(done);
  EXPECT_EQ(waited, WAIT_OBJECT_0);
  EXPECT_TRUE(workerCreated);
}

}  // namespace
