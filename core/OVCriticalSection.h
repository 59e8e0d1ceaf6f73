#pragma once
// OVCriticalSection owns one Windows critical section for its lifetime; OVLock enters
// one for the lifetime of a block. The section is recursive: the owning thread may
// enter it again. Every object that shares data between threads guards that data with
// an OVCriticalSection and takes it with OVLock.

#include <windows.h>

class OVCriticalSection {
 public:
  OVCriticalSection();
  ~OVCriticalSection();
  OVCriticalSection(const OVCriticalSection&) = delete;
  OVCriticalSection& operator=(const OVCriticalSection&) = delete;

  // For holders that must leave and take the section again inside one block.
  CRITICAL_SECTION* Get() { return &section_; }
  void Enter() { EnterCriticalSection(&section_); }
  void Leave() { LeaveCriticalSection(&section_); }

 private:
  CRITICAL_SECTION section_;
};

// Scoped lock. A null section makes it a no-op, so code can take the lock of an
// optional section without a branch.
class OVLock {
 public:
  explicit OVLock(CRITICAL_SECTION* section);
  explicit OVLock(OVCriticalSection* section) : OVLock(section ? section->Get() : nullptr) {}
  explicit OVLock(OVCriticalSection& section) : OVLock(section.Get()) {}
  ~OVLock();
  OVLock(const OVLock&) = delete;
  OVLock& operator=(const OVLock&) = delete;

 private:
  CRITICAL_SECTION* section_;
};
