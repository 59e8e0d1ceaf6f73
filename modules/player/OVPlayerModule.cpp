// Stand-in player module: binds like the real one; its converter and analyser exist
// but convert and analyse nothing.

#include <windows.h>

#include "core/OVBoundary.h"
#include "modules/OVModuleJournal.h"
#include "interfaces/OVPlayerServices.h"

namespace {

class FileConverter final : public OVFileConverter {
 public:
  void Destroy(int flags) override {
    ovjournal::Append(L"player:converter destroyed");
    if ((flags & 1) != 0) delete this;
  }
  bool SetOption(int) override { return false; }
  int Convert(const wchar_t*, const wchar_t*, int, OVConvertProgressCallback, void*, const wchar_t*,
              const wchar_t*, int) override {
    return 0;
  }
  bool GetResult(BSTR* out, const wchar_t*) override {
    if (out != nullptr) *out = nullptr;
    return false;
  }
};

class FileAnalyzer final : public OVFileAnalyzer {
 public:
  void Destroy(int flags) override {
    ovjournal::Append(L"player:analyzer destroyed");
    if ((flags & 1) != 0) delete this;
  }
  int Analyze(const wchar_t*) override { return 0; }
  OVFileTags* GetTags(int) override { return nullptr; }
};

class PlayerServices final : public OVPlayerServices {
 public:
  bool Initialize(bool) override {
    ovjournal::Append(L"player:Initialize");
    return true;
  }
  bool Uninitialize(bool) override {
    ovjournal::Append(L"player:Uninitialize");
    return true;
  }
  void* Unused3() override { return nullptr; }
  void* Unused4() override { return nullptr; }
  void* Unused5() override { return nullptr; }
  void* Unused6() override { return nullptr; }
  void* Unused7() override { return nullptr; }
  void* Unused8() override { return nullptr; }
  OVFileConverter* CreateConverter() override { return new FileConverter(); }
  void* Unused10() override { return nullptr; }
  OVFileAnalyzer* CreateFileAnalyzer() override { return new FileAnalyzer(); }
  void* Unused12() override { return nullptr; }
  void* Unused13() override { return nullptr; }
  void* Unused14() override { return nullptr; }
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
