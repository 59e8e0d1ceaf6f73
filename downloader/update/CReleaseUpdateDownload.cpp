// The update step of the release-channel check: the installer of a newer version is
// downloaded into the update folder, checked against the digest and the signature of the
// index and recorded as the pending install.

#include "downloader/update/CReleaseUpdateCheck.h"
#include "downloader/settings/DownloaderProductValues.h"
#include "downloader/update/PendingInstall.h"
#include "downloader/update/ReleaseChannelSettings.h"
#include "downloader/update/ReleaseIndex.h"
#include "downloader/update/ReleaseSignature.h"
#include "system/diagnostics/OVTraceScope.h"
#include "system/files/OVFileNames.h"
#include "system/files/OVFolders.h"
#include "system/info/OVVersionInfo.h"
#include "system/modules/OVBridges.h"

namespace {

constexpr wchar_t kLogTag[] = L"CReleaseUpdateCheck::DownloadUpdate";

}  // namespace

bool CReleaseUpdateCheck::DownloadUpdate(uint64_t version, const OVString& url, const OVString& sha256,
                                         const OVString& signature) {
  const OVString versionText = FormatVersion64(version);
  OVString pendingVersion;
  if (GetPendingInstall(nullptr, &pendingVersion) && pendingVersion == versionText) return true;
  // Without the digest and the signature from the index, or without the key to check
  // the signature with, there is nothing to check the installer against.
  if (NormalizeSha256Text(sha256).IsEmpty() || signature.IsEmpty()) {
    TraceLog(1, kLogTag, L"the index gives no SHA-256 or signature for version %s: no update", versionText);
    return false;
  }
  if (GetDownloaderProductValue(kReleaseSigningKeyPath).IsEmpty()) {
    TraceLog(1, kLogTag, L"no release signing key in the product data: no update");
    return false;
  }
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
  if (!VerifyInstaller(path, sha256, signature)) {
    TraceLog(1, kLogTag, L"the installer of version %s does not match the index and is deleted", versionText);
    DeleteFileForced(path);
    return false;
  }
  SetPendingInstall(path, versionText, NormalizeSha256Text(sha256), signature);
  return true;
}
