#pragma once
// OVHeaderBarOwner: what a header bar (OVHeaderBar) asks of the list it heads: the
// columns' sort state, the skin names it paints with, the column operations its mouse
// input turns into (click, right-click, auto-size, "the columns changed"), the list's font
// and horizontal scroll position, and the bracket in which the list lays its columns out
// again. The report control's header layer implements it; tests put a stand-in in its
// place.
//
// Threading: the UI thread, as the bar.

#include "interfaces/OVImageServices.h"

class OVWnd;

class OVHeaderBarOwner {
 public:
  // ---- What the bar shows ----
  // The column's place among the sort keys (0 the first, -1 not sorted) and its direction.
  virtual void GetColumnSortState(int column, int* position, bool* ascending) = 0;
  // The skin section and element of the header's items ("List", "HeaderBar"); the sort
  // arrow is the element's name + "Arrow", the skin values live in section::element.
  virtual const wchar_t* GetHeaderSkinSection() = 0;
  virtual const wchar_t* GetHeaderSkinElement() = 0;
  // The list's item font (the bar shows it at 87 % of its height); null: the default font.
  virtual OVFont* GetHeaderFont() = 0;
  // The list's horizontal scroll position: the items move left by it.
  virtual int GetHeaderScrollOffset() = 0;

  // ---- What the mouse does ----
  // A click on column (the bar raises the in-header-click flag around both calls).
  virtual void OnHeaderClicked(int column) = 0;
  // A right-click on column (-1 beside the columns).
  virtual void OnHeaderRightClicked(int column) = 0;
  virtual void SetInHeaderClick(bool on) = 0;
  // A column whose divider may be dragged and double-clicked.
  virtual bool CanAutoSizeColumn(int column) = 0;
  // Sizes the columns first..last to their content (the bar asks for mode 0, width -1).
  virtual bool AutoSizeColumns(int first, int last, int mode, int width) = 0;
  // After a divider drag, a double-click auto-size or a reorder.
  virtual bool OnColumnsChanged() = 0;
  // The list's horizontal scroll-bar mode (1 automatic, 2 always, 3 never); a divider drag
  // lets a list that never scrolls sideways show its bar (3 becomes 1).
  virtual int GetHorizontalScrollMode() = 0;
  virtual void SetHorizontalScrollMode(int mode) = 0;
  // The window the bar lives in: its parent, which takes the focus on clicks.
  virtual OVWnd* GetHeaderOwnerWindow() = 0;

  // ---- Layout ----
  // True while the list is itself fitting its columns (their new widths need no relayout).
  virtual bool IsFittingColumns() = 0;
  // The bar's columns moved or changed width: the list lays its columns out again (its
  // model is marked dirty inside an update bracket).
  virtual void OnHeaderLayoutChanged() = 0;

 protected:
  ~OVHeaderBarOwner() = default;
};
