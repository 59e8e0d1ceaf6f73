// The web-service base address and its override file.

#include "core/OVXMLDoc.h"
#include "downloader/settings/DownloaderProductValues.h"
#include "downloader/store/CStoreSession.h"
#include "downloader/store/StoreReplies.h"
#include "system/diagnostics/OVTraceScope.h"
#include "system/paths/OVPaths.h"
#include "system/paths/OVSpecialFolders.h"

namespace {

// The store web service's script folder. The two slashes after the host are the
// service's own: script names are appended directly after the last one.
constexpr wchar_t kBuiltInBaseURL[] = L"https://www.quavera.example//scripts/";
constexpr wchar_t kBaseUrlLogTag[] = L"CStoreSession::GetBaseURL";

// The host part of an address, for the log (never its user part or query).
OVString HostOf(const OVString& url) {
  OVString host = url;
  const int scheme = host.Find(L"://");
  if (scheme >= 0) host.RemoveLeft(scheme + 3);
  host.RemoveAfter(L'/', true);
  host.RemoveAfter(L'?', true);
  const int at = host.ReverseFind(L'@');
  if (at >= 0) host.RemoveLeft(at + 1);
  return host;
}

}  // namespace

void CStoreSession::SetBaseURLForTesting(const OVString& url) {
  OVLock lock(baseLock_);
  baseURL_ = url;
}

OVString CStoreSession::GetBaseURL() {
  OVLock lock(baseLock_);
  if (!baseURL_.IsEmpty()) {
    OVString copy;
    copy.FromStringUnshared(baseURL_, true);
    return copy;
  }
  baseURL_ = kBuiltInBaseURL;

  OVXMLDoc doc;
  const OVString path = GetProgramFolder() + OVString(kOverrideFileName);
  if (!GetProgramFolder().IsEmpty() && doc.LoadFile(path.GetText())) {
    const StoreOverride found = ReadStoreOverride(doc, GetDownloaderProductValue(kStoreOverrideTokenPath));
    if (found.counts) {
      if (!found.webServiceURL.IsEmpty()) {
        // The account's name and hash travel in every request: an address that would send
        // them in the clear, or that is no URL at all, is refused.
        if (found.webServiceURL.BeginsWith(L"https://", true) && IsValidURL(found.webServiceURL)) {
          baseURL_ = found.webServiceURL;
          TraceLog(1, kBaseUrlLogTag, L"web-service address replaced by %s: host %s", kOverrideFileName,
                   HostOf(baseURL_));
        } else {
          TraceLog(1, kBaseUrlLogTag, L"%s: a web-service address that is not an https URL is ignored",
                   kOverrideFileName);
        }
      }
      if (found.clearCloseOrders) closeOrders_.store(false);
    }
  }
  OVString copy;
  copy.FromStringUnshared(baseURL_, true);
  return copy;
}
