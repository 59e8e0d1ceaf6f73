// The install engine: clean-up, settings steps, modules, system and program files,
// registration, shell registration and the uninstall entry.

#include "installer/engine/CInstallEngine.h"

#include <objbase.h>
#include <shlobj.h>

#include "core/OVOwnedPtr.h"
#include "installer/engine/CInstallProgress.h"
#include "installer/engine/CShellRegistration.h"
#include "installer/engine/CStaging.h"
#include "installer/migration/CSettingsMigration.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupPaths.h"
#include "installer/options/CSetupPayload.h"
#include "installer/options/CSetupProduct.h"
#include "installer/options/CSetupRegistry.h"
#include "system/dialogs/OVMessageBox.h"
#include "system/files/OVFileList.h"
#include "system/files/OVFileNames.h"
#include "system/files/OVFolders.h"
#include "system/info/OVDataFiles.h"
#include "system/info/OVVersionInfo.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "system/modules/OVSystemFunctions.h"
#include "system/paths/OVPaths.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/process/OVSharedMemory.h"
#include "system/programs/OVRunProgram.h"
#include "system/registry/OVRegKey.h"
#include "system/settings/OVSettings.h"
#include "system/threads/OVMessagePump.h"

namespace ovsetup {

// A 64-bit process runs only on 64-bit Windows, so the pointer size settles that case; a 32-bit
// process has to ask whether it runs under WOW64.
bool Is64BitWindows() { return sizeof(void*) == 8 || IsWow64(); }

}  // namespace ovsetup

namespace {

// Called between files and between registrations, so that the window keeps handling its messages
// while the work runs on the same thread.
void Pump() { PumpPendingMessages(nullptr, 0, 0xFFFFFFFF); }

// A null page means an installation without a progress display; the helpers then do nothing and
// the work goes on.
void SetProgress(CInstallProgress* page, int minimum, int maximum, int position) {
  if (page == nullptr) return;
  page->SetProgressRange(minimum, maximum);
  page->SetProgressPos(position);
}

void SetStatus(CInstallProgress* page, const wchar_t* text) {
  if (page != nullptr) page->SetStatus(GetLocalizedString(text));
}

// The file version, 0 without a file or a version.
uint64_t FileVersionOf(OVVersionInfo& versions, const OVString& path) {
  uint64_t version = 0;
  if (SUCCEEDED(versions.Load(path))) versions.GetFileVersion64(&version);
  return version;
}

// Expects a path already in lower case, because the endings are searched for in lower case.
bool IsVersionedFile(const OVString& lowerPath) {
  return lowerPath.Find(L".dll") >= 0 || lowerPath.Find(L".exe") >= 0 || lowerPath.Find(L".ocx") >= 0 ||
         lowerPath.Find(L".ax") >= 0;
}

}  // namespace

// Runs the whole installation in a fixed order and ends by telling the page one of two things:
// ScheduleNextStep after success, AbortInstall after a failure. The copying steps fill
// registerList_ and installedFiles_, which the later steps register and record. They report a
// refusal through gaveUp_, so it is checked after each of them.
void CInstallEngine::Run(CInstallProgress* page) {
  try {
    if (page != nullptr) {
      page->SetHeader(GetLocalizedString(L"Copying Files"),
                      GetLocalizedString(L"Please wait while Setupwright copies and registers files."), false);
    }
    CleanInstallationDirectory(page);
    LoadDefaultLibraryAndSettings(page);
    UpgradeFromPreviousVersion(page);

    if (!options_.CopyModulesAndRecordInstallation()) {
      if (page != nullptr) page->AbortInstall();
      return;
    }
    // Unloads COM libraries that are no longer in use. A library that stays loaded keeps its file
    // locked, and the copying below could not replace it directly.
    CoFreeUnusedLibraries();

    SetProgress(page, 0, 1, 0);
    SetStatus(page, L"Installing system files...");
    InstallSystemFiles(page);
    if (gaveUp_) {
      GiveUp(page);
      return;
    }

    SetProgress(page, 0, 1, 0);
    if (page != nullptr) {
      page->SetStatus(OVString(GetLocalizedString(L"Installing %s program files..."), ovsetup::GetProgramName()));
    }
    const OVString destination = options_.GetDestinationFolder();
    // Program files are copied with force, so an older version in the payload also replaces a
    // newer one in the destination.
    InstallFolder(options_.GetPayloadFolder(), destination, true, page, &registerList_);
    // An existing license file is overwritten. A failed copy does not stop the installation; the
    // file is then just not added to the list of installed files.
    if (!gaveUp_ && CopyFileW(options_.GetInstallerFolder() + L"License.txt", destination + L"License.txt", FALSE)) {
      NoteInstalledFile(destination + L"License.txt");
    }
    // Also when the person gave up: what was copied is the installation's all the same.
    RecordInstalledFiles();
    if (gaveUp_) {
      GiveUp(page);
      return;
    }

    SetProgress(page, 0, registerList_.GetCount(), 0);
    SetStatus(page, L"Registering program files...");
    // The list holds the COM servers of both the system and the program files. Registration waits
    // until all of them have been handled, as loading a library may need others from the same
    // payload.
    for (int i = 0; i < registerList_.GetCount(); ++i) {
      Pump();
      // The shell extension is registered by the plug-in step, through Kitloader.
      if (registerList_[i].Find(L"OVShellExt.dll") < 0) {
        RegisterDllInProcess(registerList_[i], true);
        if (page != nullptr) page->SetProgressPos(i);
      }
    }

    options_.SetDataFolderToDestination();

    SetProgress(page, 0, 1, 0);
    SetStatus(page, L"Creating registry settings...");
    RegisterShellIntegration();
    if (page != nullptr) page->SetProgressPos(1);
    // Comes after every step that can give up, so a run that stopped earlier has not written the
    // entry.
    WriteUninstallEntry();

    if (page != nullptr) page->ScheduleNextStep();
  } catch (...) {
    // Any exception from the steps ends here, so the page learns of the failure instead of waiting
    // for a next step.
    if (page != nullptr) page->AbortInstall();
  }
}

void CInstallEngine::CleanInstallationDirectory(CInstallProgress* page) {
  // The range 0 to 1 gives the bar just two states, empty while the step runs and full after it.
  SetProgress(page, 0, 1, 0);
  SetStatus(page, L"Cleaning installation directory...");
  ovsetup::CleanUpOldInstallation(options_);
  SetProgress(page, 0, 1, 1);
}

void CInstallEngine::LoadDefaultLibraryAndSettings(CInstallProgress* page) {
  SetProgress(page, 0, 1, 0);
  SetStatus(page, L"Loading default library and settings...");
  CloneInstallerLibrary(options_);
  SetProgress(page, 0, 1, 1);
}

void CInstallEngine::UpgradeFromPreviousVersion(CInstallProgress* page) {
  SetProgress(page, 0, 1, 0);
  SetStatus(page, L"Upgrading from previous version...");
  {
    // The block destroys the migration object before the bar shows the step as done.
    CSettingsMigration migration(options_);
    migration.MigratePreviousVersion();
  }
  SetProgress(page, 0, 1, 1);
}

// Shows the error before the page is told to abort. Used when the person declined to retry a copy,
// not for exceptions.
void CInstallEngine::GiveUp(CInstallProgress* page) {
  options_.ShowCriticalError();
  if (page != nullptr) page->AbortInstall();
}

// Copies the two system payload folders into the system folder, once for each view. Files below
// "Check Version" replace only older ones, those below "Always Overwrite" go in regardless. A
// portable installation leaves the system alone.
void CInstallEngine::InstallSystemFiles(CInstallProgress* page) {
  if (options_.portable) return;
  OVKernel32Api kernel32;
  const auto setRedirection = kernel32.Wow64EnableWow64FsRedirection;
  // With the switch the system files go into both views: first with redirection off
  // (the native system folder), then on (the 32-bit one).
  const int passes = setRedirection != nullptr ? 2 : 1;
  for (int pass = 0; pass < passes && !gaveUp_; ++pass) {
    if (setRedirection != nullptr) setRedirection(pass == 0 ? FALSE : TRUE);
    // Asked for again in each pass, after the redirection has been set for it.
    const OVString systemFolder = options_.GetSystemFolder();
    if (systemFolder.IsEmpty()) {
      ShowMessageBox(GetLocalizedString(L"The Setupwright can not obtain the Windows system path. System files will "
                                        L"not be installed."),
                     GetLocalizedString(L"Error"));
      // Skips this pass only; the other view, if there is one, is still tried.
      continue;
    }
    const OVString systemPayload = options_.GetInstallerFolder() + L"System\\";
    InstallFolder(systemPayload + L"Check Version\\", systemFolder, false, page, &registerList_);
    if (!gaveUp_) InstallFolder(systemPayload + L"Always Overwrite\\", systemFolder, true, page, &registerList_);
  }
  // Giving up in the first pass leaves the loop with redirection off. Without this call the thread
  // would go on seeing the native system folder.
  if (setRedirection != nullptr) setRedirection(TRUE);
}

// Installs each file found below source at the same relative place below target, until the list
// ends or the person gives up. InstallFile's result is not used; gaveUp_ ends the loop.
void CInstallEngine::InstallFolder(const OVString& source, const OVString& target, bool force,
                                   CInstallProgress* page, OVStringArray* registerList) {
  OVString sourceFolder(source);
  sourceFolder.FixTrailingBackslash();
  OVString targetFolder(target);
  targetFolder.FixTrailingBackslash();
  // With an empty folder the paths below would lose their base, so nothing is copied.
  if (sourceFolder.IsEmpty() || targetFolder.IsEmpty()) return;

  OVFileList files(sourceFolder, OVString(), true);
  files.Scan();
  const uint64_t total = files.GetTotalSize();
  SetProgress(page, 0, 100, 0);
  uint64_t done = 0;
  const int count = files.GetCount();
  for (int i = 0; i < count && !gaveUp_; ++i) {
    Pump();
    const OVString file = files.GetAt(i);
    // Swaps the source folder for the target folder: with source "C:\Setup\" (9 characters),
    // "C:\Setup\x64\a.dll" leaves "x64\a.dll", which is added to the target folder.
    InstallFile(file, targetFolder + file.MidToEnd(sourceFolder.GetLength()), force, page, registerList);
    // Counted whether the file was copied or skipped, so that skipped files move the bar too. With
    // a total of 400 bytes, 100 bytes done give 100 * 100 / 400 = 25.
    const int64_t size = GetFileSize(file, false);
    if (size > 0) done += static_cast<uint64_t>(size);
    // An empty payload (total 0) counts as done at once.
    if (page != nullptr) page->SetProgressPos(total > 0 ? static_cast<int>(done * 100 / total) : 100);
  }
}

// Puts one file in place, now or later, and arranges its registration if it is a COM server. The
// result is false only for a 64-bit file on 32-bit Windows; a refused retry returns true and sets
// gaveUp_ instead.
bool CInstallEngine::InstallFile(const OVString& source, const OVString& target, bool force, CInstallProgress*,
                                 OVStringArray* registerList) {
  // CopyFileW does not create folders, so the target's folder has to exist first.
  EnsureDirectoryExists(GetFolderOfPath(target), false);
  OVString lowerSource(source);
  lowerSource.MakeLower();
  const OVString x64Folder = options_.GetDestinationFolder() + L"x64\\";
  // True for a target below the destination's "x64" folder. The length test demands something
  // after the folder name, and an empty destination is ruled out because the prefix would shrink
  // to "x64\".
  const bool is64BitFile = !options_.GetDestinationFolder().IsEmpty() &&
                           target.CompareBeginning(x64Folder, false, 1) == 0 && target.GetLength() > x64Folder.GetLength();
  if (is64BitFile && !ovsetup::Is64BitWindows()) return false;
  // The outside modules were copied already (CopyModulesAndRecordInstallation).
  if (IsSiblingModuleFile(source) && !is64BitFile) {
    // Nothing is copied here, but the file belongs to the installation and has to be in its
    // record.
    if (IsExistingFile(target)) NoteInstalledFile(target);
    return true;
  }
  // A link is neither copied nor written through: it could place the file anywhere.
  if (ovsetup::IsReparsePoint(source) || ovsetup::IsReparsePoint(target)) return true;

  bool copy = true;
  // If the version library cannot be loaded, copy stays true and the file is installed without a
  // comparison.
  if (!force && IsVersionedFile(lowerSource)) {
    OVVersionInfo versions;
    if (versions.IsLibraryLoaded()) {
      const uint64_t sourceVersion = FileVersionOf(versions, source);
      const uint64_t targetVersion = FileVersionOf(versions, target);
      // A missing target counts as 0, so a source with a version is copied. Equal versions leave
      // the target as it is, but the registration below still takes place.
      copy = sourceVersion > targetVersion;
    }
  }

  bool pending = false;
  // Tries three ways in turn: copy now, replace at the restart, stage for the next logon. If all
  // fail and the person chooses to retry, it starts again with the direct copy.
  while (copy) {
    // A read-only target could be neither deleted nor overwritten. If there is no target yet, the
    // call fails without consequence.
    SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL);
    DeleteFileForced(target);
    if (CopyFileW(source, target, FALSE)) {
      // CopyFileW carries over the source's attributes, so a read-only source would leave a
      // read-only file.
      SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL);
      NoteInstalledFile(target);
      break;
    }
    if (ovsetup::ReplaceAtRestart(options_, source, target)) {
      NoteInstalledFile(target);
      pending = true;
      // A waiting shell extension does not ask for a restart; it only clears its own flag. Any
      // other waiting file sets restartNeeded.
      if (lowerSource.Find(L"ovshellext.dll") >= 0) {
        options_.shellExtensionInPlace = false;
      } else {
        options_.restartNeeded = true;
      }
      break;
    }
    // Success shows only in the list: if it had 4 entries before the call and 5 after it, the file
    // was staged.
    const int entries = options_.finalizeList.GetCount();
    ovsetup::StageForFinalize(options_, source, target, false);
    if (options_.finalizeList.GetCount() > entries) {
      NoteInstalledFile(target);
      break;
    }
    // Neither copied nor left for the restart or the next logon (a full or unwritable
    // destination): the installation would lack the file, so the person is asked.
    if (!ovsetup::AskToRetryCopy(target)) {
      gaveUp_ = true;
      return true;
    }
  }

  if (IsComServerFileName(lowerSource)) {
    // Until the restart the new file is not at its target, so its registration is put off as well.
    if (pending) {
      options_.registerAtFinish.Add(OVString(L"%s|%s", target, ovsetup::kRegisterFileMark));
    } else if (registerList != nullptr) {
      registerList->Add(target);
    } else if (is64BitFile) {
      RegisterDllWithRegSvr32(target, true, true);
    } else {
      RegisterDllInProcess(target, true);
    }
  }
  return true;
}

// Keeps the path relative to the destination, which must end in a backslash: with "C:\App\" (7
// characters), "C:\App\x64\a.dll" becomes "x64\a.dll". Files outside the destination, such as
// those in the system folder, are left out, and a path already listed is not added again.
void CInstallEngine::NoteInstalledFile(const OVString& target) {
  const OVString destination = options_.GetDestinationFolder();
  if (destination.IsEmpty() || !ovsetup::IsPathInsideFolder(target, destination)) return;
  const OVString relative = target.MidToEnd(destination.GetLength());
  if (!installedFiles_.Contains(relative, false)) installedFiles_.Add(relative);
}

// Merges this run's files into the recorded list instead of replacing it: "a" and "b" on record
// plus "b" and "c" now give "a", "b", "c". Files of earlier installations thus stay on record.
void CInstallEngine::RecordInstalledFiles() const {
  const OVString installationName = ovsetup::GetInstallationName();
  if (options_.portable || installationName.IsEmpty()) return;
  OVSettings record(ovsetup::MachineRoot(), OVString(ovsetup::kInstallationsKey) + L"\\" + installationName);
  OVString recorded;
  record.GetString(recorded, ovsetup::kInstalledFilesValue);
  OVStringArray files;
  files.Split(recorded, ovsetup::kCreatedFoldersSeparator);
  for (int i = 0; i < installedFiles_.GetCount(); ++i) {
    if (!files.Contains(installedFiles_[i], false)) files.Add(installedFiles_[i]);
  }
  // With nothing recorded and nothing installed, no empty value is written.
  if (files.GetCount() > 0) record.SetString(ovsetup::kInstalledFilesValue, files.Join(ovsetup::kCreatedFoldersSeparator));
}

void CInstallEngine::WriteUninstallEntry() {
  if (options_.portable || options_.uninstallKeyName.IsEmpty()) return;
  OVRegKey key;
  // Opens the key if it exists already, so a repeated installation updates the same entry. If the
  // key cannot be had, the installation goes on without the entry.
  if (key.Create(ovsetup::MachineRoot(), OVString(ovsetup::kUninstallKey) + L"\\" + options_.uninstallKeyName, nullptr,
                 REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, nullptr) != ERROR_SUCCESS) {
    return;
  }
  const OVString destination = options_.GetDestinationFolder();
  const OVString webAddress = ovsetup::GetProductWebAddress();
  key.SetString(L"DisplayName", ovsetup::GetProductTitle());
  key.SetString(L"HelpLink", webAddress);
  key.SetString(L"URLUpdateInfo", webAddress);
  key.SetString(L"URLInfoAbout", webAddress);
  key.SetString(L"InstallLocation", destination);
  key.SetString(L"Publisher", ovsetup::kPublisher);
  key.SetString(L"DisplayVersion", ovsetup::GetDisplayVersion());
  key.SetString(L"DisplayIcon", FindDataFile(OVString(L"application.ico"), ovsystem::kDataFileArt));
  // Quoted: the folder may hold blanks, and an unquoted path lets Windows try a program
  // named after the part before the first blank.
  key.SetString(L"UninstallString", L"\"" + destination + ovsetup::kUninstallProgram + L"\"");
}

void CInstallEngine::RegisterShellIntegration() { ovsetup::RegisterProductShellIntegration(); }

// Creates a shell link and saves it at linkPath; the result is that of the first step that failed.
// COM must be initialized on the calling thread. A null iconPath sets no icon of its own.
HRESULT CreateShortcut(const OVString& target, const OVString& linkPath, const OVString& arguments,
                       const OVString& description, const wchar_t* iconPath) {
  IShellLinkW* wide = nullptr;
  HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                    reinterpret_cast<void**>(&wide));
  IPersistFile* file = nullptr;
  if (SUCCEEDED(result)) {
    wide->SetPath(target);
    wide->SetDescription(description);
    wide->SetArguments(arguments);
    if (iconPath != nullptr) wide->SetIconLocation(iconPath, 0);
    result = wide->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    // The file interface holds its own reference to the link object, so the object lives on until
    // the save below.
    wide->Release();
  } else {
    // Windows without the wide interface: the ANSI one, the texts in the code page.
    IShellLinkA* narrow = nullptr;
    result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&narrow));
    if (FAILED(result)) return result;
    // These own the converted texts until the end of the block, past the calls that read them.
    OVOwnedChars targetText;
    OVOwnedChars descriptionText;
    OVOwnedChars argumentsText;
    OVOwnedChars iconText;
    target.ToMultiByte(targetText);
    description.ToMultiByte(descriptionText);
    arguments.ToMultiByte(argumentsText);
    narrow->SetPath(targetText.Get());
    narrow->SetDescription(descriptionText.Get());
    narrow->SetArguments(argumentsText.Get());
    if (iconPath != nullptr) {
      OVString(iconPath).ToMultiByte(iconText);
      narrow->SetIconLocation(iconText.Get(), 0);
    }
    result = narrow->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    narrow->Release();
  }
  // Only a successful query has set the pointer, so saving and releasing both depend on it.
  if (SUCCEEDED(result)) {
    result = file->Save(linkPath, TRUE);
    file->Release();
  }
  return result;
}
