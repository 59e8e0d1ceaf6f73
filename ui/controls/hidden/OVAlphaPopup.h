#pragma once
// OVAlphaPopup: the framework's hidden service window. A message-only window (no
// screen presence, never activated, never shown) that exists only to own timers and
// to receive posted messages on the UI thread. The popup menu controller
// (OVNotificationWnd) and the downloader's release-channel updater window derive from
// it; both pass the class name kClassName and the window name kWindowName.
//
// It adds no fields and keeps OVSystemWnd's name for the kind test. A window whose
// creation failed leaves a usable object: its timers then do nothing, and KillTimer
// reports success, so that a derived class may kill its timers in any state.
//
// Threading: the UI thread; the window, its timers and every message posted to it are
// handled on the thread that created it.

#include <windows.h>

#include "core/OVString.h"
#include "ui/framework/syswnd/OVSystemWnd.h"

class OVAlphaPopup : public OVSystemWnd {
 public:
  static constexpr const wchar_t* kClassName = L"Orvane Notification Class";
  static constexpr const wchar_t* kWindowName = L"Orvane Notification Window";

  // With create set, Create (className, windowName) at once.
  OVAlphaPopup(bool create, const OVString& className, const OVString& windowName);
  // Destroys the window before the base destructor runs.
  ~OVAlphaPopup() override;

  // The base operation only while the window exists; without a window, true and
  // nothing done.
  bool KillTimer(UINT_PTR id) override;
  // False without a window: a null window would make a thread timer instead.
  bool SetTimer(UINT_PTR id, UINT milliseconds) override;

  // True at once when the window exists. Otherwise a message-only window
  // (WS_EX_NOACTIVATE, WS_POPUP, empty rectangle, parent HWND_MESSAGE) of the class,
  // registered by the framework; the creation's answer.
  bool Create(const OVString& className, const OVString& windowName);

  // ---- Event operations ----
  // Every timer goes to OVSystemWnd::OnTimer; derived classes override it again.
  LRESULT OnTimer(UINT_PTR id) override;
};
