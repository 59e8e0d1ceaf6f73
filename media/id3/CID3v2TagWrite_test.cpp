/*
 * Checks how a CID3v2Tag is turned into bytes. Each test fills a tag by reading a hand-built one,
 * by setting fields, or both, then calls Render and looks at the raw bytes or reads them into a
 * fresh tag. Together the tests pin down total size and padding, the version and flag bytes, which
 * frames survive and in what order they come. The tags stay in memory buffers throughout, and
 * reading always comes before editing, because the edits are meant to apply on top of what was
 * read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/id3/CID3v2Tag.h"
#include "media/id3/ID3FrameCodec.h"
#include "media/id3/ID3Synchsafe.h"
#include "media/id3/ID3TestSupport.h"
#include "testing/OVTestStrings.h"

namespace {

using ovid3test::Ascii;
using ovid3test::Buffer;
using ovid3test::Bytes;
using ovid3test::Concat;
using ovid3test::Frame;
using ovid3test::Tag;
using ovid3test::Text;

// A text frame of exactly length bytes, header included.
Bytes FrameOfLength(int version, const char* id, int length) {
  // The 12 bytes taken off are the ten-byte frame header, the encoding byte and the terminator, so
  // a length of 20 gives eight letters. The length must be at least 12: a smaller one turns into a
  // huge count in the cast to size_t.
  return Frame(version, id, Concat({{0}, Bytes(static_cast<size_t>(length - 12), 'x'), {0}}));
}

// ids of the frames of rendered tag bytes, in order.
std::vector<std::string> IdsOf(const OVByteBuffer& rendered) {
  CID3v2Tag tag;
  // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function returning
  // void.
  EXPECT_TRUE(tag.ReadFromBuffer(rendered, 0));
  std::vector<std::string> ids;
  // The explicit count of 4 takes exactly the id's characters, whether or not a terminator follows
  // them.
  for (int i = 0; i < tag.GetFrameCount(); ++i) ids.emplace_back(tag.GetFrame(i)->GetId(), 4);
  return ids;
}

// ---- Rendering ----

struct PaddingCase {
  const char* name;
  bool read;         // whether the frames come from a tag that was read
  int oldLength;     // of that tag, header included
  int frameBytes;    // of the frames, headers included
  // The most padding that may be left before the old size is given up; 0 means no limit.
  int slack;
  int newLength;
};

// The ten-byte tag header counts towards each size. With 3000 bytes of frames, 3010 fit into 4096
// and the size stays; 5010 do not, so the next multiple of 4096 is used. With 100 bytes in an old
// tag of 24576, 24466 bytes of padding would remain, more than 8192, so the tag shrinks to 4096.
// Frames of 4086 bytes fill 4096 exactly: an old tag of that size is kept with no padding, but a
// new one moves up to 8192.
const PaddingCase kPaddingCases[] = {
    {"frames fit the old tag", true, 4096, 3000, 8192, 4096},
    {"frames outgrow the old tag", true, 4096, 5000, 8192, 8192},
    {"too much padding would be left", true, 24576, 100, 8192, 4096},
    {"no slack limit keeps the old size", true, 24576, 100, 0, 24576},
    {"exactly the old size", true, 4096, 4086, 8192, 4096},
    {"new tag of exactly 4096 bytes grows by a full unit", false, 0, 4086, 8192, 8192},
    {"new small tag", false, 0, 30, 8192, 4096},
};

TEST(CID3v2TagRender, Padding_KeepsTheOldSizeWhereItCanElseWholeUnitsOf4096) {
  for (const PaddingCase& c : kPaddingCases) {
    SCOPED_TRACE(c.name);
    CID3v2Tag tag;
    if (c.read) {
      // The old tag is its ten-byte header, a 20-byte frame and zeros for the rest, hence the 30
      // taken off.
      const Bytes old = Tag(3, 0, Concat({FrameOfLength(3, "TALB", 20), Bytes(static_cast<size_t>(c.oldLength - 30), 0)}));
      ASSERT_TRUE(tag.ReadFromBuffer(Buffer(old), 0));
      // An empty value removes the TALB frame, so the TIT2 frame set next is the only one and
      // frameBytes describes all the frames.
      tag.SetField(L"Album", OVString());
    }
    // One TIT2 frame of frameBytes: header, encoding byte, text, terminator.
    ASSERT_TRUE(tag.SetField(L"Name", OVString(std::wstring(static_cast<size_t>(c.frameBytes - 12), L'x').c_str())));
    OVByteBuffer rendered;
    ASSERT_TRUE(tag.Render(rendered, c.slack));
    EXPECT_EQ(rendered.GetLength(), c.newLength);
    // The size field at offset 6 leaves out the tag header itself: a tag of 4096 bytes stores
    // 4086.
    EXPECT_EQ(DecodeSynchsafe(rendered.GetData() + 6), static_cast<uint32_t>(c.newLength - 10));
    // ASSERT stops at the first wrong byte instead of reporting thousands. For the row that fills
    // the old size exactly the loop has nothing to check.
    for (int i = 10 + c.frameBytes; i < rendered.GetLength(); ++i) ASSERT_EQ(rendered.GetData()[i], 0) << "padding";
  }
}

TEST(CID3v2TagRender, Version_24StaysAndEverythingElseBecomes23) {
  struct Case {
    const char* name;
    Bytes tag;
    int written;
  };
  const Case cases[] = {
      {"2.4 read", Tag(4, 0, Concat({Frame(4, "TIT2", Text("a")), Bytes(10, 0)})), 4},
      {"2.3 read", Tag(3, 0, Concat({Frame(3, "TIT2", Text("a")), Bytes(10, 0)})), 3},
      {"2.2 read", Tag(2, 0, Concat({{'T', 'T', '2', 0, 0, 3, 0, 'a', 0}, Bytes(10, 0)})), 3},
      {"never read", {}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CID3v2Tag tag;
    // The result is not asserted, because the last row passes an empty buffer to stand for a tag
    // that was never read.
    tag.ReadFromBuffer(Buffer(c.tag), 0);
    tag.SetField(L"Album", OVString(L"b"));
    OVByteBuffer rendered;
    ASSERT_TRUE(tag.Render(rendered, 8192));
    // Bytes 3, 4 and 5 of the header are the major version, the revision and the flags.
    EXPECT_EQ(rendered.GetData()[3], c.written);
    EXPECT_EQ(rendered.GetData()[4], 0);
    EXPECT_EQ(rendered.GetData()[5], 0) << "no unsynchronisation, extended header or footer";
    CID3v2Tag again;
    ASSERT_TRUE(again.ReadFromBuffer(rendered, 0));
    EXPECT_EQ(again.GetFieldValue(L"Album", false), L"b");
  }
}

TEST(CID3v2TagRender, UntouchedFrames_WrittenBackByteForByte) {
  // A version 2.4 frame with a group, a data length indicator, its own unsynchronisation
  // and compression, one whose size bytes are not synchsafe, and an unknown frame.
  const Bytes grouped = Frame(4, "TALB", {7, 0, 0, 0, 2, 0x78, 0x9C, 0x63, 0x70, 0x04, 0x00, 0x00, 0x43, 0x00, 0x42}, 0x4B00);
  // The size bytes 0, 0, 1, 0x80 are plain big-endian for 384, the encoding byte plus 383 letters.
  // Synchsafe bytes stay below 0x80, and 384 would be 0, 0, 3, 0, so a writer that re-encoded the
  // size would change this frame.
  const Bytes oddSize = Concat({Ascii("TIT2"), {0, 0, 1, 0x80, 0, 0}, {0}, Bytes(383, 'y')});
  // The payload ends in 0xFF 0x00, the pair that undoing unsynchronisation would shorten, so the
  // stored bytes must not be processed again.
  const Bytes unknown = Frame(4, "GEOB", {1, 2, 3, 0xFF, 0x00}, 0x0040);
  CID3v2Tag tag;
  ASSERT_TRUE(tag.ReadFromBuffer(Buffer(Tag(4, 0, Concat({grouped, oddSize, unknown, Bytes(100, 0)}))), 0));
  // The edit touches a frame other than the three under test.
  tag.SetField(L"Artist", OVString(L"new"));
  OVByteBuffer rendered;
  ASSERT_TRUE(tag.Render(rendered, 8192));
  const Bytes written = ovid3test::ToBytes(rendered);
  // The frames are searched for rather than expected at fixed offsets, since rendering sorts them
  // and adds the new one.
  for (const Bytes* frame : {&grouped, &oddSize, &unknown}) {
    EXPECT_NE(std::search(written.begin(), written.end(), frame->begin(), frame->end()), written.end());
  }
}

TEST(CID3v2TagRender, Version22_FramesWithoutASuccessorAreLeftOut) {
  CID3v2Tag tag;
  ASSERT_TRUE(tag.ReadFromBuffer(
      Buffer(Tag(2, 0, Concat({{'T', 'T', '2', 0, 0, 3, 0, 'a', 0}, {'L', 'N', 'K', 0, 0, 4, 'T', 'T', '2', 0}}))), 0));
  // Both frames must have been read, so that the missing LNK in the output is known to come from
  // Render and not from the reader.
  ASSERT_EQ(tag.GetFrameCount(), 2);
  OVByteBuffer rendered;
  ASSERT_TRUE(tag.Render(rendered, 8192));
  EXPECT_EQ(IdsOf(rendered), (std::vector<std::string>{"TIT2"}));
}

TEST(CID3v2TagRender, FrameOrder_FieldMapThenCommentsThenUserTextThenUnknown) {
  const Bytes frames = Concat({
      Frame(3, "TXXX", Concat({{0}, Ascii("b"), {0, 'x', 0}})), Frame(3, "COMM", Concat({{0}, Ascii("eng"), Ascii("z"), {0, 'x'}})),
      Frame(3, "GEOB", {1}), Frame(3, "TALB", Text("al")), Frame(3, "TZZZ", Text("?")), Frame(3, "TIT2", Text("t")),
      Frame(3, "COMM", Concat({{0}, Ascii("eng"), Ascii("a"), {0, 'x'}})), Frame(3, "AAAA", {1}),
      Frame(3, "TXXX", Concat({{0}, Ascii("A"), {0, 'x', 0}})), Frame(3, "TPE1", Text("ar")),
  });
  CID3v2Tag tag;
  ASSERT_TRUE(tag.ReadFromBuffer(Buffer(Tag(3, 0, frames)), 0));
  OVByteBuffer rendered;
  ASSERT_TRUE(tag.Render(rendered, 8192));
  EXPECT_EQ(IdsOf(rendered),
            (std::vector<std::string>{"TIT2", "TPE1", "TALB", "TZZZ", "COMM", "COMM", "TXXX", "TXXX", "AAAA", "GEOB"}));
  CID3v2Tag again;
  ASSERT_TRUE(again.ReadFromBuffer(rendered, 0));
  // Indexes 4 and 6 are the first COMM and the first TXXX. The input has "z" before "a" and "b"
  // before "A", so these checks show that frames with the same id are sorted by description.
  EXPECT_EQ(again.GetFrame(4)->GetPart(L"Description"), L"a");
  EXPECT_EQ(again.GetFrame(6)->GetPart(L"Description"), L"A");
}

// Takes a vector, so that lists reversed or extended at run time can be laid end to end in their
// given order.
Bytes Joined(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(CID3v2TagRender, FrameOrder_IsTotalSoThatATagSavedTwiceIsWrittenTheSame) {
  // Frames outside the field map (pictures with a description, private frames of other
  // owners, unmapped text frames), comments of other descriptions, and two frames alike.
  auto picture = [](const char* description) {
    // Pictures built here differ only in their description and private frames only in their owner,
    // so comparing ids alone could not order them.
    return Frame(3, "APIC", Concat({{0}, Ascii("image/png"), {0, 3}, Ascii(description), {0, 1, 2}}));
  };
  auto owned = [](const char* owner) { return Frame(3, "PRIV", Concat({Ascii(owner), {0, 9}})); };
  const std::vector<Bytes> distinct = {
      picture("b"), owned("x2"), Frame(3, "TZZZ", Text("z")), picture("a"), Frame(3, "TYYY", Text("y")),
      owned("x1"), Frame(3, "COMM", Concat({{0}, Ascii("eng"), Ascii("k"), {0, 'x'}})),
      Frame(3, "GEOB", {2}), Frame(3, "COMM", Concat({{0}, Ascii("eng"), Ascii("j"), {0, 'x'}})), Frame(3, "AAAA", {1}),
  };
  auto render = [](const std::vector<Bytes>& frames) {
    CID3v2Tag tag;
    EXPECT_TRUE(tag.ReadFromBuffer(Buffer(Tag(3, 0, Joined(frames))), 0));
    OVByteBuffer rendered;
    EXPECT_TRUE(tag.Render(rendered, 8192));
    return ovid3test::ToBytes(rendered);
  };
  const Bytes forward = render(distinct);
  // Reversing the input flips every pair, so an order that fell back on input position for any of
  // these frames would show up as different bytes.
  EXPECT_EQ(render(std::vector<Bytes>(distinct.rbegin(), distinct.rend())), forward)
      << "frames that differ have one order, whatever order they came in";
  EXPECT_EQ(IdsOf(Buffer(forward)), (std::vector<std::string>{"APIC", "APIC", "PRIV", "PRIV", "TYYY", "TZZZ", "COMM",
                                                               "COMM", "AAAA", "GEOB"}));

  // With frames alike (the same id and description), every pair still compares one way
  // round only, and the tag read back from its rendering renders to the same bytes.
  std::vector<Bytes> withTwins = distinct;
  // The TZZZ and PRIV twins are byte-for-byte copies of earlier frames, while the second GEOB
  // shares only its id with the first.
  withTwins.push_back(Frame(3, "TZZZ", Text("z")));
  withTwins.push_back(Frame(3, "GEOB", {1}));
  withTwins.push_back(owned("x1"));
  CID3v2Tag tag;
  ASSERT_TRUE(tag.ReadFromBuffer(Buffer(Tag(3, 0, Joined(withTwins))), 0));
  OVByteBuffer first;
  ASSERT_TRUE(tag.Render(first, 8192));
  for (int i = 0; i < tag.GetFrameCount(); ++i) {
    for (int j = 0; j < tag.GetFrameCount(); ++j) {
      SCOPED_TRACE(std::to_string(i) + " " + std::to_string(j));
      const int ab = tag.CompareFrames(tag.GetFrame(i), tag.GetFrame(j));
      const int ba = tag.CompareFrames(tag.GetFrame(j), tag.GetFrame(i));
      EXPECT_EQ(ab > 0, ba < 0);
      // Only a frame compared with itself may give 0. Even identical twins need a tie-break, and
      // the check above requires it to reverse its sign when the arguments are swapped.
      EXPECT_EQ(ab == 0, i == j);
    }
  }
  CID3v2Tag again;
  ASSERT_TRUE(again.ReadFromBuffer(first, 0));
  OVByteBuffer second;
  ASSERT_TRUE(again.Render(second, 8192));
  // The two GEOB frames have different contents, so a tie-break that swapped them on the second
  // pass would be caught here.
  EXPECT_EQ(ovid3test::ToBytes(second), ovid3test::ToBytes(first));
}

TEST(CID3v2TagRender, PodcastFrames_FollowTheFeedURL) {
  ASSERT_TRUE(ovid3test::LoadToolsModule());
  CID3v2Tag tag;
  tag.SetField(L"Comment", OVString(L"About"));
  tag.SetField(L"Episode URL", OVString(L"http://e"));
  // A date is a count of days in which 39934 is 2009-05-01, the text expected at the end of this
  // test.
  tag.SetField(L"Date", OVString(L"39934"));
  tag.SetField(L"Feed URL", OVString(L"http://f"));
  OVByteBuffer rendered;
  ASSERT_TRUE(tag.Render(rendered, 8192));
  CID3v2Tag read;
  ASSERT_TRUE(read.ReadFromBuffer(rendered, 0));
  OVPtrArray entries;
  OVPtrArray frames;
  for (const char* id : {"TDES", "WFED", "TGID", "PCST"}) {
    SCOPED_TRACE(id);
    bool found = false;
    for (int i = 0; i < read.GetFrameCount(); ++i) found = found || read.GetFrame(i)->HasId(id);
    EXPECT_TRUE(found);
  }
  EXPECT_EQ(read.GetFieldValue(L"!@#$% iTunes Podcast Feed URL !@#$%", false), L"http://f");
  EXPECT_EQ(read.GetFieldValue(L"!@#$% iTunes Podcast Description !@#$%", false), L"About");
  EXPECT_EQ(read.GetFieldValue(L"!@#$% iTunes Podcast Flag !@#$%", true), L"0");

  // Without the feed the podcast frames go, the release date stays.
  read.SetField(L"Feed URL", OVString());
  read.SetField(L"!@#$% iTunes Podcast Date !@#$%", OVString(L"39934"));
  // The buffer still holds the first rendering. Render has to replace it, or the read below would
  // find the old podcast frames at offset 0.
  ASSERT_TRUE(read.Render(rendered, 8192));
  CID3v2Tag plain;
  ASSERT_TRUE(plain.ReadFromBuffer(rendered, 0));
  for (int i = 0; i < plain.GetFrameCount(); ++i) {
    for (const char* id : {"TDES", "WFED", "TGID", "PCST"}) EXPECT_FALSE(plain.GetFrame(i)->HasId(id)) << id;
  }
  // This also shows that the second tag holds frames at all; the loop above would pass on an empty
  // one.
  EXPECT_EQ(plain.GetFieldValue(L"!@#$% iTunes Podcast Date !@#$%", true), L"2009-05-01");
}

TEST(CID3v2TagRender, Footer_BecomesPaddingOfTheSameSize) {
  const Bytes body = Concat({Frame(4, "TIT2", Text("a")), Bytes(20, 0)});
  Bytes withFooter = Tag(4, 0x10, body);
  // The footer repeats the header's size, which counts the body but neither the header nor the
  // footer.
  const Bytes footer = Concat({Ascii("3DI"), {4, 0, 0x10}, ovid3test::Synchsafe(static_cast<uint32_t>(body.size()))});
  withFooter.insert(withFooter.end(), footer.begin(), footer.end());
  CID3v2Tag tag;
  ASSERT_TRUE(tag.ReadFromBuffer(Buffer(withFooter), 0));
  tag.SetField(L"Name", OVString(L"b"));
  OVByteBuffer rendered;
  ASSERT_TRUE(tag.Render(rendered, 8192));
  // The old size includes the footer's ten bytes. If they were not counted, the new tag would come
  // out ten bytes shorter than the space the old one took.
  EXPECT_EQ(rendered.GetLength(), static_cast<int>(withFooter.size()));
  EXPECT_EQ(rendered.GetData()[5], 0);
}

TEST(CID3v2TagRender, AnUnparsableTagIsNeverReplaced) {
  CID3v2Tag tag;
  EXPECT_FALSE(tag.ReadFromBuffer(Buffer(Tag(3, 0x20, Bytes(40, 0))), 0));
  tag.SetField(L"Name", OVString(L"x"));
  OVByteBuffer rendered;
  // The failed read is remembered even after a field is set, since a rendering would lack the
  // frames that could not be read. An empty buffer does not block Render in this way, as the
  // "never read" row of the version test shows.
  EXPECT_FALSE(tag.Render(rendered, 8192));
  // The buffer stays empty, so a caller that ignores the result has no bytes to write.
  EXPECT_EQ(rendered.GetLength(), 0);
}

}  // namespace
