#pragma once
// Settings migration and clean-up. An installation over the previous major version
// copies that version's registry tree into the current one, rewriting the texts that
// name the old version or the old installation folder, and carries the old library
// folder over; the clean-up moves settings nodes to their new paths and deletes
// obsolete ones; and a fresh or portable installation takes over the library that ships
// with the installer.
//
// The previous version's "Library" value is outside input: an XMLPH property set read
// through OVPropertySet::FromXML (the XML reader's limits apply); only its
// "LibraryPath" is used, and only when it names an existing folder.
//
// Threading: the UI thread, inside the install engine's step.

#include <windows.h>

#include "core/OVString.h"
#include "core/OVStringArray.h"

class CSetupOptions;

class CSettingsMigration {
 public:
  explicit CSettingsMigration(const CSetupOptions& options) : options_(options) {}

  // The previous version's settings copied into the current version's (not for portable
  // installations, over the product's own earlier installation or with NoUpgrade, and
  // only for the installation that follows the previous version; without the previous
  // version's tree nothing is touched). True when it ran.
  bool MigratePreviousVersion();

  // Copies the values and sub-keys of source into destination, which is emptied first
  // (a source that cannot be opened copies nothing and leaves destination as it is);
  // string values get every text of the find list replaced by its partner, in one pass;
  // sub-keys named in skip (top level only, whole names ignoring case) stay behind.
  void CopyRegistryTree(HKEY sourceRoot, const OVString& sourceKey, HKEY destinationRoot,
                        const OVString& destinationKey, const OVStringArray* skip);

  const OVStringArray& GetFindTexts() const { return findTexts_; }
  const OVStringArray& GetReplaceTexts() const { return replaceTexts_; }

 private:
  void CopyTree(HKEY sourceRoot, const OVString& sourceKey, HKEY destinationRoot, const OVString& destinationKey,
                const OVStringArray* skip, int depth);

  const CSetupOptions& options_;
  OVStringArray findTexts_;
  OVStringArray replaceTexts_;
};

// Settings nodes moved to their new paths, and nodes and values of earlier versions
// deleted.
void RemoveObsoleteSettings();

// A fresh or portable installation takes over the installer's library folder. When the
// folder holds settings ("Settings\" not empty), they are handed to the tools module's
// export, and only where it exported them are the person's nodes and values that they
// replace deleted ("CD Writer", "Installer", "Library Specific", "Portable Devices",
// "DLNA\Servers", the library values of "Properties"); an export that fails deletes
// nothing. False when it does not apply.
bool CloneInstallerLibrary(const CSetupOptions& options);

namespace ovsetup {

// The installation that migrates, the one it migrates from, and their trees below the
// user's registry root.
constexpr const wchar_t* kCurrentInstallationName = L"Cantorium 18";
constexpr const wchar_t* kPreviousInstallationName = L"Cantorium 17";
constexpr const wchar_t* kPreviousTree = L"Software\\Orvane\\Cantorium 17";
constexpr const wchar_t* kCurrentTree = L"Software\\Orvane\\Cantorium 18";

// Tests only: what CloneInstallerLibrary asks to export the settings, in place of the
// tools module's export (null restores it).
using SettingsExportFunction = bool (*)(int kind, const wchar_t* folder);
void SetSettingsExportForTesting(SettingsExportFunction function);

}  // namespace ovsetup
