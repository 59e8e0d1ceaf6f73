// Settings migration from the previous major version, the clean-up of obsolete settings
// and the take-over of the installer's library.

#include "installer/migration/CSettingsMigration.h"

#include <vector>

#include "core/OVPropertySet.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupProduct.h"
#include "installer/options/CSetupRegistry.h"
#include "system/files/OVCopyPlan.h"
#include "system/files/OVFileNames.h"
#include "system/files/OVFolders.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/registry/OVRegKey.h"
#include "system/settings/OVSettings.h"

namespace {

// Registry trees are at most this deep here; a deeper one is cut off there rather than
// recursed into without end.
constexpr int kMaxTreeDepth = 64;
constexpr int kMaxNameCharacters = 16384;

const wchar_t* const kSkippedSubKeys[] = {L"Installer", L"Dependencies"};

const wchar_t* const kObsoleteProperties[] = {
    L"Install - Start Version",
    L"Install - Create Start Menu",
    L"EPG - MC2XML Executable",
    L"STBChannel - MC2XML Executable",
    L"Rename From Info - Base Path",
    L"Rename From Info - Use Filename Rule",
    L"Rename From Info - Use Directory Rule",
    L"Rename From Info - Use Find & Replace",
    L"Rename From Info - Smart Multi-Artist Handling",
    L"Rename From Info - Find",
    L"Rename From Info - Replace",
};

const wchar_t* const kClonedProperties[] = {
    L"Library",
    L"Library Directory",
    L"Library Name",
    L"Import - Last Import Single Folder",
    L"Install - Number Runs Total",
    L"Install - Number Runs After Last Install",
    L"Install - First Install Date",
    L"Install - First Install",
};

// The tools module's export of the settings to a folder, or the tests' stand-in.
ovsetup::SettingsExportFunction g_exportSettingsToFolder = &ExportSettingsToFolder;

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// The names of the key's values (or sub-keys), read before anything is changed.
std::vector<std::wstring> ValueNames(HKEY key) {
  std::vector<std::wstring> names;
  std::vector<wchar_t> name(kMaxNameCharacters);
  for (DWORD index = 0;; ++index) {
    DWORD length = kMaxNameCharacters;
    if (RegEnumValueW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name.data(), length);
  }
  return names;
}

std::vector<std::wstring> SubKeyNames(HKEY key) {
  std::vector<std::wstring> names;
  std::vector<wchar_t> name(256);
  for (DWORD index = 0;; ++index) {
    DWORD length = 256;
    if (RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name.data(), length);
  }
  return names;
}

// The raw data of one value; false when it cannot be read.
bool ReadValue(HKEY key, const std::wstring& name, DWORD& type, std::vector<BYTE>& data) {
  DWORD size = 0;
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  data.assign(size + sizeof(wchar_t), 0);  // room for a terminator a string may lack
  DWORD got = size;
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &got) != ERROR_SUCCESS) return false;
  data.resize(got);
  return true;
}

}  // namespace

bool CSettingsMigration::MigratePreviousVersion() {
  if (options_.portable || options_.earlierInstallationFound || options_.noUpgrade) return false;
  findTexts_.RemoveAll(true);
  replaceTexts_.RemoveAll(true);
  if (ovsetup::GetInstallationName() != ovsetup::kCurrentInstallationName) return false;

  const HKEY user = ovsetup::UserRoot();
  // Without a previous version there is nothing to carry over; the copy would only
  // empty the current tree, and with it the settings of an earlier installation of this
  // version (one uninstalled and installed again) and those just taken over.
  {
    OVRegKey previous;
    if (previous.Open(user, ovsetup::kPreviousTree, KEY_READ) != ERROR_SUCCESS) return false;
  }
  {
    OVRegKey properties;
    properties.Open(user, OVString(ovsetup::kPreviousTree) + L"\\Properties", KEY_READ);
    OVPropertySet library;
    if (library.FromXML(properties.GetString(L"Library", L""), OVString(L"XMLPH"), 1.0)) {
      OVString libraryPath = library.GetString(L"LibraryPath", L"");
      OVString previousData = GetOrvaneDataFolder();
      previousData.Replace(ovsetup::kCurrentInstallationName, ovsetup::kPreviousInstallationName);
      libraryPath.Replace(L"[App Data Path]", previousData);
      libraryPath.FixTrailingBackslash();
      if (!libraryPath.IsEmpty() && FolderExists(libraryPath)) {
        CopyFolder(libraryPath, GetOrvaneDataFolder() + L"Library\\", true);
      }
    }
  }

  findTexts_.Add(ovsetup::kPreviousInstallationName);
  replaceTexts_.Add(ovsetup::kCurrentInstallationName);

  OVRegKey installer;
  installer.Open(user, OVString(ovsetup::kPreviousTree) + L"\\Installer", KEY_READ);
  const OVString previousFolder = installer.GetString(L"Install Directory", L"");
  const OVString destination = options_.GetDestinationFolder();
  if (!previousFolder.IsEmpty() && previousFolder.CompareNoCase(destination) != 0) {
    findTexts_.Add(previousFolder);
    replaceTexts_.Add(destination);
  }

  OVStringArray skip;
  for (const wchar_t* name : kSkippedSubKeys) skip.Add(name);
  CopyRegistryTree(user, ovsetup::kPreviousTree, user, ovsetup::kCurrentTree, &skip);

  OVRegKey current;
  if (current.Open(user, OVString(ovsetup::kCurrentTree) + L"\\Properties", KEY_READ | KEY_WRITE) == ERROR_SUCCESS) {
    current.DeleteValue(L"Library");
    RegDeleteTreeW(current.GetHandle(), L"Libraries");
  }
  return true;
}

void CSettingsMigration::CopyRegistryTree(HKEY sourceRoot, const OVString& sourceKey, HKEY destinationRoot,
                                          const OVString& destinationKey, const OVStringArray* skip) {
  // A destination inside the source would be copied into itself without end.
  if (sourceRoot == destinationRoot &&
      (destinationKey + L"\\").CompareBeginning(sourceKey + L"\\", false, 1) == 0) {
    return;
  }
  CopyTree(sourceRoot, sourceKey, destinationRoot, destinationKey, skip, 0);
}

void CSettingsMigration::CopyTree(HKEY sourceRoot, const OVString& sourceKey, HKEY destinationRoot,
                                  const OVString& destinationKey, const OVStringArray* skip, int depth) {
  if (depth >= kMaxTreeDepth) return;
  OVRegKey source;
  OVRegKey destination;
  // A source that cannot be opened has nothing to copy, and its destination is left
  // as it is rather than emptied.
  if (source.Open(sourceRoot, sourceKey, KEY_READ) != ERROR_SUCCESS) return;
  if (destination.Create(destinationRoot, destinationKey, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                         nullptr) != ERROR_SUCCESS) {
    return;
  }
  DeleteRegistryTreeContents(destination.GetHandle());

  for (const std::wstring& name : ValueNames(source.GetHandle())) {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!ReadValue(source.GetHandle(), name, type, data)) continue;
    if (!IsStringType(type)) {
      destination.SetValue(name.c_str(), type, data.data(), static_cast<DWORD>(data.size()));
      continue;
    }
    OVString text(reinterpret_cast<const wchar_t*>(data.data()), static_cast<int>(data.size() / sizeof(wchar_t)));
    text.ReplaceArrays(findTexts_, replaceTexts_, false);
    destination.SetString(name.c_str(), text, type);
  }

  for (const std::wstring& name : SubKeyNames(source.GetHandle())) {
    if (skip != nullptr && depth == 0 && skip->Find(name.c_str(), false, true) >= 0) continue;
    CopyTree(sourceRoot, sourceKey + L"\\" + name.c_str(), destinationRoot, destinationKey + L"\\" + name.c_str(),
             nullptr, depth + 1);
  }
}

void RemoveObsoleteSettings() {
  MoveSettingsNode(L"PluginsRemoteControl", L"Plugins\\RemoteControl");
  MoveSettingsNode(L"Handheld", L"Portable Devices\\Conversion");
  {
    OVSettings plugins(L"Plugins", 0);
    plugins.DeleteSubNode(L"Lounge ModeNews");
    plugins.DeleteSubNode(L"Lounge ModeWeather");
  }
  {
    OVSettings interfaces(L"Plugins\\Interface", 0);
    interfaces.DeleteSubNode(L"UPnP Server");
    interfaces.DeleteSubNode(L"Library Server");
    interfaces.DeleteSubNode(L"last.fm");
  }
  {
    OVSettings root(L"", 0);
    OVStringArray names;
    root.GetSubNodeNames(names, true);
    for (int i = 0; i < names.GetCount(); ++i) {
      if (names[i].BeginsWith(L"UPnP Server", true)) root.DeleteSubNode(names[i]);
    }
  }
  {
    OVSettings librarySpecific(L"Library Specific", 0);
    OVStringArray names;
    librarySpecific.GetSubNodeNames(names, true);
    for (int i = 0; i < names.GetCount(); ++i) {
      OVStringArray values;
      {
        OVSettings node(OVString(L"Library Specific\\") + names[i], 0);
        node.GetValueNames(values, true);
      }
      const bool onlyStackUpdated = values.GetCount() == 1 && values[0].CompareNoCase(L"Stack Updated") == 0;
      if (values.GetCount() == 0 || onlyStackUpdated) librarySpecific.DeleteSubNode(names[i]);
    }
  }
  OVSettings properties(L"Properties", 0);
  for (const wchar_t* name : kObsoleteProperties) properties.DeleteValue(name);
}

bool CloneInstallerLibrary(const CSetupOptions& options) {
  if (options.earlierInstallationFound && !options.portable) return false;
  const OVString library = options.GetLibraryFolder();
  const OVString dataLibrary = GetOrvaneDataFolder() + L"Library\\";
  if (!library.IsEmpty() && !IsFolderEmpty(library, true, false, true)) {
    CopyFolder(library, dataLibrary, true);
    DeleteFolderTree(dataLibrary + L"Settings\\", nullptr);
    OVString().SaveToFile(dataLibrary + L"Clone.flg", 1);
  }
  const OVString settingsFolder = library + L"Settings\\";
  if (!library.IsEmpty() && FolderExists(settingsFolder) && !IsFolderEmpty(settingsFolder, true, false, true)) {
    // The nodes below go only once the tools module has exported them: where it
    // exported nothing (ours exports no settings to a folder and says so), deleting
    // them would lose the person's settings, the install counts and the pending update
    // record among them.
    if (!g_exportSettingsToFolder(0, settingsFolder.GetText())) return true;
    {
      OVSettings root(L"", 0);
      for (const wchar_t* node : {L"CD Writer", L"Installer", L"Library Specific", L"Portable Devices"}) {
        root.DeleteSubNode(node);
      }
    }
    OVSettings(L"DLNA", 0).DeleteSubNode(L"Servers");
    OVSettings(L"Library Server", 0).DeleteValue(L"UUID");
    OVSettings properties(L"Properties", 0);
    for (const wchar_t* name : kClonedProperties) properties.DeleteValue(name);
  }
  return true;
}

namespace ovsetup {

void SetSettingsExportForTesting(SettingsExportFunction function) {
  g_exportSettingsToFolder = function != nullptr ? function : &ExportSettingsToFolder;
}

}  // namespace ovsetup
