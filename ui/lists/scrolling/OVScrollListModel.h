#pragma once
// OVScrollListModel: the list model of every list window. It lays the items out in
// content coordinates (a single column of rows, or rows of tiles), keeps the viewport and
// the two scroll positions, decides which scroll bars are needed (through the window's
// hooks), maps between content and window coordinates, finds the items under points,
// scrolls items and rectangles into view, saves and restores the view, and scrolls
// smoothly: a scroll position change starts a tween on an OVAnimator that the window
// steps on each frame (StepSmoothScroll).
//
// Layout is lazy: change flags (MarkDirty 4, 8, 16, 32, 256, 512) ask for it, and every
// query that needs positions runs UpdateLayout(false) first. Row indexes are layout
// sequence numbers: every item that is not excluded, in display order, collapsed
// branches included.
//
// Coordinates: content coordinates become window coordinates by subtracting the shown
// position and adding the viewport's left and top. The shown position is the animator's
// (rounded halves away from zero), or the target while the exact-position flag is set.
//
// Threading: the UI thread.

#include <windows.h>


#include "core/OVStringArray.h"
#include "system/diagnostics/OVStopwatch.h"
#include "ui/framework/animation/OVAnimator.h"
#include "ui/lists/model/OVListModel.h"

class OVScrollListModel : public OVListModel {
 public:
  // How ScrollRectIntoView places a rectangle.
  enum ScrollMode : int {
    kScrollNearest = 0,
    kScrollCentre = 1,
    kScrollStart = 2,
    kScrollNearestStartFirst = 3,
    kScrollCentreVertically = 4,
  };
  // ClassifyRect's answers.
  enum RectPlace : int { kOutside = 0, kAbove = 1, kBelow = 2, kShowing = 3 };

  OVScrollListModel();
  ~OVScrollListModel() override;

  // ---- Overrides of the list-model interface ----
  void DeleteInstance(int flags) override;
  // Sets the layout (4, 8, 16, 32, 256, 512), arrange (1) and scroll-bar (1, 2) flags.
  void MarkDirty(uint32_t flags) override;
  // The relayout loop; cheap when nothing is flagged. True when the items were laid out.
  bool UpdateLayout(bool force) override;
  // Items shown in the viewport, and the lowest and highest layout row among them.
  bool GetVisibleRange(int* count, int* firstRow, int* lastRow) override;
  // Height: the bottom of the last item in display order; width: the content width, -1
  // before a layout.
  void GetExtent(int* width, int* height) override;
  // Expands the item's ancestors, shows its children first when asked, then scrolls the
  // item into view (animated).
  bool ScrollToItem(OVListItem* item, bool showChildren, int mode, int margin) override;
  // The item of sequence number index; null outside 0..count-1.
  OVListItem* GetItemAt(int index) override;
  int GetItemIndex(OVListItem* item) override;

  // ---- Operations added to the interface, in slot order ----
  virtual int GetHorizontalScrollRange();  // content width - viewport width
  // Content height - viewport height, plus 20 when that is positive.
  virtual int GetVerticalScrollRange();
  // The shown x and y, then the "\"-joined path of every item with children whose
  // expanded state equals expanded.
  virtual bool SaveViewState(OVStringArray& state, bool expanded);
  virtual bool RestoreViewState(const OVStringArray& state, int expandState, bool restorePaths, bool restoreScroll);
  // The item under a point (window coordinates); the deepest wins; points outside the
  // viewport find nothing unless outsideToo. column (may be null) receives the column
  // under the point: 0 here (a list without columns has the one); the header layer
  // answers from its columns (-1 beside them).
  virtual OVListItem* ItemFromPoint(int x, int y, int* column, bool outsideToo);
  virtual bool GetGridDimensions(int* columns, int* rows, int* firstIndex, int* lastIndex);
  // A width at fraction of the sorted exact widths of every (count / samples)-th item.
  virtual int SampleItemWidth(int samples, double fraction);
  // rect in content coordinates; an all-zero rectangle does nothing.
  virtual bool ScrollRectIntoView(const RECT& rect, int mode, int margin, bool animate);
  // Hooks the windows answer.
  virtual bool ArrangeItems(RECT* rect);
  virtual bool OnLayoutStarting();
  virtual bool OnLayoutDone();
  virtual bool OnViewportChanged();
  virtual void OnScrollStarted();
  virtual void OnScrolled();
  virtual bool GetScrollAmounts(int* verticalWidth, int* horizontalHeight);
  virtual bool NeedsVerticalScrollBar(const RECT& viewport);
  virtual bool NeedsHorizontalScrollBar(const RECT& viewport);
  virtual bool UpdateScrollBars();
  virtual bool PlaceScrollBars(const RECT& vertical, const RECT& horizontal, const RECT& corner);
  virtual bool CanScrollHorizontally();
  virtual bool CanScrollVertically();
  virtual int GetMinItemWidth();

  // ---- Scrolling ----
  // -1 keeps an axis; a non-zero value is clamped to 0..range (after bringing the layout
  // up to date). True when a position changed.
  bool ScrollTo(int x, int y, bool animate);
  void GetScrollPos(int* x, int* y);
  int GetHorizontalScrollPos();
  int GetVerticalScrollPos();
  int GetTargetScrollX() const { return scrollX_; }
  int GetTargetScrollY() const { return scrollY_; }
  bool IsSmoothScrolling() const { return smoothScrolling_; }
  // Advances the tween by the time since the last step; true when the shown position
  // moved. The end of the tween calls OnScrolled.
  bool StepSmoothScroll();
  // Advances the tween by elapsedMs (StepSmoothScroll with a given time).
  bool StepSmoothScrollBy(double elapsedMs);

  // ---- Geometry ----
  // The item's rectangle in content coordinates, or in window coordinates.
  RECT GetItemRect(OVListItem* item, bool toWindow);
  // The item's window rectangle in screen coordinates; empty without an owner window.
  RECT GetItemScreenRect(OVListItem* item);
  // GetExtent; with margins the height adds the window's parts outside the viewport
  // (client bottom minus viewport bottom, plus viewport top).
  void GetExtentWithMargins(int* width, int* height, bool withMargins);
  // The next item after item (null: from the top) that shows in the viewport; items
  // below it end their parent's subtree. Null when no further item shows.
  OVListItem* GetNextVisibleItem(OVListItem* item);
  OVListItem* GetFirstVisibleItem() { return GetNextVisibleItem(nullptr); }
  int GetFirstVisibleIndex();
  RECT GetViewportRect(bool updateFirst);
  RECT GetClientRectangle() const { return clientRect_; }
  RECT GetItemsRect() const { return itemsRect_; }
  // Where a content rectangle lies against the viewport.
  int ClassifyRect(const RECT& rect);
  bool IsItemFullyVisible(OVListItem* item);
  // The last shown row minus the first, at least 1.
  int GetVisibleRowCount();
  RECT ContentToWindowRect(const RECT& rect);
  RECT WindowToContentRect(const RECT& rect);
  // Selects (select 1) or deselects (0) every shown item overlapping the rectangle
  // (content coordinates); without add, the other items are deselected.
  bool SelectItemsInRect(int x1, int y1, int x2, int y2, bool add, bool scroll, int select = 1);

  // ---- Options ----
  void SetColumnCount(int count);  // below 2 gives 1
  int GetColumnCount() const { return columnCount_; }
  void SetLayoutDirty(bool flag, bool now);
  void SetBorder(bool on) { border_ = on; }
  bool GetBorder() const { return border_; }
  // Expand buttons at the row's right end for top-level items and for deeper ones; their
  // children are then indented by 4 instead of 14.
  void SetRightExpandButtons(bool topLevel, bool deeper) { SetRightExpandButtonLevels(topLevel, deeper); }
  void SetFullWidthRows(bool on) { fullWidthRows_ = on; }
  void SetPageMode(bool on) { pageMode_ = on; }
  bool IsPageMode() const { return pageMode_; }
  void SetExactPosition(bool on) { exactPosition_ = on; }
  int GetContentWidth() const { return contentWidth_; }
  int GetContentHeight() const { return contentHeight_; }

 private:
  // Sequence numbers and empty rectangles for every item; the row index.
  void ResetItemLayouts();
  // Lays out the children of parent from (x, y).
  void LayOutChildren(OVListItem* parent, int x, int* y, int* row);
  void PlaceItem(OVListItem* item, int x, int y, int row, int column, int columns);
  // The anchor kept across a relayout (null: none) and its centre's offset from the top.
  void FindAnchorItem();
  void KeepAnchor();
  bool IsShowing(const RECT& contentRect);
  // The last top-level item whose top is not below the shown vertical position.
  OVListItem* FindTopLevelAtScroll();

  bool border_ = false;
  RECT clientRect_{0, 0, 0, 0};
  RECT itemsRect_{0, 0, 0, 0};
  RECT viewport_{0, 0, 0, 0};
  int contentWidth_ = -1;
  int contentHeight_ = -1;
  int lastColumn_ = 0;
  int scrollX_ = 0;
  int scrollY_ = 0;
  OVAnimator animator_;
  OVStopwatch stopwatch_;
  bool smoothScrolling_ = false;
  int columnCount_ = 1;
  bool layoutNeeded_ = false;
  bool inLayout_ = false;
  bool arrangeNeeded_ = false;
  bool scrollBarsNeeded_ = false;
  bool fullWidthRows_ = false;
  bool pageMode_ = false;
  bool exactPosition_ = false;
  // Items by sequence number, as the last layout numbered them.
  OVTypedArray<OVListItem*> rows_;
  uint32_t removalsAtLayout_ = 0;
  OVListItem* anchor_ = nullptr;
  int anchorOffset_ = 0;
};
