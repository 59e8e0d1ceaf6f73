#pragma once
// CDestinationPage: where the product is installed. It proposes the default destination
// (installer/wizard/CDestinationChecks.h) the first time it is reached, lets the person
// change it in a path field below "Install to:", and runs the destination checks
// whenever it is left forward and when it passes itself, so that a bad folder stops the
// run here with its message. An installation over an existing one keeps its folder and
// passes the page, unless that folder is refused: the page then shows and the folder
// the person gives is taken.
//
// Threading: the UI thread.

#include "installer/wizard/CSetupPage.h"
#include "ui/framework/windows/OVWndRef.h"

class OVFilenameWnd;

class CDestinationPage : public CSetupPage {
 public:
  // The path field's mode: a folder, "Browse" opening the folder picker.
  static constexpr int kFolderMode = 3;

  explicit CDestinationPage(OVWizardWnd* wizard);

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;

  // The default destination.
  void Prepare() override;
  // "Install to:" and the path field holding the destination.
  void Initialize() override;
  // Over an existing installation (not portable); else silent and express runs.
  bool CanSkip() override;
  // The field's path becomes the destination, then Apply.
  bool OnLeaveNext() override;
  // The destination checks; a refusal is shown and keeps the page.
  bool Apply() override;

  // The folder field (mode 3: "Browse" opens the folder picker; its path ends in one
  // backslash).
  const OVWndRefT<OVFilenameWnd>& GetFolderField() const { return folderField_; }

  void OnLayout(OVRect* layout) override;

 private:
  OVWndRefT<OVFilenameWnd> folderField_;
};
