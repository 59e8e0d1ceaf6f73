#pragma once
// The end of an installation, as the Install Complete page does it: the finalize list
// persisted for Kitloader at the next logon (installer/engine/CFinalizeList.h), the
// decision whether Windows must restart, the install counters, the installed program
// and the service program registering themselves; then, on Finish, the restart (after
// the person confirmed it) or the run marker that names the program to start.
//
// Threading: the UI thread.

class CSetupOptions;

namespace ovsetup {

// What Finish does: nothing, restart Windows, or run the installed program.
enum CFinalAction { kFinishNothing = 0, kFinishRestart = 1, kFinishRun = 2 };

struct CFinishState {
  bool restartNeeded = false;
  int finalAction = kFinishNothing;
};

// Persists the finalize list (when it holds anything), decides the restart and the
// final action (restart when needed; else run, or nothing with NoRun), empties the file
// list (the register list stays), updates the install counters around the
// registrations of the installed program and "OVService.exe" ("/Register", each waited
// for at most 15 s, results ignored). Failures are not reported.
CFinishState FinalizeInstall(CSetupOptions& options);

// The final action read from the page's check boxes (absent boxes count as unticked).
int ChooseFinalAction(bool restartTicked, bool runTicked);

// Finish: the destination folder marked read-only (its customisation flag); with
// Silent nothing more. A restart is confirmed first ("Restart" or "Cancel"): false,
// keeping the page, when the person did not choose Restart; otherwise Windows restarts.
// Running the program writes the run marker when the program exists. True otherwise.
bool ConfirmFinish(const CSetupOptions& options, int finalAction);

}  // namespace ovsetup
