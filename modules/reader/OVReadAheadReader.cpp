#include "modules/reader/OVReadAheadReader.h"

#include <algorithm>
#include <cstring>

#include "core/OVBoundary.h"
#include "modules/OVModuleJournal.h"
#include "modules/reader/OVReaderRequest.h"

namespace ovreader {
namespace {

// The read-ahead thread asks its source for this much at a time: small enough that a
// slow live stream becomes readable soon after it arrives.
constexpr int kPiece = 16 * 1024;

}  // namespace

ReadAheadReader::ReadAheadReader(OVReader* source) : source_(source) { InitializeConditionVariable(&changed_); }

ReadAheadReader::~ReadAheadReader() {
  Close();
  if (thread_) WaitForSingleObject(thread_.Get(), INFINITE);
  source_->Destroy(1);
}

void ReadAheadReader::Destroy(int flags) {
  ovjournal::Append(L"reader:reader destroyed");
  if ((flags & 1) != 0) delete this;
}

void ReadAheadReader::SetBufferSize(int bytes) {
  OVLock lock(lock_);
  if (!opened_) bufferSize_ = std::clamp(bytes, kMinBufferSize, kMaxBufferSize);
}

bool ReadAheadReader::Open() {
  {
    OVLock lock(lock_);
    if (opened_) return true;
    if (closing_) return false;
  }
  if (!source_->Open()) return false;
  sourceSize_ = source_->GetSize();
  const int64_t start = source_->GetPosition();
  ring_.assign(static_cast<size_t>(bufferSize_), 0);
  {
    OVLock lock(lock_);
    windowStart_ = windowEnd_ = position_ = start > 0 ? start : 0;
    opened_ = true;
  }
  thread_.Reset(CreateThread(nullptr, 0, &ReadAheadReader::ThreadProcedure, this, 0, nullptr));
  if (!thread_) {
    OVLock lock(lock_);
    failed_ = true;
  }
  return thread_.IsValid();
}

DWORD WINAPI ReadAheadReader::ThreadProcedure(void* parameter) {
  ovcore::RunAtBoundary("OVBufferedReader read-ahead", [&] { static_cast<ReadAheadReader*>(parameter)->ReadAhead(); });
  return 0;
}

void ReadAheadReader::ReadAhead() {
  const int64_t capacity = static_cast<int64_t>(ring_.size());
  const int64_t keepBehind = capacity / 4;
  for (;;) {
    int64_t writeAt = 0;
    int want = 0;
    {
      OVLock lock(lock_);
      for (;;) {
        if (closing_) return;
        // Bytes more than a quarter of the ring behind the reader's position may go.
        const int64_t keepFrom = std::min(position_, windowEnd_) - keepBehind;
        if (keepFrom > windowStart_) windowStart_ = keepFrom;
        const int64_t room = capacity - (windowEnd_ - windowStart_);
        if (room > 0) {
          writeAt = windowEnd_;
          const int64_t toRingEnd = capacity - writeAt % capacity;
          want = static_cast<int>(std::min<int64_t>({room, toRingEnd, kPiece}));
          break;
        }
        SleepConditionVariableCS(&changed_, lock_.Get(), INFINITE);
      }
    }
    // The ring bytes from writeAt on lie outside the window: the reader never touches them.
    const int got = source_->Read(ring_.data() + writeAt % capacity, want);
    OVLock lock(lock_);
    if (got > 0) windowEnd_ += got;
    if (got < 0) failed_ = true;
    if (got >= 0 && got < want) ended_ = true;
    WakeAllConditionVariable(&changed_);
    if (ended_ || failed_) return;
  }
}

int ReadAheadReader::Read(void* buffer, int bytes) {
  if (buffer == nullptr || bytes < 0) return -1;
  const int64_t capacity = static_cast<int64_t>(ring_.size());
  OVLock lock(lock_);
  if (!opened_) return -1;
  int copied = 0;
  while (copied < bytes) {
    if (closing_) return -1;
    if (position_ < windowEnd_ && position_ >= windowStart_) {
      const int64_t at = position_ % capacity;
      const int64_t take = std::min<int64_t>({windowEnd_ - position_, capacity - at, bytes - copied});
      std::memcpy(static_cast<uint8_t*>(buffer) + copied, ring_.data() + at, static_cast<size_t>(take));
      copied += static_cast<int>(take);
      position_ += take;
      WakeAllConditionVariable(&changed_);
      continue;
    }
    if (failed_) return -1;
    if (ended_) break;
    SleepConditionVariableCS(&changed_, lock_.Get(), INFINITE);
  }
  return copied;
}

int64_t ReadAheadReader::GetSize() {
  if (sourceSize_ > 0) return sourceSize_;
  OVLock lock(lock_);
  return windowEnd_;
}

int64_t ReadAheadReader::GetPosition() {
  OVLock lock(lock_);
  return position_;
}

int64_t ReadAheadReader::Seek(int64_t offset, int origin) {
  if (origin < 0 || origin > 2) return -1;
  OVLock lock(lock_);
  if (!opened_ || closing_) return -1;
  int64_t target = offset;
  if (origin == 1) target = position_ + offset;
  if (origin == 2) {
    if (sourceSize_ <= 0) return -1;
    target = sourceSize_ - (offset < 0 ? -offset : offset);
  }
  if (target < windowStart_) return -1;  // already given up
  if (sourceSize_ > 0 && target > sourceSize_) target = sourceSize_;
  position_ = target;
  WakeAllConditionVariable(&changed_);
  // Forward beyond what has arrived: the position is reached when the bytes come.
  while (position_ > windowEnd_ && !ended_ && !failed_ && !closing_) {
    SleepConditionVariableCS(&changed_, lock_.Get(), INFINITE);
  }
  if (position_ > windowEnd_) return -1;
  return position_;
}

bool ReadAheadReader::IsOpen() {
  OVLock lock(lock_);
  return opened_ && !closing_ && thread_.IsValid();
}

void ReadAheadReader::Close() {
  {
    OVLock lock(lock_);
    if (closing_) return;
    closing_ = true;
    WakeAllConditionVariable(&changed_);
  }
  // Ends a read of the source that blocks on the network. A local source is left to its
  // owner thread: its reads end by themselves, and its handle is not closed under one.
  if (source_->IsAbortable()) source_->Close();
}

// A network source not yet opened is not finished: a stop before the Open must close it.
bool ReadAheadReader::IsFinished() {
  OVLock lock(lock_);
  return (!opened_ && !source_->IsAbortable()) || closing_ || ended_ || failed_;
}

bool ReadAheadReader::GetInfo(BSTR* out, const wchar_t* name) { return source_->GetInfo(out, name); }

}  // namespace ovreader
