// The shortcuts of an installation.

#include "installer/wizard/CShortcuts.h"

#include <memory>

#include "installer/engine/CInstallEngine.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupPaths.h"
#include "installer/options/CSetupPayload.h"
#include "installer/options/CSetupProduct.h"
#include "system/files/OVFileNames.h"
#include "system/files/OVFolders.h"
#include "system/info/OVDataFiles.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/settings/OVSettings.h"

namespace ovsetup {

const CFamilyProgram kFamilyPrograms[2] = {
    {L"OVTagEditor.exe", L"Tag Editor"},
    {L"OVConverter.exe", L"Audio Converter"},
};

namespace {

// Empty until a test sets its folders; while it is empty, GetShortcutFolders asks the system.
std::unique_ptr<CShortcutFolders>& FoldersForTesting() {
  static std::unique_ptr<CShortcutFolders> folders;
  return folders;
}

// Joined without a separator, so the destination folder must end in '\'. The uninstaller and the
// family programs rely on the same rule.
OVString ProgramTarget(const CSetupOptions& options) {
  return options.GetDestinationFolder() + GetProgramFileName();
}

}  // namespace

OVString GetShortcutName() { return GetProductTitle(); }

// A custom run (express false) over an earlier installation gives no shortcuts at all, and the
// settings are not read. A portable run counts as new even with an earlier installation found, so
// its flags can be true; CreateShortcuts then ignores them.
CShortcutChoices ChooseShortcutDefaults(const CSetupOptions& options) {
  CShortcutChoices choices;
  const bool overExisting = options.earlierInstallationFound && !options.portable;
  const bool upgradeCustom = overExisting && !options.express;
  choices.createStartMenu = !upgradeCustom;
  if (!upgradeCustom) {
    // The mark says the Start menu of this version was made. An uninstallation takes
    // the folder away and keeps the settings, the mark among them: it counts only while
    // the product's folder is there.
    OVSettings installer(L"Installer", 0);
    // With a product version of "7", a stored 7 turns the Start menu off if the folder is there,
    // while a stored 6 leaves it on. Without a stored mark the value is -1. The folder is looked
    // up only when the versions match.
    if (installer.GetInt(L"Start Menu Version", -1) == OVString::ParseInt(GetStartMenuVersion()) &&
        FolderExists(GetShortcutFolders().programsMenu + GetStartMenuFolderName())) {
      choices.createStartMenu = false;
    }
  }
  choices.createDesktop = !overExisting;
  choices.createQuickLaunch = !overExisting;
  return choices;
}

CShortcutFolders GetShortcutFolders() {
  if (FoldersForTesting()) return *FoldersForTesting();
  CShortcutFolders folders;
  folders.programsMenu = GetProgramsMenuFolder();
  folders.appData = GetAppDataFolder();
  folders.desktop = GetDesktopFolder(true);
  return folders;
}

void SetShortcutFoldersForTesting(const CShortcutFolders* folders) {
  // Stores a copy, so the caller's structure may be a local variable.
  FoldersForTesting().reset(folders != nullptr ? new CShortcutFolders(*folders) : nullptr);
}

bool CreateShortcutIfTargetExists(const OVString& target, const OVString& linkPath, const OVString& arguments,
                                  const OVString& iconPath) {
  // Keeps dead links from being made, and lets callers name programs that may not be installed
  // without checking first.
  if (!FileExists(target, false)) return false;
  return SUCCEEDED(
      CreateShortcut(target, linkPath, arguments, OVString(), iconPath.IsEmpty() ? nullptr : iconPath.GetText()));
}

void CreateShortcuts(const CSetupOptions& options, const CShortcutChoices& choices) {
  // Tested before the choices, which may still be set for a portable run.
  if (options.portable) return;
  // The result is not used: an unusable Start-menu folder name does not hold back the other two
  // shortcuts.
  if (choices.createStartMenu) CreateStartMenuShortcuts(options);
  if (choices.createQuickLaunch) CreateQuickLaunchShortcut(options);
  if (choices.createDesktop) CreateDesktopShortcut(options);
}

bool CreateStartMenuShortcuts(const CSetupOptions& options) {
  const CShortcutFolders places = GetShortcutFolders();
  const OVString folderName = GetStartMenuFolderName();
  // The folder is deleted with everything in it before it is made anew: a missing or
  // odd name must never turn that into the deletion of the whole programs menu.
  if (places.programsMenu.IsEmpty() || !IsSafeNamePart(folderName)) return false;
  {
    // Reached only after the name has passed, so a refused name leaves no mark that would make
    // ChooseShortcutDefaults believe the menu exists.
    OVSettings installer(L"Installer", 0);
    installer.SetInt(L"Start Menu Version", OVString::ParseInt(GetStartMenuVersion()));
  }
  const OVString folder = places.programsMenu + folderName + L"\\";
  // The deletion clears links of earlier versions, including ones whose names are no longer used;
  // the folder must then be made again before links are saved in it.
  DeleteFolderTree(folder, nullptr);
  EnsureDirectoryExists(folder, false);

  const OVString destination = options.GetDestinationFolder();
  const OVString name = GetShortcutName();
  CreateShortcutIfTargetExists(ProgramTarget(options), folder + name + L".lnk", OVString(),
                               FindDataFile(L"Application.ico", ovsystem::kDataFileArt));
  // The launcher's path comes from the product data and need not lie in the destination folder.
  CreateShortcutIfTargetExists(GetLauncherPath(), folder + GetLocalizedString(L"Media Server") + L".lnk",
                               L"/MediaServer", FindDataFile(L"Server.ico", ovsystem::kDataFileArt));
  // The space after "Uninstall" belongs to the translated text; with the title "Quavera Test" the
  // link becomes "Uninstall Quavera Test.lnk".
  CreateShortcutIfTargetExists(destination + kUninstallProgram,
                               folder + GetLocalizedString(L"Uninstall ") + name + L".lnk", OVString(), OVString());
  for (const CFamilyProgram& program : kFamilyPrograms) {
    CreateShortcutIfTargetExists(destination + program.fileName,
                                 folder + GetLocalizedString(program.title) + L".lnk", OVString(), OVString());
  }
  // True means the folder name was usable, not that each link was saved: the results of the calls
  // above are dropped.
  return true;
}

void CreateQuickLaunchShortcut(const CSetupOptions& options) {
  const CShortcutFolders places = GetShortcutFolders();
  // With an empty base the path below would be relative and the folders would be made under the
  // current directory.
  if (places.appData.IsEmpty()) return;
  const OVString folder = places.appData + L"Microsoft\\Internet Explorer\\Quick Launch\\";
  EnsureDirectoryExists(folder, false);
  CreateShortcutIfTargetExists(ProgramTarget(options), folder + GetShortcutName() + L".lnk", OVString(),
                               FindDataFile(L"application.ico", ovsystem::kDataFileArt));
}

void CreateDesktopShortcut(const CSetupOptions& options) {
  const CShortcutFolders places = GetShortcutFolders();
  // An empty folder would leave a bare file name as the link path. Unlike the Quick Launch folder,
  // the desktop is not created here.
  if (places.desktop.IsEmpty()) return;
  CreateShortcutIfTargetExists(ProgramTarget(options), places.desktop + GetShortcutName() + L".lnk", OVString(),
                               FindDataFile(L"application.ico", ovsystem::kDataFileArt));
}

}  // namespace ovsetup
