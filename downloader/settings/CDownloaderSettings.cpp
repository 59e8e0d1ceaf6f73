/*
 * Moves the values between the settings node and fields shared with the download workers. Load
 * gathers everything in locals and publishes it under lock_ in one step; Save copies the fields
 * out under lock_ and writes the node after releasing it. SetCredentials saves by itself, while
 * the three plain setters change memory only, so their caller has to run Save afterwards.
 */
#include "downloader/settings/CDownloaderSettings.h"

#include "downloader/settings/DownloaderProductValues.h"
#include "downloader/store/CStoreSession.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/settings/OVSettings.h"

namespace {

// Callers run this while holding lock_, so the text is copied before another thread can replace
// its source.
OVString UnsharedCopy(const OVString& text) {
  OVString copy;
  copy.FromStringUnshared(text, true);
  return copy;
}

}  // namespace

CDownloaderSettings::CDownloaderSettings() { Load(); }

CDownloaderSettings::~CDownloaderSettings() = default;

OVString CDownloaderSettings::GetDefaultDownloadFolder() {
  OVString folder = GetMyMusicFolder();
  // Separates the music folder from the name appended next: D:\Music becomes D:\Music\, then
  // D:\Music\Quavera, and the last call closes it as D:\Music\Quavera\.
  folder.FixTrailingBackslash();
  folder.AppendText(L"Quavera");
  folder.FixTrailingBackslash();
  return folder;
}

void CDownloaderSettings::Load() {
  const OVString key = GetDownloaderProductValue(kAccountPasswordKeyPath);
  OVSettings node(kNodeName, 0);
  OVString userName;
  OVString password;
  OVString folder;
  node.GetString(userName, kUserNameValue, OVString());
  if (!key.IsEmpty()) node.GetString(password, kPasswordValue, OVString(), 0, key);
  node.GetString(folder, kDownloadFolderValue, OVString());
  // Only the start of the text counts: "quavera" gives way to the default, while
  // "D:\Music\Quavera\" is kept.
  if (folder.IsEmpty() || folder.BeginsWith(L"Quavera", true)) folder = GetDefaultDownloadFolder();
  const int maximum = node.GetInt(kMaximumDownloadsValue, kDefaultMaximumDownloads);
  // A missing value reads as 1, and any nonzero number counts as true.
  const bool open = node.GetInt(kOpenFolderValue, 1) != 0;

  // Taken only now, so a worker asking for the folder does not wait while the store is read.
  OVLock lock(lock_);
  userName_ = userName;
  password_ = password;
  downloadFolder_ = OVFilename(folder);
  maximumDownloads_ = maximum;
  openFolderWhenComplete_ = open;
}

bool CDownloaderSettings::Save() {
  const OVString key = GetDownloaderProductValue(kAccountPasswordKeyPath);
  OVString userName;
  OVString password;
  OVString folder;
  int maximum;
  bool open;
  {
    OVLock lock(lock_);
    userName = UnsharedCopy(userName_);
    password = UnsharedCopy(password_);
    folder = UnsharedCopy(downloadFolder_.GetPath());
    maximum = maximumDownloads_;
    open = openFolderWhenComplete_;
  }
  OVSettings node(kNodeName, 0);
  // Each later call stands to the left of "&& written", so a failed write does not skip the rest
  // but still makes the result false.
  bool written = node.SetString(kUserNameValue, userName);
  // An empty password is no value at all; a password is only ever stored enciphered
  // (without the key text the stored value is left alone).
  if (password.IsEmpty()) {
    node.DeleteValue(kPasswordValue);
  } else if (!key.IsEmpty()) {
    written = node.SetString(kPasswordValue, password, 0, key) && written;
  }
  written = node.SetString(kDownloadFolderValue, folder) && written;
  written = node.SetInt(kMaximumDownloadsValue, maximum) && written;
  written = node.SetInt(kOpenFolderValue, open ? 1 : 0) && written;
  return written;
}

bool CDownloaderSettings::SetCredentials(const CStoreSession& session) {
  const OVString userName = session.GetUserName();
  const OVString password = session.GetPassword();
  {
    OVLock lock(lock_);
    if (userName == userName_ && password == password_) return false;
    userName_ = userName;
    password_ = password;
  }
  // Save takes lock_ itself, so it runs after the scope above has released it.
  Save();
  return true;
}

OVString CDownloaderSettings::GetUserName() const {
  OVLock lock(lock_);
  return UnsharedCopy(userName_);
}

OVString CDownloaderSettings::GetPassword() const {
  OVLock lock(lock_);
  return UnsharedCopy(password_);
}

OVFilename CDownloaderSettings::GetDownloadFolder() const {
  OVLock lock(lock_);
  return OVFilename(UnsharedCopy(downloadFolder_.GetPath()));
}

int CDownloaderSettings::GetMaximumDownloads() const {
  OVLock lock(lock_);
  return maximumDownloads_;
}

bool CDownloaderSettings::GetOpenFolderWhenComplete() const {
  OVLock lock(lock_);
  return openFolderWhenComplete_;
}

void CDownloaderSettings::SetDownloadFolder(const OVFilename& folder) {
  OVLock lock(lock_);
  downloadFolder_ = OVFilename(UnsharedCopy(folder.GetPath()));
}

void CDownloaderSettings::SetMaximumDownloads(int count) {
  OVLock lock(lock_);
  maximumDownloads_ = count;
}

void CDownloaderSettings::SetOpenFolderWhenComplete(bool open) {
  OVLock lock(lock_);
  openFolderWhenComplete_ = open;
}
