#pragma once
// CInstallEngine: the file work of an installation, the Installing page's second step.
// It clears what earlier versions left, lets the settings steps run, copies the outside
// modules and records the installation, installs the system files (into the Windows
// system folder) and the program files (into the destination) from the payload beside
// the installer, registers the COM libraries it copied, runs the product's shell
// registration and writes the uninstall entry. A file in use is replaced at the next
// restart, or left for the finalize list (installer/engine/CStaging.h).
//
// Payload, below the installer's folder: "Auralith\" (program files), "System\Check
// Version\" (system files copied only when newer), "System\Always Overwrite\" (system
// files always copied) and "License.txt". Files below "x64\" of the destination are
// 64-bit files: skipped on 32-bit Windows, registered through the 64-bit RegSvr32.
// Neither a source nor a target that is a junction or symbolic link is ever copied:
// such a file in the payload is passed over.
//
// Threading: the UI thread; long loops dispatch the page's pending messages.

#include <windows.h>

#include "core/OVString.h"
#include "core/OVStringArray.h"

class CInstallProgress;
class CSetupOptions;

class CInstallEngine {
 public:
  explicit CInstallEngine(CSetupOptions& options) : options_(options) {}
  CInstallEngine(const CInstallEngine&) = delete;
  CInstallEngine& operator=(const CInstallEngine&) = delete;

  // The whole step; ends with the page's ScheduleNextStep, or with its AbortInstall when
  // the person gave up on a module or another file that could not be copied, or anything
  // threw.
  void Run(CInstallProgress* page);

  // Every file below source (sub-folders included) to the same place below target
  // through InstallFile, with progress by bytes on the page (may be null).
  void InstallFolder(const OVString& source, const OVString& target, bool force, CInstallProgress* page,
                     OVStringArray* registerList);
  // One file. Without force, a library or program file is copied only when its version
  // is higher than the target's. A file in use is replaced at the next restart (the
  // restart flag set; for the shell extension the in-place flag cleared) or staged for
  // the finalize list. A file that can be neither copied nor staged (a full or
  // unwritable destination) asks to retry, as a module does; giving up ends the
  // engine's copying (GaveUp) and leaves the file unregistered. A COM library, copied or
  // not, is registered: at the end (in use), after the copy (a list given), through the
  // 64-bit RegSvr32 (a 64-bit file) or in this process. False only for a 64-bit file on
  // 32-bit Windows (nothing done).
  bool InstallFile(const OVString& source, const OVString& target, bool force, CInstallProgress* page,
                   OVStringArray* registerList);

  // The product's uninstall entry below the machine root (not for portable
  // installations, nor without an uninstall key name).
  void WriteUninstallEntry();
  // The product's built-in shell registration (file types, verbs, the shell's notice).
  void RegisterShellIntegration();

  // Adds the files of the destination this engine wrote or left to be written (at the
  // next restart or logon) to the installation record's list (kInstalledFilesValue),
  // which keeps what earlier installations into the folder listed. Not for portable
  // installations, which have no record.
  void RecordInstalledFiles() const;

  // The libraries InstallFile listed for registration after the copy.
  const OVStringArray& GetRegisterList() const { return registerList_; }
  // The person gave up on a file that could not be copied: nothing more is copied.
  bool GaveUp() const { return gaveUp_; }

 private:
  // The steps before the files, each with its status text and its progress from 0 to 1:
  // the clean-up of what earlier versions left (ovsetup::CleanUpOldInstallation), the
  // copy of the installer's default library and settings (CloneInstallerLibrary) and
  // the migration of the previous version's settings (CSettingsMigration).
  void CleanInstallationDirectory(CInstallProgress* page);
  void LoadDefaultLibraryAndSettings(CInstallProgress* page);
  void UpgradeFromPreviousVersion(CInstallProgress* page);
  void InstallSystemFiles(CInstallProgress* page);
  // The critical-error message, then the page's AbortInstall.
  void GiveUp(CInstallProgress* page);
  // Notes target in installedFiles_ when it lies in the destination.
  void NoteInstalledFile(const OVString& target);

  CSetupOptions& options_;
  OVStringArray registerList_;
  // The files InstallFile wrote into the destination, relative to it, each once.
  OVStringArray installedFiles_;
  bool gaveUp_ = false;
};

// A shell link at linkPath to target with the arguments, the description and (when not
// null) the icon at index 0. The result of the save, or the error that stopped it.
HRESULT CreateShortcut(const OVString& target, const OVString& linkPath, const OVString& arguments,
                       const OVString& description, const wchar_t* iconPath);

namespace ovsetup {

// "Setupwright could not copy necessary files to the destination folder. Please ensure
// that the file '<target>' is not in use." with Retry and Cancel ("Failure Copying
// System File"); true for Retry.
bool AskToRetryCopy(const OVString& target);

// HKEY_LOCAL_MACHINE (the machine root) key of the installation record.
constexpr const wchar_t* kInstallationsKey = L"Software\\Orvane\\Vireo\\Installations";
// The value of an installation's record that lists the folders the installation made
// (the destination and the parents it lacked), separated by kCreatedFoldersSeparator,
// which no path holds. An installation over an earlier one keeps the earlier entries.
constexpr const wchar_t* kCreatedFoldersValue = L"Created Folders";
constexpr const wchar_t* kCreatedFoldersSeparator = L"|";
// The value of an installation's record that lists the files the installations into its
// folder wrote there (the payload's files and "License.txt"), each relative to the
// folder, separated by kCreatedFoldersSeparator: the uninstaller removes these, not
// whatever else the folder holds.
constexpr const wchar_t* kInstalledFilesValue = L"Installed Files";

// True on 64-bit Windows, whatever this process is.
bool Is64BitWindows();

}  // namespace ovsetup
