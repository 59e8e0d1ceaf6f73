#pragma once
// The message loop under every modal popup and dialog: it runs the calling thread's
// messages through the shared message step until the caller's done flag is set, the
// watched window dies, the time-out passes, or a WM_QUIT arrives.
//
// Threading: the calling thread's queue only.

#include "ui/framework/windows/OVWndRef.h"

// Runs until *done is true (null: never), the window of watched dies (its object
// deleted or its HWND destroyed), timeoutMs passes (negative: no time-out; the elapsed
// milliseconds are truncated, so 0 ends after the first message handled at least 1 ms
// after the start), or WM_QUIT is taken. A quiet thread waits at most until the
// time-out. After the loop every message still queued is handled. A WM_QUIT ends the
// loop and is posted again with its exit code after that, so the enclosing loop ends
// too. False when the watched window died, else true.
bool RunModalMessageLoop(const bool* done, const OVWndRef& watched, int timeoutMs);
