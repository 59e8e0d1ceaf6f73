#pragma once
// Message pumping for code that must keep COM calls flowing while it waits on the UI
// thread without running a full message loop.

// Removes and handles every message pending for this thread in the message-only
// windows of class "OleMainThreadWndClass" (the windows COM uses to deliver calls to
// a single-threaded apartment) that belong to this process. Each message is
// translated and dispatched, except the idle notice 0x36A, which is only removed.
// Messages of other windows stay queued.
void PumpOleMainThreadMessages();
