// Sorting one million texts: OVStringArray::Sort beside std::sort over std::wstring,
// both with the same comparison (the built-in ordinal one that Sort uses while no text
// service comparison is installed), so the ratio reads off directly
// (BM_Sort1M_OV vs BM_Sort1M_StdSort).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/OVStringArray.h"

namespace {

constexpr int kTexts = 1000000;

// File-name-like texts in a scrambled order, the same for both sides.
const std::vector<std::wstring>& UnsortedTexts() {
  static const std::vector<std::wstring> texts = [] {
    std::vector<std::wstring> made;
    made.reserve(kTexts);
    uint32_t x = 2463534242u;
    for (int i = 0; i < kTexts; ++i) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      made.push_back(L"Track " + std::to_wstring(x % 1000003) + L" - Artist " +
                     std::to_wstring(x % 977) + L".mp3");
    }
    return made;
  }();
  return texts;
}

void BM_Sort1M_OV(benchmark::State& state) {
  const std::vector<std::wstring>& texts = UnsortedTexts();
  OVStringArray source;
  for (const std::wstring& text : texts) source.Add(OVString(text.c_str()));
  for (auto _ : state) {
    state.PauseTiming();
    OVStringArray array(source);
    state.ResumeTiming();
    array.Sort(1);
    benchmark::DoNotOptimize(array.GetData());
    state.PauseTiming();
    array.RemoveAll(true);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_Sort1M_OV)->Unit(benchmark::kMillisecond);

void BM_Sort1M_StdSort(benchmark::State& state) {
  const std::vector<std::wstring>& texts = UnsortedTexts();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::wstring> array(texts);
    state.ResumeTiming();
    std::sort(array.begin(), array.end(), [](const std::wstring& a, const std::wstring& b) {
      return ovcore::CompareTextFallback(a.c_str(), b.c_str(), 1, true) < 0;
    });
    benchmark::DoNotOptimize(array.data());
    state.PauseTiming();
    array.clear();
    array.shrink_to_fit();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_Sort1M_StdSort)->Unit(benchmark::kMillisecond);

}  // namespace
