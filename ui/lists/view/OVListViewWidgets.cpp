// OVListView: the item widgets hosted over the rows shown: mapping, recycling, parking,
// painting in place of their rows, animation and cursors.

#include <algorithm>

#include "ui/framework/layout/OVPoint.h"
#include "ui/framework/windows/OVWindowUtilities.h"
#include "ui/lists/view/OVListView.h"

// The widgets are deleted before the provider that made them, so none outlives it. Ownership is
// recorded only for a non-null provider.
bool OVListView::SetItemWidgetProvider(OVItemWidgetProvider* provider, bool owned) {
  DropAllWidgets();
  if (ownsProvider_) delete provider_;
  provider_ = provider;
  ownsProvider_ = owned && provider != nullptr;
  return provider_ != nullptr;
}

void OVListView::EnableItemWidgets(bool on) {
  widgetsOn_ = on;
  if (on) {
    // The clock starts anew, so time spent with widgets off does not count towards the first
    // animation step.
    animationWatch_.Restart();
    SetTimer(kWidgetTimer, 50);
  } else {
    KillTimer(kWidgetTimer);
    DropAllWidgets();
  }
}

void OVListView::ClearItemWidgets() {
  DropAllWidgets();
  // The next frame places them again.
  if (widgetsOn_) lastScroll_ = OVPoint(-1, -1);
}

// Deletes mapped widgets and spares alike; the rows in widgetItems_ are only forgotten, since the
// model owns them.
void OVListView::DropAllWidgets() {
  for (int i = 0; i < mappedWidgets_.GetCount(); ++i) delete mappedWidgets_[i];
  for (int i = 0; i < spareWidgets_.GetCount(); ++i) delete spareWidgets_[i];
  widgetItems_.RemoveAll();
  mappedWidgets_.RemoveAll();
  spareWidgets_.RemoveAll();
}

int OVListView::FindWidget(OVListItem* item) const {
  for (int i = 0; i < widgetItems_.GetCount(); ++i) {
    if (widgetItems_[i] == item) return i;
  }
  return -1;
}

OVItemWidget* OVListView::GetItemWidget(OVListItem* item) {
  const int index = item != nullptr ? FindWidget(item) : -1;
  return index >= 0 ? mappedWidgets_[index] : nullptr;
}

bool OVListView::HasItemWidgets() const { return provider_ != nullptr && widgetsOn_; }

// Both lists lose the same index, because a row and its widget are paired by position alone. The
// indices above it shift down by one.
void OVListView::UnmapWidget(int index) {
  OVItemWidget* widget = mappedWidgets_[index];
  widgetItems_.RemoveAt(index);
  mappedWidgets_.RemoveAt(index);
  widget->Place(RECT{0, 0, 0, 0}, -1);
  spareWidgets_.Add(widget);
}

void OVListView::UpdateItemWidgets() {
  if (!HasItemWidgets()) {
    DropAllWidgets();
    return;
  }
  provider_->BeginUpdate();
  int columns = 1;
  int rows = 1;
  int first = 0;
  int last = -1;
  // Without a grid the range becomes empty: every mapped widget turns into a spare and the placing
  // loop below does not run.
  if (!GetGridDimensions(&columns, &rows, &first, &last)) last = first - 1;
  // Rows that scrolled away give their widgets back.
  for (int i = widgetItems_.GetCount() - 1; i >= 0; --i) {
    // The walk runs backwards because UnmapWidget removes entry i, which moves only entries
    // already checked.
    const int sequence = widgetItems_[i]->GetSequence();
    if (sequence < first || sequence > last) UnmapWidget(i);
  }
  for (int index = first; index <= last; ++index) {
    OVListItem* item = GetItemAt(index);
    if (item == nullptr || item->HasFlag(kOVItemExcluded)) continue;
    OVItemWidget* widget = GetItemWidget(item);
    if (widget == nullptr) {
      if (!spareWidgets_.IsEmpty()) {
        widget = spareWidgets_[spareWidgets_.GetCount() - 1];
        spareWidgets_.RemoveAt(spareWidgets_.GetCount() - 1);
      } else {
        widget = provider_->CreateWidget();
      }
      // With no widget from the provider the row stays unmapped, and the next update asks again.
      if (widget == nullptr) continue;
      widgetItems_.Add(item);
      mappedWidgets_.Add(widget);
    }
    // Rows that kept their widget are placed again too, as scrolling moves their rectangles.
    widget->Place(GetItemRect(item, true), item->GetSequence());
  }
  // Keep a few spares for the next scroll, not more.
  const int keep = (rows + 2) * columns * 120 / 100;
  const int total = spareWidgets_.GetCount() + mappedWidgets_.GetCount();
  // Only spares are dropped, the longest parked first: 10 rows in 1 column keep 14, so 11 mapped
  // and 5 spares lose 2 spares. During OnTimer's animation loop nothing is deleted, so a widget
  // unmapped from inside its own Animate call survives that call.
  if (keep < total && !animatingWidgets_) {
    const int drop = std::min(total - keep, spareWidgets_.GetCount());
    for (int i = 0; i < drop; ++i) delete spareWidgets_[i];
    spareWidgets_.RemoveAt(0, drop);
  }
  for (int i = 0; i < spareWidgets_.GetCount(); ++i) spareWidgets_[i]->Place(RECT{0, 0, 0, 0}, -1);
}

LRESULT OVListView::OnTimer(UINT_PTR id) {
  if (id != kWidgetTimer) return OVControlWnd::OnTimer(id);
  // After a long pause the animation advances by at most one second.
  const int elapsed = static_cast<int>(std::min(1000.0, animationWatch_.GetElapsedMs(true)));
  const OVPoint cursor = OVPoint::CursorPosIn(OVWndRef(this));
  const bool over = IsMouseOverWindow(OVWndRef(this), OVPoint::CursorPos(), false, false);
  animatingWidgets_ = true;
  for (int i = 0; i < mappedWidgets_.GetCount(); ++i) mappedWidgets_[i]->Animate(cursor.x, cursor.y, elapsed, over);
  animatingWidgets_ = false;
  return 0;
}
