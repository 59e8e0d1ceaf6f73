/*
 * Ties a worker's end to the life of its lock.
 */
#include "system/threads/OVLockedThread.h"

OVLockedThread::OVLockedThread() : OVThread(false, false) {}

// The base destructor's own Stop would run only after lock_ is gone.
OVLockedThread::~OVLockedThread() { Stop(-1); }
