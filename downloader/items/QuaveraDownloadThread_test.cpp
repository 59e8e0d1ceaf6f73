// The download item: target names from store texts, the encoder choice, the list's texts,
// and whole worker runs against the local test server's store with the test player
// module (converter, analysers) and the media tests' input plug-in (UITS record) and
// encoder, and real WAV and AIFF deliveries through wavplug.dll, whose files a native
// check reads afterwards (check_written_audio.py); events reach an owner on this thread
// through the event dispatcher.

#include "downloader/items/QuaveraDownloadThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/OVBStr.h"
#include "core/OVPropertyHash.h"
#include "downloader/DownloaderTestSupport.h"
#include "downloader/app/CDownloadListCtrl.h"
#include "downloader/items/testdata/OurAudioPlugins.h"
#include "downloader/store/CStoreSession.h"
#include "interfaces/OVPlayerServices.h"
#include "media/audio/CAudioFile.h"
#include "media/plugins/OVInputPluginHost.h"
#include "media/uits/OVUITS.h"
#include "system/diagnostics/OVTraceScope.h"
#include "system/files/OVFolders.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVPaths.h"
#include "system/settings/OVSettings.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

using ovdltest::kPlayerScript;
using ovdltest::RegisterScriptedEncoder;
using ovdltest::ScriptedPrompt;
using ovtest::Wide;

namespace {

// The store texts of a track that make its target names.
struct TrackTexts {
  const wchar_t* artist;
  const wchar_t* album;
  const wchar_t* file;
  int number;
  int kind;

  void FillInto(CStoreTrack& track) const {
    track.artist_name = artist;
    track.valbum_title = album;
    track.file_name = file;
    track.track_number = number;
    track.kind = kind;
  }
};

TrackTexts MakeTrack(const wchar_t* artist, const wchar_t* album, const wchar_t* file, int number, int kind) {
  return TrackTexts{artist, album, file, number, kind};
}

TEST(QuaveraDownloadThreadNames, TargetPathsFromStoreTexts) {
  // Both temporaries sit beside the final file and share its name up to its extension;
  // a dot in a folder name is no extension.
  const wchar_t* folder = L"C:\\Music\\Quavera\\";
  const struct {
    const char* name;
    TrackTexts track;
    const wchar_t* finalPath;
    const wchar_t* downloadTemporary;   // null: not checked
    const wchar_t* conversionTemporary; // null: not checked
  } cases[] = {
      {"numbered lossless", MakeTrack(L"Ana Brava & The Lanterns", L"Lights Over <Water>", L"Harbour.flac", 1, 1),
       L"C:\\Music\\Quavera\\Ana Brava & The Lanterns\\Lights Over _Water_\\01-Harbour.flac",
       L"C:\\Music\\Quavera\\Ana Brava & The Lanterns\\Lights Over _Water_\\01-Harbour.track_qvdownload",
       L"C:\\Music\\Quavera\\Ana Brava & The Lanterns\\Lights Over _Water_\\01-Harbour.qvconvert"},
      {"blank before the extension", MakeTrack(L"A", L"B", L"Song .flac", 0, 1), L"C:\\Music\\Quavera\\A\\B\\Song.flac",
       L"C:\\Music\\Quavera\\A\\B\\Song.track_qvdownload", nullptr},
      {"track 3", MakeTrack(L"A", L"B", L"Song.flac", 3, 1), L"C:\\Music\\Quavera\\A\\B\\03-Song.flac", nullptr,
       nullptr},
      {"unknown artist and album", MakeTrack(L"", L"", L"Song.wav", 12, 1),
       L"C:\\Music\\Quavera\\Unknown Artist\\Unknown Album\\12-Song.wav", nullptr, nullptr},
      {"other delivery keeps its extension", MakeTrack(L"A", L"B", L"Strom.m4a", 0, 2),
       L"C:\\Music\\Quavera\\A\\B\\Strom.m4a", L"C:\\Music\\Quavera\\A\\B\\Strom.m4a_qvdownload",
       L"C:\\Music\\Quavera\\A\\B\\Strom.qvconvert"},
      {"no extension", MakeTrack(L"A", L"B", L"Track", 2, 1), L"C:\\Music\\Quavera\\A\\B\\02-Track",
       L"C:\\Music\\Quavera\\A\\B\\02-Track.track_qvdownload", L"C:\\Music\\Quavera\\A\\B\\02-Track.qvconvert"},
      {"device names", MakeTrack(L"CON", L"aux", L"NUL.flac", 0, 1), L"C:\\Music\\Quavera\\CON_\\aux_\\NUL_.flac",
       nullptr, nullptr},
      {"no extension below a folder with dots", MakeTrack(L"R.E.M", L"B", L"Track", 0, 2),
       L"C:\\Music\\Quavera\\R.E.M\\B\\Track", L"C:\\Music\\Quavera\\R.E.M\\B\\Track_qvdownload",
       L"C:\\Music\\Quavera\\R.E.M\\B\\Track.qvconvert"},
      {"lossless without extension below folders with dots", MakeTrack(L"R.E.M", L"Vol. 2", L"Track", 0, 1),
       L"C:\\Music\\Quavera\\R.E.M\\Vol. 2\\Track", L"C:\\Music\\Quavera\\R.E.M\\Vol. 2\\Track.track_qvdownload",
       L"C:\\Music\\Quavera\\R.E.M\\Vol. 2\\Track.qvconvert"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CStoreTrack track;
    c.track.FillInto(track);
    const auto paths = QuaveraDownloadThread::MakeTargetPaths(folder, track);
    EXPECT_EQ(Wide(paths.finalPath), c.finalPath);
    if (c.downloadTemporary != nullptr) {
      EXPECT_EQ(Wide(paths.downloadTemporary), c.downloadTemporary);
    }
    if (c.conversionTemporary != nullptr) {
      EXPECT_EQ(Wide(paths.conversionTemporary), c.conversionTemporary);
    } else {
      EXPECT_TRUE(paths.conversionTemporary.EndsWith(L".qvconvert"));
    }
  }
}

TEST(QuaveraDownloadThreadNames, StoreTextsNeverLeaveTheDownloadFolder) {
  const std::wstring folder = L"C:\\Music\\Quavera\\";
  const TrackTexts tracks[] = {
      MakeTrack(L"..", L"..", L"..\\..\\..\\Windows\\evil.flac", 0, 1),
      MakeTrack(L"..\\..\\x", L"../../y", L"../../evil\\name:?.aiff", 3, 1),
      MakeTrack(L"C:\\Windows", L"\\\\server\\share", L"C:evil.wav", 1, 1),
      MakeTrack(L". ", L"...", L" . ", 0, 2),
      MakeTrack(L"a/b", L"c\\d", L"e/f.flac", 0, 1),
  };
  for (const TrackTexts& texts : tracks) {
    SCOPED_TRACE(ovmodtest::Narrow(texts.file));
    CStoreTrack track;
    texts.FillInto(track);
    const auto paths = QuaveraDownloadThread::MakeTargetPaths(folder.c_str(), track);
    for (const OVString& path : {paths.finalPath, paths.downloadTemporary, paths.conversionTemporary}) {
      const std::wstring text = Wide(path);
      ASSERT_EQ(text.compare(0, folder.size(), folder), 0) << ovmodtest::Narrow(text);
      const std::wstring rest = text.substr(folder.size());
      // Exactly artist\album\name below the folder, none of them a dot name.
      EXPECT_EQ(std::count(rest.begin(), rest.end(), L'\\'), 2) << ovmodtest::Narrow(text);
      size_t start = 0;
      for (int part = 0; part < 3; ++part) {
        size_t end = rest.find(L'\\', start);
        const std::wstring name = rest.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        EXPECT_FALSE(name.empty());
        EXPECT_NE(name, L".");
        EXPECT_NE(name, L"..");
        EXPECT_EQ(name.find_first_of(L"/:*?\"<>|"), std::wstring::npos) << ovmodtest::Narrow(name);
        start = end + 1;
      }
    }
  }
}

TEST(QuaveraDownloadThreadNames, EveryFileTheDownloadMakesFitsThePathLimit) {
  // Beside the track the download makes its temporary, the loader's partial file and the
  // loader's validator; each must open under the system's path limit (fewer than 260
  // characters), and a path whose files all fit already stays as it is.
  const std::wstring folder = L"C:\\Music\\Quavera\\";  // 17 characters
  const std::wstring artist(40, L'a');
  const std::wstring album(40, L'b');
  // folder, artist and album with their separators: 99 characters.
  const auto name = [](size_t length, const wchar_t* extension) {
    return std::wstring(length, L'n') + extension;
  };
  const struct {
    const char* label;
    std::wstring file;
    int kind;
    bool unchanged;  // the plain joined path
  } cases[] = {
      {"lossless, long name", name(200, L".flac"), 1, false},
      {"lossless, longest name that fits", name(126, L".flac"), 1, true},  // 225 + ".track_qvdownload.ovpart.validator"
      {"lossless, one more", name(127, L".flac"), 1, false},
      {"other delivery, long name", name(200, L".m4a"), 2, false},
      {"other delivery, longest name that fits", name(128, L".m4a"), 2, true},  // 227 + ".m4a_qvdownload..."
      {"other delivery, long extension", name(150, L".abcdefghijklmnopqrst"), 2, false},
      {"no extension", name(200, L""), 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CStoreTrack track;
    MakeTrack(artist.c_str(), album.c_str(), c.file.c_str(), 0, c.kind).FillInto(track);
    const auto paths = QuaveraDownloadThread::MakeTargetPaths(folder.c_str(), track);
    const std::wstring download = Wide(paths.downloadTemporary);
    for (const std::wstring& made : {Wide(paths.finalPath), download, download + L".ovpart",
                                     download + L".ovpart.validator", Wide(paths.conversionTemporary)}) {
      EXPECT_LT(made.size(), 260u) << ovmodtest::Narrow(made);
      // Still the track's own folder below the download folder.
      EXPECT_EQ(made.compare(0, 99, folder + artist + L"\\" + album + L"\\"), 0) << ovmodtest::Narrow(made);
    }
    if (c.unchanged) {
      EXPECT_EQ(Wide(paths.finalPath), folder + artist + L"\\" + album + L"\\" + c.file);
    }
  }
}

TEST(QuaveraDownloadThreadNames, EncoderOfTheConvertField) {
  const struct {
    const wchar_t* field;
    const wchar_t* encoder;
  } cases[] = {{L"flac", L"FLAC Encoder"},
               {L"ALAC", L"Apple Lossless Audio Codec (ALAC)"},
               {L"aiff", L"AIFF Encoder"},
               {L"Wav", L"Uncompressed Wave"},
               {L"mp3", L""},
               {L"", L""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.field));
    EXPECT_EQ(Wide(QuaveraDownloadThread::EncoderForConvertField(c.field)), c.encoder);
  }
}

TEST(QuaveraDownloadThreadNames, StatusCellAndFormatLabel) {
  const struct {
    const wchar_t* status;
    float download;
    float conversion;
    const wchar_t* text;  // the cell's text
    int bar;              // -1: plain text, no bar
  } cases[] = {
      {L"Downloading...", 0.0f, 0.5f, L"Downloading...", -1},
      {L"Downloading...", 0.423f, 0.0f, L"Downloading 42%", 42},
      {L"Downloading...", 0.996f, 0.0f, L"Downloading 100%", 100},
      {L"Processing...", 0.9f, 0.25f, L"Processing 25%", 25},
      {L"Finished", 1.0f, 1.0f, L"Finished", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.text));
    const OVString cell = QuaveraDownloadThread::MakeStatusCell(c.status, c.download, c.conversion);
    if (c.bar < 0) {
      EXPECT_EQ(Wide(cell), c.text);
      continue;
    }
    ASSERT_TRUE(IsXMLPHText(cell.GetText())) << ovmodtest::Narrow(Wide(cell));
    OVPropertyHash hash(cell.GetText());
    EXPECT_EQ(Wide(hash.GetString(L"Text")), c.text);
    EXPECT_EQ(hash.GetInt(L"ProgressPercentage", -1), c.bar);
  }

  const struct {
    const wchar_t* format;
    int kind;
    const wchar_t* extension;
    const wchar_t* label;
  } labels[] = {{L"m4a", 2, L"", L"ALAC"},     {L"flac", 1, L"m4a", L"ALAC"}, {L"flac", 1, L"", L"FLAC"},
                {L"wav", 1, L"aiff", L"AIFF"}, {L"mp3", 2, L"flac", L"MP3"}};
  for (const auto& c : labels) {
    SCOPED_TRACE(ovmodtest::Narrow(c.label));
    CStoreTrack track;
    track.format = c.format;
    track.kind = c.kind;
    EXPECT_EQ(Wide(QuaveraDownloadThread::MakeFormatLabel(track, c.extension)), c.label);
  }
}

// ---- Worker runs ----

class Owner : public QuaveraDownloadOwner {
 public:
  explicit Owner(std::wstring folder) : folder_(std::move(folder)) {}
  OVFilename GetDownloadFolder() override { return OVFilename(folder_.c_str()); }
  void OnItemChanged(QuaveraDownloadThread* item) override {
    ++changed;
    statuses.push_back(Wide(item->GetStatusText()));
    threads.push_back(GetCurrentThreadId());
  }
  void OnItemFinished(QuaveraDownloadThread*) override {
    ++finished;
    threads.push_back(GetCurrentThreadId());
  }
  int changed = 0;
  int finished = 0;
  std::vector<std::wstring> statuses;
  std::vector<DWORD> threads;

 private:
  std::wstring folder_;
};

// An item that counts the deliveries of its "ended" event and keeps its value.
class CountedItem : public QuaveraDownloadThread {
 public:
  using QuaveraDownloadThread::QuaveraDownloadThread;
  int ended = 0;
  int endValue = -1;

 protected:
  bool OnEvent(int code, int value) override {
    const bool result = QuaveraDownloadThread::OnEvent(code, value);
    if (code == kEventFinished) {
      ++ended;
      endValue = value;
    }
    return result;
  }
};

class DownloadItemTest : public ovdltest::DownloaderTest {
 protected:
  void SetUp() override {
    DownloaderTest::SetUp();
    if (OVLogService* log = GetLogService(true)) log->SetLevel(0x7FFFFFFF, 0, false);
    SetEnvironmentVariableW(kPlayerScript, nullptr);
    SetEnvironmentVariableW(ovplugintest::kEncoderScript, nullptr);
    SetEnvironmentVariableW(ovplugintest::kInputPluginScript, L"ranges=media");
    downloads_ = ovmodtest::MakeScratchFolder();
    owner_ = std::make_unique<Owner>(downloads_);
    // The input plug-in of the lossless types writes the UITS record.
    for (const wchar_t* type : {L"flac", L"wav", L"aiff"}) {
      OVSettings node((std::wstring(L"Plugins\\Input\\") + type).c_str(), 1);
      node.SetString(L"Path", (ovtest::ModuleFolder() + L"OVTestInputPlugin.dll").c_str());
      node.SetInt(L"IVersion", 4);
    }
  }
  void TearDown() override {
    SetEnvironmentVariableW(kPlayerScript, nullptr);
    SetEnvironmentVariableW(ovplugintest::kEncoderScript, nullptr);
    SetEnvironmentVariableW(ovplugintest::kInputPluginScript, nullptr);
    DownloaderTest::TearDown();
  }
  // The signing key of the media tests' fixtures, stored as the settings keep it.
  void StoreSigningKey() {
    const std::wstring media = ovtest::FixturePath(L"..\\media\\");
    ASSERT_TRUE(OVSettings(kOVUITSSettingsNode, 1).SetString(kOVUITSSeedTextValue, L"seed of the item tests", 0,
                                                                 kOVUITSSeedSecretKeyText));
    OVString keyText;
    ASSERT_TRUE(MakeUITSKeyText(OVString((media + L"uits_key.der").c_str()), keyText));
    OVSettings node(kOVUITSSettingsNode, 1);
    ASSERT_TRUE(node.SetString(kOVUITSSigningKeyValue, keyText));
    ASSERT_TRUE(node.SetString(kOVUITSKeyIdValue, OVString(ovtest::ReadUtf8File(media + L"uits_key_id.txt").c_str())));
  }
  // Signs in on a store scenario and fetches its first download list.
  void OpenStore(const std::wstring& scenario, const ovdltest::Account& account) {
    session_.SetBaseURLForTesting(ovdltest::StoreBaseUrl(scenario).c_str());
    session_.SetCredentialsPrompt(&prompt_);
    prompt_.PushAccount(account);
    OVIntArray ids;
    ASSERT_TRUE(session_.GetDownloadList(ids));
    ASSERT_GT(ids.GetCount(), 0);
  }
  // Runs an item to its end; true when its worker succeeded.
  // Runs an item to its end; true when its worker succeeded. A failure shows the
  // item's log lines.
  bool RunItem(CountedItem& item) {
    OVLogListener log(-1);
    EXPECT_TRUE(item.Start(0, false));
    EXPECT_TRUE(ovtest::PumpUntil([&] { return item.ended > 0; }));
    EXPECT_FALSE(item.IsRunning());
    const bool success = item.endValue == 1;
    if (!success) {
      for (int i = 0; i < log.GetLines().GetCount(); ++i) {
        std::cout << ovmodtest::Narrow(Wide(log.GetLines().Get(i))) << "\n";
      }
    }
    return success;
  }
  // The bytes the server serves for a track of a scenario.
  std::vector<uint8_t> Served(const CStoreTrack& track) { return Served(track.path); }
  std::vector<uint8_t> Served(const OVString& url) {
    OVFileLoader loader;
    OVByteBuffer bytes;
    EXPECT_TRUE(loader.LoadIntoBuffer(OVFilename(url), &bytes));
    return std::vector<uint8_t>(bytes.GetData(), bytes.GetData() + bytes.GetLength());
  }
  static bool Exists(const OVString& path) { return GetFileAttributesW(path.GetText()) != INVALID_FILE_ATTRIBUTES; }

  std::wstring downloads_;
  std::unique_ptr<Owner> owner_;
  CStoreSession session_;
  ScriptedPrompt prompt_;
};

using QuaveraDownloadThreadRuns = DownloadItemTest;

TEST_F(QuaveraDownloadThreadRuns, LosslessDeliveryStaysAndGetsItsUITSRecord) {
  StoreSigningKey();
  OpenStore(L"basic", ovdltest::kBasicAccount);
  CStoreTrack* track = session_.FindTrack(2);  // "Night Drive.flac", FLAC, nothing to convert
  ASSERT_NE(track, nullptr);
  const std::vector<uint8_t> served = Served(*track);
  CountedItem item(owner_.get(), &session_, 2);
  EXPECT_EQ(Wide(item.GetStatusText()), L"Ready to download");
  EXPECT_EQ(Wide(item.GetEncoderName()), L"");
  ASSERT_TRUE(RunItem(item));

  const auto paths = QuaveraDownloadThread::MakeTargetPaths(downloads_.c_str(), *track);
  EXPECT_EQ(Wide(paths.finalPath), downloads_ + L"Ana Brava & The Lanterns\\Lights Over _Water_\\02-Night Drive.flac");
  const std::vector<uint8_t> file = ovtest::ReadFileBytes(Wide(paths.finalPath));
  ASSERT_GT(file.size(), served.size());
  EXPECT_TRUE(std::equal(served.begin(), served.end(), file.begin()));
  // The record the plug-in wrote after the media bytes: the store's metadata with the
  // media hash of exactly those bytes, signed with the key of the settings.
  const std::string tail(file.begin() + static_cast<std::ptrdiff_t>(served.size()), file.end());
  EXPECT_EQ(tail.substr(tail.size() - 4), "OVTU");
  EXPECT_NE(tail.find("<Media algorithm=\"SHA256\">" + ovtest::Sha256Hex(served) + "</Media>"), std::string::npos);
  EXPECT_NE(tail.find("T5001-1"), std::string::npos);
  EXPECT_NE(tail.find("signature"), std::string::npos);
  EXPECT_FALSE(Exists(paths.downloadTemporary));
  EXPECT_FALSE(Exists(paths.conversionTemporary));

  EXPECT_TRUE(track->done.load());
  EXPECT_EQ(Wide(item.GetStatusText()), L"Finished");
  EXPECT_EQ(owner_->finished, 1);
  for (DWORD thread : owner_->threads) EXPECT_EQ(thread, GetCurrentThreadId());
  ASSERT_FALSE(owner_->statuses.empty());
  EXPECT_EQ(owner_->statuses.back(), L"Finished");
}

TEST_F(QuaveraDownloadThreadRuns, ConversionCopiesTagsPictureAndRecord) {
  StoreSigningKey();
  RegisterScriptedEncoder(L"Apple Lossless Audio Codec (ALAC)", L"m4a");
  SetEnvironmentVariableW(kPlayerScript,
                          L"extension=m4a|image=temporary|tag:Artist=Ana Brava|tag:Album=Lights|tag:Name=Harbour|"
                          L"tag:Date=2021|tag:Genre=Indie Folk|tag:Track #=1|tag:Album Artist=Ana");
  OpenStore(L"basic", ovdltest::kBasicAccount);
  CStoreTrack* track = session_.FindTrack(1);  // "Harbour.flac", convert "alac"
  ASSERT_NE(track, nullptr);
  const std::vector<uint8_t> served = Served(*track);
  CountedItem item(owner_.get(), &session_, 1);
  EXPECT_EQ(Wide(item.GetEncoderName()), L"Apple Lossless Audio Codec (ALAC)");
  EXPECT_EQ(Wide(item.GetOutputExtension()), L"m4a");
  EXPECT_EQ(Wide(item.GetFormatLabel()), L"ALAC");
  ovjournal::Start();
  ASSERT_TRUE(RunItem(item));

  auto paths = QuaveraDownloadThread::MakeTargetPaths(downloads_.c_str(), *track);
  bool convert = false;
  item.DecideConversion(*track, convert, paths.finalPath);
  EXPECT_TRUE(convert);
  EXPECT_TRUE(paths.finalPath.EndsWith(L"\\01-Harbour.m4a"));
  const std::vector<uint8_t> file = ovtest::ReadFileBytes(Wide(paths.finalPath));
  const std::string header = "converted with Apple Lossless Audio Codec (ALAC)\n";
  ASSERT_EQ(file.size(), header.size() + served.size());
  EXPECT_TRUE(std::equal(served.begin(), served.end(), file.begin() + static_cast<std::ptrdiff_t>(header.size())));
  EXPECT_FALSE(Exists(paths.downloadTemporary));
  EXPECT_FALSE(Exists(paths.conversionTemporary));
  EXPECT_FALSE(Exists(paths.conversionTemporary + L".m4a"));

  const std::wstring journal = ovjournal::Read();
  const std::wstring output = L"01-Harbour.qvconvert.m4a";
  // The converter: the delivered file with its real type, the encoder and its variant.
  EXPECT_NE(journal.find(L"player:option 0;"), std::wstring::npos);
  EXPECT_NE(journal.find(L"player:convert Apple Lossless Audio Codec (ALAC)|File Conversion|2|<XMLFN"),
            std::wstring::npos) << ovmodtest::Narrow(journal);
  EXPECT_NE(journal.find(L"<Item Name=\"FileType\">flac</Item>"), std::wstring::npos);
  // The converted file is analysed with the encoder's extension as its type.
  const size_t analyzed = journal.find(L"player:analyze <XMLFN", journal.find(L"player:analyze <XMLFN") + 1);
  ASSERT_NE(analyzed, std::wstring::npos) << ovmodtest::Narrow(journal);
  const std::wstring destinationText = journal.substr(analyzed, journal.find(L"</XMLFN>", analyzed) - analyzed);
  EXPECT_NE(destinationText.find(output), std::wstring::npos) << ovmodtest::Narrow(destinationText);
  EXPECT_NE(destinationText.find(L"<Item Name=\"FileType\">m4a</Item>"), std::wstring::npos)
      << ovmodtest::Narrow(destinationText);
  EXPECT_NE(journal.find(L"player:progress 100 -> 1;"), std::wstring::npos);
  // The seven fields the source has, in order; no empty "Composer".
  size_t at = 0;
  for (const wchar_t* field : {L"Artist=Ana Brava", L"Album=Lights", L"Name=Harbour", L"Date=2021",
                               L"Genre=Indie Folk", L"Track #=1", L"Album Artist=Ana"}) {
    const size_t found = journal.find(L"player:set " + output + L"|" + field + L";", at);
    EXPECT_NE(found, std::wstring::npos) << ovmodtest::Narrow(field);
    if (found != std::wstring::npos) at = found;
  }
  EXPECT_EQ(journal.find(L"|Composer="), std::wstring::npos);
  EXPECT_NE(journal.find(L"player:set " + output + L"|UITS Payload=<?xml"), std::wstring::npos);
  // The picture: set on the result, and the temporary picture file deleted afterwards.
  const size_t image = journal.find(L"player:image ");
  ASSERT_NE(image, std::wstring::npos);
  const std::wstring picture = journal.substr(image + 13, journal.find(L';', image) - image - 13);
  EXPECT_NE(journal.find(L"player:setimage " + output + L"|" + picture + L";"), std::wstring::npos);
  EXPECT_EQ(GetFileAttributesW(picture.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(journal.find(L"player:save " + output + L";"), std::wstring::npos);
  // The tag set embeds the picture when it saves: the temporary picture file is still
  // there then, and goes only afterwards.
  EXPECT_NE(journal.find(L"player:embed " + output + L"|4 bytes;"), std::wstring::npos) << ovmodtest::Narrow(journal);
  EXPECT_EQ(ovmodtest::CountEntries(journal, L"player:analyzer destroyed"), 2);
  EXPECT_EQ(ovmodtest::CountEntries(journal, L"player:converter destroyed"), 1);
  // "Processing..." was shown with its progress.
  EXPECT_NE(std::find(owner_->statuses.begin(), owner_->statuses.end(), L"Processing..."), owner_->statuses.end());
  EXPECT_TRUE(track->done.load());
}

TEST_F(QuaveraDownloadThreadRuns, WhatTheConvertedFileHoldsAlreadyStaysUntouched) {
  // A conversion that carried the tag over leaves fields and picture as they were: only
  // a field that differs or is missing is set, and the picture only when its bytes differ.
  RegisterScriptedEncoder(L"Apple Lossless Audio Codec (ALAC)", L"m4a");
  OpenStore(L"basic", ovdltest::kBasicAccount);
  const struct {
    const char* name;
    const wchar_t* held;
    bool pictureSet;
  } cases[] = {
      {"same picture", L"held:Artist=Ana Brava|held:Date=2021|held:Name=Another|heldimage=same", false},
      {"other picture", L"held:Artist=Ana Brava|held:Date=2021|held:Name=Another|heldimage=other", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetEnvironmentVariableW(kPlayerScript, (std::wstring(L"extension=m4a|image=temporary|tag:Artist=Ana Brava|"
                                                         L"tag:Date=2021|tag:Name=Harbour|tag:Genre=Indie Folk|") +
                                            c.held).c_str());
    CStoreTrack* track = session_.FindTrack(1);  // "Harbour.flac", convert "alac"
    ASSERT_NE(track, nullptr);
    const auto paths = QuaveraDownloadThread::MakeTargetPaths(downloads_.c_str(), *track);
    DeleteFileW((paths.finalPath.Left(paths.finalPath.GetLength() - 4) + L"m4a").GetText());
    CountedItem item(owner_.get(), &session_, 1);
    ovjournal::Start();
    ASSERT_TRUE(RunItem(item));
    const std::wstring journal = ovjournal::Read();
    const std::wstring output = L"player:set 01-Harbour.qvconvert.m4a|";
    EXPECT_EQ(journal.find(output + L"Artist="), std::wstring::npos) << ovmodtest::Narrow(journal);
    EXPECT_EQ(journal.find(output + L"Date="), std::wstring::npos);
    EXPECT_NE(journal.find(output + L"Name=Harbour;"), std::wstring::npos);
    EXPECT_NE(journal.find(output + L"Genre=Indie Folk;"), std::wstring::npos);
    EXPECT_EQ(journal.find(L"player:setimage ") != std::wstring::npos, c.pictureSet);
    // Both temporary pictures are gone: the source's and the one the converted file held.
    size_t at = 0;
    int pictures = 0;
    while ((at = journal.find(L"player:image ", at)) != std::wstring::npos) {
      const size_t start = at + 13;
      at = journal.find(L';', start);
      EXPECT_EQ(GetFileAttributesW(journal.substr(start, at - start).c_str()), INVALID_FILE_ATTRIBUTES);
      ++pictures;
    }
    EXPECT_EQ(pictures, 2);
  }
}

TEST_F(QuaveraDownloadThreadRuns, SameExtensionNeedsNoConversion) {
  RegisterScriptedEncoder(L"FLAC Encoder", L"flac");
  OpenStore(L"basic", ovdltest::kBasicAccount);
  CStoreTrack* track = session_.FindTrack(3);  // "Coda .wav", convert "flac"
  ASSERT_NE(track, nullptr);
  track->convert = L"flac";
  track->format = L"FLAC";
  CountedItem item(owner_.get(), &session_, 3);
  EXPECT_EQ(Wide(item.GetOutputExtension()), L"flac");
  OVString finalPath = L"C:\\x\\a.flac";
  bool convert = true;
  item.DecideConversion(*track, convert, finalPath);
  EXPECT_FALSE(convert);
  EXPECT_EQ(Wide(finalPath), L"C:\\x\\a.flac");
  track->kind = 2;  // a delivery of another kind is never converted
  track->format = L"wav";
  item.DecideConversion(*track, convert, finalPath);
  EXPECT_FALSE(convert);
}

TEST_F(QuaveraDownloadThreadRuns, ExistingFinalFileAndCompleteTemporaryNeedNoTransfer) {
  OpenStore(L"basic", ovdltest::kBasicAccount);
  CStoreTrack* track = session_.FindTrack(4);  // "Strom.m4a", kind 2
  ASSERT_NE(track, nullptr);
  const auto paths = QuaveraDownloadThread::MakeTargetPaths(downloads_.c_str(), *track);
  ASSERT_TRUE(EnsureDirectoryExists(GetFolderOfPath(paths.finalPath), false));
  track->path = L"https://127.0.0.1:1/never";  // any transfer would fail

  // A complete temporary from an earlier run (the track's size): moved into place.
  ovmodtest::WriteTextFile(Wide(paths.downloadTemporary), std::string(static_cast<size_t>(track->size), 'k'));
  {
    CountedItem item(owner_.get(), &session_, 4);
    ASSERT_TRUE(RunItem(item));
  }
  EXPECT_EQ(ovtest::ReadFileBytes(Wide(paths.finalPath)).size(), static_cast<size_t>(track->size));
  EXPECT_FALSE(Exists(paths.downloadTemporary));
  EXPECT_TRUE(track->done.load());

  // The final file already there: left as it is, the track marked done again.
  track->done.store(false);
  ovmodtest::WriteTextFile(Wide(paths.finalPath), "already here");
  {
    CountedItem item(owner_.get(), &session_, 4);
    ASSERT_TRUE(RunItem(item));
    EXPECT_EQ(Wide(item.GetStatusText()), L"Finished");
  }
  EXPECT_EQ(ovtest::ReadFileBytes(Wide(paths.finalPath)).size(), 12u);
  EXPECT_TRUE(track->done.load());
}

TEST_F(QuaveraDownloadThreadRuns, FailuresKeepTheDownloadAndLeaveTheTrackToBeTakenUpAgain) {
  RegisterScriptedEncoder(L"Apple Lossless Audio Codec (ALAC)", L"m4a");
  SetEnvironmentVariableW(kPlayerScript, L"convert=fail");
  OpenStore(L"basic", ovdltest::kBasicAccount);
  CStoreTrack* track = session_.FindTrack(1);
  ASSERT_NE(track, nullptr);
  {
    CountedItem item(owner_.get(), &session_, 1);
    EXPECT_FALSE(RunItem(item));
    EXPECT_EQ(Wide(item.GetStatusText()), L"Conversion failed");
  }
  const auto paths = QuaveraDownloadThread::MakeTargetPaths(downloads_.c_str(), *track);
  EXPECT_TRUE(Exists(paths.downloadTemporary));  // reused by the next attempt
  EXPECT_FALSE(Exists(paths.conversionTemporary));
  EXPECT_FALSE(track->done.load());
  // Marked failed: the next check offers it again.
  EXPECT_TRUE(track->failed.load());
  OVIntArray again;
  ASSERT_TRUE(session_.GetDownloadList(again));
  ASSERT_EQ(again.GetCount(), 1);
  EXPECT_EQ(again[0], 1);
  EXPECT_EQ(owner_->finished, 1);  // ended by itself: the scheduler goes on

  // A track address that is no web address is never read.
  CStoreTrack* other = session_.FindTrack(2);
  other->path = (L"file:///" + Wide(paths.downloadTemporary)).c_str();
  CountedItem item(owner_.get(), &session_, 2);
  EXPECT_FALSE(RunItem(item));
  EXPECT_EQ(Wide(item.GetStatusText()), L"Failed");
  // No track for the id.
  CountedItem missing(owner_.get(), &session_, 999);
  EXPECT_FALSE(RunItem(missing));
  EXPECT_EQ(Wide(missing.GetStatusText()), L"Failed");
}

TEST_F(QuaveraDownloadThreadRuns, AFailedTrackSaysWhyInItsRow) {
  // The status cell of a track that did not arrive names what failed after "Failed";
  // the status itself stays "Failed" for everything that reads it.
  OpenStore(L"basic", ovdltest::kBasicAccount);
  CStoreTrack* track = session_.FindTrack(4);  // "Strom.m4a", kind 2, stays as delivered
  ASSERT_NE(track, nullptr);
  const int64_t medium = (1 << 20) + 7;  // the server's medium.bin
  const std::wstring blocked = downloads_ + L"not a folder";
  ovmodtest::WriteTextFile(blocked, "x");
  const struct {
    const char* name;
    std::wstring url;
    int64_t size;
    bool blockedFolder;  // the download folder is a file
    const wchar_t* cell;
  } cases[] = {
      {"connection broken", ovtest::ServerUrl(L"/files/medium.bin?drop_after=300000", ovtest::ServerPort::kHttps),
       medium, false, L"Failed: the transfer broke off"},
      {"refused", ovtest::ServerUrl(L"/status/404", ovtest::ServerPort::kHttps), medium, false,
       L"Failed: the store's server refused it (HTTP 404)"},
      {"server error", ovtest::ServerUrl(L"/status/500", ovtest::ServerPort::kHttps), medium, false,
       L"Failed: the store's server refused it (HTTP 500)"},
      {"nothing listens", L"https://127.0.0.1:1/never", medium, false, L"Failed: the store's server did not answer"},
      {"untrusted certificate", ovtest::ServerUrl(L"/files/medium.bin", ovtest::ServerPort::kHttpsUntrusted), medium,
       false, L"Failed: the store's server did not answer"},
      {"other size", ovtest::ServerUrl(L"/files/medium.bin", ovtest::ServerPort::kHttps), medium + 1, false,
       L"Failed: 1048583 bytes arrived where the store named 1048584"},
      {"no web address", L"file:///C:/windows/win.ini", medium, false, L"Failed: the store gave no web address for it"},
      {"folder is a file", ovtest::ServerUrl(L"/files/medium.bin", ovtest::ServerPort::kHttps), medium, true,
       L"Failed: the download folder cannot be written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring folder = c.blockedFolder ? blocked + L"\\" : downloads_;
    const auto paths = QuaveraDownloadThread::MakeTargetPaths(folder.c_str(), *track);
    for (const wchar_t* suffix : {L"", L".ovpart", L".ovpart.validator"}) {
      DeleteFileW((Wide(paths.downloadTemporary) + suffix).c_str());
    }
    track->path = c.url.c_str();
    track->size = c.size;
    Owner owner(folder);
    CountedItem item(&owner, &session_, 4);
    EXPECT_FALSE(RunItem(item));
    EXPECT_EQ(Wide(item.GetStatusText()), L"Failed");
    EXPECT_EQ(Wide(item.GetStatusCell()), c.cell);
    // The row's status cell reads that text, without a bar.
    OVString text;
    int progress = 0;
    CDownloadListCtrl::ReadStatusCell(item.GetStatusCell(), text, progress);
    EXPECT_EQ(Wide(text), c.cell);
    EXPECT_EQ(progress, -1);
    EXPECT_TRUE(track->failed.load());
  }

  // A conversion the player cannot make says so in its status.
  RegisterScriptedEncoder(L"Apple Lossless Audio Codec (ALAC)", L"m4a");
  SetEnvironmentVariableW(kPlayerScript, L"convert=fail");
  CountedItem converted(owner_.get(), &session_, 1);  // "Harbour.flac", convert "alac"
  EXPECT_FALSE(RunItem(converted));
  EXPECT_EQ(Wide(converted.GetStatusCell()), L"Conversion failed");
}

TEST_F(QuaveraDownloadThreadRuns, AFileHeldOpenWhereTheTrackGoesFailsItWithTheReasonInItsRow) {
  // While the track downloads, another program writes a file of the track's name where
  // the track goes and keeps it open, letting nobody rename or delete it: the track
  // cannot be moved into place. It ends as failed and says why in its row; the other
  // program's file stays as it is, and the download is kept for the next check.
  OpenStore(L"basic", ovdltest::kBasicAccount);
  CStoreTrack* track = session_.FindTrack(4);  // "Strom.m4a", kind 2, stays as delivered
  ASSERT_NE(track, nullptr);
  constexpr int64_t kSize = 300000;
  track->path = ovtest::ServerUrl(L"/drip/300000?chunk=20000&delay=50", ovtest::ServerPort::kHttps).c_str();
  track->size = kSize;
  const auto paths = QuaveraDownloadThread::MakeTargetPaths(downloads_.c_str(), *track);
  const std::wstring finalPath = Wide(paths.finalPath);
  const std::wstring partial = Wide(paths.downloadTemporary) + L".ovpart";
  const std::string othersBytes = "another program's file";

  CountedItem item(owner_.get(), &session_, 4);
  ASSERT_TRUE(item.Start(0, false));
  // The transfer has begun (its partial file is there), the track's folder with it.
  ASSERT_TRUE(ovtest::PumpUntil([&] { return Exists(OVString(partial.c_str())); }));
  OVFileHandle held(CreateFileW(finalPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(held.IsValid()) << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(held.Get(), othersBytes.data(), static_cast<DWORD>(othersBytes.size()), &written, nullptr));
  ASSERT_TRUE(ovtest::PumpUntil([&] { return item.ended > 0; }));
  EXPECT_FALSE(item.IsRunning());
  EXPECT_EQ(item.endValue, 0);
  EXPECT_EQ(Wide(item.GetStatusText()), L"Failed");
  EXPECT_EQ(Wide(item.GetStatusCell()), L"Failed: the file could not be moved into place");
  // The row's status cell reads that text, without a bar.
  OVString text;
  int progress = 0;
  CDownloadListCtrl::ReadStatusCell(item.GetStatusCell(), text, progress);
  EXPECT_EQ(Wide(text), L"Failed: the file could not be moved into place");
  EXPECT_EQ(progress, -1);
  EXPECT_TRUE(track->failed.load());
  EXPECT_FALSE(track->done.load());
  EXPECT_EQ(owner_->finished, 1);  // ended by itself: the scheduler goes on
  held.Reset();
  const std::vector<uint8_t> others = ovtest::ReadFileBytes(finalPath);
  EXPECT_EQ(std::string(others.begin(), others.end()), othersBytes);
  EXPECT_EQ(ovtest::ReadFileBytes(Wide(paths.downloadTemporary)).size(), static_cast<size_t>(kSize));
}

TEST_F(QuaveraDownloadThreadRuns, ADeliveryNoEncoderConvertsStaysAsItCameAndIsDone) {
  // The player refuses the conversion (no encoder reads the delivery): the track is the
  // delivery under its own name, with its record as a delivery without conversion gets
  // it, done for good, and its row says why it is not in the format asked for.
  StoreSigningKey();
  RegisterScriptedEncoder(L"Apple Lossless Audio Codec (ALAC)", L"m4a");
  SetEnvironmentVariableW(kPlayerScript, L"convert=refuse|extension=m4a|tag:Artist=Ana Brava|image=temporary");
  OpenStore(L"basic", ovdltest::kBasicAccount);
  CStoreTrack* track = session_.FindTrack(1);  // "Harbour.flac", convert "alac"
  ASSERT_NE(track, nullptr);
  const std::vector<uint8_t> served = Served(*track);
  CountedItem item(owner_.get(), &session_, 1);
  EXPECT_EQ(Wide(item.GetFormatLabel()), L"ALAC");
  ovjournal::Start();
  ASSERT_TRUE(RunItem(item));
  EXPECT_EQ(Wide(item.GetStatusText()), L"Finished");
  EXPECT_EQ(Wide(item.GetStatusCell()), L"Finished: kept as FLAC, no encoder makes ALAC");
  // The row's format is the file's, no longer the one asked for.
  EXPECT_EQ(Wide(item.GetFormatLabel()), L"FLAC");

  auto paths = QuaveraDownloadThread::MakeTargetPaths(downloads_.c_str(), *track);
  EXPECT_TRUE(paths.finalPath.EndsWith(L"\\01-Harbour.flac"));
  const std::vector<uint8_t> file = ovtest::ReadFileBytes(Wide(paths.finalPath));
  ASSERT_GT(file.size(), served.size());
  EXPECT_TRUE(std::equal(served.begin(), served.end(), file.begin()));
  const std::string tail(file.begin() + static_cast<std::ptrdiff_t>(served.size()), file.end());
  EXPECT_NE(tail.find("<Media algorithm=\"SHA256\">" + ovtest::Sha256Hex(served) + "</Media>"), std::string::npos);
  bool convert = false;
  item.DecideConversion(*track, convert, paths.finalPath);
  EXPECT_FALSE(Exists(paths.finalPath));  // no file under the name asked for
  EXPECT_FALSE(Exists(paths.downloadTemporary));
  EXPECT_FALSE(Exists(paths.conversionTemporary));
  EXPECT_FALSE(Exists(paths.conversionTemporary + L".m4a"));
  // Nothing was tagged: the delivery keeps what it has.
  const std::wstring journal = ovjournal::Read();
  EXPECT_EQ(journal.find(L"player:analyze"), std::wstring::npos) << ovmodtest::Narrow(journal);

  // Done, not failed: no later check takes it up again.
  EXPECT_TRUE(track->done.load());
  EXPECT_FALSE(track->failed.load());
  OVIntArray again;
  ASSERT_TRUE(session_.GetDownloadList(again));
  EXPECT_EQ(again.GetCount(), 0);
}

TEST_F(QuaveraDownloadThreadRuns, AKeptDeliveryOfferedAgainIsInPlaceWhileNoEncoderConvertsIt) {
  // Its order stayed open (a report lost or refused, a store that keeps orders open), so
  // a later check offers the track again. The file under the delivery's own name in its
  // folder is the track only while the player still refuses the conversion: then nothing
  // is fetched or written. Once an encoder converts it, that file is none of this
  // track's: it stays as it is, and the track is fetched and converted.
  RegisterScriptedEncoder(L"Apple Lossless Audio Codec (ALAC)", L"m4a");
  OpenStore(L"basic", ovdltest::kBasicAccount);
  CStoreTrack* track = session_.FindTrack(1);  // "Harbour.flac", convert "alac"
  ASSERT_NE(track, nullptr);
  const OVString address = track->path;
  const auto paths = QuaveraDownloadThread::MakeTargetPaths(downloads_.c_str(), *track);
  const std::wstring delivered = Wide(paths.finalPath);
  ASSERT_EQ(delivered.substr(delivered.size() - 16), L"\\01-Harbour.flac");
  const std::wstring converted = delivered.substr(0, delivered.size() - 4) + L"m4a";
  ASSERT_TRUE(EnsureDirectoryExists(GetFolderOfPath(paths.finalPath), false));
  const std::string kept = "the delivery an earlier run kept";
  const struct {
    const char* name;
    const wchar_t* player;
    bool inPlace;
  } cases[] = {
      {"no encoder converts it", L"convert=refuse|extension=m4a", true},
      {"an encoder converts it now", L"extension=m4a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetEnvironmentVariableW(kPlayerScript, c.player);
    DeleteFileW(converted.c_str());
    ovmodtest::WriteTextFile(delivered, kept);
    track->done.store(false);
    // A track in place is never fetched: its address would fail.
    track->path = c.inPlace ? OVString(L"https://127.0.0.1:1/never") : address;
    CountedItem item(owner_.get(), &session_, 1);
    ovjournal::Start();
    ASSERT_TRUE(RunItem(item));
    const std::wstring journal = ovjournal::Read();
    // The player was asked without converting, about the delivery's own type.
    const size_t check = journal.find(L"player:convert Apple Lossless Audio Codec (ALAC)|File Conversion|2|<XMLFN");
    ASSERT_NE(check, std::wstring::npos) << ovmodtest::Narrow(journal);
    // An entry ends at the next module's entry (the XMLFN text holds ";" of its own).
    const std::wstring checkEntry = journal.substr(check, journal.find(L";player:", check) - check);
    EXPECT_NE(checkEntry.find(L"<Item Name=\"FileType\">flac</Item>"), std::wstring::npos);
    EXPECT_NE(checkEntry.find(L"|check only"), std::wstring::npos) << ovmodtest::Narrow(checkEntry);
    int conversions = 0;
    for (size_t at = journal.find(L"player:convert "); at != std::wstring::npos;
         at = journal.find(L"player:convert ", at + 1)) {
      ++conversions;
    }
    // The file under the delivery's name is never written, whichever it is.
    const std::vector<uint8_t> after = ovtest::ReadFileBytes(delivered);
    EXPECT_EQ(std::string(after.begin(), after.end()), kept);
    EXPECT_TRUE(track->done.load());
    EXPECT_EQ(Exists(converted.c_str()), !c.inPlace);
    EXPECT_FALSE(Exists(paths.downloadTemporary));
    EXPECT_FALSE(Exists(paths.conversionTemporary));
    if (c.inPlace) {
      EXPECT_EQ(conversions, 1);
      EXPECT_EQ(Wide(item.GetStatusCell()), L"Finished: kept as FLAC, no encoder makes ALAC");
      EXPECT_EQ(Wide(item.GetFormatLabel()), L"FLAC");
    } else {
      EXPECT_EQ(conversions, 2);
      EXPECT_EQ(Wide(item.GetStatusCell()), L"Finished");
      EXPECT_EQ(Wide(item.GetFormatLabel()), L"ALAC");
    }
  }
}

TEST_F(QuaveraDownloadThreadRuns, ABodyCutShortIsNeverAFinishedTrack) {
  // A chunked body that breaks off before its last chunk cannot always be told from its
  // end by the transfer; the size the store named can. A body that reaches neither that
  // size nor its own announced length is no finished track, and its order stays open.
  OpenStore(L"unicode", ovdltest::kUnicodeAccount);
  CStoreTrack* track = session_.FindTrack(1);  // the only track of order 5002, kind 1
  ASSERT_NE(track, nullptr);
  const int64_t medium = (1 << 20) + 7;  // the server's medium.bin
  // The whole delivery comes last: an order once complete stays complete.
  const struct {
    const wchar_t* route;
    int64_t size;
    bool finished;
  } cases[] = {
      {L"/chunked-drop/medium.bin", medium, false},
      {L"/truncated/medium.bin", medium, false},
      {L"/files/medium.bin", medium + 1, false},  // whole as served, but not what the store sold
      {L"/chunked/medium.bin", medium, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.route));
    const auto paths = QuaveraDownloadThread::MakeTargetPaths(downloads_.c_str(), *track);
    DeleteFileW(paths.finalPath.GetText());
    for (const wchar_t* suffix : {L"", L".ovpart", L".ovpart.validator"}) {
      DeleteFileW((Wide(paths.downloadTemporary) + suffix).c_str());
    }
    track->path = ovtest::ServerUrl(c.route, ovtest::ServerPort::kHttps).c_str();
    track->size = c.size;
    track->convert.Empty();  // delivered as it stays
    CountedItem item(owner_.get(), &session_, 1);
    EXPECT_EQ(RunItem(item), c.finished);
    EXPECT_EQ(Wide(item.GetStatusText()), c.finished ? L"Finished" : L"Failed");
    EXPECT_EQ(Exists(paths.finalPath), c.finished);
    EXPECT_EQ(track->done.load(), c.finished);
    EXPECT_EQ(session_.FindOrder(5002)->IsComplete(), c.finished);
    if (c.finished) {
      EXPECT_EQ(static_cast<int64_t>(ovtest::ReadFileBytes(Wide(paths.finalPath)).size()), medium);
    }
  }
}

TEST_F(QuaveraDownloadThreadRuns, TheLogNeverShowsTheSecretsOfATrackAddress) {
  // A store may sign its track addresses: the token goes to the server unchanged, and
  // the log names only the address with its values hidden.
  OpenStore(L"basic", ovdltest::kBasicAccount);
  CStoreTrack* track = session_.FindTrack(4);
  ASSERT_NE(track, nullptr);
  track->path =
      ovtest::ServerUrl(L"/files/medium.bin?token=Sesame42&session=S77x", ovtest::ServerPort::kHttps).c_str();
  track->size = (1 << 20) + 7;
  track->convert.Empty();
  OVLogListener log(-1);
  CountedItem item(owner_.get(), &session_, 4);
  RunItem(item);
  bool named = false;
  for (int i = 0; i < log.GetLines().GetCount(); ++i) {
    const std::wstring line = Wide(log.GetLines().Get(i));
    EXPECT_EQ(line.find(L"Sesame42"), std::wstring::npos) << ovmodtest::Narrow(line);
    EXPECT_EQ(line.find(L"S77x"), std::wstring::npos) << ovmodtest::Narrow(line);
    named = named || line.find(L"/files/medium.bin?token=***&session=***") != std::wstring::npos;
  }
  EXPECT_TRUE(named);
}

TEST_F(QuaveraDownloadThreadRuns, StopDuringTheTransferCancels) {
  OpenStore(L"basic", ovdltest::kBasicAccount);
  CStoreTrack* track = session_.FindTrack(4);
  ASSERT_NE(track, nullptr);
  track->path = ovtest::ServerUrl(L"/drip/2000000?chunk=20000&delay=50", ovtest::ServerPort::kHttps).c_str();
  track->size = 2000000;
  CountedItem item(owner_.get(), &session_, 4);
  ASSERT_TRUE(item.Start(0, false));
  ASSERT_TRUE(ovtest::PumpUntil([&] { return item.GetDownloadProgress() > 0.0f; }));
  const OVString cell = item.GetStatusCell();
  EXPECT_TRUE(IsXMLPHText(cell.GetText())) << ovmodtest::Narrow(Wide(cell));
  item.Stop(-1);
  ovtest::PumpMessages();
  EXPECT_EQ(Wide(item.GetStatusText()), L"Canceled");
  EXPECT_EQ(Wide(item.GetStatusCell()), L"Canceled");  // the broken transfer is no reason
  EXPECT_EQ(owner_->finished, 0);  // a stopped item frees no slot
  EXPECT_FALSE(track->done.load());
}

TEST_F(QuaveraDownloadThreadRuns, AWeakEntityTagKeepsNoValidatorAndNeverResumes) {
  // A weak tag (W/"...") says two bodies mean the same, not that their bytes are: a
  // partial file kept under it could be continued with another version's bytes. The
  // server's weak route makes a new version for every transfer under the same weak tag
  // and answers a range conditional on it from the new version.
  OpenStore(L"basic", ovdltest::kBasicAccount);
  CStoreTrack* track = session_.FindTrack(4);  // "Strom.m4a", kind 2, stays as delivered
  ASSERT_NE(track, nullptr);
  const std::wstring token = L"weak-" + ovdltest::ProcessTag();
  track->path = ovtest::ServerUrl(L"/weak/" + token + L"?chunk=4000&delay=40", ovtest::ServerPort::kHttps).c_str();
  track->size = 100000;
  const auto paths = QuaveraDownloadThread::MakeTargetPaths(downloads_.c_str(), *track);
  const std::wstring partial = Wide(paths.downloadTemporary) + OVFileLoader::kPartialSuffix;
  const std::wstring validator = Wide(paths.downloadTemporary) + OVFileLoader::kValidatorSuffix;
  {
    CountedItem item(owner_.get(), &session_, 4);
    ASSERT_TRUE(item.Start(0, false));
    ASSERT_TRUE(ovtest::PumpUntil([&] { return item.GetDownloadProgress() > 0.1f; }));
    item.Stop(-1);
    ovtest::PumpMessages();
    EXPECT_EQ(Wide(item.GetStatusText()), L"Canceled");
  }
  EXPECT_FALSE(Exists(validator.c_str()));
  EXPECT_FALSE(Exists(partial.c_str()));  // nothing vouches for those bytes

  CountedItem item(owner_.get(), &session_, 4);
  ASSERT_TRUE(RunItem(item));
  // The file is one whole version, never two spliced.
  const std::vector<uint8_t> file = ovtest::ReadFileBytes(Wide(paths.finalPath));
  ASSERT_EQ(file.size(), 100000u);
  bool whole = false;
  for (int version = 1; version <= 4 && !whole; ++version) {
    whole = Served(OVString(ovtest::ServerUrl(L"/changing-version/" + token + L"/" + std::to_wstring(version)).c_str())) == file;
  }
  EXPECT_TRUE(whole);
}

TEST_F(QuaveraDownloadThreadRuns, TemporariesOfANameWithoutExtensionSitBesideTheFinalFile) {
  // A lossless delivery that stays as it is, named without an extension, in folders
  // whose names hold dots: the transfer's files are in the album's folder beside the
  // final file (never beside that folder, cut at a folder's dot), and the conversion
  // temporary the worker clears afterwards is the one beside the final file too.
  OpenStore(L"basic", ovdltest::kBasicAccount);
  CStoreTrack* track = session_.FindTrack(2);  // "Night Drive.flac", kind 1, no conversion
  ASSERT_NE(track, nullptr);
  track->artist_name = L"R.E.M";
  track->valbum_title = L"Vol. 2";
  track->file_name = L"Night Drive";
  track->path = ovtest::ServerUrl(L"/drip/300000?chunk=20000&delay=100", ovtest::ServerPort::kHttps).c_str();
  track->size = 300000;
  const std::wstring artistFolder = downloads_ + L"R.E.M\\";
  const std::wstring albumFolder = artistFolder + L"Vol. 2\\";
  ASSERT_TRUE(EnsureDirectoryExists(OVString(albumFolder.c_str()), false));
  // A conversion temporary left beside the final file by an earlier run.
  ovmodtest::WriteTextFile(albumFolder + L"02-Night Drive.qvconvert", "left over");
  const auto names = [](const std::wstring& folder) {
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return found;
    do {
      const std::wstring name = data.cFileName;
      if (name != L"." && name != L"..") found.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(found.begin(), found.end());
    return found;
  };

  CountedItem item(owner_.get(), &session_, 2);
  ASSERT_TRUE(item.Start(0, false));
  // The folders are read while the transfer drips in, not once its progress shows: the
  // progress reaches this thread as a posted event, which on a busy machine came after
  // the last byte.
  const wchar_t* const partial = L"02-Night Drive.track_qvdownload.ovpart";
  std::vector<std::wstring> during;
  std::vector<std::wstring> artistDuring;
  ASSERT_TRUE(ovtest::PumpUntil([&] {
    during = names(albumFolder);
    artistDuring = names(artistFolder);
    return std::find(during.begin(), during.end(), partial) != during.end() || item.ended > 0;
  }));
  EXPECT_NE(std::find(during.begin(), during.end(), partial), during.end());
  EXPECT_EQ(artistDuring, std::vector<std::wstring>{L"Vol. 2"});
  ASSERT_TRUE(ovtest::PumpUntil([&] { return item.ended > 0; }));
  EXPECT_EQ(item.endValue, 1);
  EXPECT_EQ(names(artistFolder), std::vector<std::wstring>{L"Vol. 2"});
  EXPECT_EQ(names(albumFolder), std::vector<std::wstring>{L"02-Night Drive"});
}

TEST_F(QuaveraDownloadThreadRuns, EvilNamesLandInsideTheDownloadFolderAndTheOrderCompletes) {
  RegisterScriptedEncoder(L"Uncompressed Wave", L"wav");
  SetEnvironmentVariableW(kPlayerScript, L"extension=wav");
  OpenStore(L"unicode", ovdltest::kUnicodeAccount);
  CStoreTrack* track = session_.FindTrack(1);  // "../../evil\name:?.aiff", no artist, no album
  ASSERT_NE(track, nullptr);
  CountedItem item(owner_.get(), &session_, 1);
  ASSERT_TRUE(RunItem(item));
  auto paths = QuaveraDownloadThread::MakeTargetPaths(downloads_.c_str(), *track);
  bool convert = false;
  item.DecideConversion(*track, convert, paths.finalPath);
  EXPECT_TRUE(convert);
  const std::wstring path = Wide(paths.finalPath);
  EXPECT_EQ(path.compare(0, downloads_.size() + 29, downloads_ + L"Unknown Artist\\Unknown Album\\"), 0)
      << ovmodtest::Narrow(path);
  EXPECT_TRUE(Exists(paths.finalPath));
  EXPECT_TRUE(session_.FindOrder(5002)->IsComplete());
}

// Product data with a salt the store does not know: it refuses every order report.
class QuaveraDownloadThreadRefusedReport : public DownloadItemTest {
 protected:
  std::string ExtraProductData() override { return "[Store]\nOrderCompleteSalt=a salt the store never heard of!\n"; }
};

TEST_F(QuaveraDownloadThreadRefusedReport, ARefusedOrderReportIsLoggedAndShownInTheRow) {
  OpenStore(L"unicode", ovdltest::kUnicodeAccount);
  CStoreTrack* track = session_.FindTrack(1);  // the only track of order 5002: AIFF, asked for as WAV
  ASSERT_NE(track, nullptr);
  const struct {
    const char* name;
    bool encoder;  // "Uncompressed Wave" registered, and the player refuses to convert
    const wchar_t* cell;
  } cases[] = {
      {"as delivered", false, L"Finished (order not confirmed)"},
      {"kept as delivered", true, L"Finished (order not confirmed): kept as AIFF, no encoder makes WAV"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.encoder) {
      RegisterScriptedEncoder(L"Uncompressed Wave", L"wav");
      SetEnvironmentVariableW(kPlayerScript, L"convert=refuse");
    }
    OVLogListener log(-1);
    CountedItem item(owner_.get(), &session_, 1);
    EXPECT_TRUE(RunItem(item));  // the track is in place all the same
    EXPECT_TRUE(track->done.load());
    EXPECT_FALSE(session_.FindOrder(5002)->IsComplete());
    EXPECT_EQ(Wide(item.GetStatusText()), L"Finished (order not confirmed)");
    ASSERT_FALSE(owner_->statuses.empty());
    EXPECT_EQ(owner_->statuses.back(), L"Finished (order not confirmed)");
    EXPECT_EQ(Wide(item.GetStatusCell()), c.cell);
    bool logged = false;
    for (int i = 0; i < log.GetLines().GetCount(); ++i) {
      const std::wstring line = Wide(log.GetLines().Get(i));
      logged = logged ||
               line.find(L"order 5002: the store refused the report (it answered \"..0..\")") != std::wstring::npos;
    }
    EXPECT_TRUE(logged);
  }
}

TEST_F(QuaveraDownloadThreadRuns, RealWavAndAiffDeliveriesGetTheirRecordThroughTheWavPlugin) {
  // The WAV and AIFF input plug-in (wavplug.dll) writes the record of deliveries that
  // stay as they are. The media hash in the record must be the SHA-256 that Python took
  // of the fixtures' sample bytes (uits_media.txt); the files go to the native check
  // (check_written_audio.py: Python's chunk, wave and aifc modules, sox, libsndfile and
  // mutagen), which reads the chunks, the record (a well-formed XML document) and the
  // samples.
  for (const wchar_t* type : {L"wav", L"aiff"}) {
    OVSettings node((std::wstring(L"Plugins\\Input\\") + type).c_str(), 1);
    ASSERT_TRUE(node.SetString(L"Path", (ovtest::ModuleFolder() + L"wavplug.dll").c_str()));
    ASSERT_TRUE(node.SetInt(L"IVersion", kOVInputPluginInterfaceVersion));
  }
  StoreSigningKey();
  OpenStore(L"realaudio", ovdltest::kBasicAccount);
  const std::wstring nativeMedia = ovtest::ReadUtf8File(ovtest::FixturePath(L"..\\media\\uits_media.txt"));
  const struct {
    int trackId;
    const wchar_t* fixture;
    const wchar_t* finalName;
    const char* written;
    const char* chunks;
  } cases[] = {
      {1, L"save_plain.wav", L"Bell Choir\\Rooms\\01-Bells.wav", "download_bells.wav", R"("fmt ", "data", "UITS")"},
      {2, L"save_plain.aiff", L"Bell Choir\\Rooms\\02-Chimes.aiff", "download_chimes.aiff",
       R"("COMT", "COMM", "SSND", "APPL")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    CStoreTrack* track = session_.FindTrack(c.trackId);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->kind, 1);
    EXPECT_EQ(track->size, -1);  // no size from the store: nothing to reuse
    CountedItem item(owner_.get(), &session_, c.trackId);
    ASSERT_TRUE(RunItem(item));
    const std::wstring finalPath = downloads_ + c.finalName;
    ASSERT_TRUE(Exists(finalPath.c_str()));

    // fixture|start-end|sha256 of the samples, by Python.
    const size_t line = nativeMedia.find(std::wstring(c.fixture) + L"|");
    ASSERT_NE(line, std::wstring::npos);
    const size_t hashAt = nativeMedia.find(L'|', nativeMedia.find(L'|', line) + 1) + 1;
    const std::wstring hash = nativeMedia.substr(hashAt, 64);
    EXPECT_NE(Wide(track->uits_metadata).find(L"<Media algorithm=\"SHA256\">" + hash + L"</Media>"), std::wstring::npos)
        << ovmodtest::Narrow(Wide(track->uits_metadata));

    // The record the plug-in was given, made again from the file (the record's chunk is
    // outside the hashed samples, and the signature is deterministic).
    OVFilename file(finalPath.c_str());
    const OVString payload = QuaveraDownloadThread::BuildUITSPayloadText(file, track);
    ASSERT_FALSE(payload.IsEmpty());
    // The store's metadata came with an XML declaration of its own; the record has one.
    const std::wstring record = Wide(payload);
    EXPECT_EQ(record.find(L"<?xml"), 0u);
    EXPECT_EQ(record.find(L"<?xml", 1), std::wstring::npos) << ovmodtest::Narrow(record);
    const std::wstring written = ovtest::OutputPath(L"audio");
    CreateDirectoryW(written.c_str(), nullptr);
    const std::wstring name(c.written, c.written + std::strlen(c.written));
    ASSERT_TRUE(CopyFileW(finalPath.c_str(), (written + L"\\" + name).c_str(), FALSE));
    ovmodtest::WriteTextFile(written + L"\\" + name + L".expect.json",
                             std::string("{\"file\": \"") + c.written + "\", \"source\": \"" +
                                 ovmodtest::Narrow(c.fixture) + "\", \"chunks\": [" + c.chunks +
                                 "], \"id3\": null, \"absent\": [], \"uits\": " +
                                 ovtest::JsonQuote(Wide(payload)) + ", \"uits_xml\": true, \"length\": null}");
  }
  EXPECT_TRUE(session_.FindOrder(5003)->IsComplete());
}

// The player module as built (modules/player) instead of the tests' scripted one: it
// converts through our encoder plug-in (OVWaveEncoder.dll), and the WAV and AIFF input
// plug-in (wavplug.dll) reads and writes the tags.
class QuaveraDownloadThreadConversion : public DownloadItemTest {
 protected:
  void SetUp() override {
    DownloadItemTest::SetUp();
    GetModuleLoader().UnloadAll(false);
    folder_ = ovmodtest::MakeScratchFolder();
    for (const wchar_t* name : {L"OVTools.dll", L"OVReader.dll", L"OVImage.dll", L"OVPlayer.dll"}) {
      ovmodtest::CopyModule(name, folder_, name);
    }
    ASSERT_TRUE(CopyFileW((ovdltest::ModulesFolder() + L"ProductData.ini").c_str(),
                          (folder_ + L"ProductData.ini").c_str(), FALSE));
    SetInstallationModuleFolder(OVString(folder_.c_str()));
    ASSERT_TRUE(ovdltest::RegisterOurAudioPlugins(ovtest::ModuleFolder()));
  }
  void TearDown() override {
    GetModuleLoader().UnloadAll(false);
    SetInstallationModuleFolder(OVString(ovdltest::ModulesFolder().c_str()));
    DownloadItemTest::TearDown();
  }
  // The sample frames of a file in the WAV layout, by our reader; empty when it does not open.
  static std::vector<uint8_t> Frames(const std::wstring& path, const wchar_t* type, int* channels = nullptr) {
    OVFilename name(path.c_str());
    name.SetFileType(type);
    CAudioFile* file = CreateAudioFile(name);
    std::vector<uint8_t> frames;
    if (file != nullptr && file->Open(OVString(path.c_str()), 0) == 0) {
      frames.resize(static_cast<size_t>(file->GetDataSize()));
      int64_t read = 0;
      file->ReadFrames(frames.data(), 0, file->GetFrameCount(), &read, false);
      frames.resize(static_cast<size_t>(read));
      if (channels != nullptr) *channels = file->GetChannels();
    }
    if (file != nullptr) file->DeleteInstance();
    return frames;
  }
  // The bytes of the picture a file's tag holds, by our reader; empty without one.
  static std::vector<uint8_t> Picture(const std::wstring& path, const wchar_t* type) {
    OVFilename name(path.c_str());
    name.SetFileType(type);
    CAudioFile* file = CreateAudioFile(name);
    std::vector<uint8_t> bytes;
    OVString picture;
    if (file != nullptr && file->Open(OVString(path.c_str()), 0) == 0 && file->GetField(L"Image File", picture)) {
      bytes = ovtest::ReadFileBytes(Wide(picture));
      DeleteFileW(picture.GetText());
    }
    if (file != nullptr) file->DeleteInstance();
    return bytes;
  }

  std::wstring folder_;
};

TEST_F(QuaveraDownloadThreadConversion, WavAndAiffDeliveriesConvertIntoTheOtherContainerWithTheirTags) {
  // Every delivery of the order converts into the other container: the same frames, the
  // tag's fields and picture copied over, and the record signed for the converted file;
  // the files go to the native check (check_written_audio.py) beside what sox made of the
  // same source, which also compares every frame of the converted file's tag with the
  // source's. A FLAC delivery, which no encoder of ours reads, stays as it came under its
  // own name, with the reason logged and said in its row.
  StoreSigningKey();
  OpenStore(L"convertaudio", ovdltest::kBasicAccount);
  const std::wstring album = downloads_ + L"Conversion Quartet\\Other Containers\\";
  const struct {
    int trackId;
    const wchar_t* source;     // the delivery (a fixture)
    const wchar_t* finalName;  // "": the player refuses to convert it
    const char* chunks;        // of the converted file, as the native check lists them
    bool tagged;               // the source has an ID3 tag with a picture
    const wchar_t* oracle;     // what sox made of the source in that container; null: none
  } cases[] = {
      {1, L"conv_s16.wav", L"01-Tone.aiff", R"("COMM", "SSND", "ID3 ", "APPL")", true, L"conv_s16.wav.oracle.aiff"},
      {2, L"conv_u8.wav", L"02-Low.aiff", R"("COMM", "SSND", "APPL")", false, L"conv_u8.wav.oracle.aiff"},
      {3, L"conv_s24.aiff", L"03-Deep.wav", R"("fmt ", "data", "id3 ", "UITS")", true, L"conv_s24.aiff.oracle.wav"},
      {4, L"conv_s16.aiff", L"04-Plain.wav", R"("fmt ", "data", "UITS")", false, L"conv_s16.aiff.oracle.wav"},
      {5, L"conv_f32.wav", L"05-Float.aiff", nullptr, false, nullptr},
      {6, L"conv.flac", L"", nullptr, false, nullptr},
  };
  const std::wstring written = ovtest::OutputPath(L"audio");
  CreateDirectoryW(written.c_str(), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.source));
    CStoreTrack* track = session_.FindTrack(c.trackId);
    ASSERT_NE(track, nullptr);
    OVLogListener log(-1);
    CountedItem item(owner_.get(), &session_, c.trackId);
    const bool converts = *c.finalName != 0;
    EXPECT_FALSE(item.GetOutputExtension().IsEmpty());
    ASSERT_TRUE(RunItem(item));
    const std::wstring source = ovtest::FixturePath(c.source);
    const wchar_t* sourceType = track->format.CompareNoCase(L"wav") == 0 ? L"wav" : L"aiff";
    if (!converts) {
      EXPECT_EQ(Wide(item.GetStatusCell()), L"Finished: kept as FLAC, no encoder makes WAV");
      bool told = false;
      for (int i = 0; i < log.GetLines().GetCount(); ++i) {
        told = told || Wide(log.GetLines().Get(i)).find(L"conversion failed: the encoder \"Uncompressed Wave\" cannot "
                                                        L"read flac files") != std::wstring::npos;
      }
      EXPECT_TRUE(told);
      const auto paths = QuaveraDownloadThread::MakeTargetPaths(downloads_.c_str(), *track);
      EXPECT_EQ(Wide(paths.finalPath), album + L"06-Lossless.flac");
      const std::vector<uint8_t> delivered = ovtest::ReadFileBytes(source);
      const std::vector<uint8_t> kept = ovtest::ReadFileBytes(Wide(paths.finalPath));
      ASSERT_GE(kept.size(), delivered.size());  // the tests' input plug-in adds its record
      EXPECT_TRUE(std::equal(delivered.begin(), delivered.end(), kept.begin()));
      EXPECT_FALSE(Exists(paths.downloadTemporary));
      EXPECT_FALSE(Exists(paths.conversionTemporary));
      EXPECT_FALSE(Exists((album + L"06-Lossless.wav").c_str()));
      EXPECT_TRUE(track->done.load());
      continue;
    }
    EXPECT_EQ(Wide(item.GetStatusText()), L"Finished");
    const std::wstring result = album + c.finalName;
    ASSERT_TRUE(Exists(result.c_str()));
    const wchar_t* resultType = wcscmp(sourceType, L"wav") == 0 ? L"aiff" : L"wav";
    int channels = 0;
    const std::vector<uint8_t> frames = Frames(result, resultType, &channels);
    EXPECT_FALSE(frames.empty());
    EXPECT_EQ(frames, Frames(source, sourceType));
    EXPECT_EQ(Picture(result, resultType), c.tagged ? ovtest::ReadFileBytes(ovtest::FixturePath(L"conv_picture.png"))
                                                    : std::vector<uint8_t>());
    if (c.oracle == nullptr) continue;
    // The record the plug-in was given, made again from the converted file.
    OVFilename file(result.c_str());
    file.SetFileType(resultType);
    const OVString payload = QuaveraDownloadThread::BuildUITSPayloadText(file, track);
    ASSERT_FALSE(payload.IsEmpty());
    const std::wstring name = std::wstring(L"convert_") + c.finalName;
    const std::wstring oracle = std::wstring(L"convert_oracle_") + c.finalName;
    ASSERT_TRUE(CopyFileW(result.c_str(), (written + L"\\" + name).c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(ovtest::FixturePath(c.oracle).c_str(), (written + L"\\" + oracle).c_str(), FALSE));
    const std::string id3 = c.tagged ? std::string(R"({"TIT2": ")") + (c.trackId == 1 ? "Tone" : "Deep") +
                                           R"(", "TPE1": "Conversion Quartet", "TALB": "Other Containers"})"
                                     : std::string("null");
    // The tag, frame for frame, is the delivery's (copied beside the result).
    const std::wstring delivered = std::wstring(L"convert_source_") + c.source;
    ASSERT_TRUE(CopyFileW(source.c_str(), (written + L"\\" + delivered).c_str(), FALSE));
    const std::string sameTagAs = c.tagged ? "\"" + ovmodtest::Narrow(delivered) + "\"" : std::string("null");
    ovmodtest::WriteTextFile(written + L"\\" + name + L".expect.json",
                             "{\"file\": \"" + ovmodtest::Narrow(name.c_str()) + "\", \"source\": \"" +
                                 ovmodtest::Narrow(oracle.c_str()) + "\", \"chunks\": [" + c.chunks +
                                 "], \"id3\": " + id3 + ", \"id3_as\": " + sameTagAs +
                                 ", \"absent\": [], \"uits\": " + ovtest::JsonQuote(Wide(payload)) +
                                 ", \"uits_xml\": true, \"length\": null}");
  }
  EXPECT_TRUE(session_.FindOrder(5004)->IsComplete());  // the FLAC track arrived as it came
}

// The player module's converter as built, through the bridge, with the tests' encoder
// (which writes every call to the module journal) or ours.
using OVPlayerConverter = QuaveraDownloadThreadConversion;

// A conversion of source (with its type) by the encoder and variant (with flags); the
// result, and the converter's "Last Error".
int ConvertThroughPlayer(const std::wstring& source, const wchar_t* type, const std::wstring& destination,
                         const wchar_t* encoder, const wchar_t* variant, std::wstring* lastError, int flags = 0) {
  OVFilename file(source.c_str());
  file.SetFileType(type);
  OVFileConverter* converter = CreateFileConverter();
  EXPECT_NE(converter, nullptr);
  if (converter == nullptr) return -1;
  const int result = converter->Convert(file.ToXMLFN().GetText(), destination.c_str(), 2, nullptr, nullptr, encoder,
                                        variant, flags);
  OVBStr error;
  converter->GetResult(error.Receive(), L"Last Error");
  *lastError = error.Get() != nullptr ? std::wstring(error.Get()) : std::wstring();
  converter->Destroy(1);
  return result;
}

TEST_F(OVPlayerConverter, TheEncoderReceivesTheSettingsOfTheVariantAskedFor) {
  SetEnvironmentVariableW(ovplugintest::kEncoderScript, L"prop:WAV File Input=1|encode=1");
  const std::wstring source = ovtest::FixturePath(L"conv_s16.wav");
  const std::wstring output = ovmodtest::MakeScratchFolder() + L"out.wav";
  const struct {
    const wchar_t* encoder;
    const wchar_t* conversionSettings;  // null: no such value
    const wchar_t* variant;
    const wchar_t* received;  // null: no settings are set
  } cases[] = {
      {L"Test Encoder A", L"quality=9;mode=conversion", L"File Conversion", L"quality=9;mode=conversion"},
      {L"Test Encoder B", L"quality=9;mode=conversion", L"", L"quality=5;mode=plain"},
      {L"Test Encoder C", L"quality=9;mode=conversion", nullptr, L"quality=5;mode=plain"},
      // A variant reads its own value only: it never falls back to the plain one.
      {L"Test Encoder D", nullptr, L"File Conversion", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.encoder));
    ASSERT_TRUE(ovdltest::RegisterTestEncoder(c.encoder, L"quality=5;mode=plain", c.conversionSettings));
    ovjournal::Start();
    std::wstring error;
    EXPECT_EQ(ConvertThroughPlayer(source, L"wav", output, c.encoder, c.variant, &error), kOVConvertSucceeded)
        << ovmodtest::Narrow(error);
    const std::wstring journal = ovjournal::Read();
    const size_t set = journal.find(L"encoder:SetProperty Settings=");
    if (c.received == nullptr) {
      EXPECT_EQ(set, std::wstring::npos) << ovmodtest::Narrow(journal);
      continue;
    }
    EXPECT_NE(journal.find(std::wstring(L"encoder:SetProperty Settings=") + c.received + L";"), std::wstring::npos)
        << ovmodtest::Narrow(journal);
    // Before the encoder is asked to encode.
    EXPECT_LT(set, journal.find(L"encoder:Encode;"));
  }
}

TEST_F(OVPlayerConverter, AConversionNoSecondTryCanMakeIsRefused) {
  const std::wstring output = ovmodtest::MakeScratchFolder() + L"out";
  ASSERT_TRUE(ovdltest::RegisterTestEncoder(L"Test Encoder", L""));
  const struct {
    const char* name;
    const wchar_t* source;
    const wchar_t* type;
    const wchar_t* encoder;
    const wchar_t* script;  // of the tests' encoder
    int result;
    const wchar_t* error;
  } cases[] = {
      {"WAV into AIFF", L"conv_s16.wav", L"wav", L"AIFF Encoder", L"", kOVConvertSucceeded, L""},
      {"FLAC, read by no encoder of ours", L"conv.flac", L"flac", L"Uncompressed Wave", L"", kOVConvertRefused,
       L"the encoder \"Uncompressed Wave\" cannot read flac files"},
      {"an encoder not registered", L"conv_s16.wav", L"wav", L"Nobody's Encoder", L"", kOVConvertRefused,
       L"the encoder \"Nobody's Encoder\" is not registered"},
      {"an encoder that reads no files", L"conv_s16.wav", L"wav", L"Test Encoder", L"encode=1", kOVConvertRefused,
       L"the encoder \"Test Encoder\" cannot read files"},
      {"an encoder that makes nothing", L"conv_s16.wav", L"wav", L"Test Encoder", L"create=null", kOVConvertRefused,
       L"the encoder \"Test Encoder\" cannot be loaded"},
      // A failed encoding may go another time (the disk full, the source locked).
      {"an encoding that fails", L"conv_s16.wav", L"wav", L"Test Encoder", L"prop:WAV File Input=1", 0,
       L"the encoder failed"},
      {"a source that is gone", L"no such file.wav", L"wav", L"Uncompressed Wave", L"", 0,
       L"the source file cannot be opened"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetEnvironmentVariableW(ovplugintest::kEncoderScript, c.script);
    // Asked without converting: a refusal is known, anything else would be tried; the
    // source is not read, nothing is written and the encoder is never asked to encode.
    DeleteFileW(output.c_str());
    ovjournal::Start();
    std::wstring error;
    EXPECT_EQ(ConvertThroughPlayer(ovtest::FixturePath(c.source), c.type, output, c.encoder, L"File Conversion", &error,
                                   kOVConvertCheckOnly),
              c.result == kOVConvertRefused ? kOVConvertRefused : kOVConvertSucceeded);
    EXPECT_EQ(error, c.result == kOVConvertRefused ? c.error : L"");
    EXPECT_EQ(GetFileAttributesW(output.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ovjournal::Read().find(L"encoder:Encode"), std::wstring::npos);

    EXPECT_EQ(ConvertThroughPlayer(ovtest::FixturePath(c.source), c.type, output, c.encoder, L"File Conversion", &error),
              c.result);
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
