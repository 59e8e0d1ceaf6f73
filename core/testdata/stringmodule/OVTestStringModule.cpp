// OVTestStringModule.dll: makes and frees strings through its own string manager, the
// way a plug-in does during one job, so that the tests can see what a load and a free
// of such a module leave behind in the process.
#include <windows.h>

#include "core/OVBoundary.h"
#include "core/OVString.h"

// Makes `count` strings (at most 64) with room for `length` characters each on the
// calling thread, all held at once, then frees them (their blocks go to the module's
// caches); the number made. Nothing else is allocated: once the caches hold the
// blocks, a call takes no lock but the caches' own.
extern "C" __declspec(dllexport) int MakeStrings(int count, int length) {
  return ovcore::RunAtBoundary("MakeStrings", [&]() -> int {
    OVString texts[64];
    const int made = count < 64 ? count : 64;
    for (int i = 0; i < made; ++i) {
      texts[i].LockBuffer(length, true, false);
      texts[i].ReleaseBuffer(0);
    }
    return made;
  });
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return ovcore::RunAtBoundary("OVTestStringModule.dll DllMain", [&]() -> BOOL {
    if (reason == DLL_PROCESS_ATTACH) ovcore::InstallOutOfMemoryHandler("OVTestStringModule.dll");
    return TRUE;
  });
}
