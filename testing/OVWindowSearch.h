#pragma once
// Finding the windows of another program under test: a test that starts a program
// waits for its window, reads it, keeps its picture and closes it.

#include <windows.h>

#include <cwchar>
#include <string>

namespace ovtest {

// A shown top-level window of the process whose window class is windowClass (null:
// any class); null when there is none.
inline HWND FindShownWindowOfProcess(DWORD processId, const wchar_t* windowClass) {
  struct Search {
    DWORD processId;
    const wchar_t* windowClass;
    HWND found = nullptr;
  } search{processId, windowClass};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* search = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (search->windowClass != nullptr && wcscmp(name, search->windowClass) != 0) return TRUE;
        search->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The shown top-level window of the process whose window class is windowClass, waited
// for up to timeoutMs while this thread's messages are dispatched; null when none came.
inline HWND WaitForShownWindowOfProcess(DWORD processId, const wchar_t* windowClass, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (HWND window = FindShownWindowOfProcess(processId, windowClass)) return window;
    if (GetTickCount() - start > timeoutMs) return nullptr;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(20);
  }
}

// A window's text (at most 511 characters); empty for a window without one.
inline std::wstring WindowText(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

}  // namespace ovtest
