// The parallel loop.

#include "ui/framework/parallel/OVParallelFor.h"

#include <objbase.h>

#include <memory>
#include <vector>

#include "core/OVBoundary.h"

namespace {

struct WorkerStart {
  OVParallelFor* loop;
  int workerIndex;
};

// COM for one participant's share of the loop.
class ComScope {
 public:
  explicit ComScope(bool use) : initialised_(use && SUCCEEDED(::CoInitialize(nullptr))) {}
  ~ComScope() {
    if (initialised_) ::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool initialised_;
};

}  // namespace

bool OVEvent::Create(bool manualReset) {
  handle_.Reset(::CreateEventW(nullptr, manualReset ? TRUE : FALSE, FALSE, nullptr));
  return handle_.IsValid();
}

bool OVEvent::Wait(DWORD milliseconds, bool resetAfter) {
  if (!handle_) return false;
  bool signalled = ::WaitForSingleObject(handle_.Get(), milliseconds) == WAIT_OBJECT_0;
  if (resetAfter) ResetEvent();
  return signalled;
}

OVParallelFor::OVParallelFor(int threadCount, bool useCom)
    : threadCount_(threadCount < 1 ? 1 : threadCount), useCom_(useCom) {}

OVParallelFor::~OVParallelFor() = default;

int OVParallelFor::GetThreadCount() {
  OVLock lock(lock_);
  return threadCount_;
}

HANDLE OVParallelFor::CreateWorker(LPTHREAD_START_ROUTINE procedure, void* parameter) {
  return ::CreateThread(nullptr, 0, procedure, parameter, 0, nullptr);
}

DWORD WINAPI OVParallelFor::WorkerProc(void* parameter) {
  return ovcore::RunAtBoundary("OVParallelFor", [parameter]() -> DWORD {
    WorkerStart* start = static_cast<WorkerStart*>(parameter);
    start->loop->WorkerLoop(start->workerIndex);
    return 0;
  });
}

void OVParallelFor::Run(OVParallelJob* job, int first, int last, int priority) {
  if (job == nullptr || first > last) return;
  int64_t count = static_cast<int64_t>(last) - first + 1;
  int participants;
  {
    OVLock lock(lock_);
    job_ = job;
    nextIndex_ = first;
    lastIndex_ = last;
    participants = count < threadCount_ ? static_cast<int>(count) : threadCount_;
    if (participants > 1) {
      // Made by the first run that has workers: a loop that runs inline (a list painting
      // with one thread makes one per paint) needs no event, and making one is a call
      // to the server.
      if (doneEvent_.Get() == nullptr) {
        doneEvent_.Create(true);
      } else {
        doneEvent_.ResetEvent();
      }
      // Threads that take no part count as finished from the start.
      finished_ = threadCount_ - participants;
    }
  }
  if (participants <= 1) {
    RunSerial(job, first, last);
    return;
  }

  std::vector<WorkerStart> starts(static_cast<size_t>(participants));
  std::vector<OVKernelHandle> threads;
  threads.reserve(static_cast<size_t>(participants));
  for (int worker = 0; worker < participants - 1; ++worker) {
    starts[static_cast<size_t>(worker)] = WorkerStart{this, worker};
    HANDLE thread = CreateWorker(&OVParallelFor::WorkerProc, &starts[static_cast<size_t>(worker)]);
    if (thread == nullptr) {
      // The missing participant will never finish: count it out, under the lock, and
      // set the event when everyone else already has.
      bool done;
      {
        OVLock lock(lock_);
        --threadCount_;
        done = finished_ >= threadCount_;
      }
      if (done) doneEvent_.Set();
      continue;
    }
    if (priority != 0) ::SetThreadPriority(thread, priority);
    threads.emplace_back(thread);
  }
  auto waitForWorkers = [this, &threads] {
    doneEvent_.Wait(INFINITE, false);
    // Every participant has left its loop; the handles can go.
    for (OVKernelHandle& thread : threads) ::WaitForSingleObject(thread.Get(), INFINITE);
  };
  // A job that throws on this thread must not unwind past workers that still run on
  // this frame's records and on the job: no further index is handed out, this thread
  // counts as finished, and the exception goes on, as it is, once every worker has left.
  try {
    WorkerLoop(participants - 1);
  } catch (...) {
    bool done;
    {
      OVLock lock(lock_);
      nextIndex_ = lastIndex_ + 1;
      ++finished_;
      done = finished_ >= threadCount_;
    }
    if (done) doneEvent_.Set();
    waitForWorkers();
    throw;
  }
  waitForWorkers();
}

bool OVParallelFor::TakeIndex(int* index) {
  bool done = false;
  {
    OVLock lock(lock_);
    if (nextIndex_ <= lastIndex_) {
      *index = static_cast<int>(nextIndex_);
      ++nextIndex_;
      return true;
    }
    ++finished_;
    done = finished_ >= threadCount_;
  }
  if (done) doneEvent_.Set();
  return false;
}

int OVParallelFor::TakeNext() {
  int index = -1;
  return TakeIndex(&index) ? index : -1;
}

void OVParallelFor::WorkerLoop(int workerIndex) {
  ComScope com(useCom_);
  // The range may hold -1 itself, so the loop does not stop on TakeNext's -1.
  int index = 0;
  while (TakeIndex(&index)) job_->Run(index, workerIndex);
}

void RunSerial(OVParallelJob* job, int first, int last) {
  if (job == nullptr) return;
  for (int64_t index = first; index <= last; ++index) job->Run(static_cast<int>(index), 0);
}
