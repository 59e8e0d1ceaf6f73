/*
 * Implements the key-independent half of the hash tables and the block pool that can feed them.
 * The table handles buckets, growth and traversal, and calls the virtual BucketOf, DestroyNode and
 * NodeSize where the node type matters. Whether pool_ is null decides where node memory comes from
 * and how it is released, so it may change only while the table is empty.
 */
#include "core/OVHashTable.h"

#include <algorithm>
#include <cstring>

// ---- OVBlockPool ----

OVBlockPool::OVBlockPool(int blockSize, int minimumFree)
    : blockSize_(blockSize), minimumFree_(minimumFree) {}

OVBlockPool::~OVBlockPool() { FreeAll(); }

OVBlockPool::Block* OVBlockPool::NewBlock(int size) {
  unsigned char* memory = new unsigned char[sizeof(Block) + static_cast<size_t>(size)];
  Block* block = reinterpret_cast<Block*>(memory);
  block->size = size;
  block->free = size;
  return block;
}

void* OVBlockPool::Alloc(const void* source, int n) {
  if (n < 0) return nullptr;
  int index = 0;
  while (index < openBlocks_.GetCount()) {
    Block* block = static_cast<Block*>(openBlocks_[index]);
    if (block->free >= n) {
      // Pieces are cut from the front, so the used bytes are size minus free: with size 100 and
      // free 60 the next piece starts at offset 40.
      unsigned char* piece = block->Data() + (block->size - block->free);
      if (source != nullptr && n > 0) std::memcpy(piece, source, static_cast<size_t>(n));
      block->free -= n;
      return piece;
    }
    // A block that failed retires when it is far down the list or can no longer hold
    // even the smallest request, so that at most a few misfits are tried each time.
    if (index >= kMaxOpenForMisfits || block->free < minimumFree_) {
      // The next block slides into this index, so the loop continues without advancing it.
      openBlocks_.RemoveAt(index, 1);
      fullBlocks_.Add(block);
      continue;
    }
    ++index;
  }
  // A request larger than blockSize_ gets a block of exactly its own size: with blockSize_ 1000, a
  // request for 4000 bytes makes a 4000-byte block with nothing left free.
  Block* block = NewBlock(std::max(blockSize_, n));
  openBlocks_.Add(block);
  unsigned char* piece = block->Data();
  if (source != nullptr && n > 0) std::memcpy(piece, source, static_cast<size_t>(n));
  block->free -= n;
  return piece;
}

void OVBlockPool::FreeAll() {
  for (OVPtrArray* list : {&openBlocks_, &fullBlocks_}) {
    for (int i = 0; i < list->GetCount(); ++i) {
      delete[] static_cast<unsigned char*>((*list)[i]);
    }
    list->RemoveAll(true);
  }
}

size_t OVBlockPool::GetMemoryUsage() const {
  size_t bytes = sizeof(OVBlockPool);
  for (const OVPtrArray* list : {&openBlocks_, &fullBlocks_}) {
    bytes += static_cast<size_t>(list->GetCapacity()) * sizeof(void*);
    for (int i = 0; i < list->GetCount(); ++i) {
      const Block* block = static_cast<const Block*>((*list)[i]);
      bytes += sizeof(Block) + static_cast<size_t>(block->size);
    }
  }
  return bytes;
}

// ---- OVHashTable ----

OVHashTable::OVHashTable(int sizeHint)
    : itemCount_(0), bucketCount_(0), pool_(nullptr), buckets_(nullptr) {
  // Safe to call from the base constructor: there are no old buckets yet, so Resize never reaches
  // the pure virtual BucketOf.
  if (sizeHint > 0) Resize(1, false);
}

OVHashTable::~OVHashTable() {
  delete[] buckets_;
  delete pool_;
}

void OVHashTable::Resize(int n, bool withSlack) {
  // Widened to 64 bits because n * 120 overflows an int from about 17.9 million items. For n =
  // 100, slack gives 120, then count 128 and 127 buckets; for n = 17 without slack, count 32 and
  // 31 buckets.
  int64_t needed = withSlack ? static_cast<int64_t>(n) * 120 / 100 : n;
  int64_t count = 8;
  while (count <= needed) count *= 2;
  int newBucketCount = static_cast<int>(count - 1);

  OVHashNode** newBuckets = new OVHashNode*[newBucketCount]();
  OVHashNode** oldBuckets = buckets_;
  int oldBucketCount = bucketCount_;
  // BucketOf reads the new count.
  buckets_ = newBuckets;
  bucketCount_ = newBucketCount;
  for (int i = 0; i < oldBucketCount; ++i) {
    OVHashNode* node = oldBuckets[i];
    while (node != nullptr) {
      // Saved first, since pushing the node onto its new chain overwrites its link.
      OVHashNode* next = node->next;
      uint32_t index = BucketOf(node);
      node->next = newBuckets[index];
      newBuckets[index] = node;
      node = next;
    }
  }
  delete[] oldBuckets;
}

void OVHashTable::RemoveAll() {
  if (itemCount_ == 0) return;
  for (int i = 0; i < bucketCount_; ++i) {
    OVHashNode* node = buckets_[i];
    while (node != nullptr) {
      // Read before DestroyNode, which may free the memory that holds the link.
      OVHashNode* next = node->next;
      DestroyNode(node);
      node = next;
    }
    buckets_[i] = nullptr;
  }
  itemCount_ = 0;
  // Comes last, because the nodes destroyed above live inside the pool's blocks.
  if (pool_ != nullptr) pool_->FreeAll();
}

void OVHashTable::UseBlockPool(bool on, int blockSize) {
  // Must run before pool_ changes: FreeNodeMemory looks at pool_ when freeing, so surviving heap
  // nodes would leak and pool pieces would reach operator delete.
  RemoveAll();
  if (on) {
    if (pool_ == nullptr) pool_ = new OVBlockPool(blockSize, NodeSize());
  } else {
    delete pool_;
    pool_ = nullptr;
  }
}

OVHashPosition OVHashTable::GetFirst() const {
  if (buckets_ != nullptr) {
    for (int i = 0; i < bucketCount_; ++i) {
      if (buckets_[i] != nullptr) return OVHashPosition{i, buckets_[i]};
    }
  }
  return OVHashPosition{-1, nullptr};
}

// Position moves on before the node is returned, so the caller may remove the returned node.
// Removing the node that position now holds leaves it dangling, and a resize makes its bucket
// index stale.
OVHashNode* OVHashTable::GetNext(OVHashPosition& position) const {
  OVHashNode* node = position.node;
  if (node == nullptr) return nullptr;
  if (node->next != nullptr) {
    position.node = node->next;
    return node;
  }
  for (int i = position.bucket + 1; i < bucketCount_; ++i) {
    if (buckets_[i] != nullptr) {
      position.bucket = i;
      position.node = buckets_[i];
      return node;
    }
  }
  position.bucket = -1;
  position.node = nullptr;
  return node;
}

size_t OVHashTable::GetMemoryUsage() const {
  size_t bytes = sizeof(OVHashTable) + static_cast<size_t>(bucketCount_) * sizeof(OVHashNode*);
  if (pool_ != nullptr) {
    bytes += pool_->GetMemoryUsage();
  } else {
    // Counts the nodes themselves, not heap memory that their keys or values own.
    bytes += static_cast<size_t>(NodeSize()) * static_cast<size_t>(itemCount_);
  }
  return bytes;
}

void* OVHashTable::AllocNodeMemory(size_t size) {
  if (pool_ != nullptr) return pool_->Alloc(nullptr, static_cast<int>(size));
  return ::operator new(size);
}

void OVHashTable::FreeNodeMemory(void* node) {
  // Pool pieces go back only with the whole pool.
  if (pool_ == nullptr) ::operator delete(node);
}
