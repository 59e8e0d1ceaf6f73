// Edit distance and common subsequence over 100,000 title pairs, beside a plain
// dynamic-programming reference (the full matrix, folded characters, no cut-off) in the
// same binary: BM_<Work>_OVString / BM_<Work>_PlainDP.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cwctype>
#include <random>
#include <string>
#include <vector>

#include "core/OVString.h"
#include "core/OVStringManager.h"
#include "core/OVTextRules.h"

namespace {

// The loops below run to this count, and SetItemsProcessed multiplies it by the iterations, so the
// reported rate is in pairs, not in passes over the list.
constexpr int kPairs = 100000;

// Titles made of common title words; the second of each pair is the first with a few
// typing errors half of the time, another title otherwise (as a library's duplicate
// search sees them).
struct Pairs {
  // Entries with the same index form a pair; the constructor fills both vectors to kPairs, which
  // the loops index without checking.
  std::vector<OVString> first;
  std::vector<OVString> second;

  Pairs() {
    static const wchar_t* const kWords[] = {
        L"Love", L"the", L"Night", L"of", L"Heart", L"Dance", L"Song", L"Live", L"Remix", L"Blue",
        L"Moon", L"River", L"Dream", L"Fire", L"in", L"My", L"Baby", L"Road", L"Rain", L"Summer",
        L"(Live)", L"Version", L"Radio", L"Edit", L"Girl", L"World", L"Time", L"Home", L"Gold", L"Star"};
    // With a fixed seed and plain modulo instead of library distributions, each run builds the
    // same pairs, so timings from different runs compare the same work.
    std::mt19937 random(1234);
    auto title = [&]() {
      std::wstring text;
      // The remainder is 0 to 4, so a title has two to six words.
      const int words = 2 + static_cast<int>(random() % 5);
      for (int w = 0; w < words; ++w) {
        if (w > 0) text += L' ';
        // The quotient of the sizes is the number of words, so the list can change without
        // touching this line.
        text += kWords[random() % (sizeof(kWords) / sizeof(kWords[0]))];
      }
      return text;
    };
    first.reserve(kPairs);
    second.reserve(kPairs);
    for (int i = 0; i < kPairs; ++i) {
      std::wstring a = title();
      std::wstring b = a;
      if (random() % 2 == 0) {
        // Zero to three edits, so some of these pairs stay identical. The empty check keeps the
        // modulo below from dividing by zero.
        for (int e = static_cast<int>(random() % 4); e > 0 && !b.empty(); --e) {
          const size_t at = random() % b.size();
          switch (random() % 3) {
            case 0: b.erase(at, 1); break;
            case 1: b.insert(at, 1, static_cast<wchar_t>(L'a' + random() % 26)); break;
            // The references compare folded characters, so a change of case alone, as from "Love"
            // to "LoVe", adds nothing to the distance.
            default: b[at] = static_cast<wchar_t>(std::towupper(b[at])); break;
          }
        }
      } else {
        b = title();
      }
      first.emplace_back(a.c_str());
      second.emplace_back(b.c_str());
    }
  }
};

// The pairs are built on the first call and then shared. Each benchmark calls this before its
// timed loop, so the building is not measured.
const Pairs& GetPairs() {
  static const Pairs pairs;
  return pairs;
}

// Folds unit by unit, so the length and every index stay those of the original text;
// PlainCommonSubsequence relies on this when it reads characters from x.
std::wstring Fold(const OVString& text) {
  std::wstring folded(text.GetText(), static_cast<size_t>(text.GetLength()));
  for (wchar_t& c : folded) c = OVStringManager::FoldChar(c);
  return folded;
}

// The textbook full matrix.
int PlainEditDistance(const OVString& x, const OVString& y) {
  const std::wstring a = Fold(x);
  const std::wstring b = Fold(y);
  const size_t n = a.size();
  const size_t m = b.size();
  // Cell j * (n + 1) + i holds the distance between the first i characters of a and the first j of
  // b. For "cat" and "cut" that is 16 cells, with the answer 1 in the last.
  std::vector<int> d((n + 1) * (m + 1));
  // The borders are distances to an empty text: i characters removed, or j inserted.
  for (size_t i = 0; i <= n; ++i) d[i] = static_cast<int>(i);
  for (size_t j = 0; j <= m; ++j) d[j * (n + 1)] = static_cast<int>(j);
  for (size_t j = 1; j <= m; ++j) {
    for (size_t i = 1; i <= n; ++i) {
      const int diagonal = d[(j - 1) * (n + 1) + i - 1];
      // Equal characters take the diagonal unchanged: neighbouring cells differ by at most one, so
      // no other step could be cheaper. Otherwise the cheapest of replacing, inserting and
      // removing costs one more.
      d[j * (n + 1) + i] = a[i - 1] == b[j - 1]
                               ? diagonal
                               : 1 + std::min({diagonal, d[(j - 1) * (n + 1) + i], d[j * (n + 1) + i - 1]});
    }
  }
  return d[m * (n + 1) + n];
}

// The full matrix and a walk back from its corner.
std::wstring PlainCommonSubsequence(const OVString& x, const OVString& y) {
  const std::wstring a = Fold(x);
  const std::wstring b = Fold(y);
  const size_t n = a.size();
  const size_t m = b.size();
  // Here the rows follow a and are m + 1 wide, the other way round from the distance matrix. The
  // zeros in row 0 and column 0 stand for empty prefixes.
  std::vector<int> l((n + 1) * (m + 1), 0);
  for (size_t i = 1; i <= n; ++i) {
    for (size_t k = 1; k <= m; ++k) {
      l[i * (m + 1) + k] = a[i - 1] == b[k - 1] ? l[(i - 1) * (m + 1) + k - 1] + 1
                                                : std::max(l[(i - 1) * (m + 1) + k], l[i * (m + 1) + k - 1]);
    }
  }
  std::wstring out;
  for (size_t i = n, k = m; i > 0 && k > 0;) {
    if (a[i - 1] == b[k - 1]) {
      // The character comes from x, not from its folded copy, so the result keeps the first text's
      // case.
      out.push_back(x[static_cast<int>(i - 1)]);
      --i;
      --k;
    } else if (l[(i - 1) * (m + 1) + k] >= l[i * (m + 1) + k - 1]) {
      // A tie steps back in a. For "ab" and "ba" both neighbours hold 1, so b is dropped and the
      // result is "a".
      --i;
    } else {
      --k;
    }
  }
  // The walk collected the characters from last to first.
  std::reverse(out.begin(), out.end());
  return out;
}

// ---- Similarity test: distance within min(length / 4, 3) ----

void BM_IsSimilar_OVString(benchmark::State& state) {
  const Pairs& pairs = GetPairs();
  for (auto _ : state) {
    int similar = 0;
    for (int i = 0; i < kPairs; ++i) similar += pairs.first[i].IsSimilar(pairs.second[i]) ? 1 : 0;
    benchmark::DoNotOptimize(similar);
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_IsSimilar_OVString)->Unit(benchmark::kMillisecond);

void BM_IsSimilar_PlainDP(benchmark::State& state) {
  const Pairs& pairs = GetPairs();
  for (auto _ : state) {
    int similar = 0;
    for (int i = 0; i < kPairs; ++i) {
      const int length = pairs.first[i].GetLength();
      // The limit depends on the first title's length alone: 3 characters allow no difference, 11
      // allow 2, and 16 or more allow 3. The full matrix is filled before the limit is looked at.
      similar += PlainEditDistance(pairs.first[i], pairs.second[i]) <= std::min(length / 4, 3) ? 1 : 0;
    }
    benchmark::DoNotOptimize(similar);
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_IsSimilar_PlainDP)->Unit(benchmark::kMillisecond);

// ---- Full distance, no cut-off ----

void BM_EditDistance_OVString(benchmark::State& state) {
  const Pairs& pairs = GetPairs();
  for (auto _ : state) {
    long long total = 0;
    for (int i = 0; i < kPairs; ++i) total += pairs.first[i].EditDistance(pairs.second[i]);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_EditDistance_OVString)->Unit(benchmark::kMillisecond);

void BM_EditDistance_PlainDP(benchmark::State& state) {
  const Pairs& pairs = GetPairs();
  for (auto _ : state) {
    long long total = 0;
    for (int i = 0; i < kPairs; ++i) total += PlainEditDistance(pairs.first[i], pairs.second[i]);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_EditDistance_PlainDP)->Unit(benchmark::kMillisecond);

// ---- Common subsequence: linear memory against the full matrix ----

void BM_CommonSubsequence_OVString(benchmark::State& state) {
  const Pairs& pairs = GetPairs();
  // Declared outside the timed loop so that its rows and folded copies are kept across all pairs
  // and iterations.
  OVCommonSubsequence search;
  for (auto _ : state) {
    long long total = 0;
    for (int i = 0; i < kPairs; ++i) {
      search.Compute(pairs.first[i].GetText(), pairs.first[i].GetLength(), pairs.second[i].GetText(),
                     pairs.second[i].GetLength());
      // GetResult refers to the state's own string, so it is read before the next Compute replaces
      // it.
      total += search.GetResult().GetLength();
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_CommonSubsequence_OVString)->Unit(benchmark::kMillisecond);

void BM_CommonSubsequence_PlainDP(benchmark::State& state) {
  const Pairs& pairs = GetPairs();
  for (auto _ : state) {
    long long total = 0;
    for (int i = 0; i < kPairs; ++i) {
      // Each call allocates two folded copies, a matrix and a result, where the benchmark above
      // reuses one state.
      total += static_cast<long long>(PlainCommonSubsequence(pairs.first[i], pairs.second[i]).size());
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_CommonSubsequence_PlainDP)->Unit(benchmark::kMillisecond);

}  // namespace
