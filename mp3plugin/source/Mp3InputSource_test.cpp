// The input source as a host drives it, through the built plug-in loaded by full path:
// every fixture decodes to what mpg123 decodes natively with its gapless trimming,
// sample for sample, with exactly the samples the waveform had; seeks land on the
// sample asked for; the end and the first reads of a gapless file behave.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "mp3plugin/Mp3PluginTestSupport.h"
#include "mp3plugin/scanner/Mp3Scanner.h"

namespace {

using ovmp3test::AllFixtures;
using ovmp3test::ExpectedSamples;
using ovmp3test::Fixture;
using ovmp3test::FixtureNamed;
using ovmp3test::Plugin;

class Mp3InputSourceDecode : public ovmp3test::PluginTest {};

// The largest difference between two runs of samples (the native decoder's floats and
// ours widened from the same library's floats).
double LargestDifference(const std::vector<double>& ours, const std::vector<double>& expected, size_t offset,
                         size_t count) {
  double largest = 0;
  for (size_t i = 0; i < count; ++i) largest = std::max(largest, std::fabs(ours[i] - expected[offset + i]));
  return largest;
}

constexpr double kTolerance = 1e-6;

TEST_F(Mp3InputSourceDecode, EveryFixtureDecodesAsMpg123WithGaplessTrimming) {
  for (const Fixture& fixture : AllFixtures()) {
    if (fixture.layer == 1) continue;
    SCOPED_TRACE(ovmodtest::Narrow(fixture.name));
    PluginObject<OVInputSource> source(Plugin().CreateInputSource());
    ASSERT_TRUE(source);
    ASSERT_EQ(source->Open(fixture.Path().c_str()), 0);
    EXPECT_EQ(GetSourceInfo(source.Get(), 8).ToInt(), fixture.rate);
    EXPECT_EQ(GetSourceInfo(source.Get(), 9).ToInt(), fixture.channels);
    EXPECT_EQ(GetSourceInfo(source.Get(), 10), L"64");
    const int delay = fixture.itunesDelay >= 0 ? fixture.itunesDelay : fixture.delay;
    const int padding = fixture.itunesPadding >= 0 ? fixture.itunesPadding : fixture.padding;
    EXPECT_EQ(GetSourceInfo(source.Get(), 19).ToInt(), delay);
    // The end trimmed: none where the padding went with the frames a cut took.
    EXPECT_EQ(GetSourceInfo(source.Get(), 20).ToInt(),
              fixture.cut ? 0 : std::max(0, padding - (fixture.layer == 3 ? 529 : 0)));
    EXPECT_EQ(GetSourceInfo(source.Get(), 12).ToInt64(), fixture.samples);

    const std::vector<double> samples = ReadAllSamples(source.Get(), 10000);
    const std::vector<double> expected = ExpectedSamples(fixture);
    // A Layer III stream without a LAME tag still loses the decoder delay at its start.
    const size_t lead = static_cast<size_t>(ovmp3test::UntrimmedLead(fixture) * fixture.channels);
    ASSERT_EQ(samples.size(), static_cast<size_t>(fixture.samples * fixture.channels) - lead);
    ASSERT_EQ(samples.size() + lead, expected.size());
    EXPECT_LE(LargestDifference(samples, expected, lead, samples.size()), kTolerance);
    // After the end, Read keeps answering 0.
    double more[16];
    EXPECT_EQ(source->Read(more, sizeof(more)), 0);
    EXPECT_EQ(source->Read(more, sizeof(more)), 0);
  }
}

// A Layer II decoder's delay is not Layer III's: an impulse twolame encoded comes out
// where mpg123 puts it, never before its input sample, at the start of the stream and
// after a seek back to it.
TEST_F(Mp3InputSourceDecode, LayerTwoKeepsEveryInputSample) {
  const Fixture& fixture = FixtureNamed(L"mp2_impulse_48k_mono");
  ASSERT_EQ(fixture.layer, 2);
  ASSERT_GE(fixture.impulseOut, fixture.impulseIn);
  ASSERT_GE(fixture.impulseIn, 0);
  PluginObject<OVInputSource> source(Plugin().CreateInputSource());
  ASSERT_EQ(source->Open(fixture.Path().c_str()), 0);
  auto peakOf = [](const std::vector<double>& samples) {
    size_t peak = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
      if (std::fabs(samples[i]) > std::fabs(samples[peak])) peak = i;
    }
    return static_cast<int64_t>(peak);
  };
  const std::vector<double> samples = ReadAllSamples(source.Get(), 8192);
  EXPECT_EQ(peakOf(samples), fixture.impulseOut);
  EXPECT_EQ(static_cast<int64_t>(samples.size()), fixture.samples);
  ASSERT_EQ(source->Set(3, L"0"), 0);
  EXPECT_EQ(peakOf(ReadAllSamples(source.Get(), 8192)), fixture.impulseOut);
}

TEST_F(Mp3InputSourceDecode, SeeksLandOnTheRequestedSample) {
  struct Case {
    const wchar_t* fixture;
    double ms;
  };
  const Case cases[] = {
      {L"cbr128_44k_stereo", 0},      {L"cbr128_44k_stereo", 100},    {L"cbr128_44k_stereo", 1500},
      {L"cbr128_44k_stereo", 2000},   {L"vbr_v2_44k_stereo", 1234},   {L"vbr_v2_44k_stereo", 40},
      {L"mpeg2_vbr_24k_mono", 1000},  {L"mpeg25_cbr32_11k_mono", 1800}, {L"cbr64_48k_mono", 1750},
      {L"tag_all", 750},              {L"mp2_192_44k_stereo", 0},     {L"mp2_192_44k_stereo", 1200},
      {L"mp2_64_24k_mono_crc", 900},  {L"mp2_vbr_48k_stereo", 700},
  };
  for (const Case& test : cases) {
    const Fixture& fixture = FixtureNamed(test.fixture);
    SCOPED_TRACE(ovmodtest::Narrow(fixture.name) + " at " + std::to_string(test.ms) + " ms");
    PluginObject<OVInputSource> source(Plugin().CreateInputSource());
    ASSERT_EQ(source->Open(fixture.Path().c_str()), 0);
    const std::vector<double> expected = ExpectedSamples(fixture);
    // Read a little first, so that the seek leaves a decoder in the middle of the file.
    double block[2048];
    ASSERT_GT(source->Read(block, sizeof(block)), 0);
    ASSERT_EQ(source->Set(3, std::to_wstring(test.ms).c_str()), 0);
    const int64_t first =
        static_cast<int64_t>(fixture.rate * test.ms / 1000.0 + fixture.delay) - fixture.delay;
    const std::vector<double> samples = ReadAllSamples(source.Get(), 8192);
    const size_t offset = static_cast<size_t>((first + ovmp3test::UntrimmedLead(fixture)) * fixture.channels);
    ASSERT_EQ(samples.size(), expected.size() - offset);
    EXPECT_LE(LargestDifference(samples, expected, offset, samples.size()), kTolerance);
  }
}

// The seek time comes from the host, so it reads the same whatever the user's decimal
// separator is: each text lands on 1500.5 ms.
void ExpectSeekTimeReadAlike() {
  const Fixture& fixture = FixtureNamed(L"cbr128_44k_stereo");
  const std::vector<double> expected = ExpectedSamples(fixture);
  const int64_t first = static_cast<int64_t>(fixture.rate * 1500.5 / 1000.0 + fixture.delay) - fixture.delay;
  const size_t offset = static_cast<size_t>((first + ovmp3test::UntrimmedLead(fixture)) * fixture.channels);
  for (const wchar_t* text : {L"1500.5", L"1500,5", L"1500.500"}) {
    SCOPED_TRACE(ovmodtest::Narrow(text));
    PluginObject<OVInputSource> source(Plugin().CreateInputSource());
    ASSERT_EQ(source->Open(fixture.Path().c_str()), 0);
    ASSERT_EQ(source->Set(3, text), 0);
    const std::vector<double> samples = ReadAllSamples(source.Get(), 8192);
    ASSERT_EQ(samples.size(), expected.size() - offset);
    EXPECT_LE(LargestDifference(samples, expected, offset, samples.size()), kTolerance);
  }
}

TEST_F(Mp3InputSourceDecode, SeekTimeReadsAlikeWithEitherSeparator) { ExpectSeekTimeReadAlike(); }

// The separator is found once per process (the plug-in's own copy included), so the
// comma case runs in a child process that switches the C run time to a comma locale
// before the plug-in is loaded.
TEST(Mp3InputSourceLocale, SeekTimeReadsAlikeUnderACommaLocale_ChildProcess) {
  if (!ovtest::InOwnProcess("OV_MP3_SEEK_COMMA_CHILD")) return;
  ASSERT_TRUE(ovtest::SwitchToCommaLocale()) << "no comma locale available";
  ASSERT_EQ(OVString::GetDecimalSeparator(), L',');
  ExpectSeekTimeReadAlike();
}

TEST_F(Mp3InputSourceDecode, SeekingBackAfterTheEndPlaysAgain) {
  const Fixture& fixture = FixtureNamed(L"vbr_v2_44k_stereo");
  PluginObject<OVInputSource> source(Plugin().CreateInputSource());
  ASSERT_EQ(source->Open(fixture.Path().c_str()), 0);
  ReadAllSamples(source.Get(), 65536);
  double block[64];
  ASSERT_EQ(source->Read(block, sizeof(block)), 0);
  ASSERT_EQ(source->Set(3, L"500"), 0);
  const std::vector<double> samples = ReadAllSamples(source.Get(), 65536);
  const std::vector<double> expected = ExpectedSamples(fixture);
  const size_t offset = static_cast<size_t>(fixture.rate / 2 * fixture.channels);
  ASSERT_EQ(samples.size(), expected.size() - offset);
  EXPECT_LE(LargestDifference(samples, expected, offset, samples.size()), kTolerance);
}

TEST_F(Mp3InputSourceDecode, SmallFirstReadsOfAGaplessFileGiveTheFirstSamples) {
  // The hold-back is above 0 before anything is decoded: the first Read must copy the
  // samples, never a negative amount.
  const Fixture& fixture = FixtureNamed(L"cbr128_44k_stereo");
  PluginObject<OVInputSource> source(Plugin().CreateInputSource());
  ASSERT_EQ(source->Open(fixture.Path().c_str()), 0);
  const std::vector<double> expected = ExpectedSamples(fixture);
  std::vector<double> samples;
  double block[3];
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(source->Read(block, sizeof(block)), static_cast<int>(sizeof(block)));
    samples.insert(samples.end(), block, block + 3);
  }
  EXPECT_LE(LargestDifference(samples, expected, 0, samples.size()), kTolerance);
}

TEST_F(Mp3InputSourceDecode, Layer1StreamIsRefusedWithItsReason) {
  PluginObject<OVInputSource> source(Plugin().CreateInputSource());
  EXPECT_EQ(source->Open(FixtureNamed(L"layer1").Path().c_str()), -1);
  EXPECT_EQ(GetSourceInfo(source.Get(), 11), L"MPEG plugin does not support MPEG layer 1 files.");
}

TEST_F(Mp3InputSourceDecode, FixedAnswersAndUnknownCodes) {
  PluginObject<OVInputSource> source(Plugin().CreateInputSource());
  ASSERT_EQ(source->Open(FixtureNamed(L"vbr_v2_44k_stereo").Path().c_str()), 0);
  struct Case {
    int code;
    const wchar_t* answer;
  };
  const Case cases[] = {
      {2, L"Auralith MPEG Plugin"},
      {4, L"MP3; MP3 Audio File (*.MP3);MPGA; MPEG Audio File (*.MPGA)"},
      {24, L"4"},
      {25, L"LAME"},
      {28, L"0"},
      {29, L"1"},
      {3, nullptr},
      {11, nullptr},
      {99, nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.code);
    EXPECT_EQ(GetSourceInfo(source.Get(), test.code, L"(none)"), test.answer != nullptr ? test.answer : L"(none)");
  }
  EXPECT_EQ(source->Control(4, nullptr, 0), 1);
  EXPECT_EQ(source->Control(2, nullptr, 0), -1);  // a local file cannot be aborted
  EXPECT_EQ(source->Control(7, nullptr, 0), -1);
  EXPECT_EQ(source->Set(4, L"1"), -1);
}

TEST_F(Mp3InputSourceDecode, NeverOpenedSourceIsDestroyedAndMissingFileRefused) {
  PluginObject<OVInputSource> unopened(Plugin().CreateInputSource());
  ASSERT_TRUE(unopened);
  double block[4];
  EXPECT_EQ(unopened->Read(block, sizeof(block)), -1);
  unopened.Reset();
  PluginObject<OVInputSource> missing(Plugin().CreateInputSource());
  EXPECT_EQ(missing->Open((ovmodtest::MakeScratchFolder() + L"none.mp3").c_str()), -1);
}

// A host whose readers serve one file's bytes from memory, counted while they live.
class CountingHost final : public OVPluginHost {
 public:
  explicit CountingHost(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  OVReader* OpenReader(const wchar_t*, bool) override { return new CountedReader(bytes_, &live_); }
  bool GetProgramFolder(wchar_t*) override { return false; }
  bool GetTempFilename(wchar_t*, const wchar_t*, const wchar_t*, bool) override { return false; }
  void Destroy(int) override {}
  int GetLiveReaders() const { return live_; }

 private:
  class CountedReader final : public OVReaderBase {
   public:
    CountedReader(const std::vector<uint8_t>& bytes, int* live)
        : inner_(new ovmp3test::MemoryReader(bytes, false)), live_(live) {
      ++*live_;
    }
    bool Open() override { return inner_->Open(); }
    int Read(void* buffer, int bytes) override { return inner_->Read(buffer, bytes); }
    int64_t GetSize() override { return inner_->GetSize(); }
    int64_t GetPosition() override { return inner_->GetPosition(); }
    int64_t Seek(int64_t offset, int origin) override { return inner_->Seek(offset, origin); }

   private:
    ~CountedReader() override { --*live_; }
    ovmp3::ReaderOwner inner_;
    int* live_;
  };

  std::vector<uint8_t> bytes_;
  int live_ = 0;
};

TEST_F(Mp3InputSourceDecode, DestroyWithoutFreeingLetsTheReaderGo) {
  CountingHost host(ovtest::ReadFileBytes(FixtureNamed(L"cbr128_44k_stereo").Path()));
  auto make = reinterpret_cast<OVGetInputSourceExport>(
      reinterpret_cast<void*>(GetProcAddress(Plugin().GetModule(), "GetInputSource")));
  ASSERT_NE(make, nullptr);
  OVInputSource* source = make(&host);
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(source->Open(L"memory.mp3"), 0);
  double block[256];
  ASSERT_GT(source->Read(block, sizeof(block)), 0);
  EXPECT_EQ(host.GetLiveReaders(), 1);
  // Flag 0: the object stays, its reader and buffers are gone, and it answers as a
  // source that was never opened.
  source->Destroy(0);
  EXPECT_EQ(host.GetLiveReaders(), 0);
  EXPECT_LE(source->Read(block, sizeof(block)), 0);
  EXPECT_EQ(source->DecodeMore(), -1);
  EXPECT_EQ(source->Set(3, L"100"), -1);
  EXPECT_EQ(GetSourceInfo(source, 12, L"(none)"), L"(none)");
  source->Destroy(1);
  EXPECT_EQ(host.GetLiveReaders(), 0);
}

// The tag frame of a LAME file without its frame count: the Info tag's fields are read
// by its flags, so the count's four bytes go and the frame keeps its length with four
// zero bytes at its end.
std::vector<uint8_t> WithoutFrameCount(std::vector<uint8_t> bytes, int64_t tagFrame, int64_t audioStart) {
  const size_t info = static_cast<size_t>(tagFrame) + 36;  // MPEG-1 stereo: header and side information
  EXPECT_EQ(std::string(bytes.begin() + info, bytes.begin() + info + 4), "Info");
  EXPECT_NE(bytes[info + 7] & 1, 0);
  bytes[info + 7] &= 0xFE;
  bytes.insert(bytes.begin() + audioStart, 4, 0);
  bytes.erase(bytes.begin() + info + 8, bytes.begin() + info + 12);
  return bytes;
}

TEST_F(Mp3InputSourceDecode, FileCutShortKeepsItsEndAndCountsOnlyTheFramesItDecodes) {
  // A broken download ends in the middle of a frame, or after fewer frames than the
  // tag counts. The frame cut off is never decoded, so the total (info code 12) must not
  // count it: the host's length would otherwise never be reached. The encoder's padding
  // went with the lost frames, so the end is audio and is kept, as mpg123 keeps it: the
  // samples are all the frames left decode to after the delays (the native decodes of
  // such files are compared in EveryFixtureDecodesAsMpg123WithGaplessTrimming).
  const Fixture& fixture = FixtureNamed(L"cbr128_44k_stereo");
  const std::vector<uint8_t> counted = ovtest::ReadFileBytes(fixture.Path());
  const std::vector<uint8_t> uncounted = WithoutFrameCount(counted, fixture.tagFrame, fixture.audioStart);
  std::vector<int64_t> frames;
  {
    ovmp3test::MemoryReader* reader = new ovmp3test::MemoryReader(counted, false);
    ovmp3::ReaderOwner owner(reader);
    Mp3Scanner scanner;
    ASSERT_EQ(scanner.Scan(reader), 0);
    ASSERT_EQ(scanner.CompleteIndex(reader), fixture.frames);
    for (int i = 0; i < scanner.GetIndexCount(); ++i) frames.push_back(scanner.GetIndexAt(i));
  }
  frames.push_back(fixture.audioEnd);
  struct Case {
    const char* what;
    const std::vector<uint8_t>* bytes;
    int whole;  // frames kept whole
    int extra;  // bytes of the next frame
    bool cutShort;
  };
  const int all = static_cast<int>(fixture.frames);
  const Case cases[] = {
      {"counted, cut inside frame 41", &counted, 40, 100, true},
      {"counted, cut inside frame 42", &counted, 41, 100, true},
      {"counted, the last frame lost whole", &counted, all - 1, 0, true},
      {"counted, whole", &counted, all, 0, false},
      {"without a count, cut inside frame 41", &uncounted, 40, 100, true},
      {"without a count, cut inside the last frame", &uncounted, all - 1, 200, true},
      {"without a count, whole", &uncounted, all, 0, false},
  };
  const std::vector<double> expected = ExpectedSamples(fixture);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The uncounted file's frames stand where the counted file's do.
    const int64_t end = frames[static_cast<size_t>(c.whole)] + c.extra;
    std::vector<uint8_t> cut(c.bytes->begin(), c.bytes->begin() + static_cast<std::ptrdiff_t>(end));
    CountingHost host(cut);
    auto make = reinterpret_cast<OVGetInputSourceExport>(
        reinterpret_cast<void*>(GetProcAddress(Plugin().GetModule(), "GetInputSource")));
    PluginObject<OVInputSource> source(make(&host));
    ASSERT_EQ(source->Open(L"cut.mp3"), 0);
    const int64_t total = GetSourceInfo(source.Get(), 12).ToInt64();
    const int64_t decoded = static_cast<int64_t>(c.whole) * 1152 - fixture.delay;
    EXPECT_EQ(total, c.cutShort ? decoded - Mp3Scanner::kLayer3DecoderDelay : decoded - fixture.padding);
    const std::vector<double> samples = ReadAllSamples(source.Get(), 8192);
    EXPECT_EQ(static_cast<int64_t>(samples.size()), total * fixture.channels);
    ASSERT_LE(samples.size(), expected.size());
    EXPECT_LE(LargestDifference(samples, expected, 0, samples.size()), kTolerance);
  }
}

// A file cut inside its last frame, with end tags written behind it afterwards: the
// audio ends where the tags begin, so their bytes never complete the frame. The total
// (info code 12, what a host's progress counts against) is what is delivered, and both
// are what mpg123 decodes of the same file.
TEST_F(Mp3InputSourceDecode, FileCutInsideItsLastFrameEndsBeforeItsEndTags) {
  struct Case {
    const wchar_t* fixture;
    const char* behind;
  };
  const Case cases[] = {
      {L"cut_last_frame", "nothing"},
      {L"cut_last_frame_id3v1", "an ID3v1 tag"},
      {L"cut_last_frame_ape", "an APE tag"},
      {L"cut_last_frame_id3v1_ape", "an ID3v1 and an APE tag"},
  };
  for (const Case& c : cases) {
    const Fixture& fixture = FixtureNamed(c.fixture);
    SCOPED_TRACE(ovmodtest::Narrow(fixture.name) + ": " + c.behind + " behind the cut");
    ASSERT_TRUE(fixture.cut);
    PluginObject<OVInputSource> source(Plugin().CreateInputSource());
    ASSERT_EQ(source->Open(fixture.Path().c_str()), 0);
    const int64_t total = GetSourceInfo(source.Get(), 12).ToInt64();
    const std::vector<double> samples = ReadAllSamples(source.Get(), 8192);
    const std::vector<double> expected = ExpectedSamples(fixture);
    EXPECT_EQ(total, fixture.samples);
    EXPECT_EQ(static_cast<int64_t>(samples.size()), total * fixture.channels) << "delivered against the total";
    EXPECT_EQ(samples.size(), expected.size()) << "delivered against mpg123";
    EXPECT_LE(LargestDifference(samples, expected, 0, std::min(samples.size(), expected.size())), kTolerance);
  }
}

}  // namespace
