/*
 * Carries a program or a library through start-up and exit and cleans up the window classes
 * registered in between. Each entry stores the instance before InitInstance, because classes are
 * registered and later unregistered under that handle. The static functions reach the object
 * through g_current, which is set without a lock, so the application has to be constructed before
 * other threads ask for it.
 */
#include "system/process/OVApplication.h"

namespace {

OVApplication* g_current = nullptr;

}  // namespace

OVApplication::OVApplication(HINSTANCE instance) : instance_(instance) { g_current = this; }

OVApplication::~OVApplication() {
  // A dangling current application would hand out a dead object's instance handle.
  if (g_current == this) g_current = nullptr;
}

bool OVApplication::Initialize(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    // Only the attach that raises the count from 0 to 1 starts the application; later ones just
    // add to the count and return true.
    if (::InterlockedIncrement(&initializeCount_) == 1) {
      instance_ = instance;
      commandLine_.Parse(::GetCommandLineW());
      if (!InitInstance()) {
        ExitInstance();
        return false;
      }
    }
  } else if (reason == DLL_PROCESS_DETACH) {
    if (::InterlockedDecrement(&initializeCount_) == 0) ExitInstance();
  }
  return true;
}

int OVApplication::Run(HINSTANCE instance, HINSTANCE, int showCommand) {
  instance_ = instance;
  showCommand_ = showCommand;
  if (InitInstance()) RunMessageLoop();
  ExitInstance();
  // Read after ExitInstance, so an override of that step can still change the code.
  return exitCode_;
}

int OVApplication::RunInModule() {
  // A null name gives the executable's handle, even when this code runs inside a library.
  instance_ = ::GetModuleHandleW(nullptr);
  if (InitInstance()) RunMessageLoop();
  ExitInstance();
  return exitCode_;
}

bool OVApplication::InitInstance() { return true; }

bool OVApplication::ExitInstance() {
  OVHashPosition position = registeredClasses_.GetFirst();
  while (auto* node = registeredClasses_.GetNext(position)) {
    ::UnregisterClassW(node->key.GetText(), instance_);
  }
  // With the set emptied, a second call finds nothing left to unregister.
  registeredClasses_.RemoveAll();
  return true;
}

void OVApplication::RunMessageLoop() {}
bool OVApplication::OnCommandLine(const wchar_t*) { return false; }
bool OVApplication::RequestExit() { return true; }

HINSTANCE OVApplication::GetInstanceHandle() {
  return g_current != nullptr ? g_current->instance_ : nullptr;
}

OVApplication* OVApplication::GetCurrent() { return g_current; }

bool OVApplication::RegisterClass(const WNDCLASSW& windowClass) {
  return g_current != nullptr && g_current->RegisterWindowClass(windowClass);
}

bool OVApplication::RegisterWindowClass(const WNDCLASSW& windowClass) {
  if (windowClass.lpszClassName == nullptr) return false;
  // Before Run or Initialize stored the instance, the caller's stands in.
  HINSTANCE instance = instance_ != nullptr ? instance_ : windowClass.hInstance;
  WNDCLASSW existing;
  // This also answers a repeated request for a class registered here earlier, whose name is
  // already in the set.
  if (::GetClassInfoW(instance, windowClass.lpszClassName, &existing)) return true;
  WNDCLASSW registered = windowClass;
  registered.hInstance = instance;
  if (::RegisterClassW(&registered) == 0) return false;
  registeredClasses_.Add(windowClass.lpszClassName);
  return true;
}

bool OVApplication::IsClassRegisteredHere(const wchar_t* className) const {
  return className != nullptr && registeredClasses_.Contains(className);
}

HCURSOR LoadArrowCursor() { return ::LoadCursorW(nullptr, IDC_ARROW); }
