// Line reading of a 100 MB UTF-16 text: OVFile::ReadLine beside std::getline on a
// std::wifstream (UTF-16 conversion facet) and a raw ReadFile loop that splits 64 KB
// blocks at line feeds. Each reads every line of the same file into a string of its own.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <codecvt>
#include <fstream>
#include <locale>
#include <string>

#include "core/OVHandle.h"
#include "system/files/OVFile.h"

namespace {

// The three benchmarks read one text file, which File() writes on its first call, and each counts
// the characters of all lines so that the reading has a used result. Every iteration opens the
// file anew and starts at its first byte. The throughput is worked out from this constant, not
// from the file's real size, which passes it by less than one line.
constexpr int64_t kFileBytes = 100 * 1024 * 1024;

// The text file, written once per run in the temporary folder and deleted at exit.
class TextFile {
 public:
  TextFile() {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    path_ = std::wstring(folder) + L"OVFile bench " + std::to_wstring(GetCurrentProcessId()) + L".txt";
    // Opened with no sharing, so this handle has to be closed, at the end of the constructor,
    // before a reader can open the file.
    OVFileHandle file(
        CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::wstring block;
    int64_t written = 0;
    for (int line = 0; written < kFileBytes; ++line) {
      block += L"Track " + std::to_wstring(line) + L"\tArtist name\tAlbum title \x00E9\t" +
               std::wstring(static_cast<size_t>(line % 40), L'x') + L"\r\n";
      // The second condition flushes the last, shorter block. The loop watches only written, which
      // grows by flushing, so without it the file would run on to the next full block.
      if (block.size() > 32768 || written + static_cast<int64_t>(block.size()) * 2 >= kFileBytes) {
        DWORD count = 0;
        WriteFile(file.Get(), block.data(), static_cast<DWORD>(block.size() * 2), &count, nullptr);
        written += count;
        block.clear();
      }
    }
  }
  ~TextFile() { DeleteFileW(path_.c_str()); }
  const std::wstring& Path() const { return path_; }

 private:
  std::wstring path_;
};

const TextFile& File() {
  static const TextFile file;
  return file;
}

void BM_ReadLines100MB_OVFile(benchmark::State& state) {
  // Calling File() ahead of the loop keeps the writing of the file out of the measured time.
  const OVString path(File().Path().c_str());
  for (auto _ : state) {
    OVFile file(path, OVFile::kRead, OVFile::kShareRead, OVFile::kOpenExisting);
    file.SetSequentialScan(true);
    file.Open();
    int64_t characters = 0;
    OVString line;
    while (file.ReadLine(line)) characters += line.GetLength();
    benchmark::DoNotOptimize(characters);
  }
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void BM_ReadLines100MB_WifstreamGetline(benchmark::State& state) {
  std::string narrowPath(File().Path().begin(), File().Path().end());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // The locale takes ownership of the facet, so nothing deletes it here. Little-endian has to be
  // named because the facet reads big-endian by default.
  const std::locale utf16(std::locale::classic(), new std::codecvt_utf16<wchar_t, 0x10FFFF, std::little_endian>);
#pragma GCC diagnostic pop
  for (auto _ : state) {
    std::wifstream stream;
    stream.imbue(utf16);
    // Binary mode keeps the C runtime from treating single bytes of UTF-16 units as line ends or
    // an end-of-file mark.
    stream.open(narrowPath, std::ios::binary);
    int64_t characters = 0;
    std::wstring line;
    while (std::getline(stream, line)) characters += static_cast<int64_t>(line.size());
    benchmark::DoNotOptimize(characters);
  }
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void BM_ReadLines100MB_ReadFileLoop(benchmark::State& state) {
  for (auto _ : state) {
    OVFileHandle file(CreateFileW(File().Path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    static wchar_t block[32768];
    int64_t characters = 0;
    std::wstring line;
    DWORD read = 0;
    // At the end of the file ReadFile succeeds with zero bytes, so the count ends the loop.
    while (ReadFile(file.Get(), block, sizeof(block), &read, nullptr) && read > 0) {
      const wchar_t* start = block;
      const wchar_t* end = block + read / 2;
      for (const wchar_t* p = start; p < end; ++p) {
        if (*p != L'\n') continue;
        // The line may already hold a beginning from the block before. With blocks "ab\ncd" and
        // "e\n", "ab" counts 2, "cd" is carried over, and "cde" counts 3.
        line.append(start, p);
        characters += static_cast<int64_t>(line.size());
        line.clear();
        start = p + 1;
      }
      line.append(start, end);
    }
    // Counts a last line without a line feed; it adds 0 when the text ends with one.
    characters += static_cast<int64_t>(line.size());
    benchmark::DoNotOptimize(characters);
  }
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}

BENCHMARK(BM_ReadLines100MB_OVFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadLines100MB_WifstreamGetline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadLines100MB_ReadFileLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
