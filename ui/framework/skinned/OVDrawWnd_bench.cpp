// Painting an 800 x 600 drawn window holding 300 windowless controls (each a filled box
// with an outline) through OVDrawWnd's off-screen image, beside the same drawing with a
// plain GDI double buffer; once for the whole window and once for a small update
// rectangle (a hover change: one control's area). Both copy the result into the same
// memory DC, which stands in for the window's paint DC.

#include <benchmark/benchmark.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/OVString.h"
#include "system/modules/OVModuleLoader.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/skinned/OVDrawWnd.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace {

constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;
constexpr int kControls = 300;
constexpr COLORREF kBackground = RGB(0xF0, 0xF0, 0xF0);
constexpr COLORREF kOutline = RGB(0x40, 0x40, 0x40);
constexpr RECT kSmallUpdate{100, 100, 150, 130};

// The built modules lie in <build>/bin; the benchmark lies below <build>.
void LocateAndUseBuiltModules() {
  static bool done = false;
  if (done) return;
  done = true;
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  while (!folder.empty()) {
    folder = folder.substr(0, folder.find_last_of(L'\\'));
    if (GetFileAttributesW((folder + L"\\bin\\OVImage.dll").c_str()) != INVALID_FILE_ATTRIBUTES) {
      SetInstallationModuleFolder(OVString((folder + L"\\bin\\").c_str()));
      return;
    }
  }
}

// The controls: 20 columns of 15 rows, 36 x 36 boxes on a 40 x 40 grid.
RECT ControlRect(int index) {
  int column = index % 20;
  int row = index / 20;
  return RECT{column * 40 + 2, row * 40 + 2, column * 40 + 38, row * 40 + 38};
}
COLORREF ControlColour(int index) { return RGB(40 + index % 200, 90, 200 - index % 150); }

class BoxControl : public ovuitest::TestControl {
 public:
  explicit BoxControl(COLORREF colour) : colour_(colour) {}
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int, int) override {
    canvas->FillRect(rect, colour_);
    canvas->Draw3DRect(rect, kOutline, kOutline);
    return true;
  }

 private:
  COLORREF colour_;
};

class BoxesWnd : public OVDrawWnd {
 public:
  BoxesWnd() {
    Create(WS_EX_NOACTIVATE, ovuitest::TestClassName(L"BenchBoxes").c_str(), L"", WS_POPUP,
           RECT{0, 0, kWindowWidth, kWindowHeight}, OVWndRef(), 0, nullptr, true, true);
    for (int i = 0; i < kControls; ++i) {
      auto* control = new BoxControl(ControlColour(i));
      control->CreateChildOf(this, true);
      control->SetWindowPos(ControlRect(i), SWP_SHOWWINDOW, OVWndRef());
    }
  }
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override {
    canvas->FillRect(rect, kBackground);
    RECT clip = canvas->GetBounds();
    PaintChildren(canvas, clip, OVPoint{cursorX, cursorY});
    return true;
  }
};

// A 32-bit DIB section in its own DC: the paint DC both sides copy into.
class MemoryDC {
 public:
  MemoryDC(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc_ = ::CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    bitmap_ = ::CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old_ = ::SelectObject(dc_, bitmap_);
  }
  ~MemoryDC() {
    ::SelectObject(dc_, old_);
    ::DeleteObject(bitmap_);
    ::DeleteDC(dc_);
  }
  HDC Get() const { return dc_; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

void PaintOVDrawWnd(benchmark::State& state, const RECT& update) {
  LocateAndUseBuiltModules();
  BoxesWnd window;
  MemoryDC target(kWindowWidth, kWindowHeight);
  for (auto _ : state) {
    ::SaveDC(target.Get());
    ::IntersectClipRect(target.Get(), update.left, update.top, update.right, update.bottom);
    benchmark::DoNotOptimize(window.PaintWindow(target.Get(), update));
    ::RestoreDC(target.Get(), -1);
    ::GdiFlush();
  }
  window.Destroy();
}

// The classic double buffer: a compatible bitmap of the client size kept between
// paints, GDI brushes per colour, the boxes meeting the update rectangle drawn, the
// update rectangle copied.
void PaintGdi(benchmark::State& state, const RECT& update) {
  MemoryDC target(kWindowWidth, kWindowHeight);
  HDC buffer = ::CreateCompatibleDC(target.Get());
  HBITMAP bitmap = ::CreateCompatibleBitmap(target.Get(), kWindowWidth, kWindowHeight);
  HGDIOBJ old = ::SelectObject(buffer, bitmap);
  std::vector<HBRUSH> brushes;
  for (int i = 0; i < kControls; ++i) brushes.push_back(::CreateSolidBrush(ControlColour(i)));
  HBRUSH background = ::CreateSolidBrush(kBackground);
  HBRUSH outline = ::CreateSolidBrush(kOutline);
  for (auto _ : state) {
    ::SaveDC(buffer);
    ::IntersectClipRect(buffer, update.left, update.top, update.right, update.bottom);
    ::FillRect(buffer, &update, background);
    for (int i = 0; i < kControls; ++i) {
      RECT rect = ControlRect(i);
      RECT visible;
      if (!::IntersectRect(&visible, &rect, &update)) continue;
      ::FillRect(buffer, &rect, brushes[i]);
      ::FrameRect(buffer, &rect, outline);
    }
    ::RestoreDC(buffer, -1);
    ::BitBlt(target.Get(), update.left, update.top, update.right - update.left, update.bottom - update.top, buffer,
             update.left, update.top, SRCCOPY);
    ::GdiFlush();
  }
  for (HBRUSH brush : brushes) ::DeleteObject(brush);
  ::DeleteObject(background);
  ::DeleteObject(outline);
  ::SelectObject(buffer, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(buffer);
}

void BM_PaintFull_OVDrawWnd(benchmark::State& state) { PaintOVDrawWnd(state, RECT{0, 0, kWindowWidth, kWindowHeight}); }
void BM_PaintFull_Gdi(benchmark::State& state) { PaintGdi(state, RECT{0, 0, kWindowWidth, kWindowHeight}); }
void BM_PaintSmall_OVDrawWnd(benchmark::State& state) { PaintOVDrawWnd(state, kSmallUpdate); }
void BM_PaintSmall_Gdi(benchmark::State& state) { PaintGdi(state, kSmallUpdate); }

BENCHMARK(BM_PaintFull_OVDrawWnd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintFull_Gdi)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintSmall_OVDrawWnd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintSmall_Gdi)->Unit(benchmark::kMicrosecond);

}  // namespace
