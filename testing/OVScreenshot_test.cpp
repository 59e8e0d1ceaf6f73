#include "testing/OVScreenshot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A top-most popup filled with one colour by its class brush.
class ColourWindow {
 public:
  ColourWindow(COLORREF colour, const RECT& rect) : brush_(CreateSolidBrush(colour)) {
    className_ = L"OVScreenshotTest" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(colour);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = brush_;
    windowClass.lpszClassName = className_.c_str();
    RegisterClassW(&windowClass);
    hwnd_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, className_.c_str(), L"", WS_POPUP, rect.left, rect.top,
                            rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, windowClass.hInstance,
                            nullptr);
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd_);
  }
  ~ColourWindow() {
    DestroyWindow(hwnd_);
    UnregisterClassW(className_.c_str(), GetModuleHandleW(nullptr));
    DeleteObject(brush_);
  }
  HWND Get() const { return hwnd_; }

 private:
  HBRUSH brush_;
  std::wstring className_;
  HWND hwnd_ = nullptr;
};

void Pump() {
  MSG message;
  for (int round = 0; round < 5; ++round) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(30);
  }
}

// Test programs of one run share the display: a window of another program lying over the
// window under test must not change what its capture shows.
TEST(OVScreenshot, CaptureWindowReadsTheWindowsOwnPixelsUnderACoveringWindow) {
  const RECT place{40, 40, 140, 120};
  ColourWindow below(RGB(200, 0, 0), place);
  Pump();
  ColourWindow above(RGB(0, 0, 200), RECT{60, 50, 200, 160});
  Pump();
  ASSERT_NE(below.Get(), nullptr);
  ASSERT_NE(above.Get(), nullptr);

  std::vector<uint32_t> pixels = ovtest::CaptureWindow(below.Get(), RECT{0, 0, 100, 80});
  ASSERT_EQ(pixels.size(), 100u * 80u);
  for (int index : {0, 99, 30 * 100 + 50, 79 * 100 + 99}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(pixels[index], 0xFFC80000u);
  }
  // A part of the window: its own coordinates.
  std::vector<uint32_t> part = ovtest::CaptureWindow(below.Get(), RECT{90, 70, 100, 80});
  ASSERT_EQ(part.size(), 100u);
  EXPECT_EQ(part[99], 0xFFC80000u);
  EXPECT_TRUE(ovtest::CaptureWindow(below.Get(), RECT{0, 0, 0, 10}).empty());
}

}  // namespace
