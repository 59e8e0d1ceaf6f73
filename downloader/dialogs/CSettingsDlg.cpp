// The settings dialog: its form, the version beside the buttons and the OK step.

#include "downloader/dialogs/CSettingsDlg.h"

#include <cstring>

#include "core/OVBStr.h"
#include "downloader/settings/CDownloaderSettings.h"
#include "system/dialogs/OVMessageBox.h"
#include "system/files/OVFolders.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVPaths.h"
#include "ui/controls/buttons/OVCheckbox.h"
#include "ui/controls/statics/OVStatic.h"
#include "ui/framework/composite/OVFieldHooks.h"
#include "ui/framework/windowless/OVControlWnd.h"

namespace {

// The product's version from the settings service, which is not loaded for it; empty
// without the service.
OVString VersionText() {
  OVSettingsService* settings = GetSettingsService(false);
  if (settings == nullptr) return OVString();
  OVBStr text;
  settings->GetVersionText(text.Receive());
  return OVString(text);
}

}  // namespace

// The pointer is kept and later used without a null test by BuildForm and OnOK, so the settings
// object must exist and outlive the dialog.
CSettingsDlg::CSettingsDlg(CDownloaderSettings* settings) : settings_(settings) {}

CSettingsDlg::~CSettingsDlg() = default;

const char* CSettingsDlg::GetClassName() const { return "CSettingsDlg"; }

bool CSettingsDlg::IsKindOf(const char* className) const {
  // The own name is compared first, then the base class answers for its own names, so a test for
  // OVFormDialog's kinds still succeeds here.
  return std::strcmp(className, "CSettingsDlg") == 0 || OVFormDialog::IsKindOf(className);
}

OVString CSettingsDlg::GetCaption() { return GetLocalizedString(L"Quavera Settings"); }

void CSettingsDlg::BuildForm(OVFormScope& form) {
  folderField_ = CreateFilenameField(settings_->GetDownloadFolder().GetPath(), kFolderMode, OVString());
  openFolderBox_ = CreateCheckbox(GetLocalizedString(L"Open download folder after all downloads finish"),
                                  settings_->GetOpenFolderWhenComplete());
  downloadsCombo_ = AddLabeledComboBox(GetLocalizedString(L"Downloads to perform at once:"), kOVDependentLeftInColumn,
                                       kDropDownList);
  // Both bounds are offered. Each item's text is the plain number, which lets the stored maximum
  // be selected by its text below and lets OnOK parse the choice back: 3 is listed as "3" and read
  // again as 3.
  for (int count = kFewestDownloads; count <= kMostDownloads; ++count) {
    ovui::AddComboItem(ovui::ControlOf(downloadsCombo_), OVString(count), OVString(count));
  }
  // A maximum the list does not hold selects nothing.
  ovui::SelectComboText(ovui::ControlOf(downloadsCombo_), OVString(settings_->GetMaximumDownloads()));
  // Only created here: LayoutButtons places it, in the band of the buttons and not in the form.
  versionLabel_ = CreateLabel(GetLocalizedString(L"Version: ") + VersionText());
  // Runs once all the children above exist and before the first of them is placed.
  ResolveChildDependencies();

  {
    // The braces end this group's lifetime before the next group is opened on the same form.
    OVLayoutGroup group(this, &form, GetLocalizedString(L"Download Folder"), OVLayoutGroup::kDefaultIndent);
    if (folderField_.IsSet()) PlaceChildTop(folderField_, &form, -1, 0);
  }
  {
    OVLayoutGroup group(this, &form, GetLocalizedString(L"Options"), OVLayoutGroup::kDefaultIndent);
    if (downloadsCombo_.IsSet()) PlaceChildTop(downloadsCombo_, &form, -1, 1);
    if (openFolderBox_.IsSet()) PlaceChildTop(openFolderBox_, &form, -1, 1);
  }
}

void CSettingsDlg::LayoutButtons(OVRect* band, SIZE buttonSize) {
  if (versionLabel_.IsSet()) {
    // A label that measures no width is not placed, so it takes no room from the band. Otherwise
    // it goes in at the left before the base class lays out the buttons in the same band.
    const int width = MeasureWidth(versionLabel_);
    if (width > 0) PlaceChild(versionLabel_, band->PlaceLeft(width, -1, GapSize(1), true, true, true), false);
  }
  OVFormDialog::LayoutButtons(band, buttonSize);
}

void CSettingsDlg::OnOK() {
  const OVFilename folder = ovui::GetFilenamePath(ovui::ControlOf(folderField_));
  const OVString path = folder.GetPath();
  // The path test comes first and short-circuits: a relative or empty path is refused before any
  // attempt to create a directory for it.
  if (!IsFullLocalPath(path.GetText()) || !EnsureDirectoryExists(path, true)) {
    ShowMessageBox(GetLocalizedString(
                       L"The selected download folder could not be created.\r\n\r\nPlease select a different download "
                       L"folder.")
                       .GetText(),
                   GetLocalizedString(L"Information").GetText());
    // Returning before the base class's OnOK leaves the settings untouched and the dialog open for
    // another folder.
    return;
  }
  settings_->SetDownloadFolder(folder);
  if (openFolderBox_.IsSet()) settings_->SetOpenFolderWhenComplete(openFolderBox_->GetCheck() == OVCheckbox::kChecked);
  // With nothing selected (a stored number the list does not offer) the number stays:
  // reading the empty choice as 0 would never start another download.
  const OVString chosen = ovui::GetComboSelectedItemText(ovui::ControlOf(downloadsCombo_));
  if (!chosen.IsEmpty()) settings_->SetMaximumDownloads(OVString::ParseInt(chosen.GetText()));
  // Saved once, after the setters and before the base class finishes the OK.
  settings_->Save();
  OVFormDialog::OnOK();
}
