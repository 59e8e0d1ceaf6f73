// The parallel loop: every index exactly once with 1 to 16 threads, inline runs, COM,
// and worker threads that cannot be created.

#include "ui/framework/parallel/OVParallelFor.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Counts the calls of every index of [first, last] and the workers seen.
class CountingJob : public OVParallelJob {
 public:
  // One counter per index, all starting at zero: the range -3 to 2 gets six. They are atomic
  // because several workers count at the same time.
  CountingJob(int first, int last) : first_(first), counts_(static_cast<size_t>(last - first + 1)) {}
  void Run(int index, int workerIndex) override {
    // Indices are shifted by first_, so a range may start below zero: for -3 to 2, index -3 uses
    // slot 0 and index 2 uses slot 5.
    counts_[static_cast<size_t>(index - first_)]++;
    if (workerIndex > maxWorker) maxWorker = workerIndex;
    if (::GetCurrentThreadId() == callerThread) ++onCaller;
  }
  // Fails for an index that was missed (count 0) as well as for one handed out twice (count 2).
  // Call it once Run has returned.
  bool EveryIndexOnce() const {
    for (const auto& count : counts_) {
      if (count.load() != 1) return false;
    }
    return true;
  }
  std::atomic<int> maxWorker{0};
  std::atomic<int> onCaller{0};
  // Taken when the job is constructed, so onCaller counts the calls on the calling thread only if
  // the same thread constructs the job and calls Run.
  DWORD callerThread = ::GetCurrentThreadId();

 private:
  int first_;
  std::vector<std::atomic<int>> counts_;
};

// A loop whose worker creation fails by a pattern, counting the threads it made.
class FailingLoop : public OVParallelFor {
 public:
  // Creation attempts beyond the end of the pattern succeed, so an empty pattern refuses nothing
  // and the loop merely counts.
  FailingLoop(int threads, std::vector<bool> fails) : OVParallelFor(threads, false), fails_(std::move(fails)) {}
  int created = 0;
  int refused = 0;

 protected:
  HANDLE CreateWorker(LPTHREAD_START_ROUTINE procedure, void* parameter) override {
    // The number of earlier attempts, refused ones included, picks the entry. With {false, true,
    // ...} the first attempt makes created 1, and the second reads entry 1 and is refused.
    size_t attempt = static_cast<size_t>(created + refused);
    if (attempt < fails_.size() && fails_[attempt]) {
      ++refused;
      return nullptr;
    }
    ++created;
    return OVParallelFor::CreateWorker(procedure, parameter);
  }

 private:
  std::vector<bool> fails_;
};

TEST(OVParallelFor, EveryIndexExactlyOnceWithOneToSixteenThreads) {
  const struct {
    int first;
    int last;
  } ranges[] = {{0, 999}, {5, 7}, {-3, 2}, {42, 42}};
  for (int threads = 1; threads <= 16; ++threads) {
    for (const auto& range : ranges) {
      SCOPED_TRACE(std::to_string(threads) + " threads over " + std::to_string(range.first) + ".." +
                   std::to_string(range.last));
      CountingJob job(range.first, range.last);
      FailingLoop loop(threads, {});
      loop.Run(&job, range.first, range.last, 0);
      EXPECT_TRUE(job.EveryIndexOnce());
      // No more threads take part than there are indices. The range 5 to 7 on 16 threads has 3
      // participants, so 2 threads are created beside the caller; 42 to 42 creates none.
      int participants = std::min(threads, range.last - range.first + 1);
      EXPECT_EQ(loop.created, participants - 1);
      EXPECT_LT(job.maxWorker.load(), participants);
    }
  }
}

TEST(OVParallelFor, InlineAndEmptyRuns) {
  OVParallelFor zero(0, false);
  EXPECT_EQ(zero.GetThreadCount(), 1);
  CountingJob job(0, 99);
  zero.Run(&job, 0, 99, 0);
  EXPECT_TRUE(job.EveryIndexOnce());
  EXPECT_EQ(job.onCaller.load(), 100);
  EXPECT_EQ(job.maxWorker.load(), 0);

  CountingJob untouched(0, 0);
  OVParallelFor loop(4, false);
  loop.Run(&untouched, 5, 4, 0);
  // The job has one counter, which must still be 0: a range of 5 to 4 is empty, so Run makes no
  // call at all.
  EXPECT_FALSE(untouched.EveryIndexOnce());

  // Three indices on eight threads: two extra threads; the five others count as done.
  FailingLoop eight(8, {});
  CountingJob three(0, 2);
  eight.Run(&three, 0, 2, THREAD_PRIORITY_BELOW_NORMAL);
  EXPECT_EQ(eight.created, 2);
  EXPECT_TRUE(three.EveryIndexOnce());
  // The short range limits only that run; the configured thread count stays 8.
  EXPECT_EQ(eight.GetThreadCount(), 8);
}

TEST(OVParallelFor, WorkersThatCannotBeCreatedDoNotStopTheRun) {
  // Seven entries for the seven threads an eight-thread loop creates beside the caller. The second
  // pattern refuses all of them, which leaves the caller to do the whole range.
  const std::vector<bool> patterns[] = {
      {true},
      {true, true, true, true, true, true, true},
      {false, true, false, true, false, true, false},
      {false, false, false, false, false, false, true},
      {true, false, false, false, false, false, false},
  };
  for (const auto& pattern : patterns) {
    for (int round = 0; round < 8; ++round) {
      FailingLoop loop(8, pattern);
      CountingJob job(0, 499);
      std::atomic<bool> returned{false};
      // Run gets a thread of its own so that the test can watch it from outside; a run that hangs
      // is then noticed after 1000 waits of 5 ms.
      std::thread runner([&] {
        loop.Run(&job, 0, 499, 0);
        returned = true;
      });
      for (int wait = 0; wait < 1000 && !returned; ++wait) ::Sleep(5);
      ASSERT_TRUE(returned.load()) << "the run never ended";
      runner.join();
      EXPECT_TRUE(job.EveryIndexOnce());
      // Each refusal lowers the count by one: the alternating pattern refuses 3 of 7, which leaves
      // 5.
      EXPECT_EQ(loop.GetThreadCount(), 8 - loop.refused);
    }
  }
}

// Throws at its first call on the calling thread; the workers' calls wait until it has
// thrown and take a little while, so that they are still running when it has.
class ThrowingJob : public OVParallelJob {
 public:
  void Run(int, int) override {
    if (::GetCurrentThreadId() == caller && !thrown) {
      // Set before the throw, because this flag releases the workers waiting below. It also makes
      // the job throw only once.
      thrown = true;
      throw std::runtime_error("job failed");
    }
    ++inFlight;
    // The wait is bounded at 2000 sleeps, so the workers go on even if the calling thread never
    // gets an index.
    for (int wait = 0; wait < 2000 && !thrown; ++wait) ::Sleep(1);
    ::Sleep(2);
    ++calls;
    --inFlight;
  }
  DWORD caller = ::GetCurrentThreadId();
  std::atomic<bool> thrown{false};
  std::atomic<int> inFlight{0};
  std::atomic<int> calls{0};
};

TEST(OVParallelFor, AJobThrowingOnTheCallerLeavesRunOnlyAfterTheWorkers) {
  OVParallelFor loop(4, false);
  ThrowingJob job;
  bool caught = false;
  try {
    // Of the 200 indices one throws, so 199 completed calls would mean that the range was handed
    // out to its end in spite of the exception.
    loop.Run(&job, 0, 199, 0);
  } catch (const std::runtime_error&) {
    caught = true;
  }
  EXPECT_TRUE(caught);
  EXPECT_EQ(job.inFlight.load(), 0);
  // Indices stopped being handed out.
  EXPECT_LT(job.calls.load(), 199);
  // (Before the workers are gone, the job must not go.)
  for (int wait = 0; wait < 5000 && job.inFlight.load() != 0; ++wait) ::Sleep(1);
  int settled = job.calls.load();
  ::Sleep(20);
  EXPECT_EQ(job.calls.load(), settled) << "a worker still ran after Run had ended";

  // The loop runs again as new.
  CountingJob again(0, 99);
  // The same loop object is used on purpose: an index, finished count or event left over from the
  // aborted run would show up here as missed or repeated indices.
  loop.Run(&again, 0, 99, 0);
  EXPECT_TRUE(again.EveryIndexOnce());
}

class ComJob : public OVParallelJob {
 public:
  void Run(int, int workerIndex) override {
    // Used as a probe: S_FALSE means COM was already initialised on this thread in the same mode,
    // S_OK that this call was the first. Both count as success and need a matching CoUninitialize.
    HRESULT result = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(result)) ::CoUninitialize();
    bool worker = ::GetCurrentThreadId() != caller;
    // Only worker threads are judged; calls on the test's own thread are left out.
    if (worker && result != S_FALSE) ++workersWithoutCom;
    if (workerIndex >= 0) ++calls;
  }
  DWORD caller = ::GetCurrentThreadId();
  std::atomic<int> workersWithoutCom{0};
  std::atomic<int> calls{0};
};

TEST(OVParallelFor, WorkersRunWithComWhenAsked) {
  OVParallelFor loop(4, true);
  ComJob job;
  loop.Run(&job, 0, 199, 0);
  EXPECT_EQ(job.calls.load(), 200);
  EXPECT_EQ(job.workersWithoutCom.load(), 0);
}

TEST(OVParallelFor, SerialRunAndTheEvent) {
  struct OrderJob : OVParallelJob {
    // Packs both arguments into one number, so 20 stands for index 2 on worker 0. The plain vector
    // is enough because RunSerial calls the job in order on one thread.
    void Run(int index, int workerIndex) override { seen.push_back(index * 10 + workerIndex); }
    std::vector<int> seen;
  } job;
  RunSerial(&job, 1, 3);
  EXPECT_EQ(job.seen, (std::vector<int>{10, 20, 30}));

  OVEvent event;
  // Without a handle the wait reports false.
  EXPECT_FALSE(event.Wait(0, false));
  // Manual reset, so that only the resetAfter argument can clear the signal; an automatic event
  // would clear itself and the last check would prove nothing.
  ASSERT_TRUE(event.Create(true));
  EXPECT_FALSE(event.Wait(0, false));
  event.Set();
  EXPECT_TRUE(event.Wait(0, true));
  EXPECT_FALSE(event.Wait(0, false));
}

}  // namespace
