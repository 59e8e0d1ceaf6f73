// The setup options' part of the install engine: the outside modules, the installation
// record, the critical-error message and the data folder.

#include "installer/engine/CInstallEngine.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupProduct.h"
#include "installer/options/CSetupRegistry.h"
#include "system/dialogs/OVMessageBox.h"
#include "system/info/OVSystemInfo.h"
#include "system/info/OVVersionInfo.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/process/OVProcessInfo.h"
#include "system/settings/OVSettings.h"

namespace {

// The settings node's value kind of a folder path.
constexpr int kFolderValueKind = 2;
// The outside-module kinds, tools to WM factory.
constexpr int kFirstModuleKind = 0;
constexpr int kLastModuleKind = 5;

// Copies every outside module the payload holds into the destination; the target that
// failed, or "" when all were copied.
OVString CopyModules(const OVString& payload, const OVString& destination) {
  for (int kind = kFirstModuleKind; kind <= kLastModuleKind; ++kind) {
    const OVString name = GetSiblingModuleFileName(kind);
    const OVString source = payload + name;
    if (name.IsEmpty() || GetFileAttributesW(source) == INVALID_FILE_ATTRIBUTES) continue;
    const OVString target = destination + name;
    SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL);
    if (!CopyFileW(source, target, FALSE)) return target;
    SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL);
  }
  return OVString();
}

// The folders of an earlier record and those this installation made that lie on the
// way to the destination (the destination itself or a folder above it), each once.
OVString MergeCreatedFolders(const OVString& recorded, const OVStringArray& created, const OVString& destination) {
  OVStringArray folders;
  folders.Split(recorded, ovsetup::kCreatedFoldersSeparator);
  folders.Append(created);
  OVStringArray kept;
  for (int i = 0; i < folders.GetCount(); ++i) {
    OVString folder = folders[i];
    folder.FixTrailingBackslash();
    if (folder.IsEmpty() || !destination.BeginsWith(folder, true) || kept.Contains(folder, false)) continue;
    kept.Add(folder);
  }
  return kept.Join(ovsetup::kCreatedFoldersSeparator);
}

}  // namespace

bool ovsetup::AskToRetryCopy(const OVString& target) {
  const OVString text = GetLocalizedString(L"Setupwright could not copy necessary files to the destination "
                                           L"folder.\r\n\r\n") +
                        OVString(GetLocalizedString(L"Please ensure that the file '%s' is not in use."), target);
  return AskTwoButtons(text, GetLocalizedString(L"Failure Copying System File"), GetLocalizedString(L"Retry"),
                       GetLocalizedString(L"Cancel"));
}

bool CSetupOptions::CopyModulesAndRecordInstallation() {
  const OVString destination = GetDestinationFolder();
  for (;;) {
    const OVString failed = CopyModules(GetPayloadFolder(), destination);
    if (failed.IsEmpty()) break;
    if (!ovsetup::AskToRetryCopy(failed)) {
      ShowCriticalError();
      return false;
    }
  }

  const OVString installationName = ovsetup::GetInstallationName();
  // Without a name the record would land in the installations key itself.
  if (!portable && !installationName.IsEmpty()) {
    {
      OVSettings installations(ovsetup::MachineRoot(), ovsetup::kInstallationsKey);
      installations.SetString(L"", installationName);
    }
    OVSettings record(ovsetup::MachineRoot(), OVString(ovsetup::kInstallationsKey) + L"\\" + installationName);
    record.SetString(L"Path", destination, 0, OVString(), kFolderValueKind);
    OVString version;
    OVVersionInfo versions;
    if (versions.IsLibraryLoaded() && SUCCEEDED(versions.Load(GetPayloadFolder() + ovsetup::GetProgramFileName()))) {
      versions.GetFileVersionText(version, false);
    }
    record.SetString(L"Version", version);
    record.SetInt(L"OS Version", GetWindowsVersion(nullptr));
    record.SetString(L"Launcher Name", ovsetup::GetLauncherName());
    record.SetString(L"Uninstall Key", uninstallKeyName);
    // An installation over an earlier one made no folder, and keeps what the earlier one
    // recorded: the uninstaller removes those folders as well.
    OVString recorded;
    record.GetString(recorded, ovsetup::kCreatedFoldersValue);
    const OVString created = MergeCreatedFolders(recorded, createdFolders, destination);
    if (created.IsEmpty()) {
      record.DeleteValue(ovsetup::kCreatedFoldersValue);
    } else {
      record.SetString(ovsetup::kCreatedFoldersValue, created);
    }
  }

  OVSettings installer(L"Installer", 1);
  if (!distributorID.IsEmpty()) installer.SetString(L"Distributor ID", distributorID);
  installer.SetString(L"Install Directory", destination, 0, OVString(), kFolderValueKind);
  return true;
}

void CSetupOptions::ShowCriticalError() const {
  const OVString text =
      GetLocalizedString(L"Setupwright encountered a critical error and must close.\r\n\r\n") +
      GetLocalizedString(L"It is recommended that you reboot your computer and install again.\r\n\r\n") +
      GetLocalizedString(L"If this error persists, please uninstall and then install again.");
  ShowMessageBox(text, GetLocalizedString(L"Install Error"));
}

void CSetupOptions::SetDataFolderToDestination() const {
  OVProcessInfo* info = GetProcessInfo(true);
  if (info == nullptr) return;
  info->SetDataFolder(GetDestinationFolder());
  // The module folder stays the payload's: the modules loaded from there stay in use.
  info->SetInstallPath(GetDestinationFolder(), false, false);
}
