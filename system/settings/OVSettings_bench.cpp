// Settings values per second: 1,000 integers and 1,000 strings written and read through
// OVSettings (the tools module's registry node), beside raw RegSetValueExW and
// RegQueryValueExW on an open key. Both sides work in a key named after this process.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/OVHandle.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "system/settings/OVSettings.h"
#include "testing/OVTestSupport.h"

namespace {

// Each name serves two values, the number under the bare name and the string under the name plus "
// text". One pass therefore makes 1000 * 4 = 4000 operations, two writes and two reads per name,
// which is the item count both benchmarks report.
constexpr int kValues = 1000;
// Ends in a backslash so that NodeName() can be appended directly. The raw side needs this full
// path, while OVSettings takes the node name alone.
constexpr wchar_t kProductKey[] = L"Software\\Orvane\\Quavera Downloader\\";

std::wstring NodeName() {
  return L"OVSettings bench " + std::to_wstring(GetCurrentProcessId());
}

// Built on the first call and shared by both benchmarks, so later passes don't format the numbers
// again. The " text" suffix is still joined inside both loops and so costs both sides the same.
const std::vector<std::wstring>& ValueNames() {
  static const std::vector<std::wstring> names = [] {
    std::vector<std::wstring> list;
    for (int i = 0; i < kValues; ++i) list.push_back(L"Value " + std::to_wstring(i));
    return list;
  }();
  return names;
}

const wchar_t kText[] = L"C:\\Users\\Somebody\\Music\\Downloads\\";

// The folder must be set before the load. On failure the run is marked as skipped, and the caller
// has to return without entering its loop.
bool LoadTools(benchmark::State& state) {
  SetInstallationModuleFolder(OVString(ovtest::ModuleFolder().c_str()));
  if (GetModuleLoader().LoadToolsModule(OVString())) return true;
  state.SkipWithError("the tools module (OVTools.dll) is not built in <build>\\bin");
  return false;
}

// DeleteSubNode removes a child by name, so the call goes through a node opened on the empty path.
void DeleteNode() {
  OVSettings(L"", 0).DeleteSubNode(NodeName().c_str());
}

void BM_SettingsWriteRead_OV(benchmark::State& state) {
  if (!LoadTools(state)) return;
  OVSettings node(NodeName().c_str(), 1);
  for (auto _ : state) {
    for (const std::wstring& name : ValueNames()) {
      node.SetInt(name.c_str(), 7);
      node.SetString((name + L" text").c_str(), kText);
    }
    // The sum uses every result read, and DoNotOptimize keeps the compiler from dropping it.
    int sum = 0;
    OVString text;
    for (const std::wstring& name : ValueNames()) {
      sum += node.GetInt(name.c_str(), 0);
      sum += node.GetString(text, (name + L" text").c_str()).GetLength();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kValues * 4);
  DeleteNode();
}

void BM_SettingsWriteRead_Registry(benchmark::State& state) {
  // The raw side needs the module too, because DeleteNode() at its end works through OVSettings.
  if (!LoadTools(state)) return;
  OVRegKeyHandle owner;
  const std::wstring path = kProductKey + NodeName();
  RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, owner.Receive(),
                  nullptr);
  HKEY key = owner.Get();
  // sizeof counts the array's terminator, which belongs to the data of a REG_SZ value.
  const DWORD textBytes = static_cast<DWORD>(sizeof(kText));
  for (auto _ : state) {
    for (const std::wstring& name : ValueNames()) {
      const DWORD value = 7;
      RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
      RegSetValueExW(key, (name + L" text").c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(kText), textBytes);
    }
    int sum = 0;
    for (const std::wstring& name : ValueNames()) {
      DWORD value = 0;
      DWORD size = 4;
      RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
      sum += static_cast<int>(value);
      wchar_t text[MAX_PATH];
      // The size goes in as the buffer's capacity and comes back as the bytes stored, so it is set
      // again before each query.
      size = sizeof(text);
      RegQueryValueExW(key, (name + L" text").c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
      sum += static_cast<int>(size);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kValues * 4);
  // Our own handle is closed before the key is deleted.
  owner.Close();
  DeleteNode();
}

BENCHMARK(BM_SettingsWriteRead_OV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsWriteRead_Registry)->Unit(benchmark::kMillisecond);

}  // namespace
