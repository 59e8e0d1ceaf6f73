/*
 * Tells a lasso selection from an item drag while a mouse button is held, and runs whichever
 * begins. TrackMouse waits until the cursor leaves the pressed cell, then CanStartLasso decides
 * between the two. During a lasso, mouse moves and timer ticks both go through UpdateLasso, which
 * keeps the rectangle in content coordinates so that it stays with the rows as the list scrolls. A
 * drag instead fills dragItems_, which CreateDragImage later paints.
 */
#include "ui/lists/report/OVReportCtrlLasso.h"

#include <algorithm>

#include "system/input/OVKeyboard.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/layout/OVPoint.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/windows/OVWindowUtilities.h"

namespace {

// The lasso's rectangle with left <= right and top <= bottom.
RECT Normalised(const RECT& rect) {
  // lassoRect_ keeps the press point in left/top, so dragging up and left gives {20, 10, 5, 2},
  // which becomes {5, 2, 20, 10} here.
  return RECT{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
              std::max(rect.top, rect.bottom)};
}

}  // namespace

OVReportCtrlLasso::OVReportCtrlLasso(OVSkinService* skin) : OVReportCtrlEdit(skin) {}

OVReportCtrlLasso::~OVReportCtrlLasso() = default;

// ---- Hooks ----

bool OVReportCtrlLasso::StartItemDrag(const OVTypedArray<OVListItem*>&, int, int) { return false; }

bool OVReportCtrlLasso::CanStartLasso(int, int) {
  if (!lassoOn_) return false;
  // A left-button drag from a selected item drags it; only a right-button drag always
  // lassoes.
  if (IsKeyDown(VK_LBUTTON)) return lassoWithLeftButton_ && !pressedWasSelected_;
  // TrackMouse asks only while a button is held, so with the left one up this is a right-button
  // drag.
  return true;
}

// Both ways of ending a lasso clear lassoActive_ before calling this, so an override already sees
// the lasso as over.
bool OVReportCtrlLasso::OnLassoEnded() {
  OVPoint cursor = OVPoint::CursorPos();
  ScreenToClient(cursor);
  ArmCell(cursor.x, cursor.y);
  return true;
}

// ---- The lasso ----

bool OVReportCtrlLasso::UpdateLasso(int x, int y) {
  const RECT point = WindowToContentRect(RECT{x, y, x, y});
  // The press corner stays fixed; only the right/bottom corner follows the mouse.
  const RECT next{lassoRect_.left, lassoRect_.top, point.left, point.top};
  const bool differs = !::EqualRect(&next, &lassoRect_);
  // Adding to the selection: what the old rectangle added goes before the new one adds.
  if (differs && additive_) {
    // Shrinking from rows 2-4 to rows 2-3 deselects 2-4 here and selects 2-3 below, which leaves
    // row 4 unselected. This needs the old lassoRect_, so it must come before the assignment.
    SelectItemsInRect(lassoRect_.left, lassoRect_.top, lassoRect_.right, lassoRect_.bottom, true, false, 0);
  }
  // The new corner was computed before this scroll; rows scrolled in are picked up by the next
  // call, which the timer supplies even when the mouse rests.
  AutoScrollLasso(x, y, false);
  if (differs) {
    lassoRect_ = next;
    SelectItemsInRect(next.left, next.top, next.right, next.bottom, additive_, false, 1);
    Invalidate(false, nullptr, false);
  }
  Update();
  return true;
}

bool OVReportCtrlLasso::AutoScrollLasso(int x, int y, bool pace) {
  const RECT point = WindowToContentRect(RECT{x, y, x, y});
  const bool scrolled = ScrollRectIntoView(point, kScrollNearest, kAutoScrollMargin, true);
  // Pacing sleeps for what is left of kLassoStepMs and blocks the calling thread meanwhile.
  // UpdateLasso passes false.
  if (scrolled && pace) {
    const double elapsed = lassoStepClock_.GetElapsedMs(true);
    if (elapsed < kLassoStepMs) ::Sleep(static_cast<DWORD>(kLassoStepMs - elapsed));
  }
  return scrolled;
}

bool OVReportCtrlLasso::CancelLasso() {
  if (!lassoActive_) return false;
  lassoActive_ = false;
  pressedItem_ = nullptr;
  KillTimer(kLassoTimer);
  OnLassoEnded();
  Invalidate(false, nullptr, false);
  return true;
}

// Callers check lassoActive_ first and call this before the base class handles the release, so
// that suppressClick_ is already set by then.
void OVReportCtrlLasso::EndLassoByRelease() {
  pressedItem_ = nullptr;
  lassoActive_ = false;
  KillTimer(kLassoTimer);
  OnLassoEnded();
  Invalidate(false, nullptr, false);
  // The release that ends a lasso is not a click and opens no menu.
  suppressClick_ = true;
}

bool OVReportCtrlLasso::DrawLasso(OVCanvas* canvas, const RECT& clip) {
  if (!lassoActive_ || canvas == nullptr || canvas->GetPicture() == nullptr) return true;
  RECT rect = ContentToWindowRect(Normalised(lassoRect_));
  // With 16 pixels of slack, a clip of {50, 40, 60, 50} cuts a lasso of {20, 10, 200, 120} down to
  // {34, 24, 76, 66}.
  RECT limit = clip;
  ::InflateRect(&limit, kPaintSlack, kPaintSlack);
  // A lasso larger than the window is painted only near the area being repainted.
  rect.left = std::max(rect.left, limit.left);
  rect.top = std::max(rect.top, limit.top);
  rect.right = std::min(rect.right, limit.right);
  rect.bottom = std::min(rect.bottom, limit.bottom);
  if (rect.right <= rect.left || rect.bottom <= rect.top) return true;
  OVSkinService* skin = GetLook().skin;
  OVSkinElement* element = skin != nullptr ? skin->GetElement(L"List", L"Lasso", false) : nullptr;
  if (element != nullptr && element->IsValid()) element->Draw(canvas->GetPicture(), rect, 0);
  return true;
}

bool OVReportCtrlLasso::DrawOverlay(OVCanvas* canvas, const RECT& viewport) {
  // The base overlay goes first so that the lasso lies on top of it.
  OVReportCtrlEdit::DrawOverlay(canvas, viewport);
  if (canvas != nullptr) DrawLasso(canvas, canvas->GetBounds());
  return true;
}

// ---- Events ----

LRESULT OVReportCtrlLasso::OnTimer(UINT_PTR id) {
  if (id == kLassoTimer) {
    OVPoint cursor = OVPoint::CursorPos();
    ScreenToClient(cursor);
    UpdateLasso(cursor.x, cursor.y);
    return 0;
  }
  return OVReportCtrlEdit::OnTimer(id);
}

void OVReportCtrlLasso::TrackMouse(int x, int y) {
  // Compared before the base class handles the move, since afterwards the last point may already
  // be this one.
  const bool moved = OVPoint(x, y) != GetLastMousePoint();
  // Handling the move may destroy this window; no member may be touched after that.
  OVWndDestroyWatch watch(this);
  OVReportCtrlEdit::TrackMouse(x, y);
  if (watch.IsDestroyed()) return;
  if (lassoActive_) {
    UpdateLasso(x, y);
    return;
  }
  if (!moved || !buttonDown_ || !(IsKeyDown(VK_LBUTTON) || IsKeyDown(VK_RBUTTON))) return;
  // Moving inside the pressed cell starts nothing. (Without columns a row is one cell.)
  int column = -1;
  if (ItemFromPoint(x, y, &column, false) == pressedItem_ && column == pressedColumn_) return;
  if (CanStartLasso(pressPoint_.x, pressPoint_.y)) {
    const RECT start = WindowToContentRect(RECT{pressPoint_.x, pressPoint_.y, pressPoint_.x, pressPoint_.y});
    // Starts empty at the press point, not at the cursor; the next move or tick stretches it.
    lassoRect_ = RECT{start.left, start.top, start.left, start.top};
    // Shift is read once, so pressing or releasing it later does not change the mode of a running
    // lasso.
    additive_ = IsKeyDown(VK_SHIFT);
    lassoActive_ = true;
    lassoStepClock_.Restart();
    SetTimer(kLassoTimer, kLassoStepMs);
    return;
  }
  if (pressedItem_ == nullptr) return;
  GetSelectedItemsForMenu(dragItems_, true);
  if (dragItems_.IsEmpty()) return;
  // Cleared before the hand-over, so further moves with the button still held stop at the check
  // above and cannot start the same drag twice.
  buttonDown_ = false;
  StartItemDrag(dragItems_, x, y);
}

LRESULT OVReportCtrlLasso::OnLButtonUp(int x, int y) {
  if (lassoActive_) EndLassoByRelease();
  return OVReportCtrlEdit::OnLButtonUp(x, y);
}

LRESULT OVReportCtrlLasso::OnRButtonUp(int x, int y) {
  if (lassoActive_) EndLassoByRelease();
  return OVReportCtrlEdit::OnRButtonUp(x, y);
}

LRESULT OVReportCtrlLasso::OnRButtonDown(int x, int y) {
  ArmCell(x, y);
  return OVReportCtrlEdit::OnRButtonDown(x, y);
}

bool OVReportCtrlLasso::CreateDragImage(OVPicture** picture, POINT* hotSpot) {
  // Items removed since the drag began are not painted.
  for (int i = dragItems_.GetCount() - 1; i >= 0; --i) {
    // Going backwards keeps the indexes still to be visited valid after a removal.
    if (!ContainsItem(dragItems_[i])) dragItems_.RemoveAt(i, 1);
  }
  const RECT client = GetClientRectangle();
  OVCanvas image(client);
  // Rows paint at their window coordinates: the client rectangle's corner is the
  // image's first pixel.
  if (image.GetPicture() != nullptr) image.GetPicture()->SetOrigin(-client.left, -client.top);
  if (!dragItems_.IsEmpty() && image.GetPicture() != nullptr) {
    OVListPaintContext context;
    context.view = this;
    context.pass = 1;
    const OVPoint screen = OVPoint::CursorPos();
    context.screenCursor = POINT{screen.x, screen.y};
    OVPoint cursor = screen;
    ScreenToClient(cursor);
    context.clientCursor = POINT{cursor.x, cursor.y};
    context.mouseOver = IsMouseOverWindow(OVWndRef(this), screen, false, false);
    context.disabled = !IsEnabled(true);
    for (int i = 0; i < dragItems_.GetCount(); ++i) DrawItem(context, dragItems_[i], &image);
  }
  if (picture != nullptr) {
    // A picture passed in is destroyed and replaced, so the caller must not keep other pointers to
    // it.
    if (*picture != nullptr) (*picture)->Destroy(1);
    *picture = ovui::CreateImage();
    OVPicture* painted = image.GetPicture();
    if (*picture != nullptr && painted != nullptr) {
      const SIZE size = painted->GetSize();
      (*picture)->Create(size.cx, size.cy, nullptr, 0);
      // Undoes the shift used for painting the rows, so that the copy is taken from the first
      // pixel.
      painted->SetOrigin(0, 0);
      // The drag image is a copy of the painted rows, pixel for pixel.
      painted->SetOption(kOVPictureOptionExactPixels);
      const RECT bounds = (*picture)->GetBounds();
      painted->DrawTo(*picture, &bounds, 0);
    }
  }
  if (hotSpot != nullptr) {
    const DWORD position = ::GetMessagePos();
    // The coordinates are signed: left of the primary monitor, a low word of 0xFFF6 means -10, not
    // 65526.
    OVPoint point(static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position)));
    ScreenToClient(point);
    *hotSpot = POINT{point.x, point.y};
  }
  return true;
}

// ---- The list model ----

bool OVReportCtrlLasso::ItemMatchesText(const OVString& search, OVListItem* item) {
  if (item == nullptr) return false;
  // Only the current column counts: with column 0 current, "Beta" in column 1 does not match.
  return TextMatchesSearch(GetItemText(item, GetCurrentColumn()), search);
}
