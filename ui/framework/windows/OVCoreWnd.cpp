// The core window: kind test, state, parent, destroy listeners and hit tests.

#include "ui/framework/windows/OVCoreWnd.h"

#include <cstring>

#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/windows/OVWindowManager.h"

const char* OVCoreWnd::GetClassName() const { return "OVCoreWnd"; }

bool OVCoreWnd::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVCoreWnd") == 0) ||
         OVWnd::IsKindOf(className);
}

OVCoreWnd::~OVCoreWnd() {
  // Told outside the lock: a listener that is a reference drops its target, a watch
  // raises its flag; none is removed one by one, the array goes with the window.
  if (OVPtrArray* listeners = listeners_) {
    listeners_ = nullptr;
    for (int i = 0; i < listeners->GetCount(); ++i) {
      static_cast<OVWndDestroyListener*>((*listeners)[i])->OnWindowDestroyed(this);
    }
    delete listeners;
  }
}

bool OVCoreWnd::IsDestroyed(bool countDestroying) {
  return state_ == kOVWndDestroyed || (countDestroying && state_ == kOVWndDestroying);
}

OVWndRef OVCoreWnd::GetParent() { return parent_; }

void OVCoreWnd::SetParent(const OVWndRef& parent) { parent_ = parent; }

void OVCoreWnd::AddDestroyListener(OVWndDestroyListener* listener) {
  OVLock lock(OVWindowManager::GetLock());
  if (listeners_ == nullptr) listeners_ = new OVPtrArray();
  listeners_->Add(listener);
}

void OVCoreWnd::RemoveDestroyListener(OVWndDestroyListener* listener) {
  OVLock lock(OVWindowManager::GetLock());
  if (listeners_ == nullptr) return;
  // The first occurrence: a listener added twice stays registered once.
  for (int i = 0; i < listeners_->GetCount(); ++i) {
    if ((*listeners_)[i] == listener) {
      listeners_->RemoveAt(i);
      return;
    }
  }
}

bool OVCoreWnd::HitTest(int x, int y, bool visibleAndEnabledOnly) {
  if (visibleAndEnabledOnly && (!IsVisible(false) || !IsEnabled(false))) return false;
  RECT client = GetClientRect();
  return IsPointInRect(OVPoint(x, y), &client);
}

bool OVCoreWnd::IsMouseInsideAt(int x, int y, const RECT& rect, bool ownFocus) const {
  if (!mouseInside_ || !IsPointInRect(OVPoint(x, y), &rect)) return false;
  if (!ownFocus) return true;
  DWORD process = 0;
  HWND focus = ::GetFocus();
  if (focus != nullptr) ::GetWindowThreadProcessId(focus, &process);
  return process == ::GetCurrentProcessId();
}

bool OVCoreWnd::HitTestInParent(int x, int y, bool visibleAndEnabledOnly) {
  OVPoint point(x, y);
  ParentToClient(point);
  return HitTest(point.x, point.y, visibleAndEnabledOnly);
}

OVTipId OVCoreWnd::GetTipIdAt(int, int) { return 0; }
bool OVCoreWnd::ShowTip(OVTipId) { return false; }
