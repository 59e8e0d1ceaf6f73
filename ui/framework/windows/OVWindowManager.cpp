// The window manager singleton and the window-handle registry.

#include "ui/framework/windows/OVWindowManager.h"

#include <atomic>
#include <cstdlib>

#include "system/process/OVCoreGlobals.h"

namespace {

std::atomic<OVWindowManager*> g_manager{nullptr};
// Set once the exit handler destroyed the manager: the singleton lock is deleted
// by the exit handler after ours, so later users (window objects destroyed with the
// last static objects) must not take it.
std::atomic<bool> g_exited{false};

void DestroyManagerAtExit() {
  g_exited.store(true);
  delete g_manager.exchange(nullptr);
}

// Registers the exit handler during static initialisation, before any window of the
// process can make the manager; objects constructed later are destroyed before it runs.
struct ManagerExitRegistration {
  ManagerExitRegistration() {
    ovui::GetStaticCreationLock();
    std::atexit(DestroyManagerAtExit);
  }
} g_managerExitRegistration;

}  // namespace

namespace ovui {

OVCriticalSection& GetStaticCreationLock() { return OVSingletonLock(); }

}  // namespace ovui

OVWindowManager& OVWindowManager::Instance() {
  if (OVWindowManager* manager = g_manager.load(std::memory_order_acquire)) return *manager;
  if (g_exited.load()) {
    // Only the exiting thread runs now: a fresh manager without the lock, left to the
    // end of the process.
    OVWindowManager* late = new OVWindowManager();
    g_manager.store(late);
    return *late;
  }
  OVLock lock(ovui::GetStaticCreationLock());
  OVWindowManager* manager = g_manager.load();
  if (manager == nullptr) {
    manager = new OVWindowManager();
    g_manager.store(manager, std::memory_order_release);
  }
  return *manager;
}

OVCriticalSection& OVWindowManager::GetLock() { return Instance().generalLock_; }

OVWindowManager::OVWindowManager() = default;
OVWindowManager::~OVWindowManager() = default;

bool OVWindowManager::MapHandle(HWND hwnd, OVWnd* window) {
  if (hwnd == nullptr) return false;
  OVLock lock(handleMapLock_);
  handleMap_.SetValue(hwnd, window);
  return true;
}

OVWnd* OVWindowManager::LookupHandle(HWND hwnd) {
  OVWnd* window = nullptr;
  OVLock lock(handleMapLock_);
  handleMap_.Lookup(hwnd, window);
  return window;
}

void OVWindowManager::UnmapHandle(HWND hwnd) {
  OVLock lock(handleMapLock_);
  handleMap_.Remove(hwnd);
}

int OVWindowManager::GetHandleCount() {
  OVLock lock(handleMapLock_);
  return handleMap_.GetCount();
}

void OVWindowManager::AddLiveObject(const OVWnd* window) {
  OVLock lock(handleMapLock_);
  liveObjects_.Add(window);
}

void OVWindowManager::RemoveLiveObject(const OVWnd* window) {
  OVLock lock(handleMapLock_);
  liveObjects_.Remove(window);
}

bool OVWindowManager::IsLiveObject(const void* address) {
  OVLock lock(handleMapLock_);
  return liveObjects_.Contains(address);
}

void OVWindowManager::RecordSubclass(HWND hwnd, WNDPROC previous) {
  OVLock lock(subclassLock_);
  subclassMap_.SetValue(hwnd, previous);
}

WNDPROC OVWindowManager::LookupSubclass(HWND hwnd) {
  OVLock lock(subclassLock_);
  if (subclassMap_.IsEmpty()) return nullptr;
  DWORD now = ::GetTickCount();
  if (now - lastSweep_ > 1000) {
    lastSweep_ = now;
    OVPtrArray dead;
    OVHashPosition position = subclassMap_.GetFirst();
    while (auto* node = subclassMap_.GetNext(position)) {
      if (!::IsWindow(node->key)) dead.Add(node->key);
    }
    for (int i = 0; i < dead.GetCount(); ++i) subclassMap_.Remove(static_cast<HWND>(dead[i]));
  }
  WNDPROC previous = nullptr;
  subclassMap_.Lookup(hwnd, previous);
  return previous;
}

int OVWindowManager::GetSubclassCount() {
  OVLock lock(subclassLock_);
  return subclassMap_.GetCount();
}

bool RegisterWindowHandle(HWND hwnd, OVWnd* window) {
  if (hwnd == nullptr) return false;
  return OVWindowManager::Instance().MapHandle(hwnd, window);
}

OVWnd* FindWindowObject(HWND hwnd, bool ask) {
  if (hwnd == nullptr) return nullptr;
  if (OVWnd* window = OVWindowManager::Instance().LookupHandle(hwnd)) return window;
  if (!ask || !::IsWindow(hwnd)) return nullptr;
  DWORD processId = 0;
  DWORD threadId = ::GetWindowThreadProcessId(hwnd, &processId);
  if (processId != ::GetCurrentProcessId() || threadId != ::GetCurrentThreadId()) return nullptr;
  LRESULT answer = ::SendMessageW(hwnd, ovui::kMessageGetWindowObject, 0, 0);
  if (answer == 0 || answer == 1) return nullptr;
  // Any window may answer anything to a private message, and a plug-in's copy of the
  // framework answers with objects of its own classes: only our live objects count.
  if (!OVWindowManager::Instance().IsLiveObject(reinterpret_cast<const void*>(answer))) return nullptr;
  return reinterpret_cast<OVWnd*>(answer);
}

bool UnregisterWindowHandle(HWND hwnd) {
  OVWindowManager::Instance().UnmapHandle(hwnd);
  return true;
}
