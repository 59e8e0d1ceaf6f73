// The GUI application's start and exit steps and its message loop.

#include "ui/framework/app/OVGuiApplication.h"

#include <objbase.h>

#include "core/OVNumeric.h"
#include "core/OVStringManager.h"
#include "system/diagnostics/OVCrashHandler.h"
#include "system/modules/OVModuleLoader.h"
#include "system/threads/OVMessagePump.h"

OVGuiApplication::OVGuiApplication(HINSTANCE instance) : OVApplication(instance) {}

bool OVGuiApplication::InitInstance() {
  if (!OVApplication::InitInstance()) return false;
  OVStringManager::SetLocale(true);
  SeedRandom();
  InstallCrashHandler(this);
  // A thread already in another apartment keeps it and is not left at exit.
  comEntered_ = SUCCEEDED(::CoInitialize(nullptr));
  return true;
}

bool OVGuiApplication::ExitInstance() {
  GetModuleLoader().UnloadAll(true);
  if (comEntered_) {
    ::CoUninitialize();
    comEntered_ = false;
  }
  return OVApplication::ExitInstance();
}

void OVGuiApplication::RunMessageLoop() {
  while (PumpMessage()) {
  }
}

bool OVGuiApplication::PumpMessage() {
  MSG* message = GetMessageField();
  BOOL got = ::GetMessageW(message, nullptr, 0, 0);
  if (got == 0) return false;
  TranslateAndDispatch(*message);
  return true;
}
