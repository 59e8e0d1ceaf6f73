// The scanner over fixtures made by lame and wrapped by the generator, and over bytes
// built here for the edge cases: leading data, the Xing tag read by its flags, the
// five-frame sync, the end tags, the estimate, and damaged input.

#include <gtest/gtest.h>

#include "mp3plugin/Mp3PluginTestSupport.h"
#include "mp3plugin/scanner/Mp3Scanner.h"
#include "testing/OVMutations.h"

namespace {

using ovmp3test::AllFixtures;
using ovmp3test::Fixture;
using ovmp3test::FixtureNamed;
using ovmp3test::FramesOf;
using ovmp3test::MemoryReader;

std::vector<uint8_t> FixtureBytes(const wchar_t* name) { return ovtest::ReadFileBytes(FixtureNamed(name).Path()); }

ovmp3::ReaderOwner Over(std::vector<uint8_t> bytes, bool internet = false) {
  return ovmp3::ReaderOwner(new MemoryReader(std::move(bytes), internet));
}

TEST(Mp3Scanner, EveryFixtureAgreesWithWhatTheGeneratorAndMutagenKnow) {
  for (const Fixture& fixture : AllFixtures()) {
    SCOPED_TRACE(ovmodtest::Narrow(fixture.name));
    ovmp3::ReaderOwner reader = Over(ovtest::ReadFileBytes(fixture.Path()));
    Mp3Scanner scanner;
    ASSERT_EQ(scanner.Scan(reader.Get()), 0);
    EXPECT_EQ(scanner.GetFirstFrame().versionCode, fixture.versionCode);
    EXPECT_EQ(scanner.GetFirstFrame().layer, fixture.layer);
    EXPECT_EQ(scanner.GetFirstFrame().sampleRate, fixture.rate);
    EXPECT_EQ(scanner.GetFirstFrame().channels, fixture.channels);
    EXPECT_EQ(reader->GetPosition(), scanner.GetAudioStart());
    if (fixture.layer == 1) continue;
    EXPECT_EQ(scanner.GetTagFramePosition(), fixture.tagFrame);
    EXPECT_EQ(scanner.GetAudioStart(), fixture.audioStart);
    EXPECT_EQ(scanner.GetAudioEnd(), fixture.audioEnd);
    EXPECT_EQ(scanner.GetEncoderDelay(), fixture.delay);
    EXPECT_EQ(scanner.GetEncoderPadding(), fixture.padding);
    EXPECT_EQ(scanner.IsVbr(), fixture.Vbr());
    EXPECT_EQ(scanner.HasEndID3v1(), fixture.id3v1);
    // Every frame after the tag frame, as the Xing frame count says (a Layer II stream:
    // as many as mpg123 decodes).
    EXPECT_EQ(scanner.CompleteIndex(reader.Get()), fixture.frames);
    if (fixture.itunesDelay < 0) {
      EXPECT_EQ(scanner.GetTotalSamples(reader.Get(), true, false), fixture.samples);
    }
  }
}

TEST(Mp3Scanner, TwoLeadingID3v2TagsAreSkippedAndTheFirstDescribed) {
  const Fixture& fixture = FixtureNamed(L"two_id3v2");
  const std::vector<uint8_t> bytes = ovtest::ReadFileBytes(fixture.Path());
  ovmp3::ReaderOwner reader = Over(bytes);
  Mp3Scanner scanner;
  ASSERT_EQ(scanner.Scan(reader.Get()), 0);
  EXPECT_EQ(scanner.GetID3v2Position(), 0);
  const int first = ((bytes[6] & 0x7F) << 21 | (bytes[7] & 0x7F) << 14 | (bytes[8] & 0x7F) << 7 | (bytes[9] & 0x7F)) + 10;
  EXPECT_EQ(scanner.GetID3v2Size(), first);
  EXPECT_LT(first, fixture.tagFrame);
}

TEST(Mp3Scanner, SmallSourceIsScannedWhenItHoldsFiveFramesInARow) {
  // The tag frame and eleven frames of 418 bytes: a short local file like any other.
  std::vector<uint8_t> bytes = FixtureBytes(L"cbr128_44k_stereo");
  bytes.resize(5000);
  Mp3Scanner scanner;
  ovmp3::ReaderOwner local = Over(bytes);
  ASSERT_EQ(scanner.Scan(local.Get()), 0);
  EXPECT_EQ(scanner.GetAudioStart(), FixtureNamed(L"cbr128_44k_stereo").audioStart);
  EXPECT_EQ(scanner.GetEncoderDelay(), 576);
  EXPECT_EQ(scanner.Scan(nullptr), -1);
  ovmp3::ReaderOwner internet = Over(bytes, true);
  ASSERT_EQ(scanner.Scan(internet.Get()), 0);
  EXPECT_EQ(scanner.GetFirstFrame().sampleRate, 44100);
  // A live source is not searched for a Xing tag: its first frame is the tag frame.
  EXPECT_EQ(scanner.GetAudioStart(), 0);
  EXPECT_EQ(scanner.GetDuration(), 0);
  // Four frame headers, the tag frame's among them: no run of five, from a file or from
  // the internet.
  bytes.resize(418 * 3 + 100);
  ovmp3::ReaderOwner fewLocal = Over(bytes);
  EXPECT_EQ(scanner.Scan(fewLocal.Get()), -1);
  ovmp3::ReaderOwner fewInternet = Over(bytes, true);
  EXPECT_EQ(scanner.Scan(fewInternet.Get()), -1);
}

TEST(Mp3Scanner, EncoderNameIsCutAtTheFirstByteOutsideItsRange) {
  const Fixture& fixture = FixtureNamed(L"vbr_v2_44k_stereo");
  struct Case {
    const char name[5];
    const wchar_t* expected;
    int delay;
  };
  const Case cases[] = {{"LAME", L"LAME", 576}, {"La\x01X", L"La", 0}, {"FIIS", L"FIIS", 576}, {"\x01" "ABC", L"", 0}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.expected);
    std::vector<uint8_t> bytes = ovtest::ReadFileBytes(fixture.Path());
    // The LAME part follows the four Xing fields (all flags set) of the stereo MPEG-1 frame.
    memcpy(bytes.data() + 36 + 120, test.name, 4);
    ovmp3::ReaderOwner reader = Over(bytes);
    Mp3Scanner scanner;
    ASSERT_EQ(scanner.Scan(reader.Get()), 0);
    EXPECT_EQ(scanner.GetEncoderName(), test.expected);
    EXPECT_EQ(scanner.GetEncoderDelay(), test.delay);
  }
}

TEST(Mp3Scanner, InfoTagGivesGaplessValuesButFramesAreEstimated) {
  const Fixture& fixture = FixtureNamed(L"cbr128_44k_stereo");
  std::vector<uint8_t> bytes = ovtest::ReadFileBytes(fixture.Path());
  // Without the frame count in the tag the frames are counted: the same duration.
  ovmp3::ReaderOwner reader = Over(bytes);
  Mp3Scanner scanner;
  ASSERT_EQ(scanner.Scan(reader.Get()), 0);
  EXPECT_EQ(fixture.xing, L"Info");
  EXPECT_EQ(scanner.GetEncoderDelay(), 576);
  EXPECT_GT(scanner.GetIndexCount(), 0);  // the estimate indexed the first frames
  const int expected = static_cast<int>(fixture.xingFrames * 1152 * 1000.0 / 44100);
  EXPECT_NEAR(scanner.GetDuration(), expected, 30);
  EXPECT_EQ(scanner.GetBitRate(), 128);
}

TEST(Mp3Scanner, XingFrameCountTheAudioCannotHoldGivesWayToTheEstimate) {
  const Fixture& fixture = FixtureNamed(L"vbr_v2_44k_stereo");
  const int expected = static_cast<int>(fixture.xingFrames * 1152 * 1000.0 / 44100);
  struct Case {
    uint32_t frames;
    bool taken;
  };
  const Case cases[] = {
      {static_cast<uint32_t>(fixture.xingFrames), true},
      {2000000, false},
      {0xFF00002Fu, false},
      {0xFFFFFFFFu, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    std::vector<uint8_t> bytes = ovtest::ReadFileBytes(fixture.Path());
    // The frame count follows the tag's name and flags in the stereo MPEG-1 frame.
    ASSERT_EQ(memcmp(bytes.data() + 36, "Xing", 4), 0);
    const uint8_t count[4] = {static_cast<uint8_t>(c.frames >> 24), static_cast<uint8_t>(c.frames >> 16),
                              static_cast<uint8_t>(c.frames >> 8), static_cast<uint8_t>(c.frames)};
    memcpy(bytes.data() + 44, count, 4);
    ovmp3::ReaderOwner reader = Over(bytes);
    Mp3Scanner scanner;
    ASSERT_EQ(scanner.Scan(reader.Get()), 0);
    EXPECT_NEAR(scanner.GetDuration(), expected, c.taken ? 1 : 100);
    EXPECT_EQ(scanner.GetIndexCount() > 0, !c.taken) << "the estimate indexes the first frames";
    EXPECT_GT(scanner.GetBitRate(), 32);
    EXPECT_LT(scanner.GetBitRate(), 320);
  }
}

TEST(Mp3Scanner, FirstFrameNeedsFiveFramesInARow) {
  const std::vector<std::vector<uint8_t>> frames = FramesOf(L"cbr128_44k_stereo");
  ASSERT_GT(frames.size(), 20u);
  // A sync word with three frames behind it, junk, then the real stream.
  std::vector<uint8_t> bytes(300, 0x11);
  for (int i = 0; i < 4; ++i) bytes.insert(bytes.end(), frames[i].begin(), frames[i].end());
  const size_t decoy = 300;
  bytes.insert(bytes.end(), 700, 0x22);
  const size_t real = bytes.size();
  for (size_t i = 0; i < frames.size(); ++i) bytes.insert(bytes.end(), frames[i].begin(), frames[i].end());
  ovmp3::ReaderOwner reader = Over(bytes);
  Mp3Scanner scanner;
  ASSERT_EQ(scanner.Scan(reader.Get()), 0);
  EXPECT_NE(scanner.GetAudioStart(), static_cast<int64_t>(decoy));
  EXPECT_EQ(scanner.GetAudioStart(), static_cast<int64_t>(real));
}

TEST(Mp3Scanner, FirstFrameSearchReadsAtMost229376Bytes) {
  const std::vector<std::vector<uint8_t>> frames = FramesOf(L"cbr128_44k_stereo");
  // The search window (14,336 bytes) moves by 4096 bytes; the last window read within
  // the limit offers candidates up to 52 x 4096 + 4095 bytes from the start.
  struct Case {
    size_t junk;
    bool found;
  };
  const Case cases[] = {{1000, true}, {217000, true}, {217087, true}, {217088, false}, {225000, false}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.junk);
    std::vector<uint8_t> bytes(test.junk, 0x55);
    for (size_t i = 1; i < frames.size(); ++i) bytes.insert(bytes.end(), frames[i].begin(), frames[i].end());
    ovmp3::ReaderOwner reader = Over(bytes);
    Mp3Scanner scanner;
    ASSERT_EQ(scanner.Scan(reader.Get()), test.found ? 0 : -1);
    if (test.found) {
      EXPECT_EQ(scanner.GetAudioStart(), static_cast<int64_t>(test.junk));
    }
  }
}

TEST(Mp3Scanner, MonoAndStereoFramesNeverMatchInTheIndex) {
  const std::vector<std::vector<uint8_t>> stereo = FramesOf(L"cbr128_44k_stereo");
  // The mono fixture is at 48 kHz: make one of 44.1 kHz mono frames by changing the
  // mode bits of stereo frames (their bodies do not matter to the index).
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < 30; ++i) bytes.insert(bytes.end(), stereo[i].begin(), stereo[i].end());
  std::vector<std::vector<uint8_t>> mono(stereo.begin() + 30, stereo.begin() + 40);
  for (auto& frame : mono) {
    frame[3] |= 0xC0;
    bytes.insert(bytes.end(), frame.begin(), frame.end());
  }
  for (size_t i = 40; i < stereo.size(); ++i) bytes.insert(bytes.end(), stereo[i].begin(), stereo[i].end());
  ovmp3::ReaderOwner reader = Over(bytes);
  Mp3Scanner scanner;
  ASSERT_EQ(scanner.Scan(reader.Get()), 0);
  EXPECT_EQ(scanner.CompleteIndex(reader.Get()), static_cast<int>(stereo.size()) - 10);
}

TEST(Mp3Scanner, LocateSampleGoesTwelveFramesBackAndStartsOverNearTheBeginning) {
  const Fixture& fixture = FixtureNamed(L"vbr_v2_44k_stereo");
  ovmp3::ReaderOwner reader = Over(ovtest::ReadFileBytes(fixture.Path()));
  Mp3Scanner scanner;
  ASSERT_EQ(scanner.Scan(reader.Get()), 0);
  int64_t bytes = -1;
  int64_t skip = -1;
  EXPECT_EQ(scanner.LocateSample(reader.Get(), 5000, bytes, skip, 12), scanner.GetAudioStart());
  EXPECT_EQ(bytes, 0);
  EXPECT_EQ(skip, 5000);
  const int64_t position = scanner.LocateSample(reader.Get(), 40 * 1152 + 17, bytes, skip, 12);
  EXPECT_EQ(position, scanner.GetIndexAt(28));
  EXPECT_EQ(bytes, scanner.GetIndexAt(40) - scanner.GetIndexAt(28));
  EXPECT_EQ(skip, 17);
}

TEST(Mp3Scanner, DamagedInputNeverCrashesOrHangs) {
  // A small ID3v2 tag, the Xing frame and five frames of a real file, then zeros up to
  // the size a local source needs; the sweep changes the first part.
  const std::vector<uint8_t> file = FixtureBytes(L"cbr128_44k_stereo");
  std::vector<uint8_t> head = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
  head.resize(30, 0);
  head.insert(head.end(), file.begin(), file.begin() + 2600);
  const std::vector<ovtest::SizeField> sizes = {{6, 4, true, 0x7F7F7F7F}, {30 + 36 + 8, 4, true}};
  ovtest::ForEachMutation(head, sizes, [](const std::vector<uint8_t>& input) {
    std::vector<uint8_t> bytes = input;
    bytes.resize(std::max<size_t>(bytes.size(), 0) + 6000, 0);
    ovmp3::ReaderOwner reader = Over(bytes);
    Mp3Scanner scanner;
    if (scanner.Scan(reader.Get()) != 0) return;
    scanner.CompleteIndex(reader.Get());
    int64_t preRoll = 0;
    int64_t skip = 0;
    scanner.LocateSample(reader.Get(), 3000, preRoll, skip, 12);
    EXPECT_LE(scanner.GetAudioEnd(), static_cast<int64_t>(bytes.size()));
  });
}

}  // namespace
