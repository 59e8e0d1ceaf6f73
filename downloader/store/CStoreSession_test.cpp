// The store client's records, account and base address, and the MD5 text functions.

#include "downloader/store/CStoreSession.h"

#include <gtest/gtest.h>

#include <string>

#include "downloader/DownloaderTestSupport.h"
#include "downloader/store/MD5Digest.h"
#include "system/diagnostics/OVTraceScope.h"
#include "system/modules/OVBridges.h"
#include "testing/OVTestStrings.h"

using ovtest::Wide;

namespace {

// Runs the free functions over known digests, then MD5Digest itself fed in pieces. The inputs are
// ASCII, so their UTF-8 bytes are the same bytes the RFC hashes. The RFC's vector for the empty
// message cannot stand in this table, because MD5OfString answers an empty text with an empty
// result instead of a digest.
TEST(MD5Digest, TextsOfTheReferenceVectors) {
  // RFC 1321, appendix A.5.
  const struct {
    const wchar_t* text;
    const wchar_t* hex;
  } cases[] = {
      {L"a", L"0CC175B9C0F1B6A831C399E269772661"},
      {L"abc", L"900150983CD24FB0D6963F7D28E17F72"},
      {L"message digest", L"F96B697D7CB7938D525A2F31AAF161D0"},
      {L"abcdefghijklmnopqrstuvwxyz", L"C3FCD3D76192E4007DFB496CCA67E13B"},
      {L"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       L"57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.text));
    EXPECT_EQ(Wide(MD5OfString(c.text, kMD5Hex)), c.hex);
  }
  // Base64 of the digest of "abc" (90 01 50 98 ...).
  EXPECT_EQ(Wide(MD5OfString(L"abc", kMD5Base64)), L"kAFQmDzST7DWlj99KOF/cg==");
  // 7 is neither kMD5Hex nor kMD5Base64, so GetText finishes the digest but leaves its text empty.
  EXPECT_EQ(Wide(MD5OfString(L"abc", 7)), L"");
  // Nothing to hash gives nothing.
  EXPECT_EQ(Wide(MD5OfString(L"", kMD5Hex)), L"");
  // This call and the next one trip the two halves of the guard in MD5OfBytes one at a time: a
  // null pointer with a positive length, then a good pointer with length 0.
  EXPECT_EQ(Wide(MD5OfBytes(nullptr, 3, kMD5Hex)), L"");
  EXPECT_EQ(Wide(MD5OfBytes("abc", 0, kMD5Hex)), L"");

  MD5Digest digest;
  digest.Update("ab", 2);
  // The null update must change neither the context nor the count. The count is therefore 2 + 1 =
  // 3, not 8, and the digest equals that of "abc" given in one piece.
  digest.Update(nullptr, 5);
  digest.Update("c", 1);
  EXPECT_EQ(digest.GetCount(), 3);
  EXPECT_EQ(Wide(digest.GetText(kMD5Hex)), L"900150983CD24FB0D6963F7D28E17F72");
  digest.Reset();
  EXPECT_EQ(digest.GetCount(), 0);
}

using MD5DigestReaders = ovdltest::DownloaderTest;

TEST_F(MD5DigestReaders, WholeContentFromTheStartAndThePositionKept) {
  // A served file of more than one block, compared with the manifest's SHA-256 through
  // a second reading: the same bytes give the same MD5 whatever the reader's position.
  const std::wstring url = ovtest::ServerUrl(L"/files/chunk1.bin");
  OVOwnedPtr<OVReader> reader(CreateGenericReaderDLL(url.c_str()), false, true);
  ASSERT_TRUE(reader);
  ASSERT_TRUE(reader->Open());
  const std::vector<uint8_t> bytes = [&] {
    // 65537 is four blocks of 16384 and one byte more, so MD5OfReader has to go on past four full
    // reads and take a last read of 1 byte.
    std::vector<uint8_t> all(65537);
    EXPECT_EQ(reader->Read(all.data(), 65537), 65537);
    return all;
  }();
  const OVString expected = MD5OfBytes(bytes.data(), static_cast<int>(bytes.size()), kMD5Base64);
  // Starting at 1000 puts both promises to the test. Without the seek to 0 only 64537 bytes would
  // be read, which is not the reader's size, and the text would be empty; without the seek back
  // the position would stay at the end.
  ASSERT_EQ(reader->Seek(1000, 0), 1000);
  EXPECT_EQ(Wide(MD5OfReader(reader.Get())), Wide(expected));
  EXPECT_EQ(reader->GetPosition(), 1000);
  EXPECT_EQ(Wide(MD5OfReader(nullptr)), L"");
  EXPECT_EQ(Wide(MD5OfFile(OVString(url.c_str()))), Wide(expected));
  // An address that answers 404 must end in an empty text, whether no reader is created or the
  // reader does not open; MD5OfFile gives the same result on both paths.
  EXPECT_EQ(Wide(MD5OfFile(OVString(ovtest::ServerUrl(L"/status/404").c_str()))), L"");
}

TEST(CStoreSession, LoginHashIsLowerHexOfTheUtf8Bytes) {
  // Python's MD5 over the UTF-8 bytes of user + password, one pair per line.
  const std::wstring lines = ovdltest::FixtureText(L"store_login_hashes.txt");
  int count = 0;
  // Takes one line per pass. When the last line has no line feed, end is the text's size and start
  // moves past it, which ends the loop; when it has one, start equals the size and no empty line
  // is parsed.
  for (size_t start = 0; start < lines.size();) {
    size_t end = lines.find(L'\n', start);
    if (end == std::wstring::npos) end = lines.size();
    const std::wstring line = lines.substr(start, end - start);
    start = end + 1;
    // A line is user, tab, password, tab, hash. Without a first tab tab1 is npos, tab1 + 1 wraps
    // to 0 and the second search fails as well, so the one assertion on tab2 covers both tabs.
    const size_t tab1 = line.find(L'\t');
    const size_t tab2 = line.find(L'\t', tab1 + 1);
    ASSERT_NE(tab2, std::wstring::npos);
    const std::wstring user = line.substr(0, tab1);
    const std::wstring password = line.substr(tab1 + 1, tab2 - tab1 - 1);
    SCOPED_TRACE(ovmodtest::Narrow(user) + "/" + ovmodtest::Narrow(password));
    EXPECT_EQ(Wide(CStoreSession::MakeLoginHash(user.c_str(), password.c_str())), line.substr(tab2 + 1));
    ++count;
  }
  // An empty or shortened fixture would let the loop pass with little or nothing compared, so the
  // number of pairs is checked too.
  EXPECT_EQ(count, 5);

  CStoreSession session;
  EXPECT_FALSE(session.HasCredentials());
  session.SetCredentials(L"only user", L"");
  EXPECT_FALSE(session.HasCredentials());  // a password is part of an account
  session.SetCredentials(L"listener", L"Open Sesame 7");
  EXPECT_TRUE(session.HasCredentials());
  EXPECT_EQ(Wide(session.GetUserName()), L"listener");
  EXPECT_EQ(Wide(session.GetPassword()), L"Open Sesame 7");
  // 16 digest bytes at two hex digits each make 32 characters.
  EXPECT_EQ(session.GetLoginHash().GetLength(), 32);
}

// The id counter belongs to the session and not to an order: first takes 1 and 3, second takes 2.
// ClearOrders does not restart it, so the next id is 4 and an id handed out earlier does not come
// to name a later track.
TEST(CStoreSession, TrackIdsGrowOverOrdersAndSurviveClearing) {
  CStoreSession session;
  // These orders are locals that only point to the session, so first can go on adding tracks after
  // ClearOrders.
  CStoreOrder first(&session, 11);
  CStoreOrder second(&session, 12);
  EXPECT_EQ(first.AddTrack()->trackId, 1);
  EXPECT_EQ(second.AddTrack()->trackId, 2);
  CStoreTrack* third = first.AddTrack();
  EXPECT_EQ(third->trackId, 3);
  EXPECT_EQ(third->order, &first);
  // The values before a reply is read: -1 differs from the 0 that ReadTrack stores for a missing
  // size, and 0 is neither of the kinds in the format table below.
  EXPECT_EQ(third->size, -1);
  EXPECT_EQ(third->kind, 0);
  EXPECT_FALSE(third->done.load());
  EXPECT_EQ(first.GetTrackCount(), 2);
  session.ClearOrders();
  EXPECT_EQ(first.AddTrack()->trackId, 4);
  EXPECT_EQ(session.FindTrack(1), nullptr);  // the orders above are not the session's
  EXPECT_EQ(session.FindOrder(11), nullptr);
}

// The match ignores letter case but takes the whole text, so "flac " with its trailing blank falls
// to kind 2, as do an empty and an unlisted format. ReadTrack relies on this, since it keeps the
// album's sampling frequency for kind 1 only.
TEST(CStoreSession, KindOfTheDeliveredFormat) {
  const struct {
    const wchar_t* format;
    int kind;
  } cases[] = {{L"flac", 1}, {L"FLAC", 1}, {L"wav", 1}, {L"Aif", 1}, {L"aiff", 1},
               {L"alac", 2}, {L"m4a", 2},  {L"", 2},    {L"flac ", 2}, {L"mp3", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.format));
    EXPECT_EQ(CStoreTrack::KindOfFormat(c.format), c.kind);
  }
}

// ---- Base address and override file ----

class CStoreSessionBaseAddress : public ovdltest::DownloaderTest {
 protected:
  // Must run before the session first asks for its address, because a session does not read the
  // file again after that.
  void WriteOverride(const std::string& text) {
    ovmodtest::WriteTextFile(installFolder_ + L"Quavera.xml", text);
  }
  // The token as UTF-8 bytes, ready to be joined into the text WriteOverride takes.
  std::string Token() { return ovdltest::Utf8(ovdltest::FixtureText(L"store_token.txt")); }
};

TEST_F(CStoreSessionBaseAddress, BuiltInWithoutAnOverrideFile) {
  CStoreSession session;
  const OVString base = session.GetBaseURL();
  EXPECT_TRUE(base.BeginsWith(L"https://"));
  // The doubled slash is part of the expected address, so tidying it into a single one would fail
  // here.
  EXPECT_TRUE(base.EndsWith(L"//scripts/"));
  EXPECT_TRUE(session.GetCloseOrders());
}

TEST_F(CStoreSessionBaseAddress, OverrideFileRules) {
  const std::string token = Token();
  std::string lowerToken = token;
  // tolower is undefined for negative values other than EOF, hence the step through unsigned char.
  for (char& c : lowerToken) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  // In the cases where the file is ignored, CloseOrders is 0: had the file counted, the flag would
  // have turned false, so true shows that nothing was taken from it. In the plain http case false
  // shows the opposite, that only the address was dropped.
  const struct {
    const char* name;
    std::string file;
    const wchar_t* base;  // null: the built-in address
    bool closeOrders;
  } cases[] = {
      {"address replaced as written, no slash added",
       "<Quavera><Token>" + token + "</Token><WebServiceURL>https://staging.quavera.example/api</WebServiceURL></Quavera>",
       L"https://staging.quavera.example/api", true},
      {"token in other letter case", "<Quavera><Token>" + lowerToken + "</Token><CloseOrders>0</CloseOrders></Quavera>",
       nullptr, false},
      {"false clears", "<Quavera><Token>" + token + "</Token><CloseOrders>false</CloseOrders></Quavera>", nullptr, false},
      {"no clears", "<Quavera><Token>" + token + "</Token><CloseOrders>No</CloseOrders></Quavera>", nullptr, false},
      {"true keeps", "<Quavera><Token>" + token + "</Token><CloseOrders>true</CloseOrders></Quavera>", nullptr, true},
      {"1 keeps", "<Quavera><Token>" + token + "</Token><CloseOrders>1</CloseOrders></Quavera>", nullptr, true},
      {"yes keeps", "<Quavera><Token>" + token + "</Token><CloseOrders>yes</CloseOrders></Quavera>", nullptr, true},
      {"empty keeps", "<Quavera><Token>" + token + "</Token><CloseOrders></CloseOrders></Quavera>", nullptr, true},
      {"wrong token ignores the whole file",
       "<Quavera><Token>wrongtok</Token><WebServiceURL>https://x.example/</WebServiceURL><CloseOrders>0</CloseOrders></Quavera>",
       nullptr, true},
      {"missing token ignores the file", "<Quavera><CloseOrders>0</CloseOrders></Quavera>", nullptr, true},
      {"other root ignores the file", "<Other><Token>" + token + "</Token><CloseOrders>0</CloseOrders></Other>", nullptr,
       true},
      {"malformed file ignored", "<Quavera><Token>" + token + "</Token><CloseOrders>0</Close", nullptr, true},
      // Credentials never go out in the clear: the address is refused, the rest counts.
      {"plain http refused",
       "<Quavera><Token>" + token + "</Token><WebServiceURL>http://staging.quavera.example/</WebServiceURL>"
       "<CloseOrders>0</CloseOrders></Quavera>",
       nullptr, false},
      {"no URL refused", "<Quavera><Token>" + token + "</Token><WebServiceURL>https://</WebServiceURL></Quavera>", nullptr,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteOverride(c.file);
    // A new session for each case, since a session keeps the address it has read and would answer
    // the later cases with the first file's.
    CStoreSession session;
    const OVString base = session.GetBaseURL();
    if (c.base != nullptr) {
      EXPECT_EQ(Wide(base), c.base);
    } else {
      EXPECT_TRUE(base.EndsWith(L"//scripts/")) << ovmodtest::Narrow(Wide(base));
      EXPECT_TRUE(base.BeginsWith(L"https://www."));
    }
    EXPECT_EQ(session.GetCloseOrders(), c.closeOrders);
  }
}

TEST_F(CStoreSessionBaseAddress, ReadOncePerRunAndAReplacementIsLogged) {
  WriteOverride("<Quavera><Token>" + Token() + "</Token><WebServiceURL>https://user:pw@staging.quavera.example/s/?k=v"
                "</WebServiceURL></Quavera>");
  OVLogService* log = GetLogService(true);
  ASSERT_NE(log, nullptr);
  // Listening starts before the session exists, so the line about the replaced address cannot be
  // missed.
  OVLogListener listener(-1);
  CStoreSession session;
  EXPECT_EQ(Wide(session.GetBaseURL()), L"https://user:pw@staging.quavera.example/s/?k=v");
  // With the file gone, a second reading would fall back to the built-in address; the unchanged
  // answer shows that the first result is kept.
  DeleteFileW((installFolder_ + L"Quavera.xml").c_str());
  EXPECT_EQ(Wide(session.GetBaseURL()), L"https://user:pw@staging.quavera.example/s/?k=v");
  std::wstring lines;
  for (int i = 0; i < listener.GetLines().GetCount(); ++i) lines += Wide(listener.GetLines().Get(i)) + L"\n";
  // The address is used as written, user and password included, but the log may name only its
  // host. Finding "pw@" would mean that the part before the host had been logged too.
  EXPECT_NE(lines.find(L"host staging.quavera.example"), std::wstring::npos) << ovmodtest::Narrow(lines);
  EXPECT_EQ(lines.find(L"pw@"), std::wstring::npos);
}

}  // namespace
