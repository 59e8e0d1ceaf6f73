// Reading audio files: every fixture gen_audio.py made with sox or libsndfile is read
// frame block by frame block and compared byte for byte with the same file decoded
// natively; the format rules, the factory and each container's edge cases are checked
// on hand-built bytes; and every parser goes through the mutation sweep.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "media/audio/AudioTestSupport.h"
#include "media/audio/CAiffFile.h"
#include "media/audio/CAuFile.h"
#include "media/audio/CRawPcmFile.h"
#include "media/audio/CWave64File.h"
#include "media/audio/CWaveFile.h"
#include "media/plugins/OVPluginTestSupport.h"
#include "system/paths/OVFilename.h"
#include "core/OVDateTime.h"
#include "system/settings/OVSettings.h"
#include "testing/OVMutations.h"
#include "testing/OVTestStrings.h"

namespace {

using namespace ovaudiotest;

AudioFilePtr MakeFile(const OVFilename& name) { return AudioFilePtr(CreateAudioFile(name)); }

// An audio file of class T over bytes in memory (the reader stays the test's).
template <typename T>
struct MemoryFile {
  // Members are built in declaration order, so the reader exists and the file is default
  // constructed before the body attaches one to the other. T therefore needs a default
  // constructor. A failed attach does not stop the test here: it is kept in result, which the test
  // has to check before it uses the file.
  explicit MemoryFile(Bytes bytes, int mode = 0) : reader(new MemoryReader(std::move(bytes))) {
    result = file.AttachReader(reader, mode);
  }
  // The file is closed while the reader it was attached to still exists, and the reader goes
  // afterwards. The other order would leave the file holding a destroyed reader during Close.
  ~MemoryFile() {
    file.Close();
    reader->Destroy(1);
  }
  MemoryReader* reader;
  T file;
  int result = -1;
};

// Every frame of an open file, read in blocks of blockFrames.
Bytes ReadAllFrames(CAudioFile& file, int64_t blockFrames) {
  // Concatenates blocks until one comes back empty or short. ReadFrames takes its start and length
  // in frames but reports its result in bytes, so the short-block test below multiplies by the
  // frame size: 997 frames of 4 bytes are a full block at 3988 bytes.
  Bytes all;
  // A block align of zero or below counts as one byte, so that the buffer size stays positive.
  const int frameBytes = file.GetBlockAlign() > 0 ? file.GetBlockAlign() : 1;
  std::vector<uint8_t> block(static_cast<size_t>(blockFrames * frameBytes));
  for (int64_t frame = 0;; frame += blockFrames) {
    // Starting from -1 means that a call which leaves the count untouched ends the loop instead of
    // repeating the previous block's count.
    int64_t read = -1;
    EXPECT_EQ(file.ReadFrames(block.data(), frame, blockFrames, &read, false), 0);
    if (read <= 0) break;
    all.insert(all.end(), block.begin(), block.begin() + read);
    // A short block is taken as the end of the samples, which saves a further read. When the
    // samples end exactly on a block boundary, the next read returns 0 and ends the loop above.
    if (read < blockFrames * frameBytes) break;
  }
  return all;
}

// Tests that open a file by its path need a reader made by a module, so they run in the plugin
// fixture. The tests on bytes in memory attach their own reader and use plain TEST.
class CAudioFileRead : public ovmediatest::PluginTest {};

// ---- Files made by sox and libsndfile, against their native decode ----

TEST_F(CAudioFileRead, Fixtures_FramesMatchTheNativeDecode) {
  for (const FixtureEntry& entry : ReadFixtureList()) {
    SCOPED_TRACE(std::string(entry.name.begin(), entry.name.end()));
    OVFilename name(OVString(ovtest::FixturePath(entry.name).c_str()));
    // Raw samples have no header to take a format from, so the name carries it. The properties
    // have to be set before MakeFile, because Open below receives only the path and the factory is
    // the one place that sees the whole name.
    if (name.GetFileType() == L"l16") {
      name.SetPropertyInt(L"SampleRate", entry.rate);
      name.SetPropertyInt(L"Channels", entry.channels);
      name.SetPropertyInt(L"BitDepth", entry.bits);
    }
    AudioFilePtr file = MakeFile(name);
    ASSERT_EQ(file->Open(name.GetPath(), 0), 0);
    EXPECT_EQ(file->GetChannels(), entry.channels);
    EXPECT_EQ(file->GetSampleRate(), entry.rate);
    EXPECT_EQ(file->GetBytesPerSample() * 8, entry.bits);
    EXPECT_EQ(file->GetFrameCount(), entry.frames);
    EXPECT_EQ(file->GetBlockAlign(), entry.channels * entry.bits / 8);
    const Bytes expected = ReadBytes(ovtest::FixturePath(entry.expected));
    // An empty expectation would agree with a file that yields no samples at all, so the test
    // stops here rather than pass on nothing.
    ASSERT_FALSE(expected.empty());
    // Blocks that end inside the samples and one that runs past their end.
    EXPECT_EQ(ReadAllFrames(*file, 997), expected);
    // Without the count asked for, the samples still come out converted.
    const int frameBytes = entry.channels * entry.bits / 8;
    // The largest whole number of frames within 997 bytes, or within the expected data when that
    // is shorter: with 4-byte frames 997 / 4 * 4 gives 996. The comparison below can then neither
    // split a frame nor run past the end of expected.
    Bytes first(std::min<size_t>(expected.size(), 997) / frameBytes * frameBytes);
    EXPECT_EQ(file->ReadFrames(first.data(), 0, static_cast<int64_t>(first.size()) / frameBytes, nullptr, false), 0);
    EXPECT_EQ(first, Bytes(expected.begin(), expected.begin() + static_cast<ptrdiff_t>(first.size())));
    // Preset to -1 so that the 0 checked below must have been written by the call.
    int64_t read = -1;
    std::vector<uint8_t> block(64);
    // (A cut file may end in part of a frame, which is never handed out.)
    EXPECT_EQ(file->ReadFrames(block.data(), entry.frames + 1, 2, &read, false), 0);
    EXPECT_EQ(read, 0);
  }
}

// Opens one file for each way a format can be described and checks the resulting block field by
// field. The tag alone does not settle the matter: an extensible tag says nothing about integers
// or floats, so the sub-format is compared in every case, also where the tag is a plain one and
// the sub-format lies outside the cbSize bytes.
TEST_F(CAudioFileRead, Fixtures_FormatBlockTellsIntegersFromFloats) {
  struct Case {
    const wchar_t* name;
    int formatTag;
    int validBits;
    // One bit per speaker position, so 3 stands for two channels and 0x3F for six. Formats that
    // are not extensible are expected to leave it 0.
    uint32_t channelMask;
    const GUID* subFormat;
  };
  const Case cases[] = {
      {L"wav_s16.wav", kAudioFormatPcm, 16, 0, &kAudioSubFormatPcm},
      // sox writes WAVE_FORMAT_EXTENSIBLE above 16 bits: its sub-format decides.
      {L"wav_s24.wav", kAudioFormatExtensible, 24, 3, &kAudioSubFormatPcm},
      {L"wav_s32.wav", kAudioFormatExtensible, 32, 3, &kAudioSubFormatPcm},
      {L"wav_s24_6ch.wav", kAudioFormatExtensible, 24, 0x3F, &kAudioSubFormatPcm},
      {L"wav_s24_plain.wav", kAudioFormatPcm, 24, 0, &kAudioSubFormatPcm},
      {L"wav_f32.wav", kAudioFormatFloat, 32, 0, &kAudioSubFormatFloat},
      {L"wav_f64.wav", kAudioFormatFloat, 64, 0, &kAudioSubFormatFloat},
      // 32-bit integer AIFF is handed out as floats, as its format says.
      {L"aiff_s32.aiff", kAudioFormatFloat, 32, 0, &kAudioSubFormatFloat},
      {L"aifc_s32.aifc", kAudioFormatFloat, 32, 0, &kAudioSubFormatFloat},
      {L"aifc_f32.aifc", kAudioFormatFloat, 32, 0, &kAudioSubFormatFloat},
      {L"aiff_s16.aiff", kAudioFormatPcm, 16, 0, &kAudioSubFormatPcm},
      {L"au_ulaw.au", kAudioFormatMuLaw, 8, 0, &kAudioSubFormatPcm},
      {L"au_s32.au", kAudioFormatPcm, 32, 0, &kAudioSubFormatPcm},
      {L"au_f32.au", kAudioFormatFloat, 32, 0, &kAudioSubFormatFloat},
      {L"w64_ext.w64", kAudioFormatExtensible, 24, 3, &kAudioSubFormatPcm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovtest::Wide(c.name));
    const std::wstring path = ovtest::FixturePath(c.name);
    AudioFilePtr file = MakeFile(OVFilename(path.c_str()));
    ASSERT_EQ(file->Open(path.c_str(), 0), 0);
    // The block is laid out as WAVEFORMATEXTENSIBLE whatever its tag, so the mask and sub-format
    // can be read for plain PCM too.
    const WAVEFORMATEXTENSIBLE& format = file->GetFormat()->wave;
    EXPECT_EQ(file->GetFormatTag(), c.formatTag);
    EXPECT_EQ(file->GetValidBitsPerSample(), c.validBits);
    EXPECT_EQ(format.dwChannelMask, c.channelMask);
    EXPECT_TRUE(IsEqualGUID(format.SubFormat, *c.subFormat));
    // cbSize counts the bytes after WAVEFORMATEX: the extensible structure has 40 bytes, the basic
    // one 18, which leaves 22.
    EXPECT_EQ(format.Format.cbSize, c.formatTag == kAudioFormatExtensible ? 22 : 0);
  }
}

// Points the module folder at an empty directory, so that Open finds nothing to make a reader
// with, and checks what a file that never opened answers. The order matters: modules already
// loaded are unloaded first, as they could still supply a reader after the folder has changed.
TEST_F(CAudioFileRead, WithoutTheReaderModule_NothingOpens) {
  // A module folder without modules: no reader can be made.
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  // GetTempPathW returns a path that ends in a backslash, so the name is simply appended. The
  // process id keeps test processes running side by side out of each other's folder.
  const std::wstring empty = std::wstring(temp) + L"ov no modules " + std::to_wstring(GetCurrentProcessId()) + L"\\";
  CreateDirectoryW(empty.c_str(), nullptr);
  GetModuleLoader().UnloadAll(false);
  SetInstallationModuleFolder(OVString(empty.c_str()));
  const std::wstring path = ovtest::FixturePath(L"wav_s16.wav");
  CWaveFile file;
  EXPECT_EQ(file.Open(path.c_str(), 0), -1);
  EXPECT_EQ(file.GetFrameCount(), -1);
  EXPECT_EQ(file.Reopen(), -1);
  // With no file open and no tags set, saving has nothing to do and counts as success.
  EXPECT_TRUE(file.SaveTags(false));
  // The module folder is a process-wide setting, so it is put back for the tests that follow. The
  // checks above are EXPECT and not ASSERT, so a failing one still lets control get here.
  SetInstallationModuleFolder(OVString(ovmediatest::ModulesFolder().c_str()));
  RemoveDirectoryW(empty.c_str());
}

// ---- Format block and factory ----

TEST(CAudioFileFormat, SetSampleFormat_RoundsBitsAndPicksFloat) {
  // Runs SetSampleFormat over bit counts, flags and tags and checks the fields derived from them.
  // For 20 bits in two channels the container grows to 24 bits, the valid bits stay 20, a frame
  // takes 2 * 3 = 6 bytes and a second 48000 * 6 = 288000.
  struct Case {
    // Holds more than a count: flags such as kAudioFormatForceInteger are combined into the same
    // number. At 32 bits with tag 0 the result is float; that flag, or an explicit PCM tag, keeps
    // it integer.
    uint32_t bits;
    uint32_t channels;
    uint16_t tag;
    int formatTag;
    int containerBits;
    int validBits;
    int blockAlign;
  };
  const Case cases[] = {
      {20, 2, 0, kAudioFormatPcm, 24, 20, 6},
      {32, 2, 0, kAudioFormatFloat, 32, 32, 8},
      {32, 2, kAudioFormatPcm, kAudioFormatPcm, 32, 32, 8},
      {32 | kAudioFormatForceInteger, 1, 0, kAudioFormatPcm, 32, 32, 4},
      {64, 1, 0, kAudioFormatFloat, 64, 64, 8},
      {12, 1, 0, kAudioFormatPcm, 16, 12, 2},
      {8, 1, kAudioFormatMuLaw, kAudioFormatMuLaw, 8, 8, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    // Each case starts from a new 16-bit stereo object, so that no value can be left over from the
    // case before.
    CRawPcmFile file(16, 44100, 2);
    file.SetSampleFormat(c.bits, 48000, c.channels, false, c.tag, nullptr, true);
    const WAVEFORMATEX& wave = file.GetFormat()->wave.Format;
    EXPECT_EQ(wave.wFormatTag, c.formatTag);
    EXPECT_EQ(wave.wBitsPerSample, c.containerBits);
    EXPECT_EQ(file.GetFormat()->wave.Samples.wValidBitsPerSample, c.validBits);
    EXPECT_EQ(wave.nBlockAlign, c.blockAlign);
    EXPECT_EQ(wave.nAvgBytesPerSec, 48000u * c.blockAlign);
  }
  CRawPcmFile file(16, 44100, 2);
  // The option flag travels with the bit count and must end up as bit 0x4 of options, without
  // disturbing the 24 bits it is combined with.
  file.SetSampleFormat(24 | kAudioFormatOptionFlag, 44100, 2, true, 0, nullptr, true);
  EXPECT_EQ(file.GetFormat()->wave.Format.wFormatTag, kAudioFormatExtensible);
  EXPECT_EQ(file.GetFormat()->wave.Format.cbSize, 22);
  EXPECT_EQ(file.GetFormat()->options & 0x4, 0x4u);
  // The same object is set again without the flag, which has to clear bit 0x4: options follow the
  // latest call and do not accumulate.
  file.SetSampleFormat(16, 44100, 2, false, kAudioFormatAc3Spdif, nullptr, true);
  EXPECT_TRUE(IsEqualGUID(file.GetFormat()->wave.SubFormat, kAudioSubFormatAc3Spdif));
  EXPECT_EQ(file.GetFormat()->options & 0x4, 0u);
}

// Checks the speaker records that SetSampleFormat fills for a channel count. The order is not
// simply ascending: with eight channels, speakers 8 and 9 come before 6 and 7, so inserting or
// sorting entries would assign samples to other speakers.
TEST(CAudioFileFormat, ChannelLayout_FollowsTheChannelCount) {
  struct Case {
    uint32_t channels;
    std::vector<int32_t> speakers;
  };
  const Case cases[] = {
      {1, {1}},
      {2, {2, 3}},
      {3, {2, 3, 5}},
      {6, {2, 3, 4, 5, 6, 7}},
      {8, {2, 3, 4, 5, 8, 9, 6, 7}},
      {10, {2, 3, 4, 5, 8, 9, 6, 7, 13, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    CRawPcmFile file(16, 44100, 2);
    file.SetSampleFormat(16, 44100, c.channels, false, 0, nullptr, true);
    const CAudioFormat& format = *file.GetFormat();
    for (size_t i = 0; i < c.speakers.size(); ++i) {
      EXPECT_EQ(format.layout[i].speaker, c.speakers[i]);
      EXPECT_EQ(format.layout[i].present, 1);
      // The fourth record has a level of 10 once there are six channels or more; the remaining
      // records are at 0. With four or five channels no level would be raised.
      EXPECT_EQ(format.layout[i].level, c.channels >= 6 && i == 3 ? 10.0f : 0.0f);
    }
    // The record after the last channel must be marked absent, which is how the end of the layout
    // can be recognised.
    EXPECT_EQ(format.layout[c.speakers.size()].present, 0);
  }
  // Beyond 32 channels there are no more records.
  CRawPcmFile file(16, 44100, 2);
  file.SetSampleFormat(16, 44100, 40, false, 0, nullptr, true);
  // From the ninth record on the numbers run upwards from 13, as the ten-channel case shows with
  // 13 and 14. Record 31 is therefore 13 + 31 - 8 = 36.
  EXPECT_EQ(file.GetFormat()->layout[31].speaker, 13 + 31 - 8);
  // The block align still counts all 40 channels, 40 * 2 bytes, although the layout stops at 32
  // records.
  EXPECT_EQ(file.GetFormat()->wave.Format.nBlockAlign, 80);
}

// Covers the format helpers in one pass: a reset to 16-bit stereo at 44100, the recomputed byte
// counts, and the three conversions between samples, milliseconds and bytes, which round down to
// whole frames or whole milliseconds.
TEST(CAudioFileFormat, FormatHelpers_ResetRecomputeAndCountInWholeFrames) {
  CRawPcmFile file(24, 96000, 6);
  file.SetSampleFormat(24, 96000, 6, true, 0, nullptr, true);
  file.ResetFormat();
  // A reference into the file's own block and not a copy, so the checks further down see what
  // RecomputeBlockAlign changes.
  const WAVEFORMATEX& wave = file.GetFormat()->wave.Format;
  EXPECT_EQ(wave.wFormatTag, kAudioFormatPcm);
  EXPECT_EQ(wave.nChannels, 2);
  EXPECT_EQ(wave.nSamplesPerSec, 44100u);
  EXPECT_EQ(wave.wBitsPerSample, 16);
  EXPECT_EQ(wave.nBlockAlign, 4);
  EXPECT_EQ(wave.nAvgBytesPerSec, 176400u);
  EXPECT_EQ(wave.cbSize, 0);
  EXPECT_EQ(file.GetFormat()->layout[1].speaker, 3);
  // The six-channel layout set before the reset had a third record. It must be gone, or the layout
  // would disagree with the two channels.
  EXPECT_EQ(file.GetFormat()->layout[2].present, 0);

  // Channels changed by hand: the block align and byte rate follow.
  const_cast<CAudioFormat*>(file.GetFormat())->wave.Format.nChannels = 6;
  file.RecomputeBlockAlign();
  // Six channels of two bytes make 12. Only the channel count was changed by hand, so this value
  // and the byte rate can come from nowhere but the recomputation.
  EXPECT_EQ(wave.nBlockAlign, 12);
  EXPECT_EQ(wave.nAvgBytesPerSec, 44100u * 12);

  // KSDATAFORMAT_SUBTYPE_IEC61937_DOLBY_DIGITAL as the Windows headers spell it.
  const GUID ac3 = {0x00000092, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
  EXPECT_TRUE(IsEqualGUID(CAudioFile::MakeAc3SpdifSubFormat(), ac3));

  struct Case {
    uint32_t bits;
    uint32_t channels;
    uint32_t rate;
    // Counts samples over all channels together, as does the result in samplesInBytes.
    // RoundToWholeFrames takes it down to a multiple of the channel count: 17 samples in six
    // channels become 12.
    int64_t samples;
    int64_t wholeFrames;
    // Equals samples * 1000 / rate, rounded down, so 12000 samples at 8000 give 1500. A rate of 0
    // has no answer and yields -1. In the last case the product 2^50 * 1000 still fits in 64 bits.
    int64_t ms;  // of samples counted per channel
    // Cut to whole frames and then counted in samples: 15 bytes of 16-bit stereo hold three frames
    // of 4 bytes, which are 6 samples, and the 3 bytes left over do not count.
    int64_t bytes;
    int64_t samplesInBytes;  // in whole frames
  };
  const Case cases[] = {
      {16, 2, 44100, 7, 6, 0, 176400, 88200},
      {16, 2, 44100, 44100, 44100, 1000, 15, 6},  // a frame and three quarters
      {24, 6, 48000, 17, 12, 0, 35, 6},           // 11 samples, one frame of 6
      {24, 6, 48000, 12, 12, 0, 36, 12},
      {8, 1, 8000, 12000, 12000, 1500, 3, 3},
      {16, 2, 0, 5, 4, -1, 3, 0},                 // one sample and a half: no whole frame
      {16, 0, 44100, 9, 0, 0, 400, 0},            // no channels: none
      {1, 1, 44100, 9, 9, 0, 400, 0},             // a bit count below a byte: none
      {32, 2, 44100, 1, 0, 0, -8, 0},             // a negative count: none
      {16, 2, 192000, int64_t{1} << 50, int64_t{1} << 50, (int64_t{1} << 50) / 192, int64_t{1} << 50,
       int64_t{1} << 49},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits " + std::to_string(c.channels) + " " + std::to_string(c.rate) +
                 " " + std::to_string(c.samples) + " " + std::to_string(c.bytes));
    // One object serves all the cases; this call replaces the format of the previous one.
    file.SetSampleFormat(c.bits, c.rate, c.channels, false, 0, nullptr, true);
    EXPECT_EQ(file.RoundToWholeFrames(c.samples), c.wholeFrames);
    EXPECT_EQ(file.GetMsForSamples(c.samples), c.ms);
    EXPECT_EQ(file.GetSampleCountForBytes(c.bytes), c.samplesInBytes);
  }
}

// GetFileType depends on the text given to Open and not on whether the open succeeded. An
// extension comes back in lower case, while a type named inside an XMLFN text keeps its spelling,
// so MISSING.AIFF gives aiff but AIFC stays AIFC.
TEST_F(CAudioFileRead, GetFileType_IsTheTypeOfThePathGivenToOpen) {
  struct Case {
    const char* name;
    std::wstring text;  // given to Open
    const wchar_t* type;
    bool opens;
  };
  OVFilename download(ovtest::FixturePath(L"aiff_s16.aiff").c_str());
  // The type set here differs from the path's own extension, so the XMLFN case shows which of the
  // two is reported.
  download.SetFileType(L"AIFC");
  const Case cases[] = {
      {"upper-case extension", ovtest::FixturePath(L"..\\audio\\MISSING.AIFF"), L"aiff", false},
      {"a fixture", ovtest::FixturePath(L"wav_s16.wav"), L"wav", true},
      {"no extension", L"C:\\nowhere\\track", L"", false},
      {"a dot in a folder only", L"C:\\no.where\\track", L"", false},
      {"the type an XMLFN text names", ovtest::Wide(download.ToXMLFN()), L"AIFC", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CWaveFile file;
    EXPECT_EQ(ovtest::Wide(file.GetFileType()), L"");  // nothing given yet
    EXPECT_EQ(file.Open(c.text.c_str(), 0), c.opens ? 0 : -1);
    EXPECT_EQ(ovtest::Wide(file.GetFileType()), c.type);
    file.Close();
    EXPECT_EQ(ovtest::Wide(file.GetFileType()), c.type);  // the path stays with the object
  }
}

// Each name is tried against all five classes, so exactly one cast may succeed; this would also
// notice one container class being derived from another. Extensions are matched without regard to
// case, and an unknown or absent one falls back to the WAV class.
TEST(CAudioFileFormat, CreateAudioFile_PicksTheClassByExtension) {
  struct Case {
    const wchar_t* name;
    int kind;  // 0 WAV, 1 AIFF, 2 AU, 3 raw, 4 Wave64
  };
  const Case cases[] = {
      {L"C:\\a\\track.wav", 0}, {L"C:\\a\\track.AIFF", 1}, {L"C:\\a\\track.aif", 1},  {L"C:\\a\\track.Aifc", 1},
      {L"C:\\a\\track.au", 2},  {L"C:\\a\\track.SND", 2},  {L"C:\\a\\track.L16", 3},  {L"C:\\a\\track.w64", 4},
      {L"C:\\a\\track.flac", 0}, {L"C:\\a\\track", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovtest::Wide(c.name));
    AudioFilePtr file = MakeFile(OVFilename(c.name));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(dynamic_cast<CWaveFile*>(file.get()) != nullptr, c.kind == 0);
    EXPECT_EQ(dynamic_cast<CAiffFile*>(file.get()) != nullptr, c.kind == 1);
    EXPECT_EQ(dynamic_cast<CAuFile*>(file.get()) != nullptr, c.kind == 2);
    EXPECT_EQ(dynamic_cast<CRawPcmFile*>(file.get()) != nullptr, c.kind == 3);
    EXPECT_EQ(dynamic_cast<CWave64File*>(file.get()) != nullptr, c.kind == 4);
  }
  // A "FileType" property (a download under a temporary name) names the type.
  OVFilename download(L"C:\\a\\track.tmp");
  // The property has to win over the extension in the path: tmp on its own would fall back to WAV.
  download.SetFileType(L"aiff");
  EXPECT_NE(dynamic_cast<CAiffFile*>(MakeFile(download).get()), nullptr);
}

// The factory hands the name's properties to the raw class, and the samples are taken from byte 0
// because there is no header. Eight bytes in 16-bit stereo are two frames, and the two bytes of
// each sample are exchanged, so 12 34 comes out as 34 12.
TEST(CAudioFileFormat, RawPcm_TakesItsFormatFromTheNameAndSwapsL16) {
  OVFilename name(L"C:\\a\\x.l16");
  // A depth of 0 is replaced by 16 bits, as the two bytes per sample checked below show.
  name.SetPropertyInt(L"BitDepth", 0);
  name.SetPropertyInt(L"SampleRate", 48000);
  name.SetPropertyInt(L"Channels", 2);
  AudioFilePtr file = MakeFile(name);
  auto* reader = new MemoryReader({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0});
  ASSERT_EQ(file->AttachReader(reader, 0), 0);
  EXPECT_EQ(file->GetBytesPerSample(), 2);
  EXPECT_EQ(file->GetAvgBytesPerSec(), 48000 * 4);
  EXPECT_EQ(file->GetDataSize(), 8);
  EXPECT_EQ(file->GetDataOffset(), 0);
  uint8_t frames[8] = {};
  int64_t read = 0;
  ASSERT_EQ(file->ReadFrames(frames, 0, 2, &read, false), 0);
  EXPECT_EQ(Bytes(frames, frames + 8), (Bytes{0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0xF0, 0xDE}));
  // The file is released before the reader it was attached to. AttachReader leaves the reader with
  // the caller, so the test has to destroy it itself.
  file.reset();
  reader->Destroy(1);
  // A format without channels reads nothing.
  CRawPcmFile empty(16, 44100, 0);
  MemoryReader* other = new MemoryReader(Fill(8, 0));
  EXPECT_EQ(empty.AttachReader(other, 0), -1);
  empty.Close();
  other->Destroy(1);
}

// A reader that opens when told to, over eight bytes.
class OpensWhenTold final : public OVReaderBase {
 public:
  // Assigns and returns in one step: opening succeeds at once and is remembered in opened, which
  // the test inspects.
  bool Open() override { return opened = true; }
  bool IsOpen() override { return opened; }
  // Eight bytes are two 16-bit stereo frames. The raw format has no header to parse, so attaching
  // gets by with this size and the class needs no read of its own.
  int64_t GetSize() override { return 8; }
  bool opened = false;
};

// AttachReader refuses a closed reader and leaves opening it to the caller. The refusal must not
// spoil the file object, since the same one is attached again after the reader has been opened.
TEST(CAudioFileFormat, AttachReader_ParsesThroughAnOpenReaderOnlyAndOpensNone) {
  CRawPcmFile file(16, 44100, 2);
  auto* reader = new OpensWhenTold();
  EXPECT_EQ(file.AttachReader(reader, 0), -1);
  EXPECT_FALSE(reader->opened) << "asked whether it is open, never opened";
  ASSERT_TRUE(reader->Open());
  EXPECT_EQ(file.AttachReader(reader, 0), 0);
  EXPECT_EQ(file.GetDataSize(), 8);
  file.Close();
  reader->Destroy(1);
}

// ---- Sizes and frames ----

TEST(CAudioFileFrames, CountsDurationAndReadsAtTheEdges) {
  Bytes samples(176400);
  // The step of 7 runs through all 256 byte values before it repeats, so a read that starts a few
  // bytes off cannot match by chance.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 7);
  MemoryFile<CWaveFile> wav(Riff({Chunk("fmt ", WaveFormat(1, 2, 44100, 16)), Chunk("data", samples)}));
  ASSERT_EQ(wav.result, 0);
  CWaveFile& file = wav.file;
  EXPECT_EQ(file.GetDataOffset(), 44);  // the canonical 44-byte header
  EXPECT_EQ(file.GetFrameCount(), 44100);
  EXPECT_EQ(file.GetSampleCount(), 88200);
  EXPECT_EQ(file.GetDurationMs(), 1000);
  // These two convert between frame numbers and positions in the file, header included, and not
  // plain lengths: 44 + 10 * 4 = 84.
  EXPECT_EQ(file.FramesToBytes(10), 84);
  EXPECT_EQ(file.BytesToFrames(84), 10);
  std::vector<uint8_t> block(400);
  int64_t read = 0;
  // More frames than remain: what remains.
  EXPECT_EQ(file.ReadFrames(block.data(), 44090, 100, &read, false), 0);
  // Frames 44090 to 44099 are left, which makes 10 * 4 = 40 bytes. The count is in bytes although
  // the request was in frames.
  EXPECT_EQ(read, 40);
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 40), Bytes(samples.end() - 40, samples.end()));
  // At and after the end: nothing, and no failure.
  EXPECT_EQ(file.ReadFrames(block.data(), 44100, 10, &read, false), 0);
  EXPECT_EQ(read, 0);
  EXPECT_EQ(file.ReadFrames(block.data(), 50000, 10, &read, false), 0);
  EXPECT_EQ(read, 0);
  // The reader goes back where it was when asked.
  wav.reader->Seek(7, 0);
  EXPECT_EQ(file.ReadFrames(block.data(), 5, 3, &read, true), 0);
  EXPECT_EQ(read, 12);
  // The last argument asked for the position to be restored, so the reader stands at 7 again, a
  // position that is not even on a frame boundary.
  EXPECT_EQ(wav.reader->GetPosition(), 7);
  // A seek that fails fails the read.
  wav.reader->failSeeksAfter_ = 0;
  // The seeks made so far were counted as well. The count starts again from 0 so that the limit of
  // 0 applies to the very next seek.
  wav.reader->seeks_ = 0;
  EXPECT_EQ(file.ReadFrames(block.data(), 100, 3, &read, false), -1);
  // Switches the failure off again, since reading the header below needs a working reader.
  wav.reader->failSeeksAfter_ = -1;
  // The bytes before the samples.
  OVByteBuffer header;
  EXPECT_EQ(file.ReadHeaderBytes(header), 0);
  EXPECT_EQ(header.GetLength(), 44);
  // Nothing answers once the file is closed.
  file.Close();
  // MemoryFile closes the file a second time when it goes out of scope, so Close has to accept a
  // file that is already closed.
  EXPECT_EQ(file.GetFrameCount(), -1);
  EXPECT_EQ(file.GetChannels(), -1);
  EXPECT_EQ(file.ReadFrames(block.data(), 0, 1, &read, false), -1);
}

// Declared here because the container cases below use both before their definitions in the Wave64
// part.
Bytes Wave64Chunk(const GUID& id, const Bytes& data);
// The default argument stands in this declaration only; C++ does not allow the definition in the
// same scope to repeat it.
Bytes Wave64(const std::vector<Bytes>& chunks, int64_t riffSizeChange = 0);

// Ten bytes of 16-bit stereo samples (two whole frames and half a frame) in each container.
using AudioFileMaker = CAudioFile* (*)();
// Gives every container class a plain function of the same type, so that a table can hold the
// class as a value. The caller owns the object returned and puts it into an AudioFilePtr.
template <typename T>
CAudioFile* MakeOf() {
  return new T();
}

// Ten bytes at 4 bytes per frame are two frames and a rest of 2 bytes, which must not be counted
// or handed out in any container. The AIFF case declares three frames in its COMM chunk, so there
// the bytes present have to limit the count and not the declaration.
TEST(CAudioFileFrames, ReadFrames_HandsOutWholeFramesInEveryContainer) {
  const Bytes samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  struct Case {
    const char* what;
    AudioFileMaker make;
    Bytes bytes;
    Bytes firstFrames;  // the two whole frames as the WAV layout has them
  };
  const Case cases[] = {
      {"WAV", MakeOf<CWaveFile>, Riff({Chunk("fmt ", WaveFormat(1, 2, 8000, 16)), Chunk("data", samples)}),
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"AIFF", MakeOf<CAiffFile>,
       Form("AIFF", {Chunk("COMM", AiffCommon(2, 3, 16, 8000), true),
                     Chunk("SSND", Concat({BE32(0), BE32(0), samples}), true)}),
       {2, 1, 4, 3, 6, 5, 8, 7}},
      {"AU", MakeOf<CAuFile>, Concat({Ascii(".snd"), BE32(24), BE32(10), BE32(3), BE32(8000), BE32(2), samples}),
       {2, 1, 4, 3, 6, 5, 8, 7}},
      {"Wave64", MakeOf<CWave64File>,
       Wave64({Wave64Chunk(kWave64FormatGuid, WaveFormat(1, 2, 8000, 16)), Wave64Chunk(kWave64DataGuid, samples)}),
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"raw L16", [] { return static_cast<CAudioFile*>(new CRawPcmFile(16, 8000, 2)); }, samples,
       {2, 1, 4, 3, 6, 5, 8, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioFilePtr file(c.make());
    auto* reader = new MemoryReader(c.bytes);
    ASSERT_EQ(file->AttachReader(reader, 0), 0);
    EXPECT_EQ(file->GetFrameCount(), 2);
    // Filled with 0xEE, a value that does not occur in the samples, so bytes that were never
    // written cannot pass for data.
    Bytes block(64, 0xEE);
    int64_t read = -1;
    EXPECT_EQ(file->ReadFrames(block.data(), 0, 3, &read, false), 0);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + read), c.firstFrames);
    EXPECT_EQ(file->ReadFrames(block.data(), 1, 5, &read, false), 0);
    // Five frames are asked for from frame 1, but one whole frame is left, hence 4 bytes.
    EXPECT_EQ(read, 4);
    // Reset so that the 0 expected next cannot be a leftover from the read before.
    read = -1;
    EXPECT_EQ(file->ReadFrames(block.data(), 2, 1, &read, false), 0);
    EXPECT_EQ(read, 0) << "half a frame is no frame";
    file.reset();
    reader->Destroy(1);
  }
}

// A reader that stops short inside a frame (a transfer that broke off) while the data
// size promises more: the frames before the stop are handed out, the cut one is not,
// for frames of 2 to 6 bytes and a stop at every byte of a frame.
TEST(CAudioFileFrames, ReadFrames_ReaderStoppingInsideAFrameHandsOutWholeFramesOnly) {
  // Sixty divides evenly by the frame sizes 2, 3, 4 and 6, so each uncut file ends on a frame
  // boundary, and the values 1 to 60 are all different.
  Bytes samples(60);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i + 1);
  struct Case {
    const char* what;
    AudioFileMaker make;
    Bytes bytes;
    int frameBytes;
  };
  const Case cases[] = {
      {"WAV 16-bit mono", MakeOf<CWaveFile>, Riff({Chunk("fmt ", WaveFormat(1, 1, 8000, 16)), Chunk("data", samples)}),
       2},
      {"WAV 24-bit mono", MakeOf<CWaveFile>, Riff({Chunk("fmt ", WaveFormat(1, 1, 8000, 24)), Chunk("data", samples)}),
       3},
      {"WAV 16-bit stereo", MakeOf<CWaveFile>,
       Riff({Chunk("fmt ", WaveFormat(1, 2, 8000, 16)), Chunk("data", samples)}), 4},
      {"AIFF 24-bit stereo", MakeOf<CAiffFile>,
       Form("AIFF", {Chunk("COMM", AiffCommon(2, 10, 24, 8000), true),
                     Chunk("SSND", Concat({BE32(0), BE32(0), samples}), true)}),
       6},
      {"raw L16 stereo", [] { return static_cast<CAudioFile*>(new CRawPcmFile(16, 8000, 2)); }, samples, 4},
  };
  for (const Case& c : cases) {
    // A first pass reads the uncut file. Its converted samples are the reference for the cut
    // reads, so byte order does not need to be worked out again for each container.
    AudioFilePtr whole(c.make());
    auto* wholeReader = new MemoryReader(c.bytes);
    ASSERT_EQ(whole->AttachReader(wholeReader, 0), 0) << c.what;
    const int64_t frames = whole->GetFrameCount();
    ASSERT_EQ(frames * c.frameBytes, 60) << c.what;
    Bytes all(60);
    int64_t read = -1;
    ASSERT_EQ(whole->ReadFrames(all.data(), 0, frames, &read, false), 0) << c.what;
    ASSERT_EQ(read, 60) << c.what;
    // Kept for the stop position below, which is measured from the start of the file and not from
    // the first sample.
    const int64_t dataOffset = whole->GetDataOffset();
    whole.reset();
    wholeReader->Destroy(1);
    // Stops after one whole frame and at each byte of the frames after it; reads from
    // the first frame and from the second.
    for (int stop = c.frameBytes; stop < 3 * c.frameBytes; ++stop) {
      // Starting at the second frame covers a stop at or just after the read's own start, where no
      // whole frame remains. With 4-byte frames that happens for stops after 4 to 7 bytes.
      for (int64_t first : {0, 1}) {
        SCOPED_TRACE(testing::Message() << c.what << ", stop after " << stop << " bytes, from frame " << first);
        AudioFilePtr file(c.make());
        auto* reader = new MemoryReader(c.bytes);
        ASSERT_EQ(file->AttachReader(reader, 0), 0);
        // Set only after attaching, so that the header is parsed from the full bytes and the data
        // size keeps promising all 60.
        reader->readsEndAt_ = dataOffset + stop;
        Bytes block(64, 0xEE);
        read = -1;
        EXPECT_EQ(file->ReadFrames(block.data(), first, frames - first, &read, false), 0);
        // The division drops the cut frame. With 4-byte frames and a stop after 11 bytes, frame 0
        // gives 11 / 4 * 4 = 8 and frame 1 gives 7 / 4 * 4 = 4. The stop is never below one frame,
        // so the difference cannot be negative.
        const int64_t wholeBytes = (stop - first * c.frameBytes) / c.frameBytes * c.frameBytes;
        EXPECT_EQ(read, wholeBytes);
        // If the count stayed at -1, the range would end before it begins; the maximum turns that
        // into an empty range, and the test fails in the comparison instead.
        EXPECT_EQ(Bytes(block.begin(), block.begin() + std::max<int64_t>(read, 0)),
                  Bytes(all.begin() + first * c.frameBytes, all.begin() + first * c.frameBytes + wholeBytes));
        file.reset();
        reader->Destroy(1);
      }
    }
  }
}

// ---- WAV ----

TEST(CWaveFile, StrictMode_OpensPcmAndFloatOnly) {
  struct Case {
    Bytes format;
    bool strictOpens;
  };
  // The sub-format as it is stored in a file. Its first two bytes hold the plain format tag in
  // little-endian order, so changing the first byte from 1 to 7 turns PCM into mu-law.
  const Bytes pcmSub = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  Bytes mulawSub = pcmSub;
  mulawSub[0] = 0x07;
  const Case cases[] = {
      {WaveFormat(1, 2, 44100, 16), true},
      {WaveFormat(3, 2, 44100, 32), true},
      {WaveFormat(2, 2, 44100, 4), false},  // ADPCM
      {Concat({WaveFormat(0xFFFE, 2, 44100, 24), LE16(22), LE16(24), LE32(3), pcmSub}), true},
      {Concat({WaveFormat(0xFFFE, 2, 44100, 8), LE16(22), LE16(8), LE32(3), mulawSub}), false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    // The samples are filler. The same bytes go to both modes, so a different result can only come
    // from the mode.
    const Bytes bytes = Riff({Chunk("fmt ", c.format), Chunk("data", Fill(24, 1))});
    MemoryFile<CWaveFile> lenient(bytes, 0);
    EXPECT_EQ(lenient.result, 0);
    MemoryFile<CWaveFile> strict(bytes, 1);
    EXPECT_EQ(strict.result, c.strictOpens ? 0 : -1);
  }
}

// Two INFO lists are given and the second replaces the first. Known ids are found under readable
// names such as Artist, while an unknown one like IXYZ stays reachable under its id.
TEST(CWaveFile, InfoList_ReadsEveryLetterAndTheLastList) {
  const Bytes first = Chunk("LIST", Concat({Ascii("INFO"), Chunk("INAM", Ascii("Gone"))}));
  const Bytes info = Chunk("LIST", Concat({Ascii("INFO"),
                                           // four letters without a terminator, and with one
                                           Chunk("INAM", Ascii("Abcd")), Chunk("IART", Concat({Ascii("Wxyz"), {0}})),
                                           Chunk("ICRD", Ascii("2009")), Chunk("IXYZ", Ascii("odd")),
                                           Chunk("IPRD", Ascii("Album")),
                                           // a sub-chunk that does not fit ends the list
                                           Ascii("ICMT"), LE32(1000), Ascii("cut")}));
  MemoryFile<CWaveFile> wav(Riff({Chunk("fmt ", WaveFormat(1, 2, 44100, 16)), first, info, Chunk("data", Fill(8, 0))}));
  ASSERT_EQ(wav.result, 0);
  OVString value;
  EXPECT_TRUE(wav.file.GetField(L"Name", value));
  EXPECT_EQ(ovtest::Wide(value), L"Abcd");
  EXPECT_TRUE(wav.file.GetField(L"Artist", value));
  EXPECT_EQ(ovtest::Wide(value), L"Wxyz");
  EXPECT_TRUE(wav.file.GetField(L"IXYZ", value));
  EXPECT_EQ(ovtest::Wide(value), L"odd");
  // The entry before this one has three letters, an odd size, so finding Album also shows that the
  // walk steps on correctly from an entry of odd length.
  EXPECT_TRUE(wav.file.GetField(L"Album", value));
  EXPECT_FALSE(wav.file.GetField(L"Comment", value));
  // The year is stored as a date in number form. The expected text is made by the same conversion,
  // so the test does not depend on how that number is written.
  OVDateTime year;
  ASSERT_TRUE(year.FromText(L"2009", 0));
  EXPECT_TRUE(wav.file.GetField(L"Date", value));
  EXPECT_EQ(ovtest::Wide(value), ovtest::Wide(year.ToNumberText()));
  // INAM, IART, ICRD, IXYZ and IPRD. The entry that does not fit adds nothing, and neither does
  // the replaced list.
  EXPECT_EQ(wav.file.GetInfoList().GetCount(), 5);
  const OVString listing = wav.file.DumpTags();
  EXPECT_TRUE(listing.BeginsWith(L"WAVE INFO LIST:\r\n"));
  EXPECT_GE(listing.Find(L"\r\n  Name: Abcd"), 0);
}

// Complements the replacement test above: a later list takes over only when it is an INFO list
// itself. Replacing on every LIST chunk would lose the name here.
TEST(CWaveFile, InfoList_StaysWhenAnotherKindOfListFollows) {
  // Editors keep their markers in an "adtl" list, written after the INFO list: it holds
  // no INFO entries and takes none away.
  const Bytes info = Chunk("LIST", Concat({Ascii("INFO"), Chunk("INAM", Concat({Ascii("Kept"), {0}}))}));
  const Bytes labels = Chunk("LIST", Concat({Ascii("adtl"), Chunk("labl", Concat({LE32(1), Ascii("Marker"), {0, 0}}))}));
  MemoryFile<CWaveFile> wav(
      Riff({Chunk("fmt ", WaveFormat(1, 2, 44100, 16)), info, Chunk("data", Fill(8, 0)), labels}));
  ASSERT_EQ(wav.result, 0);
  OVString value;
  EXPECT_TRUE(wav.file.GetField(L"Name", value));
  EXPECT_EQ(ovtest::Wide(value), L"Kept");
  EXPECT_EQ(wav.file.GetInfoList().GetCount(), 1);
}

// A DTS stream as a WAV holds it: frames of 16-bit big-endian words, packed as 14-bit
// little-endian words (the DTS CD form) or as 16-bit little-endian words.
Bytes DtsFrames(int frames, bool fourteenBit) {
  // Builds the stream in its plain big-endian form first and then packs it, so both packings carry
  // the same frames. Each frame has 1024 bytes, which agrees with its frame size field of 1023, as
  // that field holds the size less one.
  Bytes stream;
  for (int f = 0; f < frames; ++f) {
    Bytes frame(1024, 0);
    // The filler depends on the frame number, so frames differ after their headers. The header
    // written below replaces its first eight bytes.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 31 + f);
    // Sync word, frame type 1, deficit 31, no CRC, block count 15, frame size 1023.
    const uint64_t fields = (uint64_t{0x7FFE8001} << 32) | (uint64_t{1} << 31) | (uint64_t{31} << 26) |
                            (uint64_t{0} << 25) | (uint64_t{15} << 18) | (uint64_t{1023} << 4);
    // Writes the 64 header bits with the highest byte first, so a frame begins 7F FE 80 01.
    for (int i = 0; i < 8; ++i) frame[static_cast<size_t>(i)] = static_cast<uint8_t>(fields >> (56 - 8 * i));
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  Bytes words;
  // In the 16-bit packing the two bytes of each word change places: 7F FE 80 01 becomes FE 7F 01
  // 80.
  if (!fourteenBit) {
    for (size_t i = 0; i + 1 < stream.size(); i += 2) {
      words.push_back(stream[i + 1]);
      words.push_back(stream[i]);
    }
    return words;
  }
  // Every 14 bits of the stream become one sign-extended 16-bit word.
  const size_t bits = stream.size() * 8;
  // Bits that do not fill a last word are dropped. Eight frames have 65536 bits, which make 4681
  // words and leave 2 bits.
  for (size_t at = 0; at + 14 <= bits; at += 14) {
    uint32_t value = 0;
    for (size_t b = at; b < at + 14; ++b) value = (value << 1) | ((stream[b / 8] >> (7 - b % 8)) & 1u);
    // Bit 13 is the sign of a 14-bit word and is copied into the two bits above it. The sync word
    // 7FFE8001 shows both cases: its first 14 bits give 1FFF, which stays, and the next 14,
    // starting in the header bits that follow FFF, give 2800, which becomes E800.
    if ((value & 0x2000) != 0) value |= 0xC000;
    words.push_back(static_cast<uint8_t>(value));
    words.push_back(static_cast<uint8_t>(value >> 8));
  }
  return words;
}

// All cases have the same kind of PCM format chunk, so a DTS tag can only come from looking at the
// samples. The rate takes part in the decision: the same stream that is reported at 44100 stays
// PCM at 48000.
TEST(CWaveFile, Dts_ReportedInEveryPackingOfCdAudio) {
  struct Case {
    const char* what;
    Bytes samples;
    int rate;
    int formatTag;
  };
  // One byte in front moves the sync word to an odd position, and removing the last byte keeps the
  // total length as it was. A search that looks only at whole 16-bit words would miss it.
  Bytes shifted = Concat({Bytes{0x55}, DtsFrames(8, true)});
  shifted.pop_back();
  Bytes tone;
  // A plain sine as the counterexample: 20000 values within 12000 either way, stored low byte
  // first.
  for (int i = 0; i < 20000; ++i) {
    const int16_t value = static_cast<int16_t>(12000 * std::sin(i * 0.05));
    tone.push_back(static_cast<uint8_t>(value));
    tone.push_back(static_cast<uint8_t>(value >> 8));
  }
  const Case cases[] = {
      {"14-bit little-endian", DtsFrames(8, true), 44100, kAudioFormatDts},
      {"16-bit little-endian", DtsFrames(8, false), 44100, kAudioFormatDts},
      {"odd junk byte before the sync word", shifted, 44100, kAudioFormatDts},
      {"a tone", tone, 44100, kAudioFormatPcm},
      {"DTS at another rate", DtsFrames(8, true), 48000, kAudioFormatPcm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFile<CWaveFile> wav(Riff({Chunk("fmt ", WaveFormat(1, 2, c.rate, 16)), Chunk("data", c.samples)}));
    ASSERT_EQ(wav.result, 0);
    EXPECT_EQ(wav.file.GetFormatTag(), c.formatTag);
  }
}

TEST(CWaveFile, DataPastTheEnd_KeepsTheSamplesPresent) {
  // A streamed header (sizes unknown) and a file cut inside its samples.
  const Bytes samples = Fill(400, 0x22);
  Bytes streamed = Riff({Chunk("fmt ", WaveFormat(1, 2, 44100, 16)), Chunk("data", samples)});
  // Position 4 is the size of the whole RIFF and 40 that of the data chunk: 12 bytes of RIFF
  // header, 24 of format chunk and 4 of chunk id come before it. Both are set to the largest
  // 32-bit value.
  for (size_t at : {size_t{4}, size_t{40}}) {
    for (int i = 0; i < 4; ++i) streamed[at + i] = 0xFF;
  }
  MemoryFile<CWaveFile> wav(streamed);
  ASSERT_EQ(wav.result, 0);
  EXPECT_EQ(wav.file.GetDataSize(), 400);
  // 400 bytes present at 4 bytes per frame; the size written in the header does not count.
  EXPECT_EQ(wav.file.GetFrameCount(), 100);
  // Tags are not written into such a file: its chunks do not end where it does.
  EXPECT_TRUE(wav.file.SetField(L"UITS Payload", L"<uits/>"));
  // Setting the field succeeds and the refusal comes only when saving, so a caller has to check
  // the result of SaveTags. The bytes must also be left exactly as they were.
  EXPECT_FALSE(wav.file.SaveTags(false));
  EXPECT_EQ(wav.reader->bytes_, streamed);
  // A chunk other than the samples that does not fit ends the list; what came before counts.
  Bytes cut = Riff({Chunk("fmt ", WaveFormat(1, 2, 44100, 16)), Chunk("data", samples), Chunk("JUNK", Fill(100, 0))});
  // Removes half of the 100 bytes of JUNK, so the cut lies after the samples and they remain
  // complete.
  cut.resize(cut.size() - 50);
  MemoryFile<CWaveFile> junk(cut);
  ASSERT_EQ(junk.result, 0);
  EXPECT_EQ(junk.file.GetDataSize(), 400);
  // Without a format or without samples nothing opens.
  MemoryFile<CWaveFile> noData(Riff({Chunk("fmt ", WaveFormat(1, 2, 44100, 16))}));
  EXPECT_EQ(noData.result, -1);
  MemoryFile<CWaveFile> noFormat(Riff({Chunk("data", samples)}));
  EXPECT_EQ(noFormat.result, -1);
  // A format chunk is there, but with no channels a frame would have no size, so it is refused
  // like a missing one.
  MemoryFile<CWaveFile> noChannels(Riff({Chunk("fmt ", WaveFormat(1, 0, 44100, 16)), Chunk("data", samples)}));
  EXPECT_EQ(noChannels.result, -1);
}

// ---- AIFF ----

TEST(CAiffFile, Samples_ComeOutInTheWavLayout) {
  // Each case stores one stereo frame in the file's byte order and gives the bytes expected after
  // conversion. Eight-bit samples are signed in AIFF and unsigned in WAV, so they move by 128: 80
  // becomes 00 and 00 becomes 80.
  struct Case {
    const char* what;
    const char* form;
    uint16_t bits;
    const char* compression;
    Bytes stored;
    Bytes expected;
    int formatTag;
  };
  // 2^-31 keeps the sign: INT32_MIN is -1.0, 2^30 is 0.5.
  const Bytes minusOne = {0x00, 0x00, 0x80, 0xBF};
  const Bytes half = {0x00, 0x00, 0x00, 0x3F};
  const Case cases[] = {
      {"16-bit", "AIFF", 16, nullptr, {0x12, 0x34, 0xAB, 0xCD}, {0x34, 0x12, 0xCD, 0xAB}, kAudioFormatPcm},
      {"8-bit signed to unsigned", "AIFF", 8, nullptr, {0x80, 0x00}, {0x00, 0x80}, kAudioFormatPcm},
      {"24-bit", "AIFF", 24, nullptr, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}, kAudioFormatPcm},
      {"32-bit integers as floats", "AIFF", 32, nullptr, {0x80, 0, 0, 0, 0x40, 0, 0, 0}, Concat({minusOne, half}),
       kAudioFormatFloat},
      {"AIFC NONE 32-bit", "AIFC", 32, "NONE", {0x80, 0, 0, 0, 0x40, 0, 0, 0}, Concat({minusOne, half}),
       kAudioFormatFloat},
      {"AIFC fl32", "AIFC", 32, "fl32", {0xBF, 0x80, 0, 0, 0x3F, 0, 0, 0}, Concat({minusOne, half}),
       kAudioFormatFloat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Bytes divided by the sample size and the two channels: 8 bytes at 32 bits give 8 / 4 / 2 = 1
    // frame.
    const uint32_t frames = static_cast<uint32_t>(c.stored.size() / (c.bits / 8) / 2);
    const Bytes bytes = Form(c.form, {Chunk("COMM", AiffCommon(2, frames, c.bits, 44100, c.compression), true),
                                      Chunk("SSND", Concat({BE32(0), BE32(0), c.stored}), true)});
    MemoryFile<CAiffFile> aiff(bytes);
    ASSERT_EQ(aiff.result, 0);
    EXPECT_EQ(aiff.file.GetSampleRate(), 44100);
    // The conversion from 32-bit integers to floats keeps the sample size, so the block align is
    // the stored one in every case.
    EXPECT_EQ(aiff.file.GetBlockAlign(), 2 * c.bits / 8);
    EXPECT_EQ(aiff.file.GetFormatTag(), c.formatTag);
    EXPECT_EQ(ReadAllFrames(aiff.file, 5), c.expected);
  }
}

TEST(CAiffFile, Header_RefusesOtherCompressionAndHonoursOffsets) {
  // Only NONE and fl32 open.
  for (const char* compression : {"ACE2", "sowt", "ulaw"}) {
    SCOPED_TRACE(compression);
    // Apart from the compression, this is a complete mono file, so the refusal can only be caused
    // by that field.
    MemoryFile<CAiffFile> aifc(Form("AIFC", {Chunk("COMM", AiffCommon(1, 2, 16, 8000, compression), true),
                                             Chunk("SSND", Concat({BE32(0), BE32(0), Fill(4, 1)}), true)}));
    EXPECT_EQ(aifc.result, -1);
  }
  // An offset of 4 moves every frame 4 bytes into the sound data.
  MemoryFile<CAiffFile> offset(Form("AIFF", {Chunk("COMM", AiffCommon(1, 2, 16, 8000), true),
                                             Chunk("SSND", Concat({BE32(4), BE32(0), Fill(4, 0xEE), BE16(0x0102),
                                                                   BE16(0x0304)}), true)}));
  ASSERT_EQ(offset.result, 0);
  // GetDataOffset does not include the SSND offset; the frame conversions add it. Code that
  // computes a position from GetDataOffset alone would land in the 4 skipped bytes, so it should
  // use FramesToBytes.
  EXPECT_EQ(offset.file.FramesToBytes(1), offset.file.GetDataOffset() + 4 + 2);
  EXPECT_EQ(offset.file.BytesToFrames(offset.file.GetDataOffset() + 4 + 2), 1);
  // The frames the COMM chunk declares limit the data.
  MemoryFile<CAiffFile> declared(Form("AIFF", {Chunk("COMM", AiffCommon(2, 1, 16, 8000), true),
                                               Chunk("SSND", Concat({BE32(0), BE32(0), Fill(16, 1)}), true)}));
  ASSERT_EQ(declared.result, 0);
  // One declared frame of two 16-bit channels is 4 bytes, although the chunk holds 16.
  EXPECT_EQ(declared.file.GetDataSize(), 4);
  EXPECT_EQ(declared.file.GetFrameCount(), 1);
  // Neither COMM nor SSND may be missing; a short COMM fails.
  MemoryFile<CAiffFile> noSound(Form("AIFF", {Chunk("COMM", AiffCommon(1, 2, 16, 8000), true)}));
  EXPECT_EQ(noSound.result, -1);
  MemoryFile<CAiffFile> shortCommon(Form("AIFF", {Chunk("COMM", Fill(10, 0), true),
                                                   Chunk("SSND", Concat({BE32(0), BE32(0), Fill(4, 1)}), true)}));
  EXPECT_EQ(shortCommon.result, -1);
}

// The offset is checked against the size the chunk declares, while the frame count comes from the
// bytes present. With offset 8 of 16 bytes, 8 / 2 = 4 frames remain; if the file is cut by 4
// bytes, 2 are left. An offset equal to the chunk's size is still valid and gives an open file
// without frames.
TEST(CAiffFile, SoundDataOffset_SkipsBytesThatAreNoSamples) {
  struct Case {
    const char* what;
    uint32_t offset;
    size_t soundBytes;  // after the offset and block size fields
    bool cut;           // the chunk runs past the end of the file
    int result;
    int64_t frames;
  };
  const Case cases[] = {
      {"offset 8 of 16 bytes", 8, 16, false, 0, 4},
      {"offset 0", 0, 16, false, 0, 8},
      {"offset up to the chunk's end", 16, 16, false, 0, 0},
      {"offset one past the chunk", 17, 16, false, -1, -1},
      {"offset far past the chunk", 0xF0000000u, 16, false, -1, -1},
      {"cut file, offset inside what is there", 8, 16, true, 0, 2},
      {"cut file, offset past the chunk", 0xF0000000u, 16, true, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes sound = Concat({BE32(c.offset), BE32(0)});
    // Skipped bytes are 0xEE and each sample byte holds its own position, so the values read back
    // tell where reading began.
    for (size_t i = 0; i < c.soundBytes; ++i) sound.push_back(static_cast<uint8_t>(i < c.offset ? 0xEE : i));
    // COMM declares 100 frames, more than any case holds, so the declaration never becomes the
    // limit.
    Bytes bytes = Form("AIFF", {Chunk("COMM", AiffCommon(1, 100, 16, 8000), true), Chunk("SSND", sound, true)});
    if (c.cut) bytes.resize(bytes.size() - 4);
    MemoryFile<CAiffFile> aiff(bytes);
    ASSERT_EQ(aiff.result, c.result);
    if (c.result != 0) continue;
    EXPECT_EQ(aiff.file.GetFrameCount(), c.frames);
    Bytes expected;
    for (int64_t frame = 0; frame < c.frames; ++frame) {
      // The stored pair is high, high + 1 in big-endian order and comes out exchanged: with offset
      // 8, the first frame is read as 9, 8.
      const uint8_t high = static_cast<uint8_t>(c.offset + frame * 2);
      expected.insert(expected.end(), {static_cast<uint8_t>(high + 1), high});
    }
    EXPECT_EQ(ReadAllFrames(aiff.file, 3), expected);
    // Neither the skipped bytes nor the cut may show up as data after the samples.
    EXPECT_EQ(aiff.file.GetTrailingSize(), 0);
  }
}

// ---- AU ----

TEST(CAuFile, Samples_FollowTheByteOrderAndEncoding) {
  struct Case {
    const char* what;
    bool bigEndian;
    uint32_t encoding;
    uint32_t dataSize;
    Bytes stored;
    Bytes expected;
    int formatTag;
  };
  const Case cases[] = {
      {"big-endian 16-bit", true, 3, 4, {0x12, 0x34, 0x56, 0x78}, {0x34, 0x12, 0x78, 0x56}, kAudioFormatPcm},
      {"little-endian 16-bit", false, 3, 4, {0x12, 0x34, 0x56, 0x78}, {0x12, 0x34, 0x56, 0x78}, kAudioFormatPcm},
      {"linear 8-bit signed to unsigned", true, 2, 2, {0x80, 0x7F}, {0x00, 0xFF}, kAudioFormatPcm},
      {"mu-law as stored", true, 1, 2, {0xFF, 0x00}, {0xFF, 0x00}, kAudioFormatMuLaw},
      {"data size 0: the rest of the file", true, 3, 0, {0x00, 0x01, 0x00, 0x02}, {0x01, 0x00, 0x02, 0x00},
       kAudioFormatPcm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Writes the header fields in the byte order that the magic announces: .snd for big-endian,
    // dns. for little-endian.
    auto field = [&](uint32_t v) { return c.bigEndian ? BE32(v) : LE32(v); };
    const Bytes bytes = Concat({c.bigEndian ? Ascii(".snd") : Ascii("dns."), field(24), field(c.dataSize),
                                field(c.encoding), field(8000), field(1), c.stored});
    MemoryFile<CAuFile> au(bytes);
    ASSERT_EQ(au.result, 0);
    EXPECT_EQ(au.file.GetSampleRate(), 8000);
    // Encoding 3 has 16-bit samples and the other two used here have 8 bits, all in one channel.
    EXPECT_EQ(au.file.GetBlockAlign(), c.encoding == 3 ? 2 : 1);
    EXPECT_EQ(au.file.GetFormatTag(), c.formatTag);
    EXPECT_EQ(ReadAllFrames(au.file, 7), c.expected);
    // No tag chunks: nothing can be set.
    EXPECT_FALSE(au.file.SetField(L"Name", L"x"));
    // Saving succeeds because there is nothing to write, and the file's bytes must not change.
    EXPECT_TRUE(au.file.SaveTags(false));
    EXPECT_EQ(au.reader->bytes_, bytes);
  }
  // Four headers with one wrong value each: samples said to start at 16, inside the 24-byte
  // header; encoding 9; a wrong magic; and no channels.
  for (const Bytes& header : {Concat({Ascii(".snd"), BE32(16), BE32(0), BE32(3), BE32(8000), BE32(1), Fill(8, 0)}),
                              Concat({Ascii(".snd"), BE32(24), BE32(0), BE32(9), BE32(8000), BE32(1), Fill(8, 0)}),
                              Concat({Ascii("snd."), BE32(24), BE32(0), BE32(3), BE32(8000), BE32(1), Fill(8, 0)}),
                              Concat({Ascii(".snd"), BE32(24), BE32(0), BE32(3), BE32(8000), BE32(0), Fill(8, 0)})}) {
    MemoryFile<CAuFile> au(header);
    EXPECT_EQ(au.result, -1);
  }
}

// ---- Wave64 ----

Bytes Wave64Chunk(const GUID& id, const Bytes& data) {
  // The size field counts the 24 bytes of id and size as well as the data, but not the padding up
  // to the next multiple of 8. For 13 bytes of data it says 37 while the chunk takes 40.
  Bytes chunk = Concat({Bytes(reinterpret_cast<const uint8_t*>(&id), reinterpret_cast<const uint8_t*>(&id) + 16),
                        LE64(24 + data.size()), data});
  while (chunk.size() % 8 != 0) chunk.push_back(0);
  return chunk;
}

Bytes Wave64(const std::vector<Bytes>& chunks, int64_t riffSizeChange) {
  Bytes body = Bytes(reinterpret_cast<const uint8_t*>(&kWave64WaveGuid),
                     reinterpret_cast<const uint8_t*>(&kWave64WaveGuid) + 16);
  for (const Bytes& chunk : chunks) body = Concat({body, chunk});
  const Bytes riff(reinterpret_cast<const uint8_t*>(&kWave64RiffGuid),
                   reinterpret_cast<const uint8_t*>(&kWave64RiffGuid) + 16);
  // The RIFF size covers the whole file including its own 24-byte header, so with a change of 0 it
  // equals the file's length. riffSizeChange falsifies this field alone and leaves the chunks as
  // they are.
  return Concat({riff, LE64(static_cast<uint64_t>(24 + body.size() + riffSizeChange)), body});
}

TEST(CWave64File, Chunks_AreFoundOnEightByteSteps) {
  // An id the parser does not know, so the chunk has to be skipped by its size.
  const GUID other = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  const Bytes samples = {1, 2, 3, 4, 5, 6, 7, 8};
  // An extra chunk of 37 bytes before the samples: the next one starts 40 bytes on.
  const Bytes file = Wave64({Wave64Chunk(kWave64FormatGuid, WaveFormat(1, 2, 48000, 16)),
                             Wave64Chunk(other, Fill(13, 9)), Wave64Chunk(kWave64DataGuid, samples)});
  MemoryFile<CWave64File> w64(file);
  ASSERT_EQ(w64.result, 0);
  // 40 bytes of RIFF header and WAVE id, 40 of format chunk, 40 of the padded extra chunk and the
  // 24-byte header of the data chunk: the samples start at 144.
  EXPECT_EQ(w64.file.GetDataOffset(), 40 + 40 + 40 + 24);
  EXPECT_EQ(ReadAllFrames(w64.file, 3), samples);
  EXPECT_FALSE(w64.file.SetField(L"Name", L"x"));
  // A format chunk with the WAVEFORMATEX extension (18 bytes) still counts.
  MemoryFile<CWave64File> extended(Wave64({Wave64Chunk(kWave64FormatGuid, Concat({WaveFormat(1, 2, 48000, 16), LE16(0)})),
                                           Wave64Chunk(kWave64DataGuid, samples)}));
  EXPECT_EQ(extended.result, 0);
  // A container that claims more than the file (a cut file) opens; one that does not
  // cover its own chunks does not.
  MemoryFile<CWave64File> larger(Wave64({Wave64Chunk(kWave64FormatGuid, WaveFormat(1, 2, 48000, 16)),
                                         Wave64Chunk(kWave64DataGuid, samples)}, 1000));
  EXPECT_EQ(larger.result, 0);
  MemoryFile<CWave64File> smaller(Wave64({Wave64Chunk(kWave64FormatGuid, WaveFormat(1, 2, 48000, 16)),
                                          Wave64Chunk(kWave64DataGuid, samples)}, -8));
  // Eight bytes too few leave the end of the data chunk outside the container.
  EXPECT_EQ(smaller.result, -1);
  // A format chunk shorter than a WAV format fails for lack of a format.
  MemoryFile<CWave64File> shortFormat(Wave64({Wave64Chunk(kWave64FormatGuid, Fill(8, 1)),
                                              Wave64Chunk(kWave64DataGuid, samples)}));
  EXPECT_EQ(shortFormat.result, -1);
}

// ---- Mutation sweep of every parser ----

// A version 2.3 tag with one title frame.
Bytes SmallTag() {
  // The frame size of 6 counts the text encoding byte and the five letters. Of the three zero
  // bytes, the first two are the frame's flags and the third is that encoding byte, so the whole
  // frame takes 16 bytes.
  const Bytes frame = Concat({Ascii("TIT2"), BE32(6), Bytes{0, 0, 0}, Ascii("Title")});
  // ID3 sizes use seven bits per byte. The 16 bytes of the frame are below 128, so the last byte
  // can hold the size on its own.
  return Concat({Ascii("ID3"), Bytes{3, 0, 0, 0, 0, 0, static_cast<uint8_t>(frame.size())}, frame});
}

template <typename T>
void SweepParser(const Bytes& input, const std::vector<ovtest::SizeField>& fields) {
  // Damaged input may be refused or may open; both are accepted. When it opens, the samples are
  // read and the tags queried, because these steps work with the sizes taken from the damaged
  // header.
  ovtest::ForEachMutation(input, fields, [](const Bytes& bytes) {
    MemoryFile<T> file(bytes);
    if (file.result != 0) return;
    Bytes frames = ReadAllFrames(file.file, 3);
    // The conversions keep the sample size, so more bytes than the input has would mean that
    // samples were made up or read twice.
    EXPECT_LE(frames.size(), bytes.size());
    OVString value;
    // The results are ignored, as a mutation may well remove or change the tags; the calls only
    // have to return.
    file.file.GetField(L"Name", value);
    file.file.GetField(L"UITS Payload", value);
    file.file.DumpTags();
  });
}

// Builds one small file per container and lists the positions of its size and count fields, so the
// sweep can aim at the values a parser calculates with. The positions are fixed numbers: adding,
// removing or resizing a chunk moves all those after it, and the lists have to be adjusted.
TEST(CAudioFileMutations, EveryParserSurvivesDamagedHeaders) {
  const Bytes info = Chunk("LIST", Concat({Ascii("INFO"), Chunk("INAM", Ascii("Name"))}));
  const Bytes wav = Riff({Chunk("fmt ", WaveFormat(1, 2, 44100, 16)), info, Chunk("id3 ", SmallTag()),
                          Chunk("UITS", Ascii("<u/>")), Chunk("data", Fill(32, 3))});
  // In order: RIFF size, format chunk size, channels, block align, bits, LIST size, INAM size, id3
  // chunk size, the size inside the tag, UITS size and data size. The tag's size is big-endian
  // with seven usable bits per byte, hence the mask.
  SweepParser<CWaveFile>(wav, {{4}, {16}, {22, 2}, {32, 2}, {34, 2}, {40}, {52}, {64}, {74, 4, true, 0x7F7F7F7F},
                               {98}, {110}});
  const Bytes aiff = Form("AIFF", {Chunk("COMM", AiffCommon(2, 8, 16, 44100), true),
                                   Chunk("SSND", Concat({BE32(0), BE32(0), Fill(32, 3)}), true),
                                   Chunk("ID3 ", SmallTag(), true), Chunk("APPL", Concat({Ascii("UITS"), Ascii("<u/>")}), true)});
  // All big-endian: FORM size, COMM size, channels, frame count, bits, SSND size, its offset and
  // block size fields, then the sizes of the ID3 and APPL chunks.
  SweepParser<CAiffFile>(aiff, {{4, 4, true}, {16, 4, true}, {20, 2, true}, {22, 4, true}, {26, 2, true},
                                {42, 4, true}, {46, 4, true}, {50, 4, true}, {90, 4, true}, {124, 4, true}});
  const Bytes au = Concat({Ascii(".snd"), BE32(24), BE32(16), BE32(3), BE32(8000), BE32(2), Fill(16, 5)});
  // The start of the samples, the data size, the rate and the channels. The encoding at 12 is not
  // listed.
  SweepParser<CAuFile>(au, {{4, 4, true}, {8, 4, true}, {16, 4, true}, {20, 4, true}});
  const Bytes w64 = Wave64({Wave64Chunk(kWave64FormatGuid, WaveFormat(1, 2, 48000, 16)),
                            Wave64Chunk(kWave64DataGuid, Fill(16, 7))});
  // Sizes take 8 bytes here: 16 is the RIFF size, 56 the format chunk's and 96 the data chunk's.
  // Between them, 66 and 76 are the 2-byte channel count and block align inside the format.
  SweepParser<CWave64File>(w64, {{16, 8}, {56, 8}, {66, 2}, {76, 2}, {96, 8}});
}

}  // namespace
