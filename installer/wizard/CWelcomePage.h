#pragma once
// CWelcomePage: the first page of the setup wizard. It shows the licence agreement
// ("License.txt" beside the setup program, read-only), which the person accepts with the
// Next button, here captioned "Accept"; the Cancel button has the focus, so that Enter
// does not accept by accident. 10 ms after it shows it searches for earlier
// installations and then moves on at once (silent and upgrade runs), starts the 30-second
// auto-install countdown (the wish stored by the Setup Type page, where allowed; the
// title counts the seconds, and at zero an express installation goes on by itself), or
// waits. Leaving the page stops the countdown where it is.
//
// Timers: 1 the start (once), 2 the end of the countdown, 3 its seconds.
//
// Threading: the UI thread.

#include "installer/wizard/CSetupPage.h"
#include "ui/framework/windows/OVWndRef.h"

class CWelcomePage : public CSetupPage {
 public:
  static constexpr UINT_PTR kStartTimer = 1;
  static constexpr UINT_PTR kCountdownEndTimer = 2;
  static constexpr UINT_PTR kCountdownTickTimer = 3;

  explicit CWelcomePage(OVWizardWnd* wizard);

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;

  // The licence label and its text, the focus on Cancel, the start timer.
  void Initialize() override;
  // "Accept", translated.
  OVString GetNextText() override;
  // Never: the page moves on by itself where a run does not wait.
  bool CanSkip() override;
  // Stops the countdown, then Apply.
  bool OnLeaveNext() override;

  // The licence text control (a read-only multi-line OVEditCtrl).
  const OVWndRef& GetLicenseView() const { return licenseView_; }

  void OnLayout(OVRect* layout) override;
  LRESULT OnTimer(UINT_PTR id) override;

 private:
  OVWndRef licenseView_;
};
