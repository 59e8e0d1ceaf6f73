#pragma once
// Worker threads that run a file loader: OVFileLoaderThread, the base of the workers
// that download (the download item, the updater), and OVTempDownloadThread, which
// downloads one source into a temporary file and tells a listener on the UI thread.
//
// A stop request reaches the transfer at once: it sets the loaders' abort flag and
// closes their running readers, so a read that blocks ends and the load fails. The abort
// flag is one the thread holds for its loaders (not a loader's own, which each load
// clears when it starts), so a stop that comes just before a load begins is not lost:
// the load refuses to start. Starting the thread again clears the flag (once the
// previous run has been stopped).
//
// Threading: the owner (usually the UI thread) starts and stops the thread; Run and the
// loaders' transfers run on the worker; OnEvent and the listener run on the UI thread.

#include "core/OVString.h"
#include "system/paths/OVFilename.h"
#include "system/threads/OVThread.h"
#include "system/transfers/OVFileLoader.h"

class OVFileLoaderThread : public OVThread {
 public:
  // With start set, starts (Start(0, false)) once the loader is made; derived classes
  // pass false and start at the end of their own constructor.
  OVFileLoaderThread(bool start, bool useDispatcher);
  ~OVFileLoaderThread() override;

  // The base's stop request first (so a worker sees the stop before its transfer
  // breaks off); then, with stop set, the loader's abort flag is set and its running
  // reader closed (under the loader's lock); with stop clear (as Start does once the
  // previous run has ended), the abort flag is cleared.
  bool SetStopRequest(bool stop) override;

  OVFileLoader& GetLoader() { return loader_; }

 protected:
  // The flag every loader of this thread aborts on.
  OVAbortFlag& GetStopAbortFlag() { return stopAbortFlag_; }

 private:
  OVAbortFlag stopAbortFlag_;

 protected:
  OVFileLoader loader_;
};

class OVTempDownloadThread;

// Told on the UI thread that a temporary download ended (GetResult is empty when it
// failed).
class OVTempDownloadListener {
 public:
  virtual void OnDownloadFinished(OVTempDownloadThread* thread) = 0;

 protected:
  ~OVTempDownloadListener() = default;
};

class OVTempDownloadThread : public OVFileLoaderThread {
 public:
  // With start set, starts at the lowest priority.
  OVTempDownloadThread(const OVFilename& source, OVTempDownloadListener* listener, bool start);
  // Stops the thread, which aborts a running download and waits for the worker to end;
  // the worker is never terminated.
  ~OVTempDownloadThread() override;

  // The stop also reaches the loader that does the download.
  bool SetStopRequest(bool stop) override;
  // A running transfer is always broken off by its abort, so the worker always ends.
  bool CanTerminate() override { return false; }

  const OVFilename& GetSource() const { return source_; }
  // The temporary file; empty until a download succeeded (and after a failed one).
  const OVFilename& GetResult() const { return result_; }

 protected:
  // Downloads the source into a temporary ".dat" file, then posts the finished event.
  bool Run() override;
  // The finished event: tells the listener unless a stop was requested.
  bool OnEvent(int code, int value) override;

 private:
  OVFileLoader downloadLoader_;
  OVFilename source_;
  OVFilename result_;
  OVTempDownloadListener* listener_;
};
