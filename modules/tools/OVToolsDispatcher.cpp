// The thread-event dispatcher of the tools module.

#include "modules/tools/OVToolsModule.h"

namespace {

constexpr wchar_t kWindowClass[] = L"OVToolsThreadEvents";
// One posted message per queued event.
constexpr UINT kDeliverMessage = WM_APP + 0x2A0;
// Sent by a thread other than the UI thread to have the window destroyed by its owner.
constexpr UINT kDestroyMessage = WM_APP + 0x2A1;

ThreadEventDispatcher* g_dispatcher = nullptr;

LRESULT CALLBACK DispatcherWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kDeliverMessage) {
    if (g_dispatcher != nullptr) g_dispatcher->DeliverNext();
    return 0;
  }
  if (message == kDestroyMessage) {
    DestroyWindow(window);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

bool ThreadEventDispatcher::Start() {
  if (window_ != nullptr) return true;
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = DispatcherWindowProc;
  windowClass.hInstance = ModuleInstance();
  windowClass.lpszClassName = kWindowClass;
  RegisterModuleWindowClass(windowClass);
  g_dispatcher = this;
  window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            ModuleInstance(), nullptr);
  uiThread_ = GetCurrentThreadId();
  return window_ != nullptr;
}

void ThreadEventDispatcher::Stop() {
  HWND window = nullptr;
  {
    // Posting threads read window_ under the lock; from here on they are refused.
    OVLock lock(lock_);
    window = window_;
    window_ = nullptr;
    queue_.clear();
    registered_.clear();
  }
  if (window != nullptr) {
    // The window must go before the module's code does; only its own thread may destroy it.
    if (GetCurrentThreadId() == uiThread_) {
      DestroyWindow(window);
    } else {
      DWORD_PTR ignored = 0;
      SendMessageTimeoutW(window, kDestroyMessage, 0, 0, SMTO_NORMAL, 5000, &ignored);
    }
  }
  UnregisterClassW(kWindowClass, ModuleInstance());
  g_dispatcher = nullptr;
  uiThread_ = 0;
}

bool ThreadEventDispatcher::Register(OVThreadEventTarget* thread) {
  if (thread == nullptr) return false;
  OVLock lock(lock_);
  if (window_ == nullptr) return false;
  registered_.insert(thread);
  return true;
}

void ThreadEventDispatcher::Unregister(OVThreadEventTarget* thread) {
  for (;;) {
    {
      OVLock lock(lock_);
      registered_.erase(thread);
      // An event left in the queue would reach a thread object that may be gone by then.
      for (auto it = queue_.begin(); it != queue_.end();) {
        it = it->thread == thread ? queue_.erase(it) : it + 1;
      }
      // The owner deletes the thread object once this returns. An event of it that the
      // UI thread has already taken must have been delivered by then, unless this runs
      // on the UI thread itself, inside that very delivery (waiting would never end).
      auto flying = inFlight_.find(thread);
      if (flying == inFlight_.end() || GetCurrentThreadId() == uiThread_) return;
    }
    Sleep(1);
  }
}

// The event is queued under the lock and its message is posted after the lock is let
// go, so that posting threads do not wait for each other's PostMessageW. That is still
// correct because a message carries no event: every message delivers the oldest queued
// event, so the delivery order is the queue's order, fixed under the lock, whatever order
// the messages arrive in. The registration test and the queuing happen together under
// the lock, so a post that begins after Unregister has returned is refused, and an event
// queued just before Unregister is removed by it; a message that finds the queue empty
// does nothing. When the post fails, the event is taken back out if it is still queued
// (found by its sequence number). When another thread's message has already delivered it,
// it counts as posted; that message then leaves one later event without a message of its
// own, which the next message delivers. A post fails only while the UI thread's queue is
// full or the window is being destroyed.
bool ThreadEventDispatcher::PostEvent(OVThreadEventTarget* thread, int code, int value) {
  HWND window = nullptr;
  uint64_t sequence = 0;
  {
    OVLock lock(lock_);
    if (window_ == nullptr || registered_.count(thread) == 0) return false;
    window = window_;
    sequence = ++lastSequence_;
    queue_.push_back(Event{thread, code, value, sequence});
  }
  if (PostMessageW(window, kDeliverMessage, 0, 0)) return true;
  OVLock lock(lock_);
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->sequence == sequence) {
      queue_.erase(it);
      return false;
    }
  }
  return true;
}

bool ThreadEventDispatcher::FlushEvents(OVThreadEventTarget* thread) {
  // Delivery happens on the UI thread only; another thread would have to wait for it,
  // which deadlocks when the UI thread is waiting for that thread.
  if (uiThread_ == 0 || GetCurrentThreadId() != uiThread_) return false;
  Event event{};
  while (TakeEvent(thread, &event)) Deliver(event);
  return true;
}

void ThreadEventDispatcher::DeliverNext() {
  // Flushed or dropped events leave their messages behind; those find nothing here.
  Event event{};
  if (TakeEvent(nullptr, &event)) Deliver(event);
}

bool ThreadEventDispatcher::TakeEvent(OVThreadEventTarget* thread, Event* event) {
  OVLock lock(lock_);
  auto it = queue_.begin();
  if (thread != nullptr) {
    while (it != queue_.end() && it->thread != thread) ++it;
  }
  if (it == queue_.end()) return false;
  *event = *it;
  queue_.erase(it);
  ++inFlight_[event->thread];
  return true;
}

void ThreadEventDispatcher::Deliver(const Event& event) {
  event.thread->DispatchEvent(event.code, event.value);
  OVLock lock(lock_);
  auto flying = inFlight_.find(event.thread);
  if (flying != inFlight_.end() && --flying->second <= 0) inFlight_.erase(flying);
}
