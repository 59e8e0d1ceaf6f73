#pragma once
// Reader objects of the reader module (files, URLs, memory), as both the product and
// modules/reader compile them. A reader belongs to whoever created it and is destroyed
// through its first slot, Destroy(1). Slot order is the contract: never reorder or insert.

#include <windows.h>
#include <oleauto.h>

#include <cstdint>

class OVReader {
 public:
  virtual void Destroy(int flags) = 0;
  virtual bool Create() = 0;   // create or truncate the target
  virtual bool Open() = 0;
  virtual void Close() = 0;    // also aborts a running transfer, from any thread
  virtual int Read(void* buffer, int bytes) = 0;
  virtual int Write(const void* data, int bytes) = 0;
  virtual int64_t GetSize() = 0;  // 0 or less when unknown
  virtual int64_t GetPosition() = 0;
  virtual int64_t Seek(int64_t offset, int origin) = 0;  // origin 0 start, 1 current, 2 end
  virtual bool IsInternet() = 0;
  virtual bool IsAbortable() = 0;
  // A response value ("StatusCode", "ContentType", a header name, ...) as a new BSTR.
  virtual bool GetInfo(BSTR* out, const wchar_t* name) = 0;
  virtual void SetTimeout(int ms) = 0;
  virtual void SetPostData(const void* data, int bytes) = 0;
  virtual void SetInfoList(const wchar_t* namesAndValues) = 0;  // "name|value|name|value"
  virtual void SetInfo(const wchar_t* name, const wchar_t* value) = 0;
  virtual bool IsFinished() = 0;

 protected:
  ~OVReader() = default;
};

// A reader that reads its source into memory first.
class OVBufferedReader : public OVReader {
 public:
  virtual void SetMode(int mode) = 0;
  virtual void SetBufferSize(int bytes) = 0;

 protected:
  ~OVBufferedReader() = default;
};

// The initialise and uninitialise exports of the reader, disc and WM factory modules;
// the flag travels as a 32-bit integer.
using OVModuleInitializeEntry = int (*)(int flag);
