/*
 * Decides when to look for a newer release and does the looking on a worker thread.
 * CheckForUpdates is the way in on the UI thread: it ends a finished worker, applies the timing
 * rules to an automatic request and starts Run. Run gets the base address, reads an index,
 * compares versions and hands a newer installer to DownloadUpdate. News goes back through
 * SetStatus, whose posted event reaches the owner by way of OnEvent. The two "Last Check" settings
 * link one check to the next: Run writes them and IsAutomaticCheckDue reads them.
 */
#include "downloader/update/CReleaseUpdateCheck.h"

#include "core/OVDateTime.h"
#include "core/OVEncoding.h"
#include "core/OVXMLDoc.h"
#include "downloader/update/PendingInstall.h"
#include "downloader/update/ReleaseChannelSettings.h"
#include "downloader/update/ReleaseIndex.h"
#include "system/diagnostics/OVTraceScope.h"
#include "system/info/OVVersionInfo.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVPaths.h"
#include "system/settings/OVSettings.h"

namespace {

constexpr wchar_t kCheckLogTag[] = L"CReleaseUpdateCheck::Run";
// Days taken as "since the last check" when none was recorded (about 114 years).
constexpr double kNoLastCheckDays = 41666.666666666664;
constexpr double kNoLastCheckHours = 1000000.0;

// Used for the texts that pass between the worker and the UI thread. Callers invoke it while they
// hold lock_, and a returned copy is built before the lock is released.
OVString Unshared(const OVString& text) {
  OVString copy;
  copy.FromStringUnshared(text, true);
  return copy;
}

bool IsHttpsURL(const OVString& text) { return text.BeginsWith(L"https://", true) && IsValidURL(text); }

}  // namespace

// A null key and an empty text both hash to 0; the sum wraps modulo 2^32. L"ab" gives 98 + 97 x
// 65599 = 6363201.
uint32_t OVCaseTextKeyTraits::Hash(const wchar_t* key) {
  uint32_t hash = 0;
  if (key == nullptr) return hash;
  for (; *key != L'\0'; ++key) hash = static_cast<uint16_t>(*key) + hash * 65599u;
  return hash;
}

bool OVCaseTextKeyTraits::Equal(const wchar_t* key, const OVString& nodeKey) {
  return key != nullptr && nodeKey == key;
}

CReleaseUpdateCheck::CReleaseUpdateCheck(CReleaseUpdateOwner* owner)
    : OVFileLoaderThread(false, true), owner_(owner) {}

// Stops here and not in the base class, because Run uses members of this class that are gone once
// this destructor has ended.
CReleaseUpdateCheck::~CReleaseUpdateCheck() { Stop(-1); }

OVString CReleaseUpdateCheck::GetStatusText() const {
  OVLock lock(lock_);
  return Unshared(statusText_);
}

bool CReleaseUpdateCheck::GetStatusDetail(OVString& out) const {
  OVLock lock(lock_);
  out = Unshared(statusDetail_);
  return !out.IsEmpty();
}

// An empty detail clears the earlier one. The event is posted after both texts are in place, so
// its handler finds the new ones.
void CReleaseUpdateCheck::SetStatus(const OVString& text, const OVString& detail, bool notify) {
  OVLock lock(lock_);
  statusText_ = Unshared(text);
  statusDetail_ = Unshared(detail);
  if (notify) PostEvent(kEventNews, 0);
}

void CReleaseUpdateCheck::OnProgress(float fraction) {
  double percent = static_cast<double>(fraction) * 100.0;
  // Adding or subtracting 0.5 before the cut to an integer rounds halves away from zero: 0.125
  // gives 12.5, then 13. A negative fraction ends at 0 through the clamp below.
  percent = percent >= 0.0 ? static_cast<double>(static_cast<int64_t>(percent + 0.5))
                           : static_cast<double>(static_cast<int64_t>(percent - 0.5));
  if (percent < 0.0) percent = 0.0;
  if (percent > 100.0) percent = 100.0;
  OVString text;
  text.Format(GetLocalizedString(L"Downloading %d%%").GetText(), static_cast<int>(percent));
  SetStatus(text, OVString(), false);
}

bool CReleaseUpdateCheck::OnEvent(int code, int value) {
  (void)value;
  if (code == kEventNews && owner_ != nullptr) owner_->OnUpdaterNotification();
  return true;
}

double CReleaseUpdateCheck::GetCheckIntervalHours(int channel, double localNow) {
  switch (channel) {
    case ReleaseChannelSettings::kStable:
      return 48.0;
    case ReleaseChannelSettings::kLatest:
      return 4.0;
    case ReleaseChannelSettings::kBeta: {
      // The maker's working afternoons, US Central time.
      OVDateTime central(localNow);
      // The weekday and the hour are both taken after the shift. In winter, Saturday 00:30 UTC is
      // Friday 18:30 Central, so it still counts as a working afternoon; hour 18 runs to 18:59.
      central.ToUTC();
      central.Subtract(6.0 / 24.0);
      if (central.IsDaylightSaving(1)) central.Add(1.0 / 24.0);
      const int hour = central.GetHour();
      return central.IsWeekday() && hour >= 16 && hour <= 18 ? 1.0 / 12.0 : 1.0;
    }
    default:
      return 24.0;
  }
}

bool CReleaseUpdateCheck::IsAutomaticCheckDue(int channel, double localNow) {
  OVSettings node(ReleaseChannelSettings::kNodeName, 0);
  OVString dateText;
  node.GetString(dateText, kLastCheckDateValue, OVString());
  OVDateTime last;
  last.FromText(dateText.GetText(), 0);
  const double hoursSince = last.GetDaysSince(kNoLastCheckDays) * 24.0;
  // An interval that has just been reached counts as due. The failure rule below matters where the
  // interval is under an hour: on a beta afternoon, 10 minutes after a failed check, 0.083 is not
  // above 0.167, yet the hour has not passed.
  if (GetCheckIntervalHours(channel, localNow) > hoursSince) return false;
  // A failed last check waits at least an hour.
  if (node.GetInt(kLastCheckSuccessValue, 1) == 0) return last.GetHoursSince(kNoLastCheckHours) >= 1.0;
  return true;
}

bool CReleaseUpdateCheck::CheckForUpdates(int kind) {
  if (IsRunning()) {
    if (kind == kManual && owner_ != nullptr) owner_->OnUpdaterNotification();
    return true;
  }
  // Ends a worker that has finished its run, so that checkKind_ can be written before the next one
  // starts.
  Stop(-1);
  checkKind_ = kind;
  if (kind == kAutomatic) {
    ReleaseChannelSettings settings;
    settings.Load();
    if (!settings.allowBackgroundUpdate) return true;
    if (!IsAutomaticCheckDue(settings.channel, OVDateTime::Now().GetValue())) return true;
  }
  Start(-2, false);
  return true;
}

OVString CReleaseUpdateCheck::GetReleaseBaseURL() {
  OVLock lock(lock_);
  if (baseAddress_.IsEmpty()) {
    // The resource that names the base is fetched over TLS, and so is everything below
    // the base: the index vouches for the installer's digest.
    const OVString resource = GetProductString(kBaseAddressProductText);
    OVString text;
    // A failed load or a refused text leaves baseAddress_ empty, so the next call tries again; an
    // accepted address is kept for the life of the object.
    if (IsHttpsURL(resource) && loader_.LoadText(OVFilename(resource), text, 0, false)) {
      text.Trim();
      if (IsHttpsURL(text)) baseAddress_ = text;
    }
  }
  return Unshared(baseAddress_);
}

bool CReleaseUpdateCheck::Run() {
  OVTraceScope trace(1, kCheckLogTag);
  // Written before the work, so a process that ends in the middle of a check leaves it marked as
  // failed.
  OVSettings(ReleaseChannelSettings::kNodeName, 0).SetInt(kLastCheckSuccessValue, 0);
  SetStatus(GetLocalizedString(L"Checking for updates..."), OVString(), checkKind_ == kManual);

  ReleaseChannelSettings settings;
  settings.Load();
  OVString channelAddress;
  OVString fallbackAddress;
  const OVString base = GetReleaseBaseURL();
  if (!base.IsEmpty()) {
    // No slash is put between the base and the folder, so the base text has to end with one.
    channelAddress = base + GetReleaseChannelFolder(settings.channel) + L"/";
    if (settings.channel == ReleaseChannelSettings::kBeta) {
      channelAddress += settings.password + L"/";
      fallbackAddress = base + GetReleaseChannelFolder(ReleaseChannelSettings::kLatest) + L"/";
    }
  }
  const uint64_t currentVersion = ParseVersion64(GetVersionText());
  const OVString productName = GetProductNameText();

  bool success = false;
  ReleaseEntry entry;
  if (!IsStopRequested()) {
    bool accepted = false;
    if (!channelAddress.IsEmpty()) {
      OVXMLDoc doc;
      loader_.SetMaxSize(kReleaseIndexMaxBytes, true);
      accepted = loader_.LoadXml(OVFilename(channelAddress + L"index.xml"), &doc, kEncodingUtf8) &&
                 ReadReleaseIndex(doc, productName, false, entry);
      // The count is of fallbacks in a row: an index read from the chosen channel starts it again
      // at 0.
      if (accepted) fallbackCount_ = 0;
    }
    if (!accepted && !IsStopRequested() && !fallbackAddress.IsEmpty()) {
      OVXMLDoc doc;
      loader_.SetMaxSize(kReleaseIndexMaxBytes, true);
      if (loader_.LoadXml(OVFilename(fallbackAddress + L"index.xml"), &doc, kEncodingUtf8) &&
          ReadReleaseIndex(doc, productName, true, entry)) {
        accepted = true;
        // A relative installer name from the fallback index has to be resolved against the folder
        // that index came from.
        channelAddress = fallbackAddress;
        // Three fallbacks leave the settings alone; the fourth makes 4 > 3 and stores the latest
        // channel. The count is not stored, so a new object starts at 0.
        if (++fallbackCount_ > 3) {
          settings.channel = ReleaseChannelSettings::kLatest;
          settings.password.Empty();
          settings.Save();
        }
      }
    }
    // Drops whatever a rejected index may have put into the entry.
    if (!accepted) entry = ReleaseEntry();

    if (!IsStopRequested() && entry.version != 0) {
      OVString installer = entry.url;
      if (!installer.IsEmpty() && installer.FindNoCase(L"://") < 0) installer = channelAddress + installer;
      if (entry.version > currentVersion && !installer.IsEmpty()) {
        success = DownloadUpdate(entry.version, installer);
      } else {
        success = true;
        if (!entry.upToDateMessage.IsEmpty()) {
          bool added = false;
          // A message already in the set still becomes the status, but added is false, so the
          // owner is not told again.
          shownMessages_.FindOrAdd(entry.upToDateMessage.GetText(), &added, true);
          SetStatus(entry.upToDateMessage, entry.upToDateMessageURL, added);
        } else {
          OVString text;
          OVString displayName = GetDisplayNameText();
          if (displayName.IsEmpty()) displayName = productName;
          text.Format(GetLocalizedString(L"%s is up to date (%s)").GetText(), displayName,
                      FormatVersion64(currentVersion));
          SetStatus(text, OVString(), false);
        }
      }
    }
  }
  if (!success) {
    SetStatus(GetLocalizedString(IsStopRequested() ? L"The check for updates has been canceled"
                                                   : L"There was a problem checking for updates."),
              OVString(), false);
  }
  // Replaces the text set above, even one about a failure or a cancel; the stored success value
  // still follows the check itself.
  if (GetPendingInstall(nullptr, nullptr)) {
    SetStatus(GetLocalizedString(L"An update is ready to install."), OVString(), true);
  }
  OVSettings node(ReleaseChannelSettings::kNodeName, 0);
  if (!IsStopRequested()) {
    node.SetString(kLastCheckDateValue, OVDateTime::Now().FormatRFC1123());
    node.SetInt(kLastCheckSuccessValue, success ? 1 : 0);
  } else {
    // A canceled check keeps the earlier date and leaves no success value, which
    // IsAutomaticCheckDue reads as 1, so the hour's wait after a failure does not apply.
    node.DeleteValue(kLastCheckSuccessValue);
  }
  trace.SetResult(success ? 1 : 0);
  return success;
}
