/*
 * Supplies a reader's non-inline defaults: deletion on request, and absent information.
 */
#include "system/modules/OVReaderBase.h"

void OVReaderBase::Destroy(int flags) {
  if ((flags & 1) != 0) delete this;
}

bool OVReaderBase::GetInfo(BSTR* out, const wchar_t*) {
  if (out != nullptr) *out = nullptr;
  return false;
}
