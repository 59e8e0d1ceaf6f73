#pragma once
// OVPopupHost: an object that supplies the content of a popup, a window it creates on
// demand, and can present that content as the single item of a popup menu. The combo
// box's drop-down list is such a host: its list window becomes the only item of a
// flat, never scrolling menu (ShowAsMenu).
//
// The embedded-window protocol, as the menu window drives it: measuring and layout take
// the item's size from GetPopupSize; before the first paint the menu window calls
// AttachPopupWindow (menu window) and adds the window as its child; every paint places
// it with SetPopupRect at the item's rectangle, cut to the visible part of the menu;
// when the menu window goes, it calls ClosePopup and deletes the host unless the item
// is marked HostNotOwned.
//
// The implementing class supplies the last five operations.
//
// Files: OVPopupHost.cpp (the window protocol), OVPopupHostMenu.cpp (ShowAsMenu and
// CloseMenu, which follow the popup menu's steps).
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVOwnedPtr.h"
#include "ui/framework/windows/OVWndRef.h"

class OVNotificationWnd;

class OVPopupHost {
 public:
  // Defined where OVNotificationWnd is complete: the menu's owner may delete it.
  OVPopupHost();
  OVPopupHost(const OVPopupHost&) = delete;
  OVPopupHost& operator=(const OVPopupHost&) = delete;
  // Empties popupWnd; deletes the menu ShowAsMenu made when it is still held.
  virtual ~OVPopupHost();

  // What GetContentSize reports.
  virtual SIZE GetPopupSize();
  // CreatePopupWindow (parent) into popupWnd; a live window is re-parented to parent and
  // returned, else an empty reference.
  virtual OVWndRef AttachPopupWindow(const OVWndRef& parent);
  // False without a live popup window. A rectangle (the parent's client coordinates)
  // that differs from the last one is stored and the window moved there; after an
  // empty one the window is first shown without activation and focused, and
  // OnPopupShown follows the move. True.
  virtual bool SetPopupRect(const RECT& rect);
  // With a live popup window: OnClosing (while notifyClosing is set), then, when the
  // window still lives, OnPopupClosed and popupWnd emptied. True.
  virtual bool ClosePopup();
  // While any embedded host answers true, the menu keeps its hot item. False here.
  virtual bool IsBusy();
  // The menu the host's window is embedded into (not owned).
  virtual void SetMenu(OVNotificationWnd* menu);
  // Shows the content as a popup menu anchored at anchor (screen coordinates) and runs
  // it until it ends. Clicks outside the menu within clickGuardMs of its opening that
  // land on the owner are let through (-1: no guard). True when the menu ended normally
  // and the host has cleaned up (OnPopupClosed, the menu deleted). False when *aborted
  // ends up set: the menu or the owner went away during the run (or the owner is no
  // framework window); nothing of the host is touched then, since it may be gone.
  virtual bool ShowAsMenu(const OVWndRef& owner, int context, const RECT& anchor, int clickGuardMs,
                          bool* aborted);
  // False without a menu of ShowAsMenu; true when that menu is inside a listener call
  // (which closes it); otherwise the menu is ended (its timers killed, its levels
  // released). True.
  virtual bool CloseMenu();

  // ---- Supplied by the implementing class ----
  virtual OVWndRef CreatePopupWindow(const OVWndRef& parent) = 0;
  virtual SIZE GetContentSize() = 0;
  virtual void OnPopupShown() = 0;
  virtual void OnClosing() = 0;
  virtual void OnPopupClosed() = 0;

  OVNotificationWnd* GetMenu() const { return menu_; }
  OVNotificationWnd* GetOwnMenu() const { return ownMenu_.Get(); }
  const RECT& GetPopupRect() const { return popupRect_; }
  int GetContext() const { return context_; }
  const OVWndRef& GetPopupWnd() const { return popupWnd_; }
  bool GetNotifyClosing() const { return notifyClosing_; }
  void SetNotifyClosing(bool notify) { notifyClosing_ = notify; }

 private:
  OVNotificationWnd* menu_ = nullptr;
  OVOwnedPtr<OVNotificationWnd> ownMenu_;
  RECT popupRect_{0, 0, 0, 0};
  int context_ = -1;
  bool notifyClosing_ = true;
  OVWndRef popupWnd_;
};
