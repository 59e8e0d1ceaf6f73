#pragma once
// The registry roots the installer writes below: the machine part (uninstall entries,
// the installation record, the rights test, the component checks), the user part (the
// run-once entry) and the classes root (the shell extension's handler key). They are
// HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER and HKEY_CLASSES_ROOT; tests hand in keys of
// their own, so that what an installation leaves in the registry stays inside the
// test's key instead of reaching every program of the machine.
//
// Threading: the roots are set before the installation starts and read by the UI thread.

#include <windows.h>

namespace ovsetup {

HKEY MachineRoot();
HKEY UserRoot();
HKEY ClassesRoot();

// Tests only: the keys to use in place of the roots (null restores each). The
// caller keeps the keys open while they are in use.
void RedirectRegistryRootsForTesting(HKEY machine, HKEY user, HKEY classes = nullptr);

}  // namespace ovsetup
