// The downloader of package files against the local test server: bytes, the posted
// text and its method, the event a waiting thread is released by.

#include "installer/packages/CFileDownloader.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "installer/options/CSetupTestSupport.h"
#include "testing/OVTestServer.h"

namespace {

using CFileDownloaderServer = ovsetuptest::SetupTest;

std::string BytesOf(const OVByteBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.GetData()), static_cast<size_t>(buffer.GetLength()));
}

// The request's body as the echo route returns it: what follows the empty line.
std::string EchoedBody(const std::string& echo) {
  const size_t end = echo.find("\n\n");
  return end == std::string::npos ? std::string("<no body line>") : echo.substr(end + 2);
}

TEST_F(CFileDownloaderServer, DownloadBytes_GivesTheServedBytesAndKeepsNoFile) {
  CFileDownloader downloader;
  OVByteBuffer bytes;
  ASSERT_EQ(downloader.DownloadBytes(OVString(ovtest::ServerUrl(L"/bytes/5000").c_str()), bytes), CFileDownloader::kOk);
  EXPECT_EQ(bytes.GetLength(), 5000);
  EXPECT_FALSE(ovsetuptest::PathExists(ovsetup::MakeDownloadFileName().GetText())) << "the download's file stays";

  EXPECT_EQ(downloader.DownloadBytes(OVString(ovtest::ServerUrl(L"/status/404").c_str()), bytes),
            CFileDownloader::kFailed);
  EXPECT_EQ(bytes.GetLength(), 0);
}

TEST_F(CFileDownloaderServer, SetPostData_SendsTheTextInTheAnsiCodePageWithItsMethod) {
  const OVString text(L"name=Gr\u00fc\u00dfe&x=1");
  OVOwnedChars ansi;
  text.ToMultiByte(ansi);
  const OVString echo(ovtest::ServerUrl(L"/echo").c_str());
  struct Case {
    const wchar_t* method;
    const OVString body;
    std::string firstLine;
    std::string sent;
  } cases[] = {
      {L"", text, "POST /echo", ansi.Get()},
      {L"PUT", text, "PUT /echo", ansi.Get()},
      {L"", OVString(), "GET /echo", ""},  // an empty text sends no body again
  };
  CFileDownloader downloader;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstLine);
    downloader.SetPostData(c.method, c.body, 5000);
    OVByteBuffer bytes;
    ASSERT_EQ(downloader.DownloadBytes(echo, bytes), CFileDownloader::kOk);
    const std::string reply = BytesOf(bytes);
    EXPECT_EQ(reply.substr(0, reply.find('\n')), c.firstLine);
    EXPECT_EQ(EchoedBody(reply), c.sent);
  }
}

TEST_F(CFileDownloaderServer, SignalEvent_ReleasesAWaitingThreadOnceWhenADownloadEnds) {
  CFileDownloader downloader;
  downloader.SignalEvent();  // no event yet: nothing to set
  const HANDLE event = downloader.GetEvent();
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  DWORD waited = WAIT_FAILED;
  std::thread waiter([&] { waited = WaitForSingleObject(event, 30000); });
  OVString text;
  EXPECT_EQ(downloader.DownloadText(OVString(ovtest::ServerUrl(L"/delay?ms=200").c_str()), text), CFileDownloader::kOk);
  waiter.join();
  EXPECT_EQ(waited, static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(text, OVString(L"late"));

  // Once only: a later download leaves a reset event alone.
  ResetEvent(event);
  downloader.DownloadText(OVString(ovtest::ServerUrl(L"/delay?ms=1").c_str()), text);
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

}  // namespace
