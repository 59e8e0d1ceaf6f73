// The default destination and the destination checks.

#include "installer/wizard/CDestinationChecks.h"

#include <windows.h>

#include <cstdint>

#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupPaths.h"
#include "installer/options/CSetupProduct.h"
#include "system/dialogs/OVMessageBox.h"
#include "system/files/OVFileNames.h"
#include "system/files/OVFolders.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVPaths.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/settings/OVSettings.h"

namespace ovsetup {

namespace {

constexpr const wchar_t* kInvalidCaption = L"Invalid Destination Folder";
constexpr const wchar_t* kEnterNewFolder = L"Please enter a new destination folder.";

// The root of a full path with one trailing '\': "C:\" for a drive path, "\\server\share\"
// for a network path; the rest is the folder part (no leading separator, one trailing
// '\', "" for the root itself).
void SplitRoot(const OVString& full, OVString& root, OVString& folder) {
  int rootLength = 0;
  if (full.BeginsWith(L"\\\\")) {
    // Server and share: the root ends after the separator that follows the share.
    const int serverEnd = full.FindChar(L'\\', 2);
    const int shareEnd = serverEnd < 0 ? -1 : full.FindChar(L'\\', serverEnd + 1);
    rootLength = shareEnd < 0 ? full.GetLength() : shareEnd + 1;
  } else {
    rootLength = full.GetLength() < 3 ? full.GetLength() : 3;
  }
  root = full.Left(rootLength);
  root.FixTrailingBackslash();
  folder = full.MidToEnd(rootLength);
  folder.TrimLeftChars(L"\\/");
  folder.FixTrailingBackslash();
}

// A refusal: the caption and the translated text with its one blank filled by name.
CDestinationCheck Refuse(const wchar_t* caption, const OVString& text, const OVString& name) {
  CDestinationCheck result;
  result.ok = false;
  result.caption = GetLocalizedString(caption);
  result.text.Format(text, name);
  return result;
}

CDestinationCheck RefuseFolder(const wchar_t* reason) {
  return Refuse(kInvalidCaption, GetLocalizedString(reason) + GetLocalizedString(kEnterNewFolder), GetProgramName());
}

}  // namespace

void ChooseDefaultDestination(CSetupOptions& options) {
  if (options.portable) {
    // A portable installation has no default folder: the person names the drive.
    options.SetDestinationFolder(OVString());
    return;
  }
  OVString path;
  if (options.earlierInstallationFound) path = GetProgramFolder();
  if (path.IsEmpty()) {
    OVSettings installer(L"Installer", 0);
    installer.GetString(path, L"Install Directory", OVString());
  }
  if (path.IsEmpty()) path = GetServiceValue(L"/*/Product/InstallToPath", L"");
  if (path.IsEmpty()) path.Format(L"%sOrvane\\%s", GetProgramFilesFolder(), GetInstallationName());
  options.SetDestinationFolder(path);
}

CDestinationCheck CheckDestination(CSetupOptions& options) {
  const OVString destination = options.GetDestinationFolder();
  if (destination.IsEmpty()) return RefuseFolder(L"%s can not be installed to an empty folder.\r\n\r\n");
  // A relative folder would land wherever the installer happens to run.
  const OVString full = GetFullFolderForm(destination);
  if (full.IsEmpty()) return RefuseFolder(L"%s can not be installed to a relative folder.\r\n\r\n");

  OVString root;
  OVString folder;
  SplitRoot(full, root, folder);
  if (folder.IsEmpty()) return RefuseFolder(L"%s can not be installed to the root of a drive.\r\n\r\n");

  OVString windows = GetWindowsFolder();
  windows.FixTrailingBackslash();
  if (!windows.IsEmpty() && full.BeginsWith(windows, true)) {
    return RefuseFolder(L"%s can not be installed in the Windows folder.\r\n\r\n");
  }
  // Neither the folder of another of the maker's programs nor any folder above it; a
  // folder below one is fine.
  for (int i = 0; i < options.otherUninstallKeys.GetCount(); ++i) {
    const OVString other = options.otherUninstallKeys.Get(i);
    const OVString otherFull = GetFullFolderForm(other);
    if (!otherFull.IsEmpty() && otherFull.BeginsWith(full, true)) {
      return RefuseFolder(L"%s can not be installed where a pre-existing program is installed.\r\n\r\n");
    }
  }

  // The folders this makes (the destination and the parents it lacked) are the
  // installation's: the uninstaller removes them again once they are empty, and only
  // them, never a folder that was there before. Those made before a failure count too:
  // a later destination below them keeps them in use.
  OVStringArray made;
  const bool exists = EnsureDirectoryExists(full, false, &made) && FolderExists(full);
  for (int i = 0; i < made.GetCount(); ++i) {
    if (!options.createdFolders.Contains(made[i], false)) options.createdFolders.Add(made[i]);
  }
  if (!exists) return Refuse(L"Error", GetLocalizedString(L"Failed to create %s directory."), GetProductName());

  uint64_t freeBytes = 0;
  if (!root.IsEmpty() && GetFreeDiskSpace(root, freeBytes) &&
      freeBytes / (1024 * 1024) < static_cast<uint64_t>(kMinimumFreeMiB)) {
    const OVString title = GetProductTitle();
    CDestinationCheck result;
    result.ok = false;
    result.caption = GetLocalizedString(L"Insufficient Disk Space");
    result.text.Format(GetLocalizedString(L"There is not enough free space on this drive to install %s.\r\n\r\n"),
                       title);
    result.text.AppendFormat(
        GetLocalizedString(L"%s installation requires at least 20.0 MB of free disk space.\r\n\r\n"), title);
    result.text += GetLocalizedString(
        L"Please select a different drive or free more space on the selected drive.");
    return result;
  }
  // Every later step records, registers and compares this folder: the record, the
  // uninstall entry, the created folders, the shortcuts and the uninstaller then read
  // one spelling of it, whatever was typed.
  options.SetDestinationFolder(full);
  return CDestinationCheck();
}

bool ApplyDestination(CSetupOptions& options) {
  const CDestinationCheck check = CheckDestination(options);
  if (!check.ok) ShowMessageBox(check.text, check.caption);
  return check.ok;
}

}  // namespace ovsetup
