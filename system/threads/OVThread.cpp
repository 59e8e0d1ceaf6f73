#include "system/threads/OVThread.h"

#include <ole2.h>
#include <process.h>

#include "core/OVBoundary.h"
#include "system/modules/OVBridges.h"
#include "system/threads/OVMessagePump.h"

namespace {

// How long a handle must have been waited on before Stop asks whether it still
// names a running thread.
constexpr ULONGLONG kGoneThreadCheckAfterMs = 1000;
// How long Stop lets a terminated worker take to be gone before it drops the handle.
constexpr DWORD kTerminatedThreadWaitMs = 5000;
// Step of the default Run while it waits for a stop request.
constexpr DWORD kDefaultRunStepMs = 100;

}  // namespace

OVThread::OVThread(bool start, bool useDispatcher) : useDispatcher_(useDispatcher) {
  if (start) Start(0, false);
}

bool OVThread::DispatchEvent(int code, int value) { return OnEvent(code, value); }

OVThread::~OVThread() {
  Stop(-1);
  stopEvent_.Reset();
}

bool OVThread::Start(int priority, bool force) {
  if (IsRunning() && !force) return true;
  if (IsWorkerThread()) return false;
  Stop(-1);
  SetStopRequest(false);
  if (!CanStart()) return false;
  // Without a dispatcher the thread runs all the same; its events are then refused.
  if (useDispatcher_ && !registered_.load()) RegisterWithDispatcher();
  stopEvent_.Assign(new OVEventHandle(true), false, true);
  CreateThread(priority);
  // The answer is taken from the owner's handle, not from the running handle: a short
  // Run may already have ended and cleared that by the time this returns.
  HANDLE handle = ownedThreadHandle_;
  if (handle == nullptr) return false;
  ++startCount_;
  ResumeThread(handle);
  return true;
}

bool OVThread::Stop(int timeoutMs) {
  if (startCount_ <= 0) return true;
  // The worker would wait for its own end for ever.
  if (IsWorkerThread()) return false;
  if (!stopFlag_.load()) SetStopRequest(true);
  if (timeoutMs == -1) timeoutMs = stopTimeoutMs_;

  const ULONGLONG start = GetTickCount64();
  while (threadHandle_.load(std::memory_order_acquire) != nullptr) {
    const ULONGLONG elapsed = GetTickCount64() - start;
    if (timeoutMs >= 0 && elapsed > static_cast<ULONGLONG>(timeoutMs) && CanTerminate()) {
      TerminateThread(ownedThreadHandle_, 1);
      // Termination completes asynchronously; the thread must be gone before its
      // object (and the stop event it may be waiting on) can be released.
      WaitForSingleObject(ownedThreadHandle_, kTerminatedThreadWaitMs);
      ForgetThread();
    } else if (elapsed > kGoneThreadCheckAfterMs &&
               (GetThreadPriority(ownedThreadHandle_) == THREAD_PRIORITY_ERROR_RETURN ||
                WaitForSingleObject(ownedThreadHandle_, 0) == WAIT_OBJECT_0)) {
      // The worker ended without passing the end of its procedure (EndThread from
      // Run, or an outside termination): nobody else will clear the handle.
      ForgetThread();
    } else {
      if (pumpMessagesWhileStopping_) PumpOleMainThreadMessages();
      Sleep(static_cast<DWORD>(stopPollIntervalMs_ > 0 ? stopPollIntervalMs_ : 0));
    }
  }
  // The worker has ended: only now is its handle closed, and only here.
  ForgetThread();

  if (registered_.load()) UnregisterFromDispatcher(flushEventsOnStop_);

  const bool result = exitCode_.load(std::memory_order_acquire);
  stopEvent_.Reset();
  exitCode_.store(false);
  return result;
}

bool OVThread::SetStopRequest(bool stop) {
  stopFlag_.store(stop);
  if (stopEvent_) stopEvent_->Signal();
  return true;
}

bool OVThread::FlushEvents() {
  if (!registered_.load()) return false;
  OVThreadEventDispatcher* dispatcher = GetThreadEventDispatcher(false);
  if (dispatcher == nullptr) return false;
  return dispatcher->FlushEvents(this);
}

bool OVThread::IsRunning() { return threadHandle_.load(std::memory_order_acquire) != nullptr; }

void OVThread::WaitForExit() {
  if (IsRunning() && ownedThreadHandle_ != nullptr) WaitForSingleObject(ownedThreadHandle_, INFINITE);
}

DWORD OVThread::WaitForStopOrHandles(int timeoutMs, HANDLE extra) {
  if (!IsRunning()) return WAIT_FAILED;
  HANDLE handles[3];
  DWORD count = 0;
  if (HANDLE stop = GetStopEvent(); stop != nullptr) handles[count++] = stop;
  if (ownedThreadHandle_ != nullptr) handles[count++] = ownedThreadHandle_;
  if (extra != nullptr) handles[count++] = extra;
  if (count == 0) return WAIT_FAILED;
  return WaitForMultipleObjects(count, handles, FALSE,
                                timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
}

DWORD OVThread::WaitForStopOrHandle(int timeoutMs, HANDLE* extra) {
  return WaitForStopOrHandles(timeoutMs, extra != nullptr ? *extra : nullptr);
}

bool OVThread::GetExitCode() { return exitCode_.load(std::memory_order_acquire); }

DWORD OVThread::GetThreadId() { return threadId_.load(); }

bool OVThread::IsStopRequested() { return stopFlag_.load(); }

HANDLE OVThread::GetStopEvent() { return stopEvent_ ? stopEvent_->Get() : nullptr; }

bool OVThread::CanTerminate() { return true; }

int OVThread::GetStartCount() { return startCount_; }

void OVThread::SetStopTimeout(int ms) { stopTimeoutMs_ = ms; }

void OVThread::SetPumpMessagesWhileStopping(bool pump) { pumpMessagesWhileStopping_ = pump; }

void OVThread::SetStopPollInterval(int ms) { stopPollIntervalMs_ = ms; }

void OVThread::SetOptionFlag(bool flag) { optionFlag_ = flag; }

void OVThread::SetFlushEventsOnStop(bool flush) { flushEventsOnStop_ = flush; }

bool OVThread::PostEvent(int code, int value) {
  if (!registered_.load()) return false;
  OVThreadEventDispatcher* dispatcher = GetThreadEventDispatcher(false);
  if (dispatcher == nullptr) return false;
  return dispatcher->PostEvent(this, code, value);
}

bool OVThread::RegisterWithDispatcher() {
  if (!registered_.load()) {
    OVThreadEventDispatcher* dispatcher = GetThreadEventDispatcher(true);
    if (dispatcher != nullptr && dispatcher->Register(this)) registered_.store(true);
  }
  return registered_.load();
}

bool OVThread::UnregisterFromDispatcher(bool flush) {
  if (registered_.load()) {
    if (flush) FlushEvents();
    OVThreadEventDispatcher* dispatcher = GetThreadEventDispatcher(false);
    if (dispatcher != nullptr) dispatcher->Unregister(this);
    registered_.store(false);
  }
  return true;
}

bool OVThread::Run() {
  while (!IsStopRequested()) Sleep(kDefaultRunStepMs);
  return true;
}

bool OVThread::OnEvent(int, int) { return false; }

bool OVThread::CanStart() { return true; }

void OVThread::CreateThread(int priority) {
  unsigned id = 0;
  const uintptr_t value = _beginthreadex(nullptr, 0, &OVThread::ThreadProcedure, this, CREATE_SUSPENDED, &id);
  HANDLE handle = reinterpret_cast<HANDLE>(value);
  if (handle == nullptr) return;
  ownedThreadHandle_ = handle;
  threadId_.store(id);
  threadHandle_.store(handle, std::memory_order_release);
  if (priority != 0) SetThreadPriority(handle, priority);
}

void OVThread::CloseThreadHandle(HANDLE handle) { ovsystem::CloseOwnedHandle(&handle); }

void OVThread::EndThread() { _endthreadex(0); }

unsigned __stdcall OVThread::ThreadProcedure(void* argument) {
  ovcore::RunAtBoundary("OVThread", [argument] { static_cast<OVThread*>(argument)->RunOnWorker(); });
  // Returning ends the thread through the run time; the object may already be gone,
  // so nothing of it (not even a virtual slot) is used past RunOnWorker.
  return 0;
}

void OVThread::RunOnWorker() {
  const HRESULT ole = OleInitialize(nullptr);
  const bool result = Run();
  if (SUCCEEDED(ole)) OleUninitialize();
  exitCode_.store(result, std::memory_order_release);
  threadId_.store(0);
  // The last touch of this object: from here on the owner may stop, close the handle
  // and delete the object.
  threadHandle_.store(nullptr, std::memory_order_release);
}

bool OVThread::IsWorkerThread() const {
  const DWORD id = threadId_.load();
  return id != 0 && id == ::GetCurrentThreadId();
}

void OVThread::ForgetThread() {
  HANDLE handle = ownedThreadHandle_;
  ownedThreadHandle_ = nullptr;
  threadHandle_.store(nullptr, std::memory_order_release);
  threadId_.store(0);
  if (handle != nullptr) CloseThreadHandle(handle);
}
