// Test module: exports the entry points of the tools, image and player modules, and
// each answers null, as a module built for another interface would.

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

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) ovjournal::Append(L"null:loaded");
  if (reason == DLL_PROCESS_DETACH) ovjournal::Append(L"null:unloaded");
  return TRUE;
}
