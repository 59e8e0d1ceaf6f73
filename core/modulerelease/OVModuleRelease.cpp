// Gives back, as a DLL of ours is freed while the process goes on, what the DLL's own
// copy of the run time keeps for good: the thread-local slots that code inside it took
// and never freed, and the C++ run time's emergency exception pool. Linked into every
// DLL that ov_module builds; it has no interface: the link routes the DLL's own calls of
// TlsAlloc and TlsFree here.
//
// Why: each DLL carries its own static copy of the C++ run time and of winpthreads.
// The first time that copy needs its record of the calling thread (a function-local
// static's guard, a thrown exception, a thread_local variable, std::call_once: each
// reaches pthread_once or pthread_getspecific), winpthreads takes a slot with TlsAlloc
// and keeps it for good; freeing the DLL does not give it back. The C++ run time also
// reserves, as the DLL starts, a pool for exceptions thrown when memory is short (73 KB
// in the 64-bit build), which nothing frees. A host that loads and frees a plug-in for
// every job (the downloader with the WAV plug-in for each UITS record) so loses one of
// the process's 1,088 slots and the pool's memory per job; after about a thousand jobs
// no library that needs a slot loads any more.
//
// How: ld's --wrap of the two import pointers (core/modulerelease/CMakeLists.txt)
// sends every call that the DLL's code makes through them to RecordedTlsAlloc and
// RecordedTlsFree, which keep a ledger of the slots taken and not yet freed. The last
// code the DLL runs empties the ledger and frees the pool (libstdc++'s __freeres, which
// it keeps for leak checkers): the function handed to atexit by the DLL's first
// constructor, which the run time calls after the loader's thread-local-storage
// callbacks, after DllMain and after the destructors of the DLL's static objects (the
// onexit list runs last in, first out). By then nothing in the DLL reads its slots or
// throws any more; other modules' slots are never in the ledger.
//
// Threading: the ledger is lock-free; any thread of the DLL may take or free a slot.
#include <windows.h>

#include <atomic>
#include <cstdlib>

namespace __gnu_cxx {
// libstdc++: frees the emergency exception pool; no exception may be thrown afterwards.
void __freeres();
}  // namespace __gnu_cxx

namespace {

using TlsAllocFunction = DWORD(WINAPI*)();
using TlsFreeFunction = BOOL(WINAPI*)(DWORD);

}  // namespace

// The system's own functions, through the import pointers that the link names
// __real_<pointer>.
#if defined(_WIN64)
extern "C" TlsAllocFunction systemTlsAlloc __asm__("__real___imp_TlsAlloc");
extern "C" TlsFreeFunction systemTlsFree __asm__("__real___imp_TlsFree");
#else
extern "C" TlsAllocFunction systemTlsAlloc __asm__("___real__imp__TlsAlloc@0");
extern "C" TlsFreeFunction systemTlsFree __asm__("___real__imp__TlsFree@4");
#endif

namespace {

// More than a DLL of ours takes (its string manager and winpthreads: one each); a slot
// taken while the ledger is full is not given back, as before.
constexpr int kLedgerEntries = 8;
constexpr DWORD kNoSlot = TLS_OUT_OF_INDEXES;

// Slots taken by this DLL's code and not freed yet. A slot index is held by one owner
// in the process at a time, so it is in here at most once.
std::atomic<DWORD> g_ledger[kLedgerEntries] = {kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot};

DWORD WINAPI RecordedTlsAlloc() {
  const DWORD slot = systemTlsAlloc();
  if (slot == kNoSlot) return slot;
  for (std::atomic<DWORD>& entry : g_ledger) {
    DWORD empty = kNoSlot;
    if (entry.compare_exchange_strong(empty, slot)) break;
  }
  return slot;
}

BOOL WINAPI RecordedTlsFree(DWORD slot) {
  // Out of the ledger before the system may hand the index to another owner.
  for (std::atomic<DWORD>& entry : g_ledger) {
    DWORD held = slot;
    if (slot != kNoSlot && entry.compare_exchange_strong(held, kNoSlot)) break;
  }
  return systemTlsFree(slot);
}

void ReleaseAtModuleEnd() {
  __gnu_cxx::__freeres();
  for (std::atomic<DWORD>& entry : g_ledger) {
    const DWORD slot = entry.exchange(kNoSlot);
    if (slot != kNoSlot) systemTlsFree(slot);
  }
}

// Before any other constructor of the DLL, so that the function runs after every
// destructor and every exit function the DLL registers later.
[[gnu::constructor(101)]] void ReleaseAtModuleEndLater() {
  std::atexit(ReleaseAtModuleEnd);
}

}  // namespace

// The import pointers the DLL's code calls through, as the link renames them.
#if defined(_WIN64)
extern "C" TlsAllocFunction wrappedTlsAlloc __asm__("__wrap___imp_TlsAlloc");
extern "C" TlsFreeFunction wrappedTlsFree __asm__("__wrap___imp_TlsFree");
#else
extern "C" TlsAllocFunction wrappedTlsAlloc __asm__("___wrap__imp__TlsAlloc@0");
extern "C" TlsFreeFunction wrappedTlsFree __asm__("___wrap__imp__TlsFree@4");
#endif
TlsAllocFunction wrappedTlsAlloc = RecordedTlsAlloc;
TlsFreeFunction wrappedTlsFree = RecordedTlsFree;
