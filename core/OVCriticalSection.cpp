/*
 * Pairs initialising with deleting and entering with leaving, so a section must outlive the locks
 * that hold it.
 */
#include "core/OVCriticalSection.h"

OVCriticalSection::OVCriticalSection() { InitializeCriticalSection(&section_); }

OVCriticalSection::~OVCriticalSection() { DeleteCriticalSection(&section_); }

OVLock::OVLock(CRITICAL_SECTION* section) : section_(section) {
  if (section_ != nullptr) EnterCriticalSection(section_);
}

OVLock::~OVLock() {
  if (section_ != nullptr) LeaveCriticalSection(section_);
}
