// The URL type probe against the local test server (content types, bodies that carry a
// content type, playlists, links, redirects), the file-type table it asks, and
// ReadUrlStart.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/OVByteBuffer.h"
#include "system/filetypes/OVFileTypeTable.h"
#include "system/filetypes/OVFileTypeTestSupport.h"
#include "system/paths/OVFilename.h"
#include "system/transfers/OVTransferTestSupport.h"
#include "testing/OVTestStrings.h"

using ovtest::Wide;
using ovtransfertest::TextOf;
using ovtransfertest::Url;

namespace {

// Percent-encodes a text so that it can stand as one query value; a raw "&" in a body would
// otherwise end the value early.
OVString Encoded(const std::wstring& text) { return OVString(text.c_str()).ToURLEncoded(); }

// /typed with the content type (null: none) and the body.
OVString Typed(const wchar_t* type, const std::wstring& body, int pad = 0) {
  std::wstring path = L"/typed?body=" + Wide(Encoded(body));
  if (type != nullptr) path += L"&type=" + Wide(Encoded(type));
  // The probe reads a playlist body only when the announced length is at most 65535, so the case
  // with a pad of 70000 expects "asf" although its body starts like a playlist.
  if (pad > 0) path += L"&pad=" + std::to_wstring(pad);
  return Url(path);
}

TEST(OVFileTypeTable, MimeTypesFindTheirFileType) {
  struct Case {
    const wchar_t* mime;
    const wchar_t* type;  // null: none
  } cases[] = {
      {L"audio/mpeg", L"mp3"},         {L"AUDIO/MPEG", L"mp3"},        {L"audio/x-ms-wma", L"wma"},
      {L"video/x-ms-asf", L"asf"},     {L"video/x-ms-wmv", L"wmv"},    {L"audio/x-mpegurl", L"m3u"},
      {L"audio/x-scpls", L"pls"},      {L"video/x-ms-asx", L"asx"},    {L"text/html", L"htm"},
      {L"audio/mpe", nullptr},         {L"mpeg", nullptr},             {L"", nullptr},
      {L"audio/mpeg;audio/mp3", nullptr},
  };
  // A match needs the whole type, in upper or lower case: "audio/mpe" and "mpeg" find nothing. The
  // lookup does not cut off parameters after a semicolon, which is why the probe passes its type
  // through BareMimeType first.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::wstring(c.mime).size());
    const OVFileTypeTable::MimeEntry* entry = OVFileTypeTable::FindMimeEntry(c.mime);
    if (c.type == nullptr) {
      EXPECT_EQ(entry, nullptr);
    } else {
      // Ends the test on null, before the entry is read.
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(Wide(entry->name), c.type);
    }
  }
  EXPECT_EQ(OVFileTypeTable::Instance(false), OVFileTypeTable::Instance(true)) << "created once";
  // The lookup by name accepts a leading dot and upper case, though the entry itself is named
  // "mp3".
  const OVFileTypeTable::MimeEntry* byName = OVFileTypeTable::FindMimeEntryByName(L".MP3");
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(Wide(byName->category), L"Audio");
}

TEST(OVFileTypeTable, MimeListsGrowAndClear) {
  OVFileTypeTable::MimeList list;
  for (int i = 0; i < 40; ++i) EXPECT_EQ(list.Add({OVString(i), L"x/y", L"Audio"}), i);
  list.SetAt(3, {L"three", L"a/b", L"Video"});
  EXPECT_EQ(Wide(list.GetAt(3)->name), L"three");
  // The forty entries have the indexes 0 to 39, so 40 is the first one past the end.
  EXPECT_EQ(list.GetAt(40), nullptr);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  // Clear gives up the capacity too, not just the entries.
  EXPECT_EQ(list.GetCapacity(), 0);
}

using OVFilenameDetectUrlFileType = ovmodtest::ModuleTest;

TEST_F(OVFilenameDetectUrlFileType, SchemesAloneNeedNoNetwork) {
  struct Case {
    const wchar_t* url;
    bool result;
    const wchar_t* type;
  } cases[] = {
      {L"MMS://media.example/live", true, L"asf"},     {L"audiotest://tone", true, L"audiotest"},
      {L"rtmp://media.example/app/x", true, L"rtmp"}, {L"rtmpe://media.example/app/x", true, L"rtmp"},
      {L"http://media.example/a.mp3", false, L"mp3"},  {L"C:\\Music\\a.mp3", false, L"mp3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::wstring(c.url).size());
    OVFilename name(c.url);
    // Without the network the scheme alone decides. For the http address and the local path the
    // probe returns false and sets nothing, so the "mp3" checked next comes from the name itself.
    EXPECT_EQ(name.DetectUrlFileType(true, false), c.result);
    EXPECT_EQ(Wide(name.GetFileType()), c.type);
  }
}

TEST_F(OVFilenameDetectUrlFileType, TheServersAnswerTellsTheType) {
  // The target of the link cases: an address on the test server that answers with a WMA type. Its
  // body holds no second "://", and Typed encodes the whole link once more when it becomes the
  // body of another address.
  const std::wstring wmaLink = Wide(Typed(L"audio/x-ms-wma", L"music"));
  struct Case {
    const char* name;
    OVString url;
    bool followLinks;
    // False when the type is unknown, when a redirect leads to a scheme the probe does not know,
    // or when nothing answers. The probe then sets no type, so "no server" still shows the "wma"
    // of its own path.
    bool result;
    const wchar_t* type;
    // True where a link in the body was followed, as the probe then puts the link in place of the
    // path. A redirect lends its type but leaves the path alone. For the mms link this is the only
    // visible difference, since the type is "asf" either way.
    bool pathChanged;
  } cases[] = {
      {"content type", Typed(L"audio/mpeg", L"x"), true, true, L"mp3", false},
      {"with parameters", Typed(L"audio/x-ms-wma; charset=binary", L"x"), true, true, L"wma", false},
      {"unknown type", Typed(L"application/x-unknown", L"x"), true, false, L"", false},
      {"no type, no line", Typed(nullptr, L"ID3 some audio bytes"), true, true, L"mp3", false},
      {"no type, a line", Typed(nullptr, L"ICY 200 OK\r\ncontent-type: video/x-ms-wmv\r\n\r\n"), true, true, L"wmv",
       false},
      {"asx playlist", Typed(L"video/x-ms-asf", L"<ASX version=\"3\"><Entry/></ASX>"), true, true, L"asx", false},
      {"large asf not read", Typed(L"video/x-ms-asf", L"<ASX>", 70000), true, true, L"asf", false},
      {"a link", Typed(L"video/x-ms-asf", wmaLink + L"\r\n"), true, true, L"wma", true},
      {"a link not followed", Typed(L"video/x-ms-asf", wmaLink + L"\r\n"), false, true, L"asf", false},
      {"an mms link", Typed(L"video/x-ms-asf", L"mms://media.example/live\n"), true, true, L"asf", true},
      {"an https link", Typed(L"video/x-ms-asf", L"https://media.example/a.wma\r\n"), true, true, L"asf", false},
      {"a file link", Typed(L"video/x-ms-asf", L"file:///C:/windows/win.ini\r\n"), true, true, L"asf", false},
      {"two addresses", Typed(L"video/x-ms-asf", wmaLink + L" http://elsewhere/\r\n"), true, true, L"asf", false},
      {"redirect", Url(L"/redirect/2/typed?type=audio/x-scpls&body=x"), true, true, L"pls", false},
      {"redirect to mms", Url(L"/redirect-to?url=" + Wide(Encoded(L"mms://media.example/live"))), true, true, L"asf",
       false},
      {"redirect to file", Url(L"/redirect-to?url=" + Wide(Encoded(L"file:///C:/a.mp3"))), true, false, L"", false},
      {"no server", OVString(L"http://127.0.0.1:1/a.wma"), true, false, L"wma", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new name for each case, because the probe may change both the type and the path.
    OVFilename name(c.url);
    EXPECT_EQ(name.DetectUrlFileType(c.followLinks, true), c.result);
    EXPECT_EQ(Wide(name.GetFileType()), c.type);
    EXPECT_EQ(Wide(name.GetPath()) != Wide(c.url), c.pathChanged);
  }
}

TEST_F(OVFilenameDetectUrlFileType, AChainOfLinksEndsAfterAFewSteps) {
  OVFilename name(Url(L"/link/0"));
  const auto start = std::chrono::steady_clock::now();
  // The probe starts at depth 0 and goes one deeper with each link. It reaches /link/8 at depth 8,
  // where the limit kMaxLinkDepth refuses the next link and the whole probe gives false.
  EXPECT_FALSE(name.DetectUrlFileType(true, true));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  // The path stays at the last address asked, as the probe does not put the first one back when it
  // gives up.
  EXPECT_NE(Wide(name.GetPath()).find(L"/link/8"), std::wstring::npos) << Wide(name.GetPath()).c_str();
}

TEST_F(OVFilenameDetectUrlFileType, ReadUrlStartReadsTheFirstBytes) {
  OVFilename name(Url(L"/files/text.txt"));
  OVOwnedPtr<OVReader> holder;
  OVByteBuffer bytes;
  ASSERT_TRUE(name.ReadUrlStart(holder, bytes, 20, true, 5000));
  EXPECT_EQ(TextOf(bytes), "000000 the quick bro");
  // With openNew false the open reader in holder is used again, so reading goes on at byte 20. The
  // buffer is emptied first and holds just the ten new bytes.
  ASSERT_TRUE(name.ReadUrlStart(holder, bytes, 10, false, 5000));
  EXPECT_EQ(TextOf(bytes), "wn fox jum") << "the same stream goes on";
  // The buffer still holds ten bytes from the read above; a failed open must leave it empty, not
  // stale.
  OVFilename missing(Url(L"/status/404"));
  EXPECT_FALSE(missing.ReadUrlStart(holder, bytes, 10, true, 5000));
  EXPECT_EQ(bytes.GetLength(), 0);
}

}  // namespace
