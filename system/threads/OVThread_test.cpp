#include "system/threads/OVThread.h"
#include "system/threads/OVLockedThread.h"

#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "system/modules/OVModuleTestSupport.h"
#include "testing/OVTestSupport.h"

namespace {

// Every wait below has this as a safety net only, so that a fault hangs no test run;
// no test measures time.
constexpr DWORD kSafetyNetMs = 20000;

// Polls (without pumping) until done() holds or the safety net runs out.
template <typename Predicate>
bool WaitUntil(Predicate done) {
  const ULONGLONG start = GetTickCount64();
  while (!done()) {
    if (GetTickCount64() - start > kSafetyNetMs) return false;
    Sleep(1);
  }
  return true;
}

// A test that lets Stop terminate a worker first waits for the worker to be inside its
// Run: a thread terminated while it still starts up (the loader attaching the DLLs, the
// run time setting up the thread) can take a process-wide lock with it, and every thread
// started after it then hangs; a busy machine made that window wide enough to hit.
template <typename Thread>
bool WaitUntilInRun(Thread& thread, int runs = 1) {
  return WaitUntil([&] { return thread.runs.load() >= runs; });
}

// An event owned by the test, signalled by it when it wants a worker to go on.
class TestEvent {
 public:
  TestEvent() : event_(true) {}
  HANDLE Get() const { return event_.Get(); }
  void Signal() { event_.Signal(); }

 private:
  OVEventHandle event_;
};

// A worker whose Run the test supplies, and which records the events it receives.
class ScriptedThread : public OVThread {
 public:
  using Body = bool (*)(ScriptedThread& self);
  struct Received {
    int code;
    int value;
    DWORD threadId;
  };

  explicit ScriptedThread(Body body, bool useDispatcher = false)
      : OVThread(false, useDispatcher), body_(body) {}
  ~ScriptedThread() override { Stop(-1); }

  std::atomic<int> runs{0};
  std::atomic<bool> reachedEnd{false};
  std::atomic<DWORD> waitResult{0};
  std::atomic<bool> stopFlagSeenOnWake{false};
  std::atomic<int> postsAccepted{0};
  std::atomic<int> priorityInRun{0};
  std::atomic<int> apartmentType{-1};
  std::atomic<HRESULT> multithreadedInitResult{S_OK};
  std::atomic<HRESULT> apartmentInitResult{S_OK};
  std::atomic<int> selfStopResult{-1};
  std::atomic<int> selfStartResult{-1};
  HANDLE blocker = nullptr;
  std::atomic<bool>* endSeenOutside = nullptr;  // set at the end of Run, may outlive the thread
  bool allowTerminate = true;
  bool allowStart = true;
  std::vector<Received> received;  // UI thread only

  // Exposed so tests can use the worker-side helpers and the one-shot end of a thread.
  using OVThread::EndThread;

 protected:
  bool Run() override {
    ++runs;
    return body_(*this);
  }
  bool OnEvent(int code, int value) override {
    received.push_back({code, value, ::GetCurrentThreadId()});
    return true;
  }
  bool CanTerminate() override { return allowTerminate; }
  bool CanStart() override { return allowStart; }

 private:
  Body body_;
};

bool ReturnTrue(ScriptedThread& self) {
  self.reachedEnd = true;
  return true;
}

bool ReturnFalse(ScriptedThread& self) {
  self.reachedEnd = true;
  return false;
}

// Sleeps until a stop request wakes it; the result tells how it woke.
bool WaitForStopRequest(ScriptedThread& self) {
  self.waitResult = self.WaitForStopOrHandle(-1, nullptr);
  self.stopFlagSeenOnWake = self.IsStopRequested();
  self.reachedEnd = true;
  if (self.endSeenOutside != nullptr) *self.endSeenOutside = true;
  return true;
}

// Sleeps until the stop event or the test's blocker is signalled.
bool WaitForStopOrBlocker(ScriptedThread& self) {
  self.waitResult = self.WaitForStopOrHandle(-1, &self.blocker);
  self.reachedEnd = true;
  return true;
}

// Blocks on the test's blocker alone: a stop request does not wake it.
bool WaitForBlockerOnly(ScriptedThread& self) {
  WaitForSingleObject(self.blocker, INFINITE);
  self.reachedEnd = true;
  return true;
}

// Progress events 0..9, then the finished event with result 1.
bool PostTenThenFinish(ScriptedThread& self) {
  for (int i = 0; i < 10; ++i) {
    if (self.PostEvent(OVThread::kEventProgress, i)) ++self.postsAccepted;
  }
  if (self.PostEvent(OVThread::kEventFinished, 1)) ++self.postsAccepted;
  self.WaitForStopOrHandle(-1, nullptr);
  return true;
}

// Posts numbered progress events until asked to stop.
bool PostUntilStopped(ScriptedThread& self) {
  int next = 0;
  while (!self.IsStopRequested()) {
    if (self.PostEvent(OVThread::kEventProgress, next)) {
      ++self.postsAccepted;
      ++next;
    }
    self.WaitForStopOrHandle(1, nullptr);
  }
  return true;
}

bool RecordApartment(ScriptedThread& self) {
  APTTYPE type = APTTYPE_CURRENT;
  APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
  if (SUCCEEDED(CoGetApartmentType(&type, &qualifier))) self.apartmentType = static_cast<int>(type);
  self.multithreadedInitResult = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (SUCCEEDED(self.multithreadedInitResult.load())) CoUninitialize();
  self.apartmentInitResult = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (SUCCEEDED(self.apartmentInitResult.load())) CoUninitialize();
  self.WaitForStopOrHandle(-1, nullptr);
  return true;
}

bool RecordPriority(ScriptedThread& self) {
  self.priorityInRun = GetThreadPriority(GetCurrentThread());
  return true;
}

// Asks its own object to stop and to restart, then waits for the owner's stop.
bool StopAndRestartItself(ScriptedThread& self) {
  self.selfStopResult = self.Stop(-1) ? 1 : 0;
  self.selfStartResult = self.Start(0, true) ? 1 : 0;
  self.reachedEnd = true;
  self.WaitForStopOrHandle(-1, nullptr);
  return true;
}

bool EndThreadInsideRun(ScriptedThread& self) {
  self.EndThread();
  self.reachedEnd = true;  // never reached
  return true;
}

// ---- Without the dispatcher ----

TEST(OVThread, Stop_NeverStartedReturnsTrueAndTouchesNothing) {
  ScriptedThread thread(&ReturnFalse);
  EXPECT_TRUE(thread.Stop(-1));
  EXPECT_TRUE(thread.Stop(0));
  EXPECT_FALSE(thread.IsStopRequested());
  EXPECT_EQ(thread.GetStopEvent(), nullptr);
  EXPECT_EQ(thread.GetStartCount(), 0);
  EXPECT_FALSE(thread.IsRunning());
}

TEST(OVThread, Stop_ReturnsResultOfRunAndClearsState) {
  struct Case {
    ScriptedThread::Body body;
    bool expected;
  };
  const Case cases[] = {{&ReturnTrue, true}, {&ReturnFalse, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ScriptedThread thread(c.body);
    ASSERT_TRUE(thread.Start(0, false));
    EXPECT_EQ(thread.Stop(-1), c.expected);
    EXPECT_TRUE(thread.reachedEnd);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetThreadId(), 0u);
    EXPECT_EQ(thread.GetStopEvent(), nullptr);
    EXPECT_FALSE(thread.GetExitCode());
    EXPECT_EQ(thread.GetStartCount(), 1);
  }
}

TEST(OVThread, Stop_WakesRunWaitingOnStopEvent) {
  ScriptedThread thread(&WaitForStopRequest);
  ASSERT_TRUE(thread.Start(0, false));
  EXPECT_TRUE(thread.IsRunning());
  EXPECT_NE(thread.GetThreadId(), 0u);
  EXPECT_NE(thread.GetStopEvent(), nullptr);
  EXPECT_FALSE(thread.IsStopRequested());
  EXPECT_TRUE(thread.Stop(-1));
  EXPECT_TRUE(thread.reachedEnd);
  EXPECT_EQ(thread.waitResult.load(), WAIT_OBJECT_0);  // index 0: the stop event
  EXPECT_TRUE(thread.stopFlagSeenOnWake);
  EXPECT_TRUE(thread.IsStopRequested());  // only Start clears it
}

TEST(OVThread, WaitForStopOrHandle_ExtraHandleWakesRunWithItsIndex) {
  TestEvent blocker;
  ScriptedThread thread(&WaitForStopOrBlocker);
  thread.blocker = blocker.Get();
  ASSERT_TRUE(thread.Start(0, false));
  blocker.Signal();
  ASSERT_TRUE(WaitUntil([&] { return !thread.IsRunning(); }));
  EXPECT_EQ(thread.waitResult.load(), WAIT_OBJECT_0 + 2);  // stop event, own handle, extra
  EXPECT_FALSE(thread.IsStopRequested());
  EXPECT_TRUE(thread.Stop(-1));
}

TEST(OVThread, WaitForStopOrHandles_NoThreadRunningFails) {
  ScriptedThread thread(&ReturnTrue);
  EXPECT_EQ(thread.WaitForStopOrHandles(0, nullptr), WAIT_FAILED);
}

TEST(OVThread, SetStopRequest_FalseStillSignalsStopEvent) {
  ScriptedThread thread(&WaitForStopRequest);
  ASSERT_TRUE(thread.Start(0, false));
  EXPECT_TRUE(thread.SetStopRequest(false));
  ASSERT_TRUE(WaitUntil([&] { return thread.reachedEnd.load(); }));
  EXPECT_EQ(thread.waitResult.load(), WAIT_OBJECT_0);
  EXPECT_FALSE(thread.stopFlagSeenOnWake);
  EXPECT_TRUE(thread.Stop(-1));
}

TEST(OVThread, Stop_ZeroTimeoutTerminatesRunThatIgnoresStop) {
  TestEvent neverSignalled;
  ScriptedThread thread(&WaitForBlockerOnly);
  thread.blocker = neverSignalled.Get();
  ASSERT_TRUE(thread.Start(0, false));
  ASSERT_TRUE(WaitUntilInRun(thread));
  EXPECT_FALSE(thread.Stop(0));
  EXPECT_FALSE(thread.reachedEnd);
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(thread.GetThreadId(), 0u);
  EXPECT_EQ(thread.GetStopEvent(), nullptr);
  // The object is usable again after a termination.
  ASSERT_TRUE(thread.Start(0, false));
  EXPECT_EQ(thread.GetStartCount(), 2);
  ASSERT_TRUE(WaitUntilInRun(thread, 2));
  EXPECT_FALSE(thread.Stop(0));
}

TEST(OVThread, Stop_StopTimeoutAppliesToStopWithMinusOne) {
  TestEvent neverSignalled;
  ScriptedThread thread(&WaitForBlockerOnly);
  thread.blocker = neverSignalled.Get();
  thread.SetStopTimeout(50);
  ASSERT_TRUE(thread.Start(0, false));
  ASSERT_TRUE(WaitUntilInRun(thread));
  EXPECT_FALSE(thread.Stop(-1));
  EXPECT_FALSE(thread.reachedEnd);
  EXPECT_FALSE(thread.IsRunning());
}

TEST(OVThread, Stop_WithoutTerminatePermissionWaitsPastTimeoutForRun) {
  TestEvent blocker;
  ScriptedThread thread(&WaitForBlockerOnly);
  thread.blocker = blocker.Get();
  thread.allowTerminate = false;
  ASSERT_TRUE(thread.Start(0, false));
  // Released well after the 0 ms time-out and several poll intervals have passed, so
  // a stop that terminated would already have done so.
  std::thread releaser([&] {
    WaitUntil([&] { return thread.IsStopRequested(); });
    Sleep(200);
    blocker.Signal();
  });
  EXPECT_TRUE(thread.Stop(0));
  releaser.join();
  EXPECT_TRUE(thread.reachedEnd);
}

TEST(OVThread, Stop_PumpingWhileStoppingStillEndsThread) {
  ScriptedThread thread(&WaitForStopRequest);
  thread.SetPumpMessagesWhileStopping(true);
  thread.SetStopPollInterval(1);
  ASSERT_TRUE(thread.Start(0, false));
  EXPECT_TRUE(thread.Stop(-1));
  EXPECT_TRUE(thread.reachedEnd);
}

TEST(OVThread, Stop_AfterRunReturnedByItselfReturnsResultOnceThenFalse) {
  ScriptedThread thread(&ReturnTrue);
  ASSERT_TRUE(thread.Start(0, false));
  ASSERT_TRUE(WaitUntil([&] { return !thread.IsRunning(); }));
  EXPECT_EQ(thread.GetThreadId(), 0u);
  EXPECT_TRUE(thread.GetExitCode());
  EXPECT_TRUE(thread.Stop(-1));
  EXPECT_FALSE(thread.Stop(-1));  // the exit code was cleared
}

TEST(OVThread, Start_WithoutForceKeepsRunningThreadWithForceRestartsIt) {
  ScriptedThread thread(&WaitForStopRequest);
  ASSERT_TRUE(thread.Start(0, false));
  const DWORD firstId = thread.GetThreadId();
  EXPECT_TRUE(thread.Start(0, false));
  EXPECT_EQ(thread.GetStartCount(), 1);
  EXPECT_EQ(thread.GetThreadId(), firstId);
  EXPECT_TRUE(thread.Start(0, true));
  EXPECT_EQ(thread.GetStartCount(), 2);
  EXPECT_TRUE(thread.IsRunning());
  EXPECT_FALSE(thread.IsStopRequested());  // the restart cleared it
  EXPECT_TRUE(thread.Stop(-1));
  EXPECT_EQ(thread.runs.load(), 2);
}

TEST(OVThread, StopAndForcedStartFromTheWorkerItself_AreRefused) {
  ScriptedThread thread(&StopAndRestartItself);
  ASSERT_TRUE(thread.Start(0, false));
  ASSERT_TRUE(WaitUntil([&] { return thread.reachedEnd.load(); }));
  EXPECT_EQ(thread.selfStopResult.load(), 0);
  EXPECT_EQ(thread.selfStartResult.load(), 0);
  EXPECT_TRUE(thread.IsRunning());
  EXPECT_FALSE(thread.IsStopRequested());
  EXPECT_EQ(thread.GetStartCount(), 1);
  EXPECT_TRUE(thread.Stop(-1));
  EXPECT_EQ(thread.runs.load(), 1);
}

TEST(OVThread, Start_RefusedByCanStartCreatesNoThread) {
  ScriptedThread thread(&ReturnTrue);
  thread.allowStart = false;
  EXPECT_FALSE(thread.Start(0, false));
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(thread.GetStartCount(), 0);
  EXPECT_EQ(thread.runs.load(), 0);
}

TEST(OVThread, Start_SetsRequestedPriority) {
  struct Case {
    int priority;
    int expected;
  };
  const Case cases[] = {{0, THREAD_PRIORITY_NORMAL},
                        {-1, THREAD_PRIORITY_BELOW_NORMAL},
                        {-2, THREAD_PRIORITY_LOWEST}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.priority);
    ScriptedThread thread(&RecordPriority);
    ASSERT_TRUE(thread.Start(c.priority, false));
    thread.Stop(-1);
    EXPECT_EQ(thread.priorityInRun.load(), c.expected);
  }
}

TEST(OVThread, Constructor_WithStartRunsDefaultRunUntilStopped) {
  OVThread thread(true, false);
  EXPECT_TRUE(thread.IsRunning());
  EXPECT_EQ(thread.GetStartCount(), 1);
  EXPECT_TRUE(thread.Stop(-1));  // the default Run returns true
  EXPECT_FALSE(thread.IsRunning());
}

TEST(OVThread, Destructor_StopsRunningThreadBeforeObjectGoes) {
  std::atomic<bool> runEnded{false};
  auto thread = std::make_unique<ScriptedThread>(&WaitForStopRequest);
  thread->endSeenOutside = &runEnded;
  ASSERT_TRUE(thread->Start(0, false));
  EXPECT_FALSE(runEnded.load());
  thread.reset();
  EXPECT_TRUE(runEnded.load());
}

TEST(OVThread, BaseDestructor_StopsDefaultRun) {
  auto thread = std::make_unique<OVThread>(true, false);
  EXPECT_TRUE(thread->IsRunning());
  thread.reset();  // returns only once the default Run has seen the stop request
  SUCCEED();
}

TEST(OVThread, Worker_RunsAsSingleThreadedApartment) {
  ScriptedThread thread(&RecordApartment);
  ASSERT_TRUE(thread.Start(0, false));
  ASSERT_TRUE(WaitUntil([&] { return thread.apartmentType.load() != -1; }));
  thread.Stop(-1);
  const int type = thread.apartmentType.load();
  EXPECT_TRUE(type == APTTYPE_STA || type == APTTYPE_MAINSTA) << type;
  EXPECT_EQ(thread.multithreadedInitResult.load(), RPC_E_CHANGED_MODE);
  EXPECT_EQ(thread.apartmentInitResult.load(), S_FALSE);  // already initialised as STA
}

TEST(OVThread, Stop_RunThatEndedItsOwnThreadIsNoticedAsGone) {
  ScriptedThread thread(&EndThreadInsideRun);
  ASSERT_TRUE(thread.Start(0, false));
  EXPECT_FALSE(thread.Stop(-1));  // Run never returned a result
  EXPECT_FALSE(thread.reachedEnd);
  EXPECT_FALSE(thread.IsRunning());
}

TEST(OVThread, FiftyOwnersStartAndStopTheirThreadsConcurrently) {
  constexpr int kOwners = 50;
  std::atomic<int> stopResults{0};
  std::atomic<int> completedRuns{0};
  std::vector<std::thread> owners;
  for (int i = 0; i < kOwners; ++i) {
    owners.emplace_back([&] {
      for (int round = 0; round < 3; ++round) {
        ScriptedThread thread(&WaitForStopRequest);
        if (!thread.Start(round - 1, false)) continue;
        if (thread.Stop(-1)) ++stopResults;
        if (thread.reachedEnd) ++completedRuns;
      }
    });
  }
  for (std::thread& owner : owners) owner.join();
  EXPECT_EQ(stopResults.load(), kOwners * 3);
  EXPECT_EQ(completedRuns.load(), kOwners * 3);
}

// ---- Through the tools module's dispatcher; this test's thread is the UI thread ----

// Each test loads the tools module on this thread, which makes it the dispatcher's UI
// thread, and unloads it again at the end.
class OVThreadDispatcher : public ovmodtest::ModuleTest {
 protected:
  void SetUp() override {
    ovmodtest::ModuleTest::SetUp();
    ASSERT_TRUE(GetModuleLoader().LoadToolsModule(OVString()));
    ASSERT_NE(GetThreadEventDispatcher(false), nullptr);
  }
  void TearDown() override {
    ovtest::PumpMessages();
    ovmodtest::ModuleTest::TearDown();
  }
};

TEST_F(OVThreadDispatcher, Events_StillArriveAfterAnotherLoaderFreedTheModule) {
  // A plug-in links the system library and so has a module loader of its own, which
  // initialises the tools module again and uninitialises it when the plug-in is freed.
  // The program's dispatcher must live on.
  {
    OVModuleLoader pluginsLoader;
    ASSERT_TRUE(pluginsLoader.LoadToolsModule(OVString()));
  }
  ScriptedThread thread(&PostTenThenFinish, true);
  ASSERT_TRUE(thread.Start(0, false));
  ASSERT_TRUE(ovtest::PumpUntil([&] {
    return !thread.received.empty() && thread.received.back().code == OVThread::kEventFinished;
  }));
  EXPECT_TRUE(thread.Stop(-1));
  EXPECT_EQ(thread.received.size(), 11u);
}

TEST_F(OVThreadDispatcher, Events_ArriveOnUiThreadInPostedOrder) {
  ScriptedThread thread(&PostTenThenFinish, true);
  ASSERT_TRUE(thread.Start(0, false));
  ASSERT_TRUE(ovtest::PumpUntil([&] {
    return !thread.received.empty() && thread.received.back().code == OVThread::kEventFinished;
  }));
  EXPECT_TRUE(thread.Stop(-1));
  EXPECT_EQ(thread.postsAccepted.load(), 11);
  ASSERT_EQ(thread.received.size(), 11u);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(thread.received[i].code, OVThread::kEventProgress);
    EXPECT_EQ(thread.received[i].value, i);
  }
  EXPECT_EQ(thread.received[10].value, 1);
  for (const ScriptedThread::Received& event : thread.received) {
    EXPECT_EQ(event.threadId, GetCurrentThreadId());
  }
}

TEST_F(OVThreadDispatcher, Stop_FlushSettingDecidesPendingEventsAndNoneArriveAfterStop) {
  struct Case {
    bool flush;
  };
  const Case cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flush);
    ScriptedThread thread(&PostUntilStopped, true);
    thread.SetFlushEventsOnStop(c.flush);
    ASSERT_TRUE(thread.Start(0, false));
    // Stop without pumping first, so that events are still queued when Stop runs.
    ASSERT_TRUE(WaitUntil([&] { return thread.postsAccepted.load() >= 20; }));
    EXPECT_TRUE(thread.Stop(-1));
    const size_t deliveredByStop = thread.received.size();
    const int accepted = thread.postsAccepted.load();
    if (c.flush) {
      EXPECT_EQ(deliveredByStop, static_cast<size_t>(accepted));
    } else {
      EXPECT_EQ(deliveredByStop, 0u);
    }
    for (size_t i = 0; i < thread.received.size(); ++i) EXPECT_EQ(thread.received[i].value, static_cast<int>(i));
    // The window messages of dropped events are still queued; they deliver nothing.
    ovtest::PumpMessages();
    EXPECT_EQ(thread.received.size(), deliveredByStop);
    EXPECT_FALSE(thread.PostEvent(OVThread::kEventProgress, 99));
    ovtest::PumpMessages();
    EXPECT_EQ(thread.received.size(), deliveredByStop);
  }
}

TEST_F(OVThreadDispatcher, PostEvent_RefusedAfterRunEndedAndStopUnregistered) {
  ScriptedThread thread(&ReturnTrue, true);
  ASSERT_TRUE(thread.Start(0, false));
  ASSERT_TRUE(WaitUntil([&] { return !thread.IsRunning(); }));
  EXPECT_TRUE(thread.PostEvent(OVThread::kEventProgress, 5));  // still registered
  EXPECT_TRUE(thread.Stop(-1));                                // flushes, then unregisters
  ASSERT_EQ(thread.received.size(), 1u);
  EXPECT_EQ(thread.received[0].value, 5);
  EXPECT_FALSE(thread.PostEvent(OVThread::kEventProgress, 6));
  EXPECT_FALSE(thread.FlushEvents());
  ovtest::PumpMessages();
  EXPECT_EQ(thread.received.size(), 1u);
}

TEST_F(OVThreadDispatcher, ThreadWithoutDispatcherPostsNothing) {
  ScriptedThread thread(&PostTenThenFinish, false);
  ASSERT_TRUE(thread.Start(0, false));
  EXPECT_TRUE(thread.Stop(-1));
  ovtest::PumpMessages();
  EXPECT_EQ(thread.postsAccepted.load(), 0);
  EXPECT_TRUE(thread.received.empty());
}

// A locked worker whose Run posts once and then holds its lock in turns until it is
// asked to stop; the owner may take the lock meanwhile.
class LockedWorker final : public OVLockedThread {
 public:
  ~LockedWorker() override { Stop(-1); }
  void TouchUnderLock() {
    OVLock lock(lock_);
    ++touches;
  }
  std::atomic<int> runs{0};
  std::atomic<int> postsAccepted{0};
  int touches = 0;  // guarded by lock_

 protected:
  bool Run() override {
    ++runs;
    if (PostEvent(kEventProgress, 1)) ++postsAccepted;
    while (!IsStopRequested()) {
      OVLock lock(lock_);
      ++touches;
      Sleep(1);
    }
    return true;
  }
};

TEST_F(OVThreadDispatcher, LockedThread_StartsOnlyWhenAskedAndPostsNothing) {
  LockedWorker thread;
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(thread.GetStartCount(), 0);
  ASSERT_TRUE(thread.Start(0, false));
  ASSERT_TRUE(WaitUntilInRun(thread));
  thread.TouchUnderLock();
  EXPECT_TRUE(thread.Stop(-1));
  ovtest::PumpMessages();
  EXPECT_EQ(thread.postsAccepted.load(), 0);  // made outside the dispatcher
  EXPECT_GE(thread.touches, 2);
}

TEST_F(OVThreadDispatcher, RegisterAndUnregister_ControlWhetherPostsAreAccepted) {
  ScriptedThread thread(&ReturnTrue, false);
  EXPECT_FALSE(thread.PostEvent(OVThread::kEventProgress, 1));
  EXPECT_TRUE(thread.RegisterWithDispatcher());
  EXPECT_TRUE(thread.PostEvent(OVThread::kEventProgress, 2));
  EXPECT_TRUE(thread.UnregisterFromDispatcher(true));  // delivers the queued event first
  ASSERT_EQ(thread.received.size(), 1u);
  EXPECT_EQ(thread.received[0].value, 2);
  EXPECT_FALSE(thread.PostEvent(OVThread::kEventProgress, 3));
  EXPECT_TRUE(thread.UnregisterFromDispatcher(true));  // not registered: nothing to do
}

TEST_F(OVThreadDispatcher, FiftyThreadsStartedAndStoppedTogetherDeliverTheirEvents) {
  constexpr int kThreads = 50;
  std::vector<std::unique_ptr<ScriptedThread>> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.push_back(std::make_unique<ScriptedThread>(&PostTenThenFinish, true));
  }
  for (auto& thread : threads) ASSERT_TRUE(thread->Start(0, false));
  // Every worker runs at the same time: each waits for its stop request after posting.
  ASSERT_TRUE(ovtest::PumpUntil([&] {
    for (auto& thread : threads) {
      if (thread->received.size() < 11) return false;
    }
    return true;
  }));
  for (auto& thread : threads) EXPECT_TRUE(thread->IsRunning());
  for (auto& thread : threads) EXPECT_TRUE(thread->Stop(-1));
  for (int i = 0; i < kThreads; ++i) {
    SCOPED_TRACE(i);
    const ScriptedThread& thread = *threads[i];
    EXPECT_FALSE(threads[i]->IsRunning());
    ASSERT_EQ(thread.received.size(), 11u);
    for (int j = 0; j < 10; ++j) EXPECT_EQ(thread.received[j].value, j);
    EXPECT_EQ(thread.received[10].code, OVThread::kEventFinished);
  }
}

TEST_F(OVThreadDispatcher, DispatchEvent_IsFirstSlotAndForwardsToOnEvent) {
  ScriptedThread thread(&ReturnTrue, false);
  OVThreadEventTarget* target = &thread;
  EXPECT_TRUE(target->DispatchEvent(7, 8));
  ASSERT_EQ(thread.received.size(), 1u);
  EXPECT_EQ(thread.received[0].code, 7);
  EXPECT_EQ(thread.received[0].value, 8);
  // The dispatcher holds an OVThreadEventTarget*; the thread object must be that same
  // address, so that slot 1 of the thread's table is what it calls.
  EXPECT_EQ(static_cast<void*>(target), static_cast<void*>(&thread));
}

// ---- With the tools module missing ----

class OVThreadWithoutTools : public ovmodtest::ModuleTest {
 protected:
  void SetUp() override {
    ovmodtest::ModuleTest::SetUp();
    SetInstallationModuleFolder(OVString(ovmodtest::MakeScratchFolder().c_str()));
  }
};

TEST_F(OVThreadWithoutTools, ThreadRunsUnregisteredAndItsEventsAreRefused) {
  ScriptedThread thread(&PostTenThenFinish, true);
  ASSERT_TRUE(thread.Start(0, false));
  EXPECT_TRUE(thread.IsRunning());
  EXPECT_FALSE(thread.FlushEvents());
  EXPECT_TRUE(thread.Stop(-1));
  ovtest::PumpMessages();
  EXPECT_EQ(thread.runs.load(), 1);
  EXPECT_EQ(thread.postsAccepted.load(), 0);
  EXPECT_TRUE(thread.received.empty());
  EXPECT_EQ(GetThreadEventDispatcher(false), nullptr);
}

}  // namespace
