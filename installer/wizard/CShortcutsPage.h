#pragma once
// CShortcutsPage: which shortcuts to the installed program are made (the Start-menu
// folder, a desktop shortcut, and on Windows Server 2003 and older a Quick Launch
// shortcut), made when the page is left with Next or passes itself (silent, express and
// portable runs, with the defaults). Portable installations get none. The page never
// refuses to be left (installer/wizard/CShortcuts.h).
//
// Threading: the UI thread, with COM initialised.

#include "installer/wizard/CSetupPage.h"
#include "installer/wizard/CShortcuts.h"
#include "ui/framework/windows/OVWndRef.h"

class OVCheckbox;

class CShortcutsPage : public CSetupPage {
 public:
  explicit CShortcutsPage(OVWizardWnd* wizard);

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;

  // The default choices.
  void Prepare() override;
  // The prompt and the boxes, ticked as chosen.
  void Initialize() override;
  // Silent, express and portable runs.
  bool CanSkip() override;
  // The choices from the boxes (Quick Launch off without its box), the Start-menu
  // choice stored ("Create Start Menu"), then Apply.
  bool OnLeaveNext() override;
  // The chosen shortcuts. True.
  bool Apply() override;
  // False: the page comes after the Installing page, and cancelling here would end the
  // run with the files in place but the installation never finished (the finalize list
  // unsaved, the counters and the program's registration not done), as closing the
  // window is refused from the Installing page on.
  bool CanCancel() override;

  const ovsetup::CShortcutChoices& GetChoices() const { return choices_; }
  const OVWndRef& GetPromptLabel() const { return promptLabel_; }
  const OVWndRefT<OVCheckbox>& GetStartMenuBox() const { return startMenuBox_; }
  const OVWndRefT<OVCheckbox>& GetDesktopBox() const { return desktopBox_; }
  const OVWndRefT<OVCheckbox>& GetQuickLaunchBox() const { return quickLaunchBox_; }

  void OnLayout(OVRect* layout) override;

 private:
  OVWndRef promptLabel_;
  OVWndRefT<OVCheckbox> startMenuBox_;
  OVWndRefT<OVCheckbox> quickLaunchBox_;
  OVWndRefT<OVCheckbox> desktopBox_;
  ovsetup::CShortcutChoices choices_;
};
