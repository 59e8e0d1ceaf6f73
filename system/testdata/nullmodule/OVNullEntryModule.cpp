// Test module: exports the entry points of the tools, image and player modules, and
// each answers null, as a module built for another interface would; and the system's
// network check, answering that there is none.

#include <windows.h>

#include "modules/OVModuleJournal.h"

extern "C" void* GetOVToolsDLL(int) {
  ovjournal::Append(L"null:GetOVToolsDLL");
  return nullptr;
}

extern "C" void* GetOVImageAppDLL() {
  ovjournal::Append(L"null:GetOVImageAppDLL");
  return nullptr;
}

extern "C" void* GetOVPlayerDLL() {
  ovjournal::Append(L"null:GetOVPlayerDLL");
  return nullptr;
}

// The network check of sensapi.dll, answering that there is no network.
extern "C" BOOL WINAPI IsNetworkAlive(LPDWORD kinds) {
  ovjournal::Append(L"null:IsNetworkAlive");
  if (kinds != nullptr) *kinds = 0;
  return FALSE;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) ovjournal::Append(L"null:loaded");
  if (reason == DLL_PROCESS_DETACH) ovjournal::Append(L"null:unloaded");
  return TRUE;
}
