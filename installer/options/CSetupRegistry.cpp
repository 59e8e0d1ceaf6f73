/*
 * Holds one replacement handle per registry root; while it is null, the getter returns the
 * predefined key.
 */
#include "installer/options/CSetupRegistry.h"

namespace ovsetup {

namespace {

HKEY g_machine = nullptr;
HKEY g_user = nullptr;
HKEY g_classes = nullptr;

}  // namespace

HKEY MachineRoot() {
  return g_machine != nullptr ? g_machine : HKEY_LOCAL_MACHINE;
}
HKEY UserRoot() {
  return g_user != nullptr ? g_user : HKEY_CURRENT_USER;
}
HKEY ClassesRoot() {
  return g_classes != nullptr ? g_classes : HKEY_CLASSES_ROOT;
}

// All three are overwritten, so a call with two arguments also puts classes back to
// HKEY_CLASSES_ROOT.
void RedirectRegistryRootsForTesting(HKEY machine, HKEY user, HKEY classes) {
  g_machine = machine;
  g_user = user;
  g_classes = classes;
}

}  // namespace ovsetup
