// The File Associations page.

#include "installer/wizard/CFileAssociationsPage.h"

#include <algorithm>
#include <cstring>

#include "installer/options/CSetupOptions.h"
#include "shell/associations/OVAssociationContext.h"
#include "system/modules/OVBridges.h"
#include "system/settings/OVSettings.h"
#include "ui/controls/buttons/OVButton.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/lists/model/OVListUpdateBlock.h"
#include "ui/lists/report/OVReportCtrlRich.h"

namespace {

// The item data of a category row.
constexpr INT_PTR kCategoryRow = 1;

// The page's type list: a check box per type row; a category row is a bold title
// without one, whose check state never changes. The rows and their ticks are the page's
// (CFileTypeSelection builds, defaults and reads them).
class CFileAssociationList final : public OVReportCtrlRich {
 public:
  bool PrepareCellDraw(OVReportCellInfo& cell) override {
    if (cell.column != 0 || GetItemDataAt(cell.index) != kCategoryRow) return true;
    cell.textOnly = true;
    if (OVFontSpec* font = cell.GetFontSpec(true)) font->weight = 700;
    return true;
  }
  bool ApplyCheckState(OVListItem* item, int state) override {
    if (GetItemData(item) == kCategoryRow) return false;
    return OVReportCtrlRich::ApplyCheckState(item, state);
  }
};

// The button column is at most this share of the page's width.
constexpr double kButtonColumnShare = 0.4;

}  // namespace

CFileAssociationsPage::CFileAssociationsPage(OVWizardWnd* wizard)
    : CSetupPage(wizard, GetLocalizedString(L"File Associations"),
                 GetLocalizedString(L"Please select the file associations.")) {}

const char* CFileAssociationsPage::GetClassName() const { return "CFileAssociationsPage"; }

bool CFileAssociationsPage::IsKindOf(const char* className) const {
  return std::strcmp(className, "CFileAssociationsPage") == 0 || CSetupPage::IsKindOf(className);
}

void CFileAssociationsPage::Prepare() { selection_.PrepareDefaults(GetOptions()); }

void CFileAssociationsPage::Initialize() {
  CSetupPage::Initialize();
  auto* list = new CFileAssociationList();
  list->Create(OVWndRef(this), RECT{0, 0, 0, 0}, AllocateControlId());
  // Report view (bits 0-1: 1), one selected row, no header, check boxes; the border after
  // the style, which would take it from the second style word.
  list->ModifyStyleBits(0, 0, 1 | OVReportCtrlRich::kStyleSingleSelection | OVReportCtrlRich::kStyleNoColumnHeader);
  list->SetExtendedStyle(OVReportCtrlRich::kExtendedStyleCheckBoxes);
  list->SetBorder(true);
  list->SetSelectOnCheck(false);
  list->InsertColumn(0, OVString(), 0, -1);
  typeList_ = OVWndRef(AddChildPtr(list, true));
  selectAllButton_ = CreateButton(GetLocalizedString(L"Select All"));
  unselectAllButton_ = CreateButton(GetLocalizedString(L"Unselect All"));
  selectDefaultButton_ = CreateButton(GetLocalizedString(L"Select Default"));
  if (OVButton* button = selectAllButton_.Get()) button->BindCommand(this, 70, &CFileAssociationsPage::SelectAll);
  if (OVButton* button = unselectAllButton_.Get()) {
    button->BindCommand(this, 70, &CFileAssociationsPage::UnselectAll);
  }
  if (OVButton* button = selectDefaultButton_.Get()) {
    button->BindCommand(this, 70, &CFileAssociationsPage::SelectDefault);
  }

  // The rows, each type ticked when the product opens it now; on a first installation
  // the defaults, and where none opens with it now the choice stored before.
  {
    OVAssociationContext context{OVString()};
    CFileTypeSelection::BuildRows(&context, rows_);
  }
  if (selection_.UsesDefaults(GetOptions())) {
    CFileTypeSelection::SelectDefaults(rows_);
  } else {
    selection_.OfferSavedSelection(rows_);
  }
  {
    OVListUpdateBlock block(list);
    for (int i = 0; i < rows_.GetCount(); ++i) {
      list->InsertRow(i, rows_[i]->text.GetText(), -1);
      if (rows_[i]->category) list->SetItemDataAt(i, kCategoryRow);
    }
  }
  ShowChecks();
}

bool CFileAssociationsPage::CanSkip() {
  if (GetOptions().CanSkipPage(2, 0)) return true;
  // A product without a launcher opens no media type: there is nothing to choose.
  return !OVAssociationContext(OVString()).OpensMediaFiles();
}

bool CFileAssociationsPage::OnLeaveNext() {
  if (!CanSkip()) {
    OVStringArray chosen;
    CFileTypeSelection::GetSelection(GetRows(), chosen, nullptr);
    selection_.SetSelection(chosen);
    OVSettings properties(L"Properties", 0);
    properties.SetInt(L"File Associations - Set", 1);
  }
  return Apply();
}

bool CFileAssociationsPage::Apply() { return selection_.Apply(); }

bool CFileAssociationsPage::CanGoBack() { return false; }
bool CFileAssociationsPage::CanCancel() { return false; }

void CFileAssociationsPage::SelectAll() {
  ReadChecks();
  for (int i = 0; i < rows_.GetCount(); ++i) rows_[i]->checked = true;
  ShowChecks();
}

void CFileAssociationsPage::UnselectAll() {
  ReadChecks();
  for (int i = 0; i < rows_.GetCount(); ++i) rows_[i]->checked = false;
  ShowChecks();
}

void CFileAssociationsPage::SelectDefault() {
  ReadChecks();
  CFileTypeSelection::SelectDefaults(rows_);
  ShowChecks();
}

const OVObjArray<CFileTypeRow>& CFileAssociationsPage::GetRows() {
  ReadChecks();
  return rows_;
}

void CFileAssociationsPage::SetRowChecked(int row, bool checked) {
  OVReportCtrlRich* list = TypeList();
  if (list == nullptr || row < 0 || row >= rows_.GetCount() || rows_[row]->category) return;
  list->SetItemCheckState(list->GetItemAt(row), checked ? 1 : 0);
}

OVReportCtrlRich* CFileAssociationsPage::TypeList() const {
  return static_cast<OVReportCtrlRich*>(typeList_.Get());
}

void CFileAssociationsPage::ShowChecks() {
  OVReportCtrlRich* list = TypeList();
  if (list == nullptr) return;
  OVListUpdateBlock block(list);
  for (int i = 0; i < rows_.GetCount(); ++i) {
    if (!rows_[i]->category) list->SetItemCheckState(list->GetItemAt(i), rows_[i]->checked ? 1 : 0);
  }
}

void CFileAssociationsPage::ReadChecks() {
  OVReportCtrlRich* list = TypeList();
  if (list == nullptr) return;
  for (int i = 0; i < rows_.GetCount(); ++i) {
    if (!rows_[i]->category) rows_[i]->checked = list->GetCheckStateAt(i) == 1;
  }
}

void CFileAssociationsPage::OnLayout(OVRect* layout) {
  CSetupPage::OnLayout(layout);
  const OVWndRef buttons[3] = {OVWndRef(selectAllButton_), OVWndRef(unselectAllButton_),
                               OVWndRef(selectDefaultButton_)};
  int widest = 0;
  for (const OVWndRef& button : buttons) {
    if (OVWnd* window = button.Get()) {
      OVSizeQuery query;
      query.wanted = OVSizeQuery::kWantWidth;
      widest = std::max(widest, static_cast<int>(window->GetPreferredSize(query).cx));
    }
  }
  widest = std::min(widest, static_cast<int>(ovui::RectWidth(layout->GetRemainingRect()) * kButtonColumnShare));
  OVRect column = layout->TakeRight(widest, -1, true);
  // The buttons take the column's width, one below the other.
  for (const OVWndRef& button : buttons) PlaceChildTop(button, &column, -1, 0);
  PlaceChildFill(typeList_, layout);
}
