#pragma once
// CDownloaderSettings: the downloader's five persistent values in the settings node
// "Properties": the store account ("Username", and "Password", a secret of the settings
// store), the download folder, the number of simultaneous downloads and whether to open
// the download folder when all downloads are done. The main window holds one; it loads
// when constructed, and every change writes all five values again.
//
// The password is stored only enciphered by the settings store (DPAPI for the user,
// under the key text of the product data, kAccountPasswordKeyPath). Without that key
// text the password is neither read nor written: it is never stored in the clear.
//
// Threading: loaded, changed and saved on the UI thread; download workers read the
// folder (GetDownloadFolder) while the settings dialog may change it, so every value is
// read and written under lock_.

#include "core/OVCriticalSection.h"
#include "core/OVString.h"
#include "system/paths/OVFilename.h"

class CStoreSession;

class CDownloaderSettings {
 public:
  static constexpr const wchar_t* kNodeName = L"Properties";
  static constexpr const wchar_t* kUserNameValue = L"Username";
  static constexpr const wchar_t* kPasswordValue = L"Password";
  static constexpr const wchar_t* kDownloadFolderValue = L"Download Folder";
  static constexpr const wchar_t* kMaximumDownloadsValue = L"Maximum Concurrent Downloads";
  static constexpr const wchar_t* kOpenFolderValue = L"Complete - Open Download Folder";
  static constexpr int kDefaultMaximumDownloads = 3;

  // Loads the values.
  CDownloaderSettings();
  virtual ~CDownloaderSettings();
  CDownloaderSettings(const CDownloaderSettings&) = delete;
  CDownloaderSettings& operator=(const CDownloaderSettings&) = delete;

  // Reads the five values; a folder that is empty or begins with "Quavera" (any case:
  // a relative value) becomes the default folder.
  void Load();
  // Writes all five values; false when the node could not be written (the password is
  // left out when there is no key text to encipher it with).
  bool Save();
  // Takes the session's user name and password when either differs from the held one
  // (exact comparison), saves and returns true; otherwise changes nothing and is false.
  bool SetCredentials(const CStoreSession& session);

  // The music folder + "Quavera" with exactly one trailing backslash.
  static OVString GetDefaultDownloadFolder();

  OVString GetUserName() const;
  OVString GetPassword() const;
  OVFilename GetDownloadFolder() const;
  int GetMaximumDownloads() const;
  bool GetOpenFolderWhenComplete() const;
  // The dialog's OK stores these and then saves.
  void SetDownloadFolder(const OVFilename& folder);
  void SetMaximumDownloads(int count);
  void SetOpenFolderWhenComplete(bool open);

 private:
  mutable OVCriticalSection lock_;  // guards every field below
  OVString userName_;
  OVString password_;
  OVFilename downloadFolder_;
  int maximumDownloads_ = kDefaultMaximumDownloads;
  bool openFolderWhenComplete_ = true;
};
