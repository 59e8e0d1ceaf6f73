// The per-thread creation state and the CBT hook that attaches a pending window.

#include "ui/framework/dispatch/OVWindowCreation.h"

#include "core/OVBoundary.h"
#include "ui/framework/dispatch/OVMessageWnd.h"

namespace {

// One open creation of a thread; creations nest through outer.
struct CreationLevel {
  OVMessageWnd* pending;
  HHOOK hook;
  CreationLevel* outer;
};

thread_local CreationLevel* t_level = nullptr;

}  // namespace

void BeginWindowCreation(OVMessageWnd* window, bool installHook) {
  CreationLevel* level = new CreationLevel{window, nullptr, t_level};
  t_level = level;
  if (installHook) {
    level->hook = ::SetWindowsHookExW(WH_CBT, CbtHookProc, nullptr, ::GetCurrentThreadId());
  }
}

void FinishWindowCreation(HWND hwnd, bool subclass) {
  CreationLevel* level = t_level;
  if (level == nullptr || level->pending == nullptr) return;
  OVMessageWnd* window = level->pending;
  // Cleared first: creation messages sent from inside AttachHwnd or Subclass must not
  // attach the window a second time.
  level->pending = nullptr;
  window->AttachHwnd(hwnd);
  if (subclass) window->Subclass();
}

void EndWindowCreation() {
  CreationLevel* level = t_level;
  if (level == nullptr) return;
  RemoveCreationHook();
  t_level = level->outer;
  delete level;
}

void RemoveCreationHook() {
  CreationLevel* level = t_level;
  if (level == nullptr || level->hook == nullptr) return;
  ::UnhookWindowsHookEx(level->hook);
  level->hook = nullptr;
}

LRESULT CALLBACK CbtHookProc(int code, WPARAM wParam, LPARAM lParam) {
  return ovcore::RunAtBoundary("CbtHookProc", [&]() -> LRESULT {
    CreationLevel* level = t_level;
    bool handled = false;
    // The input method's own windows, which Windows may make for the thread during the
    // first creation, are not the one pending.
    if (code == HCBT_CREATEWND && level != nullptr && level->pending != nullptr &&
        (::GetClassLongPtrW(reinterpret_cast<HWND>(wParam), GCL_STYLE) & CS_IME) == 0) {
      FinishWindowCreation(reinterpret_cast<HWND>(wParam), true);
      handled = true;
    }
    LRESULT result = ::CallNextHookEx(level != nullptr ? level->hook : nullptr, code, wParam, lParam);
    // The hook lives for exactly one creation; the level is still the same one, since
    // nested creations begin only inside the creation messages that follow.
    if (handled) RemoveCreationHook();
    return result;
  });
}

OVMessageWnd* GetPendingWindow() { return t_level != nullptr ? t_level->pending : nullptr; }
HHOOK GetCreationHook() { return t_level != nullptr ? t_level->hook : nullptr; }

int GetCreationDepth() {
  int depth = 0;
  for (CreationLevel* level = t_level; level != nullptr; level = level->outer) ++depth;
  return depth;
}
