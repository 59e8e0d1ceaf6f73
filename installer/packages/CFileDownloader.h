#pragma once
// CFileDownloader: fetches one address (the package file a plug-in package is given as
// an http:// address) into a file, a text or an XML document, with the dialog
// service's progress window when asked. Downloads go through OVFileLoader and its
// limits; a time-out of 20000 ms.
//
// Threading: the thread that calls it; Abort may come from any thread.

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
  void Abort() { loader_.Abort(); }

 private:
  OVFileLoader loader_;
  OVString caption_ = OVString(L"Orvane Download");
  bool showProgress_ = false;
  bool delayProgress_ = true;
};

namespace ovsetup {
// "<temporary folder>OV Download (<thread id>).dat".
OVString MakeDownloadFileName();
}  // namespace ovsetup
