/*
 * Decoded PCM passes through one buffer: OpenBase sizes it, derived sources append to it in
 * DecodeMore, and Read drains it from the front. The last holdBack_ bytes stay behind until later
 * data pushes them forward, so at the end of decoding they are dropped. OpenBase has to succeed
 * before Read can deliver anything.
 */
#include "mp3plugin/source/OVInputSourceBase.h"

#include <algorithm>
#include <cstring>

OVInputSourceBase::OVInputSourceBase(OVPluginHost* host) : host_(host) {}

OVInputSourceBase::~OVInputSourceBase() = default;

void OVInputSourceBase::Destroy(int flags) {
  // The virtual release runs here because a call from the base destructor would no longer reach
  // derived overrides.
  ReleaseResources();
  if ((flags & 1) != 0) delete this;
}

void OVInputSourceBase::ReleaseResources() {
  reader_.Reset();
  // Swapping frees the memory; clear() would keep the capacity.
  std::vector<uint8_t>().swap(pcm_);
  writePosition_ = -1;
  readPosition_ = 0;
}

int OVInputSourceBase::OpenBase(const wchar_t* path) {
  if (host_ == nullptr) return -1;
  reader_.Reset(host_->OpenReader(path, bufferedOpen_ != 0));
  writePosition_ = 0;
  readPosition_ = 0;
  if (!reader_) return -1;
  reader_->SetInfo(L"READ_ONLY", L"1");
  if (!reader_->Open()) return -1;
  pcm_.assign(static_cast<size_t>(bufferSize_), 0);
  return 0;
}

int OVInputSourceBase::Read(void* buffer, int bytes) {
  if (pcm_.empty() || writePosition_ < 0 || bytes <= 0 || buffer == nullptr) return endReached_ ? 0 : -1;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  int copied = 0;
  bool lastRound = false;
  for (;;) {
    // Never a negative amount: at the start the write position lies below the
    // hold-back until enough has been decoded.
    const int available = std::max(0, writePosition_ - holdBack_ - readPosition_);
    const int count = std::min(bytes - copied, available);
    if (count > 0) {
      memcpy(out + copied, pcm_.data() + readPosition_, static_cast<size_t>(count));
      readPosition_ += count;
      copied += count;
    }
    if (copied >= bytes || lastRound) break;
    // Only the held-back bytes (or fewer) are left: they move to the front.
    const int left = std::max(0, writePosition_ - readPosition_);
    // With 1000 written and 200 held back, 800 go out and 200 move to the front; 500 newly decoded
    // bytes then make 500 available.
    if (left > 0 && readPosition_ > 0) memmove(pcm_.data(), pcm_.data() + readPosition_, static_cast<size_t>(left));
    readPosition_ = 0;
    writePosition_ = left;
    if (endReached_) break;
    const int before = writePosition_;
    // One more pass hands out whatever this last call still added.
    if (DecodeMore() != 0 || writePosition_ <= before) lastRound = true;
  }
  if (copied == 0) return endReached_ ? 0 : -1;
  return copied;
}

int OVInputSourceBase::Flush() {
  readPosition_ = 0;
  // A position of -1 stays, so an unopened source still reads as unopened.
  if (writePosition_ > 0) writePosition_ = 0;
  return 0;
}
