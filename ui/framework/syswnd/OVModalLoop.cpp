// The modal message loop.

#include "ui/framework/syswnd/OVModalLoop.h"

#include "system/process/OVApplication.h"
#include "system/threads/OVMessagePump.h"

namespace {

// Milliseconds since the start: the performance counter, unless it disagrees with the
// tick count by more than a second (a counter that jumps), then the tick count.
class ElapsedClock {
 public:
  ElapsedClock() {
    LARGE_INTEGER frequency;
    if (::QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
      msPerCount_ = 1000.0 / static_cast<double>(frequency.QuadPart);
    }
    LARGE_INTEGER count;
    startCount_ = ::QueryPerformanceCounter(&count) ? count.QuadPart : 0;
    startTick_ = ::GetTickCount();
  }

  // Truncated to whole milliseconds, never negative.
  long long ElapsedMs() const {
    LARGE_INTEGER count;
    long long now = ::QueryPerformanceCounter(&count) ? count.QuadPart : 0;
    double counted = static_cast<double>(now - startCount_) * msPerCount_;
    double ticked = static_cast<double>(::GetTickCount() - startTick_);
    double elapsed = (counted - ticked > 1000.0 || ticked - counted > 1000.0) ? ticked : counted;
    return elapsed < 0 ? 0 : static_cast<long long>(elapsed);
  }

 private:
  double msPerCount_ = 0.0;
  long long startCount_ = 0;
  DWORD startTick_ = 0;
};

void HandleMessage(MSG& message) {
  if (OVApplication* application = OVApplication::GetCurrent()) application->SetCurrentMessage(message);
  TranslateAndDispatch(message);
}

}  // namespace

bool RunModalMessageLoop(const bool* done, const OVWndRef& watched, int timeoutMs) {
  const ElapsedClock clock;
  // A watched object that is deleted empties the reference: that counts as dying too,
  // and the done flag, which such an object usually holds, is not read again.
  const bool watching = watched.IsSet();
  bool result = true;
  bool quit = false;
  WPARAM quitCode = 0;
  while (done == nullptr || !*done) {
    MSG message;
    if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      DWORD wait = INFINITE;
      if (timeoutMs >= 0) {
        long long elapsed = clock.ElapsedMs();
        if (elapsed > timeoutMs) break;
        wait = static_cast<DWORD>(timeoutMs - elapsed + 1);
      }
      ::MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      continue;
    }
    if (message.message == WM_QUIT) {
      quit = true;
      quitCode = message.wParam;
      break;
    }
    HandleMessage(message);
    if (watching && !watched.IsWindow()) {
      result = false;
      break;
    }
    if (timeoutMs >= 0 && clock.ElapsedMs() > timeoutMs) break;
  }
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit = true;
      quitCode = message.wParam;
      continue;
    }
    HandleMessage(message);
  }
  if (quit) ::PostQuitMessage(static_cast<int>(quitCode));
  return result;
}
