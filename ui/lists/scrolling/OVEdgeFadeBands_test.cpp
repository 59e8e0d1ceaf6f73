// OVEdgeFadeBands: the bands copy the back buffer's edges and fade from opaque to 0.2
// towards the inside; drawn back they let what lies below show through.

#include "ui/lists/scrolling/OVEdgeFadeBands.h"

#include <gtest/gtest.h>

#include "ui/framework/OVFrameworkTestSupport.h"

namespace {

constexpr COLORREF kRed = RGB(0xFF, 0, 0);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

uint32_t Alpha(uint32_t pixel) { return pixel >> 24; }

class OVEdgeFadeBandsBuild : public ovuitest::ModulesTest {};

TEST_F(OVEdgeFadeBandsBuild, Build_SnapshotsBothEdgesWithOpposedGradients) {
  ovuitest::PicturePtr back = ovuitest::NewPicture(20, 20);
  back->Fill(kRed, 255);
  OVEdgeFadeBands bands;
  EXPECT_EQ(bands.Build(back.get(), RECT{0, 0, 20, 20}, true, true, RECT{0, 0, 20, 20}), 2);
  OVPicture* top = bands.GetBand(0);
  OVPicture* bottom = bands.GetBand(1);
  ASSERT_NE(top, nullptr);
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(Alpha(top->GetPixel(5, 0)), 0xFFu);
  EXPECT_EQ(Alpha(top->GetPixel(5, 3)), 0x33u);
  EXPECT_EQ(Alpha(bottom->GetPixel(5, 0)), 0x33u);
  EXPECT_EQ(Alpha(bottom->GetPixel(5, 3)), 0xFFu);

  // Drawn over white: the outer rows stay red, the inner ones let most of the white through.
  OVCanvas canvas;
  ASSERT_TRUE(canvas.Prepare(20, 20, nullptr, 0, false, nullptr));
  canvas.FillRect(RECT{0, 0, 20, 20}, kWhite);
  bands.Draw(&canvas);
  EXPECT_EQ(ovuitest::Hex(canvas.GetPicture()->GetPixel(5, 0)), ovuitest::Hex(ovuitest::Opaque(kRed)));
  uint32_t inner = canvas.GetPicture()->GetPixel(5, 3);
  EXPECT_EQ((inner >> 16) & 0xFF, 0xFFu);
  EXPECT_NEAR(static_cast<int>(inner & 0xFF), 0xCC, 2);
  EXPECT_EQ(ovuitest::Hex(canvas.GetPicture()->GetPixel(5, 10)), ovuitest::Hex(ovuitest::Opaque(kWhite)));
}

TEST_F(OVEdgeFadeBandsBuild, Build_OnlyAskedBandsThatMeetTheClip) {
  ovuitest::PicturePtr back = ovuitest::NewPicture(20, 20);
  OVEdgeFadeBands bands;
  EXPECT_EQ(bands.Build(back.get(), RECT{0, 0, 20, 20}, true, false, RECT{0, 0, 20, 20}), 1);
  EXPECT_EQ(bands.GetBand(1), nullptr);
  EXPECT_EQ(bands.Build(back.get(), RECT{0, 0, 20, 20}, true, true, RECT{0, 8, 20, 12}), 0);
  EXPECT_EQ(bands.GetBand(0), nullptr);
  EXPECT_EQ(bands.Build(back.get(), RECT{0, 0, 0, 0}, true, true, RECT{0, 0, 20, 20}), 0);
  EXPECT_EQ(bands.Build(nullptr, RECT{0, 0, 20, 20}, true, true, RECT{0, 0, 20, 20}), 0);
}

}  // namespace
