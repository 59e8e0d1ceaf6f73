/*
 * Holds a named Windows mutex for the lifetime of one object, releasing it at destruction only if
 * the constructor's wait obtained it.
 */
#include "testing/OVTestLocks.h"

namespace ovtest {

SharedLock::SharedLock(const wchar_t* name, DWORD timeoutMs) : mutex_(CreateMutexW(nullptr, FALSE, name)) {
  if (!mutex_.IsValid()) return;
  const DWORD result = WaitForSingleObject(mutex_.Get(), timeoutMs);
  held_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

SharedLock::~SharedLock() {
  if (held_) ReleaseMutex(mutex_.Get());
}

}  // namespace ovtest
