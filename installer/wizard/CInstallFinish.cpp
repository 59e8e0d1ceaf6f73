// The finalization of an installation and its Finish.

#include "installer/wizard/CInstallFinish.h"

#include <windows.h>

#include "installer/engine/CFinalizeList.h"
#include "installer/engine/CInstallCounters.h"
#include "installer/engine/OVPowerApi.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupProduct.h"
#include "interfaces/OVMessageBoxRequest.h"
#include "system/files/OVFileNames.h"
#include "system/modules/OVBridges.h"
#include "system/programs/OVRunProgram.h"

namespace ovsetup {

namespace {

// The limit holds for each program, so FinalizeInstall can wait up to 30 s when both hang.
constexpr int kRegisterTimeoutMs = 15000;

// Runs program with "/Register" and waits for it when it exists.
void RegisterProgram(const OVString& program) {
  // A missing program is skipped silently; an installation need not contain both.
  if (!FileExists(program, false)) return;
  RunProgramAndWait(program, L"/Register", false, true, nullptr, NORMAL_PRIORITY_CLASS, false, kRegisterTimeoutMs,
                    nullptr, OVString());
}

}  // namespace

// The order matters: the list is persisted and the restart decided while it still holds its
// entries, and only then is it emptied. A pending restart wins over NoRun, which only chooses
// between running the program and doing nothing.
CFinishState FinalizeInstall(CSetupOptions& options) {
  CFinishState state;
  PersistFinalizeList(options);
  state.restartNeeded = options.IsRestartNeeded();
  if (state.restartNeeded) {
    state.finalAction = kFinishRestart;
  } else {
    state.finalAction = options.noRun ? kFinishNothing : kFinishRun;
  }
  options.finalizeList.RemoveAll(true);

  // A portable installation is counted as if no earlier one had been found. Update comes before
  // the two programs start and Finish after both have ended or timed out, so what they do to the
  // counters falls between the two calls.
  CInstallCounters counters(options.earlierInstallationFound && !options.portable, options.upgrade);
  counters.Update();
  const OVString destination = options.GetDestinationFolder();
  RegisterProgram(destination + GetProgramFileName());
  RegisterProgram(destination + L"OVService.exe");
  counters.Finish();
  return state;
}

int ChooseFinalAction(bool restartTicked, bool runTicked) {
  if (restartTicked) return kFinishRestart;
  return runTicked ? kFinishRun : kFinishNothing;
}

bool ConfirmFinish(const CSetupOptions& options, int finalAction) {
  const OVString destination = options.GetDestinationFolder();
  const DWORD attributes = GetFileAttributesW(destination);
  // The flag is added to the attributes already there, so others such as hidden survive. This
  // happens before the Silent test and the question, so a silent run and a refused restart mark
  // the folder too.
  if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(destination, attributes | FILE_ATTRIBUTE_READONLY);
  if (options.silent) return true;

  if (finalAction == kFinishRestart) {
    OVMessageBoxRequest request;
    const OVString restart = GetLocalizedString(L"Restart");
    request.SetText(GetLocalizedString(L"Please save your work and close any open programs.\r\n\r\nThen click "
                                       L"'Restart' to restart your computer and finish installation.")
                        .GetText());
    request.SetCaption(GetLocalizedString(L"Confirm Restart").GetText());
    request.AddButton(restart.GetText());
    request.AddButton(GetLocalizedString(L"Cancel").GetText());
    OVDialogService* dialogs = GetDialogService(true);
    // The answer comes back as the button's text, so it is compared with the same localized string
    // that labelled the button. No dialog service, a box that could not be shown and any other
    // answer all count as a refusal.
    if (dialogs == nullptr || !dialogs->ShowMessage(&request, true) || restart != request.resultText) return false;
    RunPowerAction(kPowerRestart);
    return true;
  }
  // A missing program leaves no marker but still lets the wizard finish.
  if (finalAction == kFinishRun && FileExists(destination + GetProgramFileName(), false)) WriteRunMarker(options);
  return true;
}

}  // namespace ovsetup
