#pragma once
// CSetupOptions: every decision of the installer that belongs to no single page, in one
// process-wide record: the command-line switches, the values of Install.xml, the folders
// the installation works with, the wizard's choices and the work deferred to the end of
// the installation (the finalize list and the libraries to register then). Start-up
// fills it from Install.xml and the command line; the pages and the install engine read
// and extend it.
//
// Install.xml (beside the installer, else in its parent folder) is the package's own
// file: a root "OVIC" whose "version" attribute reads as at least 1.0, with a "Settings"
// child holding "SupportFiles" (a folder of redistributables and plug-in packages),
// "AllowDowngrade" (an integer) and "BundledMedia" (a folder of media). The two folders
// are resolved against the folder holding Install.xml (ResolveRelativePath: full paths,
// shares and URLs as they are, ".." leading out of it) and taken when they exist;
// anything else, and every other element, is ignored. The file is read through
// OVXMLDoc, whose limits apply.
//
// Threading: the UI thread; one record per process (GetSetupOptions), tests make their
// own.

#include "core/OVString.h"
#include "core/OVStringArray.h"

class CSetupOptions {
 public:
  CSetupOptions();
  CSetupOptions(const CSetupOptions&) = delete;
  CSetupOptions& operator=(const CSetupOptions&) = delete;

  // ---- Install.xml, switches, folders and lookups (options/CSetupOptions.cpp) ----
  // Support folder "Support\" and library folder "Library\" beside the installer, then
  // Install.xml's values. Always true; nothing is reported for a missing or unusable file.
  bool ReadInstallXml();
  // Switches separated by "/", each the case-insensitive prefix of its part (text before
  // the first "/" is never a switch): DistributorID (the rest of the part, trimmed),
  // Silent, Upgrade, NoAssociations, NoDependencies, NoUpgrade, NoRun. Always true.
  bool ParseSwitches(const OVString& commandLine);

  // The destination with exactly one trailing backslash ("" stays "").
  void SetDestinationFolder(const OVString& folder);
  OVString GetDestinationFolder() const { return destinationFolder_; }
  OVString GetUninstallKeyName() const { return uninstallKeyName; }
  OVString GetDistributorID() const { return distributorID; }
  OVString GetLibraryFolder() const { return libraryFolder; }
  OVString GetMediaFolder() const { return mediaFolder; }

  // The folder of the setup program (its executable's folder unless a test moved it),
  // with one trailing backslash; the payload folders lie in it.
  OVString GetInstallerFolder() const { return installerFolder_; }
  void SetInstallerFolder(const OVString& folder);
  // Installer folder + "Auralith\": the product's files.
  OVString GetPayloadFolder() const;
  // The Windows system folder (GetSystemFolder), or the folder a test put in its place;
  // "" when Windows does not say.
  OVString GetSystemFolder() const;
  void SetSystemFolderForTesting(const OVString& folder) { systemFolderForTesting_ = folder; }

  // Rules: 0 the page is passed, 1 it shows, 2 it is passed only over an earlier
  // installation. True when Silent; or Express and the express rule passes; or Portable
  // and the portable rule passes.
  bool CanSkipPage(int expressRule, int portableRule) const;
  // The first support folder holding name, or (mustExist false) the very first folder's
  // path for it; "" when there is none.
  OVString FindSupportFile(const OVString& name, bool mustExist) const;
  // Empties out, then appends every ".qzp" file below every support folder. Always true.
  bool CollectPackages(OVStringArray& out) const;
  // The product's uninstall entry: among the HKEY_LOCAL_MACHINE uninstall entries whose
  // names begin with the product name and whose publisher is the maker, the one named
  // like the installation (found true), the others into others. Without it, the
  // installation name made unique among the others (found false). Returns name.
  OVString FindUninstallKey(OVString& name, OVStringArray& others, bool& found) const;
  // An earlier installation whose program file is at least as new as the payload's,
  // when downgrades are not allowed.
  bool IsInstalledCopyCurrent() const;

  // ---- Install engine (engine/CSetupOptionsInstall.cpp) ----
  // Copies the outside modules from the payload into the destination (asking to retry
  // while one is in use), records the installation (not for portable ones) and writes
  // the "Installer" node. False when the person gave up copying a module.
  bool CopyModulesAndRecordInstallation();
  // "Setupwright encountered a critical error and must close. ..." with "Install Error".
  void ShowCriticalError() const;
  // The process record's data folder and installation folder become the destination:
  // from here on every path built from them (the shell's commands and icons, the
  // uninstall entry's icon, Kitloader) names the installed product, as it does for the
  // product's own programs. Before this the installation folder is the one found at
  // start-up, empty on a first installation.
  void SetDataFolderToDestination() const;

  // ---- Staging (engine/CStaging.cpp) ----
  // RestartNeeded, or an entry of the finalize list that asks for a restart.
  bool IsRestartNeeded() const;

  // ---- The record's fields (declaration order of the product's record) ----
  bool silent = false;
  bool upgrade = false;
  bool express = false;
  bool portable = false;
  bool autoInstalled = false;
  bool earlierInstallationFound = false;
  bool allowDowngrade = true;
  bool noAssociations = false;
  bool autoInstallAllowed = true;
  bool noDependencies = false;
  bool noUpgrade = false;
  bool noRun = false;
  bool restartNeeded = false;
  OVString uninstallKeyName;
  OVStringArray supportFolders;
  OVString libraryFolder;
  OVString mediaFolder;
  OVString distributorID;
  // Deferred file work: "staged|target" install entries and "path|_DELETEFILE" entries.
  OVStringArray finalizeList;
  OVStringArray otherUninstallKeys;
  // "path|_REGISTERFILE": libraries to register at the end.
  OVStringArray registerAtFinish;
  bool shellExtensionInPlace = true;
  // The copies staged in this installation, "staged|target" ("staged|source" for a
  // package, whose target is empty); installer/engine/CStaging.h.
  OVStringArray stagedCopies;
  // The folders the destination checks made for this installation (the destination and
  // the parents it lacked), each with one trailing backslash; the installation record
  // keeps them, so that the uninstaller removes them again once they are empty.
  OVStringArray createdFolders;

 private:
  OVString destinationFolder_;
  OVString installerFolder_;
  OVString systemFolderForTesting_;
};

// The process's record, built before the entry point runs.
CSetupOptions& GetSetupOptions();

namespace ovsetup {

// The uninstall entries of the machine, below HKEY_LOCAL_MACHINE.
constexpr const wchar_t* kUninstallKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// The entries of the finalize and register lists.
constexpr const wchar_t* kDeleteFileMark = L"_DELETEFILE";
constexpr const wchar_t* kRegisterFileMark = L"_REGISTERFILE";

}  // namespace ovsetup
