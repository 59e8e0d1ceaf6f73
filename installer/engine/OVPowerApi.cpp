/*
 * Carries out a power action given by number: suspend and hibernate call a function found at
 * construction, while shut down and restart go through ShutdownWindows. Test replacements live in
 * file-wide variables. The one for suspending is read at construction, so it must be set before an
 * OVPowerApi is built.
 */
#include "installer/engine/OVPowerApi.h"

#include "installer/engine/OVPrivilegeScope.h"
#include "system/modules/OVModuleLoader.h"

namespace {

ovsetup::ExitWindowsFunction g_exitWindows = nullptr;
OVPowerApi::SuspendFunction g_suspend = nullptr;
bool g_suspendMissing = false;

}  // namespace

namespace ovsetup {

void SetPowerFunctionsForTesting(ExitWindowsFunction exitWindows, OVPowerApi::SuspendFunction suspend,
                                 bool suspendMissing) {
  g_exitWindows = exitWindows;
  g_suspend = suspend;
  g_suspendMissing = suspendMissing;
}

}  // namespace ovsetup

OVPowerApi::OVPowerApi() {
  if (g_suspendMissing) return;
  if (g_suspend != nullptr) {
    setSuspendState_ = g_suspend;
    return;
  }
  // Loaded from the system folder only (a bare name): PowrProf.dll is a system library.
  if (powrProf_.Load(L"PowrProf.dll")) {
    setSuspendState_ = ovsystem::ExportAs<SuspendFunction>(powrProf_.GetProcAddress("SetSuspendState"));
  }
}

bool OVPowerApi::PerformAction(int action) {
  switch (action) {
    case kPowerSuspend:
    case kPowerHibernate:
      if (setSuspendState_ == nullptr) return false;
      // One function serves both actions, told apart by the first argument; the last one, FALSE,
      // leaves wake-up events enabled.
      setSuspendState_(action == kPowerHibernate ? TRUE : FALSE, TRUE, FALSE);
      return true;
    case kPowerShutDown:
      ShutdownWindows(false);
      return true;
    case kPowerRestart:
      ShutdownWindows(true);
      return true;
    default:
      return false;
  }
}

bool RunPowerAction(int action) {
  OVPowerApi api;
  return api.PerformAction(action);
}

void ShutdownWindows(bool restart) {
  // Has to live until the exit call has been made, since its destructor disables the privilege
  // again.
  OVPrivilegeScope privilege(L"SeShutdownPrivilege");
  const UINT flags = (restart ? EWX_REBOOT : EWX_SHUTDOWN | EWX_POWEROFF) | EWX_FORCEIFHUNG;
  if (g_exitWindows != nullptr) {
    g_exitWindows(flags, 0);
  } else {
    ExitWindowsEx(flags, 0);
  }
}
