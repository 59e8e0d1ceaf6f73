// Download speed of the downloader: an order of eight tracks of 64 MiB from the local test
// server's store (scenario "bench", whose bytes the server makes as it sends them), three
// at a time through the main window's scheduling (each item's worker downloads through the
// file loader into its temporary file and moves it into place), beside three plain WinINet
// read loops writing the same files. The main window runs on this thread, as in the
// program; its list shows every item's progress.
#include <windows.h>
#include <wininet.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "downloader/app/CMainWnd.h"
#include "system/modules/OVModuleLoader.h"
#include "testing/OVTestSupport.h"

namespace {

constexpr int kTracks = 8;
constexpr int64_t kTrackSize = 64LL << 20;
constexpr int kAtOnce = 3;
constexpr int kPiece = 64 * 1024;

std::wstring Environment(const char* name) {
  const char* value = getenv(name);
  return value != nullptr ? std::wstring(value, value + strlen(value)) : std::wstring();
}

// A module folder of the benchmark's own: the built modules with product data naming a
// settings key of this process, so that the window's settings never meet the product's.
class BenchModules {
 public:
  BenchModules() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"OVBenchDownloader" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    downloads_ = folder_ + L"Downloads\\";
    CreateDirectoryW(folder_.c_str(), nullptr);
    CreateDirectoryW(downloads_.c_str(), nullptr);
    for (const wchar_t* name : {L"OVTools.dll", L"OVReader.dll", L"OVImage.dll", L"OVPlayer.dll"}) {
      CopyFileW((ovtest::ModuleFolder() + name).c_str(), (folder_ + name).c_str(), FALSE);
    }
    key_ = L"Software\\Orvane\\Quavera downloader bench " + std::to_wstring(GetCurrentProcessId());
    std::string data = ReadText(ovtest::ModuleFolder() + L"ProductData.ini");
    const size_t at = data.find("\nRegistryKey=");
    if (at != std::string::npos) {
      data.replace(at + 1, data.find('\n', at + 1) - at - 1,
                   "RegistryKey=" + std::string(key_.begin(), key_.end()));
    }
    HANDLE file = CreateFileW((folder_ + L"ProductData.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
    CloseHandle(file);
    SetInstallationModuleFolder(OVString(folder_.c_str()));
  }
  ~BenchModules() {
    GetModuleLoader().UnloadAll(false);
    RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
  }
  const std::wstring& Downloads() const { return downloads_; }

 private:
  static std::string ReadText(const std::wstring& path) {
    std::string text;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    char buffer[4096];
    DWORD read = 0;
    while (file != INVALID_HANDLE_VALUE && ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
      text.append(buffer, read);
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return text;
  }

  std::wstring folder_;
  std::wstring downloads_;
  std::wstring key_;
};

BenchModules& Modules() {
  static BenchModules modules;
  return modules;
}

// The store's address of the benchmark's order with a session of its own (each session's
// orders are open until it completes them); empty without the test server.
std::wstring StoreBase() {
  static int session = 0;
  const std::wstring port = Environment("OV_TEST_HTTPS_PORT");
  if (port.empty()) return std::wstring();
  return L"https://127.0.0.1:" + port + L"/store/bench/b" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(++session) + L"//scripts/";
}

// The final paths and addresses of the order's tracks, as a window's store client gets them.
struct Track {
  std::wstring url;
  std::wstring path;
};
std::vector<Track> OrderTracks(const std::wstring& folder) {
  CStoreSession session;
  session.SetBaseURLForTesting(StoreBase().c_str());
  session.SetCredentials(L"listener", L"Open Sesame 7");
  OVIntArray ids;
  std::vector<Track> tracks;
  if (!session.GetDownloadList(ids)) return tracks;
  for (int i = 0; i < ids.GetCount(); ++i) {
    const CStoreTrack* track = session.FindTrack(ids[i]);
    tracks.push_back({track->path.GetText(),
                      QuaveraDownloadThread::MakeTargetPaths(folder.c_str(), *track).finalPath.GetText()});
  }
  return tracks;
}

bool AllThere(const std::vector<Track>& tracks) {
  for (const Track& track : tracks) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(track.path.c_str(), GetFileExInfoStandard, &data)) return false;
    if ((static_cast<int64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow) != kTrackSize) return false;
  }
  return true;
}

void Remove(const std::vector<Track>& tracks) {
  for (const Track& track : tracks) DeleteFileW(track.path.c_str());
}

// The order's tracks, or false with the benchmark skipped and the reason given.
bool ReadOrder(benchmark::State& state, const BenchModules& modules, std::vector<Track>* tracks) {
  if (StoreBase().empty()) {
    state.SkipWithError("OV_TEST_HTTPS_PORT is not set: run through tools/bench");
    return false;
  }
  *tracks = OrderTracks(modules.Downloads());
  if (tracks->size() != kTracks) {
    state.SkipWithError("the store's benchmark order cannot be read");
    return false;
  }
  return true;
}

void BM_OrderOf8Tracks_OVDownloader(benchmark::State& state) {
  BenchModules& modules = Modules();
  std::vector<Track> tracks;
  if (!ReadOrder(state, modules, &tracks)) return;
  for (auto _ : state) {
    state.PauseTiming();
    Remove(tracks);
    auto window = std::make_unique<CMainWnd>();
    window->GetStoreSession().SetBaseURLForTesting(StoreBase().c_str());
    window->GetStoreSession().SetCredentials(L"listener", L"Open Sesame 7");
    window->GetSettings().SetDownloadFolder(OVFilename(modules.Downloads().c_str()));
    window->GetSettings().SetMaximumDownloads(kAtOnce);
    window->GetSettings().SetOpenFolderWhenComplete(false);
    window->SetFolderOpener([](const OVFilename&) { return true; });
    if (!window->CreatePopup(OVWndRef(), 0, 0, true, true)) {
      state.SkipWithError("the main window cannot be made");
      break;
    }
    window->KillTimer(CMainWnd::kCheckTimer);
    state.ResumeTiming();
    window->CheckForNewDownloads();
    ovtest::PumpUntil(
        [&] {
          OVIntArray ids;
          window->GetRowTrackIds(ids);
          for (int i = 0; i < ids.GetCount(); ++i) {
            QuaveraDownloadThread* item = window->FindItem(ids[i]);
            if (item == nullptr || item->GetStartCount() == 0 || item->IsRunning()) return false;
          }
          return ids.GetCount() == kTracks;
        },
        600000);
    state.PauseTiming();
    window->KillTimer(CMainWnd::kCheckTimer);
    window->Destroy();
    window.reset();
    const bool complete = AllThere(tracks);
    state.ResumeTiming();
    if (!complete) {
      state.SkipWithError("the order did not arrive whole");
      break;
    }
  }
  Remove(tracks);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTracks * kTrackSize);
}
BENCHMARK(BM_OrderOf8Tracks_OVDownloader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One plain loop: the next track's address read through WinINet into its file.
bool DownloadWithWinINet(HINTERNET session, const Track& track) {
  HINTERNET request = InternetOpenUrlW(session, track.url.c_str(), nullptr, 0,
                                       INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
  if (request == nullptr) return false;
  HANDLE file = CreateFileW(track.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  std::vector<uint8_t> piece(kPiece);
  int64_t total = 0;
  DWORD got = 0;
  DWORD written = 0;
  while (file != INVALID_HANDLE_VALUE && InternetReadFile(request, piece.data(), kPiece, &got) && got > 0) {
    if (!WriteFile(file, piece.data(), got, &written, nullptr) || written != got) break;
    total += got;
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  InternetCloseHandle(request);
  return total == kTrackSize;
}

void BM_OrderOf8Tracks_WinINet(benchmark::State& state) {
  BenchModules& modules = Modules();
  std::vector<Track> tracks;
  if (!ReadOrder(state, modules, &tracks)) return;
  for (const Track& track : tracks) {
    CreateDirectoryW(track.path.substr(0, track.path.rfind(L'\\', track.path.rfind(L'\\') - 1)).c_str(), nullptr);
    CreateDirectoryW(track.path.substr(0, track.path.rfind(L'\\')).c_str(), nullptr);
  }
  for (auto _ : state) {
    state.PauseTiming();
    Remove(tracks);
    state.ResumeTiming();
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> loops;
    for (int loop = 0; loop < kAtOnce; ++loop) {
      loops.emplace_back([&] {
        HINTERNET session = InternetOpenW(L"bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        for (int index = next++; index < kTracks; index = next++) {
          if (!DownloadWithWinINet(session, tracks[static_cast<size_t>(index)])) failed = true;
        }
        InternetCloseHandle(session);
      });
    }
    for (std::thread& loop : loops) loop.join();
    if (failed) {
      state.SkipWithError("a track did not arrive whole");
      break;
    }
  }
  Remove(tracks);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTracks * kTrackSize);
}
BENCHMARK(BM_OrderOf8Tracks_WinINet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
