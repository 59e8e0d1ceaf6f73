#pragma once
// The clipboard in tests. It belongs to the window station, which the desktops of all
// test programs share. Tests that use it hold kClipboardLock against each other, but no
// lock of ours covers Wine's own clipboard thread: one desktop process of the window
// station runs it, and when that process ends (its test program ended), the desktop
// process of another program takes it over and, on starting it, empties the clipboard.
// A text placed and then read back can be gone in between.

#include <functional>

namespace ovtest {

// Runs round, which places something on the clipboard and then only reads (every change
// it makes comes before its first read), holding kClipboardLock. A round during which
// another process took the clipboard runs again once that process has let it go, at
// most three runs in all; only the last run's failures are reported, and a last run
// that was disturbed too says so. A fatal failure ends the round, not the test.
void ClipboardRound(const std::function<void()>& round);

}  // namespace ovtest
