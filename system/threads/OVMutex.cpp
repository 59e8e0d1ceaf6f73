/*
 * Creates a named mutex and keeps the creation's error as the answer to whether the name was
 * taken.
 */
#include "system/threads/OVMutex.h"

#include "system/info/OVSystemInfo.h"

bool OVMutex::Create(const OVString& name) {
  Close();
  OVString fullName = GetWindowsVersion(nullptr) >= kWindows2000 ? OVString(L"Global\\") + name : name;
  handle_.Reset(::CreateMutexW(nullptr, FALSE, fullName));
  lastError_ = ::GetLastError();
  return handle_.IsValid();
}

void OVMutex::Close() {
  handle_.Reset();
  lastError_ = 0;
}

// CreateMutexW also returns a valid handle for an existing name, so IsValid cannot tell.
bool OVMutex::AlreadyExists() const { return lastError_ == ERROR_ALREADY_EXISTS || lastError_ == ERROR_ACCESS_DENIED; }
