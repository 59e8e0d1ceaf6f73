/*
 * Runs a window on a thread of its own and ends it on request. Start launches ThreadProcedure,
 * where RunWindow sits out the delay, has the derived class build the window, publishes it in
 * window_ and pumps messages until WM_QUIT. Stop works through two channels: the stop_ event
 * reaches the thread before the window is published, the posted kCloseMessage afterwards. lock_
 * keeps the handover between the two from missing a stop.
 */
#include "modules/tools/OVToolsThreadWindow.h"

#include "core/OVBoundary.h"
#include "modules/tools/OVToolsModule.h"

namespace ovtools {

// The event is manual-reset, so once Stop has set it, both waits in RunWindow find it set.
ThreadWindow::ThreadWindow(const char* boundary, const char* procedureBoundary, int delayMs)
    : boundary_(boundary),
      procedureBoundary_(procedureBoundary),
      delayMs_(delayMs > 0 ? delayMs : 0),
      stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

bool ThreadWindow::Start() {
  if (!stop_) return false;
  // Read here because GetActiveWindow answers for the calling thread only, and before CreateThread
  // so that the new thread finds over_ filled in.
  over_ = GetActiveWindow();
  thread_.Reset(CreateThread(nullptr, 0, &ThreadWindow::ThreadProcedure, this, 0, nullptr));
  return thread_.IsValid();
}

void ThreadWindow::Stop() {
  if (!thread_) return;
  // The event goes first: a thread that has not yet published window_ gets no message, but then
  // meets the set event in RunWindow.
  SetEvent(stop_.Get());
  PostToWindow(kCloseMessage);
  WaitForSingleObject(thread_.Get(), INFINITE);
}

void ThreadWindow::PostToWindow(UINT message) {
  OVLock lock(lock_);
  if (window_ != nullptr) PostMessageW(window_, message, 0, 0);
}

bool ThreadWindow::RegisterWindowClass(const wchar_t* className, const wchar_t* cursor, int backgroundColor) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &ThreadWindow::WindowProcedure;
  windowClass.hInstance = ModuleInstance();
  windowClass.hCursor = LoadCursorW(nullptr, cursor);
  // A class brush may be a system colour index plus one: COLOR_WINDOW, 5, is passed as 6.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(backgroundColor + 1));
  windowClass.lpszClassName = className;
  return RegisterModuleWindowClass(windowClass);
}

HWND ThreadWindow::CreateCentredWindow(const wchar_t* className, const wchar_t* title, DWORD style, DWORD extendedStyle,
                                       int clientWidth, int clientHeight) {
  RECT frame{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, extendedStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT area{};
  HWND owner = over_;
  // The owner may have been destroyed during the delay, so it is checked again here.
  if (owner == nullptr || !IsWindow(owner) || !GetWindowRect(owner, &area)) {
    owner = nullptr;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  }
  // Half the spare space goes on each side: an area from 100 to 900 and a width of 300 give a left
  // edge of 100 + (800 - 300) / 2 = 350.
  HWND window = CreateWindowExW(
      extendedStyle, className, title, style, area.left + (area.right - area.left - width) / 2,
      area.top + (area.bottom - area.top - height) / 2, width, height, owner, nullptr, ModuleInstance(), this);
  if (window == nullptr) return nullptr;
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  font_.Reset(CreateFontIndirectW(&metrics.lfMessageFont));
  return window;
}

void ThreadWindow::ShowWithoutTakingTheActivation(HWND window, int showCommand) {
  DWORD process = 0;
  const HWND foreground = GetForegroundWindow();
  if (foreground != nullptr) GetWindowThreadProcessId(foreground, &process);
  // Without a foreground window process stays 0, which is not our id, so showCommand applies.
  ShowWindow(window, process == GetCurrentProcessId() ? SW_SHOWNOACTIVATE : showCommand);
}

void ThreadWindow::DispatchThreadMessage(HWND /*window*/, MSG& message) {
  DispatchMessageW(&message);
}

DWORD WINAPI ThreadWindow::ThreadProcedure(void* parameter) {
  auto* self = static_cast<ThreadWindow*>(parameter);
  ovcore::RunAtBoundary(self->boundary_, [&] {
    self->RunWindow();
    self->font_.Reset();
  });
  return 0;
}

void ThreadWindow::RunWindow() {
  if (WaitForSingleObject(stop_.Get(), static_cast<DWORD>(delayMs_)) == WAIT_OBJECT_0) return;
  HWND window = CreateThreadWindow();
  if (window == nullptr) return;
  {
    // Stop either sees the window and closes it, or has stopped us already.
    OVLock lock(lock_);
    if (WaitForSingleObject(stop_.Get(), 0) == WAIT_OBJECT_0) {
      DestroyWindow(window);
      return;
    }
    window_ = window;
  }
  ShowThreadWindow(window);
  UpdateWindow(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchThreadMessage(window, message);
  OVLock lock(lock_);
  // Cleared so that a later PostToWindow does not post to a destroyed window's handle.
  window_ = nullptr;
}

LRESULT CALLBACK ThreadWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The owner is known from WM_NCCREATE on; what comes before it is the default's.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<ThreadWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return ovcore::RunAtBoundary(self->procedureBoundary_, [&]() -> LRESULT {
    if (message == kCloseMessage) {
      // Only the thread that made a window can destroy it, which is why Stop posts this request.
      DestroyWindow(window);
      return 0;
    }
    LRESULT result = 0;
    const bool handled = self->HandleMessage(window, message, wParam, lParam, result);
    if (message == WM_DESTROY) {
      PostQuitMessage(0);
      return 0;
    }
    return handled ? result : DefWindowProcW(window, message, wParam, lParam);
  });
}

}  // namespace ovtools
