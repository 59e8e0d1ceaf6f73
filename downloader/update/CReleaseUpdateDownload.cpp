// The update step of the release-channel check: the installer of a newer version is
// downloaded into the update folder, its Authenticode signature checked, and it is
// recorded as the pending install.

#include "downloader/update/CReleaseUpdateCheck.h"
#include "downloader/update/PendingInstall.h"
#include "downloader/update/ReleaseChannelSettings.h"
#include "system/diagnostics/OVTraceScope.h"
#include "system/files/OVFileNames.h"
#include "system/files/OVFolders.h"
#include "system/info/OVVersionInfo.h"
#include "system/modules/OVBridges.h"

namespace {

constexpr wchar_t kDownloadLogTag[] = L"CReleaseUpdateCheck::DownloadUpdate";

}  // namespace

bool CReleaseUpdateCheck::DownloadUpdate(uint64_t version, const OVString& url) {
  const OVString versionText = FormatVersion64(version);
  OVString pendingVersion;
  if (GetPendingInstall(nullptr, &pendingVersion) && pendingVersion == versionText) return true;
  SetStatus(GetLocalizedString(L"Downloading..."), OVString(), false);

  const OVString folder = ReleaseChannelSettings::GetDownloadFolder(true);
  ReleaseChannelSettings settings;
  settings.Load();
  if (settings.downloadsToKeep > 0) LimitFolderFiles(folder, settings.downloadsToKeep, -1);
  EnsureDirectoryExists(folder, false);
  const OVString path = folder + MakeInstallerFileName(GetProductNameText(), version);

  loader_.SetProgressListener(this);
  loader_.SetMaxSize(0, false);
  OVFilename target(path);
  const bool downloaded = loader_.DownloadToFile(OVFilename(url), target, OVFileLoader::kModeResumeKeep);
  loader_.SetProgressListener(nullptr);
  if (!downloaded) return false;
  // Downloaded code is trusted only for its own signature: the index and its server
  // vouch for nothing about the bytes.
  const InstallerSignature signature = CheckInstallerSignature(path, GetReleasePublisher());
  if (signature != InstallerSignature::kTrusted) {
    TraceLog(1, kDownloadLogTag, L"the installer of version %s is not trustworthily signed (%d) and is deleted",
             versionText, static_cast<int>(signature));
    DeleteFileForced(path);
    return false;
  }
  SetPendingInstall(path, versionText);
  return true;
}
