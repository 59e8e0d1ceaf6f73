#pragma once
// OVBasicWnd: the first class of the HWND branch. It implements the primary interface on
// a Win32 window handle, mostly one Win32 call per operation. It serves as the base of
// every framework window that owns an HWND, and on its own as the temporary wrapper that
// a window reference makes around a foreign HWND (state 5): such a wrapper is never in
// the HWND map, never owns the window and destroys it only when Destroy is called on it.
//
// Visibility is the window's logical visibility (the shown flag): it is what IsVisible
// answers, without asking Windows; the constructor, AttachHwnd and Show set it.
//
// Threading: the thread that owns the window.

#include <windows.h>

#include "interfaces/OVImageServices.h"
#include "ui/framework/layout/OVOwnedRef.h"
#include "ui/framework/windows/OVEventWnd.h"

class OVBasicWnd : public OVEventWnd {
 public:
  // Framework flags of SetWindowPos choosing the Z-order target.
  static constexpr UINT kPosTop = 0x1000000;
  static constexpr UINT kPosTopmost = 0x2000000;
  static constexpr UINT kPosNotTopmost = 0x4000000;
  static constexpr UINT kPosBottom = 0x8000000;

  // A wrapper of hwnd (state 5) when hwnd is not 0; state 0 without one.
  explicit OVBasicWnd(HWND hwnd);

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;

  HWND GetHwnd() override { return hwnd_; }
  bool IsWindow() override { return ::IsWindow(hwnd_) != FALSE; }
  DWORD GetThreadId() override;
  DWORD GetProcessId() override;
  // True without a window, else whether DestroyWindow succeeded.
  bool Destroy() override;
  OVString GetWin32ClassName() override;
  bool IsZoomed() override { return ::IsZoomed(hwnd_) != FALSE; }
  bool IsIconic() override { return ::IsIconic(hwnd_) != FALSE; }
  bool Enable(bool enable) override { return ::EnableWindow(hwnd_, enable) != FALSE; }
  // IsWindowEnabled; with parents also false once an ancestor is disabled.
  bool IsEnabled(bool withParents) override;
  // Sets the shown flag; a window shown inside a hidden windowless control stays
  // hidden (but is marked shown). ShowWindow's answer.
  bool Show(int showCommand) override;
  // The shown flag; with parents also false once an ancestor is hidden.
  bool IsVisible(bool withParents) override;
  bool IsPopup() override { return (GetStyle() & WS_POPUP) != 0; }
  bool IsChild(const OVWndRef& window) override;
  OVString GetText() override;
  void SetText(const wchar_t* text) override { ::SetWindowTextW(hwnd_, text); }
  // The rectangle in the logical parent's coordinates; the flags kPos* pick the
  // Z-order, without them and without insertAfter the Z-order stays.
  bool SetWindowPos(const RECT& rect, UINT flags, const OVWndRef& insertAfter) override;
  DWORD GetStyle() override;
  DWORD GetExStyle() override;
  bool ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) override;
  bool ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) override;
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  RECT GetWindowRect() override;
  RECT GetClientRect() override;
  // The window rectangle in the parent's client coordinates (screen without a parent).
  RECT GetRectInParent() override;
  OVPoint GetScreenOrigin() override;
  // From WM_NCCALCSIZE on (0, 0, 640, 480).
  RECT GetFrameMargins() override;
  void Invalidate(bool updateNow, const RECT* rect, bool allChildren) override;
  void Update() override { ::UpdateWindow(hwnd_); }
  // The parent field, filled from the Win32 parent on first use.
  OVWndRef GetParent() override;
  // Stores the reference, then makes its host the Win32 parent.
  void SetParent(const OVWndRef& parent) override;
  void RefreshParent() override;
  bool ContainsWindow(const OVWndRef& window) override;
  OVWndRef GetWindow(UINT command) override;
  OVWndRef GetTopChild() override;
  OVWndRef GetNextWindow(UINT command) override;
  OVWndRef GetLastActivePopup() override;
  OVWndRef GetDlgItem(int id) override;
  int GetDlgCtrlID() override { return ::GetDlgCtrlID(hwnd_); }
  void SetDlgCtrlID(int id) override;
  bool HasCapture() override;
  void SetCapture() override { ::SetCapture(hwnd_); }
  void ReleaseCapture() override { ::ReleaseCapture(); }
  void SetFocus() override { ::SetFocus(hwnd_); }
  bool HasFocus(bool deep) override;
  bool SetTimer(UINT_PTR id, UINT milliseconds) override;
  bool KillTimer(UINT_PTR id) override { return ::KillTimer(hwnd_, id) != FALSE; }
  // Tab with DLGC_WANTTAB, the arrows with DLGC_WANTARROWS.
  bool WantsKey(int virtualKey) override;
  // A live, enabled, visible tab stop with a non-empty client rectangle.
  bool CanTakeFocus() override;

  // ---- Operations appended by the HWND branch ----
  virtual bool IsValidWindow();
  // Stores hwnd and its visibility (the window manager's map follows in OVMessageWnd).
  virtual void AttachHwnd(HWND hwnd);
  // A new font over WM_GETFONT's handle, owned by the holder.
  virtual void GetFont(OVOwnedRef<OVFont>& font);
  // WM_SETFONT with the font's handle (0 for none).
  virtual void SetFont(OVFont* font, bool redraw);
  // SetWindowPos in the logical parent's coordinates (moved by GetOffsetInHost), showing
  // and hiding through Show.
  virtual bool SetWindowPosRaw(const OVWndRef& insertAfter, int x, int y, int width, int height,
                               UINT flags);

  // ---- Further operations, one Win32 call each ----
  // InvalidateRect of the whole window.
  bool InvalidateAll(bool erase) { return ::InvalidateRect(hwnd_, nullptr, erase) != FALSE; }
  bool InvalidateRect(const RECT* rect, bool erase) { return ::InvalidateRect(hwnd_, rect, erase) != FALSE; }
  bool InvalidateRgn(HRGN region, bool erase) { return ::InvalidateRgn(hwnd_, region, erase) != FALSE; }
  bool ValidateRect(const RECT* rect) { return ::ValidateRect(hwnd_, rect) != FALSE; }
  bool ValidateRgn(HRGN region) { return ::ValidateRgn(hwnd_, region) != FALSE; }
  bool RedrawWindow(const RECT* rect, HRGN region, UINT flags) {
    return ::RedrawWindow(hwnd_, rect, region, flags) != FALSE;
  }
  bool GetUpdateRect(RECT* rect, bool erase) { return ::GetUpdateRect(hwnd_, rect, erase) != FALSE; }
  int GetUpdateRgn(HRGN region, bool erase) { return ::GetUpdateRgn(hwnd_, region, erase); }
  // WM_SETICON; the previous icon of that size.
  HICON SetIcon(HICON icon, bool big);
  // WM_GETICON.
  HICON GetIcon(bool big);
  // The window takes ownership of region.
  bool SetWindowRgn(HRGN region, bool redraw) { return ::SetWindowRgn(hwnd_, region, redraw) != 0; }
  int GetWindowRgn(HRGN region) { return ::GetWindowRgn(hwnd_, region); }
  // The structure's length is set first.
  bool GetWindowPlacement(WINDOWPLACEMENT* placement);
  // Also the shown flag: whether the placement's show command is not 0.
  bool SetWindowPlacement(WINDOWPLACEMENT* placement);
  void DragAcceptFiles(bool accept);
  int GetScrollPos(int bar) { return ::GetScrollPos(hwnd_, bar); }
  int SetScrollPos(int bar, int position, bool redraw) { return ::SetScrollPos(hwnd_, bar, position, redraw); }
  // WM_SETREDRAW.
  void SetRedraw(bool redraw) { SendMessage(WM_SETREDRAW, redraw ? TRUE : FALSE, 0); }
  // WM_SYSCOMMAND with SC_MAXIMIZE, SC_MINIMIZE.
  void Maximize() { SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0); }
  void Minimize() { SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); }
  bool Hide() { return Show(SW_HIDE); }
  // Show without activating, or hide.
  bool ShowNoActivate(bool show) { return Show(show ? SW_SHOWNOACTIVATE : SW_HIDE); }
  // ModifyStyle on any window long (GWL_STYLE, GWL_EXSTYLE, ...).
  bool ModifyWindowLong(int index, DWORD remove, DWORD add, UINT swpFlags);

 protected:
  HWND hwnd_ = nullptr;
  bool shown_ = false;
};
