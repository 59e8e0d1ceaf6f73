#pragma once
// CInstallSequence: the installation as the Installing page runs it, a sequence of
// steps on the UI thread, each started by a one-shot window timer so that the wizard
// stays responsive between them, with a slideshow of promotion pictures alongside:
//
//   timer 0  the dependency components
//   timer 1  the program files, registry settings and uninstall entry (the install engine)
//   timer 2  the shell integration and the plug-in packages
//   timer 3  the wait for the slideshow begins ("Finalizing installation...")
//   timer 4  the wait, one tick every 333 ms until the slideshow has run its time
//   timer 5  the installation is finished: Next is enabled and the wizard moves on
//   timer 100 the next promotion picture, every "/*/Installer/PromoMinimumMilliseconds"
//            (at least 1000) / "/*/Installer/PromoCount" (at least 1) ms
//
// Steps 1 and 2 are passed when the installed copy is already current. A step ends by
// asking for the next one (ScheduleNextStep); one that fails or is cancelled does not,
// and the sequence stays where it is with Next disabled. The sequence is the progress
// table the steps report to; it keeps the bar's range and position and hands every
// change to its host, the page window.
//
// Threading: the UI thread.

#include "core/OVString.h"
#include "installer/engine/CInstallProgress.h"

class CSetupOptions;

// What the sequence asks of the page window that runs it.
class CInstallingHost {
 public:
  virtual ~CInstallingHost() = default;
  // The page's heading and description (kept for the wizard's header).
  virtual void SetPageHeader(const OVString& heading, const OVString& description) = 0;
  // The wizard redraws its header and buttons from the page.
  virtual void RefreshChrome() = 0;
  virtual void ShowStatus(const OVString& text) = 0;
  virtual void ShowProgress(int minimum, int maximum, int position) = 0;
  // Dispatches the window's pending messages, so that the wizard stays alive in long
  // steps.
  virtual void PumpMessages() = 0;
  // One-shot and periodic window timers of the page.
  virtual void StartTimer(int id, int milliseconds) = 0;
  virtual void StopTimer(int id) = 0;
  // Drops the picture shown and loads the file.
  virtual void ShowPicture(const OVString& path) = 0;
  // The wizard moves on to the next page (checking CanGoNext first).
  virtual void MoveOn() = 0;
  // The wizard is cancelled.
  virtual void CancelWizard() = 0;
};

// The owners of the three working steps; each ends a successful step with the page's
// ScheduleNextStep.
class CInstallSteps {
 public:
  virtual ~CInstallSteps() = default;
  virtual void RunDependencies(CInstallProgress* page) = 0;
  virtual void RunFiles(CInstallProgress* page) = 0;
  virtual void RunPlugins(CInstallProgress* page) = 0;
  // The person cancelled while a component was being installed.
  virtual void CancelDependencies() = 0;
};

// The product's own steps: CDependencyInstaller, CInstallEngine, CPluginStep.
CInstallSteps* CreateProductInstallSteps(CSetupOptions& options);

class CInstallSequence : public CInstallProgress {
 public:
  // The timers of the sequence.
  static constexpr int kPromoTimer = 100;
  static constexpr int kWaitTickMs = 333;

  // Reads the promotion settings of the settings service.
  CInstallSequence(CSetupOptions& options, CInstallSteps& steps, CInstallingHost& host);
  CInstallSequence(const CInstallSequence&) = delete;
  CInstallSequence& operator=(const CInstallSequence&) = delete;

  // The status "Preparing...", picture 1, the slideshow timer and step 0.
  void Start();
  // A timer of the sequence fired; false for an id that is not the sequence's.
  bool OnTimer(int id);
  // The wizard is being cancelled.
  void OnCancel() { steps_.CancelDependencies(); }

  bool MayGoNext() const { return mayGoNext_; }
  bool IsCancelAllowed() const { return cancelAllowed_; }
  bool IsInstallFinished() const { return installFinished_; }
  bool IsPromoFinished() const { return promoFinished_; }
  int GetPromoMilliseconds() const { return promoMilliseconds_; }
  int GetPromoCount() const { return promoCount_; }
  int GetPromoIndex() const { return promoIndex_; }

  // The picture file of promotion picture number: "Setup\Promo<n> - <language>.png",
  // then ".jpg", then "Setup\Promo<n>.png", then ".jpg" beside the setup program, the
  // first that exists; "" when none does.
  OVString FindPromoPicture(int number) const;

  // ---- CInstallProgress: what the steps report ----
  void SetHeader(const OVString& heading, const OVString& description, bool cancelAllowed) override;
  void SetCancelAllowed(bool allowed) override;
  void SetStatus(const OVString& text) override;
  void SetProgressRange(int minimum, int maximum) override;
  void SetProgressPos(int position) override;
  void ScheduleNextStep() override;
  bool AbortInstall() override;

 private:
  void ShowPromo();

  CSetupOptions& options_;
  CInstallSteps& steps_;
  CInstallingHost& host_;
  int nextStep_ = 0;
  int promoMilliseconds_ = 1000;
  int promoCount_ = 1;
  int promoIndex_ = 1;
  int minimum_ = 0;
  int maximum_ = 100;
  int position_ = 0;
  bool installFinished_ = false;
  bool promoFinished_ = false;
  bool cancelAllowed_ = false;
  bool mayGoNext_ = false;
};

// The Installing page's plug-in step (installer/wizard/CPluginStep.cpp). It keeps no
// state: the product's steps hold one beside the dependency installer and the install
// engine.
class CPluginStep {
 public:
  // The process's program folder set to the destination folder (the installed
  // product's, for the packages, Kitloader and the pages that follow), the shell
  // extension registered through Kitloader (when the shell integration is on and its
  // library is in place), then every ".qzp" package of the support folders installed; a
  // package that fails is staged for the finalize list, each is recorded as "installed"
  // in "Plugins\System". Ends with the page's ScheduleNextStep.
  void InstallPluginPackages(CSetupOptions& options, CInstallProgress* page) const;
};
