// Benchmarks of the plug-in (tools/bench mp3plugin), each beside a peer in the same run:
//   Decode320, DecodeV0   a 60-minute file through the input source, beside libmpg123
//                         driven directly (the same library: the gap is our overhead), and
//                         beside `mpg123 -t` run natively as a reference outside Wine
//   OpenScan1000          1,000 files loaded by the file-information object (scan, tags,
//                         duration), beside libmpg123 opening each and reading its format
//                         and length
//   Seek95Cold, Seek95Warm  a seek to 95 % of the 60-minute VBR file and one block read,
//                         in a fresh source (the index is built as far as the seek needs)
//                         and in one that sought before, beside libmpg123's own seek
//   MemoryPerSource       private bytes per open input source (and per libmpg123 handle),
//                         as committed memory and as heap blocks held

#include <windows.h>
#include <psapi.h>

#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/OVString.h"
#include "mp3plugin/fileinfo/Mp3FileInfo.h"
#include "mp3plugin/host/Mp3PluginHost.h"
#include "mp3plugin/source/Mp3InputSource.h"
#include "system/modules/OVModuleLoader.h"
#include "system/modules/OVModuleTestSupport.h"

namespace {

std::string FixtureFolder() {
  const char* folder = getenv("OV_FIXTURES");
  return folder != nullptr ? folder : "";
}

// The Windows path (drive Z:) of a fixture.
std::wstring FixturePath(const std::string& name) {
  std::wstring path = L"Z:";
  for (char c : FixtureFolder() + "/" + name) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
  return path;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

Mp3ReaderHost& Host() {
  static Mp3ReaderHost* host = [] {
    SetInstallationModuleFolder(OVString(ovtest::ModuleFolder().c_str()));
    return new Mp3ReaderHost();
  }();
  return *host;
}

void DecodeOurs(benchmark::State& state, const char* name) {
  const std::wstring path = FixturePath(name);
  std::vector<uint8_t> block(65536);
  int64_t bytes = 0;
  for (auto _ : state) {
    PluginObject<OVInputSource> source(new Mp3InputSource(&Host()));
    if (source->Open(path.c_str()) != 0) {
      state.SkipWithError("the file does not open: run through tools/bench");
      return;
    }
    for (int got; (got = source->Read(block.data(), 65536)) > 0;) bytes += got;
  }
  state.SetBytesProcessed(bytes);
}

mpg123_handle* NewDecoder(bool gapless) {
  mpg123_init();
  int error = 0;
  mpg123_handle* handle = mpg123_new(nullptr, &error);
  mpg123_param(handle, MPG123_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT | (gapless ? MPG123_GAPLESS : 0), 0.0);
  mpg123_format_none(handle);
  mpg123_format(handle, 44100, MPG123_STEREO | MPG123_MONO, MPG123_ENC_FLOAT_32);
  return handle;
}

void DecodeLibrary(benchmark::State& state, const char* name) {
  const std::string path = Narrow(FixturePath(name));
  std::vector<uint8_t> block(65536);
  int64_t bytes = 0;
  for (auto _ : state) {
    mpg123_handle* handle = NewDecoder(true);
    if (mpg123_open(handle, path.c_str()) != MPG123_OK) {
      state.SkipWithError("libmpg123 cannot open the file");
      mpg123_delete(handle);
      return;
    }
    for (;;) {
      size_t done = 0;
      const int result = mpg123_read(handle, block.data(), block.size(), &done);
      // Our source hands out doubles: count the same samples in its unit.
      bytes += static_cast<int64_t>(done) * 2;
      if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
    }
    mpg123_close(handle);
    mpg123_delete(handle);
  }
  state.SetBytesProcessed(bytes);
}

// mpg123 -t run natively, outside Wine.
void DecodeNative(benchmark::State& state, const char* name) {
  if (FixtureFolder().empty()) {
    state.SkipWithError("OV_FIXTURES is not set: run through tools/bench");
    return;
  }
  std::wstring command = L"/usr/bin/mpg123 -q -t ";
  for (char c : FixtureFolder() + "/" + name) command += static_cast<wchar_t>(c);
  for (auto _ : state) {
    if (ovtest::RunNative(command, 600000) != 0) {
      state.SkipWithError("mpg123 failed (or OV_TEST_SERVER_FOLDER is not set: run through tools/bench)");
      break;
    }
  }
}

void BM_Decode320_OVInputSource(benchmark::State& state) { DecodeOurs(state, "long_320.mp3"); }
void BM_Decode320_Mpg123(benchmark::State& state) { DecodeLibrary(state, "long_320.mp3"); }
void BM_Decode320_Mpg123Native(benchmark::State& state) { DecodeNative(state, "long_320.mp3"); }
void BM_DecodeV0_OVInputSource(benchmark::State& state) { DecodeOurs(state, "long_v0.mp3"); }
void BM_DecodeV0_Mpg123(benchmark::State& state) { DecodeLibrary(state, "long_v0.mp3"); }
void BM_DecodeV0_Mpg123Native(benchmark::State& state) { DecodeNative(state, "long_v0.mp3"); }
BENCHMARK(BM_Decode320_OVInputSource)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_Decode320_Mpg123)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_Decode320_Mpg123Native)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_DecodeV0_OVInputSource)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_DecodeV0_Mpg123)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_DecodeV0_Mpg123Native)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// 1,000 copies of a tagged fixture in a scratch folder, made once.
const std::vector<std::wstring>& ThousandFiles() {
  static std::vector<std::wstring> files = [] {
    std::vector<std::wstring> made;
    const std::wstring folder = ovmodtest::MakeScratchFolder();
    const std::wstring source = FixturePath("tag_id3v2.mp3");
    for (int i = 0; i < 1000; ++i) {
      const std::wstring path = folder + L"file" + std::to_wstring(i) + L".mp3";
      if (CopyFileW(source.c_str(), path.c_str(), FALSE)) made.push_back(path);
    }
    return made;
  }();
  return files;
}

void BM_OpenScan1000_OVFileInfo(benchmark::State& state) {
  const auto& files = ThousandFiles();
  if (files.size() != 1000) {
    state.SkipWithError("the copies cannot be made");
    return;
  }
  for (auto _ : state) {
    for (const std::wstring& path : files) {
      PluginObject<OVFileInfo> info(new Mp3FileInfo(&Host()));
      if (!info->Load(path.c_str())) state.SkipWithError("a copy does not load");
      benchmark::DoNotOptimize(GetFileValue(info.Get(), L"Duration"));
    }
  }
}

void BM_OpenScan1000_Mpg123(benchmark::State& state) {
  const auto& files = ThousandFiles();
  for (auto _ : state) {
    for (const std::wstring& path : files) {
      mpg123_handle* handle = NewDecoder(true);
      if (mpg123_open(handle, Narrow(path).c_str()) == MPG123_OK) {
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        mpg123_getformat(handle, &rate, &channels, &encoding);
        benchmark::DoNotOptimize(mpg123_length(handle));
        mpg123_close(handle);
      }
      mpg123_delete(handle);
    }
  }
}
BENCHMARK(BM_OpenScan1000_OVFileInfo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpenScan1000_Mpg123)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

constexpr double kSeekMs = 0.95 * 60 * 60 * 1000;

void BM_Seek95Cold_OVInputSource(benchmark::State& state) {
  const std::wstring path = FixturePath("long_v0.mp3");
  std::vector<uint8_t> block(65536);
  const std::wstring target = std::to_wstring(kSeekMs);
  for (auto _ : state) {
    PluginObject<OVInputSource> source(new Mp3InputSource(&Host()));
    if (source->Open(path.c_str()) != 0 || source->Set(3, target.c_str()) != 0 ||
        source->Read(block.data(), 65536) <= 0) {
      state.SkipWithError("the seek fails");
      return;
    }
  }
}

void BM_Seek95Warm_OVInputSource(benchmark::State& state) {
  PluginObject<OVInputSource> source(new Mp3InputSource(&Host()));
  std::vector<uint8_t> block(65536);
  const std::wstring target = std::to_wstring(kSeekMs);
  if (source->Open(FixturePath("long_v0.mp3").c_str()) != 0 || source->Set(3, target.c_str()) != 0) {
    state.SkipWithError("the seek fails");
    return;
  }
  for (auto _ : state) {
    source->Set(3, L"0");
    if (source->Set(3, target.c_str()) != 0 || source->Read(block.data(), 65536) <= 0) state.SkipWithError("no data");
  }
}

void SeekLibrary(benchmark::State& state, bool warm) {
  const std::string path = Narrow(FixturePath("long_v0.mp3"));
  std::vector<uint8_t> block(32768);
  const off_t target = static_cast<off_t>(kSeekMs / 1000.0 * 44100);
  mpg123_handle* kept = nullptr;
  if (warm) {
    kept = NewDecoder(true);
    mpg123_open(kept, path.c_str());
    mpg123_seek(kept, target, SEEK_SET);
  }
  for (auto _ : state) {
    mpg123_handle* handle = kept;
    if (!warm) {
      handle = NewDecoder(true);
      mpg123_open(handle, path.c_str());
    } else {
      mpg123_seek(handle, 0, SEEK_SET);
    }
    size_t done = 0;
    int result = MPG123_ERR;
    if (mpg123_seek(handle, target, SEEK_SET) >= 0) {
      do {
        result = mpg123_read(handle, block.data(), block.size(), &done);
      } while (result == MPG123_NEW_FORMAT && done == 0);
    }
    if (result != MPG123_OK) state.SkipWithError("libmpg123's seek fails");
    if (!warm) {
      mpg123_close(handle);
      mpg123_delete(handle);
    }
  }
  if (kept != nullptr) {
    mpg123_close(kept);
    mpg123_delete(kept);
  }
}

void BM_Seek95Cold_Mpg123(benchmark::State& state) { SeekLibrary(state, false); }
void BM_Seek95Warm_Mpg123(benchmark::State& state) { SeekLibrary(state, true); }
BENCHMARK(BM_Seek95Cold_OVInputSource)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Seek95Cold_Mpg123)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Seek95Warm_OVInputSource)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_Seek95Warm_Mpg123)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The process's committed private memory (Wine reports it as the pagefile usage). Its
// growth shows what the sources made the heaps commit, which is less than they hold
// when the heaps still have room that an earlier case or repetition freed.
int64_t PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters));
  return static_cast<int64_t>(std::max<SIZE_T>(counters.PrivateUsage, counters.PagefileUsage));
}

// The bytes of every block in use in the process's heaps (the C run time's among them):
// what the sources hold, however much room the heaps had before.
int64_t HeldHeapBytes() {
  std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
  heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
  int64_t held = 0;
  for (HANDLE heap : heaps) {
    if (!HeapLock(heap)) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) held += static_cast<int64_t>(entry.cbData);
    }
    HeapUnlock(heap);
  }
  return held;
}

void BM_MemoryPerSource_OVInputSource(benchmark::State& state) {
  constexpr int kSources = 16;
  const std::wstring path = FixturePath("long_320.mp3");
  for (auto _ : state) {
    std::vector<OVInputSource*> sources;
    const int64_t before = PrivateBytes();
    const int64_t heldBefore = HeldHeapBytes();
    for (int i = 0; i < kSources; ++i) {
      sources.push_back(new Mp3InputSource(&Host()));
      sources.back()->Open(path.c_str());
      uint8_t block[4096];
      sources.back()->Read(block, sizeof(block));
    }
    state.counters["bytes_per_source"] = static_cast<double>(PrivateBytes() - before) / kSources;
    state.counters["bytes_per_source_held"] = static_cast<double>(HeldHeapBytes() - heldBefore) / kSources;
    for (OVInputSource* source : sources) source->Destroy(1);
  }
}

void BM_MemoryPerSource_Mpg123(benchmark::State& state) {
  constexpr int kHandles = 16;
  const std::string path = Narrow(FixturePath("long_320.mp3"));
  for (auto _ : state) {
    std::vector<mpg123_handle*> handles;
    const int64_t before = PrivateBytes();
    const int64_t heldBefore = HeldHeapBytes();
    for (int i = 0; i < kHandles; ++i) {
      handles.push_back(NewDecoder(true));
      mpg123_open(handles.back(), path.c_str());
      uint8_t block[4096];
      size_t done = 0;
      mpg123_read(handles.back(), block, sizeof(block), &done);
    }
    state.counters["bytes_per_source"] = static_cast<double>(PrivateBytes() - before) / kHandles;
    state.counters["bytes_per_source_held"] = static_cast<double>(HeldHeapBytes() - heldBefore) / kHandles;
    for (mpg123_handle* handle : handles) {
      mpg123_close(handle);
      mpg123_delete(handle);
    }
  }
}
BENCHMARK(BM_MemoryPerSource_OVInputSource)->Iterations(1);
BENCHMARK(BM_MemoryPerSource_Mpg123)->Iterations(1);

}  // namespace
