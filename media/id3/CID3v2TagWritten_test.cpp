// Files for the native readers: each test writes MP3 files into the output folder
// (OV_OUTPUT) together with NAME.expect.json, which says, in terms of the ID3v2
// standard and independently of this library, which frames the file must hold. After
// this program has run, check_written_tags.py reads every file natively with mutagen and
// with TagLib and compares them frame by frame (see media/README.md).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "media/id3/CID3v2Tag.h"
#include "media/id3/CMP3Tags.h"
#include "media/id3/ID3Synchsafe.h"
#include "media/id3/ID3TestSupport.h"
#include "testing/OVTestStrings.h"

namespace {

using ovid3test::Ascii;
using ovid3test::Buffer;
using ovid3test::Bytes;
using ovid3test::Concat;
using ovid3test::TagLengthOf;

// ---- JSON of the expectations ----

std::string Hex(const Bytes& bytes) {
  std::string out = "\"";
  char pair[4];
  for (uint8_t byte : bytes) {
    std::snprintf(pair, sizeof(pair), "%02x", byte);
    out += pair;
  }
  return out + "\"";
}

std::string TextList(const std::vector<std::wstring>& texts) {
  std::string out = "[";
  for (size_t i = 0; i < texts.size(); ++i) out += (i > 0 ? ", " : "") + ovtest::JsonQuote(texts[i]);
  return out + "]";
}

// One expected frame, in the normalised form the checker builds from each reader.
std::string TextFrame(const char* id, std::vector<std::wstring> texts) {
  return std::string("{\"id\": \"") + id + "\", \"text\": " + TextList(texts) + "}";
}
std::string UserTextFrame(const std::wstring& description, std::vector<std::wstring> texts) {
  return "{\"id\": \"TXXX\", \"desc\": " + ovtest::JsonQuote(description) + ", \"text\": " + TextList(texts) + "}";
}
// Comments and lyrics this library writes carry no language (three zero bytes).
std::string CommentFrame(const char* id, const std::wstring& description, const std::wstring& text) {
  return std::string("{\"id\": \"") + id + "\", \"lang\": \"000000\", \"desc\": " + ovtest::JsonQuote(description) +
         ", \"text\": " + ovtest::JsonQuote(text) + "}";
}
std::string PictureFrame(const Bytes& image) {
  return "{\"id\": \"APIC\", \"mime\": \"image/jpeg\", \"type\": 3, \"desc\": \"Picture\", \"data\": " + Hex(image) + "}";
}
std::string RatingFrame(int byte) { return "{\"id\": \"POPM\", \"email\": \"\", \"rating\": " + std::to_string(byte) + "}"; }
std::string PrivateFrame(const std::wstring& owner, const Bytes& data) {
  return "{\"id\": \"PRIV\", \"owner\": " + ovtest::JsonQuote(owner) + ", \"data\": " + Hex(data) + "}";
}
std::string UrlFrame(const char* id, const std::wstring& url) {
  return std::string("{\"id\": \"") + id + "\", \"url\": " + ovtest::JsonQuote(url) + "}";
}
std::string PlainFrame(const char* id) { return std::string("{\"id\": \"") + id + "\"}"; }

struct Written {
  std::wstring file;      // in the output folder
  std::wstring base;      // fixture whose frames the file keeps, or empty
  int version = 3;
  bool sameLength = false;  // written in place
  std::vector<std::string> removed;  // keys of base frames replaced: "ID" or "ID:description"
  std::vector<std::string> frames;   // the frames this test wrote
  // The ID3v1 tag at the end of the file, as mutagen turns it into frames: id and text.
  std::vector<std::pair<std::string, std::wstring>> v1;
  // TagLib misreads the base's version 2.3 extended header: it reads a copy without it.
  bool taglibBaseWithoutExtendedHeader = false;
};

void WriteExpectations(const Written& written, const Bytes& audio) {
  OVByteBuffer audioBuffer = Buffer(audio);
  uint8_t digest[20];
  audioBuffer.GetSha1(digest);
  std::string json = "{\n  \"file\": " + ovtest::JsonQuote(written.file) + ",\n  \"base\": " +
                     (written.base.empty() ? std::string("null") : ovtest::JsonQuote(written.base)) +
                     ",\n  \"version\": " + std::to_string(written.version) +
                     ",\n  \"same_length\": " + (written.sameLength ? "true" : "false") +
                     ",\n  \"audio_sha1\": " + Hex(Bytes(digest, digest + 20)) + ",\n  \"removed\": [";
  for (size_t i = 0; i < written.removed.size(); ++i) json += (i > 0 ? ", \"" : "\"") + written.removed[i] + "\"";
  json += "],\n  \"frames\": [\n";
  for (size_t i = 0; i < written.frames.size(); ++i) json += "    " + written.frames[i] + (i + 1 < written.frames.size() ? ",\n" : "\n");
  json += "  ]";
  if (written.taglibBaseWithoutExtendedHeader) json += ",\n  \"taglib_base_without_extended_header\": true";
  if (!written.v1.empty()) {
    json += ",\n  \"v1\": {";
    for (size_t i = 0; i < written.v1.size(); ++i)
      json += (i > 0 ? ", \"" : "\"") + written.v1[i].first + "\": " + ovtest::JsonQuote(written.v1[i].second);
    json += "}";
  }
  json += "\n}\n";
  const std::wstring stem = written.file.substr(0, written.file.rfind(L'.'));
  ASSERT_TRUE(ovid3test::WriteBytes(ovtest::OutputPath(stem + L".expect.json"), Bytes(json.begin(), json.end())));
}

class CID3v2TagWritten : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Old outputs would be checked again; the folder holds this program's files only.
    CreateDirectoryW(ovtest::OutputPath(L"").c_str(), nullptr);
    for (const std::wstring& name : ovid3test::FilesIn(ovtest::OutputPath(L""))) {
      DeleteFileW(ovtest::OutputPath(name).c_str());
    }
  }

  void SetUp() override {
    ASSERT_TRUE(ovid3test::LoadToolsModule());
    audio_ = ovid3test::ReadBytes(ovtest::FixturePath(L"audio.mp3"));
    image_ = Concat({{0xFF, 0xD8, 0xFF, 0xE0}, Bytes(300, 0x5A), {0xFF, 0xD9}});
    imagePath_ = folder_.Path(L"cover.jpg");
    ASSERT_TRUE(ovid3test::WriteBytes(imagePath_, image_));
  }

  // Writes the file from its base (or the bare audio), lets edit set fields, saves and
  // records the expectations.
  template <typename Edit>
  void WriteFile(const Written& written, Edit edit) {
    const std::wstring path = ovtest::OutputPath(written.file);
    const std::wstring source = ovtest::FixturePath(written.base.empty() ? L"audio.mp3" : written.base);
    ASSERT_TRUE(CopyFileW(source.c_str(), path.c_str(), FALSE));
    const Bytes before = ovid3test::ReadBytes(path);
    CID3v2Tag tag;
    const size_t length = TagLengthOf(before);
    if (length > 0) {
      ASSERT_TRUE(tag.ReadFromBuffer(Buffer(Bytes(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(length))), 0));
    }
    edit(tag);
    ASSERT_TRUE(tag.WriteToFile(path.c_str(), false));
    const Bytes after = ovid3test::ReadBytes(path);
    EXPECT_EQ(after.size() == before.size(), written.sameLength);
    WriteExpectations(written, audio_);
  }

  // Every kind of field, with the frames each writes in the given version.
  void SetEveryKind(CID3v2Tag& tag) {
    const std::pair<const wchar_t*, const wchar_t*> fields[] = {
        {L"Name", L"Caf\u00E9 \u2713 \u65E5\u672C"},
        {L"Artist", L"Bj\u00F6rk; Sigur R\u00F3s"},
        {L"Album Artist", L"Various"},
        {L"Album", L"Homogenic"},
        {L"Track #", L"3/12"},
        {L"Disc #", L"1/2"},
        {L"Genre", L"Rock; Pop"},
        {L"Composer", L"One; Two"},
        {L"BPM", L"120"},
        {L"Band", L"The Band"},
        {L"Replay Gain", L"-7.5"},
        {L"Peak Level", L"0.5"},
        {L"Comment", L"A comment \u00E9"},
        {L"Lyrics", L"Line one\nLine two"},
        {L"Rating", L"4"},
        {L"UITS Payload", L"<uits>\u00C6r\u00F8</uits>"},
        {L"Artist URL", L"http://example.com/a"},
        {L"iTunes Compilation", L"1"},
        {L"Mood", L"Calm"},
        {L"Date", L"39934"},
        {L"Year", L"2009"},
        {L"Label", L"Indie \u00C4"},
    };
    for (const auto& [field, value] : fields) tag.SetField(field, OVString(value));
    tag.SetField(L"Image File", OVString(imagePath_.c_str()));
  }

  std::vector<std::string> EveryKindFrames(int version) {
    const Bytes uits = Concat({Ascii("<uits>"), {0xC3, 0x86, 'r', 0xC3, 0xB8}, Ascii("</uits>"), {0}});
    std::vector<std::string> frames = {
        TextFrame("TIT2", {L"Caf\u00E9 \u2713 \u65E5\u672C"}),
        TextFrame("TPE1", {L"Bj\u00F6rk", L"Sigur R\u00F3s"}),
        TextFrame("TPE2", {L"Various"}),
        UserTextFrame(L"Album Artist", {L"Various"}),
        TextFrame("TALB", {L"Homogenic"}),
        TextFrame("TRCK", {L"3/12"}),
        TextFrame("TPOS", {L"1/2"}),
        TextFrame("TCON", {L"Rock", L"Pop"}),
        TextFrame("TCOM", {L"One", L"Two"}),
        TextFrame("TBPM", {L"120"}),
        UserTextFrame(L"OV/Band", {L"The Band"}),
        UserTextFrame(L"replaygain_track_gain", {L"-1.50 dB"}),
        UserTextFrame(L"replaygain_track_peak", {L"0.500000"}),
        CommentFrame("COMM", L"", L"A comment \u00E9"),
        CommentFrame("USLT", L"", L"Line one\nLine two"),
        RatingFrame(192),
        PrivateFrame(L"mailto:uits-info@umusic.com", uits),
        UrlFrame("WOAR", L"http://example.com/a"),
        TextFrame("TCMP", {L"1"}),
        UserTextFrame(L"Label", {L"Indie \u00C4"}),
        PictureFrame(image_),
    };
    if (version >= 4) {
      frames.push_back(TextFrame("TMOO", {L"Calm"}));
      frames.push_back(TextFrame("TDRC", {L"2009-05-01"}));
    } else {
      frames.push_back(UserTextFrame(L"Mood", {L"Calm"}));
      frames.push_back(UserTextFrame(L"OV/Date", {L"39934"}));
      frames.push_back(TextFrame("TYER", {L"2009"}));
    }
    return frames;
  }

  ovid3test::LocalFilesForTest files_;
  ovid3test::ScratchFolder folder_;
  Bytes audio_;
  Bytes image_;
  std::wstring imagePath_;
};

TEST_F(CID3v2TagWritten, NewTag_EveryKindOfField) {
  Written written;
  written.file = L"new_v23.mp3";
  written.version = 3;
  written.frames = EveryKindFrames(3);
  WriteFile(written, [&](CID3v2Tag& tag) { SetEveryKind(tag); });
}

TEST_F(CID3v2TagWritten, Version24Tag_EveryKindOfFieldGrownPastItsPadding) {
  // An empty version 2.4 tag with a little padding: the fields outgrow it.
  const Bytes empty = Concat({ovid3test::Tag(4, 0, Bytes(64, 0)), audio_});
  ASSERT_TRUE(ovid3test::WriteBytes(ovtest::OutputPath(L"empty_v24.bin"), empty));
  Written written;
  written.file = L"grown_v24.mp3";
  written.version = 4;
  written.frames = EveryKindFrames(4);
  const std::wstring path = ovtest::OutputPath(written.file);
  ASSERT_TRUE(MoveFileExW(ovtest::OutputPath(L"empty_v24.bin").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
  CID3v2Tag tag;
  ASSERT_TRUE(tag.ReadFromBuffer(Buffer(Bytes(empty.begin(), empty.begin() + 74)), 0));
  SetEveryKind(tag);
  ASSERT_TRUE(tag.WriteToFile(path.c_str(), false));
  EXPECT_GT(ovid3test::ReadBytes(path).size(), empty.size());
  WriteExpectations(written, audio_);
}

// Fields set over a tag mutagen wrote: the frames they replace go, every other frame
// stays as it was.
void SetSomeFields(CID3v2Tag& tag, const std::wstring& imagePath) {
  tag.SetField(L"Name", OVString(L"New name \u2713"));
  tag.SetField(L"Artist", OVString(L"Solo"));
  tag.SetField(L"Replay Gain", OVString(L"2"));
  tag.SetField(L"Comment", OVString(L"New comment"));
  tag.SetField(L"Rating", OVString(L"5"));
  tag.SetField(L"UITS Payload", OVString(L"<uits/>"));
  tag.SetField(L"Image File", OVString(imagePath.c_str()));
}

std::vector<std::string> SomeFieldsRemoved() {
  // PCST goes because the tag has no feed URL.
  return {"TIT2", "TPE1", "TXXX:replaygain_track_gain", "COMM:", "POPM", "PRIV:mailto:uits-info@umusic.com",
          "APIC:3", "PCST"};
}

std::vector<std::string> SomeFieldsFrames(const Bytes& image) {
  return {TextFrame("TIT2", {L"New name \u2713"}), TextFrame("TPE1", {L"Solo"}),
          UserTextFrame(L"replaygain_track_gain", {L"+8.00 dB"}), CommentFrame("COMM", L"", L"New comment"),
          RatingFrame(255), PrivateFrame(L"mailto:uits-info@umusic.com", Concat({Ascii("<uits/>"), {0}})),
          PictureFrame(image)};
}

TEST_F(CID3v2TagWritten, MutagenTags_EditedInPlace) {
  for (int version : {3, 4}) {
    SCOPED_TRACE(version);
    Written written;
    written.file = version == 3 ? L"in_place_v23.mp3" : L"in_place_v24.mp3";
    written.base = version == 3 ? L"v23_padded.mp3" : L"v24_padded.mp3";
    written.version = version;
    written.sameLength = true;
    written.removed = SomeFieldsRemoved();
    written.frames = SomeFieldsFrames(image_);
    WriteFile(written, [&](CID3v2Tag& tag) { SetSomeFields(tag, imagePath_); });
  }
}

TEST_F(CID3v2TagWritten, MutagenTags_RewrittenWhenGrownPastThePadding) {
  const std::wstring lyrics(5000, L'w');
  for (int version : {3, 4}) {
    SCOPED_TRACE(version);
    Written written;
    written.file = version == 3 ? L"rewritten_v23.mp3" : L"rewritten_v24.mp3";
    written.base = version == 3 ? L"v23_padded.mp3" : L"v24_padded.mp3";
    written.version = version;
    written.removed = SomeFieldsRemoved();
    written.removed.push_back("USLT");
    written.frames = SomeFieldsFrames(image_);
    written.frames.push_back(CommentFrame("USLT", L"", lyrics));
    WriteFile(written, [&](CID3v2Tag& tag) {
      SetSomeFields(tag, imagePath_);
      tag.SetField(L"Lyrics", OVString(lyrics.c_str()));
    });
  }
}

// Tags in the layouts other writers use (version 2.2, unsynchronisation, extended
// headers, a footer, compressed frames, every text encoding): one field set, every other
// frame comes back as the readers read it from the original. Versions 2.2 and 2.3 are
// written as 2.3.
TEST_F(CID3v2TagWritten, LayoutTags_EditedWithEveryOtherFrameKept) {
  struct Case {
    const wchar_t* name;
    int version;
    bool taglibReadsTheBase;  // TagLib misreads a version 2.3 extended header
  };
  const Case cases[] = {
      {L"v22_frames", 3, true},        {L"v23_unsync", 3, true},     {L"v24_unsync", 4, true},
      {L"v24_unsync_frames", 4, true}, {L"v23_extended", 3, false},  {L"v24_extended", 4, true},
      {L"v24_footer", 4, true},        {L"v24_compressed", 4, true}, {L"v23_compressed", 3, true},
      {L"v24_encodings", 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
    Written written;
    written.file = std::wstring(L"layout_") + c.name + L".mp3";
    written.base = written.file;
    written.version = c.version;
    // A shorter value keeps the tag's length: written in place.
    written.sameLength = true;
    written.taglibBaseWithoutExtendedHeader = !c.taglibReadsTheBase;
    // PCST goes because the tags have no feed URL; a version 2.2 frame without a
    // successor (XYZ, which only TagLib lists) cannot be written into version 2.3.
    written.removed = {"TALB", "PCST", "XYZ"};
    written.frames = {TextFrame("TALB", {L"E"})};
    if (std::wstring(c.name) == L"v22_frames") {
      // A PIC frame's image format becomes the MIME type of the APIC frame (mutagen
      // keeps the three characters when it reads version 2.2).
      written.removed.push_back("APIC:3");
      written.frames.push_back("{\"id\": \"APIC\", \"mime\": \"image/jpeg\", \"type\": 3, \"desc\": \"Front\", "
                               "\"data\": " + Hex(ovid3test::ReadBytes(ovtest::FixturePath(L"layout_v22_frames.image"))) +
                               "}");
    }
    WriteFile(written, [&](CID3v2Tag& tag) { ASSERT_TRUE(tag.SetField(L"Album", OVString(L"E"))); });
  }
}

TEST_F(CID3v2TagWritten, Podcast_FramesFromTheFeedURL) {
  Written written;
  written.file = L"podcast_v23.mp3";
  written.version = 3;
  written.frames = {
      CommentFrame("COMM", L"", L"Episode notes"),
      UserTextFrame(L"Episode URL", {L"http://example.com/e"}),
      UserTextFrame(L"Feed URL", {L"http://example.com/feed"}),
      UserTextFrame(L"iTunes Podcast Flag", {L"0"}),
      UserTextFrame(L"OV/Date", {L"39934"}),
      TextFrame("TDES", {L"Episode notes"}),
      UrlFrame("WFED", L"http://example.com/feed"),
      TextFrame("TGID", {L"http://example.com/e"}),
      PlainFrame("PCST"),
      TextFrame("TDRL", {L"2009-05-01"}),
  };
  WriteFile(written, [&](CID3v2Tag& tag) {
    tag.SetField(L"Comment", OVString(L"Episode notes"));
    tag.SetField(L"Episode URL", OVString(L"http://example.com/e"));
    tag.SetField(L"Date", OVString(L"39934"));
    tag.SetField(L"Feed URL", OVString(L"http://example.com/feed"));
  });
}

// Both tags of an MP3 file set through the pair and saved one after the other: the
// ID3v2 tag in front of the audio, the ID3v1 tag after it.
TEST_F(CID3v2TagWritten, BothTags_VersionOneAfterTheAudio) {
  Written written;
  written.file = L"both_tags.mp3";
  written.version = 3;
  written.frames = {
      TextFrame("TIT2", {L"Caf\u00E9"}),   TextFrame("TPE1", {L"Bj\u00F6rk"}), TextFrame("TALB", {L"Homogenic"}),
      TextFrame("TRCK", {L"7"}),           TextFrame("TYER", {L"1997"}),       TextFrame("TCON", {L"rock"}),
      CommentFrame("COMM", L"", L"A comment of more than twenty-nine bytes"),
  };
  written.v1 = {{"TIT2", L"Caf\u00E9"}, {"TPE1", L"Bj\u00F6rk"}, {"TALB", L"Homogenic"},
                {"TYER", L"1997"},      {"COMM", L"A comment of more than twent"}, {"TRCK", L"7"},
                {"TCON", L"17"}};
  const std::wstring path = ovtest::OutputPath(written.file);
  ASSERT_TRUE(CopyFileW(ovtest::FixturePath(L"audio.mp3").c_str(), path.c_str(), FALSE));
  CMP3Tags tags;
  tags.GetID3v1Tag().Clear();
  const std::pair<const wchar_t*, const wchar_t*> fields[] = {
      {L"Name", L"Caf\u00E9"}, {L"Artist", L"Bj\u00F6rk"}, {L"Album", L"Homogenic"}, {L"Track #", L"7"},
      {L"Year", L"1997"},      {L"Genre", L"rock"},         {L"Comment", L"A comment of more than twenty-nine bytes"},
  };
  for (const auto& [name, value] : fields) EXPECT_TRUE(tags.SetField(name, OVString(value)));
  ASSERT_TRUE(tags.GetID3v2Tag().WriteToFile(path.c_str(), false));
  ASSERT_TRUE(tags.GetID3v1Tag().WriteToFile(path.c_str(), false));
  WriteExpectations(written, audio_);
}

}  // namespace
