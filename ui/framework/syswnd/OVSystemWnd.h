#pragma once
// OVSystemWnd: the first window class that makes its own Win32 window. Every framework
// window that owns an HWND (drawn windows, popups, dialogs, tooltips, native control
// wrappers) is created through Create: the class is registered when asked, the window
// is created under the thread's creation hook (so the object already sees WM_NCCREATE
// and WM_CREATE; OnCreate runs Initialize there) and attached to the object.
//
// Clicks: a press and a release less than 6 px apart make a click, delivered as
// OnClick 1 ms later (timer 5005) unless a double click comes first; a press within
// 4 px of a double click that came less than 500 ms before is a triple click
// (OnTripleClick). Windowless children receive all three through the composite.
//
// Cursor: WM_SETCURSOR asks GetCursorAt at the cursor; a non-zero answer is a system
// cursor id. Clipboard: a window whose IsClipboardViewer answers true joins the
// clipboard viewer chain while it exists and passes chain changes on.
//
// Files: OVSystemWnd.cpp (creation, destruction, clicks, cursor, clipboard chain,
// icon); RegisterWindowClass is in OVWindowClass.h, RunModalMessageLoop in
// OVModalLoop.h.
//
// Threading: the thread that creates the window owns it; windows of several threads
// may be created at the same time (the creation state is per thread).

#include <windows.h>

#include "core/OVHandle.h"
#include "ui/framework/dispatch/OVMessageWnd.h"

class OVSystemWnd : public OVMessageWnd {
 public:
  static constexpr UINT_PTR kTimerClick = 5005;
  // A press and release closer than this (Euclidean, px) make a click.
  static constexpr double kClickDistance = 6.0;
  // A press this close (px, each axis) to a double click within kTripleClickMs of it
  // makes a triple click.
  static constexpr int kTripleClickDistance = 4;
  static constexpr DWORD kTripleClickMs = 500;

  OVSystemWnd();
  // A window still existing is destroyed with its object.
  ~OVSystemWnd() override;

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;

  // Creates the window: ex-style, Win32 class, title, style, rect (in the parent's
  // client coordinates, screen coordinates without a parent), the parent (a windowless
  // parent stays the logical parent, its nearest window with an HWND becomes the Win32
  // parent; a reference wrapping HWND_MESSAGE makes a message-only window), the menu or
  // control id, the creation parameter. registerClass registers the class with the
  // framework's procedure first; hook attaches the object before the first creation
  // message. False when the object has a window already or creation failed.
  bool Create(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, const RECT& rect,
              const OVWndRef& parent, UINT_PTR menuOrId, void* parameter, bool registerClass, bool hook);
  // A visible child window without title or size, not activated by clicks.
  bool CreateChild(const OVWndRef& parent, const wchar_t* className);
  // A child window clipping its children, for hosting controls; visible when asked.
  bool CreateSimple(const OVWndRef& parent, const wchar_t* className, bool visible);
  // Creates the window where parent's child with placeholderId lies, hides the
  // placeholder and shows this window right behind it. False without the placeholder.
  bool CreateInPlaceOf(int placeholderId, DWORD exStyle, const wchar_t* className, const wchar_t* title,
                       DWORD style, const OVWndRef& parent, UINT_PTR menuOrId, void* parameter,
                       bool registerClass, bool hook);

  // In state 2: states 3 and 4 around the teardown (KillAllTimers). Then DestroyWindow,
  // the handle detached in any case, and OnDestroyed when DestroyWindow succeeded.
  bool Destroy() override;
  // Moves the window; with lay-out-after-positioning set, lays it out again unless the
  // move did (WM_SIZE).
  bool SetWindowPos(const RECT& rect, UINT flags, const OVWndRef& insertAfter) override;
  // The cursor GetCursorAt names for the cursor's point; false for 0.
  bool OnSetCursor(const OVWndRef& window, int hitTest, UINT mouseMessage) override;

  // ---- Operations appended to the primary interface ----
  // After DestroyWindow succeeded; nothing here.
  virtual void OnDestroyed();
  // Whether the window joins the clipboard viewer chain; false here.
  virtual bool IsClipboardViewer();

  // The program icon ("Application.ico" of the installation's art) as the big icon,
  // the small one cleared. False without a window, the settings service or the file.
  bool SetApplicationIcon();

  // ---- Event operations ----
  // States 1 and 2 around Initialize; joins the clipboard chain when asked. True.
  bool OnCreate(CREATESTRUCTW* create) override;
  // Leaves the clipboard chain; the teardown when still created; then forwarded.
  LRESULT OnDestroy() override;
  // Timer 5005 delivers the deferred click; others go to the composite.
  LRESULT OnTimer(UINT_PTR id) override;
  LRESULT OnLButtonDown(int x, int y) override;
  LRESULT OnLButtonUp(int x, int y) override;
  void OnLButtonDblClk(int x, int y) override;
  LRESULT OnChangeCbChain(const OVWndRef& removed, const OVWndRef& next) override;

  const OVWndRef& GetNextClipboardViewer() const { return nextViewer_; }
  OVPoint GetPressPoint() const { return pressPoint_; }

 private:
  // The teardown of a created window: states 3 and 4 around KillAllTimers.
  void TearDown();

  OVWndRef nextViewer_;
  OVPoint lastDoubleClick_{0, 0};
  DWORD lastDoubleClickTick_ = 0;
  OVPoint pressPoint_{-1, -1};
  OVIconHandle icon_;
};

namespace ovui {

// The tick count the click timing reads (GetTickCount unless replaced); tests replace
// it to place double and triple clicks in time without waiting. Returns the previous
// source; null restores GetTickCount.
using OVTickSource = DWORD (*)();
OVTickSource SetClickTickSource(OVTickSource source);

}  // namespace ovui
