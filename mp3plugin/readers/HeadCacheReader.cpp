/*
 * Joins memory and the inner reader into one stream: position_ is the caller's place, and the
 * inner reader's own place catches up with it only when a read leaves the cached range.
 */
#include "mp3plugin/readers/HeadCacheReader.h"

#include <algorithm>
#include <cstring>

HeadCacheReader::HeadCacheReader(OVReader* inner, bool owns)
    : inner_(inner), owns_(owns), cacheStart_(inner->GetPosition()), cacheLength_(0), position_(0) {
  if (cacheStart_ < 0) cacheStart_ = 0;
  position_ = cacheStart_;
  cacheLength_ = ovmp3::ReadFully(inner_, cache_.Data(), kCacheBytes);
}

HeadCacheReader::~HeadCacheReader() {
  if (owns_) inner_->Destroy(1);
}

int HeadCacheReader::Read(void* buffer, int bytes) {
  if (bytes <= 0) return 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  int delivered = 0;
  const int64_t cacheEnd = cacheStart_ + cacheLength_;
  if (position_ >= cacheStart_ && position_ < cacheEnd) {
    // With 1000 bytes cached from 0, a read of 300 at 900 copies 100 here and asks the inner
    // reader for 200.
    const int n = static_cast<int>(std::min<int64_t>(bytes, cacheEnd - position_));
    memcpy(out, cache_.Data() + (position_ - cacheStart_), static_cast<size_t>(n));
    delivered = n;
    position_ += n;
  }
  if (delivered < bytes) {
    // Skips the seek when reading runs straight on; a failed seek still returns the bytes already
    // copied.
    if (inner_->GetPosition() != position_ && inner_->Seek(position_, 0) != position_) return delivered;
    const int read = inner_->Read(out + delivered, bytes - delivered);
    if (read > 0) {
      delivered += read;
      position_ += read;
    } else if (delivered == 0) {
      // The inner reader's end or error result shows only when nothing was copied.
      return read;
    }
  }
  return delivered;
}

int64_t HeadCacheReader::Seek(int64_t offset, int origin) {
  position_ = ResolvePosition(offset, origin);
  return position_;
}
