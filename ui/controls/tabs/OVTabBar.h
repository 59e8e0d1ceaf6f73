#pragma once
// OVTabBar: a windowless row of skinned tabs, each with a text, an optional image,
// optional colours and an optional close button (shown on the selected tab). Two looks:
// the plain tab control (skin section "Tab"), which also frames the page area below the
// tabs, and the split view (section "SplitViewTab"), whose tabs are composed in an
// off-screen image with a border row under the selected one.
//
// Tabs may overlap their neighbours by the skin's "OverlapLeft" and "OverlapRight", so
// painting and hit testing follow one order: from the last tab to the first, the
// selected tab last, on top. A point belongs to the topmost tab whose "Button" picture
// is not transparent there; a tab drawn without a skin counts as opaque.
//
// Children: every layout removes the labels (an OVStatic per tab with a measured text)
// and the close buttons (an OVButton showing the section's "Close") and makes them
// anew, so references to them do not survive a layout.
//
// Events fired on the bar (OVEventWnd::FireEvent, bound with BindCommand): 80 with the
// newly selected index when a click selects a tab; 81 with the close button's position
// among the bar's close buttons when one is pressed.
//
// Ownership: the bar owns its tabs, its font and its image list; the labels and close
// buttons are owned children.
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVArray.h"
#include "core/OVString.h"
#include "interfaces/OVImageServices.h"
#include "ui/framework/composite/OVCompositeWnd.h"
#include "ui/framework/layout/OVOwnedRef.h"
#include "ui/framework/windowless/OVControlWnd.h"

class OVWndEvent;

class OVTabBar : public OVControlWnd {
 public:
  static constexpr int kEventTabSelected = 80;
  static constexpr int kEventTabClosePressed = 81;
  // The style of the split-view look; any other style is the plain tab control.
  static constexpr int kStyleSplitView = 1;

  // What a tab is made from.
  struct TabSpec {
    OVString text;
    int imageIndex = -1;  // into the bar's image list; -1 none
    // The colour the selected tab's split-view picture is tinted with; all 0: none.
    int tintRed = 0;
    int tintGreen = 0;
    int tintBlue = 0;
    // A skin element used as the tab's image instead of the image list, when valid.
    OVString imageSection;
    OVString imageElement;
    COLORREF textColour = static_cast<COLORREF>(-1);          // -1: the skin's "TextColor"
    COLORREF selectedTextColour = static_cast<COLORREF>(-1);  // -1: "SelectedTextColor"
    int textOffset = 0;  // horizontal shift of the label in its cell
  };

  // One tab: its values and what the last layout gave it.
  class Tab {
   public:
    explicit Tab(const TabSpec& spec) : spec(spec) {}

    TabSpec spec;
    // Shows a close button while it is the selected tab.
    bool closeButton = false;
    // The text width used instead of measuring; -1 measures. A tab with a fixed width
    // gets no label.
    int fixedWidth = -1;
    // Written by each layout.
    int index = -1;
    RECT cell{0, 0, 0, 0};
    RECT label{0, 0, 0, 0};
    RECT close{0, 0, 0, 0};
    RECT image{0, 0, 0, 0};
    RECT extra{0, 0, 0, 0};
  };

  explicit OVTabBar(int style);
  ~OVTabBar() override;

  // ---- Overrides ----
  // The composite's initialisation, then the label font: the default font at the font
  // percentages.
  void Initialize() override;
  // The area from 32 pixels right of the last tab to the bar's right edge, outside the
  // border row, is not the bar's: clicks there reach what lies behind it.
  bool HitTest(int x, int y, bool visibleAndEnabledOnly) override;

  // ---- Operations appended, in slot order ----
  // out and the answer: width = leftX plus the right end of the last tab (leftX without
  // tabs); height = the section's "Button" height plus the border row.
  virtual SIZE GetStripSize(SIZE* out, int leftX);
  // Fires event 81 with the position of the close button whose control id is buttonId;
  // nothing for an id no close button has.
  virtual void OnCloseButton(int buttonId);

  // ---- Event operations ----
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;
  // Rebuilds the labels and close buttons and places every tab.
  void OnLayout(OVRect* layout) override;
  // Repaint: the hot tab is drawn differently.
  void TrackMouse(int x, int y) override;
  void OnMouseLeave() override;
  // Remembers the tab pressed.
  LRESULT OnLButtonDown(int x, int y) override;
  // Selects the pressed tab when the button came up over it (event 80).
  void OnClick(int x, int y) override;

  // ---- Tabs (no relayout unless said) ----
  // Takes tab over, at position clamped to 0..count. True.
  bool InsertTab(Tab* tab, int position);
  bool RemoveTab(int index);  // true; nothing for an invalid index
  bool RemoveAllTabs();       // true
  // For an existing index: the text and the fixed width, then a relayout. True.
  bool SetTabText(int index, const OVString& text, int fixedWidth);
  // Unless forced or free selection is on, an index outside the tabs is refused
  // (false). The selected tab again answers false, except that with free selection and
  // toggle it deselects (-1). Otherwise the selection changes and the bar relayouts
  // (true). No event.
  bool SelectTab(int index, bool toggle, bool force);
  bool SelectTabAt(int x, int y, bool toggle) { return SelectTab(HitTestTab(x, y), toggle, false); }
  int GetSelectedTab() const { return selected_; }
  // The label rectangle of the last layout; zero for an invalid index.
  RECT GetTabLabelRect(int index) const;
  // The topmost tab whose picture is opaque at the point (client coordinates); -1.
  int HitTestTab(int x, int y);
  int GetTabCount() const { return tabs_.GetCount(); }
  Tab* GetTab(int index) const { return index >= 0 && index < tabs_.GetCount() ? tabs_[index] : nullptr; }
  // Last to first without the selected tab, then the selected tab.
  void GetPaintOrder(OVIntArray& order) const;

  // ---- Settings (true) ----
  bool SetStripOffset(int x, int y);
  // Widths below 1 become -1: no limit.
  bool SetMaximumWidth(int width);
  bool SetStartOffset(int x);
  bool SetFirstOverlapOutside(bool outside);
  // The extra picture of the selected tab and of the others (swapped while the tabs
  // stand below the page).
  bool SetExtraElements(const OVString& selectedSection, const OVString& selectedElement,
                        const OVString& otherSection, const OVString& otherElement);
  void SetTabsOnTop(bool onTop) { tabsOnTop_ = onTop; }
  void SetFreeSelection(bool on) { freeSelection_ = on; }
  void SetUniformWidth(bool on) { uniformWidth_ = on; }
  // Tabs draw images; the image list is the skin's image group 0, loaded now.
  void SetImageOption(bool on);
  // Set before creation (OVCompositeWnd::CreateTabBar does).
  void SetFontPercents(int heightPercent, int weightPercent) {
    fontHeightPercent_ = heightPercent;
    fontWeightPercent_ = weightPercent;
  }
  // Widths of the page frame: 0 for the split view; else "LeftBorder" and
  // "RightBorder" widths, "BottomBorder" height and the window frame metric on top; with
  // gap each grows by one layout gap.
  RECT GetTabBorders(bool withGap);
  int GetBorderRowHeight() const { return borderRowHeight_; }
  const OVString& GetSkinSection() const { return section_; }
  int GetStyle() const { return style_; }
  // The children of the last layout: a tab's label (empty without one) and the close
  // buttons in the order they were made.
  OVWndRef GetLabel(int index) const;
  int GetCloseButtonCount() const { return closeButtons_.GetCount(); }
  OVWndRef GetCloseButton(int position) const;

 private:
  // Places tab index from x (advanced past it) with the text widths; makes its label
  // and close button when asked.
  void PlaceTab(int index, int& x, const OVIntArray& textWidths, int cellHeight, bool createChildren);
  // The text widths the layout gives the tabs (natural, or shrunk to the maximum width).
  void ComputeTextWidths(OVIntArray& widths, int cellHeight);
  void RemoveTabChildren();
  void OnCloseButtonClicked(OVWndEvent* event);
  bool IsValidTab(int index) const { return index >= 0 && index < tabs_.GetCount(); }
  int SkinInt(const wchar_t* name, int defaultValue) const;
  SIZE ElementSize(const wchar_t* section, const wchar_t* name) const;

  int style_;
  OVOwnedRef<OVPicture> imageList_;
  int imageWidth_ = 0;
  int imageHeight_ = 0;
  OVObjArray<Tab> tabs_;
  int selected_ = 0;
  int borderRowHeight_ = 0;
  bool tabsOnTop_ = true;
  bool freeSelection_ = false;
  bool uniformWidth_ = false;
  bool imageOption_ = false;
  OVString section_;
  OVString extraSelectedSection_;
  OVString extraSelectedElement_;
  OVString extraOtherSection_;
  OVString extraOtherElement_;
  POINT stripOffset_{0, 0};
  int maximumWidth_ = -1;
  int startOffset_ = 0;
  bool firstOverlapOutside_ = true;
  int fontHeightPercent_ = 100;
  int fontWeightPercent_ = 100;
  OVWndRefArray labels_;
  OVWndRefArray closeButtons_;
  OVOwnedRef<OVFont> font_;
  int pressedTab_ = -1;
};
