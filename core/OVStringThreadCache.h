#pragma once
// The process string manager's cache of small blocks for each thread, and the quick
// paths through it that Allocate and Free take and that OVString's own making and
// freeing of buffers inline. Internal to core: the string family (OVStringManager.cpp,
// OVString.cpp) and the readers that fill strings through OVStringWriter's inline
// constructor (OVXMLNavigate.cpp).
//
// Threading: a thread's cache sits in a thread-local slot and is used by that thread
// alone, so it needs no lock; it is handed to the shared cache as the thread ends.

#include <windows.h>
#include <winternl.h>

#include <cstddef>
#include <cstdint>

#include "core/OVString.h"
#include "core/OVStringManager.h"

namespace ovcore {

// The band of a thread's cache a block of `cells` cells belongs to, by its eighths
// (cells - 1) / 8, 0 to 128: 1-8 -> 0, 9-16 -> 1, 17-24 -> 2, 25-32 -> 3, 33-48 -> 4,
// 49-64 -> 5, 65-96 -> 6, ... 769-1024 -> 13, 1025-1031 -> 14. A table, so that no
// branch depends on the length.
struct ThreadCacheBands {
  static constexpr int kEighths = (OVStringManager::kCacheCellLimit - 2) / 8 + 1;
  uint8_t bandOf[kEighths] = {};
  constexpr ThreadCacheBands() {
    for (int eighths = 0; eighths < kEighths; ++eighths) {
      int power = 0;
      while ((eighths >> (power + 1)) != 0) ++power;
      bandOf[eighths] = static_cast<uint8_t>(eighths < 4 ? eighths : 2 * power + ((eighths >> (power - 1)) & 1));
    }
  }
};
inline constexpr ThreadCacheBands kThreadCacheBands{};

}  // namespace ovcore

// A thread's small blocks of the process manager. Most strings are made and freed on
// one thread; taking a block from here and giving it back need no interlocked
// instruction, which every pass through the shared cache's lock costs. The blocks are
// kept in bands of capacity (eight cells wide up to 32 cells, then two bands to each
// doubling), each band holding two: the block freed last on top, the one before below.
// The block a string just gave back, still in the processor's cache, is the one the next
// string of its band takes. A request looks at its own band (the top, then the block
// below) and else takes the top of the next band above or of the one after it, every
// block of which is large enough: neither taking nor giving back scans or moves more than
// a few entries, however the lengths of the strings made one after the other vary.
struct OVStringManager::ThreadCache {
  static constexpr int kBands = 15;
  static constexpr int kDepth = 2;  // blocks per band
  static_assert(ovcore::kThreadCacheBands.bandOf[ovcore::ThreadCacheBands::kEighths - 1] == kBands - 1,
                "the bands cover every cached capacity");
  static_assert(kBands * kDepth == kThreadCacheBlocks, "the header tells how many blocks a thread keeps");

  struct Band {
    OVStringHeader* top = nullptr;  // the block freed last; null when the band is empty
    OVStringHeader* below = nullptr;  // the one freed before it; null unless top is set
    int32_t topCapacity = 0;  // cells of top, 0 without it: no request fits
    int32_t belowCapacity = 0;
  };
  Band bands[kBands];

  static int BandOf(int cells) { return ovcore::kThreadCacheBands.bandOf[static_cast<unsigned>(cells - 1) >> 3]; }

  // The block for a string of `cells` cells (1 to 1031) with at least that many cells,
  // taken out; null when none is.
  [[gnu::always_inline]] OVStringHeader* Take(int cells) {
    const int index = BandOf(cells);
    Band& band = bands[index];
    OVStringHeader* taken = band.top;
    if (band.topCapacity >= cells) {
      band.top = band.below;
      band.topCapacity = band.belowCapacity;
    } else if (band.belowCapacity >= cells) {
      taken = band.below;
    } else {
      return TakeAbove(index);
    }
    band.below = nullptr;
    band.belowCapacity = 0;
    return taken;
  }
  // The top of one of the next two bands above `index`, the nearer first, where one
  // holds a block; null otherwise. Further bands are not looked at: their blocks would
  // be too large to lend to a string of this band.
  OVStringHeader* TakeAbove(int index) {
    for (int larger = index + 1; larger <= index + 2 && larger < kBands; ++larger) {
      Band& band = bands[larger];
      OVStringHeader* taken = band.top;
      if (taken == nullptr) continue;
      band.top = band.below;
      band.topCapacity = band.belowCapacity;
      band.below = nullptr;
      band.belowCapacity = 0;
      return taken;
    }
    return nullptr;
  }
  // Puts a block of `capacity` cells (below the cache limit) on top of its band; false
  // when the band is full.
  [[gnu::always_inline]] bool Push(OVStringHeader* header, int capacity) {
    const int index = BandOf(capacity);
    Band& band = bands[index];
    if (band.below != nullptr) return false;
    band.below = band.top;
    band.belowCapacity = band.topCapacity;
    band.top = header;
    band.topCapacity = capacity;
    return true;
  }
  // Puts a block on top of its full band: the block of that band freed longest ago
  // makes room, and is returned for the shared cache. Keeping the blocks the thread
  // freed last keeps the sizes it uses now.
  OVStringHeader* PushOnFull(OVStringHeader* header, int capacity) {
    Band& band = bands[BandOf(capacity)];
    OVStringHeader* oldest = band.below;
    band.below = band.top;
    band.belowCapacity = band.topCapacity;
    band.top = header;
    band.topCapacity = capacity;
    return oldest;
  }
  // Hands every block held to `free` and empties the cache.
  template <typename Free>
  void GiveAll(Free free) {
    for (Band& band : bands) {
      if (band.below != nullptr) free(band.below);
      if (band.top != nullptr) free(band.top);
      band = Band();
    }
  }

  // The manager's Allocate past the thread's cache: the shared cache, then the heap. Out
  // of line, so that Allocate's path through the thread's cache stays short.
  [[gnu::noinline]] static OVStringHeader* AllocateShared(OVStringManager& manager, int characters, bool useCache);
  // Allocate when its quick look found nothing: a thread whose slot the thread block
  // does not hold looks at its cache here; then AllocateShared.
  [[gnu::noinline]] static OVStringHeader* AllocateMiss(OVStringManager& manager, int characters, bool useCache);
  // Free when its quick look could not keep the block: makes the thread's cache on its
  // first use, lets a full band's oldest block go, then the shared cache or the heap.
  [[gnu::noinline]] static void FreeMiss(OVStringManager& manager, OVStringHeader* header);
};

namespace ovcore {

// The slot value of a thread whose cache is closed.
inline constexpr uintptr_t kClosedThreadCache = 1;

inline bool IsClosedThreadCache(const void* cache) { return reinterpret_cast<uintptr_t>(cache) == kClosedThreadCache; }

// The pointer at `offset` in the calling thread's block, which the gs (64-bit) or fs
// (32-bit) segment addresses.
[[gnu::always_inline]] inline void* ReadThreadBlock(uintptr_t offset) {
  void* value;
#if defined(__x86_64__)
  __asm__("movq %%gs:(%1), %0" : "=r"(value) : "r"(offset));
#else
  __asm__("movl %%fs:(%1), %0" : "=r"(value) : "r"(offset));
#endif
  return value;
}

// Where the process manager's thread-local slot lies in the thread block
// (ThreadBlockOffsetOf), 0 where the block does not hold it: read on every string made or
// freed, so that the slot's value is one load away (where it would be three through the
// manager: the manager, its slot, the value). Constant-initialised; OVStringManager.cpp
// sets and clears it with the slot.
inline uintptr_t g_threadBlockSlot = 0;

// Where a thread-local slot lies in the thread block: the first 64 slots are the block's
// own TlsSlots array (the documented layout of winternl.h). 0 for a later slot (those
// live elsewhere) and for TLS_OUT_OF_INDEXES.
inline uintptr_t ThreadBlockOffsetOf(DWORD slot) {
  constexpr DWORD kSlotsInThreadBlock = sizeof(TEB::TlsSlots) / sizeof(TEB::TlsSlots[0]);
  return slot < kSlotsInThreadBlock ? offsetof(TEB, TlsSlots) + slot * sizeof(void*) : 0;
}

// TlsGetValue without the call where the thread block holds the slot; the system call
// reads the later ones.
[[gnu::always_inline]] inline void* ReadThreadSlot(DWORD slot) {
  const uintptr_t offset = ThreadBlockOffsetOf(slot);
  return offset != 0 ? ReadThreadBlock(offset) : TlsGetValue(slot);
}

}  // namespace ovcore

// The quick look of Allocate and Free, small enough to inline into them: the thread's
// cache when it is open and the thread block holds its slot; null otherwise (not made
// yet, closed, a later slot, or no slot), which GetThreadCache then sorts out.
[[gnu::always_inline]] inline OVStringManager::ThreadCache* OVStringManager::PeekThreadCache() const {
  // The slot's place is read from its own global, not through the manager: the value is
  // then one load away, and the manager's test is a branch, not a step of that chain.
  const uintptr_t offset = ovcore::g_threadBlockSlot;
  if (this != instance_ || offset == 0) return nullptr;  // no slot, or a later one
  void* cache = ovcore::ReadThreadBlock(offset);
  return reinterpret_cast<uintptr_t>(cache) > ovcore::kClosedThreadCache ? static_cast<ThreadCache*>(cache) : nullptr;
}

[[gnu::always_inline]] inline OVStringHeader* OVStringManager::TakeCachedBlock(int characters) {
  if (static_cast<unsigned>(characters) >= static_cast<unsigned>(kCacheCellLimit - 1)) return nullptr;
  ThreadCache* own = PeekThreadCache();
  if (own == nullptr) return nullptr;
  OVStringHeader* header = own->Take(characters + 1);
  if (header != nullptr) StartBlock(header, characters);
  return header;
}

[[gnu::always_inline]] inline void OVStringManager::ReleaseBlock(OVStringHeader* header) {
  const int capacity = header->capacity;
  if (capacity < kCacheCellLimit) {
    ThreadCache* own = PeekThreadCache();
    if (own != nullptr && own->Push(header, capacity)) return;
  }
  ThreadCache::FreeMiss(*this, header);
}

[[gnu::always_inline]] inline OVStringHeader* OVStringWriter::MakeProcessBlock(int capacity) {
  OVStringManager* manager = OVStringManager::Get();
  OVStringHeader* header = manager->TakeCachedBlock(capacity);
  return header != nullptr ? header : manager->Allocate(capacity, true);
}

[[gnu::always_inline]] inline void OVStringWriter::Start(OVString& target) {
  // Consistent from the start, so the target reads as empty until End. Mostly the target
  // holds the shared empty string, which has nothing to give up.
  header_->Text()[0] = L'\0';
  header_->length = 0;
  if (OVStringHeader::FromText(target.text_)->refCount != kOVStringConstant) OVString().Swap(target);
  target.text_ = header_->Text();
}

[[gnu::always_inline]] inline OVStringWriter::OVStringWriter(OVString& target, int capacity, Inline)
    : text_(&target.text_), header_(MakeProcessBlock(capacity < 0 ? 0 : capacity)) {
  Start(target);
}
