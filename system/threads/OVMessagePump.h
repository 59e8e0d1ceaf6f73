#pragma once
// Message pumping for code that waits on a thread with windows without running a full
// message loop: RunProgram keeps the caller's windows alive while a program runs, and
// stopping a thread keeps COM calls flowing.
//
// Every message these functions take is handled by TranslateAndDispatch: the idle
// notice 0x36A is only removed, a message that the registered filter takes goes no
// further, and every other one is translated and dispatched.
//
// Threading: each function works on the calling thread's queue. The filter is one
// process-wide pointer that may be set from any thread.

#include <windows.h>

// Removes and handles, one after the other, every message queued for the calling
// thread in window (null: any window of the thread, and thread messages) with a number
// from first to last, until none is left. Returns 0.
int PumpPendingMessages(HWND window, UINT first, UINT last);

// Removes and handles every message pending for this thread in the message-only
// windows of class "OleMainThreadWndClass" (the windows COM uses to deliver calls to
// a single-threaded apartment) that belong to this process. Messages of other windows
// stay queued.
void PumpOleMainThreadMessages();

// Translates and dispatches one message as described above.
void TranslateAndDispatch(const MSG& message);

// The filter the window framework registers (dialog keys, tooltips): true when it took
// the message. Returns the previous filter; null removes it.
using OVMessageFilter = bool (*)(const MSG& message);
OVMessageFilter SetMessageFilter(OVMessageFilter filter);
