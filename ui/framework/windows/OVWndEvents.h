#pragma once
// OVWndEvents: the event interface of every window object. The window procedure turns
// each Win32 message into a call of one of these operations, and the framework calls
// the ones without a message (drawing of windowless children, layout, hover tracking,
// synthesised clicks) itself. Subclasses override handlers in this fixed slot order.
//
// "Forward" below means: return DefaultProc (), which calls the window's previous
// window procedure with the message being dispatched; here, without a window procedure,
// it answers 0. Points are client coordinates unless noted. Unless an operation names a
// result, the window procedure answers its message with 0.
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVString.h"
#include "ui/framework/drawing/OVOffscreenImage.h"

class OVRect;
class OVWnd;
class OVWndRef;

class OVWndEvents {
 public:
  // 0: every message the switch does not handle; 0 here.
  virtual LRESULT DefaultProc();
  // 1: a queued message before translation; true when handled. False here.
  virtual bool PreTranslateKey(MSG* message);
  // 2: WM_CREATE; false makes the creation fail. True here.
  virtual bool OnCreate(CREATESTRUCTW* create);
  virtual LRESULT OnDestroy();                                   // 3: forward
  virtual LRESULT OnClose();                                     // 4: forward
  virtual LRESULT OnNcDestroy();                                 // 5: forward
  virtual LRESULT OnNcCalcSize(bool calcValidRects, LPARAM lParam);  // 6: forward
  virtual LRESULT OnShowWindow(bool show, int status);           // 7: forward
  virtual LRESULT OnEnable(bool enable);                         // 8: forward
  virtual LRESULT OnWindowPosChanging(WINDOWPOS* position);      // 9: forward
  virtual LRESULT OnWindowPosChanged(WINDOWPOS* position);       // 10: forward
  // 11: forward (OVCoreWnd: the hover-tip timers 5000, 5003 and 5004).
  virtual LRESULT OnTimer(UINT_PTR id);
  // 12: WM_PAINT inside BeginPaint/EndPaint; nothing here.
  virtual void OnPaint(HDC dc, const RECT& update);
  // 13: painting of a windowless child into the canvas at rect, with the cursor in its
  // client coordinates; true here.
  virtual bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY);
  // 14: before painting, with the cursor point; nothing here.
  virtual void UpdateVisualState(int x, int y);
  // 15: the window's share of Relayout; nothing here.
  virtual void OnLayout(OVRect* layout);
  // 16: WM_SIZE (the window procedure relayouts afterwards); forward.
  virtual LRESULT OnSize(int sizeType, int width, int height);
  virtual LRESULT OnSizing(int edge, RECT* rect);                // 17: forward
  virtual LRESULT OnMoving(RECT* rect);                          // 18: forward
  virtual LRESULT OnGetMinMaxInfo(MINMAXINFO* info);             // 19: forward
  // 20: forward (OVCoreWnd: hover tracking first).
  virtual LRESULT OnMouseMove(int x, int y);
  // 21-23: hover tracking without a message; nothing here.
  virtual void TrackMouse(int x, int y);
  virtual void OnMouseEnter();
  virtual void OnMouseLeave();
  // 24-31: buttons; forward (OVCoreWnd: hover tips first on the left button).
  virtual LRESULT OnLButtonDown(int x, int y);
  virtual LRESULT OnLButtonUp(int x, int y);
  virtual LRESULT OnMButtonDown(int x, int y);
  virtual LRESULT OnMButtonUp(int x, int y);
  virtual LRESULT OnRButtonDown(int x, int y);
  virtual LRESULT OnRButtonUp(int x, int y);
  virtual LRESULT OnXButtonDown(int x, int y, int button);
  virtual LRESULT OnXButtonUp(int x, int y, int button);
  // 32-34: the deferred click, the double and the triple click; nothing here.
  virtual void OnClick(int x, int y);
  virtual void OnLButtonDblClk(int x, int y);
  virtual void OnTripleClick(int x, int y);
  // 35-36: delta (receivers read its low 16 bits as signed) and the point in client
  // coordinates; forward.
  virtual LRESULT OnMouseWheel(int delta, int x, int y);
  virtual LRESULT OnMouseHWheel(int delta, int x, int y);
  virtual LRESULT OnCaptureChanged(const OVWndRef& window);      // 37: forward
  virtual LRESULT OnNcHitTest(int screenX, int screenY);         // 38: forward, result used
  virtual LRESULT OnNcMouseMove(int x, int y);                   // 39: forward
  // 40-42: virtual key or character, repeat count, flags; forward.
  virtual LRESULT OnKeyDown(int key, int repeat, int flags);
  virtual LRESULT OnKeyUp(int key, int repeat, int flags);
  virtual LRESULT OnChar(int character, int repeat, int flags);
  virtual void OnFlick(int x, int y, int direction);             // 43: nothing
  // 44-45: request, position, the scroll bar; forward.
  virtual LRESULT OnVScroll(int request, int position, const OVWndRef& scrollBar);
  virtual LRESULT OnHScroll(int request, int position, const OVWndRef& scrollBar);
  // 46: the clicked window and the screen point ((-1, -1) from the keyboard); false
  // lets the default procedure answer. False here.
  virtual bool OnContextMenu(const OVWndRef& window, int screenX, int screenY);
  virtual LRESULT OnSetFocus(const OVWndRef& lostFocus);         // 47: forward
  virtual LRESULT OnKillFocus(const OVWndRef& getsFocus);        // 48: forward
  virtual LRESULT OnActivateApp(bool active, DWORD threadId);    // 49: forward
  virtual LRESULT OnActivate(int state, const OVWndRef& other, bool minimised);  // 50: forward
  // 51: the default procedure's answer is not 0.
  virtual bool OnNcActivate(bool active);
  // 52: the cursor for a point; 0 (the host's default cursor) here.
  virtual int GetCursorAt(int x, int y);
  virtual LRESULT OnGetFont();                                   // 53: forward, result used
  virtual LRESULT OnGetDlgCode();                                // 54: forward, result used
  virtual LRESULT OnDrawClipboard();                             // 55: forward
  virtual LRESULT OnChangeCbChain(const OVWndRef& removed, const OVWndRef& next);  // 56
  virtual bool OnQueryEndSession();                              // 57: default's answer
  virtual LRESULT OnEndSession(bool ending);                     // 58: forward
  virtual LRESULT OnPowerBroadcast(WPARAM event);                // 59: forward, result used
  virtual bool OnDeviceChange(WPARAM event, LPARAM data);        // 60: default's answer
  virtual LRESULT OnDisplayChange(int bitsPerPixel, int width, int height);  // 61: forward
  virtual LRESULT OnSysColorChange();                            // 62: forward
  virtual LRESULT OnHotKey(WPARAM wParam, LPARAM lParam);        // 63: forward
  // 64: a picture of what a drag from this window carries (*picture replaced; the
  // caller destroys it) and the hot spot in client coordinates; false here.
  virtual bool CreateDragImage(OVPicture** picture, POINT* hotSpot);
  virtual LRESULT OnAppCommand(WPARAM wParam, LPARAM lParam);    // 65: forward
  virtual LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);    // 66: forward
  virtual LRESULT OnPrivateMessage(WPARAM wParam, LPARAM lParam);  // 67: 0
  // 68-74: WM_COMMAND by notification code, with the control id; nothing here.
  virtual void OnCommand(int id);             // code 0
  virtual void OnCommandNotify1800(int id);   // code 0x1800
  virtual void OnSelChange(int id);           // code 1, after OnCommandCode1
  virtual void OnDoubleClicked(int id);       // code 2
  virtual void OnEditChange(int id);          // code 0x300 (EN_CHANGE)
  virtual void OnEditKillFocus(int id);       // code 0x200 (EN_KILLFOCUS)
  virtual void OnCommandCode1(int id);        // code 1
  // 75: WM_NOTIFY; *result is the message's answer. Nothing here.
  virtual void OnNotify(int id, int code, NMHDR* header, LRESULT* result);
  // 76: not called by the window procedure; false here.
  virtual bool OnOtherEvent(int code, const OVString& text);

  // The primary interface of this window object.
  OVWnd* GetWnd();

 protected:
  OVWndEvents() = default;
  ~OVWndEvents() = default;
};
