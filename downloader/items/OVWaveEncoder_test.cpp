// Our encoder plug-in (modules/waveencoder, OVWaveEncoder.dll), which the downloader's
// conversions go through, driven over the encoder interface as the player module drives
// it: every sample form of the media tests' fixtures (made by sox) written into both
// containers with the same frames, as our reader and the media tests' expectations see
// them; the ID3v2 tag chunk carried over byte for byte; an AIFF whose sound data holds
// more than its frame count; its properties, the output name, a cancel, and every
// mutation of a small WAV and AIFF source, which it must refuse or convert without
// crashing or hanging.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/OVHandle.h"
#include "interfaces/OVEncoder.h"
#include "media/audio/CAudioFile.h"
#include "system/paths/OVFilename.h"
#include "downloader/DownloaderTestSupport.h"
#include "system/modules/OVModuleTestSupport.h"
#include "testing/OVMutations.h"
#include "testing/OVTestSupport.h"

namespace {

// The plug-in library, loaded by full path for the test program's life.
OVCreateEncoderExport CreateEncoderExport() {
  static HMODULE library = LoadLibraryW((ovtest::ModuleFolder() + L"OVWaveEncoder.dll").c_str());
  return library != nullptr ? reinterpret_cast<OVCreateEncoderExport>(
                                  reinterpret_cast<void (*)()>(GetProcAddress(library, "CreateEncoder")))
                            : nullptr;
}

// Hears the progress; a listener that says stop cancels at the first report.
class Listener : public OVEncoderListener {
 public:
  explicit Listener(bool cancel = false) : cancel_(cancel) {}
  void Finished(OVEncoder*) override { ++finished; }
  void Error(OVEncoder*, int code, const wchar_t* text) override {
    errorCode = code;
    error = text != nullptr ? text : L"";
  }
  void Progress(OVEncoder* encoder, int percent) override {
    progress.push_back(percent);
    if (cancel_) encoder->Cancel();
  }
  int finished = 0;
  int errorCode = 0;
  std::wstring error;
  std::vector<int> progress;

 private:
  bool cancel_;
};

// An encoder object, destroyed through its first slot.
class Encoder {
 public:
  Encoder(int index, OVEncoderListener* listener) {
    OVCreateEncoderExport create = CreateEncoderExport();
    encoder_ = create != nullptr ? create(index, listener) : nullptr;
  }
  ~Encoder() {
    if (encoder_ != nullptr) encoder_->Destroy(1);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  OVEncoder* operator->() const { return encoder_; }
  OVEncoder* Get() const { return encoder_; }
  std::wstring Property(const wchar_t* name) const {
    const wchar_t* text = encoder_->GetProperty(name, 1);
    return text != nullptr ? text : L"";
  }
  bool Encode(const std::wstring& source, const std::wstring& destination) {
    encoder_->SetProperty(L"Source Filename", source.c_str());
    encoder_->SetProperty(L"Destination Filename", destination.c_str());
    return encoder_->Encode();
  }

 private:
  OVEncoder* encoder_ = nullptr;
};

constexpr int kWave = 0;
constexpr int kAiff = 1;

// The frames of a file in the WAV layout, and its channel count and rate, by our reader;
// open is false when it does not open.
struct Read {
  bool open = false;
  int channels = 0;
  int rate = 0;
  std::vector<uint8_t> frames;
};
Read ReadFrames(const std::wstring& path, const wchar_t* type) {
  OVFilename name(path.c_str());
  name.SetFileType(type);
  Read read;
  CAudioFile* file = CreateAudioFile(name);
  if (file != nullptr && file->Open(OVString(path.c_str()), 0) == 0) {
    read.open = true;
    read.channels = file->GetChannels();
    read.rate = file->GetSampleRate();
    read.frames.resize(static_cast<size_t>(file->GetDataSize()));
    int64_t got = 0;
    file->ReadFrames(read.frames.data(), 0, file->GetFrameCount(), &got, false);
    read.frames.resize(static_cast<size_t>(got));
  }
  if (file != nullptr) file->DeleteInstance();
  return read;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Our reader reads through the reader module: the downloader tests' modules.
using OVWaveEncoder = ovdltest::DownloaderTest;

TEST_F(OVWaveEncoder, WhatEachEncoderSaysOfItself) {
  const struct {
    int index;
    const wchar_t* extension;
    const wchar_t* wavOutput;
  } cases[] = {{kWave, L"wav", L"1"}, {kAiff, L"aiff", L"0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    Encoder encoder(c.index, nullptr);
    ASSERT_NE(encoder.Get(), nullptr);
    EXPECT_EQ(encoder.Property(L"Extension"), c.extension);
    EXPECT_EQ(encoder.Property(L"WAV File Input"), L"1");
    EXPECT_EQ(encoder.Property(L"Buffer Input"), L"0");
    EXPECT_EQ(encoder.Property(L"Any Format File Input"), L"0");
    EXPECT_EQ(encoder.Property(L"Configurable"), L"0");
    EXPECT_EQ(encoder.Property(L"Uncompressed WAV Output"), c.wavOutput);
    EXPECT_TRUE(encoder->IsAvailable());
    EXPECT_FALSE(encoder->ShowConfiguration());
    // What it is cannot be set from outside; the destination comes back with the
    // extension only when asked for.
    encoder->SetProperty(L"Extension", L"mp3");
    EXPECT_EQ(encoder.Property(L"Extension"), c.extension);
    encoder->SetProperty(L"Destination Filename", L"C:\\out\\x");
    EXPECT_EQ(encoder.Property(L"Destination Filename"), L"C:\\out\\x");
    encoder->SetProperty(L"Add Output Extension", L"1");
    EXPECT_EQ(encoder.Property(L"Destination Filename"), std::wstring(L"C:\\out\\x.") + c.extension);
  }
  EXPECT_EQ(Encoder(2, nullptr).Get(), nullptr);
  EXPECT_EQ(Encoder(-1, nullptr).Get(), nullptr);
}

TEST_F(OVWaveEncoder, EverySampleFormIntoBothContainersKeepsItsFrames) {
  const std::wstring folder = ovmodtest::MakeScratchFolder();
  // Our reader gives the frames of an AIFF file of 32-bit integers as floats and reads no
  // AIFF-C "fl64": those two written as AIFF are left to sox and libsndfile.
  const struct {
    const wchar_t* fixture;
    const wchar_t* type;
    bool readAsAiff;
  } sources[] = {
      {L"wav_u8.wav", L"wav", true},         {L"wav_s16.wav", L"wav", true},     {L"wav_s24.wav", L"wav", true},
      {L"wav_s32.wav", L"wav", false},       {L"wav_f32.wav", L"wav", true},     {L"wav_f64.wav", L"wav", false},
      {L"wav_s24_6ch.wav", L"wav", true},    {L"aiff_s8.aiff", L"aiff", true},   {L"aiff_s16.aiff", L"aiff", true},
      {L"aiff_s24.aiff", L"aiff", true},     {L"aifc_f32.aifc", L"aiff", true},  {L"save_id3_between.wav", L"wav", true},
      {L"save_uits_middle.aiff", L"aiff", true},
  };
  for (const auto& source : sources) {
    const std::wstring path = ovtest::FixturePath(std::wstring(L"..\\media\\") + source.fixture);
    const Read original = ReadFrames(path, source.type);
    ASSERT_TRUE(original.open) << ovmodtest::Narrow(source.fixture);
    ASSERT_FALSE(original.frames.empty());
    for (int index : {kWave, kAiff}) {
      if (index == kAiff && !source.readAsAiff) continue;
      SCOPED_TRACE(ovmodtest::Narrow(source.fixture) + (index == kWave ? " as WAV" : " as AIFF"));
      Listener listener;
      Encoder encoder(index, &listener);
      ASSERT_NE(encoder.Get(), nullptr);
      const std::wstring output = folder + source.fixture + (index == kWave ? L".out.wav" : L".out.aiff");
      ASSERT_TRUE(encoder.Encode(path, output)) << ovmodtest::Narrow(encoder.Property(L"Last Error").c_str());
      const Read written = ReadFrames(output, index == kWave ? L"wav" : L"aiff");
      ASSERT_TRUE(written.open);
      EXPECT_EQ(written.channels, original.channels);
      EXPECT_EQ(written.rate, original.rate);
      EXPECT_EQ(written.frames, original.frames);
      ASSERT_FALSE(listener.progress.empty());
      EXPECT_EQ(listener.progress.back(), 100);
      EXPECT_EQ(listener.finished, 1);
      EXPECT_TRUE(listener.error.empty());
    }
  }
}

// The chunks of a RIFF or FORM file in order (id, data), and whether its container size
// covers the file exactly; empty when the bytes are no such file.
struct Chunks {
  bool sizeCoversFile = false;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> list;
};
Chunks ReadChunks(const std::vector<uint8_t>& bytes) {
  Chunks chunks;
  if (bytes.size() < 12) return chunks;
  const bool big = std::memcmp(bytes.data(), "FORM", 4) == 0;
  auto size = [&](size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes[at + i]) << (big ? 24 - 8 * i : 8 * i);
    return value;
  };
  chunks.sizeCoversFile = size(4) + 8u == bytes.size();
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const size_t length = size(at + 4);
    if (at + 8 + length > bytes.size()) break;
    chunks.list.emplace_back(std::string(bytes.begin() + at, bytes.begin() + at + 4),
                             std::vector<uint8_t>(bytes.begin() + at + 8, bytes.begin() + at + 8 + length));
    at += 8 + length + (length & 1);
  }
  return chunks;
}

// The data of the first chunk with one of the ids; null without one.
const std::vector<uint8_t>* FindChunk(const Chunks& chunks, std::initializer_list<const char*> ids) {
  for (const auto& chunk : chunks.list) {
    for (const char* id : ids) {
      if (chunk.first == id) return &chunk.second;
    }
  }
  return nullptr;
}

TEST_F(OVWaveEncoder, TheTagChunkGoesAlongByteForByte) {
  // The tag is the same in both containers: every frame reaches the converted file as it
  // was, after the samples, under the id the output's readers look for.
  const std::wstring folder = ovmodtest::MakeScratchFolder();
  const struct {
    const wchar_t* fixture;  // the downloader's conversion sources (mutagen wrote their tags)
    int index;
    const char* outputTagId;
  } cases[] = {
      {L"conv_s16.wav", kAiff, "ID3 "},
      {L"conv_s16.wav", kWave, "id3 "},
      {L"conv_s24.aiff", kWave, "id3 "},
      {L"conv_s24.aiff", kAiff, "ID3 "},
      {L"conv_u8.wav", kAiff, nullptr},  // no tag: none is made up
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.fixture) + (c.index == kWave ? " as WAV" : " as AIFF"));
    const std::wstring path = ovtest::FixturePath(c.fixture);
    const Chunks source = ReadChunks(ovtest::ReadFileBytes(path));
    Encoder encoder(c.index, nullptr);
    const std::wstring output = folder + L"tagged" + (c.index == kWave ? L".wav" : L".aiff");
    ASSERT_TRUE(encoder.Encode(path, output)) << ovmodtest::Narrow(encoder.Property(L"Last Error"));
    const Chunks written = ReadChunks(ovtest::ReadFileBytes(output));
    EXPECT_TRUE(written.sizeCoversFile);
    const std::vector<uint8_t>* sourceTag = FindChunk(source, {"id3 ", "ID3 "});
    const std::vector<uint8_t>* tag = FindChunk(written, {"id3 ", "ID3 "});
    if (c.outputTagId == nullptr) {
      EXPECT_EQ(sourceTag, nullptr);
      EXPECT_EQ(tag, nullptr);
      continue;
    }
    ASSERT_NE(sourceTag, nullptr);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(*tag, *sourceTag);
    EXPECT_EQ(written.list.back().first, c.outputTagId);
    // The samples as before: the chunk after them leaves them alone.
    EXPECT_EQ(ReadFrames(output, c.index == kWave ? L"wav" : L"aiff").frames,
              ReadFrames(path, c.fixture[wcslen(c.fixture) - 1] == L'v' ? L"wav" : L"aiff").frames);
  }
}

TEST_F(OVWaveEncoder, AnAiffConvertsToExactlyTheFramesItsCommonChunkCounts) {
  // The sound data chunk holds six frames of 16-bit stereo; the common chunk counts
  // three. Whatever follows them in the chunk (block padding, a tail) is no audio.
  auto be16 = [](std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
  };
  auto be32 = [&](std::string& out, uint32_t v) {
    be16(out, v >> 16);
    be16(out, v & 0xFFFF);
  };
  std::string comm;
  be16(comm, 2);   // channels
  be32(comm, 3);   // frames
  be16(comm, 16);  // bits
  comm.append("\x40\x0E\xAC\x44\0\0\0\0\0\0", 10);  // 44100 as an 80-bit extended number
  std::string samples;
  for (int i = 0; i < 12; ++i) be16(samples, static_cast<uint32_t>(0x0100 * (i + 1) + i));
  std::string form = "AIFFCOMM";
  be32(form, static_cast<uint32_t>(comm.size()));
  form += comm + "SSND";
  be32(form, static_cast<uint32_t>(8 + samples.size()));
  be32(form, 0);
  be32(form, 0);
  form += samples;
  std::string file = "FORM";
  be32(file, static_cast<uint32_t>(form.size()));
  file += form;
  const std::wstring folder = ovmodtest::MakeScratchFolder();
  ovmodtest::WriteTextFile(folder + L"long.aiff", file);
  // The first three frames in the WAV layout: little-endian samples.
  std::vector<uint8_t> expected;
  for (int i = 0; i < 6; ++i) {
    const uint32_t value = static_cast<uint32_t>(0x0100 * (i + 1) + i);
    expected.push_back(static_cast<uint8_t>(value));
    expected.push_back(static_cast<uint8_t>(value >> 8));
  }
  for (int index : {kWave, kAiff}) {
    SCOPED_TRACE(index == kWave ? "as WAV" : "as AIFF");
    Encoder encoder(index, nullptr);
    const std::wstring output = folder + (index == kWave ? L"out.wav" : L"out.aiff");
    ASSERT_TRUE(encoder.Encode(folder + L"long.aiff", output)) << ovmodtest::Narrow(encoder.Property(L"Last Error"));
    const Read written = ReadFrames(output, index == kWave ? L"wav" : L"aiff");
    ASSERT_TRUE(written.open);
    EXPECT_EQ(written.channels, 2);
    EXPECT_EQ(written.rate, 44100);
    EXPECT_EQ(written.frames, expected);
    EXPECT_TRUE(ReadChunks(ovtest::ReadFileBytes(output)).sizeCoversFile);
  }
}

TEST_F(OVWaveEncoder, FailuresLeaveNoOutputAndSayWhy) {
  const std::wstring folder = ovmodtest::MakeScratchFolder();
  const std::wstring source = ovtest::FixturePath(L"..\\media\\wav_s16.wav");
  const std::wstring notAudio = folder + L"not audio.wav";
  const char riff[] = "RIFF\x24\0\0\0WAVEjunk\x10\0\0\0but no format at all";
  ovmodtest::WriteTextFile(notAudio, std::string(riff, sizeof(riff) - 1));
  const struct {
    const char* name;
    std::wstring source;
    bool cancel;
    const wchar_t* error;
  } cases[] = {
      {"missing source", folder + L"nothing here.wav", false, L"the source file cannot be opened"},
      {"no audio", notAudio, false, L"the file has no format chunk"},
      {"flac", ovtest::FixturePath(L"conv.flac"), false, L"the file is neither a WAV nor an AIFF file"},
      {"cancelled", source, true, L"the encoding was cancelled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Listener listener(c.cancel);
    Encoder encoder(kAiff, &listener);
    const std::wstring output = folder + L"out.aiff";
    EXPECT_FALSE(encoder.Encode(c.source, output));
    EXPECT_FALSE(Exists(output));
    EXPECT_EQ(encoder.Property(L"Last Error"), c.error);
    EXPECT_EQ(listener.error, c.error);
    EXPECT_EQ(listener.errorCode, -1);
    EXPECT_EQ(listener.finished, 1);
  }
}

TEST_F(OVWaveEncoder, MutatedSourcesAreRefusedOrConvertedWithoutHarm) {
  // A source is a file the store delivered: outside bytes. Every mutation of a small WAV
  // and AIFF source either fails with no output left, or gives a file our reader opens.
  const std::wstring folder = ovmodtest::MakeScratchFolder();
  const std::wstring input = folder + L"mutated";
  const std::wstring output = folder + L"converted";
  auto small = [](const std::vector<uint8_t>& whole, size_t header) {
    // The header and a few frames of a real file (the sizes left as they were: a data
    // chunk that claims more than the file holds is cut at its end).
    return std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(header + 24));
  };
  const std::vector<uint8_t> wave = small(ovtest::ReadFileBytes(ovtest::FixturePath(L"..\\media\\wav_s16.wav")), 44);
  // sox's AIFF: "COMT" (34 bytes), "COMM" (26), then "SSND" with its offset and block size.
  const std::vector<uint8_t> aiff = small(ovtest::ReadFileBytes(ovtest::FixturePath(L"..\\media\\aiff_s16.aiff")), 88);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<ovtest::SizeField> sizes;
    int index;
  } sources[] = {
      {"WAV into AIFF", wave, {{4, 4, false}, {16, 4, false}, {22, 2, false}, {24, 4, false}, {32, 2, false},
                               {34, 2, false}, {40, 4, false}}, kAiff},
      {"AIFF into WAV", aiff, {{4, 4, true}, {16, 4, true}, {50, 4, true}, {54, 2, true}, {56, 4, true},
                               {60, 2, true}, {76, 4, true}, {80, 4, true}}, kWave},
  };
  int converted = 0;
  int refused = 0;
  for (const auto& source : sources) {
    SCOPED_TRACE(source.name);
    ASSERT_GT(source.bytes.size(), 40u);
    Encoder encoder(source.index, nullptr);
    ASSERT_NE(encoder.Get(), nullptr);
    ovtest::ForEachMutation(source.bytes, source.sizes, [&](const std::vector<uint8_t>& bytes) {
      ovmodtest::WriteTextFile(input, std::string(bytes.begin(), bytes.end()));
      DeleteFileW(output.c_str());
      if (encoder.Encode(input, output)) {
        ++converted;
        EXPECT_TRUE(ReadFrames(output, source.index == kWave ? L"wav" : L"aiff").open);
      } else {
        ++refused;
        EXPECT_FALSE(Exists(output));
        EXPECT_FALSE(encoder.Property(L"Last Error").empty());
      }
    });
  }
  EXPECT_GT(converted, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
