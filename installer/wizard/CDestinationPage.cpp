// The Destination Folder page.

#include "installer/wizard/CDestinationPage.h"

#include <cstring>

#include "installer/options/CSetupOptions.h"
#include "installer/wizard/CDestinationChecks.h"
#include "system/modules/OVBridges.h"
#include "ui/controls/filename/OVFilenameWnd.h"

CDestinationPage::CDestinationPage(OVWizardWnd* wizard)
    : CSetupPage(wizard, GetLocalizedString(L"Destination Folder"),
                 GetLocalizedString(L"Click Next to install to this folder, or click Browse to install to a "
                                    L"different folder.")) {}

const char* CDestinationPage::GetClassName() const { return "CDestinationPage"; }

bool CDestinationPage::IsKindOf(const char* className) const {
  return std::strcmp(className, "CDestinationPage") == 0 || CSetupPage::IsKindOf(className);
}

void CDestinationPage::Prepare() { ovsetup::ChooseDefaultDestination(GetOptions()); }

void CDestinationPage::Initialize() {
  CSetupPage::Initialize();
  folderField_ = AddLabeledEdit(CreateFilenameField(GetOptions().GetDestinationFolder(), kFolderMode, OVString()),
                                GetLocalizedString(L"Install to:"), kOVDependentAbove);
}

bool CDestinationPage::CanSkip() {
  const CSetupOptions& options = GetOptions();
  // An installation over the existing one always keeps its folder.
  if (options.earlierInstallationFound && !options.portable) return true;
  return options.CanSkipPage(0, 1);
}

bool CDestinationPage::OnLeaveNext() {
  // Only a page that shows is left with Next, so the field is what the person accepted:
  // also on a page that would have passed itself but showed because its folder was
  // refused (an earlier installation's folder that can no longer be made), where
  // checking the old folder again would leave no way on.
  if (OVFilenameWnd* field = folderField_.Get()) {
    GetOptions().SetDestinationFolder(field->GetPath().GetPath());
  }
  return Apply();
}

bool CDestinationPage::Apply() { return ovsetup::ApplyDestination(GetOptions()); }

void CDestinationPage::OnLayout(OVRect* layout) {
  CSetupPage::OnLayout(layout);
  // The path field, its caption above it, spans the page: a destination is often longer
  // than its default.
  PlaceChildTop(OVWndRef(folderField_), layout, -1, 0);
}
