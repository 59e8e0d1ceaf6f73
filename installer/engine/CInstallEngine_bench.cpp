// The install of the product's package by the install engine (its whole step: the
// clean-up, the settings steps, the modules, the program files, the registration of the
// libraries, the installation record, the shell registration and the uninstall entry)
// beside a plain CopyFileW loop over the same files into a fresh folder: the price of
// everything an installation does beyond copying.
//
// The package is the test build's own (build/package/x86_64, laid out by the build),
// named by OV_PACKAGE, which tools/bench sets. The
// registry roots the engine and the shell integration write below are redirected to a
// scratch key of this process, deleted at the end.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "core/OVHandle.h"
#include "installer/engine/CInstallEngine.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupRegistry.h"
#include "system/files/OVFolders.h"
#include "system/modules/OVModuleLoader.h"
#include "system/process/OVProcessInfo.h"
#include "testing/OVFileTree.h"
#include "testing/OVTestSupport.h"

namespace {

// The package folder (OV_PACKAGE), with a trailing backslash; empty when the variable is
// not set.
std::wstring PackageFolder() {
  wchar_t folder[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"OV_PACKAGE", folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::wstring();
  std::wstring result(folder, length);
  if (result.back() != L'\\') result += L'\\';
  return result;
}

// The scratch registry of this process: the three predefined roots and the installer's
// own roots lead below it while it lives.
class ScratchRegistry {
 public:
  ScratchRegistry() {
    for (int i = 0; i < 3; ++i) {
      RegCreateKeyExW(HKEY_CURRENT_USER, (Key() + L"\\" + std::to_wstring(i)).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, keys_[i].Receive(), nullptr);
    }
    ovsetup::RedirectRegistryRootsForTesting(keys_[0].Get(), keys_[1].Get(), keys_[2].Get());
    RegOverridePredefKey(HKEY_CLASSES_ROOT, keys_[2].Get());
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, keys_[0].Get());
    RegOverridePredefKey(HKEY_CURRENT_USER, keys_[1].Get());
  }
  ~ScratchRegistry() {
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) RegOverridePredefKey(root, nullptr);
    ovsetup::RedirectRegistryRootsForTesting(nullptr, nullptr, nullptr);
    for (OVRegKeyHandle& key : keys_) key.Reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, Key().c_str());
  }
  ScratchRegistry(const ScratchRegistry&) = delete;
  ScratchRegistry& operator=(const ScratchRegistry&) = delete;

 private:
  static std::wstring Key() { return L"Software\\QuaveraBench-" + std::to_wstring(GetCurrentProcessId()); }
  OVRegKeyHandle keys_[3];
};

std::wstring ScratchFolder(const wchar_t* name) {
  wchar_t temporary[MAX_PATH];
  GetTempPathW(MAX_PATH, temporary);
  return std::wstring(temporary) + L"ov-install-bench-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name + L"\\";
}

bool HasPackage(benchmark::State& state) {
  const std::wstring package = PackageFolder();
  if (package.empty()) {
    state.SkipWithError("OV_PACKAGE names no package folder");
    return false;
  }
  if (GetFileAttributesW((package + L"Setupwright.exe").c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  state.SkipWithError("the package (OV_PACKAGE) is not laid out");
  return false;
}

void BM_InstallPackage_OVInstallEngine(benchmark::State& state) {
  if (!HasPackage(state)) return;
  const std::wstring package = PackageFolder();
  // The product data and the modules are the package's, as Setupwright loads them.
  SetInstallationModuleFolder(OVString((package + L"Auralith\\").c_str()));
  ScratchRegistry registry;
  const std::wstring system = ScratchFolder(L"system");
  CreateDirectoryW(system.c_str(), nullptr);
  const std::wstring destination = ScratchFolder(L"engine");
  int64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    DeleteFolderTree(OVString(destination.c_str()), nullptr);
    // The Destination page makes the folder before the engine runs.
    CreateDirectoryW(destination.c_str(), nullptr);
    CSetupOptions options;
    options.SetInstallerFolder(package.c_str());
    options.SetDestinationFolder(destination.c_str());
    options.SetSystemFolderForTesting(system.c_str());
    options.uninstallKeyName = L"Quavera Bench";
    options.silent = true;
    state.ResumeTiming();
    CInstallEngine engine(options);
    engine.Run(nullptr);
    benchmark::DoNotOptimize(engine.GaveUp());
  }
  DeleteFolderTree(OVString(destination.c_str()), nullptr);
  DeleteFolderTree(OVString(system.c_str()), nullptr);
  GetModuleLoader().UnloadAll(false);
  for (const std::wstring& file : ovtest::ListTreeFiles(package + L"Auralith\\")) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW((package + L"Auralith\\" + file).c_str(), GetFileExInfoStandard, &data)) {
      bytes += (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
  }
  state.SetBytesProcessed(bytes * state.iterations());
}

void BM_InstallPackage_CopyFileLoop(benchmark::State& state) {
  if (!HasPackage(state)) return;
  const std::wstring payload = PackageFolder() + L"Auralith\\";
  // The payload's folders (listed before their files) and files, as the loop copies them.
  std::vector<std::wstring> folders;
  std::vector<std::wstring> files;
  for (const std::wstring& entry : ovtest::ListTree(payload))
    (entry.back() == L'\\' ? folders : files).push_back(entry);
  const std::wstring destination = ScratchFolder(L"copy");
  int64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    DeleteFolderTree(OVString(destination.c_str()), nullptr);
    state.ResumeTiming();
    CreateDirectoryW(destination.c_str(), nullptr);
    for (const std::wstring& folder : folders) CreateDirectoryW((destination + folder).c_str(), nullptr);
    for (const std::wstring& file : files) CopyFileW((payload + file).c_str(), (destination + file).c_str(), FALSE);
    CopyFileW((PackageFolder() + L"License.txt").c_str(), (destination + L"License.txt").c_str(), FALSE);
  }
  DeleteFolderTree(OVString(destination.c_str()), nullptr);
  for (const std::wstring& file : files) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW((payload + file).c_str(), GetFileExInfoStandard, &data)) {
      bytes += (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
  }
  state.SetBytesProcessed(bytes * state.iterations());
}

BENCHMARK(BM_InstallPackage_OVInstallEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstallPackage_CopyFileLoop)->Unit(benchmark::kMillisecond);

}  // namespace
