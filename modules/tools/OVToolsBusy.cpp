#include "modules/tools/OVToolsBusy.h"

#include <string>

#include "core/OVBoundary.h"
#include "core/OVCriticalSection.h"
#include "core/OVHandle.h"
#include "modules/tools/OVToolsModule.h"

namespace {

class BusyWindow final : public OVBusyIndicator {
  // Posted to the window to end its thread.
  static constexpr UINT kCloseMessage = WM_APP + 2;
  static constexpr UINT_PTR kMoveTimer = 1;
  static constexpr UINT kMoveIntervalMs = 40;
  // Client size and layout, in pixels at 96 dots per inch.
  static constexpr int kClientWidth = 260;
  static constexpr int kClientHeight = 64;
  static constexpr int kMargin = 12;
  static constexpr int kTextHeight = 20;
  static constexpr int kBandHeight = 8;
  static constexpr int kBlockWidth = 60;
  static constexpr int kBlockStep = 6;

 public:
  BusyWindow(std::wstring text, int delayMs, HWND over)
      : text_(std::move(text)),
        delayMs_(delayMs > 0 ? delayMs : 0),
        over_(over),
        stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

  // Starts the window thread; false when it cannot run (the indicator then shows nothing).
  bool Start() {
    if (!stop_) return false;
    thread_.Reset(CreateThread(nullptr, 0, &BusyWindow::ThreadProcedure, this, 0, nullptr));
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
    if ((flags & 1) != 0) delete this;
  }

 private:
  ~BusyWindow() = default;

  static DWORD WINAPI ThreadProcedure(void* parameter) {
    ovcore::RunAtBoundary("OVBusyWindow", [&] { static_cast<BusyWindow*>(parameter)->RunWindow(); });
    return 0;
  }

  static ATOM RegisterWindowClass() {
    static const ATOM atom = [] {
      WNDCLASSEXW windowClass{};
      windowClass.cbSize = sizeof(windowClass);
      windowClass.lpfnWndProc = &BusyWindow::WindowProcedure;
      windowClass.hInstance = ModuleInstance();
      windowClass.hCursor = LoadCursorW(nullptr, IDC_WAIT);
      windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
      windowClass.lpszClassName = kBusyWindowClass;
      return RegisterClassExW(&windowClass);
    }();
    return atom;
  }

  // Where the box goes: centred over the window the caller had active, else over the
  // work area of the primary monitor.
  RECT PlaceFrame(int width, int height) const {
    RECT area{};
    if (over_ == nullptr || !IsWindow(over_) || !GetWindowRect(over_, &area)) {
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    const int left = area.left + (area.right - area.left - width) / 2;
    const int top = area.top + (area.bottom - area.top - height) / 2;
    return RECT{left, top, left + width, top + height};
  }

  void RunWindow() {
    if (WaitForSingleObject(stop_.Get(), static_cast<DWORD>(delayMs_)) == WAIT_OBJECT_0) return;
    if (RegisterWindowClass() == 0) return;
    const DWORD style = WS_POPUP | WS_BORDER;
    const DWORD extendedStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, extendedStyle);
    const RECT placed = PlaceFrame(frame.right - frame.left, frame.bottom - frame.top);
    HWND window = CreateWindowExW(extendedStyle, kBusyWindowClass, text_.c_str(), style, placed.left, placed.top,
                                  placed.right - placed.left, placed.bottom - placed.top, nullptr, nullptr,
                                  ModuleInstance(), this);
    if (window == nullptr) return;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    font_.Reset(CreateFontIndirectW(&metrics.lfMessageFont));
    {
      // Destroy either sees the window and closes it, or has stopped us already.
      OVLock lock(lock_);
      if (WaitForSingleObject(stop_.Get(), 0) == WAIT_OBJECT_0) {
        DestroyWindow(window);
        return;
      }
      window_ = window;
    }
    SetTimer(window, kMoveTimer, kMoveIntervalMs, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    OVLock lock(lock_);
    window_ = nullptr;
  }

  void Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    RECT text{kMargin, kMargin, client.right - kMargin, kMargin + kTextHeight};
    HGDIOBJ oldFont = font_ ? SelectObject(dc, font_.Get()) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(dc, text_.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    // The band, and its block entering at the left and leaving at the right.
    RECT band{kMargin, client.bottom - kMargin - kBandHeight, client.right - kMargin, client.bottom - kMargin};
    FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
    const int span = band.right - band.left + kBlockWidth;
    const int left = band.left - kBlockWidth + (step_ * kBlockStep) % span;
    RECT block{left > band.left ? left : band.left, band.top,
               left + kBlockWidth < band.right ? left + kBlockWidth : band.right, band.bottom};
    if (block.right > block.left) FillRect(dc, &block, GetSysColorBrush(COLOR_HIGHLIGHT));
    EndPaint(window, &paint);
  }

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ovcore::RunAtBoundary("OVBusyWindow procedure", [&]() -> LRESULT {
      if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      }
      auto* self = reinterpret_cast<BusyWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      if (self != nullptr) {
        switch (message) {
          case WM_PAINT:
            self->Paint(window);
            return 0;
          case WM_TIMER:
            ++self->step_;
            InvalidateRect(window, nullptr, FALSE);
            return 0;
          case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
          case kCloseMessage:
            DestroyWindow(window);
            return 0;
          case WM_CLOSE:
            // The box goes when its work ends, not before.
            return 0;
          case WM_DESTROY:
            KillTimer(window, kMoveTimer);
            PostQuitMessage(0);
            return 0;
          default:
            break;
        }
      }
      return DefWindowProcW(window, message, wParam, lParam);
    });
  }

  const std::wstring text_;
  const int delayMs_;
  const HWND over_;
  OVKernelHandle stop_;
  OVKernelHandle thread_;
  // The window thread's own: the font and the block's position.
  OVGdiObjectHandle<HFONT> font_;
  int step_ = 0;

  OVCriticalSection lock_;
  HWND window_ = nullptr;
};

}  // namespace

OVBusyIndicator* NewBusyWindow(DialogService* dialogs, const wchar_t* text, int delayMs) {
  return ovcore::RunAtBoundary("OVDialogService::ShowBusy", [&]() -> OVBusyIndicator* {
    // Under automation the person is asked nothing and shown nothing.
    if (dialogs->IsAutomated()) return new BusyWindow(text != nullptr ? text : L"", delayMs, nullptr);
    auto* window = new BusyWindow(text != nullptr ? text : L"", delayMs, GetActiveWindow());
    window->Start();
    return window;
  });
}
