#pragma once
// The dialog service's busy window: a small box with one line of text ("Loading...") over
// a band whose block keeps moving, shown while the calling thread runs a piece of work.
// It appears only once the work has taken longer than the delay, so short work never
// flashes it, and goes when its indicator is destroyed. It lives on a thread of its own
// with its own message loop, since the caller's thread is the busy one; it takes no
// activation, so the keyboard focus stays where the person left it. It sits centred over
// the window that was active on the calling thread, which owns it (the work area without
// one), above the other windows. Under the dialog service's automation nothing is shown.
//
// Threading: the caller's thread calls Destroy; the window thread owns the window. The
// thread and its window's lock are ovtools::ThreadWindow's (OVToolsThreadWindow.h).

#include <windows.h>

#include "interfaces/OVToolsServices.h"

class DialogService;

// Window class of the busy window; its window text is the busy text.
constexpr wchar_t kBusyWindowClass[] = L"OVToolsBusyWindow";

// A new busy indicator (the caller destroys it through Destroy(1)); delayMs below 0
// counts as 0.
OVBusyIndicator* NewBusyWindow(DialogService* dialogs, const wchar_t* text, int delayMs);
