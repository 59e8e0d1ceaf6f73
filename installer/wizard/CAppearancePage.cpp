// The Appearance page: a skin per view.

#include "installer/wizard/CAppearancePage.h"

#include <commctrl.h>

#include <cstring>

#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupProduct.h"
#include "system/info/OVDataFiles.h"
#include "system/modules/OVBridges.h"
#include "system/settings/OVSettings.h"
#include "ui/controls/displays/OVImageCtrl.h"
#include "ui/framework/native/OVNativeWnd.h"

namespace {

int RemainingWidth(const OVRect& layout) {
  const RECT rest = layout.GetRemainingRect();
  return rest.right - rest.left;
}

// A system control of a class the framework has no wrapper for.
class NativeControl final : public OVNativeWnd {
 public:
  explicit NativeControl(const wchar_t* windowClass) : windowClass_(windowClass) {}
  OVString GetNativeClassName() override { return OVString(windowClass_); }

 private:
  const wchar_t* windowClass_;
};

// The height of the tab strip above the list and the preview.
constexpr int kTabStripHeight = 26;
// The list's share of the width.
constexpr double kListShare = 0.3;
// Art files (FindDataFile kind 3).
constexpr int kArtFile = 3;

OVString ListText(OVNativeWnd* list, int row) {
  if (list == nullptr || row < 0) return OVString();
  const LRESULT length = ::SendMessageW(list->GetHwnd(), LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
  if (length == LB_ERR || length <= 0) return OVString();
  OVString text;
  wchar_t* buffer = text.LockBuffer(static_cast<int>(length) + 1);
  ::SendMessageW(list->GetHwnd(), LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(buffer));
  text.ReleaseBuffer(static_cast<int>(length));
  return text;
}

}  // namespace

CAppearancePage::CAppearancePage(OVWizardWnd* wizard)
    : CSetupPage(wizard, GetLocalizedString(L"Appearance Selection"),
                 GetLocalizedString(L"Choose the skin appearance that best suits your taste.")) {
  forceSkin_ = ovsetup::GetServiceInt(L"/*/General/ForceSkin", 0) != 0;
  OVSettings installer(L"Installer", 1);
  appearanceShown_ = installer.GetInt(L"No Show Appearance Page", 0) != 0;
  installer.SetInt(L"No Show Appearance Page", 1);
}

const char* CAppearancePage::GetClassName() const { return "CAppearancePage"; }

bool CAppearancePage::IsKindOf(const char* className) const {
  return std::strcmp(className, "CAppearancePage") == 0 || CSetupPage::IsKindOf(className);
}

void CAppearancePage::Prepare() {
  standardSkin_ = skins_.GetSkin(CSkinSelection::kStandardView, forceSkin_, true);
  miniSkin_ = skins_.GetSkin(CSkinSelection::kMiniView, forceSkin_, true);
}

void CAppearancePage::Initialize() {
  CSetupPage::Initialize();
  const RECT none{0, 0, 0, 0};
  auto* tabs = new NativeControl(WC_TABCONTROLW);
  tabId_ = AllocateControlId();
  if (tabs->CreateTabStopControl(OVWndRef(this), none, tabId_)) {
    const OVString names[2] = {GetLocalizedString(L"Standard"), GetLocalizedString(L"Mini")};
    for (int i = 0; i < 2; ++i) {
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<wchar_t*>(names[i].GetText());
      tabs->InsertTab(i, item);
    }
  }
  tabBar_ = OVWndRef(AddChildPtr(tabs, true));
  auto* list = new NativeControl(L"ListBox");
  listId_ = AllocateControlId();
  list->CreateListBox(OVWndRef(this), none, listId_);
  skinList_ = OVWndRef(AddChildPtr(list, true));
  preview_ = CreateImage(nullptr, false, GetSkinColor(1, nullptr));
  FillList();
  OnSkinSelected();
}

bool CAppearancePage::CanSkip() {
  return GetOptions().CanSkipPage(appearanceShown_ || forceSkin_ ? 0 : 1, 0);
}

bool CAppearancePage::Apply() {
  skins_.SetSkin(CSkinSelection::kStandardView, standardSkin_);
  skins_.SetSkin(CSkinSelection::kMiniView, miniSkin_);
  return true;
}

bool CAppearancePage::CanGoBack() { return false; }
bool CAppearancePage::CanCancel() { return false; }

OVNativeWnd* CAppearancePage::TabBar() const { return static_cast<OVNativeWnd*>(tabBar_.Get()); }
OVNativeWnd* CAppearancePage::SkinList() const { return static_cast<OVNativeWnd*>(skinList_.Get()); }

int CAppearancePage::GetShownView() const {
  OVNativeWnd* tabs = TabBar();
  if (tabs == nullptr) return CSkinSelection::kStandardView;
  return ::SendMessageW(tabs->GetHwnd(), TCM_GETCURSEL, 0, 0) == 1 ? CSkinSelection::kMiniView
                                                                      : CSkinSelection::kStandardView;
}

int CAppearancePage::GetRowCount() const {
  OVNativeWnd* list = SkinList();
  return list == nullptr ? 0 : static_cast<int>(::SendMessageW(list->GetHwnd(), LB_GETCOUNT, 0, 0));
}

OVString CAppearancePage::GetRowText(int row) const { return ListText(SkinList(), row); }

int CAppearancePage::GetSelectedRow() const {
  OVNativeWnd* list = SkinList();
  if (list == nullptr) return -1;
  const LRESULT row = ::SendMessageW(list->GetHwnd(), LB_GETCURSEL, 0, 0);
  return row == LB_ERR ? -1 : static_cast<int>(row);
}

void CAppearancePage::SelectView(int view) {
  OVNativeWnd* tabs = TabBar();
  if (tabs == nullptr) return;
  ::SendMessageW(tabs->GetHwnd(), TCM_SETCURSEL, static_cast<WPARAM>(view), 0);
  OnViewChanged();
}

void CAppearancePage::SelectRow(int row) {
  OVNativeWnd* list = SkinList();
  if (list == nullptr) return;
  ::SendMessageW(list->GetHwnd(), LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  OnSkinSelected();
}

void CAppearancePage::FillList() {
  const int view = GetShownView();
  OVStringArray names;
  OVString current;
  skins_.EnumerateSkins(view, names, skinPaths_, current);
  OVNativeWnd* list = SkinList();
  if (list == nullptr) return;
  const HWND window = list->GetHwnd();
  ::SendMessageW(window, LB_RESETCONTENT, 0, 0);
  const OVString& chosen = view == CSkinSelection::kMiniView ? miniSkin_ : standardSkin_;
  int selected = 0;
  for (int i = 0; i < names.GetCount(); ++i) {
    ::SendMessageW(window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names.Get(i).GetText()));
    OVString path;
    if (skinPaths_.Lookup(names.Get(i), path) && path == chosen) selected = i;
  }
  if (names.GetCount() > 0) ::SendMessageW(window, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void CAppearancePage::RememberSelection(bool switching) {
  const OVString name = GetRowText(GetSelectedRow());
  if (name.IsEmpty()) return;
  OVString path;
  if (!skinPaths_.Lookup(name, path)) return;
  // While switching, the list still shows the view that was left.
  int view = GetShownView();
  if (switching) view = view == CSkinSelection::kMiniView ? CSkinSelection::kStandardView : CSkinSelection::kMiniView;
  (view == CSkinSelection::kMiniView ? miniSkin_ : standardSkin_) = path;
}

void CAppearancePage::OnSkinSelected() {
  const int row = GetSelectedRow();
  if (row < 0 || row == selectedIndex_) return;
  RememberSelection(false);
  selectedIndex_ = row;
  OVImageCtrl* preview = preview_.Get();
  if (preview == nullptr) return;
  const OVString skin = GetSkin(GetShownView());
  preview->ClearImage();
  if (CSkinSelection::IsBuiltInSkin(skin)) {
    const OVString file = FindDataFile(L"image:Slim", kArtFile);
    if (!file.IsEmpty()) preview->LoadImageFile(file);
  } else {
    preview->SetImage(skin + L"TheSkin");
  }
  preview->Invalidate(false, nullptr, false);
}

void CAppearancePage::OnViewChanged() {
  RememberSelection(true);
  selectedIndex_ = -1;
  FillList();
  OnSkinSelected();
}

void CAppearancePage::OnSelChange(int id) {
  if (id == listId_) OnSkinSelected();
  CSetupPage::OnSelChange(id);
}

void CAppearancePage::OnNotify(int id, int code, NMHDR* header, LRESULT* result) {
  if (id == tabId_ && code == static_cast<int>(TCN_SELCHANGE)) OnViewChanged();
  CSetupPage::OnNotify(id, code, header, result);
}

void CAppearancePage::OnLayout(OVRect* layout) {
  CSetupPage::OnLayout(layout);
  // The tab strip across the top; below it the list at the left, the preview beside it.
  PlaceChild(tabBar_, layout->TakeTop(kTabStripHeight, -1, true).GetRemainingRect(), false);
  const int listWidth = static_cast<int>(RemainingWidth(*layout) * kListShare);
  PlaceChild(skinList_, layout->TakeLeft(listWidth, -1, true).GetRemainingRect(), false);
  PlaceChildFill(OVWndRef(preview_), layout);
}
