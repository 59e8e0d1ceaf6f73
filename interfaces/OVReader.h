#pragma once
// Reader objects of the reader module (files, URLs, a source read ahead into memory), as
// both the product and modules/reader compile them. A reader belongs to whoever created
// it and is destroyed through its first slot, Destroy(1).
//
// Slot order is the contract (the MP3 plug-in's own readers implement the same slots by
// number): never reorder or insert. A slot the product does not call stays in place
// under an "Unused" name and answers false, 0 or -1.
//
// Request values (SetInfo, SetInfoList; names compared without regard to case):
//   "HTTPREQUEST_TYPE"  the method: GET (the default), POST, PUT, HEAD, ... (letters only)
//   "INFO_HEADERS"      extra request header lines, separated by "\n" or "\r\n"
//   "USE_CACHE"         "1": a cached answer may serve (a conditional request may get 304)
//   "RANGE_START"       decimal offset: the transfer delivers the source from there on
//   "SUCCEED_ON_ERROR"  "1": an error status (4xx, 5xx) still opens, with its body
//   "IGNORE UNKNOWN CERTIFICATE"  "1": accept a certificate of an unknown authority; honoured
//                       only where the process allows it for tests or diagnosis
//                       (OV_READER_ALLOW_UNKNOWN_CERTIFICATE=1 in its environment)
//   "USER_AGENT"        the User-Agent text
//   "READ_ONLY"         "1": a local file is opened for reading only
// Response values (GetInfo): "StatusCode", "StatusText", "Location" (the final address
// after redirects), "AllHeaders" (the header lines separated by "\n"), "ContentEncoding"
// (empty for identity), "ContentType", "ContentLength", "Last-Modified", any other header
// by name, and "ErrorText" (why the last Open or Read failed, for logs and messages).
//
// Threading: one thread uses a reader; Close (and IsFinished) may also come from another
// thread, to abort a transfer that blocks.

#include <windows.h>
#include <oleauto.h>

#include <cstdint>

#include "core/OVOwnedPtr.h"

class OVReader {
 public:
  virtual void Destroy(int flags) = 0;                                // 0
  virtual bool Create() = 0;  // create or truncate the target, open for writing   // 1
  // Whether the reader is open now: its Open (or Create) succeeded and no Close came
  // since. Asking never opens it.
  virtual bool IsOpen() = 0;                                          // 2
  virtual bool Open() = 0;    // true when already open                // 3
  // Ends the transfer or closes the file, from any thread: a Read blocked on the
  // network returns -1 at once. Nothing can be read afterwards.
  virtual void Close() = 0;                                           // 4
  // Fills buffer from the current position: bytes, fewer only at the end of the source;
  // 0 at the end; -1 when the transfer failed (a dropped connection, a body shorter than
  // its Content-Length, a time-out, an abort). A short read is therefore always the end.
  virtual int Read(void* buffer, int bytes) = 0;                      // 5
  // Bytes written at the current position; fewer when the write failed.
  virtual int Write(const void* data, int bytes) = 0;                 // 6
  // The whole size of the source; 0 or less when unknown.
  virtual int64_t GetSize() = 0;                                      // 7
  // Ends the file at the current position (a writable local file); false when the
  // reader cannot, which is the answer of every reader that is no local file.
  virtual bool Truncate() { return false; }                           // 8
  virtual int64_t GetPosition() = 0;                                  // 9
  // origin 0 start, 1 current, 2 end; the new position, or -1 when it cannot be reached.
  virtual int64_t Seek(int64_t offset, int origin) = 0;               // 10
  virtual int Unused11() { return 0; }                                // 11
  virtual int Unused12() { return 0; }                                // 12
  virtual bool IsInternet() = 0;                                      // 13
  virtual bool IsAbortable() = 0;  // true when Close aborts a transfer  // 14
  virtual int Unused15() { return 0; }                                // 15
  virtual int Unused16() { return 0; }                                // 16
  // A response value as a new BSTR in *out (null and false when there is none).
  virtual bool GetInfo(BSTR* out, const wchar_t* name) = 0;           // 17
  // Connect, send and receive time-out of a network transfer.
  virtual void SetTimeout(int ms) = 0;                                // 18
  // The request body, copied.
  virtual void SetPostData(const void* data, int bytes) = 0;          // 19
  // "name|value|name|value": for values without '|'. A value that may hold one (a header
  // line, a URL) goes through SetInfo, which takes the pair as it is.
  virtual void SetInfoList(const wchar_t* namesAndValues) = 0;        // 20
  virtual void SetInfo(const wchar_t* name, const wchar_t* value) = 0;  // 21
  // True when no transfer is running and Close need not be called: ended, failed or
  // closed, or a reader that never transfers over the network. A network reader not yet
  // opened answers false, so that a stop before its Open closes it and the Open ends at
  // once.
  virtual bool IsFinished() = 0;                                      // 22
  virtual int Unused23() { return 0; }                                // 23
  virtual int Unused24() { return 0; }                                // 24
  virtual int Unused25() { return 0; }                                // 25
  virtual int Unused26() { return 0; }                                // 26
  virtual int Unused27() { return 0; }                                // 27
  virtual int Unused28() { return 0; }                                // 28
  // The absolute position of (offset, origin): origin 0 the offset, 1 the current
  // position + offset, 2 the size - |offset|; a negative result becomes 0.
  virtual int64_t ResolvePosition(int64_t offset, int origin) {       // 29
    int64_t position = offset;
    if (origin == 1) position = GetPosition() + offset;
    if (origin == 2) position = GetSize() - (offset < 0 ? -offset : offset);
    return position < 0 ? 0 : position;
  }

 protected:
  ~OVReader() = default;
};

// An owned reader is destroyed through its own first slot.
template <>
inline void OVOwnedPtr<OVReader>::Reset() {
  OVReader* old = pointer_;
  if (old == nullptr) return;
  pointer_ = nullptr;
  if ((flags_ & kOVOwnedFlag) != 0) old->Destroy(1);
}

// A reader that reads its source ahead into memory on a thread of its own, so that a
// live stream keeps arriving while the caller decodes; it owns its source.
class OVBufferedReader : public OVReader {
 public:
  // 0: read ahead continuously, keeping the last part of the buffer for seeks back.
  virtual void SetMode(int mode) = 0;                                 // 30
  // The memory the reader may use; set before Open.
  virtual void SetBufferSize(int bytes) = 0;                          // 31

 protected:
  ~OVBufferedReader() = default;
};

// The initialise and uninitialise exports of the reader, disc and WM factory modules;
// the flag travels as a 32-bit integer.
using OVModuleInitializeEntry = int (*)(int flag);
