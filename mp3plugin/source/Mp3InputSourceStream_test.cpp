// Internet radio streams of the ICY kind from the local test server, through the built
// plug-in: the metadata blocks never reach the decoder, titles arrive with their
// positions, a raw header in the stream names the station, a long title is cut.

#include <gtest/gtest.h>

#include <cmath>

#include "mp3plugin/Mp3PluginTestSupport.h"
#include "testing/OVTestServer.h"

namespace {

using ovmp3test::ExpectedSamples;
using ovmp3test::FixtureNamed;
using ovmp3test::Plugin;

class Mp3InputSourceStream : public ovmp3test::PluginTest {};

std::wstring StreamUrl(const std::wstring& query) {
  return ovtest::ServerUrl(L"/icy/mp3plugin/vbr_v2_44k_stereo.mp3?" + query);
}

TEST_F(Mp3InputSourceStream, StreamDecodesWithoutItsMetadataAndKeepsTheTitles) {
  const std::wstring url = StreamUrl(L"metaint=4096&titles=First%20Song|Second%20Song");
  ASSERT_FALSE(url.empty());
  PluginObject<OVInputSource> source(Plugin().CreateInputSource());
  ASSERT_EQ(source->Open(url.c_str()), 0);
  EXPECT_EQ(GetSourceInfo(source.Get(), 8), L"44100");
  const std::vector<double> samples = ReadAllSamples(source.Get(), 32768);
  // A live stream is not searched for the Xing frame: it is decoded as a silent frame,
  // and nothing is trimmed but the decoder's delay. The audio that follows is the file's.
  const auto& fixture = FixtureNamed(L"vbr_v2_44k_stereo");
  const std::vector<double> expected = ExpectedSamples(fixture);
  const size_t offset = static_cast<size_t>(1152 + fixture.delay) * 2;
  ASSERT_GE(samples.size(), offset + expected.size());
  double largest = 0;
  for (size_t i = 0; i < expected.size(); ++i) largest = std::max(largest, std::fabs(samples[offset + i] - expected[i]));
  EXPECT_LE(largest, 1e-6);
  EXPECT_EQ(samples.size(), static_cast<size_t>((fixture.xingFrames + 1) * 1152 - 529) * 2);
  // The second title came in the fourth block: its start lies three intervals and
  // three blocks in.
  EXPECT_EQ(GetSourceInfo(source.Get(), 7), L"Second Song");
  EXPECT_EQ(GetSourceInfo(source.Get(), 16), L"1");
  EXPECT_EQ(source->Control(2, nullptr, 0), 0);  // a transfer can be aborted
}

TEST_F(Mp3InputSourceStream, RawHeaderNamesTheStationAndLongTitlesAreCut) {
  PluginObject<OVInputSource> raw(Plugin().CreateInputSource());
  ASSERT_EQ(raw->Open(StreamUrl(L"raw=1&metaint=8192").c_str()), 0);
  EXPECT_EQ(GetSourceInfo(raw.Get(), 7), L"Raw Radio");
  EXPECT_GT(ReadAllSamples(raw.Get(), 65536).size(), 100000u);

  PluginObject<OVInputSource> titled(Plugin().CreateInputSource());
  ASSERT_EQ(titled->Open(StreamUrl(L"metaint=8192&long=1").c_str()), 0);
  // Before the first title the station's name from the response header stands.
  EXPECT_EQ(GetSourceInfo(titled.Get(), 7), L"OV Test Radio");
  ReadAllSamples(titled.Get(), 65536);
  EXPECT_EQ(GetSourceInfo(titled.Get(), 7), std::wstring(255, L'L').c_str());
}

}  // namespace
