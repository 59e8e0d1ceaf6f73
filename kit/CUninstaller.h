#pragma once
// CUninstaller: the work of OVMediaUninstall.exe, the program the uninstall entry names,
// which removes an installation of the product from the machine and keeps the person's
// downloads and settings.
//
// What it removes, in this order: every uninstall entry of the maker whose
// "InstallLocation" is the installation folder; the shell integration
// (OVAssociationContext::RemoveShellIntegration, every type the product holds given
// back, its MIME keys removed) and the keys of the built-in script that are left empty;
// the COM libraries of the folder unregistered; the plug-in registrations (the
// packages' uninstall records undone in reverse, a record too short to name anything
// passed over, their files and folders only where they really lie inside the
// installation folder, never reached through a junction or symbolic link out of it; and
// every "Plugins\<kind>\<name>" node whose library lies in the folder); the Start-menu
// folder, and the desktop and Quick Launch links that lead into the folder; the run-once
// entry of an unfinished installation; the installation record of the folder, with the
// maker's keys it leaves empty; then the files the installations and the product wrote
// into the folder: those the record lists (the payload's files and "License.txt"), the
// installer's staging folder "Setup\" with what it holds, and then each folder on the way
// to them and to the packages' files that is empty then, and the folder itself once
// empty (the download folder and a portable installation's "Application Data\" stay
// when they lie inside it; each file and folder deleted as a record's are, so that a
// sub-folder swapped for a link after the listing leads no delete out); and last the
// folders above it that the installation made (its record lists them: a custom
// destination's new parents) and the maker's folder above it ("Orvane", where the default
// destination lies), each once empty. A file neither the installation nor the product
// wrote (the store's override file "Quavera.xml" a person put there) stays, and so does
// every folder on the way to it; no other folder that was there before the installation
// goes, empty or not. Each path a package's record, the installation's list of files, the
// download folder setting or the running first stage names is compared in its one full,
// long form, however it is spelt ('/', "." and ".." parts, doubled separators, 8.3 names,
// letter case).
//
// A program cannot delete its own file while it runs, so the program works in two
// stages: started from the installation folder it asks the person (unless /Silent),
// copies itself to the temporary folder (the copy goes once it has ended) and runs the
// copy with "/Remove <folder>"; the copy does the work, tells the first stage when
// only the first stage's own file is left, waits for it to end and removes that too.
// The first stage ends with the copy's result, so a caller that waits for the program
// named by the uninstall entry sees the removal done.
//
//   OVMediaUninstall.exe [/Silent]
//   OVMediaUninstall.exe /Remove "<folder>" /Parent <handle> /Done <handle> [/Silent]
//
// Exit codes: 0 removed, 1 the person declined, 2 the work failed (the product still
// running, or the copy could not run).
//
// Threading: the program's one thread, with COM initialised (links are read through
// the shell).

#include <windows.h>

#include <functional>
#include <utility>

#include "core/OVString.h"
#include "core/OVStringArray.h"

class OVAssociationContext;

class CUninstaller {
 public:
  static constexpr int kRemoved = 0;
  static constexpr int kDeclined = 1;
  static constexpr int kFailed = 2;

  // folder: the installation folder, with its trailing backslash.
  explicit CUninstaller(const OVString& folder) : folder_(folder) {}

  // The program's work by its command line (the text after its name): an exit code.
  int Run(const OVString& arguments);

  // The removal, in this process. The registry and settings part first (which reads
  // the installation record's lists), then (with the outside modules unloaded, since
  // they are files of the folder) the files; keepFile: a file of the folder that stays
  // (the running first stage's program).
  void RemoveRegistration();
  void RemoveFiles(const OVString& keepFile);
  // Last, once the folder is gone: the folders above it that go once they are empty,
  // each folder the installation made (its installation record, read by
  // RemoveInstallationRecord, lists them) and the maker's folder; never another.
  void RemoveEmptyParentFolders() const;

  // ---- The parts of RemoveRegistration ----
  void RemoveUninstallEntries();
  void RemoveShellIntegration();
  void UnregisterLibraries();
  void RemovePluginRegistrations();
  void RemoveShortcuts();
  void RemoveRunOnceEntry();
  void RemoveInstallationRecord();

  const OVString& GetFolder() const { return folder_; }
  // Runs hook in RemoveFiles between the listing of what goes and its deletion, so that a
  // test can change the folder there; empty: nothing runs.
  void SetFilesListedHookForTesting(std::function<void()> hook) { filesListedForTesting_ = std::move(hook); }
  // The functions the removal reads and writes the installation folder's attributes with
  // (GetFileAttributesW and SetFileAttributesW where one is empty): a test puts in its
  // own to see them, as Wine keeps no read-only mark on a folder.
  struct FolderAttributeFunctions {
    std::function<DWORD(const OVString& folder)> get;
    std::function<void(const OVString& folder, DWORD attributes)> set;
  };
  void SetFolderAttributeFunctionsForTesting(FolderAttributeFunctions functions) {
    folderAttributes_ = std::move(functions);
  }

 private:
  int RunFirstStage(bool silent);
  int RunSecondStage(HANDLE parent, HANDLE done);
  // Undoes one package's uninstall records ("F" file, "D" folder, "K" node, "V" value).
  void UndoPackageRecords(const OVString& package);
  bool IsInsideFolder(const OVString& path) const;
  // Removes the installation folder when it is empty; one that stays gets back the
  // attributes it had (the read-only mark the installation gave it).
  void RemoveInstallationFolderIfEmpty() const;
  // The folder above the installation when it is the maker's ("Orvane") and empty.
  void RemoveEmptyMakerFolder() const;

  OVString folder_;
  // The folders the installation made, as its record named them.
  OVStringArray createdFolders_;
  // The files the installations wrote, relative to folder_, as the record named them.
  OVStringArray installedFiles_;
  // The files and folders inside folder_ that the packages' records named.
  OVStringArray packagePaths_;
  std::function<void()> filesListedForTesting_;
  FolderAttributeFunctions folderAttributes_;
};

namespace ovkit {

// The Windows keys the shell integration writes into and its removal empties: the
// extension keys of the types the product knows and of its own types, and the keys of
// the built-in registry script (below HKEY_CLASSES_ROOT, HKEY_CURRENT_USER or
// HKEY_LOCAL_MACHINE as it wrote them). Each is deleted when nothing is left in it,
// deepest first, with its parents up to the keys Windows itself keeps.
void RemoveEmptyShellKeys(const OVAssociationContext& context);

// Deletes root\path and then each parent up to (not including) stopAt while they hold
// no value and no sub-key. path must lie below stopAt.
void DeleteKeyAndEmptyParents(HKEY root, const OVString& path, const OVString& stopAt, bool deleteEvenIfNotEmpty);

}  // namespace ovkit
