// CanonicalizePath and CleanFilename on 1,000,000 paths (10,000 realistic paths, each
// 100 times), beside the least a std::wstring loop must do for the same job: copy the
// text and rewrite its characters (separators; forbidden characters and blanks at the
// ends). The ratio is the cost of the product's full rules over that floor.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <string>
#include <vector>

#include "system/files/OVFileNames.h"
#include "system/paths/OVPaths.h"

namespace {

// The two factors give the 1,000,000 items that each benchmark reports per iteration;
// state.iterations() comes first in those products, so they are worked out in 64 bits.
constexpr int kDistinct = 10000;
constexpr int kRepeats = 100;

// The lambda builds the list once, on the first call, and later calls return the same vector. Each
// benchmark calls this before its timed loop, so building the texts is not measured.
const std::vector<std::wstring>& Paths() {
  static const std::vector<std::wstring> paths = [] {
    std::vector<std::wstring> list;
    for (int i = 0; i < kDistinct; ++i) {
      std::wstring n = std::to_wstring(i);
      // Each of the five forms gets 2,000 paths. For i = 7 the remainder is 2, so the file URL
      // holds "Artist%207", an escaped blank followed by the 7.
      switch (i % 5) {
        case 0:
          list.push_back(L"C:\\Users\\Somebody\\Music\\Artist " + n + L"\\Album\\0" + n + L" - Title.flac");
          break;
        case 1:
          list.push_back(L"D:/Music/Artist " + n + L"/Album: Live?/Track " + n + L".mp3");
          break;
        case 2:
          list.push_back(L"file:///C:/My%20Music/Artist%20" + n + L"/a.mp3");
          break;
        case 3:
          list.push_back(L"https://cdn.example.com/tracks/" + n + L"/file.flac?token=abc/def");
          break;
        default:
          list.push_back(L" \\\\nas\\share\\\\Artist " + n + L" \\ Album. \\x.wav ");
          break;
      }
    }
    return list;
  }();
  return paths;
}

std::vector<OVString> ProductPaths() {
  std::vector<OVString> list;
  for (const std::wstring& path : Paths()) list.emplace_back(path.c_str());
  return list;
}

void BM_Canonicalize1M_OV(benchmark::State& state) {
  std::vector<OVString> paths = ProductPaths();
  for (auto _ : state) {
    size_t length = 0;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      for (const OVString& path : paths) length += CanonicalizePath(path).GetLength();
    }
    benchmark::DoNotOptimize(length);
  }
  state.SetItemsProcessed(state.iterations() * kDistinct * kRepeats);
}

void BM_Canonicalize1M_StdWstring(benchmark::State& state) {
  const std::vector<std::wstring>& paths = Paths();
  for (auto _ : state) {
    size_t length = 0;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      for (const std::wstring& path : paths) {
        std::wstring copy = path;
        // Texts with "://" keep their slashes, as a URL must. The file URLs of case 2 match too,
        // so this floor pays only the copy and the search for them.
        if (copy.find(L"://") == std::wstring::npos) {
          for (wchar_t& c : copy) {
            if (c == L'/') c = L'\\';
          }
        }
        length += copy.size();
      }
    }
    benchmark::DoNotOptimize(length);
  }
  state.SetItemsProcessed(state.iterations() * kDistinct * kRepeats);
}

void BM_CleanFilename1M_OV(benchmark::State& state) {
  std::vector<OVString> paths = ProductPaths();
  for (auto _ : state) {
    size_t length = 0;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      for (const OVString& path : paths) {
        // CleanFilename rewrites its argument, so each call needs a fresh copy; without it the
        // second of the 100 repeats would get text that is already cleaned.
        OVString copy(path);
        CleanFilename(copy, true, L'_', true);
        length += copy.GetLength();
      }
    }
    benchmark::DoNotOptimize(length);
  }
  state.SetItemsProcessed(state.iterations() * kDistinct * kRepeats);
}

void BM_CleanFilename1M_StdWstring(benchmark::State& state) {
  const std::vector<std::wstring>& paths = Paths();
  for (auto _ : state) {
    size_t length = 0;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      for (const std::wstring& path : paths) {
        // A path of blanks only gives npos here and ends as an empty text, since substr would
        // throw for that start.
        size_t first = path.find_first_not_of(L' ');
        size_t last = path.find_last_not_of(L' ');
        std::wstring copy = first == std::wstring::npos ? std::wstring() : path.substr(first, last - first + 1);
        for (size_t i = 0; i < copy.size(); ++i) {
          wchar_t c = copy[i];
          // Control characters must be tested first: wcschr also matches the terminating zero, so
          // a zero character would otherwise become '_'. The colon at index 1 is spared for the
          // drive: "D:/Music" becomes "D:_Music".
          if (c < 0x20) {
            copy[i] = L' ';
          } else if (wcschr(L":/*?\"<>|", c) != nullptr && !(i == 1 && c == L':')) {
            copy[i] = L'_';
          }
        }
        length += copy.size();
      }
    }
    benchmark::DoNotOptimize(length);
  }
  state.SetItemsProcessed(state.iterations() * kDistinct * kRepeats);
}

// With 1,000,000 paths per iteration, one millisecond shown equals one nanosecond per path.
BENCHMARK(BM_Canonicalize1M_OV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Canonicalize1M_StdWstring)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanFilename1M_OV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanFilename1M_StdWstring)->Unit(benchmark::kMillisecond);

}  // namespace
