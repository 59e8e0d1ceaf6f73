// OVTestStringModule.dll: makes and frees strings through its own string manager, the
// way a plug-in does during one job, so that the tests can see what a load and a free
// of such a module leave behind in the process.
#include <windows.h>

#include <vector>

#include "core/OVBoundary.h"
#include "core/OVString.h"

// Makes `count` strings with room for `length` characters each on the calling thread,
// all held at once, then frees them (their blocks go to the module's caches); the
// number made.
extern "C" __declspec(dllexport) int MakeStrings(int count, int length) {
  return ovcore::RunAtBoundary("MakeStrings", [&]() -> int {
    std::vector<OVString> texts(static_cast<size_t>(count));
    for (OVString& text : texts) {
      text.LockBuffer(length, true, false);
      text.ReleaseBuffer(0);
    }
    return static_cast<int>(texts.size());
  });
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return ovcore::RunAtBoundary("OVTestStringModule.dll DllMain", [&]() -> BOOL {
    if (reason == DLL_PROCESS_ATTACH) ovcore::InstallOutOfMemoryHandler("OVTestStringModule.dll");
    return TRUE;
  });
}
