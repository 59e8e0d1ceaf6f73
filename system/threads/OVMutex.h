#pragma once
// OVMutex: the named-mutex holder of the single-instance tests of the downloader and
// the installer. Creating the mutex never takes ownership of it: what matters is only
// whether the name already existed, which the creation's last error tells.
//
// From Windows 2000 on the name lives in the "Global\" namespace, so a copy started by
// another logged-on user (fast user switching, terminal sessions) also finds it.
//
// Threading: one thread creates and closes; the handle stays open until Close or the
// destructor, which keeps the name alive for every later start.

#include <windows.h>

#include "core/OVHandle.h"
#include "core/OVString.h"

class OVMutex {
 public:
  OVMutex() = default;
  ~OVMutex() = default;  // closes the handle
  OVMutex(const OVMutex&) = delete;
  OVMutex& operator=(const OVMutex&) = delete;

  // Closes any handle held, then creates (or opens) the mutex of that name, not owned,
  // and keeps the creation's GetLastError. False when no handle came back.
  bool Create(const OVString& name);
  // Closes the handle; the last error becomes 0.
  void Close();
  // The name existed before Create: ERROR_ALREADY_EXISTS, or ERROR_ACCESS_DENIED when
  // another user's mutex of that name refused us.
  bool AlreadyExists() const;
  DWORD GetLastError() const { return lastError_; }
  bool IsValid() const { return handle_.IsValid(); }

 private:
  DWORD lastError_ = 0;
  OVKernelHandle handle_;
};
