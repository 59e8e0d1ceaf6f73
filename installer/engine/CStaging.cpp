// Staging of files in use, obsolete files, the clean-up and the restart test.

#include "installer/engine/CStaging.h"

#include <windows.h>

#include "core/OVLibrary.h"
#include "installer/migration/CSettingsMigration.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupProduct.h"
#include "system/files/OVCopyPlan.h"
#include "system/files/OVFileNames.h"
#include "system/files/OVFolders.h"
#include "system/paths/OVFilename.h"
#include "system/paths/OVPaths.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/programs/OVRunProgram.h"
#include "system/settings/OVSettings.h"

namespace ovsetup {

const wchar_t* const kObsoleteFiles[16] = {
    L"Plugins\\OVVisualizer.dll",
    L"Plugins\\OVSpectrum.dll",
    L"Plugins\\OVLegacyInput.dll",
    L"Plugins\\OVOldDSP.dll",
    L"Visualizations\\OVScope.dll",
    L"Visualizations\\OVMilkwave.dll",
    L"OVUnzip.dll",
    L"OVZipArchive.dll",
    L"OVWebServer.dll",
    L"OVVideoTypeFilter.ax",
    L"Data\\Default Art\\Media Server Background 1.jpg",
    L"Data\\Default Art\\Media Server Background 2.jpg",
    L"Data\\Default Art\\Media Server Background 3.jpg",
    L"Data\\Default Art\\Media Server Background 4.jpg",
    L"OVOldShellExt.dll",
    L"OVLegacyTools.dll",
};

const wchar_t* const kObsoleteFolders[4] = {
    L"Web Pages\\",
    L"Skins\\Theater View\\Themes\\Classic\\",
    L"Plugins\\OVVideoDecoder\\",
    L"Plugins\\OVVideoDecoderHD\\",
};

namespace {

DelayedMoveFunction g_delayedMove = nullptr;

// The folders the payload brings again, deleted before it is copied.
const wchar_t* const kRenewedFolders[] = {
    L"Data\\", L"Skins\\", L"Stores\\", L"Data\\Saved Views\\", L"Skins\\Lounge Mode\\Themes\\Default\\",
};

// Whom the staged path was staged for in this installation (its target, or the source
// of a package); false when nothing was staged there.
bool FindStagedOwner(const CSetupOptions& options, const OVString& staged, OVString& owner) {
  for (int i = 0; i < options.stagedCopies.GetCount(); ++i) {
    const OVString entry = options.stagedCopies.Get(i);
    const int bar = entry.FindChar(L'|', 0);
    if (bar < 0 || entry.Left(bar).CompareNoCase(staged) != 0) continue;
    owner = entry.MidToEnd(bar + 1);
    return true;
  }
  return false;
}

// Copies source into the staging folder for target (empty for a package); the staged
// path, or "" when the copy failed. The copy keeps its file name: in the staging folder
// itself, or, when a copy for another target took that name already (a 32-bit and a
// 64-bit library of one name, say), in the first numbered sub-folder ("Setup\2\") where
// the name is free, so that no restart moves one file's copy over another's target.
OVString CopyToStaging(CSetupOptions& options, const OVString& source, const OVString& target) {
  const OVString staging = GetStagingFolder(options);
  if (staging.IsEmpty()) return OVString();
  const OVString name = OVFilename(source).GetFileName();
  const OVString owner = target.IsEmpty() ? source : target;
  OVString staged;
  bool recorded = false;
  for (int number = 1; staged.IsEmpty(); ++number) {
    const OVString candidate =
        number == 1 ? staging + name : staging + OVString(L"%d", OVFormatArg(number)) + L"\\" + name;
    OVString stagedFor;
    recorded = FindStagedOwner(options, candidate, stagedFor);
    if (!recorded || stagedFor.CompareNoCase(owner) == 0) staged = candidate;
  }
  EnsureDirectoryExists(GetFolderOfPath(staged), false);
  if (CopyFileW(source, staged, FALSE) != TRUE) return OVString();
  if (!recorded) options.stagedCopies.Add(staged + L"|" + owner);
  return staged;
}

// True when destination holds an installation of the product: its program file, or the
// installation found at start-up.
bool HoldsInstallation(const CSetupOptions& options, const OVString& destination) {
  const OVString programFile = GetProgramFileName();
  if (!programFile.IsEmpty() && IsExistingFile(destination + programFile)) return true;
  if (!options.earlierInstallationFound) return false;
  OVString installed = GetProgramFolder();
  installed.FixTrailingBackslash();
  return !installed.IsEmpty() && installed.CompareNoCase(destination) == 0;
}

}  // namespace

void SetDelayedMoveForTesting(DelayedMoveFunction function) {
  g_delayedMove = function;
}

OVString GetStagingFolder(const CSetupOptions& options) {
  const OVString destination = options.GetDestinationFolder();
  return destination.IsEmpty() ? OVString() : destination + L"Setup\\";
}

bool ReplaceAtRestart(CSetupOptions& options, const OVString& source, const OVString& target) {
  OVLibrary kernel32(L"kernel32.dll");
  DelayedMoveFunction move = g_delayedMove;
  if (move == nullptr) {
    move = reinterpret_cast<DelayedMoveFunction>(reinterpret_cast<void (*)()>(kernel32.GetProcAddress("MoveFileExW")));
  }
  if (move == nullptr) return false;
  const OVString staged = CopyToStaging(options, source, target);
  if (staged.IsEmpty()) return false;
  return move(staged, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
}

void StageForFinalize(CSetupOptions& options, const OVString& source, const OVString& target, bool withFolder) {
  const OVString staged = CopyToStaging(options, source, target);
  if (!staged.IsEmpty()) options.finalizeList.Add(OVString(L"%s|%s", staged, target));
  if (!target.IsEmpty()) return;
  // What belongs to the package goes beside its staged copy.
  const OVString staging = staged.IsEmpty() ? GetStagingFolder(options) : GetFolderOfPath(staged);
  if (staging.IsEmpty()) return;
  const OVString sourceFolder = GetFolderOfPath(source);
  if (withFolder) {
    CopyFolder(sourceFolder, staging, true);
  } else {
    const OVString archive = sourceFolder + GetBaseNameOfPath(source) + L".zip";
    CopyFileW(archive, staging + OVFilename(archive).GetFileName(), FALSE);
  }
}

void RemoveObsoleteFile(CSetupOptions& options, const OVString& path, bool unregisterFirst) {
  if (!FileExists(path, false)) return;
  // The extensions are looked for in lower case: "OLD.DLL" is a library too.
  OVString lowerPath(path);
  lowerPath.MakeLower();
  if (unregisterFirst && IsComServerFileName(lowerPath)) RegisterDllWithRegSvr32(path, false, false);
  if (!DeleteFileForced(path)) options.finalizeList.Add(OVString(L"%s|%s", path, kDeleteFileMark));
}

void RemoveObsoleteFileList(CSetupOptions& options, bool holdsProduct) {
  const OVString destination = options.GetDestinationFolder();
  for (const wchar_t* file : kObsoleteFiles) RemoveObsoleteFile(options, destination + file, true);
  if (!holdsProduct) return;
  for (const wchar_t* folder : kObsoleteFolders) DeleteFolderTree(destination + folder, nullptr);
}

void RemoveOldFolders(const CSetupOptions& options) {
  const OVString destination = options.GetDestinationFolder();
  for (const wchar_t* folder : kRenewedFolders) DeleteFolderTree(destination + folder, nullptr);
}

void ResetStaging(const CSetupOptions& options, bool holdsProduct) {
  // The staging folder of an earlier installation goes; not one this installation has
  // staged into already (the dependency step runs first), whose copies wait for the
  // restart or the next logon.
  if (holdsProduct && options.stagedCopies.GetCount() == 0) DeleteFolderTree(GetStagingFolder(options), nullptr);
  OVSettings finalize(L"Installer\\Finalize", 1);
  finalize.ClearValues();
}

void RemoveObsoleteFilesFromSettings(CSetupOptions& options) {
  const OVString obsolete = GetServiceValue(L"/*/Product/ObsoleteFiles", L"");
  if (obsolete.IsEmpty()) return;
  OVStringArray paths;
  paths.Split(obsolete, L";", false, true);
  for (int i = 0; i < paths.GetCount(); ++i) {
    const OVString path = paths.Get(i);
    // The parts are full paths; anything else would be read against the current folder.
    if (IsFullLocalPath(path)) RemoveObsoleteFile(options, path, true);
  }
}

bool CleanUpOldInstallation(CSetupOptions& options) {
  // Every step deletes below the destination: without a full path of one, the deletions
  // would reach whatever folder the process stands in.
  if (!IsFullLocalPath(options.GetDestinationFolder())) return true;

  // Folders go by their names alone, so only where the product lives already: a first
  // installation into a folder the person chose keeps that folder's own "Data", "Skins"
  // or "Setup".
  const bool holdsProduct = HoldsInstallation(options, options.GetDestinationFolder());

  RemoveObsoleteFileList(options, holdsProduct);
  RemoveObsoleteSettings();
  if (holdsProduct) RemoveOldFolders(options);
  ResetStaging(options, holdsProduct);
  RemoveObsoleteFilesFromSettings(options);
  return true;
}

}  // namespace ovsetup

bool CSetupOptions::IsRestartNeeded() const {
  if (restartNeeded) return true;
  // Every entry counts, the last one included.
  for (int i = 0; i < finalizeList.GetCount(); ++i) {
    OVString entry = finalizeList.Get(i);
    entry.MakeLower();
    if (entry.FindChar(L'|', 1) >= 1 && entry.Find(L"shellext.dll") < 0) return true;
  }
  return false;
}
