#pragma once
// OVReportCtrlLasso: the lasso layer of the report control. A drag that leaves the
// pressed cell either draws a rubber-band rectangle that selects the items under it
// (with Shift held at the start, added to the selection) or, over a selected item, hands
// a drag of the selected items to the derived list (StartItemDrag). While the rectangle
// is dragged, timer 3000 keeps it following the cursor every 40 ms and scrolls the list
// when the cursor reaches the viewport's edge; the rectangle is painted over the items
// with the skin element "List" / "Lasso". The layer also paints drag images of the
// dragged items and matches item texts in the current column for type-ahead and find.
//
// Which button starts a lasso: the right one whenever the lasso is on; the left one
// only with lasso-with-left-button on and from a press on an item that was not
// selected (a press on a selected item drags it instead).
//
// Every layer of the report control keeps the class name "OVReportCtrl"; the layer adds
// its operations after those of the layer below and hands on what it does not take over.
//
// Threading: the UI thread. Auto-scrolling while the lasso runs paces itself with
// short sleeps on that thread.

#include <windows.h>

#include "core/OVArray.h"
#include "system/diagnostics/OVStopwatch.h"
#include "ui/lists/report/OVReportCtrlEdit.h"

class OVReportCtrlLasso : public OVReportCtrlEdit {
 public:
  // The lasso's timer: it follows the cursor and scrolls every 40 ms.
  static constexpr UINT_PTR kLassoTimer = 3000;
  static constexpr UINT kLassoStepMs = 40;
  // The cursor comes this close to the viewport's edge before the lasso scrolls.
  static constexpr int kAutoScrollMargin = 36;
  // The rectangle is painted at most this far beyond the area being repainted.
  static constexpr int kPaintSlack = 16;

  explicit OVReportCtrlLasso(OVSkinService* skin = nullptr);
  ~OVReportCtrlLasso() override;

  // ---- Operations appended, in slot order ----
  // A drag of items (the selection, or the focus item) left the pressed cell at (x, y)
  // (client coordinates). False here: the list drags nothing.
  virtual bool StartItemDrag(const OVTypedArray<OVListItem*>& items, int x, int y);
  // Whether a drag from the press point (x, y) draws a lasso: never with the lasso off;
  // with the left button held only when lasso-with-left-button is on and the pressed
  // item was not selected at the press; a right-button drag always.
  virtual bool CanStartLasso(int x, int y);
  // After the lasso ends: the cell under the cursor is armed (ArmCell). True.
  virtual bool OnLassoEnded();

  // ---- Interfaces ----
  // The moving corner follows (x, y) (client coordinates): the items in the new
  // rectangle are selected (with additive on, those of the old one deselected first and
  // the new ones added), the list scrolls when the point nears the viewport's edge, and
  // the window repaints. True.
  bool UpdateLasso(int x, int y);
  // Scrolls (animated) until the point (client coordinates) is 36 pixels inside the
  // viewport; with pace, a step that scrolled waits out the rest of 40 ms since the
  // last one, so that the lasso scrolls at an even speed. True when it scrolled.
  bool AutoScrollLasso(int x, int y, bool pace);
  // Ends a running lasso without a click: the pressed item is forgotten, the timer
  // stops, OnLassoEnded runs and the window repaints. False when no lasso runs.
  bool CancelLasso();
  // While a lasso runs: the rectangle in window coordinates, clipped to clip grown by
  // 16 pixels on every side, painted with the skin element "List" / "Lasso" (nothing
  // without a valid element). True.
  bool DrawLasso(OVCanvas* canvas, const RECT& clip);

  // ---- Options and state ----
  // Lasso selection is allowed (the rich layer turns it on).
  void SetLassoOn(bool on) { lassoOn_ = on; }
  bool IsLassoOn() const { return lassoOn_; }
  // The left button may start a lasso as well as the right one.
  void SetLassoWithLeftButton(bool on) { lassoWithLeftButton_ = on; }
  bool LassoesWithLeftButton() const { return lassoWithLeftButton_; }
  // The start corner and the moving corner, in content coordinates.
  RECT GetLassoRect() const { return lassoRect_; }
  // Shift was held when the running (or last) lasso started.
  bool IsLassoAdditive() const { return additive_; }
  // The items of the last item drag (those CreateDragImage paints).
  const OVTypedArray<OVListItem*>& GetDragItems() const { return dragItems_; }

  // ---- Overrides of the report control ----
  // The lasso's rectangle over the items (DrawLasso with the area being repainted).
  bool DrawOverlay(OVCanvas* canvas, const RECT& viewport) override;
  bool IsLassoActive() override { return lassoActive_; }

  // ---- Event operations ----
  // Timer 3000 moves the lasso to the cursor; others go on.
  LRESULT OnTimer(UINT_PTR id) override;
  // The layer below's tracking; then a running lasso follows the point, or a drag that
  // left the pressed cell with a button held starts a lasso (CanStartLasso) or hands
  // the selected items to StartItemDrag.
  void TrackMouse(int x, int y) override;
  // A release that ends a lasso neither clicks nor opens a menu; then the layer below's.
  LRESULT OnLButtonUp(int x, int y) override;
  LRESULT OnRButtonUp(int x, int y) override;
  // The cell under the point is armed first; then the layer below's press.
  LRESULT OnRButtonDown(int x, int y) override;
  // Paints the drag items as they show into a new picture of the control's size
  // (*picture: replaced; the caller destroys it) and gives the cursor of the current
  // message in client coordinates as the hot spot. True.
  bool CreateDragImage(OVPicture** picture, POINT* hotSpot) override;

  // ---- Overrides of the list model ----
  // The item's text in the current column matches the search text (the text
  // service's search match).
  bool ItemMatchesText(const OVString& search, OVListItem* item) override;

 private:
  // Ends the lasso for a button release.
  void EndLassoByRelease();

  OVTypedArray<OVListItem*> dragItems_;
  RECT lassoRect_{0, 0, 0, 0};
  bool lassoOn_ = false;
  bool lassoActive_ = false;
  bool additive_ = false;
  bool lassoWithLeftButton_ = false;
  OVStopwatch lassoStepClock_;
};
