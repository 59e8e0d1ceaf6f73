// The requests of the store client: sign-in, download list, open orders, order tracks,
// order complete, track marking and cancelling.

#include "core/OVEncoding.h"
#include "core/OVXMLDoc.h"
#include "downloader/settings/DownloaderProductValues.h"
#include "downloader/store/CStoreSession.h"
#include "downloader/store/MD5Digest.h"
#include "downloader/store/StoreReplies.h"
#include "system/diagnostics/OVTraceScope.h"
#include "system/modules/OVBridges.h"
#include "system/transfers/OVUrlParameters.h"

OVString CStoreSession::MakeRequestURL(const wchar_t* script, const wchar_t* const* namesAndValues, int pairs) {
  OVString url = GetBaseURL() + OVString(script);
  for (int i = 0; i < pairs; ++i) SetUrlParameter(url, namesAndValues[2 * i], namesAndValues[2 * i + 1]);
  return url;
}

namespace {

constexpr wchar_t kOrderCompleteTag[] = L"CStoreSession::OrderComplete";

}  // namespace

bool CStoreSession::LoadReply(const OVString& url, OVXMLDoc& doc) {
  OVLock request(requestLock_);
  SetMaxSize(kStoreMaxReplyBytes, true);
  if (LoadXml(OVFilename(url), &doc, kEncodingUtf8)) return true;
  // No answer at all (no connection, no reply in time, a certificate refused) or a
  // server's error: the store is out of reach. A reply it did give, however unreadable,
  // is the service's word and goes to the sign-in as before.
  const OVString& status = GetStatusCode();
  if (!IsAbortRequested() && (status.IsEmpty() || status.ToInt() >= 500)) listFailure_ = ListFailure::kStoreUnreachable;
  return false;
}

OVString CStoreSession::MakeOrderCompleteHash(int orderId) const {
  OVString joined = GetDownloaderProductValue(kOrderCompleteSaltPath);
  if (joined.IsEmpty()) return OVString();
  {
    OVLock lock(recordsLock_);
    joined += userName_;
    joined += loginHash_;
  }
  joined += OVString(orderId);
  OVString hash = MD5OfString(joined, kMD5Hex);
  hash.MakeLower();
  return hash;
}

bool CStoreSession::Login(bool force, bool clearHashOnCancel, const OVString& errorText) {
  if (!force && HasCredentials()) return true;
  OVString userName = GetUserName();
  OVString password;
  const bool confirmed =
      prompt_ != nullptr &&
      prompt_->AskForCredentials(GetLocalizedString(L"Quavera Downloader"),
                                 GetLocalizedString(L"Please enter your Quavera username and password."),
                                 errorText, userName, password);
  if (confirmed) {
    SetCredentials(userName, password);
  } else if (clearHashOnCancel) {
    OVLock lock(recordsLock_);
    loginHash_.Empty();
  }
  return HasCredentials();
}

bool CStoreSession::GetDownloadList(OVIntArray& trackIds) {
  trackIds.RemoveAll(true);
  SetAbort(false);
  listFailure_ = ListFailure::kNone;
  bool force = false;
  OVString errorText;
  for (;;) {
    if (IsAbortRequested()) return false;
    if (!Login(force, true, errorText)) return false;
    const int heldBefore = GetOrderCount();
    if (OpenOrders(errorText)) {
      OVLock lock(recordsLock_);
      for (int i = 0; i < orders_.GetCount(); ++i) {
        CStoreOrder* order = orders_[i];
        const bool isNew = i >= heldBefore;
        for (int t = 0; t < order->GetTrackCount(); ++t) {
          CStoreTrack* track = order->GetTrackAt(t);
          if (!isNew) {
            if (!track->failed.load() || track->done.load()) continue;
            track->failed.store(false);
          }
          trackIds.Add(track->trackId);
        }
      }
      listFailure_ = ListFailure::kNone;
      return true;
    }
    if (IsAbortRequested() || listFailure_ != ListFailure::kNone) return false;
    if (failedOrderId_ != 0) {
      // The store answered with the account's orders, so the sign-in holds: asking for
      // the password again would say the account is at fault.
      listFailure_ = ListFailure::kOrderNotLoaded;
      return false;
    }
    force = true;
    if (errorText.IsEmpty()) errorText = GetLocalizedString(L"There was a problem logging in.  Please try again later.");
  }
}

bool CStoreSession::OpenOrders(OVString& errorText) {
  failedOrderId_ = 0;
  if (IsAbortRequested()) return false;
  const OVString userName = GetUserName();
  const OVString hash = GetLoginHash();
  const wchar_t* const parameters[] = {L"uid", userName.GetText(), L"hashid", hash.GetText()};
  const OVString url = MakeRequestURL(kOpenOrdersScript, parameters, 2);

  OVXMLDoc doc;
  if (!LoadReply(url, doc)) return false;
  OVIntArray orderIds;
  OVString replyError;
  switch (ReadOpenOrdersReply(doc, orderIds, replyError)) {
    case StoreOpenOrders::kOrders: {
      bool success = false;
      int failedOrderId = 0;
      for (int i = 0; i < orderIds.GetCount(); ++i) {
        const int orderId = orderIds[i];
        if (FindOrder(orderId) != nullptr) {
          success = true;
          continue;
        }
        CStoreOrder* order = new CStoreOrder(this, orderId);
        if (LoadOrderTracks(order)) {
          OVLock lock(recordsLock_);
          orders_.Add(order);
          success = true;
        } else {
          delete order;
          if (failedOrderId == 0) failedOrderId = orderId;
        }
      }
      if (success) return true;
      // No order could be taken: the reply holds no "error" element, so an earlier turn's
      // text no longer stands.
      errorText.Empty();
      failedOrderId_ = failedOrderId;
      return false;
    }
    case StoreOpenOrders::kNoOrder:
      return true;
    case StoreOpenOrders::kError:
      break;
  }
  errorText = replyError;
  return false;
}

bool CStoreSession::LoadOrderTracks(CStoreOrder* order) {
  if (order == nullptr) return false;
  order->RemoveAllTracks();
  if (IsAbortRequested()) return false;
  const OVString orderId(order->GetOrderId());
  const OVString hash = GetLoginHash();
  const wchar_t* const parameters[] = {L"oid", orderId.GetText(), L"hash", hash.GetText()};
  const OVString url = MakeRequestURL(kOrderTracksScript, parameters, 2);

  OVXMLDoc doc;
  SetTimeout(kOrderTracksTimeoutMs);
  if (!LoadReply(url, doc)) return false;
  return ReadOrderTracksReply(doc, *order);
}

bool CStoreSession::OrderComplete(int orderId) {
  if (orderId == 0) return false;
  if (!Login(false, true, OVString())) {
    TraceLog(1, kOrderCompleteTag, L"order %d not reported: nobody is signed in", orderId);
    return false;
  }
  const OVString orderText(orderId);
  const wchar_t* const orderParameter[] = {L"orderid", orderText.GetText()};
  OVString url = MakeRequestURL(kOrderCompleteScript, orderParameter, 1);
  const OVString hash = MakeOrderCompleteHash(orderId);
  SetUrlParameter(url, L"uid", hash);
  if (!GetCloseOrders()) return true;
  // Without the shared salt the service could not accept the report.
  if (hash.IsEmpty()) {
    TraceLog(1, kOrderCompleteTag, L"order %d not reported: the product data holds no order-complete salt", orderId);
    return false;
  }

  // The report comes from a download worker and goes through a loader of its own: the
  // client's loader is what the progress box of a check for new downloads cancels, and
  // a cancel that comes while a report is on its way must not cut it off. Every track
  // came from an order-tracks request, so the time-out is that request's.
  OVFileLoader reporter;
  reporter.SetTimeout(kOrderTracksTimeoutMs);
  reporter.SetMaxSize(kStoreMaxReplyBytes, true);
  OVString reply;
  if (!reporter.LoadText(OVFilename(url), reply, 0, false)) {
    TraceLog(1, kOrderCompleteTag, L"order %d: the store did not answer the report (status %s)", orderId,
             reporter.GetStatusCode().IsEmpty() ? OVString(L"none") : reporter.GetStatusCode());
    return false;
  }
  if (IsOrderCompleteAccepted(reply)) return true;
  // The store's answer is a short text of its own; its first line says what it refused.
  OVString answer = reply.Left(40);
  answer.RemoveAfter(L'\n', true);
  TraceLog(1, kOrderCompleteTag, L"order %d: the store refused the report (it answered \"%s\")", orderId, answer);
  return false;
}

CStoreSession::MarkResult CStoreSession::MarkTrack(int trackId, bool failed) {
  CStoreTrack* track = FindTrack(trackId);
  if (track == nullptr) return MarkResult::kOrderOpen;
  if (failed) {
    track->failed.store(true);
  } else {
    track->done.store(true);
  }
  CStoreOrder* order = track->order;
  if (order == nullptr || order->GetTrackCount() == 0) return MarkResult::kOrderOpen;
  if (order->IsComplete()) return MarkResult::kOrderComplete;
  for (int t = 0; t < order->GetTrackCount(); ++t) {
    if (!order->GetTrackAt(t)->done.load()) return MarkResult::kOrderOpen;
  }
  if (!OrderComplete(order->GetOrderId())) return MarkResult::kOrderNotAccepted;
  order->SetComplete();
  return MarkResult::kOrderComplete;
}

void CStoreSession::Cancel() { SetAbort(true); }
