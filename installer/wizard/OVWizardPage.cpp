// OVWizardPage: the answers a page gives its wizard unless it says otherwise.

#include "installer/wizard/OVWizardPage.h"

#include <cstring>

#include "installer/wizard/OVWizardWnd.h"
#include "system/modules/OVBridges.h"

OVWizardPage::OVWizardPage(OVWizardWnd* wizard) : wizard_(wizard) {}

OVWizardPage::~OVWizardPage() = default;

const char* OVWizardPage::GetClassName() const { return "OVWizardPage"; }

// Class names are compared as text up the chain, so an override has to end in its base's test or
// the base names stop matching.
bool OVWizardPage::IsKindOf(const char* className) const {
  return std::strcmp(className, "OVWizardPage") == 0 || OVControlsWnd::IsKindOf(className);
}

bool OVWizardPage::IsActive() { return true; }
bool OVWizardPage::OnHidden() { return true; }
bool OVWizardPage::OnLeaveBack() { return true; }
bool OVWizardPage::OnLeaveNext() { return true; }
void OVWizardPage::OnCancel() {}
OVString OVWizardPage::GetTitle() { return OVString(); }
OVString OVWizardPage::GetHeading() { return OVString(); }
OVString OVWizardPage::GetDescription() { return OVString(); }

OVString OVWizardPage::GetBackText() { return GetLocalizedString(L"< Back"); }

OVString OVWizardPage::GetNextText() {
  // Last means last in the list, active or not: of 5 pages only index 4 reads "Finish". The count
  // is tested because an empty list would otherwise match a page that is not in it (-1 == 0 - 1).
  const bool last = wizard_ != nullptr && wizard_->GetPageCount() > 0 &&
                    wizard_->IndexOfPage(this) == wizard_->GetPageCount() - 1;
  return GetLocalizedString(last ? L"Finish" : L"Next >");
}

// A page outside the list has index -1 and cannot go back either.
bool OVWizardPage::CanGoBack() { return wizard_ != nullptr && wizard_->IndexOfPage(this) > 0; }
bool OVWizardPage::CanGoNext() { return true; }
bool OVWizardPage::CanCancel() { return true; }
bool OVWizardPage::IsRemovedWhenLeft() { return false; }
