#include "media/sort/OVParallelSort.h"

#include "core/OVSortWorker.h"

class OVParallelSort::Worker {
 public:
  // Presents the virtual comparer as the comparison the sort worker calls. The worker
  // hands over references to the slots themselves (or to a held copy), which are the
  // slot pointers the comparer expects.
  struct ComparerAdapter {
    OVSortComparer* comparer = nullptr;
    int Compare(void* const& a, void* const& b) { return comparer->Compare(&a, &b); }
  };

  Worker() : sorter(adapter) {}
  ComparerAdapter adapter;
  OVSortWorker<void*, ComparerAdapter> sorter;
};

OVParallelSort::OVParallelSort() : worker_(new Worker()) {}

OVParallelSort::~OVParallelSort() { delete worker_; }

void OVParallelSort::Sort(OVSortComparer* comparer, void** elements, int count, bool workerEnabled) {
  if (comparer == nullptr || elements == nullptr || count < 2) return;
  worker_->adapter.comparer = comparer;
  worker_->sorter.SortRange(elements, count, workerEnabled);
  worker_->adapter.comparer = nullptr;
}
