#include "core/OVStringManager.h"

#include <winternl.h>

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>

#include "core/OVStringThreadCache.h"

namespace {

// Bytes of a block with `cells` character cells behind its header. Computed in size_t
// so that a count near INT_MAX cannot wrap.
size_t BlockBytes(int cells) {
  return sizeof(OVStringHeader) + static_cast<size_t>(cells) * sizeof(wchar_t);
}

// A large block's region starts with the size of its reservation; the header follows
// one prefix later (kept at the header's own alignment).
struct LargeBlockPrefix {
  size_t reserved;  // bytes of address space reserved for the region
  size_t padding;
};

size_t RoundToRegion(size_t bytes) {
  constexpr size_t kGranularity = 65536;  // the system's allocation granularity
  return (bytes + kGranularity - 1) / kGranularity * kGranularity;
}

// Requests the manager during static initialisation, so it exists before any
// application code (and before any second thread) runs.
struct ProcessManagerStarter {
  ProcessManagerStarter() { OVStringManager::Get(); }
} processManagerStarter;

// Set as the program or DLL this library is linked into is freed while the process
// goes on: the thread that frees it then also gives back what the module's manager
// holds for the whole process (see CloseThreadCache).
bool g_moduleUnloading = false;

// Whether the process is ending (ExitProcess), not just this DLL being freed. A TLS
// callback, unlike DllMain, is told neither apart: the loader passes reserved null in
// both cases. The loader's own flag says it; should it be missing, the process counts
// as ending (nothing is given back: a leak, never a wait).
bool ProcessIsEnding() {
  using ShutdownQuery = BOOLEAN(NTAPI*)();
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const FARPROC found = ntdll != nullptr ? GetProcAddress(ntdll, "RtlDllShutdownInProgress") : nullptr;
  // Through void (*)(), which any function pointer type converts from and to.
  const auto query = reinterpret_cast<ShutdownQuery>(reinterpret_cast<void (*)()>(found));
  return query == nullptr || query() != FALSE;
}

// Called by the loader as every thread of the process ends, for the program or DLL this
// library is linked into (each module has its own process manager and slot), so that a
// thread's cached blocks are not lost with it; and as that DLL is freed while the
// process goes on, so that a plug-in loaded and freed for every job does not take a
// thread-local slot and cached blocks with it each time. Not as the process ends: the
// other threads were ended wherever they were, perhaps one of them inside the shared
// cache's lock, which would then never come free, and the memory goes with the process
// anyway.
void NTAPI CloseThreadCacheAtThreadEnd(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_THREAD_DETACH) OVStringManager::CloseThreadCache();
  if (reason == DLL_PROCESS_DETACH && !ProcessIsEnding()) {
    g_moduleUnloading = true;
    OVStringManager::CloseThreadCache();
  }
}

}  // namespace

// The C run time's thread-local-storage directory calls every callback placed between
// its .CRT$XLA and .CRT$XLZ markers, in a program and in a DLL alike.
extern "C" __attribute__((section(".CRT$XLO"), used))
const PIMAGE_TLS_CALLBACK ovStringThreadCacheCallback = CloseThreadCacheAtThreadEnd;

OVStringManager* OVStringManager::CreateInstance() {
  instance_ = new OVStringManager();
  instance_->threadCacheSlot_ = TlsAlloc();
  ovcore::g_threadBlockSlot = ovcore::ThreadBlockOffsetOf(instance_->threadCacheSlot_);
  return instance_;
}

OVStringManager::ThreadCache* OVStringManager::GetThreadCache(bool make) {
  if (threadCacheSlot_ == TLS_OUT_OF_INDEXES) return nullptr;
  auto* cache = static_cast<ThreadCache*>(ovcore::ReadThreadSlot(threadCacheSlot_));
  if (cache == nullptr) return make ? MakeThreadCache() : nullptr;
  return ovcore::IsClosedThreadCache(cache) ? nullptr : cache;
}

OVStringManager::ThreadCache* OVStringManager::MakeThreadCache() {
  auto* cache = new (std::nothrow) ThreadCache;
  if (cache != nullptr) TlsSetValue(threadCacheSlot_, cache);
  return cache;
}

void OVStringManager::CloseThreadCache() {
  OVStringManager* manager = instance_;
  if (manager == nullptr) return;
  const DWORD threadSlot = manager->threadCacheSlot_;
  if (threadSlot != TLS_OUT_OF_INDEXES) {
    auto* cache = static_cast<ThreadCache*>(TlsGetValue(threadSlot));
    TlsSetValue(threadSlot, reinterpret_cast<void*>(ovcore::kClosedThreadCache));
    if (cache != nullptr && !ovcore::IsClosedThreadCache(cache)) {
      cache->GiveAll([manager](OVStringHeader* block) { manager->FreeShared(block); });
      delete cache;
    }
  }
  if (!g_moduleUnloading) return;
  // The module is being freed and the process goes on (a plug-in host loads and frees a
  // plug-in for every job): the thread-local slot goes back to the system, which has
  // only about a thousand for the whole process, and the shared cache's blocks go back
  // to the heap. No other thread runs this module's code meanwhile; blocks still cached
  // by other threads stay with them. Later frees go to the shared cache.
  manager->threadCacheSlot_ = TLS_OUT_OF_INDEXES;
  ovcore::g_threadBlockSlot = 0;
  if (threadSlot != TLS_OUT_OF_INDEXES) TlsFree(threadSlot);
  manager->LockCache();
  for (OVStringHeader*& block : manager->cache_) {
    if (block != nullptr) ::operator delete(block);
    block = nullptr;
  }
  manager->cacheCount_.store(0, std::memory_order_relaxed);
  manager->UnlockCache();
}

OVStringManager::OVStringManager() {
  marker_ = kMarker;
  OVStringHeader* empty = Allocate(0, true);
  empty->refCount = kOVStringConstant;
  empty->Text()[0] = L'\0';
  emptyString_ = empty->Text();
  FillTables();
}

OVStringManager::~OVStringManager() {
  for (OVStringHeader*& slot : cache_) {
    if (slot != nullptr) ::operator delete(slot);
    slot = nullptr;
  }
  cacheCount_.store(0, std::memory_order_relaxed);
  ::operator delete(OVStringHeader::FromText(emptyString_));
  emptyString_ = nullptr;
}

void OVStringManager::WaitForCache() {
  for (int round = 0;; ++round) {
    if (cacheLock_.load(std::memory_order_relaxed) == 0 &&
        cacheLock_.exchange(1, std::memory_order_acquire) == 0) {
      return;
    }
    if (round < 64) {
      YieldProcessor();
    } else if (round < 128) {
      SwitchToThread();
    } else {
      Sleep(1);  // the holder was preempted: give it the processor
    }
  }
}

OVStringHeader* OVStringManager::Allocate(int characters, bool useCache) {
  // Most requests are answered by the thread's own cache; the rest goes out of line, so
  // that this path stays short and calls nothing.
  if (useCache) {
    if (OVStringHeader* header = TakeCachedBlock(characters); header != nullptr) return header;
  }
  return ThreadCache::AllocateMiss(*this, characters, useCache);
}

OVStringHeader* OVStringManager::ThreadCache::AllocateMiss(OVStringManager& manager, int characters,
                                                           bool useCache) {
  // A thread whose slot lies past the thread block's own: the quick look skipped its cache.
  if (useCache && characters >= 0 && characters < kCacheCellLimit - 1 && manager.PeekThreadCache() == nullptr) {
    if (ThreadCache* own = manager.GetThreadCache(false); own != nullptr) {
      if (OVStringHeader* header = own->Take(characters + 1); header != nullptr) {
        manager.StartBlock(header, characters);
        return header;
      }
    }
  }
  return AllocateShared(manager, characters, useCache);
}

OVStringHeader* OVStringManager::ThreadCache::AllocateShared(OVStringManager& manager, int characters,
                                                             bool useCache) {
  if (characters < 0) characters = 0;
  const int cells = characters + 1;  // may not wrap: the cache test below comes first
  OVStringHeader* header = nullptr;
  if (useCache && characters < kCacheCellLimit - 1) {
    manager.LockCache();
    const int cached = manager.cacheCount_.load(std::memory_order_relaxed);
    if (cached > 0) {
      int best = -1;
      int bestSurplus = 0;
      for (int slot = 0; slot < kCacheSlots; ++slot) {
        OVStringHeader* candidate = manager.cache_[slot];
        if (candidate == nullptr) continue;
        const int surplus = candidate->capacity - cells;
        if (surplus < 0) continue;
        if (best < 0 || surplus < bestSurplus) {
          best = slot;
          bestSurplus = surplus;
        }
        if (bestSurplus < 16) break;  // wastes little enough; stop looking
      }
      if (best >= 0) {
        header = manager.cache_[best];
        manager.cache_[best] = nullptr;
        manager.cacheCount_.store(cached - 1, std::memory_order_relaxed);
      }
    }
    manager.UnlockCache();
  }
  if (header == nullptr) {
    // A characters value of INT_MAX would need INT_MAX + 1 cells, which no 32-bit
    // capacity field can record.
    if (characters == 0x7FFFFFFF) throw std::bad_alloc();
    // A block asked for outside the cache is an exact one (FreeExtra): no room to grow.
    header = cells >= kLargeBlockCells
                 ? AllocateLarge(cells, useCache)
                 : static_cast<OVStringHeader*>(::operator new(BlockBytes(cells)));
    header->capacity = cells;
  }
  manager.StartBlock(header, characters);
  return header;
}

void OVStringManager::Free(OVStringHeader* header) {
  if (header == nullptr) return;
  // The shared empty string lives as long as its manager, whatever a caller says.
  if (header->refCount == kOVStringConstant) return;
  ReleaseBlock(header);
}

void OVStringManager::ThreadCache::FreeMiss(OVStringManager& manager, OVStringHeader* header) {
  const int capacity = header->capacity;
  if (capacity < kCacheCellLimit) {
    if (ThreadCache* own = manager.GetThreadCache(true); own != nullptr) {
      if (own->Push(header, capacity)) return;
      header = own->PushOnFull(header, capacity);
    }
  }
  manager.FreeShared(header);
}

void OVStringManager::FreeShared(OVStringHeader* header) {
  // A full cache is refused first without the lock, then again under it.
  if (header->capacity < kCacheCellLimit &&
      cacheCount_.load(std::memory_order_relaxed) < kCacheSlots) {
    LockCache();
    const int cached = cacheCount_.load(std::memory_order_relaxed);
    if (cached < kCacheSlots) {
      for (OVStringHeader*& slot : cache_) {
        if (slot == nullptr) {
          slot = header;
          cacheCount_.store(cached + 1, std::memory_order_relaxed);
          header = nullptr;
          break;
        }
      }
    }
    UnlockCache();
    if (header == nullptr) return;
  }
  if (header->capacity >= kLargeBlockCells) {
    FreeLarge(header);
  } else {
    ::operator delete(header);
  }
}

OVStringHeader* OVStringManager::AllocateLarge(int cells, bool roomToGrow) {
  const size_t committed = sizeof(LargeBlockPrefix) + BlockBytes(cells);
  // Room to grow where the block lies, so that a string appended to again and again
  // (whose capacity steps up by 1,048,576 characters at a time above that size) is
  // not copied at every step. Address space is scarcer in 32-bit processes: beyond
  // 64 MB twice the size, and the bare size when even that cannot be had.
  const size_t factor = !roomToGrow ? 1 : committed > (size_t{64} << 20) ? 2 : 4;
  size_t reserved = committed <= SIZE_MAX / factor ? RoundToRegion(committed * factor) : 0;
  void* region = reserved != 0 ? VirtualAlloc(nullptr, reserved, MEM_RESERVE, PAGE_NOACCESS) : nullptr;
  if (region == nullptr) {
    reserved = RoundToRegion(committed);
    region = VirtualAlloc(nullptr, reserved, MEM_RESERVE, PAGE_NOACCESS);
  }
  if (region == nullptr || VirtualAlloc(region, committed, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
    if (region != nullptr) VirtualFree(region, 0, MEM_RELEASE);
    throw std::bad_alloc();
  }
  auto* prefix = static_cast<LargeBlockPrefix*>(region);
  prefix->reserved = reserved;
  return reinterpret_cast<OVStringHeader*>(prefix + 1);
}

void OVStringManager::FreeLarge(OVStringHeader* header) {
  VirtualFree(reinterpret_cast<LargeBlockPrefix*>(header) - 1, 0, MEM_RELEASE);
}

bool OVStringManager::GrowInPlace(OVStringHeader* header, int cells) {
  if (header == nullptr || header->manager != this || header->capacity < kLargeBlockCells ||
      cells <= header->capacity) {
    return false;
  }
  auto* prefix = reinterpret_cast<LargeBlockPrefix*>(header) - 1;
  const size_t committed = sizeof(LargeBlockPrefix) + BlockBytes(cells);
  if (committed > prefix->reserved) return false;
  if (VirtualAlloc(prefix, committed, MEM_COMMIT, PAGE_READWRITE) == nullptr) return false;
  header->capacity = cells;
  return true;
}

wchar_t* OVStringManager::AllocateEmpty() {
  OVStringHeader* header = Allocate(0, true);
  header->Text()[0] = L'\0';
  return header->Text();
}

wchar_t* OVStringManager::AllocateZeroed(int characters) {
  if (characters <= 0) return emptyString_;
  OVStringHeader* header = Allocate(characters, true);
  std::memset(header->Text(), 0, BlockBytes(characters + 1) - sizeof(OVStringHeader));
  return header->Text();
}

wchar_t* OVStringManager::CreateFromNarrow(const char* text) {
  if (text == nullptr || text[0] == '\0') return emptyString_;
  const size_t count = std::strlen(text);
  if (count >= 0x7FFFFFFF) throw std::bad_alloc();
  OVStringHeader* header = Allocate(static_cast<int>(count), true);
  wchar_t* target = header->Text();
  // Callers pass 7-bit text; a byte above 0x7F becomes the code point of the same
  // value (Latin-1), which keeps every byte distinguishable.
  for (size_t i = 0; i < count; ++i) target[i] = static_cast<unsigned char>(text[i]);
  target[count] = L'\0';
  return target;
}

wchar_t* OVStringManager::CreateString(const wchar_t* source, int sourceLength, int capacity,
                                       bool forceOwnBuffer, bool lengthIsExact,
                                       bool useCache) {
  int count = 0;
  if (source != nullptr) {
    if (sourceLength < 0) {
      count = static_cast<int>(std::wcslen(source));
    } else if (lengthIsExact) {
      count = sourceLength;
    } else {
      count = static_cast<int>(::wcsnlen(source, static_cast<size_t>(sourceLength)));
    }
  }
  if (capacity < 0) capacity = count;
  if (capacity == 0 && !forceOwnBuffer) return emptyString_;
  OVStringHeader* header = Allocate(capacity, useCache);
  const int copied = count < capacity ? count : capacity;
  wchar_t* target = header->Text();
  if (copied > 0) std::memcpy(target, source, static_cast<size_t>(copied) * sizeof(wchar_t));
  target[copied] = L'\0';
  header->length = copied;
  return target;
}

void OVStringManager::SetLocale(bool applyUserLocale) {
  if (applyUserLocale) _wsetlocale(LC_ALL, L"");
  Get()->FillTables();
}

void OVStringManager::FillTables() {
  for (int c = 0; c < 256; ++c) {
    const wint_t ch = static_cast<wint_t>(c);
    lowerCase_[c] = static_cast<uint16_t>(std::towlower(ch));
    uint32_t flags = 0;
    if (std::iswdigit(ch)) flags |= kClassDigit;
    if (std::iswalpha(ch)) flags |= kClassLetter;
    if (std::iswspace(ch)) flags |= kClassSpace;
    if (std::iswupper(ch)) flags |= kClassUpper;
    if (std::iswlower(ch)) flags |= kClassLower;
    if (std::iswpunct(ch)) flags |= kClassPunctuation;
    if (std::iswprint(ch)) flags |= kClassPrintable;
    classes_[c] = flags;
  }
}

int OVStringManager::GetCacheCount() const { return cacheCount_.load(std::memory_order_relaxed); }

wchar_t OVStringManager::FoldHighChar(wchar_t c) {
  return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

int OVStringManager::CompareNoCase(const wchar_t* a, const wchar_t* b) {
  if (a == nullptr) a = L"";
  if (b == nullptr) b = L"";
  if (a == b) return 0;
  const uint16_t* table = Get()->lowerCase_;
  for (;; ++a, ++b) {
    const wchar_t ca = *a <= 0xFF ? static_cast<wchar_t>(table[*a]) : FoldHighChar(*a);
    const wchar_t cb = *b <= 0xFF ? static_cast<wchar_t>(table[*b]) : FoldHighChar(*b);
    if (ca != cb || ca == L'\0') {
      return static_cast<int>(static_cast<uint16_t>(ca)) - static_cast<int>(static_cast<uint16_t>(cb));
    }
  }
}

int OVStringManager::CompareNoCaseN(const wchar_t* a, const wchar_t* b, int count) {
  if (count < 1) return 0;
  if (a == nullptr) a = L"";
  if (b == nullptr) b = L"";
  if (a == b) return 0;
  const uint16_t* table = Get()->lowerCase_;
  for (; count > 0; --count, ++a, ++b) {
    const wchar_t ca = *a <= 0xFF ? static_cast<wchar_t>(table[*a]) : FoldHighChar(*a);
    const wchar_t cb = *b <= 0xFF ? static_cast<wchar_t>(table[*b]) : FoldHighChar(*b);
    if (ca != cb || ca == L'\0') {
      return static_cast<int>(static_cast<uint16_t>(ca)) - static_cast<int>(static_cast<uint16_t>(cb));
    }
  }
  return 0;
}

int OVStringManager::CompareN(const wchar_t* a, const wchar_t* b, int count,
                              bool caseSensitive) {
  if (!caseSensitive) return CompareNoCaseN(a, b, count);
  if (count <= 0) return 0;
  if (a == nullptr) a = L"";
  if (b == nullptr) b = L"";
  for (; count > 0; --count, ++a, ++b) {
    if (*a != *b || *a == L'\0') {
      return static_cast<int>(static_cast<uint16_t>(*a)) - static_cast<int>(static_cast<uint16_t>(*b));
    }
  }
  return 0;
}

bool OVStringManager::IsLetter(wchar_t c) {
  return c <= 0xFF ? (Get()->classes_[c] & kClassLetter) != 0 : std::iswalpha(c) != 0;
}

bool OVStringManager::IsDigit(wchar_t c) {
  return c <= 0xFF ? (Get()->classes_[c] & kClassDigit) != 0 : std::iswdigit(c) != 0;
}

bool OVStringManager::IsSpace(wchar_t c) {
  return c <= 0xFF ? (Get()->classes_[c] & kClassSpace) != 0 : std::iswspace(c) != 0;
}

bool OVStringManager::IsUpper(wchar_t c) {
  return c <= 0xFF ? (Get()->classes_[c] & kClassUpper) != 0 : std::iswupper(c) != 0;
}

bool OVStringManager::IsLower(wchar_t c) {
  return c <= 0xFF ? (Get()->classes_[c] & kClassLower) != 0 : std::iswlower(c) != 0;
}

bool OVStringManager::IsPunctuation(wchar_t c) {
  return c <= 0xFF ? (Get()->classes_[c] & kClassPunctuation) != 0 : std::iswpunct(c) != 0;
}

bool OVStringManager::IsPrintable(wchar_t c) {
  return c <= 0xFF ? (Get()->classes_[c] & kClassPrintable) != 0 : std::iswprint(c) != 0;
}
