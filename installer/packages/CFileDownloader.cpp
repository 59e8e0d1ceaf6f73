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

CFileDownloader::CFileDownloader() {
  loader_.SetTimeout(OVFileLoader::kDefaultTimeoutMs);
}

CFileDownloader::~CFileDownloader() {
  loader_.Abort();
}

void CFileDownloader::SetProgress(bool show, bool delayed, const OVString& caption) {
  showProgress_ = show;
  delayProgress_ = delayed;
  if (!caption.IsEmpty()) caption_ = caption;
}

int CFileDownloader::DownloadToFile(const OVString& url, OVString& target, int mode) {
  loader_.SetAbort(false);
  if (target.IsEmpty()) target = ovsetup::MakeDownloadFileName();
  if (mode == 1) MakeUniqueFilename(target);
  EnsureDirectoryExists(GetFolderOfPath(target), false);
  loader_.SetProgressWindow(showProgress_, delayProgress_, true, caption_, true);
  OVFilename file(target);
  const bool loaded = loader_.DownloadToFile(OVFilename(url), file, mode == 2 ? OVFileLoader::kModeResume : 0);
  if (loaded && !loader_.GetAbortFlag()->IsSet()) {
    target = file.GetPath();
    return kOk;
  }
  if (loader_.GetAbortFlag()->IsSet()) return kCancelled;
  return IsNetworkConnected() ? kFailed : kOffline;
}

int CFileDownloader::DownloadText(const OVString& url, OVString& text) {
  OVString path;
  const int result = DownloadToFile(url, path, 0);
  if (result != kOk) return result;
  const bool read = text.FromFile(path);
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
  return DownloadToFile(url, path, 0) == kOk ? path : OVString();
}
