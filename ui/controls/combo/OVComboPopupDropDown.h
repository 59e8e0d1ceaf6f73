#pragma once
// OVComboPopupDropDown: a combo box drop-down that presents its content through the
// popup host (OVPopupHost): the content window becomes the single item of a flat popup
// menu anchored at the combo box, and Show returns when that menu has ended. The host's
// notifyClosing flag decides whether the content's choice is taken when the popup
// closes (OnClosing); Escape clears it.
//
// The content asks for the popup to close through RequestClose, never by closing it
// from inside its own handlers: closing destroys the content window, so the close runs
// from a thread timer once the handler that asked has returned.
//
// The derived class supplies the host's five content operations.
//
// Threading: the UI thread; the menu's modal loop runs inside Show.

#include <windows.h>

#include "ui/controls/combo/OVComboDropDownBase.h"
#include "ui/controls/popups/OVPopupHost.h"

class OVComboPopupDropDown : public OVComboDropDownBase, public OVPopupHost {
 public:
  explicit OVComboPopupDropDown(OVComboBox* owner);
  // A close still pending is dropped.
  ~OVComboPopupDropDown() override;

  // The content as a menu at anchor owned by the combo box (context: key; no click
  // guard) until it ends; its result. *cancelled set: the combo box or its window went
  // away meanwhile, and nothing of this object may be touched.
  bool Show(int key, const RECT& anchor, bool* cancelled) override;
  // Ends the menu Show runs (OVPopupHost::CloseMenu); false when none runs.
  bool Close() override;
  bool CloseMenu() override;
  // The popup window lives and the focus window is it or lies inside it.
  bool IsPopupFocused() override;

  // Closes the popup once the current message has been handled: with commit the choice
  // is taken (OnClosing), without it nothing changes. keyAfter (0 or more) is pressed
  // once the popup has closed. A second request before the close replaces the first.
  void RequestClose(bool commit, int keyAfter);
  bool IsClosePending() const { return closeTimer_ != 0; }

 private:
  static void CALLBACK OnCloseTimer(HWND, UINT, UINT_PTR id, DWORD);
  void RunPendingClose();

  UINT_PTR closeTimer_ = 0;
  int keyAfterClose_ = -1;
};
