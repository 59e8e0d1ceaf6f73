/*
 * Builds press and release events from virtual-key codes and reads key state. The public functions
 * decide only which events go out and in what order; the SendKey overloads add scan code and flags
 * and pick the destination, g_sink or keybd_event.
 */
#include "system/input/OVKeyboard.h"

#include <atomic>

namespace {

std::atomic<ovsystem::KeyEventSink> g_sink{nullptr};

void SendKey(BYTE vk, BYTE scanCode, DWORD flags) {
  // A single load serves both the null test and the call, so a sink cleared meanwhile by another
  // thread is not called as null.
  if (ovsystem::KeyEventSink sink = g_sink.load()) {
    sink(vk, scanCode, flags);
    return;
  }
  keybd_event(vk, scanCode, flags, 0);
}

void SendKey(int vk, bool release) {
  const BYTE key = static_cast<BYTE>(vk);
  SendKey(key, static_cast<BYTE>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)), release ? KEYEVENTF_KEYUP : 0);
}

}  // namespace

void ovsystem::SetKeyEventSinkForTesting(KeyEventSink sink) { g_sink.store(sink); }

bool IsKeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

void PressKey(int vk) {
  SendKey(vk, false);
  SendKey(vk, true);
}

void PressKeys(const OVIntArray& keys) {
  for (int i = 0; i < keys.GetCount(); ++i) SendKey(keys[i], false);
  for (int i = keys.GetCount() - 1; i >= 0; --i) SendKey(keys[i], true);
}

void SendPasteWhileShiftCtrlHeld() {
  SendKey(VK_SHIFT, true);
  SendKey(VK_CONTROL, false);
  SendKey('V', false);
  SendKey(VK_CONTROL, true);
  SendKey('V', true);
  SendKey(VK_SHIFT, false);
  SendKey(VK_CONTROL, false);
}

void TurnOffNumLock() {
  if ((GetKeyState(VK_NUMLOCK) & 1) == 0) return;
  SendKey(VK_NUMLOCK, 0x45, KEYEVENTF_EXTENDEDKEY);
  SendKey(VK_NUMLOCK, 0x45, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP);
}
