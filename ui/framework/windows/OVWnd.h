#pragma once
// OVWnd: the primary interface of every window of the framework, whether it owns a
// Win32 window handle (the HWND branch, OVBasicWnd and below) or is drawn by a parent as
// a windowless control. The rest of the system calls windows through this table without
// knowing the concrete class. Every window object also carries the event interface
// (OVWndEvents); GetEvents and OVWndEvents::GetWnd lead from either to the other.
//
// The order of the virtual operations is fixed (the classes below append theirs after
// these): every window class begins with GetClassName, IsKindOf and the destructor, and
// the kind test compares class-name strings up the chain instead of using the
// language's type information. A class that adds no name of its own answers with its
// base's name. Abstract operations are filled by OVCoreWnd, the HWND branch and the
// windowless controls; none is ever called on a class that does not fill it.
//
// Coordinates are 32-bit signed; rectangles are left, top, right, bottom with right and
// bottom exclusive. OVWndRef is the framework's window handle: operations that hand a
// window to another pass one.
//
// Threading: windows are created, used and destroyed on the UI thread.

#include <windows.h>

#include <cstdint>

// windows.h makes GetNextWindow a two-argument alias of GetWindow, which would take over
// the window operation of that name.
#undef GetNextWindow

#include "core/OVString.h"
#include "ui/framework/layout/OVPoint.h"

class OVWnd;
class OVWndEvents;
class OVWndRef;
class OVCompositeWnd;

// Told when a window object is deleted (OVCoreWnd's destructor). OVWndRef and
// OVWndDestroyWatch implement it.
class OVWndDestroyListener {
 public:
  virtual void OnWindowDestroyed(OVWnd* window) = 0;

 protected:
  ~OVWndDestroyListener() = default;
};

// The argument of GetPreferredSize: an offered width (or -1), an offered height
// (always -1 from the layout), and what is wanted: kWantHeight or kWantWidth. The answer
// holds -1 in the wanted component when the window has no preference.
struct OVSizeQuery {
  static constexpr int kWantHeight = 2;
  static constexpr int kWantWidth = 4;
  int width = -1;
  int height = -1;
  int wanted = 0;
};

// Parent chains longer than this can only be cycles made by mistake; walks up a chain stop
// there.
constexpr int kOVMaxParentDepth = 1024;

// Lifecycle states (OVWnd::GetState).
enum OVWndState : int {
  kOVWndConstructed = 0,     // no window yet
  kOVWndCreating = 1,        // set before Initialize runs
  kOVWndCreated = 2,
  kOVWndDestroying = 3,      // while the window's timers and children are torn down
  kOVWndDestroyed = 4,
  kOVWndTemporaryWrapper = 5,  // an OVBasicWnd a reference made around a foreign HWND
  kOVWndAttachedForeign = 6,   // a foreign HWND attached and subclassed
};

// Hover-tip ids are any non-zero value a window chooses in GetTipIdAt; the button family
// uses the control's own address, so they are pointer-sized.
using OVTipId = uintptr_t;

class OVWnd {
 public:
  // 0-2: the kind test and the destructor.
  virtual const char* GetClassName() const;
  // Exact, case-sensitive comparison with this class's name, then the base's test.
  virtual bool IsKindOf(const char* className) const;
  virtual ~OVWnd() = default;

  // 3-12: handle, state, thread.
  virtual HWND GetHwnd();          // 0
  virtual bool IsWindow();         // false
  virtual int GetState() = 0;
  virtual bool IsCreated() = 0;
  // State 4, or also 3 when countDestroying.
  virtual bool IsDestroyed(bool countDestroying) = 0;
  virtual bool IsAttachedForeign() = 0;
  virtual DWORD GetThreadId() = 0;
  virtual bool IsCurrentThread();  // GetThreadId is the calling thread's
  virtual DWORD GetProcessId() = 0;
  virtual bool IsCurrentProcess();

  // 13-18: lifetime and frame.
  virtual void Initialize();       // called once the window exists; nothing here
  virtual void KillAllTimers();    // nothing here; composites tear down their children
  virtual bool Destroy();          // false
  virtual OVString GetWin32ClassName();  // empty
  virtual bool IsZoomed();         // false
  virtual bool IsIconic();         // false

  // 19-25: enabling and showing.
  virtual bool Enable(bool enable) = 0;
  virtual bool IsEnabled(bool withParents) = 0;
  virtual bool Show(int showCommand) = 0;
  virtual bool IsVisible(bool withParents) = 0;
  // IsVisible without parents and a client rectangle that is not empty.
  virtual bool IsShowing();
  virtual bool IsPopup();          // false
  virtual bool IsChild(const OVWndRef& window);  // false

  // 26-35: text, size, position, style, messages.
  virtual OVString GetText();      // empty
  virtual void SetText(const wchar_t* text);  // nothing
  virtual SIZE GetPreferredSize(const OVSizeQuery& query);  // (-1, -1): none
  virtual bool SetWindowPos(const RECT& rect, UINT flags, const OVWndRef& insertAfter) = 0;
  virtual DWORD GetStyle();        // 0
  virtual DWORD GetExStyle();      // 0
  // Clears remove, sets add; extra SetWindowPos flags. True when the style changed.
  virtual bool ModifyStyle(DWORD remove, DWORD add, UINT swpFlags);    // false
  virtual bool ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags);  // false
  virtual LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam);  // 0
  virtual bool PostMessage(UINT message, WPARAM wParam, LPARAM lParam);     // false

  // 36-44: rectangles and painting.
  virtual RECT GetWindowRect() = 0;     // screen coordinates
  virtual RECT GetClientRect() = 0;
  virtual RECT GetRectInParent() = 0;   // in the parent's client coordinates
  // GetRectInParent moved by GetOffsetInHost.
  virtual RECT GetRectInHost();
  // Top-left corner of GetWindowRect.
  virtual OVPoint GetScreenOrigin();
  // Sum of the top-left corners of GetRectInParent of every ancestor from the parent up
  // to (not including) the host: where a windowless window's parent lies in its host.
  virtual OVPoint GetOffsetInHost();
  // Left, top, right and bottom frame widths; all 0.
  virtual RECT GetFrameMargins();
  virtual void Invalidate(bool updateNow, const RECT* rect, bool allChildren) = 0;
  virtual void Update();           // nothing

  // 45-56: relations.
  virtual OVWndRef GetParent() = 0;
  virtual void SetParent(const OVWndRef& parent) = 0;
  virtual void RefreshParent();    // nothing
  virtual bool ContainsWindow(const OVWndRef& window) = 0;
  // The nearest window with an HWND from this window (includeSelf) or from its parent
  // upward; empty when there is none.
  virtual OVWndRef GetHost(bool includeSelf);
  virtual OVWndRef GetWindow(UINT command);      // empty
  virtual OVWndRef GetTopChild();                // empty
  virtual OVWndRef GetNextWindow(UINT command);  // empty
  virtual OVWndRef GetLastActivePopup();         // empty
  virtual OVWndRef GetDlgItem(int id);           // empty
  virtual int GetDlgCtrlID();      // 0
  virtual void SetDlgCtrlID(int id);  // nothing

  // 57-67: capture, focus, timers, keys, fades.
  virtual bool HasCapture() = 0;
  virtual void SetCapture() = 0;
  virtual void ReleaseCapture() = 0;
  virtual void SetFocus() = 0;
  virtual bool HasFocus(bool deep) = 0;
  virtual bool SetTimer(UINT_PTR id, UINT milliseconds) = 0;
  virtual bool KillTimer(UINT_PTR id) = 0;
  virtual bool WantsKey(int virtualKey);  // false
  virtual bool CanTakeFocus() = 0;
  // Fades the rectangle's present look out over the duration; false here.
  virtual bool StartCrossFade(int milliseconds, const RECT* rect);
  virtual void EndCrossFades();    // nothing

  // 68-73: destroy listeners, hit tests, hover tips.
  virtual void AddDestroyListener(OVWndDestroyListener* listener);     // nothing
  virtual void RemoveDestroyListener(OVWndDestroyListener* listener);  // nothing
  virtual bool HitTest(int x, int y, bool visibleAndEnabledOnly) = 0;
  virtual bool HitTestInParent(int x, int y, bool visibleAndEnabledOnly) = 0;
  virtual OVTipId GetTipIdAt(int x, int y) = 0;
  virtual bool ShowTip(OVTipId id) = 0;

  // ---- Non-virtual operations ----
  // Runs the destructor; frees the object when bit 0 of flags is set (objects whose
  // storage the caller manages pass 0).
  void DeleteInstance(int flags);
  // The event interface of this window object.
  OVWndEvents* GetEvents();

  // Client <-> screen: add or subtract GetScreenOrigin.
  void ClientToScreen(OVPoint& point);
  void ClientToScreenRect(RECT& rect);
  void ScreenToClient(OVPoint& point);
  void ScreenToClientRect(RECT& rect);
  // Client <-> parent: add or subtract the top-left corner of GetRectInParent.
  void ClientToParent(OVPoint& point);
  void ClientToParentRect(RECT& rect);
  void ParentToClient(OVPoint& point);
  void ParentToClientRect(RECT& rect);
  // This window when its kind test accepts "OVCompositeWnd", else null.
  OVCompositeWnd* AsComposite();

  // References to system windows, each made with the ask flag set.
  // The window of GetFocus; a composite's focused windowless child (deep) replaces it.
  static OVWndRef GetFocusWindow();
  static OVWndRef GetDesktop();
  static OVWndRef GetForeground();
  static OVWndRef GetCaptureWindow();
  // WindowFromPoint of a screen point, not descending into windowless children.
  static OVWndRef FromPoint(const OVPoint& screenPoint);

 protected:
  OVWnd() = default;
  OVWnd(const OVWnd&) = delete;
  OVWnd& operator=(const OVWnd&) = delete;
};

// Whether a and b are the same window: both empty, both tracking the same object, or
// both giving the same HWND. Unlike OVWndRef's equality this is symmetric.
bool IsSameWindow(const OVWndRef& a, const OVWndRef& b);
