// The store requests against the local test server's store (testing/server/ov_test_store.py):
// sign-in through a scripted prompt, the download list, order tracks, the order-complete
// report and its hash, cancelling, and TLS that is never switched off.

#include "downloader/store/CStoreSession.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "downloader/DownloaderTestSupport.h"
#include "system/diagnostics/OVTraceScope.h"
#include "system/modules/OVBridges.h"
#include "testing/OVTestStrings.h"

using ovdltest::kBasicAccount;
using ovdltest::ScriptedPrompt;
using ovtest::Wide;

namespace {

class CStoreSessionRequests : public ovdltest::DownloaderTest {
 protected:
  // A session on a scenario of the test server with the prompt connected.
  void Open(CStoreSession& session, const std::wstring& scenario,
            ovtest::ServerPort port = ovtest::ServerPort::kHttps) {
    base_ = ovdltest::StoreBaseUrl(scenario, port);
    session.SetBaseURLForTesting(base_.c_str());
    session.SetCredentialsPrompt(&prompt_);
  }
  std::vector<int> Ids(const OVIntArray& ids) {
    std::vector<int> out;
    for (int i = 0; i < ids.GetCount(); ++i) out.push_back(ids[i]);
    return out;
  }
  ScriptedPrompt prompt_;
  std::wstring base_;
};

TEST_F(CStoreSessionRequests, DownloadListOfANewAccountThenCompletedOrdersThenNoOrder) {
  CStoreSession session;
  Open(session, L"basic");
  prompt_.PushAccount(kBasicAccount);

  OVIntArray ids;
  ASSERT_TRUE(session.GetDownloadList(ids));
  // The prompt of the store sign-in: its texts, the empty user name and password.
  ASSERT_EQ(prompt_.Calls().size(), 1u);
  EXPECT_EQ(prompt_.Calls()[0].title, L"Quavera Downloader");
  EXPECT_EQ(prompt_.Calls()[0].prompt, L"Please enter your Quavera username and password.");
  EXPECT_EQ(prompt_.Calls()[0].errorText, L"");
  EXPECT_EQ(prompt_.Calls()[0].userName, L"");
  EXPECT_EQ(prompt_.Calls()[0].password, L"");
  EXPECT_EQ(Ids(ids), (std::vector<int>{1, 2, 3, 4}));

  // Every record as the server's catalogue says (the paths on this server).
  const auto expected = ovdltest::ExpectedTracks(5001);
  ASSERT_EQ(session.GetOrderCount(), 1);
  CStoreOrder* order = session.FindOrder(5001);
  ASSERT_NE(order, nullptr);
  ASSERT_EQ(order->GetTrackCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const CStoreTrack* track = session.FindTrack(i + 1);
    ASSERT_EQ(track, order->GetTrackAt(i));
    EXPECT_EQ(Wide(track->vsong_title), expected[static_cast<size_t>(i)].at(L"vsong_title"));
    EXPECT_EQ(Wide(track->uits_metadata), expected[static_cast<size_t>(i)].at(L"uits_metadata"));
    EXPECT_EQ(Wide(track->artist_name), expected[static_cast<size_t>(i)].at(L"artist_name"));
    const std::wstring path = Wide(track->path);
    EXPECT_EQ(path.substr(path.find(L"/store-files/")), L"/store-files/basic/5001-" + std::to_wstring(i));
  }

  // A second check with the same order: nothing new, nothing fetched again, success.
  ASSERT_TRUE(session.GetDownloadList(ids));
  EXPECT_TRUE(Ids(ids).empty());
  EXPECT_EQ(prompt_.Calls().size(), 1u);

  // A failed track is offered again once, done ones never.
  session.MarkTrack(2, true);
  session.MarkTrack(3, false);
  ASSERT_TRUE(session.GetDownloadList(ids));
  EXPECT_EQ(Ids(ids), (std::vector<int>{2}));
  EXPECT_FALSE(session.FindTrack(2)->failed.load());
  ASSERT_TRUE(session.GetDownloadList(ids));
  EXPECT_TRUE(Ids(ids).empty());

  // The last done track reports the order; the server then answers the next order.
  for (int id : {1, 2}) session.MarkTrack(id, false);
  EXPECT_FALSE(order->IsComplete());
  session.MarkTrack(4, false);
  EXPECT_TRUE(order->IsComplete());
  ASSERT_TRUE(session.GetDownloadList(ids));
  EXPECT_EQ(Ids(ids), (std::vector<int>{5}));
  EXPECT_EQ(session.GetOrderCount(), 2);

  session.MarkTrack(5, false);
  EXPECT_TRUE(session.FindOrder(5002)->IsComplete());
  ASSERT_TRUE(session.GetDownloadList(ids));  // "noorder"
  EXPECT_TRUE(Ids(ids).empty());
}

TEST_F(CStoreSessionRequests, RefusedSignInShowsTheServiceTextUntilItSucceeds) {
  CStoreSession session;
  Open(session, L"basic");
  prompt_.Push({true, L"listener", L"wrong"});
  prompt_.PushAccount(kBasicAccount);
  OVIntArray ids;
  ASSERT_TRUE(session.GetDownloadList(ids));
  ASSERT_EQ(prompt_.Calls().size(), 2u);
  EXPECT_EQ(prompt_.Calls()[1].errorText, L"Invalid username or password.");
  EXPECT_EQ(prompt_.Calls()[1].userName, L"listener");  // the name is offered again
  EXPECT_EQ(prompt_.Calls()[1].password, L"");
  EXPECT_EQ(ids.GetCount(), 4);
}

TEST_F(CStoreSessionRequests, AnUnreadableReplyLeadsToTheDefaultText) {
  CStoreSession session;
  Open(session, L"nosuchscenario");  // the server answers 404
  prompt_.PushAccount(kBasicAccount);
  OVIntArray ids;
  EXPECT_FALSE(session.GetDownloadList(ids));  // the second prompt is cancelled
  ASSERT_EQ(prompt_.Calls().size(), 2u);
  EXPECT_EQ(prompt_.Calls()[1].errorText, L"There was a problem logging in.  Please try again later.");
  // The store did answer: not a store out of reach.
  EXPECT_EQ(session.GetListFailure(), CStoreSession::ListFailure::kNone);
  // A cancelled prompt during the download list empties the hash and keeps the account.
  EXPECT_FALSE(session.HasCredentials());
  EXPECT_EQ(Wide(session.GetUserName()), L"listener");
  EXPECT_EQ(Wide(session.GetPassword()), L"Open Sesame 7");
  EXPECT_TRUE(session.GetLoginHash().IsEmpty());
}

TEST_F(CStoreSessionRequests, AStoreOutOfReachEndsTheListWithoutAskingAgain) {
  // No answer at all, a certificate refused or a server's error: the store cannot be
  // reached, which says nothing about the account. The list ends at once; nobody is
  // asked again, and the account stays signed in for the next check.
  const std::wstring store = ovdltest::StoreBaseUrl(L"basic");
  const std::wstring path = store.substr(store.find(L'/', store.find(L"://") + 3));
  const struct {
    const char* name;
    std::wstring base;
  } cases[] = {
      {"nothing listens", L"https://127.0.0.1:1" + path},
      {"service unavailable", ovtest::ServerUrl(L"/status/503?store=", ovtest::ServerPort::kHttps)},
      {"internal server error", ovtest::ServerUrl(L"/status/500?store=", ovtest::ServerPort::kHttps)},
      {"bad gateway", ovtest::ServerUrl(L"/status/502?store=", ovtest::ServerPort::kHttps)},
      {"gateway time-out", ovtest::ServerUrl(L"/status/504?store=", ovtest::ServerPort::kHttps)},
      {"untrusted certificate", ovdltest::StoreBaseUrl(L"basic", ovtest::ServerPort::kHttpsUntrusted)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPrompt prompt;
    prompt.PushAccount(kBasicAccount);
    CStoreSession session;
    session.SetBaseURLForTesting(c.base.c_str());
    session.SetCredentialsPrompt(&prompt);
    OVIntArray ids;
    EXPECT_FALSE(session.GetDownloadList(ids));
    EXPECT_EQ(session.GetListFailure(), CStoreSession::ListFailure::kStoreUnreachable);
    EXPECT_EQ(prompt.Calls().size(), 1u);  // the first sign-in only
    EXPECT_TRUE(session.HasCredentials());
    EXPECT_EQ(ids.GetCount(), 0);
    // The store back: the same account, nobody asked.
    session.SetBaseURLForTesting(store.c_str());
    EXPECT_TRUE(session.GetDownloadList(ids));
    EXPECT_EQ(session.GetListFailure(), CStoreSession::ListFailure::kNone);
    EXPECT_EQ(prompt.Calls().size(), 1u);
    EXPECT_EQ(ids.GetCount(), 4);
  }
}

TEST_F(CStoreSessionRequests, AnOrderThatCannotBeLoadedAfterTheSignInEndsTheListAndKeepsTheAccount) {
  // The first turn is refused with the service's text; the second signs in, and the
  // store answers with the account's open order, whose tracks then cannot be loaded.
  // Nothing is wrong with the account: nobody is asked again, the list ends naming the
  // order, and the account stays signed in for the next check, which fares the same.
  CStoreSession session;
  Open(session, L"unknownorder");
  prompt_.Push({true, L"listener", L"wrong"});
  prompt_.PushAccount(kBasicAccount);
  OVIntArray ids;
  for (int check = 1; check <= 2; ++check) {
    SCOPED_TRACE(check);
    EXPECT_FALSE(session.GetDownloadList(ids));
    ASSERT_EQ(prompt_.Calls().size(), 2u);
    EXPECT_EQ(prompt_.Calls()[1].errorText, L"Invalid username or password.");
    EXPECT_EQ(session.GetListFailure(), CStoreSession::ListFailure::kOrderNotLoaded);
    EXPECT_EQ(session.GetFailedOrderId(), 4711);
    EXPECT_TRUE(session.HasCredentials());
    EXPECT_EQ(Wide(session.GetLoginHash()), Wide(CStoreSession::MakeLoginHash(L"listener", L"Open Sesame 7")));
    EXPECT_EQ(session.GetOrderCount(), 0);
    EXPECT_EQ(ids.GetCount(), 0);
  }
  // A list that arrives clears what the last one said.
  session.SetBaseURLForTesting(ovdltest::StoreBaseUrl(L"basic").c_str());
  ASSERT_TRUE(session.GetDownloadList(ids));
  EXPECT_EQ(session.GetListFailure(), CStoreSession::ListFailure::kNone);
  EXPECT_EQ(ids.GetCount(), 4);
}

TEST_F(CStoreSessionRequests, SignInRules) {
  CStoreSession session;
  session.SetCredentialsPrompt(&prompt_);
  // Without an account and without a prompt answer: cancelled.
  EXPECT_FALSE(session.Login(false, true, L""));
  session.SetCredentials(L"listener", L"Open Sesame 7");
  // A complete account signs in without asking; forced asks.
  EXPECT_TRUE(session.Login(false, true, L""));
  EXPECT_TRUE(prompt_.Calls().size() == 1u);
  // Cancelled forced sign-in of the "Change" button keeps the account in force.
  EXPECT_TRUE(session.Login(true, false, L"the error"));
  ASSERT_EQ(prompt_.Calls().size(), 2u);
  EXPECT_EQ(prompt_.Calls()[1].errorText, L"the error");
  EXPECT_EQ(prompt_.Calls()[1].userName, L"listener");
  prompt_.Push({true, L"other", L"pw"});
  EXPECT_TRUE(session.Login(true, false, L""));
  EXPECT_EQ(Wide(session.GetUserName()), L"other");
  EXPECT_EQ(Wide(session.GetLoginHash()), Wide(CStoreSession::MakeLoginHash(L"other", L"pw")));
}

TEST_F(CStoreSessionRequests, UnicodeAccountSignsInWithItsUtf8Hash) {
  CStoreSession session;
  Open(session, L"unicode");
  prompt_.PushAccount(ovdltest::kUnicodeAccount);
  OVIntArray ids;
  ASSERT_TRUE(session.GetDownloadList(ids));
  ASSERT_EQ(ids.GetCount(), 1);
  session.MarkTrack(ids[0], false);  // the order-complete hash holds the name's UTF-8 bytes
  EXPECT_TRUE(session.FindOrder(5002)->IsComplete());
}

TEST_F(CStoreSessionRequests, OrderCompleteHashAndRefusals) {
  CStoreSession session;
  Open(session, L"basic");
  session.SetCredentials(kBasicAccount.userName, kBasicAccount.password);
  EXPECT_FALSE(session.OrderComplete(0));
  EXPECT_FALSE(session.OrderComplete(4711));  // an order the account does not have: "..0..\n"
  EXPECT_TRUE(session.OrderComplete(5001));
  // A wrong hash (another account's) is refused by the service.
  session.SetCredentials(L"listener", L"not the password");
  EXPECT_FALSE(session.OrderComplete(5002));
}

// The product data of the program as built, whose order-complete salt the store knows
// too: the program completes its orders against the local store.
class CStoreSessionShippedSalt : public CStoreSessionRequests {
 protected:
  static std::wstring ShippedSalt() {
    wchar_t salt[64] = {};
    GetPrivateProfileStringW(L"Store", L"OrderCompleteSalt", L"", salt, 64,
                             (ovtest::ModuleFolder() + L"ProductData.ini").c_str());
    return salt;
  }
  std::string ExtraProductData() override { return "[Store]\nOrderCompleteSalt=" + ovdltest::Utf8(ShippedSalt()) + "\n"; }
};

TEST_F(CStoreSessionShippedSalt, TheStoreAcceptsTheReportOfTheProgramAsBuilt) {
  ASSERT_EQ(ShippedSalt().size(), 31u);
  ASSERT_NE(ShippedSalt(), ovdltest::FixtureText(L"store_salt.txt"));
  const struct {
    const wchar_t* scenario;
    ovdltest::Account account;
    int orderId;
  } cases[] = {{L"basic", kBasicAccount, 5001}, {L"unicode", ovdltest::kUnicodeAccount, 5002}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.scenario));
    CStoreSession session;
    Open(session, c.scenario);
    session.SetCredentials(c.account.userName, c.account.password);
    EXPECT_TRUE(session.OrderComplete(c.orderId));
  }
}

TEST_F(CStoreSessionRequests, SwitchedOffReportsCountWithoutARequest) {
  ovmodtest::WriteTextFile(installFolder_ + L"Quavera.xml",
                           "<Quavera><Token>" + ovdltest::Utf8(ovdltest::FixtureText(L"store_token.txt")) +
                               "</Token><CloseOrders>0</CloseOrders></Quavera>");
  CStoreSession session;
  // The override file names no address: the built-in one stays, which no test reaches;
  // so the report must be accepted without any request.
  session.SetCredentials(kBasicAccount.userName, kBasicAccount.password);
  EXPECT_TRUE(session.GetBaseURL().BeginsWith(L"https://www."));
  EXPECT_FALSE(session.GetCloseOrders());
  EXPECT_TRUE(session.OrderComplete(5001));
}

TEST_F(CStoreSessionRequests, CertificatesAreAlwaysVerified) {
  CStoreSession session;
  Open(session, L"basic", ovtest::ServerPort::kHttpsUntrusted);
  prompt_.PushAccount(kBasicAccount);
  OVIntArray ids;
  EXPECT_FALSE(session.GetDownloadList(ids));
  EXPECT_EQ(session.GetInfoValue(L"IGNORE UNKNOWN CERTIFICATE").GetLength(), 0);
  EXPECT_EQ(session.GetOrderCount(), 0);
}

TEST_F(CStoreSessionRequests, CancelStopsTheDownloadListAtItsNextTurn) {
  CStoreSession session;
  Open(session, L"basic");
  prompt_.Push({true, L"listener", L"wrong"});
  prompt_.PushAccount(kBasicAccount);
  prompt_.SetDuringCall([&] { session.Cancel(); });
  OVIntArray ids;
  EXPECT_FALSE(session.GetDownloadList(ids));
  EXPECT_EQ(prompt_.Calls().size(), 1u);
  // The next list starts afresh.
  ASSERT_TRUE(session.GetDownloadList(ids));
  EXPECT_EQ(ids.GetCount(), 4);
}

TEST_F(CStoreSessionRequests, CancellingACheckNeverAbortsAWorkersReport) {
  // The progress box's Cancel is meant for the check for new downloads. A download of an
  // earlier check that completes its order meanwhile reports it from its worker; the
  // cancel must not cut that report off (the order would stay open for this run).
  CStoreSession session;
  Open(session, L"slowreport");  // the service takes 3 s to answer a report
  prompt_.PushAccount(ovdltest::kUnicodeAccount);
  OVIntArray ids;
  ASSERT_TRUE(session.GetDownloadList(ids));
  ASSERT_EQ(Ids(ids), (std::vector<int>{1}));
  std::thread worker([&] { session.MarkTrack(1, false); });
  Sleep(1000);  // the report is on its way
  session.Cancel();
  worker.join();
  EXPECT_TRUE(session.FindOrder(5002)->IsComplete());
  // The check that was cancelled is still cancelled.
  EXPECT_TRUE(session.GetAbortFlag()->IsSet());
}

TEST_F(CStoreSessionRequests, WorkersReportWhileTheInterfaceThreadChecks) {
  // Two workers mark the tracks of the first order while this thread asks for the list
  // again and again: the requests share the one loader one at a time, and the records
  // stay whole.
  CStoreSession session;
  Open(session, L"basic");
  prompt_.PushAccount(kBasicAccount);
  OVIntArray ids;
  ASSERT_TRUE(session.GetDownloadList(ids));
  std::thread first([&] {
    session.MarkTrack(1, false);
    session.MarkTrack(3, false);
  });
  std::thread second([&] {
    session.MarkTrack(2, false);
    session.MarkTrack(4, false);
  });
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(session.GetDownloadList(ids));
  first.join();
  second.join();
  EXPECT_TRUE(session.FindOrder(5001)->IsComplete());
  ASSERT_TRUE(session.GetDownloadList(ids));
  EXPECT_EQ(session.GetOrderCount(), 2);
}

TEST_F(CStoreSessionRequests, NeitherPasswordNorHashReachesTheLog) {
  OVLogService* log = GetLogService(true);
  ASSERT_NE(log, nullptr);
  log->SetLevel(0x7FFFFFFF, 0, false);
  OVLogListener listener(-1);
  CStoreSession session;
  Open(session, L"basic");
  prompt_.PushAccount(kBasicAccount);
  OVIntArray ids;
  ASSERT_TRUE(session.GetDownloadList(ids));
  session.MarkTrack(1, false);
  const std::wstring hash = Wide(session.GetLoginHash());
  for (int i = 0; i < listener.GetLines().GetCount(); ++i) {
    const std::wstring line = Wide(listener.GetLines().Get(i));
    EXPECT_EQ(line.find(L"Open Sesame 7"), std::wstring::npos) << ovmodtest::Narrow(line);
    EXPECT_EQ(line.find(hash), std::wstring::npos) << ovmodtest::Narrow(line);
  }
}

}  // namespace
