// The UITS steps through an input plug-in: a track's media hash and record, written into
// the file by the test plug-in (media/plugins/testdata/inputplugin) and read back; the
// record must equal the one made natively by testdata/gen_uits.py with openssl and
// sha256sum.

#include "media/uits/OVUITS.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/plugins/OVInputPluginHost.h"
#include "media/plugins/OVPluginLibrary.h"
#include "media/plugins/OVPluginTestSupport.h"
#include "system/settings/OVSettings.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

using ovmediatest::BuiltPlugin;
using ovmediatest::SetScript;
using ovmodtest::CountEntries;
using ovmodtest::Narrow;
using ovplugintest::kInputPluginScript;

namespace {

// The test plug-in's file type; a track's temporary file carries another extension.
constexpr wchar_t kType[] = L"ovtest";

class UITSFileFixture : public ovmediatest::PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    OVSettings node((std::wstring(L"Plugins\\Input\\") + kType).c_str(), 1);
    ASSERT_TRUE(node.SetString(L"Path", OVString(BuiltPlugin(L"OVTestInputPlugin.dll").c_str())));
    ASSERT_TRUE(node.SetInt(L"IVersion", 4));
    folder = ovmodtest::MakeScratchFolder();
    track = folder + L"Track 01.part";
    ASSERT_TRUE(CopyFileW(ovtest::FixturePath(L"uits_media.bin").c_str(), track.c_str(), FALSE));
  }
  void TearDown() override {
    DeleteFileW(track.c_str());
    RemoveDirectoryW(folder.c_str());
    PluginTest::TearDown();
  }

  // The track as the downloader names it: the temporary path with the real type.
  OVFilename TrackFile() {
    OVFilename file(OVString(track.c_str()));
    file.SetFileType(kType);
    return file;
  }

  // The media file's SHA-256 (the whole file), as sha256sum gave it.
  std::wstring WholeFileHash() {
    const std::wstring hashes = ovtest::ReadUtf8File(ovtest::FixturePath(L"uits_hashes.txt"));
    const size_t line = hashes.find(L"\n|");
    return hashes.substr(line + 2, 64);
  }

  std::wstring folder;
  std::wstring track;
};

using OVUITSFile = UITSFileFixture;

TEST_F(OVUITSFile, TrackRecord_HashedSignedWrittenAndReadBack) {
  // The signing key and its identifier, as the settings hold them.
  ASSERT_TRUE(OVSettings(kOVUITSSettingsNode, 1)
                  .SetString(kOVUITSSeedTextValue, L"seed of this test", 0, kOVUITSSeedSecretKeyText));
  OVString keyText;
  ASSERT_TRUE(MakeUITSKeyText(OVString(ovtest::FixturePath(L"uits_key.der").c_str()), keyText));
  OVSettings node(kOVUITSSettingsNode, 1);
  ASSERT_TRUE(node.SetString(kOVUITSSigningKeyValue, keyText));
  ASSERT_TRUE(node.SetString(kOVUITSKeyIdValue, OVString(ovtest::ReadUtf8File(ovtest::FixturePath(L"uits_key_id.txt")).c_str())));

  SetScript(kInputPluginScript, L"ranges=media");
  OVByteBuffer key;
  OVString keyId;
  ASSERT_TRUE(LoadUITSSigningKey(key, keyId));
  OVString metadata(ovtest::ReadUtf8File(ovtest::FixturePath(L"uits_flow_metadata.xml")).c_str());
  ASSERT_TRUE(InsertUITSMediaHash(TrackFile(), metadata));
  const OVString record = BuildUITSPayload(metadata, key, keyId);
  const std::wstring expected = ovtest::ReadUtf8File(ovtest::FixturePath(L"uits_flow_record.xml"));
  EXPECT_EQ(ovtest::Wide(record), expected);

  ovjournal::Start();
  ASSERT_TRUE(WriteUITSPayload(TrackFile(), record));
  const std::wstring xmlfn = ovtest::Wide(TrackFile().ToXMLFN());
  EXPECT_NE(xmlfn.find(L"<XMLFN"), std::wstring::npos);
  EXPECT_EQ(CountEntries(ovjournal::Read(), L"plugin:Load " + xmlfn), 1) << "the same text as the hash step";

  // Read back through the plug-in, and as the bytes in the file (UTF-8 with its zero).
  OVPluginLibrary library;
  ASSERT_TRUE(library.LoadPath(OVString(BuiltPlugin(L"OVTestInputPlugin.dll").c_str())));
  OVFileInfo* info = library.CreateFileInfo();
  ASSERT_NE(info, nullptr);
  ASSERT_TRUE(info->Load(TrackFile().ToXMLFN()));
  EXPECT_EQ(ovtest::Wide(GetFileInfoValue(info, kOVUITSPayloadField, L"none")), expected);
  info->Destroy(1);
  const std::vector<uint8_t> bytes = ovtest::ReadFileBytes(track);
  const size_t start = 200000 + 4;
  ASSERT_GT(bytes.size(), start + 8);
  const OVString stored = DecodeUITSText(bytes.data() + start, static_cast<int>(bytes.size() - start - 8));
  EXPECT_EQ(ovtest::Wide(stored), expected);

  // The record lies outside the media bytes: the hash is unchanged.
  EXPECT_EQ(ovtest::Wide(ComputeUITSMediaHash(TrackFile())), WholeFileHash());
}

TEST_F(OVUITSFile, ComputeUITSMediaHash_PluginDecidesTheRangesOrTheWholeFile) {
  struct Case {
    const wchar_t* script;
    bool hashed;
  } cases[] = {
      {L"", true},                        // no answer: the whole file
      {L"ranges=media", true},            // 0 to the media's end, here the whole file
      {L"get:UITS Media Hash Byte Range=0-100,200-300", true},
      {L"getfalse:UITS Media Hash Byte Range=0-100", true},  // not answered
      {L"get:UITS Media Hash Byte Range=0-300000", false},   // past the end
      {L"get:UITS Media Hash Byte Range=100", false},
      {L"load=0", false},
      {L"fileinfo=null", false},
  };
  const std::wstring hashes = ovtest::ReadUtf8File(ovtest::FixturePath(L"uits_hashes.txt"));
  const std::wstring pair = hashes.substr(hashes.find(L"0-100,200-300|") + 14, 64);
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.script));
    SetScript(kInputPluginScript, c.script);
    ovjournal::Start();
    const std::wstring hash = ovtest::Wide(ComputeUITSMediaHash(TrackFile()));
    if (!c.hashed) {
      EXPECT_EQ(hash, L"");
    } else {
      EXPECT_EQ(hash, std::wstring(c.script).find(L"200-300") != std::wstring::npos ? pair : WholeFileHash());
    }
    const std::wstring journal = ovjournal::Read();
    const bool made = std::wstring(c.script) != L"fileinfo=null";
    EXPECT_EQ(CountEntries(journal, L"plugin:FileInfo destroyed"), made ? 1 : 0) << Narrow(journal);
  }
}

TEST_F(OVUITSFile, InsertUITSMediaHash_LeavesMetadataAloneWithoutAHash) {
  const OVString before(L"<metadata><TID>1</TID><Media algorithm=\"SHA256\">old</Media></metadata>");
  OVString metadata = before;
  SetScript(kInputPluginScript, L"load=0");
  EXPECT_FALSE(InsertUITSMediaHash(TrackFile(), metadata));
  EXPECT_EQ(metadata, before);

  OVFilename unregistered(OVString(track.c_str()));
  unregistered.SetFileType(L"nosuchtype");
  SetScript(kInputPluginScript, L"");
  EXPECT_FALSE(InsertUITSMediaHash(unregistered, metadata));
  EXPECT_EQ(metadata, before);

  EXPECT_TRUE(InsertUITSMediaHash(TrackFile(), metadata));
  EXPECT_EQ(ovtest::Wide(metadata),
            L"<metadata><TID>1</TID><Media algorithm=\"SHA256\">" + WholeFileHash() + L"</Media></metadata>");
}

TEST_F(OVUITSFile, WriteUITSPayload_FalseWhenThePluginCannotLoadOrSave) {
  struct Case {
    const wchar_t* script;
    const wchar_t* type;
    bool written;
  } cases[] = {
      {L"", kType, true},
      {L"save=0", kType, false},
      {L"load=0", kType, false},
      {L"fileinfo=null", kType, false},
      {L"", L"nosuchtype", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.script) + " " + Narrow(c.type));
    SetScript(kInputPluginScript, c.script);
    OVFilename file(OVString(track.c_str()));
    file.SetFileType(c.type);
    EXPECT_EQ(WriteUITSPayload(file, L"<uits:UITS/>"), c.written);
  }
}

}  // namespace
