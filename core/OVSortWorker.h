#pragma once
// OVSortWorker: the quicksort behind the string array's Sort and the other sorted lists
// of elements held in one contiguous block (strings, pointers to records). Ranges still
// to be sorted wait on one shared stack, so a second participant (an optional worker
// thread) can take ranges while the calling thread works on its own.
//
// Threading: SortRange runs on the calling thread. With the use-worker flag one worker
// thread joins in; lock_ guards stack_, stackCount_, idleCount_ and participants_.
// Elements of one range are touched only by the participant that owns that range, and
// the worker has ended before SortRange returns.
//
// Comparison: any type with `int Compare(const T& a, const T& b)` giving < 0, 0 or > 0
// for a consistent order. Elements are exchanged by assignment through a temporary, so
// T needs only copy construction and assignment; a T with a member Swap (OVString) is
// moved by it instead, which leaves every element where assignment would and spares
// the reference counting of the copies.

#include <windows.h>

#include <thread>

#include "core/OVCriticalSection.h"

template <typename T, typename Comparison>
class OVSortWorker {
 public:
  // Ranges of this many elements or fewer are finished by a shell sort.
  static constexpr int kShellSortLimit = 16;
  // Pushing the larger part first bounds the stack by log2(count) per participant.
  static constexpr int kMaxPendingRanges = 60;

  explicit OVSortWorker(Comparison& comparison) : comparison_(comparison) {}
  ~OVSortWorker() { StopWorker(); }
  OVSortWorker(const OVSortWorker&) = delete;
  OVSortWorker& operator=(const OVSortWorker&) = delete;

  // Sorts first[0 .. count - 1]. Fewer than two elements are left alone. With useWorker
  // a worker thread is started on the first range pushed and helps until every range
  // is done; it has ended when this returns.
  void SortRange(T* first, int count, bool useWorker) {
    if (first == nullptr || count < 2) return;
    {
      OVLock lock(lock_);
      useWorker_ = useWorker;
      stackCount_ = 0;
      idleCount_ = 0;
      participants_ = 1;
    }
    SortRanges(first, first + count - 1);
    StopWorker();
  }

 private:
  // Exchange(a, b) swaps two elements; Move(to, from) puts from's element into to, where
  // from is left holding either its own element (copying types) or to's old one.
  template <typename U>
  static auto Exchange(U* a, U* b, int) -> decltype(a->Swap(*b), void()) {
    a->Swap(*b);
  }
  template <typename U>
  static void Exchange(U* a, U* b, long) {
    U held(*a);
    *a = *b;
    *b = held;
  }
  static void Exchange(T* a, T* b) { Exchange(a, b, 0); }
  template <typename U>
  static auto Move(U& to, U& from, int) -> decltype(to.Swap(from), void()) {
    to.Swap(from);
  }
  template <typename U>
  static void Move(U& to, U& from, long) {
    to = from;
  }
  static void Move(T& to, T& from) { Move(to, from, 0); }

  void CompareAndExchange(T* a, T* b) {
    if (comparison_.Compare(*a, *b) > 0) Exchange(a, b);
  }

  // Gapped insertion passes, the gap shrinking by 5/11 (2 becomes 1).
  void ShellSort(T* first, int n) {
    for (int gap = n / 2; gap > 0; gap = (gap == 2) ? 1 : gap * 5 / 11) {
      for (int i = gap; i < n; ++i) {
        // Only the element at i may move down: look before taking it out.
        if (comparison_.Compare(first[i - gap], first[i]) <= 0) continue;
        T held;
        Move(held, first[i]);
        Move(first[i], first[i - gap]);
        int j = i - gap;
        while (j >= gap && comparison_.Compare(first[j - gap], held) > 0) {
          Move(first[j], first[j - gap]);
          j -= gap;
        }
        Move(first[j], held);
      }
    }
  }

  // Hands a range to whichever participant is free next. A full stack (which the
  // halving makes unreachable in practice) sorts the range here instead of dropping it.
  void PushRange(T* low, T* high) {
    bool sortHere = false;
    {
      OVLock lock(lock_);
      if (stackCount_ < kMaxPendingRanges) {
        stackLow_[stackCount_] = low;
        stackHigh_[stackCount_] = high;
        ++stackCount_;
        if (useWorker_ && !worker_.joinable()) StartWorker();
      } else {
        sortHere = true;
      }
    }
    if (sortHere) SortOwnRanges(low, high);
  }

  // Called with lock_ held.
  void StartWorker() {
    try {
      worker_ = std::thread([this] { Run(); });
      ++participants_;
    } catch (...) {
      // Without a second thread the caller sorts every range itself.
      useWorker_ = false;
    }
  }

  void StopWorker() {
    if (worker_.joinable()) worker_.join();
  }

  // The worker thread's body: ranges from the stack until every participant is idle.
  void Run() {
    T* low = nullptr;
    T* high = nullptr;
    while (TakeRange(&low, &high)) SortOwnRanges(low, high);
  }

  void SortRanges(T* low, T* high) {
    SortOwnRanges(low, high);
    while (TakeRange(&low, &high)) SortOwnRanges(low, high);
  }

  // Takes the most recent pending range; false when the stack is empty. Called with
  // lock_ held.
  bool PopRange(T** low, T** high) {
    if (stackCount_ == 0) return false;
    --stackCount_;
    *low = stackLow_[stackCount_];
    *high = stackHigh_[stackCount_];
    return true;
  }

  // The next range for a participant. An empty stack makes the caller idle; it waits in
  // 5 ms steps until a range appears or every participant is idle (false: done).
  bool TakeRange(T** low, T** high) {
    OVLock lock(lock_);
    if (PopRange(low, high)) return true;
    ++idleCount_;
    while (idleCount_ < participants_) {
      lock_.Leave();
      Sleep(5);
      lock_.Enter();
      if (PopRange(low, high)) {
        --idleCount_;
        return true;
      }
    }
    return false;
  }

  // Sorts [low, high] and every smaller part split off it; larger parts go to the stack.
  void SortOwnRanges(T* low, T* high) {
    for (;;) {
      const int n = static_cast<int>(high - low) + 1;
      if (n < 2) return;
      if (n <= kShellSortLimit) {
        ShellSort(low, n);
        return;
      }
      T* mid = low + n / 2;
      CompareAndExchange(low, mid);
      CompareAndExchange(low, high);
      CompareAndExchange(mid, high);

      // The ends are already on their sides of the pivot, so the cursors start on them
      // and move before they look.
      T* up = low;
      T* down = high;
      for (;;) {
        if (mid > up) {
          do {
            ++up;
          } while (up < mid && comparison_.Compare(*up, *mid) <= 0);
        }
        if (mid <= up) {
          do {
            ++up;
          } while (up <= high && comparison_.Compare(*up, *mid) <= 0);
        }
        do {
          --down;
        } while (down > mid && comparison_.Compare(*down, *mid) > 0);
        if (down < up) break;
        Exchange(up, down);
        if (mid == down) mid = up;
      }
      // Elements equal to the pivot next to the boundary need no further sorting.
      ++down;
      if (mid < down) {
        do {
          --down;
        } while (down > mid && comparison_.Compare(*down, *mid) == 0);
      }
      if (mid >= down) {
        do {
          --down;
        } while (down > low && comparison_.Compare(*down, *mid) == 0);
      }

      // Parts: [low, down] and [up, high].
      const auto lowerSize = down - low;
      const auto upperSize = high - up;
      T* nextLow;
      T* nextHigh;
      if (lowerSize >= upperSize) {
        if (lowerSize > 0) PushRange(low, down);
        nextLow = up;
        nextHigh = high;
      } else {
        if (upperSize > 0) PushRange(up, high);
        nextLow = low;
        nextHigh = down;
      }
      low = nextLow;
      high = nextHigh;
    }
  }

  Comparison& comparison_;
  OVCriticalSection lock_;
  bool useWorker_ = false;
  int idleCount_ = 0;
  int participants_ = 1;
  T* stackLow_[kMaxPendingRanges] = {};
  T* stackHigh_[kMaxPendingRanges] = {};
  int stackCount_ = 0;
  std::thread worker_;
};
