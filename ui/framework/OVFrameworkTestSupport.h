#pragma once
// Helpers of the framework's tests: the built modules as the module folder, pictures
// held by a test, and pixel values.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/OVHandle.h"
#include "core/OVString.h"
#include "interfaces/OVImageServices.h"
#include "system/modules/OVModuleLoader.h"
#include "testing/OVTestSupport.h"
#include "ui/framework/drawing/OVImageBridge.h"

namespace ovuitest {

struct PictureDeleter {
  void operator()(OVPicture* picture) const {
    if (picture != nullptr) picture->Destroy(1);
  }
};
using PicturePtr = std::unique_ptr<OVPicture, PictureDeleter>;

// A new picture of the image module, blank at width x height (empty for 0 x 0).
inline PicturePtr NewPicture(int width = 0, int height = 0) {
  PicturePtr picture(ovui::CreateImage());
  if (width > 0 && height > 0) {
    EXPECT_TRUE(picture->Create(width, height, nullptr, 0));
  }
  return picture;
}

// A pixel as the test prints it.
inline std::string Hex(uint32_t pixel) {
  char text[16];
  std::snprintf(text, sizeof(text), "%08X", pixel);
  return text;
}

// Colours the drawing tests paint with.
constexpr COLORREF kTeal = RGB(0x10, 0x80, 0x90);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

// The premultiplied pixel of an opaque COLORREF.
inline uint32_t Opaque(COLORREF colour) {
  return 0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

// Each test starts with the built modules as the module folder; the modules stay
// loaded between tests.
class ModulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GetInstallationModuleFolder() != OVString(ovtest::ModuleFolder().c_str())) {
      GetModuleLoader().UnloadAll(false);
      SetInstallationModuleFolder(OVString(ovtest::ModuleFolder().c_str()));
    }
  }
};

// A new empty folder in parent (a path ending in a backslash), with a trailing backslash.
inline std::wstring MakeScratchFolderIn(const std::wstring& parent, const std::wstring& stem) {
  static int counter = 0;
  // Wine reuses process ids from run to run, and a folder an earlier run left behind may
  // hold files a test expects to be missing: it is passed over.
  std::wstring folder;
  do {
    folder = parent + stem + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) + L"\\";
  } while (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
  return folder;
}

// A new empty folder under the temporary folder, with a trailing backslash.
inline std::wstring MakeScratchFolder(const std::wstring& stem) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  return MakeScratchFolderIn(temp, stem);
}

// Makes a module folder holding the built tools module with productData as its
// ProductData.ini (and no image module), and loads from it from now on; the next
// ModulesTest puts the built modules back.
inline void UseToolsWithProductData(const std::string& productData) {
  std::wstring folder = MakeScratchFolder(L"ovui-tools");
  ASSERT_TRUE(CopyFileW((ovtest::ModuleFolder() + L"OVTools.dll").c_str(), (folder + L"OVTools.dll").c_str(), FALSE));
  OVFileHandle file(CreateFileW((folder + L"ProductData.ini").c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file);
  DWORD written = 0;
  WriteFile(file.Get(), productData.data(), static_cast<DWORD>(productData.size()), &written, nullptr);
  GetModuleLoader().UnloadAll(false);
  SetInstallationModuleFolder(OVString(folder.c_str()));
}

}  // namespace ovuitest
