#pragma once
// A reader of one http or https address over WinINet (modules/reader/OVInternetTransfer.h
// runs the request). It delivers the source from the position asked: from "RANGE_START"
// on after Open (a server that ignores the range sends everything, and the bytes before
// it are skipped), and after a Seek (a short way forward is read over; anything else asks
// the server again for the range, where the request can be repeated: a GET without a
// body).
//
// Certificates are verified by WinINet; "IGNORE UNKNOWN CERTIFICATE" only takes effect
// where the process allows it (ovreader::UnknownCertificatesAllowed).
//
// Threading: one thread uses the reader; Close and IsFinished may come from any thread.
// A lock guards transfer_ (which Seek may replace) against them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/OVCriticalSection.h"
#include "interfaces/OVReader.h"
#include "modules/reader/OVInternetTransfer.h"
#include "modules/reader/OVReaderRequest.h"

namespace ovreader {

class InternetReader final : public OVReader {
 public:
  // A forward Seek up to this far reads over the bytes instead of asking again.
  static constexpr int64_t kSkipLimit = 1 << 20;

  explicit InternetReader(std::wstring url);
  ~InternetReader();

  void Destroy(int flags) override;
  bool Create() override { return false; }
  // Opened and not closed since.
  bool IsOpen() override;
  bool Open() override;
  void Close() override;
  int Read(void* buffer, int bytes) override;
  int Write(const void*, int) override { return 0; }
  int64_t GetSize() override { return size_; }
  int64_t GetPosition() override { return position_; }
  int64_t Seek(int64_t offset, int origin) override;
  bool IsInternet() override { return true; }
  bool IsAbortable() override { return true; }
  bool GetInfo(BSTR* out, const wchar_t* name) override;
  void SetTimeout(int ms) override { timeoutMs_ = ms; }
  void SetPostData(const void* data, int bytes) override;
  void SetInfoList(const wchar_t* namesAndValues) override { request_.SetList(namesAndValues); }
  void SetInfo(const wchar_t* name, const wchar_t* value) override { request_.Set(name, value); }
  bool IsFinished() override;

 private:
  // Starts a transfer from offset and waits for its head; true when it opened.
  bool StartAt(int64_t offset);
  std::shared_ptr<InternetTransfer> CurrentTransfer();
  // Reads and drops count bytes; false when the source ends or fails first.
  bool Discard(int64_t count);
  bool IsRepeatable() const;

  std::wstring url_;
  ReaderRequest request_;
  std::vector<uint8_t> postData_;
  int timeoutMs_ = 30000;

  OVCriticalSection lock_;
  std::shared_ptr<InternetTransfer> transfer_;
  bool closed_ = false;

  bool opened_ = false;
  int64_t size_ = -1;
  int64_t position_ = 0;
  int64_t pendingSkip_ = 0;  // bytes the server sent that come before the position
  std::wstring errorText_;
};

}  // namespace ovreader
