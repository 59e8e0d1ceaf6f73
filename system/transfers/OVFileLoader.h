#pragma once
// OVFileLoader: reads one source, a local path or a URL held in an OVFilename, into
// memory or into a file. Every network transfer of the system goes through it. The
// transfer itself is done by a reader of the reader module (interfaces/OVReader.h); the
// loader prepares the request values, runs the read loop with its limits, progress and
// cancellation, keeps the response values, and undoes a compressed content coding
// through the tools module's decompressor.
//
// One loader serves one transfer at a time and can be used again. The request set-up
// (values, headers, body) is spent by the next transfer: after every Load it is back to
// that of a new loader, which sends "Accept-Encoding: gzip" and no request type. Options
// (time-out, limits, progress, range start, content check) stay until changed; response
// values stay until the next transfer.
//
// Request values are pairs (name, value) with names compared without regard to case:
// "HTTPREQUEST_TYPE", "INFO_HEADERS" (header lines separated by line feeds, or by CR LF
// when a post builder wrote them), "USE_CACHE", "RANGE_START", "SUCCEED_ON_ERROR",
// "IGNORE UNKNOWN CERTIFICATE" (honoured by the reader only where the process allows
// it); their meaning is the reader module's. They reach the reader one pair at a time,
// so a value that holds '|' (a header line, a URL) stays one value.
//
// Limits: the read loop stops at the maximum size when one is set; a buffer target
// never holds more than 2^31 - 1 bytes (the decoded form of a compressed body included:
// a body that would decode past the maximum size, or past that, fails the load). The
// reader's time-out bounds every wait on the network.
//
// Threading: a transfer runs on the thread that calls Load. Abort, SetAbort and the
// abort flag's notice may come from any thread; lock_ makes closing the running reader
// exclusive with replacing or destroying it, so a reader is never closed after it was
// destroyed. An OVAbortFlag's listener is called under the flag's own lock, which is
// always taken before a loader's lock, never after it.

#include <atomic>
#include <cstdint>

#include "core/OVByteBuffer.h"
#include "core/OVCriticalSection.h"
#include "core/OVOwnedPtr.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "interfaces/OVReader.h"
#include "interfaces/OVToolsServices.h"
#include "system/paths/OVFilename.h"

class OVJSONDoc;
class OVMultipartForm;
class OVUrlParameters;
class OVXMLDoc;

// Told by an abort flag that it was set or cleared.
class OVAbortFlagListener {
 public:
  virtual void OnAbortFlagChanged(bool value) = 0;

 protected:
  ~OVAbortFlagListener() = default;
};

// A flag that one or several loaders poll between reads; its listener (one at a time)
// hears of a change at once, so that it can end a read that blocks.
//
// Threading: any thread may set and read it. lock_ guards listener_ and is held while
// the listener is told, so once SetListener (or RemoveListener) has returned, the
// listener it replaced is never called again.
class OVAbortFlag {
 public:
  OVAbortFlag() = default;
  OVAbortFlag(const OVAbortFlag&) = delete;
  OVAbortFlag& operator=(const OVAbortFlag&) = delete;

  // Stores value; only when it changed and notify is set, the listener hears of it.
  void Set(bool value, bool notify);
  bool IsSet() const { return value_.load(std::memory_order_acquire); }
  void SetListener(OVAbortFlagListener* listener);
  // Clears the listener when it is the one given.
  void RemoveListener(OVAbortFlagListener* listener);

 private:
  std::atomic<bool> value_{false};
  OVCriticalSection lock_;
  OVAbortFlagListener* listener_ = nullptr;
};

// What follows and may stop a transfer: told the fraction done, asked whether to cancel.
class OVLoadProgressListener {
 public:
  virtual bool IsCancelled() = 0;
  virtual void OnProgress(float fraction) = 0;  // 0 to 1

 protected:
  ~OVLoadProgressListener() = default;
};

// A check of the bytes read so far; false fails the transfer.
class OVContentValidator {
 public:
  virtual bool Validate(const OVByteBuffer& bytesSoFar, int context) = 0;

 protected:
  ~OVContentValidator() = default;
};

class OVFileLoader : public OVAbortable, public OVAbortFlagListener {
 public:
  static constexpr int kDefaultTimeoutMs = 20000;
  static constexpr int kNetworkChunk = 65536;
  static constexpr int kUnknownTotal = 2147483647;
  static constexpr int kProgressWindowDelayMs = 4000;

  OVFileLoader();
  virtual ~OVFileLoader();
  OVFileLoader(const OVFileLoader&) = delete;
  OVFileLoader& operator=(const OVFileLoader&) = delete;

  // ---- Options (OVFileLoader.cpp) ----
  void SetTimeout(int ms) { timeoutMs_ = ms; }
  // bytes <= 0: no limit. A larger source is cut at the maximum, or fails when asked.
  void SetMaxSize(int bytes, bool failWhenLarger);
  void SetProgressListener(OVLoadProgressListener* listener) { progressListener_ = listener; }
  // The dialog service's progress window during a load: shown after 4000 ms when
  // delayed, with a Cancel button when cancellable; its line names resourceName (or
  // "Internet resource" / "Local resource"), with the verb unless nameOnly.
  void SetProgressWindow(bool show, bool delayed, bool cancellable, const OVString& resourceName, bool nameOnly);
  // Runs the check once checkAfterBytes are in a buffer target (0: no early check) and,
  // with checkAtEnd, when the whole source is; the validator (optional) must accept the
  // bytes, and a non-empty required text must occur in them (as 8-bit text in the
  // system code page or as UTF-16).
  void SetContentCheck(int checkAfterBytes, bool checkAtEnd, const OVString& requiredText,
                       OVContentValidator* validator, int context);
  void SetAllowInternet(bool allow) { allowInternet_ = allow; }
  // Off: a load into memory reads a local source directly instead of through a reader.
  void SetReadLocalThroughReader(bool through) { readThroughReader_ = through; }
  // Several loaders can share one outside flag; null selects the loader's own.
  void SetAbortFlagPointer(OVAbortFlag* flag);

  // First byte of the source to read; public, as callers set it directly.
  uint64_t rangeStart = 0;

  // ---- Request set-up (OVFileLoader.cpp; post builders in OVFileLoaderPost.cpp) ----
  // Replaces the value of a name present, else appends the pair.
  void SetInfoValue(const OVString& name, const OVString& value);
  OVString GetInfoValue(const OVString& name) const;  // empty when absent
  const OVStringArray& GetRequestValues() const { return requestValues_; }
  // Appends "name: value" to "INFO_HEADERS", after a line feed when it was not empty.
  void AddRequestHeaders(const OVString& name, const OVString& value);
  // "INFO_HEADERS" = the lines (plus "Accept-Encoding: gzip" when asked), without empty
  // and repeated lines, joined by line feeds.
  void SetRequestHeaders(const OVStringArray& lines, bool acceptGzip);
  // The values (copied; null: none); a body makes the request a "POST" unless a type is
  // given, and without "INFO_HEADERS" the headers become "Content-Type: text/xml" (with
  // a body) and "Accept-Encoding: gzip".
  void SetRequestInfo(const OVStringArray* values, const void* body, int bodyLength, bool copyBody);
  // With copy the body is the loader's own copy; without, the caller's bytes must stay
  // valid until the transfer ends.
  void SetPostBody(const void* body, int length, bool copy);
  // Form posts (OVFileLoaderPost.cpp). Each returns true.
  // Multipart: finished, "Content-Type: multipart/form-data; boundary=...". URL-encoded:
  // one zero byte appended when terminate is set (servers read it as part of the last
  // value: pass false unless a peer needs it), "Content-Type:
  // application/x-www-form-urlencoded". Both add "Accept-Encoding: gzip" and
  // "Content-length". The form must outlive the transfer unless copyBody is set.
  bool SetPostForm(OVMultipartForm& form, bool terminate, bool copyBody);
  // A URL-encoded form of the parameters in order, copied, without a terminating zero.
  bool SetPostFields(const OVUrlParameters& fields);
  // The text in UTF-8 (no byte-order mark) as "text/xml; charset=UTF-8", copied.
  bool SetPostXml(const OVString& xml);
  // "HTTPREQUEST_TYPE" = "PUT" and the default headers; the bytes are referred to.
  bool SetPutData(const void* bytes, int length);
  bool SetPutText(const OVByteBuffer& bytes) { return SetPutData(bytes.GetData(), bytes.GetLength()); }

  // ---- Loading (OVFileLoader.cpp) ----
  // The core: reads source into targetBuffer when given, else through targetWriter (a
  // reader of the target file). *createTarget in: create (truncate) the target once the
  // source opened; out: whether it was created. ifModifiedSince (an OVDateTime value, 0
  // for none): when the source's "Last-Modified" is not after it and target has the
  // source's size, the load fails with the status code "304" and the target is left
  // alone. False on every failure, with no partial data left in targetBuffer.
  bool Load(const OVFilename& source, OVByteBuffer* targetBuffer, OVReader* targetWriter, OVFilename target,
            bool* createTarget, double ifModifiedSince);
  bool LoadIntoBuffer(const OVFilename& source, OVByteBuffer* buffer);
  // The bytes decoded by OVString::FromBuffer rules (encoding 0 detects; byte-order
  // marks honoured); out is empty on failure.
  bool LoadText(const OVFilename& source, OVString& out, int encoding, bool copyFirst);
  // LoadText, every "<br>" replaced by " ", then parsed; on failure the document is
  // reset to an empty parse and the result is false.
  bool LoadXml(const OVFilename& source, OVXMLDoc* doc, int encoding);
  bool LoadJson(const OVFilename& source, OVJSONDoc* doc, int encoding);

  // ---- Downloads into files (OVFileLoaderDownloads.cpp) ----
  // Download modes.
  static constexpr int kModeUniqueName = 1;      // the target becomes a name not in use
  static constexpr int kModeResume = 2;          // resume; the partial file goes on failure
  static constexpr int kModeConditional = 3;     // the existing target is a cache
  static constexpr int kModeResumeKeep = 4;      // resume; the partial file stays on failure
  // Downloads source into target. The bytes go into a partial file beside the target
  // (target + kPartialSuffix), which takes the target's name only once the whole source
  // arrived (and was decoded); the target is replaced only then. Resuming continues a
  // partial file only when the validator kept beside it (target + kValidatorSuffix: the
  // source's strong ETag, else its Last-Modified) still matches: it is sent as If-Range,
  // and a source that changed starts over from zero. In the resume modes a target that
  // already has the source's size counts as complete. On failure target becomes an
  // empty path; the partial file stays only in kModeResumeKeep. In kModeConditional a
  // 304 (from the server or the loader's own test) keeps the cached target and succeeds;
  // a new download gets the source's "Last-Modified" as its last-write time. A partial
  // file that holds a whole coded body whose decoding failed (or was stopped) is deleted
  // in every mode: those bytes are never continued nor taken for the file.
  static constexpr const wchar_t* kPartialSuffix = L".ovpart";
  static constexpr const wchar_t* kValidatorSuffix = L".ovpart.validator";
  bool DownloadToFile(const OVFilename& source, OVFilename& target, int mode);
  // result = a new temporary file name ("OV File Loader", the extension, the thread id,
  // unique, in the temporary folder), then DownloadToFile with kModeUniqueName; result
  // is empty when the download failed.
  OVFilename& DownloadToTempFile(OVFilename& result, const OVFilename& source, const OVString& extension);

  // ---- Response values (valid after a transfer that reached the server) ----
  const OVString& GetStatusCode() const { return statusCode_; }
  // The text after "name:" in the header lines up to the next line feed, trimmed; the
  // name is matched without regard to case at the start of a line. Empty when absent.
  OVString GetResponseHeader(const OVString& name) const;
  const OVString& GetFinalLocation() const { return finalLocation_; }
  const OVString& GetAllHeaders() const { return allHeaders_; }

  // ---- Cancelling, from any thread ----
  // Sets the abort flag (without notice) and closes the running reader unless it has
  // finished: a read that blocks ends at once and the load fails.
  void Abort() override;
  // The same with the given value; the reader is closed only for true. Always true.
  bool SetAbort(bool value);
  void OnAbortFlagChanged(bool value) override { SetAbort(value); }
  bool IsBusy() const { return busy_.load(); }
  OVAbortFlag* GetAbortFlag() const { return abortFlag_; }

 private:
  bool LoadCore(const OVFilename& source, OVByteBuffer* targetBuffer, OVReader* targetWriter,
                const OVFilename& target, bool* createTarget, double ifModifiedSince);
  bool ReadLocalFile(const OVString& path, OVByteBuffer* buffer);
  bool ReadThroughReader(const OVFilename& source, OVByteBuffer* targetBuffer, OVReader* targetWriter,
                         const OVFilename& target, bool* createTarget, double ifModifiedSince);
  // The read loop over an open reader; true when the whole source arrived.
  bool ReadLoop(OVReader* reader, bool isUrl, OVByteBuffer* targetBuffer, OVReader* targetWriter);
  bool Decompress(OVByteBuffer* targetBuffer, const OVFilename& target);
  bool CheckContent(const OVByteBuffer& bytes);
  void UpdateProgressWindow(bool isUrl, int64_t done, int64_t total);
  void OpenProgressWindow(bool isUrl);
  // Replaces the running reader (destroying the old one) under the lock.
  void SetCurrentReader(OVReader* reader);
  void StoreResponseValues(OVReader* reader);
  bool IsAborted() const { return abortFlag_->IsSet(); }
  bool RunDownload(const OVFilename& source, OVFilename& target, int mode);

  OVAbortFlag ownAbortFlag_;
  OVAbortFlag* abortFlag_;
  OVLoadProgressListener* progressListener_ = nullptr;
  int maxSize_ = -1;
  bool failWhenLarger_ = false;
  OVContentValidator* validator_ = nullptr;
  int validatorContext_ = 0;
  int checkAfterBytes_ = 0;
  bool checkAtEnd_ = true;
  OVString requiredText_;
  bool showProgressWindow_ = false;
  bool delayProgressWindow_ = true;
  bool cancellable_ = true;
  bool nameOnly_ = false;
  OVString resourceName_;
  bool allowInternet_ = true;
  bool readThroughReader_ = true;
  OVStringArray requestValues_;
  int postBodyLength_ = 0;
  const uint8_t* postBody_ = nullptr;
  int timeoutMs_ = kDefaultTimeoutMs;
  OVByteBuffer bodyCopy_;
  OVString finalLocation_;
  OVString allHeaders_;
  OVString statusCode_;
  // Guards currentReader_ between the transfer thread and an aborting thread.
  OVCriticalSection lock_;
  OVOwnedPtr<OVReader> currentReader_;
  std::atomic<bool> busy_{false};
  bool inputCut_ = false;  // the last read loop stopped at the maximum size
  // The last load left the coded bytes of a whole body in its target file: their
  // decoding failed or was stopped.
  bool codedTargetLeft_ = false;
  // The cached copy a conditional download compares with (its target, while the transfer
  // writes into the partial file beside it); empty: Load's own target.
  OVString cachedCopy_;
  OVOwnedPtr<OVProgressWindow> progressWindow_;
};
