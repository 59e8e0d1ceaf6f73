#pragma once
// OVReportCtrl: the list control of the system: an OVListView with its own pair of skinned
// scroll bars, creation inside a dialog or composite window (also in place of a
// placeholder control), a refresh bracket that keeps the user's view (expanded items and
// scroll position) while a derived list refills itself, the commands it answers (select
// all, invert, clear, skin metrics), the events it fires to its owner and the hooks
// through which its layers and derived lists take part in clicks, keys, menus and
// painting. Every layer above it keeps the class name "OVReportCtrl".
//
// Events fired to the owner (OVEventWnd::FireEvent, bound with BindCommand): 30 the
// selection changed, 31 an item was activated, 33 check states changed (check lists),
// 1002 the focus left the control (or editing ended).
//
// Input: the mouse, keyboard, type-ahead, focus and item-menu handling of the control
// belong to its input layer, which reads and writes the press and menu fields below
// (protected) and answers through the hooks; this layer keeps them at their defaults.
//
// Ownership: the scroll bars and their corner are windowless children of the control.
//
// Threading: the UI thread; the scroll bars and the autoscroll window call back on it.

#include <windows.h>

#include "core/OVArray.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "system/diagnostics/OVStopwatch.h"
#include "ui/lists/autoscroll/OVAutoScrollWnd.h"
#include "ui/lists/report/OVTypeAheadSearch.h"
#include "ui/lists/scrollbars/OVScrollBarPair.h"
#include "ui/lists/view/OVListView.h"

// What CreateInParent replaces: the placeholder control id inside parent, and whether the
// control draws a border.
struct OVReportCtrlPlacement {
  OVWndRef parent;
  int controlId = 0;
  bool border = false;
};

class OVReportCtrl : public OVListView, public OVAutoScrollTarget {
 public:
  // Event codes fired to the owner.
  static constexpr int kSelectionChanged = 30;
  static constexpr int kItemActivated = 31;
  static constexpr int kCheckStatesChanged = 33;
  static constexpr int kEditDone = 1002;
  // Commands of HandleCommand (negative: "is it supported?").
  static constexpr int kCommandSelectAll = 21002;
  static constexpr int kCommandInvertSelection = 21003;
  static constexpr int kCommandClearSelection = 21015;
  static constexpr int kCommandSkinChanged = 34000;
  static constexpr int kCommandSkinMetricsChanged = 34045;

  explicit OVReportCtrl(OVSkinService* skin = nullptr);
  ~OVReportCtrl() override;

  // "OVReportCtrl" for this layer and every layer above it.
  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;
  // The report control that owns model, or null.
  static OVReportCtrl* FromModel(OVListModel* model);

  // ---- Overrides of the list view ----
  // Creates the scroll bars and binds their position events, then the view's.
  void Initialize() override;
  // Removes all items, then the view's tear-down.
  void KillAllTimers() override;
  // The model's extent; 2 pixels taller with a border.
  SIZE GetPreferredSize(const OVSizeQuery& query) override;
  // Enter and Space, Page Up and Down, End, Home and the arrows; not Tab or Escape.
  bool WantsKey(int virtualKey) override;
  using OVControlWnd::Create;

  // ---- Operations appended, in slot order ----
  // Created inside parent: a tab stop with the control id, moved to rect unless it is
  // empty. The caller adds the control to the parent's children.
  virtual bool Create(const OVWndRef& parent, const RECT& rect, int controlId);
  // Takes the place of the placeholder with the control id inside the parent: created,
  // added to a composite parent (not owned), given the id (the placeholder's becomes 0)
  // and the border flag, refreshed, and shown at the placeholder's rectangle; the
  // placeholder is hidden. False for an empty parent, a missing placeholder or a failed
  // creation (the placeholder then stays as it was).
  virtual bool CreateInParent(const OVReportCtrlPlacement& placement);
  // BeginRefresh (clear), FillItems, EndRefresh. True.
  virtual bool Refresh();
  // A key for the control (is character: WM_CHAR): the keyboard table and type-ahead
  // (OVReportCtrlInput.cpp); true when the key was the control's.
  virtual bool HandleKey(int key, bool isCharacter);
  // Where an item menu opens (screen coordinates): 4 pixels into the item's row at its
  // vertical middle (the item, else the first selected one); the cursor without one.
  virtual POINT GetContextMenuPoint(OVListItem* item);
  // The list follows its bars (animated).
  virtual void ScrollVerticalToBar();
  virtual void ScrollHorizontalToBar();
  // Fires event 1002.
  virtual void NotifyEditDone();
  // Select all, invert, clear (and their queries), the skin commands; false for others.
  virtual bool HandleCommand(int id, int value);
  // Refreshing on, an update bracket opened, the view saved; with clear, all items go.
  virtual bool BeginRefresh(bool clear);
  // A derived list adds its items here. True.
  virtual bool FillItems();
  // The saved expanded paths, OnRefreshed, the saved scroll position, then the bracket
  // closes and applies once.
  virtual bool EndRefresh();
  // After the refill, before the scroll position comes back; nothing here.
  virtual void OnRefreshed();
  // A click on a shown item (not its expand button), inside an update bracket: a
  // selected item toggles its expansion; Shift selects the range, Ctrl toggles the item
  // (the only selected item only with deselect by click), a plain click selects it alone
  // or, when ClaimsItemClick, opens its menu. True.
  virtual bool OnItemClicked(OVListItem* item, int x, int y);
  // With middle-button mode 1 the item is selected alone. True.
  virtual bool OnItemMiddleClicked(OVListItem* item, int x, int y);
  // Fires event 31. True.
  virtual bool OnItemActivated(OVListItem* item, int x, int y, bool byKeyboard);
  virtual bool ClaimsContextMenu();  // false
  virtual bool IsBusy();          // false: while true no tip shows and no menu opens
  virtual bool IsEditing();       // false
  virtual bool IsLassoActive();   // false
  // The border flag follows bit 9 of the second style word. True.
  virtual bool ApplyStyleBits();
  virtual bool CanShowItemMenu(OVListItem* item);  // an item is given
  virtual bool ClaimsButtonDown(OVListItem* item);  // false
  virtual bool ClaimsItemClick(OVListItem* item);   // false
  virtual bool SelectsFirstItemOnFocus();           // true

  // ---- Row options (read by the row painter) ----
  bool KeepsButtonSpace() override { return keepButtonSpace_; }
  bool ReservesImageCell() override { return reserveImageCell_; }
  bool ShowsTopLevelButtons() override { return topLevelButtons_; }
  void SetKeepButtonSpace(bool on) { keepButtonSpace_ = on; }
  void SetReserveImageCell(bool on) { reserveImageCell_ = on; }
  void SetTopLevelButtons(bool on) { topLevelButtons_ = on; }

  // ---- Input (OVReportCtrlInput.cpp) ----
  // The item menu's timer (1 ms, once): the menu runs outside the handler that asked.
  static constexpr UINT_PTR kMenuTimer = 3003;
  // Each button handler runs the composite's first and stops there over a windowless
  // child (a scroll bar). Left: the expand button and check box act on the press, the
  // pressed row shows pressed, the release clicks (OnItemClicked). Middle: autoscroll
  // over a list that scrolls (middle-button mode 0), else the release is a middle click.
  // Right: the pressed item becomes the focus item. A press within 10 ms of an item
  // click or an item menu's end is ignored.
  LRESULT OnLButtonDown(int x, int y) override;
  LRESULT OnLButtonUp(int x, int y) override;
  // Activates the pressed item (none when it left the tree); event 31 either way.
  void OnLButtonDblClk(int x, int y) override;
  LRESULT OnMButtonDown(int x, int y) override;
  LRESULT OnMButtonUp(int x, int y) override;
  LRESULT OnRButtonDown(int x, int y) override;
  LRESULT OnRButtonUp(int x, int y) override;
  // Posts the item menu (from the keyboard at the selection), unless busy, claimed or
  // after a lasso.
  bool OnContextMenu(const OVWndRef& window, int screenX, int screenY) override;
  // The vertical bar when it is needed, else the horizontal one.
  LRESULT OnMouseWheel(int delta, int x, int y) override;
  LRESULT OnMouseHWheel(int delta, int x, int y) override;
  // Repaints the rows under the previous and the new point (hot tracking).
  void TrackMouse(int x, int y) override;
  void OnMouseLeave() override;
  // Selects the first shown item when nothing is selected (SelectsFirstItemOnFocus).
  LRESULT OnSetFocus(const OVWndRef& lostFocus) override;
  // The focus leaving for a window outside the control (a tooltip aside): event 1002.
  LRESULT OnKillFocus(const OVWndRef& getsFocus) override;
  // HandleKey unless editing; Space and Enter characters go on.
  LRESULT OnKeyDown(int key, int repeat, int flags) override;
  LRESULT OnChar(int character, int repeat, int flags) override;
  // The item menu's timer and the type-ahead clock; others go on.
  LRESULT OnTimer(UINT_PTR id) override;
  // Keeps the point (screen coordinates; (-1, -1): the selection's menu point) and
  // shows the item menu from timer 3003.
  void PostItemMenu(int screenX, int screenY);
  // The item menu for the items at the kept point: the model's ShowContextMenu with the
  // selection (or the focus item) and the screen point.
  void ShowItemMenu();
  bool IsItemMenuOpen() const { return menuOpen_; }

  // ---- Event operations ----
  LRESULT OnShowWindow(bool show, int status) override;
  int GetCursorAt(int x, int y) override;
  LRESULT OnGetFont() override;
  // Forwards to HandleCommand (its answer, as 1 or 0).
  LRESULT OnPrivateMessage(WPARAM wParam, LPARAM lParam) override;

  // ---- Overrides of the list model ----
  // The model's option, while Ctrl is not held.
  bool SelectsOnCheck() override;
  OVWnd* GetOwnerWindow() override;
  // While an item menu is open, the control takes the keyboard focus.
  bool OnItemsClearing() override;
  // A removed item is no longer the pressed one (a new item may take its memory).
  bool OnItemRemoved(OVListItem* item) override;
  bool PaintNow() override;
  // Fires event 30.
  bool OnSelectionChanged() override;
  // No bracket open, and the window exists and is not being destroyed.
  bool CanApplyUpdate() override;
  // In a check list whose check states changed: the parents' states are recomputed and
  // event 33 fires; then the view's relayout and repaint. Inside a refresh bracket only
  // its end applies.
  bool ApplyUpdate() override;
  // The bars' thickness.
  bool GetScrollAmounts(int* verticalWidth, int* horizontalHeight) override;
  bool NeedsVerticalScrollBar(const RECT& viewport) override;
  bool NeedsHorizontalScrollBar(const RECT& viewport) override;
  // Ranges, positions, pages and line sizes (10 across; a sixteenth of the viewport
  // down, at least 1) of both bars.
  bool UpdateScrollBars() override;
  bool PlaceScrollBars(const RECT& vertical, const RECT& horizontal, const RECT& corner) override;
  bool CanScrollHorizontally() override;  // the horizontal mode is not 3
  bool CanScrollVertically() override;    // true

  // ---- The autoscroll target ----
  // The bars move by (dx, dy); each announces its position, which scrolls the list.
  void ScrollBy(int dx, int dy) override;

  // ---- Operations for the application and the layers ----
  using OVListModel::InsertItem;
  // The model's insertion (OVListModel::InsertItem) in this argument order.
  OVListItem* InsertItem(const OVString& text, OVListItem* parent, OVListPosition position, int image, INT_PTR data);
  // Drops an item's children so that they load again on its next expansion: false when
  // the item is gone, or when the first selected item lies below it and select is not
  // set (with select the item is selected alone first). True.
  bool ReloadItemChildren(OVListItem* item, bool select);
  // The first selected item; with useFocus the focus item first (selected alone when
  // select is set).
  OVListItem* GetSelectedOrFocused(bool useFocus, bool select);
  // The selected items in display order; with fallBack, just the focus item when it is
  // not among them. True when the array is not empty.
  bool GetSelectedItemsForMenu(OVTypedArray<OVListItem*>& items, bool fallBack);
  // The wheel scrolls the vertical bar when it is needed, else the horizontal one; true
  // when a bar scrolled.
  bool ScrollByWheel(int delta);
  // The viewport's width; when asked, less the vertical bar's thickness (unless the bar
  // shows, and so is already outside the viewport).
  int GetAvailableWidth(bool withoutVerticalBar);
  // Style word 0 or 1 becomes (old | add) & ~remove, then ApplyStyleBits.
  void ModifyStyleBits(int word, DWORD remove, DWORD add);
  DWORD GetStyleBits(int word) const { return styleBits_[word & 1]; }
  bool IsRefreshing() const { return refreshing_; }
  OVScrollBarPair& GetScrollBars() { return scrollBars_; }
  void SetDeselectByClick(bool on) { deselectByClick_ = on; }
  bool DeselectsByClick() const { return deselectByClick_; }
  void SetMiddleButtonMode(int mode) { middleButtonMode_ = mode; }
  int GetMiddleButtonMode() const { return middleButtonMode_; }
  void SetSpareValue(int value) { spareValue_ = value; }
  int GetSpareValue() const { return spareValue_; }

 protected:
  // Fields of the input layer (mouse, keys, type-ahead and item menus).
  bool suppressClick_ = false;
  int menuItemIndex_ = -1;
  OVTypeAheadSearch typeAhead_;  // the type-ahead clock and text
  OVListItem* pressedItem_ = nullptr;
  int pressedColumn_ = -1;
  bool pressedWasSelected_ = false;
  POINT pressPoint_{-1, -1};
  bool buttonDown_ = false;
  POINT menuPoint_{0, 0};
  OVStopwatch sinceMenu_;
  POINT lastClickPoint_{0, 0};
  OVStopwatch sinceClick_;
  bool menuOpen_ = false;

 private:
  // A press of any button: the pressed item, column and point; the capture and the
  // focus when the host window is under the point.
  void PressAt(int x, int y);
  // Up, Down, Page Up and Down, and sibling navigation: Shift selects the range, Ctrl
  // moves the keyboard cursor only, neither selects the target alone. True.
  bool SelectionStep(OVListItem* target, OVListItem* current);
  // The item rows away from current (the first shown item without one).
  OVListItem* RowsAway(OVListItem* current, int rows);
  // A printable character joins the type-ahead search and selects the next match.
  bool TypeAhead(wchar_t character);

  DWORD styleBits_[2] = {0, 0};
  int spareValue_ = 0;
  OVScrollBarPair scrollBars_;
  bool refreshing_ = false;
  // Set while EndRefresh closes the refresh bracket: the one apply of the refresh.
  bool endingRefresh_ = false;
  OVStringArray savedView_;
  bool keepButtonSpace_ = false;
  bool reserveImageCell_ = false;
  bool topLevelButtons_ = true;
  bool deselectByClick_ = false;
  int middleButtonMode_ = 0;
};
