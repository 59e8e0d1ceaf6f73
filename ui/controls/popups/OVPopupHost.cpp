// OVPopupHost: the popup window protocol.

#include "ui/controls/popups/OVPopupHost.h"

#include "ui/controls/menus/OVNotificationWnd.h"
#include "ui/framework/layout/OVRectMath.h"

namespace {

// Runs an embedded popup window from creation through placement to closing. The window must be
// attached before it can be placed, and the last stored rectangle decides whether a placement is a
// repeat, a plain move or the first showing. The virtual notifications run in between and may drop
// the window, so the live check is repeated after them.
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

OVPopupHost::OVPopupHost() = default;

OVPopupHost::~OVPopupHost() {
  popupWnd_.Reset();
  ownMenu_.Reset();
}

SIZE OVPopupHost::GetPopupSize() { return GetContentSize(); }

OVWndRef OVPopupHost::AttachPopupWindow(const OVWndRef& parent) {
  popupWnd_ = CreatePopupWindow(parent);
  if (!popupWnd_.IsWindow()) return OVWndRef();
  popupWnd_.Get()->SetParent(parent);
  return popupWnd_;
}

bool OVPopupHost::SetPopupRect(const RECT& rect) {
  if (!popupWnd_.IsWindow()) return false;
  if (SameRect(rect, popupRect_)) return true;
  const bool wasEmpty = ovui::IsRectEmptyOrInverted(popupRect_);
  popupRect_ = rect;
  OVWnd* window = popupWnd_.Get();
  if (wasEmpty) {
    window->Show(SW_SHOWNOACTIVATE);
    window->SetFocus();
  }
  window->SetWindowPos(rect, SWP_NOZORDER | SWP_NOACTIVATE, OVWndRef());
  if (wasEmpty) OnPopupShown();
  // OnPopupShown may have closed the popup, so the reference is tested again instead of reusing
  // the window pointer.
  if (popupWnd_.IsWindow()) popupWnd_.Get()->Show(SW_SHOWNOACTIVATE);
  return true;
}

bool OVPopupHost::ClosePopup() {
  if (popupWnd_.IsWindow() && notifyClosing_) OnClosing();
  if (popupWnd_.IsWindow()) {
    OnPopupClosed();
    popupWnd_.Reset();
  }
  return true;
}

bool OVPopupHost::IsBusy() { return false; }

void OVPopupHost::SetMenu(OVNotificationWnd* menu) { menu_ = menu; }
