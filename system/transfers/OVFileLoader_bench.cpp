// Download speed of the file loader into files, from the local test server (which
// tools/bench starts): a 512 MB body through DownloadToFile beside a plain synchronous
// WinINet loop that writes the same file in the same process, and beside curl -o run
// natively as a reference outside Wine; then 8 downloads at once, each way.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "system/modules/OVModuleLoader.h"
#include "system/transfers/OVFileLoader.h"
#include "system/transfers/OVTransferBenchSupport.h"
#include "testing/OVTestSupport.h"

namespace {

constexpr int64_t kLargeBody = 512LL << 20;
// 64 << 20 is 67,108,864 bytes, and eight of them make 536,870,912, the same total as the single
// large body, so the serial and parallel rates compare like with like.
constexpr int64_t kParallelBody = 64LL << 20;
constexpr int kParallel = 8;

using ovtransferbench::BodyPath;
using ovtransferbench::BodyUrl;
using ovtransferbench::kReadPiece;

// The process id keeps two bench runs from writing the same file, and the index does so for
// parallel downloads within one run. GetTempPathW ends its result with a backslash, so none is
// added.
std::wstring TargetPath(int index) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + L"ovbench-download-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(index) + L".bin";
}

// Returns -1 when the file cannot be queried, which equals no expected body size. The high half is
// widened before the shift because a DWORD has 32 bits: high 1 and low 0 give 4,294,967,296.
int64_t FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The loader's own success is not enough here: the size on disk must match too, so that a short
// file cannot pass as a fast download.
bool DownloadWithLoader(int64_t size, int index) {
  OVFileLoader loader;
  loader.SetTimeout(300000);
  OVFilename target(TargetPath(index).c_str());
  const bool ok = loader.DownloadToFile(OVFilename(BodyUrl(size).c_str()), target, 0);
  return ok && FileSize(TargetPath(index)) == size;
}

// The peer: one synchronous WinINet request read in 64 KB pieces into a file.
bool DownloadWithWinINet(int64_t size, int index) {
  HINTERNET session = InternetOpenW(L"bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  HINTERNET connection =
      InternetConnectW(session, L"127.0.0.1", static_cast<INTERNET_PORT>(_wtoi(ovtransferbench::HttpPort().c_str())),
                       nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  // Both flags keep the WinINet cache out of the measurement; otherwise a later iteration could be
  // served from disk instead of the server.
  HINTERNET request = HttpOpenRequestW(connection, L"GET", BodyPath(size).c_str(), nullptr, nullptr, nullptr,
                                       INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
  // CREATE_ALWAYS empties a file left by the previous iteration, so that its old length cannot
  // hide a short write.
  HANDLE file = CreateFileW(TargetPath(index).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  int64_t total = 0;
  bool ok = file != INVALID_HANDLE_VALUE && request != nullptr && HttpSendRequestW(request, nullptr, 0, nullptr, 0);
  std::vector<uint8_t> piece(kReadPiece);
  DWORD got = 0;
  // A successful read of 0 bytes marks the end of the body. A failed read also ends the loop but
  // leaves ok set, so the comparison of total with size at the end is what turns it into a
  // failure.
  while (ok && InternetReadFile(request, piece.data(), kReadPiece, &got) && got > 0) {
    DWORD written = 0;
    ok = WriteFile(file, piece.data(), got, &written, nullptr) && written == got;
    total += got;
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  // Handles are closed from child to parent: the request belongs to the connection, and the
  // connection to the session.
  InternetCloseHandle(request);
  InternetCloseHandle(connection);
  InternetCloseHandle(session);
  return ok && total == size;
}

// Must run before the first loader is made, since it sets the module folder. On false the
// benchmark is already marked as skipped, and the caller has to return without entering its loop.
bool Prepare(benchmark::State& state) {
  SetInstallationModuleFolder(OVString(ovtest::ModuleFolder().c_str()));
  if (ovtransferbench::HttpPort().empty()) {
    state.SkipWithError("OV_TEST_HTTP_PORT is not set: run through tools/bench");
    return false;
  }
  return true;
}

void BM_DownloadToFile512MB_OVFileLoader(benchmark::State& state) {
  if (!Prepare(state)) return;
  for (auto _ : state) {
    if (!DownloadWithLoader(kLargeBody, 0)) state.SkipWithError("the download failed");
  }
  // Deleting after the loop keeps it out of the timing.
  DeleteFileW(TargetPath(0).c_str());
  // Three iterations count 3 x 536,870,912 = 1,610,612,736 bytes, which the library divides by the
  // elapsed time.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kLargeBody);
}
// Wall-clock time is used because a download mostly waits for the server and the disk, which this
// thread's CPU time would not show.
BENCHMARK(BM_DownloadToFile512MB_OVFileLoader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DownloadToFile512MB_WinINet(benchmark::State& state) {
  if (!Prepare(state)) return;
  for (auto _ : state) {
    if (!DownloadWithWinINet(kLargeBody, 0)) state.SkipWithError("the download failed");
  }
  DeleteFileW(TargetPath(0).c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kLargeBody);
}
BENCHMARK(BM_DownloadToFile512MB_WinINet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// curl -o run natively, outside Wine.
void BM_DownloadToFile512MB_CurlNative(benchmark::State& state) {
  if (!Prepare(state)) return;
  // This is a path for the native curl. Wine maps drive Z: to the Unix root, so the same file is
  // reached from this process by putting "Z:" in front.
  const std::wstring output = L"/tmp/ov-bench-curl-file-" + std::to_wstring(GetCurrentProcessId()) + L".bin";
  // With -f curl exits with an error code on an HTTP error status instead of saving the error page
  // as the body.
  const std::wstring command = L"/usr/bin/curl -s -f -o " + output + L" " + BodyUrl(kLargeBody);
  for (auto _ : state) {
    if (ovtest::RunNative(command, 300000) != 0 || FileSize(L"Z:" + output) != kLargeBody) {
      state.SkipWithError("curl failed (or OV_TEST_SERVER_FOLDER is not set: run through tools/bench)");
      break;
    }
  }
  DeleteFileW((L"Z:" + output).c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kLargeBody);
}
BENCHMARK(BM_DownloadToFile512MB_CurlNative)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Taking the download function as a template argument gives both ways the same threads and checks.
// The thread's index selects its target file and its result slot, so the threads share neither.
template <bool (*Download)(int64_t, int)>
void RunParallel(benchmark::State& state) {
  if (!Prepare(state)) return;
  for (auto _ : state) {
    std::vector<std::thread> threads;
    // Ints rather than bools: vector<bool> packs neighbours into one word, and threads writing
    // different elements would then race.
    std::vector<int> results(kParallel, 0);
    for (int i = 0; i < kParallel; ++i) {
      threads.emplace_back([&results, i] { results[static_cast<size_t>(i)] = Download(kParallelBody, i) ? 1 : 0; });
    }
    // The results may be read only after the joins, which also make the threads' writes visible
    // here.
    for (std::thread& thread : threads) thread.join();
    for (int result : results) {
      if (result != 1) state.SkipWithError("a download failed");
    }
  }
  for (int i = 0; i < kParallel; ++i) DeleteFileW(TargetPath(i).c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kParallelBody * kParallel);
}

void BM_Download8x64MB_OVFileLoader(benchmark::State& state) { RunParallel<DownloadWithLoader>(state); }
BENCHMARK(BM_Download8x64MB_OVFileLoader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Download8x64MB_WinINet(benchmark::State& state) { RunParallel<DownloadWithWinINet>(state); }
BENCHMARK(BM_Download8x64MB_WinINet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
