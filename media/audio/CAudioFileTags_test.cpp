// Writing tag chunks: the tests rewrite copies of the save_* fixtures (tag chunks before,
// between and after the samples) in the folder of the native check, each with
// NAME.expect.json; check_written_audio.py then reads every file with Python's chunk,
// wave and aifc modules, sox, libsndfile and mutagen (media/README.md). The failure paths
// run on bytes in memory, through a reader that fails on request.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "media/audio/AudioTestSupport.h"
#include "media/audio/CAiffFile.h"
#include "media/audio/CWaveFile.h"
#include "media/plugins/OVPluginTestSupport.h"
#include "system/paths/OVFilename.h"
#include "system/settings/OVSettings.h"
#include "testing/OVTestStrings.h"

namespace {

using namespace ovaudiotest;

// What the native check must find in a written file.
struct Expected {
  std::wstring file;
  std::wstring source;
  std::vector<std::string> chunks;
  bool hasTag = true;
  std::vector<std::pair<std::string, std::wstring>> frames;
  std::vector<std::string> absent;
  bool hasRecord = false;
  std::wstring record;
  int64_t length = -1;
};

void WriteExpected(const Expected& e) {
  std::string json = "{\"file\": " + ovtest::JsonQuote(e.file) + ", \"source\": " + ovtest::JsonQuote(e.source) + ", \"chunks\": [";
  for (size_t i = 0; i < e.chunks.size(); ++i) json += (i > 0 ? ", \"" : "\"") + e.chunks[i] + "\"";
  json += "], \"id3\": ";
  if (e.hasTag) {
    json += "{";
    for (size_t i = 0; i < e.frames.size(); ++i) {
      json += (i > 0 ? ", \"" : "\"") + e.frames[i].first + "\": " + ovtest::JsonQuote(e.frames[i].second);
    }
    json += "}";
  } else {
    json += "null";
  }
  json += ", \"absent\": [";
  for (size_t i = 0; i < e.absent.size(); ++i) json += (i > 0 ? ", \"" : "\"") + e.absent[i] + "\"";
  json += "], \"uits\": " + (e.hasRecord ? ovtest::JsonQuote(e.record) : std::string("null"));
  json += ", \"length\": " + (e.length >= 0 ? std::to_string(e.length) : std::string("null")) + "}";
  WriteExpectation(e.file, json);
}

std::vector<std::string> ChunkIds(CAudioFile& file) {
  std::vector<std::string> ids;
  for (int i = 0; i < file.GetChunkCount(); ++i) ids.emplace_back(file.GetChunk(i)->id, 4);
  return ids;
}

// The two containers with tag chunks, as the tests name their parts.
struct Container {
  const wchar_t* extension;
  const char* tagChunk;
  const char* soundChunk;
  const char* recordChunk;
  std::vector<std::string> head;  // the chunks sox writes in front of the samples
};
const Container kContainers[] = {
    {L"wav", "id3 ", "data", "UITS", {"fmt "}},
    {L"aiff", "ID3 ", "SSND", "APPL", {"COMT", "COMM"}},
};

std::vector<std::string> Ids(const Container& c, std::initializer_list<const char*> tail) {
  std::vector<std::string> ids = c.head;
  for (const char* id : tail) ids.emplace_back(id);
  return ids;
}

const wchar_t kTagsRecord[] = L"<uits:UITS xmlns:uits=\"http://www.udirector.net/schemas/2009/uits/1.1\"><metadata>"
                              L"<Nonce>b2Rk</Nonce></metadata><signature>c2ln</signature></uits:UITS>";
const wchar_t kFixtureRecord[] =
    L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><uits:UITS xmlns:uits=\"http://www.udirector.net/schemas/2009/uits/1.1\">"
    L"<metadata><Nonce>ABC</Nonce></metadata></uits:UITS>";

// A copy of fixture as name in the written folder, opened.
AudioFilePtr OpenCopy(const std::wstring& fixture, const std::wstring& name, std::wstring* path) {
  *path = CopyFixtureToWritten(fixture, name);
  AudioFilePtr file(CreateAudioFile(OVFilename(path->c_str())));
  EXPECT_EQ(file->Open(path->c_str(), 0), 0);
  return file;
}

std::wstring Name(const wchar_t* stem, const Container& c) { return std::wstring(stem) + L"." + c.extension; }

// A text long enough that the tag outgrows its padding.
OVString LongText() {
  std::wstring text;
  for (int i = 0; i < 40; ++i) text += L"Lyrics line " + std::to_wstring(i) + L". ";
  return OVString(text.c_str());
}

class CAudioFileSaveTags : public ovmediatest::PluginTest {};

TEST_F(CAudioFileSaveTags, NewTag_IsAppendedAndTheContainerGrows) {
  for (const Container& c : kContainers) {
    SCOPED_TRACE(ovtest::Wide(c.extension));
    std::wstring path;
    AudioFilePtr file = OpenCopy(Name(L"save_plain", c), Name(L"appended", c), &path);
    const int64_t oldSize = file->GetFileSize();
    ASSERT_TRUE(file->SetField(L"Name", L"New Title"));
    ASSERT_TRUE(file->SetField(L"Artist", L"Someone"));
    ASSERT_TRUE(file->SaveTags(false));
    // Read again after the save: the tag chunk ends the file.
    ASSERT_TRUE(file->IsOpen());
    const CAudioChunk* last = file->GetChunk(file->GetChunkCount() - 1);
    EXPECT_EQ(std::string(last->id, 4), c.tagChunk);
    EXPECT_EQ(file->GetFileSize(), oldSize + last->GetTotalLength());
    EXPECT_EQ(last->headerOffset + last->GetTotalLength(), file->GetFileSize());
    OVString value;
    EXPECT_TRUE(file->GetField(L"Name", value));
    EXPECT_EQ(ovtest::Wide(value), L"New Title");
    const int64_t length = file->GetFileSize();
    file.reset();
    WriteExpected({Name(L"appended", c), Name(L"save_plain", c), Ids(c, {c.soundChunk, c.tagChunk}), true,
                   {{"TIT2", L"New Title"}, {"TPE1", L"Someone"}}, {}, false, L"", length});
  }
}

TEST_F(CAudioFileSaveTags, SameSizeTag_IsRewrittenInPlace) {
  for (const Container& c : kContainers) {
    SCOPED_TRACE(ovtest::Wide(c.extension));
    std::wstring path;
    AudioFilePtr file = OpenCopy(Name(L"save_id3_after_data", c), Name(L"in_place", c), &path);
    const Bytes before = ReadBytes(path);
    const CAudioChunk tagChunk = *file->GetChunk(file->GetID3ChunkIndex());
    ASSERT_TRUE(file->SetField(L"Name", L"Another Title"));
    ASSERT_TRUE(file->SaveTags(false));
    file.reset();
    // Only the tag chunk's data changed.
    const Bytes after = ReadBytes(path);
    ASSERT_EQ(after.size(), before.size());
    const size_t from = static_cast<size_t>(tagChunk.headerOffset + 8);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(from), after.begin()));
    EXPECT_NE(Bytes(before.begin() + static_cast<std::ptrdiff_t>(from), before.end()),
              Bytes(after.begin() + static_cast<std::ptrdiff_t>(from), after.end()));
    WriteExpected({Name(L"in_place", c), Name(L"save_plain", c), Ids(c, {c.soundChunk, c.tagChunk}), true,
                   {{"TIT2", L"Another Title"}, {"TPE1", L"Artist"}, {"TALB", L"Album"}}, {}, false, L"",
                   static_cast<int64_t>(before.size())});
  }
}

TEST_F(CAudioFileSaveTags, GrownTag_MovesTheSamplesDownAndAStaysSecondSave) {
  // Small files move in place; the large ones (8 s, more than one buffer) through a copy.
  for (const Container& c : kContainers) {
    for (const wchar_t* size : {L"", L"_large"}) {
      SCOPED_TRACE(ovtest::Wide(c.extension) + size);
      const std::wstring source = std::wstring(L"save") + size + L"_id3_before_data." + c.extension;
      const std::wstring name = std::wstring(L"grown") + size + L"." + c.extension;
      std::wstring path;
      AudioFilePtr file = OpenCopy(source, name, &path);
      const int64_t samples = file->GetDataSize();
      ASSERT_TRUE(file->SetField(L"Lyrics", LongText()));
      ASSERT_TRUE(file->SaveTags(false));
      ASSERT_TRUE(file->IsOpen());
      EXPECT_EQ(ChunkIds(*file), Ids(c, {c.soundChunk, c.tagChunk}));
      EXPECT_EQ(file->GetDataSize(), samples);
      // A second save on the same object works from the file as it now is.
      ASSERT_TRUE(file->SetField(L"Album", L"Second Save"));
      ASSERT_TRUE(file->SaveTags(false));
      EXPECT_EQ(ChunkIds(*file), Ids(c, {c.soundChunk, c.tagChunk}));
      file.reset();
      WriteExpected({name, std::wstring(L"save") + size + L"_plain." + c.extension,
                     Ids(c, {c.soundChunk, c.tagChunk}), true,
                     {{"TIT2", L"Title"}, {"TPE1", L"Artist"}, {"TALB", L"Second Save"}}, {}, false, L"", -1});
    }
  }
}

TEST_F(CAudioFileSaveTags, RemovedTag_LeavesNoChunkBehind) {
  for (const Container& c : kContainers) {
    SCOPED_TRACE(ovtest::Wide(c.extension));
    std::wstring path;
    AudioFilePtr file = OpenCopy(Name(L"save_id3_between", c), Name(L"removed", c), &path);
    const int64_t tagLength = file->GetChunk(file->GetID3ChunkIndex())->GetTotalLength();
    const int64_t oldSize = file->GetFileSize();
    ASSERT_TRUE(file->SaveTags(true));
    EXPECT_EQ(file->GetFileSize(), oldSize - tagLength);
    EXPECT_EQ(file->GetID3ChunkIndex(), -1);
    file.reset();
    WriteExpected({Name(L"removed", c), Name(L"save_plain", c), Ids(c, {c.soundChunk, "JUNK"}), false, {}, {},
                   false, L"", oldSize - tagLength});
  }
}

TEST_F(CAudioFileSaveTags, Record_IsWrittenBehindTheOtherChunks) {
  struct Case {
    const wchar_t* source;
    const wchar_t* stem;
    bool changeTag;
    std::vector<const char*> order;  // after the head: s sound, t tag, r record, j JUNK
  };
  const Case cases[] = {
      // A new record follows the chunks.
      {L"save_plain", L"record_new", false, {"s", "r"}},
      // A record in front of the tag moves behind it, with or without a tag change.
      {L"save_uits_before_id3", L"record_moved", false, {"s", "t", "r"}},
      {L"save_uits_before_id3", L"record_and_tag", true, {"s", "t", "r"}},
      // A record in front of the samples: they move down (through a copy when large).
      {L"save_uits_middle", L"record_middle", false, {"s", "j", "r"}},
      {L"save_large_uits_middle", L"record_large", false, {"s", "j", "r"}},
  };
  for (const Container& c : kContainers) {
    for (const Case& k : cases) {
      SCOPED_TRACE(ovtest::Wide(c.extension) + L" " + k.stem);
      std::wstring path;
      AudioFilePtr file = OpenCopy(Name(k.source, c), Name(k.stem, c), &path);
      ASSERT_TRUE(file->SetField(L"UITS Payload", kTagsRecord));
      if (k.changeTag) {
        ASSERT_TRUE(file->SetField(L"Name", L"Changed With The Record"));
      }
      ASSERT_TRUE(file->SaveTags(false));
      std::vector<std::string> ids = c.head;
      for (const char* part : k.order) {
        ids.emplace_back(*part == 's'   ? c.soundChunk
                         : *part == 't' ? c.tagChunk
                         : *part == 'r' ? c.recordChunk
                                        : "JUNK");
      }
      EXPECT_EQ(ChunkIds(*file), ids);
      OVString value;
      EXPECT_TRUE(file->GetField(L"UITS Payload", value));
      EXPECT_EQ(ovtest::Wide(value), kTagsRecord);
      file.reset();
      const bool tagged = std::wstring(k.source) == L"save_uits_before_id3";
      std::vector<std::pair<std::string, std::wstring>> frames;
      if (tagged) frames = {{"TIT2", k.changeTag ? L"Changed With The Record" : L"Title"}, {"TPE1", L"Artist"}};
      const bool large = std::wstring(k.source).find(L"large") != std::wstring::npos;
      WriteExpected({Name(k.stem, c), Name(large ? L"save_large_plain" : L"save_plain", c), ids, tagged, frames, {},
                     true, kTagsRecord, -1});
    }
  }
}

TEST_F(CAudioFileSaveTags, MissingFinalPadByte_IsWrittenBeforeTheTag) {
  // 8-bit mono with an odd number of samples and no pad byte after them.
  Bytes samples(1001);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(128 + 100 * ((i / 20) % 2));
  Bytes bytes = Riff({Chunk("fmt ", WaveFormat(1, 1, 8000, 8)), Chunk("data", samples)});
  bytes.pop_back();
  bytes[4] = static_cast<uint8_t>(bytes.size() - 8);
  bytes[5] = static_cast<uint8_t>((bytes.size() - 8) >> 8);
  WriteBytes(WrittenPath(L"unpadded.source.wav"), bytes);
  const std::wstring path = WrittenPath(L"unpadded.wav");
  WriteBytes(path, bytes);
  AudioFilePtr file(CreateAudioFile(OVFilename(path.c_str())));
  ASSERT_EQ(file->Open(path.c_str(), 0), 0);
  ASSERT_TRUE(file->SetField(L"Name", L"Padded"));
  ASSERT_TRUE(file->SaveTags(false));
  EXPECT_EQ(ChunkIds(*file), (std::vector<std::string>{"fmt ", "data", "id3 "}));
  EXPECT_EQ(file->GetChunk(2)->headerOffset, 44 + 1002);
  file.reset();
  WriteExpected({L"unpadded.wav", L"unpadded.source.wav", {"fmt ", "data", "id3 "}, true, {{"TIT2", L"Padded"}}, {},
                 false, L"", -1});
}

// ---- Failures, on bytes in memory ----

// A WAV with a tag in front of samples of `samples` bytes and a JUNK chunk behind them.
Bytes TaggedWave(size_t samples) {
  const Bytes frame = Concat({Ascii("TIT2"), BE32(6), Bytes{0, 0, 0}, Ascii("Title")});
  const Bytes tag = Concat({Ascii("ID3"), Bytes{3, 0, 0, 0, 0, 0, static_cast<uint8_t>(frame.size())}, frame});
  return Riff({Chunk("fmt ", WaveFormat(1, 2, 44100, 16)), Chunk("id3 ", tag), Chunk("data", Fill(samples, 0x11)),
               Chunk("JUNK", Fill(10, 0))});
}

struct AttachedWave {
  explicit AttachedWave(Bytes bytes) : reader(new MemoryReader(std::move(bytes))) {
    EXPECT_EQ(file.AttachReader(reader, 0), 0);
  }
  ~AttachedWave() {
    file.Close();
    reader->Destroy(1);
  }
  MemoryReader* reader;
  CWaveFile file;
};

TEST_F(CAudioFileSaveTags, FailedStep_EndsTheSaveWithFalse) {
  struct Case {
    const char* what;
    size_t samples;
    int64_t failWritesAfter;
    int failSeeksAfter;
  };
  const Case cases[] = {
      {"write fails, small move", 4000, 100, -1},
      {"write fails, move of several buffers", 3 * 1024 * 1024, 1500000, -1},
      {"seek fails", 4000, -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AttachedWave wave(TaggedWave(c.samples));
    ASSERT_TRUE(wave.file.SetField(L"Lyrics", LongText()));
    wave.reader->failWritesAfter_ = c.failWritesAfter;
    wave.reader->failSeeksAfter_ = c.failSeeksAfter;
    wave.reader->seeks_ = 0;
    EXPECT_FALSE(wave.file.SaveTags(false));
    // Nothing was written once a write had failed.
    EXPECT_EQ(wave.reader->writesAfterFailure_, 0);
    if (c.failSeeksAfter >= 0) {
      EXPECT_EQ(wave.reader->bytesWritten_, 0);
    }
  }
}

TEST_F(CAudioFileSaveTags, UnsafeFile_IsLeftAsItWas) {
  // A file that must shrink through a reader that cannot cut it.
  {
    AttachedWave wave(TaggedWave(400));
    const Bytes before = wave.reader->bytes_;
    wave.reader->failTruncate_ = true;
    EXPECT_FALSE(wave.file.SaveTags(true));
    EXPECT_EQ(wave.reader->bytes_, before);
  }
  // Bytes after the last chunk: a chunk written behind them would be lost to readers.
  {
    AttachedWave wave(Concat({TaggedWave(400), Ascii("TAG"), Fill(125, 0x20)}));
    const Bytes before = wave.reader->bytes_;
    ASSERT_TRUE(wave.file.SetField(L"Name", L"x"));
    EXPECT_FALSE(wave.file.SaveTags(false));
    EXPECT_EQ(wave.reader->bytes_, before);
  }
  // A read-only file, whether the save writes in place or through a copy.
  for (const wchar_t* fixture : {L"save_id3_before_data.wav", L"save_large_id3_before_data.wav"}) {
    SCOPED_TRACE(ovtest::Wide(fixture));
    const std::wstring path = CopyFixtureToWritten(fixture, L"read_only.tmp");
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    const Bytes before = ReadBytes(path);
    {
      AudioFilePtr file(CreateAudioFile(OVFilename(path.c_str())));
      ASSERT_EQ(file->Open(path.c_str(), 0), 0);
      ASSERT_TRUE(file->SetField(L"Lyrics", LongText()));
      EXPECT_FALSE(file->SaveTags(false));
    }
    EXPECT_EQ(ReadBytes(path), before);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
  }
}

TEST_F(CAudioFileSaveTags, ForbiddenTagWriting_ChangesNothing) {
  {
    OVSettings settings(L"Plugins\\Input\\WAV", 1);
    ASSERT_TRUE(settings.SetInt(L"DoNotWriteTagsToFiles", 1));
  }
  AttachedWave wave(TaggedWave(400));
  const Bytes before = wave.reader->bytes_;
  EXPECT_FALSE(wave.file.SetField(L"Name", L"x"));
  // The record is taken (only the save asks), and the save writes nothing.
  EXPECT_TRUE(wave.file.SetField(L"UITS Payload", kTagsRecord));
  EXPECT_TRUE(wave.file.SaveTags(false));
  EXPECT_EQ(wave.reader->bytes_, before);
}

TEST_F(CAudioFileSaveTags, DumpTags_ListsTheTagWithOneLinePerFrame) {
  AttachedWave tagged(TaggedWave(400));
  EXPECT_EQ(ovtest::Wide(tagged.file.DumpTags()), L"ID3v2.3 Tag: (16 bytes)\r\n  TIT2 (Name): Title\r\n");
  AttachedWave plain(Riff({Chunk("fmt ", WaveFormat(1, 2, 44100, 16)), Chunk("data", Fill(8, 0))}));
  EXPECT_TRUE(plain.file.DumpTags().IsEmpty());
}

TEST_F(CAudioFileSaveTags, ImageFile_IsWrittenToATemporaryFile) {
  // The smallest PNG: signature and an IEND chunk are enough for the tag's picture frame.
  const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  const std::wstring picture = WrittenPath(L"cover.png");
  WriteBytes(picture, png);
  AttachedWave wave(TaggedWave(400));
  ASSERT_TRUE(wave.file.SetField(L"Image File", picture.c_str()));
  OVString path;
  ASSERT_TRUE(wave.file.GetField(L"Image File", path));
  EXPECT_TRUE(path.EndsWith(L".png"));
  EXPECT_GE(path.Find(L"WAV Image"), 0);
  EXPECT_EQ(ReadBytes(path.GetText()), png);
  DeleteFileW(path);
  DeleteFileW(picture.c_str());
}

TEST_F(CAudioFileSaveTags, ReconcileContainerSize_MatchesTheChunks) {
  for (int64_t change : {int64_t{-6}, int64_t{6}}) {
    SCOPED_TRACE(change);
    Bytes bytes = TaggedWave(40);
    const int64_t chunks = static_cast<int64_t>(bytes.size()) - 12;
    const uint32_t declared = static_cast<uint32_t>(chunks + 4 + change);
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(declared >> (8 * i));
    // Bytes after the chunks go; a file cut inside its chunks grows with zeros.
    if (change > 0) bytes.resize(bytes.size() + static_cast<size_t>(change), 0);
    AttachedWave wave(bytes);
    uint32_t size = declared;
    EXPECT_TRUE(wave.file.ReconcileContainerSize(&size));
    EXPECT_EQ(size, static_cast<uint32_t>(chunks + 4));
    EXPECT_EQ(wave.file.ReadHeaderSize(wave.reader), size);
    EXPECT_EQ(static_cast<int64_t>(wave.reader->bytes_.size()), chunks + 12);
  }
}

}  // namespace
