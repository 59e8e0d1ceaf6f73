/*
 * Checks how CID3v2Tag::WriteToFile changes real files, using copies of fixtures in a scratch
 * folder. The usual path is to read the tag from a file, set a field, write it back, and then
 * compare the tag length, the audio behind the tag and the files left in the folder. The tests
 * cover writing in place, rewriting with a longer tag, removing, inserting, and failures that must
 * leave the file as it was. For a read error in mid-copy, a wrapper file object is installed
 * through a global hook, which has to be put back afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/id3/CID3v2Tag.h"
#include "media/id3/ID3Synchsafe.h"
#include "media/id3/ID3FileAccess.h"
#include "media/id3/ID3TestSupport.h"
#include "system/modules/OVReaderBase.h"
#include "testing/OVTestStrings.h"

namespace {

using ovid3test::Ascii;
using ovid3test::Buffer;
using ovid3test::Bytes;
using ovid3test::Concat;
using ovid3test::Frame;
using ovid3test::Tag;
using ovid3test::TagLengthOf;

// Reads the tag at the start of the file, as the MP3 plug-in hands it over.
void ReadTagOfFile(const std::wstring& path, CID3v2Tag& tag) {
  // Just the tag's own bytes are handed over, with 0 as its position in the file. The result is
  // dropped, so a test that depends on a good read has to check the tag itself.
  const Bytes bytes = ovid3test::ReadBytes(path);
  const size_t length = TagLengthOf(bytes);
  tag.ReadFromBuffer(Buffer(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length))), 0);
}

// Expects the tag at the very start of the bytes; for a tag further in, the caller cuts off what
// lies before it.
Bytes AudioAfterTag(const Bytes& file) {
  return Bytes(file.begin() + static_cast<std::ptrdiff_t>(TagLengthOf(file)), file.end());
}

// audio_ holds the plain audio that the tagged fixtures carry behind their tags, so a test can
// compare the audio part of a written file byte for byte.
class CID3v2TagFile : public ::testing::Test {
 protected:
  void SetUp() override {
    audio_ = ovid3test::ReadBytes(ovtest::FixturePath(L"audio.mp3"));
    // Without this check an empty fixture would let the audio comparisons pass with nothing to
    // compare. A fatal failure here also skips the test body.
    ASSERT_FALSE(audio_.empty());
  }
  // A copy of a fixture in the scratch folder.
  std::wstring CopyFixture(const wchar_t* name) {
    const std::wstring path = folder_.Path(name);
    // FALSE lets the copy replace an existing file, so a loop can start again from a fresh
    // fixture. The check is not fatal because a fatal one cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(CopyFileW(ovtest::FixturePath(name).c_str(), path.c_str(), FALSE));
    return path;
  }

  // Files in the scratch folder other than the audio files the test made.
  std::vector<std::wstring> Leftovers() const {
    std::vector<std::wstring> leftovers;
    for (const std::wstring& name : folder_.Files()) {
      // The length is checked first, since size() - 4 would wrap around for a shorter name.
      if (name.size() < 4 || name.compare(name.size() - 4, 4, L".mp3") != 0) leftovers.push_back(name);
    }
    return leftovers;
  }

  ovid3test::LocalFilesForTest files_;
  ovid3test::ScratchFolder folder_;
  Bytes audio_;
};

TEST_F(CID3v2TagFile, WriteToFile_InPlaceWhenTheTagKeepsItsLength) {
  for (const wchar_t* name : {L"v23_padded.mp3", L"v24_padded.mp3"}) {
    SCOPED_TRACE(std::string(name, name + wcslen(name)));
    const std::wstring path = CopyFixture(name);
    const Bytes before = ovid3test::ReadBytes(path);
    CID3v2Tag tag;
    ReadTagOfFile(path, tag);
    ASSERT_TRUE(tag.IsValid());
    // Counted before the change; setting the title replaces a frame and so does not alter the
    // number.
    const int frames = tag.GetFrameCount();
    ASSERT_TRUE(tag.SetField(L"Name", OVString(L"Written in place")));
    ASSERT_TRUE(tag.WriteToFile(path.c_str(), false));

    const Bytes after = ovid3test::ReadBytes(path);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(TagLengthOf(after), TagLengthOf(before));
    EXPECT_EQ(AudioAfterTag(after), audio_);
    CID3v2Tag read;
    ReadTagOfFile(path, read);
    EXPECT_EQ(read.GetFieldValue(L"Name", false), L"Written in place");
    EXPECT_EQ(read.GetFrameCount(), frames - 1) << "the podcast flag goes without a feed";
    EXPECT_TRUE(Leftovers().empty());
  }
}

TEST_F(CID3v2TagFile, WriteToFile_RewritesWhenTheTagGrowsPastItsPadding) {
  for (const wchar_t* name : {L"v23_padded.mp3", L"v24_padded.mp3"}) {
    SCOPED_TRACE(std::string(name, name + wcslen(name)));
    const std::wstring path = CopyFixture(name);
    CID3v2Tag tag;
    ReadTagOfFile(path, tag);
    ASSERT_TRUE(tag.SetField(L"Lyrics", OVString(std::wstring(6000, L'l').c_str())));
    ASSERT_TRUE(tag.WriteToFile(path.c_str(), false));

    const Bytes after = ovid3test::ReadBytes(path);
    // A rewritten tag is padded to a multiple of 4096 bytes. With 6000 characters of lyrics in it,
    // that is at least 8192.
    EXPECT_EQ(TagLengthOf(after) % 4096, 0u);
    EXPECT_GT(TagLengthOf(after), 6000u);
    EXPECT_EQ(AudioAfterTag(after), audio_);
    CID3v2Tag read;
    ReadTagOfFile(path, read);
    EXPECT_EQ(read.GetFieldValue(L"Lyrics", false).GetLength(), 6000);
    EXPECT_EQ(read.GetFieldValue(L"Album", false), L"Homogenic");
    EXPECT_TRUE(Leftovers().empty()) << "no temporary file left behind";
  }
}

TEST_F(CID3v2TagFile, WriteToFile_RemoveOnlyLeavesTheAudio) {
  const std::wstring path = CopyFixture(L"v24_padded.mp3");
  CID3v2Tag tag;
  ReadTagOfFile(path, tag);
  ASSERT_TRUE(tag.WriteToFile(path.c_str(), true));
  EXPECT_EQ(ovid3test::ReadBytes(path), audio_);

  // A tag that was never read has no old length to cut off, so removal succeeds and must leave the
  // audio alone.
  CID3v2Tag neverRead;
  EXPECT_TRUE(neverRead.WriteToFile(path.c_str(), true)) << "nothing to remove";
  EXPECT_EQ(ovid3test::ReadBytes(path), audio_);
}

TEST_F(CID3v2TagFile, WriteToFile_ATagNeverReadIsInsertedAtTheStart) {
  const std::wstring path = CopyFixture(L"audio.mp3");
  CID3v2Tag tag;
  tag.SetField(L"Name", OVString(L"New"));
  ASSERT_TRUE(tag.WriteToFile(path.c_str(), false));
  const Bytes after = ovid3test::ReadBytes(path);
  EXPECT_EQ(TagLengthOf(after), 4096u);
  // Byte 3 of the header is the major version: a tag that was not read from anywhere is written as
  // 2.3.
  EXPECT_EQ(after[3], 3);
  EXPECT_EQ(AudioAfterTag(after), audio_);
}

TEST_F(CID3v2TagFile, WriteToFile_ATagAtAnOffsetStaysThere) {
  const Bytes head(100, 0x55);
  const Bytes oldTag = Tag(3, 0, Concat({Frame(3, "TIT2", {0, 'a', 0}), Bytes(200, 0)}));
  const std::wstring path = folder_.Path(L"offset.bin");
  ASSERT_TRUE(ovid3test::WriteBytes(path, Concat({head, oldTag, audio_})));
  for (const wchar_t* value : {L"short", L"a value long enough to need more than the padding there is ........"
                                         L"..............................................................."
                                         L"..............................................................."}) {
    CID3v2Tag tag;
    // Read anew in each pass, because the second value is written into the file that the first one
    // left.
    const Bytes file = ovid3test::ReadBytes(path);
    const Bytes tagBytes(file.begin() + 100, file.begin() + 100 + static_cast<std::ptrdiff_t>(TagLengthOf(
                                                                           Bytes(file.begin() + 100, file.end()))));
    // The 100 is the tag's position in the file. WriteToFile relies on it to leave the bytes
    // before the tag untouched.
    ASSERT_TRUE(tag.ReadFromBuffer(Buffer(tagBytes), 100));
    ASSERT_TRUE(tag.SetField(L"Name", OVString(value)));
    ASSERT_TRUE(tag.WriteToFile(path.c_str(), false));
    const Bytes after = ovid3test::ReadBytes(path);
    EXPECT_EQ(Bytes(after.begin(), after.begin() + 100), head);
    const Bytes rest(after.begin() + 100, after.end());
    EXPECT_EQ(AudioAfterTag(rest), audio_);
    CID3v2Tag read;
    ASSERT_TRUE(read.ReadFromBuffer(Buffer(Bytes(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(TagLengthOf(rest)))), 100));
    EXPECT_EQ(read.GetFieldValue(L"Name", false), value);
  }
}

TEST_F(CID3v2TagFile, WriteToFile_AnUnparsableTagIsOnlyEverRemoved) {
  // The frame and padding are ordinary; the 0x20 in place of 0 is what makes ReadFromBuffer refuse
  // the tag.
  const Bytes broken = Tag(4, 0x20, Concat({Frame(4, "TIT2", {0, 'a', 0}), Bytes(50, 0)}));
  const std::wstring path = folder_.Path(L"broken.mp3");
  ASSERT_TRUE(ovid3test::WriteBytes(path, Concat({broken, audio_})));
  CID3v2Tag tag;
  EXPECT_FALSE(tag.ReadFromBuffer(Buffer(broken), 0));
  tag.SetField(L"Name", OVString(L"x"));
  EXPECT_FALSE(tag.WriteToFile(path.c_str(), false));
  EXPECT_EQ(ovid3test::ReadBytes(path), Concat({broken, audio_}));
  // Removal still works after the failed read, and it cuts off the whole broken tag and no audio.
  EXPECT_TRUE(tag.WriteToFile(path.c_str(), true));
  EXPECT_EQ(ovid3test::ReadBytes(path), audio_);
}

// A local file object whose reads of the file named failingPath stop short (answer 0,
// as a failed read does) once readLimit bytes have been read through it.
std::wstring g_failingPath;
// Global, like the path, because the maker is a plain function that receives nothing but a path.
int64_t g_readLimit = 0;

class ShortReadFile final : public OVReaderBase {
 public:
  ShortReadFile(OVReader* inner, bool failing) : inner_(inner), failing_(failing) {}
  // The wrapper owns the inner object and releases it through Destroy, not delete.
  ~ShortReadFile() override { inner_->Destroy(1); }
  bool Create() override { return inner_->Create(); }
  bool Open() override { return inner_->Open(); }
  void Close() override { inner_->Close(); }
  int Read(void* buffer, int bytes) override {
    // Cuts the request to what is left of the limit: with a limit of 100 and 90 bytes read, a
    // request for 50 gets 10 and the next one 0.
    if (failing_ && read_ + bytes > g_readLimit) bytes = static_cast<int>(g_readLimit - read_);
    if (bytes <= 0) return 0;
    const int got = inner_->Read(buffer, bytes);
    if (got > 0) read_ += got;
    return got;
  }
  int Write(const void* data, int bytes) override { return inner_->Write(data, bytes); }
  int64_t GetSize() override { return inner_->GetSize(); }
  bool Truncate() override { return inner_->Truncate(); }
  int64_t GetPosition() override { return inner_->GetPosition(); }
  int64_t Seek(int64_t offset, int origin) override { return inner_->Seek(offset, origin); }

 private:
  OVReader* inner_;
  bool failing_;
  // Bytes delivered so far, not the position: seeking back does not give any of the limit back.
  int64_t read_ = 0;
};

OVReader* MakeShortReadFile(const wchar_t* path) {
  // Files with another path, such as a temporary one, are wrapped too but read without a limit.
  // The comparison ignores case, as Windows paths do.
  return new ShortReadFile(id3::CreateSystemFileObject(path), _wcsicmp(path, g_failingPath.c_str()) == 0);
}

TEST_F(CID3v2TagFile, WriteToFile_AReadThatFailsDuringTheCopyLeavesTheFileAsItWas) {
  // Through the copy, a failed read of the audio is not its end: the file must not lose
  // the audio behind the failure.
  for (const int64_t limit : {int64_t(0), int64_t(100)}) {
    SCOPED_TRACE(limit);
    const std::wstring path = CopyFixture(L"v24_padded.mp3");
    const Bytes before = ovid3test::ReadBytes(path);
    CID3v2Tag tag;
    ReadTagOfFile(path, tag);
    // Long enough to outgrow the padding, since a tag written in place would not copy the audio at
    // all.
    ASSERT_TRUE(tag.SetField(L"Lyrics", OVString(std::wstring(6000, L'l').c_str())));
    g_failingPath = path;
    g_readLimit = limit;
    id3::SetLocalFileObjectMakerForTesting(MakeShortReadFile);
    // The result is kept in a variable so that the normal maker is back before the checks and the
    // next pass.
    const bool written = tag.WriteToFile(path.c_str(), false);
    id3::SetLocalFileObjectMakerForTesting(id3::CreateSystemFileObject);
    EXPECT_FALSE(written);
    EXPECT_EQ(ovid3test::ReadBytes(path), before);
    EXPECT_TRUE(Leftovers().empty()) << "no temporary file left behind";
  }
}

TEST_F(CID3v2TagFile, WriteToFile_AMissingFileFails) {
  CID3v2Tag tag;
  tag.SetField(L"Name", OVString(L"x"));
  EXPECT_FALSE(tag.WriteToFile(folder_.Path(L"missing.mp3").c_str(), false));
  // The failed write must not create the file either.
  EXPECT_TRUE(folder_.Files().empty());
}

TEST(CID3v2TagFileWithoutReader, WriteToFile_UsesTheSystemsFileAccessWithoutTheReaderModule) {
  // No reader module lies beside the test program, so none can be loaded.
  ovid3test::ScratchFolder folder;
  const std::wstring path = folder.Path(L"audio.mp3");
  const Bytes audio = {1, 2, 3};
  ASSERT_TRUE(ovid3test::WriteBytes(path, audio));
  CID3v2Tag tag;
  tag.SetField(L"Name", OVString(L"x"));
  ASSERT_TRUE(tag.WriteToFile(path.c_str(), false));
  const Bytes after = ovid3test::ReadBytes(path);
  EXPECT_EQ(AudioAfterTag(after), audio);
  EXPECT_EQ(TagLengthOf(after), 4096u);
}

}  // namespace
