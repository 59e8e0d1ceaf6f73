#pragma once
// CSettingsDlg: the form behind the main window's "Settings" button ("Quavera
// Settings"). It edits three of the downloader's settings: the download folder (a
// folder field under "Download Folder"), and under "Options" the number of downloads
// to perform at once (a drop-down list of 1 to 7) and whether to open the download
// folder after all downloads finish. The program's version stands at the left of the
// button band. OK takes the folder only when it is a full local path whose folders
// exist or can be made and written to; it then stores all three and saves every value
// of the settings. Cancel changes nothing. The account is changed through the store's
// sign-in instead.
//
// The folder field and the combo box are the control layer's, made through the control
// factory and driven through the entry-field operations that layer connects
// (composite/OVFieldHooks.h).
//
// Threading: the UI thread; one modal run.

#include "core/OVString.h"
#include "ui/framework/dialogs/OVFormDialog.h"

class CDownloaderSettings;
class OVCheckbox;
class OVComboBox;
class OVFilenameWnd;
class OVStatic;

class CSettingsDlg : public OVFormDialog {
 public:
  static constexpr int kFormWidth = 450;
  // The folder field's mode: a folder, "Browse" opening the folder picker.
  static constexpr int kFolderMode = 3;
  // The choices of the number of downloads at once.
  static constexpr int kFewestDownloads = 1;
  static constexpr int kMostDownloads = 7;
  // Their combo box's kind: a drop-down list.
  static constexpr int kDropDownList = 1;

  // settings (not owned) outlive the dialog.
  explicit CSettingsDlg(CDownloaderSettings* settings);
  ~CSettingsDlg() override;

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;

  // The localised "Quavera Settings".
  OVString GetCaption() override;
  // The version label at the band's left edge, the standard buttons at its right.
  void LayoutButtons(OVRect* band, SIZE buttonSize) override;
  // See the top of this file. A number of downloads the list cannot show (a stored
  // value outside 1 to 7 selects nothing) stays as it was.
  void OnOK() override;
  // The folder field, the check box, the combo box and the version label; the groups
  // "Download Folder" (the field) and "Options" (the combo box, then the check box).
  void BuildForm(OVFormScope& form) override;
  int GetFormWidth() override { return kFormWidth; }

  const OVWndRefT<OVFilenameWnd>& GetFolderField() const { return folderField_; }
  const OVWndRefT<OVCheckbox>& GetOpenFolderBox() const { return openFolderBox_; }
  const OVWndRefT<OVComboBox>& GetDownloadsCombo() const { return downloadsCombo_; }
  const OVWndRefT<OVStatic>& GetVersionLabel() const { return versionLabel_; }

 private:
  CDownloaderSettings* settings_;
  OVWndRefT<OVFilenameWnd> folderField_;
  OVWndRefT<OVCheckbox> openFolderBox_;
  OVWndRefT<OVComboBox> downloadsCombo_;
  OVWndRefT<OVStatic> versionLabel_;
};
