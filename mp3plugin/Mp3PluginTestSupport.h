#pragma once
// Test helpers of the plug-in tests: the process's modules in a scratch folder (tools
// and reader modules, product data naming a settings key of this process, so that the
// plug-in's settings never meet another run's in the shared prefix), the built plug-in
// loaded by full path as a host loads it, the fixtures of testdata/gen_mp3_fixtures.py
// with what the native tools read from them, and an in-memory reader.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/OVJSONDoc.h"
#include "core/OVString.h"
#include "interfaces/OVReader.h"
#include "mp3plugin/host/Mp3PluginHost.h"
#include "mp3plugin/readers/ReaderOwner.h"
#include "mp3plugin/scanner/MpegFrameHeader.h"
#include "system/modules/OVModuleLoader.h"
#include "system/modules/OVModuleTestSupport.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

namespace ovmp3test {

inline std::wstring ProcessTag() { return std::to_wstring(GetCurrentProcessId()); }

// The settings key of this process's product data, below HKEY_CURRENT_USER.
inline std::wstring ProductKey() { return L"Software\\Orvane\\Quavera mp3plugin test " + ProcessTag(); }
inline std::wstring OptionsKey() { return ProductKey() + L"\\Plugins\\Input\\MP3"; }

// The scratch module folder of this process, made on first use, with the tools and
// reader modules and product data naming ProductKey(); removed when the program ends.
class ModulesFolderEnvironment : public ::testing::Environment {
 public:
  static std::wstring& Folder() {
    static std::wstring folder;
    return folder;
  }
  void TearDown() override {
    GetModuleLoader().UnloadAll(false);
    RegDeleteTreeW(HKEY_CURRENT_USER, ProductKey().c_str());
  }
};
inline ::testing::Environment* const kModulesFolderEnvironment =
    ::testing::AddGlobalTestEnvironment(new ModulesFolderEnvironment());

inline std::wstring ModulesFolder() {
  std::wstring& folder = ModulesFolderEnvironment::Folder();
  if (!folder.empty()) return folder;
  folder = ovmodtest::MakeModulesFolder(ProductKey());
  // The image module draws the plug-in's windows.
  ovmodtest::CopyModule(L"OVImage.dll", folder, L"OVImage.dll");
  SetInstallationModuleFolder(OVString(folder.c_str()));
  return folder;
}

// The built plug-in, loaded once per test program by full path.
inline Mp3PluginSession& Plugin() {
  static Mp3PluginSession* session = [] {
    ModulesFolder();
    auto* made = new Mp3PluginSession();
    EXPECT_TRUE(made->Load(OVString((ovtest::ModuleFolder() + L"mpaplug.dll").c_str())));
    return made;
  }();
  return *session;
}

// Each test starts with empty plug-in settings and ends without them.
class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Plugin();
    RegDeleteTreeW(HKEY_CURRENT_USER, ProductKey().c_str());
  }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, ProductKey().c_str()); }
};

// What the native tools read from one fixture (expect.json).
struct Fixture {
  std::wstring name;
  int64_t samples = 0;
  int versionCode = 0;
  int layer = 0;
  int rate = 0;
  int channels = 0;
  int delay = 0;
  int padding = 0;
  int64_t xingFrames = -1;
  // Audio frames: the Xing count, or for a stream without one the frames mpg123 decoded;
  // for a stream cut short, the whole frames it holds.
  int64_t frames = -1;
  std::wstring xing;
  int64_t tagFrame = -1;
  int64_t audioStart = 0;
  int64_t audioEnd = 0;
  int64_t size = 0;
  bool id3v1 = false;
  bool id3v2 = false;
  std::wstring pcm;
  int itunesDelay = -1;
  int itunesPadding = -1;
  // No LAME tag (Layer II, small frames): mpg123 trimmed nothing, so its decode of a
  // Layer III stream begins with the 529 samples of decoder delay the plug-in drops.
  bool untrimmed = false;
  int bitRate = 0;  // kbps as mutagen reads the header, where given
  // The scanner's VBR flag: a Xing tag, or frames of more than one bit rate.
  bool Vbr() const { return xing == L"Xing" || vbr; }
  bool vbr = false;
  bool crc = false;
  // The first frame's bit reservoir is missing: the plug-in's decoder refuses that frame.
  bool firstFrameFails = false;
  // Cut short (a broken download): fewer frames than its tag counts, its end not trimmed.
  bool cut = false;
  // An impulse's input sample and where mpg123's decode has its peak; -1 without one.
  int64_t impulseIn = -1;
  int64_t impulseOut = -1;
  std::vector<std::pair<std::wstring, std::wstring>> tags;

  std::wstring Path() const { return ovtest::FixturePath(name + L".mp3"); }
};

inline std::vector<Fixture> LoadFixtures() {
  std::vector<Fixture> fixtures;
  const std::wstring text = ovtest::ReadUtf8File(ovtest::FixturePath(L"expect.json"));
  OVJSONDoc document;
  document.Parse(OVString(text.c_str()));
  OVJSONNode* root = document.GetRoot();
  for (int i = 0; root != nullptr && i < root->GetChildCount(); ++i) {
    OVJSONNode* node = root->GetChild(i);
    Fixture fixture;
    fixture.name = node->GetName().GetText();
    auto number = [&](const wchar_t* key, int64_t fallback) {
      const OVString value = node->GetValue(key);
      return value.IsEmpty() || value == L"null" ? fallback : value.ToInt64();
    };
    fixture.samples = number(L"samples", 0);
    fixture.versionCode = static_cast<int>(number(L"version", 0));
    fixture.layer = static_cast<int>(number(L"layer", 0));
    fixture.rate = static_cast<int>(number(L"rate", 0));
    fixture.channels = static_cast<int>(number(L"channels", 0));
    fixture.delay = static_cast<int>(number(L"delay", 0));
    fixture.padding = static_cast<int>(number(L"padding", 0));
    fixture.xingFrames = number(L"xing_frames", -1);
    fixture.frames = number(L"frames", fixture.xingFrames);
    fixture.xing = node->GetValue(L"xing").GetText();
    fixture.tagFrame = number(L"tag_frame", -1);
    fixture.audioStart = number(L"audio_start", 0);
    fixture.audioEnd = number(L"audio_end", 0);
    fixture.size = number(L"size", 0);
    fixture.id3v1 = node->GetValue(L"id3v1") == L"true";
    fixture.id3v2 = node->GetValue(L"id3v2") == L"true";
    fixture.pcm = node->GetValue(L"pcm").GetText();
    fixture.itunesDelay = static_cast<int>(number(L"itunes_delay", -1));
    fixture.itunesPadding = static_cast<int>(number(L"itunes_padding", -1));
    fixture.untrimmed = node->GetValue(L"untrimmed") == L"true";
    fixture.bitRate = static_cast<int>(number(L"bitrate", 0));
    fixture.crc = node->GetValue(L"crc") == L"true";
    fixture.vbr = node->GetValue(L"vbr") == L"true";
    fixture.firstFrameFails = node->GetValue(L"first_frame_fails") == L"true";
    fixture.cut = node->GetValue(L"cut") == L"true";
    fixture.impulseIn = number(L"impulse_in", -1);
    fixture.impulseOut = number(L"impulse_out", -1);
    if (OVJSONNode* tags = node->FindChild(L"tags")) {
      for (int t = 0; t < tags->GetChildCount(); ++t) {
        fixture.tags.emplace_back(tags->GetChild(t)->GetName().GetText(), tags->GetChild(t)->GetValue().GetText());
      }
    }
    fixtures.push_back(fixture);
  }
  EXPECT_FALSE(fixtures.empty()) << "no fixtures in expect.json";
  return fixtures;
}

inline const Fixture& FixtureNamed(const std::wstring& name) {
  static const std::vector<Fixture> fixtures = LoadFixtures();
  for (const Fixture& fixture : fixtures) {
    if (fixture.name == name) return fixture;
  }
  ADD_FAILURE() << "no fixture " << ovmodtest::Narrow(name);
  static const Fixture none;
  return none;
}

// Samples at the start of a fixture's native decode that the plug-in does not deliver:
// the Layer III decoder delay where mpg123 trimmed nothing (a Layer II stream has every
// sample delivered), and a first frame the decoder refuses.
inline int64_t UntrimmedLead(const Fixture& fixture) {
  return (fixture.untrimmed && fixture.layer == 3 ? 529 : 0) + (fixture.firstFrameFails ? 1152 : 0);
}

inline const std::vector<Fixture>& AllFixtures() {
  static const std::vector<Fixture> fixtures = LoadFixtures();
  return fixtures;
}

// The native decode of a fixture as doubles.
inline std::vector<double> ExpectedSamples(const Fixture& fixture) {
  const std::vector<uint8_t> bytes = ovtest::ReadFileBytes(ovtest::FixturePath(fixture.pcm));
  std::vector<double> samples(bytes.size() / sizeof(float));
  for (size_t i = 0; i < samples.size(); ++i) {
    float value;
    memcpy(&value, bytes.data() + i * sizeof(float), sizeof(float));
    samples[i] = value;
  }
  return samples;
}

// The frames of a fixture's audio (after its tag frame), each cut out as it stands.
inline std::vector<std::vector<uint8_t>> FramesOf(const wchar_t* name) {
  const Fixture& fixture = FixtureNamed(name);
  const std::vector<uint8_t> bytes = ovtest::ReadFileBytes(fixture.Path());
  std::vector<std::vector<uint8_t>> frames;
  for (int64_t at = fixture.audioStart; at + 4 <= fixture.audioEnd;) {
    MpegFrameHeader header;
    if (!IsFrameHeaderAt(bytes.data() + at, &header)) break;
    const int length = GetFrameBytes(header);
    frames.emplace_back(bytes.begin() + at, bytes.begin() + at + length);
    at += length;
  }
  return frames;
}

// A copy of a fixture in a scratch folder (for tests that write), with a trailing name.
inline std::wstring CopyFixture(const std::wstring& name) {
  const std::wstring target = ovmodtest::MakeScratchFolder() + name + L".mp3";
  EXPECT_TRUE(CopyFileW(ovtest::FixturePath(name + L".mp3").c_str(), target.c_str(), FALSE));
  return target;
}

// A reader over bytes in memory, a local file or (internet) a network source; response
// values come from a list of names and values. It is open as a host hands a reader
// over, unless made closed; Open and Close change only what IsOpen answers.
class MemoryReader final : public OVReaderBase {
 public:
  MemoryReader(std::vector<uint8_t> bytes, bool internet,
               std::vector<std::pair<std::wstring, std::wstring>> values = {}, bool open = true)
      : bytes_(std::move(bytes)), internet_(internet), values_(std::move(values)), open_(open) {}
  bool IsOpen() override { return open_; }
  bool Open() override {
    open_ = true;
    return true;
  }
  void Close() override { open_ = false; }
  int Read(void* buffer, int count) override {
    if (count <= 0) return 0;
    const int64_t left = static_cast<int64_t>(bytes_.size()) - position_;
    const int n = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(count, left)));
    if (n > 0) memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
  }
  int64_t GetSize() override { return static_cast<int64_t>(bytes_.size()); }
  int64_t GetPosition() override { return position_; }
  int64_t Seek(int64_t offset, int origin) override {
    const int64_t target = origin == 1 ? position_ + offset : origin == 2 ? GetSize() + offset : offset;
    if (target < 0) return -1;
    position_ = target;
    return position_;
  }
  bool IsInternet() override { return internet_; }
  bool GetInfo(BSTR* out, const wchar_t* name) override {
    *out = nullptr;
    for (const auto& value : values_) {
      if (_wcsicmp(value.first.c_str(), name) == 0) {
        *out = SysAllocString(value.second.c_str());
        return true;
      }
    }
    return false;
  }

 private:
  std::vector<uint8_t> bytes_;
  bool internet_;
  std::vector<std::pair<std::wstring, std::wstring>> values_;
  bool open_;
  int64_t position_ = 0;
};

}  // namespace ovmp3test
