// Uncompressed audio files beside libsndfile (built from Debian's source package), and a
// tag save beside mutagen run natively:
//   Read<Container><Bits>_*: a file of 1 GiB of stereo samples at 44.1 kHz opened and
//       read to its end in blocks of 1 MiB, delivered as little-endian integers. Ours
//       hands out the file's own sample width; libsndfile's nearest calls are
//       sf_readf_short for 16 bits and sf_readf_int for 24 bits (widened to 32).
//   GrowTag_*: a 600 MB WAV whose small "id3 " chunk lies in front of the data chunk;
//       the file is opened, a 60,000-character comment set and saved, so the chunk no
//       longer fits and the data must move. Ours writes the new layout into a copy
//       beside the file and puts it in place; mutagen (mutagen.wave, run natively as a
//       reference outside Wine, timing its own load and save) moves the bytes inside the
//       file. Counter moved_bytes: the bytes behind the tag that had to move.
// The files are written into the fixture folder when the benchmarks first need them,
// flushed to disk before anything is timed, and deleted when the program ends. Each read
// benchmark reads its file once untimed first: both sides then start from the same cache.

#include <windows.h>

#define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1
#include <sndfile.h>
#undef ENABLE_SNDFILE_WINDOWS_PROTOTYPES

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/OVHandle.h"
#include "media/audio/CAudioFile.h"
#include "system/modules/OVModuleLoader.h"
#include "system/paths/OVFilename.h"
#include "testing/OVTestSupport.h"

namespace {

constexpr int64_t kReadFileBytes = 1LL << 30;
constexpr int64_t kTagFileBytes = 600LL * 1000 * 1000;
constexpr int kBlockBytes = 1 << 20;
constexpr int kChannels = 2;
constexpr int kRate = 44100;
constexpr int kCommentCharacters = 60000;

using ovtest::UnixFixtureFolder;
using ovtest::WindowsPath;

void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void PutBE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void PutId(std::vector<uint8_t>& out, const char* id) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(id[i]));
}

// The headers of the benchmark files, up to the first sample byte. extra: a chunk placed
// between the format chunk and the data chunk (WAV only).
std::vector<uint8_t> WaveHeader(int bits, uint32_t dataBytes, const std::vector<uint8_t>& extra) {
  std::vector<uint8_t> out;
  const int frameBytes = kChannels * bits / 8;
  PutId(out, "RIFF");
  PutLE(out, static_cast<uint32_t>(4 + 24 + extra.size() + 8 + dataBytes), 4);
  PutId(out, "WAVE");
  PutId(out, "fmt ");
  PutLE(out, 16, 4);
  PutLE(out, 1, 2);
  PutLE(out, kChannels, 2);
  PutLE(out, kRate, 4);
  PutLE(out, static_cast<uint32_t>(kRate * frameBytes), 4);
  PutLE(out, static_cast<uint32_t>(frameBytes), 2);
  PutLE(out, static_cast<uint32_t>(bits), 2);
  out.insert(out.end(), extra.begin(), extra.end());
  PutId(out, "data");
  PutLE(out, dataBytes, 4);
  return out;
}

std::vector<uint8_t> AiffHeader(int bits, uint32_t dataBytes) {
  std::vector<uint8_t> out;
  const int frameBytes = kChannels * bits / 8;
  PutId(out, "FORM");
  PutBE(out, 4 + 26 + 16 + dataBytes, 4);
  PutId(out, "AIFF");
  PutId(out, "COMM");
  PutBE(out, 18, 4);
  PutBE(out, kChannels, 2);
  PutBE(out, dataBytes / static_cast<uint32_t>(frameBytes), 4);
  PutBE(out, static_cast<uint32_t>(bits), 2);
  // 44100 as an 80-bit extended number: exponent 0x400E, mantissa 0xAC44 << 48.
  for (uint8_t b : {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}) out.push_back(b);
  PutId(out, "SSND");
  PutBE(out, 8 + dataBytes, 4);
  PutBE(out, 0, 4);
  PutBE(out, 0, 4);
  return out;
}

// Writes header and dataBytes of varying sample bytes; false when the file cannot be made.
bool WriteBenchFile(const std::wstring& path, const std::vector<uint8_t>& header, int64_t dataBytes,
                    const std::vector<uint8_t>& trailer) {
  OVFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  if (!WriteFile(file.Get(), header.data(), static_cast<DWORD>(header.size()), &written, nullptr)) return false;
  std::vector<uint8_t> block(kBlockBytes);
  uint32_t state = 12345;
  for (uint8_t& b : block) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(state >> 24);
  }
  for (int64_t done = 0; done < dataBytes;) {
    const DWORD piece = static_cast<DWORD>(dataBytes - done < kBlockBytes ? dataBytes - done : kBlockBytes);
    block[static_cast<size_t>(done / kBlockBytes) % block.size()] ^= 0x5A;  // blocks differ
    if (!WriteFile(file.Get(), block.data(), piece, &written, nullptr) || written != piece) return false;
    done += piece;
  }
  if (!trailer.empty() && !WriteFile(file.Get(), trailer.data(), static_cast<DWORD>(trailer.size()), &written, nullptr)) {
    return false;
  }
  // On disk before anything is timed: otherwise the benchmark that runs first after the
  // file was made shares the machine with the system writing a gigabyte back.
  return FlushFileBuffers(file.Get()) != 0;
}

// The benchmark files made so far, deleted when the program ends.
class MadeFiles {
 public:
  ~MadeFiles() {
    for (const auto& made : files_) DeleteFileW(made.second.c_str());
  }
  // The Windows path of name in the fixture folder, written by make on first use; empty
  // when it cannot be made.
  template <typename Make>
  std::wstring Get(const std::string& name, Make make) {
    auto found = files_.find(name);
    if (found != files_.end()) return found->second;
    if (UnixFixtureFolder().empty()) return std::wstring();
    const std::wstring path = WindowsPath(UnixFixtureFolder() + "/" + name);
    if (!make(path)) {
      DeleteFileW(path.c_str());
      return std::wstring();
    }
    files_[name] = path;
    return path;
  }

 private:
  std::map<std::string, std::wstring> files_;
};
MadeFiles g_files;

int64_t DataBytes(int bits) {
  const int64_t frameBytes = kChannels * bits / 8;
  return kReadFileBytes / frameBytes * frameBytes;
}

std::wstring ReadBenchFile(bool aiff, int bits) {
  const std::string name = std::string("bench_read_") + std::to_string(bits) + (aiff ? ".aiff" : ".wav");
  return g_files.Get(name, [&](const std::wstring& path) {
    const uint32_t data = static_cast<uint32_t>(DataBytes(bits));
    return WriteBenchFile(path, aiff ? AiffHeader(bits, data) : WaveHeader(bits, data, {}), data, {});
  });
}

// Reads the whole file once with ours; the bytes read, or -1 when it does not open.
int64_t ReadAllOurs(const std::wstring& path, std::vector<uint8_t>& block) {
  CAudioFile* file = CreateAudioFile(OVFilename(path.c_str()));
  if (file->Open(OVString(path.c_str()), 0) != 0) {
    file->DeleteInstance();
    return -1;
  }
  int64_t total = 0;
  const int64_t frames = kBlockBytes / file->GetBlockAlign();
  const int64_t count = file->GetFrameCount();
  for (int64_t first = 0; first < count; first += frames) {
    int64_t read = 0;
    if (file->ReadFrames(block.data(), first, frames, &read, false) != 0 || read <= 0) break;
    total += read;
  }
  file->DeleteInstance();
  return total;
}

// Reads the whole file once with libsndfile; the bytes read, or -1 when it does not open.
int64_t ReadAllSndfile(const std::wstring& path, int bits, std::vector<uint8_t>& block) {
  SF_INFO info{};
  SNDFILE* file = sf_wchar_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return -1;
  const int frameBytes = kChannels * bits / 8;
  const sf_count_t frames = kBlockBytes / frameBytes;
  int64_t total = 0;
  sf_count_t got = 0;
  do {
    got = bits == 16 ? sf_readf_short(file, reinterpret_cast<short*>(block.data()), frames)
                     : sf_readf_int(file, reinterpret_cast<int*>(block.data()), frames);
    total += got * frameBytes;
  } while (got == frames);
  sf_close(file);
  return total;
}

void ReadOurs(benchmark::State& state, bool aiff, int bits) {
  SetInstallationModuleFolder(OVString(ovtest::ModuleFolder().c_str()));
  const std::wstring path = ReadBenchFile(aiff, bits);
  if (path.empty()) {
    state.SkipWithError("the file cannot be made (run through tools/bench)");
    return;
  }
  std::vector<uint8_t> block(kBlockBytes);
  if (ReadAllOurs(path, block) != DataBytes(bits)) {
    state.SkipWithError("the file does not open or is not read to its end");
    return;
  }
  int64_t total = 0;
  for (auto _ : state) total += ReadAllOurs(path, block);
  if (total != DataBytes(bits) * state.iterations()) state.SkipWithError("not every sample was read");
  state.SetBytesProcessed(total);
}

void ReadSndfile(benchmark::State& state, bool aiff, int bits) {
  const std::wstring path = ReadBenchFile(aiff, bits);
  if (path.empty()) {
    state.SkipWithError("the file cannot be made (run through tools/bench)");
    return;
  }
  std::vector<uint8_t> block(kBlockBytes * 2);
  if (ReadAllSndfile(path, bits, block) != DataBytes(bits)) {
    state.SkipWithError("libsndfile does not open the file or read it to its end");
    return;
  }
  int64_t total = 0;
  for (auto _ : state) total += ReadAllSndfile(path, bits, block);
  if (total != DataBytes(bits) * state.iterations()) state.SkipWithError("not every sample was read");
  state.SetBytesProcessed(total);
}

void BM_ReadWav16_OVAudioFile(benchmark::State& state) { ReadOurs(state, false, 16); }
void BM_ReadWav16_Sndfile(benchmark::State& state) { ReadSndfile(state, false, 16); }
void BM_ReadWav24_OVAudioFile(benchmark::State& state) { ReadOurs(state, false, 24); }
void BM_ReadWav24_Sndfile(benchmark::State& state) { ReadSndfile(state, false, 24); }
void BM_ReadAiff16_OVAudioFile(benchmark::State& state) { ReadOurs(state, true, 16); }
void BM_ReadAiff16_Sndfile(benchmark::State& state) { ReadSndfile(state, true, 16); }
void BM_ReadAiff24_OVAudioFile(benchmark::State& state) { ReadOurs(state, true, 24); }
void BM_ReadAiff24_Sndfile(benchmark::State& state) { ReadSndfile(state, true, 24); }
BENCHMARK(BM_ReadWav16_OVAudioFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ReadWav16_Sndfile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ReadWav24_OVAudioFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ReadWav24_Sndfile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ReadAiff16_OVAudioFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ReadAiff16_Sndfile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ReadAiff24_OVAudioFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ReadAiff24_Sndfile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// ---- Growing the ID3 chunk ----

// A small ID3v2.3 tag with one title frame, as a WAV "id3 " chunk.
std::vector<uint8_t> SmallID3Chunk() {
  std::vector<uint8_t> frame;
  PutId(frame, "TIT2");
  PutBE(frame, 6, 4);
  PutBE(frame, 0, 2);
  frame.push_back(0);
  const char title[] = "Bench";
  frame.insert(frame.end(), title, title + 5);
  std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0};
  const uint32_t size = static_cast<uint32_t>(frame.size());
  for (int shift = 21; shift >= 0; shift -= 7) tag.push_back(static_cast<uint8_t>((size >> shift) & 0x7F));
  tag.insert(tag.end(), frame.begin(), frame.end());
  std::vector<uint8_t> chunk;
  PutId(chunk, "id3 ");
  PutLE(chunk, static_cast<uint32_t>(tag.size()), 4);
  chunk.insert(chunk.end(), tag.begin(), tag.end());
  if (tag.size() % 2 != 0) chunk.push_back(0);
  return chunk;
}

// The untouched 600 MB file and the copy each iteration edits.
std::wstring TagTemplate() {
  return g_files.Get("bench_tag_template.wav", [](const std::wstring& path) {
    const uint32_t data = static_cast<uint32_t>(kTagFileBytes / 4 * 4);
    return WriteBenchFile(path, WaveHeader(16, data, SmallID3Chunk()), data, {});
  });
}
std::wstring TagWork() {
  return g_files.Get("bench_tag_work.wav", [](const std::wstring&) { return true; });
}

// Makes the work file a fresh copy of the template, outside the timing, and on disk like
// a file that has been lying there: copied over the old one (a truncation), the file
// system would write it out at its close and keep the pages busy into the timed save.
bool ResetWorkFile(benchmark::State& state) {
  state.PauseTiming();
  DeleteFileW(TagWork().c_str());
  bool copied = CopyFileW(TagTemplate().c_str(), TagWork().c_str(), TRUE) != 0;
  if (copied) {
    OVFileHandle work(CreateFileW(TagWork().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    copied = work && FlushFileBuffers(work.Get()) != 0;
  }
  state.ResumeTiming();
  return copied;
}

int64_t MovedBytes() { return 8 + static_cast<int64_t>(kTagFileBytes / 4 * 4); }

void BM_GrowTag_OVAudioFile(benchmark::State& state) {
  SetInstallationModuleFolder(OVString(ovtest::ModuleFolder().c_str()));
  if (TagTemplate().empty() || TagWork().empty()) {
    state.SkipWithError("the file cannot be made (run through tools/bench)");
    return;
  }
  const OVString comment(std::wstring(kCommentCharacters, L'c').c_str());
  for (auto _ : state) {
    if (!ResetWorkFile(state)) {
      state.SkipWithError("the work file cannot be made");
      break;
    }
    CAudioFile* file = CreateAudioFile(OVFilename(TagWork().c_str()));
    const bool saved = file->Open(OVString(TagWork().c_str()), 0) == 0 && file->SetField(L"Comment", comment) &&
                       file->SaveTags(false);
    file->DeleteInstance();
    if (!saved) {
      state.SkipWithError("the tag was not saved");
      break;
    }
  }
  state.counters["moved_bytes"] = static_cast<double>(MovedBytes());
}
BENCHMARK(BM_GrowTag_OVAudioFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The mutagen side: a script written beside the files; it times its own load and save
// and writes the seconds into its marker file, which the benchmark waits for.
const char kMutagenScript[] =
    "import os, sys, time\n"
    "from mutagen.id3 import COMM\n"
    "from mutagen.wave import WAVE\n"
    "path, marker = sys.argv[1], sys.argv[2]\n"
    "start = time.perf_counter()\n"
    "f = WAVE(path)\n"
    "f.tags.add(COMM(encoding=1, lang='eng', desc='', text='c' * 60000))\n"
    "f.save(v2_version=3)\n"
    "seconds = time.perf_counter() - start\n"
    "with open(marker + '.tmp', 'w') as out:\n"
    "    out.write('%.6f\\n' % seconds)\n"
    "os.replace(marker + '.tmp', marker)\n";

void BM_GrowTag_MutagenNative(benchmark::State& state) {
  if (TagTemplate().empty() || TagWork().empty()) {
    state.SkipWithError("the file cannot be made (run through tools/bench)");
    return;
  }
  const std::string script = UnixFixtureFolder() + "/bench_mutagen_save.py";
  const std::wstring scriptPath = g_files.Get("bench_mutagen_save.py", [](const std::wstring& path) {
    OVFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file && WriteFile(file.Get(), kMutagenScript, sizeof(kMutagenScript) - 1, &written, nullptr) &&
           written == sizeof(kMutagenScript) - 1;
  });
  const std::string marker = "/tmp/ov-bench-mutagen-" + std::to_string(GetCurrentProcessId()) + ".done";
  const std::wstring markerPath = WindowsPath(marker);
  std::wstring command = L"/usr/bin/python3 ";
  for (char c : script + " " + UnixFixtureFolder() + "/bench_tag_work.wav " + marker) command.push_back(static_cast<wchar_t>(c));
  for (auto _ : state) {
    if (scriptPath.empty() || !ResetWorkFile(state)) {
      state.SkipWithError("the work file or the script cannot be made");
      break;
    }
    DeleteFileW(markerPath.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    std::wstring line = command;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
      state.SkipWithError("python3 cannot be started");
      break;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const ULONGLONG deadline = GetTickCount64() + 600000;
    while (GetFileAttributesW(markerPath.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount64() < deadline) Sleep(5);
    char text[64] = {};
    OVFileHandle result(CreateFileW(markerPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    DWORD read = 0;
    if (!result || !ReadFile(result.Get(), text, sizeof(text) - 1, &read, nullptr) || read == 0) {
      state.SkipWithError("mutagen reported no time");
      break;
    }
    state.SetIterationTime(atof(text));
  }
  DeleteFileW(markerPath.c_str());
  state.counters["moved_bytes"] = static_cast<double>(MovedBytes());
}
BENCHMARK(BM_GrowTag_MutagenNative)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
