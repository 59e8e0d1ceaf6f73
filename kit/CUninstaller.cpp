// CUninstaller: the removal of an installation and the uninstaller's two stages.

#include "kit/CUninstaller.h"

#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <utility>
#include <vector>

#include "core/OVHandle.h"
#include "installer/engine/CFinalizeList.h"
#include "installer/engine/CInstallEngine.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupPaths.h"
#include "installer/options/CSetupPayload.h"
#include "installer/options/CSetupProduct.h"
#include "installer/options/CSetupRegistry.h"
#include "installer/wizard/CShortcuts.h"
#include "kit/CKitloader.h"
#include "shell/associations/OVAssociationContext.h"
#include "system/dialogs/OVMessageBox.h"
#include "system/files/OVFileList.h"
#include "system/files/OVFileNames.h"
#include "system/files/OVFolders.h"
#include "system/filetypes/OVFileTypeTable.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "system/paths/OVPaths.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/process/OVProcessInfo.h"
#include "system/programs/OVRunProgram.h"
#include "system/registry/OVRegKey.h"
#include "system/settings/OVSettings.h"

namespace {

constexpr const wchar_t* kMakerFolder = L"Orvane";
constexpr const wchar_t* kAutoplayKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers";
// The plug-in kinds whose registrations name a library, and the value that names it.
constexpr struct {
  const wchar_t* node;
  const wchar_t* pathValue;
} kPluginKinds[] = {
    {L"Plugins\\Input", L"Path"},
    {L"Plugins\\Encoders", L"Path"},
    {L"Plugins\\DSP", L"Path"},
    {L"Plugins\\RemoteControl", L"Filename"},
};

OVString WithBackslash(const OVString& folder) {
  OVString fixed(folder);
  fixed.FixTrailingBackslash();
  return fixed;
}

// True when a folder as a record names it (an uninstall entry's "InstallLocation", an
// installation record's "Path") is folder, however it was spelt ('/', "." and "..",
// repeated separators, letter case).
bool NamesFolder(const OVString& recorded, const OVString& folder) {
  const OVString full = ovsetup::GetFullFolderForm(recorded);
  return !full.IsEmpty() && full.CompareNoCase(folder) == 0;
}

// The one form in which the removal compares and walks the paths it is given (the
// packages' records, the "Download Folder" setting, the installation's list, the running
// first stage, the folder itself), so that two spellings of one file are one text: its
// full form as Windows reads it (ovsetup::GetFullPathForm: '/' read as '\', "." and ".."
// parts resolved, repeated separators made one), with the longest part of it that exists
// in its long form, so that an 8.3 name ("DOWNLO~1") is its long one. What does not exist (a file already deleted)
// follows as it is spelt. A trailing '\' stays. "" for a path that is not a full local
// one, or one too long to resolve.
OVString ComparablePathForm(const OVString& path) {
  const OVString full = ovsetup::GetFullPathForm(path);
  // Cut back one part at a time until what is left exists; the root always ends a cut.
  for (int cut = full.GetLength(); cut > 0;) {
    const OVString existing = full.Left(cut);
    OVString form = GetLongPath(existing);
    if (!form.IsEmpty()) {
      if (existing.EndsWithChar(L'\\') && !form.EndsWithChar(L'\\')) form.AppendChar(L'\\');
      return form + full.MidToEnd(cut);
    }
    int separator = cut - 1;
    if (full[separator] == L'\\') --separator;
    while (separator >= 0 && full[separator] != L'\\') --separator;
    cut = separator + 1;
  }
  return full;
}

// Adds each folder between path and folder (path's own folder up to the one just
// below folder) to folders, once. Each step drops one part of the path, so the walk ends
// whatever the spelling; path and folder are in their ComparablePathForm.
void AddFoldersOnTheWay(const OVString& path, const OVString& folder, std::vector<OVString>& folders) {
  OVString parent(path);
  for (;;) {
    parent.TrimRightChar(L'\\');
    const int separator = parent.ReverseFind(L'\\');
    if (separator < 0) return;
    parent = parent.Left(separator + 1);
    if (!ovsetup::IsPathInsideFolder(parent, folder)) return;
    if (std::find_if(folders.begin(), folders.end(),
                     [&](const OVString& known) { return known.CompareNoCase(parent) == 0; }) == folders.end()) {
      folders.push_back(parent);
    }
  }
}

bool KeyIsEmpty(HKEY root, const OVString& path) {
  OVRegKey key(root, path, false, KEY_READ);
  if (!key.IsOpen()) return false;
  DWORD subKeys = 0;
  DWORD values = 0;
  if (RegQueryInfoKeyW(key.GetHandle(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                       nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  return subKeys == 0 && values == 0;
}

// The names of the sub-keys of root\path, read before any of them goes.
OVStringArray SubKeyNames(HKEY root, const OVString& path) {
  OVStringArray names;
  OVRegKey key(root, path, false, KEY_READ);
  wchar_t name[256];
  for (int index = 0; key.GetSubKeyName(index, name, 256); ++index) names.Add(name);
  return names;
}

// The file a shell link leads to; "" when it is no link the shell reads.
OVString ReadLinkTarget(const OVString& link) {
  IShellLinkW* shellLink = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&shellLink)))) {
    return OVString();
  }
  OVString target;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    wchar_t path[MAX_PATH] = {};
    if (SUCCEEDED(file->Load(link, STGM_READ)) && SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, 0))) {
      target = path;
    }
    file->Release();
  }
  shellLink->Release();
  return target;
}

// The settings node of path, split into its parent node and its own name.
void DeleteSettingsNode(const OVString& path) {
  const int separator = path.ReverseFind(L'\\');
  if (separator <= 0) return;
  OVSettings parent(path.Left(separator), 0);
  parent.DeleteSubNode(path.MidToEnd(separator + 1));
}

// Deletes the node when it holds no value and no sub-node.
void DeleteSettingsNodeIfEmpty(const OVString& path) {
  OVStringArray names;
  {
    OVSettings node(path, 0);
    if (!node.Exists()) return;
    node.GetSubNodeNames(names, true);
    node.GetValueNames(names, false);
  }
  if (names.GetCount() == 0) DeleteSettingsNode(path);
}

// The names of a package's uninstall records in number order ("0", "1", ...): every
// value named by a decimal number, so that neither a gap nor a value of another name
// ends the list early.
std::vector<OVString> RecordNamesInOrder(OVSettings& records) {
  OVStringArray names;
  records.GetValueNames(names, true);
  std::vector<std::pair<unsigned long, OVString>> numbered;
  for (int i = 0; i < names.GetCount(); ++i) {
    const OVString& name = names[i];
    // Written as the numbers are ("0", "12"): no sign, no leading zero, and short
    // enough to be a count.
    bool number = !name.IsEmpty() && name.GetLength() <= 9 && (name[0] != L'0' || name.GetLength() == 1);
    for (int c = 0; c < name.GetLength() && number; ++c) number = name[c] >= L'0' && name[c] <= L'9';
    if (number) numbered.emplace_back(std::wcstoul(name.GetText(), nullptr, 10), name);
  }
  std::sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<OVString> ordered;
  for (const auto& entry : numbered) ordered.push_back(entry.second);
  return ordered;
}

// The full path of an open file or folder as the file system reached it, every junction
// and symbolic link on the way followed, without the "\\?\" prefix; "" when unknown.
OVString FinalPathOf(HANDLE handle) {
  wchar_t buffer[MAX_PATH * 2];
  const DWORD length = GetFinalPathNameByHandleW(handle, buffer, MAX_PATH * 2, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= MAX_PATH * 2) return OVString();
  const OVString path(buffer);
  if (path.BeginsWith(L"\\\\?\\UNC\\")) return OVString(L"\\\\") + path.MidToEnd(8);
  if (path.BeginsWith(L"\\\\?\\")) return path.MidToEnd(4);
  return path;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The installation folder's FinalPathOf, worked out once for all the deletes below it;
// "" when the folder cannot be opened.
OVString FolderFinalPath(const OVString& folder) {
  OVString folderPath(folder);
  folderPath.TrimRightChar(L'\\');
  const OVFileHandle base(CreateFileW(folderPath, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return base ? FinalPathOf(base.Get()) : OVString();
}

// Deletes the file (isFolder false) or the empty folder that path names, when the file
// system places it inside the folder whose final path (FolderFinalPath) is folderFinal.
// A path is text only, and a junction or symbolic link on the way, made by anyone who
// may write below the folder, would lead the delete out of it: the file is opened first
// (a link at the end of the path itself, not what it leads to), its real place checked,
// and it is deleted through that same handle, so that no link put in its way after the
// check is followed either. A read-only file goes too; one that cannot be deleted keeps
// its attributes.
bool DeleteInsideFolder(const OVString& path, const OVString& folderFinal, bool isFolder) {
  if (folderFinal.IsEmpty()) return false;
  OVString targetPath(path);
  targetPath.TrimRightChar(L'\\');
  OVFileHandle target(CreateFileW(targetPath, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, nullptr,
                                  OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | (isFolder ? FILE_FLAG_BACKUP_SEMANTICS : 0), nullptr));
  if (!target) return false;
  if (!ovsetup::IsPathInsideFolder(FinalPathOf(target.Get()), folderFinal)) return false;
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(target.Get(), FileBasicInfo, &basic, sizeof(basic))) return false;
  if (((basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != isFolder) return false;
  const DWORD attributes = basic.FileAttributes;
  const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly) {
    // Zero times leave the file's times as they are.
    FILE_BASIC_INFO writable{};
    writable.FileAttributes = attributes & ~FILE_ATTRIBUTE_READONLY;
    if (writable.FileAttributes == 0) writable.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(target.Get(), FileBasicInfo, &writable, sizeof(writable));
  }
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  if (SetFileInformationByHandle(target.Get(), FileDispositionInfo, &disposition, sizeof(disposition))) return true;
  if (readOnly) {
    FILE_BASIC_INFO restored{};
    restored.FileAttributes = attributes;
    SetFileInformationByHandle(target.Get(), FileBasicInfo, &restored, sizeof(restored));
  }
  return false;
}

}  // namespace

namespace ovkit {

void DeleteKeyAndEmptyParents(HKEY root, const OVString& path, const OVString& stopAt, bool deleteEvenIfNotEmpty) {
  OVString key(path);
  bool first = true;
  while (key.GetLength() > stopAt.GetLength() && key.CompareBeginning(stopAt + L"\\", false, 1) == 0) {
    const bool wholeTree = first && deleteEvenIfNotEmpty;
    if (!wholeTree && !KeyIsEmpty(root, key)) return;
    if (wholeTree) {
      OVRegKey(root, L"", false, KEY_READ | KEY_WRITE).DeleteKeyTree(key);
    } else {
      RegDeleteKeyW(root, key);
    }
    first = false;
    key = key.Left(key.ReverseFind(L'\\'));
  }
}

void RemoveEmptyShellKeys(const OVAssociationContext& context) {
  // The extension keys that giving the types back left empty: every type the product
  // knows and the product's own, which the built-in script claims.
  OVStringArray extensions;
  OVFileTypeTable::GetAllExtensions(extensions);
  for (const wchar_t* own : {L"qzp", L"mpl", L"qzs"}) extensions.Add(own);
  extensions.Add(context.GetProductExtension().MidToEnd(1));
  for (int i = 0; i < extensions.GetCount(); ++i) {
    const OVString key = OVString(L".") + extensions[i];
    if (extensions[i].IsEmpty() || !IsSafeKeyName(key)) continue;
    if (KeyIsEmpty(HKEY_CLASSES_ROOT, key)) RegDeleteKeyW(HKEY_CLASSES_ROOT, key);
  }
  // The two MIME types whose extension only the product's script names.
  struct MimeExtension {
    const wchar_t* key;
    const wchar_t* extension;
  } mimeExtensions[] = {
      {L"MIME\\Database\\Content Type\\application/podcast+xml", L".podcast"},
      {L"MIME\\Database\\Content Type\\application/rss+xml", L".rss"},
  };
  for (const MimeExtension& mime : mimeExtensions) {
    {
      OVRegKey key(HKEY_CLASSES_ROOT, mime.key, false, KEY_READ | KEY_WRITE);
      if (key.IsOpen() && key.GetString(L"Extension", L"").CompareNoCase(mime.extension) == 0) {
        key.DeleteValue(L"Extension");
      }
    }
    DeleteKeyAndEmptyParents(HKEY_CLASSES_ROOT, mime.key, L"MIME\\Database", false);
  }
  DeleteKeyAndEmptyParents(HKEY_CURRENT_USER,
                           L"Software\\Netscape\\Netscape Navigator\\User Trusted External Applications", L"Software",
                           false);
  DeleteKeyAndEmptyParents(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Keyboard\\Native Media Players",
                           L"SOFTWARE\\Microsoft", false);
  // The AutoPlay key itself and the lists of clients are Windows' own.
  for (const wchar_t* handler :
       {L"CancelAutoplay\\CLSID", L"EventHandlers\\MTPMediaPlayerArrival", L"EventHandlers\\HandleCDBurningOnArrival",
        L"EventHandlers\\PlayCDAudioOnArrival", L"EventHandlers\\RipCDAudioOnArrival",
        L"EventHandlers\\PlayDVDMovieOnArrival", L"EventHandlers\\PlayBluRayOnArrival",
        L"EventHandlers\\PlayBlurayOnArrival", L"EventHandlers\\PlayMusicFilesOnArrival",
        L"EventHandlers\\ShowPicturesOnArrival", L"EventHandlers\\PlayVideoFilesOnArrival"}) {
    DeleteKeyAndEmptyParents(HKEY_LOCAL_MACHINE, OVString(kAutoplayKey) + L"\\" + handler, kAutoplayKey, false);
  }
  DeleteKeyAndEmptyParents(HKEY_LOCAL_MACHINE, OVString(kAutoplayKey) + L"\\Handlers", kAutoplayKey, false);
  DeleteKeyAndEmptyParents(HKEY_LOCAL_MACHINE, L"Software\\Clients\\Media", L"Software\\Clients", false);
  // Windows lists every program of Default Programs here; empty, it was the product's.
  DeleteKeyAndEmptyParents(HKEY_LOCAL_MACHINE, L"Software\\RegisteredApplications", L"Software", false);
}

}  // namespace ovkit

// The installation folder once it is empty, which the Install Complete page marked
// read-only; one that stays (holding a file of the person's) keeps its attributes.
void CUninstaller::RemoveInstallationFolderIfEmpty() const {
  const auto write = [&](DWORD attributes) {
    if (folderAttributes_.set) {
      folderAttributes_.set(folder_, attributes);
    } else {
      SetFileAttributesW(folder_, attributes);
    }
  };
  const DWORD attributes = folderAttributes_.get ? folderAttributes_.get(folder_) : GetFileAttributesW(folder_);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  write(FILE_ATTRIBUTE_NORMAL);
  if (!RemoveDirectoryW(folder_)) write(attributes);
}

bool CUninstaller::IsInsideFolder(const OVString& path) const {
  return !folder_.IsEmpty() && ovsetup::IsPathInsideFolder(path, folder_);
}

// ---- The registry and settings ----

void CUninstaller::RemoveRegistration() {
  RemoveUninstallEntries();
  RemoveShellIntegration();
  UnregisterLibraries();
  RemovePluginRegistrations();
  RemoveShortcuts();
  RemoveRunOnceEntry();
  RemoveInstallationRecord();
}

void CUninstaller::RemoveUninstallEntries() {
  const HKEY machine = ovsetup::MachineRoot();
  const OVString uninstall(ovsetup::kUninstallKey);
  const OVStringArray names = SubKeyNames(machine, uninstall);
  for (int i = 0; i < names.GetCount(); ++i) {
    const OVString path = uninstall + L"\\" + names[i];
    bool ours = false;
    {
      OVRegKey entry(machine, path, false, KEY_READ);
      ours = entry.GetString(L"Publisher", L"").CompareNoCase(ovsetup::kPublisher) == 0 &&
             NamesFolder(entry.GetString(L"InstallLocation", L""), folder_);
    }
    if (ours) OVRegKey(machine, uninstall, false, KEY_READ | KEY_WRITE).DeleteKeyTree(names[i]);
  }
}

void CUninstaller::RemoveShellIntegration() {
  {
    OVAssociationContext context{OVString(L"Uninstall")};
    context.RemoveShellIntegration(true, true);
    ovkit::RemoveEmptyShellKeys(context);
  }
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

void CUninstaller::UnregisterLibraries() {
  // The install engine registered every COM library it copied; the shell extension
  // through Kitloader.
  OVFileList files(folder_, OVString(), true);
  files.Scan();
  for (int i = 0; i < files.GetCount(); ++i) {
    OVString lower = files.GetAt(i);
    lower.MakeLower();
    if (!IsComServerFileName(lower) || IsSiblingModuleFile(files.GetAt(i))) continue;
    RegisterDllInProcess(files.GetAt(i), false);
  }
}

void CUninstaller::UndoPackageRecords(const OVString& package) {
  const OVString recordsNode = L"Plugins\\Uninstall\\" + package;
  OVSettings records(recordsNode, 0);
  const OVString folderFinal = FolderFinalPath(folder_);
  const OVString folderForm = ComparablePathForm(folder_);
  // "0" is the last record made: reading up from it undoes the work in reverse.
  for (const OVString& name : RecordNamesInOrder(records)) {
    OVString record;
    records.GetString(record, name);
    // A record too short to name anything is passed over: the ones after it, the
    // package's registry values among them, are still undone.
    if (record.GetLength() < 2) continue;
    const wchar_t kind = record[0];
    const bool isFileRecord = kind == L'F' || kind == L'D';
    // A file's or folder's path in its one form before anything uses it: a package may
    // have spelt it with '/', "." parts or doubled separators, and the walk up to the
    // folder in RemoveFiles reads only that form. A folder keeps its trailing '\'.
    const OVString path = isFileRecord ? ComparablePathForm(record.MidToEnd(1)) : record.MidToEnd(1);
    // The records lie in the person's settings, which any of their programs may write,
    // while the uninstaller may run with the rights of an administrator: it deletes
    // only what lies in the installation folder, on disk as well as by name.
    if (isFileRecord && (path.IsEmpty() || !ovsetup::IsPathInsideFolder(path, folderForm))) continue;
    // The folders a package's files and folders lie in go with RemoveFiles once empty.
    if (isFileRecord) packagePaths_.Add(path);
    switch (kind) {
      case L'F':
        DeleteInsideFolder(path, folderFinal, false);
        break;
      case L'D':
        DeleteInsideFolder(path, folderFinal, true);
        break;
      case L'K':
        DeleteSettingsNode(path);
        break;
      case L'V': {
        const int separator = path.ReverseFind(L'\\');
        if (separator > 0) OVSettings(path.Left(separator), 0).DeleteValue(path.MidToEnd(separator + 1));
        break;
      }
      default:
        break;
    }
  }
}

void CUninstaller::RemovePluginRegistrations() {
  OVStringArray packages;
  {
    OVSettings uninstallNode(L"Plugins\\Uninstall", 0);
    uninstallNode.GetSubNodeNames(packages, true);
  }
  for (int i = 0; i < packages.GetCount(); ++i) {
    UndoPackageRecords(packages[i]);
    OVSettings(L"Plugins\\Uninstall", 0).DeleteSubNode(packages[i]);
    OVSettings(L"Plugins\\System", 0).DeleteValue(packages[i]);
  }
  // Registrations without records (a package's registry values) that name a library
  // of this installation.
  for (const auto& kind : kPluginKinds) {
    OVStringArray names;
    {
      OVSettings node(kind.node, 0);
      node.GetSubNodeNames(names, true);
    }
    for (int i = 0; i < names.GetCount(); ++i) {
      OVString library;
      OVSettings(OVString(kind.node) + L"\\" + names[i], 0).GetString(library, kind.pathValue);
      if (IsInsideFolder(library)) OVSettings(kind.node, 0).DeleteSubNode(names[i]);
    }
    DeleteSettingsNodeIfEmpty(kind.node);
  }
  for (const wchar_t* node : {L"Plugins\\Uninstall", L"Plugins\\System", L"Plugins"}) DeleteSettingsNodeIfEmpty(node);
}

void CUninstaller::RemoveShortcuts() {
  const ovsetup::CShortcutFolders places = ovsetup::GetShortcutFolders();
  // The installation made the product's Start-menu folder whole, so it goes whole.
  const OVString folderName = ovsetup::GetStartMenuFolderName();
  if (!places.programsMenu.IsEmpty() && ovsetup::IsSafeNamePart(folderName)) {
    DeleteFolderTree(places.programsMenu + folderName + L"\\", nullptr);
  }
  // The single links only when they still lead into this installation.
  const OVString name = ovsetup::GetShortcutName() + L".lnk";
  if (!ovsetup::IsSafeNamePart(name)) return;
  for (const OVString& folder :
       {places.desktop,
        places.appData.IsEmpty() ? OVString() : places.appData + L"Microsoft\\Internet Explorer\\Quick Launch\\"}) {
    if (folder.IsEmpty()) continue;
    const OVString link = folder + name;
    if (IsExistingFile(link) && IsInsideFolder(ReadLinkTarget(link))) DeleteFileForced(link);
  }
  // The Quick Launch folder, which the installation made where Windows had none.
  if (!places.appData.IsEmpty()) {
    RemoveDirectoryW(places.appData + L"Microsoft\\Internet Explorer\\Quick Launch");
    RemoveDirectoryW(places.appData + L"Microsoft\\Internet Explorer");
  }
}

void CUninstaller::RemoveRunOnceEntry() {
  OVRegKey runOnce(ovsetup::UserRoot(), ovsetup::kRunOnceKey, false, KEY_READ | KEY_WRITE);
  if (runOnce.IsOpen() &&
      runOnce.GetString(ovsetup::kRunOnceValue, L"").CompareNoCase(ovsetup::MakeFinishCommandLine(folder_)) == 0) {
    runOnce.DeleteValue(ovsetup::kRunOnceValue);
  }
}

void CUninstaller::RemoveInstallationRecord() {
  const HKEY machine = ovsetup::MachineRoot();
  const OVString installations(ovsetup::kInstallationsKey);
  const OVStringArray names = SubKeyNames(machine, installations);
  OVRegKey key(machine, installations, false, KEY_READ | KEY_WRITE);
  if (!key.IsOpen()) return;
  const OVString defaultName = key.GetString(nullptr, L"");
  for (int i = 0; i < names.GetCount(); ++i) {
    {
      const OVRegKey record(machine, installations + L"\\" + names[i], false, KEY_READ);
      if (!NamesFolder(record.GetString(L"Path", L""), folder_)) continue;
      // The files the installations wrote go with RemoveFiles; the folders they made
      // last, once the files are gone.
      OVStringArray created;
      created.Split(record.GetString(ovsetup::kCreatedFoldersValue, L""), ovsetup::kCreatedFoldersSeparator);
      createdFolders_.Append(created);
      OVStringArray installed;
      installed.Split(record.GetString(ovsetup::kInstalledFilesValue, L""), ovsetup::kCreatedFoldersSeparator);
      installedFiles_.Append(installed);
    }
    key.DeleteKeyTree(names[i]);
    if (names[i] == defaultName) key.DeleteValue(nullptr);
  }
  key.Close();
  ovkit::DeleteKeyAndEmptyParents(machine, installations, L"Software", false);
}

// ---- The files ----

void CUninstaller::RemoveFiles(const OVString& keepFile) {
  // Never a drive's root: the folder has a name of its own.
  if (!IsFullLocalPath(folder_) || !ovsetup::IsSafeNamePart(GetFileNameOfPath(folder_.Left(folder_.GetLength() - 1)))) {
    return;
  }
  // Every path below is compared and walked in its one form, the folder's included: a
  // file named in two spellings (an 8.3 name in the installation's list, a download
  // folder set with '/') is still one file that stays.
  const OVString folder = ComparablePathForm(folder_);
  if (folder.IsEmpty()) return;
  // What stays: the person's downloads and a portable installation's own data, when
  // they lie in the folder, and the running first stage.
  OVStringArray kept;
  OVString downloads;
  OVSettings(L"Properties", 0).GetString(downloads, L"Download Folder");
  if (!downloads.IsEmpty()) downloads = ComparablePathForm(WithBackslash(downloads));
  if (ovsetup::IsPathInsideFolder(downloads, folder)) kept.Add(downloads);
  if (FolderExists(folder + L"Application Data\\")) kept.Add(folder + L"Application Data\\");
  const OVString keptFile = keepFile.IsEmpty() ? OVString() : ComparablePathForm(keepFile);
  const auto keeps = [&](const OVString& path) {
    if (!keptFile.IsEmpty() && path.CompareNoCase(keptFile) == 0) return true;
    for (int k = 0; k < kept.GetCount(); ++k) {
      if (ovsetup::IsPathInsideFolder(path, kept[k])) return true;
    }
    return false;
  };
  // Only what the installations and the product wrote goes: the files the record lists
  // and everything in the staging folder, which the installer alone writes (and empties
  // at each installation). A file the person put into the folder (the store's override
  // file, say) stays, and so does every folder on the way to it.
  std::vector<OVString> doomed;
  for (int i = 0; i < installedFiles_.GetCount(); ++i) {
    OVString file;
    if (!ovsetup::JoinInsideFolder(folder, installedFiles_[i], file)) continue;
    file = ComparablePathForm(file);
    if (ovsetup::IsPathInsideFolder(file, folder) && !keeps(file)) doomed.push_back(file);
  }
  const OVString staging = folder + L"Setup\\";
  // Everything to delete is listed first: the outside modules are files of the folder,
  // and once they are unloaded nothing may load them again, so only Windows' own file
  // functions follow.
  OVFileList stagedFiles(staging, OVString(), true);
  stagedFiles.Scan();
  for (int i = 0; i < stagedFiles.GetCount(); ++i) {
    if (!keeps(stagedFiles.GetAt(i))) doomed.push_back(stagedFiles.GetAt(i));
  }
  // The folders that may be empty then, the longest paths (the deepest) first: those on
  // the way to each file that goes and to each a package's records named, and the
  // staging folder's.
  std::vector<OVString> emptied;
  for (const OVString& file : doomed) AddFoldersOnTheWay(file, folder, emptied);
  for (int i = 0; i < packagePaths_.GetCount(); ++i) AddFoldersOnTheWay(packagePaths_[i], folder, emptied);
  OVFileList stagedFolders(staging, OVString(), true);
  stagedFolders.SetIncludeFolders(true);
  stagedFolders.SetIncludeFiles(false);
  stagedFolders.Scan();
  for (int i = 0; i < stagedFolders.GetCount(); ++i) emptied.push_back(WithBackslash(stagedFolders.GetAt(i)));
  if (FolderExists(staging)) emptied.push_back(staging);
  std::sort(emptied.begin(), emptied.end(),
            [](const OVString& a, const OVString& b) { return a.GetLength() > b.GetLength(); });

  if (filesListedForTesting_) filesListedForTesting_();

  GetModuleLoader().UnloadAll(true);
  // A sub-folder swapped for a link after the listing would lead a delete by path out of
  // the folder, with the rights the uninstaller may have: each is deleted only where it
  // still lies inside. A folder that still holds something stays.
  const OVString folderFinal = FolderFinalPath(folder_);
  for (const OVString& file : doomed) DeleteInsideFolder(file, folderFinal, false);
  for (const OVString& emptyFolder : emptied) DeleteInsideFolder(emptyFolder, folderFinal, true);
  RemoveInstallationFolderIfEmpty();
}

void CUninstaller::RemoveEmptyParentFolders() const {
  // Only the installation folder and the folders above it, never a drive's root, each
  // once it is empty: the deepest first, so that a parent the installation made is
  // empty when its turn comes.
  std::vector<OVString> folders;
  for (int i = 0; i < createdFolders_.GetCount(); ++i) {
    OVString folder = createdFolders_[i];
    folder.FixTrailingBackslash();
    if (!IsFullLocalPath(folder) || !folder_.BeginsWith(folder, true) ||
        !ovsetup::IsSafeNamePart(GetFileNameOfPath(folder.Left(folder.GetLength() - 1)))) {
      continue;
    }
    folders.push_back(folder.Left(folder.GetLength() - 1));
  }
  std::sort(folders.begin(), folders.end(),
            [](const OVString& a, const OVString& b) { return a.GetLength() > b.GetLength(); });
  for (const OVString& folder : folders) RemoveDirectoryW(folder);
  RemoveEmptyMakerFolder();
}

void CUninstaller::RemoveEmptyMakerFolder() const {
  // The default destination lies in a folder named after the maker (Orvane, in Program
  // Files), which goes with the last of the maker's installations in it.
  const OVString installation = folder_.Left(folder_.GetLength() - 1);
  const OVString parent = GetFolderOfPath(installation);
  OVString name = parent;
  name.TrimRightChar(L'\\');
  name = GetFileNameOfPath(name);
  if (name.CompareNoCase(kMakerFolder) == 0) RemoveDirectoryW(parent);
}

// ---- The program's two stages ----

int CUninstaller::Run(const OVString& arguments) {
  OVString rest(arguments);
  bool silent = false;
  OVString removeFolder;
  HANDLE parent = nullptr;
  HANDLE done = nullptr;
  while (!rest.IsEmpty()) {
    OVString word;
    ovkit::SplitFirstWord(rest, word, rest);
    if (word.CompareNoCase(L"/Silent") == 0) {
      silent = true;
    } else if (word.CompareNoCase(L"/Remove") == 0) {
      ovkit::SplitFirstWord(rest, removeFolder, rest);
    } else if (word.CompareNoCase(L"/Parent") == 0 || word.CompareNoCase(L"/Done") == 0) {
      OVString number;
      ovkit::SplitFirstWord(rest, number, rest);
      HANDLE handle = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(number.ToInt64()));
      (word.CompareNoCase(L"/Parent") == 0 ? parent : done) = handle;
    }
  }
  if (removeFolder.IsEmpty()) return RunFirstStage(silent);
  folder_ = ovsetup::GetFullFolderForm(removeFolder);
  return RunSecondStage(parent, done);
}

int CUninstaller::RunFirstStage(bool silent) {
  const OVString title = ovsetup::GetProductTitle();
  if (!silent) {
    const OVString question =
        OVString(GetLocalizedString(L"Do you want to remove %s and all of its components?").GetText(), title) +
        GetLocalizedString(L"\r\n\r\nYour downloads and your settings are kept.");
    if (ShowMessageBoxEx(question, OVString(GetLocalizedString(L"%s Uninstall").GetText(), title), MB_YESNO, IDYES,
                         IDNO) != IDYES) {
      return kDeclined;
    }
  }
  ovsetup::CloseRunningProduct();
  if (ovsetup::FindProductWindow() != nullptr) {
    if (!silent) {
      ShowMessageBox(OVString(GetLocalizedString(L"Please close %s and run the uninstaller again.").GetText(), title),
                     OVString(GetLocalizedString(L"%s Uninstall").GetText(), title));
    }
    return kFailed;
  }

  // The second stage runs from a copy in the temporary folder, which goes once the copy
  // has ended: the copy is opened to be deleted when its last user closes it, and the
  // running program is the last.
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return kFailed;
  const OVString temporaryFolder = GetTempFolder(false, false);
  const OVString copy =
      OVString(L"%sOVMediaUninstall (%d).exe", temporaryFolder, static_cast<int>(GetCurrentProcessId()));
  if (!CopyFileW(self, copy, FALSE)) return kFailed;
  OVFileHandle copyFile(CreateFileW(copy, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (!copyFile) {
    DeleteFileW(copy);
    return kFailed;
  }

  SECURITY_ATTRIBUTES inherited{};
  inherited.nLength = sizeof(inherited);
  inherited.bInheritHandle = TRUE;
  OVKernelHandle done(CreateEventW(&inherited, TRUE, FALSE, nullptr));
  HANDLE ownProcess = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &ownProcess, SYNCHRONIZE, TRUE, 0);
  OVKernelHandle parent(ownProcess);
  if (!done || !parent) return kFailed;
  OVString commandLine =
      OVString(L"\"%s\" /Remove \"%s\" /Parent %d /Done %d", copy, folder_.Left(folder_.GetLength() - 1),
               static_cast<int>(reinterpret_cast<INT_PTR>(parent.Get())),
               static_cast<int>(reinterpret_cast<INT_PTR>(done.Get())));
  if (silent) commandLine += L" /Silent";
  // Nothing of the folder may stay open in this process but its own file.
  GetModuleLoader().UnloadAll(true);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(copy, commandLine.LockBuffer(), nullptr, nullptr, TRUE, 0, nullptr,
                                      temporaryFolder, &startup, &process);
  commandLine.ReleaseBuffer();
  // This process's handle to the copy goes; the running copy keeps the file until it ends.
  copyFile.Reset();
  if (!started) return kFailed;
  OVKernelHandle child(process.hProcess);
  CloseHandle(process.hThread);
  const HANDLE waits[] = {done.Get(), child.Get()};
  const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  if (woken == WAIT_OBJECT_0) return kRemoved;
  DWORD exitCode = kFailed;
  GetExitCodeProcess(child.Get(), &exitCode);
  return static_cast<int>(exitCode);
}

int CUninstaller::RunSecondStage(HANDLE parent, HANDLE done) {
  // Only a folder that holds the product's uninstaller is an installation to remove.
  const OVString firstStage = folder_ + ovsetup::kUninstallProgram;
  if (!IsFullLocalPath(folder_) || !IsExistingFile(firstStage)) return kFailed;
  // The installation's modules and product data, not the temporary folder's.
  if (OVProcessInfo* info = GetProcessInfo(true)) info->SetInstallPath(folder_, true, false);
  RemoveRegistration();
  // The first stage may end now: only its own file is left of what it holds.
  RemoveFiles(firstStage);
  if (done != nullptr) SetEvent(done);
  if (parent != nullptr) WaitForSingleObject(parent, 30000);
  SetFileAttributesW(firstStage, FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(firstStage);
  RemoveInstallationFolderIfEmpty();
  RemoveEmptyParentFolders();
  return kRemoved;
}
