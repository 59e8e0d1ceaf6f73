#include "system/threads/OVEventHandle.h"

void CloseOwnedHandle(HANDLE* field) {
  if (field == nullptr) return;
  HANDLE handle = *field;
  *field = nullptr;
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

OVEventHandle::OVEventHandle(bool manualReset)
    : handle_(CreateEventW(nullptr, manualReset ? TRUE : FALSE, FALSE, nullptr)) {}

OVEventHandle::~OVEventHandle() { CloseOwnedHandle(&handle_); }

bool OVEventHandle::Signal() { return handle_ != nullptr && SetEvent(handle_) != FALSE; }
