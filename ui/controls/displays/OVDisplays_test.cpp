// The image control, the progress bar and the group box over a scripted skin: sizes,
// loading and dropping pictures, the filled part of the bar, the caption in the border.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/OVScreenshot.h"
#include "ui/controls/OVControlsTestSupport.h"
#include "ui/controls/displays/OVGroupBox.h"
#include "ui/controls/displays/OVImageCtrl.h"
#include "ui/controls/displays/OVProgressBar.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/skin/OVSkinTestSupport.h"

namespace ovdisplays_test {

using ovctrltest::HostWnd;
using ovuitest::ScriptedSkin;

// Runs the three controls against a host, a 400 x 300 canvas and a scripted skin that records what
// is drawn with it. A test registers the skin elements it needs, creates the control, calls OnDraw
// directly with a rectangle of its choice, and then checks the recorded rectangles or the pixels
// left on the canvas. The skin, the host and the canvas belong to the fixture, so each test starts
// with new ones, while draws recorded within one test pile up until the test clears them.
class DisplaysFixture : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    host.Create(nullptr);
    host.rect = RECT{0, 0, 400, 300};
    canvas.Prepare(400, 300, nullptr, 0, false, nullptr);
  }
  // TearDown comes before the fixture's members are destroyed, so the timers are stopped while the
  // host still exists.
  void TearDown() override { host.KillAllTimers(); }
  ScriptedSkin& Skin() { return scripted.skin; }

  // Declared first and so destroyed last: the scripted skin outlives the host and the canvas.
  ovuitest::ScopedScriptedSkin scripted;
  HostWnd host;
  OVCanvas canvas;
};

// TEST_F takes the fixture class as the suite name, so these three hide the global control classes
// inside this namespace. The tests write ::OVProgressBar and the like to reach the control itself.
class OVProgressBar : public DisplaysFixture {};
class OVImageCtrl : public DisplaysFixture {};
class OVGroupBox : public DisplaysFixture {};

TEST_F(OVProgressBar, Paint_FillsTheFractionRoundedHalfUp) {
  Skin().AddElement(L"ProgressBar", L"Back", SIZE{8, 8}, 1);
  Skin().AddElement(L"ProgressBar", L"Front", SIZE{8, 8}, 1);
  auto* bar = new ::OVProgressBar();
  bar->Create(OVWndRef(&host), 40);
  host.AddChild(OVWndRef(bar), true);
  EXPECT_EQ(bar->GetDlgCtrlID(), 40);
  struct Case {
    int minimum, maximum, position;
    int front;  // width of the front, -1 for none drawn
  };
  // The odd width of 201 makes the rounding visible: half of it is 100.5 and gives 101, and 75 of
  // the 100 steps from -50 to 50 make 150.75 and give 151. The range 10..10 is empty, so its
  // fraction is 0 and no front is drawn.
  const Case cases[] = {
      {0, 100, 50, 101}, {0, 100, 0, -1}, {0, 100, 100, 201}, {10, 10, 10, -1}, {-50, 50, 25, 151},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " at " << c.position);
    bar->SetRange(c.minimum, c.maximum);
    bar->SetPos(c.position);
    // Cleared after the setters, so that the counts below cover this one paint.
    Skin().draws.clear();
    bar->OnDraw(&canvas, RECT{0, 0, 201, 14}, -1, -1);
    auto backs = Skin().DrawsOf(L"ProgressBar", L"Back");
    ASSERT_EQ(backs.size(), 1u);
    // The back spans the full width whatever the position, even where the front is missing.
    EXPECT_EQ(backs[0].rect.right, 201);
    auto fronts = Skin().DrawsOf(L"ProgressBar", L"Front");
    if (c.front < 0) {
      EXPECT_TRUE(fronts.empty());
    } else {
      ASSERT_EQ(fronts.size(), 1u);
      EXPECT_EQ(fronts[0].rect.left, 0);
      EXPECT_EQ(fronts[0].rect.right, c.front);
    }
  }
}

TEST_F(OVProgressBar, SetRange_PullsThePositionInWhileSetPosKeepsItAsGiven) {
  ::OVProgressBar bar;
  // 5 lies within the default range 0..100 and is pulled to 10 only when the range becomes 10..20.
  bar.SetPos(5);
  bar.SetRange(10, 20);
  EXPECT_EQ(bar.GetPos(), 10);
  bar.SetPos(30);
  EXPECT_EQ(bar.GetPos(), 30) << "stored unclamped";
  bar.SetRange(10, 20);
  EXPECT_EQ(bar.GetPos(), 20);
  EXPECT_DOUBLE_EQ(bar.GetFraction(), 1.0);
  // With the bounds inverted the position is first cut to 10 and then raised to 20, yet the
  // fraction is 0 because the minimum is not below the maximum.
  bar.SetRange(20, 10);
  EXPECT_DOUBLE_EQ(bar.GetFraction(), 0.0) << "an inverted range";
}

TEST_F(OVImageCtrl, PictureSizeAspectAndDropping) {
  std::wstring folder = ovuitest::MakeScratchFolder(L"ovctrl-image");
  std::wstring path = folder + L"wide.png";
  // 200 x 100 gives an aspect of 2, which the preferred sizes below rest on.
  ASSERT_TRUE(ovtest::WritePng(path, std::vector<uint32_t>(200 * 100, 0xFF336699u), 200, 100));
  auto* image = new ::OVImageCtrl();
  image->Create(OVWndRef(&host), 41);
  host.AddChild(OVWndRef(image), true);
  ASSERT_TRUE(image->LoadImageFile(OVString(path.c_str())));
  EXPECT_TRUE(image->OwnsPicture());
  SIZE natural = image->GetImageSize();
  EXPECT_EQ(natural.cx, 200);
  EXPECT_EQ(natural.cy, 100);
  // An offered width of 300 is taken in full, and the height follows as 300 / 2 = 150.
  SIZE scaled = image->GetPreferredSize(OVSizeQuery{300, -1, OVSizeQuery::kWantHeight});
  EXPECT_EQ(scaled.cx, 300);
  EXPECT_EQ(scaled.cy, 150);
  // An unlimited width cannot be scaled to, so the natural size comes back.
  SIZE unlimited = image->GetPreferredSize(OVSizeQuery{kOVNoWidthLimit, -1, OVSizeQuery::kWantHeight});
  EXPECT_EQ(unlimited.cx, 200);
  // Drawn scaled into the control.
  image->OnDraw(&canvas, RECT{0, 0, 40, 20}, -1, -1);
  // The last pixel inside the 40 x 20 rectangle: the picture reaches its far corner.
  EXPECT_EQ(ovuitest::Hex(canvas.GetPicture()->GetPixel(39, 19)), "FF336699");

  // The control still holds the picture loaded above, so this also shows that a failure drops an
  // earlier picture.
  EXPECT_FALSE(image->LoadImageFile(OVString((folder + L"missing.png").c_str())));
  EXPECT_EQ(image->GetSkinImage(), nullptr) << "a failed load leaves no picture";
  EXPECT_EQ(image->GetImageSize().cx, 0);
  EXPECT_TRUE(image->SetImage(OVString((folder + L"wide").c_str()))) << "the extensions are tried";
  EXPECT_FALSE(image->SetImageName(OVString()));
  EXPECT_EQ(image->GetSkinImage(), nullptr) << "an empty name drops the picture";
  // Every test program of the prefix shares the temporary folder: nothing is left there.
  EXPECT_TRUE(::DeleteFileW(path.c_str()));
  // RemoveDirectoryW takes only an empty folder, so the file has to go first.
  EXPECT_TRUE(::RemoveDirectoryW(folder.c_str()));
}

TEST_F(OVImageCtrl, SetImageObject_ThePictureGoesOverTheBackgroundThroughItsAlpha) {
  // Pictures handed in under every drawing mode their makers may have left: each shows
  // its half-transparent red over the blue behind the control.
  const int modes[] = {kOVDrawBlend, kOVDrawCopy, kOVDrawIgnoreAlpha, kOVDrawCopy | kOVDrawIgnoreAlpha};
  for (int mode : modes) {
    SCOPED_TRACE(testing::Message() << "drawing mode " << mode);
    OVPicture* picture = ovui::CreateImage();
    ASSERT_TRUE(picture->Create(2, 2, nullptr, 0));
    // Alpha 128 of 255 is about half, which lets the blue of the canvas show through.
    picture->Fill(RGB(255, 0, 0), 128);
    picture->SetDrawMode(mode);
    ::OVImageCtrl image;
    ASSERT_TRUE(image.SetImageObject(picture, true));
    // Filled anew in each pass, or the blend would start from the previous pass's result.
    canvas.GetPicture()->Fill(RGB(0, 0, 255), 255);
    image.OnDraw(&canvas, RECT{0, 0, 4, 4}, -1, -1);
    // Red keeps 128 of 255 (80) and blue the remaining 127 (7F), under an opaque alpha.
    EXPECT_EQ(ovuitest::Hex(canvas.GetPicture()->GetPixel(1, 1)), "FF80007F");
    // The control works through a picture option and leaves the drawing mode as it was handed in.
    EXPECT_EQ(picture->GetDrawMode(), mode);
  }
}

TEST_F(OVImageCtrl, SkinImage_ShownWhileThereIsNoOwnPicture) {
  Skin().AddElement(L"Art", L"Logo", SIZE{48, 24}, 1);
  ::OVImageCtrl image;
  EXPECT_TRUE(image.SetSkinImage(OVString(L"Art"), OVString(L"Logo")));
  SIZE size = image.GetImageSize();
  EXPECT_EQ(size.cx, 48);
  EXPECT_EQ(size.cy, 24);
  OVPicture* own = ovui::CreateImage();
  ASSERT_TRUE(own->Create(10, 10, nullptr, 0));
  // The own picture hides the skin element, but the two names stay stored behind it.
  image.SetImageObject(own, true);
  EXPECT_EQ(image.GetSkinImage(), own);
  // ClearImage empties the names as well, otherwise the logo would show again here.
  image.ClearImage();
  EXPECT_EQ(image.GetSkinImage(), nullptr) << "neither picture nor names";
}

TEST_F(OVImageCtrl, SkinImage_IsTheElementsOwnPictureDrawnWhole) {
  ScriptedSkin::Element* element = Skin().AddElement(L"Art", L"States", SIZE{16, 16}, 3);
  ::OVImageCtrl image;
  image.SetSkinImage(OVString(L"Art"), OVString(L"States"));
  OVPicture* shown = image.GetSkinImage();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown, element->GetPicture()) << "the element's picture, not a copy of the control's";
  // Three images of 16 pixels side by side make the strip 48 wide; the control does not pick one
  // of them.
  EXPECT_EQ(image.GetImageSize().cx, 48);
  // The strip of three images, scaled into the control.
  image.OnDraw(&canvas, RECT{0, 0, 96, 32}, -1, -1);
  // At 96 pixels each image is 32 wide, so the samples at x = 16, 48 and 80 fall in the middle of
  // an image, away from the edges where scaling may mix colours.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ovuitest::Hex(canvas.GetPicture()->GetPixel(32 * i + 16, 16)),
              ovuitest::Hex(ovuitest::Opaque(ScriptedSkin::ImageColour(i))));
  }
}

TEST_F(OVGroupBox, Paint_BordersAroundAndTheCaptionSetIntoTheTop) {
  ovuitest::ScopedFakeMeasurer fake;  // bold font: 14 px a character, 15 px a line
  // The border sizes that matter differ (2, 3, 2 and 5), so most mix-ups between the elements
  // would move a rectangle.
  Skin().AddElement(L"Groupbox", L"TopBorder", SIZE{4, 2}, 1);
  Skin().AddElement(L"Groupbox", L"BottomBorder", SIZE{4, 3}, 1);
  Skin().AddElement(L"Groupbox", L"LeftBorder", SIZE{2, 4}, 1);
  Skin().AddElement(L"Groupbox", L"RightBorder", SIZE{5, 4}, 1);
  Skin().AddElement(L"Groupbox", L"CaptionArea", SIZE{4, 4}, 1);
  auto* box = new ::OVGroupBox();
  box->Create(OVWndRef(&host), OVString(L"Downloads"));
  host.AddChild(OVWndRef(box), true);
  EXPECT_EQ(OVString(box->GetText()), OVString(L"Downloads"));
  box->OnDraw(&canvas, RECT{0, 0, 300, 200}, -1, -1);
  // Caption 9 x 14 = 126 wide, 15 high; the top band 17 high, the caption 1 below its top.
  struct Expected {
    const wchar_t* name;
    RECT rect;
  };
  // The right border starts at 300 - 5 = 295 and the bottom one at 200 - 3 = 197. The top border
  // is stretched from its own 2 pixels to the band of 17. The caption area runs from 6 to 16 + 126
  // + 10 = 152 and from 1 - 2 = -1 to 1 + 15 + 2 = 18, so it reaches one pixel past the band on
  // both sides.
  const Expected expected[] = {
      {L"LeftBorder", {0, 0, 2, 200}},       {L"RightBorder", {295, 0, 300, 200}},
      {L"BottomBorder", {2, 197, 295, 200}}, {L"TopBorder", {2, 0, 295, 17}},
      {L"CaptionArea", {6, -1, 152, 18}},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(std::string(e.name, e.name + wcslen(e.name)));
    auto draws = Skin().DrawsOf(L"Groupbox", e.name);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_TRUE(EqualRect(&draws[0].rect, &e.rect))
        << draws[0].rect.left << "," << draws[0].rect.top << "," << draws[0].rect.right << "," << draws[0].rect.bottom;
  }
  // Set by the paint above; before it the rectangle would be empty. It covers the text alone, 16
  // to 16 + 126 = 142.
  RECT caption = box->GetCaptionRect();
  EXPECT_EQ(caption.left, 16);
  EXPECT_EQ(caption.top, 1);
  EXPECT_EQ(caption.right, 142);
  EXPECT_EQ(caption.bottom, 16);

  // Without this the count of four below would include the first paint.
  Skin().draws.clear();
  box->SetText(L"");
  box->OnDraw(&canvas, RECT{0, 0, 300, 200}, -1, -1);
  EXPECT_EQ(Skin().draws.size(), 4u) << "an empty caption: the four borders only";
  EXPECT_TRUE(Skin().DrawsOf(L"Groupbox", L"CaptionArea").empty());
}

}  // namespace ovdisplays_test
