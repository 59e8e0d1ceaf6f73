#pragma once
// The two setup-type pages of the setup wizard. CSetupTypePage offers Express (the
// common features; later pages pass themselves) or Custom (the destination and the file
// associations are shown) and holds the check box that arms the auto install of the
// next run ("Run Auto Install" of the "Installer" node, offered only where the
// installation allows auto installs). CCustomSetupPage offers a normal installation or
// a portable one. Their results are the Express and Portable flags of CSetupOptions,
// written only when a page is left with Next or passes itself.
//
// Threading: the UI thread.

#include "installer/wizard/CSetupPage.h"
#include "ui/controls/radios/OVRadio.h"
#include "ui/framework/windows/OVWndRef.h"

class OVCheckbox;

namespace ovsetup {
// One choice of a setup-type page: a radio with its value (as decimal text) and its
// description below it.
OVWndRef AddSetupChoice(OVRadioGroup& group, const OVString& caption, int value, const OVString& description);
}  // namespace ovsetup

class CSetupTypePage : public CSetupPage {
 public:
  explicit CSetupTypePage(OVWizardWnd* wizard);

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;

  // The prompt, Express (selected) and Custom, the auto-install box ticked as stored.
  void Initialize() override;
  // After an auto install; on an upgrade run (Express set); else only in silent runs.
  bool CanSkip() override;
  // Portable cleared; Express from the choice (or the skip); the auto-install wish
  // stored where allowed when the person chose.
  bool OnLeaveNext() override;

  OVRadioGroup& GetChoices() { return choices_; }
  const OVWndRefT<OVCheckbox>& GetAutoInstallBox() const { return autoInstallBox_; }

  void OnLayout(OVRect* layout) override;

 private:
  OVWndRef promptLabel_;
  OVRadioGroup choices_;
  OVWndRefT<OVCheckbox> autoInstallBox_;
};

class CCustomSetupPage : public CSetupPage {
 public:
  explicit CCustomSetupPage(OVWizardWnd* wizard);

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;

  // The prompt, "Normal install to a computer" (selected) and "Portable install".
  void Initialize() override;
  // Silent runs, and whenever Express is set.
  bool CanSkip() override;
  // Portable from the choice when the person chose.
  bool OnLeaveNext() override;

  OVRadioGroup& GetChoices() { return choices_; }

  void OnLayout(OVRect* layout) override;

 private:
  OVWndRef promptLabel_;
  OVRadioGroup choices_;
};
