#pragma once
// OVWizardPage: one page of a wizard (OVWizardWnd), a controls window the wizard shows
// over its page area while the page is current. The wizard asks the page, through the
// operations below, whether it takes part in the run, whether it may be left, and what
// its header and buttons read; a page builds its controls in Initialize, which runs the
// first time the wizard arrives at it, and keeps them (and the person's choices) until
// the wizard is destroyed.
//
// Threading: the UI thread.

#include "core/OVString.h"
#include "ui/framework/popups/OVControlsWnd.h"

class OVWizardWnd;

class OVWizardPage : public OVControlsWnd {
 public:
  // The Win32 class of page windows.
  static constexpr const wchar_t* kWindowClass = L"Orvane Wizard Page Class";

  // wizard: the wizard the page belongs to (not owned; may be null for a page alone).
  explicit OVWizardPage(OVWizardWnd* wizard);
  ~OVWizardPage() override;

  const char* GetClassName() const override;
  // "OVWizardPage", then the base's test.
  bool IsKindOf(const char* className) const override;

  OVWizardWnd* GetWizard() const { return wizard_; }

  // ---- Operations appended to the primary interface (slot order) ----
  // The page takes part in this run; false makes the wizard pass over it. True.
  virtual bool IsActive();
  // The page has just been taken off the screen; the wizard ignores the result. True.
  virtual bool OnHidden();
  // The page is about to be left toward a lower (higher) index; false keeps it. True.
  virtual bool OnLeaveBack();
  virtual bool OnLeaveNext();
  // The wizard is being cancelled. Nothing.
  virtual void OnCancel();
  // The window title while the page shows; the bold first line of the header; its
  // second line. Empty.
  virtual OVString GetTitle();
  virtual OVString GetHeading();
  virtual OVString GetDescription();
  // "< Back", translated.
  virtual OVString GetBackText();
  // "Next >" translated; "Finish" translated on the last page of the wizard's list.
  virtual OVString GetNextText();
  // True when the page is in the wizard's list at an index above 0.
  virtual bool CanGoBack();
  // True.
  virtual bool CanGoNext();
  virtual bool CanCancel();
  // The page is taken out of the wizard's list once it is left. False.
  virtual bool IsRemovedWhenLeft();

 private:
  OVWizardWnd* wizard_;
};
