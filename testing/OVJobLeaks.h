#pragma once
// Thread-local slots and heap memory of the test process, for tests of libraries that a
// host loads and frees again for every job (the input plug-ins): a process has only
// 1,088 slots, and a library that keeps one per load makes loads fail after about a
// thousand jobs; memory it keeps per load adds up as fast.
//
// Threading: call on the test's thread while no other thread of the test takes slots.

#include <cstddef>
#include <functional>
#include <string>

namespace ovtest {

// The number of thread-local slots still free in this process: each is taken, counted
// and given back.
int CountFreeThreadSlots();

// The busy blocks of `low` to `high` bytes in all of the process's heaps: how many, and
// their bytes in *bytes when it is not null.
int CountBusyHeapBlocks(size_t low, size_t high, size_t* bytes = nullptr);

// Bytes of all busy blocks in the process's heaps.
size_t CountBusyHeapBytes();

// Runs `cycles` jobs; each is one call of `job`, which loads the library at `path`, uses
// it as the host does, frees it and answers whether it succeeded. Two jobs run first
// (what a process sets up once, for good, is not counted). Meanwhile all but a few of
// the process's free slots are held, so that a library keeping a slot per load runs out
// within a few dozen jobs instead of a thousand. Fails the calling test, and stops, at
// the first job that fails (with the thread's last error: 1114 for a library whose
// initialisation failed), that leaves the library loaded (the job would prove nothing)
// or after which fewer slots are free; and when the jobs left more than 8 KB of heap
// blocks busy per job on average (see kHeapBytesPerJob).
void ExpectJobsGiveEverythingBack(const std::wstring& path, int cycles, const std::function<bool()>& job);

}  // namespace ovtest
