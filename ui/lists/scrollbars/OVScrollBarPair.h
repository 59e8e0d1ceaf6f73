#pragma once
// OVScrollBarPair: the vertical bar, the horizontal bar and the corner square of one list
// window: it creates them as windowless children of the window, places them along its
// right and bottom edges and gives them their ranges after each layout.
//
// Ownership: the window owns the bars and the corner (its windowless children); the pair
// keeps references, which empty themselves when the window deletes them.
//
// Threading: the UI thread.

#include <windows.h>

#include "interfaces/OVToolsServices.h"
#include "ui/framework/windows/OVWndRef.h"
#include "ui/lists/scrollbars/OVScrollBar.h"

class OVCompositeWnd;

class OVScrollBarPair {
 public:
  explicit OVScrollBarPair(OVSkinService* skin);

  // Once: the vertical bar (targets: the owner, vertical), then the horizontal one, both
  // added to the owner's windowless children, then the corner. False on later calls.
  bool Create(OVCompositeWnd* owner);
  // Places the bars in rect (the owner's client rectangle): the vertical one in a band
  // of its thickness at the right, the horizontal one at the bottom, the corner where
  // they meet; a bar in mode 3, or across a rectangle under 40 pixels, gets no band.
  // Each part is shown at its place or hidden when its place is empty. True.
  bool Layout(const RECT& rect);
  // Creates the bars when missing and gives each its range: positions run from 0 to
  // range (0 and no page when the range is below 1), with the page, line size and mode
  // given, then shows or hides it for the owner's client rectangle. True.
  bool Update(OVCompositeWnd* owner, int horizontalMode, int horizontalRange, int horizontalPosition,
              int horizontalPage, int horizontalLineSize, int verticalMode, int verticalRange, int verticalPosition,
              int verticalPage, int verticalLineSize, bool verticalPageSteps);

  OVScrollBar* GetVerticalBar() const { return static_cast<OVScrollBar*>(vertical_.Get()); }
  OVScrollBar* GetHorizontalBar() const { return static_cast<OVScrollBar*>(horizontal_.Get()); }
  OVScrollCorner* GetCorner() const { return static_cast<OVScrollCorner*>(corner_.Get()); }

  // The range record a bar gets for a range, a position and a page.
  static SCROLLINFO MakeRecord(int range, int position, int page);

 private:
  OVSkinService* skin_;
  OVWndRef vertical_;
  OVWndRef horizontal_;
  OVWndRef corner_;
  bool created_ = false;
};
