#include "downloader/items/QuaveraDownloadThread.h"

#include <cmath>
#include <cwchar>

#include "core/OVPropertyHash.h"
#include "downloader/store/CStoreSession.h"
#include "media/plugins/CEncoderPlugin.h"
#include "system/diagnostics/OVTraceScope.h"
#include "system/files/OVFileNames.h"
#include "system/files/OVFolders.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVPaths.h"

namespace {

constexpr wchar_t kThreadTag[] = L"QuaveraDownloadThread::Thread";

// One name of the target path from a store text (or its fallback when empty): never a
// separator, "..", device name or trailing dot, whatever the store sent.
OVString CleanName(const OVString& text, const wchar_t* fallback) {
  OVString name = text.IsEmpty() ? GetLocalizedString(fallback) : text;
  CleanFilename(name, false, L'_', true);
  return name;
}

// The longest path a file opens under: MAX_PATH less the terminator.
constexpr int kLongestPath = 259;

// The dot of the extension of a path's file name, or -1 without one (a dot in a folder
// name is none).
int ExtensionDot(const OVString& path) {
  const int dot = path.ReverseFind(L'.');
  return dot > path.ReverseFind(L'\\') ? dot : -1;
}

// The path up to its file name's last '.' (dot removed); the whole path without one.
OVString WithoutExtension(const OVString& path) {
  const int dot = ExtensionDot(path);
  return dot >= 0 ? path.Left(dot) : path;
}

// The file name's extension with its dot, or empty without one.
OVString ExtensionOfPath(const OVString& path) {
  const int dot = ExtensionDot(path);
  return dot >= 0 ? path.MidToEnd(dot) : OVString();
}

OVString DownloadTemporaryOf(const OVString& path, const CStoreTrack& track) {
  const OVString suffix =
      track.kind == 1 ? OVString(QuaveraDownloadThread::kTrackSuffix) : ExtensionOfPath(path);
  return WithoutExtension(path) + suffix + QuaveraDownloadThread::kDownloadSuffix;
}

bool IsWebAddress(const OVString& url) {
  return url.BeginsWith(L"https://", true) || url.BeginsWith(L"http://", true);
}

}  // namespace

QuaveraDownloadThread::QuaveraDownloadThread(QuaveraDownloadOwner* owner, CStoreSession* session, int trackId)
    : OVFileLoaderThread(false, true), owner_(owner), session_(session), trackId_(trackId) {
  statusText_ = GetLocalizedString(L"Ready to download");
  CStoreTrack* track = session_ != nullptr ? session_->FindTrack(trackId_) : nullptr;
  if (track != nullptr && !track->convert.IsEmpty()) {
    encoderName_ = EncoderForConvertField(track->convert);
    if (!encoderName_.IsEmpty()) {
      CEncoderPlugin encoder(encoderName_, kEncoderVariant);
      if (encoder.Load(nullptr, true)) outputExtension_ = encoder.GetExtension();
    }
  }
}

QuaveraDownloadThread::~QuaveraDownloadThread() { Stop(-1); }

OVString QuaveraDownloadThread::EncoderForConvertField(const OVString& convert) {
  const struct {
    const wchar_t* field;
    const wchar_t* encoder;
  } table[] = {
      {L"flac", L"FLAC Encoder"},
      {L"alac", L"Apple Lossless Audio Codec (ALAC)"},
      {L"aiff", L"AIFF Encoder"},
      {L"wav", L"Uncompressed Wave"},
  };
  for (const auto& entry : table) {
    if (convert.CompareNoCase(entry.field) == 0) return entry.encoder;
  }
  return OVString();
}

OVString QuaveraDownloadThread::GetStatusText() const {
  OVLock lock(statusLock_);
  OVString copy;
  copy.FromStringUnshared(statusText_, true);
  return copy;
}

OVString QuaveraDownloadThread::GetStatusReason() const {
  OVLock lock(statusLock_);
  OVString copy;
  copy.FromStringUnshared(statusReason_, true);
  return copy;
}

void QuaveraDownloadThread::SetStatusReason(const OVString& reason) { pendingReason_ = reason; }

void QuaveraDownloadThread::SetEndStatus(const wchar_t* text, bool withReason) {
  OVLock lock(statusLock_);
  statusText_ = GetLocalizedString(text);
  statusReason_.FromStringUnshared(withReason ? pendingReason_ : OVString(), true);
}

void QuaveraDownloadThread::SetStatus(const wchar_t* text, bool post) {
  {
    OVLock lock(statusLock_);
    statusText_ = GetLocalizedString(text);
  }
  if (post) PostEvent(kEventProgress, 0);
}

void QuaveraDownloadThread::OnProgress(float fraction) {
  downloadProgress_.store(fraction);
  PostEvent(kEventProgress, 0);
}

// ---- The list's texts ----

OVString QuaveraDownloadThread::GetStatusCell() const {
  return MakeStatusCell(GetStatusText(), GetDownloadProgress(), GetConversionProgress(), GetStatusReason());
}

OVString QuaveraDownloadThread::MakeStatusCell(const OVString& status, float downloadProgress,
                                               float conversionProgress, const OVString& reason) {
  // A reason comes with a status the worker ended with, which shows no bar.
  if (!reason.IsEmpty()) return OVString(GetLocalizedString(L"%s: %s"), status, reason);
  float progress = 0.0f;
  if (status == GetLocalizedString(L"Downloading...")) {
    progress = downloadProgress;
  } else if (status == GetLocalizedString(L"Processing...")) {
    progress = conversionProgress;
  }
  OVString text;
  text.FromStringUnshared(status, true);
  if (!(progress > 0.0f)) return text;
  text.TrimRightChar(L'.');
  text.AppendFormat(L" %.0f%%", OVFormatArg::Double(static_cast<double>(progress) * 100.0));
  double bar = std::round(static_cast<double>(progress) * 100.0);  // halves away from zero
  if (bar < 0.0) bar = 0.0;
  if (bar > 100.0) bar = 100.0;
  OVPropertyHash cell;
  cell.SetString(L"Text", text);
  cell.SetInt(L"ProgressPercentage", static_cast<int>(bar));
  return cell.ToXML();
}

OVString QuaveraDownloadThread::GetFormatLabel() const {
  const CStoreTrack* track = session_ != nullptr ? session_->FindTrack(trackId_) : nullptr;
  return track != nullptr ? MakeFormatLabel(*track, kept_.load() ? OVString() : outputExtension_) : OVString();
}

OVString QuaveraDownloadThread::MakeFormatLabel(const CStoreTrack& track, const OVString& outputExtension) {
  OVString label = track.format;
  if (track.kind == 1 && !outputExtension.IsEmpty()) label = outputExtension;
  if (label.CompareNoCase(L"M4A") == 0) label = L"ALAC";
  label.MakeUpper();
  return label;
}

// ---- The worker ----

QuaveraDownloadThread::TargetPaths QuaveraDownloadThread::MakeTargetPaths(const OVString& folder,
                                                                          const CStoreTrack& track) {
  OVString path = folder;
  path.FixTrailingBackslash();
  path.AddFolder(CleanName(track.artist_name, L"Unknown Artist"));
  path.AddFolder(CleanName(track.valbum_title, L"Unknown Album"));

  OVString name = track.file_name;
  if (track.track_number > 0) name.Format(L"%02d-%s", track.track_number, track.file_name);
  // "Song .flac" becomes "Song.flac": blanks before the extension go.
  const OVString extension = ExtensionOfPath(name);
  name.RemoveRight(extension.GetLength());
  name.TrimRight();
  name += extension;
  CleanFilename(name, false, L'_', true);
  path += name;

  OVFilename limited(path);
  if (limited.LimitPathLength(false, 50, 15, 30, 0)) path = limited.GetPath();
  CleanFilename(path, true, L'_', false);

  // The limit keeps room for a 15-character suffix, but the longest file the download
  // makes beside the track is the loader's validator of the download temporary
  // (".track_qvdownload.ovpart.validator"). A name that leaves no room for it is cut by
  // exactly what it lacks, so every path whose files fitted stays as it was.
  const int overflow = DownloadTemporaryOf(path, track).GetLength() +
                       static_cast<int>(wcslen(OVFileLoader::kValidatorSuffix)) - kLongestPath;
  if (overflow > 0) {
    const int nameStart = path.ReverseFind(L'\\') + 1;
    const OVString extension = ExtensionOfPath(path);
    OVString base = WithoutExtension(path).MidToEnd(nameStart);
    base.TruncateWithEllipsis(base.GetLength() - overflow, false);
    path = path.Left(nameStart) + base + extension;
    CleanFilename(path, true, L'_', false);
  }

  TargetPaths paths;
  paths.finalPath = path;
  paths.downloadTemporary = DownloadTemporaryOf(path, track);
  paths.conversionTemporary = WithoutExtension(path) + kConvertSuffix;
  return paths;
}

void QuaveraDownloadThread::DecideConversion(const CStoreTrack& track, bool& convert, OVString& finalPath) const {
  convert = track.kind == 1 && !outputExtension_.IsEmpty() && outputExtension_.CompareNoCase(track.format) != 0;
  if (!convert) return;
  const int dot = finalPath.ReverseFind(L'.');
  if (dot > finalPath.ReverseFind(L'\\')) finalPath = finalPath.Left(dot + 1);
  else finalPath += L".";
  finalPath += outputExtension_;
}

bool QuaveraDownloadThread::Download(const CStoreTrack& track, const OVString& temporary) {
  if (FileExists(temporary, false) && ::GetFileSize(temporary, false) == track.size) return true;
  // Only the store's web addresses: a reply naming a local file or another scheme never
  // makes the downloader copy it.
  if (!IsWebAddress(track.path)) {
    SetStatusReason(GetLocalizedString(L"the store gave no web address for it"));
    return false;
  }
  loader_.SetProgressListener(this);
  loader_.SetTimeout(kDownloadTimeoutMs);
  OVFilename target(temporary);
  const bool downloaded = loader_.DownloadToFile(OVFilename(track.path), target, OVFileLoader::kModeResumeKeep);
  loader_.SetProgressListener(nullptr);
  if (!downloaded) {
    // No status: the server never answered (no connection, no reply in time, a refused
    // certificate). A status other than success is the server's refusal. A success that
    // failed all the same broke off on the way.
    const OVString& status = loader_.GetStatusCode();
    if (status.IsEmpty()) {
      SetStatusReason(GetLocalizedString(L"the store's server did not answer"));
    } else if (status.ToInt() < 200 || status.ToInt() >= 300) {
      SetStatusReason(OVString(GetLocalizedString(L"the store's server refused it (HTTP %s)"), status));
    } else {
      SetStatusReason(GetLocalizedString(L"the transfer broke off"));
    }
    return false;
  }
  // A chunked body that breaks off before its last chunk can look like its end to the
  // transfer. When the store named the size, a file of another size is not the track:
  // it is never moved into place, and so never completes its order. Nothing can resume
  // it either, so it goes.
  const int64_t received = ::GetFileSize(temporary, false);
  if (track.size > 0 && received != track.size) {
    TraceLog(1, kThreadTag, L"downloaded %I64d bytes where the store named %I64d", OVFormatArg::Int64(received),
             OVFormatArg::Int64(track.size));
    SetStatusReason(OVString(GetLocalizedString(L"%I64d bytes arrived where the store named %I64d"),
                             OVFormatArg::Int64(received), OVFormatArg::Int64(track.size)));
    DeleteFileForced(temporary);
    return false;
  }
  return true;
}

bool QuaveraDownloadThread::Run() { return Thread(); }

bool QuaveraDownloadThread::Thread() {
  OVTraceScope trace(1, kThreadTag);
  bool success = false;
  bool conversionFailed = false;
  CStoreSession::MarkResult marked = CStoreSession::MarkResult::kOrderOpen;
  CStoreTrack* track = session_ != nullptr ? session_->FindTrack(trackId_) : nullptr;
  if (track != nullptr) {
    SetStatus(L"Downloading...", true);
    const OVFilename folder = owner_ != nullptr ? owner_->GetDownloadFolder() : OVFilename();
    TargetPaths paths = MakeTargetPaths(folder.GetPath(), *track);
    const OVString deliveredPath = paths.finalPath;  // the delivery's own name and format
    bool convert = false;
    DecideConversion(*track, convert, paths.finalPath);
    const bool converting = convert;
    // The store may sign its addresses: the log shows the address without its values.
    trace.LogW(L"checking url=%s, final filename=%s, bConvert=%d", MaskURLSecrets(track->path), paths.finalPath,
               convert ? 1 : 0);

    if (FileExists(paths.finalPath, false)) {
      trace.Log("already downloaded (and converted if needed)");
      marked = session_->MarkTrack(trackId_, false);
      success = true;
    } else if (converting && FileExists(deliveredPath, false) &&
               IsConversionRefused(*track, deliveredPath, paths.conversionTemporary)) {
      // Kept as it came by an earlier run, as no encoder converts it: the track is in
      // place, offered again only because its order stayed open.
      trace.Log("already downloaded, kept as delivered");
      KeepDelivery(*track);
      marked = session_->MarkTrack(trackId_, false);
      success = true;
    } else {
      trace.LogW(L"downloading to %s", paths.downloadTemporary);
      if (!EnsureDirectoryExists(GetFolderOfPath(paths.finalPath), false)) {
        trace.Log("the track's folder cannot be made");
        SetStatusReason(GetLocalizedString(L"the download folder cannot be written"));
      } else if (!Download(*track, paths.downloadTemporary)) {
        trace.Log("Download function returned false");
      } else {
        trace.Log("download completed successfully, calling convert...");
        OVString result;
        if (!Convert(track, convert, paths.downloadTemporary, paths.conversionTemporary, result)) {
          trace.Log("Convert function returned false");
          conversionFailed = true;
        } else {
          // A delivery the player refused to convert is kept as it came.
          if (converting && !convert) paths.finalPath = deliveredPath;
          SetStatus(L"Finishing", true);
          success = ReplaceFileSafely(paths.finalPath, result, 1, false);
          trace.LogW(L"Successful completion, renamed %s to %s with result=%d", paths.finalPath, result,
                     success ? 1 : 0);
          if (success) {
            trace.Log("good result, deleting temp file");
            DeleteFileForced(paths.downloadTemporary);
            marked = session_->MarkTrack(trackId_, false);
          } else {
            SetStatusReason(GetLocalizedString(L"the file could not be moved into place"));
          }
        }
      }
      DeleteFileForced(paths.conversionTemporary);
    }
    // A track that did not arrive stays to be taken up again by a later check, which
    // continues its partial download.
    if (!success) session_->MarkTrack(trackId_, true);
  }
  const bool stopped = IsStopRequested();
  if (success) {
    // The file is in place either way; the order stays open at the store, and the row
    // says so.
    SetEndStatus(
        marked == CStoreSession::MarkResult::kOrderNotAccepted ? L"Finished (order not confirmed)" : L"Finished", true);
  } else {
    // A stop made the transfer fail: what that failure said is no reason.
    SetEndStatus(stopped ? L"Canceled" : conversionFailed ? L"Conversion failed" : L"Failed", !stopped);
  }
  succeeded_.store(success);
  PostEvent(kEventFinished, success ? 1 : 0);
  return success;
}

bool QuaveraDownloadThread::OnEvent(int code, int) {
  if (code == kEventFinished) {
    const bool stopRequested = IsStopRequested();
    Stop(-1);
    if (owner_ != nullptr) {
      owner_->OnItemChanged(this);
      if (!stopRequested) owner_->OnItemFinished(this);
    }
  } else if (code == kEventProgress) {
    if (owner_ != nullptr) owner_->OnItemChanged(this);
  }
  return true;
}
