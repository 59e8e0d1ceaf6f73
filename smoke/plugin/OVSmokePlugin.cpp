// The plug-in's one export, __stdcall as hosts call plug-ins: the library's answer.

#include <windows.h>

#include "core/OVBoundary.h"
#include "smoke/OVSmokeDeliverable.h"

extern "C" int WINAPI OVSmokePluginAnswer(const wchar_t* question) {
  return ovcore::RunAtBoundary("OVSmokePluginAnswer", [&] { return OVSmokeAnswer(question); });
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) ovcore::InstallOutOfMemoryHandler("OVSmokePlugin.dll");
  return TRUE;
}
