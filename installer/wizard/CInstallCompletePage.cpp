// The Install Complete page.

#include "installer/wizard/CInstallCompletePage.h"

#include <cstring>

#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupProduct.h"
#include "system/modules/OVBridges.h"
#include "ui/controls/buttons/OVCheckbox.h"

CInstallCompletePage::CInstallCompletePage(OVWizardWnd* wizard)
    : CSetupPage(wizard, GetLocalizedString(L"Install Complete"),
                 GetLocalizedString(L"Thank you for installing ") + ovsetup::GetProductTitle()) {}

const char* CInstallCompletePage::GetClassName() const { return "CInstallCompletePage"; }

bool CInstallCompletePage::IsKindOf(const char* className) const {
  return std::strcmp(className, "CInstallCompletePage") == 0 || CSetupPage::IsKindOf(className);
}

// The result decides what the later calls do: Initialize picks the message and the box from
// state_, CanSkip reads its final action. Run before this, Initialize would see the defaults, no
// restart and nothing to do.
void CInstallCompletePage::Prepare() { state_ = ovsetup::FinalizeInstall(GetOptions()); }

void CInstallCompletePage::Initialize() {
  CSetupPage::Initialize();
  messageLabel_ = CreateLabel(
      state_.restartNeeded
          ? GetLocalizedString(
                L"Setupwright could not copy all files.  Windows must be restarted to complete setup.")
          : GetLocalizedString(L"Installation successfully completed."));
  // At most one box is created. With NoRun and no pending restart there is none, and both
  // references stay empty.
  if (state_.restartNeeded) {
    restartCheck_ = CreateCheckbox(GetLocalizedString(L"Restart Windows now"),
                                   state_.finalAction == ovsetup::kFinishRestart);
  } else if (!GetOptions().noRun) {
    runCheck_ = CreateCheckbox(GetLocalizedString(L"Run installed program now"),
                               state_.finalAction == ovsetup::kFinishRun);
  }
}

bool CInstallCompletePage::CanSkip() {
  return GetOptions().CanSkipPage(state_.finalAction == ovsetup::kFinishRun ? 0 : 1, 1);
}

bool CInstallCompletePage::OnLeaveNext() {
  // A page that passes itself keeps the action FinalizeInstall chose. Otherwise the boxes replace
  // it on every Next: after a refused restart the person can untick the box, and the next attempt
  // ends with kFinishNothing.
  if (!CanSkip()) state_.finalAction = ovsetup::ChooseFinalAction(IsTicked(restartCheck_), IsTicked(runCheck_));
  return Apply();
}

bool CInstallCompletePage::Apply() { return ovsetup::ConfirmFinish(GetOptions(), state_.finalAction); }

bool CInstallCompletePage::CanGoBack() { return false; }
bool CInstallCompletePage::CanCancel() { return false; }

void CInstallCompletePage::OnLayout(OVRect* layout) {
  CSetupPage::OnLayout(layout);
  PlaceChildTopDefault(messageLabel_, layout);
  // An absent box has a null window, so each reference is tested before it is placed below the
  // message.
  if (restartCheck_.Get() != nullptr) PlaceChildTopDefault(OVWndRef(restartCheck_), layout);
  if (runCheck_.Get() != nullptr) PlaceChildTopDefault(OVWndRef(runCheck_), layout);
}
