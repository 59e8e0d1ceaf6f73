#pragma once
// CPluginPackage: one plug-in package during its installation. A package file (".qzp",
// an XML "QZPF" document or, when it does not parse as XML, an INI file) names an
// archive and says what to do with its contents: package-level actions choose how the
// archive is unpacked (UNZIPDIR, INSTALLSKIN/INSTALLMINISKIN, INSTALLMEDIA/PREVIEWMEDIA,
// NONE) and cleaned up (DONT_CLEANUP, SAVE_DIR_STRUCT); file actions copy, register,
// run or delete each named file and write registry values. What was copied, created and
// written is recorded below the settings node "Plugins\Uninstall\<package name>" as
// values "0", "1", ... (value "0" the last record), so that an uninstall reading them in
// number order undoes the work in reverse.
//
// Package files and archives come from outside, so:
// - a file name of the package is a relative path that stays inside the work folder
//   (IsSafeRelativePath, core/OVRelativePath.h); a name given as a full path ("URL"
//   file type) must lie inside the work folder or the program folder; copy targets and
//   the folders of COPY_DIRECTORY and DELETE_DIRECTORY stay inside their destination;
//   the package name becomes one cleaned folder name and may hold no separator;
// - archives are unpacked by the tools module's unzipper, which refuses an archive with
//   any such name before writing anything;
// - code the package runs (RUN, EXECUTE), hands to Kitloader (INSTALL), registers
//   (REGISTER, REG_...) or copies anywhere (any program image, "MZ", whatever its
//   extension, by any COPY_ action, folder copies included), and any file it places in
//   the system or Windows folder (COPY_SYSDIR, COPY_WINDIR), must carry a valid
//   Authenticode signature (IsTrustedPackageCode), as every downloaded
//   program of the product must; libraries are loaded by full path only;
// - REGISTRY writes only below the maker's own keys ("Software\Orvane\" of the user or
//   the machine part), never autostart or class entries of the system.
// A refused name, file or value fails the package with a text that says why.
//
// Threading: the UI thread (the Installing page's plug-in step).

#include <windows.h>

#include "core/OVOwnedPtr.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "core/OVXMLDoc.h"

class CPluginPackage {
 public:
  // The Installing page passes false, false, true.
  CPluginPackage(bool confirmActions, bool showErrors, bool skipProductControl);
  ~CPluginPackage();
  CPluginPackage(const CPluginPackage&) = delete;
  CPluginPackage& operator=(const CPluginPackage&) = delete;

  // ---- Reading, fetching and running (packages/CPluginPackage.cpp) ----
  // Reads the package file (downloaded first when path begins with "http://" in any
  // case). True when it names at least one package action, a name (without '\' or '/')
  // and an archive.
  bool Open(const OVString& path);
  OVString GetName() const { return packageName; }
  OVString GetWorkFolder() const { return workFolder; }
  // Fetches the archive (a local one beside or relative to the package file, else a
  // download) and runs the package. False on any failure or when the person declines.
  bool Install(bool delayProgress);
  // After a successful Install: the unpack folder goes, unless DONT_CLEANUP or NONE.
  void Cleanup();
  // The reason of the last failure; "none" while nothing failed.
  OVString GetErrorText() const { return errorText; }
  const OVStringArray& GetUninstallRecords() const { return uninstallRecords; }

  // Unpacks by kind, runs the file actions, deletes a downloaded archive, and reports a
  // failure (the shared flag "InstallPackageError" and, with showErrors, a box).
  bool Run();
  bool RunActions();
  // Whether the package-level actions hold word (any case, whole word).
  bool HasPackageAction(const wchar_t* word) const;

  // ---- Actions (packages/CPackageActions.cpp) ----
  // One file action. path: the file's current path (a copy changes it); folder: the
  // work folder (a folder copy changes it); firstPath: the path as first resolved;
  // fileValue: the file name as the package writes it. False (errorText set) when the
  // action failed; a command that is not known is passed over.
  bool DoAction(OVString& path, OVString& folder, const OVString& firstPath, const OVString& fileValue,
                const OVString& command, const OVString& parameter);
  // Unpacks archivePath into folder through the tools module's unzipper.
  bool UnzipArchive(const OVString& archive, const OVString& folder) const;
  // Copies every file and folder of source into destination, recording each ("F", "D").
  bool CopyFolder(const OVString& source, const OVString& destination, bool move);
  // The destination folder of a COPY_ command, with one trailing backslash; "" when the
  // parameter would leave the program folder.
  OVString GetCopyDestination(const OVString& command, const OVString& parameter) const;

 private:
  bool ReadXmlForm();
  void ReadIniForm();
  bool UnpackArchive();
  bool InstallSkin();
  // Records the installed skin's folder (workFolder) and everything in it ("D", "F"),
  // which the uninstaller removes by these records.
  void RecordInstalledSkin();
  // The path of a file of the package; "" (errorText set) when it is not allowed.
  OVString ResolveFile(const OVString& fileValue, bool asWritten);
  bool RunFileActions(const OVString& fileValue, bool asWritten, const OVStringArray& commands,
                      const OVStringArray& parameters);
  bool WriteRegistryValue(const OVString& parameter);
  bool CheckCode(const OVString& path);
  // CheckCode for every program image below folder (links not followed); false at the
  // first that fails.
  bool CheckFolderCode(const OVString& folder);
  void SetFailureFlag() const;
  void WriteUninstallRecords() const;

 public:
  // ---- The package's state (fields named as the product's record) ----
  OVStringArray uninstallRecords;
  OVString packageFile;
  OVString packageName;
  OVString packageUrl;
  OVString packageVersion;
  OVStringArray packageActions;
  OVString tempFolder;
  OVString urlFileName;
  OVString workFolder;
  OVString archivePath;
  bool archiveIsLocal = false;
  bool confirmActions = false;
  bool showErrors = false;
  bool skipProductControl = false;
  OVOwnedPtr<OVXMLDoc> packageXml;
  OVString errorText;

 private:
  // The folder UNZIPDIR unpacked into: what Cleanup removes (the work folder may have
  // moved on to an installed copy meanwhile).
  OVString unpackFolder_;
};

namespace ovsetup {

// The name of the shared memory that flags a failed package to the installer.
constexpr const wchar_t* kInstallPackageErrorName = L"InstallPackageError";

// Whether a file a package brings may run or be loaded: its Authenticode signature
// verifies (WinVerifyTrust) to a root the machine trusts.
bool IsTrustedPackageCode(const OVString& path);
// Tests only: the check to use in place of the signature check (null restores it); no
// library a test builds is signed.
using PackageCodeCheck = bool (*)(const OVString& path);
void SetPackageCodeCheckForTesting(PackageCodeCheck check);

}  // namespace ovsetup
