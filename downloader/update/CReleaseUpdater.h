#pragma once
// CReleaseUpdater: the main window's release-channel updater. A hidden message-only
// window ("Orvane Notification Class", "Orvane Notification Window") that owns the
// check (CReleaseUpdateCheck) and, once started, a timer that asks for an automatic
// check every minute; whether one is due is the check's own rule. The main window makes
// it without an owner and asks once for an automatic check, so the check and the
// download run silently.
//
// Threading: the UI thread; the check runs on its own worker.

#include "downloader/update/CReleaseUpdateCheck.h"
#include "ui/controls/hidden/OVAlphaPopup.h"

class CReleaseUpdater : public OVAlphaPopup {
 public:
  static constexpr UINT_PTR kCheckTimer = 1;
  static constexpr UINT kCheckTimerPeriodMs = 60000;

  // Creates the hidden window; owner (may be null) is told about news.
  explicit CReleaseUpdater(CReleaseUpdateOwner* owner);
  // Stops the check and waits for it.
  ~CReleaseUpdater() override;

  bool CheckForUpdates(int kind) { return check_.CheckForUpdates(kind); }
  // Timer 1 every 60 s.
  bool StartTimer() { return SetTimer(kCheckTimer, kCheckTimerPeriodMs); }
  // Timer 1 asks for an automatic check; every timer then goes to the base.
  LRESULT OnTimer(UINT_PTR id) override;

  CReleaseUpdateCheck& GetCheck() { return check_; }

 private:
  CReleaseUpdateCheck check_;
};
