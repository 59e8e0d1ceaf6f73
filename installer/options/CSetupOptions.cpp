// The setup options: Install.xml, the command-line switches, the folders and the
// lookups over them.

#include "installer/options/CSetupOptions.h"

#include "core/OVXMLDoc.h"
#include "installer/options/CSetupPaths.h"
#include "installer/options/CSetupProduct.h"
#include "installer/options/CSetupRegistry.h"
#include "system/files/OVFileList.h"
#include "system/files/OVFileNames.h"
#include "system/info/OVVersionInfo.h"
#include "system/paths/OVPaths.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/registry/OVRegKey.h"

namespace {

// Switch names in the order they are tested; the first whose name begins the part wins.
enum SwitchKind { kDistributorID, kSilent, kUpgrade, kNoAssociations, kNoDependencies, kNoUpgrade, kNoRun };
// Pairs the text looked for in a part with the field ParseSwitches then sets.
struct SwitchName {
  const wchar_t* name;
  SwitchKind kind;
};
// No name here begins with another, so today the order decides nothing. A longer name that extends
// one of these must stand before it, or the shorter one takes its parts.
constexpr SwitchName kSwitches[] = {
    {L"DistributorID", kDistributorID},
    {L"Silent", kSilent},
    {L"Upgrade", kUpgrade},
    {L"NoAssociations", kNoAssociations},
    {L"NoDependencies", kNoDependencies},
    {L"NoUpgrade", kNoUpgrade},
    {L"NoRun", kNoRun},
};

// The folder above folder (which ends with '\'), with its trailing backslash; "" for a
// drive root or a folder without a parent part.
OVString ParentFolder(const OVString& folder) {
  OVString trimmed(folder);
  // "C:\Setup\" becomes "C:\Setup", so the last separator is at 2 and Left(3) gives "C:\".
  // Untrimmed, the search would find the end backslash and return the folder itself.
  trimmed.TrimRightChar(L'\\');
  const int separator = trimmed.ReverseFind(L'\\');
  // "C:\" is trimmed to "C:", which has no backslash, so the search gives -1.
  if (separator <= 0) return OVString();
  return trimmed.Left(separator + 1);
}

// A folder named by Install.xml, existing; else "". Install.xml is the package's own
// file, laid out by whoever made the package: its folders may lie anywhere (a full path,
// a share, beside the installer's folder through ".."), unlike the names the installer
// takes from plug-in packages.
OVString ResolveXmlFolder(const OVString& xmlFolder, const OVString& text) {
  OVString folder = ResolveRelativePath(text, xmlFolder);
  // Callers append file names directly, so the backslash has to be there.
  folder.FixTrailingBackslash();
  return FolderExists(folder) ? folder : OVString();
}

}  // namespace

CSetupOptions::CSetupOptions() {
  // Goes through the setter so that the path gets the trailing backslash the concatenations below
  // rely on.
  SetInstallerFolder(GetExeFolder());
}

CSetupOptions& GetSetupOptions() {
  // Built at the first call, so code running during static initialization also gets a finished
  // record.
  static CSetupOptions options;
  return options;
}

void CSetupOptions::SetInstallerFolder(const OVString& folder) {
  installerFolder_ = folder;
  installerFolder_.FixTrailingBackslash();
}

OVString CSetupOptions::GetPayloadFolder() const {
  return installerFolder_ + L"Auralith\\";
}

OVString CSetupOptions::GetSystemFolder() const {
  // The leading :: picks the free function; without it the member would call itself.
  return systemFolderForTesting_.IsEmpty() ? ::GetSystemFolder() : systemFolderForTesting_;
}

void CSetupOptions::SetDestinationFolder(const OVString& folder) {
  destinationFolder_ = folder;
  destinationFolder_.FixTrailingBackslash();
}

// The defaults are set before the file is looked for, so each early return leaves them usable.
// "Support\" is added first and thus wins in FindSupportFile. The list is appended to, so a second
// call on the same record would add the folders again.
bool CSetupOptions::ReadInstallXml() {
  supportFolders.Add(installerFolder_ + L"Support\\");
  libraryFolder = installerFolder_ + L"Library\\";

  OVString xmlFolder = installerFolder_;
  // The parent counts only when no file lies beside the installer; a file there that cannot be
  // used still hides the parent's.
  if (!FileExists(xmlFolder + L"Install.xml", false)) xmlFolder = ParentFolder(installerFolder_);
  if (xmlFolder.IsEmpty()) return true;

  OVXMLDoc document;
  if (!document.LoadFile(xmlFolder + L"Install.xml") || !document.FindElement(L"OVIC")) return true;
  const double version = OVString::ParseDouble(document.GetCurrentAttribute(L"version"), nullptr, true);
  // "1" and "2.5" pass; "0.9" drops the whole file, its downgrade rule included.
  if (version < 1.0) return true;
  if (!document.FindChild(L"Settings", true) || !document.EnterElement()) return true;

  const OVString supportFiles = document.FindChildText(L"SupportFiles");
  if (!supportFiles.IsEmpty()) {
    const OVString folder = ResolveXmlFolder(xmlFolder, supportFiles);
    if (!folder.IsEmpty()) supportFolders.Add(folder);
  }
  const OVString allowDowngradeText = document.FindChildText(L"AllowDowngrade");
  // An empty or absent element keeps the current value; "0" gives false and "7" true.
  if (!allowDowngradeText.IsEmpty()) allowDowngrade = OVString::ParseInt(allowDowngradeText) != 0;
  const OVString bundledMedia = document.FindChildText(L"BundledMedia");
  if (!bundledMedia.IsEmpty()) {
    const OVString folder = ResolveXmlFolder(xmlFolder, bundledMedia);
    if (!folder.IsEmpty()) mediaFolder = folder;
  }
  document.LeaveElement();
  return true;
}

bool CSetupOptions::ParseSwitches(const OVString& commandLine) {
  OVStringArray parts;
  // "/Silent/NoRun" gives "", "Silent" and "NoRun", so index 0 is the text before the first slash.
  parts.Split(commandLine, L"/", false, true);
  // What stands before the first "/" is never a switch.
  for (int i = 1; i < parts.GetCount(); ++i) {
    const OVString part = parts.Get(i);
    for (const SwitchName& entry : kSwitches) {
      const int nameLength = static_cast<int>(wcslen(entry.name));
      // Only the beginning has to match, so "silentLY" counts as Silent.
      if (part.GetLength() < nameLength || part.CompareBeginning(entry.name, false, 1) != 0) continue;
      switch (entry.kind) {
        case kDistributorID:
          // What follows the name is kept as it stands apart from outer blanks:
          // "DistributorID=ACME" gives "=ACME".
          distributorID = part.MidToEnd(nameLength);
          distributorID.Trim();
          break;
        case kSilent:
          silent = true;
          break;
        case kUpgrade:
          upgrade = true;
          break;
        case kNoAssociations:
          noAssociations = true;
          break;
        case kNoDependencies:
          noDependencies = true;
          break;
        case kNoUpgrade:
          noUpgrade = true;
          break;
        case kNoRun:
          noRun = true;
          break;
      }
      // The breaks above leave only the switch; this one ends the search, so a part sets at most
      // one option.
      break;
    }
  }
  return true;
}

bool CSetupOptions::CanSkipPage(int expressRule, int portableRule) const {
  if (silent) return true;
  // A failed express rule does not settle the answer: a run that is also portable still gets its
  // own rule tried.
  if (express && (expressRule == 0 || (expressRule == 2 && earlierInstallationFound))) return true;
  return portable && (portableRule == 0 || (portableRule == 2 && earlierInstallationFound));
}

OVString CSetupOptions::FindSupportFile(const OVString& name, bool mustExist) const {
  for (int i = 0; i < supportFolders.GetCount(); ++i) {
    const OVString path = supportFolders.Get(i) + name;
    // With mustExist false the loop ends in its first round, without touching the disk.
    if (!mustExist || FileExists(path, false)) return path;
  }
  return OVString();
}

bool CSetupOptions::CollectPackages(OVStringArray& out) const {
  out.RemoveAll(true);
  for (int i = 0; i < supportFolders.GetCount(); ++i) {
    OVFileList packages(supportFolders.Get(i), OVString(L"qzp"), true);
    packages.CopyTo(out);
  }
  return true;
}

// Entries are appended to others without emptying it, so the caller passes an empty list unless
// older names should also block the new one.
OVString CSetupOptions::FindUninstallKey(OVString& name, OVStringArray& others, bool& found) const {
  name.Empty();
  found = true;
  const OVString prefix = ovsetup::GetProductName();
  const OVString own = ovsetup::GetInstallationName();

  OVRegKey uninstall;
  // An empty product name would be the beginning of every entry name, so the scan is left out.
  if (!prefix.IsEmpty() && uninstall.Open(ovsetup::MachineRoot(), ovsetup::kUninstallKey, KEY_READ) == ERROR_SUCCESS) {
    // Registry key names have at most 255 characters, which leaves room for the terminating null.
    wchar_t subKey[256];
    for (int index = 0; uninstall.GetSubKeyName(index, subKey, 256); ++index) {
      const OVString entryName(subKey);
      if (entryName.CompareBeginning(prefix, false, 1) != 0) continue;
      OVRegKey entry;
      if (entry.Open(ovsetup::MachineRoot(), OVString(ovsetup::kUninstallKey) + L"\\" + entryName, KEY_READ) !=
          ERROR_SUCCESS) {
        continue;
      }
      if (entry.GetString(L"Publisher", L"").CompareNoCase(ovsetup::kPublisher) != 0) continue;
      // This comparison heeds letter case, unlike the prefix test: an entry differing only in case
      // goes to others, and the loop below then numbers the new name.
      if (entryName == own) {
        name = entryName;
      } else {
        others.Add(entryName);
      }
    }
  }

  if (name.IsEmpty()) {
    found = false;
    name = own;
    // Registry key names ignore letter case, and so does the search for a free one.
    while (others.Find(name, false, true) >= 0) name.IncrementNumberSuffix(false);
  }
  return name;
}

bool CSetupOptions::IsInstalledCopyCurrent() const {
  if (allowDowngrade || !earlierInstallationFound) return false;
  const OVString programFile = ovsetup::GetProgramFileName();
  const uint64_t installed = ReadFileVersion64(GetProgramFolder() + programFile);
  const uint64_t payload = ReadFileVersion64(GetPayloadFolder() + programFile);
  // Equal versions count as current, so running the same package again also gives true.
  return installed >= payload;
}
