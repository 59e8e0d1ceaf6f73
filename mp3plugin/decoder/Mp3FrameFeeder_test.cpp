// The frame feeder over frames cut from a lame fixture: the same samples whatever the
// chunking, foreign frames passed over, the output room checked.

#include <gtest/gtest.h>

#include "mp3plugin/Mp3PluginTestSupport.h"
#include "mp3plugin/decoder/Mp3FrameFeeder.h"

namespace {

using ovmp3test::FixtureNamed;

// The copy holds only the bytes from audioStart up to audioEnd, so that a test can cut it and
// splice it with other streams.
std::vector<uint8_t> AudioOf(const wchar_t* name) {
  const auto& fixture = FixtureNamed(name);
  const std::vector<uint8_t> bytes = ovtest::ReadFileBytes(fixture.Path());
  return std::vector<uint8_t>(bytes.begin() + fixture.audioStart, bytes.begin() + fixture.audioEnd);
}

// Feeds bytes in chunks of the given sizes (cycled) and decodes everything.
std::vector<double> Decode(const std::vector<uint8_t>& bytes, const std::vector<int>& sizes, int rate, int channels,
                           int* frames) {
  Mp3FrameFeeder feeder;
  std::vector<double> out;
  // DecodeFrame counts its room in bytes and writes doubles: 18432 / 8 = 2304 of them, one frame
  // of 1152 samples in two channels.
  std::vector<double> frame(Mp3FrameFeeder::kMaxFrameOutputBytes / 8);
  size_t at = 0;
  size_t next = 0;
  *frames = 0;
  for (;;) {
    int written = 0;
    int bitRate = 0;
    // Version code 10 with layer 3 asks for MPEG-1 Layer III frames. The feeder is asked before
    // the first chunk is queued, so the empty queue is covered as well.
    const int result = feeder.DecodeFrame(frame.data(), Mp3FrameFeeder::kMaxFrameOutputBytes, 10, 3, rate, channels,
                                          &bitRate, &written);
    EXPECT_NE(result, -1);
    if (result == 0) {
      ++*frames;
      out.insert(out.end(), frame.begin(), frame.begin() + written / 8);
      // All the whole frames in the queue are taken before more bytes go in. Only a result of 1 is
      // meant to reach the feeding below.
      continue;
    }
    // The feeder wants more and nothing is left, so a frame cut off at the end of the stream is
    // not counted.
    if (at >= bytes.size()) break;
    // Sizes {1, 3, 700} give chunks of 1, 3, 700, 1, 3 and so on, the last one cut to what
    // remains.
    const size_t size = std::min(bytes.size() - at, static_cast<size_t>(sizes[next++ % sizes.size()]));
    EXPECT_EQ(feeder.AddChunk(bytes.data() + at, static_cast<int>(size)), 1);
    at += size;
  }
  return out;
}

TEST(Mp3FrameFeeder, SplitHeadersAndBodiesDecodeAsWholeFrames) {
  const std::vector<uint8_t> audio = AudioOf(L"vbr_v2_44k_stereo");
  int wholeFrames = 0;
  const std::vector<double> whole = Decode(audio, {1 << 20}, 44100, 2, &wholeFrames);
  EXPECT_EQ(wholeFrames, FixtureNamed(L"vbr_v2_44k_stereo").xingFrames);
  EXPECT_EQ(whole.size(), static_cast<size_t>(wholeFrames) * 1152 * 2);
  // Two-byte chunks split every header; 150-byte chunks split bodies across three.
  for (const std::vector<int>& sizes : {std::vector<int>{2}, std::vector<int>{150}, std::vector<int>{1, 3, 700}}) {
    int frames = 0;
    // The doubles must match exactly: the library is handed whole frames only, so the chunking
    // never reaches it.
    EXPECT_EQ(Decode(audio, sizes, 44100, 2, &frames), whole);
    EXPECT_EQ(frames, wholeFrames);
  }
}

TEST(Mp3FrameFeeder, FramesOfAnotherRateAreSkippedAsGarbage) {
  const std::vector<uint8_t> stereo = AudioOf(L"cbr128_44k_stereo");
  const std::vector<uint8_t> other = AudioOf(L"vbr_v4_32k_stereo");
  // Ten frames' worth of the 44.1 kHz stream, the 32 kHz stream, then the rest.
  std::vector<uint8_t> mixed(stereo.begin(), stereo.begin() + 4180);
  mixed.insert(mixed.end(), other.begin(), other.end());
  mixed.insert(mixed.end(), stereo.begin() + 4180, stereo.end());
  int frames = 0;
  Decode(mixed, {4096}, 44100, 2, &frames);
  // The 32 kHz headers fail the sample rate check and are never fed to the library, so the count
  // is that of the 44.1 kHz stream alone.
  EXPECT_EQ(frames, FixtureNamed(L"cbr128_44k_stereo").xingFrames);
  int mono = 0;
  // Asked for one channel, the feeder passes over every stereo header and just keeps wanting
  // input, which is not an error.
  Decode(stereo, {4096}, 44100, 1, &mono);
  EXPECT_EQ(mono, 0);
}

TEST(Mp3FrameFeeder, FirstFrameWhoseReservoirIsMissingFailsAndTheNextDecodes) {
  struct Case {
    const wchar_t* fixture;
    bool firstFails;
  };
  const Case cases[] = {{L"cut_stream", true}, {L"cbr128_44k_stereo", false}};
  // Both cases share the feeder, so the second one starts with the first one's history, which
  // Reset has to drop.
  Mp3FrameFeeder feeder;
  for (const Case& test : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(test.fixture));
    // Also after a Reset, as after a seek.
    feeder.Reset();
    const std::vector<uint8_t> audio = AudioOf(test.fixture);
    feeder.AddChunk(audio.data(), static_cast<int>(audio.size()));
    std::vector<double> frame(Mp3FrameFeeder::kMaxFrameOutputBytes / 8);
    std::vector<int> results;
    for (int i = 0; i < 3; ++i) {
      int written = 0;
      int bitRate = 0;
      // A refused first frame is still consumed and fed, so the next call moves on to the second
      // frame and finds its reservoir.
      results.push_back(feeder.DecodeFrame(frame.data(), Mp3FrameFeeder::kMaxFrameOutputBytes, 10, 3, 44100, 2,
                                           &bitRate, &written));
      EXPECT_EQ(written, results.back() == 0 ? 1152 * 2 * 8 : 0);
    }
    EXPECT_EQ(results, (std::vector<int>{test.firstFails ? -1 : 0, 0, 0}));
  }
}

TEST(Mp3FrameFeeder, TooLittleRoomIsRefused) {
  Mp3FrameFeeder feeder;
  const std::vector<uint8_t> audio = AudioOf(L"cbr128_44k_stereo");
  feeder.AddChunk(audio.data(), 5000);
  std::vector<double> frame(4096);
  int written = 0;
  int bitRate = 0;
  // One byte under the 18432 needed. The room is checked before the queue is touched, so the same
  // feeder can decode that very frame below.
  EXPECT_EQ(feeder.DecodeFrame(frame.data(), 18431, 10, 3, 44100, 2, &bitRate, &written), -1);
  std::vector<double> room(Mp3FrameFeeder::kMaxFrameOutputBytes / 8);
  EXPECT_EQ(feeder.DecodeFrame(room.data(), Mp3FrameFeeder::kMaxFrameOutputBytes, 10, 3, 44100, 2, &bitRate, &written),
            0);
  EXPECT_EQ(bitRate, 128);
  EXPECT_EQ(written, 1152 * 2 * 8);
}

}  // namespace
