#pragma once
// Reader helpers of the plug-in: ReaderOwner holds a reader made elsewhere and destroys
// it through its own slot 0; full reads and response values.
//
// Threading: a reader is used by one thread at a time.

#include "core/OVString.h"
#include "interfaces/OVReader.h"
#include "system/modules/OVReaderBase.h"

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
