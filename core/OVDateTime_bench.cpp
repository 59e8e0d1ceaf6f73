// Date text formatting beside the C run time doing the same work in the same binary:
// each iteration turns 1,000,000 instants into "2024-03-05 07:08:09" texts, ours from a
// date value through the template formatter, the peer from a time_t through gmtime and
// wcsftime. Both start from the raw instant, so both include the calendar split.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <cwchar>
#include <random>
#include <vector>

#include "core/OVDateTime.h"

namespace {

constexpr int kCount = 1000000;

// Whole seconds between 1970 and 2037.
const std::vector<int64_t>& Instants() {
  static const std::vector<int64_t> values = [] {
    std::mt19937_64 random(3);
    std::vector<int64_t> v(kCount);
    for (int64_t& x : v) x = 1 + static_cast<int64_t>(random() % 2114380800ull);
    return v;
  }();
  return values;
}

void BM_FormatDate_OV(benchmark::State& state) {
  std::vector<OVDateTime> dates;
  dates.reserve(kCount);
  for (int64_t seconds : Instants()) {
    OVDateTime date;
    date.FromUnixTime(seconds, 0, false, true);
    dates.push_back(date);
  }
  OVString out;
  for (auto _ : state) {
    size_t total = 0;
    for (const OVDateTime& date : dates) {
      date.FormatTo(out, L"yyyy-MM-dd HH:mm:ss", 0, L"");
      total += static_cast<size_t>(out.GetLength());
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FormatDate_OV)->Unit(benchmark::kMillisecond);

void BM_FormatDate_Strftime(benchmark::State& state) {
  const std::vector<int64_t>& instants = Instants();
  wchar_t buffer[64];
  for (auto _ : state) {
    size_t total = 0;
    for (int64_t seconds : instants) {
      const time_t t = static_cast<time_t>(seconds);
      const tm* fields = gmtime(&t);
      if (fields != nullptr) total += wcsftime(buffer, 64, L"%Y-%m-%d %H:%M:%S", fields);
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FormatDate_Strftime)->Unit(benchmark::kMillisecond);

}  // namespace
