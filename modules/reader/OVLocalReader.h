#pragma once
// A reader over one local file: reads and writes at a position, creates or truncates the
// file on Create. Open asks for read and write access (the tag library writes through
// the object it opened) and falls back to reading alone when the file refuses writing;
// with the request value "READ_ONLY" it asks for reading alone.
//
// Threading: one thread uses the reader; Close from another thread closes the handle
// between operations (a local read never blocks for long).

#include <string>

#include "core/OVHandle.h"
#include "interfaces/OVReader.h"
#include "modules/reader/OVReaderRequest.h"

namespace ovreader {

class LocalReader final : public OVReader {
 public:
  explicit LocalReader(std::wstring path);

  void Destroy(int flags) override;
  bool Create() override;
  bool IsOpen() override { return file_.IsValid(); }
  bool Open() override;
  void Close() override;
  int Read(void* buffer, int bytes) override;
  int Write(const void* data, int bytes) override;
  int64_t GetSize() override;
  bool Truncate() override;
  int64_t GetPosition() override;
  int64_t Seek(int64_t offset, int origin) override;
  bool IsInternet() override { return false; }
  bool IsAbortable() override { return false; }
  bool GetInfo(BSTR* out, const wchar_t* name) override;
  void SetTimeout(int) override {}
  void SetPostData(const void*, int) override {}
  void SetInfoList(const wchar_t* namesAndValues) override { request_.SetList(namesAndValues); }
  void SetInfo(const wchar_t* name, const wchar_t* value) override { request_.Set(name, value); }
  bool IsFinished() override { return true; }

 private:
  // The path in the form CreateFileW takes, with the long-path prefix past MAX_PATH.
  std::wstring SystemPath() const;
  void RememberError(const wchar_t* what);

  std::wstring path_;
  ReaderRequest request_;
  OVFileHandle file_;
  std::wstring errorText_;
};

}  // namespace ovreader
