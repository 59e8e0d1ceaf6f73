// CSetupPage: the page texts, the one-time preparation and the rule that passes a page.

#include "installer/wizard/CSetupPage.h"

#include <cstring>

#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupProduct.h"
#include "installer/wizard/CSetupWizard.h"
#include "system/modules/OVBridges.h"
#include "ui/controls/buttons/OVCheckbox.h"

// Decides whether a setup page shows or is passed, and when its choices take effect. IsActive and
// OnLeaveNext both go through Apply, so a passed page and one left with Next meet the same checks.
// Derived pages supply CanSkip and override Prepare or Apply as needed.
CSetupPage::CSetupPage(OVWizardWnd* wizard, const OVString& heading, const OVString& description)
    : OVWizardPage(wizard),
      title_(ovsetup::GetProductTitle() + L" - " + GetLocalizedString(L"Setupwright")),
      heading_(heading),
      description_(description) {}

CSetupPage::~CSetupPage() = default;

const char* CSetupPage::GetClassName() const { return "CSetupPage"; }

bool CSetupPage::IsKindOf(const char* className) const {
  return std::strcmp(className, "CSetupPage") == 0 || OVWizardPage::IsKindOf(className);
}

CSetupOptions& CSetupPage::GetOptions() const {
  OVWizardWnd* wizard = GetWizard();
  // The name check must come first: it is what makes the static_cast valid.
  if (wizard != nullptr && wizard->IsKindOf("CSetupWizard")) return static_cast<CSetupWizard*>(wizard)->GetOptions();
  return GetSetupOptions();
}

void CSetupPage::Initialize() {
  OVWizardPage::Initialize();
  if (prepared_) return;
  // Set before Prepare runs, so a nested or later Initialize cannot prepare the page twice.
  prepared_ = true;
  Prepare();
}

bool CSetupPage::IsActive() {
  if (!CanSkip()) return true;
  if (Apply()) return false;
  // Only express is cleared here; silent, portable and upgrade keep their values.
  GetOptions().express = false;
  return true;
}

bool CSetupPage::OnLeaveNext() { return Apply(); }

OVString CSetupPage::GetTitle() { return title_; }
OVString CSetupPage::GetHeading() { return heading_; }
OVString CSetupPage::GetDescription() { return description_; }

void CSetupPage::Prepare() {}

bool CSetupPage::Apply() { return true; }

bool CSetupPage::IsTicked(const OVWndRefT<OVCheckbox>& box) {
  const OVCheckbox* control = box.Get();
  // A box without a control counts as not ticked.
  return control != nullptr && control->GetCheck() != 0;
}
