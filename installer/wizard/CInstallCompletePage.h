#pragma once
// CInstallCompletePage: the last page of the setup wizard. The first time it is reached
// it finalizes the installation (installer/wizard/CInstallFinish.h), then offers
// "Restart Windows now" (when files wait for a restart) or "Run installed program now"
// (unless NoRun). Finish acts on the choice: a confirmed restart, or the run marker;
// a refused restart keeps the page. Neither Back nor Cancel is possible here.
//
// Threading: the UI thread.

#include "installer/wizard/CInstallFinish.h"
#include "installer/wizard/CSetupPage.h"
#include "ui/framework/windows/OVWndRef.h"

class OVCheckbox;

class CInstallCompletePage : public CSetupPage {
 public:
  explicit CInstallCompletePage(OVWizardWnd* wizard);

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;

  // FinalizeInstall, once.
  void Prepare() override;
  // The message and the box that fits.
  void Initialize() override;
  // Silent runs; express runs that end by running the program.
  bool CanSkip() override;
  // The final action from the boxes (unless the page passes itself), then Apply.
  bool OnLeaveNext() override;
  // ConfirmFinish.
  bool Apply() override;
  bool CanGoBack() override;
  bool CanCancel() override;

  int GetFinalAction() const { return state_.finalAction; }
  bool IsRestartNeeded() const { return state_.restartNeeded; }
  const OVWndRefT<OVCheckbox>& GetRestartBox() const { return restartCheck_; }
  const OVWndRefT<OVCheckbox>& GetRunBox() const { return runCheck_; }

  void OnLayout(OVRect* layout) override;

 private:
  OVWndRefT<OVCheckbox> restartCheck_;
  OVWndRefT<OVCheckbox> runCheck_;
  OVWndRef messageLabel_;
  ovsetup::CFinishState state_;
};
