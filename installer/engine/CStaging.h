#pragma once
// Files that cannot be replaced or deleted now, and the clean-up before an installation.
// A file in use is either copied into the staging folder (destination + "Setup\") and
// handed to Windows to move over its target at the next restart, or, when Windows cannot
// take the move, entered in the finalize list ("staged|target") for Kitloader to finish
// at the next logon. A file that cannot be deleted enters the list as
// "path|_DELETEFILE". The clean-up removes the files and folders of earlier versions,
// empties the staging folder and the persisted finalize list, and removes the obsolete
// files the product's settings name.
//
// Everything here is best effort: failures are not reported; what cannot be done waits
// for the restart, stands in the finalize list, or stays undone.
//
// Threading: the UI thread, inside the install engine's step.

#include "core/OVString.h"

class CSetupOptions;

namespace ovsetup {

// Destination + "Setup\"; empty without a destination.
OVString GetStagingFolder(const CSetupOptions& options);

// Copies source into the staging folder and asks Windows to move the copy over target
// at the next restart (MoveFileExW with MOVEFILE_REPLACE_EXISTING |
// MOVEFILE_DELAY_UNTIL_REBOOT). False when the system lacks the function, the copy
// fails or the move cannot be registered.
//
// Staged copies keep their file names. Each target has a copy of its own: when another
// target's copy took the name already, the copy goes into the first numbered sub-folder
// of the staging folder where the name is free ("Setup\2\name"). The copies of an
// installation are listed in the options' stagedCopies.
bool ReplaceAtRestart(CSetupOptions& options, const OVString& source, const OVString& target);

// Copies source into the staging folder and, when that worked, appends "staged|target"
// to the finalize list. With an empty target (a plug-in package), what belongs to the
// package is staged too: with withFolder the whole folder of the source, else the
// ".zip" archive of the same base name beside it.
void StageForFinalize(CSetupOptions& options, const OVString& source, const OVString& target, bool withFolder);

// Deletes the file when it exists (a COM library unregistered first through RegSvr32
// when asked); a file that cannot be deleted becomes a "path|_DELETEFILE" entry.
void RemoveObsoleteFile(CSetupOptions& options, const OVString& path, bool unregisterFirst);

// The clean-up before the files are copied: obsolete files and folders of earlier
// versions, the settings of earlier versions moved or removed, the folders the payload
// brings anew, the staging folder (unless this installation staged into it already)
// and the "Installer\Finalize" node emptied, and the files of "/*/Product/ObsoleteFiles"
// removed. Folders (the staging folder too) are removed only from a destination that
// holds the product (its program file, or the installation found at start-up), never
// from a folder the product is installed into for the first time. Nothing is done
// without a full destination path. Always true.
bool CleanUpOldInstallation(CSetupOptions& options);

// ---- The steps of CleanUpOldInstallation, in its order ----
// holdsProduct: the destination holds the product already (see above); without it no
// folder goes.
// The obsolete files of earlier versions (kObsoleteFiles, COM libraries unregistered
// first) and, with holdsProduct, their obsolete folders (kObsoleteFolders).
void RemoveObsoleteFileList(CSetupOptions& options, bool holdsProduct);
// (The settings of earlier versions: RemoveObsoleteSettings, installer/migration.)
// The folders the payload brings anew ("Data\", "Skins\", "Stores\" and two below them),
// each with everything in it. Only for a destination that holds the product.
void RemoveOldFolders(const CSetupOptions& options);
// The staging folder of an earlier installation (with holdsProduct, and unless this
// installation staged into it already) and the persisted finalize list
// ("Installer\Finalize") emptied.
void ResetStaging(const CSetupOptions& options, bool holdsProduct);
// The files "/*/Product/ObsoleteFiles" names (";"-separated full paths; empty parts and
// relative paths passed over), each removed as RemoveObsoleteFile does.
void RemoveObsoleteFilesFromSettings(CSetupOptions& options);

// The obsolete files and folders of earlier versions, relative to the destination.
extern const wchar_t* const kObsoleteFiles[16];
extern const wchar_t* const kObsoleteFolders[4];

// Tests only: the function that registers a move for the next restart, in place of
// kernel32's MoveFileExW (null restores it).
using DelayedMoveFunction = BOOL(WINAPI*)(LPCWSTR existing, LPCWSTR target, DWORD flags);
void SetDelayedMoveForTesting(DelayedMoveFunction function);

}  // namespace ovsetup
