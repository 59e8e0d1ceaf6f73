#pragma once
// QuaveraDownloadThread: one track waiting for download, being downloaded, or done. The
// main window makes one per track id the store client returns and starts its worker at
// most once. The worker builds the final file name inside the download folder, downloads
// the track into a temporary file beside it, converts and tags the file when the store
// asks for another format (QuaveraDownloadConvert.cpp), moves the result into place and
// marks the track done in the store client, which reports a finished order.
//
// Every change of status or progress reaches the UI thread as a thread event through the
// event dispatcher: event 2 (something changed) and, once, event 1 (ended; value 1 on
// success). OnEvent tells the owner there.
//
// Names from the store: artist, album and file name each become one name through
// CleanFilename before they are joined, so no store text adds a folder level or leaves
// the download folder; the track is fetched only from an http or https address.
//
// Status texts, in order: "Ready to download", "Downloading...", ("Processing..." while
// converting), "Finishing", then "Finished", "Canceled", "Conversion failed" or "Failed"
// (all translated); "Finished (order not confirmed)" when the track is in place but the
// store did not take the report of its completed order. A delivery that the player
// module refuses to convert (no encoder registered for the format asked for reads it)
// is kept under its own name and format, as a delivery without conversion is, done for
// good, and finishes with the reason "kept as FLAC, no encoder makes WAV" (the track's
// formats); its format label is then the delivery's. When the track is offered again, a
// file under that name in its folder is the kept delivery only while the player still
// refuses the conversion (asked without converting): then nothing is fetched or
// written, and the item ends as when it kept it. Any other time the file is none of
// this track's and stays untouched.
//
// The reason: the worker may add to its last status why it ended so (what failed, or
// what was left undone on a track that is in place), a translated text the row shows
// after the status ("Failed: the transfer broke off"). A stopped item has none.
//
// A track that did not arrive (failed or stopped) is marked failed in the store client,
// so that a later check takes it up again and its partial download is continued.
//
// Threading: the owner (UI thread) constructs, starts, stops and destroys the item;
// Thread and Convert run on the worker; OnEvent, GetStatusCell and GetFormatLabel run on
// the UI thread. statusLock_ guards the status text; the two progress values are atomics.
// The destructor stops the worker before anything else goes.

#include <atomic>

#include "core/OVCriticalSection.h"
#include "core/OVString.h"
#include "system/paths/OVFilename.h"
#include "system/transfers/OVFileLoaderThread.h"

class CStoreSession;
class CStoreTrack;
class QuaveraDownloadThread;

// What an item needs of the main window.
class QuaveraDownloadOwner {
 public:
  // The download folder of the settings; called on the worker.
  virtual OVFilename GetDownloadFolder() = 0;
  // On the UI thread: the item's status or progress changed (its row's status cell).
  virtual void OnItemChanged(QuaveraDownloadThread* item) = 0;
  // On the UI thread: the item's worker ended by itself (no stop was requested).
  virtual void OnItemFinished(QuaveraDownloadThread* item) = 0;

 protected:
  ~QuaveraDownloadOwner() = default;
};

class QuaveraDownloadThread : public OVFileLoaderThread, public OVLoadProgressListener {
 public:
  // Temporary names: the final path without its extension plus one of these.
  static constexpr const wchar_t* kTrackSuffix = L".track";
  static constexpr const wchar_t* kDownloadSuffix = L"_qvdownload";
  static constexpr const wchar_t* kConvertSuffix = L".qvconvert";
  static constexpr int kDownloadTimeoutMs = 300000;
  static constexpr const wchar_t* kEncoderVariant = L"File Conversion";

  // Sets the status "Ready to download" and chooses the encoder from the track's
  // convert field (with its output extension, when the encoder loads).
  QuaveraDownloadThread(QuaveraDownloadOwner* owner, CStoreSession* session, int trackId);
  // Stops the worker (which aborts a running transfer and waits), then goes.
  ~QuaveraDownloadThread() override;

  int GetTrackId() const { return trackId_; }
  // Whether the worker ended with its track in place; false while it runs. Set by the
  // worker as it ends, before its "ended" event is posted.
  bool Succeeded() const { return succeeded_.load(); }
  OVString GetStatusText() const;
  // Why the item ended with its status; empty when there is nothing to add (a track in
  // place as asked, a stopped item, one that has not ended).
  OVString GetStatusReason() const;
  float GetDownloadProgress() const { return downloadProgress_.load(); }
  float GetConversionProgress() const { return conversionProgress_.load(); }
  const OVString& GetEncoderName() const { return encoderName_; }
  const OVString& GetOutputExtension() const { return outputExtension_; }

  // The text of the row's status cell: the status text, the status and its reason when
  // there is one, or while downloading or converting with progress above 0, the XMLPH
  // text of "Text" (the status without its trailing dots, a blank and the whole
  // percentage) and "ProgressPercentage" (0-100).
  OVString GetStatusCell() const;
  // The format column's label: the track's format, or the output extension for a
  // FLAC, WAV or AIFF delivery that is converted (not one kept as it came); "M4A" reads
  // "ALAC"; upper case.
  OVString GetFormatLabel() const;
  // The two texts from their parts.
  static OVString MakeStatusCell(const OVString& status, float downloadProgress, float conversionProgress,
                                 const OVString& reason = OVString());
  static OVString MakeFormatLabel(const CStoreTrack& track, const OVString& outputExtension);

  // The encoder plug-in name for a convert field ("flac", "alac", "aiff", "wav", any
  // case); empty for anything else.
  static OVString EncoderForConvertField(const OVString& convert);

  // ---- Steps of the worker (public for the tests; the worker calls them) ----
  // The final path and the two temporary paths of a track in folder. The track's name is
  // cut (ending in "...") where a file the download makes beside it (down to the loader's
  // validator of the download temporary) would not open under the system's path limit.
  struct TargetPaths {
    OVString finalPath;
    OVString downloadTemporary;
    OVString conversionTemporary;
  };
  static TargetPaths MakeTargetPaths(const OVString& folder, const CStoreTrack& track);
  // Sets convert when a FLAC, WAV or AIFF delivery has an output extension other than
  // its format, and then gives finalPath that extension.
  void DecideConversion(const CStoreTrack& track, bool& convert, OVString& finalPath) const;
  // Downloads the track's address into temporary (a complete temporary of the track's
  // size counts at once); the partial file stays when the transfer fails. A download
  // whose size is not the one the store named (when it named one) fails and is deleted.
  // A failure sets the reason: no web address, no answer, the server's refusal with its
  // status, a transfer that broke off, or the size that arrived.
  bool Download(const CStoreTrack& track, const OVString& temporary);
  // Produces the file to move into place: the download temporary itself (with the UITS
  // record of a lossless delivery), or the converted and tagged file (result). A
  // conversion the player module refuses leaves the delivery as it is, as without
  // conversion, and clears convert.
  bool Convert(CStoreTrack* track, bool& convert, const OVString& downloadTemporary,
               const OVString& conversionTemporary, OVString& result);
  // The signed UITS record for file (its media hash inserted into the track's metadata,
  // which keeps it); empty without metadata, signing key or hash.
  static OVString BuildUITSPayloadText(const OVFilename& file, CStoreTrack* track);

  // ---- OVLoadProgressListener (the item's own loader, on the worker) ----
  bool IsCancelled() override { return IsStopRequested(); }
  void OnProgress(float fraction) override;

 protected:
  bool Run() override;
  bool OnEvent(int code, int value) override;

 private:
  // The worker's whole run (the "Thread" of the log).
  bool Thread();
  void SetStatus(const wchar_t* text, bool post);
  // The reason of the status the worker ends with (worker): a translated text, or empty.
  // It shows only with that last status, never beside the progress before it.
  void SetStatusReason(const OVString& reason);
  // The last status, with the reason set before unless withReason is false.
  void SetEndStatus(const wchar_t* text, bool withReason);
  static bool ConvertProgress(int kind, int value, void* context);
  // Runs the player module's converter once on delivered (a delivery of format) into
  // destination with the item's encoder and flags, its progress shown unless only
  // checking (worker). False without a player module; else answer is the converter's and
  // text the file it wrote after kOVConvertSucceeded, its last error after any other answer.
  bool RunConverter(const OVString& delivered, const OVString& format, const OVString& destination, int flags,
                    int& answer, OVString& text);
  // Whether the player module refuses for good to convert delivered (a delivery of the
  // track's format) with the item's encoder, asked without converting (worker). False
  // without a player module: a conversion then fails, and is tried again later.
  bool IsConversionRefused(const CStoreTrack& track, const OVString& delivered, const OVString& conversionTemporary);
  // The delivery stays as it came: the format label and the reason say so (worker).
  void KeepDelivery(const CStoreTrack& track);

  QuaveraDownloadOwner* owner_;
  CStoreSession* session_;
  int trackId_;
  std::atomic<bool> succeeded_{false};
  // The delivery stays under its own name and format, as no encoder converts it; set by
  // the worker before its end status.
  std::atomic<bool> kept_{false};
  std::atomic<float> downloadProgress_{0.0f};
  std::atomic<float> conversionProgress_{0.0f};
  mutable OVCriticalSection statusLock_;  // guards statusText_ and statusReason_
  OVString statusText_;
  OVString statusReason_;
  OVString pendingReason_;  // worker only, until SetEndStatus
  OVString encoderName_;      // set in the constructor, then only read
  OVString outputExtension_;  // set in the constructor, then only read
};
