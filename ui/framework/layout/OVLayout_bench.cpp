// A form of 200 labelled rows (a windowless field with a caption in the alignment
// column) laid out 1,000 times with the image module's text measurer, counting the
// measurer calls of each layout; beside the same placement written by hand over GDI
// (each caption measured once with GetTextExtentPoint32 in the measurer's default
// font, the column widths, then the 400 rectangles), the least a layout must do.

#include <benchmark/benchmark.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/OVString.h"
#include "system/modules/OVModuleLoader.h"
#include "testing/OVTestSupport.h"
#include "ui/framework/OVFrameworkBenchSupport.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace {

using ovuitest::UseBuiltModules;

// The module's measurer, counting the texts it measures.
class CountingMeasurer : public OVTextMeasurer {
 public:
  // Keeps a plain pointer without owning it, so inner must outlive this object. Only MeasureText
  // is counted; the other calls are passed on unchanged.
  explicit CountingMeasurer(OVTextMeasurer* inner) : inner_(inner) {}
  OVFont* FontFromHandle(HFONT handle) override { return inner_->FontFromHandle(handle); }
  OVFont* CreateFont(int size, int weight, int flags) override { return inner_->CreateFont(size, weight, flags); }
  OVFont* GetDefaultFont() override { return inner_->GetDefaultFont(); }
  SIZE MeasureText(SIZE* out, const wchar_t* text, OVFont* font, int flags, int maxWidth) override {
    ++calls;
    return inner_->MeasureText(out, text, font, flags, maxWidth);
  }
  OVFont* CreateFontFromLogFont(const LOGFONTW* description) override {
    return inner_->CreateFontFromLogFont(description);
  }
  bool SetDefaultFont(OVFont* font) override { return inner_->SetDefaultFont(font); }
  long long calls = 0;

 private:
  OVTextMeasurer* inner_;
};

void BM_Layout200Rows_OVLayoutWnd(benchmark::State& state) {
  UseBuiltModules();
  CountingMeasurer measurer(ovui::GetTextMeasurer());
  // From here on layout text goes through the counter, which forwards to the measurer that was
  // current before.
  ovui::SetLayoutTextMeasurer(&measurer);
  {
    // The form lives in an inner block, so it is gone before the measurer is taken out and
    // destroyed.
    ovuitest::TestWnd form;
    form.Create(nullptr);
    // Each row takes 23 + 8 = 31, and 8 is left free at the top and the bottom: 200 x 31 + 16 =
    // 6216.
    form.rect = RECT{0, 0, 600, 200 * 31 + 16};
    std::vector<ovuitest::TestWnd*> fields;
    for (int row = 0; row < 200; ++row) {
      auto* caption = new ovuitest::TestWnd();
      caption->win32Class = L"Static";
      caption->text = L"Caption of row " + std::to_wstring(row) + L":";
      caption->CreateChildOf(&form, true);
      auto* field = new ovuitest::TestWnd();
      field->preferredHeight = 23;
      field->CreateChildOf(&form, true);
      // A new caption column starts every 50 rows, which makes four columns, each with its own
      // width. The GDI version steps through the same groups.
      form.AddDependent(OVWndRef(field), OVWndRef(caption),
                        row % 50 == 0 ? kOVDependentLeftNewColumn : kOVDependentLeftInColumn);
      fields.push_back(field);
    }
    form.layoutFunction = [&fields](ovuitest::TestWnd& self, OVRect* layout) {
      layout->DeflateAll(8);
      // Only the fields are handed to a band. Their captions were registered as dependents and
      // take their part of the field's box.
      for (ovuitest::TestWnd* field : fields) self.PlaceChildTop(OVWndRef(field), layout, -1, 0);
    };
    // One layout runs before timing and the counter is then cleared, so the figure reported covers
    // repeated layouts only, without the texts measured for the first time.
    form.Relayout(true);
    measurer.calls = 0;
    for (auto _ : state) form.Relayout(true);
    state.counters["measurer_calls_per_layout"] =
        benchmark::Counter(static_cast<double>(measurer.calls) / static_cast<double>(state.iterations()));
    form.KillAllTimers();
  }
  // The installed pointer refers to a local, so it has to be removed before the function returns.
  ovui::SetLayoutTextMeasurer(nullptr);
}
BENCHMARK(BM_Layout200Rows_OVLayoutWnd)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_Layout200Rows_Gdi(benchmark::State& state) {
  UseBuiltModules();
  std::vector<std::wstring> captions;
  for (int row = 0; row < 200; ++row) captions.push_back(L"Caption of row " + std::to_wstring(row) + L":");
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, ovui::GetTextMeasurer()->GetDefaultFont()->GetHandle());
  // Two rectangles per row, the caption at 2 x row and its field right after it. Both vectors are
  // allocated outside the timed loop, so the loop measures no allocation.
  std::vector<RECT> placed(400);
  std::vector<SIZE> sizes(200);
  for (auto _ : state) {
    for (int row = 0; row < 200; ++row) {
      ::GetTextExtentPoint32W(dc, captions[row].c_str(), static_cast<int>(captions[row].size()), &sizes[row]);
    }
    int top = 8;
    for (int first = 0; first < 200; first += 50) {
      LONG column = 0;
      // The widest caption of the group sets where its fields start, so all 50 must be measured
      // before the first rectangle can be written.
      for (int row = first; row < first + 50; ++row) column = std::max(column, sizes[row].cx);
      for (int row = first; row < first + 50; ++row, top += 23 + 8) {
        // Centres the caption in the 23 px row: a text 15 high would start (23 - 15) / 2 = 4 below
        // the row's top.
        const LONG middle = top + (23 - sizes[row].cy) / 2;
        placed[2 * row] = RECT{8, middle, 8 + sizes[row].cx, middle + sizes[row].cy};
        placed[2 * row + 1] = RECT{8 + column + 8, top, 600 - 8, top + 23};
      }
    }
    // The rectangles are not read afterwards, so without this the compiler could drop the work
    // being timed.
    benchmark::DoNotOptimize(placed.data());
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
}
BENCHMARK(BM_Layout200Rows_Gdi)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
