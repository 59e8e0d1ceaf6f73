// Stand-in WM factory module: it exports its creation function, which records the
// identifier it was asked for and makes nothing.

#include <windows.h>

#include <string>

#include "core/OVBoundary.h"
#include "modules/OVModuleJournal.h"

extern "C" void* CreateOVWMFactory(const wchar_t* id) {
  return ovcore::RunAtBoundary("CreateOVWMFactory", [&]() -> void* {
    ovjournal::Append(std::wstring(L"wmfactory:CreateOVWMFactory ") + (id != nullptr ? id : L""));
    return nullptr;
  });
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return ovcore::RunAtBoundary("OVWMFactory.dll DllMain", [&]() -> BOOL {
    if (reason == DLL_PROCESS_ATTACH) {
      ovcore::InstallOutOfMemoryHandler("OVWMFactory.dll");
      ovjournal::Append(L"wmfactory:loaded");
    }
    if (reason == DLL_PROCESS_DETACH) ovjournal::Append(L"wmfactory:unloaded");
    return TRUE;
  });
}
