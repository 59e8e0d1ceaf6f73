// Number writing and reading beside the standard library doing the same work in the
// same binary. Pairs share a prefix (FormatInt64_..., ParseDouble_...); the suffix names
// the implementation: _OV (ours), _ToChars / _FromChars (<charconv>), _Swprintf /
// _Wcstod (the C run time). Each iteration handles 1,000,000 values.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include "core/OVNumbers.h"

namespace {

// The length of both data sets and the multiplier in every SetItemsProcessed call, so a data set
// of another length would make the reported rates wrong.
constexpr int kNumberCount = 1000000;

// Built on the first call and shared by reference afterwards. The fixed seed repeats the same
// sequence on each run, so separate runs of one binary time the same values.
const std::vector<int64_t>& Integers() {
  static const std::vector<int64_t> values = [] {
    std::mt19937_64 random(1);
    std::vector<int64_t> v(kNumberCount);
    // The shift of 0 to 63 bits spreads the values over many digit counts; unshifted draws would
    // nearly all have 18 or 19 digits. A shift of 60, for example, leaves 4 bits, so the result
    // lies between -15 and 15.
    for (int64_t& x : v) x = static_cast<int64_t>(random() >> (random() % 64)) * ((random() & 1) ? 1 : -1);
    return v;
  }();
  return values;
}

const std::vector<double>& Doubles() {
  static const std::vector<double> values = [] {
    std::mt19937_64 random(2);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::vector<double> v(kNumberCount);
    // Every fourth value, from index 0 on, is a fraction scaled to at most 1e12 in magnitude. The
    // others are whole thousandths from -10000.000 to 9999.999: a remainder of 12345678 becomes
    // 2345678 and then 2345.678. The cast to int64_t precedes the subtraction because an unsigned
    // difference would wrap for remainders below 10000000.
    for (size_t k = 0; k < v.size(); ++k) {
      // Mostly everyday magnitudes with a few decimals, some arbitrary ones.
      v[k] = (k % 4 == 0) ? mantissa(random) * 1e12 : static_cast<double>(static_cast<int64_t>(random() % 20000000) - 10000000) / 1000.0;
    }
    return v;
  }();
  return values;
}

// Texts the readers read: written once, in both character widths.
struct Texts {
  // The same index in both vectors holds the text of the same number, so wide and narrow readers
  // do equal work.
  std::vector<std::wstring> wide;
  std::vector<std::string> narrow;
};

const Texts& IntegerTexts() {
  static const Texts texts = [] {
    Texts t;
    for (int64_t x : Integers()) {
      t.narrow.push_back(std::to_string(x));
      t.wide.push_back(std::to_wstring(x));
    }
    return t;
  }();
  return texts;
}

const Texts& DoubleTexts() {
  static const Texts texts = [] {
    Texts t;
    for (double x : Doubles()) {
      char buffer[64];
      // Without a precision argument to_chars writes the shortest text that reads back to the same
      // double, with '.' in any locale. That takes at most 24 characters, so 64 cells suffice.
      auto result = std::to_chars(buffer, buffer + sizeof(buffer), x);
      // to_chars writes no terminator; result.ptr marks the end of the text.
      t.narrow.emplace_back(buffer, result.ptr);
      // Widening character by character is enough because the text is plain ASCII.
      t.wide.emplace_back(t.narrow.back().begin(), t.narrow.back().end());
    }
    return t;
  }();
  return texts;
}

// ---- Writing integers ----

void FormatInt64_OV(benchmark::State& state) {
  // Fetched before the timed loop, so that generating the data on the first call is not measured.
  // The other benchmarks do the same with their inputs.
  const std::vector<int64_t>& values = Integers();
  wchar_t buffer[40];
  for (auto _ : state) {
    for (int64_t x : values) {
      // FormatInteger advances the position, so it must restart at 0 for each value. Otherwise the
      // buffer would fill after a few numbers and later calls would write nothing.
      int position = 0;
      FormatInteger(buffer, 40, &position, x, 0, 10, 0);
      // Makes the result count as used, so the compiler cannot drop the formatting as dead work.
      benchmark::DoNotOptimize(position);
    }
  }
  state.SetItemsProcessed(state.iterations() * kNumberCount);
}
// One iteration covers a million values, hence milliseconds: 20 ms per iteration means 20 ns per
// number.
BENCHMARK(FormatInt64_OV)->Unit(benchmark::kMillisecond);

void FormatInt64_ToChars(benchmark::State& state) {
  const std::vector<int64_t>& values = Integers();
  char buffer[40];
  for (auto _ : state) {
    for (int64_t x : values) {
      auto result = std::to_chars(buffer, buffer + 40, x);
      benchmark::DoNotOptimize(result.ptr);
    }
  }
  state.SetItemsProcessed(state.iterations() * kNumberCount);
}
BENCHMARK(FormatInt64_ToChars)->Unit(benchmark::kMillisecond);

void FormatInt64_Swprintf(benchmark::State& state) {
  const std::vector<int64_t>& values = Integers();
  wchar_t buffer[40];
  for (auto _ : state) {
    for (int64_t x : values) {
      // The cast matches %lld on platforms where int64_t is long rather than long long.
      benchmark::DoNotOptimize(std::swprintf(buffer, 40, L"%lld", static_cast<long long>(x)));
    }
  }
  state.SetItemsProcessed(state.iterations() * kNumberCount);
}
BENCHMARK(FormatInt64_Swprintf)->Unit(benchmark::kMillisecond);

// ---- Reading integers ----

void ParseInt64_OV(benchmark::State& state) {
  const Texts& texts = IntegerTexts();
  for (auto _ : state) {
    // Summing makes each parsed value count, with one DoNotOptimize per pass instead of one per
    // number.
    int64_t sum = 0;
    for (const std::wstring& text : texts.wide) sum += ParseInt64(text.c_str());
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kNumberCount);
}
BENCHMARK(ParseInt64_OV)->Unit(benchmark::kMillisecond);

void ParseInt64_FromChars(benchmark::State& state) {
  const Texts& texts = IntegerTexts();
  for (auto _ : state) {
    int64_t sum = 0;
    for (const std::string& text : texts.narrow) {
      int64_t value = 0;
      // from_chars takes an explicit end and needs no terminator. It leaves value untouched on
      // failure, which is why value starts at 0.
      std::from_chars(text.data(), text.data() + text.size(), value);
      sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kNumberCount);
}
BENCHMARK(ParseInt64_FromChars)->Unit(benchmark::kMillisecond);

void ParseInt64_Wcstoll(benchmark::State& state) {
  const Texts& texts = IntegerTexts();
  for (auto _ : state) {
    int64_t sum = 0;
    for (const std::wstring& text : texts.wide) sum += std::wcstoll(text.c_str(), nullptr, 10);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kNumberCount);
}
BENCHMARK(ParseInt64_Wcstoll)->Unit(benchmark::kMillisecond);

// ---- Writing doubles (shortest round-trip digits) ----

void FormatDouble_OV(benchmark::State& state) {
  const std::vector<double>& values = Doubles();
  wchar_t buffer[kFormatDoubleCells];
  for (auto _ : state) {
    for (double x : values) {
      // -1 asks for the shortest digits that read back, as to_chars does below, and 0x01
      // (kDoublePointSeparator) fixes '.' whatever the user's separator is.
      benchmark::DoNotOptimize(FormatDouble(buffer, kFormatDoubleCells, x, -1, false, 0, 0x01));
    }
  }
  state.SetItemsProcessed(state.iterations() * kNumberCount);
}
BENCHMARK(FormatDouble_OV)->Unit(benchmark::kMillisecond);

void FormatDouble_ToChars(benchmark::State& state) {
  const std::vector<double>& values = Doubles();
  char buffer[64];
  for (auto _ : state) {
    for (double x : values) {
      auto result = std::to_chars(buffer, buffer + sizeof(buffer), x);
      benchmark::DoNotOptimize(result.ptr);
    }
  }
  state.SetItemsProcessed(state.iterations() * kNumberCount);
}
BENCHMARK(FormatDouble_ToChars)->Unit(benchmark::kMillisecond);

// %.17g is what printf needs to write a double that reads back.
void FormatDouble_Swprintf(benchmark::State& state) {
  const std::vector<double>& values = Doubles();
  wchar_t buffer[64];
  for (auto _ : state) {
    for (double x : values) benchmark::DoNotOptimize(std::swprintf(buffer, 64, L"%.17g", x));
  }
  state.SetItemsProcessed(state.iterations() * kNumberCount);
}
BENCHMARK(FormatDouble_Swprintf)->Unit(benchmark::kMillisecond);

// Fixed decimals, the form of versions and durations.
void FormatDoubleTwoDecimals_OV(benchmark::State& state) {
  const std::vector<double>& values = Doubles();
  wchar_t buffer[kFormatDoubleCells];
  for (auto _ : state) {
    for (double x : values) {
      // Two decimals with fixed set keeps trailing zeros, so 1.5 is written as 1.50, the same form
      // as the two rivals below.
      benchmark::DoNotOptimize(FormatDouble(buffer, kFormatDoubleCells, x, 2, true, 0, 0x01));
    }
  }
  state.SetItemsProcessed(state.iterations() * kNumberCount);
}
BENCHMARK(FormatDoubleTwoDecimals_OV)->Unit(benchmark::kMillisecond);

void FormatDoubleTwoDecimals_ToChars(benchmark::State& state) {
  const std::vector<double>& values = Doubles();
  // Enough for this data, whose longest text is -1000000000000.00 with 17 characters. Fixed
  // notation of an arbitrary double can exceed 300, so larger magnitudes in Doubles() would need a
  // bigger buffer here and in the swprintf variant.
  char buffer[64];
  for (auto _ : state) {
    for (double x : values) {
      auto result = std::to_chars(buffer, buffer + sizeof(buffer), x, std::chars_format::fixed, 2);
      benchmark::DoNotOptimize(result.ptr);
    }
  }
  state.SetItemsProcessed(state.iterations() * kNumberCount);
}
BENCHMARK(FormatDoubleTwoDecimals_ToChars)->Unit(benchmark::kMillisecond);

void FormatDoubleTwoDecimals_Swprintf(benchmark::State& state) {
  const std::vector<double>& values = Doubles();
  wchar_t buffer[64];
  for (auto _ : state) {
    for (double x : values) benchmark::DoNotOptimize(std::swprintf(buffer, 64, L"%.2f", x));
  }
  state.SetItemsProcessed(state.iterations() * kNumberCount);
}
BENCHMARK(FormatDoubleTwoDecimals_Swprintf)->Unit(benchmark::kMillisecond);

// ---- Reading doubles ----

void ParseDouble_OV(benchmark::State& state) {
  const Texts& texts = DoubleTexts();
  for (auto _ : state) {
    double sum = 0;
    // The texts always use '.', so either separator is accepted; the default would expect the
    // user's separator, which may be ','.
    for (const std::wstring& text : texts.wide) sum += ParseDouble(text.c_str(), nullptr, true);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kNumberCount);
}
BENCHMARK(ParseDouble_OV)->Unit(benchmark::kMillisecond);

void ParseDouble_FromChars(benchmark::State& state) {
  const Texts& texts = DoubleTexts();
  for (auto _ : state) {
    double sum = 0;
    for (const std::string& text : texts.narrow) {
      double value = 0;
      std::from_chars(text.data(), text.data() + text.size(), value);
      sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kNumberCount);
}
BENCHMARK(ParseDouble_FromChars)->Unit(benchmark::kMillisecond);

void ParseDouble_Wcstod(benchmark::State& state) {
  const Texts& texts = DoubleTexts();
  for (auto _ : state) {
    double sum = 0;
    // wcstod follows the C locale in force: under one with a decimal comma it would stop at the
    // '.' and read 2345.678 as 2345.
    for (const std::wstring& text : texts.wide) sum += std::wcstod(text.c_str(), nullptr);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kNumberCount);
}
BENCHMARK(ParseDouble_Wcstod)->Unit(benchmark::kMillisecond);

}  // namespace
