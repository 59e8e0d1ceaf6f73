// Drawing through the image module beside the same drawing with plain GDI on a DIB
// section, on an 800 x 600 surface: fills, a blend of a half-transparent picture, and
// text; and MeasureText of 10,000 list-cell texts beside GDI's own measuring. Pairs
// share a name stem so the ratio reads off directly (BM_Fill_OVPicture vs BM_Fill_Gdi).

#include <benchmark/benchmark.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "core/OVHandle.h"
#include "core/OVString.h"
#include "system/modules/OVModuleLoader.h"
#include "testing/OVTestSupport.h"
#include "ui/framework/OVFrameworkBenchSupport.h"
#include "ui/framework/drawing/OVImageBridge.h"

namespace {

// Each pair draws from shared input (FillRects, kLines or CellTexts), so the two sides do the same
// work and differ only in who does it. Surfaces, fonts and source pixels are made before the `for
// (auto _ : state)` loop, which leaves only the drawing or measuring inside the timing. The
// drawing loops end by reading one pixel and the measuring loops by handing over a sum, so the
// work has a result that is used. GDI queues calls per thread, so its drawing loops flush before
// that read. UseBuiltModules has to run before the first use of the image bridge, because the GDI
// text sides borrow the module's default font too.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

using ovuitest::UseBuiltModules;

// OVPicture has no destructor slot, so a plain delete through the interface would not do.
// Destroy(1) lets the picture free itself with its own code.
struct PictureDeleter {
  void operator()(OVPicture* picture) const { picture->Destroy(1); }
};
using Picture = std::unique_ptr<OVPicture, PictureDeleter>;

// SetDrawable comes before Create, the same order that OVOffscreenImage::Prepare keeps.
Picture NewPicture(int width, int height) {
  UseBuiltModules();
  Picture picture(ovui::CreateImage());
  picture->SetDrawable(true);
  picture->Create(width, height, nullptr, 0);
  return picture;
}

// A 32-bit top-down DIB section in its own DC: GDI's side of each pair.
class DibSurface {
 public:
  DibSurface(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height puts row 0 at the top. With 32-bit pixels the rows have no padding, so
    // pixel (x, y) is at y * width + x: (10, 2) on an 800 wide surface is index 1610.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
    dc_.Reset(CreateCompatibleDC(nullptr));
    // A new memory DC holds a stock bitmap; it is kept so the destructor can put it back.
    original_ = SelectObject(dc_.Get(), bitmap_.Get());
  }
  // This runs before the members release their handles. GDI does not delete a bitmap that is still
  // selected into a DC, so ours has to come out first.
  ~DibSurface() { SelectObject(dc_.Get(), original_); }
  HDC dc() const { return dc_.Get(); }
  // The pointer is good only while the bitmap lives. Call GdiFlush before reading, since GDI
  // drawing may still be queued.
  uint32_t* pixels() const { return static_cast<uint32_t*>(bits_); }

 private:
  OVGdiObjectHandle<HBITMAP> bitmap_;
  OVMemoryDC dc_;
  HGDIOBJ original_ = nullptr;
  // Memory of the DIB section, filled in by CreateDIBSection and freed with the bitmap, so it is
  // not released on its own.
  void* bits_ = nullptr;
};

// The rectangles each fill pass paints: the whole surface, then rows like a list's.
std::vector<RECT> FillRects() {
  // 31 rectangles in all. The rows are 18 high at a pitch of 20, so the last one spans 580 to 598
  // and stays inside the 600 high surface.
  std::vector<RECT> rects{RECT{0, 0, kWidth, kHeight}};
  for (int row = 0; row < 30; ++row) rects.push_back(RECT{4, 20 * row, kWidth - 4, 20 * row + 18});
  return rects;
}

void BM_Fill_OVPicture(benchmark::State& state) {
  Picture picture = NewPicture(kWidth, kHeight);
  std::vector<RECT> rects = FillRects();
  for (auto _ : state) {
    // Starting from 0 in each pass makes all passes paint the same colours.
    int shade = 0;
    for (const RECT& r : rects) {
      picture->FillRect(r.left, r.top, r.right, r.bottom, RGB(shade, 200, 255 - shade), 255, 255);
      // The 31 rectangles use shades 0, 7, 14 up to 210. The mask keeps the value within a colour
      // byte if the list grows.
      shade = (shade + 7) & 0xFF;
    }
    benchmark::DoNotOptimize(picture->GetPixel(10, 10));
  }
}
BENCHMARK(BM_Fill_OVPicture);

void BM_Fill_Gdi(benchmark::State& state) {
  DibSurface surface(kWidth, kHeight);
  std::vector<RECT> rects = FillRects();
  for (auto _ : state) {
    int shade = 0;
    for (const RECT& r : rects) {
      // The stock DC_BRUSH paints in the colour set here, so no brush is created and deleted per
      // rectangle inside the timing.
      SetDCBrushColor(surface.dc(), RGB(shade, 200, 255 - shade));
      FillRect(surface.dc(), &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
      shade = (shade + 7) & 0xFF;
    }
    // Without the flush a pass could end with fills still queued, and their cost would fall
    // outside it.
    GdiFlush();
    benchmark::DoNotOptimize(surface.pixels()[10]);
  }
}
BENCHMARK(BM_Fill_Gdi);

// A half-transparent gradient picture the size of the surface, blended over it.
void BM_Blend_OVPicture(benchmark::State& state) {
  Picture target = NewPicture(kWidth, kHeight);
  target->Fill(RGB(240, 240, 240), 255);
  Picture overlay = NewPicture(kWidth, kHeight);
  RECT all{0, 0, kWidth, kHeight};
  overlay->FillGradient(&all, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(20, 20, 20), 140);
  for (auto _ : state) {
    // The target is not refilled between passes, so each blend lands on the result of the one
    // before.
    overlay->DrawTo(target.get(), &all, 0);
    benchmark::DoNotOptimize(target->GetPixel(10, 10));
  }
}
BENCHMARK(BM_Blend_OVPicture);

void BM_Blend_Gdi(benchmark::State& state) {
  DibSurface target(kWidth, kHeight);
  DibSurface overlay(kWidth, kHeight);
  // The same premultiplied pixels as the picture's gradient.
  Picture source = NewPicture(kWidth, kHeight);
  RECT all{0, 0, kWidth, kHeight};
  source->FillGradient(&all, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(20, 20, 20), 140);
  for (int y = 0; y < kHeight; ++y) {
    // GetPixel hands over the stored 32-bit value and the DIB is top-down, so (5, 2) goes to index
    // 1605. The copy is set-up and is not timed.
    for (int x = 0; x < kWidth; ++x) overlay.pixels()[y * kWidth + x] = source->GetPixel(x, y);
  }
  // A constant alpha of 255 adds no fading of its own, so only the alpha of each source pixel
  // counts. AC_SRC_ALPHA expects premultiplied colours.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  for (auto _ : state) {
    GdiAlphaBlend(target.dc(), 0, 0, kWidth, kHeight, overlay.dc(), 0, 0, kWidth, kHeight, blend);
    GdiFlush();
    benchmark::DoNotOptimize(target.pixels()[10]);
  }
}
BENCHMARK(BM_Blend_Gdi);

// Thirty lines of list text over an opaque background.
const wchar_t* const kLines[] = {
    L"01 - Opening Theme.flac      Downloaded      100%", L"02 - Night Drive (Extended Mix).m4a   Converting 42%",
    L"03 - A Longer Title With Several Words In It.aiff", L"04 - Short.wav", L"05 - Caf\x00E9 au Lait.flac   Waiting",
};

void BM_Text_OVPicture(benchmark::State& state) {
  Picture picture = NewPicture(kWidth, kHeight);
  picture->Fill(RGB(255, 255, 255), 255);
  for (auto _ : state) {
    // Thirty bands of 20 pixels fill the 600 high surface, and row % 5 draws each of the five
    // lines six times per pass.
    for (int row = 0; row < 30; ++row) {
      RECT rect{8, row * 20, kWidth - 8, row * 20 + 20};
      picture->DrawText(kLines[row % 5], &rect, RGB(20, 20, 20), nullptr, kOVTextVCenter | kOVTextSingleLine, -1,
                        255);
    }
    benchmark::DoNotOptimize(picture->GetPixel(10, 10));
  }
}
BENCHMARK(BM_Text_OVPicture);

void BM_Text_Gdi(benchmark::State& state) {
  UseBuiltModules();
  DibSurface surface(kWidth, kHeight);
  // Both sides write with the measurer's default font. The handle stays the measurer's and must
  // not be deleted here.
  SelectObject(surface.dc(), ovui::GetTextMeasurer()->GetDefaultFont()->GetHandle());
  SetBkMode(surface.dc(), TRANSPARENT);
  SetTextColor(surface.dc(), RGB(20, 20, 20));
  for (auto _ : state) {
    for (int row = 0; row < 30; ++row) {
      RECT rect{8, row * 20, kWidth - 8, row * 20 + 20};
      // DT_NOPREFIX keeps an ampersand in the text as a character instead of an underline mark.
      DrawTextW(surface.dc(), kLines[row % 5], -1, &rect, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    GdiFlush();
    benchmark::DoNotOptimize(surface.pixels()[10]);
  }
}
BENCHMARK(BM_Text_Gdi);

// The same text over clear pixels: ours keeps the alpha right through a coverage mask;
// GDI draws as before (and leaves the alpha unusable).
void BM_TextOverClear_OVPicture(benchmark::State& state) {
  // No Fill follows here, unlike in BM_Text_OVPicture, so the text starts on a new picture's clear
  // pixels.
  Picture picture = NewPicture(kWidth, kHeight);
  for (auto _ : state) {
    for (int row = 0; row < 30; ++row) {
      RECT rect{8, row * 20, kWidth - 8, row * 20 + 20};
      picture->DrawText(kLines[row % 5], &rect, RGB(20, 20, 20), nullptr, kOVTextVCenter | kOVTextSingleLine, -1,
                        255);
    }
    benchmark::DoNotOptimize(picture->GetPixel(10, 10));
  }
}
BENCHMARK(BM_TextOverClear_OVPicture);

// GDI takes the same steps in both cases. The second name only gives the picture's benchmark a
// partner with its stem.
void BM_TextOverClear_Gdi(benchmark::State& state) { BM_Text_Gdi(state); }
BENCHMARK(BM_TextOverClear_Gdi);

// 10,000 texts as list cells hold them: titles, sizes, states.
const std::vector<std::wstring>& CellTexts() {
  // Built once, on the first call, which both measuring benchmarks make before their loops. They
  // therefore measure the same strings and do not time the building.
  static const std::vector<std::wstring> texts = [] {
    std::vector<std::wstring> made;
    const wchar_t* const states[] = {L"Waiting", L"Downloading", L"Converting", L"Done", L"Failed: not found"};
    for (int i = 0; i < 10000; ++i) {
      // Four kinds in turn, 2,500 of each: 4 gives "Track 4 - Title number 28", 5 gives "65.5 MB",
      // 6 gives "Downloading" and 99 gives "Artist 2". The states step by 4 through a list of 5,
      // so all five occur.
      switch (i % 4) {
        case 0: made.push_back(L"Track " + std::to_wstring(i) + L" - Title number " + std::to_wstring(i * 7)); break;
        case 1: made.push_back(std::to_wstring(i * 13 % 900) + L"." + std::to_wstring(i % 10) + L" MB"); break;
        case 2: made.push_back(states[i % 5]); break;
        default: made.push_back(L"Artist " + std::to_wstring(i % 97)); break;
      }
    }
    return made;
  }();
  return texts;
}

void BM_MeasureText_OVTextMeasurer(benchmark::State& state) {
  UseBuiltModules();
  OVTextMeasurer* measurer = ovui::GetTextMeasurer();
  const std::vector<std::wstring>& texts = CellTexts();
  for (auto _ : state) {
    long total = 0;
    for (const std::wstring& text : texts) {
      // The null font stands for the default font, the one BM_MeasureText_Gdi selects. The size is
      // taken from the return value, so no out pointer is passed.
      total += measurer->MeasureText(nullptr, text.c_str(), nullptr, kOVTextSingleLine, kOVNoWidthLimit).cx;
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_MeasureText_OVTextMeasurer);

void BM_MeasureText_Gdi(benchmark::State& state) {
  UseBuiltModules();
  OVMemoryDC dc(CreateCompatibleDC(nullptr));
  HGDIOBJ original = SelectObject(dc.Get(), ovui::GetTextMeasurer()->GetDefaultFont()->GetHandle());
  const std::vector<std::wstring>& texts = CellTexts();
  for (auto _ : state) {
    long total = 0;
    for (const std::wstring& text : texts) {
      SIZE size{};
      GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
      total += size.cx;
    }
    benchmark::DoNotOptimize(total);
  }
  // The font belongs to the measurer and outlives this DC, so it is selected out before the DC
  // goes.
  SelectObject(dc.Get(), original);
}
BENCHMARK(BM_MeasureText_Gdi);

}  // namespace
