#include "system/threads/OVMessagePump.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// The framework's idle notice; it means nothing outside its own message loop.
constexpr UINT kIdleNoticeMessage = 0x36A;
// Bounds the searches for the COM windows while other programs' windows come and go.
constexpr int kMaxSearches = 20;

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
  // The search runs over the message-only windows of every process on the desktop, each
  // step going on from the window found last. When that window (another program's) is
  // being destroyed, the step finds nothing and the windows after it would be missed: so
  // the search is made again until two searches in a row end at the same window, and
  // what each one found is kept.
  const DWORD processId = GetCurrentProcessId();
  std::vector<HWND> windows;
  HWND previousEnd = nullptr;
  for (int search = 0; search < kMaxSearches; ++search) {
    HWND window = nullptr;
    HWND end = nullptr;
    while ((window = FindWindowExW(HWND_MESSAGE, window, L"OleMainThreadWndClass", nullptr)) != nullptr) {
      end = window;
      DWORD windowProcess = 0;
      GetWindowThreadProcessId(window, &windowProcess);
      if (windowProcess == processId && std::find(windows.begin(), windows.end(), window) == windows.end()) {
        windows.push_back(window);
      }
    }
    if (end == nullptr || (search > 0 && end == previousEnd)) break;
    previousEnd = end;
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
