// Tags written through the built plug-in, for mutagen to read back natively once this
// program has run (testdata/check_written_tags.py, CTest test mp3plugin_written_tags):
// each file goes to the output folder with NAME.expect.json, the frames and ID3v1 fields
// it must hold and the fixture whose audio it must still carry unchanged.

#include <gtest/gtest.h>

#include <string>

#include "mp3plugin/Mp3PluginTestSupport.h"

namespace {

using ovmp3test::FixtureNamed;
using ovmp3test::Plugin;

class Mp3FileInfoWritten : public ovmp3test::PluginTest {};

std::string Utf8(const std::wstring& text) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), bytes, nullptr, nullptr);
  return out;
}

std::string JsonText(const std::wstring& text) {
  std::string out = "\"";
  for (char c : Utf8(text)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

struct Written {
  const wchar_t* name;
  const wchar_t* base;
  std::vector<std::pair<std::wstring, std::wstring>> fields;  // set through the plug-in
  std::vector<std::pair<std::string, std::wstring>> frames;   // what mutagen must read
  std::vector<std::pair<std::string, std::wstring>> id3v1;    // ID3v1 fields, "" = no tag
};

// A 1x1 PNG, as hexadecimal digits.
constexpr wchar_t kPictureHex[] =
    L"89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d"
    L"49444154789c6360f8cfc0f01f0005000201a3c0d8ab0000000049454e44ae426082";

// The picture in a file of the output folder; its path.
std::wstring PictureFile() {
  std::string bytes;
  const std::wstring hex = kPictureHex;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  const std::wstring path = ovtest::OutputPath(L"cover.png");
  ovmodtest::WriteTextFile(path, bytes);
  return path;
}

TEST_F(Mp3FileInfoWritten, FieldsAndTheUITSRecordWrittenForMutagen) {
  const std::wstring record = L"<?xml version=\"1.0\"?><uits:UITS xmlns:uits=\"http://www.udirector.net/schemas/2009/uits/1.1\"/>";
  const Written cases[] = {
      {L"new_tags", L"cbr128_44k_stereo",
       {{L"Name", L"Fresh Title"}, {L"Artist", L"Ørvane Ensemble"}, {L"Album", L"Written"}, {L"Track #", L"3"},
        {L"Year", L"2020"}, {L"UITS Payload", record}},
       {{"TIT2", L"Fresh Title"}, {"TPE1", L"Ørvane Ensemble"}, {"TALB", L"Written"}, {"TRCK", L"3"},
        {"PRIV:mailto:uits-info@umusic.com", record}},
       {{"title", L"Fresh Title"}, {"album", L"Written"}, {"year", L"2020"}, {"genre_byte", L"255"}}},
      // The file had no ID3v1 tag: the new one holds the one field that was set.
      {L"changed_tags", L"tag_id3v2",
       {{L"Artist", L"Another Artist"}},
       {{"TIT2", L"Second Light"}, {"TPE1", L"Another Artist"}, {"TALB", L"Gapless Tests"}, {"APIC", L"cover"}},
       {{"title", L""}, {"artist", L"Another Artist"}}},
      {L"record_into_tagged", L"tag_all",
       {{L"UITS Payload", record}},
       {{"TIT2", L"All Of Them"}, {"PRIV:mailto:uits-info@umusic.com", record}},
       {}},
      // A Layer II stream takes the same tags.
      {L"record_into_layer2", L"mp2_64_24k_mono_crc",
       {{L"Name", L"Layer Two"}, {L"UITS Payload", record}},
       {{"TIT2", L"Layer Two"}, {"PRIV:mailto:uits-info@umusic.com", record}},
       {{"title", L"Layer Two"}, {"genre_byte", L"255"}}},
      // Version 2.4 (mutagen's tags) has no year frame: the year goes into the recording
      // time, in place of the old one, whose month and day stay.
      {L"year_into_v24", L"tag_id3v2",
       {{L"Year", L"2020"}},
       {{"TDRC", L"2020"}, {"TIT2", L"Second Light"}},
       {{"year", L"2020"}}},
      {L"year_into_v24_date", L"tag_id3v2_date",
       {{L"Year", L"2012"}},
       {{"TDRC", L"2012-05-01"}, {"TIT2", L"Dated"}},
       {{"year", L"2012"}}},
      {L"picture_set", L"cbr128_44k_stereo",
       {{L"Image File", PictureFile()}},
       {{"APIC:mime", L"image/png"}, {"APIC:hex", kPictureHex}},
       {}},
  };
  for (const Written& test : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(test.name));
    const std::wstring path = ovtest::OutputPath(std::wstring(test.name) + L".mp3");
    ASSERT_TRUE(CopyFileW(FixtureNamed(test.base).Path().c_str(), path.c_str(), FALSE));
    {
      PluginObject<OVFileInfo> info(Plugin().CreateFileInfo());
      ASSERT_TRUE(info->Load(path.c_str()));
      for (const auto& field : test.fields) EXPECT_TRUE(info->Set(field.first.c_str(), field.second.c_str()));
      EXPECT_TRUE(info->Save());
    }
    std::string json = "{\"base\": " + JsonText(test.base) + ", \"frames\": {";
    for (size_t i = 0; i < test.frames.size(); ++i) {
      json += (i ? ", \"" : "\"") + test.frames[i].first + "\": " + JsonText(test.frames[i].second);
    }
    json += "}, \"id3v1\": {";
    for (size_t i = 0; i < test.id3v1.size(); ++i) {
      json += (i ? ", \"" : "\"") + test.id3v1[i].first + "\": " + JsonText(test.id3v1[i].second);
    }
    json += "}}\n";
    ovmodtest::WriteTextFile(ovtest::OutputPath(std::wstring(test.name) + L".expect.json"), json);
  }
}

}  // namespace
