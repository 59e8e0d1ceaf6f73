#pragma once
// ReleaseChannelSettings: the release-channel values of the settings node "Installer":
// the channel (0 stable, 1 latest, 2 beta), the beta channel's password (a secret of the
// settings store, enciphered under the key text of the product data,
// kReleaseChannelPasswordKeyPath; without that key text it is neither read nor written),
// whether automatic checks are allowed, how many installers the update folder keeps and
// that folder. The updater reads them anew for each check.
//
// Threading: a plain value; each user reads and writes through its own node handle.

#include "core/OVString.h"

class ReleaseChannelSettings {
 public:
  static constexpr const wchar_t* kNodeName = L"Installer";
  static constexpr const wchar_t* kChannelValue = L"Release Channel - Channel";
  static constexpr const wchar_t* kPasswordValue = L"Release Channel - Password";
  static constexpr const wchar_t* kAllowBackgroundValue = L"Release Channel - Allow Background Update";
  static constexpr const wchar_t* kDownloadsToKeepValue = L"Release Channel - Downloads To Keep";
  static constexpr const wchar_t* kDownloadFolderValue = L"Release Channel - Download Folder";

  static constexpr int kStable = 0;
  static constexpr int kLatest = 1;
  static constexpr int kBeta = 2;

  // Reads the five values. A beta channel whose password is not 4 to 16 letters and
  // digits becomes the latest channel in memory; the stored value stays.
  void Load();
  // Writes the five values; false when the node could not be written.
  bool Save() const;

  // The update folder with one trailing backslash: the stored folder (plus the product
  // name and a backslash when asked), created and tested for writing; when that fails or
  // none is stored, the maker's data folder + "Install\" (not created here).
  static OVString GetDownloadFolder(bool withProductName);

  int channel = kStable;
  OVString password;
  bool allowBackgroundUpdate = true;
  int downloadsToKeep = 5;
  OVString downloadFolder;
};

// "stable", "latest", "beta"; empty for any other channel.
OVString GetReleaseChannelFolder(int channel);
// The translated "Stable", "Latest" or "Beta", with its translated note when asked.
OVString GetReleaseChannelDisplayName(int channel, bool withNote);
// The settings service's texts (empty without the tools module).
OVString GetProductNameText();
OVString GetDisplayNameText();
OVString GetVersionText();
