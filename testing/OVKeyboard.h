#pragma once
// Typing as a person types: keys go in through SendInput, and the system hands them to
// the keyboard focus of the foreground window, as it does a real keyboard's. A test that
// must show where the keyboard goes types this way; posting key messages to a window
// chosen by the test would show nothing of it.
//
// Threading: any thread of a process on the desktop whose foreground window is to get
// the keys.

#include <windows.h>

#include <string>
#include <vector>

namespace ovtest {

// Types each character of text (a key press and release of its unit); whether every
// input went in.
inline bool TypeOnKeyboard(const std::wstring& text) {
  std::vector<INPUT> inputs;
  for (wchar_t c : text) {
    for (DWORD release : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wScan = c;
      input.ki.dwFlags = KEYEVENTF_UNICODE | release;
      inputs.push_back(input);
    }
  }
  return inputs.empty() ||
         ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

// Presses and releases the virtual key; whether both inputs went in.
inline bool PressOnKeyboard(UINT key) {
  INPUT inputs[2]{};
  for (int i = 0; i < 2; ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wVk = static_cast<WORD>(key);
    inputs[i].ki.wScan = static_cast<WORD>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    inputs[i].ki.dwFlags = i == 0 ? 0 : KEYEVENTF_KEYUP;
  }
  return ::SendInput(2, inputs, sizeof(INPUT)) == 2;
}

}  // namespace ovtest
