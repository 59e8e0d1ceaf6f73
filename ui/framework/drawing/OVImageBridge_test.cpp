// The framework's bridge to the image module: the module's objects when it is there,
// harmless stand-ins when it is not.

#include "ui/framework/drawing/OVImageBridge.h"

#include <gtest/gtest.h>

#include "system/modules/OVBridges.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/drawing/OVImageFallback.h"
#include "ui/framework/drawing/OVOffscreenImage.h"

namespace {

using ovuitest::PicturePtr;

class OVImageBridge : public ovuitest::ModulesTest {
 protected:
  // No module in the module folder; the next test's set-up puts the built ones back.
  void WithoutModules() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps test runs that share the temp folder apart.
    std::wstring folder = std::wstring(temp) + L"ovbridge-empty-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    // Loaded modules go before the folder changes, so the next request has to look in the empty
    // folder.
    GetModuleLoader().UnloadAll(false);
    SetInstallationModuleFolder(OVString(folder.c_str()));
  }
};

TEST_F(OVImageBridge, WithTheModule_AnswersTheModulesObjects) {
  EXPECT_EQ(ovui::GetTextMeasurer(), ::GetTextMeasurer());
  EXPECT_NE(ovui::GetTextMeasurer(), &ovui::GetFallbackMeasurer());
  PicturePtr picture(ovui::CreateImage());
  EXPECT_TRUE(picture->Create(3, 3, nullptr, 0));
  EXPECT_EQ(ovui::LoadImageFile(L""), nullptr);
  PicturePtr loaded(ovui::LoadImageFile(ovtest::FixturePath(L"image_rgb.png").c_str()));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetWidth(), 2);
}

TEST_F(OVImageBridge, WithoutTheModule_AnswersHarmlessStandIns) {
  WithoutModules();
  // Stops here if a module still answers, because the checks below would then test the wrong
  // objects.
  ASSERT_EQ(::GetTextMeasurer(), nullptr);
  OVTextMeasurer* measurer = ovui::GetTextMeasurer();
  ASSERT_EQ(measurer, &ovui::GetFallbackMeasurer());
  // Empty text still has the height of a line, so only its width is 0.
  SIZE empty = measurer->MeasureText(nullptr, L"", nullptr, 0, kOVNoWidthLimit);
  EXPECT_GT(empty.cy, 0);
  EXPECT_GT(measurer->MeasureText(nullptr, L"Downloads", nullptr, 0, kOVNoWidthLimit).cx, 0);
  EXPECT_NE(measurer->GetDefaultFont()->GetHandle(), nullptr);

  PicturePtr picture(ovui::CreateImage());
  ASSERT_NE(picture, nullptr);
  picture->SetDrawable(true);
  EXPECT_FALSE(picture->Create(10, 10, nullptr, 0));
  EXPECT_FALSE(picture->IsValid());
  EXPECT_EQ(picture->GetDC(), nullptr);
  RECT rect{0, 0, 5, 5};
  EXPECT_FALSE(picture->DrawText(L"x", &rect, 0, nullptr, 0, -1, 255));
  EXPECT_EQ(picture->GetClipRect(&rect, 1, 1), nullptr);
  EXPECT_EQ(ovui::LoadImageFile(L"C:\\picture.png"), nullptr);

  // A window's paint then draws nothing and says so.
  OVOffscreenImage canvas;
  EXPECT_FALSE(canvas.Prepare(20, 20, nullptr, 0, false, nullptr));
  EXPECT_FALSE(canvas.FillRect(RECT{0, 0, 5, 5}, 0));
}

}  // namespace
