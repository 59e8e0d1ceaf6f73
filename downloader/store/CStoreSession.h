#pragma once
// CStoreSession: the downloader's side of the store's web service. It holds the account
// (user name, password, and the login hash derived from them), the web-service base
// address with its override file, and every order and track the service reported during
// this run. It is itself the file loader through which all of its requests go.
//
// Records: the client owns its orders (CStoreOrder) and each order owns its tracks
// (CStoreTrack). Orders are appended only by the open-orders request and removed only
// all at once (ClearOrders, destruction), so a track pointer FindTrack returned stays
// valid until then. Track ids are unique over the whole run: the next id only grows.
//
// Requests (CStoreRequests.cpp): sign-in, the download list, the open-orders and
// order-tracks requests (XML replies read by StoreReplies.h), the order-complete report
// and the marking of finished tracks. They are HTTP GET requests to the base address
// followed by the script name; TLS certificates are always verified.
//
// Base address (CStoreSessionBase.cpp): the built-in HTTPS address, replaced once per run
// by "WebServiceURL" of the override file "Quavera.xml" in the installation folder, but
// only when the file repeats the override token of the product data and the address is
// an https URL (credentials never travel in the clear); a replacement is logged with its
// host. The file's "CloseOrders" can only switch the order-complete report off.
//
// Secrets: the password and the login hash are never logged or written anywhere by this
// class; the settings store keeps the saved password (CDownloaderSettings).
//
// Threading: requests come from the UI thread (sign-in, download list) and from download
// workers (order complete) at once. The client's own loader serves the UI thread's
// requests, and requestLock_ serialises them, each held for the length of one request;
// an order-complete report goes through a loader of its own, so that cancelling a check
// never aborts a worker's report. recordsLock_ guards orders_ (the array, not the
// records' fields) and the account strings, so a worker's FindTrack never walks an array
// the UI thread is growing and never reads a string being replaced. The done, failed and complete flags
// are atomics: workers set them while the UI thread reads them. Cancel may come from any
// thread. The credentials prompt runs on the thread that signs in.

#include <atomic>
#include <cstdint>

#include "core/OVArray.h"
#include "core/OVCriticalSection.h"
#include "core/OVString.h"
#include "system/transfers/OVFileLoader.h"

class CStoreSession;
class CStoreOrder;
class OVXMLDoc;

// One track of an order. The fields named after reply elements are filled by the
// order-tracks request; kind is 1 for a FLAC, WAV or AIFF delivery, else 2.
class CStoreTrack {
 public:
  int trackId = 0;
  CStoreOrder* order = nullptr;
  int kind = 0;
  OVString path;
  OVString file_name;
  int64_t size = -1;
  std::atomic<bool> done{false};
  std::atomic<bool> failed{false};
  OVString genre;
  OVString artist_name;
  OVString valbum_title;
  OVString vsong_title;
  OVString year;
  int duration = 0;
  OVString artwork;
  OVString sampling_frequency;
  OVString format;
  OVString convert;
  OVString uits_metadata;
  int track_number = 0;

  // The kind of a delivered format: 1 for "flac", "wav", "aif" and "aiff" (any case).
  static int KindOfFormat(const OVString& format);
};

// One order of the store, created by the open-orders request.
class CStoreOrder {
 public:
  CStoreOrder(CStoreSession* session, int orderId) : session_(session), orderId_(orderId) {}
  CStoreOrder(const CStoreOrder&) = delete;
  CStoreOrder& operator=(const CStoreOrder&) = delete;

  // A new track with every field at its initial value, the session's next track id and
  // this order as its order, appended to the tracks.
  CStoreTrack* AddTrack();
  // Deletes every track (the order is being filled again).
  void RemoveAllTracks() { tracks_.RemoveAll(true); }

  int GetOrderId() const { return orderId_; }
  CStoreSession* GetSession() const { return session_; }
  int GetTrackCount() const { return tracks_.GetCount(); }
  CStoreTrack* GetTrackAt(int index) const {
    return index >= 0 && index < tracks_.GetCount() ? tracks_[index] : nullptr;
  }
  bool IsComplete() const { return complete_.load(); }
  void SetComplete() { complete_.store(true); }

 private:
  CStoreSession* session_;
  int orderId_;
  OVObjArray<CStoreTrack> tracks_;
  std::atomic<bool> complete_{false};
};

// What signs a person in: the window layer shows the credentials dialog; tests answer
// from a script. Called on the thread that signs in (the UI thread, or a download worker
// reporting an order). True when the person confirmed; userName and password then hold
// what was entered.
class CStoreCredentialsPrompt {
 public:
  virtual bool AskForCredentials(const OVString& title, const OVString& prompt, const OVString& errorText,
                                 OVString& userName, OVString& password) = 0;

 protected:
  ~CStoreCredentialsPrompt() = default;
};

class CStoreSession : public OVFileLoader {
 public:
  // Script names and the reply the order-complete report must answer with.
  static constexpr const wchar_t* kOpenOrdersScript = L"openOrders.php";
  static constexpr const wchar_t* kOrderTracksScript = L"stream_xml.php";
  static constexpr const wchar_t* kOrderCompleteScript = L"orderComplete.php";
  static constexpr const wchar_t* kOrderCompleteAnswer = L"..1..\n";
  // The override file in the installation folder, and its root.
  static constexpr const wchar_t* kOverrideFileName = L"Quavera.xml";
  static constexpr int kOrderTracksTimeoutMs = 60000;

  CStoreSession();
  ~CStoreSession() override;

  // ---- Account and records (CStoreSession.cpp) ----
  // Stores both and replaces the login hash with MakeLoginHash of them.
  void SetCredentials(const OVString& userName, const OVString& password);
  // Lower-case hex MD5 of the UTF-8 bytes of user name followed by password.
  static OVString MakeLoginHash(const OVString& userName, const OVString& password);
  OVString GetUserName() const;
  OVString GetPassword() const;
  OVString GetLoginHash() const;
  // User name, password and login hash are all non-empty.
  bool HasCredentials() const;
  // The first track with that id over all orders in order, or null.
  CStoreTrack* FindTrack(int trackId);
  CStoreOrder* FindOrder(int orderId);
  // Deletes every order with its tracks; the next track id is kept.
  void ClearOrders();
  int GetOrderCount() const;
  CStoreOrder* GetOrderAt(int index) const;
  // The id the next track gets, then one more (called by CStoreOrder::AddTrack).
  int TakeNextTrackId() { return nextTrackId_.fetch_add(1); }
  bool GetCloseOrders() const { return closeOrders_.load(); }

  // ---- Base address (CStoreSessionBase.cpp) ----
  // The address every script name is appended to; see the class comment.
  OVString GetBaseURL();

  // ---- Requests (CStoreRequests.cpp) ----
  // The prompt sign-in uses (not owned); none: every sign-in that needs one is cancelled.
  void SetCredentialsPrompt(CStoreCredentialsPrompt* prompt) { prompt_ = prompt; }
  // True when the client ends with a user name, a password and a login hash. Asks the
  // prompt unless force is false and the account is complete; a cancelled prompt empties
  // the login hash when clearHashOnCancel is set.
  bool Login(bool force, bool clearHashOnCancel, const OVString& errorText);
  // Signs in and asks for the open orders until a list arrives, the person cancels the
  // prompt or Cancel is called; trackIds receives the tracks now to be downloaded: every
  // track of a new order, and the failed (not done) tracks of orders held before. Two
  // failures say nothing against the account and end it at once, nobody asked again and
  // the account kept signed in (GetListFailure tells the caller): a request that the
  // store never answered (no connection, no reply in time, a refused certificate, a
  // server error), and open orders none of whose tracks could be read (the store took
  // the account, since it answered with the orders).
  bool GetDownloadList(OVIntArray& trackIds);
  // Why the last GetDownloadList delivered no list, when neither the person (a cancelled
  // prompt) nor Cancel ended it; kNone after a list that arrived (UI thread).
  enum class ListFailure {
    kNone,
    kStoreUnreachable,  // the store could not be reached
    kOrderNotLoaded,    // signed in, but no open order's tracks could be read
  };
  ListFailure GetListFailure() const { return listFailure_; }
  // The first open order whose tracks could not be read by the last OpenOrders that took
  // none; 0 otherwise (UI thread).
  int GetFailedOrderId() const { return failedOrderId_; }
  // The open-orders request; new orders are loaded and appended. On a reply with an
  // "error" element errorText becomes its text.
  bool OpenOrders(OVString& errorText);
  // The order-tracks request for the order: its tracks are made anew from the reply.
  bool LoadOrderTracks(CStoreOrder* order);
  // Reports the order as complete (signs in first; nothing is sent while the override
  // file switched reports off, which counts as accepted). Cancel does not reach it.
  bool OrderComplete(int orderId);
  // What marking a track did about its order.
  enum class MarkResult {
    kOrderOpen,         // the order still has tracks to come (or there is no such track)
    kOrderComplete,     // the order is complete (reported now, or before)
    kOrderNotAccepted,  // every track is done, but the store did not take the report
  };
  // Sets the track's failed or done flag, then reports its order once every track of
  // it is done. A report the store did not take is logged; the order stays open and is
  // reported again when one of its tracks is marked next.
  MarkResult MarkTrack(int trackId, bool failed);
  // Aborts the running request; the download list stops at its next turn.
  void Cancel();

  // ---- For tests ----
  // Replaces the built-in base address (the override file is then not read).
  void SetBaseURLForTesting(const OVString& url);

 private:
  // The address of a script with its parameters set in order (names and values).
  OVString MakeRequestURL(const wchar_t* script, const wchar_t* const* namesAndValues, int pairs);
  bool IsAbortRequested() const { return GetAbortFlag()->IsSet(); }
  // Loads a reply of the service as XML through the client's loader; a failure the store
  // never answered for marks the store unreachable (listFailure_).
  bool LoadReply(const OVString& url, OVXMLDoc& doc);
  OVString MakeOrderCompleteHash(int orderId) const;

  // Guards orders_, userName_, password_ and loginHash_.
  mutable OVCriticalSection recordsLock_;
  // Held for the length of each request.
  OVCriticalSection requestLock_;
  OVCriticalSection baseLock_;  // guards baseURL_
  OVString baseURL_;
  std::atomic<bool> closeOrders_{true};
  OVString userName_;
  OVString password_;
  OVString loginHash_;
  std::atomic<int> nextTrackId_{1};
  OVObjArray<CStoreOrder> orders_;
  CStoreCredentialsPrompt* prompt_ = nullptr;
  ListFailure listFailure_ = ListFailure::kNone;  // UI thread
  int failedOrderId_ = 0;                          // UI thread
};
