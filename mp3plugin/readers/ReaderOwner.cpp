/*
 * Holds a reader through a raw pointer and wraps its calls, so that short reads and failed lookups
 * reach callers as a byte count or an empty string.
 */
#include "mp3plugin/readers/ReaderOwner.h"

#include <cstdint>

#include "core/OVBStr.h"

namespace ovmp3 {

void ReaderOwner::Reset(OVReader* reader) {
  // Resetting to the reader already held must not destroy it, since it stays in use.
  if (reader_ != nullptr && reader_ != reader) reader_->Destroy(1);
  reader_ = reader;
}

OVReader* ReaderOwner::Release() {
  OVReader* reader = reader_;
  reader_ = nullptr;
  return reader;
}

int ReadFully(OVReader* reader, void* buffer, int count) {
  if (reader == nullptr || count <= 0) return 0;
  int total = 0;
  while (total < count) {
    const int read = reader->Read(static_cast<uint8_t*>(buffer) + total, count - total);
    // A failure after some bytes still returns those bytes, so callers compare the total with
    // count.
    if (read <= 0) break;
    total += read;
  }
  return total;
}

OVString GetResponseValue(OVReader* reader, const wchar_t* name) {
  if (reader == nullptr) return OVString();
  OVBStr value;
  if (!reader->GetInfo(value.Receive(), name) || value.Get() == nullptr) return OVString();
  return OVString(value.Get(), static_cast<int>(SysStringLen(value.Get())));
}

}  // namespace ovmp3
