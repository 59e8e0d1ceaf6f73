#include "testing/OVScreenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/OVHandle.h"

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

// The dark pixels of a caption button's symbol inside the button's raised edge.
struct Symbol {
  int width = 0;
  int height = 0;
  std::vector<bool> dark;  // rows top first
  RECT box{-1, -1, -1, -1};  // around the dark pixels, edges included

  bool At(int x, int y) const { return dark[y * width + x]; }
  bool MirrorsItself() const {
    for (int y = box.top; y <= box.bottom; ++y) {
      for (int x = box.left; x <= box.right; ++x) {
        if (At(x, y) != At(box.left + box.right - x, y)) return false;
      }
    }
    return true;
  }
  // One line of '#' and '.' per row, for the failure message.
  std::string Picture() const {
    std::string picture;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) picture += At(x, y) ? '#' : '.';
      picture += '\n';
    }
    return picture;
  }
};

// Darker than mid grey against the button's face, smoothed edges included.
bool IsDark(uint32_t pixel) { return ((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF)) < 3 * 0x80; }

// The symbol of a caption button drawn as the title bar draws it, at the title bar's
// button size; empty on failure.
Symbol DrawCaptionButton(UINT state) {
  const int width = GetSystemMetrics(SM_CXSIZE);
  const int height = GetSystemMetrics(SM_CYSIZE);
  const int edge = 2;
  Symbol symbol;
  if (width <= 2 * edge || height <= 2 * edge) return symbol;
  HDC screen = GetDC(nullptr);
  OVMemoryDC dc(CreateCompatibleDC(screen));
  OVGdiObjectHandle<HBITMAP> bitmap(CreateCompatibleBitmap(screen, width, height));
  ReleaseDC(nullptr, screen);
  std::vector<uint32_t> pixels;
  if (!dc || !bitmap) return symbol;
  HGDIOBJ old = SelectObject(dc.Get(), bitmap.Get());
  RECT rect{0, 0, width, height};
  if (DrawFrameControl(dc.Get(), &rect, DFC_CAPTION, state)) {
    pixels = ovtest::CopyPixels(dc.Get(), edge, edge, width - 2 * edge, height - 2 * edge);
  }
  SelectObject(dc.Get(), old);
  if (pixels.empty()) return symbol;
  symbol.width = width - 2 * edge;
  symbol.height = height - 2 * edge;
  for (int y = 0; y < symbol.height; ++y) {
    for (int x = 0; x < symbol.width; ++x) {
      const bool dark = IsDark(pixels[y * symbol.width + x]);
      symbol.dark.push_back(dark);
      if (!dark) continue;
      RECT& box = symbol.box;
      if (box.left < 0 || x < box.left) box.left = x;
      if (box.top < 0) box.top = y;
      box.right = std::max<LONG>(box.right, x);
      box.bottom = y;
    }
  }
  return symbol;
}

bool IsCross(const Symbol& symbol) {
  const RECT& box = symbol.box;
  const int middleX = (box.left + box.right) / 2;
  const int middleY = (box.top + box.bottom) / 2;
  return box.right - box.left >= 4 && box.bottom - box.top >= 4 && symbol.At(box.left, box.top) &&
         symbol.At(box.right, box.top) && symbol.At(box.left, box.bottom) && symbol.At(box.right, box.bottom) &&
         (symbol.At(middleX, middleY) || symbol.At(middleX + 1, middleY + 1)) && symbol.MirrorsItself();
}

bool IsFlatBar(const Symbol& symbol) {
  const RECT& box = symbol.box;
  return box.left >= 0 && box.right - box.left + 1 >= 3 * (box.bottom - box.top + 1);
}

bool IsBoxOutline(const Symbol& symbol) {
  const RECT& box = symbol.box;
  if (box.right - box.left < 4 || box.bottom - box.top < 4) return false;
  for (int x = box.left; x <= box.right; ++x) {
    if (!symbol.At(x, box.top) || !symbol.At(x, box.bottom)) return false;
  }
  for (int y = box.top; y <= box.bottom; ++y) {
    if (!symbol.At(box.left, y) || !symbol.At(box.right, y)) return false;
  }
  return !symbol.At((box.left + box.right) / 2, box.bottom - 1);
}

// The title bar's buttons draw their symbols with the system's symbol font (Marlett).
// Without it the system falls back to a text font and every screenshot shows the letters
// "0 1 r" instead.
TEST(OVScreenshot, CaptionButtonsDrawTheirSymbolsNotLetters) {
  struct Case {
    const char* name;
    UINT state;
    bool (*looksRight)(const Symbol&);
  };
  const Case cases[] = {
      {"close: a cross, dark at its corners and its centre, the same mirrored", DFCS_CAPTIONCLOSE, IsCross},
      {"minimise: a flat bar", DFCS_CAPTIONMIN, IsFlatBar},
      {"maximise: a box outline", DFCS_CAPTIONMAX, IsBoxOutline},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Symbol symbol = DrawCaptionButton(test.state);
    ASSERT_FALSE(symbol.dark.empty());
    EXPECT_TRUE(test.looksRight(symbol))
        << symbol.Picture()
        << "(without the symbol font, Marlett: tools/test installs fonts-wine, tools/lib/wine.sh copies it into the prefix)";
  }
}

}  // namespace
