#pragma once
// Keys and mouse buttons a test holds down in the thread's keyboard state, which is what
// controls read (GetKeyState) when they ask about modifiers and held buttons. Shift,
// Control and both mouse buttons start released, whatever the real devices of the
// shared display hold; the state before is put back when the object ends.

#include <windows.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace ovtest {

class HeldKeys {
 public:
  HeldKeys(std::initializer_list<int> keys) : HeldKeys(std::vector<int>(keys)) {}
  explicit HeldKeys(const std::vector<int>& keys) {
    ::GetKeyboardState(saved_);
    BYTE state[256];
    std::memcpy(state, saved_, sizeof(state));
    for (int key : {VK_LBUTTON, VK_RBUTTON, VK_SHIFT, VK_CONTROL}) state[key] = 0;
    for (int key : keys) state[key] = 0x80;
    ::SetKeyboardState(state);
  }
  ~HeldKeys() { ::SetKeyboardState(saved_); }
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;

 private:
  BYTE saved_[256];
};

}  // namespace ovtest
