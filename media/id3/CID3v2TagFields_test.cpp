/*
 * Builds small ID3v2 tags in memory, has CID3v2Tag read them, and checks how named fields such as
 * "Year" turn into frames and back. The helpers put frame bodies together byte by byte, ReadTag
 * wraps them into a tag, and FramesOf flattens a tag for comparison. The tests go from the map
 * between field names and frame ids, through reading in converted and raw form, to writing, where
 * the complete frame list is compared. Much of the coverage sits in two case tables, so a new case
 * is usually a new row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/OVStringSink.h"
#include "media/id3/CID3v2Tag.h"
#include "media/id3/ID3FrameCodec.h"
#include "media/id3/ID3FrameHeader.h"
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

// Body of a TXXX frame: the text encoding byte (0, one byte per character), the description with
// its terminator, then the value with its own.
Bytes UserText(const char* description, const char* text) {
  return Concat({{0}, Ascii(description), {0}, Ascii(text), {0}});
}
// Like UserText, but with the three-letter language between the encoding byte and the description.
// COMM and USLT share this layout, so the tests use it for both.
Bytes Comment(const char* description, const char* text) {
  return Concat({{0}, Ascii("eng"), Ascii(description), {0}, Ascii(text), {0}});
}
// Body of an APIC frame: encoding, MIME type and its terminator, the picture type byte, the
// description "d" and its terminator. The image has no terminator and runs to the end of the
// frame.
Bytes Picture(int type, const Bytes& image) {
  return Concat({{0}, Ascii("image/png"), {0, static_cast<uint8_t>(type)}, Ascii("d"), {0}, image});
}

// A tag read from frames of one version.
void ReadTag(CID3v2Tag& tag, int version, std::initializer_list<Bytes> frames) {
  Bytes body;
  for (const Bytes& frame : frames) body.insert(body.end(), frame.begin(), frame.end());
  // Zero bytes after the last frame are padding, so the reader also has to find where the frames
  // end.
  body.resize(body.size() + 16, 0);
  // A fatal assertion in a helper leaves just the helper. The calling test goes on with whatever
  // the tag then holds, so its later failures may be consequences of this one.
  ASSERT_TRUE(tag.ReadFromBuffer(Buffer(Tag(version, 0, body)), 0));
}

// id, then the frame's body, of every frame in list order.
std::vector<std::pair<std::string, Bytes>> FramesOf(const CID3v2Tag& tag) {
  std::vector<std::pair<std::string, Bytes>> frames;
  for (int i = 0; i < tag.GetFrameCount(); ++i) {
    // The id is taken as exactly four characters, without looking for a terminator.
    frames.emplace_back(std::string(tag.GetFrame(i)->GetId(), 4), ovid3test::ToBytes(tag.GetFrame(i)->GetData()));
  }
  return frames;
}

// ---- Field map ----

TEST(CID3v2TagFieldMap, UnknownName_GetsATextAndACommentEntryOnce) {
  CID3v2Tag tag;
  const int builtIn = tag.GetMappingCount();
  EXPECT_EQ(builtIn, CID3v2Tag::kBuiltInMappingCount);
  // Merely reading an unknown name is enough to add its two entries, even though the tag holds no
  // frame for it.
  EXPECT_EQ(tag.GetFieldValue(L"My Field", false), L"");
  ASSERT_EQ(tag.GetMappingCount(), builtIn + 2);
  const CID3v2FieldMapping* text = tag.GetMapping(builtIn);
  const CID3v2FieldMapping* comment = tag.GetMapping(builtIn + 1);
  EXPECT_EQ(std::string(text->frameId, 4), "TXXX");
  EXPECT_EQ(ovtest::Wide(text->description), L"My Field");
  EXPECT_EQ(text->flags, static_cast<uint32_t>(kID3MapWrittenIn23 | kID3MapWrittenIn24));
  EXPECT_EQ(std::string(comment->frameId, 4), "COMM");
  EXPECT_EQ(ovtest::Wide(comment->description), L"Auralith: My Field");
  // With neither of the written-in flags, the comment entry serves reading alone; a write of such
  // a name goes into the TXXX.
  EXPECT_EQ(comment->flags, 0u);
  tag.SetField(L"my field", OVString(L"x"));
  tag.GetFieldValue(L"MY FIELD", false);
  EXPECT_EQ(tag.GetMappingCount(), builtIn + 2) << "names compare ignoring case";
  tag.Clear();
  EXPECT_EQ(tag.GetMappingCount(), builtIn + 2) << "the map outlives Clear";
}

// The map has no entry that writes "Year" in version 2.4 and adds none (no TXXX "Year"):
// the year goes into the recording time, which that version has in place of TYER.
TEST(CID3v2TagFieldMap, YearInVersion24_NoEntryAddedAndTheRecordingTimeWritten) {
  CID3v2Tag tag;
  // TYER belongs to version 2.3, yet it is still read as the year when it turns up in a 2.4 tag.
  ReadTag(tag, 4, {Frame(4, "TYER", Text("1999"))});
  EXPECT_EQ(tag.GetFieldValue(L"Year", false), L"1999");
  EXPECT_TRUE(tag.SetField(L"Year", OVString(L"2001")));
  EXPECT_EQ(tag.GetMappingCount(), CID3v2Tag::kBuiltInMappingCount);
  ASSERT_EQ(tag.GetFrameCount(), 1) << "the old year is removed";
  EXPECT_TRUE(tag.GetFrame(0)->HasId("TDRC"));
  // In 2.4 a written year does not come back under the same name, so code that sets "Year" must
  // read "Date" to see it.
  EXPECT_EQ(tag.GetFieldValue(L"Year", false), L"") << "TDRC is read as \"Date\"";
}

TEST(CID3v2TagFieldMap, FindFrames_MatchesDescriptionsPictureTypesAndOwners) {
  CID3v2Tag tag;
  // Several frames are decoys that must not match: a comment with a description, a private frame
  // of another owner, and a picture of type 4 ahead of the covers. The TXXX description is in
  // lower case to check the comparison.
  ReadTag(tag, 3, {Frame(3, "TXXX", UserText("ov/band", "B")), Frame(3, "USLT", Comment("any words", "L")),
                   Frame(3, "COMM", Comment("other", "no")), Frame(3, "COMM", Comment("", "C")),
                   Frame(3, "APIC", Picture(4, {1})), Frame(3, "APIC", Picture(0, {2})), Frame(3, "APIC", Picture(3, {3})),
                   Frame(3, "PRIV", Concat({Ascii("WM/Other"), {0, 9}}))});
  EXPECT_EQ(tag.GetFieldValue(L"Band", false), L"B") << "descriptions compare ignoring case";
  EXPECT_EQ(tag.GetFieldValue(L"Lyrics", false), L"L") << "any USLT description";
  EXPECT_EQ(tag.GetFieldValue(L"Comment", false), L"C") << "only the comment without description";
  EXPECT_EQ(tag.GetFieldValue(L"UITS Payload", false), L"") << "another owner's private frame";

  OVPtrArray entries;
  OVPtrArray frames;
  ASSERT_TRUE(tag.FindFrames(L"Image File", entries, frames, true));
  // Types 3 and 0 through entries 29 and 30, every picture again through entry 31.
  std::vector<int> types;
  for (int i = 0; i < frames.GetCount(); ++i)
    types.push_back(static_cast<CID3v2Frame*>(frames[i])->GetPartInt(L"Picture Type", -1));
  // The frames lie in the tag as 4, 0, 3. The leading 3, 0 follows the order of the map entries,
  // the remaining 4, 0, 3 the order of the tag. A frame can thus be in the result twice, which
  // callers must allow for.
  EXPECT_EQ(types, (std::vector<int>{3, 0, 4, 0, 3}));
  EXPECT_EQ(tag.FindMappingIndex("TXXX", L"OV/BAND", -1), 3);
  // Id and description are the same as in the line before; asking for the date flag is what makes
  // the search fail.
  EXPECT_EQ(tag.FindMappingIndex("TXXX", L"OV/Band", kID3MapDate), -1);
  EXPECT_EQ(tag.FindMappingIndex("TIT2", nullptr, -1), 0);
}

// ---- Reading fields ----

struct GetCase {
  const char* name;
  // One complete version 2.3 frame, the sole content of the tag.
  Bytes frame;
  const wchar_t* field;
  // Expected result when the value is converted for the caller.
  const wchar_t* value;
  // Expected result when the raw value is asked for.
  const wchar_t* raw;
};

// Replay gain is read 6 dB lower than it is stored: +1.50 gives 1.5 - 6 = -4.5, and -2 gives -8. A
// genre code in parentheses becomes its name, and a refinement after it does not double the name.
// An unknown code such as (200) stays as the bare number 200, while -1 gives an empty string. A
// doubled opening parenthesis stands for a literal one. Raw reading mostly hands back the stored
// text, but the rating byte 196 is 4 in both forms.
const GetCase kGetCases[] = {
    {"track without total", Frame(3, "TRCK", Text("3/12")), L"Track #", L"3", L"3/12"},
    {"disc", Frame(3, "TPOS", Text("1/2")), L"Disc #", L"1", L"1/2"},
    {"genre code", Frame(3, "TCON", Text("(17)")), L"Genre", L"Rock", L"(17)"},
    {"genre code and refinement", Frame(3, "TCON", Text("(17)Rock")), L"Genre", L"Rock", L"(17)Rock"},
    {"genre name", Frame(3, "TCON", Text("Rock")), L"Genre", L"Rock", L"Rock"},
    {"genre bare number", Frame(3, "TCON", Text("13")), L"Genre", L"Pop", L"13"},
    {"genre remix", Frame(3, "TCON", Text("(RX)")), L"Genre", L"Remix", L"(RX)"},
    {"genre cover", Frame(3, "TCON", Text("(CR)")), L"Genre", L"Cover", L"(CR)"},
    {"genre escaped parenthesis", Frame(3, "TCON", Text("((Live)")), L"Genre", L"(Live)", L"((Live)"},
    {"genre code out of range", Frame(3, "TCON", Text("(200)")), L"Genre", L"200", L"(200)"},
    {"genre -1", Frame(3, "TCON", Text("-1")), L"Genre", L"", L"-1"},
    {"replay gain", Frame(3, "TXXX", UserText("replaygain_track_gain", "+1.50 dB")), L"Replay Gain", L"-4.500000",
     L"+1.50 dB"},
    {"replay gain with its name inside", Frame(3, "TXXX", UserText("replaygain_track_gain", "replaygain_track_gain -2 DB")),
     L"Replay Gain", L"-8.000000", L"replaygain_track_gain -2 DB"},
    {"peak", Frame(3, "TXXX", UserText("replaygain_track_peak", "0.5")), L"Peak Level", L"0.5", L"0.5"},
    {"rating", Frame(3, "POPM", {0, 196}), L"Rating", L"4", L"4"},
    {"podcast description read as comment", Frame(3, "TDES", Text("Pod")), L"Comment", L"Pod", L"Pod"},
    {"comment from a writer's own description", Frame(3, "COMM", Comment("Auralith: Publisher", "Pub")), L"Publisher",
     L"Pub", L"Pub"},
    {"gapless", Frame(3, "COMM", Comment("iTunSMPB", " 0 1 2")), L"iTunes Gapless", L" 0 1 2", L" 0 1 2"},
    {"URL", Frame(3, "WOAR", Concat({Ascii("http://a"), {0}})), L"Artist URL", L"http://a", L"http://a"},
    {"UITS payload", Frame(3, "PRIV", Concat({Ascii("mailto:uits-info@umusic.com"), {0}, Ascii("<uits/>"), {0}})),
     L"UITS Payload", L"<uits/>", L"PHVpdHMvPgA="},
};

TEST(CID3v2TagFields, GetField_ConvertsForTheCallerUnlessRaw) {
  ASSERT_TRUE(ovid3test::LoadToolsModule());
  for (const GetCase& c : kGetCases) {
    SCOPED_TRACE(c.name);
    // A new tag per case keeps a frame of an earlier case from answering for this one.
    CID3v2Tag tag;
    ReadTag(tag, 3, {c.frame});
    EXPECT_EQ(ovtest::Wide(tag.GetFieldValue(c.field, false)), c.value);
    EXPECT_EQ(ovtest::Wide(tag.GetFieldValue(c.field, true)), c.raw);
  }
}

TEST(CID3v2TagFields, GetField_DateIsADayNumber) {
  ASSERT_TRUE(ovid3test::LoadToolsModule());
  CID3v2Tag tag;
  ReadTag(tag, 4, {Frame(4, "TDRC", Text("2009-05-01"))});
  // Day numbers count from 30 December 1899, so 1 January 2009 is 39814 and 1 May, 120 days later,
  // is 39934.
  EXPECT_EQ(tag.GetFieldValue(L"Date", false), L"39934");
  CID3v2Tag unreadable;
  ReadTag(unreadable, 4, {Frame(4, "TDRC", Text("someday"))});
  // Text that is no date gives an empty string, not day 0, which would look like a real date.
  EXPECT_EQ(unreadable.GetFieldValue(L"Date", false), L"");
}

TEST(CID3v2TagFields, GetField_FirstEntryWithAFrameThenFirstFrame) {
  CID3v2Tag tag;
  // The TXXX comes first in the tag but loses to TPE2, because the order of the map entries
  // decides before the order of the frames. Between the two TPE2 frames the earlier one wins.
  ReadTag(tag, 3, {Frame(3, "TXXX", UserText("Album Artist", "from TXXX")), Frame(3, "TPE2", Text("first")),
                   Frame(3, "TPE2", Text("second"))});
  OVPropertySet out;
  ASSERT_TRUE(tag.GetField(L"Album Artist", out, 0));
  EXPECT_EQ(out.GetString(L"Value", L""), L"first");
  EXPECT_EQ(out.GetInt(L"Text Encoding", -1), 0);
  // Put in to show that a failed GetField empties the property set, so that a caller cannot
  // mistake leftovers of an earlier call for the result.
  out.SetString(L"stale", OVString(L"x"), false);
  EXPECT_FALSE(tag.GetField(L"Lyricist", out, 0));
  EXPECT_EQ(out.GetCount(), 0);
}

TEST(CID3v2TagFields, GetFieldText_ImageFileIsAFileWithTheMimeTypesExtension) {
  // The data starts with the PNG signature for all the MIME types below. The extension therefore
  // has to come from the MIME type, and one without an extension of its own, like image/x-icon,
  // gets .jpg.
  const Bytes image = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 1, 2, 3};
  const std::pair<const char*, const wchar_t*> types[] = {
      {"image/png", L".png"}, {"image/PNG", L".png"}, {"image/JPG", L".jpg"}, {"image/jpeg", L".jpg"},
      {"image/gif", L".gif"}, {"image/tiff", L".tif"}, {"image/bmp", L".bmp"}, {"image/x-icon", L".jpg"},
  };
  CID3v2Tag tag;
  bool handled = false;
  for (const auto& [mimeType, extension] : types) {
    SCOPED_TRACE(mimeType);
    // Reading again replaces the previous content; otherwise the picture of the first pass would
    // be found each time.
    ReadTag(tag, 3, {Frame(3, "APIC", Concat({{0}, Ascii(mimeType), {0, 3}, Ascii("d"), {0}, image}))});
    OVString path;
    OVStringSink sink(&path);
    // Reset so that a true left from the previous pass cannot satisfy the check.
    handled = false;
    ASSERT_TRUE(tag.GetFieldText(L"Image File", &sink, &handled));
    EXPECT_TRUE(handled);
    EXPECT_TRUE(path.EndsWith(extension));
    EXPECT_GE(path.Find(L"MP3 Image - "), 0);
    EXPECT_EQ(ovid3test::ReadBytes(ovtest::Wide(path)), image);
    // The picture file stays on disk after GetFieldText, so the test has to delete it.
    DeleteFileW(path);
  }

  OVString name;
  OVStringSink nameSink(&name);
  ReadTag(tag, 3, {Frame(3, "TIT2", Text("T"))});
  ASSERT_TRUE(tag.GetFieldText(L"Name", &nameSink, &handled));
  EXPECT_EQ(name, L"T");
  // Starts as true to prove that the failing call itself sets it to false.
  handled = true;
  EXPECT_FALSE(tag.GetFieldText(L"Image File", &nameSink, &handled)) << "no picture";
  EXPECT_FALSE(handled);
}

// ---- Writing fields ----

struct FieldSetCase {
  const char* name;
  int version;
  std::vector<Bytes> frames;  // the tag before
  const wchar_t* field;
  const wchar_t* value;
  // Expected result of SetField: true if a frame was written. A removal gives false although it
  // worked, so false alone does not mean that the tag is unchanged.
  bool added;
  std::vector<std::pair<std::string, Bytes>> after;  // every frame, in list order
};

// Replay gain is stored 6 dB higher: -7.5 becomes -1.50 dB and 1 becomes +7.00 dB. Day 36892 is 1
// January 2001 at midnight, which in 2.3 counts as a year without month and day, so the date
// frames go and TYER stays. The fraction .000001157407 is a tenth of a second and marks a full
// date on that same day. In 2.4 a new year is put in front of the old month, day and time, unless
// the result would not exist: 2008-02-29 with 2009 leaves just 2009.
const FieldSetCase kFieldSetCases[] = {
    {"text in 2.3", 3, {}, L"Name", L"Title", true, {{"TIT2", Text("Title")}}},
    {"text replaces the old frame", 3, {Frame(3, "TIT2", Text("Old"))}, L"Name", L"New", true, {{"TIT2", Text("New")}}},
    {"UTF-16 for text above 127", 3, {}, L"Name", L"\u00C9", true, {{"TIT2", {1, 0xFF, 0xFE, 0xC9, 0, 0, 0}}}},
    {"list field, one string per part", 3, {}, L"Artist", L"A ; B", true, {{"TPE1", {0, 'A', 0, 'B', 0}}}},
    {"empty value removes", 3, {Frame(3, "TIT2", Text("Old")), Frame(3, "TALB", Text("Al"))}, L"Name", L"", false,
     {{"TALB", Text("Al")}}},
    {"track keeps the old total", 3, {Frame(3, "TRCK", Text("3/12"))}, L"Track #", L"4", true, {{"TRCK", Text("4/12")}}},
    {"track with its own total", 3, {Frame(3, "TRCK", Text("3/12"))}, L"Track #", L"5/10", true,
     {{"TRCK", Text("5/10")}}},
    {"replay gain stored 6 dB up", 3, {}, L"Replay Gain", L"-7.5", true,
     {{"TXXX", UserText("replaygain_track_gain", "-1.50 dB")}}},
    {"replay gain positive", 3, {}, L"Replay Gain", L"1", true, {{"TXXX", UserText("replaygain_track_gain", "+7.00 dB")}}},
    {"replay gain 0 leaves an empty value", 3, {Frame(3, "TXXX", UserText("replaygain_track_gain", "+1.00 dB"))},
     L"Replay Gain", L"0", true, {{"TXXX", UserText("replaygain_track_gain", "")}}},
    {"peak", 3, {}, L"Peak Level", L"0.25", true, {{"TXXX", UserText("replaygain_track_peak", "0.250000")}}},
    {"rating 4 stores 192", 3, {}, L"Rating", L"4", true, {{"POPM", {0, 192}}}},
    {"comment without language", 3, {}, L"Comment", L"Hi", true, {{"COMM", {0, 0, 0, 0, 0, 'H', 'i', 0}}}},
    {"date in 2.3 as a day number", 3, {}, L"Date", L"39934", true, {{"TXXX", UserText("OV/Date", "39934")}}},
    {"year-only date in 2.3 removes every date frame", 3,
     {Frame(3, "TXXX", UserText("OV/Date", "1")), Frame(3, "TDRC", Text("2001")), Frame(3, "TXXX", UserText("Date", "2")),
      Frame(3, "TYER", Text("1999"))},
     L"Date", L"36892", false, {{"TYER", Text("1999")}}},
    {"a full date on 1 January in 2.3", 3, {}, L"Date", L"36892.000001157407", true,
     {{"TXXX", UserText("OV/Date", "36892.000001157407")}}},
    {"year in 2.3", 3, {}, L"Year", L"1999", true, {{"TYER", Text("1999")}}},
    {"year in 2.4 as the recording time", 4, {}, L"Year", L"2020", true, {{"TDRC", Text("2020")}}},
    {"year in 2.4 replaces a recording year and a stray TYER", 4,
     {Frame(4, "TDRC", Text("2021")), Frame(4, "TYER", Text("2021"))}, L"Year", L"2020", true,
     {{"TDRC", Text("2020")}}},
    {"year in 2.4 keeps the month, day and time", 4, {Frame(4, "TDRC", Text("2009-05-01T10:30"))}, L"Year", L"2012",
     true, {{"TDRC", Text("2012-05-01T10:30")}}},
    {"year in 2.4 without 29 February", 4, {Frame(4, "TDRC", Text("2008-02-29"))}, L"Year", L"2009", true,
     {{"TDRC", Text("2009")}}},
    {"year in 2.4 other than four digits", 4, {Frame(4, "TDRC", Text("2009-05-01"))}, L"Year", L"about 1990", true,
     {{"TDRC", Text("about 1990")}}},
    {"empty year in 2.4 leaves the recording time", 4,
     {Frame(4, "TDRC", Text("2009-05-01")), Frame(4, "TYER", Text("2009"))}, L"Year", L"", false,
     {{"TDRC", Text("2009-05-01")}}},
    {"mood in 2.3", 3, {}, L"Mood", L"Calm", true, {{"TXXX", UserText("Mood", "Calm")}}},
    {"mood in 2.4", 4, {}, L"Mood", L"Calm", true, {{"TMOO", Text("Calm")}}},
    {"date in 2.4", 4, {}, L"Date", L"39934", true, {{"TDRC", Text("2009-05-01")}}},
    {"unknown name in a TXXX", 3, {}, L"Label", L"Indie", true, {{"TXXX", UserText("Label", "Indie")}}},
    {"genre as given", 3, {}, L"Genre", L"Rock;Pop", true, {{"TCON", {0, 'R', 'o', 'c', 'k', 0, 'P', 'o', 'p', 0}}}},
    {"feed URL sets the podcast flag", 3, {}, L"Feed URL", L"http://f", true,
     {{"TXXX", UserText("iTunes Podcast Flag", "0")}, {"TXXX", UserText("Feed URL", "http://f")}}},
    {"clearing the feed URL clears the flag", 3,
     {Frame(3, "TXXX", UserText("iTunes Podcast Flag", "0")), Frame(3, "TXXX", UserText("Feed URL", "x"))}, L"Feed URL",
     L"", false, {}},
    {"UITS payload leaves other private frames", 3, {Frame(3, "PRIV", Concat({Ascii("WM/Other"), {0, 9}}))},
     L"UITS Payload", L"<u/>", true,
     {{"PRIV", Concat({Ascii("WM/Other"), {0, 9}})},
      {"PRIV", Concat({Ascii("mailto:uits-info@umusic.com"), {0}, Ascii("<u/>"), {0}})}}},
    {"URL", 3, {}, L"Artist URL", L"http://a", true, {{"WOAR", Concat({Ascii("http://a"), {0}})}}},
};

TEST(CID3v2TagFields, SetField_BuildsTheFramesOfTheVersion) {
  ASSERT_TRUE(ovid3test::LoadToolsModule());
  for (const FieldSetCase& c : kFieldSetCases) {
    SCOPED_TRACE(c.name);
    CID3v2Tag tag;
    Bytes body;
    for (const Bytes& frame : c.frames) body.insert(body.end(), frame.begin(), frame.end());
    ASSERT_TRUE(tag.ReadFromBuffer(Buffer(Tag(c.version, 0, Concat({body, Bytes(4, 0)}))), 0));
    EXPECT_EQ(tag.SetField(c.field, OVString(c.value)), c.added);
    EXPECT_EQ(FramesOf(tag), c.after);
    // Each row either adds a frame or starts with frames that the call changes, so the tag has to
    // count as modified in all of them.
    EXPECT_EQ(tag.IsModified(), c.added || !c.frames.empty());
    for (int i = 0; i < tag.GetFrameCount(); ++i) {
      CID3v2Frame* frame = tag.GetFrame(i);
      uint8_t sizeBytes[4];
      // Version 2.4 stores frame sizes with seven bits per byte, 2.3 with eight. A body of 200
      // bytes is 00 00 00 C8 in 2.3 but 00 00 01 48 in 2.4, so the bytes must fit the tag's
      // version.
      EncodeFrameSize(c.version, static_cast<uint32_t>(frame->GetData().GetLength()), sizeBytes);
      EXPECT_EQ(0, memcmp(frame->GetSizeBytes(), sizeBytes, 4)) << "size bytes of the version";
    }
  }
}

TEST(CID3v2TagFields, SetField_ReadsBackWhatItWrote) {
  ASSERT_TRUE(ovid3test::LoadToolsModule());
  // The values are already in the form that reading returns, such as "A; B" for a list and six
  // decimals for the gain; "A ; B" or "-3.25" would be stored but not come back identical.
  const std::pair<const wchar_t*, const wchar_t*> fields[] = {
      {L"Artist", L"A; B"},          {L"Track #", L"7"},         {L"Genre", L"Rock"},
      {L"Replay Gain", L"-3.250000"}, {L"Peak Level", L"0.750000"},   {L"Rating", L"5"},
      {L"UITS Payload", L"<uits>\u00C6\u00F8\u263A</uits>"},     {L"Lyrics", L"la\nla"},
      {L"Comment", L"\u65E5\u672C"},  {L"Date", L"39934"},        {L"Soloists", L"X; Y"},
  };
  for (int version : {3, 4}) {
    SCOPED_TRACE(version);
    CID3v2Tag tag;
    // One tag takes all the fields in turn, so a write also has to work beside the frames of the
    // earlier ones.
    ReadTag(tag, version, {});
    for (const auto& [field, value] : fields) {
      // The trace shows the length of the field name, for example 10 for "Peak Level".
      SCOPED_TRACE(std::wstring(field).size());
      tag.SetField(field, OVString(value));
      EXPECT_EQ(ovtest::Wide(tag.GetFieldValue(field, false)), value);
    }
  }
}

TEST(CID3v2TagFields, ImageFile_AnUnloadablePictureKeepsTheOldOnes) {
  ovid3test::ScratchFolder folder;
  const Bytes image = {0xFF, 0xD8, 0xFF, 0xE0, 5, 6, 7};
  ASSERT_TRUE(ovid3test::WriteBytes(folder.Path(L"cover.JPG"), image));
  CID3v2Tag tag;
  ReadTag(tag, 3, {Frame(3, "APIC", Picture(3, {1})), Frame(3, "APIC", Picture(0, {2})), Frame(3, "APIC", Picture(4, {3}))});

  // The picture has to be loaded before the old covers are removed. In the opposite order a wrong
  // path would cost the user the existing cover.
  EXPECT_FALSE(tag.SetField(L"Image File", OVString(folder.Path(L"missing.jpg").c_str())));
  EXPECT_EQ(tag.GetFrameCount(), 3);
  EXPECT_FALSE(tag.IsModified());

  EXPECT_TRUE(tag.SetField(L"Image File", OVString(folder.Path(L"cover.JPG").c_str())));
  const auto frames = FramesOf(tag);
  ASSERT_EQ(frames.size(), 2u) << "types 3 and 0 replaced, type 4 kept";
  // The kept picture was last and is now first, as the new cover is added at the end of the list.
  EXPECT_EQ(frames[0].second, Picture(4, {3}));
  EXPECT_EQ(frames[1].second, Concat({{0}, Ascii("image/jpeg"), {0, 3}, Ascii("Picture"), {0}, image}))
      << "the file type of a path comes in lower case";

  // This false means that nothing was added, unlike the one for the missing file above, where
  // nothing was changed.
  EXPECT_FALSE(tag.SetField(L"Image File", OVString()));
  EXPECT_EQ(FramesOf(tag).size(), 1u) << "an empty value removes the cover";
}

TEST(CID3v2TagFields, DescribeFrame_OneLinePerFrame) {
  Bytes largeImage(600, 7);
  CID3v2Tag tag;
  ReadTag(tag, 3, {Frame(3, "TIT2", Text("Line1\r\nLine2")), Frame(3, "TXXX", UserText("Auralith: A rather long description", "v")),
                   Frame(3, "APIC", Picture(3, largeImage)), Frame(3, "GEOB", {0, 1, 2}), Frame(3, "TCON", Text("(17)"))});
  // A line break in the text is shown as a backslash and an n, so the description stays on one
  // line.
  EXPECT_EQ(tag.DescribeFrame(0), L"TIT2 (Name): Line1\\nLine2");
  // The "Auralith: " prefix is dropped and the rest cut to 18 characters plus two dots, 20 in all.
  EXPECT_EQ(tag.DescribeFrame(1), L"TXXX (A rather long desc..): v");
  EXPECT_EQ(tag.DescribeFrame(2), L"APIC (d) (Cover): <too large to display>");
  EXPECT_EQ(tag.DescribeFrame(3), L"GEOB: <unknown data type>");
  // The value is shown raw, so the genre appears as its code and not as "Rock".
  EXPECT_EQ(tag.DescribeFrame(4), L"TCON (Genre): (17)");
  // Index 5 is one past the last of the five frames and gets a text instead of an access outside
  // the list.
  EXPECT_EQ(tag.DescribeFrame(5), L"<invalid frame>");
}

}  // namespace
