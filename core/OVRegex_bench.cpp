// Our regular-expression search beside the standard library's ECMAScript engine, which
// the product used before, on searches of the kinds it makes: each pair shares a prefix
// (KeyValue_, LongTextScan_, FileExtension_, IgnoreCase_) so the ratio reads off the
// table: _Ours against _Std.

#include <benchmark/benchmark.h>

#include <regex>
#include <string>
#include <vector>

#include "core/OVRegex.h"

namespace {

// Lines of a settings-like text, the last one the only with a digit run.
const std::wstring& LongText() {
  // Built on the first call and shared afterwards, so both engines scan the same text and no timed
  // loop pays for building it.
  static const std::wstring text = [] {
    std::wstring out;
    while (out.size() < 256 * 1024) out += L"Track title of some length, artist name; album - ";
    // The 49-unit phrase is appended 5,350 times, to 262,150 units, so the first digit stands at
    // index 262,155 and a search for digits has to fail at every earlier start.
    out += L"year 2024";
    return out;
  }();
  return text;
}

const std::vector<std::wstring>& FileNames() {
  static const std::vector<std::wstring> names = [] {
    std::vector<std::wstring> out;
    const wchar_t* extensions[] = {L".mp3", L".flac", L".wav", L".txt", L".jpg", L".m4a"};
    for (int i = 0; i < 1000; ++i) {
      // Extensions repeat every six names: remainders 0 to 2 give the 501 names that
      // FileExtension_ matches, remainder 5 the 166 that IgnoreCase_ matches.
      out.push_back(L"C:\\Music\\Artist " + std::to_wstring(i) + L"\\Track " + std::to_wstring(i) + extensions[i % 6]);
    }
    return out;
  }();
  return names;
}

// Compiles once before the timed loop, so an iteration measures searching alone: one pass over all
// the texts.
void SearchOurs(benchmark::State& state, const wchar_t* pattern, bool ignoreCase,
                const std::vector<std::wstring>& texts) {
  OVRegex regex;
  regex.Compile(OVString(pattern), ignoreCase);
  OVIntArray spans;
  for (auto _ : state) {
    int found = 0;
    for (const std::wstring& text : texts) {
      // Only kMatch adds one; a search that ends at a limit counts like no match. For LongText the
      // step limit is 10,000,000 + 100 * 262,159 = 36,215,900.
      found += regex.Search(text.c_str(), static_cast<int>(text.size()), spans) == OVRegex::kMatch;
    }
    // Uses the count, so that the compiler cannot drop the searches as dead code.
    benchmark::DoNotOptimize(found);
  }
}

void SearchStd(benchmark::State& state, const wchar_t* pattern, bool ignoreCase,
               const std::vector<std::wstring>& texts) {
  const std::wregex regex(pattern, ignoreCase ? std::regex::ECMAScript | std::regex::icase : std::regex::ECMAScript);
  std::wcmatch match;
  for (auto _ : state) {
    int found = 0;
    for (const std::wstring& text : texts) {
      // The pointer pair suits std::wcmatch and gives this engine the same units as SearchOurs.
      found += std::regex_search(text.c_str(), text.c_str() + text.size(), match, regex);
    }
    benchmark::DoNotOptimize(found);
  }
}

const std::vector<std::wstring>& KeyValueLines() {
  // Four of the five lines match; the comment line has no '=' and so measures a failing search.
  static const std::vector<std::wstring> lines = {L"Maximum Concurrent Downloads = 3", L"DownloadFolder=C:\\Music",
                                                  L"  user name =  someone  ", L"# a comment without pair",
                                                  L"Channel = beta"};
  return lines;
}

void BM_KeyValue_Ours(benchmark::State& state) { SearchOurs(state, L"(\\w+)\\s*=\\s*(\\w+)", false, KeyValueLines()); }
void BM_KeyValue_Std(benchmark::State& state) { SearchStd(state, L"(\\w+)\\s*=\\s*(\\w+)", false, KeyValueLines()); }
// The braces copy the text into a temporary vector, before timing starts, that lives until
// SearchOurs returns.
void BM_LongTextScan_Ours(benchmark::State& state) { SearchOurs(state, L"(\\d+)", false, {LongText()}); }
void BM_LongTextScan_Std(benchmark::State& state) { SearchStd(state, L"(\\d+)", false, {LongText()}); }
void BM_FileExtension_Ours(benchmark::State& state) { SearchOurs(state, L"\\.(mp3|flac|wav)$", false, FileNames()); }
void BM_FileExtension_Std(benchmark::State& state) { SearchStd(state, L"\\.(mp3|flac|wav)$", false, FileNames()); }
void BM_IgnoreCase_Ours(benchmark::State& state) { SearchOurs(state, L"track \\d+\\.M4A", true, FileNames()); }
void BM_IgnoreCase_Std(benchmark::State& state) { SearchStd(state, L"track \\d+\\.M4A", true, FileNames()); }

BENCHMARK(BM_KeyValue_Ours);
BENCHMARK(BM_KeyValue_Std);
BENCHMARK(BM_LongTextScan_Ours);
BENCHMARK(BM_LongTextScan_Std);
BENCHMARK(BM_FileExtension_Ours);
BENCHMARK(BM_FileExtension_Std);
BENCHMARK(BM_IgnoreCase_Ours);
BENCHMARK(BM_IgnoreCase_Std);

}  // namespace
