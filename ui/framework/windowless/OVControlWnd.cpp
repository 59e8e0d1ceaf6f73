// The windowless control base: state, geometry, input through the parent, invalidation
// up to the host, fonts and the hover tip.

#include "ui/framework/windowless/OVControlWnd.h"

#include <cstring>

#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/layout/OVRectMath.h"

OVControlWnd::~OVControlWnd() {
  // The tooltip refers to the control as its owner: it goes first.
  hoverTip_.DestroyTip();
  SetFontObject(nullptr, false, false);
}

const char* OVControlWnd::GetClassName() const { return "OVControlWnd"; }

bool OVControlWnd::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVControlWnd") == 0) ||
         OVEventWnd::IsKindOf(className);
}

// ---- State ----

namespace {

// Whether every ancestor from `first` up to and including the top-level window answers
// query true. A top-level window's parent is its owner, which a modal run disables and
// which may be hidden while its popups show: the owner's state is not the control's.
template <typename Query>
bool AncestorsUpToTopLevelAllow(OVWndRef first, Query query) {
  for (OVWndRef ancestor = first; ancestor.IsSet(); ancestor = ancestor.Get()->GetParent()) {
    if (!query(ancestor.Get())) return false;
    HWND hwnd = ancestor.Get()->GetHwnd();
    if (hwnd != nullptr && (::GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) == 0) break;
  }
  return true;
}

}  // namespace

bool OVControlWnd::IsWindow() { return GetState() == kOVWndCreating || GetState() == kOVWndCreated; }

DWORD OVControlWnd::GetProcessId() { return ::GetCurrentProcessId(); }

bool OVControlWnd::Create(const OVWndRef& parent) {
  // A second creation first tears the first one down (its owned children go).
  Destroy();
  SetState(kOVWndCreating);
  SetParent(parent);
  threadId_ = ::GetCurrentThreadId();
  Initialize();
  SetState(kOVWndCreated);
  return true;
}

bool OVControlWnd::Destroy() {
  if (GetState() != kOVWndCreated) return true;
  SetState(kOVWndDestroying);
  KillAllTimers();
  SetState(kOVWndDestroyed);
  return true;
}

bool OVControlWnd::Enable(bool enable) {
  if (enable != enabled_) {
    enabled_ = enable;
    Invalidate(false, nullptr, false);
  }
  return true;
}

bool OVControlWnd::IsEnabled(bool withParents) {
  if (!enabled_) return false;
  if (!withParents) return true;
  return AncestorsUpToTopLevelAllow(GetParent(), [](OVWnd* ancestor) { return ancestor->IsEnabled(false); });
}

bool OVControlWnd::Show(int showCommand) {
  bool visible = visible_;
  if (showCommand == SW_SHOW || showCommand == SW_SHOWNOACTIVATE) {
    visible = true;
  } else if (showCommand == SW_HIDE) {
    visible = false;
  }
  if (visible != visible_) {
    // Invalidate asks for a visible control: a control being hidden repaints its area
    // before the flag drops, one being shown after it rises.
    if (!visible) Invalidate(false, nullptr, false);
    visible_ = visible;
    UpdateNativeDescendants();
    if (visible) Invalidate(false, nullptr, false);
  }
  return true;
}

bool OVControlWnd::IsVisible(bool withParents) {
  if (!visible_) return false;
  if (!withParents) return true;
  return AncestorsUpToTopLevelAllow(GetParent(), [](OVWnd* ancestor) { return ancestor->IsVisible(false); });
}

void OVControlWnd::UpdateNativeDescendants() {
  for (int i = 0; i < GetChildCount(); ++i) {
    OVWndRef reference = GetChildRef(i);
    OVWnd* child = reference.Get();
    if (child == nullptr) continue;
    if (child->IsKindOf("OVBasicWnd")) {
      // The HWND branch combines its own state with its windowless ancestors'.
      child->Show(child->IsVisible(false) ? SW_SHOWNOACTIVATE : SW_HIDE);
    } else if (child->IsKindOf("OVControlWnd")) {
      static_cast<OVControlWnd*>(child)->UpdateNativeDescendants();
    }
  }
}

bool OVControlWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
  style_ = (style_ & ~remove) | add;
  return true;
}

bool OVControlWnd::CanTakeFocus() {
  return tabStop_ && IsWindow() && IsEnabled(false) && IsVisible(false) && !ovui::IsRectEmptyOrInverted(rect_);
}

// ---- Geometry ----

RECT OVControlWnd::GetRectInParent() { return rect_; }

RECT OVControlWnd::GetClientRect() { return RECT{0, 0, rect_.right - rect_.left, rect_.bottom - rect_.top}; }

RECT OVControlWnd::GetWindowRect() {
  RECT screen = rect_;
  OVWndRef parent = GetParent();
  if (parent.IsSet()) {
    OVPoint origin = parent.Get()->GetScreenOrigin();
    ::OffsetRect(&screen, origin.x, origin.y);
  }
  return screen;
}

bool OVControlWnd::SetWindowPos(const RECT& rect, UINT flags, const OVWndRef&) {
  if (!::EqualRect(&rect, &rect_)) {
    rect_ = rect;
    Relayout(false);
  } else if (GetLayoutAfterPositioning()) {
    Relayout(false);
  }
  if (flags & SWP_SHOWWINDOW) {
    Show(SW_SHOWNOACTIVATE);
  } else if (flags & SWP_HIDEWINDOW) {
    Show(SW_HIDE);
  }
  return true;
}

void OVControlWnd::Invalidate(bool updateNow, const RECT* rect, bool) {
  if (!IsWindow() || !visible_ || ovui::IsRectEmptyOrInverted(rect_)) return;
  OVWndRef parent = GetParent();
  if (!parent.IsSet()) return;
  RECT dirty = GetClientRect();
  if (rect != nullptr) {
    RECT whole = dirty;
    IntersectRectangles(&dirty, &whole, rect);
  }
  AdjustInvalidRect(dirty);
  if (ovui::IsRectEmptyOrInverted(dirty)) return;
  ClientToParentRect(dirty);
  parent.Get()->Invalidate(updateNow, &dirty, false);
}

void OVControlWnd::AdjustInvalidRect(RECT&) {}

// ---- Input through the parent ----

OVCompositeWnd* OVControlWnd::GetParentComposite() {
  // Only a framework window outlives the reference copy: a wrapper of a foreign HWND is
  // made anew for each copy, so it can hold no capture, focus or timer of ours.
  OVWndRef parent = GetParent();
  if (parent.GetKind() != OVWndRef::kTracked || !parent.IsSet()) return nullptr;
  return parent.Get()->AsComposite();
}

bool OVControlWnd::HasCapture() {
  OVCompositeWnd* parent = GetParentComposite();
  return parent != nullptr && parent->GetCaptureChild() == this;
}

void OVControlWnd::SetCapture() {
  if (OVCompositeWnd* parent = GetParentComposite()) parent->SetCaptureChild(this);
}

void OVControlWnd::ReleaseCapture() {
  OVCompositeWnd* parent = GetParentComposite();
  if (parent != nullptr && parent->GetCaptureChild() == this) parent->SetCaptureChild(nullptr);
}

void OVControlWnd::SetFocus() {
  if (OVCompositeWnd* parent = GetParentComposite()) parent->SetFocusChild(this);
}

bool OVControlWnd::HasFocus(bool) {
  OVCompositeWnd* parent = GetParentComposite();
  return parent != nullptr && parent->GetFocusChild(false) == this;
}

bool OVControlWnd::SetTimer(UINT_PTR id, UINT milliseconds) {
  OVCompositeWnd* parent = GetParentComposite();
  if (parent == nullptr) return false;
  parent->SetChildTimer(this, id, milliseconds);
  return true;
}

bool OVControlWnd::KillTimer(UINT_PTR id) {
  OVCompositeWnd* parent = GetParentComposite();
  return parent != nullptr && parent->KillChildTimer(this, id);
}

// ---- Background ----

bool OVControlWnd::StartCrossFade(int milliseconds, const RECT* rect) {
  OVWndRef parent = GetParent();
  if (!parent.IsSet()) return false;
  RECT area = rect != nullptr && !ovui::IsRectEmptyOrInverted(*rect) ? *rect : GetClientRect();
  ClientToParentRect(area);
  return parent.Get()->StartCrossFade(milliseconds, &area);
}

void OVControlWnd::EndCrossFades() {
  OVWndRef parent = GetParent();
  if (parent.IsSet()) parent.Get()->EndCrossFades();
}

// ---- Fonts ----

void OVControlWnd::GetFont(OVOwnedRef<OVFont>& font) { font.Set(font_, false); }

void OVControlWnd::SetFont(int sizePercent, int weightPercent, int flags) {
  SetFontObject(ovui::GetLayoutTextMeasurer()->CreateFont(sizePercent, weightPercent, flags), false, true);
}

void OVControlWnd::SetFontObject(OVFont* font, bool redraw, bool owned) {
  OVFont* old = font_;
  bool ownedOld = ownsFont_;
  font_ = font;
  ownsFont_ = owned;
  if (ownedOld && old != nullptr && old != font) old->Destroy(1);
  if (redraw) Invalidate(false, nullptr, false);
}

// ---- Other operations and events ----

bool OVControlWnd::AcceptsDoubleClick() { return true; }

OVString OVControlWnd::GetTipTextAt(int, int) { return tipText_; }

bool OVControlWnd::OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) {
  PaintChildren(canvas, rect, OVPoint(cursorX, cursorY));
  return true;
}

void OVControlWnd::TrackMouse(int x, int y) {
  OVWndDestroyWatch watch(this);
  OVEventWnd::TrackMouse(x, y);
  if (watch.IsDestroyed()) return;
  hoverTip_.SetText(GetTipTextAt(x, y));
  hoverTip_.Show(this);
}

void OVControlWnd::OnMouseLeave() {
  hoverTip_.DestroyTip();
  hoverTip_.SetText(OVString());
}
