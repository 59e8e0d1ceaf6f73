/*
 * Runs one blocking download at a time on the calling thread and turns its outcome into a result
 * code. The text, XML, byte and temporary-path variants all pass an empty path to DownloadToFile,
 * which picks the name, and work on the file it leaves. The busy flag, the loader's abort flag and
 * the event are shared with other threads. Post data and progress settings persist, so they are
 * set before the download they apply to.
 */
#include "installer/packages/CFileDownloader.h"

#include <windows.h>

#include "system/files/OVFileNames.h"
#include "system/files/OVFolders.h"
#include "system/info/OVSystemInfo.h"
#include "system/paths/OVFilename.h"
#include "system/paths/OVPaths.h"

namespace ovsetup {

OVString MakeDownloadFileName() {
  return OVString(L"%sOV Download (%d).dat", GetTempFolder(true, true), static_cast<int>(GetCurrentThreadId()));
}

}  // namespace ovsetup

namespace {

constexpr DWORD kBusyPollMs = 10;
constexpr const wchar_t* kRequestType = L"HTTPREQUEST_TYPE";

}  // namespace

CFileDownloader::CFileDownloader() {
  loader_.SetTimeout(OVFileLoader::kDefaultTimeoutMs);
}

CFileDownloader::~CFileDownloader() {
  AwaitRunningDownload();
}

void CFileDownloader::AwaitRunningDownload() {
  if (!busy_.load()) return;
  // Only the end of DownloadToFile clears the flag, so a call from inside a running download on
  // the same thread would wait forever.
  loader_.Abort();
  while (busy_.load()) Sleep(kBusyPollMs);
}

void CFileDownloader::SetPostData(const OVString& requestType, const OVString& text, int timeoutMs) {
  loader_.SetTimeout(timeoutMs > 0 ? timeoutMs : OVFileLoader::kDefaultTimeoutMs);
  // The loader may still refer to the old bytes, so this must not run during a download.
  postData_.Reset();
  postLength_ = 0;
  if (text.IsEmpty()) {
    loader_.SetRequestInfo(nullptr, nullptr, 0, false);
    return;
  }
  text.ToMultiByte(postData_);
  postLength_ = postData_.Get() != nullptr ? static_cast<int>(strlen(postData_.Get())) : 0;
  OVStringArray values;
  values.Add(kRequestType);
  values.Add(requestType.IsEmpty() ? OVString(L"POST") : requestType);
  // The bytes stay the downloader's; the loader refers to them.
  loader_.SetRequestInfo(&values, postData_.Get(), postLength_, false);
}

HANDLE CFileDownloader::GetEvent() {
  if (!event_) event_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  return event_.Get();
}

void CFileDownloader::SignalEvent() {
  // The event is tested first, so a signal sent before GetEvent does not use up the single one.
  if (!event_ || eventSet_.exchange(true)) return;
  SetEvent(event_.Get());
}

void CFileDownloader::SetProgress(bool show, bool delayed, const OVString& caption) {
  showProgress_ = show;
  delayProgress_ = delayed;
  if (!caption.IsEmpty()) caption_ = caption;
}

int CFileDownloader::DownloadToFile(const OVString& url, OVString& target, int mode) {
  AwaitRunningDownload();
  // Clears the abort that the wait above may have raised; left set, it would make this download
  // report kCancelled.
  loader_.SetAbort(false);
  busy_.store(true);
  if (target.IsEmpty()) target = ovsetup::MakeDownloadFileName();
  if (mode == 1) MakeUniqueFilename(target);
  EnsureDirectoryExists(GetFolderOfPath(target), false);
  loader_.SetProgressWindow(showProgress_, delayProgress_, true, caption_, true);
  OVFilename file(target);
  const bool loaded = loader_.DownloadToFile(OVFilename(url), file, mode == 2 ? OVFileLoader::kModeResume : 0);
  int result = kOk;
  // An abort wins even over a completed load, and target then keeps the requested name.
  if (loaded && !loader_.GetAbortFlag()->IsSet()) {
    target = file.GetPath();
  } else if (loader_.GetAbortFlag()->IsSet()) {
    result = kCancelled;
  } else {
    // The network is checked only after a failure, to tell kOffline from kFailed.
    result = IsNetworkConnected() ? kFailed : kOffline;
  }
  busy_.store(false);
  SignalEvent();
  return result;
}

int CFileDownloader::DownloadText(const OVString& url, OVString& text) {
  OVString path;
  const int result = DownloadToFile(url, path, 0);
  if (result != kOk) return result;
  const bool read = text.FromFile(path);
  // Deleted whether or not the read succeeded.
  DeleteFileForced(path);
  return read ? kOk : kUnreadable;
}

int CFileDownloader::DownloadXml(const OVString& url, OVXMLDoc& document) {
  OVString path;
  const int result = DownloadToFile(url, path, 0);
  if (result != kOk) return result;
  const bool parsed = document.LoadFile(path);
  DeleteFileForced(path);
  return parsed ? kOk : kNotXml;
}

OVString CFileDownloader::DownloadToTempPath(const OVString& url) {
  OVString path;
  // The file stays for the caller to delete; a later download on this thread gets the same default
  // name.
  return DownloadToFile(url, path, 0) == kOk ? path : OVString();
}

int CFileDownloader::DownloadBytes(const OVString& url, OVByteBuffer& out) {
  out.Free();
  OVString path;
  const int result = DownloadToFile(url, path, 0);
  if (result != kOk) return result;
  const bool read = out.FromFile(path, 2147483647, false);
  DeleteFileForced(path);
  if (read) return kOk;
  // Drops whatever a failed read may have left.
  out.Free();
  return kUnreadable;
}
