// Stand-in image module: binds like the real one and hands out pictures and a text
// measurer with the real tables. A picture "loads" any existing file.

#include <windows.h>

#include "core/OVBoundary.h"
#include "modules/OVModuleJournal.h"
#include "interfaces/OVImageServices.h"

namespace {

class Picture final : public OVPicture {
 public:
  void Destroy(int flags) override {
    ovjournal::Append(L"image:picture destroyed");
    if ((flags & 1) != 0) delete this;
  }
  bool Load(const wchar_t* path, int, int, int, int, int, int, int, int, int) override {
    DWORD attributes = path != nullptr ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }
  bool Resize(int, int, int, int, int) override { return true; }
};

class TextMeasurer final : public OVTextMeasurer {
 public:
  // A fixed cell of 7 x 16 pixels per character.
  bool MeasureText(SIZE* out, const wchar_t* text, HFONT, int, int maxWidth) override {
    if (out == nullptr) return false;
    int length = text != nullptr ? lstrlenW(text) : 0;
    out->cx = length * 7 < maxWidth ? length * 7 : maxWidth;
    out->cy = 16;
    return true;
  }
};

class ImageServices final : public OVImageServices {
 public:
  bool Initialize(bool) override {
    ovjournal::Append(L"image:Initialize");
    return true;
  }
  bool Uninitialize(bool) override {
    ovjournal::Append(L"image:Uninitialize");
    return true;
  }
  OVPicture* CreateImage() override { return new Picture(); }
  void* Unused4() override { return nullptr; }
  void* Unused5() override { return nullptr; }
  void* Unused6() override { return nullptr; }
  OVTextMeasurer* GetTextMeasurer() override { return &measurer_; }
  bool Unused8(int) override { return false; }
  int64_t Unused9(void*, int) override { return 0; }
  bool Unused10(int, int) override { return false; }

 private:
  TextMeasurer measurer_;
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
