/*
 * Checks the frame codec mostly from tables: a row pairs raw contents with the parts they decode
 * to, or field values with the exact bytes they build. The decode and build tables are separate,
 * so a wrong byte cannot be hidden by a matching mistake in the opposite direction. The picture
 * layout, the version 2.2 conversion and the rating byte have tests of their own. The tests share
 * only constant tables and image stubs, so they can run in any order, and SCOPED_TRACE names the
 * failing row.
 */
#include "media/id3/ID3FrameCodec.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "media/id3/ID3TestSupport.h"
#include "testing/OVTestStrings.h"

namespace {

using ovid3test::Ascii;
using ovid3test::Bytes;
using ovid3test::Concat;

TEST(ID3FrameCodec, GetFrameKind_ByIdInTableOrder) {
  // TXXX, PCST and WXXX are the telling rows. By first letter alone TXXX would be plain text and
  // WXXX a URL, so a reordered or dropped test in GetFrameKind shows up here.
  const std::pair<const char*, int> kinds[] = {
      {"TXXX", 1}, {"APIC", 3}, {"POPM", 4}, {"TIT2", 0}, {"TCON", 0}, {"PCST", 5}, {"WOAR", 6}, {"WFED", 6},
      {"WXXX", -1}, {"COMM", 2}, {"QZGN", 2}, {"USLT", 2}, {"PRIV", 7}, {"GEOB", -1}, {"UFID", -1}, {"XYZ?", -1},
  };
  for (const auto& [id, kind] : kinds) {
    SCOPED_TRACE(id);
    EXPECT_EQ(GetFrameKind(id), kind);
  }
}

// One decode row. Its contents begin after the frame header, and parts maps a part name to the
// text expected for it, numbers included.
struct PartsCase {
  const char* name;
  int kind;
  Bytes contents;
  std::map<std::wstring, std::wstring> parts;
};

// The image stubs hold a real signature and no zero byte. In the rows without a description, a
// search for the description's terminator would therefore run through the whole image, so these
// rows pass only if the image start itself is recognised.
const Bytes kJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2};
const Bytes kPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 7};

// Language rows read three bytes as one big-endian number: "eng" is 0x656E67, or 6647399, and a
// lone 'e' counts the missing bytes as zero, 0x650000, or 6619136. Rows with cut contents expect
// defaults, not a failure. In the user text row the description is little-endian and the value
// big-endian, so the mark has to be read again for each string.
const PartsCase kPartsCases[] = {
    {"text, two strings", 0, Concat({{0}, Ascii("One"), {0}, Ascii("Two"), {0}}),
     {{L"Text Encoding", L"0"}, {L"Value", L"One; Two"}}},
    {"text, second string empty", 0, Concat({{0}, Ascii("One"), {0, 0}}), {{L"Value", L"One; "}}},
    {"text, empty body", 0, {}, {{L"Text Encoding", L"0"}, {L"Value", L""}}},
    {"user text, each string its own mark", 1,
     {1, 0xFF, 0xFE, 'd', 0, 0, 0, 0xFE, 0xFF, 0, 'v', 0, 0},
     {{L"Text Encoding", L"1"}, {L"Description", L"d"}, {L"Value", L"v"}}},
    {"comment with a language", 2, Concat({{0}, Ascii("eng"), Ascii("desc"), {0}, Ascii("text")}),
     {{L"Language ID", L"6647399"}, {L"Description", L"desc"}, {L"Value", L"text"}}},
    {"comment without a language", 2, Concat({{0, 0, 0, 0, 0}, Ascii("text")}),
     {{L"Language ID", L"0"}, {L"Description", L""}, {L"Value", L"text"}}},
    {"comment cut inside the language", 2, {0, 'e'}, {{L"Language ID", L"6619136"}, {L"Value", L""}}},
    {"picture", 3, Concat({{0}, Ascii("image/png"), {0, 4}, Ascii("Back"), {0}, {1, 2, 3}}),
     {{L"Mime Type", L"image/png"}, {L"Picture Type", L"4"}, {L"Description", L"Back"}, {L"Value", L"AQID"}}},
    {"picture without description before a JPEG", 3, Concat({{0}, Ascii("image/jpeg"), {0, 3}, kJpeg}),
     {{L"Description", L""}, {L"Value", L"/9j/4AEC"}}},
    {"picture without description before a PNG", 3, Concat({{0}, Ascii("image/png"), {0, 3}, kPng}),
     {{L"Description", L""}, {L"Value", L"iVBORw0KGgoH"}}},
    {"picture ending before its type", 3, Concat({{0}, Ascii("image/png"), {0}}),
     {{L"Picture Type", L"3"}, {L"Value", L""}}},
    {"rating 196 reads 4", 4, Concat({Ascii("a@b"), {0, 196, 0, 0, 0, 5}}), {{L"Value", L"4"}}},
    {"rating bytes", 4, {0, 51}, {{L"Value", L"1"}}},
    {"rating missing", 4, {0}, {{L"Value", L"0"}}},
    {"podcast flag little-endian", 5, {1, 0, 0, 0}, {{L"Value", L"1"}}},
    {"podcast flag short", 5, {1, 0}, {{L"Value", L"0"}}},
    {"URL", 6, Concat({Ascii("http://x"), {0}}), {{L"Value", L"http://x"}}},
    {"private", 7, Concat({Ascii("owner"), {0, 0xFF, 0}}), {{L"Description", L"owner"}, {L"Value", L"/wA="}}},
};

TEST(ID3FrameCodec, DecodeFrameParts_EachKind) {
  for (const PartsCase& c : kPartsCases) {
    SCOPED_TRACE(c.name);
    OVPropertySet parts;
    ASSERT_TRUE(DecodeFrameParts(c.kind, c.contents.data(), static_cast<int>(c.contents.size()), parts, true));
    // Only the parts a row lists are compared, so a row can name just those its case is about.
    for (const auto& [name, value] : c.parts) {
      // Part names are plain ASCII, so narrowing them character by character for the trace loses
      // nothing.
      SCOPED_TRACE(std::string(name.begin(), name.end()));
      // Presence is tested first because GetString falls back to an empty string here, which would
      // make a missing part look like an empty one.
      ASSERT_TRUE(parts.Contains(name.c_str()));
      EXPECT_EQ(ovtest::Wide(parts.GetString(name.c_str(), L"")), value);
    }
  }
  OVPropertySet parts;
  // A part left over from an earlier frame must be gone even when the kind is unknown and the call
  // returns false; otherwise a caller reusing the set would see stale values.
  parts.SetString(L"stale", OVString(L"x"), false);
  EXPECT_FALSE(DecodeFrameParts(kID3KindUnknown, kJpeg.data(), 6, parts, true));
  EXPECT_EQ(parts.GetCount(), 0);
}

TEST(ID3FrameCodec, DecodeFrameParts_WithoutBulkValueLeavesOutPictureData) {
  const Bytes picture = Concat({{0}, Ascii("image/png"), {0, 3}, Ascii("d"), {0}, {1, 2, 3}});
  OVPropertySet parts;
  ASSERT_TRUE(DecodeFrameParts(kID3KindPicture, picture.data(), static_cast<int>(picture.size()), parts, false));
  EXPECT_FALSE(parts.Contains(L"Value"));
  // The fallback -1 differs from the expected 3, so a missing picture type cannot pass.
  EXPECT_EQ(parts.GetInt(L"Picture Type", -1), 3);
  int offset = 0;
  ASSERT_TRUE(FindPictureData(picture.data(), static_cast<int>(picture.size()), &offset));
  // The contents are 17 bytes: encoding 1, MIME type 10 with its zero, type 1, description 2 with
  // its zero, image 3. The image therefore starts at 14.
  EXPECT_EQ(offset, static_cast<int>(picture.size()) - 3);
}

// One build row; contents is the complete expected body, compared byte for byte. More than one
// value appears only in the text list row.
struct BuildCase {
  const char* name;
  int kind;
  const wchar_t* description;
  std::vector<const wchar_t*> values;
  Bytes contents;
};

// One character of 128 or above, in the description or a value, switches every string of the frame
// to UTF-16, each with its own mark and two-byte terminator. The podcast number 258 is 0x0102 and
// is stored low byte first as 2, 1, 0, 0. A rating outside the range is stored as 0 and does not
// fail.
const BuildCase kBuildCases[] = {
    {"text in the code page", 0, L"", {L"Abc"}, Concat({{0}, Ascii("Abc"), {0}})},
    {"text list, every string terminated", 0, L"", {L"A", L"B"}, {0, 'A', 0, 'B', 0}},
    {"text above 127 in UTF-16", 0, L"", {L"\u00E9"}, {1, 0xFF, 0xFE, 0xE9, 0, 0, 0}},
    {"user text", 1, L"OV/Band", {L"x"}, Concat({{0}, Ascii("OV/Band"), {0}, Ascii("x"), {0}})},
    {"user text: a description above 127 chooses UTF-16", 1, L"\u00C4", {L"x"},
     {1, 0xFF, 0xFE, 0xC4, 0, 0, 0, 0xFF, 0xFE, 'x', 0, 0, 0}},
    {"comment: language 00 00 00", 2, L"", {L"c"}, {0, 0, 0, 0, 0, 'c', 0}},
    {"rating 4 stores 192", 4, L"", {L"4"}, {0, 192}},
    {"rating 5", 4, L"", {L"5"}, {0, 255}},
    {"rating 1", 4, L"", {L"1"}, {0, 1}},
    {"rating 6 stores 0", 4, L"", {L"6"}, {0, 0}},
    {"podcast flag little-endian", 5, L"", {L"258"}, {2, 1, 0, 0}},
    {"URL", 6, L"", {L"http://x"}, Concat({Ascii("http://x"), {0}})},
    {"private", 7, L"owner", {L"/wA="}, Concat({Ascii("owner"), {0, 0xFF, 0}})},
};

TEST(ID3FrameCodec, BuildFrameContents_EachKind) {
  for (const BuildCase& c : kBuildCases) {
    SCOPED_TRACE(c.name);
    OVStringArray values;
    for (const wchar_t* value : c.values) values.Add(value);
    OVByteBuffer body;
    ASSERT_TRUE(BuildFrameContents(c.kind, OVString(c.description), values, body));
    EXPECT_EQ(ovid3test::ToBytes(body), c.contents);
  }
  OVByteBuffer body;
  OVStringArray values;
  values.Add(L"x");
  EXPECT_FALSE(BuildFrameContents(kID3KindPicture, OVString(), values, body));
  EXPECT_FALSE(BuildFrameContents(kID3KindUnknown, OVString(), values, body));
}

TEST(ID3FrameCodec, BuildPictureFrameData_CodePageFieldsThenImage) {
  OVByteBuffer body;
  BuildPictureFrameData(body, ovid3test::Buffer({1, 2}), OVString(L"image/jpeg"), 3);
  // The 0 before 1, 2 ends the description "Picture"; the image is just the last two bytes.
  EXPECT_EQ(ovid3test::ToBytes(body), Concat({{0}, Ascii("image/jpeg"), {0, 3}, Ascii("Picture"), {0, 1, 2}}));
}

TEST(ID3FrameCodec, ConvertV22PictureContents_FormatBecomesMimeTypeAndTheRestStays) {
  struct Case {
    const char* format;
    const char* mime;
  };
  for (const Case& c : {Case{"JPG", "image/jpeg"}, Case{"PNG", "image/png"}, Case{"BMP", "image/bmp"}}) {
    SCOPED_TRACE(c.format);
    // The same JPEG stub follows each format, which shows that the MIME type comes from the three
    // format characters and not from the image. The description is UTF-16, so its marks and double
    // zero must survive the copy.
    const Bytes pic = Concat({{1}, Ascii(c.format), {4, 0xFF, 0xFE, 'd', 0, 0, 0}, kJpeg});
    OVByteBuffer converted;
    ASSERT_TRUE(ConvertV22PictureContents(pic.data(), static_cast<int>(pic.size()), converted));
    EXPECT_EQ(ovid3test::ToBytes(converted),
              Concat({{1}, Ascii(c.mime), {0, 4, 0xFF, 0xFE, 'd', 0, 0, 0}, kJpeg}));
    // Decoding the result proves that the longer MIME type and its added zero byte left the later
    // fields where the picture decoder looks for them.
    OVPropertySet parts;
    DecodeFrameParts(kID3KindPicture, converted.GetData(), converted.GetLength(), parts, true);
    EXPECT_EQ(ovtest::Wide(parts.GetString(L"Description", L"")), L"d");
  }
  OVByteBuffer converted;
  // Encoding and format fill these four bytes, so the picture type is missing and the conversion
  // must refuse.
  const Bytes cut = {0, 'J', 'P', 'G'};
  EXPECT_FALSE(ConvertV22PictureContents(cut.data(), 4, converted));
}

TEST(ID3FrameCodec, Popularimeter_RatingBands) {
  // Both edges of each band are covered: bands are 51 values wide, so 51 reads 1 and 52 reads 2,
  // and 0 stands alone as no rating.
  const std::pair<int, int> bands[] = {{0, 0}, {1, 1}, {51, 1}, {52, 2}, {102, 2}, {103, 3}, {153, 3},
                                       {154, 4}, {196, 4}, {204, 4}, {205, 5}, {255, 5}};
  for (const auto& [byte, rating] : bands) {
    SCOPED_TRACE(byte);
    EXPECT_EQ(RatingFromPopularimeter(byte), rating);
  }
  // The byte written for a rating has to fall inside the band that reads back as the same rating.
  for (int rating = 1; rating <= 5; ++rating) EXPECT_EQ(RatingFromPopularimeter(PopularimeterFromRating(rating)), rating);
}

}  // namespace
