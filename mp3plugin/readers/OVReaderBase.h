#pragma once
// OVReaderBase: the plug-in's base for its own readers (the in-band title wrapper and
// the head cache), which implement the reader module's slot table
// (interfaces/OVReader.h) by number. Slots a derived reader does not supply answer
// false, 0 or -1; slot 29 resolves (offset, origin) into an absolute position.
// ReaderOwner holds a reader made elsewhere and destroys it through its own slot 0.
//
// Threading: a reader is used by one thread at a time.

#include <cstdint>

#include "core/OVString.h"
#include "interfaces/OVReader.h"

class OVReaderBase : public OVReader {
 public:
  OVReaderBase() = default;
  OVReaderBase(const OVReaderBase&) = delete;
  OVReaderBase& operator=(const OVReaderBase&) = delete;

  // Bit 0 of flags deletes the reader.
  void Destroy(int flags) override;
  bool Create() override { return false; }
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

namespace ovmp3 {

// Owner of a reader: destroys it through Destroy(1) when reset or destroyed.
class ReaderOwner {
 public:
  explicit ReaderOwner(OVReader* reader = nullptr) : reader_(reader) {}
  ~ReaderOwner() { Reset(); }
  ReaderOwner(const ReaderOwner&) = delete;
  ReaderOwner& operator=(const ReaderOwner&) = delete;

  OVReader* Get() const { return reader_; }
  OVReader* operator->() const { return reader_; }
  explicit operator bool() const { return reader_ != nullptr; }
  void Reset(OVReader* reader = nullptr);
  // Gives the reader up without destroying it.
  OVReader* Release();

 private:
  OVReader* reader_;
};

// Reads until count bytes arrived or the reader delivers nothing more; the bytes read.
int ReadFully(OVReader* reader, void* buffer, int count);

// A response value of the reader ("icy-metaint", "X-Orvane-Library-Server") as text;
// empty when the reader has none.
OVString GetResponseValue(OVReader* reader, const wchar_t* name);


}  // namespace ovmp3
