#pragma once
// OVLayoutWnd: layout by rectangle slicing, the base of every composite window,
// windowless control and HWND window of the framework.
//
// Relayout starts an OVRect on the client area (gap 8) and calls the window's OnLayout
// event. OnLayout hands out the area with the band operations below: each measures a
// child (its preferred size, else a rule by its Win32 class), cuts a box for it off a
// side of the layout rectangle, and moves the child there with PlaceChild, which shows
// it. The same OnLayout code serves for measuring: while apply placement is clear,
// placing only computes (MeasureLayoutHeight).
//
// Measuring answers -1 when it cannot tell. A child measured at 0 or less takes no room
// in a top or bottom band and is placed at the empty rectangle; left and right bands
// always take room. Gaps of -1 mean 8 (GapSize (1)).
//
// Threading: the UI thread.

#include <windows.h>

#include "ui/framework/layout/OVRect.h"
#include "ui/framework/windows/OVCoreWnd.h"

class OVLayoutWnd : public OVCoreWnd {
 public:
  static constexpr int kGapUnit = 8;

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;

  // ---- Operations appended to the primary interface ----
  // The height child needs at width, or -1 (its preferred size, else the rule of its
  // Win32 class).
  virtual int MeasureHeight(const OVWndRef& child, int width);
  // The width child needs, or -1.
  virtual int MeasureWidth(const OVWndRef& child);
  // Moves child to rect (shown) when apply placement is set; with placeDependents its
  // dependents get their part of rect first (PlaceDependents) and it takes the rest.
  virtual void PlaceChild(const OVWndRef& child, const RECT& rect, bool placeDependents);
  // Places child's dependents in layout (the child's box) and cuts it; nothing here.
  virtual void PlaceDependents(const OVWndRef& child, OVRect* layout);
  // The window size for a client size: the frame margins added, and 16 more each way
  // with pad.
  virtual SIZE CalcWindowSize(int clientWidth, int clientHeight, bool pad);
  // Whether a layout may run now; true here.
  virtual bool IsLayoutAllowed();

  // Lays the window out: unless forced only in state 2 while IsLayoutAllowed, and the
  // first layout only on a non-empty client area. Then OnLayout, Invalidate (whole
  // window, all children), and the layout count grows.
  void Relayout(bool force);

  // ---- Bands ----
  // A band of the child's height (measured at the remaining width) across the top; with
  // align the box narrows to the child's width (2: centred). The layout loses height +
  // gap, unless the child measures 0 or less.
  void PlaceChildTop(const OVWndRef& child, OVRect* layout, int gap, int align);
  void PlaceChildTopDefault(const OVWndRef& child, OVRect* layout) { PlaceChildTop(child, layout, -1, 1); }
  // The same at the bottom, without alignment.
  void PlaceChildBottom(const OVWndRef& child, OVRect* layout, int gap);
  // A band of the child's width down the left side (the whole remaining width for a
  // width of -1), always consumed with the gap; with align the box shortens to the
  // child's height (2: centred).
  void PlaceChildLeft(const OVWndRef& child, OVRect* layout, int gap, int align);
  void PlaceChildLeftDefault(const OVWndRef& child, OVRect* layout) { PlaceChildLeft(child, layout, -1, 1); }
  void PlaceChildRight(const OVWndRef& child, OVRect* layout, int gap, int align);
  void PlaceChildRightDefault(const OVWndRef& child, OVRect* layout) { PlaceChildRight(child, layout, -1, 1); }
  // The child covers the remaining rectangle, which is not cut.
  void PlaceChildFill(const OVWndRef& child, OVRect* layout);

  // ---- Rows ----
  // A band of the child's height from the top; the child at its width on its right.
  void PlaceChildTopRight(const OVWndRef& child, OVRect* layout, int gap);
  // A label at its width on the left of a band of its height, a 2 px line centred in
  // the rest.
  void PlaceSeparatorRow(const OVWndRef& label, const OVWndRef& line, OVRect* layout, int gap);
  // first then second from the top, 2 px apart.
  void PlaceStackTop(const OVWndRef& first, const OVWndRef& second, OVRect* layout, int gap);
  // lower then upper from the bottom, 2 px apart.
  void PlaceStackBottom(const OVWndRef& upper, const OVWndRef& lower, OVRect* layout, int gap);
  // A row of the taller of label and control: the label at least labelWidth wide, the
  // control in the rest, both centred vertically and 8 px apart.
  void PlaceLabelledRow(const OVWndRef& label, const OVWndRef& control, OVRect* layout, int gap,
                        int labelWidth);
  // The group box covers the remaining rectangle; the layout then shrinks by its
  // borders and 8 on every side, so the following children go inside it.
  void PlaceGroupBox(const OVWndRef& box, OVRect* layout);

  // ---- Forms and measuring ----
  // The starting rectangle of a form laid out for width (gap 8): {0, 0, width, 65536}
  // when fixed, else {8, 8, width + 8, 65544}; the measured width grows to width (fixed)
  // or to the window width for it.
  OVRect GetFormRect(int width, bool fixed);
  // Runs OnLayout on {0, 0, W, H} (the maximum's components above 0, else 0x7fffffff)
  // without moving anything; *out = (W, used height - trailingGap), -1 counting as 8.
  void MeasureLayoutHeight(SIZE* out, const SIZE* maximum, int trailingGap);
  // The height the layout needs with the frame; with grow, a window that is too low
  // grows at the bottom.
  int GrowToFitLayout(const OVRect& layout, bool grow);

  static int GapSize(int units) { return kGapUnit * units; }
  // count x size + max(count - 1, 0) x gap.
  static int GetSpanSize(int count, int size, int gap);

  // ---- Fields ----
  SIZE GetMeasuredSize() const { return measuredSize_; }
  void SetMeasuredSize(SIZE size) { measuredSize_ = size; }
  int GetLayoutCount() const { return layoutCount_; }
  bool GetApplyPlacement() const { return applyPlacement_; }
  void SetApplyPlacement(bool apply) { applyPlacement_ = apply; }
  bool GetLayoutAfterPositioning() const { return layoutAfterPositioning_; }
  void SetLayoutAfterPositioning(bool layout) { layoutAfterPositioning_ = layout; }

 protected:
  OVLayoutWnd() = default;

 private:
  static int ResolveGap(int gap) { return gap == -1 ? kGapUnit : gap; }

  SIZE measuredSize_{-1, -1};
  int layoutCount_ = 0;
  bool applyPlacement_ = true;
  bool layoutAfterPositioning_ = false;
};
