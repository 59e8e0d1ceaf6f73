#pragma once
// Helpers of the dialog tests: a dialog whose buttons and hooks a test chooses, a
// visible owner window, and a click on a windowless control posted as mouse messages.

#include <windows.h>

#include <functional>

#include "ui/framework/dialogs/OVDialogWnd.h"
#include "ui/framework/dialogs/OVFormDialog.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace ovuitest {

// Posts a left click at the centre of control (a windowless control of host) to host.
inline void PostClick(OVWnd* host, const OVWndRef& control) {
  RECT rect = control.Get()->GetRectInHost();
  LPARAM point = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  ::PostMessageW(host->GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, point);
  ::PostMessageW(host->GetHwnd(), WM_LBUTTONUP, 0, point);
}

// An owner window at rect, hidden unless asked.
struct OwnerWindow {
  explicit OwnerWindow(const RECT& rect, bool visible = false) : window(WS_POPUP | (visible ? WS_VISIBLE : 0)) {
    ::SetWindowPos(window.Get(), nullptr, rect.left, rect.top, ovui::RectWidth(rect), ovui::RectHeight(rect),
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  HWND Get() const { return window.Get(); }
  OVWndRef Ref() const { return OVWndRef(window.Get(), false); }
  PlainWindow window;
};

// The buttons a test dialog has, and what it does once it exists.
template <typename Base>
class TestDialogT : public Base {
 public:
  bool help = false;
  bool apply = false;
  bool left = false;
  bool buttonBand = true;
  // Runs at the end of Initialize, inside WM_CREATE: the place to post what the run
  // should meet.
  std::function<void(TestDialogT&)> onCreated;
  // Runs when the private message arrives, inside the modal run after the dialog was
  // laid out and shown.
  std::function<void(TestDialogT&)> onPrivate;
  int applied = 0;
  int helped = 0;
  int leftClicks = 0;

  bool HasHelpButton() override { return help; }
  bool HasApplyButton() override { return apply; }
  bool HasLeftButton() override { return left; }
  bool HasButtonBand() override { return buttonBand; }
  OVString GetCaption() override { return OVString(L"Test dialog"); }
  void OnApply() override { ++applied; }
  void OnHelp() override { ++helped; }
  void OnLeftButton() override { ++leftClicks; }
  void Initialize() override {
    Base::Initialize();
    if (onCreated) onCreated(*this);
  }
  LRESULT OnPrivateMessage(WPARAM, LPARAM) override {
    if (onPrivate) onPrivate(*this);
    return 0;
  }
  // Posts the private message: onPrivate runs once the run has started.
  void PostPrivate() { ::PostMessageW(this->GetHwnd(), OVMessageWnd::kPrivateMessage, 0, 0); }
};

using TestDialog = TestDialogT<OVDialogWnd>;

}  // namespace ovuitest
