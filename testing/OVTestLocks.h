#pragma once
// Locks shared by every test run on this machine. All runs use one Wine server, so
// whatever belongs to the whole desktop or the prefix (the clipboard, the handlers
// registered for URL schemes) is used by one test at a time through a named mutex that
// every process of the server sees. A lock a crashed test left behind is taken over.

#include <windows.h>

#include "core/OVHandle.h"

namespace ovtest {

// Well-known lock names.
constexpr const wchar_t* kClipboardLock = L"Quavera.Test.Clipboard";
constexpr const wchar_t* kUrlHandlersLock = L"Quavera.Test.UrlHandlers";

class SharedLock {
 public:
  // Waits up to timeoutMs for the mutex called name; IsHeld tells whether it came.
  explicit SharedLock(const wchar_t* name, DWORD timeoutMs = 300000);
  ~SharedLock();
  SharedLock(const SharedLock&) = delete;
  SharedLock& operator=(const SharedLock&) = delete;
  bool IsHeld() const { return held_; }

 private:
  OVKernelHandle mutex_;
  bool held_ = false;
};

}  // namespace ovtest
