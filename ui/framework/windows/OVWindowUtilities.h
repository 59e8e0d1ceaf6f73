#pragma once
// Free helpers over Win32 windows and window references (OVWndRef): finding windows by
// class, title, process and visibility, bringing a window to the front, where the mouse
// and the focus are, coordinates, the texts of native controls, pumping messages of one
// window, and small list-view and rectangle operations. They keep no state.
//
// Threading: the HWND queries work from any thread; references and the functions that
// send messages belong to the thread that owns the windows (the UI thread).

#include <windows.h>

#include "core/OVString.h"
#include "ui/framework/layout/OVPoint.h"

class OVWndRef;

// ---- Window search ----
// FindWindowByClassName flags: 1 the class name (or title) need only occur in the
// window's (no case; otherwise equal, no case); 2 the window belongs to this process;
// 8 also to the calling thread; 4 it has WS_VISIBLE.
constexpr int kFindSubstring = 1;
constexpr int kFindThisProcess = 2;
constexpr int kFindVisible = 4;
constexpr int kFindThisThread = 8;
// Modes: 1 top-level windows; 2 the children of parent; 0 top-level windows, then, when
// none matched, the children of parent.
//
// The first window that passes: a class name (compared with the Win32 class) or, when
// there is none, a title (compared with the window text); an empty text never matches.
// A process name must be contained (no case) in the file name of the window process's
// executable with its first 15 characters, or with its first 5 when that file name is a
// short one (holds "~"). 0 when none passes.
HWND FindWindowByClassName(const wchar_t* className, const wchar_t* title, int mode, const OVWndRef& parent,
                           int flags, const wchar_t* processName);
// FindWindowW.
HWND FindTopWindow(const wchar_t* className, const wchar_t* title);
// The window under the screen point; a composite's windowless child under the point
// replaces it.
OVWndRef WindowObjectFromPoint(const OVPoint& screenPoint);
// The executable's file name (without the folder) of the process that owns hwnd; empty
// when it cannot be read.
OVString GetWindowProcessFileName(HWND hwnd);

// ---- Focus, mouse and foreground ----
// For a visible window only: brings it to the front even when another process has the
// foreground (the input of the two threads is joined for the moment), and makes it
// topmost for a moment (leaving a window that was topmost topmost). Holding the
// foreground, its title bar is painted active (it stayed inactive when the window had
// been activated while another program's or thread's window held the foreground).
void ForceForegroundWindow(const OVWndRef& window);
// Whether the mouse (or point, when not (-1, -1); screen coordinates) is over window:
// the window object there lies in window's host (or is a tooltip window); unless
// ignoreForeground, the foreground window belongs to the host's process; unless
// ignoreFocus, the focus is not in an edit field or a menu. False without a window.
bool IsMouseOverWindow(const OVWndRef& window, const OVPoint& point, bool ignoreFocus, bool ignoreForeground);
// The foreground window and window's host belong to one process.
bool IsForegroundInSameProcess(const OVWndRef& window);
// The host's device context has a visible clip area.
bool HasVisibleArea(const OVWndRef& window);
// hwnd has a visible area and no visible window above it overlaps it; with
// withChildren, no visible child of it overlaps it either.
bool IsWindowUnobscured(HWND hwnd, bool withChildren);
// Walks up from window through its parents and answers true at ancestor: the same
// object, or the same HWND for wrapped windows. False when ancestor holds no window.
bool IsSameOrDescendant(const OVWndRef& window, const OVWndRef& ancestor);
// Case-insensitive test of the Win32 class name, up the parents with alsoParents;
// false for a null name.
bool IsWindowOfClass(const OVWndRef& window, const wchar_t* className, bool alsoParents);
// *key = -1, then wParam of WM_KEYDOWN, WM_CHAR and (with alsoKeyUp) WM_KEYUP. False
// when no key was given (also for a null message or one without a window).
bool KeyFromMessage(const MSG* message, int* key, bool alsoKeyUp);
// Sends a mouse message (WM_MOUSEFIRST to 0x20D) of source to target's host, the point
// converted from source's client coordinates to the target's (the wheel messages keep
// their screen point); the target takes the focus when source still has it.
void ForwardMouseMessage(const OVWndRef& source, const OVWndRef& target, UINT message, WPARAM wParam,
                         LPARAM lParam);

// ---- Coordinates (without a window the point becomes (0, 0)) ----
OVPoint ClientToScreenPoint(HWND hwnd, const OVPoint& point);
OVPoint ScreenToClientPoint(HWND hwnd, const OVPoint& point);
OVPoint ClientToScreenPoint(const OVWndRef& window, const OVPoint& point);
OVPoint ScreenToClientPoint(const OVWndRef& window, const OVPoint& point);
// Without a window the rectangle is left as it is.
void ClientToScreenRect(HWND hwnd, RECT& rect);
void ScreenToClientRect(HWND hwnd, RECT& rect);
void ClientToScreenRect(const OVWndRef& window, RECT& rect);
void ScreenToClientRect(const OVWndRef& window, RECT& rect);
OVPoint GetCursorScreenPos();

// ---- Messages ----
// Removes and dispatches every queued WM_PAINT, then WM_ERASEBKGND, then WM_NCPAINT of
// hwnd.
void PumpPaintMessages(HWND hwnd);
// Through hwnd's window object; 0 without one.
LRESULT SendMessageToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Posts message with a new OLE string (SysAllocString) of text as lParam, which the
// receiver frees. Only to windows of this process (another cannot read or free the
// string); the string is freed here when the post fails. Whether it was posted.
bool PostTextMessage(HWND hwnd, UINT message, WPARAM wParam, const wchar_t* text);
// Switches WM_SETREDRAW of window's parent: off updates the parent first; on redraws a
// visible window (a list view's header first).
void SetRedraw(const OVWndRef& window, bool redraw);

// ---- Control texts ----
// The Win32 class name of hwnd (at most 256 characters); empty when it is no window.
OVString GetHwndClassName(HWND hwnd);
// A combo box's entry at index (>= 0), a list box's entry at index (the selection for
// -1), any other window's text.
OVString GetControlText(HWND hwnd, int index);
OVString GetDlgItemText(HWND dialog, int id);
// Sets the window text only when it differs.
void SetControlText(const wchar_t* text, HWND hwnd);
// Selects the combo box entry equal to text (exact) or starting with it; sets the text
// when none was found.
void SelectComboString(const wchar_t* text, HWND hwnd, bool exact);
// GetTextExtentPoint32W; (0, 0) on failure.
SIZE MeasureTextExtent(const wchar_t* text, HDC dc);

// ---- List views ----
// LVM_GETVIEW on Windows XP and later and for our report controls; else the style's low
// two bits.
int GetListViewMode(HWND hwnd);
// The label (subitem 0) or bounds of a subitem; left and right from the header item,
// shifted by the horizontal scroll position, when the header gives them. Empty for a
// negative item.
RECT GetListViewSubItemRect(HWND hwnd, int item, int subItem);
// The item at (x, y) (client coordinates), -1 for none; *subItem receives its subitem.
int ListViewSubItemHitTest(HWND hwnd, int x, int y, int* subItem);

// ---- Rectangles ----
// The intersection is not empty.
bool RectanglesIntersect(const RECT& a, const RECT& b);
// Non-null and a window.
bool IsLiveWindow(HWND hwnd);
