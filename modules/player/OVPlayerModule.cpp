// Stand-in player module: binds like the real one. Its converter converts through the
// registered encoder plug-ins that read files themselves (ours writes WAV and AIFF), and
// its analysers read and write tags through the registered input plug-ins
// (OVPlayerConvert.h).

#include <windows.h>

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
  OVFileConverter* CreateConverter() override {
    return ovcore::RunAtBoundary("OVPlayerServices::CreateConverter",
                                 [&]() -> OVFileConverter* { return ovplayer::NewFileConverter(); });
  }
  OVFileAnalyzer* CreateFileAnalyzer() override {
    return ovcore::RunAtBoundary("OVPlayerServices::CreateFileAnalyzer",
                                 [&]() -> OVFileAnalyzer* { return ovplayer::NewFileAnalyzer(); });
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
