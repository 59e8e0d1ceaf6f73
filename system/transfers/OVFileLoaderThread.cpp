// Loader threads: stop requests that break off the running transfer.

#include "system/transfers/OVFileLoaderThread.h"

OVFileLoaderThread::OVFileLoaderThread(bool start, bool useDispatcher) : OVThread(false, useDispatcher) {
  loader_.SetAbortFlagPointer(&stopAbortFlag_);
  // Started only now: the worker uses the loader, which the base's constructor would
  // not have waited for.
  if (start) Start(0, false);
}

OVFileLoaderThread::~OVFileLoaderThread() {
  // The worker may use the loader until it has ended.
  Stop(-1);
}

bool OVFileLoaderThread::SetStopRequest(bool stop) {
  // The flag before the abort: a worker whose transfer the abort breaks off must
  // already see that it was stopped, or it reports a failure instead of the stop.
  const bool result = OVThread::SetStopRequest(stop);
  if (stop) {
    loader_.Abort();
  } else {
    // Start clears the stop request only after it stopped the previous run (which set
    // the flag again): a new run's loads must not find the old stop.
    stopAbortFlag_.Set(false, false);
  }
  return result;
}

OVTempDownloadThread::OVTempDownloadThread(const OVFilename& source, OVTempDownloadListener* listener, bool start)
    : OVFileLoaderThread(false, true), source_(source), listener_(listener) {
  downloadLoader_.SetAbortFlagPointer(&GetStopAbortFlag());
  if (start) Start(-2, false);
}

OVTempDownloadThread::~OVTempDownloadThread() {
  // No time-out: the abort ends the transfer, so the wait is short and nothing is
  // terminated in the middle of a transfer.
  Stop(-2);
}

bool OVTempDownloadThread::SetStopRequest(bool stop) {
  const bool result = OVFileLoaderThread::SetStopRequest(stop);
  if (stop) downloadLoader_.Abort();
  return result;
}

bool OVTempDownloadThread::Run() {
  result_.Set(OVString(), true, true);
  if (!IsStopRequested()) downloadLoader_.DownloadToTempFile(result_, source_, L"dat");
  PostEvent(kEventFinished, result_.GetPath().IsEmpty() ? 0 : 1);
  return true;
}

bool OVTempDownloadThread::OnEvent(int code, int value) {
  (void)value;
  if (code == kEventFinished && !IsStopRequested() && listener_ != nullptr) listener_->OnDownloadFinished(this);
  return true;
}
