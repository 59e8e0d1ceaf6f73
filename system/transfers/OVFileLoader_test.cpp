// The file loader against the local test server (testing/server/ov_test_server.py): request
// values and headers as the server receives them, response values, limits, content
// checks, compressed bodies, failures that must stay failures, cancelling from another
// thread, progress, local reads and the core's read-side members. Downloads are
// compared with the served files by SHA-256.

#include "system/transfers/OVFileLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/OVJSONDoc.h"
#include "core/OVStringArray.h"
#include "core/OVStringSink.h"
#include "core/OVXMLDoc.h"
#include "system/modules/OVBridges.h"
#include "system/transfers/OVTransferTestSupport.h"
#include "testing/OVTestStrings.h"

using ovtest::ServerPort;
using ovtest::Wide;
using ovtransfertest::Bytes;
using ovtransfertest::BytesOf;
using ovtransfertest::Served;
using ovtransfertest::TextOf;
using ovtransfertest::TransferTest;
using ovtransfertest::Url;

namespace {

// The answer starts with the request line, then has one header per line, an empty line and the
// body. A failed load is recorded but does not stop the test, so the caller's own checks then run
// on whatever the buffer holds.
std::string EchoOf(OVFileLoader& loader, const OVString& url) {
  OVByteBuffer answer;
  EXPECT_TRUE(loader.LoadIntoBuffer(OVFilename(url), &answer));
  return TextOf(answer);
}

// The line breaks on both sides force a whole-line match: "X: 1" is not found in "X: 12". The
// first line of a text has no break before it, so the tests take the request line with substr
// instead.
bool HasLine(const std::string& text, const std::string& line) {
  return text.find("\n" + line + "\n") != std::string::npos;
}

// ---- Request set-up without a transfer ----

TEST(OVFileLoader, ANewLoaderAsksForGzipAndNothingElse) {
  OVFileLoader loader;
  // The request values are a flat list in which names and values alternate. The headers are one
  // such value, with a line break between them.
  EXPECT_EQ(Wide(loader.GetRequestValues().Join(L"|")), L"INFO_HEADERS|Accept-Encoding: gzip");
  EXPECT_EQ(Wide(loader.GetInfoValue(L"httprequest_type")), L"");
}

TEST(OVFileLoader, RequestValuesHeadersAndBodies) {
  OVFileLoader loader;
  loader.SetInfoValue(L"USE_CACHE", L"1");
  loader.SetInfoValue(L"use_cache", L"0");  // names ignore case
  EXPECT_EQ(Wide(loader.GetInfoValue(L"USE_CACHE")), L"0");
  loader.AddRequestHeaders(L"X-One", L"1");
  EXPECT_EQ(Wide(loader.GetInfoValue(L"INFO_HEADERS")), L"Accept-Encoding: gzip\nX-One: 1");

  OVStringArray lines;
  // The empty line and the second "A: 1" are there to be dropped: the four entries leave two
  // headers.
  for (const wchar_t* line : {L"A: 1", L"", L"B: 2", L"A: 1"}) lines.Add(line);
  // The call replaces the earlier headers, so X-One is gone. The true adds the gzip line behind
  // the given ones, and the false below leaves it out.
  loader.SetRequestHeaders(lines, true);
  EXPECT_EQ(Wide(loader.GetInfoValue(L"INFO_HEADERS")), L"A: 1\nB: 2\nAccept-Encoding: gzip");
  loader.SetRequestHeaders(lines, false);
  EXPECT_EQ(Wide(loader.GetInfoValue(L"INFO_HEADERS")), L"A: 1\nB: 2");

  // A body without a request type is a POST of XML; values given are kept.
  loader.SetRequestInfo(nullptr, "<x/>", 4, true);
  // The USE_CACHE value set earlier is missing from the list: setting the request info starts the
  // values afresh instead of adding to them.
  EXPECT_EQ(Wide(loader.GetRequestValues().Join(L"|")),
            L"HTTPREQUEST_TYPE|POST|INFO_HEADERS|Content-Type: text/xml\nAccept-Encoding: gzip");
  OVStringArray values;
  for (const wchar_t* value : {L"HTTPREQUEST_TYPE", L"PUT", L"INFO_HEADERS", L"X: y"}) values.Add(value);
  // With a type and headers given, neither POST nor the text/xml header is filled in, and the
  // false keeps the gzip line away, so the list comes back exactly as passed.
  loader.SetRequestInfo(&values, "b", 1, false);
  EXPECT_EQ(Wide(loader.GetRequestValues().Join(L"|")), L"HTTPREQUEST_TYPE|PUT|INFO_HEADERS|X: y");
}

// ---- Requests as the server sees them ----
using OVFileLoaderHttp = TransferTest;

TEST_F(OVFileLoaderHttp, ABodyMakesAPostOnceAndTheNextLoadIsAPlainGetAgain) {
  OVFileLoader loader;
  // The length is passed in bytes and excludes the terminating null: "<order/>" has 8, which the
  // server reports back below.
  loader.SetRequestInfo(nullptr, "<order/>", 8, true);
  std::string echo = EchoOf(loader, Url(L"/echo"));
  EXPECT_EQ(echo.substr(0, echo.find('\n')), "POST /echo");
  EXPECT_TRUE(HasLine(echo, "Content-Type: text/xml"));
  EXPECT_TRUE(HasLine(echo, "Accept-Encoding: gzip"));
  // The first empty line ends the headers; adding 2 steps over its two line breaks to the start of
  // the body.
  EXPECT_EQ(echo.substr(echo.find("\n\n") + 2), "<order/>");
  EXPECT_EQ(Wide(loader.GetStatusCode()), L"200");
  EXPECT_EQ(Wide(loader.GetResponseHeader(L"x-echo-body-length")), L"8");

  // The same loader is used again on purpose: type, body and content type must be gone, while the
  // default gzip header is back.
  echo = EchoOf(loader, Url(L"/echo"));
  EXPECT_EQ(echo.substr(0, echo.find('\n')), "GET /echo") << "the request set-up is spent by a load";
  EXPECT_TRUE(HasLine(echo, "Accept-Encoding: gzip"));
  EXPECT_FALSE(HasLine(echo, "Content-Type: text/xml"));
}

TEST_F(OVFileLoaderHttp, AValueHoldingABarStaysOneValue) {
  OVFileLoader loader;
  // Joined by '|', this header would have switched certificate checks off.
  loader.AddRequestHeaders(L"X-Note", L"a|IGNORE UNKNOWN CERTIFICATE|1|USER_AGENT|evil");
  const std::string echo = EchoOf(loader, Url(L"/echo"));
  EXPECT_TRUE(HasLine(echo, "X-Note: a|IGNORE UNKNOWN CERTIFICATE|1|USER_AGENT|evil")) << echo;
  EXPECT_FALSE(HasLine(echo, "User-Agent: evil"));
  // And a loader that asks for it gets no certificate pass without the process's leave.
  OVFileLoader untrusted;
  // Asking by the proper name is the counterpart of the smuggled text above: even a real request
  // value does not switch the check off by itself.
  untrusted.SetInfoValue(L"IGNORE UNKNOWN CERTIFICATE", L"1");
  OVByteBuffer bytes;
  EXPECT_FALSE(untrusted.LoadIntoBuffer(OVFilename(Url(L"/files/small.bin", ServerPort::kHttpsUntrusted)), &bytes));
}

TEST_F(OVFileLoaderHttp, HttpsWithTheTrustedAuthorityLoadsAndAnUntrustedOneFails) {
  OVFileLoader loader;
  OVByteBuffer bytes;
  ASSERT_TRUE(loader.LoadIntoBuffer(OVFilename(Url(L"/files/medium.bin", ServerPort::kHttps)), &bytes));
  EXPECT_EQ(ovtest::Sha256Hex(BytesOf(bytes)), Served("medium.bin").sha256);
  // The buffer still holds medium.bin from the load before, so the length of 0 below shows that a
  // failed load empties it rather than leaving old data.
  EXPECT_FALSE(loader.LoadIntoBuffer(OVFilename(Url(L"/files/medium.bin", ServerPort::kHttpsUntrusted)), &bytes));
  EXPECT_EQ(bytes.GetLength(), 0);
}

TEST_F(OVFileLoaderHttp, ResponseValuesAndRedirects) {
  OVFileLoader loader;
  OVByteBuffer bytes;
  // The loader follows the redirects itself. The status, headers and location checked below belong
  // to the last answer, hence 200 and the address of the file.
  ASSERT_TRUE(loader.LoadIntoBuffer(OVFilename(Url(L"/redirect/3/files/small.bin")), &bytes));
  EXPECT_EQ(ovtest::Sha256Hex(BytesOf(bytes)), Served("small.bin").sha256);
  EXPECT_EQ(Wide(loader.GetFinalLocation()), Wide(Url(L"/files/small.bin")));
  EXPECT_EQ(Wide(loader.GetStatusCode()), L"200");
  EXPECT_EQ(Wide(loader.GetResponseHeader(L"last-modified")), L"Wed, 01 Nov 2023 10:00:00 GMT");
  EXPECT_EQ(Wide(loader.GetResponseHeader(L"Content-Length")), L"1000");
  EXPECT_EQ(Wide(loader.GetResponseHeader(L"Content")), L"") << "a whole name only";
  EXPECT_NE(Wide(loader.GetAllHeaders()).find(L"ETag: \""), std::wstring::npos);

  EXPECT_FALSE(loader.LoadIntoBuffer(OVFilename(Url(L"/status/404")), &bytes));
  EXPECT_EQ(Wide(loader.GetStatusCode()), L"404") << "stored also when the open failed";
  // Redirects that lead nowhere have to end in a failure, not in an endless load.
  EXPECT_FALSE(loader.LoadIntoBuffer(OVFilename(Url(L"/redirect-loop")), &bytes));
  // With this value an error status counts as success and its body is delivered. It is set right
  // before the load that needs it, because a load uses up the request set-up.
  loader.SetInfoValue(L"SUCCEED_ON_ERROR", L"1");
  ASSERT_TRUE(loader.LoadIntoBuffer(OVFilename(Url(L"/status/404")), &bytes));
  EXPECT_EQ(TextOf(bytes), "status 404 body\n");
}

TEST_F(OVFileLoaderHttp, EveryBodyFramingAndCodingArrivesWhole) {
  // Seven files over six routes make 42 pairs; one is left out below, so 41 loads run.
  for (const std::string name : {"empty.bin", "one.bin", "small.bin", "chunk.bin", "chunk1.bin", "medium.bin", "text.txt"}) {
    for (const wchar_t* route : {L"/files/", L"/chunked/", L"/norange/", L"/gzip/", L"/deflate/", L"/rawdeflate/"}) {
      // A body of unknown size that delivers nothing counts as failed.
      if (name == "empty.bin" && std::wstring(route) == L"/chunked/") continue;
      const std::wstring path = route + std::wstring(name.begin(), name.end());
      SCOPED_TRACE(std::string(path.begin(), path.end()));
      // A new loader for each pair keeps request and response values of one load from affecting
      // the next.
      OVFileLoader loader;
      OVByteBuffer bytes;
      ASSERT_TRUE(loader.LoadIntoBuffer(OVFilename(Url(path)), &bytes));
      // Size and hash are those of the served source file, so for the compressed routes they hold
      // only if the loader has decoded the body.
      EXPECT_EQ(bytes.GetLength(), Served(name).size);
      EXPECT_EQ(ovtest::Sha256Hex(BytesOf(bytes)), Served(name).sha256);
    }
  }
}

TEST_F(OVFileLoaderHttp, AnEmptyBodyOfUnknownSizeFails) {
  OVFileLoader loader;
  OVByteBuffer bytes;
  EXPECT_TRUE(loader.LoadIntoBuffer(OVFilename(Url(L"/files/empty.bin")), &bytes)) << "a known size of 0 is whole";
  // Chunked coding carries no Content-Length, so there is no announced size to hold the zero bytes
  // against.
  EXPECT_FALSE(loader.LoadIntoBuffer(OVFilename(Url(L"/chunked/empty.bin")), &bytes));
}

TEST_F(OVFileLoaderHttp, TruncatedBodiesFail) {
  // A connection that drops before Content-Length. (A chunked body cut before its last
  // chunk cannot be told from its end under Wine's WinINet, which reports it as ended.)
  OVFileLoader loader;
  OVByteBuffer bytes;
  EXPECT_FALSE(loader.LoadIntoBuffer(OVFilename(Url(L"/truncated/medium.bin")), &bytes));
  EXPECT_EQ(bytes.GetLength(), 0) << "no partial data stays in the buffer";
}

TEST_F(OVFileLoaderHttp, SizeLimitsCutOrFail) {
  // Loads the reference copy without a limit. The lambda ignores the load's result, so the size
  // assertion after it is what stops the test when this load fails.
  const std::string served = TextOf([] {
    OVByteBuffer bytes;
    OVFileLoader loader;
    loader.LoadIntoBuffer(OVFilename(Url(L"/files/small.bin")), &bytes);
    return bytes;
  }());
  ASSERT_EQ(served.size(), 1000u);
  struct Case {
    const wchar_t* path;
    // The limit is inclusive: a body of 1000 bytes passes a maximum of 1000 even when larger ones
    // fail. A maximum of 0 means no limit, so the same body arrives whole.
    int maximum;
    // Chooses what happens above the maximum: true fails the load and leaves the buffer empty,
    // false keeps the first bytes and succeeds.
    bool failWhenLarger;
    bool ok;
    // How many leading bytes of the reference copy are expected; 0 for the failing cases, where
    // substr gives an empty text.
    size_t length;
  } cases[] = {
      {L"/files/small.bin", 100, false, true, 100},   {L"/files/small.bin", 100, true, false, 0},
      {L"/files/small.bin", 1000, true, true, 1000},  {L"/chunked/small.bin", 100, false, true, 100},
      {L"/gzip/small.bin", 100, true, false, 0},
      {L"/files/small.bin", 0, true, true, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.path, c.path + wcslen(c.path)) << " max " << c.maximum
                                    << (c.failWhenLarger ? " failing" : " cutting"));
    OVFileLoader loader;
    loader.SetMaxSize(c.maximum, c.failWhenLarger);
    OVByteBuffer bytes;
    EXPECT_EQ(loader.LoadIntoBuffer(OVFilename(Url(c.path)), &bytes), c.ok);
    EXPECT_EQ(TextOf(bytes), served.substr(0, c.length));
  }
  // A compressed body cut at the maximum gives what its first bytes decode to: a start
  // of the source, no longer than the maximum.
  OVFileLoader loader;
  loader.SetMaxSize(100, false);
  OVByteBuffer bytes;
  ASSERT_TRUE(loader.LoadIntoBuffer(OVFilename(Url(L"/gzip/small.bin")), &bytes));
  // How many bytes a cut compressed stream yields depends on its coding, so the exact length is
  // not fixed. It must be more than 0, or the comparison of the start would pass on an empty
  // buffer.
  EXPECT_GT(bytes.GetLength(), 0);
  EXPECT_LE(bytes.GetLength(), 100);
  EXPECT_EQ(TextOf(bytes), served.substr(0, static_cast<size_t>(bytes.GetLength())));
}

TEST_F(OVFileLoaderHttp, RangeStartsReadTheRestOrNothing) {
  const Bytes whole = [] {
    OVByteBuffer bytes;
    OVFileLoader loader;
    loader.LoadIntoBuffer(OVFilename(Url(L"/files/medium.bin")), &bytes);
    return BytesOf(bytes);
  }();
  struct Case {
    const wchar_t* path;
    uint64_t start;
    // Where the expected bytes begin in the whole file. For a start past the end it is the file's
    // size, which makes the expected rest empty: such a load succeeds with no bytes instead of
    // failing.
    size_t expectedStart;
  } cases[] = {{L"/files/medium.bin", 500000, 500000}, {L"/norange/medium.bin", 70000, 70000},
               {L"/files/medium.bin", 5000000, whole.size()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    OVFileLoader loader;
    // The start must hold whatever the route does with a range request: the norange case too has
    // to come back without its first 70000 bytes.
    loader.rangeStart = c.start;
    OVByteBuffer bytes;
    ASSERT_TRUE(loader.LoadIntoBuffer(OVFilename(Url(c.path)), &bytes));
    EXPECT_TRUE(BytesOf(bytes) == Bytes(whole.begin() + static_cast<long>(c.expectedStart), whole.end()));
  }
}

TEST_F(OVFileLoaderHttp, ContentChecksRunOnceAndAFailureFailsTheLoad) {
  // Records the buffer length and the context of each call, so that the number and the moment of
  // the checks can be compared, and answers with a preset verdict.
  class Counting : public OVContentValidator {
   public:
    bool Validate(const OVByteBuffer& bytes, int context) override {
      lengths.push_back(bytes.GetLength());
      contexts.push_back(context);
      return accept;
    }
    bool accept = true;
    std::vector<int> lengths, contexts;
  };
  struct Case {
    // The number of bytes after which the content is checked during the transfer; 0 asks for no
    // such early check.
    int after;
    // Asks for a check of the complete body. When an early check has already run, it is not
    // repeated: 1000 with true gives the single length 1000.
    bool atEnd;
    // A text the content must hold; empty requires nothing. When it is missing the load fails even
    // though the validator accepts.
    const wchar_t* required;
    bool accept;
    bool ok;
    // The lengths the validator should see, one per call. The list is empty when neither an early
    // nor a final check is asked for, and the load then succeeds unchecked.
    std::vector<int> lengths;
  } cases[] = {
      {0, true, L"", true, true, {static_cast<int>(Served("text.txt").size)}},
      {0, false, L"", true, true, {}},
      {1000, true, L"", true, true, {1000}},
      {1000, false, L"", false, false, {1000}},
      {0, true, L"007999 the quick", true, true, {static_cast<int>(Served("text.txt").size)}},
      {0, true, L"not in the text", true, false, {static_cast<int>(Served("text.txt").size)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.after << " " << c.atEnd << " " << std::wstring(c.required).size());
    Counting validator;
    validator.accept = c.accept;
    OVFileLoader loader;
    loader.SetContentCheck(c.after, c.atEnd, c.required, &validator, 77);
    OVByteBuffer bytes;
    EXPECT_EQ(loader.LoadIntoBuffer(OVFilename(Url(L"/files/text.txt")), &bytes), c.ok);
    EXPECT_EQ(validator.lengths, c.lengths);
    for (int context : validator.contexts) EXPECT_EQ(context, 77);
  }
  // A required text in UTF-16 is found too.
  const std::wstring path = Path(L"utf16.txt");
  const wchar_t text[] = L"wide needle";
  // Writes the raw UTF-16 without a byte-order mark. A wchar_t has two bytes on Windows, so taking
  // off 2 drops the terminating null: 24 - 2 = 22 bytes for 11 characters.
  ovmodtest::WriteTextFile(path, std::string(reinterpret_cast<const char*>(text), sizeof(text) - 2));
  OVFileLoader loader;
  // The validator may be null; the required text is then the sole condition.
  loader.SetContentCheck(0, true, L"needle", nullptr, 0);
  OVByteBuffer bytes;
  EXPECT_TRUE(loader.LoadIntoBuffer(OVFilename(path.c_str()), &bytes));
}

TEST_F(OVFileLoaderHttp, InternetCanBeRefused) {
  OVFileLoader loader;
  // The same address loads in the tests above, so the failure comes from the refusal and not from
  // the server.
  loader.SetAllowInternet(false);
  OVByteBuffer bytes;
  EXPECT_FALSE(loader.LoadIntoBuffer(OVFilename(Url(L"/files/small.bin")), &bytes));
}

// ---- Cancelling ----
using OVFileLoaderAbort = TransferTest;

TEST_F(OVFileLoaderAbort, AbortFromAnotherThreadEndsABlockedReadAtOnce) {
  struct Case {
    const char* name;
    void (*abort)(OVFileLoader& loader, OVAbortFlag& shared);
  } cases[] = {
      {"Abort", [](OVFileLoader& loader, OVAbortFlag&) { loader.Abort(); }},
      {"SetAbort", [](OVFileLoader& loader, OVAbortFlag&) { loader.SetAbort(true); }},
      {"shared flag", [](OVFileLoader&, OVAbortFlag& shared) { shared.Set(true, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the loader so that it is destroyed after it: the loader keeps a pointer to
    // the flag.
    OVAbortFlag shared;
    OVFileLoader loader;
    // The short time-out only bounds how long the transfer's own thread lingers in
    // WinINet after the abort; the abort itself does not wait for it.
    loader.SetTimeout(1000);
    // In this case the abort function does not touch the loader at all; setting the outside flag
    // has to reach the running read by itself.
    if (std::string(c.name) == "shared flag") loader.SetAbortFlagPointer(&shared);
    // Read while the transfer thread still runs, hence atomic. The plain ok and bytes are looked
    // at only after the join.
    std::atomic<bool> done{false};
    bool ok = true;
    OVByteBuffer bytes;
    std::thread transfer([&] {
      ok = loader.LoadIntoBuffer(OVFilename(Url(L"/hang")), &bytes);
      done = true;
    });
    // Gives the transfer time to get into its blocked read, so that the abort meets a running load
    // and not one about to start.
    Sleep(300);
    // Must not be an ASSERT: that would return with the thread still joinable, and destroying a
    // joinable std::thread ends the process.
    EXPECT_FALSE(done.load()) << "the server holds the body back";
    const auto start = std::chrono::steady_clock::now();
    c.abort(loader, shared);
    transfer.join();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(ok);
    EXPECT_EQ(bytes.GetLength(), 0);
    // Measured from the abort to the end of the join. The bound leaves room for a slow machine but
    // is far below a load that waits for the held-back body.
    EXPECT_LT(elapsed, std::chrono::seconds(3));
  }
}

TEST_F(OVFileLoaderAbort, ASetOutsideFlagRefusesTheLoadAndTheOwnFlagIsClearedByTheNext) {
  OVAbortFlag shared;
  shared.Set(true, false);
  OVFileLoader loader;
  loader.SetAbortFlagPointer(&shared);
  OVByteBuffer bytes;
  EXPECT_FALSE(loader.LoadIntoBuffer(OVFilename(Url(L"/files/small.bin")), &bytes));
  // The outside flag is still set and would refuse the next load as well, so it is detached first.
  // What remains is the loader's own flag, which the load clears when it starts.
  loader.SetAbortFlagPointer(nullptr);
  loader.Abort();  // nothing running: only the own flag is set
  EXPECT_TRUE(loader.LoadIntoBuffer(OVFilename(Url(L"/files/small.bin")), &bytes));
}

TEST_F(OVFileLoaderAbort, AProgressListenerHearsThrottledFractionsAndCanCancel) {
  class Listener : public OVLoadProgressListener {
   public:
    // Cancels once the last reported fraction has reached cancelAt. A negative value switches this
    // off, and the empty test guards back() before the first report. With cancelAt 0 the first
    // report is enough.
    bool IsCancelled() override { return cancelAt >= 0 && !fractions.empty() && fractions.back() >= cancelAt; }
    void OnProgress(float fraction) override { fractions.push_back(fraction); }
    float cancelAt = -1;
    std::vector<float> fractions;
  };
  {
    Listener listener;
    OVFileLoader loader;
    loader.SetProgressListener(&listener);
    OVByteBuffer bytes;
    ASSERT_TRUE(loader.LoadIntoBuffer(OVFilename(Url(L"/files/large.bin")), &bytes));
    // An ASSERT, because back() on an empty vector below would be undefined.
    ASSERT_FALSE(listener.fractions.empty());
    EXPECT_EQ(listener.fractions.back(), 1.0f);
    EXPECT_LT(listener.fractions.size(), 130u) << "at most one report per half percent";
    // Strictly greater: a fraction may neither fall back nor be reported twice.
    for (size_t i = 1; i < listener.fractions.size(); ++i) EXPECT_GT(listener.fractions[i], listener.fractions[i - 1]);
  }
  {
    Listener listener;
    listener.cancelAt = 0.0f;
    OVFileLoader loader;
    loader.SetProgressListener(&listener);
    OVByteBuffer bytes;
    EXPECT_FALSE(loader.LoadIntoBuffer(OVFilename(Url(L"/files/large.bin")), &bytes));
    EXPECT_EQ(bytes.GetLength(), 0);
  }
}

TEST_F(OVFileLoaderAbort, TheProgressWindowShowsTheTransferAndItsCancelAbortsIt) {
  OVDialogService* dialogs = GetDialogService(true);
  ASSERT_NE(dialogs, nullptr);
  struct Case {
    // An answer queued before the load, which the window then takes as the user's click; null
    // queues none and the load runs to its end.
    const wchar_t* answer;
    // Shows the name as it stands; otherwise it is put into "Downloading '...'", with 'Internet
    // resource' in place of an empty name.
    bool nameOnly;
    const wchar_t* name;
    bool ok;
    std::wstring line;
  } cases[] = {
      {nullptr, false, L"", true, L"Downloading 'Internet resource'  (1000 bytes of 1000 bytes)"},
      {nullptr, true, L"Track 1", true, L"Track 1  (1000 bytes of 1000 bytes)"},
      {L"Cancel", false, L"Track 1", false, L"Downloading 'Track 1'  (1000 bytes of 1000 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::wstring(c.name).size());
    // Switched on again in each round while it is still on: the record count of 1 expected below
    // holds only if this drops the records of the round before.
    dialogs->SetAutomation(true);
    if (c.answer != nullptr) dialogs->QueueAutomationAnswer(c.answer, nullptr);
    OVFileLoader loader;
    loader.SetProgressWindow(true, true, true, c.name, c.nameOnly);
    OVByteBuffer bytes;
    // In the Cancel case the line still reads 1000 of 1000 bytes at 100 percent: a cancel fails
    // the load even when the body has fully arrived.
    EXPECT_EQ(loader.LoadIntoBuffer(OVFilename(Url(L"/files/small.bin")), &bytes), c.ok);
    ASSERT_EQ(dialogs->GetAutomationRecordCount(), 1) << "the window is closed after the load";
    OVString line, caption, answer;
    OVStringSink lineSink(&line), captionSink(&caption), answerSink(&answer);
    int percent = -1;
    ASSERT_TRUE(dialogs->GetAutomationRecord(0, &lineSink, &captionSink, &percent, &answerSink));
    EXPECT_EQ(Wide(caption), L"Working...");
    EXPECT_EQ(Wide(line), c.line);
    EXPECT_EQ(percent, 100);
  }
  dialogs->SetAutomation(false);
}

// ---- Local sources and the core's readers ----
using OVFileLoaderLocal = TransferTest;

TEST_F(OVFileLoaderLocal, LocalFilesReadDirectlyOrThroughTheReaderAlike) {
  const std::wstring path = Path(L"local.bin");
  std::string content;
  // The values run through all 256 bytes, zero included, before they repeat: 0, 7, 14 and so on,
  // with i = 37 giving 259, stored as 3. A start of 1000 is no multiple of 256, so an ignored
  // offset shows up.
  for (int i = 0; i < 3000; ++i) content += static_cast<char>(i * 7);
  ovmodtest::WriteTextFile(path, content);
  struct Case {
    // The rows come in pairs that differ in this flag alone, so both ways of reading are held to
    // the same result.
    bool throughReader;
    // A start past the 3000 bytes, such as 9000, succeeds with an empty result, as it does for a
    // URL.
    uint64_t start;
    // -1 sets no limit.
    int maximum;
    bool failWhenLarger;
    bool ok;
    std::string expected;
  } cases[] = {
      {true, 0, -1, false, true, content},           {false, 0, -1, false, true, content},
      {true, 1000, -1, false, true, content.substr(1000)}, {false, 1000, -1, false, true, content.substr(1000)},
      {true, 9000, -1, false, true, ""},             {false, 9000, -1, false, true, ""},
      {true, 0, 100, false, true, content.substr(0, 100)}, {false, 0, 100, false, true, content.substr(0, 100)},
      {true, 0, 100, true, false, ""},               {false, 0, 100, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.throughReader << " " << c.start << " " << c.maximum);
    OVFileLoader loader;
    loader.SetReadLocalThroughReader(c.throughReader);
    loader.rangeStart = c.start;
    loader.SetMaxSize(c.maximum, c.failWhenLarger);
    OVByteBuffer bytes;
    EXPECT_EQ(loader.LoadIntoBuffer(OVFilename(path.c_str()), &bytes), c.ok);
    EXPECT_EQ(TextOf(bytes), c.expected);
  }
  OVFileLoader loader;
  OVByteBuffer bytes;
  EXPECT_FALSE(loader.LoadIntoBuffer(OVFilename(Path(L"missing.bin").c_str()), &bytes));
}

TEST_F(OVFileLoaderLocal, TextXmlAndJsonLoads) {
  const std::wstring xml = Path(L"doc.xml");
  // The first three bytes are the UTF-8 byte-order mark, which must not appear in the loaded text;
  // C3 A9 is the character U+00E9. The unclosed <br> is there for the XML load below.
  ovmodtest::WriteTextFile(xml, "\xEF\xBB\xBF<r>a<br>b \xC3\xA9</r>");
  const std::wstring json = Path(L"doc.json");
  ovmodtest::WriteTextFile(json, "{\"k\": [1, 2]}");
  OVFileLoader loader;
  OVString text;
  ASSERT_TRUE(loader.LoadText(OVFilename(xml.c_str()), text, 0, false));
  EXPECT_EQ(Wide(text), L"<r>a<br>b \u00E9</r>") << "the byte-order mark tells UTF-8";
  OVXMLDoc doc;
  ASSERT_TRUE(loader.LoadXml(OVFilename(xml.c_str()), &doc, 0));
  // An unclosed <br> is not well-formed XML. LoadText keeps it, while LoadXml yields a space in
  // its place, so the document can still be read.
  EXPECT_EQ(Wide(doc.GetText()), L"<r>a b \u00E9</r>");
  EXPECT_FALSE(loader.LoadXml(OVFilename(Path(L"missing.xml").c_str()), &doc, 0));
  EXPECT_EQ(Wide(doc.GetText()), L"") << "a failed load leaves an empty document";
  OVJSONDoc jsonDoc;
  EXPECT_TRUE(loader.LoadJson(OVFilename(json.c_str()), &jsonDoc, 0));
  EXPECT_FALSE(loader.LoadJson(OVFilename(Path(L"missing.json").c_str()), &jsonDoc, 0));
}

TEST_F(OVFileLoaderLocal, CoreReadersGoThroughTheLoader) {
  const std::wstring path = Path(L"lines.txt");
  ovmodtest::WriteTextFile(path, "one\r\ntwo\r\n\r\nthree");
  OVString text;
  ASSERT_TRUE(text.FromFile(path.c_str()));
  EXPECT_EQ(Wide(text), L"one\r\ntwo\r\n\r\nthree");
  // The last argument is the range start in bytes: "one" and its line break take 5, so the text
  // begins at "two".
  ASSERT_TRUE(text.FromFile(path.c_str(), 0, false, 5));
  EXPECT_EQ(Wide(text), L"two\r\n\r\nthree") << "from the range start";
  // An empty path counts as a success with empty text, while the missing file below fails. Both
  // leave the string empty, so only the return value tells them apart.
  EXPECT_TRUE(text.FromFile(L""));
  EXPECT_EQ(Wide(text), L"");
  text = L"kept?";
  EXPECT_FALSE(text.FromFile(Path(L"missing.txt").c_str()));
  EXPECT_EQ(Wide(text), L"");
  OVString self(path.c_str());
  // The path has to be used up before the string is overwritten with the content; clearing the
  // string first would lose the file name.
  EXPECT_TRUE(self.FromFile(self)) << "the path may be the string itself";
  EXPECT_EQ(Wide(self), L"one\r\ntwo\r\n\r\nthree");

  OVStringArray lines;
  // The file has CRLF line ends, yet the entries carry no carriage return, and the empty line
  // stays as an empty entry.
  ASSERT_TRUE(lines.LoadFromFile(path.c_str(), 0, L"\n"));
  EXPECT_EQ(Wide(lines.Join(L"|")), L"one|two||three");
  // The separator matches the file's CRLF pair because carriage returns are gone before the split;
  // the break inside the first entry is a plain line feed for the same reason.
  ASSERT_TRUE(lines.LoadFromFile(path.c_str(), 0, L"\n\n"));
  EXPECT_EQ(Wide(lines.Join(L"|")), L"one\ntwo|three");

  OVByteBuffer bytes;
  // The second argument limits the bytes read, here to the first three; the -1 below reads the
  // whole source.
  ASSERT_TRUE(bytes.FromFile(path.c_str(), 3, false));
  EXPECT_EQ(TextOf(bytes), "one");
  ASSERT_TRUE(bytes.FromFile(Url(L"/files/small.bin"), -1, true));
  EXPECT_EQ(ovtest::Sha256Hex(BytesOf(bytes)), Served("small.bin").sha256);

  // A URL with request values: the header reaches the server.
  OVStringArray values;
  // Names and values are added in turn, as in the loader's own list; an entry left out would shift
  // the ones after it.
  values.Add(L"INFO_HEADERS");
  values.Add(L"X-Asked: yes");
  ASSERT_TRUE(text.FromFile(Url(L"/echo"), 2, false, 0, &values));
  EXPECT_NE(Wide(text).find(L"\nX-Asked: yes\n"), std::wstring::npos);

  OVXMLDoc doc;
  const std::wstring xml = Path(L"doc.xml");
  // Written without a byte-order mark: the two bytes C3 A9 must still be read as UTF-8 and give
  // one character.
  ovmodtest::WriteTextFile(xml, "<a>\xC3\xA9</a>");
  ASSERT_TRUE(doc.LoadFile(xml.c_str()));
  EXPECT_EQ(Wide(doc.GetText()), L"<a>\u00E9</a>");
  // Differs from the loader's LoadXml, which empties the document on failure: here the caller
  // keeps the content it had.
  EXPECT_FALSE(doc.LoadFile(Path(L"missing.xml").c_str()));
  EXPECT_EQ(Wide(doc.GetText()), L"<a>\u00E9</a>") << "a failed read leaves the document";
  // An empty path also returns false but does clear the document, unlike a file that cannot be
  // read.
  EXPECT_FALSE(doc.LoadFile(L""));
  EXPECT_EQ(Wide(doc.GetText()), L"");
}

}  // namespace
