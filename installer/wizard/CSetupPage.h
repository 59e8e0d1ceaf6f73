#pragma once
// CSetupPage: the base of every page of the setup wizard. Besides the wizard page's
// operations it keeps the page's window title (the product title and "Setupwright"), its
// heading and description, and adds the rule by which a page is passed without being
// shown: in silent, express, portable and upgrade runs a page that may be skipped
// (CanSkip) takes over its choices at once (Apply) and is passed; when they fail, the
// express run ends and the page shows, so that the person sees why.
//
// A page acts on its choices only in Apply: when it is left with Next, or when it passes
// itself.
//
// Threading: the UI thread.

#include "core/OVString.h"
#include "installer/wizard/OVWizardPage.h"
#include "ui/framework/windows/OVWndRef.h"

class CSetupOptions;
class OVCheckbox;

class CSetupPage : public OVWizardPage {
 public:
  // The title is GetProductTitle + " - " + "Setupwright" (translated); heading and
  // description are kept as given.
  CSetupPage(OVWizardWnd* wizard, const OVString& heading, const OVString& description);
  ~CSetupPage() override;

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;

  // The options record of the setup wizard the page belongs to; the process's record
  // (GetSetupOptions) for a page of another wizard.
  CSetupOptions& GetOptions() const;

  // ---- Primary interface ----
  // The controls window's setup, then Prepare the first time.
  void Initialize() override;

  // ---- Wizard page operations ----
  // CanSkip: Apply, and passed (false) when it worked; otherwise Express is cleared and
  // the page shows. A page that may not be skipped shows.
  bool IsActive() override;
  // Apply.
  bool OnLeaveNext() override;
  OVString GetTitle() override;
  OVString GetHeading() override;
  OVString GetDescription() override;

  // ---- Operations appended (slot order) ----
  // The page may be passed without showing it in this run; every page answers it,
  // mostly through CSetupOptions::CanSkipPage.
  virtual bool CanSkip() = 0;
  // One-time set-up, the first time the page window is created, before its controls
  // exist. Nothing.
  virtual void Prepare();
  // Checks and takes over the page's choices; false keeps the page. True.
  virtual bool Apply();

  bool IsPrepared() const { return prepared_; }

 protected:
  // True when box holds a checkbox and it is ticked.
  static bool IsTicked(const OVWndRefT<OVCheckbox>& box);

  OVString title_;
  OVString heading_;
  OVString description_;

 private:
  bool prepared_ = false;
};
