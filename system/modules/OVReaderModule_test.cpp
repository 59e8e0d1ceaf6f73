// The reader module, reached through the forwarding functions as the product reaches it:
// local files, and http and https against the local test server that the test command
// starts (testing/server/ov_test_server.py). Downloads are compared with the served files
// by SHA-256.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/OVBStr.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleTestSupport.h"
#include "testing/OVTestServer.h"
#include "testing/OVTestSupport.h"

using ovmodtest::ModuleTest;
using ovmodtest::Narrow;
using ovtest::ServerPort;
using ovtest::ServerUrl;

namespace {

using Bytes = std::vector<uint8_t>;

// Destroys the reader through its own first slot.
struct Reader {
  // Takes ownership of the reader. Null is accepted and then nothing is destroyed, but operator->
  // does not check for it.
  explicit Reader(OVReader* created) : reader(created) {}
  ~Reader() {
    // Bit 0 of the flags asks for deletion. This also runs when a failed ASSERT leaves the test
    // early.
    if (reader != nullptr) reader->Destroy(1);
  }
  OVReader* operator->() const { return reader; }
  // Public so that tests can hand the plain pointer to the helpers below, or set it to null after
  // destroying the reader themselves.
  OVReader* reader;
};

// Reads to the end in pieces; *last is the last result (0 at a clean end, -1 on failure).
Bytes ReadAllFromReader(OVReader* reader, int* last, int piece = 65536) {
  // Relies on Read filling the whole piece unless the source has ended: a short result is taken
  // for the end, and a reader that returned early would lose the rest here.
  Bytes all;
  Bytes buffer(static_cast<size_t>(piece));
  for (;;) {
    const int got = reader->Read(buffer.data(), piece);
    *last = got;
    if (got <= 0) break;
    all.insert(all.end(), buffer.begin(), buffer.begin() + got);
    // For 1000 bytes and a piece of 65536 the first read gives 1000 and a second one must give 0.
    // When the size is an exact multiple of the piece, the loop goes round once more and ends at
    // the check above.
    if (got < piece) {
      *last = reader->Read(buffer.data(), piece);  // the end stays the end
      break;
    }
  }
  return all;
}

// Returns a value of the reader as text. A missing value and an empty one both give an empty
// string, so a test that must tell them apart calls GetInfo itself.
std::wstring Info(OVReader* reader, const wchar_t* name) {
  BSTR value = nullptr;
  reader->GetInfo(&value, name);
  // The text is copied by its stored length before the BSTR is freed. SysFreeString accepts null,
  // so the missing case needs no branch.
  std::wstring text = value != nullptr ? std::wstring(value, SysStringLen(value)) : std::wstring();
  SysFreeString(value);
  return text;
}

// Copies byte for byte without any conversion, so the result can be compared with the text a file
// or the server holds.
std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The bytes of a URL, or empty with a test failure.
Bytes Download(const std::wstring& url) {
  // The reader lives only for this call and is destroyed on each way out, including the failed
  // open.
  Reader reader(CreateGenericReaderDLL(url.c_str()));
  if (reader.reader == nullptr || !reader->Open()) {
    ADD_FAILURE() << "cannot open " << Narrow(url);
    return Bytes();
  }
  int last = 0;
  Bytes bytes = ReadAllFromReader(reader.reader, &last);
  // A transfer that breaks off fails the test here, yet the bytes received so far are still
  // returned.
  EXPECT_EQ(last, 0) << Narrow(url);
  return bytes;
}

// Downloads and parses the list of served files at the first call and keeps it for the life of the
// process. A failed first download is kept as well, and later lookups with at() would then throw.
const std::map<std::string, ovtest::ServedFile>& Manifest() {
  static const std::map<std::string, ovtest::ServedFile> manifest =
      ovtest::ParseManifest(AsText(Download(ServerUrl(L"/manifest"))));
  return manifest;
}

// Widens the name character by character, which is right only for ASCII names.
Bytes ServedFile(const std::string& name) {
  return Download(ServerUrl(L"/files/" + std::wstring(name.begin(), name.end())));
}

// Sets OV_READER_ALLOW_UNKNOWN_CERTIFICATE for the scope of one check.
class AllowUnknownCertificates {
 public:
  // The variable belongs to the whole process, and the destructor removes it without restoring an
  // earlier value. Two objects must therefore not overlap: the first to end would take the
  // permission from the other.
  AllowUnknownCertificates() { SetEnvironmentVariableW(L"OV_READER_ALLOW_UNKNOWN_CERTIFICATE", L"1"); }
  ~AllowUnknownCertificates() { SetEnvironmentVariableW(L"OV_READER_ALLOW_UNKNOWN_CERTIFICATE", nullptr); }
};

std::wstring TempPath(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  // GetTempPathW ends the folder with a backslash, so none is added. The process id keeps test
  // processes running side by side from using the same file.
  return std::wstring(folder) + L"ovreader-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
}

// ---- Local files ----
using OVReaderLocalFile = ModuleTest;

TEST_F(OVReaderLocalFile, CreateWriteSeekReadAndAppendAtTheEnd) {
  const std::wstring path = TempPath(L"local.bin");
  // This text is longer than the 13 bytes written below, so anything that Create left behind would
  // show in the final comparison.
  ovmodtest::WriteTextFile(path, "old content that Create must remove");
  {
    Reader writer(CreateLocalReaderDLL(path.c_str()));
    ASSERT_NE(writer.reader, nullptr);
    EXPECT_FALSE(writer->IsInternet());
    ASSERT_TRUE(writer->Create());
    EXPECT_EQ(writer->GetSize(), 0) << "Create truncates";
    EXPECT_EQ(writer->Write("0123456789", 10), 10);
    // Origin 0 counts from the start. From position 2 of 10 bytes 8 are left, so the read of 16
    // below comes back short.
    EXPECT_EQ(writer->Seek(2, 0), 2);
    char buffer[16] = {};
    EXPECT_EQ(writer->Read(buffer, 16), 8) << "a short read is the end";
    EXPECT_EQ(std::string(buffer, 8), "23456789");
    EXPECT_EQ(writer->Read(buffer, 16), 0);
    writer->Close();
  }
  {
    // Resuming: open the existing file, go to its end, write on.
    Reader appender(CreateGenericReaderDLL(path.c_str()));
    ASSERT_NE(appender.reader, nullptr);
    ASSERT_TRUE(appender->Open());
    // Origin 2 counts from the end, so offset 0 gives the size, 10. The three bytes written there
    // bring it to 13.
    EXPECT_EQ(appender->Seek(0, 2), 10);
    EXPECT_EQ(appender->Write("abc", 3), 3);
    EXPECT_EQ(appender->GetSize(), 13);
  }
  // Read back from the disk only after both readers are gone, so the check does not depend on what
  // a reader still holds.
  EXPECT_EQ(AsText(ovtest::ReadFileBytes(path)), "0123456789abc");
  DeleteFileW(path.c_str());
}

TEST_F(OVReaderLocalFile, ReadOnlyRequestAndFilesThatRefuseWritingAreReadButNotWritten) {
  const std::wstring path = TempPath(L"readonly.bin");
  ovmodtest::WriteTextFile(path, "fixed");
  {
    Reader reader(CreateLocalReaderDLL(path.c_str()));
    // The request value has to be set before Open, which decides the kind of access.
    reader->SetInfo(L"READ_ONLY", L"1");
    ASSERT_TRUE(reader->Open());
    // A refused write reports 0 bytes written, not -1.
    EXPECT_EQ(reader->Write("x", 1), 0);
  }
  {
    // Another program holds the file open and lets others read it, not write it.
    HANDLE holder = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Sharing only reading makes Windows refuse any later open that asks to write. The reader
    // below can therefore succeed only by opening for reading alone.
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    Reader reader(CreateLocalReaderDLL(path.c_str()));
    ASSERT_TRUE(reader->Open()) << "a file that refuses writing still opens for reading";
    char buffer[8] = {};
    EXPECT_EQ(reader->Read(buffer, 8), 5);
    EXPECT_EQ(reader->Write("x", 1), 0);
    CloseHandle(holder);
  }
  EXPECT_EQ(AsText(ovtest::ReadFileBytes(path)), "fixed");
  DeleteFileW(path.c_str());
}

TEST_F(OVReaderLocalFile, FileAddressesAndXmlfnTextsOpenTheFile) {
  // The ampersand and the space are there on purpose: the file address carries both unescaped,
  // while the XML text must escape the ampersand.
  const std::wstring path = TempPath(L"a&b c.txt");
  ovmodtest::WriteTextFile(path, "named");
  std::wstring fileUrl = L"file:///" + path;
  for (wchar_t& c : fileUrl) {
    if (c == L'\\') c = L'/';
  }
  std::wstring escaped;
  for (wchar_t c : path) escaped += c == L'&' ? std::wstring(L"&amp;") : std::wstring(1, c);
  const std::wstring xmlfn = L"<XMLFN version=\"1.0\"><Item Name=\"Filename\">" + escaped +
                             L"</Item><Item Name=\"FileType\">txt</Item></XMLFN>";
  // The three sources name the same file, so each must deliver the same five bytes.
  for (const std::wstring& source : {path, fileUrl, xmlfn}) {
    SCOPED_TRACE(Narrow(source));
    Reader reader(CreateGenericReaderDLL(source.c_str()));
    ASSERT_NE(reader.reader, nullptr);
    ASSERT_TRUE(reader->Open());
    int last = 0;
    EXPECT_EQ(AsText(ReadAllFromReader(reader.reader, &last)), "named");
  }
  DeleteFileW(path.c_str());
}

TEST_F(OVReaderLocalFile, MissingFileFailsWithAReason) {
  Reader reader(CreateLocalReaderDLL(TempPath(L"missing.bin").c_str()));
  // A missing file has size -1 even before Open, which keeps it apart from an empty file with size
  // 0.
  EXPECT_EQ(reader->GetSize(), -1);
  EXPECT_FALSE(reader->Open());
  EXPECT_FALSE(Info(reader.reader, L"ErrorText").empty());
  char byte;
  // Reading after a failed Open gives -1. A 0 would look like the clean end of an empty file.
  EXPECT_EQ(reader->Read(&byte, 1), -1);
  // An empty source and an unsupported scheme are refused when the reader is made, so callers must
  // check for null before they call Open.
  EXPECT_EQ(CreateGenericReaderDLL(L""), nullptr);
  EXPECT_EQ(CreateGenericReaderDLL(L"ftp://127.0.0.1/x"), nullptr);
}

// ---- http ----
using OVReaderHttp = ModuleTest;

// Fetches each file of the manifest over three routes and compares size, hash, position and end
// state.
TEST_F(OVReaderHttp, DownloadsMatchTheServedFilesWhateverTheBodyFraming) {
  // With an empty manifest the loop would check nothing and the test would pass, so this is
  // asserted first.
  ASSERT_FALSE(Manifest().empty());
  for (const auto& [name, served] : Manifest()) {
    for (const wchar_t* route : {L"/files/", L"/chunked/", L"/norange/"}) {
      const std::wstring url = ServerUrl(route + std::wstring(name.begin(), name.end()));
      SCOPED_TRACE(Narrow(url));
      Reader reader(CreateGenericReaderDLL(url.c_str()));
      ASSERT_NE(reader.reader, nullptr);
      EXPECT_TRUE(reader->IsInternet());
      ASSERT_TRUE(reader->Open()) << Narrow(Info(reader.reader, L"ErrorText"));
      if (std::wstring(route) == L"/chunked/") {
        // Zero or a negative size means that the length is unknown. Callers must read to the end
        // and not rely on the size.
        EXPECT_LE(reader->GetSize(), 0) << "no size announced";
      } else {
        EXPECT_EQ(reader->GetSize(), served.size);
      }
      // Starts at 1, which is neither the clean end nor the failure result, so a 0 afterwards must
      // come from the reader.
      int last = 1;
      const Bytes bytes = ReadAllFromReader(reader.reader, &last, 50000);
      EXPECT_EQ(last, 0);
      EXPECT_EQ(static_cast<int64_t>(bytes.size()), served.size);
      EXPECT_EQ(ovtest::Sha256Hex(bytes), served.sha256);
      // The position counts delivered bytes, so it reaches the file's size on the chunked route
      // too, where no size was announced.
      EXPECT_EQ(reader->GetPosition(), served.size);
      EXPECT_TRUE(reader->IsFinished());
    }
  }
}

TEST_F(OVReaderHttp, ResponseValuesAreThoseTheServerSent) {
  const std::wstring url = ServerUrl(L"/files/small.bin");
  Reader reader(CreateGenericReaderDLL(url.c_str()));
  ASSERT_TRUE(reader->Open());
  EXPECT_EQ(Info(reader.reader, L"StatusCode"), L"200");
  EXPECT_EQ(Info(reader.reader, L"statuscode"), L"200") << "names ignore case";
  EXPECT_EQ(Info(reader.reader, L"ContentType"), L"application/octet-stream");
  EXPECT_EQ(Info(reader.reader, L"ContentLength"), L"1000");
  EXPECT_EQ(Info(reader.reader, L"Last-Modified"), L"Wed, 01 Nov 2023 10:00:00 GMT");
  EXPECT_EQ(Info(reader.reader, L"ContentEncoding"), L"");
  // Without a redirect Location is the requested address itself, not an empty value.
  EXPECT_EQ(Info(reader.reader, L"Location"), url);
  EXPECT_EQ(Info(reader.reader, L"ETag").size(), 18u);
  const std::wstring headers = Info(reader.reader, L"AllHeaders");
  // The leading line feed proves that the header starts a line of its own.
  EXPECT_NE(headers.find(L"\nAccept-Ranges: bytes"), std::wstring::npos);
  EXPECT_EQ(headers.find(L'\r'), std::wstring::npos) << "lines are separated by line feeds";
  // An invalid pointer that is not null shows that GetInfo itself sets the output to null when the
  // value is missing. It must not be freed.
  BSTR missing = reinterpret_cast<BSTR>(1);
  EXPECT_FALSE(reader->GetInfo(&missing, L"X-Not-Sent"));
  EXPECT_EQ(missing, nullptr);
}

TEST_F(OVReaderHttp, RequestValuesReachTheServerOneByOneEvenWithBars) {
  struct Case {
    const wchar_t* method;
    const char* body;
    const char* expectedLine;
  } cases[] = {
      {nullptr, nullptr, "GET /echo"},
      {L"POST", "posted body", "POST /echo"},
      {L"put", "put body", "PUT /echo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedLine);
    Reader reader(CreateGenericReaderDLL(ServerUrl(L"/echo").c_str()));
    // Without a method nothing is set and the request goes out as GET. The lower case put of the
    // third case must arrive as PUT.
    if (c.method != nullptr) reader->SetInfo(L"HTTPREQUEST_TYPE", c.method);
    if (c.body != nullptr) reader->SetPostData(c.body, static_cast<int>(strlen(c.body)));
    // A header value holding '|' and a request value's name stays one header line.
    reader->SetInfo(L"INFO_HEADERS", L"X-First: one\nX-Bar: a|b|IGNORE UNKNOWN CERTIFICATE|1\r\nX-Third: 3");
    reader->SetInfo(L"USER_AGENT", L"Quavera Test Agent/1.0");
    ASSERT_TRUE(reader->Open()) << Narrow(Info(reader.reader, L"ErrorText"));
    int last = 0;
    const std::string echo = AsText(ReadAllFromReader(reader.reader, &last));
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // echo begins with the expected line.
    EXPECT_EQ(echo.rfind(c.expectedLine, 0), 0u) << echo;
    EXPECT_NE(echo.find("\nX-First: one\n"), std::string::npos) << echo;
    EXPECT_NE(echo.find("\nX-Bar: a|b|IGNORE UNKNOWN CERTIFICATE|1\n"), std::string::npos) << echo;
    EXPECT_NE(echo.find("\nX-Third: 3\n"), std::string::npos) << echo;
    EXPECT_NE(echo.find("\nUser-Agent: Quavera Test Agent/1.0\n"), std::string::npos) << echo;
    if (c.body != nullptr) {
      // The echo ends with the request body, so its last characters are compared with what was
      // posted.
      EXPECT_EQ(echo.substr(echo.size() - strlen(c.body)), c.body);
    }
  }
  // The flat list: pairs split at '|'.
  Reader reader(CreateGenericReaderDLL(ServerUrl(L"/echo").c_str()));
  // The list has five parts: two full pairs, and the name RANGE_START with no value after it,
  // which must be ignored.
  reader->SetInfoList(L"HTTPREQUEST_TYPE|PUT|INFO_HEADERS|X-Listed: yes|RANGE_START");
  reader->SetPostData("p", 1);
  ASSERT_TRUE(reader->Open());
  int last = 0;
  const std::string echo = AsText(ReadAllFromReader(reader.reader, &last));
  EXPECT_EQ(echo.rfind("PUT /echo", 0), 0u) << echo;
  EXPECT_NE(echo.find("\nX-Listed: yes\n"), std::string::npos) << echo;
  EXPECT_EQ(echo.find("Range:"), std::string::npos) << "a name without a value sets nothing";
}

TEST_F(OVReaderHttp, InvalidRequestTypeIsRefusedBeforeAnythingIsSent) {
  Reader reader(CreateGenericReaderDLL(ServerUrl(L"/echo").c_str()));
  // Spaces and a line break in the type would rewrite the request line and add a header, so Open
  // must fail on them.
  reader->SetInfo(L"HTTPREQUEST_TYPE", L"GET /other HTTP/1.0\r\nX:");
  EXPECT_FALSE(reader->Open());
  EXPECT_NE(Info(reader.reader, L"ErrorText").find(L"request type"), std::wstring::npos);
}

TEST_F(OVReaderHttp, RangeStartDeliversTheSourceFromThereWhetherOrNotTheServerHonoursIt) {
  const Bytes whole = ServedFile("medium.bin");
  ASSERT_FALSE(whole.empty());
  struct Case {
    const wchar_t* route;
    const wchar_t* status;
  } cases[] = {{L"/files/medium.bin", L"206"}, {L"/norange/medium.bin", L"200"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.route));
    Reader reader(CreateGenericReaderDLL(ServerUrl(c.route).c_str()));
    reader->SetInfo(L"RANGE_START", L"700001");
    ASSERT_TRUE(reader->Open());
    // With 206 the server starts at the range itself. With 200 it sends the whole body and the
    // reader has to drop the first 700001 bytes; the caller sees the same rest either way.
    EXPECT_EQ(Info(reader.reader, L"StatusCode"), c.status);
    EXPECT_EQ(reader->GetSize(), static_cast<int64_t>(whole.size())) << "the whole size";
    // The position counts from the start of the source, not from the start of the delivered part.
    EXPECT_EQ(reader->GetPosition(), 700001);
    EXPECT_EQ(reader->Seek(700001, 0), 700001) << "the loader's seek to the range start changes nothing";
    int last = 1;
    const Bytes rest = ReadAllFromReader(reader.reader, &last);
    EXPECT_EQ(last, 0);
    EXPECT_TRUE(rest == Bytes(whole.begin() + 700001, whole.end()));
  }
  Reader beyond(CreateGenericReaderDLL(ServerUrl(L"/files/small.bin").c_str()));
  // The file has 1000 bytes, so a start at 5000 lies beyond its end. The server answers 416 and
  // Open fails, with the status still readable.
  beyond->SetInfo(L"RANGE_START", L"5000");
  EXPECT_FALSE(beyond->Open());
  EXPECT_EQ(Info(beyond.reader, L"StatusCode"), L"416");
}

TEST_F(OVReaderHttp, ChangedSourceAnswersWholeBodyToAnOldValidator) {
  // The process id gives each test process an address of its own. The next request to this address
  // gets another body with another ETag.
  const std::wstring url = ServerUrl(L"/changing/" + std::to_wstring(GetCurrentProcessId()));
  Reader first(CreateGenericReaderDLL(url.c_str()));
  ASSERT_TRUE(first->Open());
  const std::wstring oldTag = Info(first.reader, L"ETag");
  int last = 0;
  const Bytes oldBody = ReadAllFromReader(first.reader, &last);

  Reader resumed(CreateGenericReaderDLL(url.c_str()));
  resumed->SetInfo(L"RANGE_START", L"50000");
  // If-Range asks for the part only while the tag still matches; otherwise the server sends the
  // whole new body with status 200.
  resumed->SetInfo(L"INFO_HEADERS", (L"If-Range: " + oldTag).c_str());
  ASSERT_TRUE(resumed->Open());
  // The status tells the caller that the bytes it holds belong to another version.
  EXPECT_EQ(Info(resumed.reader, L"StatusCode"), L"200");
  EXPECT_NE(Info(resumed.reader, L"ETag"), oldTag);
  const Bytes rest = ReadAllFromReader(resumed.reader, &last);
  // The reader still skips to the range start, so the amount looks just like a valid resume. Only
  // the status and the tag reveal the change, and appending these bytes to the old 50000 would mix
  // two versions.
  EXPECT_EQ(rest.size(), 50000u);
  EXPECT_FALSE(rest == Bytes(oldBody.begin() + 50000, oldBody.end()));
}

TEST_F(OVReaderHttp, ConditionalRequestGets304AsAFailedOpen) {
  struct Case {
    const wchar_t* since;
    bool opens;
  } cases[] = {{L"Wed, 01 Nov 2023 10:00:00 GMT", false},
               {L"Thu, 02 Nov 2023 08:00:00 GMT", false},
               {L"Tue, 31 Oct 2023 10:00:00 GMT", true}};
  // The file was last modified on 1 November at 10:00. The same time or a later one gives 304, a
  // time on the day before gives the body.
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.since));
    Reader reader(CreateGenericReaderDLL(ServerUrl(L"/files/small.bin").c_str()));
    reader->SetInfo(L"USE_CACHE", L"1");
    reader->SetInfo(L"INFO_HEADERS", (std::wstring(L"If-Modified-Since: ") + c.since).c_str());
    // A 304 has no body to read, so Open fails. A caller has to look at StatusCode to tell an
    // unchanged source from an error.
    EXPECT_EQ(reader->Open(), c.opens);
    EXPECT_EQ(Info(reader.reader, L"StatusCode"), c.opens ? L"200" : L"304");
  }
}

TEST_F(OVReaderHttp, ErrorStatusFailsUnlessAskedToSucceed) {
  Reader failing(CreateGenericReaderDLL(ServerUrl(L"/status/404").c_str()));
  EXPECT_FALSE(failing->Open());
  EXPECT_EQ(Info(failing.reader, L"StatusCode"), L"404");
  EXPECT_NE(Info(failing.reader, L"ErrorText").find(L"404"), std::wstring::npos);

  Reader succeeding(CreateGenericReaderDLL(ServerUrl(L"/status/500").c_str()));
  // With this value an error answer opens like any other, and its body can be read. The caller
  // must then check the status itself.
  succeeding->SetInfo(L"SUCCEED_ON_ERROR", L"1");
  ASSERT_TRUE(succeeding->Open());
  EXPECT_EQ(Info(succeeding.reader, L"StatusCode"), L"500");
  int last = 0;
  EXPECT_EQ(AsText(ReadAllFromReader(succeeding.reader, &last)), "status 500 body\n");
}

TEST_F(OVReaderHttp, HeadRequestGivesTheSizeAndNoBody) {
  Reader reader(CreateGenericReaderDLL(ServerUrl(L"/files/large.bin").c_str()));
  reader->SetInfo(L"HTTPREQUEST_TYPE", L"HEAD");
  ASSERT_TRUE(reader->Open());
  // The size comes from the response head alone. The read below still reports a clean end at once
  // and does not wait for the announced bytes.
  EXPECT_EQ(reader->GetSize(), Manifest().at("large.bin").size);
  char byte;
  EXPECT_EQ(reader->Read(&byte, 1), 0);
}

TEST_F(OVReaderHttp, CompressedBodiesArriveAsSentAndDecodeToTheFile) {
  OVDecompressor* decompressor = CreateDecompressor();
  ASSERT_NE(decompressor, nullptr);
  const ovtest::ServedFile& text = Manifest().at("text.txt");
  struct Case {
    const wchar_t* route;
    const wchar_t* encoding;
  } cases[] = {{L"/gzip/text.txt", L"gzip"}, {L"/deflate/text.txt", L"deflate"}, {L"/rawdeflate/text.txt", L"deflate"}};
  // Both deflate routes announce the same encoding name, so the header does not tell their forms
  // apart, and the stream below is created to detect the coding.
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.route));
    Reader reader(CreateGenericReaderDLL(ServerUrl(c.route).c_str()));
    ASSERT_TRUE(reader->Open());
    EXPECT_EQ(Info(reader.reader, L"ContentEncoding"), c.encoding);
    int last = 0;
    const Bytes coded = ReadAllFromReader(reader.reader, &last);
    EXPECT_EQ(last, 0);
    // Less than a quarter of the file's size proves that the reader passed the body on compressed
    // and did not decode it.
    EXPECT_LT(static_cast<int64_t>(coded.size()), text.size / 4);
    OVDecompressStream* stream = decompressor->CreateStream(kOVDetectCoding, kOVDecodeStream);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Write(coded.data(), static_cast<int>(coded.size())), static_cast<int>(coded.size()));
    Bytes decoded(static_cast<size_t>(text.size) + 16);
    int done = 0;
    int got;
    while ((got = stream->Read(decoded.data() + done, 4096)) > 0) done += got;
    decoded.resize(static_cast<size_t>(done));
    // Running out of output does not show that the compressed data was whole, so completeness is
    // checked separately.
    EXPECT_TRUE(stream->IsComplete());
    EXPECT_EQ(ovtest::Sha256Hex(decoded), text.sha256);
    stream->Destroy(1);
  }
  decompressor->Destroy(1);
}

TEST_F(OVReaderHttp, RedirectsAreFollowedAndBounded) {
  Reader followed(CreateGenericReaderDLL(ServerUrl(L"/redirect/3/files/small.bin").c_str()));
  ASSERT_TRUE(followed->Open());
  // After redirects Location holds the address that finally answered, not the one requested.
  EXPECT_EQ(Info(followed.reader, L"Location"), ServerUrl(L"/files/small.bin"));
  int last = 0;
  EXPECT_EQ(ovtest::Sha256Hex(ReadAllFromReader(followed.reader, &last)), Manifest().at("small.bin").sha256);

  // A POST redirected with 302 continues as a GET, without its body.
  Reader posted(CreateGenericReaderDLL(ServerUrl(L"/redirect/1/echo").c_str()));
  posted->SetPostData("body", 4);
  ASSERT_TRUE(posted->Open());
  EXPECT_EQ(AsText(ReadAllFromReader(posted.reader, &last)).rfind("GET /echo", 0), 0u);

  Reader looping(CreateGenericReaderDLL(ServerUrl(L"/redirect-loop").c_str()));
  EXPECT_FALSE(looping->Open());
  // The reader stops by its own limit and says so; without one this request would never end.
  EXPECT_NE(Info(looping.reader, L"ErrorText").find(L"redirected too often"), std::wstring::npos);

  // From https down to http is refused: the request was meant to be private.
  const std::wstring plain = ServerUrl(L"/files/one.bin");
  Reader downgraded(
      CreateGenericReaderDLL(ServerUrl(L"/redirect-to?url=" + plain, ServerPort::kHttps).c_str()));
  EXPECT_FALSE(downgraded->Open());
  EXPECT_NE(Info(downgraded.reader, L"ErrorText").find(L"insecure"), std::wstring::npos);
}

TEST_F(OVReaderHttp, BodyEndingBeforeItsLengthIsAFailedReadNeverTheEnd) {
  // A small body breaks off at once, often before Open has seen the head: the open
  // still succeeds and the read fails.
  for (const wchar_t* route : {L"/truncated/small.bin", L"/truncated/medium.bin", L"/truncated/large.bin"}) {
    SCOPED_TRACE(Narrow(route));
    Reader reader(CreateGenericReaderDLL(ServerUrl(route).c_str()));
    ASSERT_TRUE(reader->Open()) << Narrow(Info(reader.reader, L"ErrorText"));
    int last = 0;
    const Bytes bytes = ReadAllFromReader(reader.reader, &last);
    // The bytes that arrived are still delivered, but the last result is -1. A 0 here would let a
    // caller keep a cut file as complete.
    EXPECT_EQ(last, -1);
    // GetSize goes on giving the announced length after the failure, so it must not be taken for
    // the number of bytes received.
    EXPECT_LT(static_cast<int64_t>(bytes.size()), reader->GetSize());
    EXPECT_NE(Info(reader.reader, L"ErrorText").find(L"closed"), std::wstring::npos);
  }
}

TEST_F(OVReaderHttp, CloseFromAnotherThreadEndsABlockedReadAndABlockedOpen) {
  // The short time-out only bounds how long the transfer's thread lingers after the
  // abort; the abort itself does not wait for it.
  Reader hanging(CreateGenericReaderDLL(ServerUrl(L"/hang").c_str()));
  hanging->SetTimeout(1000);
  ASSERT_TRUE(hanging->Open());
  char first[10];
  // The server sends at least these ten bytes and then falls silent, so the next read has to
  // block.
  ASSERT_EQ(hanging->Read(first, 10), 10);
  EXPECT_FALSE(hanging->IsFinished());
  // The pause gives the test's own thread time to enter the blocked Read before Close is called.
  std::thread closer([&] {
    Sleep(300);
    hanging->Close();
  });
  const DWORD start = GetTickCount();
  char buffer[100];
  // EXPECT and not ASSERT while the thread runs: an early return would destroy a std::thread that
  // was not joined, which ends the process.
  EXPECT_EQ(hanging->Read(buffer, 100), -1);
  // The subtraction is unsigned, so it stays right even when the tick count wraps around between
  // the two calls.
  EXPECT_LT(GetTickCount() - start, 5000u);
  closer.join();
  EXPECT_TRUE(hanging->IsFinished());

  Reader waiting(CreateGenericReaderDLL(ServerUrl(L"/delay?ms=20000").c_str()));
  waiting->SetTimeout(1000);
  // Despite its name this thread closes the reader. The blocked Open runs on the test's own
  // thread.
  std::thread opener([&] {
    Sleep(300);
    waiting->Close();
  });
  const DWORD openStart = GetTickCount();
  // The answer is due only after 20 seconds, far past the bound below, so this Open cannot end by
  // being answered.
  EXPECT_FALSE(waiting->Open());
  EXPECT_LT(GetTickCount() - openStart, 5000u);
  opener.join();
}

TEST_F(OVReaderHttp, AStopBeforeOpenClosesANetworkReaderAndItsOpenFails) {
  // The loader closes a reader on a stop only when it is not finished: a network reader
  // not yet opened must say so, or a stop just before its Open leaves that Open to run
  // (until the time-out when the server does not answer). A local reader is never closed
  // from another thread.
  const std::wstring path = TempPath(L"stop-before-open.bin");
  ovmodtest::WriteTextFile(path, "local bytes");
  const std::wstring url = ServerUrl(L"/files/medium.bin");
  const struct {
    const char* label;
    // A function and not a ready reader, so that each reader is made within its own round and
    // destroyed at the end of it.
    std::function<OVReader*()> create;
    bool finishedBeforeOpen;
  } cases[] = {
      {"internet", [&] { return CreateGenericReaderDLL(url.c_str()); }, false},
      {"buffered internet", [&] { return CreateBufferedReaderDLL(CreateGenericReaderDLL(url.c_str())); }, false},
      {"local", [&] { return CreateGenericReaderDLL(path.c_str()); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Reader reader(c.create());
    ASSERT_NE(reader.reader, nullptr);
    EXPECT_EQ(reader->IsFinished(), c.finishedBeforeOpen);
    // A local reader counts as finished before Open, so the loader would not close it and the
    // checks below do not apply.
    if (c.finishedBeforeOpen) continue;
    reader->Close();
    EXPECT_TRUE(reader->IsFinished());
    // The reader remembers a Close that came before Open. Open must fail and not start a transfer
    // that nobody would stop any more.
    EXPECT_FALSE(reader->Open());
    char byte = 0;
    EXPECT_EQ(reader->Read(&byte, 1), -1);
  }
}

TEST_F(OVReaderHttp, AnotherLoaderUnloadingDoesNotWaitForTheProgramsTransfers) {
  // A plug-in links the system library and so has a module loader of its own; when the
  // plug-in is freed, that loader uninitialises the reader module. A transfer of the
  // program that is still running must not hold it up (the module's last unload waits
  // up to 3 seconds for transfers; this one would wait for ever).
  Reader hanging(CreateGenericReaderDLL(ServerUrl(L"/hang").c_str()));
  // Bounds how long the transfer's thread lingers after the close, so that the module
  // unloads at the end of the test (and ends a wait for it well after the bound below).
  hanging->SetTimeout(2500);
  ASSERT_TRUE(hanging->Open());
  EXPECT_FALSE(hanging->IsFinished());
  const DWORD start = GetTickCount();
  {
    // Stands for the plug-in's own loader. It goes out of scope at the end of this block, so the
    // measured time includes its unloading.
    OVModuleLoader pluginsLoader;
    ASSERT_TRUE(pluginsLoader.LoadReaderModule(OVString()));
  }
  // The bound lies below the time-out of 2500 set above. An unload that waited for the transfer
  // and was freed only by that time-out would still fail here.
  EXPECT_LT(GetTickCount() - start, 2000u);
  EXPECT_FALSE(hanging->IsFinished());
  hanging->Close();
}

TEST_F(OVReaderHttp, TimeOutEndsASilentServer) {
  Reader reader(CreateGenericReaderDLL(ServerUrl(L"/delay?ms=15000").c_str()));
  reader->SetTimeout(1000);
  const DWORD start = GetTickCount();
  EXPECT_FALSE(reader->Open());
  // The bound lies between the time-out of 1 second and the server's delay of 15, so only the
  // time-out can end Open in time.
  EXPECT_LT(GetTickCount() - start, 10000u);
  EXPECT_FALSE(Info(reader.reader, L"ErrorText").empty());
}

TEST_F(OVReaderHttp, SlowSourceArrivesWhole) {
  // The body comes in twelve chunks of 5000 bytes with pauses between them.
  Reader reader(CreateGenericReaderDLL(ServerUrl(L"/drip/60000?chunk=5000&delay=20").c_str()));
  ASSERT_TRUE(reader->Open());
  EXPECT_EQ(reader->GetSize(), 60000);
  int last = 1;
  // Pieces of 7000 do not line up with chunks of 5000, so Read must wait for more data and not
  // return a short result. 60000 bytes make eight full pieces and a last one of 4000.
  EXPECT_EQ(ReadAllFromReader(reader.reader, &last, 7000).size(), 60000u);
  EXPECT_EQ(last, 0);
}

TEST_F(OVReaderHttp, SeekMovesAnywhereWithinTheSource) {
  const Bytes whole = ServedFile("large.bin");
  ASSERT_FALSE(whole.empty());
  // Seeking must work in both directions on the second route too, where the server does not honour
  // ranges.
  for (const wchar_t* route : {L"/files/large.bin", L"/norange/large.bin"}) {
    SCOPED_TRACE(Narrow(route));
    Reader reader(CreateGenericReaderDLL(ServerUrl(route).c_str()));
    ASSERT_TRUE(reader->Open());
    // Origins 0, 1 and 2 count from the start, the current position and the end. Seeking to 10 and
    // reading 16 bytes leaves position 26, so 1000 from there is 1026. The last step leaves
    // exactly 16 bytes to read.
    const struct {
      int64_t offset;
      int origin;
      int64_t expected;
    } steps[] = {{100, 0, 100}, {5000000, 0, 5000000}, {10, 0, 10}, {1000, 1, 1026}, {-16, 2, static_cast<int64_t>(whole.size()) - 16}};
    for (const auto& step : steps) {
      SCOPED_TRACE(std::to_string(step.offset) + " from " + std::to_string(step.origin));
      // ASSERT, because the step with origin 1 depends on where the step before it ended.
      ASSERT_EQ(reader->Seek(step.offset, step.origin), step.expected);
      EXPECT_EQ(reader->GetPosition(), step.expected);
      uint8_t piece[16];
      ASSERT_EQ(reader->Read(piece, 16), 16);
      EXPECT_TRUE(std::equal(piece, piece + 16, whole.begin() + step.expected));
    }
  }
}

// ---- https ----
using OVReaderHttps = ModuleTest;

TEST_F(OVReaderHttps, TrustedTestAuthorityServesTheFiles) {
  // The certificate must be accepted for the IP address as well as for the host name.
  for (const wchar_t* host : {L"127.0.0.1", L"localhost"}) {
    SCOPED_TRACE(Narrow(host));
    Reader reader(CreateGenericReaderDLL(ServerUrl(L"/files/medium.bin", ServerPort::kHttps, host).c_str()));
    ASSERT_TRUE(reader->Open()) << Narrow(Info(reader.reader, L"ErrorText"));
    int last = 0;
    EXPECT_EQ(ovtest::Sha256Hex(ReadAllFromReader(reader.reader, &last)), Manifest().at("medium.bin").sha256);
  }
}

TEST_F(OVReaderHttps, UnknownAuthorityFailsUnlessTheProcessAllowsTheRequestValue) {
  const std::wstring url = ServerUrl(L"/files/small.bin", ServerPort::kHttpsUntrusted);
  struct Case {
    const char* name;
    bool allowedByProcess;
    bool asked;
    bool opens;
  } cases[] = {
      {"verified by default", false, false, false},
      {"the request value alone changes nothing", false, true, false},
      {"the permission alone changes nothing", true, false, false},
      {"permission and request value", true, true, true},
  };
  // The cases cover each combination of permission and request value; only both together may let
  // the unknown authority pass.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Holds the permission for one round only, so it is gone again before the next case runs.
    std::unique_ptr<AllowUnknownCertificates> allow;
    if (c.allowedByProcess) allow = std::make_unique<AllowUnknownCertificates>();
    Reader reader(CreateGenericReaderDLL(url.c_str()));
    if (c.asked) reader->SetInfoList(L"IGNORE UNKNOWN CERTIFICATE|1");
    ASSERT_EQ(reader->Open(), c.opens);
    if (!c.opens) {
      // The reason must name the certificate; otherwise a server that is not running would pass
      // for a correct refusal.
      EXPECT_NE(Info(reader.reader, L"ErrorText").find(L"certificate"), std::wstring::npos)
          << Narrow(Info(reader.reader, L"ErrorText"));
    }
  }
  // A header value cannot smuggle the request value in.
  AllowUnknownCertificates allow;
  Reader smuggled(CreateGenericReaderDLL(url.c_str()));
  smuggled->SetInfo(L"INFO_HEADERS", L"X-A: b|IGNORE UNKNOWN CERTIFICATE|1");
  EXPECT_FALSE(smuggled->Open());
}

// A request that was let past the unknown authority leaves no connection behind for the
// next request to the same server to use unchecked.
TEST_F(OVReaderHttps, AnAcceptedUnknownAuthorityIsNotReusedByTheNextRequest) {
  const std::wstring url = ServerUrl(L"/files/small.bin", ServerPort::kHttpsUntrusted);
  // The permission stays set for the whole test, so the two readers of a round differ only in the
  // request value.
  AllowUnknownCertificates allow;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    {
      // The block destroys this reader before the next one opens, which is when a connection left
      // behind could be taken up again.
      Reader accepted(CreateGenericReaderDLL(url.c_str()));
      accepted->SetInfoList(L"IGNORE UNKNOWN CERTIFICATE|1");
      ASSERT_TRUE(accepted->Open()) << Narrow(Info(accepted.reader, L"ErrorText"));
      int last = 0;
      EXPECT_EQ(ovtest::Sha256Hex(ReadAllFromReader(accepted.reader, &last)), Manifest().at("small.bin").sha256);
    }
    Reader checked(CreateGenericReaderDLL(url.c_str()));
    EXPECT_FALSE(checked->Open());
    EXPECT_NE(Info(checked.reader, L"ErrorText").find(L"certificate"), std::wstring::npos)
        << Narrow(Info(checked.reader, L"ErrorText"));
  }
}

// ---- the buffered reader ----
using OVReaderBuffered = ModuleTest;

TEST_F(OVReaderBuffered, IsOpen_FromASuccessfulOpenUntilCloseForEveryKindOfReader) {
  const std::wstring path = TempPath(L"isopen.bin");
  ovmodtest::WriteTextFile(path, "some bytes");
  const std::wstring missing = TempPath(L"isopen-missing.bin");
  const std::wstring served = ServerUrl(L"/files/small.bin");
  const std::wstring notFound = ServerUrl(L"/status/404");
  const struct Case {
    const char* name;
    std::function<OVReader*()> make;
    bool opens;
  } cases[] = {
      {"a local file", [&] { return CreateLocalReaderDLL(path.c_str()); }, true},
      {"a missing local file", [&] { return CreateLocalReaderDLL(missing.c_str()); }, false},
      {"an http address", [&] { return CreateGenericReaderDLL(served.c_str()); }, true},
      {"an address answering 404", [&] { return CreateGenericReaderDLL(notFound.c_str()); }, false},
      {"a buffered local file", [&] { return CreateBufferedReaderDLL(CreateLocalReaderDLL(path.c_str())); }, true},
      {"a buffered http address", [&] { return CreateBufferedReaderDLL(CreateGenericReaderDLL(served.c_str())); }, true},
      {"a buffered missing file", [&] { return CreateBufferedReaderDLL(CreateLocalReaderDLL(missing.c_str())); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reader reader(c.make());
    ASSERT_NE(reader.reader, nullptr);
    EXPECT_FALSE(reader->IsOpen()) << "before Open";
    // Asked twice, so that a reader which opened itself when asked would be found out.
    EXPECT_FALSE(reader->IsOpen()) << "asking opens nothing";
    EXPECT_EQ(reader->Open(), c.opens);
    EXPECT_EQ(reader->IsOpen(), c.opens);
    // Close is also called after a failed Open and must leave the reader closed there as well.
    reader->Close();
    EXPECT_FALSE(reader->IsOpen()) << "after Close";
  }
  // A local file made by Create is open for writing.
  Reader created(CreateLocalReaderDLL(TempPath(L"isopen-created.bin").c_str()));
  ASSERT_TRUE(created->Create());
  // Create opens the file just as Open does, so no Open follows it.
  EXPECT_TRUE(created->IsOpen());
  created->Close();
  DeleteFileW(TempPath(L"isopen-created.bin").c_str());
  DeleteFileW(path.c_str());
}

TEST_F(OVReaderBuffered, ReadsItsSourceAheadWhole) {
  for (const wchar_t* route : {L"/files/large.bin", L"/chunked/large.bin"}) {
    SCOPED_TRACE(Narrow(route));
    OVBufferedReader* buffered = CreateBufferedReaderDLL(CreateGenericReaderDLL(ServerUrl(route).c_str()));
    ASSERT_NE(buffered, nullptr);
    // The owner destroys the reader, while the typed pointer stays in use for the buffer settings.
    Reader owner(buffered);
    buffered->SetMode(0);
    // The buffer of 262144 bytes is much smaller than the file, which has over 5000000, so it must
    // be filled again many times.
    buffered->SetBufferSize(256 * 1024);
    ASSERT_TRUE(buffered->Open());
    EXPECT_TRUE(buffered->IsInternet());
    int last = 1;
    const Bytes bytes = ReadAllFromReader(buffered, &last, 10000);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(ovtest::Sha256Hex(bytes), Manifest().at("large.bin").sha256);
    // Asked after the end was reached, when the full size must be right on the chunked route too,
    // although no length was announced there.
    EXPECT_EQ(buffered->GetSize(), Manifest().at("large.bin").size);
  }
}

TEST_F(OVReaderBuffered, SeeksBackWithinTheKeptPartOnly) {
  const std::wstring path = TempPath(L"buffered.bin");
  std::string content;
  // Byte i is the letter at i modulo 26, so a wrong position shows unless it is off by a multiple
  // of 26.
  for (int i = 0; i < 400000; ++i) content += static_cast<char>('a' + i % 26);
  ovmodtest::WriteTextFile(path, content);
  OVBufferedReader* buffered = CreateBufferedReaderDLL(CreateLocalReaderDLL(path.c_str()));
  Reader owner(buffered);
  // 65536 bytes hold only a part of the 400000, so older bytes must give way as reading goes on.
  buffered->SetBufferSize(64 * 1024);
  ASSERT_TRUE(buffered->Open());
  std::vector<char> piece(200000);
  // One read may ask for more than the buffer holds, and it must still be filled completely.
  ASSERT_EQ(buffered->Read(piece.data(), 200000), 200000);
  EXPECT_EQ(buffered->Seek(199990, 0), 199990) << "a few bytes back are kept";
  char ten[10];
  ASSERT_EQ(buffered->Read(ten, 10), 10);
  // 199990 modulo 26 is 24, so the expected text is yzabcdefgh.
  EXPECT_EQ(std::string(ten, 10), content.substr(199990, 10));
  // The position is 200000 again, and 199000 bytes back is more than the buffer could keep. The
  // seek fails and does not read the source anew.
  EXPECT_EQ(buffered->Seek(1000, 0), -1) << "far back is gone";
  // This lies 190000 bytes ahead of the position, beyond what the buffer can hold, so the seek has
  // to read on through the source.
  EXPECT_EQ(buffered->Seek(390000, 0), 390000) << "forward waits for the bytes";
  ASSERT_EQ(buffered->Read(ten, 10), 10);
  EXPECT_EQ(std::string(ten, 10), content.substr(390000, 10));
  // Destroyed by hand so that the file is no longer in use when it is deleted. The null then keeps
  // the owner from destroying the reader a second time.
  owner.reader->Destroy(1);
  owner.reader = nullptr;
  DeleteFileW(path.c_str());
}

TEST_F(OVReaderBuffered, CloseFromAnotherThreadEndsABlockedRead) {
  OVBufferedReader* buffered = CreateBufferedReaderDLL(CreateGenericReaderDLL(ServerUrl(L"/hang").c_str()));
  Reader owner(buffered);
  buffered->SetTimeout(1000);
  ASSERT_TRUE(buffered->Open());
  std::thread closer([&] {
    Sleep(300);
    buffered->Close();
  });
  const DWORD start = GetTickCount();
  char buffer[100];
  // The first bytes the server sends do not fill the 100 asked for, so the read blocks. When it is
  // closed it gives -1, not a short result that would look like the end.
  EXPECT_EQ(buffered->Read(buffer, 100), -1);
  EXPECT_LT(GetTickCount() - start, 5000u);
  // Joined before the owner destroys the reader, which the thread still uses in its call to Close.
  closer.join();
}

}  // namespace
