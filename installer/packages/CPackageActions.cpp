// The file actions of a plug-in package and the unpacking of its archive.

#include <windows.h>

#include <cwchar>

#include "core/OVHandle.h"
#include "core/OVLibrary.h"
#include "core/OVRelativePath.h"
#include "core/OVXMLDoc.h"
#include "installer/handover/CPostString.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupProduct.h"
#include "installer/options/CSetupRegistry.h"
#include "installer/packages/CPluginPackage.h"
#include "installer/packages/CPluginRegistrar.h"
#include "installer/packages/CRemoteControlPlugin.h"
#include "interfaces/OVDecompressor.h"
#include "system/dialogs/OVMessageBox.h"
#include "system/files/OVCopyPlan.h"
#include "system/files/OVFileList.h"
#include "system/files/OVFileNames.h"
#include "system/files/OVFolders.h"
#include "system/info/OVSystemInfo.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVPaths.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/programs/OVRunProgram.h"
#include "system/settings/OVSettings.h"

namespace {

// How long a running copy is given to close before START_KT starts it again.

struct CopyDestination {
  const wchar_t* command;
  const wchar_t* folder;  // below the program folder
  bool byName;            // NAME and a backslash follow
};
const CopyDestination kCopyDestinations[] = {
    {L"COPY_PLUGINDIR", L"Plugins\\", false},
    {L"COPY_HELPDIR", L"Help\\", false},
    {L"COPY_VISUALIZATIONS", L"Visualizations\\", true},
    {L"COPY_TRACKINFOS", L"Visualizations\\Track Info\\", true},
    {L"COPY_LUMAGRAM", L"Visualizations\\Lumagram\\", false},
    {L"COPY_VISSCRIPTS", L"Visualizations\\Lumagram\\", true},
};

// The only keys a package may write below: the maker's own.
constexpr const wchar_t* kMakerKey = L"Software\\Orvane\\";

bool IsSystemCopy(const OVString& command) {
  return command == L"COPY_SYSDIR" || command == L"COPY_WINDIR";
}

// Whether the file is a Windows program image, a program or a library of any extension
// (it begins with "MZ"): placed among the product's files it runs when they run.
bool IsProgramImage(const OVString& path) {
  OVFileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  char magic[2] = {};
  DWORD got = 0;
  return ReadFile(file.Get(), magic, sizeof(magic), &got, nullptr) && got == sizeof(magic) && magic[0] == 'M' &&
         magic[1] == 'Z';
}

void StartProduct() {
  if (ovsetup::FindProductWindow() != nullptr) return;
  const OVString program = GetProgramInFolder(GetProgramFolder(), ovsetup::GetProgramFileName());
  if (program.IsEmpty()) return;
  RunProgram(program, OVString(), true, false, false, nullptr, NORMAL_PRIORITY_CLASS, false, 0, nullptr, OVString());
}

}  // namespace

OVString CPluginPackage::GetCopyDestination(const OVString& command, const OVString& parameter) const {
  const OVString program = GetProgramFolder();
  OVString name = packageName;
  CleanFilename(name, false, L'_', true);
  for (const CopyDestination& destination : kCopyDestinations) {
    if (command != destination.command) continue;
    if (!destination.byName) return program + destination.folder;
    return IsSafeRelativePath(name, false) ? program + destination.folder + name + L"\\" : OVString();
  }
  if (command == L"COPY_SYSDIR") {
    OVString folder = GetSetupOptions().GetSystemFolder();
    folder.FixTrailingBackslash();
    return folder;
  }
  if (command == L"COPY_WINDIR") {
    OVString folder = GetWindowsFolder();
    folder.FixTrailingBackslash();
    return folder;
  }
  if (command == L"COPY_DIRECTORY") {
    OVString relative = parameter;
    relative.ReplaceNoCase(L"FullSkins", L"Skins\\Lounge Mode");
    if (!IsSafeRelativePath(relative, true)) return OVString();
    OVString folder = program + relative;
    folder.FixTrailingBackslash();
    return folder;
  }
  return program;
}

OVString CPluginPackage::ResolveFile(const OVString& fileValue, bool asWritten) {
  OVString path;
  if (asWritten) {
    // A full path is taken only inside the package's own folder or the product's.
    const OVString full = OVLibrary::IsFullPath(fileValue) ? GetFullPath(fileValue) : OVString();
    for (const OVString& folder : {workFolder, GetProgramFolder()}) {
      if (full.IsEmpty() || folder.IsEmpty() || full.GetLength() <= folder.GetLength()) continue;
      if (_wcsnicmp(full, folder, folder.GetLength()) == 0 &&
          IsSafeRelativePath(full.MidToEnd(folder.GetLength()), false)) {
        path = full;
        break;
      }
    }
  } else if (!workFolder.IsEmpty() && (fileValue.CompareNoCase(L"*.*") == 0 || IsSafeRelativePath(fileValue, false))) {
    path = workFolder + fileValue;
    path.Replace(L"/", L"\\");
  }
  if (path.IsEmpty()) {
    errorText = OVString(GetLocalizedString(L"The package names a file outside its folders.\r\n%s"), fileValue);
  }
  return path;
}

bool CPluginPackage::CheckCode(const OVString& path) {
  if (ovsetup::IsTrustedPackageCode(path)) return true;
  errorText = OVString(GetLocalizedString(L"The file is not signed by a trusted publisher.\r\n%s"), path);
  return false;
}

bool CPluginPackage::CheckFolderCode(const OVString& folder) {
  OVString from = folder;
  from.FixTrailingBackslash();
  WIN32_FIND_DATAW found = {};
  OVFindHandle search(FindFirstFileW(from + L"*.*", &found));
  if (!search) return true;
  do {
    const OVString name(found.cFileName);
    if (name == L"." || name == L".." || (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) continue;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      if (!CheckFolderCode(from + name)) return false;
    } else if (IsProgramImage(from + name) && !CheckCode(from + name)) {
      return false;
    }
  } while (FindNextFileW(search.Get(), &found));
  return true;
}

bool CPluginPackage::DoAction(OVString& path, OVString& folder, const OVString& firstPath, const OVString& fileValue,
                              const OVString& command, const OVString& parameter) {
  if (command.Left(5) == L"COPY_") {
    const OVString destination = GetCopyDestination(command, parameter);
    if (destination.IsEmpty()) {
      errorText =
          OVString(GetLocalizedString(L"The package names a folder outside the program folder.\r\n%s"), parameter);
      return false;
    }
    EnsureDirectoryExists(destination, false);
    if (fileValue.CompareNoCase(L"*.*") == 0) {
      if (IsSystemCopy(command)) {
        errorText = OVString(GetLocalizedString(L"Destination file is in use.\r\n%s"), destination);
        return false;
      }
      // Every program image among the files is checked before anything is copied.
      if (!CheckFolderCode(folder)) return false;
      CopyFolder(folder, destination, false);
      folder = destination;
      return true;
    }
    // Code placed among the product's files (its program, Kitloader, a library it
    // loads) would run unchecked later, by the product or by this installer.
    if ((IsSystemCopy(command) || IsProgramImage(path)) && !CheckCode(path)) return false;
    // A full path given as written lands under its own name.
    const OVString relative = OVLibrary::IsFullPath(fileValue) ? GetFileNameOfPath(fileValue) : fileValue;
    OVString target = destination + relative;
    target.Replace(L"/", L"\\");
    if (!CopyFileW(path, target, FALSE)) {
      errorText = OVString(GetLocalizedString(L"Destination file is in use.\r\n%s"), target);
      return false;
    }
    SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL);
    path = target;
    uninstallRecords.Add(L"F" + target);
    return true;
  }
  if (command == L"DELETE") {
    DeleteFileForced(path);
    return true;
  }
  if (command == L"DELETE_ORIGINAL") {
    DeleteFileForced(firstPath);
    return true;
  }
  if (command == L"DELETE_DIRECTORY") {
    // Never the program folder itself, nor anything outside it.
    if (IsSafeRelativePath(parameter, true)) DeleteFolderTree(GetProgramFolder() + parameter, nullptr);
    return true;
  }
  if (command == L"REGISTER") {
    if (!CheckCode(path)) return false;
    if (RegisterDllInProcess(path, true)) return true;
    CRemoteControlPlugin remote;
    if (remote.Register(path)) {
      // The plug-in's node goes with the package's other records, so an uninstall
      // removes it too.
      uninstallRecords.Add(L"K" + remote.GetNodePath());
      return true;
    }
    errorText = OVString(GetLocalizedString(L"Failed to register object.\r\n%s"), path);
    return false;
  }
  if (command == L"RUN" || command == L"EXECUTE") {
    if (!CheckCode(path)) return false;
    if (parameter == L"DONTWAIT") {
      if (RunProgram(path, OVString(), true, false, false, nullptr, NORMAL_PRIORITY_CLASS, false, 0, nullptr,
                     OVString())) {
        return true;
      }
      errorText = OVString(GetLocalizedString(L"Failed to start process.\r\n%s\r\nError: %d"), path,
                           static_cast<int>(GetLastError()));
      return false;
    }
    if (RunProgramAndWait(path, parameter, true, true, nullptr, NORMAL_PRIORITY_CLASS, false, 0, nullptr, OVString())) {
      return true;
    }
    errorText = OVString(GetLocalizedString(L"Failed to start process.\r\n%s %s\r\nError: %d"), path, parameter,
                         static_cast<int>(GetLastError()));
    return false;
  }
  if (command == L"INSTALL") {
    // A program handed to Kitloader to install runs as surely as one the package runs.
    if (IsProgramImage(path) && !CheckCode(path)) return false;
    // Quoted, so that no file name can add switches of its own to Kitloader's line.
    const OVString parameters = L"/Q /Install \"" + path + L"\"";
    if (RunKitloader(parameters, true)) return true;
    errorText = OVString(GetLocalizedString(L"Failed to install using Kitloader.\r\nParameters: %s\r\nError: %d"),
                         parameters, static_cast<int>(GetLastError()));
    return false;
  }
  if (command == L"REG_WA_IN" || command == L"REG_WA_DSP" || command == L"REG_WA_VIS" || command == L"REG_WA_PLUGIN" ||
      command == L"REG_PLUGIN") {
    if (!CheckCode(path)) return false;
    CPluginRegistrar registrar(packageName, &uninstallRecords);
    return registrar.RegisterPluginLibrary(path, false);
  }
  if (command == L"REGISTRY") return WriteRegistryValue(parameter);
  if (command == L"CLOSE_KT") {
    if (!skipProductControl) ovsetup::CloseRunningProduct();
    return true;
  }
  if (command == L"START_KT") {
    if (!skipProductControl) StartProduct();
    return true;
  }
  if (command == L"RESTART_KT") {
    if (skipProductControl || ovsetup::FindProductWindow() == nullptr) return true;
    const OVString question =
        OVString(GetLocalizedString(L"%s must be restarted to complete installation of the package.\r\n\r\n"),
                 ovsetup::GetProgramName()) +
        GetLocalizedString(L"Do you want to restart it now?");
    if (ShowMessageBoxEx(question, GetLocalizedString(L"Confirm Action"), MB_YESNO, IDYES, IDNO) == IDYES) {
      ovsetup::CloseRunningProduct();
      StartProduct();
    }
    return true;
  }
  if (command == L"UPDATE_SERVICELIST") {
    if (FindQZFrameWindow(false, true) != nullptr) CKTCommandLine::Execute(OVString(L"/ServiceUpdate"));
    return true;
  }
  return true;
}

bool CPluginPackage::WriteRegistryValue(const OVString& parameter) {
  OVString text = parameter;
  text.Replace(L"[NameWithVersion]", ovsetup::GetInstallationName());
  OVStringArray parts;
  parts.Split(text, L"|", false, true);
  if (parts.GetCount() <= 3) return true;
  HKEY root = ovsetup::UserRoot();
  const OVString rootName = parts.Get(0);
  bool rootAllowed = true;
  if (rootName == L"HKEY_LOCAL_MACHINE") {
    root = ovsetup::MachineRoot();
  } else if (rootName == L"HKEY_CLASSES_ROOT" || rootName == L"HKEY_USERS" || rootName == L"HKEY_CURRENT_CONFIG") {
    rootAllowed = false;
  }
  OVString key = parts.Get(1);
  key.Replace(L"/", L"\\");
  // A package writes its own settings below the maker's key; the system's keys (run
  // entries, classes, services) would let it start code nobody checked.
  const size_t makerLength = wcslen(kMakerKey);
  if (!rootAllowed || static_cast<size_t>(key.GetLength()) <= makerLength ||
      _wcsnicmp(key, kMakerKey, makerLength) != 0 || key.Find(L"\\\\") >= 0) {
    errorText =
        OVString(GetLocalizedString(L"The package may not write this registry value.\r\n%s\\%s"), rootName, key);
    return false;
  }
  OVString program = GetProgramFolder();
  while (program.EndsWithChar(L'\\')) program.RemoveRight(1);
  OVString data = parts.Get(3);
  data.Replace(L"[PROGRAMPATH]", program);
  data.Replace(L"<PROGRAMPATH>", program);
  OVSettings settings(root, key);
  settings.SetString(parts.Get(2), data);
  return true;
}

bool CPluginPackage::UnzipArchive(const OVString& archive, const OVString& folder) const {
  OVDecompressor* decompressor = CreateDecompressor();
  if (decompressor == nullptr) return false;
  const bool unpacked = decompressor->UnzipToFolder(archive, folder, HasPackageAction(L"SAVE_DIR_STRUCT"));
  decompressor->Destroy(1);
  return unpacked;
}

bool CPluginPackage::CopyFolder(const OVString& source, const OVString& destination, bool move) {
  OVString from = source;
  from.FixTrailingBackslash();
  OVString to = destination;
  to.FixTrailingBackslash();
  EnsureDirectoryExists(to, false);
  WIN32_FIND_DATAW found = {};
  OVFindHandle search(FindFirstFileW(from + L"*.*", &found));
  if (search) {
    do {
      const OVString name(found.cFileName);
      if (name == L"." || name == L"..") continue;
      // A link inside the source would lead the copy somewhere else.
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) continue;
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        uninstallRecords.Add(L"D" + to + name + L"\\");
        CopyFolder(from + name, to + name, move);
        continue;
      }
      if (CopyFileW(from + name, to + name, FALSE)) {
        SetFileAttributesW(to + name, FILE_ATTRIBUTE_NORMAL);
        if (move) DeleteFileForced(from + name);
        uninstallRecords.Add(L"F" + to + name);
      }
    } while (FindNextFileW(search.Get(), &found));
  }
  if (move) RemoveDirectoryW(from);
  return true;
}

bool CPluginPackage::InstallSkin() {
  OVString name = packageName;
  CleanFilename(name, false, L'_', true);
  if (!IsSafeRelativePath(name, false)) {
    errorText = GetLocalizedString(L"INSTALLSKIN action failed.");
    return false;
  }
  const OVString skins = GetProgramFolder() + L"Skins\\";
  const OVString folder = skins + L"Mini View\\" + name + L"\\";
  DeleteFolderTree(folder, nullptr);
  if (!UnzipArchive(archivePath, folder)) {
    // No half skin stays among the product's skins, where the skin choice would offer it.
    DeleteFolderTree(folder, nullptr);
    errorText = GetLocalizedString(L"INSTALLSKIN action failed.");
    return false;
  }
  workFolder = folder;
  archivePath = packageName;
  OVXMLDoc skin;
  if (!skin.LoadFile(folder + L"main.xml")) return true;
  const int root = skin.GetElementRecord(0).firstChild;
  const OVString kind = root != 0 ? skin.GetTagName(root) : OVString();
  OVString target;
  if (kind == L"QZMS") target = skins + L"Standard View\\" + name + L"\\";
  if (kind == L"QZFS") target = skins + L"Lounge Mode\\" + name + L"\\";
  if (target.IsEmpty()) return true;
  DeleteFolderTree(target, nullptr);
  EnsureDirectoryExists(GetFolderOfPath(target.Left(target.GetLength() - 1)), false);
  if (MoveFolder(folder, target, true)) workFolder = target;
  return true;
}

void CPluginPackage::RecordInstalledSkin() {
  // The uninstaller removes a package's files by its records only. Every folder before
  // the files, each folder before those below it (the listing's order), as CopyFolder
  // records a copy: the undo runs the records in reverse and finds a folder empty when
  // its turn comes. Links are neither listed nor walked into.
  OVString root = workFolder;
  root.FixTrailingBackslash();
  uninstallRecords.Add(L"D" + root);
  OVFileList folders(root, OVString(), true);
  folders.SetSkipAttributes(FILE_ATTRIBUTE_REPARSE_POINT);
  folders.SetIncludeFolders(true);
  folders.SetIncludeFiles(false);
  for (int i = 0; i < folders.GetCount(); ++i) {
    OVString folder = folders.GetAt(i);
    folder.FixTrailingBackslash();
    uninstallRecords.Add(L"D" + folder);
  }
  OVFileList files(root, OVString(), true);
  files.SetSkipAttributes(FILE_ATTRIBUTE_REPARSE_POINT);
  for (int i = 0; i < files.GetCount(); ++i) uninstallRecords.Add(L"F" + files.GetAt(i));
}
