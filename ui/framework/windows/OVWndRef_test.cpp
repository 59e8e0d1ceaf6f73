// Window references: tracking, wrapping, copying, the asymmetric equality, clearing when
// windows go away, the destroy watch, and the window-handle registry behind SetHwnd.

#include "ui/framework/windows/OVWndRef.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "system/threads/OVEventHandle.h"
#include "ui/framework/windows/OVBasicWnd.h"
#include "ui/framework/windows/OVWindowManager.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace {

using ovuitest::PlainWindow;
using ovuitest::TestWnd;

// A framework window over an existing HWND, registered while it lives.
class AttachedWnd : public OVBasicWnd {
 public:
  explicit AttachedWnd(HWND hwnd) : OVBasicWnd(nullptr) {
    AttachHwnd(hwnd);
    RegisterWindowHandle(hwnd, this);
    SetState(kOVWndCreated);
  }
  ~AttachedWnd() override { UnregisterWindowHandle(hwnd_); }
};

TEST(OVWndRef, TrackedReference_ClearsItselfWhenTheWindowIsDeleted) {
  TestWnd* window = new TestWnd();
  OVWndRef reference(window);
  EXPECT_EQ(reference.GetKind(), OVWndRef::kTracked);
  EXPECT_EQ(reference.Get(), window);
  OVWndRef copy = reference;
  EXPECT_EQ(copy.Get(), window);
  delete window;
  EXPECT_FALSE(reference.IsSet());
  EXPECT_FALSE(reference.IsWindow());
  EXPECT_EQ(reference.GetKind(), OVWndRef::kTracked);
  EXPECT_FALSE(copy.IsSet());
  // A copy of a reference whose window died is empty.
  OVWndRef late(reference);
  EXPECT_EQ(late.GetKind(), OVWndRef::kEmpty);
  OVWndRef assigned;
  assigned = reference;
  EXPECT_EQ(assigned.GetKind(), OVWndRef::kEmpty);
}

TEST(OVWndRef, WrapperReference_OwnsAWrapperThatOutlivesTheWindow) {
  auto window = std::make_unique<PlainWindow>();
  HWND hwnd = window->Get();
  OVWndRef reference(hwnd, false);
  ASSERT_EQ(reference.GetKind(), OVWndRef::kOwnedWrapper);
  EXPECT_EQ(reference.Get()->GetState(), kOVWndTemporaryWrapper);
  EXPECT_TRUE(reference.IsWindow());

  // Copying makes a second wrapper; dropping one leaves the other.
  OVWndRef copy(reference);
  EXPECT_EQ(copy.GetKind(), OVWndRef::kOwnedWrapper);
  EXPECT_NE(copy.Get(), reference.Get());
  EXPECT_EQ(copy.GetHwnd(), hwnd);
  reference.Reset();
  EXPECT_TRUE(copy.IsWindow());

  // The wrapper is never told: its HWND stays, and IsWindow asks Windows.
  window.reset();
  EXPECT_TRUE(copy.IsSet());
  EXPECT_EQ(copy.GetHwnd(), hwnd);
  EXPECT_FALSE(copy.IsWindow());
}

TEST(OVWndRef, SetHwnd_TracksFrameworkWindowsAndWrapsTheRest) {
  PlainWindow plain;
  PlainWindow other;
  OVWndRef reference(plain.Get(), false);
  OVWnd* wrapper = reference.Get();
  ASSERT_EQ(reference.GetKind(), OVWndRef::kOwnedWrapper);

  // The same HWND again changes nothing, even once a framework object has appeared.
  {
    AttachedWnd attached(plain.Get());
    reference.SetHwnd(plain.Get(), true);
    EXPECT_EQ(reference.Get(), wrapper);
    EXPECT_EQ(reference.GetKind(), OVWndRef::kOwnedWrapper);

    OVWndRef fresh(plain.Get(), false);
    EXPECT_EQ(fresh.GetKind(), OVWndRef::kTracked);
    EXPECT_EQ(fresh.Get(), &attached);
  }

  // A registered temporary wrapper is not tracked: an own wrapper is made.
  OVBasicWnd temporary(other.Get());
  RegisterWindowHandle(other.Get(), &temporary);
  OVWndRef viaHandle(other.Get(), false);
  EXPECT_EQ(viaHandle.GetKind(), OVWndRef::kOwnedWrapper);
  EXPECT_NE(viaHandle.Get(), &temporary);
  OVWndRef viaObject(&temporary);
  EXPECT_EQ(viaObject.GetKind(), OVWndRef::kOwnedWrapper);
  EXPECT_NE(viaObject.Get(), &temporary);
  EXPECT_EQ(viaObject.GetHwnd(), other.Get());
  UnregisterWindowHandle(other.Get());

  // Zero empties.
  viaObject.SetHwnd(nullptr, false);
  EXPECT_EQ(viaObject.GetKind(), OVWndRef::kEmpty);
  TestWnd windowless;
  OVWndRef toWindowless(&windowless);
  toWindowless.SetHwnd(nullptr, false);
  EXPECT_FALSE(toWindowless.IsSet());
}

TEST(OVWndRef, Equality_FollowsTheLeftHandKind) {
  PlainWindow plain;
  AttachedWnd attached(plain.Get());
  OVWndRef tracked(&attached);
  OVWndRef wrapped;
  {
    // A wrapper of the same HWND, made while no object was registered for it.
    UnregisterWindowHandle(plain.Get());
    wrapped.SetHwnd(plain.Get(), false);
    RegisterWindowHandle(plain.Get(), &attached);
  }
  ASSERT_EQ(tracked.GetKind(), OVWndRef::kTracked);
  ASSERT_EQ(wrapped.GetKind(), OVWndRef::kOwnedWrapper);
  EXPECT_FALSE(tracked == wrapped);
  EXPECT_TRUE(tracked != wrapped);
  EXPECT_TRUE(wrapped == tracked);
  EXPECT_FALSE(wrapped != tracked);

  OVWndRef empty;
  OVWndRef otherEmpty;
  EXPECT_TRUE(empty == otherEmpty);
  EXPECT_FALSE(empty == tracked);
  EXPECT_FALSE(tracked == empty);
  EXPECT_TRUE(IsSameWindow(tracked, wrapped));
  EXPECT_TRUE(IsSameWindow(wrapped, tracked));
  EXPECT_TRUE(IsSameWindow(empty, otherEmpty));
  EXPECT_FALSE(IsSameWindow(empty, tracked));
}

TEST(OVWndRef, TypedReferenceAndForwarders) {
  TestWnd window;
  window.text = L"caption";
  window.style = 0x1234;
  OVWndRefT<TestWnd> typed(&window);
  EXPECT_EQ(typed->text, L"caption");
  EXPECT_EQ(typed.GetStyle(), 0x1234u);
  typed.SetText(L"new");
  EXPECT_EQ(window.text, L"new");
  typed.Show(SW_HIDE);
  EXPECT_FALSE(window.visible);
  const OVWndRef& plain = typed;
  EXPECT_EQ(plain.Get(), &window);

  OVWndRef empty;
  EXPECT_EQ(empty.GetStyle(), 0u);
  EXPECT_TRUE(empty.GetText().IsEmpty());
  EXPECT_TRUE(empty.GetWin32ClassName().IsEmpty());
  empty.SetText(L"x");
  empty.Show(SW_SHOW);
  EXPECT_EQ(empty.GetHwnd(), nullptr);
  EXPECT_TRUE(empty.GivesHwnd(nullptr));
  EXPECT_FALSE(empty.GivesHwnd(::GetDesktopWindow()));
  const OVWndRef desktop(::GetDesktopWindow(), false);
  EXPECT_TRUE(desktop.GivesHwnd(::GetDesktopWindow()));
  EXPECT_FALSE(plain.GivesHwnd(::GetDesktopWindow())) << "a windowless window gives no handle";
}

TEST(OVWndDestroyWatch, ReportsDeletionAndLostWindows) {
  OVWndDestroyWatch none(nullptr);
  EXPECT_TRUE(none.IsDestroyed());

  TestWnd* window = new TestWnd();
  window->Create(nullptr);
  {
    OVWndDestroyWatch watch(window);
    EXPECT_FALSE(watch.IsDestroyed());
    window->SetStateForTest(kOVWndDestroyed);  // no window any more, object alive
    EXPECT_TRUE(watch.IsDestroyed());
    window->SetStateForTest(kOVWndCreated);
  }
  OVWndDestroyWatch watch(window);
  delete window;
  EXPECT_TRUE(watch.IsDestroyed());
}

LRESULT CALLBACK AnsweringProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == ovui::kMessageGetWindowObject) {
    return static_cast<LRESULT>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

std::atomic<int> g_askedOnOtherThread{0};

LRESULT CALLBACK ObjectQueryCountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == ovui::kMessageGetWindowObject) ++g_askedOnOtherThread;
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

const wchar_t* RegisterProcClass(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = name;
  ::RegisterClassW(&windowClass);
  return name;
}

TEST(OVWindowRegistry, RegistrationLookupAndAsking) {
  PlainWindow plain;
  TestWnd first;
  TestWnd second;
  EXPECT_FALSE(RegisterWindowHandle(nullptr, &first));
  EXPECT_EQ(FindWindowObject(nullptr, true), nullptr);
  EXPECT_TRUE(RegisterWindowHandle(plain.Get(), &first));
  EXPECT_TRUE(RegisterWindowHandle(plain.Get(), &second));
  EXPECT_EQ(FindWindowObject(plain.Get(), false), &second);
  EXPECT_TRUE(UnregisterWindowHandle(plain.Get()));
  EXPECT_EQ(FindWindowObject(plain.Get(), false), nullptr);
  EXPECT_TRUE(UnregisterWindowHandle(plain.Get()));

  // A window of this thread is asked only with ask set; 0 and 1 mean none, and so
  // does any address that is not a live window object of this module (another
  // module's copy of the framework answers with its own objects).
  PlainWindow answering(WS_POPUP, nullptr, RegisterProcClass(L"OVRegistryAnswering", AnsweringProc));
  ::SetWindowLongPtrW(answering.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&first));
  EXPECT_EQ(FindWindowObject(answering.Get(), false), nullptr);
  EXPECT_EQ(FindWindowObject(answering.Get(), true), nullptr);
  OVWindowManager::Instance().AddLiveObject(&first);
  EXPECT_EQ(FindWindowObject(answering.Get(), true), &first);
  OVWindowManager::Instance().RemoveLiveObject(&first);
  ::SetWindowLongPtrW(answering.Get(), GWLP_USERDATA, 1);
  EXPECT_EQ(FindWindowObject(answering.Get(), true), nullptr);

  // Another thread's window is never asked.
  const wchar_t* countingClass = RegisterProcClass(L"OVRegistryCounting", ObjectQueryCountingProc);
  OVEventHandle ready(true);
  OVEventHandle done(true);
  HWND foreign = nullptr;
  std::thread owner([&] {
    foreign = ::CreateWindowExW(0, countingClass, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
    ready.Signal();
    while (::WaitForSingleObject(done.Get(), 0) != WAIT_OBJECT_0) {
      MSG message;
      while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
      HANDLE handles[] = {done.Get()};
      ::MsgWaitForMultipleObjects(1, handles, FALSE, 20, QS_ALLINPUT);
    }
    ::DestroyWindow(foreign);
  });
  ASSERT_EQ(::WaitForSingleObject(ready.Get(), 10000), WAIT_OBJECT_0);
  EXPECT_EQ(FindWindowObject(foreign, true), nullptr);
  OVWndRef wrapped(foreign, true);
  EXPECT_EQ(wrapped.GetKind(), OVWndRef::kOwnedWrapper);
  done.Signal();
  owner.join();
  EXPECT_EQ(g_askedOnOtherThread.load(), 0);
}

// Windows of several threads register, look up and leave at the same time; each
// thread's window is then found from every other thread without asking it.
TEST(OVWindowRegistry, HandlesOfEveryThreadAreFoundFromAnyThread) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 300;
  TestWnd objects[kThreads];
  HWND windows[kThreads] = {};
  OVEventHandle created[kThreads] = {OVEventHandle(true), OVEventHandle(true), OVEventHandle(true),
                                     OVEventHandle(true)};
  OVEventHandle done(true);
  std::atomic<int> wrongLookups{0};
  std::atomic<int> finished{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      windows[t] = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
      RegisterWindowHandle(windows[t], &objects[t]);
      created[t].Signal();
      // Churn: handle values of this thread's own come and go while others look up.
      for (int round = 0; round < kRounds; ++round) {
        HWND churn = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x70000000 + t * kRounds + round));
        RegisterWindowHandle(churn, &objects[t]);
        if (FindWindowObject(churn, false) != &objects[t]) ++wrongLookups;
        for (int other = 0; other < kThreads; ++other) {
          if (::WaitForSingleObject(created[other].Get(), 0) == WAIT_OBJECT_0 &&
              FindWindowObject(windows[other], false) != &objects[other]) {
            ++wrongLookups;
          }
        }
        UnregisterWindowHandle(churn);
      }
      // Every window stays registered until all threads are through.
      ++finished;
      ::WaitForSingleObject(done.Get(), 10000);
      UnregisterWindowHandle(windows[t]);
      ::DestroyWindow(windows[t]);
    });
  }
  for (int t = 0; t < kThreads; ++t) ASSERT_EQ(::WaitForSingleObject(created[t].Get(), 10000), WAIT_OBJECT_0);
  // From this thread, which created none of them: found by the map, never asked.
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(FindWindowObject(windows[t], true), &objects[t]);
  for (int wait = 0; wait < 1000 && finished.load() < kThreads; ++wait) ::Sleep(10);
  done.Signal();
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrongLookups.load(), 0);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(FindWindowObject(windows[t], false), nullptr);
}

// The cursor belongs to the whole display, and another test program of the run may move
// it at any moment: a query of it is compared with the screen position read just before,
// and made again (up to a bound) until the cursor stood still across it.
struct CursorQuery {
  OVPoint screen;
  OVPoint answer;
};
template <typename Query>
CursorQuery WithCursorStill(Query query) {
  CursorQuery result;
  for (int attempt = 0; attempt < 200; ++attempt) {
    result.screen = OVPoint::CursorPos();
    result.answer = query();
    if (OVPoint::CursorPos() == result.screen) break;
    ::Sleep(10);
  }
  return result;
}

TEST(OVWindowRegistry, CursorAndRectangleQueriesOfAnEmptyReference) {
  OVWndRef empty;
  const CursorQuery onScreen = WithCursorStill([&] { return OVPoint::CursorPosIn(empty); });
  EXPECT_EQ(onScreen.answer, onScreen.screen);
  PlainWindow plain;
  ::SetWindowPos(plain.Get(), nullptr, 40, 30, 100, 60, SWP_NOZORDER | SWP_NOACTIVATE);
  OVWndRef reference(plain.Get(), false);
  const CursorQuery inWindow = WithCursorStill([&] { return OVPoint::CursorPosIn(reference); });
  EXPECT_EQ(inWindow.answer, OVPoint(inWindow.screen.x - 40, inWindow.screen.y - 30));
  RECT client = OVRect::FromClientRect(reference);
  EXPECT_EQ(client.right, 100);
  RECT window = OVRect::FromWindowRect(reference);
  EXPECT_EQ(window.left, 40);
}

}  // namespace
