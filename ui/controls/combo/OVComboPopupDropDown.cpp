// OVComboPopupDropDown: the drop-down's run as a popup menu, and the deferred close.

#include "ui/controls/combo/OVComboPopupDropDown.h"

#include <map>

#include "system/input/OVKeyboard.h"
#include "ui/controls/combo/OVComboBox.h"

namespace {

// The drop-downs waiting for their close, by thread timer id. Thread timers carry no
// pointer of their own; each UI thread has its own.
std::map<UINT_PTR, OVComboPopupDropDown*>& PendingCloses() {
  static thread_local std::map<UINT_PTR, OVComboPopupDropDown*> pending;
  return pending;
}

}  // namespace

OVComboPopupDropDown::OVComboPopupDropDown(OVComboBox* owner) : OVComboDropDownBase(owner) {}

OVComboPopupDropDown::~OVComboPopupDropDown() {
  if (closeTimer_ != 0) {
    ::KillTimer(nullptr, closeTimer_);
    PendingCloses().erase(closeTimer_);
  }
}

bool OVComboPopupDropDown::Show(int key, const RECT& anchor, bool* cancelled) {
  bool aborted = false;
  // This object may be gone when the run comes back aborted: only locals are used then.
  const bool shown = ShowAsMenu(OVWndRef(owner_), key, anchor, -1, &aborted);
  if (cancelled != nullptr) *cancelled = aborted;
  return shown;
}

bool OVComboPopupDropDown::Close() { return OVPopupHost::CloseMenu(); }

bool OVComboPopupDropDown::CloseMenu() { return OVPopupHost::CloseMenu(); }

bool OVComboPopupDropDown::IsPopupFocused() {
  const OVWndRef& popup = GetPopupWnd();
  if (!popup.IsWindow()) return false;
  OVWndRef focus = OVWnd::GetFocusWindow();
  if (!focus.IsSet()) return false;
  return focus.Get() == popup.Get() || popup.Get()->ContainsWindow(focus);
}

void OVComboPopupDropDown::RequestClose(bool commit, int keyAfter) {
  SetNotifyClosing(commit);
  keyAfterClose_ = keyAfter;
  if (closeTimer_ != 0) return;
  closeTimer_ = ::SetTimer(nullptr, 0, 0, &OVComboPopupDropDown::OnCloseTimer);
  if (closeTimer_ != 0) {
    PendingCloses()[closeTimer_] = this;
  } else {
    // No timer to be had: closing now is still better than a popup that never closes.
    RunPendingClose();
  }
}

void CALLBACK OVComboPopupDropDown::OnCloseTimer(HWND, UINT, UINT_PTR id, DWORD) {
  auto& pending = PendingCloses();
  auto found = pending.find(id);
  if (found == pending.end()) {
    ::KillTimer(nullptr, id);
    return;
  }
  found->second->RunPendingClose();
}

void OVComboPopupDropDown::RunPendingClose() {
  if (closeTimer_ != 0) {
    ::KillTimer(nullptr, closeTimer_);
    PendingCloses().erase(closeTimer_);
    closeTimer_ = 0;
  }
  const int key = keyAfterClose_;
  keyAfterClose_ = -1;
  CloseMenu();
  // The key reaches whatever has the focus once the popup is gone (Tab moves on from
  // the combo box).
  if (key >= 0) PressKey(key);
}
