#pragma once
// Helpers of the audio file tests (included by *_test.cpp files only): a reader over
// bytes in memory that can be told to fail, byte builders of the containers, the list
// of fixtures that testdata/gen_audio.py writes, and the folder of files written for the
// native check after the test program (check_written_audio.py).

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/OVString.h"
#include "interfaces/OVReader.h"
#include "media/audio/CAudioFile.h"
#include "system/modules/OVReaderBase.h"
#include "testing/OVTestSupport.h"

namespace ovaudiotest {

using Bytes = std::vector<uint8_t>;

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
inline Bytes Ascii(const char* text) { return Bytes(text, text + std::strlen(text)); }
inline Bytes LE16(uint32_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
inline Bytes LE32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}
inline Bytes LE64(uint64_t v) { return Concat({LE32(static_cast<uint32_t>(v)), LE32(static_cast<uint32_t>(v >> 32))}); }
inline Bytes BE16(uint32_t v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }
inline Bytes BE32(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
          static_cast<uint8_t>(v)};
}
inline Bytes Fill(size_t count, uint8_t value) { return Bytes(count, value); }

// A RIFF (little-endian) or IFF (big-endian) chunk: header, data, pad byte.
inline Bytes Chunk(const char* id, const Bytes& data, bool bigEndian = false) {
  Bytes chunk = Concat({Ascii(id), bigEndian ? BE32(static_cast<uint32_t>(data.size()))
                                             : LE32(static_cast<uint32_t>(data.size())), data});
  if ((data.size() & 1) != 0) chunk.push_back(0);
  return chunk;
}
// "RIFF" size "WAVE" + chunks, the size counting what follows it.
inline Bytes Riff(std::initializer_list<Bytes> chunks) {
  const Bytes body = Concat(chunks);
  return Concat({Ascii("RIFF"), LE32(static_cast<uint32_t>(body.size() + 4)), Ascii("WAVE"), body});
}
inline Bytes Form(const char* type, std::initializer_list<Bytes> chunks) {
  const Bytes body = Concat(chunks);
  return Concat({Ascii("FORM"), BE32(static_cast<uint32_t>(body.size() + 4)), Ascii(type), body});
}
// The 16 bytes of a WAV format chunk.
inline Bytes WaveFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  const uint16_t align = static_cast<uint16_t>(channels * ((bits + 7) / 8));
  return Concat({LE16(tag), LE16(channels), LE32(rate), LE32(rate * align), LE16(align), LE16(bits)});
}
// An AIFF "COMM" chunk's data (18 bytes; AIFC adds the compression type and name).
// The rate as the 80-bit extended value (exponent 16383 + power, mantissa with its
// integer bit on top).
inline Bytes Extended80(uint32_t rate) {
  int power = 31;
  while ((rate & 0x80000000u) == 0) {
    rate <<= 1;
    --power;
  }
  return Concat({BE16(static_cast<uint32_t>(16383 + power)), BE32(rate), BE32(0)});
}
inline Bytes AiffCommon(uint16_t channels, uint32_t frames, uint16_t bits, uint32_t rate,
                        const char* compression = nullptr) {
  Bytes common = Concat({BE16(channels), BE32(frames), BE16(bits), Extended80(rate)});
  if (compression != nullptr) common = Concat({common, Ascii(compression), Bytes{0}});
  return common;
}

// A reader over bytes in memory, with faults on request. It counts the writes made
// after the first failure, so a test can tell that a save stopped there.
class MemoryReader final : public OVReaderBase {
 public:
  explicit MemoryReader(Bytes bytes) : bytes_(std::move(bytes)) {}

  Bytes bytes_;
  int64_t position_ = 0;
  bool open_ = true;
  // Faults: writes fail once this many bytes were written (-1: never); Truncate fails;
  // seeks fail once this many were made (-1: never); reads stop at this position (-1:
  // never), as a transfer that broke off does, though the size says more.
  int64_t failWritesAfter_ = -1;
  bool failTruncate_ = false;
  int failSeeksAfter_ = -1;
  int64_t bytesWritten_ = 0;
  int writesAfterFailure_ = 0;
  bool writeFailed_ = false;
  int seeks_ = 0;
  int64_t readsEndAt_ = -1;

  bool Create() override {
    bytes_.clear();
    position_ = 0;
    open_ = true;
    return true;
  }
  bool Open() override { return open_; }
  bool IsOpen() override { return open_; }
  void Close() override { open_ = false; }
  int Read(void* buffer, int bytes) override {
    if (!open_ || bytes < 0) return -1;
    const int64_t end = readsEndAt_ >= 0 ? std::min<int64_t>(readsEndAt_, bytes_.size()) : bytes_.size();
    const int64_t left = end - position_;
    const int count = static_cast<int>(left <= 0 ? 0 : (left < bytes ? left : bytes));
    if (count > 0) std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(count));
    position_ += count;
    return count;
  }
  int Write(const void* data, int bytes) override {
    if (writeFailed_) ++writesAfterFailure_;
    int count = bytes;
    if (failWritesAfter_ >= 0 && bytesWritten_ + count > failWritesAfter_) {
      count = static_cast<int>(failWritesAfter_ - bytesWritten_);
      if (count < 0) count = 0;
      writeFailed_ = true;
    }
    if (position_ + count > static_cast<int64_t>(bytes_.size())) bytes_.resize(static_cast<size_t>(position_ + count));
    if (count > 0) std::memcpy(bytes_.data() + position_, data, static_cast<size_t>(count));
    position_ += count;
    bytesWritten_ += count;
    return count;
  }
  int64_t GetSize() override { return static_cast<int64_t>(bytes_.size()); }
  bool Truncate() override {
    if (failTruncate_) return false;
    bytes_.resize(static_cast<size_t>(position_));
    return true;
  }
  int64_t GetPosition() override { return position_; }
  int64_t Seek(int64_t offset, int origin) override {
    if (failSeeksAfter_ >= 0 && seeks_++ >= failSeeksAfter_) return -1;
    const int64_t base = origin == 0 ? 0 : origin == 1 ? position_ : static_cast<int64_t>(bytes_.size());
    if (base + offset < 0) return -1;
    position_ = base + offset;
    return position_;
  }
};

inline Bytes ReadBytes(const std::wstring& path) {
  Bytes bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  LARGE_INTEGER size{};
  GetFileSizeEx(file, &size);
  bytes.resize(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  if (!bytes.empty()) ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  bytes.resize(read);
  CloseHandle(file);
  return bytes;
}

// One line of audio_fixtures.txt.
struct FixtureEntry {
  std::wstring name;
  int channels = 0;
  int rate = 0;
  int bits = 0;
  int64_t frames = 0;
  std::wstring expected;
};
inline std::vector<FixtureEntry> ReadFixtureList() {
  std::vector<FixtureEntry> entries;
  const Bytes list = ReadBytes(ovtest::FixturePath(L"audio_fixtures.txt"));
  std::stringstream in(std::string(list.begin(), list.end()));
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '|')) fields.push_back(field);
    if (fields.size() != 6) continue;
    FixtureEntry entry;
    entry.name.assign(fields[0].begin(), fields[0].end());
    entry.channels = std::stoi(fields[1]);
    entry.rate = static_cast<int>(std::stod(fields[2]));
    entry.bits = std::stoi(fields[3]);
    entry.frames = std::stoll(fields[4]);
    entry.expected.assign(fields[5].begin(), fields[5].end());
    entries.push_back(entry);
  }
  EXPECT_FALSE(entries.empty()) << "no fixtures listed in audio_fixtures.txt";
  return entries;
}

inline void WriteBytes(const std::wstring& path, const Bytes& bytes) {
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  if (!bytes.empty()) WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_EQ(written, bytes.size());
}

// A file in the folder the native check reads (<output>/audio/), made on first use.
inline std::wstring WrittenPath(const std::wstring& name) {
  const std::wstring folder = ovtest::OutputPath(L"audio");
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder + L"\\" + name;
}

// Copies a fixture there under a new name; its path.
inline std::wstring CopyFixtureToWritten(const std::wstring& fixture, const std::wstring& name) {
  const std::wstring path = WrittenPath(name);
  WriteBytes(path, ReadBytes(ovtest::FixturePath(fixture)));
  return path;
}

// Writes json as name's expectation (NAME.expect.json) for the native check.
inline void WriteExpectation(const std::wstring& name, const std::string& json) {
  const std::wstring path = WrittenPath(name + L".expect.json");
  WriteBytes(path, Bytes(json.begin(), json.end()));
}

// An audio file object that gives itself back through DeleteInstance.
struct FileDeleter {
  void operator()(CAudioFile* file) const {
    if (file != nullptr) file->DeleteInstance();
  }
};
using AudioFilePtr = std::unique_ptr<CAudioFile, FileDeleter>;

}  // namespace ovaudiotest
