#pragma once
// The shortcuts of an installation, made when the Create Shortcuts page is left (or
// passes itself): the product's Start-menu folder with the program, media-server and
// uninstall shortcuts (and those of the family's further programs that came with the
// installation), a desktop shortcut for all users and a Quick Launch shortcut. Portable
// installations get none. A shortcut is made only when its target exists; failures are
// silent, the page never refuses to be left.
//
// The Start-menu folder is rebuilt from scratch (an earlier version's shortcuts go), so
// its name must be one plain folder name: without a product name from the settings
// service, or with one that is not a safe name, no Start-menu shortcut is made and
// nothing is deleted.
//
// Threading: the UI thread, with COM initialised.

#include "core/OVString.h"

class CSetupOptions;

namespace ovsetup {

// Which shortcuts to make.
struct CShortcutChoices {
  bool createStartMenu = false;
  bool createDesktop = false;
  bool createQuickLaunch = false;
};

// The defaults: the Start menu unless this is a custom installation over an existing
// one or the Start menu of this version was made already ("Start Menu Version" of the
// "Installer" node equals the product's); desktop and Quick Launch only for a new
// installation (or a portable one).
CShortcutChoices ChooseShortcutDefaults(const CSetupOptions& options);

// Where the links go: the Start menu's programs folder, the application-data folder
// (Quick Launch lies below it) and the all-users desktop, each with a trailing '\'.
struct CShortcutFolders {
  OVString programsMenu;
  OVString appData;
  OVString desktop;
};
// The system's folders, or the ones a test put in their place.
CShortcutFolders GetShortcutFolders();
// Tests only: folders of the test's own in place of the system's (null restores them).
void SetShortcutFoldersForTesting(const CShortcutFolders* folders);

// Nothing for a portable installation; otherwise the chosen ones in this order: the
// Start-menu shortcuts, the Quick Launch shortcut, the desktop shortcut.
void CreateShortcuts(const CSetupOptions& options, const CShortcutChoices& choices);

// Stores "Start Menu Version", then rebuilds the product's Start-menu folder and makes
// its shortcuts. False when the folder name is unusable (nothing done then).
bool CreateStartMenuShortcuts(const CSetupOptions& options);
void CreateQuickLaunchShortcut(const CSetupOptions& options);
void CreateDesktopShortcut(const CSetupOptions& options);

// The name of the program's links (the product's title), without ".lnk".
OVString GetShortcutName();

// A link to target when target exists; iconPath "" for none. True when the link was
// saved.
bool CreateShortcutIfTargetExists(const OVString& target, const OVString& linkPath, const OVString& arguments,
                                  const OVString& iconPath);

// The further programs of the product family whose Start-menu shortcuts are made when
// they lie in the installation folder: file name and (untranslated) link title.
struct CFamilyProgram {
  const wchar_t* fileName;
  const wchar_t* title;
};
extern const CFamilyProgram kFamilyPrograms[2];

}  // namespace ovsetup
