#pragma once
// OVParallelSort: in-place quicksort of an array of pointers through a comparer
// object. Pending ranges wait on one shared stack so that an optional worker thread
// can take ranges while the calling thread works on its own; ranges of 16 elements
// or fewer are finished by a shell sort. The tag renderer and the window code sort
// with it on the calling thread alone.
//
// The algorithm is the one behind the string array's sort (core/OVSortWorker.h),
// instantiated for pointer slots and a virtual comparer: the sorting of a range
// (SortRange), the stack's operations (PushRange, PopRange), the shell sort (ShellSort)
// and the worker thread's body (Run) are that sorter's.
//
// Threading: Sort runs on the calling thread. With the worker enabled, one worker
// thread is started by the first range pushed (never for fewer than 17 elements) and
// has ended before Sort returns; it calls the comparer concurrently with the caller
// on other elements of the same array. Participants are counted per sort, so a sorter
// may be used again (from one thread at a time) after a sort that started its worker.
// The sort is not stable.

#include "core/OVCriticalSection.h"

// The order of a sort: Compare answers greater than 0 when the element in slot a sorts
// after the element in slot b, 0 when neither comes first.
class OVSortComparer {
 public:
  virtual int Compare(void* const* a, void* const* b) = 0;

 protected:
  ~OVSortComparer() = default;
};

class OVParallelSort {
 public:
  OVParallelSort();
  ~OVParallelSort();
  OVParallelSort(const OVParallelSort&) = delete;
  OVParallelSort& operator=(const OVParallelSort&) = delete;

  // Sorts elements[0 .. count - 1] in place. Nothing for fewer than 2 elements or a
  // null comparer or array. With workerEnabled a second thread may help.
  void Sort(OVSortComparer* comparer, void** elements, int count, bool workerEnabled);

 private:
  class Worker;
  Worker* worker_;
};
