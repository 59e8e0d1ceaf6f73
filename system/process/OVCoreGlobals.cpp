#include "system/process/OVCoreGlobals.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <system_error>

#include "core/OVStringManager.h"
#include "system/filetypes/OVFileTypeTable.h"
#include "system/modules/OVModuleLoader.h"
#include "system/process/OVProcessInfo.h"

namespace {

std::atomic<bool> g_started{false};
std::atomic<ovsystem::ExitObserver> g_observer{nullptr};

// The singleton lock lives in static storage, made and deleted by the start-up
// and its exit handler rather than by a static object of its own, whose destruction
// could come at any point of the exit.
alignas(OVCriticalSection) unsigned char g_singletonLockStorage[sizeof(OVCriticalSection)];
OVCriticalSection* g_singletonLock = nullptr;

void Observe(const wchar_t* step) {
  if (ovsystem::ExitObserver observer = g_observer.load()) observer(step);
}

void DestroyProcessInformation() {
  if (GetProcessInfo(false) == nullptr) return;  // never used: nothing to touch
  Observe(L"process information");
  ovsystem::DestroyProcessInfo();
}

void DestroyFileTypeTable() {
  if (OVFileTypeTable::Instance(false) == nullptr) return;  // never used: nothing to touch
  Observe(L"file-type table");
  OVFileTypeTable::Destroy();
}

void DeleteSingletonLock() {
  if (g_singletonLock == nullptr) return;
  Observe(L"singleton lock");
  g_singletonLock->~OVCriticalSection();
  g_singletonLock = nullptr;
}

}  // namespace

void ovsystem::StartCoreGlobals() {
  if (g_started.exchange(true)) return;
  OVStringManager::Get();
  (void)std::generic_category();
  (void)std::system_category();
  GetModuleLoader();  // constructed now, so its destructor runs after the handlers below
  std::atexit(DestroyProcessInformation);
  std::atexit(DestroyFileTypeTable);
  g_singletonLock = new (g_singletonLockStorage) OVCriticalSection;
  std::atexit(DeleteSingletonLock);
}

bool ovsystem::AreCoreGlobalsStarted() { return g_started.load(); }

OVCriticalSection& OVSingletonLock() {
  ovsystem::StartCoreGlobals();
  return *g_singletonLock;
}

void ovsystem::SetCoreGlobalsExitObserverForTesting(ExitObserver observer) { g_observer.store(observer); }
