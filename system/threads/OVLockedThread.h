#pragma once
// OVLockedThread: a worker-thread base (OVThread) that carries a critical section of its
// own for the fields its worker and its owner share. It is made as the system's workers
// are: not started (the derived class starts it at the end of its own constructor) and
// outside the thread-event dispatcher, so its events are never delivered.
//
// Threading: as OVThread. lock_ guards the fields a derived class names in its header;
// it outlives the worker, which the destructor stops first.

#include "core/OVCriticalSection.h"
#include "system/threads/OVThread.h"

class OVLockedThread : public OVThread {
 public:
  OVLockedThread();
  // Stops the worker (Stop(-1)) before the lock goes.
  ~OVLockedThread() override;

 protected:
  OVCriticalSection lock_;
};
