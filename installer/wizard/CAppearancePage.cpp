// The Appearance page: a skin per view.

#include "installer/wizard/CAppearancePage.h"

#include <cstring>

#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupProduct.h"
#include "system/info/OVDataFiles.h"
#include "system/modules/OVBridges.h"
#include "system/settings/OVSettings.h"
#include "ui/controls/displays/OVImageCtrl.h"
#include "ui/controls/tabs/OVTabBar.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/lists/model/OVListUpdateBlock.h"
#include "ui/lists/report/OVReportCtrlRich.h"

namespace {

// The list's share of the width inside the tab frame.
constexpr double kListShare = 0.3;

}  // namespace

CAppearancePage::CAppearancePage(OVWizardWnd* wizard)
    : CSetupPage(wizard, GetLocalizedString(L"Appearance Selection"),
                 GetLocalizedString(L"Choose the skin appearance that best suits your taste.")) {
  // A missing entry reads as 0, so the skin counts as forced only where the service data holds a
  // nonzero number.
  forceSkin_ = ovsetup::GetServiceInt(L"/*/General/ForceSkin", 0) != 0;
  OVSettings installer(L"Installer", 1);
  // Read before the next line stores 1. In the other order each run would find the page already
  // shown, and CanSkip would pass 0 even on the very first one.
  appearanceShown_ = installer.GetInt(L"No Show Appearance Page", 0) != 0;
  installer.SetInt(L"No Show Appearance Page", 1);
}

const char* CAppearancePage::GetClassName() const { return "CAppearancePage"; }

bool CAppearancePage::IsKindOf(const char* className) const {
  return std::strcmp(className, "CAppearancePage") == 0 || CSetupPage::IsKindOf(className);
}

void CAppearancePage::Prepare() {
  // Both choices are loaded up front, so Apply has a path to write back for a view whose tab was
  // not opened.
  standardSkin_ = skins_.GetSkin(CSkinSelection::kStandardView, forceSkin_, true);
  miniSkin_ = skins_.GetSkin(CSkinSelection::kMiniView, forceSkin_, true);
}

void CAppearancePage::Initialize() {
  CSetupPage::Initialize();
  // The tab bar first: the list and the preview inside its frame paint over it.
  auto* tabs = new OVTabBar(0);
  tabs->Create(OVWndRef(this));
  tabBar_ = OVWndRef(AddChildPtr(tabs, true));
  // The order of the names fixes the tab indexes, Standard 0 and Mini 1. GetShownView tests for
  // index 1, and the view constants are passed to SelectTab as indexes, so the tabs and those
  // constants must stay in step.
  for (const wchar_t* name : {L"Standard", L"Mini"}) {
    OVTabBar::TabSpec spec;
    spec.text = GetLocalizedString(name);
    tabs->InsertTab(new OVTabBar::Tab(spec), tabs->GetTabCount());
  }
  tabs->SelectTab(CSkinSelection::kStandardView, false, true);
  // Bound after the first tab is selected, so a command sent by that selection cannot run
  // OnViewChanged before the list exists.
  tabs->BindCommand(this, OVTabBar::kEventTabSelected, &CAppearancePage::OnViewChanged);

  // One selectable row per skin, no header.
  auto* list = new OVReportCtrlRich();
  list->Create(OVWndRef(this), RECT{0, 0, 0, 0}, AllocateControlId());
  list->ModifyStyleBits(0, 0, 1 | OVReportCtrlRich::kStyleSingleSelection | OVReportCtrlRich::kStyleNoColumnHeader);
  list->SetBorder(true);
  list->InsertColumn(0, OVString(), 0, -1);
  skinList_ = OVWndRef(AddChildPtr(list, true));
  list->BindCommand(this, OVReportCtrl::kSelectionChanged, &CAppearancePage::OnSkinSelected);
  // The preview has to exist before FillList, which selects a row and may thereby reach
  // OnSkinSelected. That method notes the row in selectedIndex_ before it looks for the preview,
  // so a preview created later would stay blank: the call below would find the row already
  // handled.
  preview_ = CreateImage(nullptr, false, GetSkinColor(1, nullptr));
  FillList();
  OnSkinSelected();
}

bool CAppearancePage::CanSkip() {
  // The condition groups as (shown or forced) ? 0 : 1. appearanceShown_ holds what was stored
  // before this page was constructed, not the 1 the constructor wrote.
  return GetOptions().CanSkipPage(appearanceShown_ || forceSkin_ ? 0 : 1, 0);
}

bool CAppearancePage::Apply() {
  skins_.SetSkin(CSkinSelection::kStandardView, standardSkin_);
  skins_.SetSkin(CSkinSelection::kMiniView, miniSkin_);
  return true;
}

bool CAppearancePage::CanGoBack() { return false; }
bool CAppearancePage::CanCancel() { return false; }

OVTabBar* CAppearancePage::TabBar() const { return static_cast<OVTabBar*>(tabBar_.Get()); }
OVReportCtrlRich* CAppearancePage::SkinList() const { return static_cast<OVReportCtrlRich*>(skinList_.Get()); }

// Only tab index 1 means the Mini View; a missing tab bar or another index counts as the Standard
// View.
int CAppearancePage::GetShownView() const {
  OVTabBar* tabs = TabBar();
  if (tabs == nullptr) return CSkinSelection::kStandardView;
  return tabs->GetSelectedTab() == 1 ? CSkinSelection::kMiniView : CSkinSelection::kStandardView;
}

int CAppearancePage::GetRowCount() const {
  OVReportCtrlRich* list = SkinList();
  return list == nullptr ? 0 : list->GetItemCount();
}

OVString CAppearancePage::GetRowText(int row) const {
  OVReportCtrlRich* list = SkinList();
  return list == nullptr || row < 0 ? OVString() : list->GetItemTextAt(row, 0);
}

int CAppearancePage::GetSelectedRow() const {
  OVReportCtrlRich* list = SkinList();
  return list == nullptr ? -1 : list->GetSelectedIndex(true);
}

void CAppearancePage::SelectView(int view) {
  OVTabBar* tabs = TabBar();
  // OnViewChanged may run only after a real change of tab. If the tab stayed on Standard, it would
  // take Mini for the view just left and file the listed Standard skin under miniSkin_.
  if (tabs == nullptr || !tabs->SelectTab(view, false, false)) return;
  OnViewChanged();
}

void CAppearancePage::SelectRow(int row) {
  OVReportCtrlRich* list = SkinList();
  OVListItem* item = list != nullptr ? list->GetItemAt(row) : nullptr;
  if (item == nullptr) return;
  // The selection event reaches OnSkinSelected.
  list->SelectItem(item, false, 1, true, 0);
  // When the event has already handled this row, the call returns at once because selectedIndex_
  // equals it.
  OnSkinSelected();
}

// Rebuilds the rows and skinPaths_ for the shown view. The map goes from the name in a row to the
// skin's path, and RememberSelection depends on it to turn the selected text back into a path, so
// rows and map must change together.
void CAppearancePage::FillList() {
  const int view = GetShownView();
  OVStringArray names;
  OVString current;
  skins_.EnumerateSkins(view, names, skinPaths_, current);
  OVReportCtrlRich* list = SkinList();
  if (list == nullptr) return;
  // Chosen before the rows change: the list tells of its selection while it is filled.
  const OVString chosen = view == CSkinSelection::kMiniView ? miniSkin_ : standardSkin_;
  // Row i is filled from names i, so the index can be found before the rows exist. If the chosen
  // path is not among the skins, row 0 is selected, and OnSkinSelected then makes that skin the
  // view's choice.
  int selected = 0;
  for (int i = 0; i < names.GetCount(); ++i) {
    OVString path;
    if (skinPaths_.Lookup(names.Get(i), path) && path == chosen) selected = i;
  }
  OVListUpdateBlock block(list);
  list->RemoveAllItems();
  for (int i = 0; i < names.GetCount(); ++i) list->InsertRow(i, names.Get(i).GetText(), -1);
  if (names.GetCount() > 0) list->SelectItem(list->GetItemAt(selected), false, 1, true, 0);
}

// Looks up the selected row's name in skinPaths_ and stores the path. With no selection or an
// unknown name both choices stay as they were.
void CAppearancePage::RememberSelection(bool switching) {
  const OVString name = GetRowText(GetSelectedRow());
  if (name.IsEmpty()) return;
  OVString path;
  if (!skinPaths_.Lookup(name, path)) return;
  // While switching, the list still shows the view that was left.
  int view = GetShownView();
  // The tab has already moved when this runs. Going from Standard to Mini, GetShownView gives Mini
  // while the rows are still Standard skins, so the view is flipped and the path lands in
  // standardSkin_.
  if (switching) view = view == CSkinSelection::kMiniView ? CSkinSelection::kStandardView : CSkinSelection::kMiniView;
  (view == CSkinSelection::kMiniView ? miniSkin_ : standardSkin_) = path;
}

void CAppearancePage::OnSkinSelected() {
  const int row = GetSelectedRow();
  // Drops events without a selection and repeats for the row already handled, which also spares
  // loading the same preview again.
  if (row < 0 || row == selectedIndex_) return;
  // Must come before GetSkin below, which reads the member this call updates.
  RememberSelection(false);
  selectedIndex_ = row;
  OVImageCtrl* preview = preview_.Get();
  if (preview == nullptr) return;
  const OVString skin = GetSkin(GetShownView());
  preview->ClearImage();
  // Built-in skins share one picture from the art data file, and the preview stays empty if that
  // is not found. For other skins the image name is the path with "TheSkin" appended directly, no
  // separator being added here.
  if (CSkinSelection::IsBuiltInSkin(skin)) {
    const OVString file = FindDataFile(L"image:Slim", ovsystem::kDataFileArt);
    if (!file.IsEmpty()) preview->LoadImageFile(file);
  } else {
    preview->SetImage(skin + L"TheSkin");
  }
  preview->Invalidate(false, nullptr, false);
}

void CAppearancePage::OnViewChanged() {
  // Has to run before FillList, which replaces both the rows and the map that the old selection is
  // looked up in.
  RememberSelection(true);
  // Row numbers mean different skins in the two lists. Without the reset, going from row 0 of one
  // view to row 0 of the other would look like a repeat, and the preview would keep the old skin.
  selectedIndex_ = -1;
  FillList();
  OnSkinSelected();
}

void CAppearancePage::OnLayout(OVRect* layout) {
  CSetupPage::OnLayout(layout);
  // The tab bar takes the area, its tabs along the top; inside its frame the list at the
  // left, the preview beside it.
  PlaceChildFill(tabBar_, layout);
  OVRect inside(layout->GetRemainingRect());
  if (OVTabBar* tabs = TabBar()) {
    const RECT borders = tabs->GetTabBorders(false);
    inside.Deflate(borders.left, borders.top, borders.right, borders.bottom);
  }
  // The fraction is cut off: an inside width of 405 gives 121.5, so the list gets 121 and the
  // preview the other 284.
  const int listWidth = static_cast<int>(ovui::RectWidth(inside.GetRemainingRect()) * kListShare);
  PlaceChild(skinList_, inside.TakeLeft(listWidth, 0, true).GetRemainingRect(), false);
  PlaceChildFill(OVWndRef(preview_), &inside);
}
