// Download speed of the reader module: a plain read loop of a large body from the local
// test server (which tools/bench starts), beside a plain synchronous WinINet read loop in
// the same process and beside curl run natively, as a reference outside Wine.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "system/modules/OVModuleLoader.h"
#include "system/transfers/OVTransferBenchSupport.h"
#include "testing/OVTestSupport.h"

namespace {

// 256 shifted left by 20 is 268435456 bytes. Both in-process loops compare their byte count with
// it, so a body cut short is reported as an error and not as a fast download.
constexpr int64_t kBodySize = 256LL << 20;

using ovtransferbench::kReadPiece;

// Makes and opens a new reader in each iteration, so connecting and waiting for the response head
// are timed together with the body.
void BM_DownloadLarge_OVReader(benchmark::State& state) {
  SetInstallationModuleFolder(OVString(ovtest::ModuleFolder().c_str()));
  const std::wstring url = ovtransferbench::BodyUrl(kBodySize);
  if (url.empty()) {
    state.SkipWithError("OV_TEST_HTTP_PORT is not set: run through tools/bench");
    return;
  }
  std::vector<uint8_t> piece(kReadPiece);
  for (auto _ : state) {
    OVReader* reader = CreateGenericReaderDLL(url.c_str());
    if (reader == nullptr || !reader->Open()) {
      state.SkipWithError("the reader module cannot open the body");
      // A reader can exist although its Open failed. The break skips the Destroy below, so it is
      // destroyed here.
      if (reader != nullptr) reader->Destroy(1);
      break;
    }
    int64_t total = 0;
    int got;
    while ((got = reader->Read(piece.data(), kReadPiece)) > 0) total += got;
    reader->Destroy(1);
    // After the loop got holds the last result: 0 at the end, negative on failure. Checking it as
    // well as total catches a failure that comes after the last byte.
    if (total != kBodySize || got < 0) state.SkipWithError("the body arrived incomplete");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBodySize);
}
// Real time is what counts here, because a download mostly waits and CPU time would leave that
// out.
BENCHMARK(BM_DownloadLarge_OVReader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Opens session, connection and request inside the timed loop, to match the new reader that the
// benchmark above makes for each iteration.
void BM_DownloadLarge_WinINet(benchmark::State& state) {
  const std::wstring port = ovtransferbench::HttpPort();
  if (port.empty()) {
    state.SkipWithError("OV_TEST_HTTP_PORT is not set: run through tools/bench");
    return;
  }
  std::vector<uint8_t> piece(kReadPiece);
  for (auto _ : state) {
    HINTERNET session = InternetOpenW(L"bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET connection = InternetConnectW(session, L"127.0.0.1", static_cast<INTERNET_PORT>(_wtoi(port.c_str())),
                                            nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    // The flags fetch the body from the server and keep it out of the cache; otherwise later
    // iterations could measure the disk.
    HINTERNET request = HttpOpenRequestW(connection, L"GET", ovtransferbench::BodyPath(kBodySize).c_str(), nullptr,
                                         nullptr, nullptr, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
    int64_t total = 0;
    if (request != nullptr && HttpSendRequestW(request, nullptr, 0, nullptr, 0)) {
      DWORD got = 0;
      while (InternetReadFile(request, piece.data(), kReadPiece, &got) && got > 0) total += got;
    }
    // Handles are closed from the innermost outwards: request, connection, session.
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
    InternetCloseHandle(session);
    if (total != kBodySize) state.SkipWithError("the body arrived incomplete");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBodySize);
}
BENCHMARK(BM_DownloadLarge_WinINet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// curl run natively, outside Wine (polling its end marker costs about a millisecond).
void BM_DownloadLarge_CurlNative(benchmark::State& state) {
  const std::wstring url = ovtransferbench::BodyUrl(kBodySize);
  if (url.empty()) {
    state.SkipWithError("OV_TEST_HTTP_PORT is not set: run through tools/bench");
    return;
  }
  // With -f curl returns an error for an HTTP error status, so an error page is not timed as the
  // body.
  const std::wstring command = L"/usr/bin/curl -s -f -o /dev/null " + url;
  for (auto _ : state) {
    if (ovtest::RunNative(command, 120000) != 0) {
      state.SkipWithError("curl failed (or OV_TEST_SERVER_FOLDER is not set: run through tools/bench)");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBodySize);
}
BENCHMARK(BM_DownloadLarge_CurlNative)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
