// The downloader's UITS steps on an MP3 file, end to end: the product's plug-in lookup
// finds the built plug-in by its registration, hands it the tools module's host object,
// and the plug-in reads the file through that host's readers for the media hash and
// writes the record into the ID3v2 tag. mutagen reads the files back natively once this
// program has run (testdata/check_written_tags.py), and hashes the fixture's audio
// frames itself.

#include <gtest/gtest.h>

#include <string>

#include "media/uits/OVUITS.h"
#include "mp3plugin/Mp3PluginTestSupport.h"
#include "system/modules/OVBridges.h"
#include "system/settings/OVSettings.h"
#include "testing/OVJobLeaks.h"

namespace {

using ovmp3test::FixtureNamed;

// text as a JSON string (the texts here are ASCII).
std::string AsciiJsonText(const std::wstring& text) {
  std::string out = "\"";
  for (wchar_t c : text) {
    if (c == L'"' || c == L'\\') out += '\\';
    out += static_cast<char>(c);
  }
  return out + "\"";
}

class OVUITSFileMp3 : public ovmp3test::PluginTest {
 protected:
  void SetUp() override {
    ovmp3test::PluginTest::SetUp();
    // The registration a player writes for the plug-in: its full path and interface.
    OVSettings node(L"Plugins\\Input\\mp3", 1);
    ASSERT_TRUE(node.SetString(L"Path", OVString((ovtest::ModuleFolder() + L"mpaplug.dll").c_str())));
    ASSERT_TRUE(node.SetInt(L"IVersion", kOVInputPluginInterfaceVersion));
  }
};

TEST_F(OVUITSFileMp3, MediaHashAndRecordThroughTheToolsModulesHost) {
  // Without the host the plug-in reads nothing, and no step below can work.
  ASSERT_NE(GetPluginHost(true), nullptr);
  const struct {
    const wchar_t* name;
    const wchar_t* base;
  } cases[] = {
      {L"uits_untagged", L"cbr128_44k_stereo"},  // the record makes the file's first tag
      {L"uits_tagged", L"tag_all"},              // ID3v2, APE and ID3v1 tags around the audio
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(test.name));
    const std::wstring path = ovtest::OutputPath(std::wstring(test.name) + L".mp3");
    ASSERT_TRUE(CopyFileW(FixtureNamed(test.base).Path().c_str(), path.c_str(), FALSE));
    const OVFilename file(OVString(path.c_str()));

    OVString metadata(L"<metadata><TID version=\"1\">T5001-1</TID><Media algorithm=\"SHA256\">old</Media></metadata>");
    ASSERT_TRUE(InsertUITSMediaHash(file, metadata));
    const std::wstring hash = ovtest::Wide(ComputeUITSMediaHash(file));
    ASSERT_EQ(hash.size(), 64u);
    EXPECT_NE(ovtest::Wide(metadata).find(L">" + hash + L"</Media>"), std::wstring::npos);
    const OVString record = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                            L"<uits:UITS xmlns:uits=\"http://www.udirector.net/schemas/2009/uits/1.1\">" +
                            metadata + L"</uits:UITS>";
    ASSERT_TRUE(WriteUITSPayload(file, record));
    // The record lies outside the media bytes: the hash is the same afterwards.
    EXPECT_EQ(ovtest::Wide(ComputeUITSMediaHash(file)), hash);

    // What mutagen must find: the record in its PRIV frame, the base's audio unchanged,
    // and the hash it computes over the base's audio frames.
    const std::string json = "{\"base\": " + AsciiJsonText(test.base) + ", \"frames\": {\"PRIV:mailto:uits-info@umusic.com\": " +
                             AsciiJsonText(ovtest::Wide(record)) + "}, \"id3v1\": {}, \"media_hash\": " + AsciiJsonText(hash) +
                             "}\n";
    ovmodtest::WriteTextFile(ovtest::OutputPath(std::wstring(test.name) + L".expect.json"), json);
  }
}

// Each UITS step loads the plug-in and frees it when done, so a long download session
// loads it a thousand times and more. Every load must give back the thread-local slots
// the plug-in's own run time takes, or loads fail once the process's 1,088 are gone, and
// the memory it takes.
TEST_F(OVUITSFileMp3, MediaHashJobAfterJob_PluginFreedEachTime_GivesBackItsThreadSlotsAndMemory) {
  ASSERT_NE(GetPluginHost(true), nullptr);
  // A copy of its own: the other tests of this program keep the built file loaded.
  const std::wstring copy = ovmp3test::ModulesFolder() + L"mpaplug_jobs.dll";
  ovmodtest::CopyModule(L"mpaplug.dll", ovmp3test::ModulesFolder(), L"mpaplug_jobs.dll");
  OVSettings node(L"Plugins\\Input\\mp3", 1);
  ASSERT_TRUE(node.SetString(L"Path", OVString(copy.c_str())));
  const OVFilename file(OVString(FixtureNamed(L"cbr128_44k_stereo").Path().c_str()));
  ovtest::ExpectJobsGiveEverythingBack(copy, 40, [&] { return ComputeUITSMediaHash(file).GetLength() == 64; });
}

}  // namespace
