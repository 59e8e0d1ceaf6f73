#pragma once
// OVHeaderBar: the column header of a report control: a windowless control above the rows
// holding one header item per column. It lays the items out from left to right in their
// display order, paints them with the skin (the owner's section and element, "List" and
// "HeaderBar", with a sort mark on sorted columns) and turns the mouse into its owner's
// column operations: a click or right-click on a column, resizing by dragging a divider,
// automatic width on double-clicking a divider, and reordering by dragging a column.
//
// Columns: an item's index is its place in the item array (the column number of the list);
// its order is its display position. The bar keeps only what the header shows (text,
// alignment, width, order); the list keeps the rest.
//
// Mouse states: a left press starts at most one of a divider drag (on a divider) and a
// column drag (once the pointer is more than 16 px from the press); the release ends both.
// A press released on the item it started on, without a drag, is a click.
//
// Ownership: the bar owns its items; it belongs to its owner's window (a windowless child
// added by the owner), and its owner outlives it.
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVArray.h"
#include "core/OVString.h"
#include "ui/framework/layout/OVOwnedRef.h"
#include "ui/framework/windowless/OVControlWnd.h"
#include "ui/lists/header/OVHeaderBarOwner.h"

// One column of the header.
struct OVHeaderItem {
  OVString text;
  // Bits 0-1: alignment of the caption, 0 left, 1 right, 2 centred (the Windows header
  // formats' values).
  int format = 0;
  // Pixels; SetItemWidth keeps it within 16..2000.
  int width = 100;
  // Place in the item array, renumbered by every layout.
  int index = 0;
  // Display position 0..n-1; a new item gets the largest value, so that it goes last.
  int order = 0x7fffffff;
  // In the bar's unscrolled coordinates, set by the layout.
  RECT rect{0, 0, 0, 0};
};

class OVHeaderBar : public OVControlWnd {
 public:
  static constexpr int kMinWidth = 16;
  static constexpr int kMaxWidth = 2000;
  // A press becomes a column drag once the pointer is farther than this from it.
  static constexpr int kDragDistance = 16;
  // Kinds of HitTest.
  enum HitKind : int {
    kHitItem = 0,     // the item whose rectangle holds the point
    kHitSpan = 1,     // the item whose horizontal span holds x
    kHitDivider = 2,  // the item whose right edge is near x (x from right - 6 to right + 5)
    kHitDropTarget = 3,  // where a dragged column lands
  };
  // The sizing cursor shown over a divider (IDC_SIZEWE).
  static constexpr int kSizingCursor = 32644;

  // Created as a windowless child of owner's window (the owner adds it to its children).
  explicit OVHeaderBar(OVHeaderBarOwner* owner);
  ~OVHeaderBar() override;

  const char* GetClassName() const override;
  // "OVHeaderBar", then the control's test.
  bool IsKindOf(const char* className) const override;

  // ---- Items ----
  // Takes item (null: -1); its order becomes the largest, the position is clamped to
  // 0..count; laid out, the owner told. The position used.
  int InsertItem(OVHeaderItem* item, int position);
  // Destroys the item at index; laid out, the owner told. False for a bad index.
  bool RemoveItem(int index);
  // Destroys every item; laid out, the owner told. False when there were none.
  bool RemoveAllItems();
  // Replaces the caption when it differs and lays out, without telling the owner. False
  // for a bad index.
  bool SetItemText(int index, const OVString& text);
  // Clamped to 16..2000. False for a bad index or an unchanged width; else laid out, the
  // owner told.
  bool SetItemWidth(int index, int width);
  // Moves the item to the display position newOrder (clamped to 0..n-1); the items between
  // shift by one. False for a bad index or the same position; else laid out, the owner
  // told.
  bool MoveItem(int index, int newOrder);
  // The item's rectangle, moved left by the owner's scroll position when scrolled; empty
  // for a bad index.
  RECT GetItemRect(int index, bool scrolled);
  // The items (not owned), in array order, or sorted by (order, index).
  void GetItemsInOrder(OVTypedArray<OVHeaderItem*>& items, bool sorted);
  // The index of the item with that order, -1 none.
  int IndexOfOrder(int order);
  // The order of the item at index, -1 for a bad index.
  int OrderOf(int index);
  // The item at a point (client coordinates) by kind (HitKind), -1 none.
  int HitTest(int x, int y, int kind);
  // Lays the items out again: indexes renumbered, orders made 0..n-1 along (order, index),
  // rectangles side by side from x = 0 over the bar's height, repainted. With tellOwner
  // (and unless the owner is fitting its columns) the owner lays its columns out again.
  void Refresh(bool tellOwner);
  int GetItemCount() const { return items_.GetCount(); }
  // The item at index, or null.
  const OVHeaderItem* GetItem(int index) const;

  // ---- Mouse states ----
  bool IsDividerDragging() const { return dividerItem_ >= 0; }
  bool IsColumnDragging() const { return dragItem_ >= 0; }
  int GetPressedItem() const { return pressedItem_; }

  // ---- Event operations ----
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;
  // The control's layout, then the items again (the owner is not told).
  void OnLayout(OVRect* layout) override;
  // Divider drag, the start of a column drag, the hot item.
  void TrackMouse(int x, int y) override;
  void OnMouseLeave() override;
  LRESULT OnLButtonDown(int x, int y) override;
  LRESULT OnLButtonUp(int x, int y) override;
  LRESULT OnRButtonUp(int x, int y) override;
  void OnLButtonDblClk(int x, int y) override;
  // The sizing cursor over a divider (and while one is dragged); else the control's.
  int GetCursorAt(int x, int y) override;

 private:
  // The items sorted by (order, index).
  void SortedItems(OVTypedArray<OVHeaderItem*>& items);
  // Applies a divider drag for the pointer at x.
  void DragDivider(int x);
  // Ends every mouse state.
  void ResetMouseStates();
  // Tells the owner of a click on column, its in-header-click flag raised around it.
  void ReportClick(int column, bool right);
  // The owner's window takes the focus.
  void FocusOwner();
  // The owner's font at 87 % of its height, made when the owner's font changes.
  OVFont* GetPaintFont();
  // Paints an item over rect (client coordinates) in state (0 normal, 1 hot, 2 pressed).
  void PaintItem(OVCanvas* canvas, const OVHeaderItem& item, const RECT& rect, int state, OVFont* font);
  // Draws the sort mark at the right of rect; answers the left edge of what it drew (rect's
  // right when nothing was drawn).
  int PaintSortMark(OVCanvas* canvas, const RECT& rect, int position, bool ascending, COLORREF colour,
                    OVFont* font);

  OVHeaderBarOwner* owner_;
  OVObjArray<OVHeaderItem> items_;
  int pressedItem_ = -1;
  POINT pressPoint_{0, 0};
  int dividerItem_ = -1;
  bool resized_ = false;
  int dividerOffset_ = 0;
  int dragItem_ = -1;
  // The last pointer position seen (client coordinates): the dragged column follows it.
  POINT mousePoint_{0, 0};
  // The paint font and the owner's font description it was made from.
  OVOwnedRef<OVFont> paintFont_;
  LOGFONTW paintFontSource_{};
};
