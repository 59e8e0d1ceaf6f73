#pragma once
// Owners of Win32 kernel handles used by the thread base: OVEventHandle holds one
// unnamed event, and CloseOwnedHandle is the close step of any one-field handle
// holder (it leaves the field null so that a second close does nothing).
//
// Threading: an owner is created and destroyed by one thread; the event itself may
// be signalled and waited on from any thread while the owner lives.

#include <windows.h>

#include "core/OVHandle.h"

namespace ovsystem {

// Closes *field when it holds a handle and sets it to null. Null and
// INVALID_HANDLE_VALUE are both treated as "no handle".
void CloseOwnedHandle(HANDLE* field);

}  // namespace ovsystem

class OVEventHandle {
 public:
  // Creates an unnamed, unsignalled event; manual-reset events stay signalled until
  // reset, auto-reset events wake one waiter. Get() is null when creation failed.
  explicit OVEventHandle(bool manualReset);
  ~OVEventHandle();
  OVEventHandle(const OVEventHandle&) = delete;
  OVEventHandle& operator=(const OVEventHandle&) = delete;

  // False when there is no event.
  bool Signal();
  HANDLE Get() const { return event_.Get(); }

 private:
  OVKernelHandle event_;
};
