#pragma once
// The allocator behind OVString: buffer layout, the process-wide string manager with
// its cache of freed buffers, the shared empty string and the case-folding and
// character-class tables that every case-insensitive operation reads.
//
// Threading: the manager is created during static initialisation and lives until the
// process ends. Its free-buffer cache is guarded by cacheLock_; the tables are written
// only by the constructor and by SetLocale (called once at start-up, before other
// threads run) and are read without a lock afterwards. In front of the shared cache the
// process manager keeps a small cache per thread (in a thread-local slot, owned by that
// thread alone, so it needs no lock); a thread's blocks go to the shared cache or the
// heap when the thread ends.

#include <windows.h>

#include <atomic>
#include <cstdint>

class OVStringAllocator;

// Reference-count values with a meaning of their own.
constexpr LONG kOVStringExclusive = -1;          // locked for direct writing by one owner
constexpr LONG kOVStringConstant = 0x7FFFFC17;   // never counted, never freed

// A buffer header sits directly in front of the characters. Plug-ins and outside
// modules carry the same layout, so the field order is fixed: the allocator pointer
// first (8 bytes in 64-bit builds), then three 32-bit fields.
struct OVStringHeader {
  OVStringAllocator* manager;  // the allocator that made the block and takes it back
  int32_t length;              // characters in use
  int32_t capacity;            // character cells in the block, the terminator included
  volatile LONG refCount;      // >= 1 shared count, kOVStringExclusive, kOVStringConstant

  wchar_t* Text() { return reinterpret_cast<wchar_t*>(this + 1); }
  static OVStringHeader* FromText(const wchar_t* text) {
    return reinterpret_cast<OVStringHeader*>(const_cast<wchar_t*>(text)) - 1;
  }
};

// The allocator interface. Another module's manager implements the same seven slots
// in the same order, which is what lets a buffer go back to the module that made it.
// There is deliberately no virtual destructor: it would add a slot.
class OVStringAllocator {
 public:
  // A buffer with room for `characters` plus the terminator; length = characters,
  // reference count 1. The caller writes the text and the terminator.
  virtual OVStringHeader* Allocate(int characters, bool useCache) = 0;
  // Gives a buffer back to the cache or the heap; null is ignored.
  virtual void Free(OVStringHeader* header) = 0;
  // A new private buffer holding only the terminator (length 0, count 1).
  virtual wchar_t* AllocateEmpty() = 0;
  // 0 gives the shared empty string; otherwise a buffer of that length, all zero.
  virtual wchar_t* AllocateZeroed(int characters) = 0;
  // One character per byte up to the first NUL byte; null or "" gives the empty string.
  virtual wchar_t* CreateFromNarrow(const char* text) = 0;
  // The general constructor behind every copy (see OVStringManager.cpp).
  virtual wchar_t* CreateString(const wchar_t* source, int sourceLength, int capacity,
                                bool forceOwnBuffer, bool lengthIsExact, bool useCache) = 0;
  // The shared empty string of this allocator.
  virtual wchar_t* GetEmptyString() = 0;

 protected:
  OVStringAllocator() = default;
  ~OVStringAllocator() = default;
  OVStringAllocator(const OVStringAllocator&) = delete;
  OVStringAllocator& operator=(const OVStringAllocator&) = delete;
};

class OVStringManager final : public OVStringAllocator {
 public:
  static constexpr int kCacheSlots = 16;
  // Blocks the process manager's cache of one thread holds at most (two in each of 15
  // bands of capacity).
  static constexpr int kThreadCacheBlocks = 30;
  // Blocks of fewer cells than this are recycled through the cache.
  static constexpr int kCacheCellLimit = 1032;

  // Character-class bits of the class table.
  static constexpr uint32_t kClassDigit = 0x01;
  static constexpr uint32_t kClassLetter = 0x02;
  static constexpr uint32_t kClassSpace = 0x04;
  static constexpr uint32_t kClassUpper = 0x08;
  static constexpr uint32_t kClassLower = 0x10;
  static constexpr uint32_t kClassPunctuation = 0x20;
  static constexpr uint32_t kClassPrintable = 0x40;

  // The process-wide manager, created on first request and never destroyed.
  static OVStringManager* Get() {
    if (marker_ == kMarker && instance_ != nullptr) return instance_;
    return CreateInstance();
  }

  // Every OVString of the process uses Get(). A separate manager stands for the
  // allocator of another module (tests build one to exercise the cache and the
  // cross-module rules); it must outlive every buffer it made.
  OVStringManager();
  ~OVStringManager();

  OVStringHeader* Allocate(int characters, bool useCache) override;
  void Free(OVStringHeader* header) override;
  wchar_t* AllocateEmpty() override;
  wchar_t* AllocateZeroed(int characters) override;
  wchar_t* CreateFromNarrow(const char* text) override;
  wchar_t* CreateString(const wchar_t* source, int sourceLength, int capacity,
                        bool forceOwnBuffer, bool lengthIsExact, bool useCache) override;
  wchar_t* GetEmptyString() override { return emptyString_; }

  // Blocks of this many cells or more are whole regions of address space, reserved with
  // room to grow (four times their size, twice above 64 MB; none for the exact blocks
  // asked for outside the cache) and committed as they grow.
  static constexpr int kLargeBlockCells = 65536;
  // Lets a large block of this manager, held by one string, grow to `cells` cells where
  // it lies, when its reserved room holds them: only the capacity changes. False
  // otherwise (the caller then moves the text into a new block, as for any other).
  bool GrowInPlace(OVStringHeader* header, int cells);

  // With applyUserLocale, switches every C run-time locale category to the user's
  // default first; then refills the process manager's tables from the C run time.
  static void SetLocale(bool applyUserLocale);

  // Case-insensitive comparisons through FoldChar; null reads as the empty text.
  // The result is the difference of the first differing folded units.
  static int CompareNoCase(const wchar_t* a, const wchar_t* b);
  static int CompareNoCaseN(const wchar_t* a, const wchar_t* b, int count);  // 0 when count < 1
  // CompareNoCaseN, or an ordinal comparison of at most count units.
  static int CompareN(const wchar_t* a, const wchar_t* b, int count, bool caseSensitive);

  // Lower-case fold: the table up to U+00FF, the C run time's towlower above.
  static wchar_t FoldChar(wchar_t c) {
    return c <= 0xFF ? static_cast<wchar_t>(Get()->lowerCase_[c]) : FoldHighChar(c);
  }

  // Class tests: the class table up to U+00FF, the C run time's test above.
  static bool IsLetter(wchar_t c);
  static bool IsDigit(wchar_t c);
  static bool IsSpace(wchar_t c);
  static bool IsUpper(wchar_t c);
  static bool IsLower(wchar_t c);
  static bool IsPunctuation(wchar_t c);
  // Printable by the class table; meaningful for c <= U+00FF only.
  static bool IsPrintable(wchar_t c);

  // The 256-entry tables, read directly by font hashing and character input.
  const uint16_t* GetLowerCaseTable() const { return lowerCase_; }
  const uint32_t* GetClassTable() const { return classes_; }

  // Number of buffers waiting in the cache (diagnostics and tests). The process
  // manager's per-thread caches are not counted.
  int GetCacheCount() const;

  // Hands the calling thread's cached blocks to the shared cache or the heap and keeps
  // the thread from caching again (called as the thread ends; later frees on it go to
  // the shared cache).
  static void CloseThreadCache();

 private:
  static constexpr uint32_t kMarker = 0xB23A8C33;

  static OVStringManager* CreateInstance();
  // The region behind a large block, committed for `cells`: reserved generously with
  // roomToGrow, else for the block alone.
  static OVStringHeader* AllocateLarge(int cells, bool roomToGrow);
  static void FreeLarge(OVStringHeader* header);
  static wchar_t FoldHighChar(wchar_t c);
  void FillTables();

  // The calling thread's cache of the process manager's small blocks, made on first use
  // when `make` is set; null for any other manager, when the thread's cache is closed,
  // not made or cannot be made.
  struct ThreadCache;
  ThreadCache* GetThreadCache(bool make);
  // The same, quicker, for a cache that is made and whose slot the thread block holds;
  // null otherwise.
  ThreadCache* PeekThreadCache() const;
  [[gnu::noinline]] ThreadCache* MakeThreadCache();
  // Allocate's and Free's quick paths through the calling thread's cache
  // (OVStringThreadCache.h), which OVString's own making and freeing of the process
  // manager's buffers inline: a block for `characters` (null when the quick path has
  // none; the slow path then looks further), and Free for a block of this manager
  // counted by nobody any more (the thread's cache keeps it, else the slow path takes
  // it).
  friend class OVString;
  friend class OVStringWriter;
  OVStringHeader* TakeCachedBlock(int characters);
  void ReleaseBlock(OVStringHeader* header);
  // A block handed out for `characters`: this manager's, counted once.
  void StartBlock(OVStringHeader* header, int characters) {
    header->manager = this;
    header->length = characters;
    header->refCount = 1;
  }
  // The shared cache's half of Free (the block is below the cache limit or not).
  void FreeShared(OVStringHeader* header);

  // The cache lock is held only for a look at 16 slots, so it is a spin lock: taking it
  // is one interlocked exchange and releasing it one store, where a critical section
  // costs an interlocked operation each way. Every string made or freed passes here.
  void LockCache() {
    if (cacheLock_.exchange(1, std::memory_order_acquire) != 0) WaitForCache();
  }
  void UnlockCache() { cacheLock_.store(0, std::memory_order_release); }
  // Spins, then yields, then sleeps until the holder (perhaps preempted) lets go.
  void WaitForCache();

  // Set once the process manager's constructor has begun; with instance_ it lets the
  // inline Get skip creation. Both are constant-initialised, so they hold their
  // values even when another static initialiser runs first.
  static inline uint32_t marker_ = 0;
  static inline OVStringManager* instance_ = nullptr;

  std::atomic<int> cacheLock_{0};     // 1 while held; guards cache_ and cacheCount_
  wchar_t* emptyString_ = nullptr;     // length 0, capacity 1, count kOVStringConstant
  OVStringHeader* cache_[kCacheSlots] = {};
  // Written under the lock; read without it only as Free's quick refusal.
  std::atomic<int> cacheCount_{0};
  uint16_t lowerCase_[256] = {};
  uint32_t classes_[256] = {};
  // The thread-local slot of the per-thread caches; only the process manager has one.
  DWORD threadCacheSlot_ = TLS_OUT_OF_INDEXES;
};
