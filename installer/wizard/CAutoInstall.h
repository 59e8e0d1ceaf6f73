#pragma once
// The first work of every run, done by the Welcome page shortly after it shows: the
// search for earlier installations (which the later pages decide by), and the choice
// between moving on at once (silent and upgrade runs), counting down to an automatic
// express installation (when the person chose that in an earlier run and the
// installation allows it) and waiting for the person.
//
// Threading: the UI thread.

#include "core/OVString.h"

class CSetupOptions;

namespace ovsetup {

// The seconds of the auto-install countdown.
constexpr int kAutoInstallSeconds = 30;

// The product's uninstall entry (EarlierInstallationFound set when it exists; a flag
// already set stays set) and its name (UninstallKeyName), and the install folders of
// the maker's other entries, each with one trailing '\' (OtherUninstallKeys; an entry
// without "InstallLocation" gives ""). A portable installation searches nothing and
// gets an empty key name.
void FindEarlierInstallations(CSetupOptions& options);

enum class CWelcomeStart {
  kMoveOn,     // silent or upgrade run: leave the page at once
  kCountDown,  // start the auto-install countdown
  kWait,       // wait for the person
};

// FindEarlierInstallations, then the choice. When the installation does not allow an
// auto install, the stored wish ("Run Auto Install" of the "Installer" node) is cleared.
CWelcomeStart StartWelcome(CSetupOptions& options);

// The countdown's seconds left, taken one at a time: the first call gives 30. The
// count is process-wide and never reset.
int TakeAutoInstallSecond();

// "<product title> - Setupwright (Auto Install in <n> seconds)", translated.
OVString FormatAutoInstallTitle(int seconds);

// The countdown ran out: an express installation that started by itself.
void BeginAutoInstall(CSetupOptions& options);

}  // namespace ovsetup
