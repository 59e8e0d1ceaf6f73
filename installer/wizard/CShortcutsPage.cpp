// The Create Shortcuts page.

#include "installer/wizard/CShortcutsPage.h"

#include <cstring>

#include "installer/options/CSetupOptions.h"
#include "system/info/OVSystemInfo.h"
#include "system/modules/OVBridges.h"
#include "system/settings/OVSettings.h"
#include "ui/controls/buttons/OVCheckbox.h"

namespace {

// Windows versions up to Server 2003 (code 8) have a Quick Launch bar.
constexpr int kLastWindowsWithQuickLaunch = 8;

}  // namespace

CShortcutsPage::CShortcutsPage(OVWizardWnd* wizard)
    : CSetupPage(wizard, GetLocalizedString(L"Create Shortcuts"),
                 GetLocalizedString(L"Please select which shortcuts you would like to create.")) {}

const char* CShortcutsPage::GetClassName() const { return "CShortcutsPage"; }

bool CShortcutsPage::IsKindOf(const char* className) const {
  return std::strcmp(className, "CShortcutsPage") == 0 || CSetupPage::IsKindOf(className);
}

// Sets the values that Initialize ticks the boxes with, and that Apply uses unchanged when the
// page passes itself.
void CShortcutsPage::Prepare() { choices_ = ovsetup::ChooseShortcutDefaults(GetOptions()); }

void CShortcutsPage::Initialize() {
  CSetupPage::Initialize();
  promptLabel_ = CreateLabel(
      GetLocalizedString(L"Setupwright is now ready to install shortcuts. Please select from the following options."));
  startMenuBox_ = CreateCheckbox(GetLocalizedString(L"Create Start Menu shortcuts"), choices_.createStartMenu);
  desktopBox_ = CreateCheckbox(GetLocalizedString(L"Create a desktop shortcut"), choices_.createDesktop);
  const int version = GetWindowsVersion(nullptr);
  // Code 8 still gets the box; code 9 and code 0 do not. Without it quickLaunchBox_ stays empty,
  // which OnLayout has to check.
  if (version != 0 && version <= kLastWindowsWithQuickLaunch) {
    quickLaunchBox_ = CreateCheckbox(GetLocalizedString(L"Create a Quick Launch shortcut"), choices_.createQuickLaunch);
  }
}

bool CShortcutsPage::CanSkip() { return GetOptions().CanSkipPage(0, 0); }

bool CShortcutsPage::OnLeaveNext() {
  // When the page passes itself the boxes are not read: the defaults from Prepare stand and the
  // stored Start-menu choice is left as it was.
  if (!CanSkip()) {
    choices_.createStartMenu = IsTicked(startMenuBox_);
    choices_.createDesktop = IsTicked(desktopBox_);
    choices_.createQuickLaunch = IsTicked(quickLaunchBox_);
    OVSettings installer(L"Installer", 0);
    // A different value from "Start Menu Version": this one records the person's choice, while
    // ChooseShortcutDefaults reads only the version mark.
    installer.SetInt(L"Create Start Menu", choices_.createStartMenu ? 1 : 0);
  }
  return Apply();
}

bool CShortcutsPage::Apply() {
  // CreateShortcuts reports no result, so a shortcut that could not be made does not keep the
  // wizard on this page.
  ovsetup::CreateShortcuts(GetOptions(), choices_);
  return true;
}

bool CShortcutsPage::CanCancel() { return false; }

void CShortcutsPage::OnLayout(OVRect* layout) {
  CSetupPage::OnLayout(layout);
  PlaceChildTopDefault(promptLabel_, layout);
  PlaceChildTopDefault(OVWndRef(startMenuBox_), layout);
  PlaceChildTopDefault(OVWndRef(desktopBox_), layout);
  // The only box that may be missing, depending on the Windows version found in Initialize.
  if (quickLaunchBox_.Get() != nullptr) PlaceChildTopDefault(OVWndRef(quickLaunchBox_), layout);
}
