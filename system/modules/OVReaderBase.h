#pragma once
// OVReaderBase: the base of our own readers (wrappers, caches, readers over memory or a
// file), which implement the reader module's slot table (interfaces/OVReader.h) by
// number. Slots a derived reader does not supply answer false, 0 or -1, or do nothing.
//
// Threading: a reader is used by one thread at a time.

#include <cstdint>

#include "interfaces/OVReader.h"

class OVReaderBase : public OVReader {
 public:
  OVReaderBase() = default;
  OVReaderBase(const OVReaderBase&) = delete;
  OVReaderBase& operator=(const OVReaderBase&) = delete;

  // Bit 0 of flags deletes the reader.
  void Destroy(int flags) override;
  bool Create() override { return false; }
  bool IsOpen() override { return false; }
  bool Open() override { return false; }
  void Close() override {}
  int Read(void*, int) override { return -1; }
  int Write(const void*, int) override { return 0; }
  int64_t GetSize() override { return 0; }
  int64_t GetPosition() override { return 0; }
  int64_t Seek(int64_t, int) override { return -1; }
  bool IsInternet() override { return false; }
  bool IsAbortable() override { return false; }
  bool GetInfo(BSTR* out, const wchar_t*) override;
  void SetTimeout(int) override {}
  void SetPostData(const void*, int) override {}
  void SetInfoList(const wchar_t*) override {}
  void SetInfo(const wchar_t*, const wchar_t*) override {}
  bool IsFinished() override { return true; }

 protected:
  // Deleted only through Destroy; the slots above stay first in the table.
  virtual ~OVReaderBase() = default;
};
