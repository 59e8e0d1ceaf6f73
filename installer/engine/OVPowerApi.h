#pragma once
// Restarting and powering down Windows at the end of an installation. OVPowerApi opens
// "PowrProf.dll" by name for SetSuspendState (which may be missing); restart and shut
// down go through ExitWindowsEx with the shutdown privilege enabled meanwhile.
//
// Power actions: 0 shut down and power off, 1 suspend, 2 hibernate, 3 restart.
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVLibrary.h"

enum OVPowerAction {
  kPowerShutDown = 0,
  kPowerSuspend = 1,
  kPowerHibernate = 2,
  kPowerRestart = 3,
};

class OVPowerApi {
 public:
  OVPowerApi();
  OVPowerApi(const OVPowerApi&) = delete;
  OVPowerApi& operator=(const OVPowerApi&) = delete;

  // False for an action above 3, and for suspend and hibernate without SetSuspendState;
  // otherwise true once the request was made (a refusal of Windows is not reported).
  bool PerformAction(int action);

  using SuspendFunction = BOOLEAN(WINAPI*)(BOOLEAN hibernate, BOOLEAN force, BOOLEAN wakeupEventsDisabled);

 private:
  OVLibrary powrProf_;
  SuspendFunction setSuspendState_ = nullptr;
};

// OVPowerApi::PerformAction through a new table.
bool RunPowerAction(int action);
// ExitWindowsEx with EWX_REBOOT (restart) or EWX_SHUTDOWN | EWX_POWEROFF, always with
// EWX_FORCEIFHUNG, inside an OVPrivilegeScope for "SeShutdownPrivilege".
void ShutdownWindows(bool restart);

namespace ovsetup {

// Tests only: what stands for ExitWindowsEx and SetSuspendState (null restores each),
// so that no test ever ends the session it runs in.
using ExitWindowsFunction = BOOL(WINAPI*)(UINT flags, DWORD reason);
void SetPowerFunctionsForTesting(ExitWindowsFunction exitWindows, OVPowerApi::SuspendFunction suspend,
                                 bool suspendMissing);

}  // namespace ovsetup
