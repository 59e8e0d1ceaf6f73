#pragma once
// OVMessageWnd: the framework window with a window procedure. All framework windows
// that own an HWND share one Win32 procedure, StaticWindowProc: it finds the object of
// the HWND through the window manager and calls the object's WindowProc, which turns
// each message into one operation of the event interface (OVWndEvents). An operation
// that does not handle its message itself forwards to DefaultProc, which calls the
// window's previous procedure (DefWindowProcW, a native control's procedure, or the
// procedure of a subclassed foreign window).
//
// The road of a message inside WindowProc: the bound handlers first (PreHandleMessage
// of OVEventWnd; when one ran, its result is the answer), then the private message
// 0x8898 (answered with the object's address), then the switch. Queued messages are
// offered before translation to PreTranslateKey of the target window and its
// ancestors, then to the process's message filter (PreTranslateMessage, registered as
// the filter of the shared message step TranslateAndDispatch).
//
// Subclassing: Subclass puts StaticWindowProc in front of a window's own procedure
// unless the window already answers 0x8898 (a framework window of this module or of
// another module's copy). Unsubclass gives the procedure back; when another procedure
// was installed on top of ours meanwhile, the previous procedure is recorded in the
// window manager's subclass map instead, so messages still reach it after the object
// is gone.
//
// The object joins its HWND in the window manager's map while attached; when the
// window is destroyed (WM_NCDESTROY) or the object deleted, it leaves the map, so a
// handle value Windows hands out again never reaches a stale object.
//
// Files: OVMessageWnd.cpp (attaching, subclassing, pre-translation),
// OVMessageWndDispatch.cpp (StaticWindowProc and the message switch).
//
// Threading: the thread that owns the window.

#include <windows.h>

#include "ui/framework/windows/OVBasicWnd.h"

class OVMessageWnd : public OVBasicWnd {
 public:
  // The private message of WM_APP + 1000 that reaches OnPrivateMessage.
  static constexpr UINT kPrivateMessage = 0x83E8;

  OVMessageWnd();
  // Gives a subclassed window its procedure back and leaves the HWND map.
  ~OVMessageWnd() override;

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;

  // Leaves the HWND map with the old handle and joins it with the new one (not 0);
  // attaching 0 also makes DefWindowProcW the previous procedure again.
  void AttachHwnd(HWND hwnd) override;

  // ---- Operations appended to the primary interface ----
  // False for a dead window. Otherwise true; StaticWindowProc goes in front of the
  // window's procedure unless the window answers 0x8898 already.
  virtual bool Subclass();
  // False (and DefWindowProcW as the previous procedure) when the window was not
  // subclassed or no longer answers 0x8898; otherwise the procedure is given back, or
  // recorded in the subclass map when another sits on top of ours. True then.
  virtual bool Unsubclass();
  // Attaches a window this object did not create and subclasses it: state 6.
  virtual bool AttachForeign(HWND hwnd);
  // Removes one queued message of that number for this window (all of them with all);
  // false when there was none.
  virtual bool RemovePendingMessages(UINT message, bool all);
  // The message switch into the event interface.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // WM_ERASEBKGND: whether DefaultProc answered non-zero.
  virtual bool OnEraseBkgnd(HDC dc);
  // WM_SETCURSOR: false, so the default procedure sets the cursor.
  virtual bool OnSetCursor(const OVWndRef& window, int hitTest, UINT mouseMessage);

  // ---- Event operations ----
  // The previous procedure with the message being dispatched.
  LRESULT DefaultProc() override;
  bool OnCreate(CREATESTRUCTW* create) override;  // true
  // WM_CLOSE destroys every framework window with a handle.
  LRESULT OnClose() override;

  // The Win32 procedure of every framework window class and subclassed window.
  static LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  WNDPROC GetPreviousProc() const { return previousProc_; }
  UINT GetCurrentMessage() const { return currentMessage_; }

 protected:
  WNDPROC previousProc_ = ::DefWindowProcW;
  UINT currentMessage_ = 0;
  WPARAM currentWParam_ = 0;
  LPARAM currentLParam_ = 0;

 private:
  // The WM_PAINT, WM_SETCURSOR and WM_COMMAND arms of the switch.
  LRESULT HandlePaint();
  LRESULT HandleSetCursor(WPARAM wParam, LPARAM lParam);
  LRESULT HandleCommand(WPARAM wParam);
};

// Whether hwnd is a live window that answers 0x8898 (a framework window of any module).
bool IsFrameworkWindow(HWND hwnd);

// Offers a queued message before translation: to PreTranslateKey of the window objects
// from the message's window up through its parents on the same thread (stopping after
// stop), then, with useProcessFilter, to the filter of the process record when the
// message's window belongs to the main thread. True when one took it.
bool PreTranslateMessage(MSG* message, HWND stop, bool useProcessFilter);

// The filter of the process record (OVProcessInfo::GetMessageFilter) points to an
// object of this shape; its first operation answers whether it took the message.
class OVProcessMessageFilter {
 public:
  virtual bool FilterMessage(MSG* message) = 0;

 protected:
  ~OVProcessMessageFilter() = default;
};

namespace ovui {

// The instance the framework registers its classes and creates its windows with: the
// current application's, else the module that holds this code.
HINSTANCE GetFrameworkInstance();

}  // namespace ovui
