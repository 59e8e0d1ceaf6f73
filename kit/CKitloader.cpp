// CKitloader: Kitloader's commands.

#include "kit/CKitloader.h"

#include <ole2.h>
#include <shlobj.h>
#include <windows.h>

#include "core/OVLibrary.h"
#include "installer/engine/CStaging.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupPaths.h"
#include "installer/packages/CPluginPackage.h"
#include "shell/associations/OVAssociationContext.h"
#include "system/files/OVFileNames.h"
#include "system/filetypes/OVFileTypeTable.h"
#include "system/paths/OVPaths.h"
#include "system/programs/OVRunProgram.h"
#include "system/settings/OVSettings.h"

namespace ovkit {

void SplitFirstWord(const OVString& text, OVString& word, OVString& rest) {
  OVString trimmed(text);
  trimmed.Trim();
  int end = -1;
  if (trimmed.FirstCharIs(L'"')) {
    const int close = trimmed.FindChar(L'"', 1);
    word = close < 0 ? trimmed.MidToEnd(1) : trimmed.Mid(1, close - 1);
    end = close < 0 ? trimmed.GetLength() : close + 1;
  } else {
    end = trimmed.FindChar(L' ');
    if (end < 0) end = trimmed.GetLength();
    word = trimmed.Left(end);
  }
  rest = trimmed.MidToEnd(end);
  rest.Trim();
}

}  // namespace ovkit

namespace {

constexpr const wchar_t* kShellExtensionsName = L"Shell Extensions";
constexpr const wchar_t* kShellExtensionFile = L"OVShellExt.dll";
constexpr const wchar_t* kSelectedTypesValue = L"File Associations - Selected Media Types";
constexpr const wchar_t* kFinalizeNode = L"Installer\\Finalize";

// A path as the rest of a command line: one pair of surrounding double quotes removed.
OVString Unquoted(const OVString& text) {
  if (text.GetLength() >= 2 && text.FirstCharIs(L'"') && text.EndsWithChar(L'"')) {
    return text.Mid(1, text.GetLength() - 2);
  }
  return text;
}

bool CallServerEntry(const OVString& path, bool doRegister) {
  if (!OVLibrary::IsFullPath(path)) return false;
  // Libraries name their type library or data files without a folder while they
  // register; Kitloader was started in whatever folder its caller had.
  SetCurrentDirectoryW(GetFolderOfPath(path));
  OVLibrary library;
  if (!library.Load(path, LOAD_WITH_ALTERED_SEARCH_PATH)) return false;
  using ServerEntry = HRESULT(STDAPICALLTYPE*)();
  FARPROC address = library.GetProcAddress(doRegister ? "DllRegisterServer" : "DllUnregisterServer");
  if (address == nullptr) return false;
  return SUCCEEDED(reinterpret_cast<ServerEntry>(reinterpret_cast<void*>(address))());
}

// The two parts of a finalize entry ("first|second"); false without a bar.
bool SplitEntry(const OVString& entry, OVString& first, OVString& second) {
  const int bar = entry.FindChar(L'|');
  if (bar < 0) return false;
  first = entry.Left(bar);
  second = entry.MidToEnd(bar + 1);
  return true;
}

}  // namespace

int CKitloader::Run(const OVString& arguments) {
  OVString command;
  OVString rest;
  ovkit::SplitFirstWord(arguments, command, rest);
  bool quiet = false;
  if (command.CompareNoCase(L"/Q") == 0) {
    quiet = true;
    ovkit::SplitFirstWord(rest, command, rest);
  }
  // As RegSvr32 does, so that libraries and packages that use COM find it ready.
  const HRESULT ole = OleInitialize(nullptr);
  int result = kUsage;
  const OVString path = Unquoted(rest);
  if (command.CompareNoCase(L"/RegDLL") == 0 || command.CompareNoCase(L"/UnRegDLL") == 0) {
    if (!path.IsEmpty()) result = RegisterLibrary(path, command.CompareNoCase(L"/RegDLL") == 0) ? kDone : kFailed;
  } else if (command.CompareNoCase(L"/Install") == 0) {
    if (!path.IsEmpty()) result = InstallPackage(path, quiet) ? kDone : kFailed;
  } else if (command.CompareNoCase(L"/RegFileAssociations") == 0) {
    result = RegisterFileAssociations() ? kDone : kFailed;
  } else if (command.CompareNoCase(L"/FinishInstall") == 0) {
    result = FinishInstall() ? kDone : kFailed;
  }
  if (SUCCEEDED(ole)) OleUninitialize();
  return result;
}

bool CKitloader::RegisterLibrary(const OVString& path, bool doRegister) {
  if (path.CompareNoCase(kShellExtensionsName) == 0) {
    if (folder_.IsEmpty()) return false;
    return CallServerEntry(folder_ + kShellExtensionFile, doRegister);
  }
  return CallServerEntry(path, doRegister);
}

bool CKitloader::RegisterFileAssociations() {
  OVString stored;
  {
    OVSettings properties(L"Properties", 0);
    properties.GetString(stored, kSelectedTypesValue, OVString(L"NONE"));
  }
  OVStringArray selected;
  if (stored != L"NONE") selected.Split(stored, L";", false, true);

  OVStringArray known;
  OVFileTypeTable::GetKnownExtensions(known);
  {
    OVAssociationContext context{OVString(L"Kitloader")};
    for (int i = 0; i < known.GetCount(); ++i) {
      const OVString& extension = known[i];
      // A type the product cannot open (no launcher) is given back even when chosen:
      // an earlier installation may have claimed it.
      if (selected.Find(extension, false, true) >= 0 && context.CanClaimExtension(extension)) {
        context.RegisterExtension(extension, true, OVString());
      } else if (context.IsFileTypeAssociated(extension)) {
        context.RegisterExtension(extension, false, OVString());
      }
    }
  }
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  return true;
}

bool CKitloader::InstallPackage(const OVString& path, bool quiet) {
  CPluginPackage package(!quiet, !quiet, false);
  if (!package.Open(path) || !package.Install(false)) return false;
  package.Cleanup();
  return true;
}

bool CKitloader::FinishInstallEntry(const OVString& entry) {
  OVString first;
  OVString second;
  if (!SplitEntry(entry, first, second) || !IsFullLocalPath(first)) return false;
  if (second == ovsetup::kDeleteFileMark) return DeleteFileForced(first) || !IsExistingFile(first);
  if (second == ovsetup::kRegisterFileMark) return RegisterDllInProcess(first, true);
  // A staged copy, from the installation's staging folder only.
  if (!ovsetup::IsPathInsideFolder(first, folder_ + L"Setup\\") || !IsExistingFile(first)) return false;
  // A package whose installation failed: installed now, quietly, as the installer would.
  if (second.IsEmpty()) return InstallPackage(first, true);
  if (!IsFullLocalPath(second)) return false;
  SetFileAttributesW(second, FILE_ATTRIBUTE_NORMAL);
  return MoveFileExW(first, second, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != FALSE;
}

bool CKitloader::FinishInstall() {
  OVSettings finalize(kFinalizeNode, 0);
  if (!finalize.IsOpen()) return true;
  bool allDone = true;
  // The files first (a library is registered once its new copy is in place), each kind
  // in its own numbering, up to the first number missing.
  for (const wchar_t* kind : {L"Install File (%d)", L"Delete File (%d)", L"Register File (%d)"}) {
    for (int number = 0;; ++number) {
      OVString entry;
      finalize.GetString(entry, OVString(kind, OVFormatArg(number)));
      if (entry.IsEmpty()) break;
      if (!FinishInstallEntry(entry)) allDone = false;
    }
  }
  finalize.ClearValues();
  // The staging folder goes once nothing waits in it any more.
  RemoveDirectoryW(folder_ + L"Setup");
  return allDone;
}
