// OVString against std::wstring doing the same work in the same binary; each pair is
// named BM_<Work>_OVString / BM_<Work>_StdWString so the ratio reads off directly.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cwctype>
#include <functional>
#include <string>
#include <vector>

#include "core/OVString.h"

namespace {

// Times appending, copying, creating short strings, caseless comparison and hashing, each for
// OVString and std::wstring. One benchmark iteration performs kStringCount operations, and
// SetItemsProcessed reports them so that the rates are per operation. The comparison and hash
// benchmarks read one shared set of keys, built on first use, while the others work from constant
// text. DoNotOptimize makes each result count as used, so the compiler cannot drop the work being
// timed.
constexpr int kStringCount = 1000000;

// 1M distinct keys in mixed case, and the same keys in the opposite case.
struct Keys {
  // The same index in all four vectors stands for the same key; the comparison loops pair mixed[i]
  // with swapped[i] and depend on it.
  std::vector<std::wstring> mixed;
  std::vector<std::wstring> swapped;
  std::vector<OVString> mixedOV;
  std::vector<OVString> swappedOV;

  Keys() {
    mixed.reserve(kStringCount);
    swapped.reserve(kStringCount);
    mixedOV.reserve(kStringCount);
    swappedOV.reserve(kStringCount);
    for (int i = 0; i < kStringCount; ++i) {
      std::wstring key = L"Track/Artist-" + std::to_wstring(i) + L"/Title.Flac";
      std::wstring other = key;
      // Key 7 is "Track/Artist-7/Title.Flac" and its twin "tRACK/aRTIST-7/tITLE.fLAC". Digits and
      // punctuation have no case and stay, so both have the same length.
      for (wchar_t& c : other) c = std::iswupper(c) ? std::towlower(c) : std::towupper(c);
      mixedOV.emplace_back(key.c_str());
      swappedOV.emplace_back(other.c_str());
      // The moves come last because the OVString copies above still read key and other, whose
      // contents are unspecified once moved from.
      mixed.push_back(std::move(key));
      swapped.push_back(std::move(other));
    }
  }
};

const Keys& GetKeys() {
  // Built by whichever benchmark asks first and then kept. Callers fetch it before their timing
  // loop, so building the keys is not part of any result.
  static const Keys keys;
  return keys;
}

const wchar_t kShort[] = L"token-7 ";
// Also the source of the short strings below, so it must remain at least as long as the largest
// entry of kFieldLengths, 44.
const wchar_t kCopySource[] =
    L"C:\\Users\\Listener\\Music\\Downloads\\Some Artist\\Some Album\\01 Some Title.flac";

// ---- Append 1M short strings ----

void BM_Append_OVString(benchmark::State& state) {
  for (auto _ : state) {
    // A fresh string in each iteration, so the time includes growing from empty to eight million
    // characters.
    OVString text;
    for (int i = 0; i < kStringCount; ++i) text.AppendText(kShort);
    benchmark::DoNotOptimize(text.GetText());
  }
  state.SetItemsProcessed(state.iterations() * kStringCount);
}
BENCHMARK(BM_Append_OVString)->Unit(benchmark::kMillisecond);

void BM_Append_StdWString(benchmark::State& state) {
  for (auto _ : state) {
    std::wstring text;
    for (int i = 0; i < kStringCount; ++i) text.append(kShort);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * kStringCount);
}
BENCHMARK(BM_Append_StdWString)->Unit(benchmark::kMillisecond);

// ---- Copy 1M times (a copy shares the buffer; std::wstring copies the text) ----

void BM_Copy_OVString(benchmark::State& state) {
  const OVString source(kCopySource);
  for (auto _ : state) {
    for (int i = 0; i < kStringCount; ++i) {
      // The copy dies at the end of each pass, so one item is a copy together with its release.
      OVString copy(source);
      benchmark::DoNotOptimize(copy.GetText());
    }
  }
  state.SetItemsProcessed(state.iterations() * kStringCount);
}
BENCHMARK(BM_Copy_OVString)->Unit(benchmark::kMillisecond);

void BM_Copy_StdWString(benchmark::State& state) {
  const std::wstring source(kCopySource);
  for (auto _ : state) {
    for (int i = 0; i < kStringCount; ++i) {
      std::wstring copy(source);
      benchmark::DoNotOptimize(copy.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kStringCount);
}
BENCHMARK(BM_Copy_StdWString)->Unit(benchmark::kMillisecond);

// ---- 1M short strings made and freed at once, their lengths varying as the fields of
// a record read one after the other (an XML reply's track: ids, title, year, artist...)

constexpr int kFieldLengths[] = {6, 3, 1, 31, 4, 19, 23, 5, 2, 4, 41, 12, 3, 3,
                                 27, 4, 22, 17, 7, 1, 5, 44, 12, 3, 3, 36, 4, 14};

void BM_MakeShort_OVString(benchmark::State& state) {
  for (auto _ : state) {
    int64_t units = 0;
    for (int i = 0; i < kStringCount; ++i) {
      // Walks the 28 lengths in a circle: i = 30 takes entry 2, a string of one character.
      const int length = kFieldLengths[i % std::size(kFieldLengths)];
      OVString text;
      {
        // The inner block ends the writer before the length is read: its destructor stores the
        // count and the terminator, and until then the string reports length 0.
        OVStringWriter writer(text, length);
        std::copy(kCopySource, kCopySource + length, writer.GetBuffer());
        // The units went straight into the buffer, past Put, so the writer has to be told how many
        // there are.
        writer.SetCount(length);
      }
      units += text.GetLength();
    }
    benchmark::DoNotOptimize(units);
  }
  state.SetItemsProcessed(state.iterations() * kStringCount);
}
BENCHMARK(BM_MakeShort_OVString)->Unit(benchmark::kMillisecond);

void BM_MakeShort_StdWString(benchmark::State& state) {
  for (auto _ : state) {
    int64_t units = 0;
    for (int i = 0; i < kStringCount; ++i) {
      const int length = kFieldLengths[i % std::size(kFieldLengths)];
      // Built from a pointer range in one step, the counterpart of filling the OVString through
      // its writer.
      std::wstring text(kCopySource, kCopySource + length);
      benchmark::DoNotOptimize(text.data());
      units += static_cast<int64_t>(text.size());
    }
    benchmark::DoNotOptimize(units);
  }
  state.SetItemsProcessed(state.iterations() * kStringCount);
}
BENCHMARK(BM_MakeShort_StdWString)->Unit(benchmark::kMillisecond);

// ---- Case-insensitive comparison of 1M keys with their case-swapped twins ----

void BM_CompareNoCase_OVString(benchmark::State& state) {
  const Keys& keys = GetKeys();
  for (auto _ : state) {
    int equal = 0;
    for (int i = 0; i < kStringCount; ++i) {
      // Each pair differs only in case, so a comparison cannot stop early at a mismatch and has to
      // go through the whole key.
      equal += keys.mixedOV[i].CompareNoCase(keys.swappedOV[i]) == 0;
    }
    benchmark::DoNotOptimize(equal);
  }
  state.SetItemsProcessed(state.iterations() * kStringCount);
}
BENCHMARK(BM_CompareNoCase_OVString)->Unit(benchmark::kMillisecond);

void BM_CompareNoCase_StdWString(benchmark::State& state) {
  const Keys& keys = GetKeys();
  auto equalNoCase = [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); };
  for (auto _ : state) {
    int equal = 0;
    for (int i = 0; i < kStringCount; ++i) {
      const std::wstring& a = keys.mixed[i];
      const std::wstring& b = keys.swapped[i];
      // The sizes are compared first because this form of std::equal reads as many units from b as
      // a has.
      equal += a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), equalNoCase);
    }
    benchmark::DoNotOptimize(equal);
  }
  state.SetItemsProcessed(state.iterations() * kStringCount);
}
BENCHMARK(BM_CompareNoCase_StdWString)->Unit(benchmark::kMillisecond);

// ---- Hashes of 1M keys ----

void BM_Hash_OVString(benchmark::State& state) {
  const Keys& keys = GetKeys();
  for (auto _ : state) {
    uint64_t sum = 0;
    // Here true asks for the case-sensitive hash. In GetHash64, used further down, true means the
    // opposite: ignore case.
    for (int i = 0; i < kStringCount; ++i) sum += OVString::Hash64(keys.mixedOV[i], true);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kStringCount);
}
BENCHMARK(BM_Hash_OVString)->Unit(benchmark::kMillisecond);

void BM_Hash_StdWString(benchmark::State& state) {
  const Keys& keys = GetKeys();
  const std::hash<std::wstring> hasher;
  for (auto _ : state) {
    uint64_t sum = 0;
    // The two libraries use different hash functions, so only the times can be compared, not the
    // sums.
    for (int i = 0; i < kStringCount; ++i) sum += hasher(keys.mixed[i]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kStringCount);
}
BENCHMARK(BM_Hash_StdWString)->Unit(benchmark::kMillisecond);

void BM_HashNoCase_OVString(benchmark::State& state) {
  const Keys& keys = GetKeys();
  for (auto _ : state) {
    uint64_t sum = 0;
    // Folds case while hashing, without a lowered copy of the key.
    for (int i = 0; i < kStringCount; ++i) sum += OVString::GetHash64(keys.mixedOV[i], true);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kStringCount);
}
BENCHMARK(BM_HashNoCase_OVString)->Unit(benchmark::kMillisecond);

// The standard library has no case-insensitive hash: fold a copy, then hash it.
void BM_HashNoCase_StdWString(benchmark::State& state) {
  const Keys& keys = GetKeys();
  const std::hash<std::wstring> hasher;
  for (auto _ : state) {
    uint64_t sum = 0;
    // Declared outside the loop so that its buffer can be reused from key to key; otherwise the
    // time would include an allocation for each one.
    std::wstring folded;
    for (int i = 0; i < kStringCount; ++i) {
      // The keys are shared and const, so the folding needs a copy to write into.
      folded = keys.mixed[i];
      for (wchar_t& c : folded) c = static_cast<wchar_t>(std::towlower(c));
      sum += hasher(folded);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kStringCount);
}
BENCHMARK(BM_HashNoCase_StdWString)->Unit(benchmark::kMillisecond);

}  // namespace
