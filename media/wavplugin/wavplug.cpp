// wavplug.dll: the input plug-in for uncompressed WAV and AIFF files. Its one export makes
// the file-information object a host of the input plug-in interface drives
// (interfaces/OVInputPlugin.h); it decodes nothing for a player (no GetInputSource).

#include <windows.h>

#include "core/OVBoundary.h"
#include "interfaces/OVInputPlugin.h"
#include "media/audio/CAudioFileInfo.h"

// 1 with a new file-information object in *out; 0 when out is null. The host object is
// not needed: files are opened through the reader module.
extern "C" int __cdecl GetFileInfo(OVPluginHost*, OVFileInfo** out) {
  return ovcore::RunAtBoundary("GetFileInfo", [&]() -> int {
    if (out == nullptr) return 0;
    *out = new CAudioFileInfo();
    return 1;
  });
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return ovcore::RunAtBoundary("wavplug.dll DllMain", [&]() -> BOOL {
    if (reason == DLL_PROCESS_ATTACH) ovcore::InstallOutOfMemoryHandler("wavplug.dll");
    return TRUE;
  });
}
