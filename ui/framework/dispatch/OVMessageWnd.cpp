// The message window: attaching handles, subclassing foreign windows, and the
// pre-translation of queued messages.

#include "ui/framework/dispatch/OVMessageWnd.h"

#include <cstring>

#include "system/process/OVApplication.h"
#include "system/process/OVProcessInfo.h"
#include "system/threads/OVMessagePump.h"
#include "ui/framework/windows/OVWindowManager.h"

namespace {

WNDPROC CurrentProc(HWND hwnd) {
  return reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
}

bool FilterQueuedMessage(const MSG& message) {
  // The loops hand their own MSG; the window objects may look at it as the one queued.
  return PreTranslateMessage(const_cast<MSG*>(&message), nullptr, true);
}

// Every loop of the process that runs through the shared message step offers its
// messages to the windows of the framework from the start.
struct FilterRegistration {
  FilterRegistration() { SetMessageFilter(FilterQueuedMessage); }
} g_filterRegistration;

}  // namespace

namespace ovui {

HINSTANCE GetFrameworkInstance() {
  if (HINSTANCE instance = OVApplication::GetInstanceHandle()) return instance;
  static const HINSTANCE own = [] {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&GetFrameworkInstance), &module);
    return static_cast<HINSTANCE>(module);
  }();
  return own;
}

}  // namespace ovui

OVMessageWnd::OVMessageWnd() : OVBasicWnd(nullptr) { OVWindowManager::Instance().AddLiveObject(this); }

OVMessageWnd::~OVMessageWnd() {
  if (hwnd_ != nullptr) {
    if (previousProc_ != ::DefWindowProcW && ::IsWindow(hwnd_)) Unsubclass();
    if (OVWindowManager::Instance().LookupHandle(hwnd_) == this) UnregisterWindowHandle(hwnd_);
  }
  OVWindowManager::Instance().RemoveLiveObject(this);
}

const char* OVMessageWnd::GetClassName() const { return "OVMessageWnd"; }

bool OVMessageWnd::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVMessageWnd") == 0) || OVBasicWnd::IsKindOf(className);
}

void OVMessageWnd::AttachHwnd(HWND hwnd) {
  if (hwnd != hwnd_) {
    if (hwnd_ != nullptr) UnregisterWindowHandle(hwnd_);
    OVBasicWnd::AttachHwnd(hwnd);
    if (hwnd != nullptr) RegisterWindowHandle(hwnd, this);
  }
  if (hwnd == nullptr) previousProc_ = ::DefWindowProcW;
}

bool OVMessageWnd::Subclass() {
  if (!IsWindow()) return false;
  if (IsFrameworkWindow(hwnd_)) return true;
  WNDPROC current = CurrentProc(hwnd_);
  if (current != StaticWindowProc) {
    previousProc_ = current;
    ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StaticWindowProc));
  }
  return true;
}

bool OVMessageWnd::Unsubclass() {
  if (previousProc_ == ::DefWindowProcW || !IsFrameworkWindow(hwnd_)) {
    previousProc_ = ::DefWindowProcW;
    return false;
  }
  if (CurrentProc(hwnd_) == StaticWindowProc) {
    ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc_));
    previousProc_ = ::DefWindowProcW;
  } else {
    // Another procedure sits on top of ours and will keep calling StaticWindowProc:
    // without an object, it then finds the procedure to go on with here.
    OVWindowManager::Instance().RecordSubclass(hwnd_, previousProc_);
  }
  return true;
}

bool OVMessageWnd::AttachForeign(HWND hwnd) {
  AttachHwnd(hwnd);
  if (!Subclass()) return false;
  SetState(kOVWndAttachedForeign);
  return true;
}

bool OVMessageWnd::RemovePendingMessages(UINT message, bool all) {
  MSG queued;
  if (!::PeekMessageW(&queued, hwnd_, message, message, PM_REMOVE)) return false;
  while (all && ::PeekMessageW(&queued, hwnd_, message, message, PM_REMOVE)) {
  }
  return true;
}

bool OVMessageWnd::OnEraseBkgnd(HDC) { return DefaultProc() != 0; }

bool OVMessageWnd::OnSetCursor(const OVWndRef&, int, UINT) { return false; }

LRESULT OVMessageWnd::DefaultProc() {
  if (previousProc_ == ::DefWindowProcW) {
    return ::DefWindowProcW(hwnd_, currentMessage_, currentWParam_, currentLParam_);
  }
  // A procedure read from GWLP_WNDPROC may be a handle that only CallWindowProcW can
  // call.
  return ::CallWindowProcW(previousProc_, hwnd_, currentMessage_, currentWParam_, currentLParam_);
}

bool OVMessageWnd::OnCreate(CREATESTRUCTW*) { return true; }

LRESULT OVMessageWnd::OnClose() {
  Destroy();
  return 0;
}

bool IsFrameworkWindow(HWND hwnd) {
  if (hwnd == nullptr || !::IsWindow(hwnd)) return false;
  return ::SendMessageW(hwnd, ovui::kMessageGetWindowObject, 0, 0) != 0;
}

bool PreTranslateMessage(MSG* message, HWND stop, bool useProcessFilter) {
  if (message == nullptr || message->hwnd == nullptr) return false;
  DWORD thread = ::GetWindowThreadProcessId(message->hwnd, nullptr);
  HWND hwnd = message->hwnd;
  for (int depth = 0; hwnd != nullptr && depth < kOVMaxParentDepth; ++depth) {
    if (::GetWindowThreadProcessId(hwnd, nullptr) != thread) break;
    if (OVWnd* window = FindWindowObject(hwnd, true)) {
      if (window->GetEvents()->PreTranslateKey(message)) return true;
    }
    if (hwnd == stop) break;
    hwnd = ::GetParent(hwnd);
  }
  if (useProcessFilter) {
    // Only a record someone made: a message is no reason to make one (nor, during
    // exit, to make one again).
    OVProcessInfo* info = GetProcessInfo(false);
    if (info != nullptr && info->GetMainThreadId() == thread) {
      if (auto* filter = static_cast<OVProcessMessageFilter*>(info->GetMessageFilter())) {
        return filter->FilterMessage(message);
      }
    }
  }
  return false;
}
