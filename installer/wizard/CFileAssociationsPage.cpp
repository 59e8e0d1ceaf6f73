// The File Associations page.

#include "installer/wizard/CFileAssociationsPage.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "installer/options/CSetupOptions.h"
#include "shell/associations/OVAssociationContext.h"
#include "system/modules/OVBridges.h"
#include "system/settings/OVSettings.h"
#include "ui/controls/buttons/OVButton.h"
#include "ui/framework/native/OVNativeWnd.h"

namespace {

int RemainingWidth(const OVRect& layout) {
  const RECT rest = layout.GetRemainingRect();
  return rest.right - rest.left;
}

// The system's list view: a check box per type row, none on the category rows.
class NativeListView final : public OVNativeWnd {
 public:
  OVString GetNativeClassName() override { return OVString(WC_LISTVIEWW); }
};

// The button column is at most this share of the page's width.
constexpr double kButtonColumnShare = 0.4;
// The list view's state images: none (category rows), unchecked, checked.
constexpr UINT kNoBox = 0;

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
  auto* list = new NativeListView();
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER |
                      LVS_SINGLESEL | LVS_SHOWSELALWAYS;
  if (list->CreateControl(OVWndRef(this), RECT{0, 0, 0, 0}, AllocateControlId(), style)) {
    const HWND window = list->GetHwnd();
    ::SendMessageW(window, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
                   LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    list->InsertColumn(0, L"", LVCFMT_LEFT, 100, -1);
  }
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

  // The rows, each type ticked when the product opens it now.
  {
    OVAssociationContext context{OVString()};
    CFileTypeSelection::BuildRows(&context, rows_);
  }
  if (selection_.UsesDefaults(GetOptions())) CFileTypeSelection::SelectDefaults(rows_);
  if (list->GetHwnd() != nullptr) {
    for (int i = 0; i < rows_.GetCount(); ++i) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = i;
      item.pszText = const_cast<wchar_t*>(rows_[i]->text.GetText());
      list->InsertItem(item);
    }
  }
  ShowChecks();
}

bool CFileAssociationsPage::CanSkip() { return GetOptions().CanSkipPage(2, 0); }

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
  OVNativeWnd* list = TypeList();
  if (list == nullptr || row < 0 || row >= rows_.GetCount() || rows_[row]->category) return;
  list->SetCheckState(row, checked);
}

OVNativeWnd* CFileAssociationsPage::TypeList() const {
  OVNativeWnd* list = static_cast<OVNativeWnd*>(typeList_.Get());
  return list != nullptr && list->GetHwnd() != nullptr ? list : nullptr;
}

void CFileAssociationsPage::ShowChecks() {
  OVNativeWnd* list = TypeList();
  if (list == nullptr) return;
  for (int i = 0; i < rows_.GetCount(); ++i) {
    if (rows_[i]->category) {
      list->SetItemState(i, INDEXTOSTATEIMAGEMASK(kNoBox), LVIS_STATEIMAGEMASK);
    } else {
      list->SetCheckState(i, rows_[i]->checked);
    }
  }
}

void CFileAssociationsPage::ReadChecks() {
  OVNativeWnd* list = TypeList();
  if (list == nullptr) return;
  for (int i = 0; i < rows_.GetCount(); ++i) {
    if (!rows_[i]->category) rows_[i]->checked = list->GetCheckState(i);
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
  widest = std::min(widest, static_cast<int>(RemainingWidth(*layout) * kButtonColumnShare));
  OVRect column = layout->TakeRight(widest, -1, true);
  // The buttons take the column's width, one below the other.
  for (const OVWndRef& button : buttons) PlaceChildTop(button, &column, -1, 0);
  PlaceChildFill(typeList_, layout);
  if (OVNativeWnd* list = TypeList()) {
    ::SendMessageW(list->GetHwnd(), LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE_USEHEADER);
  }
}
