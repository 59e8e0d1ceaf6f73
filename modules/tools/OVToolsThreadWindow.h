#pragma once
// What the dialog service's busy and progress windows share: a window that lives on a
// thread of its own, with its own message loop, so that it stays responsive while the
// caller's thread is busy with the work it stands for. The window is made only once the
// work has taken longer than a delay (work that ends first shows nothing), and goes when
// the caller stops it; Stop returns once the thread has ended. A derived window makes its
// window and contents, shows it, and answers its own messages.
//
// The window stands for work of the calling thread: it is owned by the window that was
// active on that thread as it started (so it stays with that window, above it, and goes
// from the taskbar with it) and sits centred over it. It never takes the activation from
// a window of this program: while one is the foreground window, the person works there,
// and a window of another thread that took the activation as it showed would take the
// keyboard from it (the sign-in dialog, drawn active with its caret, sent what the
// person typed to the progress box behind it).
//
// Threading: the caller's thread calls Start, Stop and PostToWindow; the window thread
// runs CreateThreadWindow, ShowThreadWindow, DispatchThreadMessage and HandleMessage. The
// lock guards window_ and the fields a derived window names as its own under it.

#include <windows.h>

#include "core/OVCriticalSection.h"
#include "core/OVHandle.h"

namespace ovtools {

class ThreadWindow {
 public:
  ThreadWindow(const ThreadWindow&) = delete;
  ThreadWindow& operator=(const ThreadWindow&) = delete;

 protected:
  // boundary and procedureBoundary name the thread and the window procedure in the report
  // of a failure that ends the process; delayMs below 0 counts as 0.
  ThreadWindow(const char* boundary, const char* procedureBoundary, int delayMs);
  ~ThreadWindow() = default;

  // Starts the window thread, and takes the calling thread's active window as the window
  // this one stands for; false when it cannot run (nothing is ever shown then).
  bool Start();
  // Ends the window thread, closing its window if it is shown, and waits for it; does
  // nothing when the thread never started. Called before the derived window goes.
  void Stop();
  // Posts message to the window while it is shown; otherwise nothing (a window made later
  // shows the values of the moment in ShowThreadWindow).
  void PostToWindow(UINT message);

  // Registers a window class of this module whose procedure is the shared one below, or
  // finds it registered (RegisterModuleWindowClass); false when it cannot be registered.
  // Each window does so as it is made, since the class goes at the module's last
  // uninitialisation (DialogService::UnregisterWindowClasses) and a later one may follow.
  static bool RegisterWindowClass(const wchar_t* className, const wchar_t* cursor, int backgroundColor);
  // Makes the top-level window of a client of the given size, owned by the window Start
  // found active and centred over it (without one, or when it is gone, owner-less over
  // the work area of the primary monitor), with this object as its window object, and
  // the message font for its text; null when it cannot be made.
  HWND CreateCentredWindow(const wchar_t* className, const wchar_t* title, DWORD style, DWORD extendedStyle,
                           int clientWidth, int clientHeight);
  // Shows the window just made: without the activation while a window of this program
  // is the foreground window, else with showCommand (SW_SHOWNOACTIVATE keeps it from
  // ever taking the activation).
  static void ShowWithoutTakingTheActivation(HWND window, int showCommand);
  // The message font made with the window; null when it could not be made.
  HFONT MessageFont() const { return font_.Get(); }

  // Makes the window and its contents with CreateCentredWindow; null to show nothing.
  virtual HWND CreateThreadWindow() = 0;
  // Shows the window just made; UpdateWindow follows.
  virtual void ShowThreadWindow(HWND window) = 0;
  // Hands one message of the thread's loop to its window.
  virtual void DispatchThreadMessage(HWND window, MSG& message);
  // The window's own answer to message: true with result when it handled it, false for
  // DefWindowProcW's. The close request never reaches it; WM_DESTROY does, and ends the
  // thread's loop whatever the answer.
  virtual bool HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;

  // Messages of WM_APP + 2 onwards are this class's; a derived window takes WM_APP + 1.
  static constexpr UINT kCloseMessage = WM_APP + 2;

  OVCriticalSection lock_;

 private:
  static DWORD WINAPI ThreadProcedure(void* parameter);
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void RunWindow();

  const char* const boundary_;
  const char* const procedureBoundary_;
  const int delayMs_;
  // The calling thread's active window when the thread started; null without one.
  HWND over_ = nullptr;
  OVKernelHandle stop_;
  OVKernelHandle thread_;
  // The window thread's own, from the window's making to the end of the thread: the
  // window's controls, gone with the window, use it to the last.
  OVGdiObjectHandle<HFONT> font_;
  HWND window_ = nullptr;
};

}  // namespace ovtools
