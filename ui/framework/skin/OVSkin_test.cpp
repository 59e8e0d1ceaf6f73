// The skin service of the tools module with its default skin, as the framework uses
// it: first use, elements, values, colours by index and the mode guard.

#include "ui/framework/skin/OVSkin.h"

#include <gtest/gtest.h>

#include <vector>

#include "system/modules/OVBridges.h"
#include "ui/framework/OVFrameworkTestSupport.h"

namespace {

using ovuitest::Hex;
using ovuitest::NewPicture;
using ovuitest::Opaque;
using ovuitest::PicturePtr;

// Runs the skin service against the default skin, reading back pixels painted into off-screen
// pictures and checking the mode the service reports. The service and its elements outlive a
// single draw or guard, so the tests that change a mode or a strip's opacity set it back before
// they end. Tests about first use unload the tools module first and then choose how it comes back:
// GetSkinService(true) just loads it, while ovui::EnsureSkinService also sets mode 0. Element
// lookups go through ovui::GetSkinElement, which finds nothing until the module is loaded.
class OVSkin : public ovuitest::ModulesTest {};
// The suite; the class under test is ::OVSkinModeGuard.
class OVSkinModeGuard : public ovuitest::ModulesTest {};

TEST_F(OVSkin, EnsureSkinService_LoadsOnFirstUseAndSetsModeZeroOnce) {
  // An earlier load would hide the first-use path, so the module has to be gone before the null
  // checks below mean anything.
  GetModuleLoader().UnloadToolsModule();
  ASSERT_EQ(GetSkinService(false), nullptr);
  EXPECT_EQ(ovui::GetSkinElement(L"Frame", L"DialogBack", true), nullptr);
  EXPECT_EQ(GetSkinService(false), nullptr) << "looking up an element never loads the module";
  OVSkinService* service = ovui::EnsureSkinService();
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(service, GetSkinService(false));
  EXPECT_EQ(service->GetMode(), 0);
  // Mode 3 is a marker: had the second EnsureSkinService call set the mode again, it would read 0
  // afterwards.
  service->SetMode(3);
  EXPECT_EQ(ovui::EnsureSkinService(), service);
  EXPECT_EQ(service->GetMode(), 3) << "a later call changes nothing";
  service->SetMode(0);
}

TEST_F(OVSkin, IsSkinActive_OnlyWhileTheProductsOwnModeHolds) {
  GetModuleLoader().UnloadToolsModule();
  // Loads the module without EnsureSkinService, which would set mode 0 at once and hide the
  // inactive state checked next.
  OVSkinService* service = GetSkinService(true);
  ASSERT_NE(service, nullptr);
  EXPECT_FALSE(service->IsSkinActive()) << "loaded, but the product has not asked for its skinning yet";
  service->SetMode(0);
  EXPECT_TRUE(service->IsSkinActive());
  {
    ::OVSkinModeGuard guard(2);
    EXPECT_FALSE(service->IsSkinActive()) << "a foreign dialog's mode";
  }
  EXPECT_TRUE(service->IsSkinActive());
}

TEST_F(OVSkin, Elements_TheDefaultSkinHasTheFrameworksElements) {
  ASSERT_NE(ovui::EnsureSkinService(), nullptr);
  struct Case {
    const wchar_t* section;
    const wchar_t* name;
    bool present;
  };
  // The second row repeats the first in lower case, so lookups must ignore case. The null section
  // must count as absent in both GetSkinElement and HasElement.
  const Case cases[] = {
      {L"Frame", L"DialogBack", true},     {L"frame", L"dialogback", true},
      {L"Frame", L"Window", true},         {L"Groupbox", L"TopBorder", true},
      {L"Groupbox", L"BottomBorder", true}, {L"Groupbox", L"LeftBorder", true},
      {L"Groupbox", L"RightBorder", true}, {L"Frame", L"NoSuchElement", false},
      {L"Art", L"SmallIcons", false},      {nullptr, L"DialogBack", false},
  };
  OVSkinService* service = GetSkinService(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVSkinElement* element = ovui::GetSkinElement(c.section, c.name, false);
    EXPECT_EQ(element != nullptr, c.present);
    EXPECT_EQ(service->HasElement(c.section, c.name), c.present);
    // Rows expected to be absent end here, since there is no element to ask for a size.
    if (element == nullptr) continue;
    SIZE size{};
    EXPECT_TRUE(element->GetSize(&size));
    EXPECT_GT(size.cx, 0);
    EXPECT_EQ(element->GetImageCount(), 1);
  }
}

TEST_F(OVSkin, DialogBack_PaintsAnOpaqueGradientAtAnySize) {
  // The comma expression loads the service before the lookup, because the lookup alone never loads
  // the module and would return null.
  OVSkinElement* element = (ovui::EnsureSkinService(), ovui::GetSkinElement(L"Frame", L"DialogBack", true));
  ASSERT_NE(element, nullptr);
  EXPECT_FALSE(element->HasTransparency());
  PicturePtr picture = NewPicture(30, 100);
  RECT rect{0, 0, 30, 100};
  ASSERT_TRUE(element->Draw(picture.get(), rect, 0));
  EXPECT_EQ(Hex(picture->GetPixel(0, 0)), Hex(Opaque(RGB(0xF7, 0xF9, 0xFC))));
  EXPECT_EQ(Hex(picture->GetPixel(29, 99)), Hex(Opaque(RGB(0xE6, 0xEA, 0xF0))));
  // The lowest byte is one colour channel. No channel drops by more than 17 levels (0xF7 to 0xE6)
  // over the 99 steps, so many neighbouring rows are equal and the check is "not lighter" rather
  // than "darker".
  for (int y = 1; y < 100; ++y) {
    ASSERT_LE(picture->GetPixel(15, y) & 0xFF, picture->GetPixel(15, y - 1) & 0xFF) << "darker downwards";
    ASSERT_EQ(picture->GetPixel(15, y) >> 24, 255u);
  }
  // Into a picture of its own, at its natural size.
  PicturePtr natural = NewPicture();
  ASSERT_TRUE(element->PaintIntoPicture(natural.get(), 0, 0, 0));
  SIZE size{};
  element->GetSize(&size);
  EXPECT_EQ(natural->GetWidth(), size.cx);
  // Nothing to paint into: false.
  RECT empty{5, 5, 5, 9};
  // Left and right are both 5, so the rectangle has no width although it is 4 high.
  EXPECT_FALSE(element->Draw(picture.get(), empty, 0));
  EXPECT_FALSE(element->Draw(nullptr, rect, 0));
}

TEST_F(OVSkin, GetPicture_TheStripHoldsEveryImageAsTheElementPaintsIt) {
  ASSERT_NE(ovui::EnsureSkinService(), nullptr);
  struct Case {
    const wchar_t* section;
    const wchar_t* name;
    int images;
  };
  const Case cases[] = {
      {L"Frame", L"DialogBack", 1},
      {L"Frame", L"Button", 4},
      {L"Frame", L"CheckBox", 8},
      {L"Groupbox", L"LeftBorder", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVSkinElement* element = ovui::GetSkinElement(c.section, c.name, false);
    ASSERT_NE(element, nullptr);
    ASSERT_EQ(element->GetImageCount(), c.images);
    OVPicture* strip = element->GetPicture();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(element->GetPicture(), strip) << "made once, kept by the element";
    SIZE cell{};
    ASSERT_TRUE(element->GetSize(&cell));
    // The images lie side by side in one row, so only the width grows with their number, and the
    // frame size stays that of a single cell.
    EXPECT_EQ(strip->GetWidth(), cell.cx * c.images);
    EXPECT_EQ(strip->GetHeight(), cell.cy);
    EXPECT_EQ(strip->GetFrameSize().cx, cell.cx);
    for (int image = 0; image < c.images; ++image) {
      SCOPED_TRACE(image);
      // Each image gets a fresh picture, so nothing from the previous state can show through in
      // the comparison.
      PicturePtr alone = NewPicture(cell.cx, cell.cy);
      element->Draw(alone.get(), alone->GetBounds(), image);
      for (int y = 0; y < cell.cy; ++y) {
        for (int x = 0; x < cell.cx; ++x) {
          // Image i starts at x = i * cell.cx. With the button's 16-pixel cells, pixel 3 of image
          // 2 is strip pixel 35.
          ASSERT_EQ(Hex(strip->GetPixel(image * cell.cx + x, y)), Hex(alone->GetPixel(x, y))) << x << ", " << y;
        }
      }
    }
  }
  // The states differ, so each cell holds its own image.
  OVPicture* buttons = ovui::GetSkinElement(L"Frame", L"Button", false)->GetPicture();
  // Compares the same spot in two cells: x = 8 in image 0 and x = 24 in image 1. Without this, a
  // strip repeating one image could pass if the element also ignored its state.
  EXPECT_NE(buttons->GetPixel(8, 1), buttons->GetPixel(16 + 8, 1));
}

TEST_F(OVSkin, GetPicture_TheStripsOpacityFadesTheDefaultElementsDrawsUntilSetBack) {
  ASSERT_NE(ovui::EnsureSkinService(), nullptr);
  OVSkinElement* element = ovui::GetSkinElement(L"Frame", L"Button", false);
  ASSERT_NE(element, nullptr);
  OVPicture* strip = element->GetPicture();
  ASSERT_NE(strip, nullptr);
  // The rectangle is 75 x 23, so its middle pixel is 2 + 37 = 39 across and 1 + 11 = 12 down, the
  // point that middle() reads.
  const RECT rect{2, 1, 77, 24};
  // Each state's middle pixel drawn over a blank picture at the strip's opacity.
  auto middle = [&](int state) {
    PicturePtr picture = NewPicture(80, 26);
    EXPECT_TRUE(element->Draw(picture.get(), rect, state));
    return picture->GetPixel(39, 12);
  };
  // Kept for the end of the test: the strip belongs to the element, so a changed opacity would
  // carry over to later draws of that element.
  const int opacity = strip->GetOpacity();
  std::vector<uint32_t> opaque;
  for (int state = 0; state < 4; ++state) {
    // These are the reference colours at full opacity. They must be opaque, or the alpha after
    // fading would not equal the strip's opacity.
    opaque.push_back(middle(state));
    ASSERT_EQ(opaque.back() >> 24, 0xFFu);
  }
  strip->SetOpacity(100);
  for (int state = 0; state < 4; ++state) {
    SCOPED_TRACE(state);
    // The target is blank, so nothing beneath adds to the result: alpha 255 becomes 100, and a
    // green of 200 would become 200 * 100 / 255 = 78.
    const uint32_t faded = middle(state);
    EXPECT_EQ(faded >> 24, 100u);
    // The colour scaled by the opacity as well (premultiplied), within rounding.
    EXPECT_NEAR(static_cast<int>((faded >> 8) & 0xFF), static_cast<int>(((opaque[state] >> 8) & 0xFF) * 100 / 255),
                1);
  }
  // Drawing all four states again shows that fading left the strip's own pixels unchanged.
  strip->SetOpacity(opacity);
  for (int state = 0; state < 4; ++state) EXPECT_EQ(Hex(middle(state)), Hex(opaque[state]));
}

TEST_F(OVSkin, WindowAndBorders_DrawTheirLines) {
  ASSERT_NE(ovui::EnsureSkinService(), nullptr);
  PicturePtr picture = NewPicture(20, 20);
  ASSERT_TRUE(ovui::GetSkinElement(L"Frame", L"Window", false)->Draw(picture.get(), RECT{0, 0, 20, 20}, 0));
  EXPECT_EQ(picture->GetPixel(0, 0), picture->GetPixel(19, 19)) << "a one-colour frame line";
  // The frame line is one pixel thick, so the pixel one step inside the corner already has another
  // colour.
  EXPECT_NE(picture->GetPixel(0, 0), picture->GetPixel(1, 1));
  PicturePtr border = NewPicture(10, 4);
  OVSkinElement* top = ovui::GetSkinElement(L"Groupbox", L"TopBorder", false);
  ASSERT_TRUE(top->HasTransparency());
  ASSERT_TRUE(top->Draw(border.get(), RECT{0, 0, 10, 4}, 0));
  // Down the four-row border, row 0 stays fully transparent, row 1 is an opaque line and row 2 is
  // a white one. The untouched row is why the element reports transparency.
  EXPECT_EQ(border->GetPixel(5, 0), 0u);
  EXPECT_EQ(border->GetPixel(5, 1) >> 24, 255u);
  EXPECT_EQ(Hex(border->GetPixel(5, 2)), "FFFFFFFF");
}

TEST_F(OVSkin, ValuesAndColours_ComeFromTheSkinAndTheSettings) {
  OVSkinService* service = ovui::EnsureSkinService();
  ASSERT_NE(service, nullptr);
  int blend = service->GetValue(L"Toolbars", L"InactiveBlendColor", 0x808080, 1, 1);
  // The mask drops the top byte, so just the three colour channels are compared with white.
  EXPECT_NE(blend & 0xFFFFFF, 0xFFFFFF) << "the default skin blends inactive strips";
  // An absent name gives back the caller's default; 1234 is used so that it can't be mistaken for
  // a skin value.
  EXPECT_EQ(service->GetValue(L"Toolbars", L"NoSuchValue", 1234, 1, 1), 1234);
  // The product data's palette: RRGGBB there, 0x00BBGGRR here.
  EXPECT_EQ(GetSkinColor(4, nullptr), RGB(0xEE, 0xF1, 0xF5));
  // RGB puts red in the lowest byte, so the palette entry 2B2F36 is 0x00362F2B as a COLORREF.
  EXPECT_EQ(GetSkinColor(0, nullptr), RGB(0x2B, 0x2F, 0x36));
  EXPECT_EQ(GetSkinColor(1, nullptr), RGB(0xF4, 0xF6, 0xF9));
}

TEST_F(OVSkinModeGuard, Guard_SetsAModeForItsLifetimeAndPutsTheOldOneBack) {
  OVSkinService* service = ovui::EnsureSkinService();
  ASSERT_NE(service, nullptr);
  service->SetMode(0);
  {
    ::OVSkinModeGuard guard(2);
    EXPECT_EQ(guard.GetSavedMode(), 0);
    EXPECT_EQ(service->GetMode(), 2);
    {
      ::OVSkinModeGuard inner(5);
      EXPECT_EQ(service->GetMode(), 5);
    }
    // The inner guard saved 2, the mode it found, so leaving its scope returns to the outer
    // guard's mode and not to 0.
    EXPECT_EQ(service->GetMode(), 2);
  }
  EXPECT_EQ(service->GetMode(), 0);

  // Without the tools module the guard remembers 1 and changes nothing.
  GetModuleLoader().UnloadToolsModule();
  {
    ::OVSkinModeGuard guard(2);
    EXPECT_EQ(guard.GetSavedMode(), 1);
    // Checked both inside the scope and after it, so that neither the guard's constructor nor its
    // destructor may load the module.
    EXPECT_EQ(GetSkinService(false), nullptr);
  }
  EXPECT_EQ(GetSkinService(false), nullptr);
}

}  // namespace
