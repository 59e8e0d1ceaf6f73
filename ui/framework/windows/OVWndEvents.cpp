// The event interface's base behaviour: forward to DefaultProc or do nothing.

#include "ui/framework/windows/OVWndEvents.h"

#include "ui/framework/windows/OVCoreWnd.h"

// Supplies the fallback answers a window object gives for events its class does not override.
// Handlers with an LRESULT result mostly return DefaultProc(), a virtual call, so a subclass that
// replaces DefaultProc changes the outcome of those handlers at once. DefaultProc takes no
// arguments, so a handler's own parameters are not passed along to it. Notifications without a
// result do nothing, and a few handlers give a fixed answer without consulting DefaultProc. No
// state is kept here.
LRESULT OVWndEvents::DefaultProc() { return 0; }
bool OVWndEvents::PreTranslateKey(MSG*) { return false; }
// Answers true directly: going through DefaultProc() != 0 would turn the base answer 0 into false,
// and that makes the creation fail.
bool OVWndEvents::OnCreate(CREATESTRUCTW*) { return true; }
LRESULT OVWndEvents::OnDestroy() { return DefaultProc(); }
LRESULT OVWndEvents::OnClose() { return DefaultProc(); }
LRESULT OVWndEvents::OnNcDestroy() { return DefaultProc(); }
LRESULT OVWndEvents::OnNcCalcSize(bool, LPARAM) { return DefaultProc(); }
LRESULT OVWndEvents::OnShowWindow(bool, int) { return DefaultProc(); }
LRESULT OVWndEvents::OnEnable(bool) { return DefaultProc(); }
LRESULT OVWndEvents::OnWindowPosChanging(WINDOWPOS*) { return DefaultProc(); }
LRESULT OVWndEvents::OnWindowPosChanged(WINDOWPOS*) { return DefaultProc(); }
LRESULT OVWndEvents::OnTimer(UINT_PTR) { return DefaultProc(); }
// Does not forward, so a class that relies on the previous window procedure to paint has to call
// DefaultProc from its own override.
void OVWndEvents::OnPaint(HDC, const RECT&) {}
bool OVWndEvents::OnDraw(OVCanvas*, const RECT&, int, int) { return true; }
void OVWndEvents::UpdateVisualState(int, int) {}
void OVWndEvents::OnLayout(OVRect*) {}
LRESULT OVWndEvents::OnSize(int, int, int) { return DefaultProc(); }
LRESULT OVWndEvents::OnSizing(int, RECT*) { return DefaultProc(); }
LRESULT OVWndEvents::OnMoving(RECT*) { return DefaultProc(); }
LRESULT OVWndEvents::OnGetMinMaxInfo(MINMAXINFO*) { return DefaultProc(); }
LRESULT OVWndEvents::OnMouseMove(int, int) { return DefaultProc(); }
void OVWndEvents::TrackMouse(int, int) {}
void OVWndEvents::OnMouseEnter() {}
void OVWndEvents::OnMouseLeave() {}
LRESULT OVWndEvents::OnLButtonDown(int, int) { return DefaultProc(); }
LRESULT OVWndEvents::OnLButtonUp(int, int) { return DefaultProc(); }
LRESULT OVWndEvents::OnMButtonDown(int, int) { return DefaultProc(); }
LRESULT OVWndEvents::OnMButtonUp(int, int) { return DefaultProc(); }
LRESULT OVWndEvents::OnRButtonDown(int, int) { return DefaultProc(); }
LRESULT OVWndEvents::OnRButtonUp(int, int) { return DefaultProc(); }
LRESULT OVWndEvents::OnXButtonDown(int, int, int) { return DefaultProc(); }
LRESULT OVWndEvents::OnXButtonUp(int, int, int) { return DefaultProc(); }
void OVWndEvents::OnClick(int, int) {}
void OVWndEvents::OnLButtonDblClk(int, int) {}
void OVWndEvents::OnTripleClick(int, int) {}
LRESULT OVWndEvents::OnMouseWheel(int, int, int) { return DefaultProc(); }
LRESULT OVWndEvents::OnMouseHWheel(int, int, int) { return DefaultProc(); }
LRESULT OVWndEvents::OnCaptureChanged(const OVWndRef&) { return DefaultProc(); }
// With the base DefaultProc the answer is 0, which is HTNOWHERE in Win32.
LRESULT OVWndEvents::OnNcHitTest(int, int) { return DefaultProc(); }
LRESULT OVWndEvents::OnNcMouseMove(int, int) { return DefaultProc(); }
LRESULT OVWndEvents::OnKeyDown(int, int, int) { return DefaultProc(); }
LRESULT OVWndEvents::OnKeyUp(int, int, int) { return DefaultProc(); }
LRESULT OVWndEvents::OnChar(int, int, int) { return DefaultProc(); }
void OVWndEvents::OnFlick(int, int, int) {}
LRESULT OVWndEvents::OnVScroll(int, int, const OVWndRef&) { return DefaultProc(); }
LRESULT OVWndEvents::OnHScroll(int, int, const OVWndRef&) { return DefaultProc(); }
// DefaultProc is not called here because false already hands the message to the default procedure;
// doing both would run it twice.
bool OVWndEvents::OnContextMenu(const OVWndRef&, int, int) { return false; }
LRESULT OVWndEvents::OnSetFocus(const OVWndRef&) { return DefaultProc(); }
LRESULT OVWndEvents::OnKillFocus(const OVWndRef&) { return DefaultProc(); }
LRESULT OVWndEvents::OnActivateApp(bool, DWORD) { return DefaultProc(); }
LRESULT OVWndEvents::OnActivate(int, const OVWndRef&, bool) { return DefaultProc(); }
// The LRESULT is reduced to a bool: 1 gives true, 0 gives false. Win32 reads false as a refusal
// when the caption is about to turn inactive.
bool OVWndEvents::OnNcActivate(bool) { return DefaultProc() != 0; }
int OVWndEvents::GetCursorAt(int, int) { return 0; }
LRESULT OVWndEvents::OnGetFont() { return DefaultProc(); }
LRESULT OVWndEvents::OnGetDlgCode() { return DefaultProc(); }
LRESULT OVWndEvents::OnDrawClipboard() { return DefaultProc(); }
LRESULT OVWndEvents::OnChangeCbChain(const OVWndRef&, const OVWndRef&) { return DefaultProc(); }
// If DefaultProc is not overridden, its 0 becomes false, which tells Windows that this window
// objects to ending the session.
bool OVWndEvents::OnQueryEndSession() { return DefaultProc() != 0; }
LRESULT OVWndEvents::OnEndSession(bool) { return DefaultProc(); }
LRESULT OVWndEvents::OnPowerBroadcast(WPARAM) { return DefaultProc(); }
bool OVWndEvents::OnDeviceChange(WPARAM, LPARAM) { return DefaultProc() != 0; }
LRESULT OVWndEvents::OnDisplayChange(int, int, int) { return DefaultProc(); }
LRESULT OVWndEvents::OnSysColorChange() { return DefaultProc(); }
LRESULT OVWndEvents::OnHotKey(WPARAM, LPARAM) { return DefaultProc(); }
// Both out parameters stay untouched, so a caller may read them only after a true result.
bool OVWndEvents::CreateDragImage(OVPicture**, POINT*) { return false; }
LRESULT OVWndEvents::OnAppCommand(WPARAM, LPARAM) { return DefaultProc(); }
LRESULT OVWndEvents::OnSysCommand(WPARAM, LPARAM) { return DefaultProc(); }
// Unlike its neighbours this skips DefaultProc, so the previous window procedure is not called
// from here.
LRESULT OVWndEvents::OnPrivateMessage(WPARAM, LPARAM) { return 0; }
void OVWndEvents::OnCommand(int) {}
void OVWndEvents::OnCommandNotify1800(int) {}
void OVWndEvents::OnSelChange(int) {}
void OVWndEvents::OnDoubleClicked(int) {}
void OVWndEvents::OnEditChange(int) {}
void OVWndEvents::OnEditKillFocus(int) {}
void OVWndEvents::OnCommandCode1(int) {}
// Does not write *result, so the answer stays whatever the caller stored there before the call.
void OVWndEvents::OnNotify(int, int, NMHDR*, LRESULT*) {}
bool OVWndEvents::OnOtherEvent(int, const OVString&) { return false; }

// OVWndEvents has no base class linking it to OVWnd, so the step to the primary interface is left
// to OVCoreWnd. GetWnd is not virtual, so subclasses cannot redirect it.
OVWnd* OVWndEvents::GetWnd() { return OVCoreWnd::FromEvents(this); }
