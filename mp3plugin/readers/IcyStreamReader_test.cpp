// The in-band title wrapper over streams built here: metadata blocks taken out of the
// audio, titles with the positions of their blocks, a raw ICY header inside the stream,
// seeks, long titles and damaged blocks.

#include <gtest/gtest.h>

#include <string>

#include "mp3plugin/Mp3PluginTestSupport.h"
#include "mp3plugin/readers/IcyStreamReader.h"
#include "testing/OVMutations.h"

namespace {

using ovmp3test::MemoryReader;

// Audio bytes that show where they came from.
std::vector<uint8_t> Audio(size_t count, uint8_t seed) {
  // The factor 7 is odd, so 256 neighbouring bytes all differ, and i >> 8 shifts the pattern for
  // each following 256. A byte lost, repeated or left in from a block therefore breaks the
  // comparison.
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return bytes;
}

// A metadata block: the length byte (16-byte units) and the text padded with zeros.
std::vector<uint8_t> Block(const std::string& text) {
  // Rounds up to whole units: the 41 characters of the Artist - Song text give 56 / 16 = 3 units,
  // a block of 49 bytes. An empty text gives a single zero byte. The count must fit one byte, so
  // the text may have at most 4080 characters.
  const size_t units = (text.size() + 15) / 16;
  std::vector<uint8_t> block(1 + units * 16, 0);
  block[0] = static_cast<uint8_t>(units);
  std::copy(text.begin(), text.end(), block.begin() + 1);
  return block;
}

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// Returns a raw pointer that the caller must own; the tests here hand it straight to a
// ReaderOwner.
IcyStreamReader* Wrap(std::vector<uint8_t> stream, std::vector<std::pair<std::wstring, std::wstring>> values) {
  return new IcyStreamReader(new MemoryReader(std::move(stream), true, std::move(values)), true);
}

std::vector<uint8_t> ReadAll(OVReader* reader, int block) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> buffer(static_cast<size_t>(block));
  // A read may deliver less than asked, so only the got bytes are kept; zero or a negative result
  // ends the loop.
  for (int got; (got = reader->Read(buffer.data(), block)) > 0;) out.insert(out.end(), buffer.begin(), buffer.begin() + got);
  return out;
}

// In stream offsets, the first audio ends at 8192, where the zero length byte stands. The second
// runs from 8193 to 16384, and the title block begins at 8192 + 1 + 8192 = 16385.
TEST(IcyStreamReader, EmptyFirstBlockIsConsumedAndTheNextExpectedOneIntervalLater) {
  const std::vector<uint8_t> first = Audio(8192, 1);
  const std::vector<uint8_t> second = Audio(8192, 2);
  const std::vector<uint8_t> third = Audio(5000, 3);
  std::vector<uint8_t> stream = first;
  stream.push_back(0);
  Append(stream, second);
  Append(stream, Block("StreamTitle='Artist - Song';StreamUrl='';"));
  Append(stream, third);
  ovmp3::ReaderOwner owner(Wrap(stream, {{L"icy-metaint", L"8192"}, {L"icy-name", L"Test Radio"}}));
  auto* reader = static_cast<IcyStreamReader*>(owner.Get());
  EXPECT_EQ(reader->GetTitle(), L"Test Radio");
  std::vector<uint8_t> audio(8192);
  ASSERT_EQ(reader->Read(audio.data(), 8192), 8192);
  EXPECT_EQ(audio, first);
  // The read stops exactly at the interval, with the length byte at 8192 not yet passed.
  EXPECT_EQ(reader->GetPosition(), 8192);
  std::vector<uint8_t> expected = second;
  Append(expected, third);
  // 3000 does not divide the interval, so a read also meets the title block partway through its
  // buffer.
  EXPECT_EQ(ReadAll(reader, 3000), expected);
  EXPECT_EQ(reader->GetBlockPositionAt(3), 16385);
  EXPECT_EQ(reader->GetTitle(), L"Artist - Song");
  ASSERT_EQ(reader->GetTitleCount(), 1);
  EXPECT_EQ(reader->GetTitlePositionAt(0), 16385);
  EXPECT_EQ(reader->GetTitlePosition(0), 16385);

  // Read again after a seek: the same audio, the block recorded once.
  ASSERT_EQ(reader->Seek(0, 0), 0);
  std::vector<uint8_t> all = first;
  Append(all, expected);
  EXPECT_EQ(ReadAll(reader, 1000), all);
  EXPECT_EQ(reader->GetTitleCount(), 1);
  // A seek into the second interval counts to the block from there.
  ASSERT_EQ(reader->Seek(10000, 0), 10000);
  // Positions count stream bytes, metadata included: 10000 lies 1807 bytes into the second audio,
  // which leaves 6385 bytes before the block at 16385.
  std::vector<uint8_t> rest(second.begin() + (10000 - 8193), second.end());
  Append(rest, third);
  EXPECT_EQ(ReadAll(reader, 777), rest);
}

// The header is 61 bytes long and is delivered as part of the data. The interval counts from its
// end, so the only byte taken out is the zero at 61 + 16000 = 16061.
TEST(IcyStreamReader, RawHeaderInTheStreamGivesTitleAndInterval) {
  const std::string header = "ICY 200 OK\r\nicy-name:Radio\r\nicy-metaint:16000\r\nicy-br:128\r\n\r\n";
  std::vector<uint8_t> stream(header.begin(), header.end());
  const std::vector<uint8_t> audio = Audio(20000, 9);
  Append(stream, std::vector<uint8_t>(audio.begin(), audio.begin() + 16000));
  stream.push_back(0);
  Append(stream, std::vector<uint8_t>(audio.begin() + 16000, audio.end()));
  ovmp3::ReaderOwner owner(Wrap(stream, {}));
  auto* reader = static_cast<IcyStreamReader*>(owner.Get());
  EXPECT_EQ(reader->GetTitle(), L"Radio");
  EXPECT_EQ(reader->GetMetadataInterval(), 16000);
  EXPECT_EQ(reader->GetHeaderLength(), static_cast<int>(header.size()));
  std::vector<uint8_t> expected(header.begin(), header.end());
  Append(expected, audio);
  EXPECT_EQ(ReadAll(reader, 4096), expected);
}

// The metadata text has 13 + 300 + 2 = 315 characters, so its block takes 20 units and 321 bytes.
// All of it must leave the audio even though the title kept is shorter.
TEST(IcyStreamReader, LongTitleIsCutTo255Bytes) {
  const std::string title(300, 'T');
  std::vector<uint8_t> stream = Audio(100, 4);
  Append(stream, Block("StreamTitle='" + title + "';"));
  Append(stream, Audio(50, 5));
  ovmp3::ReaderOwner owner(Wrap(stream, {{L"icy-metaint", L"100"}}));
  auto* reader = static_cast<IcyStreamReader*>(owner.Get());
  // 100 bytes before the block and 50 after it; the second run ends before another block is due.
  EXPECT_EQ(ReadAll(reader, 64).size(), 150u);
  EXPECT_EQ(reader->GetTitle(), std::wstring(255, L'T').c_str());
  OVString answer;
  OVStringSink sink(&answer);
  EXPECT_EQ(reader->AnswerInfo(7, &sink), 0);
  EXPECT_EQ(answer.GetLength(), 255);
  EXPECT_EQ(reader->AnswerInfo(5, &sink), -1);
}

// With neither a response value nor a raw header to give an interval, no byte may be taken for a
// length byte, and there is no title position to report.
TEST(IcyStreamReader, SourceWithoutIntervalPassesStraightThrough) {
  const std::vector<uint8_t> audio = Audio(3000, 6);
  ovmp3::ReaderOwner owner(Wrap(audio, {}));
  EXPECT_EQ(ReadAll(owner.Get(), 512), audio);
  EXPECT_EQ(static_cast<IcyStreamReader*>(owner.Get())->GetTitlePosition(0), -1);
}

// Undamaged, the stream has length bytes at 64, 161 and 226 and holds 232 bytes of audio in 299.
// The mutations start from this layout.
TEST(IcyStreamReader, DamagedStreamsNeverCrashOrHang) {
  std::vector<uint8_t> stream = Audio(64, 7);
  Append(stream, Block("StreamTitle='One';StreamUrl='';"));
  Append(stream, Audio(64, 8));
  stream.push_back(0);
  Append(stream, Audio(64, 9));
  Append(stream, Block("StreamTitle='Two';"));
  Append(stream, Audio(40, 10));
  ovtest::ForEachMutation(stream, {{64, 1, false, 255}}, [](const std::vector<uint8_t>& input) {
    ovmp3::ReaderOwner owner(Wrap(input, {{L"icy-metaint", L"64"}}));
    auto* reader = static_cast<IcyStreamReader*>(owner.Get());
    // Damage can change how much is taken for metadata, so no exact size is expected, only that
    // the reader never delivers more than the input held.
    EXPECT_LE(ReadAll(reader, 50).size(), input.size());
    // Offset 100 is three bytes into the second audio run when undamaged; in a damaged input it
    // may lie elsewhere. The results from here on are ignored, as the calls only have to return.
    reader->Seek(100, 0);
    ReadAll(reader, 33);
    reader->GetTitlePosition(-1);
    reader->GetTitlePosition(1);
  });
}

}  // namespace
