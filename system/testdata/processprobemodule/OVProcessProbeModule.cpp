// Test module: a second module of a process, with its own copy of the process record's
// accessor, reporting what it sees of the record the program made (or making it).

#include <windows.h>

#include "core/OVBoundary.h"
#include "system/process/OVProcessInfo.h"

// Writes "module.<fact>=<value>" lines about the record into out (size characters);
// when the record was made by another module, tries to move the installation as only
// its maker may.
extern "C" int ProbeRecord(wchar_t* out, int size) {
  return ovcore::RunAtBoundary("ProbeRecord", [&] {
    OVProcessInfo* info = GetProcessInfo(true);
    OVString text;
    text.AppendFormat(L"module.created=%d\n", info->IsCreator() ? 1 : 0);
    text.AppendFormat(L"module.program=%s\n", info->GetProgramFolder());
    if (!info->IsCreator()) {
      // A module that found the record made cannot move the installation this way.
      info->SetInstallPath(OVString(L"C:\\NotMoved\\"), true, true);
      text.AppendFormat(L"module.afterOnlyIfCreator=%s\n", info->GetProgramFolder());
    }
    text.AppendFormat(L"module.sequence=%d\n", info->NextSequence());
    lstrcpynW(out, text, size);
    return 1;
  });
}

// Moves the installation for every module of the process (as any module may).
extern "C" int MoveInstallation(const wchar_t* folder) {
  return ovcore::RunAtBoundary("MoveInstallation", [&] {
    GetProcessInfo(true)->SetInstallPath(OVString(folder), true, false);
    return 1;
  });
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) ovcore::InstallOutOfMemoryHandler("OVProcessProbeModule.dll");
  return TRUE;
}
