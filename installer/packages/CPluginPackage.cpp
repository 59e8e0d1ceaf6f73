/*
 * Takes one plug-in package from its description file to an installed state. Open fills the
 * package fields from an XML or INI file, Install settles where the archive comes from and hands
 * over to Run, and Run unpacks by kind, performs the file actions and flags a failure. The steps
 * pass their results on through fields such as archivePath and workFolder. Open must have returned
 * true before Install, and Cleanup comes last, because it deletes the folder the file actions read
 * from. Whether packageXml holds a document tells the later steps which form to read.
 */
#include "installer/packages/CPluginPackage.h"

#include <windows.h>

#include <cwchar>

#include "core/OVRelativePath.h"
#include "installer/components/CDependencyInstaller.h"
#include "installer/options/CSetupProduct.h"
#include "installer/packages/CFileDownloader.h"
#include "system/dialogs/OVMessageBox.h"
#include "system/files/OVFileNames.h"
#include "system/files/OVFolders.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVFilename.h"
#include "system/paths/OVPaths.h"
#include "system/process/OVSharedMemory.h"
#include "system/settings/OVSettings.h"
#include "system/transfers/OVFileLoader.h"

namespace {

// Values of the INI form are read up to this many characters.
constexpr DWORD kIniValueLength = 512;
// Numbered files and actions of the INI form end at the first gap, and at this count.
constexpr int kMaxNumbered = 10000;

// Null means that the signature check decides. The pointer is shared by the whole process, so
// whoever sets it has to put null back.
ovsetup::PackageCodeCheck codeCheckForTesting = nullptr;

bool BeginsWith(const OVString& text, const wchar_t* prefix, bool ignoreCase) {
  const size_t length = wcslen(prefix);
  // The length test comes first, so a text shorter than the prefix never matches; an empty prefix
  // matches any text.
  if (static_cast<size_t>(text.GetLength()) < length) return false;
  return ignoreCase ? _wcsnicmp(text, prefix, length) == 0 : wcsncmp(text, prefix, length) == 0;
}

// A missing file, section or key reads as "", just like an empty value. The numbered loops in
// RunActions use that as their end mark. The buffer holds 511 characters and the terminator; a
// longer value is cut there.
OVString ReadIniValue(const OVString& file, const wchar_t* section, const OVString& key) {
  wchar_t buffer[kIniValueLength] = {};
  GetPrivateProfileStringW(section, key, L"", buffer, kIniValueLength, file);
  return OVString(buffer);
}

// "File" values of the INI form that begin with "URL" name their file by the text
// from the fifth character on, used as written.
bool SplitUrlValue(const OVString& value, OVString& path) {
  if (!BeginsWith(value, L"URL", false)) return false;
  // "URL:C:\a.txt" gives "C:\a.txt". A value of four characters or fewer still counts as a URL
  // value, with an empty path.
  path = value.GetLength() > 4 ? value.MidToEnd(4) : OVString();
  return true;
}

}  // namespace

namespace ovsetup {

bool IsTrustedPackageCode(const OVString& path) {
  if (codeCheckForTesting != nullptr) return codeCheckForTesting(path);
  return VerifyFileSignature(path);
}

void SetPackageCodeCheckForTesting(PackageCodeCheck check) {
  codeCheckForTesting = check;
}

}  // namespace ovsetup

CPluginPackage::CPluginPackage(bool confirm, bool errors, bool skipControl)
    : confirmActions(confirm), showErrors(errors), skipProductControl(skipControl), errorText(L"none") {}

// Does not call Cleanup: the unpack folder stays on disk until the owner asks for its removal.
CPluginPackage::~CPluginPackage() = default;

// Both readers trim the words before storing them, so " unzipdir " in a package file is found as
// UNZIPDIR.
bool CPluginPackage::HasPackageAction(const wchar_t* word) const {
  return packageActions.Find(word, false, true) >= 0;
}

// ---- Reading ----

bool CPluginPackage::Open(const OVString& path) {
  OVString file = path;
  if (BeginsWith(file, L"http://", true)) {
    CFileDownloader downloader;
    downloader.SetProgress(true, false, GetLocalizedString(L"Install Package"));
    OVString target = ovsetup::MakeDownloadFileName();
    // A failed download becomes an empty name, which ends Open at the test below with packageFile
    // empty and nothing read.
    file = downloader.DownloadToFile(path, target, 0) == CFileDownloader::kOk ? target : OVString();
  }
  // The INI reader looks for a relative name in the Windows folder: only full paths.
  packageFile = file.IsEmpty() ? OVString() : GetFullPath(file);
  if (packageFile.IsEmpty()) return false;

  OVXMLDoc* document = new OVXMLDoc();
  packageXml.Assign(document, false, true);
  // Three outcomes: a QZPF root is read as XML; another root leaves all fields empty, so the last
  // test refuses it; a file that does not parse is tried as INI. Resetting packageXml is what
  // marks the INI form for Install and RunActions.
  if (document->LoadFile(packageFile)) {
    if (document->FindElement(L"/*") && document->GetTagName(document->GetCurrentElement()) == L"QZPF") {
      // The result can be passed over: a refused version returns before any field is set, and the
      // last test of Open then finds no action.
      ReadXmlForm();
    } else {
      packageXml.Reset();
    }
  } else {
    packageXml.Reset();
    ReadIniForm();
  }
  // A name with a separator would address folders and settings nodes of others.
  if (packageName.Find(L"\\") >= 0 || packageName.Find(L"/") >= 0) {
    errorText = OVString(GetLocalizedString(L"Invalid package name '%s'."), packageName);
    return false;
  }
  // The version is not required; without one RunActions writes no value below "Plugins".
  return packageActions.GetCount() > 0 && !packageName.IsEmpty() && !packageUrl.IsEmpty();
}

bool CPluginPackage::ReadXmlForm() {
  OVXMLDoc& document = *packageXml;
  document.ResetPosition();
  if (!document.FindElement(L"/*")) return false;
  OVString version = document.GetCurrentAttribute(L"version");
  // The dots go before the number is read: "2.0" becomes 20 and "2" stays 2, both accepted, while
  // "2.1" gives 21 and "1.0" gives 10, both refused.
  version.Replace(L".", L"");
  const int number = OVString::ParseInt(version);
  if (number != 20 && number != 2) return false;
  packageName = document.FindElementText(L"/*/Package/Name");
  packageUrl = document.FindElementText(L"/*/Package/URL");
  packageVersion = document.FindElementText(L"/*/Package/Version");
  OVStringArray parts;
  parts.Split(document.FindElementText(L"/*/Package/Action"), L"|", true);
  for (int i = 0; i < parts.GetCount(); ++i) {
    OVString word = parts.Get(i);
    word.Trim();
    if (!word.IsEmpty()) packageActions.Add(word);
  }
  return true;
}

void CPluginPackage::ReadIniForm() {
  OVStringArray parts;
  parts.Split(ReadIniValue(packageFile, L"Package", L"Action"), L"|", true);
  const OVString optional = ReadIniValue(packageFile, L"Package", L"ActionOpt");
  // Added after the split and therefore as one single word: a '|' inside ActionOpt does not
  // separate actions.
  if (!optional.IsEmpty()) parts.Add(optional);
  for (int i = 0; i < parts.GetCount(); ++i) {
    OVString word = parts.Get(i);
    word.Trim();
    if (!word.IsEmpty()) packageActions.Add(word);
  }
  packageName = ReadIniValue(packageFile, L"Package", L"Name");
  packageUrl = ReadIniValue(packageFile, L"Package", L"Url");
  packageVersion = ReadIniValue(packageFile, L"Package", L"Version");
}

// ---- Fetching ----

bool CPluginPackage::Install(bool delayProgress) {
  // Set first, since both the download's path and the unpack folder are built from it.
  tempFolder = GetTempFolder(true, true);

  // An archive that lies beside the package file is taken from there.
  const int slash = packageUrl.ReverseFind(L'/');
  if (slash >= 0 && !packageFile.IsEmpty() && packageUrl.GetLength() >= 4 &&
      packageUrl.Right(3).CompareNoCase(L"zip") == 0) {
    const OVString beside = GetFolderOfPath(packageFile) + packageUrl.MidToEnd(slash + 1);
    // For a URL ending in "/files/tool.zip" the name tried is "tool.zip" in the package file's
    // folder. The name comes from the package, so it must pass as a relative path before the disk
    // is asked. If either test fails, packageUrl stays as it was.
    if (IsSafeRelativePath(packageUrl.MidToEnd(slash + 1), false) && FileExists(beside, false)) packageUrl = beside;
  }

  if (!BeginsWith(packageUrl, L"http://", false) && !BeginsWith(packageUrl, L"ftp://", false)) {
    OVString local = packageUrl;
    // "archive.zip" named by "C:\p\test.qzp" becomes "C:\p\archive.zip"; a name that holds a
    // backslash is not joined to that folder.
    if (local.Find(L"\\") < 0) local = GetFolderOfPath(packageFile) + local;
    archivePath = GetFullPath(local);
    // Must be set before Run, which deletes the archive afterwards unless this says it was not
    // downloaded.
    archiveIsLocal = true;
    return Run();
  }

  urlFileName = packageUrl.MidToEnd(packageUrl.ReverseFind(L'/') + 1);
  // The URL's own three-letter extension when it is a plain one; never a stream name.
  OVString extension(L"tmp");
  const int length = urlFileName.GetLength();
  // "tool.zip" has its dot at index 4 of 8 and gives "zip". "tool.zip?x=1" has '?' at that place,
  // so the extension stays "tmp".
  if (length >= 4 && urlFileName[length - 4] == L'.') {
    const OVString candidate = urlFileName.Right(3);
    bool plain = true;
    // iswalnum also accepts letters beyond ASCII, hence the second limit.
    for (int i = 0; i < 3; ++i) plain = plain && iswalnum(candidate[i]) != 0 && candidate[i] < 0x80;
    if (plain) extension = candidate;
  }
  archivePath = MakeTempFilename(OVString(L"InstallPackage"), extension, false, true, tempFolder);

  // The question comes before the download, and only for packages with file actions: XML says so
  // itself with HasActions "1", INI by having a File1. Answering no returns without Run, so
  // neither the failure flag nor the error box appears.
  if (confirmActions) {
    const bool hasFileActions = packageXml ? packageXml->FindElementText(L"/*/Package/HasActions") == L"1"
                                           : !ReadIniValue(packageFile, L"Action", L"File1").IsEmpty();
    if (hasFileActions) {
      const OVString question = ovsetup::GetProgramName() +
                                GetLocalizedString(L" is about to install a component.  Do you wish to continue?");
      if (ShowMessageBoxEx(question, GetLocalizedString(L"Confirm Action"), MB_YESNO, IDYES, IDNO) != IDYES) {
        return false;
      }
    }
  }

  OVFileLoader loader;
  loader.SetProgressWindow(true, delayProgress, true, packageName, true);
  OVFilename target(archivePath);
  // The abort flag is asked even after a successful result, so a cancelled download is not
  // installed. The partial file goes, and Run with its failure report is not reached.
  if (!loader.DownloadToFile(OVFilename(packageUrl), target, 0) || loader.GetAbortFlag()->IsSet()) {
    DeleteFileForced(archivePath);
    return false;
  }
  archivePath = target.GetPath();
  workFolder = GetFolderOfPath(archivePath);
  return Run();
}

// ---- Running ----

bool CPluginPackage::Run() {
  // The downloaded archive, kept apart: a skin installation renames archivePath.
  const OVString downloadedArchive = archiveIsLocal ? OVString() : archivePath;
  bool done = false;
  // Media packages use the download itself and NONE packages have none: they keep it.
  // Every other download (a package without a kind too) is removed afterwards.
  bool keepsArchive = false;
  // The first match wins: a package naming both UNZIPDIR and INSTALLSKIN is unpacked as UNZIPDIR.
  if (HasPackageAction(L"UNZIPDIR")) {
    done = UnpackArchive();
  } else if (HasPackageAction(L"INSTALLSKIN") || HasPackageAction(L"INSTALLMINISKIN")) {
    done = InstallSkin();
    // Recorded before the file actions run, so the skin's records come first in the list and are
    // undone last.
    if (done) RecordInstalledSkin();
  } else if (HasPackageAction(L"INSTALLMEDIA") || HasPackageAction(L"PREVIEWMEDIA")) {
    // Empty only for a local archive; Install has already set the folder of a download.
    if (workFolder.IsEmpty()) workFolder = GetFolderOfPath(archivePath);
    keepsArchive = true;
    done = true;
  } else if (HasPackageAction(L"NONE")) {
    workFolder = GetFolderOfPath(packageFile);
    keepsArchive = true;
    done = true;
  } else {
    errorText = GetLocalizedString(L"The package names no known kind of archive.");
  }
  if (done) done = RunActions();
  if (!keepsArchive && !downloadedArchive.IsEmpty() && !HasPackageAction(L"DONT_CLEANUP")) {
    DeleteFileForced(downloadedArchive);
  }
  if (!done) {
    SetFailureFlag();
    if (showErrors) {
      ShowMessageBox(OVString(GetLocalizedString(L"Failed to install package.\r\n\r\nMore Info: %s\r\nURL: %s"),
                              GetLocalizedString(errorText), GetLocalizedString(packageUrl)),
                     GetLocalizedString(L"Information"));
    }
  }
  return done;
}

void CPluginPackage::SetFailureFlag() const {
  OVSharedMemory flag;
  // If the memory cannot be created the flag is simply not set; the result of Run stays the same.
  // Nothing here sets it back to 0, which is left to the reader.
  if (flag.Create(ovsetup::kInstallPackageErrorName, 4)) *static_cast<volatile LONG*>(flag.GetView()) = 1;
}

bool CPluginPackage::UnpackArchive() {
  OVString name = packageName;
  CleanFilename(name, false, L'_', true);
  const OVString folder = tempFolder + name + L"\\";
  // This test has to stand before the first DeleteFolderTree: that call removes a whole tree, and
  // its path is built from a name the package chose.
  if (!IsSafeRelativePath(name, false)) {
    errorText = OVString(GetLocalizedString(L"Invalid package name '%s'."), packageName);
    return false;
  }
  // Clears what an earlier run left, for instance under DONT_CLEANUP, so that old files do not mix
  // with the new ones.
  DeleteFolderTree(folder, nullptr);
  if (!UnzipArchive(archivePath, folder)) {
    // What a broken archive let through before it failed goes with it.
    DeleteFolderTree(folder, nullptr);
    errorText = OVString(GetLocalizedString(L"Failed to unzip file '%s'."), archivePath);
    return false;
  }
  workFolder = folder;
  unpackFolder_ = folder;
  return true;
}

// Runs the actions of one file in order. path and workFolder go to DoAction by reference, so a
// copy moves the following actions on to the copy, while firstPath keeps the unpacked file.
// commands and parameters are parallel and need equal counts. The first failure ends the run.
bool CPluginPackage::RunFileActions(const OVString& fileValue, bool asWritten, const OVStringArray& commands,
                                    const OVStringArray& parameters) {
  OVString path = ResolveFile(fileValue, asWritten);
  if (path.IsEmpty()) return false;
  const OVString firstPath = path;
  for (int i = 0; i < commands.GetCount(); ++i) {
    if (!DoAction(path, workFolder, firstPath, fileValue, commands.Get(i), parameters.Get(i))) return false;
  }
  return true;
}

bool CPluginPackage::RunActions() {
  if (packageXml) {
    OVXMLDoc& document = *packageXml;
    document.ResetPosition();
    if (document.FindElement(L"/*/Actions")) {
      for (bool entry = document.FindChild(L"FileEntry", true); entry;
           entry = document.FindChild(L"FileEntry", false)) {
        OVString file;
        OVString fileType;
        OVStringArray commands;
        OVStringArray parameters;
        // Each EnterElement needs its LeaveElement, or the next FindChild would search on the
        // wrong level. The actions are only collected here and run after the entry is read, so
        // File may also stand behind them.
        document.EnterElement();
        for (bool child = document.FindChild(nullptr, true); child; child = document.FindChild(nullptr, false)) {
          const int element = document.GetCurrentChild();
          const OVString tag = document.GetTagName(element);
          if (tag == L"File") file = document.GetElementText(element);
          if (tag == L"FileType") fileType = document.GetElementText(element);
          if (tag != L"Action") continue;
          OVString command;
          OVString parameter;
          document.EnterElement();
          for (bool part = document.FindChild(nullptr, true); part; part = document.FindChild(nullptr, false)) {
            const int partElement = document.GetCurrentChild();
            const OVString partTag = document.GetTagName(partElement);
            if (partTag == L"Command") command = document.GetElementText(partElement);
            if (partTag == L"Param") parameter = document.GetElementText(partElement);
          }
          document.LeaveElement();
          // Both are added even when empty, which keeps the two arrays at the same index.
          commands.Add(command);
          parameters.Add(parameter);
        }
        document.LeaveElement();
        if (!RunFileActions(file, fileType.CompareNoCase(L"URL") == 0, commands, parameters)) return false;
      }
    }
  } else {
    for (int number = 1; number <= kMaxNumbered; ++number) {
      const OVString key(L"File%d", OVFormatArg(number));
      const OVString value = ReadIniValue(packageFile, L"Action", key);
      // With File1 and File3 but no File2, only File1 runs, and that is no failure.
      if (value.IsEmpty()) break;
      OVStringArray commands;
      OVStringArray parameters;
      for (int index = 1; index <= kMaxNumbered; ++index) {
        const OVString action = ReadIniValue(packageFile, L"Action", OVString(L"%sAction%d", key, index));
        if (action.IsEmpty()) break;
        // "EXECUTE /a DONTWAIT" splits at the first blank into the command EXECUTE and the
        // parameter "/a DONTWAIT".
        const int blank = action.Find(L" ");
        commands.Add(blank < 0 ? action : action.Left(blank));
        parameters.Add(blank < 0 ? OVString() : action.MidToEnd(blank + 1));
      }
      OVString written;
      const bool asWritten = SplitUrlValue(value, written);
      if (!RunFileActions(asWritten ? written : value, asWritten, commands, parameters)) return false;
    }
  }

  // Reached only when every action succeeded. The version's record is added last, so it becomes
  // value "0" of the uninstall node.
  if (!packageVersion.IsEmpty()) {
    OVSettings plugins(L"Plugins", 1);
    plugins.SetString(packageName, packageVersion);
    uninstallRecords.Add(L"V" + plugins.GetPath() + L"\\" + packageName);
  }
  WriteUninstallRecords();
  return true;
}

void CPluginPackage::WriteUninstallRecords() const {
  // With three records, value "0" gets the third and value "2" the first. With none, no node is
  // written.
  const int count = uninstallRecords.GetCount();
  if (count == 0) return;
  OVSettings node(OVString(L"Plugins\\Uninstall\\") + packageName, 1);
  // Value "0" holds the last record, so that reading in number order undoes in reverse.
  for (int i = 0; i < count; ++i) node.SetString(OVString(L"%d", OVFormatArg(i)), uninstallRecords.Get(count - 1 - i));
}

void CPluginPackage::Cleanup() {
  // An empty work folder means that no archive was fetched or unpacked.
  if (workFolder.IsEmpty() || HasPackageAction(L"DONT_CLEANUP") || HasPackageAction(L"NONE")) return;
  // Only the folder this package unpacked into goes: never an installed skin, the
  // download folder other files share, or the destination of a folder copy, which the
  // work folder names after COPY_... "*.*".
  if (!unpackFolder_.IsEmpty()) DeleteFolderTree(unpackFolder_, nullptr);
}
