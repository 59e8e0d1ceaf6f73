// The image module's entry point and interface: pictures on premultiplied DIB
// sections and the text measurer over GDI fonts.

#include <windows.h>

#include "core/OVBoundary.h"
#include "interfaces/OVImageServices.h"
#include "modules/OVModuleJournal.h"
#include "modules/image/OVImagePicture.h"
#include "modules/image/OVImageText.h"

namespace {

class ImageServices final : public OVImageServices {
 public:
  bool Initialize(bool) override {
    ovjournal::Append(L"image:Initialize");
    return true;
  }
  bool Uninitialize(bool) override {
    ovjournal::Append(L"image:Uninitialize");
    ovimage::GetMeasurer().Shutdown();
    return true;
  }
  OVPicture* CreateImage() override { return new ovimage::Picture(); }
  void* Unused4() override { return nullptr; }
  void* Unused5() override { return nullptr; }
  void* Unused6() override { return nullptr; }
  OVTextMeasurer* GetTextMeasurer() override { return &ovimage::GetMeasurer(); }
  bool Unused8(int) override { return false; }
  int64_t Unused9(void*, int) override { return 0; }
  bool Unused10(int, int) override { return false; }
};

ImageServices g_services;

}  // namespace

extern "C" OVImageServices* GetOVImageAppDLL() {
  return ovcore::RunAtBoundary("GetOVImageAppDLL", [&]() -> OVImageServices* { return &g_services; });
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return ovcore::RunAtBoundary("OVImage.dll DllMain", [&]() -> BOOL {
    if (reason == DLL_PROCESS_ATTACH) {
      ovcore::InstallOutOfMemoryHandler("OVImage.dll");
      ovjournal::Append(L"image:loaded");
    }
    if (reason == DLL_PROCESS_DETACH) ovjournal::Append(L"image:unloaded");
    return TRUE;
  });
}
