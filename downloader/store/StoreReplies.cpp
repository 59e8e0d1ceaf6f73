/*
 * Turns parsed XML from the store's service and the override file into order ids, track records
 * and settings. A document carries one current position: each XML reader resets it, FindElement
 * moves it along a level, EnterElement goes down and LeaveElement comes back up, so the two must
 * stay paired inside the loops. Tracks are read through ReadOrderTracksReply, ReadAlbums and
 * ReadTrack, and a limit broken at the bottom travels up as false until the top empties the order.
 */
#include "downloader/store/StoreReplies.h"

#include "core/OVDateTime.h"
#include "downloader/store/CStoreSession.h"

namespace {

// The text of the first child of that name of the current element; false when it is
// longer than a field may be.
bool ReadChildText(OVXMLDoc& doc, const wchar_t* name, OVString& out) {
  // out is set even when the answer is false, so the caller has to discard it then. A text of
  // exactly kStoreMaxFieldLength characters still passes.
  out = doc.FindChildText(name);
  return out.GetLength() <= kStoreMaxFieldLength;
}

// The texts of the current album element.
struct AlbumTexts {
  OVString artwork;
  OVString genre;
  OVString year;
  OVString artist_name;
  OVString sampling_frequency;
};

// Has to run before the album is entered, while it is still the current element whose children
// FindChildText searches.
bool ReadAlbumTexts(OVXMLDoc& doc, AlbumTexts& album) {
  return ReadChildText(doc, L"artwork", album.artwork) && ReadChildText(doc, L"genre", album.genre) &&
         ReadChildText(doc, L"year", album.year) && ReadChildText(doc, L"artist_name", album.artist_name) &&
         ReadChildText(doc, L"sampling_frequency", album.sampling_frequency);
}

// Fills a new track from the current track element; false past a limit.
bool ReadTrack(OVXMLDoc& doc, const AlbumTexts& album, CStoreTrack& track) {
  OVString size;
  OVString duration;
  OVString number;
  // The first overlong text stops the reading and leaves the track partly filled;
  // ReadOrderTracksReply then empties the order, so no such record stays. The three numbers are
  // read as texts first and so fall under the same limit.
  if (!ReadChildText(doc, L"path", track.path) || !ReadChildText(doc, L"file_name", track.file_name) ||
      !ReadChildText(doc, L"size", size) || !ReadChildText(doc, L"valbum_title", track.valbum_title) ||
      !ReadChildText(doc, L"vsong_title", track.vsong_title) || !ReadChildText(doc, L"duration", duration) ||
      !ReadChildText(doc, L"format", track.format) || !ReadChildText(doc, L"convert", track.convert) ||
      !ReadChildText(doc, L"track_number", number) ||
      !ReadChildText(doc, L"uits_metadata", track.uits_metadata)) {
    return false;
  }
  track.size = size.ToInt64();
  track.duration = OVDateTime::ParseDurationSeconds(duration.GetText());
  track.track_number = number.ToInt();
  track.genre = album.genre;
  track.artist_name = album.artist_name;
  track.year = album.year;
  track.artwork = album.artwork;
  track.kind = CStoreTrack::KindOfFormat(track.format);
  // For other kinds the field stays empty: an "alac" track in an album with "48k" gets no
  // frequency.
  if (track.kind == 1) track.sampling_frequency = album.sampling_frequency;
  return true;
}

// Reads every album of the entered "albums" level; false past a limit.
bool ReadAlbums(OVXMLDoc& doc, CStoreOrder& order) {
  while (doc.FindElement(L"album")) {
    AlbumTexts album;
    if (!ReadAlbumTexts(doc, album)) return false;
    // Nothing was entered here, so LeaveElement must be skipped as well, or it would leave the
    // albums level itself.
    if (!doc.EnterElement()) continue;
    if (doc.FindElement(L"tracks") && doc.EnterElement()) {
      while (doc.FindElement(L"track")) {
        // Tested before adding, over all albums of the order: track 10000 is still taken, and one
        // more refuses the reply.
        if (order.GetTrackCount() >= kStoreMaxTracksPerOrder) return false;
        if (!ReadTrack(doc, album, *order.AddTrack())) return false;
      }
      doc.LeaveElement();
    }
    doc.LeaveElement();
  }
  return true;
}

}  // namespace

bool ParseStoreXml(const OVString& text, OVXMLDoc& doc) {
  // An unclosed "<br>" inside a message would otherwise keep the reply from being well-formed.
  OVString work = text;
  work.Replace(L"<br>", L" ");
  return doc.ParseString(work);
}

StoreOpenOrders ReadOpenOrdersReply(OVXMLDoc& doc, OVIntArray& orderIds, OVString& errorText) {
  orderIds.RemoveAll(true);
  doc.ResetPosition();
  if (doc.FindElement(L"order")) {
    do {
      orderIds.Add(doc.GetCurrentElementText().ToInt());
    } while (doc.FindElement(L"order"));
    return StoreOpenOrders::kOrders;
  }
  if (doc.FindElement(L"noorder")) return StoreOpenOrders::kNoOrder;
  errorText = doc.FindElementText(L"error");
  // An overlong message is dropped, not cut, and the result is still kError.
  if (errorText.GetLength() > kStoreMaxFieldLength) errorText.Empty();
  return StoreOpenOrders::kError;
}

bool ReadOrderTracksReply(OVXMLDoc& doc, CStoreOrder& order) {
  order.RemoveAllTracks();
  doc.ResetPosition();
  if (!doc.FindElement(L"order_master") || !doc.EnterElement() || !doc.FindElement(L"order_detail") ||
      !doc.EnterElement()) {
    return false;
  }
  // Only a false from ReadAlbums refuses the reply; when "albums" is missing or cannot be entered,
  // the condition stops early and the order is simply empty.
  if (doc.FindElement(L"albums") && doc.EnterElement() && !ReadAlbums(doc, order)) {
    order.RemoveAllTracks();
    return false;
  }
  return true;
}

bool IsOrderCompleteAccepted(const OVString& reply) {
  // Both tests must hold, so one more line feed is enough for a refusal.
  return reply.CompareNoCase(CStoreSession::kOrderCompleteAnswer) == 0 &&
         reply.GetLength() == WideTextLength(CStoreSession::kOrderCompleteAnswer);
}

StoreOverride ReadStoreOverride(OVXMLDoc& doc, const OVString& token) {
  StoreOverride result;
  doc.ResetPosition();
  if (token.IsEmpty() || !doc.FindElement(L"Quavera")) return result;
  OVString fileToken = doc.FindChildText(L"Token");
  // Every early return hands back the defaults, so a file that does not count carries no setting.
  if (fileToken.IsEmpty() || fileToken.CompareNoCase(token) != 0) return result;
  result.counts = true;
  result.webServiceURL = doc.FindChildText(L"WebServiceURL");
  const OVString closeOrders = doc.FindChildText(L"CloseOrders");
  // Emptiness is tested apart from ToBool, so a missing or empty element keeps the setting while
  // "0" or "No" clears it.
  result.clearCloseOrders = !closeOrders.IsEmpty() && !closeOrders.ToBool();
  return result;
}
