/*
 * Shows a small box with a moving block while the calling thread is busy. NewBusyWindow creates
 * the object and, outside automation, starts the window thread of its ThreadWindow base, whose
 * overridden hooks create the window, show it and handle its messages. Showing it starts a timer;
 * each tick advances step_ and invalidates the window, and the painting that follows derives the
 * block's place from step_. Destroy ends this through Stop before the object may be deleted.
 */
#include "modules/tools/OVToolsBusy.h"

#include <string>

#include "core/OVBoundary.h"
#include "modules/tools/OVToolsModule.h"
#include "modules/tools/OVToolsThreadWindow.h"

namespace {

class BusyWindow final : public OVBusyIndicator, private ovtools::ThreadWindow {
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
  BusyWindow(std::wstring text, int delayMs)
      : ThreadWindow("OVBusyWindow", "OVBusyWindow procedure", delayMs), text_(std::move(text)) {}

  // Starts the window thread; false when it cannot run (the indicator then shows nothing).
  using ThreadWindow::Start;

  // Stop comes before the delete because the window thread uses text_, step_ and the overrides.
  // Bit 0 of flags asks for the deletion; without it the object stays allocated.
  void Destroy(int flags) override {
    Stop();
    if ((flags & 1) != 0) delete this;
  }

 private:
  ~BusyWindow() = default;

  HWND CreateThreadWindow() override {
    if (!RegisterWindowClass(kBusyWindowClass, IDC_WAIT, COLOR_WINDOW)) return nullptr;
    return CreateCentredWindow(kBusyWindowClass, text_.c_str(), WS_POPUP | WS_BORDER,
                               WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClientWidth, kClientHeight);
  }

  void ShowThreadWindow(HWND window) override {
    SetTimer(window, kMoveTimer, kMoveIntervalMs, nullptr);
    ShowWithoutTakingTheActivation(window, SW_SHOWNOACTIVATE);
  }

  void Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    RECT text{kMargin, kMargin, client.right - kMargin, kMargin + kTextHeight};
    HFONT font = MessageFont();
    HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    // DT_NOPREFIX draws an "&" in the text as it is instead of underlining the next letter.
    DrawTextW(dc, text_.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    // The band, and its block entering at the left and leaving at the right.
    RECT band{kMargin, client.bottom - kMargin - kBandHeight, client.right - kMargin, client.bottom - kMargin};
    FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
    // The span includes one block width so that the block can start fully hidden. With a client
    // 260 wide the band runs from 12 to 248 and span is 296: step 0 gives left -48, step 49 gives
    // 246 with two pixels showing, and step 50 wraps to -44.
    const int span = band.right - band.left + kBlockWidth;
    const int left = band.left - kBlockWidth + (step_ * kBlockStep) % span;
    RECT block{left > band.left ? left : band.left, band.top,
               left + kBlockWidth < band.right ? left + kBlockWidth : band.right, band.bottom};
    // At step 0 the clipped block is empty, from 12 to 12, and nothing is drawn.
    if (block.right > block.left) FillRect(dc, &block, GetSysColorBrush(COLOR_HIGHLIGHT));
    EndPaint(window, &paint);
  }

  bool HandleMessage(HWND window, UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT& result) override {
    switch (message) {
      case WM_PAINT:
        Paint(window);
        return true;
      case WM_TIMER:
        ++step_;
        // No background erase is needed, since Paint fills the whole client area; erasing first
        // would flicker.
        InvalidateRect(window, nullptr, FALSE);
        return true;
      case WM_MOUSEACTIVATE:
        result = MA_NOACTIVATE;
        return true;
      case WM_CLOSE:
        // The box goes when its work ends, not before.
        return true;
      case WM_DESTROY:
        KillTimer(window, kMoveTimer);
        return true;
      default:
        return false;
    }
  }

  const std::wstring text_;
  // The window thread's own: the block's position.
  int step_ = 0;
};

}  // namespace

OVBusyIndicator* NewBusyWindow(DialogService* dialogs, const wchar_t* text, int delayMs) {
  return ovcore::RunAtBoundary("OVDialogService::ShowBusy", [&]() -> OVBusyIndicator* {
    // Under automation the person is asked nothing and shown nothing.
    if (dialogs->IsAutomated()) return new BusyWindow(text != nullptr ? text : L"", delayMs);
    auto* window = new BusyWindow(text != nullptr ? text : L"", delayMs);
    // The result of Start is not passed on: the caller gets an indicator to destroy even when no
    // window can appear.
    window->Start();
    return window;
  });
}
