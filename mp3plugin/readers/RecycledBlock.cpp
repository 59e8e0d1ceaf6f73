#include "mp3plugin/readers/RecycledBlock.h"

#include <atomic>

namespace ovmp3 {
namespace {

// The spare blocks; an empty slot is null. Constant-initialised, so that a block may be
// taken before any dynamic initialiser of the module has run.
struct SpareStore {
  std::atomic<uint8_t*> slots[RecycledBlock::kSpareBlocks] = {};

  ~SpareStore() {
    for (std::atomic<uint8_t*>& slot : slots) delete[] slot.exchange(nullptr);
  }
};

SpareStore g_spares;

}  // namespace

RecycledBlock::RecycledBlock() : data_(nullptr) {
  for (std::atomic<uint8_t*>& slot : g_spares.slots) {
    data_ = slot.exchange(nullptr);
    if (data_ != nullptr) return;
  }
  data_ = new uint8_t[kBytes];
}

RecycledBlock::~RecycledBlock() {
  for (std::atomic<uint8_t*>& slot : g_spares.slots) {
    uint8_t* empty = nullptr;
    if (slot.compare_exchange_strong(empty, data_)) return;
  }
  delete[] data_;
}

}  // namespace ovmp3
