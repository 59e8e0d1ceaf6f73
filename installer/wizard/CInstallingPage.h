#pragma once
// CInstallingPage: the page that runs the installation. Showing it starts the step
// sequence (installer/wizard/CInstallSequence.h): dependency components, program files,
// shell integration and plug-ins, then the wait for the slideshow of promotion pictures;
// a status line and a progress bar follow the steps. When all is done the page moves
// the wizard on by itself. Back is never possible; Next only once the installation is
// finished; Cancel only while a step allows it.
//
// Threading: the UI thread.

#include <memory>

#include "installer/wizard/CInstallSequence.h"
#include "installer/wizard/CSetupPage.h"
#include "ui/framework/windows/OVWndRef.h"

class OVImageCtrl;
class OVProgressBar;
class OVStatic;

class CInstallingPage : public CSetupPage, private CInstallingHost {
 public:
  // steps: the step owners (not owned; tests hand in their own); null: the product's
  // own, made when the page is first shown.
  explicit CInstallingPage(OVWizardWnd* wizard, CInstallSteps* steps = nullptr);
  ~CInstallingPage() override;

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;

  // The status label ("Preparing..."), the progress bar, the picture, then the sequence
  // starts.
  void Initialize() override;
  // Never skipped.
  bool CanSkip() override;
  // The component being installed finishes, then the dependency step stops.
  void OnCancel() override;
  bool CanGoBack() override;
  bool CanGoNext() override;
  bool CanCancel() override;

  // Null before the page was first shown.
  CInstallSequence* GetSequence() const { return sequence_.get(); }
  const OVWndRefT<OVStatic>& GetStatusLabel() const { return statusLabel_; }
  const OVWndRefT<OVProgressBar>& GetProgressBar() const { return progressBar_; }

  LRESULT OnTimer(UINT_PTR id) override;
  void OnLayout(OVRect* layout) override;

 private:
  // ---- CInstallingHost ----
  void SetPageHeader(const OVString& heading, const OVString& description) override;
  void RefreshChrome() override;
  void ShowStatus(const OVString& text) override;
  void ShowProgress(int minimum, int maximum, int position) override;
  void PumpMessages() override;
  void StartTimer(int id, int milliseconds) override;
  void StopTimer(int id) override;
  void ShowPicture(const OVString& path) override;
  void MoveOn() override;
  void CancelWizard() override;

  CInstallSteps* steps_;
  std::unique_ptr<CInstallSteps> ownedSteps_;
  std::unique_ptr<CInstallSequence> sequence_;
  OVWndRefT<OVStatic> statusLabel_;
  OVWndRefT<OVProgressBar> progressBar_;
  OVWndRefT<OVImageCtrl> promoImage_;
};
