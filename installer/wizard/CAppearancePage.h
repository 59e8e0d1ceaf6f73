#pragma once
// CAppearancePage: the skin of each view of the installed product (the Standard View
// and the Mini View). A tab per view (OVTabBar) framing the list of that view's skins
// (a one-column report list) and a preview of the selected one; the chosen skins are stored when the page is left or passes
// itself, so that both views always end with a stored skin (installer/wizard/
// CSkinSelection.h). The page counts as shown from its construction on ("No Show
// Appearance Page" of the "Installer" node), so a later express run passes it.
//
// Threading: the UI thread.

#include "core/OVHashTable.h"
#include "installer/wizard/CSetupPage.h"
#include "installer/wizard/CSkinSelection.h"
#include "ui/framework/windows/OVWndRef.h"

class OVImageCtrl;
class OVReportCtrlRich;
class OVTabBar;

class CAppearancePage : public CSetupPage {
 public:
  // Reads the forced-skin setting and whether the page was shown before, then marks it
  // shown.
  explicit CAppearancePage(OVWizardWnd* wizard);

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;

  // The skins of both views (the defaults where the stored ones are not valid or the
  // skin is forced).
  void Prepare() override;
  // The view tabs, the skin list of the Standard View and the preview.
  void Initialize() override;
  // Silent and portable runs; express runs once the page was shown or the skin is
  // forced.
  bool CanSkip() override;
  // Stores both views' skins. True.
  bool Apply() override;
  bool CanGoBack() override;
  bool CanCancel() override;

  // ---- Operations appended (slot order) ----
  // The tab changed: the choice of the view shown is kept, the other view's list shown.
  virtual void OnViewChanged();
  // A row was selected: it becomes the view's skin and is previewed.
  virtual void OnSkinSelected();

  // The chosen skin of a view.
  OVString GetSkin(int view) const { return view == CSkinSelection::kMiniView ? miniSkin_ : standardSkin_; }
  // The view whose list is shown; the rows' names; the selected row (-1: none).
  int GetShownView() const;
  int GetRowCount() const;
  OVString GetRowText(int row) const;
  int GetSelectedRow() const;
  // Selects a view's tab or a row as a click would (notifying the page).
  void SelectView(int view);
  void SelectRow(int row);
  // The view tabs (an OVTabBar) and the skin list (an OVReportCtrlRich).
  const OVWndRef& GetViewTabs() const { return tabBar_; }
  const OVWndRef& GetSkinList() const { return skinList_; }

  // The tab bar over the page, the list and the preview inside its frame.
  void OnLayout(OVRect* layout) override;

 private:
  void FillList();
  // Keeps the selected row's skin for the view the list shows.
  void RememberSelection(bool switching);

  OVTabBar* TabBar() const;
  OVReportCtrlRich* SkinList() const;

  OVWndRef tabBar_;
  OVWndRef skinList_;
  OVWndRefT<OVImageCtrl> preview_;
  OVStringMap skinPaths_;
  int selectedIndex_ = -1;
  OVString miniSkin_;
  OVString standardSkin_;
  bool forceSkin_ = false;
  bool appearanceShown_ = false;
  CSkinSelection skins_;
};
