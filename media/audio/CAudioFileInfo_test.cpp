// The WAV and AIFF input plug-in (wavplug.dll, built from media/wavplugin) driven through
// the input plug-in host as the downloader drives it: registered for "wav" and "aiff",
// found by a file's type, asked for the media hash's byte range (compared with the range
// and SHA-256 that gen_audio.py computed natively), given the UITS record and saved. The
// files it wrote go to the native check (check_written_audio.py).

#include "media/audio/CAudioFileInfo.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/OVStringSink.h"
#include "media/audio/AudioTestSupport.h"
#include "media/plugins/OVInputPluginHost.h"
#include "media/plugins/OVPluginLibrary.h"
#include "media/plugins/OVPluginTestSupport.h"
#include "media/uits/OVUITS.h"
#include "system/paths/OVFilename.h"
#include "system/settings/OVSettings.h"
#include "testing/OVTestStrings.h"
#include "testing/OVJobLeaks.h"

namespace {

using namespace ovaudiotest;

const wchar_t kRecord[] = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><uits:UITS "
                          L"xmlns:uits=\"http://www.udirector.net/schemas/2009/uits/1.1\"><metadata>"
                          L"<Media algorithm=\"SHA256\">f0</Media></metadata><signature>c2lnbg==</signature></uits:UITS>";

// name|start-end|sha256 of the sample bytes, as gen_audio.py computed them.
struct MediaLine {
  std::wstring range;
  std::wstring hash;
};
MediaLine NativeMedia(const std::wstring& name) {
  const Bytes bytes = ReadBytes(ovtest::FixturePath(L"uits_media.txt"));
  std::stringstream lines(std::string(bytes.begin(), bytes.end()));
  std::string line;
  while (std::getline(lines, line)) {
    const size_t first = line.find('|');
    const size_t second = line.find('|', first + 1);
    const std::wstring file(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(first));
    if (file != name) continue;
    return {std::wstring(line.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                         line.begin() + static_cast<std::ptrdiff_t>(second)),
            std::wstring(line.begin() + static_cast<std::ptrdiff_t>(second) + 1, line.end())};
  }
  ADD_FAILURE() << "no media line";
  return {};
}

class CAudioFileInfoPlugin : public ovmediatest::PluginTest {
 protected:
  void SetUp() override {
    ovmediatest::PluginTest::SetUp();
    for (const wchar_t* extension : {L"wav", L"aiff"}) {
      OVSettings node((std::wstring(L"Plugins\\Input\\") + extension).c_str(), 1);
      ASSERT_TRUE(node.SetString(L"Path", OVString(ovmediatest::BuiltPlugin(L"wavplug.dll").c_str())));
      ASSERT_TRUE(node.SetInt(L"IVersion", kOVInputPluginInterfaceVersion));
    }
  }
};

// One job of the host: the plug-in of the file's type, a file-information object over
// the file, what body does with it.
template <typename Body>
bool WithFileInfo(const OVFilename& file, Body body) {
  OVPluginLibrary library;
  if (!library.LoadPath(FindInputPluginPath(file.GetFileType()))) return false;
  OVFileInfo* info = library.CreateFileInfo();
  if (info == nullptr) return false;
  const bool loaded = info->Load(file.ToXMLFN());
  if (loaded) body(info);
  info->Destroy(1);
  return loaded;
}

TEST_F(CAudioFileInfoPlugin, DownloaderRoad_HashTheSamplesThenWriteTheRecord) {
  struct Case {
    const wchar_t* fixture;
    const wchar_t* written;
    const wchar_t* fileType;  // a download under a temporary name carries its type
    std::vector<std::string> chunks;
  };
  const Case cases[] = {
      {L"save_plain.wav", L"plugin.wav", nullptr, {"fmt ", "data", "UITS"}},
      {L"save_plain.aiff", L"plugin.aiff", nullptr, {"COMT", "COMM", "SSND", "APPL"}},
      {L"save_plain.wav", L"plugin_download.tmp", L"wav", {"fmt ", "data", "UITS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovtest::Wide(c.written));
    const std::wstring path = CopyFixtureToWritten(c.fixture, c.written);
    OVFilename file(path.c_str());
    if (c.fileType != nullptr) file.SetFileType(c.fileType);
    const MediaLine native = NativeMedia(c.fixture);
    // The range the plug-in reports, and the hash the UITS routines make of it.
    OVString range;
    ASSERT_TRUE(WithFileInfo(file, [&](OVFileInfo* info) {
      range = GetFileInfoValue(info, kOVUITSByteRangeField, L"none");
    }));
    EXPECT_EQ(ovtest::Wide(range), native.range);
    EXPECT_EQ(ovtest::Wide(ComputeUITSMediaHash(file)), native.hash);
    // The record is written as a chunk of its own and read back.
    ASSERT_TRUE(WriteUITSPayload(file, kRecord));
    ASSERT_TRUE(WithFileInfo(file, [&](OVFileInfo* info) {
      EXPECT_EQ(ovtest::Wide(GetFileInfoValue(info, kOVUITSPayloadField, L"none")), kRecord);
      // The samples did not move.
      EXPECT_EQ(ovtest::Wide(GetFileInfoValue(info, kOVUITSByteRangeField, L"none")), native.range);
    }));
    if (c.fileType == nullptr) {
      std::string chunks;
      for (const std::string& id : c.chunks) chunks += (chunks.empty() ? "\"" : ", \"") + id + "\"";
      WriteExpectation(c.written, "{\"file\": " + ovtest::JsonQuote(c.written) + ", \"source\": " + ovtest::JsonQuote(c.fixture) +
                                      ", \"chunks\": [" + chunks + "], \"id3\": null, \"absent\": [], \"uits\": " +
                                      ovtest::JsonQuote(kRecord) + ", \"length\": null}");
    } else {
      DeleteFileW(path.c_str());
    }
  }
}

// The downloader loads the plug-in for every WAV or AIFF track's UITS record and frees
// it after the job, a thousand times and more in a long session. Every load must give
// back the thread-local slots the plug-in's own run time takes, or loads fail once the
// process's 1,088 are gone, and the memory it takes.
TEST_F(CAudioFileInfoPlugin, JobAfterJob_PluginFreedEachTime_GivesBackItsThreadSlotsAndMemory) {
  const OVFilename file(ovtest::FixturePath(L"save_plain.wav").c_str());
  const std::wstring range = NativeMedia(L"save_plain.wav").range;
  ovtest::ExpectJobsGiveEverythingBack(ovmediatest::BuiltPlugin(L"wavplug.dll"), 40, [&] {
    return WithFileInfo(file, [&](OVFileInfo* info) {
      EXPECT_EQ(ovtest::Wide(GetFileInfoValue(info, kOVUITSByteRangeField, L"none")), range);
    });
  });
}

TEST_F(CAudioFileInfoPlugin, Fields_SetSavedAndReadBack) {
  const std::wstring path = CopyFixtureToWritten(L"save_id3_after_data.wav", L"plugin_fields.wav");
  const OVFilename file(path.c_str());
  ASSERT_TRUE(WithFileInfo(file, [&](OVFileInfo* info) {
    EXPECT_EQ(ovtest::Wide(GetFileInfoValue(info, L"Name", L"none")), L"Title");
    EXPECT_EQ(ovtest::Wide(GetFileInfoValue(info, kOVUITSPayloadField, L"none")), L"none");
    EXPECT_TRUE(info->Set(L"Name", L"Plug-in Title"));
    EXPECT_TRUE(info->Set(L"Artist", L"Plug-in Artist"));
    OVString text;
    OVStringSink sink(&text);
    EXPECT_TRUE(info->GetPropertiesText(&sink));
    EXPECT_EQ(text.Find(L"44100 Hz, 16 bits, 2 channels, 250 ms"), 0);
    EXPECT_GE(text.Find(L"ID3v2.3 Tag"), 0);
    EXPECT_EQ(info->ShowRemoveTagsWindow(2, 0, 0), -1);
    EXPECT_TRUE(info->Save());
  }));
  ASSERT_TRUE(WithFileInfo(file, [&](OVFileInfo* info) {
    EXPECT_EQ(ovtest::Wide(GetFileInfoValue(info, L"Name", L"none")), L"Plug-in Title");
    EXPECT_EQ(ovtest::Wide(GetFileInfoValue(info, L"Artist", L"none")), L"Plug-in Artist");
  }));
  WriteExpectation(L"plugin_fields.wav",
                   "{\"file\": \"plugin_fields.wav\", \"source\": \"save_plain.wav\", \"chunks\": [\"fmt \", \"data\", "
                   "\"id3 \"], \"id3\": {\"TIT2\": \"Plug-in Title\", \"TPE1\": \"Plug-in Artist\", \"TALB\": \"Album\"},"
                   " \"absent\": [], \"uits\": null, \"length\": null}");
}

TEST_F(CAudioFileInfoPlugin, Load_RefusesWhatItCannotRead) {
  const std::wstring text = WrittenPath(L"not_audio.wav");
  WriteBytes(text, Ascii("RIFF    WAVEjunk"));
  {
    OVPluginLibrary library;
    ASSERT_TRUE(library.LoadPath(FindInputPluginPath(L"wav")));
    OVFileInfo* made = library.CreateFileInfo();
    ASSERT_NE(made, nullptr);
    OVString value;
    OVStringSink sink(&value);
    // Nothing loaded: nothing answered, nothing taken, nothing saved.
    EXPECT_FALSE(made->Get(L"Name", &sink));
    EXPECT_FALSE(made->Set(L"Name", L"x"));
    EXPECT_FALSE(made->Save());
    EXPECT_FALSE(made->Load(text.c_str()));
    EXPECT_FALSE(made->Load(WrittenPath(L"missing.wav").c_str()));
    EXPECT_FALSE(made->Load(L""));
    EXPECT_FALSE(made->Get(kOVUITSByteRangeField, &sink));
    made->Destroy(1);
  }
  DeleteFileW(text.c_str());
}

}  // namespace
