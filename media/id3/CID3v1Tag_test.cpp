/*
 * Checks the ID3v1 tag against hand-built bytes, then the genre list and the way CMP3Tags combines
 * both tag versions. TagBytes builds a tag, ReadTag puts it behind fake audio in a scratch file
 * and reads it through a real file object, and Field turns the answer into a string that can be
 * compared. Setting is checked the other way round, by looking at the raw bytes, so an error made
 * alike in reading and writing cannot hide itself.
 */
#include "media/id3/CID3v1Tag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "media/id3/CMP3Tags.h"
#include "media/id3/ID3Genres.h"
#include "media/id3/ID3TestSupport.h"
#include "testing/OVMutations.h"
#include "testing/OVTestStrings.h"

namespace {

using ovid3test::Bytes;
using ovid3test::Concat;

// A 128-byte tag with the given texts (each zero-padded) and the bytes 125 to 127.
Bytes TagBytes(const char* title, const char* comment30, uint8_t byte125, uint8_t byte126, uint8_t genre) {
  // Artist, album and year are the same in each tag, and the texts are copied without a closing
  // zero; the zero fill supplies the padding. The title is not cut, so callers must keep it within
  // 30 bytes or it runs into the artist.
  Bytes tag(128, 0);
  memcpy(tag.data(), "TAG", 3);
  memcpy(tag.data() + 3, title, strlen(title));
  memcpy(tag.data() + 33, "Artist", 6);
  memcpy(tag.data() + 63, "Album", 5);
  memcpy(tag.data() + 93, "1999", 4);
  // Stops at 28 bytes, offsets 97 to 124, because the caller sets byte 125 itself. A version 1.0
  // comment of 30 characters is therefore given as 28 characters plus byte125 and byte126.
  memcpy(tag.data() + 97, comment30, strlen(comment30) < 28 ? strlen(comment30) : 28);
  tag[125] = byte125;
  tag[126] = byte126;
  tag[127] = genre;
  return tag;
}

// Reads the tag through a file object over a file holding audio and the tag.
bool ReadTag(CID3v1Tag& tag, const Bytes& tail, ovid3test::ScratchFolder& folder) {
  const std::wstring path = folder.Path(L"read.mp3");
  // The 500 bytes in front make the file longer than a bare tag, which Read requires; a 128-byte
  // tail gives 628 bytes with the tag at offset 500.
  EXPECT_TRUE(ovid3test::WriteBytes(path, Concat({Bytes(500, 0xAA), tail})));
  id3::ModuleObject<OVReader> file(id3::CreateSystemFileObject(path.c_str()));
  EXPECT_TRUE(file->Open());
  // An odd starting position, neither the start nor the end, shows whether Read really restores
  // it.
  file->Seek(7, 0);
  const bool present = tag.Read(file.Get());
  EXPECT_EQ(file->GetPosition(), 7) << "the position is left as it was";
  return present;
}

std::wstring Field(CID3Tag& tag, const wchar_t* name) {
  OVPropertySet out;
  return tag.GetField(name, out, 0) ? ovtest::Wide(out.GetString(L"Value", L"")) : L"<none>";
}

struct ReadCase {
  const char* name;
  Bytes tag;
  const wchar_t* field;
  const wchar_t* value;
};

// Field names are matched without regard to case, hence "name" in the second row. The 'y' row
// gives 121 because that is the letter's character code, and the genre rows sit on both sides of
// the list's end: 147 is the last entry, 148 has no name.
const ReadCase kReadCases[] = {
    {"title", TagBytes("  Title  ", "", 0, 0, 255), L"Name", L"Title"},
    {"title of the full width", TagBytes("123456789012345678901234567890", "", 0, 0, 255), L"name",
     L"123456789012345678901234567890"},
    {"year", TagBytes("t", "", 0, 0, 255), L"Year", L"1999"},
    {"track when byte 125 is zero", TagBytes("t", "c", 0, 7, 255), L"Track #", L"7"},
    {"no track without a number", TagBytes("t", "c", 0, 0, 255), L"Track #", L"<none>"},
    // A 30-character comment of version 1.0 runs into bytes 125 and 126: a space there
    // is padding, anything else is taken for a track number (as mutagen reads it).
    {"30-character comment ending in a space", TagBytes("t", "1234567890123456789012345678", 'x', ' ', 255),
     L"Track #", L"<none>"},
    {"30-character comment ending in a letter", TagBytes("t", "1234567890123456789012345678", 'x', 'y', 255),
     L"Track #", L"121"},
    {"track beside a 29-byte comment", TagBytes("t", "1234567890123456789012345678", 'x', 7, 255), L"Track #",
     L"7"},
    {"a space after a short comment is a track", TagBytes("t", "c", 0, ' ', 255), L"Track #", L"32"},
    {"comment is 29 bytes wide", TagBytes("t", "1234567890123456789012345678", 'x', 'y', 255), L"Comment",
     L"1234567890123456789012345678x"},
    {"comment beside a track", TagBytes("t", "Short", 0, 3, 255), L"Comment", L"Short"},
    {"genre", TagBytes("t", "", 0, 0, 17), L"Genre", L"Rock"},
    {"last genre", TagBytes("t", "", 0, 0, 147), L"Genre", L"SynthPop"},
    {"genre past the list", TagBytes("t", "", 0, 0, 148), L"Genre", L"<none>"},
    {"no genre", TagBytes("t", "", 0, 0, 255), L"Genre", L"<none>"},
    {"other names", TagBytes("t", "", 0, 0, 255), L"Composer", L"<none>"},
};

TEST(CID3v1Tag, GetField_VersionOneOneLayout) {
  ovid3test::ScratchFolder folder;
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.name);
    CID3v1Tag tag;
    ASSERT_TRUE(ReadTag(tag, c.tag, folder));
    EXPECT_EQ(Field(tag, c.field), c.value);
  }
}

TEST(CID3v1Tag, Read_NeedsTagAtTheEndOfALongerSource) {
  ovid3test::ScratchFolder folder;
  CID3v1Tag tag;
  // One extra byte behind the tag shifts the window: the last 128 bytes now begin with "AG", so
  // the signature does not match.
  EXPECT_FALSE(ReadTag(tag, Concat({TagBytes("t", "", 0, 0, 1), Bytes(1, 0)}), folder));
  // The title bytes were read into the buffer, yet the field must not be answered after a failed
  // Read.
  EXPECT_EQ(Field(tag, L"Name"), L"<none>");
  EXPECT_FALSE(tag.Read(nullptr));
  // A file of exactly 128 bytes has no room for audio and no tag.
  const std::wstring path = folder.Path(L"only.mp3");
  ASSERT_TRUE(ovid3test::WriteBytes(path, TagBytes("t", "", 0, 0, 1)));
  id3::ModuleObject<OVReader> file(id3::CreateSystemFileObject(path.c_str()));
  ASSERT_TRUE(file->Open());
  EXPECT_FALSE(tag.Read(file.Get()));
}

// The bytes are compared from offset on, for as many as the row lists, so a row can also pin the
// neighbours of a field.
struct SetCase {
  const char* name;
  const wchar_t* field;
  const wchar_t* value;
  int offset;
  Bytes bytes;
};

const SetCase kSetCases[] = {
    {"title cut at 30 bytes", L"Name", L"1234567890123456789012345678901234", 3, Concat({ovid3test::Ascii("123456789012345678901234567890")})},
    {"code page", L"Artist", L"Caf\u00E9", 33, {'C', 'a', 'f', 0xE9, 0}},
    {"year", L"YEAR", L"2001", 93, ovid3test::Ascii("2001")},
    {"track", L"Track #", L"12", 125, {0, 12}},
    {"track outside 1-255 is left out", L"Track #", L"300", 126, {0}},
    {"genre ignoring case", L"Genre", L"rock", 127, {17}},
    {"unknown genre", L"Genre", L"Nothing like it", 127, {255}},
};

TEST(CID3v1Tag, SetField_StoresTheFileForm) {
  for (const SetCase& c : kSetCases) {
    SCOPED_TRACE(c.name);
    CID3v1Tag tag;
    EXPECT_TRUE(tag.SetField(c.field, OVString(c.value)));
    EXPECT_TRUE(tag.IsModified());
    // Setting a field does not make the tag present; that takes a successful Read.
    EXPECT_FALSE(tag.IsPresent());
    EXPECT_EQ(Bytes(tag.GetBytes() + c.offset, tag.GetBytes() + c.offset + c.bytes.size()), c.bytes);
  }
  CID3v1Tag tag;
  EXPECT_FALSE(tag.SetField(L"Composer", OVString(L"x")));
  // A refused name must not mark the tag modified.
  EXPECT_FALSE(tag.IsModified());
}

TEST(CID3v1Tag, SetField_CommentLeavesByte125ForTheTrack) {
  CID3v1Tag tag;
  tag.SetField(L"Comment", OVString(L"12345678901234567890123456789XYZ"));
  // The 29th character lands on 97 + 28 = 125, the last byte of the comment when no track is
  // stored.
  EXPECT_EQ(tag.GetBytes()[125], '9') << "29 bytes without a track";
  tag.SetField(L"Track #", OVString(L"4"));
  EXPECT_EQ(tag.GetBytes()[125], 0);
  EXPECT_EQ(tag.GetBytes()[126], 4);
  tag.SetField(L"Comment", OVString(L"12345678901234567890123456789XYZ"));
  // The 28th character, '8', is now the last one kept. The order matters here: the comment is set
  // again after the track, which takes the narrower width.
  EXPECT_EQ(tag.GetBytes()[124], '8');
  EXPECT_EQ(tag.GetBytes()[125], 0) << "28 bytes beside a track";
}

TEST(CID3v1Tag, Clear_LeavesNoGenre) {
  CID3v1Tag tag;
  // A genre is set first so that Clear has something to undo.
  tag.SetField(L"Genre", OVString(L"Jazz"));
  tag.Clear();
  EXPECT_EQ(tag.GetGenreByte(), 255) << "0 would read as Blues";
  tag.SetField(L"Name", OVString(L"Only a title"));
  // A tag read back from its bytes answers no genre.
  ovid3test::ScratchFolder folder;
  CID3v1Tag read;
  ASSERT_TRUE(ReadTag(read, Bytes(tag.GetBytes(), tag.GetBytes() + 128), folder));
  OVPropertySet out;
  EXPECT_FALSE(read.GetField(L"Genre", out, 0));
  EXPECT_TRUE(read.GetField(L"Name", out, 0));
}

TEST(CID3v1Tag, WriteToFile_AppendsReplacesAndRemoves) {
  ovid3test::ScratchFolder folder;
  const std::wstring path = folder.Path(L"song.mp3");
  const Bytes audio(1000, 0x11);
  ASSERT_TRUE(ovid3test::WriteBytes(path, audio));
  CID3v1Tag tag;
  // The file tests need no Read beforehand, since WriteToFile stores the buffer even when the tag
  // is not present.
  tag.Clear();
  tag.SetField(L"Name", OVString(L"One"));
  ASSERT_TRUE(tag.WriteToFile(path.c_str(), false));
  Bytes file = ovid3test::ReadBytes(path);
  ASSERT_EQ(file.size(), audio.size() + 128);
  EXPECT_EQ(Bytes(file.end() - 128, file.end()), Bytes(tag.GetBytes(), tag.GetBytes() + 128));

  tag.SetField(L"Name", OVString(L"Two"));
  ASSERT_TRUE(tag.WriteToFile(path.c_str(), false));
  file = ovid3test::ReadBytes(path);
  ASSERT_EQ(file.size(), audio.size() + 128) << "replaced, not appended again";
  // Offset 1003 is the first title byte, so 'T' shows that "Two" replaced "One".
  EXPECT_EQ(file[audio.size() + 3], 'T');

  ASSERT_TRUE(tag.WriteToFile(path.c_str(), true));
  // Comparing the whole file proves that the cut took the 128 tag bytes and no audio.
  EXPECT_EQ(ovid3test::ReadBytes(path), audio);
  ASSERT_TRUE(tag.WriteToFile(path.c_str(), true)) << "removing from a file without a tag";
  EXPECT_EQ(ovid3test::ReadBytes(path), audio);
  EXPECT_FALSE(tag.WriteToFile(folder.Path(L"missing.mp3").c_str(), false));
}

TEST(CID3v1Tag, MutationSweep_NeitherCrashesNorHangs) {
  // Reads from memory, so the many altered inputs need no files. Read's result is ignored on
  // purpose: a mutation may destroy the signature, and every field must still be answered without
  // harm.
  const Bytes input = Concat({Bytes(20, 0xAA), TagBytes("Title", "Comment", 0, 9, 17)});
  ovtest::ForEachMutation(input, [](const Bytes& mutated) {
    ovid3test::MemoryReader reader(mutated);
    CID3v1Tag tag;
    tag.Read(&reader);
    for (const wchar_t* field : {L"Name", L"Artist", L"Album", L"Year", L"Comment", L"Track #", L"Genre"}) Field(tag, field);
  });
}

TEST(ID3Genres, ListOf148WithTheSpellingsFilesUse) {
  const std::pair<int, const wchar_t*> names[] = {
      {0, L"Blues"},       {17, L"Rock"},         {40, L"Alt. Rock"},  {67, L"Psychadelic"},
      {85, L"Bebop"},      {123, L"Acapella"},    {128, L"Club House"}, {129, L"Hardcore"},
      {132, L"BritPop"},   {133, L"Black Punk"},  {136, L"Christian Gangsta"},
      {140, L"Contemporary C"}, {146, L"JPop"},   {147, L"SynthPop"},
  };
  for (const auto& [index, name] : names) {
    SCOPED_TRACE(index);
    EXPECT_STREQ(GetGenreName(index), name);
    // Looking the name up again must lead back to the same index, which SetField relies on when it
    // turns a genre text into its byte.
    EXPECT_EQ(FindGenreIndex(name), index);
  }
  EXPECT_EQ(GetGenreName(148), nullptr);
  EXPECT_EQ(GetGenreName(-1), nullptr);
  EXPECT_EQ(FindGenreIndex(L"ROCK"), 17);
}

TEST(CMP3Tags, GetField_VersionTwoFirstThenVersionOne) {
  ovid3test::ScratchFolder folder;
  CMP3Tags tags;
  ASSERT_TRUE(ReadTag(tags.GetID3v1Tag(), TagBytes("Old title", "Old comment", 0, 0, 255), folder));
  // The first byte of the TIT2 body is the text encoding, 0 for ISO-8859-1; the text "New" follows
  // with its closing zero.
  const Bytes v2 = ovid3test::Tag(3, 0, ovid3test::Frame(3, "TIT2", {0, 'N', 'e', 'w', 0}));
  ASSERT_TRUE(tags.GetID3v2Tag().ReadFromBuffer(ovid3test::Buffer(v2), 0));

  OVPropertySet out;
  ASSERT_TRUE(tags.GetField(L"Name", out, 0));
  EXPECT_EQ(out.GetString(L"Value", L""), L"New");
  // The version 2 tag has no comment frame, so the answer falls back to the old tag.
  ASSERT_TRUE(tags.GetField(L"Comment", out, 0));
  EXPECT_EQ(out.GetString(L"Value", L""), L"Old comment");
  // Unlike the single tags, CMP3Tags returns true for a field that is found nowhere; callers must
  // look at the property set.
  EXPECT_TRUE(tags.GetField(L"Composer", out, 0)) << "answers with nothing when neither tag holds it";
  EXPECT_EQ(out.GetCount(), 0);
}

TEST(CMP3Tags, SetField_InBothTagsAsFarAsEachCanHoldIt) {
  CMP3Tags tags;
  tags.GetID3v1Tag().Clear();
  EXPECT_TRUE(tags.SetField(L"Artist", OVString(L"Both")));
  // The version 1 tag refuses "Composer", yet the call succeeds because the version 2 tag takes
  // it.
  EXPECT_TRUE(tags.SetField(L"Composer", OVString(L"Two only")));
  EXPECT_EQ(tags.GetID3v2Tag().GetFieldValue(L"Artist", false), L"Both");
  EXPECT_EQ(tags.GetID3v2Tag().GetFieldValue(L"Composer", false), L"Two only");
  EXPECT_EQ(Bytes(tags.GetID3v1Tag().GetBytes() + 33, tags.GetID3v1Tag().GetBytes() + 38), (Bytes{'B', 'o', 't', 'h', 0}));
  EXPECT_TRUE(tags.GetID3v1Tag().IsModified());
  EXPECT_TRUE(tags.GetID3v2Tag().IsModified());
}

}  // namespace
