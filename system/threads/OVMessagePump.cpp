#include "system/threads/OVMessagePump.h"

#include <windows.h>

#include <atomic>
#include <vector>

namespace {

// The framework's idle notice; it means nothing outside its own message loop.
constexpr UINT kIdleNoticeMessage = 0x36A;

std::atomic<OVMessageFilter> g_filter{nullptr};

}  // namespace

OVMessageFilter SetMessageFilter(OVMessageFilter filter) { return g_filter.exchange(filter); }

void TranslateAndDispatch(const MSG& message) {
  if (message.message == kIdleNoticeMessage) return;
  const OVMessageFilter filter = g_filter.load();
  if (filter != nullptr && filter(message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

int PumpPendingMessages(HWND window, UINT first, UINT last) {
  MSG message;
  while (PeekMessageW(&message, window, first, last, PM_REMOVE)) TranslateAndDispatch(message);
  return 0;
}

void PumpOleMainThreadMessages() {
  // Collected first: a dispatched message may destroy its window, which would end a
  // search that continues from that window.
  const DWORD processId = GetCurrentProcessId();
  std::vector<HWND> windows;
  HWND window = nullptr;
  while ((window = FindWindowExW(HWND_MESSAGE, window, L"OleMainThreadWndClass", nullptr)) != nullptr) {
    DWORD windowProcess = 0;
    GetWindowThreadProcessId(window, &windowProcess);
    if (windowProcess == processId) windows.push_back(window);
  }
  // PeekMessageW only ever returns messages of the calling thread, so the windows of
  // other apartments are left alone.
  for (HWND target : windows) {
    MSG message;
    while (IsWindow(target) && PeekMessageW(&message, target, 0, 0, PM_REMOVE)) {
      TranslateAndDispatch(message);
    }
  }
}
