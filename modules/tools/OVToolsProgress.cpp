#include "modules/tools/OVToolsProgress.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "core/OVBoundary.h"
#include "core/OVCriticalSection.h"
#include "core/OVHandle.h"
#include "modules/tools/OVToolsModule.h"

namespace {

// Posted to the window when new values are stored, and to end its thread.
constexpr UINT kUpdateMessage = WM_APP + 1;
constexpr UINT kCloseMessage = WM_APP + 2;

// Client size and layout, in pixels at 96 dots per inch.
constexpr int kClientWidth = 440;
constexpr int kClientHeight = 132;
constexpr int kMargin = 12;
constexpr int kLineHeight = 20;
constexpr int kBarHeight = 18;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;

class ProgressWindow final : public OVProgressWindow {
 public:
  ProgressWindow(DialogService* dialogs, std::wstring title, int delayMs, bool cancellable,
                 OVAbortable* abortTarget, bool automated)
      : dialogs_(dialogs),
        title_(std::move(title)),
        delayMs_(delayMs > 0 ? delayMs : 0),
        cancellable_(cancellable),
        abortTarget_(abortTarget),
        automated_(automated),
        stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

  // Starts the window thread; false when it cannot run (the object then works unseen).
  bool Start() {
    if (automated_ || !stop_) return false;
    thread_.Reset(CreateThread(nullptr, 0, &ProgressWindow::ThreadProcedure, this, 0, nullptr));
    return thread_.IsValid();
  }

  void Destroy(int flags) override {
    if (thread_) {
      SetEvent(stop_.Get());
      {
        OVLock lock(lock_);
        if (window_ != nullptr) PostMessageW(window_, kCloseMessage, 0, 0);
      }
      WaitForSingleObject(thread_.Get(), INFINITE);
    }
    if (automated_) {
      OVLock lock(lock_);
      dialogs_->RecordProgress(line_, title_, percent_, cancelled_.load());
    }
    if ((flags & 1) != 0) delete this;
  }

  void SetProgress(const wchar_t* line, const wchar_t* secondLine, int percent) override {
    if (automated_) TakeAutomatedCancel();
    OVLock lock(lock_);
    line_ = line != nullptr ? line : L"";
    secondLine_ = secondLine != nullptr ? secondLine : L"";
    percent_ = std::clamp(percent, 0, 100);
    if (window_ != nullptr) PostMessageW(window_, kUpdateMessage, 0, 0);
  }

  bool IsCancelled() override {
    if (automated_) TakeAutomatedCancel();
    return cancelled_.load();
  }

 private:
  ~ProgressWindow() = default;

  void TakeAutomatedCancel() {
    if (!askedAutomation_) {
      askedAutomation_ = true;
      if (cancellable_ && dialogs_->TakeCancelAnswer()) Cancel();
    }
  }

  // The person's Cancel: once, then the work is told to stop.
  void Cancel() {
    if (cancelled_.exchange(true)) return;
    if (abortTarget_ != nullptr) abortTarget_->Abort();
  }

  static DWORD WINAPI ThreadProcedure(void* parameter) {
    ovcore::RunAtBoundary("OVProgressWindow", [&] { static_cast<ProgressWindow*>(parameter)->RunWindow(); });
    return 0;
  }

  static ATOM RegisterWindowClass() {
    static const ATOM atom = [] {
      INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS};
      InitCommonControlsEx(&controls);
      WNDCLASSEXW windowClass{};
      windowClass.cbSize = sizeof(windowClass);
      windowClass.lpfnWndProc = &ProgressWindow::WindowProcedure;
      windowClass.hInstance = ModuleInstance();
      windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      windowClass.lpszClassName = kProgressWindowClass;
      return RegisterClassExW(&windowClass);
    }();
    return atom;
  }

  void RunWindow() {
    // Shown only when the work takes longer than the delay.
    if (WaitForSingleObject(stop_.Get(), static_cast<DWORD>(delayMs_)) == WAIT_OBJECT_0) return;
    if (RegisterWindowClass() == 0) return;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const DWORD extendedStyle = WS_EX_DLGMODALFRAME;
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, extendedStyle);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    HWND window = CreateWindowExW(extendedStyle, kProgressWindowClass, title_.c_str(), style,
                                  work.left + (work.right - work.left - width) / 2,
                                  work.top + (work.bottom - work.top - height) / 2, width, height, nullptr, nullptr,
                                  ModuleInstance(), this);
    if (window == nullptr) return;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    OVGdiObjectHandle<HFONT> font(CreateFontIndirectW(&metrics.lfMessageFont));
    auto child = [&](const wchar_t* windowClass, const wchar_t* text, DWORD childStyle, int id, int x, int y, int w,
                     int h) {
      HWND control = CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | childStyle, x, y, w, h, window,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ModuleInstance(), nullptr);
      if (font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
      return control;
    };
    const int textWidth = kClientWidth - 2 * kMargin;
    child(L"STATIC", L"", SS_LEFT | SS_ENDELLIPSIS | SS_NOPREFIX, kProgressLineId, kMargin, kMargin, textWidth,
          kLineHeight);
    child(L"STATIC", L"", SS_LEFT | SS_ENDELLIPSIS | SS_NOPREFIX, kProgressSecondLineId, kMargin,
          kMargin + kLineHeight, textWidth, kLineHeight);
    HWND bar = child(PROGRESS_CLASSW, L"", 0, kProgressBarId, kMargin, kMargin + 2 * kLineHeight + 6, textWidth,
                     kBarHeight);
    SendMessageW(bar, PBM_SETRANGE32, 0, 100);
    if (cancellable_) {
      child(L"BUTTON", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, kClientWidth - kMargin - kButtonWidth,
            kClientHeight - kMargin - kButtonHeight, kButtonWidth, kButtonHeight);
    } else {
      EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    }
    {
      // Destroy either sees the window and closes it, or has stopped us already.
      OVLock lock(lock_);
      if (WaitForSingleObject(stop_.Get(), 0) == WAIT_OBJECT_0) {
        DestroyWindow(window);
        return;
      }
      window_ = window;
    }
    ShowValues(window);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (!IsDialogMessageW(window, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    {
      OVLock lock(lock_);
      window_ = nullptr;
    }
    // The font outlives the controls that use it: they are gone with the window.
  }

  void ShowValues(HWND window) {
    std::wstring line;
    std::wstring secondLine;
    int percent = 0;
    {
      OVLock lock(lock_);
      line = line_;
      secondLine = secondLine_;
      percent = percent_;
    }
    SetDlgItemTextW(window, kProgressLineId, line.c_str());
    SetDlgItemTextW(window, kProgressSecondLineId, secondLine.c_str());
    SendDlgItemMessageW(window, kProgressBarId, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
  }

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ovcore::RunAtBoundary("OVProgressWindow procedure", [&]() -> LRESULT {
      if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      }
      auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      if (self != nullptr) {
        switch (message) {
          case kUpdateMessage:
            self->ShowValues(window);
            return 0;
          case kCloseMessage:
            DestroyWindow(window);
            return 0;
          case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL && self->cancellable_) {
              self->Cancel();
              EnableWindow(GetDlgItem(window, IDCANCEL), FALSE);
            }
            return 0;
          case WM_CLOSE:
            // The close box is the Cancel button; the window itself goes when its work ends.
            if (self->cancellable_) SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
            return 0;
          case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
          default:
            break;
        }
      }
      return DefWindowProcW(window, message, wParam, lParam);
    });
  }

  DialogService* dialogs_;
  const std::wstring title_;
  const int delayMs_;
  const bool cancellable_;
  OVAbortable* const abortTarget_;
  const bool automated_;
  bool askedAutomation_ = false;
  std::atomic<bool> cancelled_{false};
  OVKernelHandle stop_;
  OVKernelHandle thread_;

  OVCriticalSection lock_;
  std::wstring line_;
  std::wstring secondLine_;
  int percent_ = 0;
  HWND window_ = nullptr;
};

}  // namespace

OVProgressWindow* NewProgressWindow(DialogService* dialogs, const wchar_t* text, int delayMs, bool cancellable,
                                    OVAbortable* abortTarget) {
  return ovcore::RunAtBoundary("OVDialogService::ShowProgress", [&]() -> OVProgressWindow* {
    auto* window = new ProgressWindow(dialogs, text != nullptr ? text : L"", delayMs, cancellable, abortTarget,
                                      dialogs->IsAutomated());
    window->Start();
    return window;
  });
}
