#pragma once
// CFileAssociationsPage: which media file types the installed product is to open. A
// check list (a report list with check boxes) with a row per category of the file-type table and its types below it
// (installer/wizard/CFileTypeSelection.h), with Select All, Unselect All and Select
// Default beside it; a type starts ticked when it is associated with the product now,
// on a first installation the default types are ticked, and where a choice was stored
// before but none of the types is associated now (an uninstallation keeps the choice)
// that choice is ticked. Leaving the page with Next stores the ticked types'
// extensions ("File Associations - Set" = 1); leaving it or passing it has Kitloader
// register the stored selection. A product without a launcher opens no media type: the
// page is passed, keeping the stored choice (or storing the defaults) for Kitloader,
// which then claims none.
//
// Threading: the UI thread.

#include "core/OVArray.h"
#include "installer/wizard/CFileTypeSelection.h"
#include "installer/wizard/CSetupPage.h"
#include "ui/framework/windows/OVWndRef.h"

class OVButton;
class OVReportCtrlRich;

class CFileAssociationsPage : public CSetupPage {
 public:
  // Reads the stored selection.
  explicit CFileAssociationsPage(OVWizardWnd* wizard);

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;

  // The default selection where none was stored (not with NoAssociations, not portable).
  void Prepare() override;
  // The list, filled, and the three buttons.
  void Initialize() override;
  // Silent and portable runs; express runs over an earlier installation; a product
  // without a launcher.
  bool CanSkip() override;
  // The ticked types become the selection (unless the page passes itself), then Apply.
  bool OnLeaveNext() override;
  // Stores the selection and registers it through Kitloader. True.
  bool Apply() override;
  bool CanGoBack() override;
  bool CanCancel() override;

  // ---- Operations appended (slot order): the buttons ----
  virtual void SelectAll();
  virtual void UnselectAll();
  virtual void SelectDefault();

  const CFileTypeSelection& GetSelection() const { return selection_; }
  // The list's rows as shown, with their ticks.
  const OVObjArray<CFileTypeRow>& GetRows();
  const OVWndRefT<OVButton>& GetSelectAllButton() const { return selectAllButton_; }
  const OVWndRefT<OVButton>& GetUnselectAllButton() const { return unselectAllButton_; }
  const OVWndRefT<OVButton>& GetSelectDefaultButton() const { return selectDefaultButton_; }
  // Ticks or clears a type row as a click on its box would.
  void SetRowChecked(int row, bool checked);
  // The check list (a CFileAssociationList, which is an OVReportCtrlRich).
  const OVWndRef& GetTypeList() const { return typeList_; }

  void OnLayout(OVRect* layout) override;

 private:
  OVReportCtrlRich* TypeList() const;
  // The ticks of the rows shown in the list.
  void ShowChecks();
  void ReadChecks();

  OVWndRef typeList_;
  OVWndRefT<OVButton> selectAllButton_;
  OVWndRefT<OVButton> unselectAllButton_;
  OVWndRefT<OVButton> selectDefaultButton_;
  CFileTypeSelection selection_;
  OVObjArray<CFileTypeRow> rows_;
};
