#pragma once
// OVParallelFor: runs a job over an inclusive range of indices on several threads, the
// calling thread included, and returns when every index has been handled exactly once.
// Indices are handed out one at a time in increasing order; which thread handles which
// index, and the order in which jobs finish, is not fixed. With one thread (the list
// view's default) the loop runs inline on the calling thread.
//
// A worker thread that cannot be created lowers the thread count under the lock, and
// the run still ends once the remaining participants are done.
//
// Threading: Run is called by one thread at a time; the job runs on several threads at
// once and must allow concurrent calls on different indices. The lock guards the next
// index, the finished count and the thread count.

#include <windows.h>

#include <cstdint>

#include "core/OVCriticalSection.h"
#include "core/OVHandle.h"

// One operation, called for every index with the calling worker's index (0 inline).
class OVParallelJob {
 public:
  virtual void Run(int index, int workerIndex) = 0;

 protected:
  ~OVParallelJob() = default;
};

// Holder of an event handle (none at construction).
class OVEvent {
 public:
  OVEvent() = default;
  OVEvent(const OVEvent&) = delete;
  OVEvent& operator=(const OVEvent&) = delete;

  // Creates the event (manual or automatic reset, not signalled); false on failure.
  bool Create(bool manualReset);
  HANDLE Get() const { return handle_.Get(); }
  bool Set() { return handle_ && ::SetEvent(handle_.Get()) != FALSE; }
  bool ResetEvent() { return handle_ && ::ResetEvent(handle_.Get()) != FALSE; }
  // Waits up to milliseconds (INFINITE for ever), resets the event afterwards when
  // asked; whether it was signalled.
  bool Wait(DWORD milliseconds, bool resetAfter);

 private:
  OVKernelHandle handle_;
};

class OVParallelFor {
 public:
  // A count of 0 or less means 1. useCom: every participant initialises COM (single-
  // threaded apartment) for its share of the loop.
  OVParallelFor(int threadCount, bool useCom);
  virtual ~OVParallelFor();
  OVParallelFor(const OVParallelFor&) = delete;
  OVParallelFor& operator=(const OVParallelFor&) = delete;

  // Calls job for every index from first to last; returns when all are done. Nothing for
  // first > last. priority: given to the worker threads when not 0. A job that throws on
  // the calling thread ends the handing out of indices; the exception leaves Run only
  // after every worker has left its loop. (On a worker thread it ends the process at the
  // thread's boundary.)
  void Run(OVParallelJob* job, int first, int last, int priority);
  // The loop each participant runs.
  void WorkerLoop(int workerIndex);
  // The next index, or -1 once the range is exhausted (the caller then counts as
  // finished).
  int TakeNext();

  int GetThreadCount();

 protected:
  // Starts a worker thread running WorkerLoop (workerIndex); null when it cannot.
  virtual HANDLE CreateWorker(LPTHREAD_START_ROUTINE procedure, void* parameter);

 private:
  static DWORD WINAPI WorkerProc(void* parameter);
  // Hands out the next index into *index; false (counting the caller as finished and
  // setting the done event when it is the last) once the range is exhausted.
  bool TakeIndex(int* index);

  int threadCount_;
  bool useCom_;
  OVParallelJob* job_ = nullptr;
  int64_t nextIndex_ = 0;
  int64_t lastIndex_ = -1;
  int finished_ = 0;
  OVCriticalSection lock_;
  OVEvent doneEvent_;
};

// Calls job for each index from first to last in order, with worker index 0.
void RunSerial(OVParallelJob* job, int first, int last);
