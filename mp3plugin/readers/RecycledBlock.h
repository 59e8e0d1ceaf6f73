#pragma once
// RecycledBlock: 64 KiB of scratch memory for one step of a scan (the file-information
// object's head cache, the scanner's first-frame window and its index buffer). Blocks
// come from a small process-wide store of spares and go back to it with their owner,
// so that files loaded one after another reuse the same blocks. Taken from the heap
// and freed again for every file, blocks of this size end up at the heap's committed
// end, which the heap decommits on the free and commits again for the next file: under
// Wine each such round costs a remap of the pages and a TLB flush, about a millisecond,
// many times the scan itself.
//
// The store keeps at most kSpareBlocks blocks (what one thread's file load holds at
// once); a block given back to a full store is freed, and the store's blocks are freed
// when the module unloads. A block's bytes are undefined when it is taken.
//
// Threading: any thread; a block belongs to its owner, the store is lock-free.

#include <cstdint>

namespace ovmp3 {

class RecycledBlock {
 public:
  static constexpr int kBytes = 65536;
  static constexpr int kSpareBlocks = 2;

  // A spare block, or a new one (running out of memory follows the module's policy).
  RecycledBlock();
  // Gives the block back to the store, or frees it when the store is full.
  ~RecycledBlock();
  RecycledBlock(const RecycledBlock&) = delete;
  RecycledBlock& operator=(const RecycledBlock&) = delete;

  // kBytes bytes, never null.
  uint8_t* Data() const { return data_; }

 private:
  uint8_t* data_;
};

}  // namespace ovmp3
