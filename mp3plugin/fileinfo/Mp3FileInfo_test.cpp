// The file-information object through the built plug-in: technical values against
// what mutagen reads and what the generator knows of each file, the tags mutagen wrote,
// the save modes, the picture file and tag removal.

#include <gtest/gtest.h>

#include <climits>

#include "core/OVStringSink.h"
#include "mp3plugin/Mp3PluginTestSupport.h"
#include "system/settings/OVSettings.h"

namespace {

using ovmp3test::AllFixtures;
using ovmp3test::CopyFixture;
using ovmp3test::Fixture;
using ovmp3test::FixtureNamed;
using ovmp3test::Plugin;

// Shared helpers for the tests below. The options are read when a file-information object is
// constructed, so a test calls SetModes before Loaded; a call made later does not reach objects
// that already exist.
class Mp3FileInfoValues : public ovmp3test::PluginTest {
 protected:
  // Stores all three values on each call, so nothing from an earlier call in the same test
  // survives. Storing zeros still leaves a node with values, which is a different state from no
  // node at all; the tests for missing settings delete the key instead.
  void SetModes(int id3v1, int id3v2, int ignore) {
    OVSettings node(L"Plugins\\Input\\MP3", 1);
    node.SetInt(L"ID3v1 Save Mode", id3v1);
    node.SetInt(L"ID3v2 Save Mode", id3v2);
    node.SetInt(L"ID3v2 Ignore", ignore);
  }
  // Hands the new object to the caller, who must put it into a PluginObject to have it freed. The
  // checks are EXPECT because gtest's ASSERT macros need a function returning void. A failed load
  // is therefore recorded but the object is still returned, and the result may be null when
  // creation failed.
  OVFileInfo* Loaded(const std::wstring& path) {
    OVFileInfo* info = Plugin().CreateFileInfo();
    EXPECT_NE(info, nullptr);
    EXPECT_EQ(Plugin().GetLastFileInfoResult(), 1);
    EXPECT_TRUE(info != nullptr && info->Load(path.c_str()));
    return info;
  }
};

std::vector<uint8_t> Bytes(const std::wstring& path) { return ovtest::ReadFileBytes(path); }

// Compares each technical value with what the fixture table holds for the file. Layer 1 fixtures
// are left out; the others, Layer II and Layer III, run through the same checks.
TEST_F(Mp3FileInfoValues, TechnicalValuesAndHashRangeOfEveryFixture) {
  for (const Fixture& fixture : AllFixtures()) {
    if (fixture.layer == 1) continue;
    SCOPED_TRACE(ovmodtest::Narrow(fixture.name));
    PluginObject<OVFileInfo> info(Loaded(fixture.Path()));
    // The range is written as start-end in byte offsets, and the end is one past the last audio
    // byte: a file with nothing behind its audio ends at its own size.
    const std::wstring range = std::to_wstring(fixture.audioStart) + L"-" + std::to_wstring(fixture.audioEnd);
    EXPECT_EQ(GetFileValue(info.Get(), L"UITS Media Hash Byte Range"), range.c_str());
    EXPECT_EQ(GetFileValue(info.Get(), L"Gapless Header").ToInt(), fixture.delay);
    EXPECT_EQ(GetFileValue(info.Get(), L"Gapless Footer").ToInt(), fixture.padding);
    EXPECT_EQ(GetFileValue(info.Get(), L"Sample Rate").ToInt(), fixture.rate);
    EXPECT_EQ(GetFileValue(info.Get(), L"Channels").ToInt(), fixture.channels);
    EXPECT_EQ(GetFileValue(info.Get(), L"Bit Depth"), L"16");
    // Version codes are ten times the MPEG version: 10 gives 1 and 20 gives 2. Whatever else the
    // table holds is taken as 2.5.
    const wchar_t* version = fixture.versionCode == 10 ? L"1" : fixture.versionCode == 20 ? L"2" : L"2.5";
    OVString compression;
    compression.Format(L"%s (MPEG-%s Layer %d)", fixture.Vbr() ? L"VBR" : L"CBR", version, fixture.layer);
    EXPECT_EQ(GetFileValue(info.Get(), L"Compression"), compression);
    // Duration in seconds from the Xing frame count (or the estimate), to the millisecond.
    const double seconds = GetFileValue(info.Get(), L"Duration").ToDouble(nullptr, true);
    // Samples per frame and channel: 1152 for MPEG-1 and for Layer II of either version, 576 for
    // Layer III of MPEG-2 and 2.5. A file of 100 MPEG-1 frames at 44100 Hz thus lasts 100 * 1152 /
    // 44100 = 2.612 seconds.
    const int spf = fixture.versionCode == 10 || fixture.layer == 2 ? 1152 : 576;
    if (fixture.xing == L"Xing" || fixture.untrimmed) {
      EXPECT_NEAR(seconds, static_cast<double>(fixture.frames) * spf / fixture.rate, 0.0015);
    }
    // A fixture without a positive bit rate in the table has no single number to compare, so the
    // value is not checked there.
    if (fixture.bitRate > 0) {
      EXPECT_EQ(GetFileValue(info.Get(), L"Bitrate").ToInt(), fixture.bitRate);
    }
    for (const auto& tag : fixture.tags) {
      SCOPED_TRACE(ovmodtest::Narrow(tag.first));
      // The tag library answers a track number without its total.
      const std::wstring expected = tag.first == L"Track #" ? tag.second.substr(0, tag.second.find(L'/')) : tag.second;
      // For a track such as 3/12 the expected text is cut to 3. Without a slash, find answers npos
      // and substr keeps the whole text.
      EXPECT_EQ(GetFileValue(info.Get(), tag.first.c_str()), expected.c_str());
    }
  }
}

TEST_F(Mp3FileInfoValues, FileWithoutFiveFramesInARowIsRefusedAndNullOutGetsNothing) {
  const std::vector<uint8_t> bytes = Bytes(FixtureNamed(L"cbr128_44k_stereo").Path());
  const std::wstring path = ovmodtest::MakeScratchFolder() + L"small.mp3";
  // Four frame headers (frames of 418 bytes), the tag frame's among them.
  ovmodtest::WriteTextFile(path, std::string(bytes.begin(), bytes.begin() + 418 * 3 + 100));
  // Loaded is not used here because it expects the load to succeed. The same object is tried
  // twice, so a refused file must also leave it able to refuse the empty path.
  PluginObject<OVFileInfo> info(Plugin().CreateFileInfo());
  EXPECT_FALSE(info->Load(path.c_str()));
  EXPECT_FALSE(info->Load(L""));
}

// Five frames in a row make a stream: a local file of exactly five whole frames is read
// and decoded, one of four is refused, behind an ID3v2 tag as without one.
TEST_F(Mp3FileInfoValues, FiveFramesMakeAStreamFourDoNot) {
  const std::vector<std::vector<uint8_t>> frames = ovmp3test::FramesOf(L"cbr128_44k_stereo");
  ASSERT_GE(frames.size(), 5u);
  const std::vector<uint8_t> tagged = Bytes(FixtureNamed(L"tag_id3v2").Path());
  // tagFrame is the offset of the first MPEG frame behind the leading tag, so the bytes before it
  // are exactly the ID3v2 tag. It is put in front of frames from another fixture below.
  const std::vector<uint8_t> tag(tagged.begin(), tagged.begin() + FixtureNamed(L"tag_id3v2").tagFrame);
  ASSERT_FALSE(tag.empty());
  struct Case {
    bool leadingTag;
    size_t frames;
    bool accepted;
  };
  const Case cases[] = {{false, 5, true}, {false, 4, false}, {true, 5, true}, {true, 4, false}};
  const std::wstring folder = ovmodtest::MakeScratchFolder();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames" << (c.leadingTag ? " behind a tag" : ""));
    std::vector<uint8_t> bytes = c.leadingTag ? tag : std::vector<uint8_t>();
    for (size_t i = 0; i < c.frames; ++i) bytes.insert(bytes.end(), frames[i].begin(), frames[i].end());
    const std::wstring path = folder + std::to_wstring(c.frames) + (c.leadingTag ? L"_tagged.mp3" : L".mp3");
    ovmodtest::WriteTextFile(path, std::string(bytes.begin(), bytes.end()));
    PluginObject<OVFileInfo> info(Plugin().CreateFileInfo());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Load(path.c_str()), c.accepted);
    PluginObject<OVInputSource> source(Plugin().CreateInputSource());
    ASSERT_TRUE(source);
    // The input source must agree with the file-information object on what counts as a stream:
    // Open answers 0 where Load answers true, and -1 where it answers false.
    ASSERT_EQ(source->Open(path.c_str()), c.accepted ? 0 : -1);
    if (c.accepted) {
      // Nothing follows the frames, so the range ends at the file size. It starts at 0, or at the
      // tag's length when one leads, which also shows that none of the five frames was skipped as
      // a Xing frame.
      EXPECT_EQ(GetFileValue(info.Get(), L"UITS Media Hash Byte Range"),
                (std::to_wstring(c.leadingTag ? tag.size() : 0) + L"-" + std::to_wstring(bytes.size())).c_str());
      // Five frames hold 5 * 1152 = 5760 samples per channel; 529 of them are not delivered, and
      // the remaining 5231 count twice for stereo, which makes 10462.
      EXPECT_EQ(ReadAllSamples(source.Get(), 8192).size(), (c.frames * 1152 - 529) * 2);
    }
  }
}

TEST_F(Mp3FileInfoValues, PropertiesTextDescribesFormatAndTags) {
  PluginObject<OVFileInfo> info(Loaded(FixtureNamed(L"tag_all").Path()));
  OVString text;
  OVStringSink sink(&text);
  ASSERT_TRUE(info->GetPropertiesText(&sink));
  // Find answers -1 when the text is missing. Most expected texts carry their line end, so a value
  // with something added behind it does not match.
  for (const wchar_t* line : {L"MPEG-1 Layer 3\r\n", L"128 Kbit CBR\r\n", L"Joint stereo\r\n\r\n", L"Encoder: LAME\r\n",
                              L"Gapless: Yes (576 start, 797 end)\r\n", L"ID3v2.4 Tag: (1350 bytes)\r\n",
                              L"  TIT2 (Name): All Of Them\r\n"}) {
    EXPECT_NE(text.Find(line), -1) << ovmodtest::Narrow(line);
  }
  // Its ID3v1 tag does not end the file (an APE tag follows it): it is not counted.
  EXPECT_NE(text.Find(L"ID3v1 Tag: none\r\n"), -1);
  PluginObject<OVFileInfo> ended(Loaded(FixtureNamed(L"end_tags").Path()));
  OVString endText;
  OVStringSink endSink(&endText);
  ASSERT_TRUE(ended->GetPropertiesText(&endSink));
  for (const wchar_t* line : {L"ID3v1 Tag: (128 bytes)\r\n", L"   Name: End Tags\r\n", L"   Year: 1999\r\n",
                              L"   Track #: 3\r\n", L"   Genre: Jazz (8)\r\n", L"ID3v2 Tag: none\r\n"}) {
    EXPECT_NE(endText.Find(line), -1) << ovmodtest::Narrow(line);
  }
}

TEST_F(Mp3FileInfoValues, PropertiesTextOfLayerTwoStreams) {
  struct Case {
    const wchar_t* fixture;
    std::vector<const wchar_t*> lines;
  };
  // The first text of each case spans several lines, so it fixes their order and the blank line
  // behind them as well as the wording.
  const Case cases[] = {
      {L"mp2_192_44k_stereo",
       {L"MPEG-1 Layer 2\r\n192 Kbit CBR\r\n44.1 Khz Stereo\r\n\r\n", L"Protected by CRC: No\r\n",
        L"Encoder: <unknown>\r\nGapless: No\r\n\r\n", L"ID3v1 Tag: none\r\n"}},
      {L"mp2_64_24k_mono_crc",
       {L"MPEG-2 Layer 2\r\n64 Kbit CBR\r\n24.0 Khz Mono\r\n\r\n", L"Protected by CRC: Yes\r\n",
        L"ID3v2 Tag: none\r\n"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(test.fixture));
    // Keeps the table honest: the CRC flag of the fixture must agree with its name, as the
    // expected "Protected by CRC" lines are written by hand.
    ASSERT_EQ(FixtureNamed(test.fixture).crc, std::wstring(test.fixture).find(L"crc") != std::wstring::npos);
    PluginObject<OVFileInfo> info(Loaded(FixtureNamed(test.fixture).Path()));
    OVString text;
    OVStringSink sink(&text);
    ASSERT_TRUE(info->GetPropertiesText(&sink));
    for (const wchar_t* line : test.lines) EXPECT_NE(text.Find(line), -1) << ovmodtest::Narrow(line);
  }
}

// Under ID3v2 save mode 3, Save alone must leave the file byte for byte as it was; the tag goes
// only when a field was set before. Each object lives in its own block because destroying it saves
// pending changes too, and the file is read after that.
TEST_F(Mp3FileInfoValues, SaveModeThreeRemovesTheTagOnlyAfterAChange) {
  SetModes(0, 3, 0);
  const std::wstring path = CopyFixture(L"tag_id3v2");
  const std::vector<uint8_t> before = Bytes(path);
  {
    PluginObject<OVFileInfo> info(Loaded(path));
    EXPECT_TRUE(info->Save());
  }
  EXPECT_EQ(Bytes(path), before);
  {
    PluginObject<OVFileInfo> info(Loaded(path));
    EXPECT_TRUE(info->Set(L"Artist", L"Someone Else"));
    EXPECT_TRUE(info->Save());
  }
  const std::vector<uint8_t> after = Bytes(path);
  ASSERT_GE(after.size(), 3u);
  // An ID3v2 tag at the front of a file begins with the letters ID3, so their absence means that
  // the tag is gone.
  EXPECT_NE(std::string(after.begin(), after.begin() + 3), "ID3");
}

// Runs the same file through two objects under different settings. Mode 2 keeps ID3v2 tags out of
// the file, so a picture, which has no other place, is refused and control code 1 answers 1. Mode
// 0 gives -1 for that code, and the album set there is never saved explicitly.
TEST_F(Mp3FileInfoValues, ModeTwoRefusesAPictureAndDestroyWritesChanges) {
  SetModes(0, 2, 0);
  const std::wstring path = CopyFixture(L"tag_id3v2");
  {
    PluginObject<OVFileInfo> info(Loaded(path));
    EXPECT_FALSE(info->Set(L"Image File", L"C:\\picture.png"));
    EXPECT_EQ(info->ShowRemoveTagsWindow(1, 0, 0), 1);
  }
  SetModes(0, 0, 0);
  {
    PluginObject<OVFileInfo> info(Loaded(path));
    EXPECT_EQ(info->ShowRemoveTagsWindow(1, 0, 0), -1);
    EXPECT_TRUE(info->Set(L"Album", L"Written On Destroy"));
  }
  // The block above has ended, so Destroy has already written the album. Reading through a fresh
  // object proves that it is in the file and not just in the old object's memory.
  PluginObject<OVFileInfo> reread(Loaded(path));
  EXPECT_EQ(GetFileValue(reread.Get(), L"Album"), L"Written On Destroy");
}

TEST_F(Mp3FileInfoValues, FailedTagWriteIsReportedAsFailure) {
  const std::wstring path = CopyFixture(L"tag_id3v2");
  PluginObject<OVFileInfo> info(Loaded(path));
  EXPECT_TRUE(info->Set(L"UITS Payload", L"<uits>a record</uits>"));
  // Another program holds the file without sharing it.
  OVFileHandle holder(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(holder);
  EXPECT_FALSE(info->Save());
}

// Modes 7 and 5 lie outside the known ones. Set and Save still answer true, because leaving a tag
// unwritten by mode is no failure.
TEST_F(Mp3FileInfoValues, StoredModeOutsideTheListIsKept) {
  SetModes(7, 5, 0);
  PluginObject<OVFileInfo> info(Plugin().CreateFileInfo());
  ASSERT_TRUE(info);
  // Nothing is written under an unknown mode, and the stored value stays.
  const std::wstring path = CopyFixture(L"tag_id3v2");
  const std::vector<uint8_t> before = Bytes(path);
  ASSERT_TRUE(info->Load(path.c_str()));
  EXPECT_TRUE(info->Set(L"Artist", L"Nobody"));
  EXPECT_TRUE(info->Save());
  EXPECT_EQ(Bytes(path), before);
  OVSettings node(L"Plugins\\Input\\MP3", 0);
  // The default of -9 differs from both stored numbers, so a value that had been deleted or reset
  // would show up.
  EXPECT_EQ(node.GetInt(L"ID3v1 Save Mode", -9), 7);
  EXPECT_EQ(node.GetInt(L"ID3v2 Save Mode", -9), 5);
}

TEST_F(Mp3FileInfoValues, ImageFileIsOneFilePerObjectRemovedWithIt) {
  std::wstring first;
  {
    PluginObject<OVFileInfo> info(Loaded(FixtureNamed(L"tag_id3v2").Path()));
    // The path is copied into a std::wstring that outlives the object, since the check behind the
    // block asks whether the file is gone. The second request must give the same path instead of
    // making another temporary file.
    first = GetFileValue(info.Get(), L"Image File").GetText();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(GetFileValue(info.Get(), L"Image File"), first.c_str());
    EXPECT_NE(GetFileAttributesW(first.c_str()), INVALID_FILE_ATTRIBUTES);
  }
  EXPECT_EQ(GetFileAttributesW(first.c_str()), INVALID_FILE_ATTRIBUTES);
  PluginObject<OVFileInfo> none(Loaded(FixtureNamed(L"cbr128_44k_stereo").Path()));
  EXPECT_EQ(GetFileValue(none.Get(), L"Image File", L"(none)"), L"(none)");
}

// Control code 0 takes the kind of tag as its value: 1 for ID3v1, 2 for ID3v2. The value 3 names
// no kind and gives -1. After the first block the file must still start with its ID3v2 tag, and
// after the second it must not.
TEST_F(Mp3FileInfoValues, ControlZeroRemovesTheChosenTags) {
  const std::wstring path = CopyFixture(L"tag_all");
  {
    PluginObject<OVFileInfo> info(Loaded(path));
    EXPECT_EQ(info->ShowRemoveTagsWindow(0, 1, 0), 0);
    EXPECT_EQ(info->ShowRemoveTagsWindow(0, 3, 0), -1);
  }
  std::vector<uint8_t> bytes = Bytes(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "ID3");
  {
    PluginObject<OVFileInfo> info(Loaded(path));
    EXPECT_EQ(info->ShowRemoveTagsWindow(0, 2, 0), 0);
  }
  bytes = Bytes(path);
  EXPECT_NE(std::string(bytes.begin(), bytes.begin() + 3), "ID3");
}

// The fixture does carry an artist in its ID3v2 tag, so getting the default back shows that the
// tag was skipped, not that it was empty.
TEST_F(Mp3FileInfoValues, IgnoringID3v2ReadsNoFields) {
  SetModes(0, 0, 1);
  PluginObject<OVFileInfo> info(Loaded(FixtureNamed(L"tag_id3v2").Path()));
  EXPECT_EQ(GetFileValue(info.Get(), L"Artist", L"(none)"), L"(none)");
  OVString text;
  OVStringSink sink(&text);
  info->GetPropertiesText(&sink);
  EXPECT_NE(text.Find(L"ID3v2 Tag: Unknown (ignoring ID3v2)\r\n"), -1);
}

// Whichever of the three settings are stored (none, the node without values, some, all),
// each missing one reads as 0 and each stored one as it is, the lowest int included.
TEST_F(Mp3FileInfoValues, SettingsMissingOrStoredInAnyMixAreTakenAsStored) {
  struct Case {
    const char* name;
    bool node;
    std::vector<std::pair<const wchar_t*, int>> values;
    bool writesID3v1;  // a changed field creates the file's ID3v1 tag (mode 0)
    int control1;      // 1 under ID3v2 save mode 2
    bool ignoring;
  };
  const Case cases[] = {
      {"no node", false, {}, true, -1, false},
      {"node without values", true, {}, true, -1, false},
      {"only the ignore flag", true, {{L"ID3v2 Ignore", 1}}, true, -1, true},
      {"only the ID3v2 mode", true, {{L"ID3v2 Save Mode", 2}}, true, 1, false},
      {"ID3v1 mode at the lowest int", true, {{L"ID3v1 Save Mode", INT_MIN}, {L"ID3v2 Save Mode", 2}}, false, 1,
       false},
      {"all three", true, {{L"ID3v1 Save Mode", 2}, {L"ID3v2 Save Mode", 2}, {L"ID3v2 Ignore", 1}}, false, 1, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case starts without the node, so values of the case before cannot leak in. The result
    // is ignored because the key may not exist yet. For a case with node set, the block below
    // creates it again even when there are no values to store.
    RegDeleteTreeW(HKEY_CURRENT_USER, ovmp3test::OptionsKey().c_str());
    if (test.node) {
      OVSettings node(L"Plugins\\Input\\MP3", 1);
      ASSERT_TRUE(node.Exists());
      for (const auto& [name, value] : test.values) ASSERT_TRUE(node.SetInt(name, value));
    }
    const std::wstring path = CopyFixture(L"tag_id3v2");
    {
      PluginObject<OVFileInfo> info(Loaded(path));
      EXPECT_EQ(info->ShowRemoveTagsWindow(1, 0, 0), test.control1);
      OVString text;
      OVStringSink sink(&text);
      info->GetPropertiesText(&sink);
      EXPECT_EQ(text.Find(L"(ignoring ID3v2)") != -1, test.ignoring);
      EXPECT_TRUE(info->Set(L"Artist", L"Someone Else"));
      info->Save();
    }
    const std::vector<uint8_t> after = Bytes(path);
    ASSERT_GE(after.size(), 128u);
    // An ID3v1 tag is the last 128 bytes of a file and starts with TAG. The fixture has none, so
    // finding one means that Save created it. That happens in the cases where the ID3v1 mode reads
    // as 0, with the ignore flag set as well, since the flag concerns ID3v2 only.
    EXPECT_EQ(std::string(after.end() - 128, after.end() - 125) == "TAG", test.writesID3v1);
  }
}

// The settings are taken when the object is made: one made before a change keeps what
// it read, one made after sees the change, and a node deleted again is missed again.
TEST_F(Mp3FileInfoValues, SettingsAreTakenWhenTheObjectIsMade) {
  const std::wstring path = FixtureNamed(L"tag_id3v2").Path();
  PluginObject<OVFileInfo> before(Plugin().CreateFileInfo());
  SetModes(0, 2, 0);
  PluginObject<OVFileInfo> after(Plugin().CreateFileInfo());
  RegDeleteTreeW(HKEY_CURRENT_USER, ovmp3test::OptionsKey().c_str());
  PluginObject<OVFileInfo> deleted(Plugin().CreateFileInfo());
  // The pointers are borrowed; the three PluginObjects above still own the objects. Only the one
  // made while mode 2 was stored answers 1.
  const std::pair<OVFileInfo*, int> expected[] = {{before.Get(), -1}, {after.Get(), 1}, {deleted.Get(), -1}};
  for (const auto& [info, control1] : expected) {
    ASSERT_NE(info, nullptr);
    // Loading comes after the node has been deleted. If the settings were read at load time, all
    // three objects would answer -1.
    ASSERT_TRUE(info->Load(path.c_str()));
    EXPECT_EQ(info->ShowRemoveTagsWindow(1, 0, 0), control1);
  }
}

TEST_F(Mp3FileInfoValues, GetFileInfoWithoutOutPointerAnswersZero) {
  // GetProcAddress answers a general function pointer, which is cast to the export's own type
  // before the call. That type must match the export's signature and calling convention.
  auto getFileInfo = reinterpret_cast<OVGetFileInfoExport>(
      reinterpret_cast<void (*)()>(GetProcAddress(Plugin().GetModule(), "GetFileInfo")));
  ASSERT_NE(getFileInfo, nullptr);
  EXPECT_EQ(getFileInfo(Plugin().GetHost(), nullptr), 0);
  // The exports by ordinal are the same functions.
  EXPECT_EQ(GetProcAddress(Plugin().GetModule(), "GetFileInfo"), GetProcAddress(Plugin().GetModule(), MAKEINTRESOURCEA(1)));
  // GetFileInfo is ordinal 1 and GetInputSource ordinal 2. Changing these numbers would break a
  // host that looks the exports up by ordinal.
  EXPECT_EQ(GetProcAddress(Plugin().GetModule(), "GetInputSource"),
            GetProcAddress(Plugin().GetModule(), MAKEINTRESOURCEA(2)));
}

}  // namespace
