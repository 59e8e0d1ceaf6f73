// OVAlphaPopup: creation of the message-only window and its timer rules.

#include "ui/controls/hidden/OVAlphaPopup.h"

#include "ui/framework/windows/OVWndRef.h"

// Wraps one message-only window whose life follows the object: construction or a later Create
// makes it, destruction ends it. Construction drops Create's answer, so a caller learns of failure
// from IsWindow, the same test that guards both timer operations.
OVAlphaPopup::OVAlphaPopup(bool create, const OVString& className, const OVString& windowName) {
  if (create) Create(className, windowName);
}

// Called here, while this class's overrides still apply; a derived class's overrides are already
// out of reach.
OVAlphaPopup::~OVAlphaPopup() { Destroy(); }

bool OVAlphaPopup::KillTimer(UINT_PTR id) {
  if (!IsWindow()) return true;
  return OVSystemWnd::KillTimer(id);
}

bool OVAlphaPopup::SetTimer(UINT_PTR id, UINT milliseconds) {
  if (!IsWindow()) return false;
  return OVSystemWnd::SetTimer(id, milliseconds);
}

bool OVAlphaPopup::Create(const OVString& className, const OVString& windowName) {
  if (IsWindow()) return true;
  const RECT empty{0, 0, 0, 0};
  return OVSystemWnd::Create(WS_EX_NOACTIVATE, static_cast<const wchar_t*>(className), static_cast<const wchar_t*>(windowName), WS_POPUP, empty,
                             OVWndRef(HWND_MESSAGE, false), 0, nullptr, true, true);
}

LRESULT OVAlphaPopup::OnTimer(UINT_PTR id) { return OVSystemWnd::OnTimer(id); }
