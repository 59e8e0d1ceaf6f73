// OVScrollListModel: the relayout loop and the layout of rows and tiles, scroll positions
// and the smooth-scroll tween, scrolling rectangles and items into view, hit testing,
// view state, sampling widths and the anchor kept across a relayout.

#include "ui/framework/layout/OVRectMath.h"
#include "ui/lists/scrolling/OVScrollListModel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/framework/core/OVScopedFlag.h"
#include "ui/framework/windows/OVWnd.h"
#include "ui/lists/model/OVListUpdateBlock.h"

namespace {

// A window narrower (lower) than this gets no vertical (horizontal) scroll bar.
constexpr int kMinimumSpanForBar = 40;
// The tween of smooth scrolling: 12 x elapsed / 1000 of the remaining distance a step,
// landing within 0.1 pixel.
constexpr float kScrollSpeed = 12.0f;
constexpr float kScrollSnap = 0.1f;
// Added to a positive vertical range, so that the last row never sits on the edge.
constexpr int kVerticalRangeExtra = 20;

// Unlike IntersectRectangles, a lasso of no width (a drag straight down) still meets
// the rows it crosses.
bool Overlaps(const RECT& a, const RECT& b) {
  // The strict comparisons let a side of no width count as a line. A row from 0 to 100 meets a
  // lasso from 50 to 50, since 0 < 50 and 50 < 100, but rectangles that only touch at an edge do
  // not meet.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// These changes can move or resize items, so they ask for a full layout. Scroll changes are left
// out on purpose: scrolling shifts the view and leaves the content rectangles as they are.
constexpr uint32_t kLayoutChanges =
    kOVChangeInserted | kOVChangeRemoved | kOVChangeOrder | kOVChangeExpanded | kOVChangeSizes | kOVChangeColumns;

}  // namespace

OVScrollListModel::OVScrollListModel() = default;

OVScrollListModel::~OVScrollListModel() { animator_.ClearTransitions(); }

void OVScrollListModel::DeleteInstance(int flags) {
  animator_.ClearTransitions();
  OVListModel::DeleteInstance(flags);
}

// Turns change flags into work that the next UpdateLayout picks up; nothing is laid out here. A
// horizontal scroll also asks for ArrangeItems, while a vertical one only refreshes the scroll
// bars. The base class gets the flags in every case.
void OVScrollListModel::MarkDirty(uint32_t flags) {
  if (flags & kLayoutChanges) layoutNeeded_ = true;
  if (flags & kOVChangeScrollX) arrangeNeeded_ = true;
  if (flags & (kOVChangeScrollX | kOVChangeScrollY)) scrollBarsNeeded_ = true;
  OVListModel::MarkDirty(flags);
}

// ---- Hooks ----

bool OVScrollListModel::ArrangeItems(RECT*) { return true; }
bool OVScrollListModel::OnLayoutStarting() { return true; }
bool OVScrollListModel::OnLayoutDone() { return true; }
bool OVScrollListModel::OnViewportChanged() { return true; }
void OVScrollListModel::OnScrollStarted() {}
void OVScrollListModel::OnScrolled() {}

// Amounts of 0 make the layout reserve no room for bars. An override that reports a positive
// amount must also override the matching Needs method, because the default answer of false drops
// the bar again after the first pass.
bool OVScrollListModel::GetScrollAmounts(int* verticalWidth, int* horizontalHeight) {
  if (verticalWidth != nullptr) *verticalWidth = 0;
  if (horizontalHeight != nullptr) *horizontalHeight = 0;
  return true;
}

bool OVScrollListModel::NeedsVerticalScrollBar(const RECT&) { return false; }
bool OVScrollListModel::NeedsHorizontalScrollBar(const RECT&) { return false; }
bool OVScrollListModel::UpdateScrollBars() { return true; }
bool OVScrollListModel::PlaceScrollBars(const RECT&, const RECT&, const RECT&) { return true; }
bool OVScrollListModel::CanScrollHorizontally() { return true; }
bool OVScrollListModel::CanScrollVertically() { return true; }
// PlaceItem applies the minimum only when it is above 0, so -1 turns it off.
int OVScrollListModel::GetMinItemWidth() { return -1; }

// ---- Layout ----

bool OVScrollListModel::UpdateLayout(bool force) {
  // The hooks and ScrollTo call back into this method while a layout runs. Without this return
  // they would start a second layout over half-placed items.
  if (inLayout_) return false;
  // Items destroyed without a change flag (through the item's own child operations)
  // would leave stale rows behind.
  if (removalsAtLayout_ != GetRemovalCount()) layoutNeeded_ = true;
  bool laidOut = false;
  if (layoutNeeded_ || force) {
    layoutNeeded_ = false;
    arrangeNeeded_ = false;
    scrollBarsNeeded_ = false;
    OVScopedFlag inLayout(inLayout_);
    // Read before the hooks run, so if one of them removes an item the count differs at the next
    // call and a new layout follows.
    removalsAtLayout_ = GetRemovalCount();
    OnLayoutStarting();
    // The anchor has to be chosen while the items still hold their old rectangles, as
    // ResetItemLayouts wipes them. Before the first layout the viewport is empty and there is
    // nothing to keep.
    if (!ovui::IsRectEmptyOrInverted(viewport_)) FindAnchorItem();

    OVWnd* owner = GetOwnerWindow();
    const RECT client = owner != nullptr ? owner->GetClientRect() : RECT{0, 0, 0, 0};
    int verticalAmount = 0;
    int horizontalAmount = 0;
    GetScrollAmounts(&verticalAmount, &horizontalAmount);
    // Without an owner window the client is empty, so both amounts become 0 here and below.
    if (!CanScrollHorizontally() || ovui::RectHeight(client) < kMinimumSpanForBar) horizontalAmount = 0;
    if (!CanScrollVertically() || ovui::RectWidth(client) < kMinimumSpanForBar) verticalAmount = 0;

    RECT verticalBar{0, 0, 0, 0};
    RECT horizontalBar{0, 0, 0, 0};
    RECT corner{0, 0, 0, 0};
    // Each pass drops a bar that turned out not to be needed, so there are at most three.
    for (int pass = 0; pass < 3; ++pass) {
      RECT rest = client;
      if (border_) InflateRect(&rest, -1, -1);
      verticalBar = horizontalBar = corner = RECT{0, 0, 0, 0};
      if (verticalAmount > 0) {
        verticalBar = RECT{rest.right - verticalAmount, rest.top, rest.right, rest.bottom};
        rest.right -= verticalAmount;
      }
      if (horizontalAmount > 0) {
        horizontalBar = RECT{rest.left, rest.bottom - horizontalAmount, rest.right, rest.bottom};
        rest.bottom -= horizontalAmount;
        // With both bars present the vertical one gives up its lower end. For a rest of 200 by 100
        // and amounts of 17, the vertical bar is (183, 0, 200, 83), the horizontal one (0, 83,
        // 183, 100) and the corner (183, 83, 200, 100).
        if (verticalAmount > 0) {
          verticalBar.bottom -= horizontalAmount;
          corner = RECT{verticalBar.left, horizontalBar.top, verticalBar.right, horizontalBar.bottom};
        }
      }
      // An override can shrink rest to keep part of the area for itself; what is left becomes the
      // viewport that PlaceItem measures against.
      ArrangeItems(&rest);
      clientRect_ = client;
      itemsRect_ = rest;
      viewport_ = rest;
      // PlaceItem and LayOutChildren only ever raise these values, so each pass must start them
      // afresh or the extent of the previous pass would survive.
      contentWidth_ = -1;
      contentHeight_ = -1;
      lastColumn_ = 0;
      OnViewportChanged();
      // Must come before LayOutChildren, which takes a layout column of -1 as the sign that an
      // item is not placed yet.
      ResetItemLayouts();
      int y = 0;
      int row = 0;
      if (GetRoot() != nullptr) LayOutChildren(GetRoot(), 0, &y, &row);
      contentHeight_ = std::max(contentHeight_, y);
      // Fits the old position into the new ranges. Passing smoothScrolling_ lets a running tween
      // carry on towards its target instead of jumping there.
      ScrollTo(scrollX_, scrollY_, smoothScrolling_);
      UpdateScrollBars();
      // One bar is dropped per pass and everything is laid out again, because the room it frees
      // can make the other bar unnecessary too.
      if (horizontalAmount > 0 && !NeedsHorizontalScrollBar(viewport_)) {
        horizontalAmount = 0;
        continue;
      }
      if (verticalAmount > 0 && !NeedsVerticalScrollBar(viewport_)) {
        verticalAmount = 0;
        continue;
      }
      break;
    }
    PlaceScrollBars(verticalBar, horizontalBar, corner);
    // Waits until the bars are settled, since the anchor is restored against the final viewport.
    KeepAnchor();
    OnLayoutDone();
    laidOut = true;
  }
  if (arrangeNeeded_) {
    // Cleared before the hook is called, so a nested UpdateLayout does not arrange a second time.
    // The scroll bar flag below follows the same order.
    arrangeNeeded_ = false;
    RECT rest = itemsRect_;
    ArrangeItems(&rest);
  }
  if (scrollBarsNeeded_) {
    scrollBarsNeeded_ = false;
    UpdateScrollBars();
  }
  // Also drops requests raised while the steps above ran, so that a layout does not cause the next
  // one by itself.
  layoutNeeded_ = false;
  arrangeNeeded_ = false;
  scrollBarsNeeded_ = false;
  return laidOut;
}

// Wipes the old placement and numbers the items anew. Excluded items get -1 and stay out of rows_,
// so an item's sequence is also its index in rows_. GetItemAt and GetItemIndex depend on that
// match.
void OVScrollListModel::ResetItemLayouts() {
  rows_.RemoveAll(false);
  int sequence = 0;
  for (OVListItem* item = GetNextItem(nullptr, true, true, 0); item != nullptr;
       item = GetNextItem(item, true, true, 0)) {
    item->SetLayout(-1, -1, RECT{0, 0, 0, 0});
    if (item->HasFlag(kOVItemExcluded)) {
      item->SetSequence(-1);
    } else {
      item->SetSequence(sequence++);
      rows_.Add(item);
    }
  }
}

// Places the children of parent from left edge x downwards and recurses into expanded items. y and
// row are running totals shared by the whole recursion, so a nested child pushes down everything
// that follows it. Rectangles are in content coordinates, with the scroll position left out.
void OVScrollListModel::LayOutChildren(OVListItem* parent, int x, int* y, int* row) {
  const int count = parent->GetChildCount();
  for (int i = 0; i < count; ++i) {
    OVListItem* item = parent->GetChild(i);
    // A tile placed together with an earlier sibling already has its column and is not placed
    // again, but its expanded children are still walked below. With three columns and seven plain
    // tiles, items 0, 3 and 6 each start a row.
    if (item->GetLayoutColumn() == -1) {
      if (item->SpansRow() || (columnCount_ == 1 && !item->IsGroup())) {
        PlaceItem(item, x, *y, *row, 0, 1);
        *y += ovui::RectHeight(item->GetRect());
      } else {
        // The item and its following siblings share one row of tiles.
        std::vector<OVListItem*> tiles;
        // A sibling that spans the row ends the run, and so does a plain item once the columns are
        // full. A group that does not span still joins a full row, so the row can hold more tiles
        // than columnCount_.
        for (int j = i; j < count; ++j) {
          OVListItem* sibling = parent->GetChild(j);
          if (j > i && sibling->SpansRow()) break;
          if (static_cast<int>(tiles.size()) >= columnCount_ && !sibling->IsGroup()) break;
          tiles.push_back(sibling);
        }
        // A short row keeps the normal tile width: one item left over in a three-column list takes
        // a third of the row, not all of it. Extra groups make the columns narrower instead.
        const int columns = std::max(columnCount_, static_cast<int>(tiles.size()));
        int height = 0;
        for (size_t c = 0; c < tiles.size(); ++c) {
          PlaceItem(tiles[c], x, *y, *row, static_cast<int>(c), columns);
          height = std::max(height, static_cast<int>(ovui::RectHeight(tiles[c]->GetRect())));
        }
        *y += height;
      }
      // Counts one row for the item or for the whole run of tiles.
      ++*row;
    }
    // A hidden item's children are not walked; a collapsed item's are not placed.
    if (!item->HasFlag(kOVItemHidden) && item->HasFlag(kOVItemExpanded) && item->GetChildCount() > 0) {
      *y += item->GetChildrenTopSpacing();
      LayOutChildren(item, x + item->GetChildIndent(this), y, row);
      *y += item->GetChildrenBottomSpacing();
    }
    // Stretches a container from its own top to the end of its children. Its rectangle therefore
    // overlaps theirs, which is why ItemFromPoint prefers leaves and GetVisibleRange skips
    // containers with children. The vertical gap is added afterwards and stays outside.
    if (item->ContainsChildren()) {
      RECT rect = item->GetRect();
      rect.bottom = *y;
      item->SetLayout(item->GetLayoutRow(), item->GetLayoutColumn(), rect);
    }
    *y += item->GetVerticalGap();
    contentHeight_ = std::max(contentHeight_, *y);
  }
}

void OVScrollListModel::PlaceItem(OVListItem* item, int x, int y, int row, int column, int columns) {
  const int viewportWidth = ovui::RectWidth(viewport_);
  int left = x;
  int width = viewportWidth - x;
  if (columns > 1) {
    const int gap = item->GetHorizontalGap();
    // Integer division leaves a remainder, which the last column takes up. For a viewport of 322,
    // x = 0, three columns and a gap of 10, tile is 302 / 3 = 100, the left edges are 0, 110 and
    // 220, and the last tile is 322 - 220 = 102 wide.
    const int tile = (viewportWidth - (columns - 1) * gap - x) / columns;
    left = x + column * (tile + gap);
    width = column == columns - 1 ? viewportWidth - left : tile;
  }
  const int minimum = GetMinItemWidth();
  if (minimum > 0) width = std::max(width, minimum);
  int height = item->GetRowHeight();
  // In page mode an item fills the viewport, whatever column or minimum width was worked out
  // above.
  if (pageMode_ && !item->HasFlag(kOVItemExcluded)) {
    width = viewportWidth;
    height = ovui::RectHeight(viewport_);
  }
  item->SetLayout(row, column, RECT{left, y, left + width, y + height});
  lastColumn_ = std::max(lastColumn_, column);
  // Uses the width the content asks for, not the width the item was given. This is what lets the
  // horizontal range grow when content is wider than the viewport.
  contentWidth_ = std::max(contentWidth_, std::max(left + item->GetContentWidth(false, false), minimum));
}

// ---- Queries ----

bool OVScrollListModel::GetVisibleRange(int* count, int* firstRow, int* lastRow) {
  UpdateLayout(false);
  int shown = 0;
  int first = 0;
  int last = 0;
  for (int i = 0; i < rows_.GetCount(); ++i) {
    OVListItem* item = rows_[i];
    // A container's rectangle covers its children, so it can be showing while its own row is far
    // above. Counting it would stretch the range.
    if (item->ContainsChildren() && item->GetChildCount() > 0) continue;
    if (!IsItemVisible(item, 0) || !IsShowing(item->GetRect())) continue;
    // The shown == 0 test lets the first match set both ends; after that they only widen. When
    // nothing shows, the count and both rows are 0.
    if (shown == 0 || item->GetLayoutRow() < first) first = item->GetLayoutRow();
    if (shown == 0 || item->GetLayoutRow() > last) last = item->GetLayoutRow();
    ++shown;
  }
  if (count != nullptr) *count = shown;
  if (firstRow != nullptr) *firstRow = first;
  if (lastRow != nullptr) *lastRow = last;
  return true;
}

void OVScrollListModel::GetExtent(int* width, int* height) {
  UpdateLayout(false);
  OVListItem* last = GetLastItem(false);
  // Takes the item's bottom edge, so the vertical gap after it, which contentHeight_ includes, is
  // left out.
  if (height != nullptr) *height = last != nullptr ? static_cast<int>(last->GetRect().bottom) : 0;
  if (width != nullptr) *width = contentWidth_;
}

OVListItem* OVScrollListModel::GetItemAt(int index) {
  UpdateLayout(false);
  if (index < 0 || index >= rows_.GetCount()) return nullptr;
  return rows_[index];
}

// Gives -1 for null and for excluded items, which have no place in rows_.
int OVScrollListModel::GetItemIndex(OVListItem* item) {
  if (item == nullptr) return -1;
  UpdateLayout(false);
  return item->GetSequence();
}

// Can be negative when the content is narrower than the viewport, so callers have to clamp it as
// ScrollTo does.
int OVScrollListModel::GetHorizontalScrollRange() {
  return contentWidth_ - ovui::RectWidth(viewport_);
}

int OVScrollListModel::GetVerticalScrollRange() {
  int range = contentHeight_ - ovui::RectHeight(viewport_);
  // Content of 500 in a viewport of 300 gives 200 + 20 = 220. Content of 250 gives -50, with
  // nothing added, so a list that fits does not become scrollable.
  return range > 0 ? range + kVerticalRangeExtra : range;
}

bool OVScrollListModel::GetGridDimensions(int* columns, int* rows, int* firstIndex, int* lastIndex) {
  UpdateLayout(false);
  int first = -1;
  int last = -1;
  int firstRow = 0;
  int lastRow = 0;
  int highestColumn = 0;
  for (int i = 0; i < rows_.GetCount(); ++i) {
    OVListItem* item = rows_[i];
    if (!IsItemVisible(item, 0) || !IsShowing(item->GetRect())) continue;
    if (first == -1) {
      first = item->GetSequence();
      firstRow = item->GetLayoutRow();
    }
    last = item->GetSequence();
    lastRow = item->GetLayoutRow();
    highestColumn = std::max(highestColumn, item->GetLayoutColumn());
  }
  // With nothing showing, columns and rows are still reported as 1, so a caller can divide by
  // them. The indices are then -1 and the result is false.
  if (columns != nullptr) *columns = std::max(1, highestColumn + 1);
  if (rows != nullptr) *rows = std::max(1, lastRow - firstRow + 1);
  if (firstIndex != nullptr) *firstIndex = first;
  if (lastIndex != nullptr) *lastIndex = last;
  return first != -1;
}

int OVScrollListModel::SampleItemWidth(int samples, double fraction) {
  UpdateLayout(false);
  const int count = GetItemCount();
  // Both limits of 1 matter: the inner one avoids dividing by zero samples, the outer one keeps
  // the step usable in the modulo below when there are fewer items than samples.
  const int step = std::max(1, count / std::max(1, samples));
  std::vector<int> widths;
  int index = 0;
  for (OVListItem* item = GetNextItem(nullptr, true, true, 0); item != nullptr;
       item = GetNextItem(item, true, true, 0), ++index) {
    if (index % step == 0) widths.push_back(item->GetRect().left + item->GetContentWidth(true, false));
  }
  if (widths.empty()) return 0;
  std::sort(widths.begin(), widths.end());
  const int n = static_cast<int>(widths.size());
  // Picks the width at the given fraction of the sorted samples, so a few very wide items need not
  // decide the result. With 100 samples and a fraction of 0.9 the index is 99 * 0.9 = 89.1,
  // rounded to 89. The clamp covers fractions outside 0 to 1.
  const int at = std::clamp(static_cast<int>(std::lround((n - 1) * fraction)), 0, n - 1);
  return widths[at];
}

// ---- Scrolling ----

bool OVScrollListModel::ScrollTo(int x, int y, bool animate) {
  // The ranges clamp against the current layout (a no-op inside the layout itself).
  UpdateLayout(false);
  OVListUpdateBlock block(this);
  uint32_t changed = 0;
  // A value of -1 leaves this axis where it is; KeepAnchor uses that to move only vertically.
  if (x != -1 && CanScrollHorizontally()) {
    // The order of the limits matters, as the range can be negative: for x = 30 and a range of -50
    // the inner min gives -50 and the outer max brings it back to 0.
    if (x != 0) x = std::max(0, std::min(x, GetHorizontalScrollRange()));
    if (x != scrollX_) {
      scrollX_ = x;
      changed |= kOVChangeScrollX;
    }
  }
  OVListItem* pageItem = nullptr;
  if (y != -1 && CanScrollVertically()) {
    if (y != 0) y = std::max(0, std::min(y, GetVerticalScrollRange()));
    if (y != scrollY_) {
      scrollY_ = y;
      changed |= kOVChangeScrollY;
    }
    if (pageMode_) {
      // Pages snap: the item under the viewport's centre at the new target (the exact
      // position, not the tween's) comes to the viewport's top.
      UpdateLayout(false);
      int offset = 0;
      {
        // While the flag is set, the scroll getters return the target, so both the hit test and
        // the offset below are measured from where the scroll will end.
        OVScopedFlag exact(exactPosition_);
        pageItem = ItemFromPoint(viewport_.left + ovui::RectWidth(viewport_) / 2,
                                 viewport_.top + ovui::RectHeight(viewport_) / 2, 0, false);
        // With pages 300 high, a viewport of 300 and a target of 200, the centre falls on content
        // position 350, inside the page from 300 to 600. Its offset is 300 - 200 = 100, so the
        // target snaps to 300.
        if (pageItem != nullptr) offset = ContentToWindowRect(pageItem->GetRect()).top - viewport_.top;
      }
      if (pageItem != nullptr) {
        if (offset != 0) {
          const int snapped = std::max(0, std::min(scrollY_ + offset, GetVerticalScrollRange()));
          if (snapped != scrollY_) {
            scrollY_ = snapped;
            changed |= kOVChangeScrollY;
          }
        }
      }
    }
  }
  const OVVector3& shown = animator_.GetPosition();
  const bool atTarget = shown.x == static_cast<float>(scrollX_) && shown.y == static_cast<float>(scrollY_);
  // Checked even when the target is unchanged: a call without animation must still end a tween
  // that is on its way to that same target.
  if (!atTarget || animator_.GetTransitionCount() > 0) {
    if (animate) {
      animator_.StartTransition(static_cast<float>(scrollX_), static_cast<float>(scrollY_), 0.0f, kScrollSpeed,
                                kScrollSnap, true, false);
      // Only the start of a movement restarts the stopwatch and reports OnScrollStarted. A new
      // target during a running tween just redirects it.
      if (!smoothScrolling_) {
        smoothScrolling_ = true;
        stopwatch_.Restart();
        OnScrollStarted();
      }
    } else {
      // Jumps straight to the target. The transitions go first, so a later step cannot pull the
      // position away again, and OnScrolled closes a movement that was cut short.
      animator_.ClearTransitions();
      animator_.Position().x = static_cast<float>(scrollX_);
      animator_.Position().y = static_cast<float>(scrollY_);
      animator_.Position().z = 0.0f;
      if (smoothScrolling_) {
        smoothScrolling_ = false;
        OnScrolled();
      }
    }
  }
  // Raised only after the target and the animator have been updated, so whoever reacts to the
  // change reads the new position.
  if (changed != 0) MarkDirty(changed);
  if (pageItem != nullptr) SelectItem(pageItem, false, 1, false, 0);
  block.SetApply(changed != 0);
  return changed != 0;
}

void OVScrollListModel::GetScrollPos(int* x, int* y) {
  if (x != nullptr) *x = GetHorizontalScrollPos();
  if (y != nullptr) *y = GetVerticalScrollPos();
}

// Returns the tween's rounded position, which is what drawing and hit tests follow, or the target
// while exactPosition_ is set.
int OVScrollListModel::GetHorizontalScrollPos() {
  return exactPosition_ ? scrollX_ : animator_.GetRoundedPosition().x;
}

int OVScrollListModel::GetVerticalScrollPos() {
  return exactPosition_ ? scrollY_ : animator_.GetRoundedPosition().y;
}

bool OVScrollListModel::StepSmoothScroll() { return StepSmoothScrollBy(stopwatch_.GetElapsedMs(true)); }

// Advances the tween by a given time, apart from the stopwatch. Only a move of at least one whole
// pixel marks the list dirty, because the rounded positions are compared. By the formula at
// kScrollSpeed, a step of 16 ms covers 12 * 16 / 1000 = 0.192 of the remaining distance.
bool OVScrollListModel::StepSmoothScrollBy(double elapsedMs) {
  const OVPoint before = animator_.GetRoundedPosition();
  animator_.Step(static_cast<float>(elapsedMs));
  const OVPoint after = animator_.GetRoundedPosition();
  uint32_t changed = 0;
  if (after.x != before.x) changed |= kOVChangeScrollX;
  if (after.y != before.y) changed |= kOVChangeScrollY;
  if (changed != 0) {
    OVListUpdateBlock block(this);
    MarkDirty(changed);
  }
  // Checked apart from the pixel change, since the last step may land without moving a whole pixel
  // and must still report the end.
  if (animator_.GetTransitionCount() == 0 && smoothScrolling_) {
    smoothScrolling_ = false;
    OnScrolled();
  }
  return changed != 0;
}

bool OVScrollListModel::ScrollRectIntoView(const RECT& rect, int mode, int margin, bool animate) {
  UpdateLayout(false);
  // ResetItemLayouts gives unplaced items an all-zero rectangle, so there is no place to scroll
  // to.
  if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0) return false;
  const int width = ovui::RectWidth(viewport_);
  const int height = ovui::RectHeight(viewport_);
  // Works from the target, not from the tween's current position, so calls made during a movement
  // build on where it will end.
  int x = scrollX_;
  int y = scrollY_;
  // Horizontal.
  switch (mode) {
    case kScrollCentre:
      x = (rect.left + rect.right) / 2 - width / 2;
      break;
    case kScrollStart:
      x = rect.left;
      break;
    case kScrollCentreVertically:
      break;
    default:
      // A rectangle too wide for the viewport shows its left edge. Otherwise the view moves just
      // far enough: for a width of 300, x = 0, a rectangle from 280 to 350 and a margin of 5, x
      // becomes 350 + 5 - 300 = 55.
      if (ovui::RectWidth(rect) + 2 * margin > width) {
        x = rect.left - margin;
      } else if (rect.left - margin < x) {
        x = rect.left - margin;
      } else if (rect.right + margin > x + width) {
        x = rect.right + margin - width;
      }
      break;
  }
  // Vertical.
  const bool fits = ovui::RectHeight(rect) + 2 * margin <= height;
  const bool fullyShown = rect.top >= y && rect.bottom <= y + height;
  switch (mode) {
    case kScrollCentre:
    case kScrollCentreVertically:
      y = (rect.top + rect.bottom) / 2 - height / 2;
      break;
    case kScrollStart:
      y = rect.top;
      break;
    case kScrollNearestStartFirst:
      // An item too tall to fit is shown from its top, unlike the default mode, which centres it.
      if (!fits || rect.top - margin < y) {
        y = rect.top - margin;
      } else if (rect.bottom + margin > y + height) {
        y = rect.bottom + margin - height;
      }
      break;
    default:
      if (!fits) {
        // An item can miss the fit only because of its margins. If it is already fully shown, the
        // view stays put instead of shifting for the margin's sake.
        if (!fullyShown) y = (rect.top + rect.bottom) / 2 - height / 2;
      } else if (rect.top - margin < y) {
        y = rect.top - margin;
      } else if (rect.bottom + margin > y + height) {
        y = rect.bottom + margin - height;
      }
      break;
  }
  // The lower limit also keeps -1 from reaching ScrollTo, where it means no change. The first
  // item, with top 0 and a margin of 1, asks for y = -1 and has to scroll to 0.
  return ScrollTo(std::max(0, x), std::max(0, y), animate);
}

bool OVScrollListModel::ScrollToItem(OVListItem* item, bool showChildren, int mode, int margin) {
  if (item == nullptr) return false;
  UpdateLayout(false);
  if (ovui::IsRectEmptyOrInverted(viewport_)) return false;
  OVListUpdateBlock block(this);
  std::vector<OVListItem*> ancestors;
  for (OVListItem* parent = item->GetParent(); parent != nullptr && parent != GetRoot(); parent = parent->GetParent()) {
    ancestors.push_back(parent);
  }
  // The ancestors were collected from the inside out, so walking them backwards expands the
  // outermost first.
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) SetItemExpanded(*it, 1, false);
  // Expanding moves items, so the rectangles have to be renewed before they are read. An item that
  // still has an empty one cannot be shown.
  UpdateLayout(false);
  if (ovui::IsRectEmptyOrInverted(item->GetRect())) return false;
  if (showChildren && item->GetChildCount() > 0) {
    // First scrolls to what follows the item, or to its last child when there is no next sibling,
    // so that the children come into view. The scroll to the item itself comes last and so has the
    // final say.
    OVListItem* below = GetNextSibling(item);
    if (below == nullptr && item->HasFlag(kOVItemExpanded)) below = item->GetChild(item->GetChildCount() - 1);
    if (below != nullptr && !ovui::IsRectEmptyOrInverted(below->GetRect())) ScrollRectIntoView(below->GetRect(), kScrollNearest, 1, true);
  }
  return ScrollRectIntoView(item->GetRect(), mode, margin, true);
}

// ---- Geometry ----

RECT OVScrollListModel::GetItemRect(OVListItem* item, bool toWindow) {
  if (item == nullptr) return RECT{0, 0, 0, 0};
  UpdateLayout(false);
  return toWindow ? ContentToWindowRect(item->GetRect()) : item->GetRect();
}

RECT OVScrollListModel::GetItemScreenRect(OVListItem* item) {
  OVWnd* owner = GetOwnerWindow();
  if (item == nullptr || owner == nullptr) return RECT{0, 0, 0, 0};
  RECT rect = GetItemRect(item, true);
  owner->ClientToScreenRect(rect);
  return rect;
}

void OVScrollListModel::GetExtentWithMargins(int* width, int* height, bool withMargins) {
  int extentHeight = 0;
  GetExtent(width, &extentHeight);
  // Adds the space below and above the viewport. For a client height of 200 and a viewport from 20
  // to 190 that is 10 + 20 = 30.
  if (withMargins) extentHeight += (clientRect_.bottom - viewport_.bottom) + viewport_.top;
  if (height != nullptr) *height = extentHeight;
}

OVListItem* OVScrollListModel::FindTopLevelAtScroll() {
  OVListItem* root = GetRoot();
  const int count = root != nullptr ? root->GetChildCount() : 0;
  if (count == 0) return nullptr;
  const int top = GetVerticalScrollPos();
  // Top-level tops only grow in display order: the last one not below the position.
  int low = 0;
  int high = count - 1;
  // Stays 0 when every top-level item starts below the position, so a list with children always
  // yields an item. For tops of 0, 40, 80 and 120 and a position of 90, the search tries 1, 2 and
  // 3 and settles on 2.
  int found = 0;
  while (low <= high) {
    const int middle = (low + high) / 2;
    if (root->GetChild(middle)->GetRect().top <= top) {
      found = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return root->GetChild(found);
}

OVListItem* OVScrollListModel::GetNextVisibleItem(OVListItem* item) {
  UpdateLayout(false);
  // With no item given, the walk starts near the scroll position rather than at the head of the
  // list, which saves visiting everything above it.
  OVListItem* walk = item != nullptr ? GetNextItem(item, false, true, 0) : FindTopLevelAtScroll();
  while (walk != nullptr) {
    const int place = ClassifyRect(walk->GetRect());
    if (place == kShowing) return walk;
    if (place == kBelow) {
      // Everything after it in its parent lies lower still: go on after the parent.
      OVListItem* next = nullptr;
      for (OVListItem* parent = walk->GetParent(); parent != nullptr && parent != GetRoot();
           parent = parent->GetParent()) {
        if ((next = GetNextSibling(parent)) != nullptr) break;
      }
      walk = next;
      continue;
    }
    // Reached for items above the viewport, out of it sideways or without a rectangle: the next
    // item may still be showing.
    walk = GetNextItem(walk, false, true, 0);
  }
  return nullptr;
}

int OVScrollListModel::GetFirstVisibleIndex() {
  OVListItem* item = GetFirstVisibleItem();
  return item != nullptr ? item->GetSequence() : -1;
}

RECT OVScrollListModel::GetViewportRect(bool updateFirst) {
  if (updateFirst) UpdateLayout(false);
  return viewport_;
}

// Shifts by the viewport's corner and the current scroll position: with a viewport top of 30 and a
// position of 100, content top 150 lands at 150 + 30 - 100 = 80. WindowToContentRect undoes it as
// long as the position has not changed in between.
RECT OVScrollListModel::ContentToWindowRect(const RECT& rect) {
  const int dx = viewport_.left - GetHorizontalScrollPos();
  const int dy = viewport_.top - GetVerticalScrollPos();
  return RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

RECT OVScrollListModel::WindowToContentRect(const RECT& rect) {
  const int dx = GetHorizontalScrollPos() - viewport_.left;
  const int dy = GetVerticalScrollPos() - viewport_.top;
  return RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

bool OVScrollListModel::IsShowing(const RECT& contentRect) { return ClassifyRect(contentRect) == kShowing; }

// The vertical tests come before the horizontal ones, so an item under the viewport is reported as
// below even when it is also out sideways. GetNextVisibleItem relies on this to skip the rest of a
// parent. An item whose bottom equals the viewport's top counts as above.
int OVScrollListModel::ClassifyRect(const RECT& rect) {
  if (ovui::IsRectEmptyOrInverted(rect)) return kOutside;
  const int top = GetVerticalScrollPos();
  const int bottom = top + ovui::RectHeight(viewport_);
  if (rect.bottom <= top) return kAbove;
  if (rect.top >= bottom) return kBelow;
  const int left = GetHorizontalScrollPos();
  if (rect.right <= left || rect.left >= left + ovui::RectWidth(viewport_)) return kOutside;
  return kShowing;
}

bool OVScrollListModel::IsItemFullyVisible(OVListItem* item) {
  if (item == nullptr) return false;
  UpdateLayout(false);
  const RECT& rect = item->GetRect();
  const int top = GetVerticalScrollPos();
  // Only the vertical extent is tested; an item cut off at the left or right still counts as fully
  // visible.
  return !ovui::IsRectEmptyOrInverted(rect) && rect.top >= top && rect.bottom <= top + ovui::RectHeight(viewport_);
}

int OVScrollListModel::GetVisibleRowCount() {
  int count = 0;
  int first = 0;
  int last = 0;
  GetVisibleRange(&count, &first, &last);
  return std::max(1, last - first);
}

OVListItem* OVScrollListModel::ItemFromPoint(int x, int y, int* column, bool outsideToo) {
  if (column != nullptr) *column = 0;
  UpdateLayout(false);
  const bool inside = x >= viewport_.left && x < viewport_.right && y >= viewport_.top && y < viewport_.bottom;
  if (!inside && !outsideToo) return nullptr;
  // A point outside the viewport, allowed by outsideToo, is converted the same way and can hit
  // content that is scrolled out of view.
  const int cx = x - viewport_.left + GetHorizontalScrollPos();
  const int cy = y - viewport_.top + GetVerticalScrollPos();
  OVListItem* container = nullptr;
  int containerLevel = -1;
  for (OVListItem* item = GetNextItem(nullptr, false, true, 0); item != nullptr;
       item = GetNextItem(item, false, true, 0)) {
    const RECT& rect = item->GetRect();
    if (cx < rect.left || cx >= rect.right || cy < rect.top || cy >= rect.bottom) continue;
    // A leaf under the point wins at once. Containers are only remembered, the deepest one being
    // kept, and returned when the point falls on none of their leaves, for instance on a header or
    // in a gap between children.
    if (!item->ContainsChildren()) return item;
    const int level = GetItemLevel(item);
    if (level > containerLevel) {
      container = item;
      containerLevel = level;
    }
  }
  return container;
}

bool OVScrollListModel::SelectItemsInRect(int x1, int y1, int x2, int y2, bool add, bool scroll, int select) {
  UpdateLayout(false);
  // The corners may come in either order, as a drag can go up or to the left. They are compared
  // with item rectangles directly, so they must be in content coordinates.
  const RECT lasso{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  OVTypedArray<OVListItem*> items;
  for (OVListItem* item = GetNextItem(nullptr, false, true, 0); item != nullptr;
       item = GetNextItem(item, false, true, 0)) {
    if (!IsItemVisible(item, 0)) continue;
    RECT rect = item->GetRect();
    // Lets the lasso catch a row to the right of its own rectangle, as far as the content reaches.
    if (fullWidthRows_) rect.right = std::max(static_cast<int>(rect.right), contentWidth_);
    if (Overlaps(rect, lasso)) items.Add(item);
  }
  return SelectItems(items.GetData(), items.GetCount(), add, select, scroll, 0);
}

// ---- View state ----

bool OVScrollListModel::SaveViewState(OVStringArray& state, bool expanded) {
  state.RemoveAll();
  // The first two entries are the scroll position and the paths follow. RestoreViewState reads
  // them by these indices, so the order must stay the same in both.
  state.Add(OVString(GetHorizontalScrollPos()));
  state.Add(OVString(GetVerticalScrollPos()));
  OVStringArray parts;
  for (OVListItem* item = GetNextItem(nullptr, true, true, 0); item != nullptr;
       item = GetNextItem(item, true, true, 0)) {
    // Records just the items whose expansion matches the argument, so the caller can store
    // whichever of the two sets it wants. Items without children have no state to keep.
    if (!HasChildren(item) || item->HasFlag(kOVItemExpanded) != expanded) continue;
    GetItemPathParts(item, parts, false);
    state.Add(parts.Join(L"\\"));
  }
  return true;
}

bool OVScrollListModel::RestoreViewState(const OVStringArray& state, int expandState, bool restorePaths,
                                         bool restoreScroll) {
  OVListUpdateBlock block(this);
  // Paths go before the scroll position: expanding items changes the content height, and ScrollTo
  // would otherwise clamp the saved position to the range of the old layout. The 2 passes over the
  // two position entries.
  if (restorePaths) ExpandPaths(state, 2, expandState);
  if (restoreScroll && state.GetCount() >= 2) {
    UpdateLayout(false);
    ScrollTo(state.Get(0).ToInt(), state.Get(1).ToInt(), true);
  }
  return true;
}

// ---- Options ----

void OVScrollListModel::SetColumnCount(int count) {
  // Counts below 2, zero and negative ones included, mean a plain single-column list; PlaceItem
  // divides by the column number, so it must stay positive.
  count = count < 2 ? 1 : count;
  if (count == columnCount_) return;
  columnCount_ = count;
  layoutNeeded_ = true;
}

// Passing false withdraws a pending request, but UpdateLayout still lays out again if items were
// removed since the last layout.
void OVScrollListModel::SetLayoutDirty(bool flag, bool now) {
  layoutNeeded_ = flag;
  if (now) UpdateLayout(false);
}

// ---- Anchor ----

void OVScrollListModel::FindAnchorItem() {
  anchor_ = nullptr;
  const int top = GetVerticalScrollPos();
  const int bottom = top + ovui::RectHeight(viewport_);
  for (OVListItem* item = GetNextItem(nullptr, false, true, 0); item != nullptr;
       item = GetNextItem(item, false, true, 0)) {
    const RECT& rect = item->GetRect();
    if (item->HasFlag(kOVItemSelected) && !item->HasFlag(kOVItemExcluded) && !ovui::IsRectEmptyOrInverted(rect) && rect.top >= top &&
        rect.bottom <= bottom) {
      anchor_ = item;
      break;
    }
  }
  // Repeats the hit test here instead of calling ItemFromPoint, because excluded items must not
  // become the anchor. The first match in walking order ends the loop through its condition.
  if (anchor_ == nullptr) {
    const int centreX = viewport_.left + ovui::RectWidth(viewport_) / 2;
    const int centreY = viewport_.top + ovui::RectHeight(viewport_) / 2;
    // Laying out is under way: the hit test reads the old rectangles as they stand.
    const int cx = centreX - viewport_.left + GetHorizontalScrollPos();
    const int cy = centreY - viewport_.top + top;
    for (OVListItem* item = GetNextItem(nullptr, false, true, 0); item != nullptr && anchor_ == nullptr;
         item = GetNextItem(item, false, true, 0)) {
      const RECT& rect = item->GetRect();
      if (!item->HasFlag(kOVItemExcluded) && cx >= rect.left && cx < rect.right && cy >= rect.top &&
          cy < rect.bottom) {
        anchor_ = item;
      }
    }
  }
  if (anchor_ == nullptr) {
    for (OVListItem* item = GetNextItem(nullptr, false, true, 0); item != nullptr;
         item = GetNextItem(item, false, true, 0)) {
      if (!item->HasFlag(kOVItemExcluded) && IsShowing(item->GetRect())) {
        anchor_ = item;
        break;
      }
    }
  }
  if (anchor_ != nullptr) {
    const RECT& rect = anchor_->GetRect();
    // Remembers how far the item's middle lies below the scroll position: an item from 140 to 160
    // at position 100 gives 50.
    anchorOffset_ = (rect.top + rect.bottom) / 2 - top;
  }
}

// Scrolls so that the anchor's middle is back at its old distance from the viewport's top. If the
// item now spans 240 to 260 and the offset was 50, the position becomes 250 - 50 = 200. Nothing
// moves when the item lost its rectangle, for example because its parent was collapsed.
void OVScrollListModel::KeepAnchor() {
  OVListItem* anchor = anchor_;
  anchor_ = nullptr;
  if (anchor == nullptr || ovui::IsRectEmptyOrInverted(viewport_) || ovui::IsRectEmptyOrInverted(anchor->GetRect())) return;
  const RECT rect = anchor->GetRect();
  // Not animated, so the content does not appear to slide after a relayout; this also ends a
  // running tween.
  ScrollTo(-1, (rect.top + rect.bottom) / 2 - anchorOffset_, false);
  // An item at least a third as high as the viewport, such as 100 in 300, is centred instead. Page
  // mode is left out because ScrollTo already snaps to a page there.
  if (ovui::RectHeight(rect) * 3 >= ovui::RectHeight(viewport_) && !pageMode_) {
    ScrollRectIntoView(rect, kScrollCentreVertically, 0, false);
  }
}
