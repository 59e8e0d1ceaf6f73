// OVSmoothScrollWorker: frames invalidate the target window, wait for the window's paint
// when asked, and stop promptly.

#include "ui/lists/scrolling/OVSmoothScrollWorker.h"

#include <gtest/gtest.h>

#include "ui/framework/dispatch/OVDispatchTestSupport.h"

namespace {

// A plain top-level window, shown without activation, that counts its paints.
class CountingWindow {
 public:
  CountingWindow() {
    static ATOM atom = [] {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = Procedure;
      windowClass.hInstance = GetModuleHandleW(nullptr);
      windowClass.lpszClassName = L"OVSmoothScrollWorkerTarget";
      return RegisterClassW(&windowClass);
    }();
    (void)atom;
    hwnd_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"OVSmoothScrollWorkerTarget", L"", WS_POPUP, 0, 0, 50,
                            50, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd_);
    paints = 0;
  }
  ~CountingWindow() { DestroyWindow(hwnd_); }
  HWND Get() const { return hwnd_; }

  int paints = 0;

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
      auto* self = reinterpret_cast<CountingWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      if (self != nullptr) ++self->paints;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  HWND hwnd_ = nullptr;
};

TEST(OVSmoothScrollWorker, FramesInvalidateTheWindowAtTheFrameRate) {
  CountingWindow window;
  OVSmoothScrollWorker worker;
  ASSERT_TRUE(worker.Configure(60.0f, window.Get(), nullptr, false, RECT{0, 0, 0, 0}));
  EXPECT_TRUE(ovuitest::PumpUntil([&] { return worker.GetFrameCount() >= 3 && window.paints >= 2; }, 5000));
  EXPECT_TRUE(worker.Stop(-1));
  const int frames = worker.GetFrameCount();
  Sleep(50);
  EXPECT_EQ(worker.GetFrameCount(), frames);
}

TEST(OVSmoothScrollWorker, WaitForFrame_NextFrameFollowsTheWindowsSignal) {
  CountingWindow window;
  OVSmoothScrollWorker worker;
  ASSERT_TRUE(worker.Configure(60.0f, window.Get(), nullptr, true, RECT{0, 0, 10, 10}));
  ASSERT_TRUE(ovuitest::PumpUntil([&] { return worker.GetFrameCount() >= 1; }, 5000));
  // Without the signal the worker holds the frame (up to a second).
  Sleep(100);
  EXPECT_EQ(worker.GetFrameCount(), 1);
  worker.SignalFrameDone(0);
  EXPECT_TRUE(ovuitest::PumpUntil([&] { return worker.GetFrameCount() >= 2; }, 5000));
  // A new rate restarts the loop; stopping ends it.
  worker.SetFrameRate(30.0f);
  EXPECT_EQ(worker.GetFrameRate(), 30.0f);
  EXPECT_TRUE(worker.IsRunning());
}

}  // namespace
