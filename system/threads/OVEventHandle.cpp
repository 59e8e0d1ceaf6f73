/*
 * Creates and signals an unnamed event, and provides the handle-closing step that OVThread also
 * uses.
 */
#include "system/threads/OVEventHandle.h"

void ovsystem::CloseOwnedHandle(HANDLE* field) {
  if (field == nullptr) return;
  // The field is cleared before the close, so it never names a closed handle.
  HANDLE handle = *field;
  *field = nullptr;
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

OVEventHandle::OVEventHandle(bool manualReset)
    : event_(CreateEventW(nullptr, manualReset ? TRUE : FALSE, FALSE, nullptr)) {}

OVEventHandle::~OVEventHandle() = default;

bool OVEventHandle::Signal() { return event_.IsValid() && SetEvent(event_.Get()) != FALSE; }
