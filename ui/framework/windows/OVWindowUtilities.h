#pragma once
// Free helpers over Win32 windows and window references.
//
// Threading: any thread for the HWND queries; references belong to the UI thread.

#include <windows.h>

#include "core/OVString.h"

class OVWndRef;

// The Win32 class name of hwnd (at most 256 characters); empty when it is no window.
OVString GetHwndClassName(HWND hwnd);

// Walks up from window through its parents and answers true at ancestor: the same
// object, or the same HWND for wrapped windows. False when ancestor holds no window.
bool IsSameOrDescendant(const OVWndRef& window, const OVWndRef& ancestor);

// The window under point (screen; (-1, -1): the cursor) lies in window's host (the
// window or its nearest ancestor with an HWND) or is a tooltip window; unless
// ignoreForeground, the foreground window belongs to the host's process; unless
// ignoreFocus, the focus is not in an "Edit" or a menu window. False when window
// does not exist.
bool IsMouseOverWindow(const OVWndRef& window, POINT point, bool ignoreFocus, bool ignoreForeground);

// Passes a mouse message (WM_MOUSEFIRST to 0x20D) that reached source on to target's
// host, its point converted from source's client coordinates to the host's (the wheel
// messages carry screen points and keep them). When source still exists afterwards and
// has the focus, the host takes it. Nothing for other messages or a missing window.
void ForwardMouseMessage(const OVWndRef& source, const OVWndRef& target, UINT message, WPARAM wParam,
                         LPARAM lParam);
