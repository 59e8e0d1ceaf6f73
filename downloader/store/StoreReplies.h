#pragma once
// Readers of what the store's web service and the override file say: the open-orders
// reply, the order-tracks reply, the order-complete answer and "Quavera.xml". They read
// parsed documents (ParseStoreXml turns reply text into one the way the loader does) and
// fill the store client's records; the network is the client's business.
//
// Open-orders reply: the root is "order" (an order id as decimal text), "noorder" (no
// open order) or "error" (the message for the person). One order per reply: a document
// with two roots does not parse, so a service with several open orders names one per
// request and the next check asks again.
// Order-tracks reply: order_master / order_detail / albums / album* with the album texts
// (artwork, genre, year, artist_name, sampling_frequency, the first child of each name)
// and tracks / track* with path, file_name, size, valbum_title, vsong_title, duration,
// format, convert, track_number and uits_metadata; a missing element reads as empty.
//
// Limits (a reply past them is refused as a whole, as an unreadable one is): at most
// kStoreMaxReplyBytes of reply, kStoreMaxTracksPerOrder tracks in an order and
// kStoreMaxFieldLength characters in any one text.
//
// Threading: any thread; each call works on its own document.

#include "core/OVArray.h"
#include "core/OVString.h"
#include "core/OVXMLDoc.h"

class CStoreOrder;

constexpr int kStoreMaxReplyBytes = 8 << 20;
constexpr int kStoreMaxTracksPerOrder = 10000;
constexpr int kStoreMaxFieldLength = 65536;

// Every "<br>" becomes a blank, then the text is parsed; false when it is not a
// well-formed document.
bool ParseStoreXml(const OVString& text, OVXMLDoc& doc);

enum class StoreOpenOrders {
  kOrders,    // orderIds holds the ids of the "order" elements, in order
  kNoOrder,   // a "noorder" element
  kError,     // neither: errorText is the first "error" element's text (may be empty)
};
// orderIds is emptied first; errorText is set only for kError.
StoreOpenOrders ReadOpenOrdersReply(OVXMLDoc& doc, OVIntArray& orderIds, OVString& errorText);

// Empties the order's tracks, then adds one track per "track" element (each through
// CStoreOrder::AddTrack, so each gets the session's next id). False, with the order left
// empty, when the reply lacks order_master with order_detail or breaks a limit. A reply
// without albums or tracks is true with no track.
bool ReadOrderTracksReply(OVXMLDoc& doc, CStoreOrder& order);

// The order-complete answer: exactly "..1..\n", compared without regard to case.
bool IsOrderCompleteAccepted(const OVString& reply);

// What an override file asks for. counts: the file has the root "Quavera" and its
// "Token" equals token (ignoring case; never an empty token).
struct StoreOverride {
  bool counts = false;
  OVString webServiceURL;     // as written (empty: keep the address)
  bool clearCloseOrders = false;  // "CloseOrders" holds a text that is not a true value
};
StoreOverride ReadStoreOverride(OVXMLDoc& doc, const OVString& token);
