#include "media/sort/OVParallelSort.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Elements are small integers stored in the pointer slots themselves.
void* AsSlot(intptr_t value) { return reinterpret_cast<void*>(value); }
intptr_t FromSlot(void* slot) { return reinterpret_cast<intptr_t>(slot); }

class IntegerComparer : public OVSortComparer {
 public:
  int Compare(void* const* a, void* const* b) override {
    ++calls;
    const intptr_t x = FromSlot(*a) / divisor;
    const intptr_t y = FromSlot(*b) / divisor;
    return x > y ? 1 : (x < y ? -1 : 0);
  }
  std::atomic<int> calls{0};
  intptr_t divisor = 1;  // compares value / divisor
};

// Records whether any comparison ran on a thread other than the one that sorts.
class ThreadRecordingComparer : public IntegerComparer {
 public:
  int Compare(void* const* a, void* const* b) override {
    if (GetCurrentThreadId() != sortingThread) {
      otherThreadCompared = true;
    } else if (waitForWorkerAfter > 0 && ++ownCalls == waitForWorkerAfter) {
      // By now the first partition has pushed a range, so a started worker has work;
      // holding the caller here lets it take that range. The wait is only a safety net.
      for (int waited = 0; waited < 20000 && !otherThreadCompared; waited += 5) Sleep(5);
    }
    return IntegerComparer::Compare(a, b);
  }
  DWORD sortingThread = GetCurrentThreadId();
  int waitForWorkerAfter = 0;
  int ownCalls = 0;
  std::atomic<bool> otherThreadCompared{false};
};

std::vector<void*> MakeSlots(const std::vector<intptr_t>& values) {
  std::vector<void*> slots;
  for (intptr_t v : values) slots.push_back(AsSlot(v));
  return slots;
}

std::vector<intptr_t> ValuesOf(const std::vector<void*>& slots) {
  std::vector<intptr_t> values;
  for (void* slot : slots) values.push_back(FromSlot(slot));
  return values;
}

struct SortCase {
  const char* name;
  std::vector<intptr_t> values;
};

std::vector<SortCase> MakeCases() {
  std::mt19937 random(20240611);
  auto randomValues = [&](int n, int range) {
    std::vector<intptr_t> values(static_cast<size_t>(n));
    for (auto& v : values) v = static_cast<intptr_t>(random() % static_cast<unsigned>(range));
    return values;
  };
  auto ascending = [](int n) {
    std::vector<intptr_t> values(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) values[static_cast<size_t>(i)] = i;
    return values;
  };
  std::vector<intptr_t> reversed = ascending(5000);
  std::reverse(reversed.begin(), reversed.end());
  return {
      {"empty", {}},
      {"one", {7}},
      {"two reversed", {2, 1}},
      {"sixteen (shell sort alone)", randomValues(16, 100)},
      {"seventeen (one partition first)", randomValues(17, 100)},
      {"all equal", std::vector<intptr_t>(1000, 42)},
      {"already sorted", ascending(5000)},
      {"reversed", reversed},
      {"few distinct values", randomValues(20000, 3)},
      {"100,000 random", randomValues(100000, 1000000)},
  };
}

TEST(OVParallelSort, Sort_AgreesWithStdSortWithAndWithoutWorker) {
  OVParallelSort sorter;
  for (const SortCase& sortCase : MakeCases()) {
    for (bool worker : {false, true}) {
      SCOPED_TRACE(std::string(sortCase.name) + (worker ? " with worker" : " without worker"));
      std::vector<void*> slots = MakeSlots(sortCase.values);
      IntegerComparer comparer;
      sorter.Sort(&comparer, slots.data(), static_cast<int>(slots.size()), worker);
      std::vector<intptr_t> expected = sortCase.values;
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(ValuesOf(slots), expected);
    }
  }
}

TEST(OVParallelSort, Sort_ReusedAfterSortsThatStartedTheWorker) {
  // A sorter that counted the worker of an earlier sort as a participant of the next
  // one would wait for it for ever.
  OVParallelSort sorter;
  std::mt19937 random(7);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    std::vector<intptr_t> values(30000);
    for (auto& v : values) v = static_cast<intptr_t>(random() % 50000);
    std::vector<void*> slots = MakeSlots(values);
    IntegerComparer comparer;
    sorter.Sort(&comparer, slots.data(), static_cast<int>(slots.size()), round % 3 != 2);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(ValuesOf(slots), values);
  }
}

TEST(OVParallelSort, Worker_StartsOnlyWhenARangeIsPushed) {
  OVParallelSort sorter;
  {
    SCOPED_TRACE("16 elements never start the worker");
    std::vector<intptr_t> values = {9, 3, 14, 1, 0, 15, 2, 8, 7, 6, 13, 4, 12, 5, 11, 10};
    std::vector<void*> slots = MakeSlots(values);
    ThreadRecordingComparer comparer;
    sorter.Sort(&comparer, slots.data(), 16, true);
    EXPECT_FALSE(comparer.otherThreadCompared);
  }
  {
    SCOPED_TRACE("a large sort with the worker enabled shares the work");
    std::vector<intptr_t> values(1000);
    for (int i = 0; i < 1000; ++i) values[static_cast<size_t>(i)] = i;
    std::vector<void*> slots = MakeSlots(values);
    ThreadRecordingComparer comparer;
    comparer.waitForWorkerAfter = 1500;
    sorter.Sort(&comparer, slots.data(), 1000, true);
    EXPECT_TRUE(comparer.otherThreadCompared);
    EXPECT_EQ(ValuesOf(slots), values);
  }
  {
    SCOPED_TRACE("without the worker everything runs on the caller");
    std::vector<intptr_t> values(5000);
    for (int i = 0; i < 5000; ++i) values[static_cast<size_t>(i)] = (i * 7919) % 5000;
    std::vector<void*> slots = MakeSlots(values);
    ThreadRecordingComparer comparer;
    sorter.Sort(&comparer, slots.data(), 5000, false);
    EXPECT_FALSE(comparer.otherThreadCompared);
  }
}

TEST(OVParallelSort, Sort_AllEqualFinishesAfterOnePartition) {
  // The run equal to the pivot next to the cut is excluded, so equal elements cost
  // one pass, not a quadratic number of comparisons.
  OVParallelSort sorter;
  std::vector<void*> slots(1000, AsSlot(5));
  IntegerComparer comparer;
  sorter.Sort(&comparer, slots.data(), 1000, false);
  EXPECT_LT(comparer.calls.load(), 3000);
}

// Keys 9 sort after everything, even after another 9: the order the ID3v2 renderer uses
// for frames it does not know, a comparison that is not consistent.
class UnknownLastComparer : public OVSortComparer {
 public:
  int Compare(void* const* a, void* const* b) override {
    const intptr_t x = FromSlot(*a) / 100;
    const intptr_t y = FromSlot(*b) / 100;
    if (x == 9) return 1;
    if (y == 9) return -1;
    return static_cast<int>(x - y);
  }
};

// Elements that compare equal end in the order the algorithm leaves them, and that
// order is what a written tag holds for frames of one kind: every case pins the exact
// permutation the algorithm's steps give (the median of three, the partition, the equal
// run skipped next to the cut, the shorter part first, the shell sort's gaps) for
// elements key * 100 + original position compared by key only. The parts are disjoint,
// so a second participant taking some of them changes nothing.
TEST(OVParallelSort, Sort_LeavesEqualElementsInTheAlgorithmsOwnOrder) {
  const struct {
    const char* name;
    bool unknownLast;
    std::vector<intptr_t> keys;
    std::vector<intptr_t> positions;
  } kCases[] = {
      {"16 with ties (shell sort alone)", false, {2, 2, 0, 3, 1, 0, 1, 0, 2, 3, 1, 3, 0, 1, 0, 1}, {14, 12, 2, 7, 5, 4, 15, 10, 6, 13, 0, 8, 1, 3, 11, 9}},
      {"17 with ties (one partition)", false, {3, 2, 1, 3, 1, 0, 1, 3, 1, 1, 0, 0, 1, 1, 1, 1, 2}, {10, 11, 5, 8, 14, 2, 6, 15, 4, 9, 13, 12, 16, 1, 7, 3, 0}},
      {"40 with three keys", false, {1, 0, 2, 2, 2, 0, 0, 2, 0, 1, 1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 2, 2, 0, 2, 2, 2, 1, 0, 1, 1, 1, 1, 2, 1, 0, 1, 1, 2, 0, 0}, {39, 1, 38, 22, 17, 5, 6, 34, 8, 15, 14, 11, 27, 12, 10, 9, 13, 35, 18, 16, 0, 33, 36, 31, 30, 29, 26, 19, 28, 25, 24, 23, 32, 21, 7, 4, 3, 37, 2, 20}},
      {"60 with unknowns", true, {2, 0, 2, 9, 0, 9, 9, 2, 9, 9, 0, 9, 0, 1, 9, 1, 0, 1, 9, 2, 9, 2, 9, 2, 9, 0, 9, 2, 2, 0, 9, 0, 1, 2, 9, 9, 2, 1, 2, 2, 9, 0, 2, 2, 2, 1, 0, 1, 2, 9, 1, 0, 0, 9, 9, 9, 0, 1, 9, 2}, {41, 1, 46, 16, 4, 56, 52, 31, 51, 12, 10, 29, 25, 50, 13, 47, 57, 17, 32, 15, 45, 37, 44, 23, 21, 19, 42, 43, 28, 48, 59, 7, 2, 33, 27, 39, 36, 0, 38, 30, 49, 35, 9, 34, 8, 54, 53, 24, 3, 5, 55, 18, 6, 58, 40, 11, 14, 20, 22, 26}},
  };
  OVParallelSort sorter;
  for (const auto& test : kCases) {
    for (bool worker : {false, true}) {
      SCOPED_TRACE(std::string(test.name) + (worker ? " with the worker enabled" : ""));
      std::vector<void*> slots;
      for (size_t i = 0; i < test.keys.size(); ++i) slots.push_back(AsSlot(test.keys[i] * 100 + static_cast<intptr_t>(i)));
      IntegerComparer byKey;
      byKey.divisor = 100;
      UnknownLastComparer unknownLast;
      OVSortComparer* comparer = test.unknownLast ? static_cast<OVSortComparer*>(&unknownLast) : &byKey;
      sorter.Sort(comparer, slots.data(), static_cast<int>(slots.size()), worker);
      std::vector<intptr_t> positions;
      for (void* slot : slots) positions.push_back(FromSlot(slot) % 100);
      EXPECT_EQ(positions, test.positions);
    }
  }
}

}  // namespace
