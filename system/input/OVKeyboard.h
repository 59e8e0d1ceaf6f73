#pragma once
// Keyboard state and synthesised key presses. Every synthesised event goes through
// keybd_event with the key's scan code (MapVirtualKeyW, MAPVK_VK_TO_VSC), flags 0 for a
// press and KEYEVENTF_KEYUP for a release, and no extra information; the events reach
// whatever window has the keyboard focus.
//
// Threading: GetKeyState reflects the calling thread's message queue, so IsKeyDown is
// meant for the UI thread while it handles input.

#include <windows.h>

#include "core/OVArray.h"

// The high bit of GetKeyState(vk): the key (or mouse button) is down.
bool IsKeyDown(int vk);
// Press and release vk.
void PressKey(int vk);
// Presses every key in order, then releases them in reverse order (Ctrl, Shift, X gives
// Ctrl+Shift+X). An empty array sends nothing.
void PressKeys(const OVIntArray& keys);
// Sends Ctrl+V while the user holds Ctrl+Shift, leaving both reported as held: release
// Shift, press Ctrl, press V, release Ctrl, release V, press Shift, press Ctrl.
void SendPasteWhileShiftCtrlHeld();
// Presses and releases Num Lock (scan code 0x45, an extended key) when its toggle is on.
void TurnOffNumLock();

namespace ovsystem {

// Where synthesised key events go: keybd_event unless a test installs a recorder (null
// restores keybd_event). The events of the whole desktop are shared by every test run on
// the machine, so tests record instead of sending.
using KeyEventSink = void (*)(BYTE vk, BYTE scanCode, DWORD flags);
void SetKeyEventSinkForTesting(KeyEventSink sink);

}  // namespace ovsystem
