// Stand-in player module: binds like the real one. Its converter converts through the
// registered encoder plug-ins that read files themselves (ours writes WAV and AIFF), and
// its analysers read and write tags through the registered input plug-ins
// (OVPlayerConvert.h).

#include <windows.h>

#include <string>

#include "core/OVBoundary.h"
#include "interfaces/OVPlayerServices.h"
#include "modules/OVModuleJournal.h"
#include "modules/player/OVPlayerConvert.h"
#include "modules/player/OVPlayerPlugins.h"

namespace {

class PlayerServices final : public OVPlayerServices {
 public:
  bool Initialize(bool) override {
    ovjournal::Append(L"player:Initialize");
    return true;
  }
  bool Uninitialize(bool) override {
    return ovcore::RunAtBoundary("OVPlayerServices::Uninitialize", [&]() -> bool {
      ovjournal::Append(L"player:Uninitialize");
      ovplayer::ReleaseTools();
      return true;
    });
  }
  // The operations the product does not call journal the call and answer nothing.
  void* Unused3() override { return RecordUnused(L"Unused3"); }
  void* Unused4() override { return RecordUnused(L"Unused4"); }
  void* Unused5() override { return RecordUnused(L"Unused5"); }
  void* Unused6() override { return RecordUnused(L"Unused6"); }
  void* Unused7() override { return RecordUnused(L"Unused7"); }
  void* Unused8() override { return RecordUnused(L"Unused8"); }
  OVFileConverter* CreateConverter() override {
    return ovcore::RunAtBoundary("OVPlayerServices::CreateConverter",
                                 [&]() -> OVFileConverter* { return ovplayer::NewFileConverter(); });
  }
  void* Unused10() override { return RecordUnused(L"Unused10"); }
  OVFileAnalyzer* CreateFileAnalyzer() override {
    return ovcore::RunAtBoundary("OVPlayerServices::CreateFileAnalyzer",
                                 [&]() -> OVFileAnalyzer* { return ovplayer::NewFileAnalyzer(); });
  }
  void* Unused12() override { return RecordUnused(L"Unused12"); }
  void* Unused13() override { return RecordUnused(L"Unused13"); }
  void* Unused14() override { return RecordUnused(L"Unused14"); }

 private:
  static void* RecordUnused(const wchar_t* slot) {
    ovjournal::Append(std::wstring(L"player:") + slot);
    return nullptr;
  }
};

PlayerServices g_services;

}  // namespace

extern "C" OVPlayerServices* GetOVPlayerDLL() {
  return ovcore::RunAtBoundary("GetOVPlayerDLL", [&]() -> OVPlayerServices* { return &g_services; });
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return ovcore::RunAtBoundary("OVPlayer.dll DllMain", [&]() -> BOOL {
    if (reason == DLL_PROCESS_ATTACH) {
      ovcore::InstallOutOfMemoryHandler("OVPlayer.dll");
      ovjournal::Append(L"player:loaded");
    }
    if (reason == DLL_PROCESS_DETACH) ovjournal::Append(L"player:unloaded");
    return TRUE;
  });
}
