// The composite window's input: hit testing, routing of mouse messages to the
// windowless child under the point and of keys to the deep focus child, and painting
// of the windowless children.

#include "ui/framework/composite/OVCompositeWnd.h"

#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/windowless/OVControlWnd.h"

namespace {

// Passes input that reaches a composite on to its children and paints the windowless ones. Mouse
// input goes to one direct child, chosen by capture or position, with the point converted to that
// child's coordinates; keys go straight to the deep focus child. In most handlers the composite's
// own or default processing follows, so a destroy watch around the child's call tells whether the
// composite still exists. Painting runs through the child array forwards and hit testing
// backwards, so the child painted last is the first one hit.
OVWndEvents* EventsOf(OVWnd* window) { return window->GetEvents(); }

}  // namespace

OVControlWnd* OVCompositeWnd::ChildFromPoint(int x, int y, bool visibleAndEnabledOnly, bool captureFirst,
                                             bool descend) {
  // The capture child wins without a hit test, even when the point lies far outside it. The cast
  // relies on captureChild_ holding nothing but windowless controls.
  if (captureFirst && captureChild_ != nullptr) return static_cast<OVControlWnd*>(captureChild_);
  for (int i = children_.GetCount() - 1; i >= 0; --i) {
    OVWnd* child = children_[i]->child.Get();
    if (child == nullptr || !child->IsKindOf("OVControlWnd")) continue;
    if (!child->HitTestInParent(x, y, visibleAndEnabledOnly)) continue;
    auto* control = static_cast<OVControlWnd*>(child);
    // The point is converted at each level, since a nested control tests its children in its own
    // coordinates. When nothing deeper is hit, the control itself is the answer.
    if (descend) {
      OVPoint inChild(x, y);
      control->ParentToClient(inChild);
      if (OVControlWnd* deeper =
              control->ChildFromPoint(inChild.x, inChild.y, visibleAndEnabledOnly, captureFirst, true)) {
        return deeper;
      }
    }
    return control;
  }
  return nullptr;
}

namespace {

// Runs call on the routing child of composite at (x, y) with the point in the child's
// coordinates. False when the child's handler destroyed the composite (it must not be
// touched again); true otherwise, also without a child.
template <typename Call>
bool RouteMouse(OVCompositeWnd* composite, int x, int y, Call call) {
  // Stops at the direct child on purpose: a child that is a composite routes the message further
  // itself, and descending here would bypass its handling.
  OVControlWnd* child = composite->ChildFromPoint(x, y, true, true, false);
  if (child == nullptr) return true;
  OVPoint point(x, y);
  // With the capture the result can be negative: for a child at (40, 40), the point (5, 5) becomes
  // (-35, -35).
  child->ParentToClient(point);
  // Must be set up before the call, because afterwards the composite may be gone and only this
  // local can be asked.
  OVWndDestroyWatch watch(composite);
  call(child, point.x, point.y);
  return !watch.IsDestroyed();
}

}  // namespace

// The child's own result is dropped; what the caller gets is the base class's answer, or 0 if the
// composite was destroyed on the way.
LRESULT OVCompositeWnd::OnMouseMove(int x, int y) {
  if (!RouteMouse(this, x, y, [](OVControlWnd* child, int cx, int cy) { EventsOf(child)->OnMouseMove(cx, cy); })) {
    return 0;
  }
  return OVCoreWnd::OnMouseMove(x, y);
}

LRESULT OVCompositeWnd::OnLButtonDown(int x, int y) {
  if (!RouteMouse(this, x, y, [](OVControlWnd* child, int cx, int cy) { EventsOf(child)->OnLButtonDown(cx, cy); })) {
    return 0;
  }
  return OVCoreWnd::OnLButtonDown(x, y);
}

LRESULT OVCompositeWnd::OnLButtonUp(int x, int y) {
  if (!RouteMouse(this, x, y, [](OVControlWnd* child, int cx, int cy) { EventsOf(child)->OnLButtonUp(cx, cy); })) {
    return 0;
  }
  // Unlike a move or a left press, a release ends in DefaultProc and not in the base class
  // handler.
  return DefaultProc();
}

LRESULT OVCompositeWnd::OnMButtonDown(int x, int y) {
  if (!RouteMouse(this, x, y, [](OVControlWnd* child, int cx, int cy) { EventsOf(child)->OnMButtonDown(cx, cy); })) {
    return 0;
  }
  return DefaultProc();
}

LRESULT OVCompositeWnd::OnMButtonUp(int x, int y) {
  if (!RouteMouse(this, x, y, [](OVControlWnd* child, int cx, int cy) { EventsOf(child)->OnMButtonUp(cx, cy); })) {
    return 0;
  }
  return DefaultProc();
}

LRESULT OVCompositeWnd::OnRButtonDown(int x, int y) {
  if (!RouteMouse(this, x, y, [](OVControlWnd* child, int cx, int cy) { EventsOf(child)->OnRButtonDown(cx, cy); })) {
    return 0;
  }
  return DefaultProc();
}

LRESULT OVCompositeWnd::OnRButtonUp(int x, int y) {
  if (!RouteMouse(this, x, y, [](OVControlWnd* child, int cx, int cy) { EventsOf(child)->OnRButtonUp(cx, cy); })) {
    return 0;
  }
  // On Windows the default processing of a right-button release sends WM_CONTEXTMENU, so skipping
  // this call would also lose the menu that OnContextMenu routes.
  return DefaultProc();
}

LRESULT OVCompositeWnd::OnXButtonDown(int x, int y, int button) {
  if (!RouteMouse(this, x, y,
                  [button](OVControlWnd* child, int cx, int cy) { EventsOf(child)->OnXButtonDown(cx, cy, button); })) {
    return 0;
  }
  return DefaultProc();
}

LRESULT OVCompositeWnd::OnXButtonUp(int x, int y, int button) {
  if (!RouteMouse(this, x, y,
                  [button](OVControlWnd* child, int cx, int cy) { EventsOf(child)->OnXButtonUp(cx, cy, button); })) {
    return 0;
  }
  return DefaultProc();
}

void OVCompositeWnd::OnClick(int x, int y) {
  // The result can be ignored because nothing touches the composite after the call.
  RouteMouse(this, x, y, [](OVControlWnd* child, int cx, int cy) { EventsOf(child)->OnClick(cx, cy); });
}

void OVCompositeWnd::OnLButtonDblClk(int x, int y) {
  RouteMouse(this, x, y, [](OVControlWnd* child, int cx, int cy) {
    if (child->AcceptsDoubleClick()) {
      EventsOf(child)->OnLButtonDblClk(cx, cy);
    } else {
      // A child that refuses double clicks gets the second click as a plain press, so quick
      // clicking on it loses no press.
      EventsOf(child)->OnLButtonDown(cx, cy);
    }
  });
}

void OVCompositeWnd::OnTripleClick(int x, int y) {
  RouteMouse(this, x, y, [](OVControlWnd* child, int cx, int cy) { EventsOf(child)->OnTripleClick(cx, cy); });
}

// The wheel follows the pointer or the capture, not the keyboard focus.
LRESULT OVCompositeWnd::OnMouseWheel(int delta, int x, int y) {
  if (!RouteMouse(this, x, y,
                  [delta](OVControlWnd* child, int cx, int cy) { EventsOf(child)->OnMouseWheel(delta, cx, cy); })) {
    return 0;
  }
  return DefaultProc();
}

LRESULT OVCompositeWnd::OnMouseHWheel(int delta, int x, int y) {
  if (!RouteMouse(this, x, y,
                  [delta](OVControlWnd* child, int cx, int cy) { EventsOf(child)->OnMouseHWheel(delta, cx, cy); })) {
    return 0;
  }
  return DefaultProc();
}

int OVCompositeWnd::GetCursorAt(int x, int y) {
  OVControlWnd* child = ChildFromPoint(x, y, true, true, false);
  if (child == nullptr) return 0;
  OVPoint point(x, y);
  child->ParentToClient(point);
  return EventsOf(child)->GetCursorAt(point.x, point.y);
}

bool OVCompositeWnd::OnContextMenu(const OVWndRef& window, int screenX, int screenY) {
  OVWnd* target = nullptr;
  // Windows reports a menu asked for from the keyboard as (-1, -1). There is no point to test
  // then, so the focus child gets it.
  if (screenX == -1 && screenY == -1) {
    target = GetFocusChild(true);
  } else {
    OVPoint point(screenX, screenY);
    ScreenToClient(point);
    target = ChildFromPoint(point.x, point.y, true, true, false);
  }
  // The child is handed the original screen coordinates, not the converted point. Without a target
  // the answer is false, the same as from a child that did not handle it.
  return target != nullptr && EventsOf(target)->OnContextMenu(window, screenX, screenY);
}

namespace {

// Runs call on the deep focus child of composite, then answers DefaultProc unless the
// child's handler destroyed the composite.
template <typename Call>
LRESULT RouteKey(OVCompositeWnd* composite, Call call) {
  // The deepest focus child is called directly, so composites between it and this one do not see
  // the key through this route.
  OVWnd* target = composite->GetFocusChild(true);
  if (target != nullptr) {
    OVWndDestroyWatch watch(composite);
    call(target);
    if (watch.IsDestroyed()) return 0;
  }
  return composite->DefaultProc();
}

}  // namespace

LRESULT OVCompositeWnd::OnKeyDown(int key, int repeat, int flags) {
  return RouteKey(this, [&](OVWnd* target) { EventsOf(target)->OnKeyDown(key, repeat, flags); });
}

LRESULT OVCompositeWnd::OnKeyUp(int key, int repeat, int flags) {
  return RouteKey(this, [&](OVWnd* target) { EventsOf(target)->OnKeyUp(key, repeat, flags); });
}

LRESULT OVCompositeWnd::OnChar(int character, int repeat, int flags) {
  return RouteKey(this, [&](OVWnd* target) { EventsOf(target)->OnChar(character, repeat, flags); });
}

LRESULT OVCompositeWnd::OnKillFocus(const OVWndRef& getsFocus) {
  OVWnd* child = GetFocusChild(true);
  if (child != nullptr) {
    OVWndRef parent = child->GetParent();
    if (OVCompositeWnd* composite = parent.IsSet() ? parent.Get()->AsComposite() : nullptr) {
      // The link belongs to the child's direct parent, which may be a nested composite. It is
      // cleared before the child is told, so the handler already finds the focus gone, and only if
      // it still points to this child.
      if (composite->focusChild_ == child) composite->focusChild_ = nullptr;
    }
    OVWndDestroyWatch watch(this);
    EventsOf(child)->OnKillFocus(getsFocus);
    if (watch.IsDestroyed()) return 0;
  }
  return DefaultProc();
}

LRESULT OVCompositeWnd::OnCaptureChanged(const OVWndRef& getsCapture) {
  OVWnd* child = captureChild_;
  // Nothing is lost if the capture goes to this composite's own host window. A plain release names
  // no new window and does end the child's capture.
  if (child != nullptr && !(getsCapture.IsSet() && IsSameWindow(getsCapture, GetHost(true)))) {
    // Without the capture the child would go on receiving every mouse message of the
    // window, wherever the pointer is, until some button-up reached it.
    captureChild_ = nullptr;
    OVWndDestroyWatch watch(this);
    // A child that is itself a composite ends its own capture child in the same way, so the news
    // travels down level by level.
    EventsOf(child)->OnCaptureChanged(getsCapture);
    if (watch.IsDestroyed()) return 0;
  }
  return DefaultProc();
}

// Each child is told, not just the one under the point, so one the pointer has left can update its
// look too.
void OVCompositeWnd::UpdateVisualState(int x, int y) {
  for (int i = 0; i < children_.GetCount(); ++i) {
    OVWnd* child = children_[i]->child.Get();
    if (child == nullptr) continue;
    OVPoint point(x, y);
    child->ParentToClient(point);
    EventsOf(child)->UpdateVisualState(point.x, point.y);
  }
}

OVWndRef OVCompositeWnd::GetFocusOrCapture() {
  OVWndRef focus = OVWnd::GetFocusWindow();
  // A windowless child is never the system's focus window; while it holds the capture it is
  // reported in place of this composite.
  if (focus.Get() == this && captureChild_ != nullptr) focus.Set(captureChild_);
  return focus;
}

void OVCompositeWnd::PaintChildren(OVCanvas* canvas, const RECT& clip, const OVPoint& cursor) {
  OVPicture* picture = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (picture == nullptr || !picture->IsValid()) return;
  if (ovui::IsRectEmptyOrInverted(clip) || children_.GetCount() == 0) return;

  const POINT savedOrigin = picture->GetOrigin();
  RECT savedClip{0, 0, 0, 0};
  if (picture->GetClipRect(&savedClip, 1, 1) == nullptr) savedClip = RECT{0, 0, 0, 0};
  // Hosts hand in their whole client as clip; the canvas's own clip is the paint's
  // update rectangle. Each child's clip replaces the canvas's, so without this a
  // one-row update would paint every child whole.
  RECT area;
  if (!IntersectRectangles(&area, &clip, &savedClip)) return;

  // First to last, so later children paint over earlier ones.
  for (int i = 0; i < children_.GetCount(); ++i) {
    OVWnd* child = children_[i]->child.Get();
    if (child == nullptr || !child->IsKindOf("OVControlWnd") || !child->IsVisible(false)) continue;
    RECT rect = child->GetRectInParent();
    RECT visible;
    if (!IntersectRectangles(&visible, &area, &rect)) continue;
    // The clip is set while the saved origin is still in force, and at the end it is put back only
    // after the origin, so both calls work from the same origin.
    picture->SetClipRect(&visible, 1);
    picture->SetOrigin(savedOrigin.x + rect.left, savedOrigin.y + rect.top);
    // The full size, even if only part is visible. With a child at (10, 40) to (60, 90) and an
    // area ending at y = 50, the clip is (10, 40) to (60, 50), but the child still lays itself out
    // in 50 by 50 from its own corner.
    RECT own{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    EventsOf(child)->OnDraw(canvas, own, cursor.x - rect.left, cursor.y - rect.top);
    picture->SetOrigin(savedOrigin.x, savedOrigin.y);
    picture->SetClipRect(&savedClip, 1);
  }
}
