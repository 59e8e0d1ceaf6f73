/*
 * Loads and saves the release-channel choices in one settings node and picks the folder for
 * downloaded installers. Load supplies defaults and corrects an unusable beta choice, while Save
 * writes the fields as they stand. Both pass the password through a key from the product data, and
 * without that key it is neither read nor written. The remaining functions turn a channel number
 * into text or fetch product texts from the settings service.
 */
#include "downloader/update/ReleaseChannelSettings.h"

#include "core/OVBStr.h"
#include "downloader/settings/DownloaderProductValues.h"
#include "system/files/OVFileNames.h"
#include "system/files/OVFolders.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/settings/OVSettings.h"

void ReleaseChannelSettings::Load() {
  const OVString key = GetDownloaderProductValue(kReleaseChannelPasswordKeyPath);
  OVSettings node(kNodeName, 0);
  channel = node.GetInt(kChannelValue, kStable);
  password.Empty();
  if (!key.IsEmpty()) node.GetString(password, kPasswordValue, OVString(), 0, key);
  allowBackgroundUpdate = node.GetInt(kAllowBackgroundValue, 1) != 0;
  downloadsToKeep = node.GetInt(kDownloadsToKeepValue, 5);
  node.GetString(downloadFolder, kDownloadFolderValue, OVString());
  // Beta holds only with a password that passes this check. The change is in memory; the node
  // keeps the old channel until Save.
  if (channel == kBeta && !password.ValidateCharacters(true, true, OVString(), 4, 16)) channel = kLatest;
}

bool ReleaseChannelSettings::Save() const {
  const OVString key = GetDownloaderProductValue(kReleaseChannelPasswordKeyPath);
  OVSettings node(kNodeName, 0);
  bool written = node.SetInt(kChannelValue, channel);
  // An empty secret is no value at all; a secret is only ever stored enciphered.
  if (password.IsEmpty()) {
    node.DeleteValue(kPasswordValue);
  } else if (!key.IsEmpty()) {
    written = node.SetString(kPasswordValue, password, 0, key) && written;
  }
  // The setter stands left of && so that it still runs after an earlier write failed.
  written = node.SetInt(kAllowBackgroundValue, allowBackgroundUpdate ? 1 : 0) && written;
  written = node.SetInt(kDownloadsToKeepValue, downloadsToKeep) && written;
  written = node.SetString(kDownloadFolderValue, downloadFolder) && written;
  return written;
}

OVString ReleaseChannelSettings::GetDownloadFolder(bool withProductName) {
  ReleaseChannelSettings settings;
  settings.Load();
  OVString folder = settings.downloadFolder;
  if (!folder.IsEmpty()) {
    folder.FixTrailingBackslash();
    if (withProductName) {
      folder += GetProductNameText();
      folder.FixTrailingBackslash();
    }
    // A configured folder that cannot be made is dropped in favour of the default below.
    if (!EnsureDirectoryExists(folder, true)) folder.Empty();
  }
  if (folder.IsEmpty() || !FolderExists(folder)) {
    folder = GetOrvaneDataFolder();
    folder.FixTrailingBackslash();
    // The default gets no product name and is not created here; DownloadUpdate creates it. The
    // trailing backslash lets callers append a file name directly.
    folder += L"Install\\";
  }
  return folder;
}

OVString GetReleaseChannelFolder(int channel) {
  switch (channel) {
    case ReleaseChannelSettings::kStable:
      return L"stable";
    case ReleaseChannelSettings::kLatest:
      return L"latest";
    case ReleaseChannelSettings::kBeta:
      return L"beta";
    default:
      return OVString();
  }
}

OVString GetReleaseChannelDisplayName(int channel, bool withNote) {
  const struct {
    const wchar_t* name;
    const wchar_t* note;
  } names[] = {{L"Stable", L" (recommended)"}, {L"Latest", L" (may be less stable)"}, {L"Beta", L" (requires password)"}};
  // The channel indexes the table directly, so its rows must stay in the order of the channel
  // values.
  if (channel < 0 || channel > 2) return OVString();
  OVString text = GetLocalizedString(names[channel].name);
  if (withNote) text += GetLocalizedString(names[channel].note);
  return text;
}

namespace {

OVString SettingsServiceText(bool (OVSettingsService::*getter)(BSTR* out)) {
  OVSettingsService* settings = GetSettingsService(true);
  if (settings == nullptr) return OVString();
  OVBStr text;
  (settings->*getter)(text.Receive());
  return OVString(text);
}

}  // namespace

OVString GetProductNameText() { return SettingsServiceText(&OVSettingsService::GetProductName); }

OVString GetDisplayNameText() { return SettingsServiceText(&OVSettingsService::GetDisplayName); }

OVString GetVersionText() { return SettingsServiceText(&OVSettingsService::GetVersionText); }
