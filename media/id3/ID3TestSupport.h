#pragma once
// Helpers of the tag library's tests (included by *_test.cpp files only): byte literals,
// the tools module for date texts and inflation, local file objects for the writers
// while the reader module offers none, and the reader of the fixture expectations that
// testdata/gen_id3_tags.py writes.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/OVByteBuffer.h"
#include "core/OVHandle.h"
#include "core/OVString.h"
#include "interfaces/OVReader.h"
#include "media/id3/ID3FileAccess.h"
#include "media/id3/ID3Synchsafe.h"
#include "system/modules/OVModuleLoader.h"
#include "system/modules/OVReaderBase.h"
#include "testing/OVTestSupport.h"

namespace ovid3test {

using Bytes = std::vector<uint8_t>;

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The bytes of an ASCII text (no terminator).
inline Bytes Ascii(const char* text) { return Bytes(text, text + strlen(text)); }

inline OVByteBuffer Buffer(const Bytes& bytes) {
  OVByteBuffer buffer;
  if (!bytes.empty()) buffer.SetData(bytes.data(), static_cast<int>(bytes.size()));
  return buffer;
}

inline Bytes ToBytes(const OVByteBuffer& buffer) {
  return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

inline Bytes Synchsafe(uint32_t value) {
  return {static_cast<uint8_t>((value >> 21) & 0x7F), static_cast<uint8_t>((value >> 14) & 0x7F),
          static_cast<uint8_t>((value >> 7) & 0x7F), static_cast<uint8_t>(value & 0x7F)};
}

inline Bytes BigEndian(uint32_t value) {
  return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value)};
}

// A version 2.3 (big-endian size) or 2.4 (synchsafe size) frame.
inline Bytes Frame(int version, const char* id, const Bytes& body, uint16_t flags = 0) {
  return Concat({Ascii(id), version >= 4 ? Synchsafe(static_cast<uint32_t>(body.size()))
                                         : BigEndian(static_cast<uint32_t>(body.size())),
                 {static_cast<uint8_t>(flags & 0xFF), static_cast<uint8_t>(flags >> 8)}, body});
}

// A whole tag: header, body (frames and padding).
inline Bytes Tag(int version, uint8_t flags, const Bytes& body) {
  return Concat({Ascii("ID3"), {static_cast<uint8_t>(version), 0, flags},
                 Synchsafe(static_cast<uint32_t>(body.size())), body});
}

// The contents of a text frame: encoding 0, the text and its terminator.
inline Bytes Text(const char* text) { return Concat({{0}, Ascii(text), {0}}); }

// Length of the ID3v2 tag at the start of bytes (0 when there is none).
inline size_t TagLengthOf(const Bytes& bytes) {
  if (bytes.size() < 10 || bytes[0] != 'I' || bytes[1] != 'D' || bytes[2] != '3') return 0;
  return 10 + DecodeSynchsafe(bytes.data() + 6) + ((bytes[5] & 0x10) != 0 ? 10 : 0);
}

// The tools module (date texts, text comparison, the decompressor), loaded once.
inline bool LoadToolsModule() {
  static const bool loaded = GetModuleLoader().LoadToolsModule(OVString(ovtest::ModuleFolder().c_str()));
  return loaded;
}

// A reader over bytes in memory (reading only).
class MemoryReader final : public OVReaderBase {
 public:
  explicit MemoryReader(const Bytes& bytes) : bytes_(bytes) {}
  bool Create() override { return false; }
  bool Open() override { return true; }
  void Close() override {}
  int Read(void* buffer, int bytes) override {
    const int64_t available = static_cast<int64_t>(bytes_.size()) - position_;
    const int count = available <= 0 ? 0 : (available < bytes ? static_cast<int>(available) : bytes);
    if (count > 0) memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(count));
    position_ += count;
    return count;
  }
  int Write(const void*, int) override { return 0; }
  int64_t GetSize() override { return static_cast<int64_t>(bytes_.size()); }
  int64_t GetPosition() override { return position_; }
  int64_t Seek(int64_t offset, int origin) override {
    const int64_t base = origin == 0 ? 0 : (origin == 1 ? position_ : static_cast<int64_t>(bytes_.size()));
    if (base + offset < 0) return -1;
    position_ = base + offset;
    return position_;
  }

 private:
  Bytes bytes_;
  int64_t position_ = 0;
};

// Installs the system's own file objects for the life of a test: the stand-in reader
// module the tests load hands out objects that open nothing.
class LocalFilesForTest {
 public:
  LocalFilesForTest() { id3::SetLocalFileObjectMakerForTesting(id3::CreateSystemFileObject); }
  ~LocalFilesForTest() { id3::SetLocalFileObjectMakerForTesting(nullptr); }
};

// Names of the files (not folders) in folder, which ends with a backslash.
inline std::vector<std::wstring> FilesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  OVFindHandle find(FindFirstFileW((folder + L"*").c_str(), &data));
  if (!find) return names;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(data.cFileName);
  } while (FindNextFileW(find.Get(), &data));
  return names;
}

// A scratch folder of this process under the temporary folder, removed with its files.
class ScratchFolder {
 public:
  ScratchFolder() {
    static int counter = 0;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path_ = std::wstring(temp) + L"ovid3test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter) + L"\\";
    CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~ScratchFolder() {
    for (const std::wstring& name : FilesIn(path_)) DeleteFileW((path_ + name).c_str());
    RemoveDirectoryW(path_.c_str());
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::wstring Path(const std::wstring& name) const { return path_ + name; }
  std::vector<std::wstring> Files() const { return FilesIn(path_); }

 private:
  std::wstring path_;
};

inline bool WriteBytes(const std::wstring& path, const Bytes& bytes) {
  return id3::SaveFileBytes(path.c_str(), Buffer(bytes));
}

inline Bytes ReadBytes(const std::wstring& path) { return ovtest::ReadFileBytes(path); }

// ---- Fixture expectations ----

// UTF-16 hex ("-" for the empty text) as the generator writes texts.
inline std::wstring FromUtf16Hex(const std::string& hex) {
  std::wstring text;
  if (hex == "-") return text;
  for (size_t i = 0; i + 4 <= hex.size(); i += 4) text.push_back(static_cast<wchar_t>(std::stoul(hex.substr(i, 4), nullptr, 16)));
  return text;
}

inline Bytes FromHex(const std::string& hex) {
  Bytes bytes;
  for (size_t i = 0; i + 2 <= hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

struct ExpectedFrame {
  std::string id;
  std::map<std::wstring, std::wstring> parts;  // integers as their decimal text
  Bytes bytes;
  bool hasBytes = false;
  bool compressed = false;
};

struct Expectations {
  int version = 0;
  std::vector<ExpectedFrame> frames;
  std::vector<std::pair<std::wstring, std::wstring>> fields;
};

inline Expectations ReadExpectations(const std::wstring& path) {
  Expectations expected;
  const Bytes bytes = ovtest::ReadFileBytes(path);
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "version") {
      words >> expected.version;
    } else if (word == "frame") {
      ExpectedFrame frame;
      words >> frame.id;
      expected.frames.push_back(frame);
    } else if (word == "part") {
      // "part <name of one or two words> <value>": the value is the last word.
      const std::string rest = line.substr(5);
      const size_t space = rest.rfind(' ');
      const std::string name = rest.substr(0, space);
      const std::string value = rest.substr(space + 1);
      const bool numeric = name == "Text Encoding" || name == "Language ID" || name == "Picture Type" ||
                           (name == "Value" && (expected.frames.back().id == "POPM" || expected.frames.back().id == "PCST"));
      expected.frames.back().parts[std::wstring(name.begin(), name.end())] =
          numeric ? std::wstring(value.begin(), value.end()) : FromUtf16Hex(value);
    } else if (word == "bytes") {
      std::string hex;
      words >> hex;
      expected.frames.back().bytes = FromHex(hex);
      expected.frames.back().hasBytes = true;
    } else if (word == "compressed") {
      expected.frames.back().compressed = true;
    } else if (word == "field") {
      std::string name;
      std::string value;
      words >> name >> value;
      expected.fields.emplace_back(FromUtf16Hex(name), FromUtf16Hex(value));
    }
  }
  return expected;
}

}  // namespace ovid3test
