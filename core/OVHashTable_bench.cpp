// Hash maps beside std::unordered_map doing the same work: 1M inserts, then 1M
// lookups, with integer keys and with text keys. Pairs share a name stem so the ratio
// reads off directly (BM_IntInsert_OVHashMap vs BM_IntInsert_StdUnorderedMap).

#include <benchmark/benchmark.h>

#include <cwctype>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/OVHashTable.h"

namespace {

constexpr int kItems = 1000000;

// Spread-out integer keys, the same for both sides.
std::vector<int> IntKeys() {
  std::vector<int> keys(kItems);
  // Xorshift needs a nonzero start, since zero would only ever produce zero. The fixed seed gives
  // every benchmark the same key sequence.
  uint32_t x = 2463534242u;
  for (int& key : keys) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Clearing the top bit keeps keys non-negative; two states that differ only in that bit yield
    // the same key, so duplicates are possible.
    key = static_cast<int>(x & 0x7FFFFFFF);
  }
  return keys;
}

const std::vector<std::wstring>& TextKeys() {
  // Built once, on the first call, and then shared by the text benchmarks, so none of them times
  // the construction of these strings.
  static const std::vector<std::wstring> keys = [] {
    std::vector<std::wstring> made;
    made.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
      // Multiplied as long long, since the last product, 999999 * 7919 = 7918992081, does not fit
      // in 32 bits.
      made.push_back(L"Property Name " + std::to_wstring(static_cast<long long>(i) * 7919));
    }
    return made;
  }();
  return keys;
}

// The standard map's equivalent of the case-insensitive text key.
struct NoCaseHash {
  // The standard map requires keys that compare equal to hash equally, so case is folded here as
  // well. The 32-bit h wraps around on overflow, which is well defined for unsigned values.
  size_t operator()(const std::wstring& text) const {
    uint32_t h = 0;
    for (wchar_t c : text) h = h * 65599 + static_cast<uint32_t>(std::towlower(c));
    return h;
  }
};
struct NoCaseEqual {
  bool operator()(const std::wstring& a, const std::wstring& b) const {
    return OVStringManager::CompareNoCase(a.c_str(), b.c_str()) == 0;
  }
};

void BM_IntInsert_OVHashMap(benchmark::State& state) {
  std::vector<int> keys = IntKeys();
  for (auto _ : state) {
    // Map and nodes are created and destroyed inside the timed loop, so the figure includes growth
    // and cleanup. Without a size hint the buckets go 7, 31, 127 and so on up to 524287, which
    // holds up to 1048576 items.
    OVHashMap<int, int> map;
    for (int key : keys) map.SetValue(key, key);
    benchmark::DoNotOptimize(map.GetCount());
  }
  // Turns the time into a rate per key, as each iteration handles kItems keys.
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_IntInsert_OVHashMap)->Unit(benchmark::kMillisecond);

void BM_IntInsert_StdUnorderedMap(benchmark::State& state) {
  std::vector<int> keys = IntKeys();
  for (auto _ : state) {
    std::unordered_map<int, int> map;
    // Overwrites the value of a repeated key, as SetValue does by default on the other side.
    for (int key : keys) map[key] = key;
    benchmark::DoNotOptimize(map.size());
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_IntInsert_StdUnorderedMap)->Unit(benchmark::kMillisecond);

void BM_IntLookup_OVHashMap(benchmark::State& state) {
  std::vector<int> keys = IntKeys();
  OVHashMap<int, int> map;
  // Filled before the timed loop, so only lookups are measured.
  for (int key : keys) map.SetValue(key, key);
  for (auto _ : state) {
    // A long long, because a million values of up to 2^31 - 1 add up to far more than an int can
    // hold.
    long long sum = 0;
    int value = 0;
    for (int key : keys) {
      if (map.Lookup(key, value)) sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_IntLookup_OVHashMap)->Unit(benchmark::kMillisecond);

void BM_IntLookup_StdUnorderedMap(benchmark::State& state) {
  std::vector<int> keys = IntKeys();
  std::unordered_map<int, int> map;
  for (int key : keys) map[key] = key;
  for (auto _ : state) {
    long long sum = 0;
    for (int key : keys) {
      // One search yields both the presence and the value, matching the single chain walk in
      // Lookup.
      auto found = map.find(key);
      if (found != map.end()) sum += found->second;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_IntLookup_StdUnorderedMap)->Unit(benchmark::kMillisecond);

void BM_TextInsert_OVStringMap(benchmark::State& state) {
  const std::vector<std::wstring>& keys = TextKeys();
  OVString value(L"value");
  for (auto _ : state) {
    OVStringMap map;
    // The text is copied into a node only when the key is new. The value is built once outside the
    // loop, so converting the literal is not timed.
    for (const std::wstring& key : keys) map.SetValue(key.c_str(), value);
    benchmark::DoNotOptimize(map.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_TextInsert_OVStringMap)->Unit(benchmark::kMillisecond);

void BM_TextInsert_StdUnorderedMap(benchmark::State& state) {
  const std::vector<std::wstring>& keys = TextKeys();
  std::wstring value(L"value");
  for (auto _ : state) {
    std::unordered_map<std::wstring, std::wstring, NoCaseHash, NoCaseEqual> map;
    // Would keep the old value of an existing key where SetValue replaces it; the text keys are
    // all distinct, so both sides do the same inserts.
    for (const std::wstring& key : keys) map.try_emplace(key, value);
    benchmark::DoNotOptimize(map.size());
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_TextInsert_StdUnorderedMap)->Unit(benchmark::kMillisecond);

void BM_TextLookup_OVStringMap(benchmark::State& state) {
  const std::vector<std::wstring>& keys = TextKeys();
  OVStringMap map;
  for (const std::wstring& key : keys) map.SetValue(key.c_str(), L"value");
  for (auto _ : state) {
    int found = 0;
    OVString value;
    // Every hit also assigns the stored text to value, so the measured time covers the copy as
    // well as the search.
    for (const std::wstring& key : keys) found += map.Lookup(key.c_str(), value) ? 1 : 0;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_TextLookup_OVStringMap)->Unit(benchmark::kMillisecond);

void BM_TextLookup_StdUnorderedMap(benchmark::State& state) {
  const std::vector<std::wstring>& keys = TextKeys();
  std::unordered_map<std::wstring, std::wstring, NoCaseHash, NoCaseEqual> map;
  for (const std::wstring& key : keys) map.try_emplace(key, L"value");
  for (auto _ : state) {
    int found = 0;
    std::wstring value;
    for (const std::wstring& key : keys) {
      auto entry = map.find(key);
      if (entry != map.end()) {
        // Copies the text because Lookup does so on the other side; without it this loop would
        // measure less work.
        value = entry->second;
        ++found;
      }
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_TextLookup_StdUnorderedMap)->Unit(benchmark::kMillisecond);

}  // namespace
