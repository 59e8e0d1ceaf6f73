// The image module's entry point and interface: pictures on premultiplied DIB
// sections and the text measurer over GDI fonts.

#include <windows.h>

#include <cstdint>
#include <string>

#include "core/OVBoundary.h"
#include "interfaces/OVImageServices.h"
#include "modules/OVModuleJournal.h"
#include "modules/image/OVImagePicture.h"
#include "modules/image/OVImageText.h"

namespace {

// Holds no state of its own, so the single g_services can serve every caller.
class ImageServices final : public OVImageServices {
 public:
  // Nothing needs setting up here; the call is journalled and the argument ignored.
  bool Initialize(bool) override {
    ovjournal::Append(L"image:Initialize");
    return true;
  }
  // Shuts down the shared text measurer, the same object GetTextMeasurer hands out.
  bool Uninitialize(bool) override {
    ovjournal::Append(L"image:Uninitialize");
    ovimage::GetMeasurer().Shutdown();
    return true;
  }
  // The caller owns the new picture and frees it through Destroy with bit 0 of its flags set.
  OVPicture* CreateImage() override { return new ovimage::Picture(); }
  // The operations the product does not call record the call with its arguments and
  // answer nothing.
  void* Unused4() override { return RecordUnused(L"Unused4"); }
  void* Unused5() override { return RecordUnused(L"Unused5"); }
  void* Unused6() override { return RecordUnused(L"Unused6"); }
  OVTextMeasurer* GetTextMeasurer() override { return &ovimage::GetMeasurer(); }
  bool Unused8(int value) override {
    RecordUnused(L"Unused8 " + std::to_wstring(value));
    return false;
  }
  // The pointer is journalled as a decimal number and never written through, so the caller's
  // variable keeps its value.
  int64_t Unused9(void* out, int value) override {
    RecordUnused(L"Unused9 " + std::to_wstring(reinterpret_cast<uintptr_t>(out)) + L" " + std::to_wstring(value));
    return 0;
  }
  bool Unused10(int first, int second) override {
    RecordUnused(L"Unused10 " + std::to_wstring(first) + L" " + std::to_wstring(second));
    return false;
  }

 private:
  // Journals "image:" and call; null.
  static void* RecordUnused(const std::wstring& call) {
    // Unused10(3, 7) is journalled as "image:Unused10 3 7".
    ovjournal::Append(L"image:" + call);
    return nullptr;
  }
};

// Lives as long as the DLL is loaded; callers must not delete it.
ImageServices g_services;

}  // namespace

// Returns the same object on each call.
extern "C" OVImageServices* GetOVImageAppDLL() {
  return ovcore::RunAtBoundary("GetOVImageAppDLL", [&]() -> OVImageServices* { return &g_services; });
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // Thread attach and detach fall through and only return TRUE.
  return ovcore::RunAtBoundary("OVImage.dll DllMain", [&]() -> BOOL {
    if (reason == DLL_PROCESS_ATTACH) {
      ovcore::InstallOutOfMemoryHandler("OVImage.dll");
      ovjournal::Append(L"image:loaded");
    }
    if (reason == DLL_PROCESS_DETACH) ovjournal::Append(L"image:unloaded");
    return TRUE;
  });
}
