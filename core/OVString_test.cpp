#include "core/OVString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/OVBStr.h"
#include "core/OVLibrary.h"
#include "core/OVStringManager.h"
#include "core/OVStringThreadCache.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"
#include "testing/OVUnreadablePage.h"
#include "testing/OVJobLeaks.h"

namespace {

using ovtest::Wide;

OVStringManager* Manager() { return OVStringManager::Get(); }

const wchar_t* SharedEmpty() { return Manager()->GetEmptyString(); }

LONG EmptyCount() { return OVStringHeader::FromText(SharedEmpty())->refCount; }

// A string whose buffer comes from `manager` with exactly `capacity` characters
// (plus the terminator), filled with `text`. A fresh manager has an empty cache, so
// the block's capacity is exactly what was asked.
void FillFrom(OVStringManager& manager, OVString& target, int capacity, const wchar_t* text) {
  OVStringWriter writer(target, capacity, &manager);
  for (; *text != L'\0'; ++text) writer.Put(*text);
}

}  // namespace

// ---- Manager and the shared empty string ----

TEST(OVStringManager, Get_ReturnsOneProcessWideManager) {
  OVStringManager* first = OVStringManager::Get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, OVStringManager::Get());
  OVString s(L"abc");
  EXPECT_EQ(s.GetManager(), first);
}

TEST(OVStringManager, EmptyString_HasLengthZeroCapacityOneAndConstantCount) {
  OVStringHeader* header = OVStringHeader::FromText(SharedEmpty());
  EXPECT_EQ(header->length, 0);
  EXPECT_EQ(header->capacity, 1);
  EXPECT_EQ(header->refCount, 0x7FFFFC17);
  EXPECT_EQ(SharedEmpty()[0], L'\0');
}

TEST(OVStringManager, HeaderLayout_ManagerPointerThenThreeInt32) {
  EXPECT_EQ(offsetof(OVStringHeader, manager), 0u);
  EXPECT_EQ(offsetof(OVStringHeader, length), sizeof(void*));
  EXPECT_EQ(offsetof(OVStringHeader, capacity), sizeof(void*) + 4);
  EXPECT_EQ(offsetof(OVStringHeader, refCount), sizeof(void*) + 8);
  EXPECT_EQ(sizeof(OVString), sizeof(void*));
}

TEST(OVString, EmptyString_CopyAndAssignNeverAllocateNorChangeTheCount) {
  {
    OVString a;
    OVString b(a);
    OVString c(L"");
    OVString d(static_cast<const wchar_t*>(nullptr));
    OVString e(L'\0');
    OVString f(L"abc");
    f = a;
    OVString g(L"xyz");
    g = L"";
    OVString h = a.Duplicate();
    for (const OVString* s : {&a, &b, &c, &d, &e, &h}) {
      EXPECT_EQ(s->GetText(), SharedEmpty());
    }
    EXPECT_EQ(EmptyCount(), 0x7FFFFC17);
    // A buffer held alone is kept and emptied in place.
    EXPECT_TRUE(f.IsEmpty());
    EXPECT_TRUE(g.IsEmpty());
  }
  EXPECT_EQ(EmptyCount(), 0x7FFFFC17);
  EXPECT_EQ(SharedEmpty()[0], L'\0');
}

// ---- Sharing rules ----

TEST(OVString, CopyConstructor_SharesBufferOfProcessManager) {
  OVString a(L"shared text");
  EXPECT_EQ(a.GetRefCount(), 1);
  {
    OVString b(a);
    EXPECT_EQ(b.GetText(), a.GetText());
    EXPECT_EQ(a.GetRefCount(), 2);
    OVString c = b.Duplicate();
    EXPECT_EQ(a.GetRefCount(), 3);
  }
  EXPECT_EQ(a.GetRefCount(), 1);
  EXPECT_EQ(a, L"shared text");
}

TEST(OVString, Assignment_SharesSourceAndReleasesOldBuffer) {
  OVString a(L"first");
  OVString b(L"second");
  OVString keep(b);  // keeps b's old buffer observable
  EXPECT_EQ(keep.GetRefCount(), 2);
  b = a;
  EXPECT_EQ(b.GetText(), a.GetText());
  EXPECT_EQ(a.GetRefCount(), 2);
  EXPECT_EQ(keep.GetRefCount(), 1);
  EXPECT_EQ(keep, L"second");

  b = b;  // self-assignment changes nothing
  EXPECT_EQ(a.GetRefCount(), 2);
  EXPECT_EQ(b, L"first");
}

TEST(OVString, CopyOfLockedString_GetsIndependentBuffer) {
  OVString s(L"abc");
  wchar_t* buffer = s.LockBuffer();
  EXPECT_EQ(s.GetRefCount(), -1);
  OVString copy(s);
  OVString assigned;
  assigned = s;
  EXPECT_NE(copy.GetText(), buffer);
  EXPECT_NE(assigned.GetText(), buffer);
  EXPECT_EQ(copy.GetRefCount(), 1);
  buffer[0] = L'X';
  s.ReleaseBuffer();
  EXPECT_EQ(s, L"Xbc");
  EXPECT_EQ(copy, L"abc");
  EXPECT_EQ(assigned, L"abc");
}

TEST(OVString, LockBuffer_OnSharedBufferGivesWriterItsOwnExactCopy) {
  OVString x(L"hello");
  OVString y(x);
  wchar_t* buffer = y.LockBuffer(-1, false, true);
  EXPECT_NE(buffer, x.GetText());
  EXPECT_EQ(x.GetRefCount(), 1);
  EXPECT_EQ(y.GetRefCount(), -1);
  EXPECT_EQ(std::wstring(buffer), L"hello");
  buffer[0] = L'J';
  y.ReleaseBuffer(-1);
  EXPECT_EQ(x, L"hello");
  EXPECT_EQ(y, L"Jello");
  EXPECT_EQ(y.GetRefCount(), 1);
}

TEST(OVString, LockBuffer_KeepsBufferWhenRoomAndGrowsByRoundCapacityOtherwise) {
  OVStringManager manager;
  {
    OVString roomy;
    FillFrom(manager, roomy, 10, L"0123456789");  // capacity 11 cells
    ASSERT_EQ(roomy.GetCapacity(), 11);
    const wchar_t* before = roomy.GetText();
    EXPECT_EQ(roomy.LockBuffer(10, false, true), before);
    roomy.ReleaseBuffer(10);
    EXPECT_EQ(roomy, L"0123456789");

    OVString tight;
    FillFrom(manager, tight, 9, L"012345678");  // capacity 10 cells
    ASSERT_EQ(tight.GetCapacity(), 10);
    const wchar_t* old = tight.GetText();
    wchar_t* grown = tight.LockBuffer(10, false, true);
    EXPECT_NE(grown, old);
    EXPECT_EQ(tight.GetCapacity(), OVString::RoundCapacity(10) + 1);
    EXPECT_EQ(tight.GetCapacity(), 17);
    EXPECT_EQ(std::wstring(grown), L"012345678");
    grown[9] = L'9';
    tight.ReleaseBuffer(10);
    EXPECT_EQ(tight, L"0123456789");

    OVString exact;
    FillFrom(manager, exact, 9, L"012345678");
    exact.LockBuffer(10, true, false);
    EXPECT_EQ(exact.GetCapacity(), 11);
    exact.ReleaseBuffer(0);
    EXPECT_TRUE(exact.IsEmpty());
  }
}

TEST(OVString, LockBuffer_OnLockedBufferCarriesTextBeforeFirstNul) {
  OVStringManager manager;
  OVString s;
  FillFrom(manager, s, 4, L"abcd");
  s.ReleaseBuffer(4);
  wchar_t* buffer = s.LockBuffer();
  buffer[2] = L'\0';  // the writer cut the text; the length field is stale
  wchar_t* grown = s.LockBuffer(40, false, true);
  EXPECT_EQ(std::wstring(grown), L"ab");
  s.ReleaseBuffer(-1);
  EXPECT_EQ(s.GetLength(), 2);
}

TEST(OVString, ReleaseBuffer_Table) {
  struct Case {
    const wchar_t* written;  // written into the locked buffer, its NUL included
    int releaseLength;
    int expectLength;
    const wchar_t* expectText;
  };
  const Case cases[] = {
      {L"abc", -1, 3, L"abc"},
      {L"abcdef", 2, 2, L"ab"},
      {L"", -1, 0, L""},
      {L"xyz", 0, 0, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "written=" << c.written << " release=" << c.releaseLength);
    OVString s;
    wchar_t* buffer = s.LockBuffer(20, false, false);
    EXPECT_EQ(s.GetRefCount(), -1);
    std::wmemcpy(buffer, c.written, std::wcslen(c.written) + 1);
    s.ReleaseBuffer(c.releaseLength);
    EXPECT_EQ(s.GetLength(), c.expectLength);
    EXPECT_EQ(s.GetRefCount(), 1);
    EXPECT_EQ(s, c.expectText);
  }
}

TEST(OVString, ReleaseBuffer_LengthBeyondCapacityIsClampedInsideTheBlock) {
  OVStringManager manager;
  OVString s;
  FillFrom(manager, s, 4, L"abcd");
  s.LockBuffer();
  s.ReleaseBuffer(1000);
  EXPECT_EQ(s.GetLength(), 4);
  EXPECT_EQ(s, L"abcd");
}

TEST(OVString, ReleaseBuffer_WithoutLockKeepsSharedCount) {
  OVString a(L"abc");
  OVString b(a);
  b.ReleaseBuffer(-1);
  EXPECT_EQ(a.GetRefCount(), 2);
}

TEST(OVString, Empty_Table) {
  // Shared: the other holder keeps its text.
  {
    OVString a(L"keep me");
    OVString b(a);
    b.Empty();
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.GetText(), SharedEmpty());
    EXPECT_EQ(a, L"keep me");
    EXPECT_EQ(a.GetRefCount(), 1);
  }
  // Held alone: the buffer stays.
  {
    OVString a(L"alone");
    const wchar_t* before = a.GetText();
    a.Empty();
    EXPECT_EQ(a.GetText(), before);
    EXPECT_EQ(a.GetLength(), 0);
    EXPECT_EQ(a, L"");
  }
  // Exclusive: the buffer stays and stays locked.
  {
    OVString a(L"locked");
    a.LockBuffer();
    a.Empty();
    EXPECT_EQ(a.GetRefCount(), -1);
    EXPECT_EQ(a.GetText()[0], L'\0');
    a.ReleaseBuffer(0);
    EXPECT_EQ(a.GetRefCount(), 1);
  }
  EXPECT_EQ(EmptyCount(), 0x7FFFFC17);
}

TEST(OVString, AssignToLockedTarget_StaysLockedWithPrivateCopy) {
  OVString target(L"writing");
  target.LockBuffer();
  OVString source(L"src");
  target = source;
  EXPECT_EQ(target.GetRefCount(), -1);
  EXPECT_NE(target.GetText(), source.GetText());
  EXPECT_EQ(source.GetRefCount(), 1);
  target.ReleaseBuffer(-1);
  EXPECT_EQ(target, L"src");
}

TEST(OVString, AssignToLockedTarget_FromTextStartingWithNulNeverLocksTheEmptyString) {
  OVString source;
  wchar_t* buffer = source.LockBuffer(2, true, false);
  buffer[0] = L'\0';
  buffer[1] = L'x';
  source.ReleaseBuffer(2);
  OVString target(L"writing");
  target.LockBuffer();
  target = source;
  EXPECT_NE(target.GetText(), SharedEmpty());
  EXPECT_EQ(EmptyCount(), 0x7FFFFC17);
  target.ReleaseBuffer(-1);
  EXPECT_TRUE(target.IsEmpty());
}

// ---- Foreign managers ----

TEST(OVString, ForeignBuffer_CopiedThroughProcessManagerAndFreedByItsOwnManager) {
  OVStringManager foreign;
  {
    OVString s;
    FillFrom(foreign, s, 5, L"plug!");
    EXPECT_EQ(s.GetManager(), &foreign);
    OVString copy(s);
    EXPECT_NE(copy.GetText(), s.GetText());
    EXPECT_EQ(copy.GetManager(), Manager());
    EXPECT_EQ(copy, L"plug!");
    EXPECT_EQ(s.GetRefCount(), 1);

    // Assignment into a foreign target copies through the target's own manager.
    OVString target;
    FillFrom(foreign, target, 3, L"old");
    OVString fromProcess(L"new text");
    target = fromProcess;
    EXPECT_EQ(target.GetManager(), &foreign);
    EXPECT_EQ(target, L"new text");
    EXPECT_EQ(fromProcess.GetRefCount(), 1);
    EXPECT_EQ(foreign.GetCacheCount(), 1);  // the released "old" buffer went home
    OVString processTarget;
    processTarget = target;  // the target's own manager copies the foreign buffer
    EXPECT_EQ(processTarget.GetManager(), Manager());
    EXPECT_NE(processTarget.GetText(), target.GetText());
  }
  EXPECT_EQ(foreign.GetCacheCount(), 3);
}

// ---- Cache ----

TEST(OVStringManager, Cache_KeepsSmallBlocksUpToSixteen) {
  OVStringManager manager;
  OVStringHeader* small = manager.Allocate(1030, false);
  EXPECT_EQ(small->capacity, 1031);
  manager.Free(small);
  EXPECT_EQ(manager.GetCacheCount(), 1);

  OVStringHeader* large = manager.Allocate(1031, false);
  EXPECT_EQ(large->capacity, 1032);
  manager.Free(large);
  EXPECT_EQ(manager.GetCacheCount(), 1);

  std::vector<OVStringHeader*> blocks;
  for (int i = 0; i < 16; ++i) blocks.push_back(manager.Allocate(10, false));
  for (OVStringHeader* block : blocks) manager.Free(block);
  EXPECT_EQ(manager.GetCacheCount(), 16);
  manager.Free(manager.Allocate(10, false));  // the seventeenth is deleted
  EXPECT_EQ(manager.GetCacheCount(), 16);
}

TEST(OVStringManager, Allocate_TakesCachedBlockOnlyBelowLimit) {
  OVStringManager manager;
  OVStringHeader* block = manager.Allocate(1030, false);
  manager.Free(block);
  OVStringHeader* taken = manager.Allocate(1030, true);
  EXPECT_EQ(taken, block);
  EXPECT_EQ(taken->length, 1030);
  EXPECT_EQ(taken->refCount, 1);
  EXPECT_EQ(taken->manager, &manager);
  EXPECT_EQ(manager.GetCacheCount(), 0);
  manager.Free(taken);

  OVStringHeader* big = manager.Allocate(1031, true);
  EXPECT_NE(big, block);
  EXPECT_EQ(manager.GetCacheCount(), 1);
  EXPECT_EQ(big->capacity, 1032);
  manager.Free(big);

  OVStringHeader* uncached = manager.Allocate(5, false);
  EXPECT_NE(uncached, block);
  EXPECT_EQ(uncached->capacity, 6);
  EXPECT_EQ(manager.GetCacheCount(), 1);
  manager.Free(uncached);
}

// The process manager keeps a thread's freed small blocks for that thread and hands
// them to the shared cache when the thread ends, so none is lost with the thread.
TEST(OVStringManager, ThreadCache_BlocksOfAnEndedThreadGoToTheSharedCache) {
  OVStringManager* manager = OVStringManager::Get();
  // Empties the shared cache (a block of no characters takes any block it holds), after
  // what this thread's cache lends to so short a string.
  std::vector<OVStringHeader*> drained;
  for (int i = 0; i < OVStringManager::kThreadCacheBlocks + OVStringManager::kCacheSlots; ++i) {
    drained.push_back(manager->Allocate(0, true));
  }
  ASSERT_EQ(manager->GetCacheCount(), 0);

  int sharedWhileRunning = -1;
  std::thread worker([&] {
    for (int length : {3, 40, 700}) {
      OVString text;
      OVStringWriter writer(text, length);
      for (int i = 0; i < length; ++i) writer.Put(L'a');
    }
    // Strings made and freed again on one thread while it runs: a round trip.
    const OVString again(L"abc");
    sharedWhileRunning = manager->GetCacheCount();
  });
  worker.join();
  EXPECT_EQ(sharedWhileRunning, 0);
  EXPECT_EQ(manager->GetCacheCount(), 3);

  // Two blocks in each of several sizes, all held at once, then freed: the thread keeps
  // them all, and gives every one back as it ends.
  std::vector<OVStringHeader*> taken;
  while (manager->GetCacheCount() > 0) taken.push_back(manager->Allocate(0, true));
  std::thread holder([&] {
    std::vector<OVString> held;
    for (int length : {1, 7, 12, 15, 20, 30, 40, 47, 60, 90, 120, 250, 500, 1000, 1030, 1030}) {
      held.emplace_back();
      OVStringWriter writer(held.back(), length);
    }
    held.clear();
    sharedWhileRunning = manager->GetCacheCount();
  });
  holder.join();
  EXPECT_EQ(sharedWhileRunning, 0);
  EXPECT_EQ(manager->GetCacheCount(), 16);
  for (OVStringHeader* block : taken) manager->Free(block);

  for (OVStringHeader* block : drained) manager->Free(block);
  EXPECT_EQ(manager->GetCacheCount(), 16);
}

// The quick look at a thread's cache reads the slot straight from the thread block,
// where the block holds it (the first 64 slots): it must read what TlsGetValue reads, and
// leave later slots and no slot at all to the system.
TEST(OVStringManager, ThreadCache_ThreadBlockSlotsReadAsTheSystemReadsThem) {
  constexpr uintptr_t kFirst = offsetof(TEB, TlsSlots);
  EXPECT_EQ(ovcore::ThreadBlockOffsetOf(0), kFirst);
  EXPECT_EQ(ovcore::ThreadBlockOffsetOf(63), kFirst + 63 * sizeof(void*));
  EXPECT_EQ(ovcore::ThreadBlockOffsetOf(64), 0u);
  EXPECT_EQ(ovcore::ThreadBlockOffsetOf(TLS_OUT_OF_INDEXES), 0u);

  const DWORD slot = TlsAlloc();
  ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
  int mark = 0;
  ASSERT_TRUE(TlsSetValue(slot, &mark));
  EXPECT_EQ(ovcore::ReadThreadSlot(slot), &mark);
  if (const uintptr_t offset = ovcore::ThreadBlockOffsetOf(slot); offset != 0) {
    EXPECT_EQ(ovcore::ReadThreadBlock(offset), &mark);
  }
  std::thread other([&] { EXPECT_EQ(ovcore::ReadThreadSlot(slot), nullptr); });
  other.join();
  TlsFree(slot);

  // The process manager's own slot: a block freed on this thread is the next one taken
  // for the same length, through the thread's cache.
  OVStringManager* manager = OVStringManager::Get();
  OVStringHeader* block = manager->Allocate(5, true);
  manager->Free(block);
  OVStringHeader* again = manager->Allocate(5, true);
  EXPECT_EQ(again, block);
  manager->Free(again);
}

// A thread's cache keeps its blocks in bands of capacity (cells: 1-8, 9-16, 17-24,
// 25-32, 33-48, 49-64, 65-96, 97-128, ... 769-1024, 1025-1031), two to a band. A request
// takes the block of its band freed last when that is large enough, else the one below
// it, else the top block of the next band above or of the one after it; a full band
// lets the block freed longest ago go. Each thread has a cache of its own (a new thread starts
// with an empty one): threads freeing and taking blocks at the same time each get their
// own blocks back, in their own order.
TEST(OVStringManager, ThreadCache_EachThreadReusesTheBlockItFreedLastFirst) {
  struct Take {
    int request;  // characters
    int block;    // index of the freed block expected; -1: none of them
  };
  struct Step {
    std::vector<int> freed;  // characters of the blocks made, then freed in this order
    std::vector<Take> takes;  // each block taken is held to the step's end
  };
  const Step steps[] = {
      {{10, 10}, {{10, 1}, {10, 0}}},                    // last freed first
      {{10, 12}, {{12, 1}, {10, 0}}},                    // the top fits
      {{12, 10}, {{12, 0}, {10, 1}}},                    // the top is too small: the one below
      {{10, 100, 30}, {{10, 0}, {20, 2}, {20, -1}}},     // an empty band: the next band above, not 5 up
      {{10, 40}, {{20, 1}}},                             // or the one after it
      {{5, 12}, {{14, -1}, {4, 0}, {12, 1}}},            // 15 cells: nothing fits, none taken
      {{32, 31}, {{31, 1}, {31, 0}}},                    // 32 cells, then 33 from the band above
      {{900, 1030}, {{1000, 1}, {899, 0}}},              // the largest band
      {{10, 10, 10}, {{10, 2}, {10, 1}}},                // three into a band of two: block 0 goes
      // Band edges: 8 | 9, 16 | 17, 24 | 25 and 32 | 33 cells.
      {{7, 8, 15, 16, 23, 24, 31, 32}, {{0, 0}, {7, 2}, {8, 1}, {15, 4}, {16, 3}, {23, 6}, {24, 5}, {31, 7}}},
  };
  OVStringManager* manager = OVStringManager::Get();
  constexpr int kThreads = 4;
  std::vector<std::vector<std::string>> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (size_t s = 0; s < std::size(steps); ++s) {
        // Each step on a thread of its own, whose cache starts empty.
        std::thread stepThread([&] {
          const Step& step = steps[s];
          std::vector<OVStringHeader*> blocks;
          for (int characters : step.freed) blocks.push_back(manager->Allocate(characters, false));
          for (OVStringHeader* block : blocks) manager->Free(block);
          std::vector<OVStringHeader*> held;
          for (size_t k = 0; k < step.takes.size(); ++k) {
            held.push_back(manager->Allocate(step.takes[k].request, true));
            const int expected = step.takes[k].block;
            const bool right = expected >= 0 ? held.back() == blocks[static_cast<size_t>(expected)]
                                             : std::find(blocks.begin(), blocks.end(), held.back()) == blocks.end();
            if (!right || held.back()->capacity < step.takes[k].request + 1) {
              failures[static_cast<size_t>(t)].push_back("step " + std::to_string(s) + " take " + std::to_string(k));
            }
          }
          for (OVStringHeader* block : held) manager->Free(block);
        });
        stepThread.join();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (const std::string& failure : failures[static_cast<size_t>(t)]) ADD_FAILURE() << "thread " << t << ": " << failure;
  }
}

// A plug-in host loads a plug-in and frees it again for every job. Each load makes the
// plug-in's own string manager; freeing the library must give back its thread-local slot
// (a process has only about a thousand, and a library cannot be loaded once they are
// gone) and the blocks its caches hold.
TEST(OVStringManager, ModuleFreedWhileProcessGoesOn_GivesBackItsThreadSlotAndCachedBlocks) {
  const std::wstring path = ovtest::ModuleFolder() + L"OVTestStringModule.dll";
  // Strings of a length nothing else here uses, so that their blocks can be counted.
  constexpr int kLength = 1013;
  const size_t blockBytes = sizeof(OVStringHeader) + (kLength + 1) * sizeof(wchar_t);
  using MakeStrings = int (*)(int count, int length);
  auto loadAndFree = [&] {
    OVLibrary library;
    ASSERT_TRUE(library.Load(path.c_str())) << GetLastError();
    // Through void (*)(), which any function pointer type converts from and to.
    auto make = reinterpret_cast<MakeStrings>(reinterpret_cast<void (*)()>(library.GetProcAddress("MakeStrings")));
    ASSERT_NE(make, nullptr);
    // More strings at once than the thread's and the shared cache hold together.
    EXPECT_EQ(make(40, kLength), 40);
    library.Free();
  };

  // The first loads may leave what the process keeps once for good.
  loadAndFree();
  loadAndFree();
  const int slotsBefore = ovtest::CountFreeThreadSlots();
  const int blocksBefore = ovtest::CountBusyHeapBlocks(blockBytes, blockBytes + 16);
  for (int k = 0; k < 10; ++k) loadAndFree();
  EXPECT_EQ(ovtest::CountFreeThreadSlots(), slotsBefore);
  EXPECT_EQ(ovtest::CountBusyHeapBlocks(blockBytes, blockBytes + 16), blocksBefore);
}

// A program ends while a library with its own string manager is still loaded and other
// threads still make strings through it (a reader module's read-ahead thread, say). The
// ending kills those threads wherever they are, perhaps inside the library's cache lock;
// the library's notice of the end must not wait for that lock (nor give back what the
// ending process drops anyway), or the program never ends.
TEST(OVStringManager, ProcessEndsWhileALibrarysThreadsMakeStrings_TheProcessEnds) {
  for (int run = 0; run < 8; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(ovtest::RunSelf(L"--gtest_filter=OVStringManagerChild.EndWhileThreadsMakeStrings",
                              {L"OV_STRING_EXIT_CHILD=1"}, 20000),
              7);
  }
}

TEST(OVStringManagerChild, EndWhileThreadsMakeStrings) {
  if (std::getenv("OV_STRING_EXIT_CHILD") == nullptr) GTEST_SKIP() << "runs in its own process";
  const std::wstring path = ovtest::ModuleFolder() + L"OVTestStringModule.dll";
  OVLibrary library;
  ASSERT_TRUE(library.Load(path.c_str())) << GetLastError();
  using MakeStrings = int (*)(int count, int length);
  auto make = reinterpret_cast<MakeStrings>(reinterpret_cast<void (*)()>(library.GetProcAddress("MakeStrings")));
  ASSERT_NE(make, nullptr);
  // A thread's cache keeps two blocks of one size; each thread holds five strings at
  // once, so three of them pass the shared cache's lock, which the threads take in turn
  // all the time. This thread first fills the shared cache (16) with blocks of the
  // threads' size. The threads then never hold more than 15 of those 16 among them, live
  // or in their own caches: the shared cache never runs out nor overflows, and after a
  // thread's first round (which makes its own cache) nothing goes to the heap or comes
  // from it. A thread ended inside the heap's lock would be a different matter: the
  // ending process needs that lock as well (and under Wine, a thread ended while it waits
  // for a contended lock or wakes its waiter can stop the ending outright), which is not
  // what this test is about.
  constexpr int kThreads = 3;
  constexpr int kStrings = 5;
  constexpr int kOwnBlocks = 2;
  static_assert(kThreads * kStrings <= OVStringManager::kCacheSlots);
  ASSERT_EQ(make(OVStringManager::kCacheSlots + kOwnBlocks, 100), OVStringManager::kCacheSlots + kOwnBlocks);
  std::atomic<int> warm{0};
  for (int i = 0; i < kThreads; ++i) {
    std::thread([make, &warm] {
      make(kStrings, 100);
      ++warm;
      for (;;) make(kStrings, 100);
    }).detach();
  }
  while (warm.load() < kThreads) Sleep(1);
  Sleep(50);
  ExitProcess(7);
}

TEST(OVStringManager, Allocate_BestFitStopsEarlyBelowSixteenCellsSurplus) {
  struct Case {
    std::vector<int> cachedCharacters;  // freed in this order into slots 0, 1, ...
    int request;
    int expectSlot;                     // index into cachedCharacters, -1 = new block
  };
  const Case cases[] = {
      {{99, 39, 19}, 18, 2},   // smallest surplus wins
      {{29, 19}, 18, 0},       // surplus 11 < 16: the scan stops at the first fit
      {{59, 49, 49}, 18, 1},   // equal surplus: the first found
      {{5, 7}, 18, -1},        // nothing fits
      {{40, 18}, 18, 1},       // surplus 22 does not stop the scan; 0 wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "request=" << c.request << " expect=" << c.expectSlot);
    OVStringManager manager;
    std::vector<OVStringHeader*> blocks;
    for (int n : c.cachedCharacters) blocks.push_back(manager.Allocate(n, false));
    for (OVStringHeader* block : blocks) manager.Free(block);
    OVStringHeader* taken = manager.Allocate(c.request, true);
    if (c.expectSlot < 0) {
      for (OVStringHeader* block : blocks) EXPECT_NE(taken, block);
    } else {
      EXPECT_EQ(taken, blocks[c.expectSlot]);
      EXPECT_EQ(taken->capacity, c.cachedCharacters[c.expectSlot] + 1);  // keeps its own
    }
    manager.Free(taken);
  }
}

TEST(OVStringManager, AllocatorOperations_Table) {
  OVStringManager manager;
  wchar_t* empty = manager.AllocateEmpty();
  EXPECT_NE(empty, manager.GetEmptyString());
  EXPECT_EQ(OVStringHeader::FromText(empty)->refCount, 1);
  EXPECT_EQ(OVStringHeader::FromText(empty)->length, 0);
  EXPECT_EQ(empty[0], L'\0');
  manager.Free(OVStringHeader::FromText(empty));

  EXPECT_EQ(manager.AllocateZeroed(0), manager.GetEmptyString());
  wchar_t* zeroed = manager.AllocateZeroed(5);
  EXPECT_EQ(OVStringHeader::FromText(zeroed)->length, 5);
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(zeroed[i], L'\0');
  manager.Free(OVStringHeader::FromText(zeroed));

  EXPECT_EQ(manager.CreateFromNarrow(nullptr), manager.GetEmptyString());
  EXPECT_EQ(manager.CreateFromNarrow(""), manager.GetEmptyString());
  wchar_t* narrow = manager.CreateFromNarrow("Hi 7\x7F");
  EXPECT_EQ(std::wstring(narrow), L"Hi 7\x7F");
  EXPECT_EQ(OVStringHeader::FromText(narrow)->length, 5);
  manager.Free(OVStringHeader::FromText(narrow));
  manager.Free(nullptr);  // ignored

  struct Case {
    const wchar_t* source;
    int sourceLength;
    int capacity;
    bool force;
    bool exact;
    int expectLength;
    bool expectEmptyString;
  };
  static const wchar_t withNul[] = L"ab\0cd";
  const Case cases[] = {
      {nullptr, 5, -1, false, true, 0, true},
      {L"abc", -1, -1, false, false, 3, false},
      {L"abc", -1, 0, false, false, 0, true},
      {L"abc", -1, 0, true, false, 0, false},
      {L"abcdef", -1, 2, false, false, 2, false},  // capacity bounds the copy
      {withNul, 5, -1, false, false, 2, false},    // stops at the NUL
      {withNul, 5, -1, false, true, 5, false},     // exact keeps it
      {L"abc", 2, 10, false, false, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "length=" << c.sourceLength << " cap=" << c.capacity
                                    << " force=" << c.force << " exact=" << c.exact);
    wchar_t* text =
        manager.CreateString(c.source, c.sourceLength, c.capacity, c.force, c.exact, true);
    EXPECT_EQ(text == manager.GetEmptyString(), c.expectEmptyString);
    EXPECT_EQ(OVStringHeader::FromText(text)->length, c.expectLength);
    EXPECT_EQ(text[c.expectLength], L'\0');
    if (c.source != nullptr) {
      EXPECT_EQ(std::wmemcmp(text, c.source, c.expectLength), 0);
    }
    if (!c.expectEmptyString) manager.Free(OVStringHeader::FromText(text));
  }
  EXPECT_EQ(OVStringHeader::FromText(manager.GetEmptyString())->refCount, 0x7FFFFC17);
}

// ---- Capacity ----

TEST(OVString, RoundCapacity_Table) {
  struct Case {
    int n;
    int expect;
  };
  const Case cases[] = {
      {-5, 1},           {0, 1},
      {1, 2},            {2, 4},
      {3, 4},            {4, 8},
      {16, 32},          {1030, 2048},
      {1048575, 1048576}, {1048576, 2097152},
      {1048577, 2097152}, {2097152, 2097152},
      {2097153, 3145728}, {0x7FFFFFFF, 0x7FFFFFFE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(OVString::RoundCapacity(c.n), c.expect);
  }
}

TEST(OVString, FreeExtra_ShrinksOnlyABufferHeldAlone) {
  OVString s;
  s.LockBuffer(100, true, false);
  s.ReleaseBuffer(0);
  s.AppendText(L"abc");
  EXPECT_GE(s.GetCapacity(), 101);
  s.FreeExtra(1000);  // capacity below length + slack: nothing
  EXPECT_GE(s.GetCapacity(), 101);
  s.FreeExtra(0);
  EXPECT_EQ(s.GetCapacity(), 4);
  EXPECT_EQ(s, L"abc");

  OVString big;
  big.LockBuffer(100, true, false);
  big.ReleaseBuffer(0);
  big.AppendText(L"xy");
  OVString sharer(big);
  big.FreeExtra(0);
  EXPECT_EQ(big.GetText(), sharer.GetText());
  EXPECT_GE(big.GetCapacity(), 101);
}

// ---- Construction and assignment ----

TEST(OVString, Constructors_Table) {
  static const wchar_t withNul[] = L"ab\0cd";
  struct Case {
    const char* name;
    OVString value;
    const wchar_t* expect;
    int expectLength;
  };
  const Case cases[] = {
      {"text", OVString(L"hello"), L"hello", 5},
      {"null", OVString(static_cast<const wchar_t*>(nullptr)), L"", 0},
      {"count", OVString(L"hello", 3), L"hel", 3},
      {"count past NUL", OVString(withNul, 5), L"ab", 2},
      {"count zero", OVString(L"hello", 0), L"", 0},
      {"count negative reads to the NUL", OVString(L"hello", -1), L"hello", 5},
      {"null with count", OVString(nullptr, 4), L"", 0},
      {"char", OVString(L'x'), L"x", 1},
      {"NUL char", OVString(L'\0'), L"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Wide(c.value), std::wstring(c.expect));
    EXPECT_EQ(c.value.GetLength(), c.expectLength);
    EXPECT_EQ(c.value.GetText()[c.expectLength], L'\0');
  }
}

TEST(OVString, AssignmentForms_Table) {
  OVString s(L"start");
  s = L"abc";
  EXPECT_EQ(s, L"abc");
  s = static_cast<const wchar_t*>(nullptr);
  EXPECT_TRUE(s.IsEmpty());
  s.FromSubstring(L"abcdef", 4);
  EXPECT_EQ(s, L"abcd");
  s.FromSubstring(L"abcdef", 0);
  EXPECT_TRUE(s.IsEmpty());
  s.FromSubstring(L"ab", 10);  // stops at the NUL
  EXPECT_EQ(s.GetLength(), 2);
  s.FromChar(L'Q');
  EXPECT_EQ(s, L"Q");
  s.FromChar(L'\0');
  EXPECT_TRUE(s.IsEmpty());

  s = L"abcdef";
  s = s.GetText() + 2;  // from inside its own buffer
  EXPECT_EQ(s, L"cdef");
}

TEST(OVString, FromStringUnshared_CopiesPrivatelyWithOrWithoutEmbeddedNul) {
  OVString source;
  wchar_t* buffer = source.LockBuffer(3, true, false);
  buffer[0] = L'a';
  buffer[1] = L'\0';
  buffer[2] = L'b';
  source.ReleaseBuffer(3);

  OVString exact;
  exact.FromStringUnshared(source, true);
  EXPECT_NE(exact.GetText(), source.GetText());
  EXPECT_EQ(exact.GetLength(), 3);
  EXPECT_EQ(exact.GetAt(2), L'b');

  OVString cut;
  cut.FromStringUnshared(source, false);
  EXPECT_EQ(cut.GetLength(), 1);

  OVString self(L"self");
  self.FromStringUnshared(self, true);
  EXPECT_EQ(self, L"self");
  self.FromStringUnshared(OVString(), true);
  EXPECT_TRUE(self.IsEmpty());
}

TEST(OVString, NulUnitsInside_LengthBoundsTextCopiesAcrossManagersStopAtNul) {
  OVString s;
  wchar_t* buffer = s.LockBuffer(3, true, false);
  buffer[0] = L'a';
  buffer[1] = L'\0';
  buffer[2] = L'b';
  s.ReleaseBuffer(3);
  EXPECT_EQ(s.GetLength(), 3);

  OVString shared(s);  // sharing keeps all three units
  EXPECT_EQ(shared.GetLength(), 3);

  s.LockBuffer();  // exclusive: a copy goes through the manager and stops at the NUL
  OVString copied(s);
  EXPECT_EQ(copied.GetLength(), 1);
  s.ReleaseBuffer(3);

  EXPECT_TRUE(s == L"a");  // equality runs to the terminator
  OVString appended(L"x");
  appended.Append(s);
  EXPECT_EQ(appended.GetLength(), 4);
  EXPECT_EQ(Wide(appended), std::wstring(L"xa\0b", 4));
}

TEST(OVString, BSTR_RoundTripAndOwnership) {
  OVString s(L"bstr text");
  BSTR b = s.ToBSTR();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), 9u);
  EXPECT_STREQ(b, L"bstr text");

  OVString back;
  back.FromBSTR(b, false);
  EXPECT_EQ(back, L"bstr text");
  back.FromBSTR(b, true);  // frees b
  EXPECT_EQ(back, L"bstr text");
  back.FromBSTR(nullptr, true);
  EXPECT_TRUE(back.IsEmpty());

  OVBStr holder(SysAllocString(L"held"));
  OVString fromHolder(holder);
  EXPECT_EQ(fromHolder, L"held");
  OVBStr none;
  EXPECT_TRUE(OVString(none).IsEmpty());
  holder.Free();
  EXPECT_EQ(holder.Get(), nullptr);
}

// ---- Comparison ----

TEST(OVString, Equality_Table) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    bool equal;
  };
  const Case cases[] = {
      {L"abc", L"abc", true},  {L"abc", L"abd", false}, {L"abc", L"ab", false},
      {L"", nullptr, true},    {L"x", nullptr, false},  {L"ABC", L"abc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << (c.b ? c.b : L"(null)"));
    OVString a(c.a);
    EXPECT_EQ(a == c.b, c.equal);
    EXPECT_EQ(a != c.b, !c.equal);
    OVString b(c.b);
    EXPECT_EQ(a == b, c.equal);
    EXPECT_EQ(a != b, !c.equal);
    EXPECT_EQ(a.Equals(c.b, true), c.equal);
  }
}

TEST(OVString, CompareNoCase_Table) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int count;   // for CompareNoCaseN
    int sign;    // of CompareNoCase
    int signN;   // of CompareNoCaseN
  };
  const Case cases[] = {
      {L"ABC", L"abd", 2, -1, 0},
      {L"ABC", L"abd", 0, -1, 0},
      {L"xyz", L"abc", 0, 1, 0},
      {L"xyz", L"abc", -3, 1, 0},
      {L"ABC", L"abc", 3, 0, 0},
      {L"ABC", L"abc", 10, 0, 0},
      {L"ab", L"abc", 10, -1, -1},
      {L"abc", L"ab", 3, 1, 1},
      {L"", nullptr, 5, 0, 0},
      {nullptr, L"a", 1, -1, -1},
      {L"[", L"a", 1, -1, -1},  // '[' sorts below 'a', though above 'A'
  };
  auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.a ? c.a : L"(null)") << " vs "
                                    << (c.b ? c.b : L"(null)") << " n=" << c.count);
    EXPECT_EQ(sign(OVStringManager::CompareNoCase(c.a, c.b)), c.sign);
    EXPECT_EQ(sign(OVStringManager::CompareNoCaseN(c.a, c.b, c.count)), c.signN);
    EXPECT_EQ(sign(OVStringManager::CompareN(c.a, c.b, c.count, false)), c.signN);
    EXPECT_EQ(sign(OVString(c.a).CompareNoCase(c.b)), c.sign);
    EXPECT_EQ(OVString(c.a).Equals(c.b, false), c.sign == 0);
  }
  EXPECT_EQ(OVStringManager::CompareNoCase(L"ABC", L"abd"), L'c' - L'd');
}

TEST(OVString, CompareN_CaseSensitiveIsOrdinalDifference) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int count;
    int expect;
  };
  const Case cases[] = {
      {L"abc", L"abd", 3, L'c' - L'd'},
      {L"abc", L"abd", 2, 0},
      {L"ABC", L"abc", 3, L'A' - L'a'},
      {L"abc", L"abc", 0, 0},
      {L"abc", L"xyz", -1, 0},
      {L"\xFFFF", L"a", 1, 0xFFFF - L'a'},  // unsigned units
      {L"ab", L"abc", 5, -L'c'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b << " n=" << c.count);
    EXPECT_EQ(OVStringManager::CompareN(c.a, c.b, c.count, true), c.expect);
  }
}

// ---- Concatenation and appending ----

TEST(OVString, PlusEmptyText_SharesLeftOperand) {
  OVString left(L"left");
  OVString sum = left + L"";
  EXPECT_EQ(sum.GetText(), left.GetText());
  EXPECT_EQ(left.GetRefCount(), 2);
  OVString sumNull = left + static_cast<const wchar_t*>(nullptr);
  EXPECT_EQ(sumNull.GetText(), left.GetText());
}

TEST(OVString, EmptyPlusText_GivesNewPrivateBuffer) {
  OVString empty;
  OVString abc(L"abc");
  OVString sum = empty + L"abc";
  EXPECT_EQ(sum, L"abc");
  EXPECT_EQ(sum.GetRefCount(), 1);
  EXPECT_NE(sum.GetText(), SharedEmpty());
  OVString sum2 = empty + abc;
  EXPECT_EQ(sum2, L"abc");
  EXPECT_NE(sum2.GetText(), abc.GetText());
  EXPECT_EQ(sum2.GetRefCount(), 1);
  EXPECT_EQ((OVString() + OVString()).GetText(), SharedEmpty());
  EXPECT_EQ(OVString(L"ab") + OVString(L"cd"), L"abcd");
  EXPECT_EQ(OVString(L"ab") + L"cd", L"abcd");
  EXPECT_EQ(EmptyCount(), 0x7FFFFC17);
}

TEST(OVString, AssignConcat_Table) {
  OVString a(L"ab");
  OVString b(L"cd");
  OVString c(L"ef");
  OVString s(L"old");
  s.AssignConcat(a, b);
  EXPECT_EQ(s, L"abcd");
  s.AssignConcat(a, b, c);
  EXPECT_EQ(s, L"abcdef");
  s.AssignConcat(s, a, s);  // operands may be the target itself
  EXPECT_EQ(s, L"abcdefababcdef");
  s.AssignConcat(OVString(), OVString());
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(a, L"ab");
  // An empty target with an empty operand (the two-operand form always has one) shares
  // the empty string with it, which must not count as concatenating into itself.
  OVString empty;
  empty.AssignConcat(a, b);
  EXPECT_EQ(empty, L"abcd");
  OVString fresh;
  fresh.AssignConcat(OVString(), a, OVString());
  EXPECT_EQ(fresh, L"ab");
}

TEST(OVString, Append_Table) {
  OVString s;
  OVString part(L"xy");
  s.Append(part);  // an empty target shares the source
  EXPECT_EQ(s.GetText(), part.GetText());
  s += OVString(L"z");
  EXPECT_EQ(s, L"xyz");
  EXPECT_EQ(part, L"xy");
  s.Append(s);  // doubles
  EXPECT_EQ(s, L"xyzxyz");
  s.AppendText(nullptr);
  s.AppendText(L"");
  EXPECT_EQ(s, L"xyzxyz");
  s.AppendText(s.GetText() + 3);  // from inside its own buffer
  EXPECT_EQ(s, L"xyzxyzxyz");
  s.AppendChar(L'!');
  s += L'?';
  EXPECT_EQ(s, L"xyzxyzxyz!?");
  s.Empty();
  s.AppendNarrow("narrow");
  s.AppendNarrow("abcdef", 2);
  s.AppendNarrow(nullptr, 3);
  s.AppendNarrow("", -1);
  s.AppendNarrow("zz", -5);
  EXPECT_EQ(s, L"narrowab");
  s.AppendLineBreaks(2);
  s.AppendLineBreaks(0);
  s.AppendLineBreaks(-1);
  EXPECT_EQ(s, L"narrowab\r\n\r\n");
}

TEST(OVString, AppendChars_SkipsNullAndNegativeAndGrowsBySteps) {
  OVString s(L"a");
  s.AppendChars(L"bcd", 2, nullptr, 5, 0);
  EXPECT_EQ(s, L"abc");
  s.AppendChars(nullptr, 3, L"XYZ", 3, 0);
  EXPECT_EQ(s, L"abcXYZ");
  s.AppendChars(L"q", -1, L"r", 1, 0);
  EXPECT_EQ(s, L"abcXYZr");
  s.AppendChars(s.GetText(), 3, s.GetText() + 3, 3, 0);  // both from its own buffer
  EXPECT_EQ(s, L"abcXYZrabcXYZ");

  OVStringManager manager;
  OVString stepped;
  FillFrom(manager, stepped, 3, L"abc");
  stepped.ReleaseBuffer(3);
  stepped.AppendChars(L"defgh", 5, nullptr, 0, 10);
  // new length 8: 10 * ((8 + 1) / 10 + 1) = 10 cells
  EXPECT_EQ(stepped.GetCapacity(), 10);
  EXPECT_EQ(stepped, L"abcdefgh");
  stepped.AppendChars(L"i", 1, nullptr, 0, 10);  // 10 cells hold 9 characters
  EXPECT_EQ(stepped.GetCapacity(), 10);
  stepped.AppendChars(L"j", 1, nullptr, 0, 10);  // 10 * (11 / 10 + 1) = 20
  EXPECT_EQ(stepped.GetCapacity(), 20);
  EXPECT_EQ(stepped, L"abcdefghij");
}

TEST(OVString, Append_GrowsByRoundCapacity) {
  OVStringManager manager;
  OVString s;
  FillFrom(manager, s, 4, L"abcd");
  s.ReleaseBuffer(4);
  s.AppendChar(L'e');  // needs 5 characters: RoundCapacity(5) = 8 characters
  EXPECT_EQ(s.GetCapacity(), 9);
  const wchar_t* grown = s.GetText();
  s.AppendText(L"fgh");  // 8 characters fit
  EXPECT_EQ(s.GetText(), grown);
  EXPECT_EQ(s, L"abcdefgh");
}

// Large buffers (from 65,536 cells) grow where they lie while their reserved room lasts;
// what a caller can see is what a move into a new block gives: the capacities of
// RoundCapacity, the text (embedded NUL units included while the buffer is not locked),
// the text before the first NUL when it is locked, nothing when the text is not kept.
TEST(OVString, LargeBuffers_GrowAsANewBlockWould) {
  OVString text;
  std::wstring expected;
  int lastCapacity = text.GetCapacity();
  for (int k = 0; k < 400000; ++k) {
    const wchar_t piece[] = {static_cast<wchar_t>(L'a' + k % 26), L'-', static_cast<wchar_t>(L'0' + k % 10), 0};
    text.AppendText(piece);
    expected += piece;
    if (text.GetCapacity() != lastCapacity && lastCapacity >= 1032) {  // past the cache's sizes
      ASSERT_EQ(text.GetCapacity(), OVString::RoundCapacity(text.GetLength()) + 1) << text.GetLength();
    }
    lastCapacity = text.GetCapacity();
  }
  ASSERT_EQ(text.GetLength(), static_cast<int>(expected.size()));
  EXPECT_EQ(std::wstring(text.GetText(), text.GetLength()), expected);
  EXPECT_EQ(text.GetCapacity(), 2097153);  // 1,200,000 characters: two steps of 1,048,576

  // Held alone, not locked: every unit moves, NUL units too.
  OVString alone;
  wchar_t* buffer = alone.LockBuffer(70000, true, false);
  for (int i = 0; i < 70000; ++i) buffer[i] = static_cast<wchar_t>(L'A' + i % 7);
  buffer[5] = L'\0';
  alone.ReleaseBuffer(70000);
  alone.AppendChar(L'!');
  EXPECT_EQ(alone.GetLength(), 70001);
  EXPECT_EQ(alone.GetCapacity(), OVString::RoundCapacity(70001) + 1);
  EXPECT_EQ(alone.GetText()[5], L'\0');
  EXPECT_EQ(alone.GetText()[6], L'A' + 6);
  EXPECT_EQ(alone.GetText()[70000], L'!');

  // Locked: only the text before the first NUL; not kept: nothing.
  OVString locked(std::wstring(70000, L'x').c_str());
  buffer = locked.LockBuffer();
  buffer[3] = L'\0';  // the writer cut the text; the length field is stale
  wchar_t* grown = locked.LockBuffer(200000, true, true);
  EXPECT_EQ(std::wstring(grown), L"xxx");
  locked.ReleaseBuffer(-1);
  EXPECT_EQ(locked.GetLength(), 3);
  EXPECT_EQ(locked.GetCapacity(), 200001);
  OVString dropped(std::wstring(80000, L'y').c_str());
  dropped.LockBuffer(300000, true, false);
  dropped.ReleaseBuffer(-1);
  EXPECT_EQ(dropped.GetLength(), 0);

  // Shared: the writer gets its own copy, the other holder keeps the text.
  OVString first(std::wstring(90000, L'z').c_str());
  OVString second(first);
  first.AppendChar(L'!');
  EXPECT_EQ(second.GetLength(), 90000);
  EXPECT_EQ(first.GetLength(), 90001);
  second.FreeExtra();  // shared: nothing
  first.FreeExtra();   // held alone: moved into a block of exactly its length
  EXPECT_EQ(first.GetCapacity(), 90002);
  EXPECT_EQ(first.GetText()[90000], L'!');
  // An exact block has no room reserved to grow into: the next append moves the text.
  first.AppendChar(L'?');
  EXPECT_EQ(first.GetLength(), 90002);
  EXPECT_EQ(first.GetCapacity(), OVString::RoundCapacity(90002) + 1);
  EXPECT_EQ(first.GetText()[90000], L'!');
  EXPECT_EQ(first.GetText()[90001], L'?');
}

TEST(OVString, Prepend_Table) {
  OVString s(L"tail");
  OVString head(L"head-");
  s.Prepend(head);
  EXPECT_EQ(s, L"head-tail");
  s.Prepend(OVString());
  EXPECT_EQ(s, L"head-tail");
  s.Prepend(s);
  EXPECT_EQ(s, L"head-tailhead-tail");
  OVString empty;
  empty.Prepend(head);
  EXPECT_EQ(empty.GetText(), head.GetText());
  OVString sharer(head);
  sharer.Prepend(head);  // shares its buffer with the prefix
  EXPECT_EQ(sharer, L"head-head-");
  EXPECT_EQ(head, L"head-");

  OVString padded(L"7");
  padded.PrependRepeated(L'0', 3);
  padded.PrependRepeated(L'x', 0);
  padded.PrependRepeated(L'x', -2);
  EXPECT_EQ(padded, L"0007");
}

TEST(OVString, AppendToSharedBuffer_LeavesTheOtherHolderAlone) {
  OVString a(L"base");
  OVString b(a);
  b.AppendText(L"+more");
  EXPECT_EQ(a, L"base");
  EXPECT_EQ(b, L"base+more");
  EXPECT_EQ(a.GetRefCount(), 1);
  EXPECT_EQ(b.GetRefCount(), 1);
}

TEST(OVString, AppendWithRoomHeldAlone_WritesInPlaceLikeLockAndRelease) {
  // Every appending member on a buffer held alone with room: same block, count 1,
  // length and terminator set. On a locked buffer (-1) the append ends the lock.
  struct Case {
    const char* name;
    void (*append)(OVString&);
    const wchar_t* expected;
  };
  const Case cases[] = {
      {"AppendText", [](OVString& s) { s.AppendText(L"de"); }, L"abcde"},
      {"AppendChar", [](OVString& s) { s.AppendChar(L'd'); }, L"abcd"},
      {"AppendChars", [](OVString& s) { s.AppendChars(L"dx", 1, L"ey", 1, 0); }, L"abcde"},
      {"AppendChars step", [](OVString& s) { s.AppendChars(L"d", 1, nullptr, 0, 4); }, L"abcd"},
      {"Append", [](OVString& s) { s.Append(OVString(L"de")); }, L"abcde"},
      {"Append self", [](OVString& s) { s.Append(s); }, L"abcabc"},
  };
  OVStringManager manager;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool locked : {false, true}) {
      SCOPED_TRACE(locked ? "locked" : "held alone");
      OVString s;
      FillFrom(manager, s, 12, L"abc");
      s.ReleaseBuffer(3);
      if (locked) s.LockBuffer(-1, false, true);
      const wchar_t* block = s.GetText();
      c.append(s);
      EXPECT_EQ(s.GetText(), block);
      EXPECT_EQ(s.GetCapacity(), 13);
      EXPECT_EQ(s.GetRefCount(), 1);
      EXPECT_EQ(Wide(s), c.expected);
      EXPECT_EQ(s.GetText()[s.GetLength()], L'\0');
    }
  }
}

TEST(OVString, AppendText_CountsShortAndLongTextsWhole) {
  // The length of an appended text is counted partly inline and partly by the
  // library; lengths around the boundary must all come out whole.
  const std::wstring alphabet = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (size_t length : {1u, 2u, 15u, 16u, 17u, 31u, 32u, 62u}) {
    SCOPED_TRACE(length);
    const std::wstring piece = alphabet.substr(0, length);
    OVString s(L"<");
    s.AppendText(piece.c_str());
    s.AppendText(piece.c_str());
    EXPECT_EQ(Wide(s), L"<" + piece + piece);
    EXPECT_EQ(s.GetLength(), static_cast<int>(1 + 2 * length));
  }
}

// ---- Hashes ----

TEST(OVString, Hashes_Table) {
  // Expected values computed independently in Python:
  //   h = 0; for c in text: h = (h * 65599 + ord(c)) % 2**bits
  struct Case {
    const wchar_t* text;
    uint64_t hash64;
    uint32_t hash32;
    uint64_t folded64;
    uint32_t folded32;
  };
  const Case cases[] = {
      {nullptr, 0, 0, 0, 0},
      {L"", 0, 0, 0, 0},
      {L"a", 97, 97, 97, 97},
      {L"ab", 0x611841, 0x611841, 0x611841, 0x611841},
      {L"Hello, World", 0x5acd57cbcd717b0cull, 0xcd717b0cu, 0x60100db5ee6fb30cull, 0xee6fb30cu},
      {L"The quick brown fox jumps over the lazy dog", 0x467496748ca77173ull, 0x8ca77173u,
       0xea31bc6b32202193ull, 0x32202193u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : L"(null)");
    EXPECT_EQ(OVString::Hash64(c.text, true), c.hash64);
    EXPECT_EQ(OVString::GetHash64(c.text, false), c.hash64);
    EXPECT_EQ(OVString::GetHash(c.text, false), c.hash32);
    EXPECT_EQ(OVString::Hash64(c.text, false), c.folded64);
    EXPECT_EQ(OVString::GetHash64(c.text, true), c.folded64);
    EXPECT_EQ(OVString::GetHash(c.text, true), c.folded32);
  }
  EXPECT_EQ(OVString::GetHash64(L"ABC", true), OVString::GetHash64(L"abc", true));
  EXPECT_EQ(OVString::GetHash(L"ABC", true), OVString::GetHash(L"abc", true));
  EXPECT_NE(OVString::Hash64(L"ABC", true), OVString::Hash64(L"abc", true));
}

// The eight-unit steps read aligned blocks around the text: every length around the
// block edges, every start within a block, units above 0x7FFF and an embedded NUL (the
// hash stops there) against the rule itself; then every length again with the
// terminator as the last unit before an unreadable page, so that nothing is read past
// the block that holds it.
TEST(OVString, Hash64_EveryLengthAndStartAgreesWithTheRule) {
  std::mt19937 random(77);
  const auto expectedHash = [](const wchar_t* text) {
    uint64_t expected = 0;
    for (; *text != L'\0'; ++text) expected = expected * 65599 + static_cast<uint16_t>(*text);
    return expected;
  };
  alignas(16) wchar_t buffer[64];
  for (int start = 0; start < 8; ++start) {
    for (int length = 0; length <= 40; ++length) {
      for (int k = 0; k < 64; ++k) buffer[k] = static_cast<wchar_t>(1 + random() % 0xFFFF);
      wchar_t* text = buffer + start;
      text[length] = L'\0';
      SCOPED_TRACE(testing::Message() << "start " << start << " length " << length);
      EXPECT_EQ(OVString::Hash64(text, true), expectedHash(text));
    }
  }

  ovtest::PageBeforeUnreadable memory;
  ASSERT_TRUE(memory.Usable());
  for (int length = 0; length <= 40; ++length) {
    std::wstring units;
    for (int i = 0; i < length; ++i) units += static_cast<wchar_t>(1 + random() % 0xFFFF);
    const wchar_t* text = memory.Place(units, 0);
    SCOPED_TRACE(testing::Message() << "before the page edge, length " << length);
    EXPECT_EQ(OVString::Hash64(text, true), expectedHash(text));
  }
}

// Places each buffer it makes so that the terminator lies at least `gap` units ahead
// of an unreadable page (3 more at most: the header stays 8-byte aligned), for the
// readers of a string whose length is known.
class PageEdgeAllocator final : public ovtest::BlockMakingAllocator {
 public:
  explicit PageEdgeAllocator(const ovtest::PageBeforeUnreadable& memory) : memory_(memory) {}
  int gap = 0;
  OVStringHeader* Allocate(int characters, bool) override {
    const uintptr_t text = reinterpret_cast<uintptr_t>(memory_.End() - 1 - gap - characters);
    OVStringHeader* header = reinterpret_cast<OVStringHeader*>(text & ~uintptr_t{7}) - 1;
    header->manager = this;
    header->length = characters;
    header->capacity = characters + 1;
    header->refCount = 1;
    return header;
  }
  void Free(OVStringHeader*) override {}

 private:
  const ovtest::PageBeforeUnreadable& memory_;
};

uint64_t HashByTheRule(const wchar_t* text) {
  uint64_t expected = 0;
  for (; *text != L'\0'; ++text) expected = expected * 65599 + static_cast<uint16_t>(*text);
  return expected;
}

// A string's hash takes the length from its header and reads whole blocks from the
// front; it must agree with the rule for units of every range (the fast way takes
// 1..0x800, the rest goes the general way), at every length around the 8-unit blocks
// and the 32-unit pieces, with embedded NULs (the hash stops at the first), and with
// the terminator close to an unreadable page.
TEST(OVString, Hash64_OfAStringAgreesWithTheRule) {
  std::mt19937 random(2024);
  struct Range {
    const char* name;
    unsigned low, high;   // units drawn from low..high
    unsigned oddOneOut;   // one unit of the text replaced by this, when not 0
  };
  const Range ranges[] = {
      {"ASCII", 0x20, 0x7E, 0},
      {"up to the fast way's bound", 1, 0x800, 0},
      {"the bound itself", 0x7F0, 0x800, 0},
      {"one unit just past the bound", 1, 0x7F, 0x801},
      {"one unit at 0xFFFF", 1, 0x7F, 0xFFFF},
      {"one unit at 0x8000", 1, 0x7F, 0x8000},
      {"surrogates among ASCII", 0x20, 0x7E, 0xD83D},
      {"the whole range", 1, 0xFFFF, 0},
      {"one embedded NUL", 0x20, 0x7E, 0xFFFFFFFF},
  };
  for (const Range& range : ranges) {
    for (int length = 0; length <= 200; ++length) {
      std::wstring units;
      for (int i = 0; i < length; ++i) {
        units += static_cast<wchar_t>(range.low + random() % (range.high - range.low + 1));
      }
      if (range.oddOneOut != 0 && length > 0) {
        const unsigned odd = range.oddOneOut == 0xFFFFFFFF ? 0 : range.oddOneOut;
        units[random() % length] = static_cast<wchar_t>(odd);
      }
      OVString text;
      {
        OVStringWriter writer(text, length);
        std::copy(units.begin(), units.end(), writer.GetBuffer());
        writer.SetCount(length);
      }
      ASSERT_EQ(text.GetLength(), length);
      SCOPED_TRACE(testing::Message() << range.name << ", length " << length);
      EXPECT_EQ(OVString::Hash64(text, true), HashByTheRule(text));
      EXPECT_EQ(OVString::Hash64(text, true), OVString::Hash64(text.GetText(), true));
      EXPECT_EQ(OVString::Hash64(text, false), OVString::Hash64(text.GetText(), false));
    }
  }

  // A length that disagrees with the terminator, as while the buffer is being written:
  // the hash still ends at the terminator.
  OVString written(L"Track/Artist-123456/Title.Flac");
  wchar_t* buffer = written.LockBuffer();
  buffer[10] = L'\0';
  EXPECT_EQ(OVString::Hash64(written, true), HashByTheRule(L"Track/Arti"));
  written.ReleaseBuffer(30);
  EXPECT_EQ(OVString::Hash64(written, true), HashByTheRule(L"Track/Arti"));
  OVString growing(L"Track");
  const wchar_t longer[] = L"Track/Artist-123456/Title.Flac";
  std::copy(std::begin(longer), std::end(longer), growing.LockBuffer(30));
  EXPECT_EQ(OVString::Hash64(growing, true), HashByTheRule(longer));
  growing.ReleaseBuffer();

  ovtest::PageBeforeUnreadable memory;
  ASSERT_TRUE(memory.Usable());
  PageEdgeAllocator allocator(memory);
  for (int gap = 0; gap <= 16; ++gap) {
    allocator.gap = gap;
    for (int length = 0; length <= 72; ++length) {
      OVString text;
      {
        OVStringWriter writer(text, length, &allocator);
        for (int i = 0; i < length; ++i) writer.Put(static_cast<wchar_t>(0x20 + random() % 0x5F));
      }
      SCOPED_TRACE(testing::Message() << "gap " << gap << ", length " << length);
      ASSERT_EQ(text.GetLength(), length);
      EXPECT_EQ(OVString::Hash64(text, true), HashByTheRule(text));
    }
  }
}

// ---- Case folding and classes ----

// The C locale (the constructor's SetLocale(false)) folds ASCII exactly as Windows
// does; above 0x7F the C run time's "C" locale may leave a character alone, so there
// an entry must be either the character itself or the system's lower case.
TEST(OVStringManager, LowerCaseTable_CLocaleAgreesWithCharLowerForAscii) {
  const uint16_t* table = Manager()->GetLowerCaseTable();
  for (int c = 1; c < 256; ++c) {
    SCOPED_TRACE(c);
    wchar_t buffer[2] = {static_cast<wchar_t>(c), 0};
    CharLowerBuffW(buffer, 1);
    if (c < 0x80) {
      EXPECT_EQ(table[c], buffer[0]);
    } else {
      EXPECT_TRUE(table[c] == c || table[c] == buffer[0]) << table[c];
    }
    EXPECT_EQ(OVStringManager::FoldChar(static_cast<wchar_t>(c)), table[c]);
  }
  EXPECT_EQ(table[0], 0);
}

// After SetLocale(true) the C run time works in the user's locale, and the table must
// then match the system's own lower-casing for every character below U+0100. Run in
// a child process: the locale is process-wide and would leak into other tests.
TEST(OVStringManager, LowerCaseTable_UserLocaleAgreesWithCharLowerBelow0100) {
  if (!ovtest::InOwnProcess("OV_STRING_USER_LOCALE_CHILD")) return;
  OVStringManager::SetLocale(true);
  const uint16_t* table = Manager()->GetLowerCaseTable();
  for (int c = 1; c < 256; ++c) {
    SCOPED_TRACE(c);
    wchar_t buffer[2] = {static_cast<wchar_t>(c), 0};
    CharLowerBuffW(buffer, 1);
    EXPECT_EQ(table[c], buffer[0]);
  }
  EXPECT_EQ(OVStringManager::CompareNoCase(L"\x00C4rger", L"\x00E4RGER"), 0);
  // Above U+00FF the run time's fold in the user's locale matches the system too.
  for (wchar_t c : {L'\x0391', L'\x0410', L'\x0100', L'\xFF21', L'\x4E00'}) {
    SCOPED_TRACE(static_cast<int>(c));
    wchar_t buffer[2] = {c, 0};
    CharLowerBuffW(buffer, 1);
    EXPECT_EQ(OVStringManager::FoldChar(c), buffer[0]);
  }
  EXPECT_EQ(OVStringManager::CompareNoCase(L"\x0391\x0392", L"\x03B1\x03B2"), 0);
  EXPECT_EQ(OVString::GetHash(L"\x0391", true), OVString::GetHash(L"\x03B1", true));
}

// Above U+00FF the fold is the C run time's towlower in its current locale; the "C"
// locale of a fresh process folds ASCII only, so this checks the rule, and the
// user-locale test above checks the result against the system.
TEST(OVStringManager, FoldChar_AboveFFUsesRunTime) {
  for (wchar_t c : {L'\x0100', L'\x0391', L'\x0410', L'\x4E00', L'\xFF21', L'\xFFFF'}) {
    SCOPED_TRACE(static_cast<int>(c));
    EXPECT_EQ(OVStringManager::FoldChar(c), static_cast<wchar_t>(towlower(c)));
  }
}

TEST(OVStringManager, ClassTests_Table) {
  struct Case {
    wchar_t c;
    bool letter, digit, space, upper, lower, punctuation, printable;
  };
  const Case cases[] = {
      {L'a', true, false, false, false, true, false, true},
      {L'Z', true, false, false, true, false, false, true},
      {L'5', false, true, false, false, false, false, true},
      {L' ', false, false, true, false, false, false, true},
      // The C run time counts every blank, tab included, as printable.
      {L'\t', false, false, true, false, false, false, true},
      {L'!', false, false, false, false, false, true, true},
      {L'\x01', false, false, false, false, false, false, false},
      {L'\x03B1', true, false, false, false, true, false, true},  // Greek alpha
      {L'\x0391', true, false, false, true, false, false, true},
      {L'\x4E00', true, false, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.c));
    EXPECT_EQ(OVStringManager::IsLetter(c.c), c.letter);
    EXPECT_EQ(OVStringManager::IsDigit(c.c), c.digit);
    EXPECT_EQ(OVStringManager::IsSpace(c.c), c.space);
    EXPECT_EQ(OVStringManager::IsUpper(c.c), c.upper);
    EXPECT_EQ(OVStringManager::IsLower(c.c), c.lower);
    EXPECT_EQ(OVStringManager::IsPunctuation(c.c), c.punctuation);
    EXPECT_EQ(OVStringManager::IsPrintable(c.c), c.printable);
  }
  const uint32_t* classes = Manager()->GetClassTable();
  EXPECT_EQ(classes[L'7'] & 0x01u, 0x01u);
  EXPECT_EQ(classes[L'q'] & 0x52u, 0x52u);  // letter, lower, printable
}

// ---- Writer ----

TEST(OVStringWriter, EndStoresCountAndTerminator) {
  // Both constructors with the process manager: the one in the library and the inline one.
  for (const bool inlined : {false, true}) {
    SCOPED_TRACE(inlined ? "inline constructor" : "library constructor");
    OVString s(L"previous");
    OVString keep(s);
    {
      OVStringWriter writer = inlined ? OVStringWriter(s, 8, OVStringWriter::Inline()) : OVStringWriter(s, 8);
      EXPECT_EQ(s.GetLength(), 0);  // consistent while filling
      EXPECT_GE(writer.GetCapacity(), 8);
      for (wchar_t c : std::wstring(L"12345")) EXPECT_TRUE(writer.Put(c));
    }
    EXPECT_EQ(s, L"12345");
    EXPECT_EQ(s.GetLength(), 5);
    EXPECT_EQ(keep, L"previous");
    // The target's hold on the buffer it shared was given up.
    EXPECT_EQ(OVStringHeader::FromText(keep.GetText())->refCount, 1);
  }

  OVStringManager manager;
  OVString full;
  {
    OVStringWriter writer(full, 2, &manager);
    EXPECT_TRUE(writer.Put(L'a'));
    EXPECT_TRUE(writer.Put(L'b'));
    EXPECT_FALSE(writer.Put(L'c'));  // the terminator's cell is never written
    writer.End();
    writer.End();
  }
  EXPECT_EQ(full, L"ab");

  OVString direct;
  {
    OVStringWriter writer(direct, 4, &manager);
    ASSERT_EQ(writer.GetCapacity(), 4);
    std::wmemcpy(writer.GetBuffer(), L"wxyz", 4);
    writer.SetCount(100);  // clamped to the capacity
  }
  EXPECT_EQ(direct, L"wxyz");
  EXPECT_EQ(direct.GetLength(), 4);

  OVString stopped(L"old");
  {
    OVStringWriter writer(stopped, 10);
    writer.Put(L'4');
    writer.Put(L'2');
    // filling stops early: the destructor still leaves a consistent string
  }
  EXPECT_EQ(stopped, L"42");
}

// ---- Threads ----

TEST(OVString, SharedBuffer_CountsStayExactAcrossThreads) {
  OVString shared(L"shared between threads");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&shared] {
      for (int i = 0; i < 20000; ++i) {
        OVString copy(shared);
        OVString other;
        other = copy;
        if (copy.GetLength() != 22) std::abort();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(shared.GetRefCount(), 1);
  EXPECT_EQ(shared, L"shared between threads");
}

// ---- Wide C string helpers ----

TEST(OVString, WideTextLengthAndIsXMLPHText_Table) {
  EXPECT_EQ(WideTextLength(L""), 0);
  EXPECT_EQ(WideTextLength(L"abc"), 3);
  struct Case {
    const wchar_t* text;
    bool expect;
  };
  const Case cases[] = {
      {nullptr, false},
      {L"", false},
      {L"<XMLPH version=\"1\">", true},
      {L"<xmlph VERSION=2", true},
      {L"<XMLPH version", false},
      {L" <XMLPH version=", false},
      {L"<XMLPH  version=", false},
      {L"<XMLFN version=", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : L"(null)");
    EXPECT_EQ(IsXMLPHText(c.text), c.expect);
  }
}
