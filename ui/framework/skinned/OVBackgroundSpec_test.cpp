// OVBackgroundSpec: each kind painted into a canvas and checked on its pixels; the
// parent background through real child windows whose grandparent answers the
// background request; blending below full opacity.

#include "ui/framework/skinned/OVBackgroundSpec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "system/modules/OVBridges.h"
#include "testing/OVTestStrings.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/skin/OVSkin.h"
#include "ui/framework/skinned/OVBackgroundRequest.h"
#include "ui/framework/skinned/OVSkinnedTestSupport.h"
#include "ui/framework/windows/OVBasicWnd.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace {

using ovuitest::Hex;
using ovuitest::kTeal;
using ovuitest::kWhite;
using ovuitest::Opaque;

// Paints backgrounds into a white canvas of 40 by 30 and reads back single pixels just inside and
// just outside the expected edges. The fixture prepares the canvas for each test once the skin
// service is up. The parent tests add real windows, with a grandparent that records the requests
// it gets, while the ownership test counts Destroy calls on stub pictures and needs no canvas.
class OVBackgroundSpecTest : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ModulesTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the skin
    // service and the canvas picture.
    ASSERT_NE(ovui::EnsureSkinService(), nullptr);
    ASSERT_TRUE(canvas.Prepare(40, 30, nullptr, 0, false, nullptr));
    canvas.FillRect(RECT{0, 0, 40, 30}, kWhite);
  }
  // Returns the whole 32-bit pixel with alpha in the top byte, so expected colours go through
  // Opaque before they are compared.
  uint32_t At(int x, int y) { return canvas.GetPicture()->GetPixel(x, y); }

  OVOffscreenImage canvas;
};

using OVBackgroundSpecKinds = OVBackgroundSpecTest;

TEST_F(OVBackgroundSpecKinds, ColorFillsOnlyTheClipInsideTheRectangle) {
  OVBackgroundSpec background;
  background.SetColor(kTeal);
  EXPECT_EQ(background.GetKind(), OVBackgroundSpec::kColor);
  // The clip reaches past the rectangle on the right, so the filled area is (10,6,30,12). Right
  // and bottom are exclusive, which makes (29,11) the last teal pixel.
  ASSERT_TRUE(background.Paint(nullptr, &canvas, RECT{4, 4, 30, 20}, 255, RECT{10, 6, 50, 12}));
  EXPECT_EQ(Hex(At(10, 6)), Hex(Opaque(kTeal)));
  EXPECT_EQ(Hex(At(29, 11)), Hex(Opaque(kTeal)));
  EXPECT_EQ(Hex(At(30, 11)), Hex(Opaque(kWhite)));  // clip beyond the rectangle is cut
  EXPECT_EQ(Hex(At(9, 6)), Hex(Opaque(kWhite)));
  EXPECT_EQ(Hex(At(10, 12)), Hex(Opaque(kWhite)));

  // An empty clip fills the whole rectangle.
  ASSERT_TRUE(background.Paint(nullptr, &canvas, RECT{0, 20, 5, 25}, 255, RECT{0, 0, 0, 0}));
  EXPECT_EQ(Hex(At(0, 20)), Hex(Opaque(kTeal)));
  EXPECT_EQ(Hex(At(4, 24)), Hex(Opaque(kTeal)));
}

TEST_F(OVBackgroundSpecKinds, NoneAndMissingPictureOrElement) {
  OVBackgroundSpec background;
  EXPECT_EQ(background.GetKind(), OVBackgroundSpec::kNone);
  EXPECT_TRUE(background.Paint(nullptr, &canvas, RECT{0, 0, 40, 30}, 255, RECT{}));
  // Opacity 100 makes no difference, because this kind returns before the opacity is compared and
  // no layer is prepared.
  EXPECT_TRUE(background.Paint(nullptr, &canvas, RECT{0, 0, 40, 30}, 100, RECT{}));
  // The kind still becomes picture, so the null pointer gives false instead of passing for no
  // background.
  background.SetPicture(nullptr, false);
  EXPECT_FALSE(background.Paint(nullptr, &canvas, RECT{0, 0, 40, 30}, 255, RECT{}));
  background.SetSkinElement(L"NoSuchSection", L"NoSuchElement", 0);
  EXPECT_FALSE(background.Paint(nullptr, &canvas, RECT{0, 0, 40, 30}, 255, RECT{}));
  // One look at the end covers all four calls above, since none of them may touch the canvas.
  EXPECT_EQ(Hex(At(20, 15)), Hex(Opaque(kWhite)));
  // Without a canvas picture nothing but "none" succeeds.
  OVOffscreenImage empty;
  background.SetColor(kTeal);
  EXPECT_FALSE(background.Paint(nullptr, &empty, RECT{0, 0, 4, 4}, 255, RECT{}));
}

TEST_F(OVBackgroundSpecKinds, PictureAndSkinElementIgnoreTheClip) {
  ovuitest::PicturePtr red = ovuitest::NewPicture(2, 2);
  // A single colour keeps the check independent of scaling, as the 2 by 2 picture is stretched to
  // 10 by 10.
  red->Fill(RGB(0xE0, 0x10, 0x10), 255);
  OVBackgroundSpec background;
  // release() gives up the test's own hold, otherwise the picture would be destroyed twice.
  background.SetPicture(red.release(), true);  // owned: destroyed with the description
  // The clip ends at (4,4), so the pixel at (11,11) would stay white if pictures obeyed it.
  ASSERT_TRUE(background.Paint(nullptr, &canvas, RECT{2, 2, 12, 12}, 255, RECT{2, 2, 4, 4}));
  EXPECT_EQ(Hex(At(2, 2)), Hex(Opaque(RGB(0xE0, 0x10, 0x10))));
  EXPECT_EQ(Hex(At(11, 11)), Hex(Opaque(RGB(0xE0, 0x10, 0x10))));
  EXPECT_EQ(Hex(At(12, 11)), Hex(Opaque(kWhite)));

  // The element drawn by itself into a picture of the same size is the reference.
  OVSkinElement* element = ovui::GetSkinElement(L"Frame", L"Window", true);
  ASSERT_NE(element, nullptr);
  ovuitest::PicturePtr reference = ovuitest::NewPicture(20, 16);
  ASSERT_TRUE(element->Draw(reference.get(), RECT{0, 0, 20, 16}, 0));
  background.SetSkinElement(L"Frame", L"Window", 0);
  // The rectangle is 20 by 16 like the reference, so pixels can be compared one to one. The clip
  // leaves out the corners, which must be drawn all the same.
  ASSERT_TRUE(background.Paint(nullptr, &canvas, RECT{15, 10, 35, 26}, 255, RECT{20, 12, 22, 14}));
  // Points are relative to the rectangle: (19,15) is canvas pixel (34,25), the last one inside it.
  for (POINT p : {POINT{0, 0}, POINT{19, 15}, POINT{10, 8}, POINT{1, 1}}) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(Hex(At(15 + p.x, 10 + p.y)), Hex(reference->GetPixel(p.x, p.y)));
  }
  EXPECT_EQ(Hex(At(35, 10)), Hex(Opaque(kWhite)));
}

TEST_F(OVBackgroundSpecKinds, DialogBackgroundIsTheSkinsElement) {
  ovuitest::PicturePtr reference = ovuitest::NewPicture(40, 30);
  ASSERT_TRUE(ovui::GetSkinElement(L"Frame", L"DialogBack", true)->Draw(reference.get(), RECT{0, 0, 40, 30}, 0));
  OVBackgroundSpec background;
  background.SetDialogBackground();
  ASSERT_TRUE(background.Paint(nullptr, &canvas, RECT{0, 0, 40, 30}, 255, RECT{}));
  EXPECT_EQ(Hex(At(0, 0)), Hex(reference->GetPixel(0, 0)));
  EXPECT_EQ(Hex(At(39, 29)), Hex(reference->GetPixel(39, 29)));
  // Shows that the two corners above really differ, so a plain colour fill could not have matched
  // both.
  EXPECT_NE(Hex(At(0, 0)), Hex(At(39, 29)));  // a vertical gradient
}

TEST_F(OVBackgroundSpecKinds, BelowFullOpacityBlendsOverTheCanvas) {
  OVBackgroundSpec background;
  background.SetColor(RGB(0, 0, 0));
  // Black at 128 over white leaves 255 * (255 - 128) / 255 = 127 in each channel; the tolerance of
  // 2 below allows for rounding.
  ASSERT_TRUE(background.Paint(nullptr, &canvas, RECT{0, 0, 20, 10}, 128, RECT{}));
  uint32_t blended = At(5, 5);
  // The canvas must stay opaque after the blend, so alpha is checked apart from the three colour
  // channels.
  EXPECT_EQ(blended >> 24, 0xFFu);
  for (int shift : {0, 8, 16}) {
    int channel = static_cast<int>((blended >> shift) & 0xFF);
    EXPECT_NEAR(channel, 127, 2) << Hex(blended);
  }
  EXPECT_EQ(Hex(At(20, 5)), Hex(Opaque(kWhite)));
  // Opacity 0 leaves the canvas as it was.
  background.SetColor(kTeal);
  // Uses the right half, which the black blend did not reach, so white here still means untouched.
  ASSERT_TRUE(background.Paint(nullptr, &canvas, RECT{20, 0, 40, 10}, 0, RECT{}));
  EXPECT_EQ(Hex(At(25, 5)), Hex(Opaque(kWhite)));
}

// A plain TEST without the fixture: nothing is painted, so the setters can be checked without skin
// or canvas.
TEST(OVBackgroundSpec, SettersResetTheOthersAndDropAnOwnedPicture) {
  struct CountingPicture : ovuitest::PictureStub {
    int* destroyed;
    explicit CountingPicture(int* counter) : destroyed(counter) {}
    // Counts each call but frees the object only when bit 1 is set in flags, so the counter shows
    // the drop itself.
    void Destroy(int flags) override {
      ++*destroyed;
      if (flags & 1) delete this;
    }
  };
  int destroyed = 0;
  // Lives on the stack, so the description must never destroy it.
  CountingPicture unowned(&destroyed);
  {
    OVBackgroundSpec background;
    background.SetPicture(new CountingPicture(&destroyed), true);
    background.SetSkinElement(L"Frame", L"Window", 3);
    // Already 1 while the description is alive: the setter drops the old picture, not the
    // destructor.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(background.GetPicture(), nullptr);
    EXPECT_EQ(ovtest::Wide(background.GetSection()), L"Frame");
    EXPECT_EQ(background.GetElementFlags(), 3);
    background.SetColor(RGB(1, 2, 3));
    EXPECT_TRUE(background.GetSection().IsEmpty());
    EXPECT_EQ(background.GetElementFlags(), 0);
    EXPECT_EQ(background.GetColor(), RGB(1, 2, 3));
    background.SetParentBackground();
    EXPECT_EQ(background.GetColor(), 0u);
    // Set last, so that leaving the scope runs the destructor with an unowned picture held.
    background.SetPicture(&unowned, false);
  }
  EXPECT_EQ(destroyed, 1);  // the unowned picture was left alone
  {
    OVBackgroundSpec background;
    // No setter follows, so here the destructor alone has to destroy the owned picture.
    background.SetPicture(new CountingPicture(&destroyed), true);
  }
  EXPECT_EQ(destroyed, 2);
}

// ---- Parent background ----

using OVBackgroundSpecParent = OVBackgroundSpecTest;

TEST_F(OVBackgroundSpecParent, WithoutAHostWindow) {
  OVBackgroundSpec background;
  background.SetParentBackground();
  // Without a window there is nobody to ask, and the dialog background is not used as a
  // substitute.
  EXPECT_FALSE(background.Paint(nullptr, &canvas, RECT{0, 0, 10, 10}, 255, RECT{}));
  // A windowless control: its host paints behind it; nothing painted, true.
  ovuitest::ControlLikeWnd control;
  EXPECT_TRUE(background.Paint(&control, &canvas, RECT{0, 0, 10, 10}, 255, RECT{}));
  EXPECT_EQ(Hex(At(5, 5)), Hex(Opaque(kWhite)));
  // Any other windowless window: false.
  ovuitest::TestWnd plain;
  EXPECT_FALSE(background.Paint(&plain, &canvas, RECT{0, 0, 10, 10}, 255, RECT{}));
}

// Nests three real windows so that the request has to pass a parent that does not answer, and
// checks the coordinates after both levels of offset.
TEST_F(OVBackgroundSpecParent, GrandparentAnswersWhenTheParentIgnoresTheRequest) {
  ovuitest::BackgroundAnsweringWindow grandparent(RECT{100, 100, 400, 300}, kTeal);
  ovuitest::PlainWindow parent(WS_CHILD | WS_VISIBLE, grandparent.Get());
  ASSERT_TRUE(SetWindowPos(parent.Get(), nullptr, 10, 20, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE));
  ovuitest::PlainWindow child(WS_CHILD | WS_VISIBLE, parent.Get());
  // The child sits at (5,7) in a parent at (10,20), so its client origin is (15,27) in the
  // grandparent's client coordinates.
  ASSERT_TRUE(SetWindowPos(child.Get(), nullptr, 5, 7, 60, 40, SWP_NOZORDER | SWP_NOACTIVATE));
  ovuitest::SystemWndWrapper window(child.Get());

  OVBackgroundSpec background;
  background.SetParentBackground();
  ASSERT_TRUE(background.Paint(&window, &canvas, RECT{2, 3, 12, 13}, 255, RECT{}));
  ASSERT_EQ(grandparent.requests.size(), 1u);
  const ovui::OVBackgroundRequest& request = grandparent.requests[0];
  // The rectangle (2,3,12,13) moved by (15,27) gives (17,30,27,40).
  EXPECT_EQ(request.rect.left, 17);
  EXPECT_EQ(request.rect.top, 30);
  EXPECT_EQ(request.rect.right, 27);
  EXPECT_EQ(request.rect.bottom, 40);
  // At full opacity the ancestor paints straight into the canvas picture, with no layer between.
  EXPECT_EQ(request.targetSurface, canvas.GetPicture());
  EXPECT_EQ(request.destinationX, 2);
  EXPECT_EQ(request.destinationY, 3);
  EXPECT_EQ(Hex(At(2, 3)), Hex(Opaque(kTeal)));
  EXPECT_EQ(Hex(At(11, 12)), Hex(Opaque(kTeal)));
  EXPECT_EQ(Hex(At(12, 12)), Hex(Opaque(kWhite)));

  // Blended: the grandparent still paints what lies behind the rectangle itself.
  grandparent.requests.clear();
  ASSERT_TRUE(background.Paint(&window, &canvas, RECT{20, 10, 30, 20}, 128, RECT{}));
  ASSERT_EQ(grandparent.requests.size(), 1u);
  // Again moved by (15,27): 20 + 15 = 35 and 10 + 27 = 37. Had the layer's local rectangle been
  // sent, this would be (15,27).
  EXPECT_EQ(grandparent.requests[0].rect.left, 35);
  EXPECT_EQ(grandparent.requests[0].rect.top, 37);
  // The destination is the layer's origin; the layer is moved to (20,10) only when it is blended
  // into the canvas.
  EXPECT_EQ(grandparent.requests[0].destinationX, 0);
  EXPECT_EQ(grandparent.requests[0].destinationY, 0);
  uint32_t blended = At(25, 15);
  // Half-blended teal over white must differ from both, which rules out a direct paint as well as
  // a missing one.
  EXPECT_NE(Hex(blended), Hex(Opaque(kTeal)));
  EXPECT_NE(Hex(blended), Hex(Opaque(kWhite)));
}

TEST_F(OVBackgroundSpecParent, NobodyAnswersOrNotAChild_TheDialogBackground) {
  ovuitest::PicturePtr reference = ovuitest::NewPicture(40, 30);
  // Drawn into 10 by 10 only, the size painted below, because the element's gradient depends on
  // the height it fills.
  ovui::GetSkinElement(L"Frame", L"DialogBack", true)->Draw(reference.get(), RECT{0, 0, 10, 10}, 0);

  ovuitest::PlainWindow top(WS_POPUP);
  ovuitest::PlainWindow child(WS_CHILD, top.Get());
  OVBackgroundSpec background;
  background.SetParentBackground();
  // The two windows reach the fallback differently: the child asks its parent and gets no answer,
  // while the top-level window lacks WS_CHILD and asks nobody.
  for (HWND hwnd : {child.Get(), top.Get()}) {
    SCOPED_TRACE(hwnd == top.Get() ? "top-level" : "child");
    // Whitened for each round, otherwise the first round's pixels could satisfy the second.
    canvas.FillRect(RECT{0, 0, 40, 30}, kWhite);
    ovuitest::SystemWndWrapper window(hwnd);
    ASSERT_TRUE(background.Paint(&window, &canvas, RECT{0, 0, 10, 10}, 255, RECT{}));
    EXPECT_EQ(Hex(At(0, 0)), Hex(reference->GetPixel(0, 0)));
    EXPECT_EQ(Hex(At(9, 9)), Hex(reference->GetPixel(9, 9)));
  }
}

}  // namespace
