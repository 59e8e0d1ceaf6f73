// OVHeaderBar: items and their layout, hit tests, the mouse (click, divider drag and
// double-click, column drag) and painting (skin element, caption, sort mark, the dragged
// column's picture).

#include "ui/lists/header/OVHeaderBar.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "core/OVSortWorker.h"
#include "system/modules/OVBridges.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/drawing/OVOffscreenImage.h"
#include "ui/framework/fonts/OVFontSpec.h"
#include "ui/framework/layout/OVPoint.h"
#include "ui/framework/layout/OVRect.h"
#include "ui/framework/skin/OVSkin.h"
#include "ui/framework/windows/OVWndRef.h"

namespace {

// A divider answers from 6 px left of an item's right edge to 5 px right of it.
constexpr int kDividerLeft = 6;
// Both ends of the zone count: an edge at 100 answers for x from 94 to 105.
constexpr int kDividerRight = 5;
// The caption's box inside an item: 5 px in on both sides, 2 px up from the bottom.
constexpr int kTextInset = 5;
constexpr int kTextBottomInset = 2;
// The sort mark: only on items wider than this, 3 px in from the right edge; the drawn
// arrow is 8 px wide and 10 px lower than the item; its wings reach 4 px along it.
constexpr int kSortMarkMinWidth = 18;
constexpr int kSortMarkInset = 3;
constexpr int kArrowWidth = 8;
constexpr int kArrowShorter = 10;
constexpr int kArrowWing = 4;
// Sort levels numbered when the skin says nothing.
constexpr int kDefaultSortArrows = 4;
// The header's caption height relative to the list's font.
constexpr int kFontHeightPercent = 87;
// The dragged column's picture.
constexpr int kDragOpacity = 220;
// Skin colours: the bar's background and the captions.
constexpr int kBackgroundColour = 5;
constexpr int kTextColour = 18;

// Orders items by display position, then by index.
struct ItemOrder {
  // A new item has order INT_MAX and so sorts behind the placed ones. The index breaks ties, which
  // keeps the result independent of whether the sort is stable.
  int Compare(OVHeaderItem* const& a, OVHeaderItem* const& b) {
    if (a->order != b->order) return a->order < b->order ? -1 : 1;
    if (a->index != b->index) return a->index < b->index ? -1 : 1;
    return 0;
  }
};

// Turns stored item coordinates, which ignore scrolling, into window coordinates: a scroll offset
// of 30 moves an item at 100 to 70.
RECT Shifted(const RECT& rect, int dx) { return RECT{rect.left - dx, rect.top, rect.right - dx, rect.bottom}; }

// Null stands for an element that is missing or not valid, so callers need one test before they
// draw or fall back.
OVSkinElement* ValidElement(OVSkinService* skin, const wchar_t* section, const std::wstring& name) {
  if (skin == nullptr || section == nullptr) return nullptr;
  OVSkinElement* element = skin->GetElement(section, name.c_str(), false);
  return element != nullptr && element->IsValid() ? element : nullptr;
}

// Only the low two bits choose the alignment; 0 and 3 both give left-aligned text.
int TextFlagsOf(int format) {
  switch (format & 3) {
    case 1:
      return kOVTextVCenter | kOVTextRight;
    case 2:
      return kOVTextVCenter | kOVTextCenter;
    default:
      return kOVTextVCenter;
  }
}

}  // namespace

OVHeaderBar::OVHeaderBar(OVHeaderBarOwner* owner) : owner_(owner) {
  OVWnd* window = owner_ != nullptr ? owner_->GetHeaderOwnerWindow() : nullptr;
  // Without an owner window no window is created here.
  if (window != nullptr) Create(OVWndRef(window));
}

OVHeaderBar::~OVHeaderBar() = default;

const char* OVHeaderBar::GetClassName() const { return "OVHeaderBar"; }

bool OVHeaderBar::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVHeaderBar") == 0) || OVControlWnd::IsKindOf(className);
}

// ---- Items ----

const OVHeaderItem* OVHeaderBar::GetItem(int index) const {
  return index >= 0 && index < items_.GetCount() ? items_[index] : nullptr;
}

int OVHeaderBar::InsertItem(OVHeaderItem* item, int position) {
  if (item == nullptr) return -1;
  // Puts the item last in display order whatever its index; Refresh then replaces INT_MAX with the
  // real place. Inserted at index 0 before items with orders 0, 1 and 2, it gets order 3.
  item->order = INT_MAX;
  position = std::clamp(position, 0, items_.GetCount());
  // Indexes shift under the mouse states: a press or drag in progress ends here.
  ResetMouseStates();
  items_.InsertAt(position, item);
  Refresh(true);
  return position;
}

bool OVHeaderBar::RemoveItem(int index) {
  if (index < 0 || index >= items_.GetCount()) return false;
  ResetMouseStates();
  items_.RemoveAt(index);
  // Closes the gaps the removed item leaves in the indexes and the orders: orders 0, 2, 3 become
  // 0, 1, 2.
  Refresh(true);
  return true;
}

bool OVHeaderBar::RemoveAllItems() {
  if (items_.IsEmpty()) return false;
  ResetMouseStates();
  items_.RemoveAll(true);
  Refresh(true);
  return true;
}

// True means the index exists, not that the text changed. A caption does not affect the layout, so
// the owner is not told.
bool OVHeaderBar::SetItemText(int index, const OVString& text) {
  if (index < 0 || index >= items_.GetCount()) return false;
  if (items_[index]->text != text) {
    items_[index]->text = text;
    Refresh(false);
  }
  return true;
}

bool OVHeaderBar::SetItemWidth(int index, int width) {
  if (index < 0 || index >= items_.GetCount()) return false;
  // Clamped before the comparison, so dragging further past a limit counts as no change.
  // DragDivider relies on the false result to tell whether anything was resized.
  width = std::clamp(width, kMinWidth, kMaxWidth);
  if (items_[index]->width == width) return false;
  items_[index]->width = width;
  Refresh(true);
  return true;
}

// Changes the display order alone; the item keeps its index in items_. With A B C D, moving A to 2
// first leaves B C D and then gives B C A D.
bool OVHeaderBar::MoveItem(int index, int newOrder) {
  if (index < 0 || index >= items_.GetCount() || items_[index] == nullptr) return false;
  const int count = items_.GetCount();
  newOrder = std::clamp(newOrder, 0, count - 1);
  OVHeaderItem* moving = items_[index];
  if (moving->order == newOrder) return false;
  OVTypedArray<OVHeaderItem*> ordered;
  SortedItems(ordered);
  int from = 0;
  while (from < count && ordered[from] != moving) ++from;
  if (from == count) return false;
  ordered.RemoveAt(from);
  ordered.InsertAt(newOrder, moving);
  // The new orders must be written before Refresh, which sorts by them again.
  for (int i = 0; i < count; ++i) ordered[i]->order = i;
  Refresh(true);
  return true;
}

// The stored rectangle ignores scrolling; scrolled gives the place in the window, which is what
// mouse positions compare with. An unknown index gives an empty rectangle.
RECT OVHeaderBar::GetItemRect(int index, bool scrolled) {
  if (index < 0 || index >= items_.GetCount()) return RECT{0, 0, 0, 0};
  RECT rect = items_[index]->rect;
  if (scrolled && owner_ != nullptr) rect = Shifted(rect, owner_->GetHeaderScrollOffset());
  return rect;
}

// Sorts a list of pointers, so items_ itself keeps its index order.
void OVHeaderBar::SortedItems(OVTypedArray<OVHeaderItem*>& items) {
  items.RemoveAll(false);
  for (int i = 0; i < items_.GetCount(); ++i) items.Add(items_[i]);
  ItemOrder comparison;
  // The header sorts on the calling thread alone.
  OVSortWorker<OVHeaderItem*, ItemOrder> sorter(comparison);
  sorter.SortRange(items.GetData(), items.GetCount(), false);
}

void OVHeaderBar::GetItemsInOrder(OVTypedArray<OVHeaderItem*>& items, bool sorted) {
  if (sorted) {
    SortedItems(items);
    return;
  }
  items.RemoveAll(false);
  for (int i = 0; i < items_.GetCount(); ++i) items.Add(items_[i]);
}

// Relies on Refresh having numbered the orders 0 to count - 1 without repeats; an order outside
// that range gives -1.
int OVHeaderBar::IndexOfOrder(int order) {
  for (int i = 0; i < items_.GetCount(); ++i) {
    if (items_[i]->order == order) return i;
  }
  return -1;
}

int OVHeaderBar::OrderOf(int index) { return index >= 0 && index < items_.GetCount() ? items_[index]->order : -1; }

// Restores what the other methods rely on after a change to the items: index equals the place in
// items_, orders run from 0 without gaps, and rectangles touch in display order. Widths 50 and 80
// give 0 to 50 and 50 to 130. Indexes come first because the sort uses them to break ties.
void OVHeaderBar::Refresh(bool tellOwner) {
  for (int i = 0; i < items_.GetCount(); ++i) items_[i]->index = i;
  OVTypedArray<OVHeaderItem*> ordered;
  SortedItems(ordered);
  const RECT client = GetClientRect();
  int x = 0;
  for (int i = 0; i < ordered.GetCount(); ++i) {
    OVHeaderItem* item = ordered[i];
    item->order = i;
    item->rect = RECT{x, client.top, x + item->width, client.bottom};
    x += item->width;
  }
  Invalidate(false, nullptr, false);
  // While the owner is fitting columns, the width changes do not call back into it.
  if (tellOwner && owner_ != nullptr && !owner_->IsFittingColumns()) owner_->OnHeaderLayoutChanged();
}

// ---- Hit tests ----

int OVHeaderBar::HitTest(int x, int y, int kind) {
  const int count = items_.GetCount();
  if (count == 0) return -1;
  // Stored rectangles ignore scrolling, so each test shifts them before comparing with the mouse
  // position.
  const int offset = owner_ != nullptr ? owner_->GetHeaderScrollOffset() : 0;
  switch (kind) {
    case kHitItem:
    case kHitSpan:
      for (int i = 0; i < count; ++i) {
        const RECT rect = Shifted(items_[i]->rect, offset);
        // The right edge is excluded, so a pixel on the border belongs to the item on its right
        // alone.
        if (x < rect.left || x >= rect.right) continue;
        if (kind == kHitSpan || (y >= rect.top && y < rect.bottom)) return i;
      }
      return -1;
    case kHitDivider:
      // Where the zones of narrow columns overlap, the lowest index wins. A column the owner will
      // not auto-size is passed over, so its divider cannot be dragged either.
      for (int i = 0; i < count; ++i) {
        const RECT rect = Shifted(items_[i]->rect, offset);
        if (x < rect.right - kDividerLeft || x > rect.right + kDividerRight) continue;
        if (y < rect.top || y >= rect.bottom) continue;
        if (owner_ == nullptr || owner_->CanAutoSizeColumn(i)) return i;
      }
      return -1;
    // Gives the index of the item whose display place the dragged column takes; OnLButtonUp turns
    // it into an order for MoveItem.
    case kHitDropTarget: {
      OVTypedArray<OVHeaderItem*> ordered;
      SortedItems(ordered);
      // The span test ignores y, so a drop above or below the bar still finds a column.
      const int under = HitTest(x, y, kHitSpan);
      if (under < 0) {
        const RECT first = Shifted(ordered[0]->rect, offset);
        return x < first.left ? ordered[0]->index : ordered[count - 1]->index;
      }
      const OVHeaderItem* hit = items_[under];
      // A column dropped on itself stays where it is.
      if (under == dragItem_) return under;
      const RECT rect = Shifted(hit->rect, offset);
      const bool leftHalf = x < rect.left + (rect.right - rect.left) / 2;
      // The right half of the last column is the last place, as is anywhere right of it.
      if (!leftHalf && hit->order == count - 1) return under;
      // With A B C D, dragging A to the right half of C gives targetOrder 3, lowered to 2 because
      // A leaves a gap: B C A D. Dragging D to the right half of A gives 1 unchanged: A D B C. The
      // index stays in range because the right half of the last column has already returned.
      const int targetOrder = leftHalf ? hit->order : hit->order + 1;
      const int draggedOrder = OrderOf(dragItem_);
      // Before the dragged column the target's place is free once it moves; after it,
      // the columns close up, so it lands one place earlier.
      if (draggedOrder >= 0 && hit->order < draggedOrder) return ordered[targetOrder]->index;
      return ordered[targetOrder > 0 ? targetOrder - 1 : 0]->index;
    }
    default:
      return -1;
  }
}

// ---- Mouse ----

void OVHeaderBar::ResetMouseStates() {
  pressedItem_ = -1;
  dividerItem_ = -1;
  dragItem_ = -1;
  dividerOffset_ = 0;
  resized_ = false;
}

// Callers keep a destroy watch around this, since a focus change can run other code before it
// returns.
void OVHeaderBar::FocusOwner() {
  OVWnd* window = owner_ != nullptr ? owner_->GetHeaderOwnerWindow() : nullptr;
  if (window != nullptr) window->SetFocus();
}

// The flag is set for the length of the callback, so the owner can tell that a call arrives from a
// header click. For a right click column may be -1, meaning no item was hit.
void OVHeaderBar::ReportClick(int column, bool right) {
  if (owner_ == nullptr) return;
  owner_->SetInHeaderClick(true);
  if (right) {
    owner_->OnHeaderRightClicked(column);
  } else {
    owner_->OnHeaderClicked(column);
  }
  owner_->SetInHeaderClick(false);
}

void OVHeaderBar::DragDivider(int x) {
  if (dividerItem_ < 0 || dividerItem_ >= items_.GetCount()) return;
  const RECT rect = GetItemRect(dividerItem_, true);
  // The press offset keeps the edge at the same distance from the mouse. With width 100, right
  // edge 300 and a press at 297 the offset is 3; moving to 317 gives 100 + 3 + 317 - 300 = 120.
  const int width = items_[dividerItem_]->width + dividerOffset_ + x - rect.right;
  if (SetItemWidth(dividerItem_, width)) resized_ = true;
}

LRESULT OVHeaderBar::OnLButtonDown(int x, int y) {
  mousePoint_ = POINT{x, y};
  pressPoint_ = POINT{x, y};
  // Near an edge both pressedItem_ and dividerItem_ can be set. Moving, releasing and painting all
  // test the divider first, so resizing wins over a click or column drag.
  pressedItem_ = HitTest(x, y, kHitItem);
  dividerItem_ = HitTest(x, y, kHitDivider);
  dragItem_ = -1;
  resized_ = false;
  dividerOffset_ = 0;
  if (dividerItem_ >= 0) {
    dividerOffset_ = GetItemRect(dividerItem_, true).right - x;
    // Widening past the list needs the horizontal bar.
    if (owner_ != nullptr && owner_->GetHorizontalScrollMode() == 3) owner_->SetHorizontalScrollMode(1);
  }
  // Capture keeps moves and the release coming here when the mouse leaves the bar during a drag.
  SetCapture();
  Invalidate(false, nullptr, false);
  return 0;
}

void OVHeaderBar::TrackMouse(int x, int y) {
  OVControlWnd::TrackMouse(x, y);
  mousePoint_ = POINT{x, y};
  if (dividerItem_ >= 0) {
    DragDivider(x);
  } else if (pressedItem_ >= 0 && dragItem_ < 0) {
    // Squared distances avoid a square root, and doubles keep the squares from overflowing. Once
    // the distance is passed, dragItem_ stays set until the states are reset, so moving back does
    // not turn the drag into a click.
    const double dx = x - pressPoint_.x;
    const double dy = y - pressPoint_.y;
    if (dx * dx + dy * dy > static_cast<double>(kDragDistance) * kDragDistance) dragItem_ = pressedItem_;
  }
  // The dragged column's picture follows mousePoint_, so each move needs a repaint.
  Invalidate(false, nullptr, false);
}

LRESULT OVHeaderBar::OnLButtonUp(int x, int y) {
  mousePoint_ = POINT{x, y};
  ReleaseCapture();
  // Taken before ResetMouseStates clears them; the branches below reset first and call the owner
  // afterwards, so its callbacks find no drag in progress.
  const int pressed = pressedItem_;
  const int divider = dividerItem_;
  const int dragged = dragItem_;
  // The owner's callbacks and the focus change may destroy this window; the watch decides whether
  // members may still be touched.
  OVWndDestroyWatch watch(this);
  if (divider >= 0) {
    // Applies the release position, which may differ from the last move. OnColumnsChanged then
    // comes once for the whole drag, and not at all if no width changed.
    DragDivider(x);
    const bool resized = resized_;
    ResetMouseStates();
    if (resized && owner_ != nullptr) owner_->OnColumnsChanged();
  } else if (dragged >= 0) {
    // Must come before the reset, because the drop target test reads dragItem_.
    const int target = HitTest(x, y, kHitDropTarget);
    ResetMouseStates();
    // MoveItem returns false when the column already has that place, so such a drop is not
    // reported.
    if (target >= 0 && MoveItem(dragged, OrderOf(target)) && owner_ != nullptr) owner_->OnColumnsChanged();
  } else {
    ResetMouseStates();
    // A release over another item, or outside the bar, cancels the click.
    if (pressed >= 0 && HitTest(x, y, kHitItem) == pressed) {
      FocusOwner();
      if (!watch.IsDestroyed()) ReportClick(pressed, false);
    }
  }
  if (!watch.IsDestroyed()) Invalidate(false, nullptr, false);
  return 0;
}

LRESULT OVHeaderBar::OnRButtonUp(int x, int y) {
  mousePoint_ = POINT{x, y};
  const int column = HitTest(x, y, kHitItem);
  OVWndDestroyWatch watch(this);
  FocusOwner();
  // Reported even when no item is hit, with column -1.
  if (!watch.IsDestroyed()) ReportClick(column, true);
  return 0;
}

void OVHeaderBar::OnLButtonDblClk(int x, int y) {
  mousePoint_ = POINT{x, y};
  OVWndDestroyWatch watch(this);
  FocusOwner();
  if (watch.IsDestroyed() || owner_ == nullptr) return;
  // Tested after the focus change, so the divider is looked up in the layout as it is by then.
  const int column = HitTest(x, y, kHitDivider);
  if (column < 0 || !owner_->CanAutoSizeColumn(column)) return;
  owner_->AutoSizeColumns(column, column, 0, -1);
  owner_->OnColumnsChanged();
}

void OVHeaderBar::OnMouseLeave() {
  OVControlWnd::OnMouseLeave();
  // Repaints so that the item under the mouse loses its highlight.
  Invalidate(false, nullptr, false);
}

void OVHeaderBar::OnLayout(OVRect* layout) {
  OVControlWnd::OnLayout(layout);
  // Item rectangles take their top and bottom from the client area, so they are rebuilt after the
  // base class has applied the new size. The widths do not change and the owner is not told.
  Refresh(false);
}

int OVHeaderBar::GetCursorAt(int x, int y) {
  // The sizing cursor stays during a divider drag even when the mouse has moved off the edge, for
  // example at the width limits.
  if (dividerItem_ >= 0 || HitTest(x, y, kHitDivider) >= 0) return kSizingCursor;
  return OVControlWnd::GetCursorAt(x, y);
}

// ---- Painting ----

OVFont* OVHeaderBar::GetPaintFont() {
  OVFont* source = owner_ != nullptr ? owner_->GetHeaderFont() : nullptr;
  if (source == nullptr) source = ovui::GetTextMeasurer()->GetDefaultFont();
  // Zeroed because the cache test below compares all its bytes, including those behind the end of
  // the face name.
  LOGFONTW description{};
  // A font whose description cannot be read is used unscaled.
  if (source == nullptr || !source->GetSpec(&description)) return source;
  if (paintFont_.Get() != nullptr && std::memcmp(&description, &paintFontSource_, sizeof(description)) == 0) {
    return paintFont_.Get();
  }
  OVFontSpec spec;
  spec.Set(description);
  spec.ScaleHeight(kFontHeightPercent);
  LOGFONTW scaled;
  spec.ToLogFont(scaled);
  paintFont_.Set(ovui::GetTextMeasurer()->CreateFontFromLogFont(&scaled), true);
  // Remembered even if creating the font failed: the empty paintFont_ makes the next paint try
  // again, and this one uses the unscaled source.
  paintFontSource_ = description;
  return paintFont_.Get() != nullptr ? paintFont_.Get() : source;
}

// Returns the left edge of what was drawn, or rect.right when nothing was, so PaintItem can end
// the caption there. Uses owner_ and the canvas picture without testing them: PaintItem has to do
// that first.
int OVHeaderBar::PaintSortMark(OVCanvas* canvas, const RECT& rect, int position, bool ascending, COLORREF colour,
                               OVFont* font) {
  OVPicture* picture = canvas->GetPicture();
  const wchar_t* section = owner_->GetHeaderSkinSection();
  const std::wstring element = owner_->GetHeaderSkinElement() != nullptr ? owner_->GetHeaderSkinElement() : L"";
  OVSkinService* skin = ovui::EnsureSkinService();
  const std::wstring valueSection = std::wstring(section != nullptr ? section : L"") + L"::" + element;
  const int levels =
      skin != nullptr ? skin->GetValue(valueSection.c_str(), L"SortArrows", kDefaultSortArrows, 0, 0) : kDefaultSortArrows;
  // With four levels, positions 0 to 3 get a mark; -1 means the column is not sorted. A skin value
  // of 0 turns all marks off.
  if (position < 0 || position >= levels || rect.right - rect.left <= kSortMarkMinWidth) return rect.right;

  OVRect area(rect);
  area.CutRight(kSortMarkInset);
  int left = rect.right;
  // The number counts from 1, so position 0 shows as 1. With a single level there is nothing to
  // tell apart and the arrow stands alone.
  if (levels >= 2) {
    const std::wstring number = std::to_wstring(position + 1);
    SIZE size{0, 0};
    ovui::GetTextMeasurer()->MeasureText(&size, number.c_str(), font, kOVTextVCenter | kOVTextRight, 0);
    RECT box = area.PlaceRight(size.cx, -1, 0, false, true, false);
    picture->DrawText(number.c_str(), &box, colour, font, kOVTextVCenter | kOVTextRight, -1, 255);
    left = std::min<int>(left, box.left);
  }
  // The skin's own arrow is preferred, with picture 0 for ascending and 1 for descending; the
  // lines below are the fallback.
  if (OVSkinElement* arrow = ValidElement(skin, section, element + L"Arrow")) {
    SIZE size{0, 0};
    arrow->GetSize(&size);
    RECT box = area.PlaceRight(size.cx, size.cy, 0, true, true, false);
    arrow->Draw(picture, box, ascending ? 0 : 1);
    return std::min<int>(left, box.left);
  }
  const int height = (rect.bottom - rect.top) - kArrowShorter;
  RECT box = area.PlaceRight(kArrowWidth, height, 0, true, true, false);
  // The shaft through the middle; the wings run from the box's edges to the tip, which
  // the shaft draws (a line leaves out its last point).
  const int middle = box.left + kArrowWidth / 2;
  const int tip = ascending ? box.top : box.bottom - 1;
  // Points from the tip into the box, so the same wing formulas serve both directions.
  const int step = ascending ? 1 : -1;
  picture->DrawLine(middle, box.top, middle, box.bottom, colour, 255);
  picture->DrawLine(box.left, tip + step * kArrowWing, middle, tip, colour, 255);
  // In an 8 px box the middle is 4 px from the left edge but 3 px from the last pixel column. The
  // right wing therefore reaches 3 px along the shaft, and both wings slope at 45 degrees.
  const int rightReach = box.right - 1 - middle;
  picture->DrawLine(box.right - 1, tip + step * rightReach, middle, tip, colour, 255);
  return std::min<int>(left, box.left);
}

void OVHeaderBar::PaintItem(OVCanvas* canvas, const OVHeaderItem& item, const RECT& rect, int state, OVFont* font) {
  OVPicture* picture = canvas->GetPicture();
  if (picture == nullptr || rect.right - rect.left < 1 || owner_ == nullptr) return;
  const wchar_t* section = owner_->GetHeaderSkinSection();
  const COLORREF colour = GetSkinColor(kTextColour, section);
  // These defaults mean not sorted, so no mark appears unless the owner sets a position.
  int position = -1;
  bool ascending = true;
  owner_->GetColumnSortState(item.index, &position, &ascending);

  OVSkinService* skin = ovui::EnsureSkinService();
  const wchar_t* elementName = owner_->GetHeaderSkinElement();
  if (OVSkinElement* element = ValidElement(skin, section, elementName != nullptr ? elementName : L"")) {
    element->Draw(picture, rect, state);
  }

  RECT text{rect.left + kTextInset, rect.top, rect.right - kTextInset, rect.bottom - kTextBottomInset};
  // Painted before the test for an empty caption, so a column without text still shows its sort
  // mark.
  const int markLeft = PaintSortMark(canvas, rect, position, ascending, colour, font);
  // Without a mark markLeft is rect.right, which lies beyond the text box and changes nothing.
  if (markLeft < text.right) text.right = markLeft;
  if (item.text.IsEmpty() || text.right <= text.left) return;
  picture->DrawText(item.text.GetText(), &text, colour, font, TextFlagsOf(item.format), -1, 255);
}

bool OVHeaderBar::OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) {
  if (canvas == nullptr || canvas->GetPicture() == nullptr || owner_ == nullptr) return false;
  const wchar_t* section = owner_->GetHeaderSkinSection();
  canvas->FillRect(rect, GetSkinColor(kBackgroundColour, section));

  int hot = -1;
  const bool over = IsMouseInside() && cursorX >= rect.left && cursorX < rect.right && cursorY >= rect.top &&
                    cursorY < rect.bottom;
  if (over) {
    // The divider goes first, as in a press: with the mouse 3 px into the second column, the first
    // is highlighted because its edge would be dragged.
    hot = HitTest(cursorX, cursorY, kHitDivider);
    if (hot < 0) hot = HitTest(cursorX, cursorY, kHitItem);
  }
  OVFont* font = GetPaintFont();
  const int offset = owner_->GetHeaderScrollOffset();
  int end = rect.left - offset;
  for (int i = 0; i < items_.GetCount(); ++i) {
    const RECT itemRect = Shifted(items_[i]->rect, offset);
    // Counted before the visibility test, so columns that are not drawn still move the end and the
    // filler below starts in the right place.
    end = std::max<int>(end, itemRect.right);
    if (!canvas->IsRectVisible(itemRect)) continue;
    int state = 0;
    // One state at a time, in the order divider, drag, press, hover. While a button action is in
    // progress, other columns stay at 0 even under the mouse. State 1 marks a hovered or resized
    // column, 2 a pressed or dragged one.
    if (dividerItem_ >= 0) {
      state = i == dividerItem_ ? 1 : 0;
    } else if (dragItem_ >= 0) {
      state = i == dragItem_ ? 2 : 0;
    } else if (pressedItem_ >= 0) {
      state = i == pressedItem_ ? 2 : 0;
    } else if (i == hot) {
      state = 1;
    }
    PaintItem(canvas, *items_[i], itemRect, state, font);
  }
  // Fills the bar right of the last column with the same skin element in its normal state. The
  // start is held at rect.left in case the columns are scrolled out to the left.
  if (end < rect.right) {
    OVSkinService* skin = ovui::EnsureSkinService();
    const wchar_t* elementName = owner_->GetHeaderSkinElement();
    if (OVSkinElement* element = ValidElement(skin, section, elementName != nullptr ? elementName : L"")) {
      element->Draw(canvas->GetPicture(), RECT{std::max<int>(end, rect.left), rect.top, rect.right, rect.bottom}, 0);
    }
  }

  // Drawn last, so the picture lies over the columns.
  if (dragItem_ >= 0 && dragItem_ < items_.GetCount()) {
    const OVHeaderItem& item = *items_[dragItem_];
    const int width = item.rect.right - item.rect.left;
    const int height = item.rect.bottom - item.rect.top;
    // The column is painted on a canvas of its own first, so the opacity applies to background,
    // caption and mark as one picture.
    OVCanvas dragged(width, height);
    if (width > 0 && height > 0 && dragged.GetPicture() != nullptr && dragged.GetPicture()->IsValid()) {
      PaintItem(&dragged, item, RECT{0, 0, width, height}, 2, font);
      dragged.GetPicture()->SetOpacity(kDragOpacity);
      // Centres the picture on the mouse: a 100 px column with the mouse at 250 covers 200 to 300.
      // It follows the mouse sideways only; top and bottom are the item's own.
      const int left = mousePoint_.x - width / 2;
      RECT target{left, item.rect.top, left + width, item.rect.bottom};
      dragged.GetPicture()->DrawTo(canvas->GetPicture(), &target, 0);
    }
  }
  return true;
}
