// Decoding speed of the tools module's decompressor beside zlib used directly on the same
// data: a zlib stream in memory (our fed stream against uncompress) and a gzip file
// (our file stream, which the file loader reads compressed downloads through, against
// zlib's own gzread).
#include <windows.h>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "testing/OVTestSupport.h"

namespace {

// 32 << 20 is 33,554,432 bytes (32 MiB). Every benchmark decodes exactly this much in a pass, so
// their byte rates can be compared.
constexpr size_t kPlainSize = 32 << 20;
// 65,536 bytes asked for per read, so one pass over the plain data takes at least 512 reads that
// return data.
constexpr int kOutputPiece = 64 * 1024;

// Text-like data that compresses about as well as a download's markup or tags: numbered
// lines with a little pseudo-random noise.
const std::vector<uint8_t>& Plain() {
  // The lambda runs on the first call only. The benchmarks reach it during their setup, so later
  // calls inside the timed loops just return the finished vector.
  static std::vector<uint8_t> plain = [] {
    std::vector<uint8_t> bytes;
    bytes.reserve(kPlainSize);
    uint32_t seed = 12345;
    for (int line = 0; bytes.size() < kPlainSize; ++line) {
      std::string text = "<track id=\"" + std::to_string(line) + "\" title=\"Song ";
      seed = seed * 1664525u + 1013904223u;
      text += std::to_string(seed % 100000) + "\" length=\"" + std::to_string(seed % 600) + "\"/>\n";
      bytes.insert(bytes.end(), text.begin(), text.end());
    }
    // The loop stops at the end of a whole line, usually a little past the target; this cuts the
    // surplus off.
    bytes.resize(kPlainSize);
    return bytes;
  }();
  return plain;
}

const std::vector<uint8_t>& ZlibStream() {
  static std::vector<uint8_t> coded = [] {
    const std::vector<uint8_t>& plain = Plain();
    // compressBound gives the worst-case coded size. compress2 then takes size as the room
    // available and replaces it with the bytes written, which is what the later resize trims to.
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::vector<uint8_t> bytes(size);
    compress2(bytes.data(), &size, plain.data(), static_cast<uLong>(plain.size()), 6);
    bytes.resize(size);
    return bytes;
  }();
  return coded;
}

// The plain data as a gzip file in the temporary folder, written once per run.
const std::wstring& GzipFile() {
  static std::wstring path = [] {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // The process id in the name keeps two runs at the same time from writing the same file.
    std::wstring file = std::wstring(folder) + L"ov-decompress-bench-" + std::to_wstring(GetCurrentProcessId()) + L".gz";
    gzFile out = gzopen_w(file.c_str(), "wb6");
    // If the file cannot be created the path is still returned; the benchmarks then report the
    // problem when their own open fails.
    if (out != nullptr) {
      gzwrite(out, Plain().data(), static_cast<unsigned>(Plain().size()));
      gzclose(out);
    }
    return file;
  }();
  return path;
}

// Sets the module folder before asking for the decompressor, because module names without a full
// path are resolved against that folder. On null the benchmark is already marked as skipped and
// the caller must return; otherwise the caller owns the object and ends it with Destroy(1).
OVDecompressor* Decompressor(benchmark::State& state) {
  SetInstallationModuleFolder(OVString(ovtest::ModuleFolder().c_str()));
  OVDecompressor* decompressor = CreateDecompressor();
  if (decompressor == nullptr) state.SkipWithError("the tools module (OVTools.dll) is not built in <build>\\bin");
  return decompressor;
}

void BM_DecodeZlibInMemory_OVDecompressor(benchmark::State& state) {
  OVDecompressor* decompressor = Decompressor(state);
  if (decompressor == nullptr) return;
  const std::vector<uint8_t>& coded = ZlibStream();
  std::vector<uint8_t> out(Plain().size());
  for (auto _ : state) {
    // A new stream is made and destroyed in each pass, so setup cost is timed here just as
    // uncompress pays for its own setup on each call.
    OVDecompressStream* stream = decompressor->CreateStream(kOVDetectCoding, kOVDecodeStream);
    stream->Write(coded.data(), static_cast<int>(coded.size()));
    size_t done = 0;
    int got;
    while ((got = stream->Read(out.data() + done, kOutputPiece)) > 0) done += static_cast<size_t>(got);
    // Only the size and the end state are checked, which keeps a byte comparison out of the timed
    // loop.
    if (done != Plain().size() || !stream->IsComplete()) state.SkipWithError("decoded wrong");
    stream->Destroy(1);
  }
  decompressor->Destroy(1);
  // Counts decoded bytes, not coded ones, so the reported rate is the speed of producing plain
  // data.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Plain().size()));
}
// Real time makes the rate follow the wall clock instead of the CPU time of the thread.
BENCHMARK(BM_DecodeZlibInMemory_OVDecompressor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeZlibInMemory_ZlibUncompress(benchmark::State& state) {
  const std::vector<uint8_t>& coded = ZlibStream();
  std::vector<uint8_t> out(Plain().size());
  for (auto _ : state) {
    // uncompress overwrites size with the decoded length, so the room has to be set again in each
    // pass.
    uLongf size = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &size, coded.data(), static_cast<uLong>(coded.size())) != Z_OK ||
        size != Plain().size()) {
      state.SkipWithError("decoded wrong");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Plain().size()));
}
BENCHMARK(BM_DecodeZlibInMemory_ZlibUncompress)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeGzipFile_OVDecompressor(benchmark::State& state) {
  OVDecompressor* decompressor = Decompressor(state);
  if (decompressor == nullptr) return;
  // Fetched before the loop so that coding and writing the file is not timed.
  const std::wstring& file = GzipFile();
  std::vector<uint8_t> piece(kOutputPiece);
  for (auto _ : state) {
    OVDecompressStream* stream = decompressor->OpenFile(file.c_str());
    if (stream == nullptr) {
      state.SkipWithError("cannot open the gzip file");
      // Leaves the loop but not the function, so the decompressor is still destroyed below.
      break;
    }
    size_t done = 0;
    int got;
    while ((got = stream->Read(piece.data(), kOutputPiece)) > 0) done += static_cast<size_t>(got);
    if (done != Plain().size()) state.SkipWithError("decoded wrong");
    stream->Destroy(1);
  }
  decompressor->Destroy(1);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Plain().size()));
}
BENCHMARK(BM_DecodeGzipFile_OVDecompressor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeGzipFile_ZlibGzread(benchmark::State& state) {
  const std::wstring& file = GzipFile();
  std::vector<uint8_t> piece(kOutputPiece);
  for (auto _ : state) {
    // Opening and closing are inside the timed loop, as they are for the decompressor's file
    // stream.
    gzFile in = gzopen_w(file.c_str(), "rb");
    if (in == nullptr) {
      state.SkipWithError("cannot open the gzip file");
      break;
    }
    size_t done = 0;
    int got;
    while ((got = gzread(in, piece.data(), kOutputPiece)) > 0) done += static_cast<size_t>(got);
    if (done != Plain().size()) state.SkipWithError("decoded wrong");
    gzclose(in);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Plain().size()));
}
BENCHMARK(BM_DecodeGzipFile_ZlibGzread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
