// OVListView: the paint pass: background, soft edges, the rows that meet the canvas in
// passes 0 to 2 (serial, then on paint workers for the rows that allow it), overlay,
// border and children.

#include <algorithm>
#include <vector>

#include "ui/framework/layout/OVPoint.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/parallel/OVParallelFor.h"
#include "ui/framework/skin/OVSkin.h"
#include "ui/framework/windows/OVWindowUtilities.h"
#include "ui/lists/view/OVListView.h"

namespace {

// Paints the rows of a pass handed out by index.
class PaintJob final : public OVParallelJob {
 public:
  PaintJob(OVListView* view, const OVListPaintContext& context, OVPtrArray& items, OVCanvas* canvas)
      : view_(view), context_(context), items_(items), canvas_(canvas) {}
  void Run(int index, int) override {
    view_->DrawItem(context_, static_cast<OVListItem*>(items_[index]), canvas_);
  }

 private:
  OVListView* view_;
  const OVListPaintContext& context_;
  OVPtrArray& items_;
  OVCanvas* canvas_;
};


}  // namespace

bool OVListView::DrawBackground(OVCanvas* canvas, const RECT& rect, bool disabled) {
  if (treeLook_ && look_.skin != nullptr && look_.skin->HasElement(L"Tree", L"Background")) {
    background_.SetSkinElement(L"Tree", L"Background", 0);
  } else {
    background_.SetColor(disabled ? look_.disabledBackground : look_.backgroundColour);
  }
  background_.Paint(this, canvas, rect, 255, rect);
  return true;
}

bool OVListView::DrawOverlay(OVCanvas*, const RECT&) { return true; }

bool OVListView::OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) {
  if (GetUpdateDepth() > 0 && !paintDuringUpdate_) return false;
  if (canvas == nullptr || canvas->GetPicture() == nullptr) return false;
  UpdateLayout(false);

  context_ = OVListPaintContext();
  context_.view = this;
  // The cursor as the paint was handed it: asking the server again where it is, and
  // which window lies under it, would cost more than repainting one changed row. Rows
  // can only be hot under a cursor inside the view; PaintItems asks which window lies
  // under it only when a row it paints lies there.
  OVPoint screen(cursorX, cursorY);
  ClientToScreen(screen);
  context_.screenCursor = POINT{screen.x, screen.y};
  context_.clientCursor = POINT{cursorX, cursorY};
  const RECT client = GetClientRect();
  context_.mouseOver =
      cursorX >= client.left && cursorX < client.right && cursorY >= client.top && cursorY < client.bottom;
  context_.disabled = !IsEnabled(true);

  const RECT bounds = canvas->GetBounds();
  DrawBackground(canvas, bounds, context_.disabled);

  // The soft edges hold the background just painted; they are snapshots of the back
  // buffer, in its pixel coordinates.
  OVPicture* picture = canvas->GetPicture();
  const RECT viewport = GetViewportRect(false);
  const POINT origin = picture->GetOrigin();
  const int scrollY = GetVerticalScrollPos();
  const RECT pixels{viewport.left + origin.x, viewport.top + origin.y, viewport.right + origin.x,
                    viewport.bottom + origin.y};
  const RECT clip{bounds.left + origin.x, bounds.top + origin.y, bounds.right + origin.x, bounds.bottom + origin.y};
  fadeBands_.Build(picture, pixels, scrollY > 0, scrollY < GetVerticalScrollRange(), clip);

  PaintItems(canvas);

  DrawOverlay(canvas, viewport);
  picture->SetOrigin(0, 0);
  fadeBands_.Draw(canvas);
  picture->SetOrigin(origin.x, origin.y);
  fadeBands_.Clear();

  if (GetBorder()) {
    const RECT frame = GetClientRectangle();
    const COLORREF colour = look_.textColour;
    canvas->FillRect(RECT{frame.left, frame.top, frame.right, frame.top + 1}, colour);
    canvas->FillRect(RECT{frame.left, frame.bottom - 1, frame.right, frame.bottom}, colour);
    canvas->FillRect(RECT{frame.left, frame.top, frame.left + 1, frame.bottom}, colour);
    canvas->FillRect(RECT{frame.right - 1, frame.top, frame.right, frame.bottom}, colour);
  }

  PaintChildren(canvas, rect, OVPoint(cursorX, cursorY));
  if (worker_) worker_->SignalFrameDone(0);
  return true;
}

void OVListView::PaintItems(OVCanvas* canvas) {
  const RECT bounds = canvas->GetBounds();
  const RECT viewport = GetViewportRect(false);
  parallelItems_.RemoveAll();
  std::vector<OVListItem*> serial;
  bool cursorRowPainted = false;

  // Excluded rows (headings) are laid out and drawn like any other; only the walk of
  // the keyboard passes over them. Hidden rows have no height and paint nothing.
  auto painted = [this](OVListItem* walk) {
    while (walk != nullptr && walk != GetRoot() && walk->HasFlag(kOVItemHidden)) {
      walk = GetNextItem(walk, false, true, 0);
    }
    return walk == GetRoot() ? nullptr : walk;
  };
  OVListItem* item = GetFirstVisibleItem();
  if (item != nullptr) {
    // A row above the first shown one may reach into the viewport (a taller tile).
    OVListItem* previous = GetPreviousItem(item, false, true, 0);
    while (previous != nullptr && previous != GetRoot() && previous->HasFlag(kOVItemHidden)) {
      previous = GetPreviousItem(previous, false, true, 0);
    }
    if (previous != nullptr && previous != GetRoot()) item = previous;
  }
  while (item != nullptr) {
    OVListItem* next = painted(GetNextItem(item, false, true, 0));
    RECT rect = GetItemRect(item, true);
    // The row's share reaches down to the next row, the last one to the viewport's end.
    const int below = next != nullptr ? GetItemRect(next, true).top : viewport.bottom;
    rect.bottom = std::max(rect.bottom, static_cast<LONG>(below));
    if (rect.top >= bounds.bottom && rect.top >= viewport.bottom) break;
    RECT overlap;
    if (IntersectRectangles(&overlap, &rect, &bounds)) {
      const LONG cursorY = context_.clientCursor.y;
      cursorRowPainted = cursorRowPainted || (cursorY >= rect.top && cursorY < rect.bottom);
      if (item->PaintsConcurrently()) {
        parallelItems_.Add(item);
      } else {
        serial.push_back(item);
      }
    }
    item = next;
  }

  // A row is hot only under the cursor; which window lies there is a question to the
  // server, not worth asking when no row painted now reaches the cursor's height (an
  // update of a few cells elsewhere).
  if (context_.mouseOver) {
    context_.mouseOver = cursorRowPainted &&
                         IsMouseOverWindow(OVWndRef(this), OVPoint(context_.screenCursor.x, context_.screenCursor.y),
                                           false, false);
  }

  OVParallelFor workers(GetPaintThreadCount(), false);
  for (int pass = 0; pass <= 2; ++pass) {
    context_.pass = pass;
    for (OVListItem* row : serial) DrawItem(context_, row, canvas);
    if (!parallelItems_.IsEmpty()) {
      PaintJob job(this, context_, parallelItems_, canvas);
      workers.Run(&job, 0, parallelItems_.GetCount() - 1, THREAD_PRIORITY_NORMAL);
    }
  }
  parallelItems_.RemoveAll();
}
