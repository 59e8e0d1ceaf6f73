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
