/*
 * Feeds tags to ReadFromBuffer, some from fixture files and some built byte by byte in memory, and
 * checks the frames, fields, sizes and flags that come out. The fixture test compares the reader
 * with recorded expectations. The tests after it take one path of the reader at a time: header
 * checks, the end of the frame list, version differences, unsynchronisation and compression. The
 * sweep at the end runs small tags with altered bytes through reading, field lookup, description
 * and rendering. Its inputs are laid out by hand, so SizeFieldsOf has to walk them the way the
 * reader would.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "media/id3/CID3v2Tag.h"
#include "media/id3/ID3FrameCodec.h"
#include "media/id3/ID3FrameHeader.h"
#include "media/id3/ID3TestSupport.h"
#include "testing/OVMutations.h"
#include "testing/OVTestStrings.h"

namespace {

using ovid3test::Ascii;
using ovid3test::Buffer;
using ovid3test::Bytes;
using ovid3test::Concat;
using ovid3test::Frame;
using ovid3test::Tag;
using ovid3test::BigEndian;

// ---- Tags made or read by mutagen ----

const wchar_t* const kFixtureCases[] = {
    L"v23_fields",   L"v23_fields_utf16", L"v24_fields",        L"v24_encodings",     L"v22_frames",
    L"v23_unsync",   L"v24_unsync",       L"v24_unsync_frames", L"v24_unsync_itunes", L"v23_extended",
    L"v24_extended", L"v24_footer",       L"v24_compressed",    L"v23_compressed",
};

// Expected and read frames are matched by id and by position within that id, and the counts are
// compared afterwards, so a missing frame, an extra one and two swapped ones of the same id with
// different contents all show up.
TEST(CID3v2TagFixtures, ReadFromBuffer_FramesAndFieldsAgreeWithMutagen) {
  ASSERT_TRUE(ovid3test::LoadToolsModule());
  for (const wchar_t* name : kFixtureCases) {
    SCOPED_TRACE(std::string(name, name + wcslen(name)));
    const Bytes bytes = ovtest::ReadFileBytes(ovtest::FixturePath(std::wstring(name) + L".tag"));
    const ovid3test::Expectations expected =
        ovid3test::ReadExpectations(ovtest::FixturePath(std::wstring(name) + L".expect.txt"));
    CID3v2Tag tag;
    ASSERT_TRUE(tag.ReadFromBuffer(Buffer(bytes), 0));
    EXPECT_EQ(tag.GetMajorVersion(), expected.version);

    // Frames of one id are compared in file order; mutagen drops ids it does not know,
    // which the library keeps (ending in '?' for version 2.2).
    std::map<std::string, std::vector<CID3v2Frame*>> ours;
    for (int i = 0; i < tag.GetFrameCount(); ++i) {
      CID3v2Frame* frame = tag.GetFrame(i);
      if (frame->GetId()[3] != '?') ours[std::string(frame->GetId(), 4)].push_back(frame);
    }
    // Counts the expected frames met so far for each id. With two expected TXXX frames the first
    // takes index 0 and the second index 1, which leaves the count at 2 for the check after the
    // loop.
    std::map<std::string, size_t> seen;
    for (const ovid3test::ExpectedFrame& want : expected.frames) {
      SCOPED_TRACE(want.id);
      std::vector<CID3v2Frame*>& candidates = ours[want.id];
      const size_t index = seen[want.id]++;
      // Must stay an ASSERT: the next line indexes candidates with this value.
      ASSERT_LT(index, candidates.size()) << "frame missing";
      CID3v2Frame* frame = candidates[index];
      if (want.compressed) {
        // Compressed frames keep their stored bytes whatever happens to their parts.
        EXPECT_NE(frame->GetFlags() & (kID3v24FlagCompression | kID3v23FlagCompression), 0);
      }
      ASSERT_TRUE(frame->HasParts());
      for (const auto& [partName, partValue] : want.parts) {
        SCOPED_TRACE(std::string(partName.begin(), partName.end()));
        EXPECT_EQ(ovtest::Wide(frame->GetPart(partName.c_str())), partValue);
      }
      if (want.hasBytes) {
        OVByteBuffer data;
        // Picture bytes have their own accessor; other frames with binary contents give them as
        // base64 text in their value part.
        if (frame->GetKind() == kID3KindPicture) {
          ASSERT_TRUE(frame->GetPictureData(data));
        } else {
          data.FromBase64(frame->GetPart(kID3PartValue));
        }
        EXPECT_EQ(ovid3test::ToBytes(data), want.bytes);
      }
    }
    // Catches what the loop above cannot see, frames read beyond the expected ones. An id the
    // expectations do not name gets a count of 0 here, so even a single frame of it fails.
    for (const auto& [id, frames] : ours) {
      EXPECT_EQ(frames.size(), seen[id]) << "frames of " << id << " mutagen does not read";
    }
    for (const auto& [field, value] : expected.fields) {
      SCOPED_TRACE(std::string(field.begin(), field.end()));
      EXPECT_EQ(ovtest::Wide(tag.GetFieldValue(field.c_str(), false)), value);
    }
  }
}

}  // namespace

namespace {

// ---- Header and frame list ----

const Bytes kTitleFrame23 = Frame(3, "TIT2", Concat({{0}, Ascii("Title"), {0}}));
// Has to follow kTitleFrame23 and precede kHeaderCases: these are built at run time in the order
// they stand in the file, each from the one before.
const Bytes kTitleTag23 = Tag(3, 0, kTitleFrame23);

struct HeaderCase {
  const char* name;
  Bytes bytes;
  bool valid;
  int version;  // what the header read stores, valid or not
};

// Each refused case breaks one condition of ParseHeader. For the missing footer the size field
// says 17 (a ten-byte frame header and seven bytes of text), so the flag calls for 17 + 10 + 10 =
// 37 bytes where only 27 are given. The header is copied before it is checked, which is why
// refused tags still report their version byte; input shorter than ten bytes returns before the
// copy and leaves the 0 set by Clear.
const HeaderCase kHeaderCases[] = {
    {"well formed", Tag(3, 0, kTitleFrame23), true, 3},
    {"one byte short", Bytes(kTitleTag23.begin(), kTitleTag23.end() - 1), false, 3},
    {"one byte long", Concat({Tag(3, 0, kTitleFrame23), {0}}), false, 3},
    {"footer announced but missing", Tag(4, 0x10, kTitleFrame23), false, 4},
    {"experimental", Tag(3, 0x20, kTitleFrame23), false, 3},
    {"version 5", Tag(5, 0, kTitleFrame23), false, 5},
    {"version 2 compressed", Tag(2, 0x40, Bytes(20, 0)), false, 2},
    {"not ID3", Concat({Ascii("ID4"), Bytes(kTitleTag23.begin() + 3, kTitleTag23.end())}), false, 3},
    {"shorter than a header", Ascii("ID3"), false, 0},
};

TEST(CID3v2TagRead, ReadFromBuffer_RefusesAnyHeaderThatDoesNotFitTheBytes) {
  for (const HeaderCase& c : kHeaderCases) {
    SCOPED_TRACE(c.name);
    CID3v2Tag tag;
    EXPECT_EQ(tag.ReadFromBuffer(Buffer(c.bytes), 100), c.valid);
    EXPECT_EQ(tag.IsValid(), c.valid);
    EXPECT_EQ(tag.GetMajorVersion(), c.version);
    EXPECT_EQ(tag.GetFrameCount(), c.valid ? 1 : 0);
    // Length and offset are stored before the header is checked, so a refused tag has them too.
    // Render depends on this: a raw length above 0 on an invalid tag makes it refuse to replace
    // that tag.
    EXPECT_EQ(tag.GetRawTagLength(), static_cast<int>(c.bytes.size()));
    EXPECT_EQ(tag.GetTagOffset(), 100);
  }
}

// The body is what follows the ten-byte tag header; ids are the frames expected from it, in order.
struct FrameListCase {
  const char* name;
  Bytes body;
  std::vector<const char*> ids;
};

// In the middle cases enough bytes remain for a frame header, so it is ReadFrameHeader that has to
// end the list: a size of 100 with 20 bytes left, or a size whose top bit would make it negative
// as an int and move the position backwards. In the last case the loop ends by itself with no
// bytes left.
const FrameListCase kFrameListCases[] = {
    {"padding ends the list", Concat({kTitleFrame23, Bytes(30, 0)}), {"TIT2"}},
    {"one byte of garbage ends the list", Concat({kTitleFrame23, {'x'}, Bytes(20, 0)}), {"TIT2"}},
    {"a frame running past the end ends it",
     Concat({kTitleFrame23, Ascii("TALB"), BigEndian(100), {0, 0}, Bytes(20, 'a')}), {"TIT2"}},
    {"a negative size ends it", Concat({kTitleFrame23, Ascii("TALB"), {0x80, 0, 0, 1, 0, 0}, Bytes(20, 'a')}), {"TIT2"}},
    {"frames up to the end", Concat({kTitleFrame23, kTitleFrame23}), {"TIT2", "TIT2"}},
};

// A list that ends early does not make the tag invalid: ReadFromBytes sets valid_ whatever number
// of frames ParseFrames found.
TEST(CID3v2TagRead, ParseFrames_KeepsTheFramesBeforeWhatEndsTheList) {
  for (const FrameListCase& c : kFrameListCases) {
    SCOPED_TRACE(c.name);
    CID3v2Tag tag;
    ASSERT_TRUE(tag.ReadFromBuffer(Buffer(Tag(3, 0, c.body)), 0));
    ASSERT_EQ(tag.GetFrameCount(), static_cast<int>(c.ids.size()));
    for (size_t i = 0; i < c.ids.size(); ++i) EXPECT_EQ(std::string(tag.GetFrame(static_cast<int>(i))->GetId(), 4), c.ids[i]);
  }
}

TEST(CID3v2TagRead, Version22_IdsConvertAndUnknownOnesEndInQuestionMark) {
  // Version 2.2 frame headers are six bytes, a three-letter id and a three-byte size. The six
  // zeros at the end are just long enough to be examined as one more header, so the list ends
  // there on padding and not for lack of bytes.
  const Bytes body = Concat({{'T', 'T', '2', 0, 0, 3, 0, 'a', 0}, {'T', 'P', '1', 0, 0, 3, 0, 'b', 0},
                             {'X', 'Y', 'Z', 0, 0, 2, 1, 2}, Bytes(6, 0)});
  CID3v2Tag tag;
  ASSERT_TRUE(tag.ReadFromBuffer(Buffer(Tag(2, 0, body)), 0));
  ASSERT_EQ(tag.GetFrameCount(), 3);
  EXPECT_EQ(std::string(tag.GetFrame(0)->GetId(), 4), "TIT2");
  EXPECT_EQ(std::string(tag.GetFrame(1)->GetId(), 4), "TPE1");
  EXPECT_EQ(std::string(tag.GetFrame(2)->GetId(), 4), "XYZ?");
  EXPECT_EQ(ovtest::Wide(tag.GetFieldValue(L"Artist", false)), L"b");
  // Written back as version 2.3 frames: big-endian sizes, flags 0.
  EXPECT_EQ(Bytes(tag.GetFrame(0)->GetSizeBytes(), tag.GetFrame(0)->GetSizeBytes() + 4), (Bytes{0, 0, 0, 3}));
}

// Synchsafe bytes keep their top bit clear, so 0x80 in the size shows that it is plain big-endian:
// 256 + 128 = 384, the encoding byte and 383 letters. Taking seven bits from each byte would give
// 128 and cut the frame short.
TEST(CID3v2TagRead, Version24_SizeWithATopBitSetIsReadBigEndian) {
  const Bytes body = Concat({Ascii("TIT2"), {0, 0, 1, 0x80, 0, 0}, {0}, Bytes(383, 'x')});
  CID3v2Tag tag;
  ASSERT_TRUE(tag.ReadFromBuffer(Buffer(Tag(4, 0, body)), 0));
  ASSERT_EQ(tag.GetFrameCount(), 1);
  EXPECT_EQ(tag.GetFrame(0)->GetData().GetLength(), 384);
  // The size bytes stay as they were stored, because only the unsynchronised and picture paths of
  // ParseFrames call UpdateSizeBytes. Render copies these bytes into the frame header it writes.
  EXPECT_EQ(Bytes(tag.GetFrame(0)->GetSizeBytes(), tag.GetFrame(0)->GetSizeBytes() + 4), (Bytes{0, 0, 1, 0x80}));
}

TEST(CID3v2TagRead, ExtendedHeader_EachVersionCountsItsOwnWay) {
  struct Case {
    const char* name;
    int version;
    Bytes extended;
  };
  // The first size of 6 skips 4 + 6 = 10 bytes in version 2.3, while the same 6 in version 2.4
  // skips just 6. Mixing up the two rules puts the position inside the extended header or inside
  // the title frame, and the frame count below fails.
  const Case cases[] = {
      // Version 2.3: the size (big-endian) leaves out its own four bytes.
      {"2.3 without CRC", 3, {0, 0, 0, 6, 0, 0, 0, 0, 0, 0}},
      {"2.3 with CRC", 3, {0, 0, 0, 10, 0x80, 0, 0, 0, 0, 0, 1, 2, 3, 4}},
      // Version 2.4: the size (synchsafe) counts the whole extended header.
      {"2.4", 4, {0, 0, 0, 6, 1, 0}},
      {"2.4 with CRC", 4, {0, 0, 0, 12, 1, 0x20, 5, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CID3v2Tag tag;
    ASSERT_TRUE(tag.ReadFromBuffer(Buffer(Tag(c.version, 0x40, Concat({c.extended, Frame(c.version, "TIT2",
                                                                                        {0, 'T', 0})}))),
                                   0));
    ASSERT_EQ(tag.GetFrameCount(), 1) << "frames after the extended header";
    EXPECT_EQ(ovtest::Wide(tag.GetFieldValue(L"Name", false)), L"T");
  }
}

// The stored form has a 00 put in after FF, six bytes for five of data. The blocks cover the two
// ways version 2.4 sizes are counted and the single pass over the whole body in version 2.3.
TEST(CID3v2TagRead, TagLevelUnsynchronisation_FramesComeBackPlainWithTheFlagCleared) {
  const Bytes data = {0, 0xFF, 0xFE, 'a', 0};  // encoding 0 and a text with FF FE in it
  const Bytes stored = {0, 0xFF, 0x00, 0xFE, 'a', 0};
  {
    SCOPED_TRACE("version 2.4, sizes of the stored bytes, frame flag set too");
    CID3v2Tag tag;
    // The size says 6 and the ten zeros after the frame are a full header's length of padding, so
    // FrameListContinuesAt accepts the stored reading.
    ASSERT_TRUE(tag.ReadFromBuffer(Buffer(Tag(4, 0x80, Concat({Frame(4, "TXXX", stored, 0x0200), Bytes(10, 0)}))), 0));
    ASSERT_EQ(tag.GetFrameCount(), 1);
    EXPECT_EQ(ovid3test::ToBytes(tag.GetFrame(0)->GetData()), data);
    EXPECT_EQ(tag.GetFrame(0)->GetFlags(), 0);
    EXPECT_EQ(Bytes(tag.GetFrame(0)->GetSizeBytes(), tag.GetFrame(0)->GetSizeBytes() + 4), (Bytes{0, 0, 0, 5}));
  }
  {
    SCOPED_TRACE("version 2.4, sizes of the bytes after removal");
    Bytes frame = Frame(4, "TXXX", stored);
    // Lowers the last size byte from 6 to 5. The stored reading would then end one byte early, on
    // the frame's closing 0 followed by "TIT2", which must not pass for a frame header or padding.
    // The reader falls back to taking input until five bytes come out, which uses up six and lands
    // on the next frame.
    frame[7] = static_cast<uint8_t>(data.size());
    CID3v2Tag tag;
    ASSERT_TRUE(tag.ReadFromBuffer(Buffer(Tag(4, 0x80, Concat({frame, kTitleFrame23}))), 0));
    ASSERT_EQ(tag.GetFrameCount(), 2);
    EXPECT_EQ(ovid3test::ToBytes(tag.GetFrame(0)->GetData()), data);
    EXPECT_TRUE(tag.GetFrame(1)->HasId("TIT2"));
  }
  {
    SCOPED_TRACE("version 2.3: the whole body, frame headers included");
    // A size of 0xFF followed by flags 00 is stored FF 00 00.
    const Bytes text = Concat({{0}, Bytes(254, 'z')});
    const Bytes frame = Concat({Ascii("TIT2"), {0, 0, 0, 0xFF, 0x00, 0x00, 0x00}, text});
    CID3v2Tag tag;
    ASSERT_TRUE(tag.ReadFromBuffer(Buffer(Tag(3, 0x80, Concat({frame, kTitleFrame23}))), 0));
    // The 00 dropped from the first header shifts all that follows by one byte, so the second
    // frame is found only when positions are counted in the resynchronised bytes.
    ASSERT_EQ(tag.GetFrameCount(), 2);
    EXPECT_EQ(tag.GetFrame(0)->GetData().GetLength(), 255);
  }
}

TEST(CID3v2TagRead, CompressedFrames_InflateOrKeepTheirBytesWithoutParts) {
  ASSERT_TRUE(ovid3test::LoadToolsModule());
  // zlib of "\0Hello" (encoding 0, text "Hello").
  const Bytes deflated = {0x78, 0x9C, 0x63, 0xF0, 0x48, 0xCD, 0xC9, 0xC9, 0x07, 0x00, 0x05, 0x8D, 0x01, 0xF5};
  struct Case {
    const char* name;
    int version;
    Bytes body;
    uint16_t flags;
    bool readable;
  };
  // The right announced length is 6, the encoding byte and five letters. The corrupt case replaces
  // the last four bytes, the zlib checksum, so the data inflates but fails its check. 0x0FFFFFFF
  // is the largest value four synchsafe bytes hold and tests that the announced length is not
  // simply believed.
  const Case cases[] = {
      {"2.4: data length indicator, then zlib", 4, Concat({ovid3test::Synchsafe(6), deflated}), 0x0900, true},
      {"2.4: zlib without a data length indicator", 4, deflated, 0x0800, true},
      {"2.3: decompressed size, then zlib", 3, Concat({BigEndian(6), deflated}), 0x8000, true},
      {"2.4: corrupt data", 4, Concat({ovid3test::Synchsafe(6), Bytes(deflated.begin(), deflated.end() - 4), {1, 2, 3, 4}}),
       0x0900, false},
      {"2.4: announced length too large for the input", 4, Concat({ovid3test::Synchsafe(0x0FFFFFFF), deflated}), 0x0900,
       false},
      {"2.4: announced length too small", 4, Concat({ovid3test::Synchsafe(3), deflated}), 0x0900, false},
      {"2.4: encrypted", 4, Concat({{1}, deflated}), 0x0400, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes frame = Frame(c.version, "TIT2", c.body, c.flags);
    CID3v2Tag tag;
    ASSERT_TRUE(tag.ReadFromBuffer(Buffer(Tag(c.version, 0, frame)), 0));
    ASSERT_EQ(tag.GetFrameCount(), 1);
    EXPECT_EQ(tag.GetFrame(0)->HasParts(), c.readable);
    EXPECT_EQ(ovtest::Wide(tag.GetFieldValue(L"Name", false)), c.readable ? L"Hello" : L"");
    // Inflating fills the parts only. Data and flags must both stay as stored, since Render writes
    // the two together and inflated data under a compression flag would be unreadable.
    EXPECT_EQ(ovid3test::ToBytes(tag.GetFrame(0)->GetData()), c.body) << "stored bytes kept";
    EXPECT_EQ(tag.GetFrame(0)->GetFlags(), c.flags);
  }
}

// ---- Outside bytes: no mutation may crash or hang the reader ----

Bytes SweepInput(int version) {
  const Bytes picture = Concat({{0}, Ascii("image/png"), {0, 3}, Ascii("d"), {0}, {0x89, 'P', 'N', 'G', 1, 2}});
  // Version 4 sets the tag's unsynchronisation flag to send every frame through the size check in
  // ParseFrames. The TALB body is a compressed frame with its length in front for version 4, and
  // plain bytes with no flags for version 3. The eight closing zeros are shorter than a frame
  // header, so the list ends on the length test.
  return Tag(version, version == 4 ? 0x80 : 0,
             Concat({Frame(version, "TIT2", {1, 0xFF, 0xFE, 'T', 0, 0, 0}), Frame(version, "TXXX", Concat({{0}, Ascii("OV/Band"), {0, 'b', 0}})),
                     Frame(version, "COMM", Concat({{0}, Ascii("eng"), {0, 'c', 0}})), Frame(version, "APIC", picture),
                     Frame(version, "TRCK", {0, '3', '/', '9'}),
                     Frame(version, "TALB", {0x00, 0x00, 0x00, 0x02, 0x78, 0x9C, 0x63, 0x70, 0x04, 0x00, 0x00, 0x43, 0x00, 0x42},
                           version == 4 ? 0x0900 : 0),
                     Bytes(8, 0)}));
}

// A version 2.2 tag with a picture, and a version 2.3 tag with an extended header and
// unsynchronisation: the other paths through the reader.
Bytes SweepInputOtherLayouts(int version) {
  if (version == 2) {
    // The PIC frame takes the reader through ConvertV22PictureContents; its size of 12 covers the
    // encoding, the three-letter format, the picture type, the description with its terminator and
    // five bytes of image.
    return Tag(2, 0, Concat({{'T', 'T', '2', 0, 0, 3, 0, 'a', 0},
                             {'P', 'I', 'C', 0, 0, 12, 0, 'J', 'P', 'G', 3, 'd', 0, 0xFF, 0xD8, 0xFF, 0xE0, 1},
                             {'C', 'O', 'M', 0, 0, 6, 0, 'e', 'n', 'g', 0, 'c'}, Bytes(6, 0)}));
  }
  // The title's size counts its bytes after unsynchronisation is removed (seven).
  return Tag(3, 0xC0, Concat({{0, 0, 0, 6, 0, 0, 0, 0, 0, 0}, Ascii("TIT2"), BigEndian(7), {0, 0},
                              {1, 0xFF, 0x00, 0xFE, 'T', 0, 0, 0},
                              Frame(3, "TXXX", Concat({{0}, Ascii("OV/Band"), {0, 'b', 0}})), Bytes(4, 0)}));
}

// Offsets of the tag size and of every frame's size field of a sweep input.
std::vector<ovtest::SizeField> SizeFieldsOf(const Bytes& input) {
  const int version = input[3];
  // The tag size at offset 6 is synchsafe in every version, so its largest value is four bytes of
  // 7F. Frame sizes have that limit in version 2.4 only.
  std::vector<ovtest::SizeField> fields = {{6, 4, true, 0x7F7F7F7F}};
  // The second 10 is the whole extended header of the version 2.3 sweep input, four size bytes and
  // the six they count; an input with another extended header would need its size read here.
  size_t position = 10 + ((input[5] & 0x40) != 0 ? 10 : 0);
  const size_t headerLength = version == 2 ? 6 : 10;
  // Stops at padding, whose first byte is 0 where an id would start, or when no whole frame header
  // is left.
  while (position + headerLength <= input.size() && input[position] != 0) {
    const size_t sizeAt = position + (version == 2 ? 3 : 4);
    const int width = version == 2 ? 3 : 4;
    fields.push_back({sizeAt, width, true, version == 4 ? 0x7F7F7F7Fu : UINT64_MAX});
    size_t size = 0;
    // Version 2.4 sizes carry seven bits a byte and the others eight.
    for (int i = 0; i < width; ++i) size = (size << (version == 4 ? 7 : 8)) | input[sizeAt + static_cast<size_t>(i)];
    // Unsynchronised sizes may count fewer bytes than are stored; close enough for
    // finding the next size field of these small inputs.
    position += headerLength + size + ((input[5] & 0x80) != 0 && version == 3 ? 1 : 0);
  }
  return fields;
}

TEST(CID3v2TagRead, MutationSweep_NeitherCrashesNorHangs) {
  ASSERT_TRUE(ovid3test::LoadToolsModule());
  for (const Bytes& input : {SweepInput(3), SweepInput(4), SweepInputOtherLayouts(2), SweepInputOtherLayouts(3)}) {
    SCOPED_TRACE(static_cast<int>(input[3]));
    CID3v2Tag unchanged;
    ASSERT_TRUE(unchanged.ReadFromBuffer(Buffer(input), 0));
    // Guards the sweep itself: an input that no longer parsed would leave its mutations testing
    // little beyond the header check.
    ASSERT_GE(unchanged.GetFrameCount(), 2);
    ovtest::ForEachMutation(input, SizeFieldsOf(input), [](const Bytes& mutated) {
      CID3v2Tag tag;
      // The result is ignored because a mutation may leave the tag readable or not; the calls
      // below must cope with both.
      tag.ReadFromBuffer(Buffer(mutated), 0);
      for (const wchar_t* field : {L"Name", L"Band", L"Comment", L"Track #", L"Image File", L"Album"}) {
        tag.GetFieldValue(field, false);
      }
      for (int i = 0; i < tag.GetFrameCount(); ++i) tag.DescribeFrame(i);
      OVByteBuffer rendered;
      // Render may refuse, as it does for a mutated tag that did not parse. With a slack of 0,
      // frames that still fit the old length keep exactly that length, however much padding this
      // leaves.
      if (tag.Render(rendered, 0)) {
        CID3v2Tag again;
        EXPECT_TRUE(again.ReadFromBuffer(rendered, 0)) << "what the library renders it reads";
      }
    });
  }
}

}  // namespace
