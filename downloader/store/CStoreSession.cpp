/*
 * Keeps the account and the order records in memory and does no network work itself. Lookups and
 * account access take recordsLock_, so download workers and the UI thread can call them at the
 * same time. The lock covers only the call: a returned order or track pointer is used after it is
 * released and dies with ClearOrders.
 */
#include "downloader/store/CStoreSession.h"

#include "downloader/store/MD5Digest.h"

// Anything not in the list gives 2: "FLAC" gives 1, "mp3" and an empty format give 2.
int CStoreTrack::KindOfFormat(const OVString& format) {
  for (const wchar_t* lossless : {L"flac", L"wav", L"aif", L"aiff"}) {
    if (format.CompareNoCase(lossless) == 0) return 1;
  }
  return 2;
}

CStoreTrack* CStoreOrder::AddTrack() {
  CStoreTrack* track = new CStoreTrack();
  // Session ids start at 1, so 0 marks a track made without a session.
  track->trackId = session_ != nullptr ? session_->TakeNextTrackId() : 0;
  track->order = this;
  tracks_.Add(track);
  return track;
}

CStoreSession::CStoreSession() = default;

CStoreSession::~CStoreSession() { ClearOrders(); }

void CStoreSession::SetCredentials(const OVString& userName, const OVString& password) {
  // Hashed before locking, so the lock is held only while the three strings change together.
  OVString hash = MakeLoginHash(userName, password);
  OVLock lock(recordsLock_);
  userName_ = userName;
  password_ = password;
  loginHash_ = hash;
}

OVString CStoreSession::MakeLoginHash(const OVString& userName, const OVString& password) {
  OVString hash = MD5OfString(userName + password, kMD5Hex);
  hash.MakeLower();
  return hash;
}

OVString CStoreSession::GetUserName() const {
  OVLock lock(recordsLock_);
  OVString copy;
  // The caller's copy must share no buffer with the member, which another thread may replace once
  // the lock is released.
  copy.FromStringUnshared(userName_, true);
  return copy;
}

OVString CStoreSession::GetPassword() const {
  OVLock lock(recordsLock_);
  OVString copy;
  copy.FromStringUnshared(password_, true);
  return copy;
}

OVString CStoreSession::GetLoginHash() const {
  OVLock lock(recordsLock_);
  OVString copy;
  copy.FromStringUnshared(loginHash_, true);
  return copy;
}

bool CStoreSession::HasCredentials() const {
  OVLock lock(recordsLock_);
  // The hash alone proves nothing: MD5 of two empty strings still yields 32 digits.
  return !userName_.IsEmpty() && !password_.IsEmpty() && !loginHash_.IsEmpty();
}

CStoreTrack* CStoreSession::FindTrack(int trackId) {
  OVLock lock(recordsLock_);
  for (int i = 0; i < orders_.GetCount(); ++i) {
    CStoreOrder* order = orders_[i];
    for (int t = 0; t < order->GetTrackCount(); ++t) {
      CStoreTrack* track = order->GetTrackAt(t);
      if (track->trackId == trackId) return track;
    }
  }
  return nullptr;
}

CStoreOrder* CStoreSession::FindOrder(int orderId) {
  OVLock lock(recordsLock_);
  for (int i = 0; i < orders_.GetCount(); ++i) {
    if (orders_[i]->GetOrderId() == orderId) return orders_[i];
  }
  return nullptr;
}

void CStoreSession::ClearOrders() {
  OVLock lock(recordsLock_);
  orders_.RemoveAll(true);
}

int CStoreSession::GetOrderCount() const {
  OVLock lock(recordsLock_);
  return orders_.GetCount();
}

CStoreOrder* CStoreSession::GetOrderAt(int index) const {
  OVLock lock(recordsLock_);
  return index >= 0 && index < orders_.GetCount() ? orders_[index] : nullptr;
}
