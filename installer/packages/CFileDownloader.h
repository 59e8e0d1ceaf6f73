#pragma once
// CFileDownloader: fetches one address (the package file a plug-in package is given as
// an http:// address) into a file, a text, an XML document or bytes, with the dialog
// service's progress window when asked, optionally posting a text. Downloads go through
// OVFileLoader and its limits; a time-out of 20000 ms unless SetPostData gives another.
// One download runs at a time: a new one aborts and awaits the running one first.
//
// Threading: the thread that calls it; Abort and the event's waiters may be on any
// thread.

#include <windows.h>

#include <atomic>

#include "core/OVByteBuffer.h"
#include "core/OVHandle.h"
#include "core/OVOwnedPtr.h"
#include "core/OVString.h"
#include "core/OVXMLDoc.h"
#include "system/transfers/OVFileLoader.h"

class CFileDownloader {
 public:
  // Results of DownloadToFile and the slots built on it.
  static constexpr int kOk = 0;
  static constexpr int kFailed = -1;
  static constexpr int kCancelled = -2;
  static constexpr int kOffline = -3;  // failed while the machine has no network
  static constexpr int kNotXml = -4;
  static constexpr int kUnreadable = -5;

  CFileDownloader();
  ~CFileDownloader();
  CFileDownloader(const CFileDownloader&) = delete;
  CFileDownloader& operator=(const CFileDownloader&) = delete;

  // The progress window: shown (after a delay when delayed), its line naming caption.
  void SetProgress(bool show, bool delayed, const OVString& caption);
  // The next downloads send text, converted to the system's ANSI code page, as their
  // body, with requestType as the method ("POST" when empty) and the time-out in ms (the
  // loader's default when not above 0). An empty text sends no body again.
  void SetPostData(const OVString& requestType, const OVString& text, int timeoutMs);
  // The event a thread may wait on for the end of a download: a manual-reset event the
  // downloader owns, made on first use; null when the system could not make one.
  HANDLE GetEvent();
  // Sets the event, once: nothing when there is none or it was set already. Every
  // download ends with it.
  void SignalEvent();

  // Downloads url into target; an empty target becomes "OV Download (<thread id>).dat"
  // in the temporary folder, mode 1 first makes the name one not in use. The target's
  // folder is created. kOk with target set to the file, or one of the failures above.
  int DownloadToFile(const OVString& url, OVString& target, int mode);
  // The downloaded file's text (the file is deleted); kUnreadable when it has none.
  int DownloadText(const OVString& url, OVString& text);
  // The downloaded file parsed into document (the file is deleted); kNotXml when it does
  // not parse.
  int DownloadXml(const OVString& url, OVXMLDoc& document);
  // The downloaded file's path; "" on failure.
  OVString DownloadToTempPath(const OVString& url);
  // The downloaded file's bytes (the file is deleted; at most 2147483647 of them);
  // kUnreadable, with out empty, when they cannot be read. out is empty on every failure.
  int DownloadBytes(const OVString& url, OVByteBuffer& out);
  void Abort() { loader_.Abort(); }

 private:
  // Aborts a running download and waits for it to end (the busy flag, polled every
  // 10 ms).
  void AwaitRunningDownload();

  OVFileLoader loader_;
  OVString caption_ = OVString(L"Orvane Download");
  bool showProgress_ = false;
  bool delayProgress_ = true;
  OVOwnedChars postData_;
  int postLength_ = 0;
  std::atomic<bool> busy_{false};
  OVKernelHandle event_;
  std::atomic<bool> eventSet_{false};
};

namespace ovsetup {
// "<temporary folder>OV Download (<thread id>).dat".
OVString MakeDownloadFileName();
}  // namespace ovsetup
