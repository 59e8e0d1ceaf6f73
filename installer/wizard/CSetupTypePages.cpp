// The setup-type pages: Express or Custom, Normal or Portable.

#include "installer/wizard/CSetupTypePages.h"

#include <cstring>

#include "installer/options/CSetupOptions.h"
#include "system/modules/OVBridges.h"
#include "system/settings/OVSettings.h"
#include "ui/controls/buttons/OVCheckbox.h"
#include "ui/controls/statics/OVStatic.h"

namespace {

// The choices stand this far in from the prompt.
constexpr int kChoiceIndent = 16;

// Both pages build their base class with this heading and the description below, so a change to
// either text shows on both.
OVString SetupTypeHeading() { return GetLocalizedString(L"Setup Type"); }
OVString SetupTypeDescription() { return GetLocalizedString(L"Choose the setup type that best suits your needs."); }

// The choices (and, when given, the box at the bottom) indented below the prompt.
void LayoutChoices(CSetupPage& page, const OVWndRef& prompt, OVRadioGroup& choices, const OVWndRef* bottomBox,
                   OVRect* layout) {
  // Each placement works on the same rectangle, so the order matters: the prompt goes in at full
  // width, and the indent then applies to the choices and the bottom box. The negative cut at the
  // end undoes the indent, so the caller gets its left edge back.
  page.PlaceChildTopDefault(prompt, layout);
  layout->CutLeft(kChoiceIndent);
  choices.Layout(layout);
  if (bottomBox != nullptr) page.PlaceChildBottom(*bottomBox, layout, -1);
  layout->CutLeft(-kChoiceIndent);
}

}  // namespace

namespace ovsetup {

// The value goes to the group as decimal text, so 1 becomes "1". Both pages number their choices 0
// and 1 in the order they add them, and their OnLeaveNext methods compare GetSelection() with
// those same numbers; keep the two in step when adding or reordering choices.
OVWndRef AddSetupChoice(OVRadioGroup& group, const OVString& caption, int value, const OVString& description) {
  OVWndRef radio = group.AddRadio(caption, OVString(L"%d", OVFormatArg(value)), description);
  // The descriptions are sentences longer than a page is wide: they wrap below their
  // radio.
  OVWnd* label = group.GetDescription(group.GetCount() - 1).Get();
  // The class check guards the static_cast below; a description that is null or of another class
  // keeps its style.
  if (label != nullptr && label->IsKindOf("OVStatic")) {
    auto* text = static_cast<OVStatic*>(label);
    // Wrapping is OR-ed in so that the style bits already set survive.
    text->SetLabelStyle(text->GetLabelStyle() | OVStatic::kWrap);
  }
  return radio;
}

}  // namespace ovsetup

// ---- Express or Custom ----

CSetupTypePage::CSetupTypePage(OVWizardWnd* wizard)
    : CSetupPage(wizard, SetupTypeHeading(), SetupTypeDescription()), choices_(this) {}

const char* CSetupTypePage::GetClassName() const { return "CSetupTypePage"; }

// The literal must match the one in GetClassName; other names are passed up to the base class.
bool CSetupTypePage::IsKindOf(const char* className) const {
  return std::strcmp(className, "CSetupTypePage") == 0 || CSetupPage::IsKindOf(className);
}

void CSetupTypePage::Initialize() {
  CSetupPage::Initialize();
  promptLabel_ = CreateLabel(GetLocalizedString(L"Please select a setup type."));
  ovsetup::AddSetupChoice(choices_, GetLocalizedString(L"Express"), 0,
                          GetLocalizedString(L"Most common set of program features will be installed."));
  ovsetup::AddSetupChoice(choices_, GetLocalizedString(L"Custom"), 1,
                          GetLocalizedString(L"Choose program installation location and file associations. "
                                             L"Recommended for advanced users."));
  choices_.SetSelection(0);
  // OnLeaveNext writes the same section and key. With nothing stored the default of 0 leaves the
  // box unchecked.
  OVSettings installer(L"Installer", 1);
  autoInstallBox_ = CreateCheckbox(GetLocalizedString(L"Next time use Auto Install after 30 second timeout."),
                                   installer.GetInt(L"Run Auto Install", 0) != 0);
}

// This is more than a query: on an upgrade it also sets express. An auto install returns before
// that and leaves express to OnLeaveNext.
bool CSetupTypePage::CanSkip() {
  CSetupOptions& options = GetOptions();
  if (options.autoInstalled) return true;
  if (options.upgrade) {
    options.express = true;
    return true;
  }
  return options.CanSkipPage(1, 1);
}

// Turns the page's state into options. Portable is cleared first, so an earlier portable choice
// does not outlive a switch to Express. A skipped page always yields express = true, whatever the
// radios show; otherwise selection 0 gives true and selection 1 gives false.
bool CSetupTypePage::OnLeaveNext() {
  CSetupOptions& options = GetOptions();
  options.portable = false;
  const bool skipped = CanSkip();
  options.express = skipped;
  if (!skipped) {
    options.express = choices_.GetSelection() == 0;
    // The setting is written only when OnLayout would also place the box, so a choice the user was
    // not offered does not overwrite the stored one. A missing box is stored as 0.
    if (options.autoInstallAllowed) {
      OVSettings installer(L"Installer", 1);
      OVCheckbox* box = autoInstallBox_.Get();
      installer.SetInt(L"Run Auto Install", box != nullptr && box->GetCheck() != 0 ? 1 : 0);
    }
  }
  return Apply();
}

void CSetupTypePage::OnLayout(OVRect* layout) {
  CSetupPage::OnLayout(layout);
  // Without auto installs the box is made but never placed.
  const OVWndRef box(autoInstallBox_);
  // The pointer refers to the local copy above, which lives until LayoutChoices returns.
  LayoutChoices(*this, promptLabel_, choices_, GetOptions().autoInstallAllowed ? &box : nullptr, layout);
}

// ---- Normal or Portable ----

CCustomSetupPage::CCustomSetupPage(OVWizardWnd* wizard)
    : CSetupPage(wizard, SetupTypeHeading(), SetupTypeDescription()), choices_(this) {}

const char* CCustomSetupPage::GetClassName() const { return "CCustomSetupPage"; }

bool CCustomSetupPage::IsKindOf(const char* className) const {
  return std::strcmp(className, "CCustomSetupPage") == 0 || CSetupPage::IsKindOf(className);
}

void CCustomSetupPage::Initialize() {
  CSetupPage::Initialize();
  promptLabel_ = CreateLabel(GetLocalizedString(L"Please select custom setup type."));
  ovsetup::AddSetupChoice(choices_, GetLocalizedString(L"Normal install to a computer"), 0,
                          GetLocalizedString(L"This will let you install the program to any location on your "
                                             L"computer.  You can choose the drive and path."));
  ovsetup::AddSetupChoice(choices_, GetLocalizedString(L"Portable install"), 1,
                          GetLocalizedString(L"This lets you put a complete copy of the program on a removable "
                                             L"drive, so you can take it to another compatible computer and run "
                                             L"it.  This will also ask for a drive and path."));
  // Normal install is preselected, so portable has to be chosen explicitly.
  choices_.SetSelection(0);
}

bool CCustomSetupPage::CanSkip() { return GetOptions().CanSkipPage(0, 1); }

bool CCustomSetupPage::OnLeaveNext() {
  // Selection 1 is the portable radio. When the page is skipped, portable keeps the value it
  // already had, such as the false set by CSetupTypePage::OnLeaveNext.
  if (!CanSkip()) GetOptions().portable = choices_.GetSelection() == 1;
  return Apply();
}

void CCustomSetupPage::OnLayout(OVRect* layout) {
  CSetupPage::OnLayout(layout);
  LayoutChoices(*this, promptLabel_, choices_, nullptr, layout);
}
