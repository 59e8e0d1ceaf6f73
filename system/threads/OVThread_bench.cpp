// Events per second carried from 8 worker threads to the UI thread: through the tools
// module's thread-event dispatcher, beside a plain PostMessage loop to one window.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "system/modules/OVBridges.h"
#include "system/threads/OVEventHandle.h"
#include "system/modules/OVModuleLoader.h"
#include "system/threads/OVThread.h"
#include "testing/OVTestSupport.h"

namespace {

// 8 workers times 2000 events make 16000 per iteration. That is above the default limit of 10000
// posted messages in a Windows queue, so posting can fail when the pump lags, and both sides need
// a retry loop.
constexpr int kWorkers = 8;
constexpr int kEventsPerWorker = 2000;
constexpr int kTotalEvents = kWorkers * kEventsPerWorker;
constexpr UINT kPeerMessage = WM_APP + 1;

// Handles this thread's messages until counter reaches target.
void PumpUntilCount(const std::atomic<int>& counter, int target) {
  MSG message;
  // The count is tested before GetMessageW, which blocks on an empty queue. DispatchMessageW
  // raises the count on this same thread, so the loop ends right after the last event, and relaxed
  // order is enough.
  while (counter.load(std::memory_order_relaxed) < target && GetMessageW(&message, nullptr, 0, 0) > 0) {
    DispatchMessageW(&message);
  }
}

// A worker that waits for the gate, then posts its events; a full queue is retried.
class PostingThread : public OVThread {
 public:
  PostingThread(HANDLE gate, std::atomic<int>* delivered)
      : OVThread(false, true), gate_(gate), delivered_(delivered) {}
  // Stopping here ends the worker while gate_, delivered_ and the Run override still exist; the
  // base destructor would run too late for that.
  ~PostingThread() override { Stop(-1); }

 protected:
  bool Run() override {
    // Index 0 is the stop event, 1 the thread's own handle and 2 the gate, so any other wake-up
    // leaves without posting.
    if (WaitForStopOrHandle(-1, &gate_) != WAIT_OBJECT_0 + 2) return false;
    for (int i = 0; i < kEventsPerWorker && !IsStopRequested(); ++i) {
      // A refused post is repeated with the same i, so no event is lost from the total that the
      // pump waits for.
      while (!PostEvent(kEventProgress, i)) {
        if (IsStopRequested()) return false;
        Sleep(0);
      }
    }
    return true;
  }
  bool OnEvent(int, int) override {
    delivered_->fetch_add(1, std::memory_order_relaxed);
    return true;
  }

 private:
  HANDLE gate_;
  std::atomic<int>* delivered_;
};

void BM_DispatchEvents8_OV(benchmark::State& state) {
  SetInstallationModuleFolder(OVString(ovtest::ModuleFolder().c_str()));
  // Loading the module on this thread makes it the dispatcher's UI thread, so the pump below
  // receives the events.
  if (!GetModuleLoader().LoadToolsModule(OVString()) || GetThreadEventDispatcher(false) == nullptr) {
    state.SkipWithError("the tools module (OVTools.dll) is not built in <build>\\bin");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    OVEventHandle gate(true);
    std::atomic<int> delivered{0};
    std::vector<std::unique_ptr<PostingThread>> workers;
    for (int i = 0; i < kWorkers; ++i) {
      workers.push_back(std::make_unique<PostingThread>(gate.Get(), &delivered));
      workers.back()->Start(0, false);
    }
    state.ResumeTiming();
    gate.Signal();
    PumpUntilCount(delivered, kTotalEvents);
    state.PauseTiming();
    // Destroying the workers stops their threads, with the clock paused, before gate and delivered
    // go out of scope.
    workers.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kTotalEvents);
}
// Real time is used because much of the work happens on the workers, which the main thread's CPU
// time would leave out.
BENCHMARK(BM_DispatchEvents8_OV)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window procedure cannot see the iteration's local counter, so it reaches it through this
// pointer, which is set anew for each iteration.
std::atomic<int>* g_peerDelivered = nullptr;

LRESULT CALLBACK PeerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPeerMessage) {
    g_peerDelivered->fetch_add(1, std::memory_order_relaxed);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

struct PeerWorker {
  HANDLE gate;
  HWND window;
};

DWORD WINAPI PeerWorkerProcedure(void* argument) {
  const PeerWorker* worker = static_cast<const PeerWorker*>(argument);
  WaitForSingleObject(worker->gate, INFINITE);
  for (int i = 0; i < kEventsPerWorker; ++i) {
    while (!PostMessageW(worker->window, kPeerMessage, 2, i)) Sleep(0);
  }
  return 0;
}

void BM_DispatchEvents8_PostMessage(benchmark::State& state) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = PeerWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"OVThreadBenchPeer";
  RegisterClassExW(&windowClass);
  // A message-only window is never shown; its messages go to the thread that created it, the one
  // that pumps.
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr) {
    state.SkipWithError("cannot create the window");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    OVEventHandle gate(true);
    std::atomic<int> delivered{0};
    g_peerDelivered = &delivered;
    PeerWorker worker{gate.Get(), window};
    HANDLE threads[kWorkers];
    for (HANDLE& thread : threads) thread = CreateThread(nullptr, 0, PeerWorkerProcedure, &worker, 0, nullptr);
    state.ResumeTiming();
    gate.Signal();
    PumpUntilCount(delivered, kTotalEvents);
    state.PauseTiming();
    // All threads share the one worker struct on this stack, so they must end before the
    // iteration's scope closes.
    WaitForMultipleObjects(kWorkers, threads, TRUE, INFINITE);
    for (HANDLE& thread : threads) ovsystem::CloseOwnedHandle(&thread);
    g_peerDelivered = nullptr;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kTotalEvents);
  // The window goes first, since a class cannot be unregistered while a window of it exists.
  DestroyWindow(window);
  UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
}
BENCHMARK(BM_DispatchEvents8_PostMessage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
