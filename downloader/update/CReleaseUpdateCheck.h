#pragma once
// CReleaseUpdateCheck: the release-channel check on its own worker. It reads the channel
// chosen in the settings, loads that channel's "index.xml" (falling back from the beta
// channel to the latest one), compares the product's entry with the program's version,
// and when a newer version exists downloads its installer into the update folder and
// records it as the pending install (PendingInstall.h), which the next start runs. It
// keeps a status text and a detail text and tells an owner about news on the UI thread.
// The updater window of the main window holds one (its timer calls CheckForUpdates).
//
// Safety: the base address comes from a text resource that product text 44 names; both
// must be https addresses, so the index is always fetched over TLS the reader verifies.
// An entry must carry the installer's SHA-256 ("SHA256") and its detached signature by
// the release signing key of the product data ("Signature"); the downloaded file is
// checked against both (and for a broken Authenticode signature) before it is recorded,
// and again before it runs. An entry without them, a program without the signing key, or
// a file that does not match fails the check.
//
// Threading: CheckForUpdates, OnEvent and the destructor run on the UI thread; Run and
// the update step on the worker at the lowest priority. lock_ guards statusText_,
// statusDetail_ and baseAddress_ (and is held while event 1 is posted with a status).
// checkKind_ is written only while no worker runs; fallbackCount_ and shownMessages_
// only by the worker.

#include <cstdint>

#include "core/OVCriticalSection.h"
#include "core/OVHashTable.h"
#include "core/OVString.h"
#include "system/transfers/OVFileLoaderThread.h"

// Texts compared with their case: h = c + h x 65599 over the UTF-16 units.
struct OVCaseTextKeyTraits {
  using Arg = const wchar_t*;
  static uint32_t Hash(const wchar_t* key);
  static bool Equal(const wchar_t* key, const OVString& nodeKey);
  static Arg ArgOf(const OVString& key) { return key.GetText(); }
};
class OVCaseStringSet : public OVHashSet<OVString, OVCaseTextKeyTraits> {
 public:
  explicit OVCaseStringSet(int sizeHint = 0) : OVHashSet(sizeHint) {}
};

// Told on the UI thread that the updater has news (event 1).
class CReleaseUpdateOwner {
 public:
  virtual void OnUpdaterNotification() = 0;

 protected:
  ~CReleaseUpdateOwner() = default;
};

class CReleaseUpdateCheck : public OVFileLoaderThread, public OVLoadProgressListener {
 public:
  static constexpr int kAutomatic = 1;
  static constexpr int kManual = 2;
  static constexpr int kEventNews = 1;
  static constexpr int kBaseAddressProductText = 44;
  static constexpr const wchar_t* kLastCheckDateValue = L"Release Channel - Last Check For Updates Date";
  static constexpr const wchar_t* kLastCheckSuccessValue = L"Release Channel - Last Check For Updates Success";

  explicit CReleaseUpdateCheck(CReleaseUpdateOwner* owner);
  // Stops the worker and waits for it.
  ~CReleaseUpdateCheck() override;

  // Starts a check when one is due (kAutomatic: allowed and the channel's interval
  // passed) or at once (kManual); a running check is left alone (a manual request then
  // tells the owner). Always true.
  bool CheckForUpdates(int kind);
  void StopCheck() { Stop(-1); }
  bool IsChecking() { return IsRunning(); }
  OVString GetStatusText() const;
  // The detail; true when it is not empty.
  bool GetStatusDetail(OVString& out) const;
  // Sets both texts; with notify, posts event 1 (from the worker).
  void SetStatus(const OVString& text, const OVString& detail, bool notify);
  // The release base address (cached; empty when product text 44 or its resource gives
  // no https URL).
  OVString GetReleaseBaseURL();
  int GetFallbackCount() const { return fallbackCount_; }

  // The interval between automatic checks of a channel, in hours, at the given local
  // time (the beta channel checks every 5 minutes on US Central working afternoons).
  static double GetCheckIntervalHours(int channel, double localNow);
  // Whether an automatic check is due now, from the stored "Last Check" values.
  static bool IsAutomaticCheckDue(int channel, double localNow);

  // ---- OVLoadProgressListener (during an installer download) ----
  bool IsCancelled() override { return false; }
  void OnProgress(float fraction) override;

 protected:
  bool Run() override;
  bool OnEvent(int code, int value) override;

 private:
  // The update step (CReleaseUpdateDownload.cpp): downloads and records the installer.
  bool DownloadUpdate(uint64_t version, const OVString& url, const OVString& sha256, const OVString& signature);

  mutable OVCriticalSection lock_;
  CReleaseUpdateOwner* owner_;
  int checkKind_ = 0;
  OVString baseAddress_;
  OVString statusText_;
  OVString statusDetail_;
  int fallbackCount_ = 0;
  OVCaseStringSet shownMessages_;
};
