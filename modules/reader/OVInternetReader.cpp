/*
 * Turns a one-way InternetTransfer into a reader with a position and seeking. StartAt replaces the
 * current transfer and sets size, position and the count of bytes still to be skipped; Read and
 * Seek then work from those three values. Open must succeed before either of them does anything.
 * The transfer pointer and the closed flag are shared with Close and IsFinished under a lock,
 * while blocking waits happen outside it so that Close can interrupt them.
 */
#include "modules/reader/OVInternetReader.h"

#include <utility>

#include "modules/OVModuleJournal.h"

namespace ovreader {

InternetReader::InternetReader(std::wstring url) : url_(std::move(url)) {}

InternetReader::~InternetReader() { Close(); }

// Bit 0 of flags asks for the object itself to be deleted; without it the reader stays as it was.
void InternetReader::Destroy(int flags) {
  ovjournal::Append(L"reader:reader destroyed");
  if ((flags & 1) != 0) delete this;
}

std::shared_ptr<InternetTransfer> InternetReader::CurrentTransfer() {
  // The copied shared_ptr keeps the transfer alive for the caller even if it is replaced
  // meanwhile, and lets the caller block on it without holding lock_.
  OVLock lock(lock_);
  return transfer_;
}

bool InternetReader::IsRepeatable() const {
  // An empty method counts as GET, which is what the transfer sends for it.
  return postData_.empty() && (request_.method.empty() || SameName(request_.method, L"GET"));
}

void InternetReader::SetPostData(const void* data, int bytes) {
  if (data == nullptr || bytes <= 0) {
    postData_.clear();
    return;
  }
  const uint8_t* begin = static_cast<const uint8_t*>(data);
  postData_.assign(begin, begin + bytes);
}

bool InternetReader::StartAt(int64_t offset) {
  TransferRequest request;
  request.url = url_;
  request.method = request_.method;
  request.headers = request_.headers;
  request.body = postData_;
  request.userAgent = request_.userAgent;
  request.useCache = request_.useCache;
  request.succeedOnError = request_.succeedOnError;
  request.acceptUnknownAuthority = request_.ignoreUnknownCertificate && UnknownCertificatesAllowed();
  request.rangeStart = offset;
  request.timeoutMs = timeoutMs_;
  std::shared_ptr<InternetTransfer> transfer = InternetTransfer::Start(std::move(request));
  {
    OVLock lock(lock_);
    if (transfer_) transfer_->Abort();
    transfer_ = transfer;
    // Close may have run while the transfer was starting, when it could only abort the old one.
    // The new one is therefore aborted here, and WaitForHead then returns false.
    if (closed_ && transfer) transfer->Abort();
  }
  if (!transfer) {
    errorText_ = L"The transfer cannot be started";
    return false;
  }
  if (!transfer->WaitForHead()) return false;
  const TransferResponse& response = transfer->Response();
  if (response.statusCode == 206) {
    // "bytes 100-199/1000" gives 1000. With an unknown total, the first byte 100 plus a content
    // length of 100 gives 200.
    size_ = response.rangeTotal >= 0 ? response.rangeTotal
                                     : (response.contentLength >= 0 ? response.rangeFirst + response.contentLength : -1);
    position_ = offset;
    pendingSkip_ = 0;
  } else {
    // The whole body: the bytes before the position asked for are skipped as they come.
    size_ = response.contentLength;
    position_ = offset;
    // If byte 100 was asked for and the whole body comes, position_ is already 100 while 100 bytes
    // wait to be dropped by the next Read or Seek.
    pendingSkip_ = offset;
  }
  return true;
}

bool InternetReader::Open() {
  if (opened_) return true;
  opened_ = StartAt(request_.rangeStart);
  return opened_;
}

bool InternetReader::IsOpen() {
  OVLock lock(lock_);
  return opened_ && !closed_;
}

void InternetReader::Close() {
  OVLock lock(lock_);
  // The flag is not cleared again, so a first Open that comes after Close has its transfer aborted
  // at once and fails.
  closed_ = true;
  if (transfer_) transfer_->Abort();
}

// A reader not yet opened is not finished: its Open would start a transfer, and a stop
// that comes before that Open must close it (an unanswered request would otherwise run
// to its time-out).
bool InternetReader::IsFinished() {
  OVLock lock(lock_);
  if (!transfer_) return closed_;
  return !transfer_->IsRunning();
}

bool InternetReader::Discard(int64_t count) {
  std::shared_ptr<InternetTransfer> transfer = CurrentTransfer();
  if (!transfer) return false;
  std::vector<uint8_t> scratch(64 * 1024);
  while (count > 0) {
    const int want = static_cast<int>(count < static_cast<int64_t>(scratch.size()) ? count : scratch.size());
    const int got = transfer->Read(scratch.data(), want);
    if (got <= 0) return false;
    count -= got;
    // The transfer fills the buffer unless the source has ended, so a short read means that the
    // remaining count cannot be reached.
    if (got < want) return count == 0;
  }
  return true;
}

int InternetReader::Read(void* buffer, int bytes) {
  if (!opened_ || buffer == nullptr || bytes < 0) return -1;
  std::shared_ptr<InternetTransfer> transfer = CurrentTransfer();
  if (!transfer) return -1;
  if (pendingSkip_ > 0) {
    const int64_t skip = pendingSkip_;
    pendingSkip_ = 0;
    if (!Discard(skip)) {
      // A source shorter than the position asked for has nothing left to read; a failure
      // stays a failure.
      return transfer->ErrorText().empty() ? 0 : -1;
    }
  }
  const int got = transfer->Read(static_cast<uint8_t*>(buffer), bytes);
  if (got > 0) position_ += got;
  return got;
}

int64_t InternetReader::Seek(int64_t offset, int origin) {
  if (!opened_ || origin < 0 || origin > 2) return -1;
  int64_t target = offset;
  if (origin == 1) target = position_ + offset;
  if (origin == 2) {
    if (size_ < 0) return -1;
    // The sign of offset is ignored here: with a size of 1000, both 100 and -100 lead to 900.
    target = size_ - (offset < 0 ? -offset : offset);
  }
  if (target < 0) return -1;
  // A target past a known end is moved to the end instead of failing.
  if (size_ >= 0 && target > size_) target = size_;
  if (target == position_) return position_;
  // Bytes of a whole body that come before the position are still to be skipped (a
  // server that sent everything for a range): a position among them is reached by
  // skipping fewer, without asking again.
  if (pendingSkip_ > 0 && target < position_ && target >= position_ - pendingSkip_) {
    // With position 1000 and 1000 bytes to skip, a seek to 400 leaves 400 to skip.
    pendingSkip_ -= position_ - target;
    position_ = target;
    return position_;
  }
  if (target > position_ && (target - position_ <= kSkipLimit || !IsRepeatable())) {
    // Unskipped bytes come first in the stream: at position 1000 with 1000 pending, a seek to 1500
    // drops 1500 bytes.
    if (!Discard(pendingSkip_ + (target - position_))) return -1;
    pendingSkip_ = 0;
    position_ = target;
    return position_;
  }
  if (!IsRepeatable()) return -1;
  {
    OVLock lock(lock_);
    if (closed_) return -1;
  }
  // StartAt aborts the old transfer, so a failed restart does not return to it.
  return StartAt(target) ? position_ : -1;
}

bool InternetReader::GetInfo(BSTR* out, const wchar_t* name) {
  std::shared_ptr<InternetTransfer> transfer = CurrentTransfer();
  // Answered before the response check, because a transfer can fail without any response.
  // errorText_ covers the case where no transfer could be started.
  if (SameName(L"ErrorText", name)) {
    return StoreInfo(out, transfer ? transfer->ErrorText() : errorText_);
  }
  if (!transfer || !transfer->HasResponse()) return StoreInfo(out, std::wstring());
  const TransferResponse& response = transfer->Response();
  if (SameName(L"StatusCode", name)) return StoreInfo(out, std::to_wstring(response.statusCode));
  if (SameName(L"StatusText", name)) return StoreInfo(out, response.statusText);
  if (SameName(L"Location", name)) return StoreInfo(out, response.finalUrl);
  if (SameName(L"AllHeaders", name)) return StoreInfo(out, response.headers);
  if (SameName(L"ContentEncoding", name)) {
    std::wstring encoding = FindHeader(response.headers, L"Content-Encoding");
    return StoreInfo(out, SameName(encoding, L"identity") ? std::wstring() : encoding);
  }
  if (SameName(L"ContentType", name)) return StoreInfo(out, FindHeader(response.headers, L"Content-Type"));
  if (SameName(L"ContentLength", name)) return StoreInfo(out, FindHeader(response.headers, L"Content-Length"));
  // Any other name is looked up as a response header.
  return StoreInfo(out, FindHeader(response.headers, name));
}

}  // namespace ovreader
