// Stand-in disc module: binds like the real one and offers no disc objects yet.

#include <windows.h>

#include "core/OVBoundary.h"
#include "modules/OVModuleJournal.h"

// Answers the disc module's start and stop calls with 1 and records each call, with its flag
// reduced to 0 or 1, in the module journal. DllMain records loading and unloading the same way,
// and every body runs inside RunAtBoundary.
extern "C" int OVDiscInitialize(int flag) {
  return ovcore::RunAtBoundary("OVDiscInitialize", [&]() -> int {
    ovjournal::Append(flag != 0 ? L"disc:OVDiscInitialize 1" : L"disc:OVDiscInitialize 0");
    return 1;
  });
}

extern "C" int OVDiscUninitialize(int flag) {
  return ovcore::RunAtBoundary("OVDiscUninitialize", [&]() -> int {
    ovjournal::Append(flag != 0 ? L"disc:OVDiscUninitialize 1" : L"disc:OVDiscUninitialize 0");
    return 1;
  });
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return ovcore::RunAtBoundary("OVDisc.dll DllMain", [&]() -> BOOL {
    if (reason == DLL_PROCESS_ATTACH) {
      // The handler is installed before the first journal entry, since building that entry's
      // string may allocate.
      ovcore::InstallOutOfMemoryHandler("OVDisc.dll");
      ovjournal::Append(L"disc:loaded");
    }
    if (reason == DLL_PROCESS_DETACH) ovjournal::Append(L"disc:unloaded");
    return TRUE;
  });
}
