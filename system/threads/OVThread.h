#pragma once
// OVThread: the base class of every worker thread. A derived class overrides Run,
// which executes on the worker, and optionally OnEvent, which executes on the UI
// thread whenever the worker posts an event through the tools module's thread-event
// dispatcher. The base owns the thread handle, the stop flag with its stop event, the
// exit code and the registration with the dispatcher.
//
// Every worker runs as an OLE single-threaded apartment for the whole of Run.
//
// Threading: Start, Stop, the Set... options and the destructor belong to the owning
// thread (usually the UI thread). Run, PostEvent, WaitForStopOrHandle(s),
// IsStopRequested and GetStopEvent are for the worker. DispatchEvent and OnEvent run
// on the UI thread, called by the dispatcher. Shared between owner and worker: the
// running handle and id (cleared by the worker when Run has ended: that is what Stop
// waits for), the stop flag, the exit code (written before the handle is cleared)
// and the registered flag; all are atomics. The thread handle itself is closed only
// by the owner, once the worker has ended, so a handle that Stop or a wait is using
// is never closed underneath it.
//
// Derived classes pass false for start and call Start at the end of their own
// constructor (so that the worker runs their Run), and call Stop at the start of
// their own destructor (so that Run has ended before their members go away).
//
// The dispatcher calls the first slot of the table (DispatchEvent); the order of the
// virtual operations below is fixed.

#include <windows.h>

#include <atomic>

#include "core/OVOwnedPtr.h"
#include "system/threads/OVEventHandle.h"
#include "interfaces/OVToolsServices.h"

class OVThread : public OVThreadEventTarget {
 public:
  // Event codes the system's workers post: finished (value: the result, 0 or 1), and
  // progress or status changed.
  static constexpr int kEventFinished = 1;
  static constexpr int kEventProgress = 2;

  // With start set, does what Start(0, false) does.
  OVThread(bool start, bool useDispatcher);

  // 1. Delivery of a posted event on the UI thread: forwards to OnEvent.
  bool DispatchEvent(int code, int value) override;
  // 2. Stops the thread (Stop(-1)) and releases the stop event.
  virtual ~OVThread();
  OVThread(const OVThread&) = delete;
  OVThread& operator=(const OVThread&) = delete;

  // 3. Starts a worker running Run. A running thread is left alone unless force is
  // set, which stops it first. priority: 0 normal, -1 below normal, -2 lowest.
  // True when a thread was started (or one already runs). A forced start from the
  // worker itself is refused (false): the worker cannot wait for its own end.
  virtual bool Start(int priority, bool force);
  // 4. Asks the worker to stop and waits for it: timeoutMs -1 uses the stop time-out,
  // a negative time-out waits as long as it takes; a worker still running after the
  // time-out is terminated when CanTerminate allows. Then delivers (optionally) and
  // drops its pending events. Returns the result of Run (true when never started).
  // Called on the worker itself, refuses at once with false and changes nothing.
  virtual bool Stop(int timeoutMs);
  // 5. Stores the stop flag and signals the stop event (also when stop is false).
  virtual bool SetStopRequest(bool stop);
  // 6. Has the dispatcher deliver this thread's queued events now (UI thread only).
  virtual bool FlushEvents();
  // 7. True while a worker runs.
  virtual bool IsRunning();
  // 8. Waits without a time-out until the running worker has ended.
  virtual void WaitForExit();
  // 9, 10. For Run: sleeps until the stop event, the worker's own handle or extra (when
  // given and not null) is signalled, or the time-out (negative: none) passes. The
  // result is that of WaitForMultipleObjects; WAIT_FAILED when no worker runs.
  virtual DWORD WaitForStopOrHandles(int timeoutMs, HANDLE extra);
  virtual DWORD WaitForStopOrHandle(int timeoutMs, HANDLE* extra);
  // 11-16. State.
  virtual bool GetExitCode();
  virtual DWORD GetThreadId();
  virtual bool IsStopRequested();
  virtual HANDLE GetStopEvent();
  virtual bool CanTerminate();
  virtual int GetStartCount();
  // 17-21. Options.
  virtual void SetStopTimeout(int ms);
  virtual void SetPumpMessagesWhileStopping(bool pump);
  virtual void SetStopPollInterval(int ms);
  virtual void SetOptionFlag(bool flag);
  virtual void SetFlushEventsOnStop(bool flush);

  // Posts (this thread, code, value) to the UI thread. False when the thread is not
  // registered with the dispatcher or the tools module is not loaded (it is not loaded
  // for this) and when the dispatcher refuses the event. Callable from any thread.
  bool PostEvent(int code, int value);
  // Registers with the dispatcher (loading the tools module if needed) unless already
  // registered; returns whether the thread is registered.
  bool RegisterWithDispatcher();
  // When registered: flushes first if asked, unregisters, and counts as unregistered.
  bool UnregisterFromDispatcher(bool flush);

 protected:
  // 22. The work; its result becomes the exit code. The default sleeps in steps of
  // 100 ms until a stop is requested and returns true.
  virtual bool Run();
  // 23. A posted event, on the UI thread. The default returns false.
  virtual bool OnEvent(int code, int value);
  // 24. Asked by Start before a thread is created; the default allows it.
  virtual bool CanStart();
  // 25. Creates the worker suspended and stores its handle and id; sets the priority
  // when it is not 0.
  virtual void CreateThread(int priority);
  // 26. Closes a thread handle (the owner's, once the worker has ended).
  virtual void CloseThreadHandle(HANDLE handle);
  // 27. Ends the calling thread at once with exit code 0, skipping what follows Run.
  virtual void EndThread();

 private:
  static unsigned __stdcall ThreadProcedure(void* argument);
  // The worker's own work: OLE apartment around Run, then the end notice.
  void RunOnWorker();
  // True on the running worker's own thread.
  bool IsWorkerThread() const;
  // Closes the owner's handle and clears the running handle and id.
  void ForgetThread();

  // Cleared by the worker (release) when Run has ended; the worker touches nothing of
  // this object after that store.
  std::atomic<HANDLE> threadHandle_{nullptr};
  std::atomic<DWORD> threadId_{0};
  std::atomic<bool> stopFlag_{false};
  OVOwnedPtr<OVEventHandle> stopEvent_;
  std::atomic<bool> exitCode_{false};
  std::atomic<bool> registered_{false};
  bool useDispatcher_;
  int stopTimeoutMs_ = -1;
  bool optionFlag_ = true;
  bool pumpMessagesWhileStopping_ = false;
  int stopPollIntervalMs_ = 20;
  bool flushEventsOnStop_ = true;
  int startCount_ = 0;
  // The handle of the last worker, owned here: kept open until Stop has seen the
  // worker end, then closed by the owner (never by the worker).
  HANDLE ownedThreadHandle_ = nullptr;
};
