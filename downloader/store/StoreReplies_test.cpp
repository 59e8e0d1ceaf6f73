// The readers of the store's replies and of the override file, over the replies the
// local test server sends (fixtures made from testing/server/ov_test_store.py) and
// through the mutation sweep.

#include "downloader/store/StoreReplies.h"

#include <gtest/gtest.h>

#include <string>

#include "downloader/DownloaderTestSupport.h"
#include "downloader/store/CStoreSession.h"
#include "testing/OVMutations.h"
#include "testing/OVTestStrings.h"

using ovtest::Wide;

namespace {

OVXMLDoc ParsedFixture(const std::wstring& name) {
  OVXMLDoc doc;
  // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. A fixture
  // that does not parse is reported, and the document is returned all the same.
  EXPECT_TRUE(ParseStoreXml(OVString(ovdltest::FixtureText(name).c_str()), doc)) << ovmodtest::Narrow(name);
  return doc;
}

TEST(StoreReplies, OpenOrdersForms) {
  OVIntArray ids;
  // The starting text makes it visible that a reply with an order leaves the error text untouched.
  OVString error = L"before";
  OVXMLDoc order = ParsedFixture(L"store_open_orders_order.xml");
  ASSERT_EQ(ReadOpenOrdersReply(order, ids, error), StoreOpenOrders::kOrders);
  ASSERT_EQ(ids.GetCount(), 1);
  EXPECT_EQ(ids[0], 5001);
  EXPECT_EQ(Wide(error), L"before");

  OVXMLDoc none = ParsedFixture(L"store_open_orders_noorder.xml");
  EXPECT_EQ(ReadOpenOrdersReply(none, ids, error), StoreOpenOrders::kNoOrder);
  // The array still held 5001 from the call before, so 0 shows that the reader empties it and does
  // not only add to it.
  EXPECT_EQ(ids.GetCount(), 0);

  OVXMLDoc failed = ParsedFixture(L"store_open_orders_error.xml");
  EXPECT_EQ(ReadOpenOrdersReply(failed, ids, error), StoreOpenOrders::kError);
  EXPECT_EQ(Wide(error), L"Your account is locked.  Call us.");

  // Anything else is an error without a text, so the next prompt shows the default.
  OVXMLDoc other;
  // The "order" element sits one level down here. ReadOpenOrdersReply searches the top level and
  // enters nothing, so it finds neither an order nor an error.
  ASSERT_TRUE(ParseStoreXml(L"<orders><order>1</order></orders>", other));
  EXPECT_EQ(ReadOpenOrdersReply(other, ids, error), StoreOpenOrders::kError);
  EXPECT_EQ(Wide(error), L"");
  // Two open orders in one reply do not parse: one order per reply.
  EXPECT_FALSE(ParseStoreXml(L"<order>1</order><order>2</order>", other));
}

TEST(StoreReplies, OpenOrdersErrorTextPastTheLimitIsEmpty) {
  // A text longer than the limit is not shown, so the next prompt shows the default.
  const struct {
    const char* name;
    int length;
    bool kept;
  } cases[] = {
      {"at the limit", kStoreMaxFieldLength, true},
      {"one past the limit", kStoreMaxFieldLength + 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // "Refused. " has 9 characters, so filling up with length - 9 gives exactly c.length: 65536 is
    // kept, 65537 comes back empty.
    const std::wstring text = L"Refused. " + std::wstring(static_cast<size_t>(c.length) - 9, L'x');
    OVXMLDoc doc;
    ASSERT_TRUE(ParseStoreXml(OVString((L"<error>" + text + L"</error>").c_str()), doc));
    OVIntArray ids;
    OVString error = L"before";
    EXPECT_EQ(ReadOpenOrdersReply(doc, ids, error), StoreOpenOrders::kError);
    EXPECT_EQ(error.GetLength(), c.kept ? c.length : 0);
    if (c.kept) {
      // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts of 65536 characters
      // on a failure.
      EXPECT_TRUE(Wide(error) == text);
    }
  }
}

// Compares every field of the served tracks with separately kept expectations. The album's genre,
// artist name, year and artwork are checked on each track, since ReadTrack copies them there and
// no album record outlives the reading.
TEST(StoreReplies, EveryTrackRecordOfTheServedReplies) {
  for (int orderId : {5001, 5002, 5003}) {
    SCOPED_TRACE(orderId);
    OVXMLDoc doc = ParsedFixture(L"store_order_tracks_" + std::to_wstring(orderId) + L".xml");
    CStoreSession session;
    CStoreOrder order(&session, orderId);
    order.AddTrack();  // a track left from before goes
    ASSERT_TRUE(ReadOrderTracksReply(doc, order));

    const auto expected = ovdltest::ExpectedTracks(orderId);
    ASSERT_EQ(order.GetTrackCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < order.GetTrackCount(); ++i) {
      SCOPED_TRACE(i);
      const CStoreTrack& track = *order.GetTrackAt(i);
      auto field = [&](const wchar_t* name) { return expected[static_cast<size_t>(i)].at(name); };
      // The leftover track took id 1, and removing it does not give the id back, so the track at
      // index 0 has id 2.
      EXPECT_EQ(track.trackId, i + 2);
      EXPECT_EQ(track.order, &order);
      EXPECT_EQ(Wide(track.path), field(L"path"));
      EXPECT_EQ(Wide(track.file_name), field(L"file_name"));
      // The expected records hold texts, so the numbers are turned into decimal text for the
      // comparison.
      EXPECT_EQ(std::to_wstring(track.size), field(L"size"));
      EXPECT_EQ(Wide(track.valbum_title), field(L"valbum_title"));
      EXPECT_EQ(Wide(track.vsong_title), field(L"vsong_title"));
      EXPECT_EQ(std::to_wstring(track.duration), field(L"duration"));
      EXPECT_EQ(Wide(track.format), field(L"format"));
      EXPECT_EQ(Wide(track.convert), field(L"convert"));
      EXPECT_EQ(std::to_wstring(track.track_number), field(L"track_number"));
      EXPECT_EQ(Wide(track.uits_metadata), field(L"uits_metadata"));
      EXPECT_EQ(Wide(track.genre), field(L"genre"));
      EXPECT_EQ(Wide(track.artist_name), field(L"artist_name"));
      EXPECT_EQ(Wide(track.year), field(L"year"));
      EXPECT_EQ(Wide(track.artwork), field(L"artwork"));
      EXPECT_EQ(std::to_wstring(track.kind), field(L"kind"));
      EXPECT_EQ(Wide(track.sampling_frequency), field(L"sampling_frequency"));
      EXPECT_FALSE(track.done.load());
    }
  }
}

TEST(StoreReplies, OrderTracksShapes) {
  // The frame of order_master with order_detail inside it is required, and its absence refuses the
  // reply. Below that frame a missing part is a valid answer with fewer tracks. A bare "<track/>"
  // still counts as one track, whose texts are all empty.
  const struct {
    const char* name;
    const wchar_t* text;
    bool result;
    int tracks;
  } cases[] = {
      {"no order_detail", L"<order_master><albums/></order_master>", false, 0},
      {"order_detail not inside", L"<order_master/>", false, 0},
      {"no albums", L"<order_master><order_detail/></order_master>", true, 0},
      {"album without tracks", L"<order_master><order_detail><albums><album><genre>x</genre></album></albums>"
                               L"</order_detail></order_master>",
       true, 0},
      {"empty track", L"<order_master><order_detail><albums><album><tracks><track/></tracks></album></albums>"
                      L"</order_detail></order_master>",
       true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OVXMLDoc doc;
    ASSERT_TRUE(ParseStoreXml(c.text, doc));
    CStoreSession session;
    CStoreOrder order(&session, 1);
    EXPECT_EQ(ReadOrderTracksReply(doc, order), c.result);
    EXPECT_EQ(order.GetTrackCount(), c.tracks);
  }
  // A track without "size" reads the integer value of an empty text, not the initial -1.
  OVXMLDoc doc;
  ASSERT_TRUE(ParseStoreXml(L"<order_master><order_detail><albums><album><tracks><track><format>alac</format>"
                            L"</track></tracks><sampling_frequency>48k</sampling_frequency></album></albums>"
                            L"</order_detail></order_master>",
                            doc));
  CStoreSession session;
  CStoreOrder order(&session, 1);
  ASSERT_TRUE(ReadOrderTracksReply(doc, order));
  EXPECT_EQ(order.GetTrackAt(0)->size, 0);
  EXPECT_EQ(order.GetTrackAt(0)->kind, 2);
  // The album does give "48k", but "alac" is kind 2, and only kind 1 takes the frequency over from
  // the album.
  EXPECT_EQ(Wide(order.GetTrackAt(0)->sampling_frequency), L"");
}

TEST(StoreReplies, LimitsRefuseTheWholeReply) {
  std::wstring text = L"<order_master><order_detail><albums><album><tracks><track><path>";
  // One character past the limit. ReadTrack refuses the path only after AddTrack has put the track
  // into the order, so the count of 0 below shows that ReadOrderTracksReply took it out again.
  text += std::wstring(kStoreMaxFieldLength + 1, L'a');
  text += L"</path></track></tracks></album></albums></order_detail></order_master>";
  OVXMLDoc doc;
  ASSERT_TRUE(ParseStoreXml(text.c_str(), doc));
  CStoreSession session;
  CStoreOrder order(&session, 1);
  EXPECT_FALSE(ReadOrderTracksReply(doc, order));
  EXPECT_EQ(order.GetTrackCount(), 0);

  std::wstring many = L"<order_master><order_detail><albums><album><tracks>";
  // The <= makes 10001 elements. The first 10000 are added and the next one fails the count check,
  // so a count of 0 means that a full order was emptied and not left cut off at the limit.
  for (int i = 0; i <= kStoreMaxTracksPerOrder; ++i) many += L"<track/>";
  many += L"</tracks></album></albums></order_detail></order_master>";
  ASSERT_TRUE(ParseStoreXml(many.c_str(), doc));
  EXPECT_FALSE(ReadOrderTracksReply(doc, order));
  EXPECT_EQ(order.GetTrackCount(), 0);
}

TEST(StoreReplies, OrderCompleteAnswer) {
  // The refused replies each stray from the accepted one in a single way, apart from the empty
  // one: a carriage return, no line feed, a second line feed, another digit, a leading blank. This
  // pins down that the reply is not trimmed before it is compared.
  const struct {
    const wchar_t* reply;
    bool accepted;
  } cases[] = {{L"..1..\n", true},   {L"..1..\r\n", false}, {L"..1..", false}, {L"..1..\n\n", false},
               {L"..0..\n", false},  {L"", false},          {L" ..1..\n", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.reply));
    EXPECT_EQ(IsOrderCompleteAccepted(c.reply), c.accepted);
  }
}

// Every reader over every prefix and bit flip of a served reply's bytes: nothing may
// crash or hang, and whatever is read stays inside the limits.
void SweepBytes(const std::wstring& fixture, const std::function<void(OVXMLDoc&)>& read) {
  const std::vector<uint8_t> bytes = ovtest::ReadFileBytes(ovtest::FixturePath(fixture));
  // An empty fixture would leave the sweep with nothing worth changing, and it could pass without
  // testing anything.
  ASSERT_FALSE(bytes.empty());
  ovtest::ForEachMutation(bytes, [&](const std::vector<uint8_t>& mutated) {
    OVString text;
    text.FromBytes(mutated.data(), static_cast<int>(mutated.size()), 2, false);
    OVXMLDoc doc;
    // The result is left unused so that the reader also runs on a document that failed to parse.
    // Readers must cope with that state, not only with well-formed input.
    ParseStoreXml(text, doc);
    read(doc);
  });
}

TEST(StoreReplies, MutationSweep_OpenOrders) {
  for (const wchar_t* name : {L"store_open_orders_order.xml", L"store_open_orders_error.xml"}) {
    SCOPED_TRACE(ovmodtest::Narrow(name));
    SweepBytes(name, [](OVXMLDoc& doc) {
      OVIntArray ids;
      OVString error;
      ReadOpenOrdersReply(doc, ids, error);
      // A well-formed document has a single root, and only top-level "order" elements are read, so
      // no change to the bytes can yield a second id.
      EXPECT_LE(ids.GetCount(), 1);
      EXPECT_LE(error.GetLength(), kStoreMaxFieldLength);
    });
  }
}

TEST(StoreReplies, MutationSweep_OrderTracks) {
  // One session serves the whole sweep, so track ids keep growing from one mutation to the next.
  // The order is made anew inside the callback, which keeps the track counts of the mutations
  // apart.
  CStoreSession session;
  SweepBytes(L"store_order_tracks_5002.xml", [&](OVXMLDoc& doc) {
    CStoreOrder order(&session, 5002);
    if (ReadOrderTracksReply(doc, order)) {
      // A cut or a flipped bit may lose a track, but it is not expected to make a second one.
      EXPECT_LE(order.GetTrackCount(), 1);
    } else {
      // A refusal must leave the order empty even when the fault comes after a track was already
      // added.
      EXPECT_EQ(order.GetTrackCount(), 0);
    }
  });
}

TEST(StoreReplies, MutationSweep_OverrideFile) {
  const std::string token = ovdltest::Utf8(ovdltest::FixtureText(L"store_token.txt"));
  const std::string file = "<?xml version=\"1.0\"?>\n<Quavera><Token>" + token +
                           "</Token><WebServiceURL>https://a.example/</WebServiceURL><CloseOrders>0</CloseOrders>"
                           "</Quavera>\n";
  OVXMLDoc good;
  // Copying char by char into a wide string keeps the text only as long as it is ASCII. The
  // unchanged file has to parse and count before the sweep, or a mistake in the text built above
  // would go unnoticed, because the sweep checks only files that do not count.
  ASSERT_TRUE(good.ParseString(OVString(std::wstring(file.begin(), file.end()).c_str())));
  const StoreOverride read = ReadStoreOverride(good, OVString(std::wstring(token.begin(), token.end()).c_str()));
  EXPECT_TRUE(read.counts);
  EXPECT_TRUE(read.clearCloseOrders);
  ovtest::ForEachMutation(file, [&](const std::string& mutated) {
    OVXMLDoc doc;
    doc.ParseString(OVString(std::wstring(mutated.begin(), mutated.end()).c_str()));
    const StoreOverride found = ReadStoreOverride(doc, OVString(std::wstring(token.begin(), token.end()).c_str()));
    // A changed file may still count: flipping one bit of a letter in the token can change just
    // its case, which the comparison ignores, and damage inside the address leaves the token
    // whole. So the check goes one way only: a file that does not count must bring neither an
    // address nor a cleared flag.
    if (!found.counts) {
      EXPECT_FALSE(found.clearCloseOrders);
      EXPECT_TRUE(found.webServiceURL.IsEmpty());
    }
  });
  // An empty token never lets a file count.
  EXPECT_FALSE(ReadStoreOverride(good, OVString()).counts);
}

}  // namespace
