#pragma once
// The buffered reader: a thread of its own reads the source ahead into a ring of memory
// while the caller takes from it, so that a live stream keeps arriving while the caller
// decodes. The ring keeps the last quarter of what was read for seeks back; a seek
// further back than that fails, a seek forward waits for the bytes. The reader owns its
// source and destroys it with itself.
//
// Limits: the ring holds between kMinBufferSize and kMaxBufferSize bytes (default
// kDefaultBufferSize), fixed at Open.
//
// Threading: one thread uses the reader, the read-ahead thread fills the ring; Close and
// IsFinished may come from any thread. A lock guards windowStart_, windowEnd_,
// position_, the ring's filled part and the state flags; the read-ahead thread writes
// only ring bytes outside [windowStart_, windowEnd_).

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/OVCriticalSection.h"
#include "core/OVHandle.h"
#include "interfaces/OVReader.h"

namespace ovreader {

class ReadAheadReader final : public OVBufferedReader {
 public:
  static constexpr int kDefaultBufferSize = 1 << 20;
  static constexpr int kMinBufferSize = 64 * 1024;
  static constexpr int kMaxBufferSize = 256 << 20;

  explicit ReadAheadReader(OVReader* source);

  void Destroy(int flags) override;
  bool Create() override { return false; }
  // Opened, with its read-ahead thread running, and not closed since.
  bool IsOpen() override;
  bool Open() override;
  void Close() override;
  int Read(void* buffer, int bytes) override;
  int Write(const void*, int) override { return 0; }
  // The source's size when it knows it, else what has arrived so far.
  int64_t GetSize() override;
  int64_t GetPosition() override;
  int64_t Seek(int64_t offset, int origin) override;
  bool IsInternet() override { return source_->IsInternet(); }
  bool IsAbortable() override { return true; }
  bool GetInfo(BSTR* out, const wchar_t* name) override;
  void SetTimeout(int ms) override { source_->SetTimeout(ms); }
  void SetPostData(const void* data, int bytes) override { source_->SetPostData(data, bytes); }
  void SetInfoList(const wchar_t* namesAndValues) override { source_->SetInfoList(namesAndValues); }
  void SetInfo(const wchar_t* name, const wchar_t* value) override { source_->SetInfo(name, value); }
  bool IsFinished() override;
  void SetMode(int mode) override { mode_ = mode; }
  void SetBufferSize(int bytes) override;

 private:
  ~ReadAheadReader();
  static DWORD WINAPI ThreadProcedure(void* parameter);
  void ReadAhead();

  OVReader* source_;
  int mode_ = 0;
  int bufferSize_ = kDefaultBufferSize;
  std::vector<uint8_t> ring_;
  OVKernelHandle thread_;
  int64_t sourceSize_ = -1;

  OVCriticalSection lock_;
  CONDITION_VARIABLE changed_;
  bool opened_ = false;
  bool closing_ = false;
  bool ended_ = false;
  bool failed_ = false;
  int64_t windowStart_ = 0;  // stream offsets of the bytes the ring holds
  int64_t windowEnd_ = 0;
  int64_t position_ = 0;
};

}  // namespace ovreader
