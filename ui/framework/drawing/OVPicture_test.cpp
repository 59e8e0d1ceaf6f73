// The image module's pictures, checked on their pixels.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/framework/OVFrameworkTestSupport.h"

namespace ovpicture_test {
namespace {

using ovuitest::Hex;
using ovuitest::NewPicture;
using ovuitest::Opaque;
using ovuitest::PicturePtr;

// The suite; the interface under test is ::OVPicture.
class OVPicture : public ovuitest::ModulesTest {};

// Every pixel of a picture that lies outside rect holds outside, every pixel inside
// holds inside.
void ExpectFilled(::OVPicture* picture, RECT rect, uint32_t inside, uint32_t outside) {
  // ASSERT_EQ leaves only this helper at the first wrong pixel, so one mistake gives one message
  // instead of hundreds; the calling test carries on.
  for (int y = 0; y < picture->GetHeight(); ++y) {
    for (int x = 0; x < picture->GetWidth(); ++x) {
      POINT point{x, y};
      // PtInRect counts the left and top edges as inside and the right and bottom edges as
      // outside. An empty rectangle contains no point, so passing one checks the whole picture
      // against outside.
      uint32_t expected = PtInRect(&rect, point) ? inside : outside;
      ASSERT_EQ(Hex(picture->GetPixel(x, y)), Hex(expected)) << "at " << x << ", " << y;
    }
  }
}

TEST_F(OVPicture, Create_GivesABlankPictureOfTheSizeAndRefusesSizesOutsideTheLimits) {
  PicturePtr picture = NewPicture();
  // A picture made without a size is not valid until Create succeeds.
  EXPECT_FALSE(picture->IsValid());
  ASSERT_TRUE(picture->Create(7, 5, nullptr, 0));
  EXPECT_TRUE(picture->IsValid());
  EXPECT_EQ(picture->GetWidth(), 7);
  EXPECT_EQ(picture->GetHeight(), 5);
  RECT bounds = picture->GetBounds();
  EXPECT_EQ(bounds.right, 7);
  EXPECT_EQ(bounds.bottom, 5);
  ExpectFilled(picture.get(), RECT{0, 0, 0, 0}, 0, 0);

  struct Case {
    int width;
    int height;
  };
  // The last two cases go one pixel over the limit on one side and keep the other at 1, so it is
  // the side length that is refused, not the area.
  const Case refused[] = {{0, 5}, {5, 0}, {-1, 5}, {kOVMaxPictureSide + 1, 1}, {1, kOVMaxPictureSide + 1}};
  for (const Case& c : refused) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // Starting from a valid 3 x 3 picture shows that a refused Create also gives up what was
    // there: the picture turns invalid and its DC null.
    PicturePtr other = NewPicture(3, 3);
    EXPECT_FALSE(other->Create(c.width, c.height, nullptr, 0));
    EXPECT_FALSE(other->IsValid());
    EXPECT_EQ(other->GetDC(), nullptr);
  }
}

TEST_F(OVPicture, GetAspectRatio_IsWidthOverHeightAndZeroWhenEmpty) {
  struct Case {
    int width;
    int height;
    double ratio;
  };
  // A 0 x 0 picture has no height to divide by, and the ratio is defined as 0 for it.
  const Case cases[] = {{200, 100, 2.0}, {3, 4, 0.75}, {1, 1, 1.0}, {0, 0, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    PicturePtr picture = NewPicture(c.width, c.height);
    EXPECT_DOUBLE_EQ(picture->GetAspectRatio(), c.ratio);
  }
}

TEST_F(OVPicture, Create_AgainAtTheSameSizeClearsThePixelsAndKeepsTheDC) {
  PicturePtr picture = NewPicture(4, 4);
  HDC dc = picture->GetDC();
  ASSERT_NE(dc, nullptr);
  // Dirties the pixels, so that the 0 read after the second Create proves they were cleared rather
  // than never written.
  picture->Fill(RGB(1, 2, 3), 255);
  ASSERT_TRUE(picture->Create(4, 4, nullptr, 0));
  EXPECT_EQ(picture->GetDC(), dc);
  EXPECT_EQ(picture->GetPixel(2, 2), 0u);
  ASSERT_TRUE(picture->Create(9, 2, nullptr, 0));
  // The DC also survives a change of size. The off-screen canvas depends on this, as its own test
  // expects the same handle after a resize.
  EXPECT_EQ(picture->GetDC(), dc);
  EXPECT_EQ(picture->GetWidth(), 9);
}

TEST_F(OVPicture, FillRect_SetsPixelsAtAlphaOrBlendsAtOpacity) {
  struct Case {
    const char* name;
    COLORREF colour;
    int alpha;
    int opacity;
    uint32_t under;
    uint32_t expected;
  };
  // Alpha is stored and opacity is mixed. Alpha 128 replaces the white with 10 * 128 / 255 = 5
  // (05), 20 to 10 (0A) and 30 to 15 (0F) under alpha 80. Opacity 128 keeps 127 / 255 of the white
  // instead: 5 + 127 = 132 (84) for red, and the result stays opaque.
  const Case cases[] = {
      {"opaque fill replaces", RGB(10, 20, 30), 255, 255, 0xFFFFFFFF, 0xFF0A141E},
      {"alpha is stored premultiplied", RGB(10, 20, 30), 128, 255, 0xFFFFFFFF, 0x80050A0F},
      {"alpha 0 clears", RGB(10, 20, 30), 0, 255, 0xFFFFFFFF, 0x00000000},
      {"opacity blends over", RGB(10, 20, 30), 255, 128, 0xFFFFFFFF, 0xFF84898E},
      {"opacity over nothing", RGB(255, 0, 0), 255, 128, 0x00000000, 0x80800000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PicturePtr picture = NewPicture(4, 4);
    // The same value goes on a pixel inside the rectangle and on one outside it, so the second
    // shows that the fill stayed within its edges.
    picture->SetPixel(1, 1, c.under);
    picture->SetPixel(0, 0, c.under);
    // The four numbers are edges, not a position and a size: (1, 1, 3, 3) covers pixels 1 and 2 in
    // each direction and leaves (3, 3) alone. The canvas's own FillRect takes width and height
    // instead.
    ASSERT_TRUE(picture->FillRect(1, 1, 3, 3, c.colour, c.alpha, c.opacity));
    EXPECT_EQ(Hex(picture->GetPixel(1, 1)), Hex(c.expected));
    EXPECT_EQ(Hex(picture->GetPixel(0, 0)), Hex(c.under));
    EXPECT_EQ(picture->GetPixel(3, 3), 0u);
  }
}

TEST_F(OVPicture, DrawTo_ComposesUnderTheDrawingModeAndOpacity) {
  struct Case {
    const char* name;
    uint32_t source;
    uint32_t destination;
    int mode;
    int opacity;
    uint32_t expected;
  };
  // Blending adds the premultiplied source to what its alpha leaves of the destination: 0x80800000
  // over blue gives red 80, blue 255 * 127 / 255 = 7F and alpha 80 + 7F = FF. Copying with opacity
  // scales the source and drops the destination. Ignoring alpha takes the stored red 80 as it
  // stands, so opacity 128 gives 128 * 128 / 255 = 64 (40) over blue 7F.
  const Case cases[] = {
      {"opaque source covers", 0xFFFF0000, 0xFF0000FF, kOVDrawBlend, 255, 0xFFFF0000},
      {"half-transparent source blends", 0x80800000, 0xFF0000FF, kOVDrawBlend, 255, 0xFF80007F},
      {"alpha mode is the blend", 0x80800000, 0xFF0000FF, kOVDrawAlpha, 255, 0xFF80007F},
      {"clear source leaves the destination", 0x00000000, 0xFF0000FF, kOVDrawBlend, 255, 0xFF0000FF},
      {"copy replaces", 0x80800000, 0xFF0000FF, kOVDrawCopy, 255, 0x80800000},
      {"copy with opacity", 0xFFFF0000, 0xFF0000FF, kOVDrawCopy, 128, 0x80800000},
      {"opacity fades an opaque source", 0xFFFF0000, 0xFF0000FF, kOVDrawBlend, 128, 0xFF80007F},
      {"opacity 0 draws nothing", 0xFFFF0000, 0xFF0000FF, kOVDrawBlend, 0, 0xFF0000FF},
      {"ignoring alpha makes the source opaque", 0x80800000, 0xFF0000FF, kOVDrawIgnoreAlpha, 255,
       0xFF800000},
      {"ignoring alpha with opacity", 0x80800000, 0xFF0000FF, kOVDrawIgnoreAlpha, 128, 0xFF40007F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PicturePtr source = NewPicture(1, 1);
    PicturePtr target = NewPicture(3, 1);
    source->SetPixel(0, 0, c.source);
    // This fill is the opaque blue that every case names as its destination. A case with another
    // destination would need the fill to follow it, since the neighbours are compared with that
    // field.
    target->Fill(RGB(0, 0, 255), 255);
    source->SetDrawMode(c.mode);
    source->SetOpacity(c.opacity);
    // Only the middle one of three pixels is drawn on; the two beside it show that nothing spills
    // over.
    RECT rect{1, 0, 2, 1};
    ASSERT_TRUE(source->DrawTo(target.get(), &rect, 0));
    EXPECT_EQ(Hex(target->GetPixel(1, 0)), Hex(c.expected));
    EXPECT_EQ(Hex(target->GetPixel(0, 0)), Hex(c.destination));
    EXPECT_EQ(Hex(target->GetPixel(2, 0)), Hex(c.destination));
  }
}

TEST_F(OVPicture, DrawTo_StretchesSmoothlyOrToTheNearestPixel) {
  // A solid picture stays exactly solid at any size: the weights add up to one.
  PicturePtr solid = NewPicture(2, 2);
  solid->Fill(RGB(0, 160, 80), 255);
  PicturePtr target = NewPicture(11, 9);
  // From 2 x 2 to 5 x 7, an uneven factor in both directions, where weights that do not quite add
  // up would show as a slightly different colour.
  RECT rect{1, 1, 6, 8};
  ASSERT_TRUE(solid->DrawTo(target.get(), &rect, 0));
  ExpectFilled(target.get(), rect, Opaque(RGB(0, 160, 80)), 0);

  // Two cells doubled: crisp with the nearest pixel, mixed in between when smooth.
  PicturePtr pair = NewPicture(2, 1);
  pair->SetPixel(0, 0, Opaque(RGB(255, 0, 0)));
  pair->SetPixel(1, 0, Opaque(RGB(0, 0, 255)));
  PicturePtr wide = NewPicture(4, 1);
  RECT all{0, 0, 4, 1};
  // With the nearest pixel, target columns 0 and 1 take source column 0, and columns 2 and 3 take
  // column 1.
  pair->SetDrawMode(kOVDrawCopy | kOVDrawNearest);
  ASSERT_TRUE(pair->DrawTo(wide.get(), &all, 0));
  EXPECT_EQ(Hex(wide->GetPixel(0, 0)), "FFFF0000");
  EXPECT_EQ(Hex(wide->GetPixel(1, 0)), "FFFF0000");
  EXPECT_EQ(Hex(wide->GetPixel(2, 0)), "FF0000FF");
  EXPECT_EQ(Hex(wide->GetPixel(3, 0)), "FF0000FF");
  // Without the nearest flag pixel centres are mapped: column 1 lies at 1.5 * 2 / 4 - 0.5 = 0.25
  // in the source, so it is three quarters red (191, BF) and one quarter blue (64, 40). Column 0
  // would lie at -0.25, before the first centre, and takes the edge pixel unmixed.
  pair->SetDrawMode(kOVDrawCopy);
  ASSERT_TRUE(pair->DrawTo(wide.get(), &all, 0));
  EXPECT_EQ(Hex(wide->GetPixel(0, 0)), "FFFF0000");
  EXPECT_EQ(Hex(wide->GetPixel(1, 0)), "FFBF0040");
  EXPECT_EQ(Hex(wide->GetPixel(2, 0)), "FF4000BF");
  EXPECT_EQ(Hex(wide->GetPixel(3, 0)), "FF0000FF");
}

// Option 4 blends by the source's alpha whatever the drawing mode says. Option 16 copies pixels
// unchanged and picks the nearest one when stretching. 20 is both bits together: blended, at the
// nearest pixel.
TEST_F(OVPicture, SetOption_ThroughAlphaAndExactPixelsActOverTheDrawingMode) {
  // A two-pixel source drawn over an opaque blue line at its size or doubled.
  const uint32_t halfRed = 0x80800000;
  const uint32_t red = Opaque(RGB(255, 0, 0));
  const uint32_t blue = Opaque(RGB(0, 0, 255));
  struct Case {
    const char* name;
    uint32_t left, right;
    int mode;
    std::vector<int> options;  // set in this order
    int width;                 // of the drawn rectangle: 2 as it is, 4 doubled
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"no option: the copy mode replaces", halfRed, red, kOVDrawCopy, {}, 2, {"80800000", "FFFF0000"}},
      {"through alpha over the copy mode", halfRed, red, kOVDrawCopy, {4}, 2, {"FF80007F", "FFFF0000"}},
      {"through alpha over ignoring alpha", halfRed, red, kOVDrawIgnoreAlpha, {4}, 2, {"FF80007F", "FFFF0000"}},
      {"exact pixels replace under the blend mode", halfRed, red, kOVDrawBlend, {16}, 2, {"80800000", "FFFF0000"}},
      {"exact pixels doubled: the nearest pixel", red, blue, kOVDrawBlend, {16}, 4,
       {"FFFF0000", "FFFF0000", "FF0000FF", "FF0000FF"}},
      {"no option doubled: smooth", red, blue, kOVDrawBlend, {}, 4, {"FFFF0000", "FFBF0040", "FF4000BF", "FF0000FF"}},
      {"both: through alpha at the nearest pixel", halfRed, red, kOVDrawBlend, {20}, 4,
       {"FF80007F", "FF80007F", "FFFF0000", "FFFF0000"}},
      {"the last option set counts", halfRed, red, kOVDrawBlend, {16, 0}, 2, {"FF80007F", "FFFF0000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PicturePtr source = NewPicture(2, 1);
    source->SetPixel(0, 0, c.left);
    source->SetPixel(1, 0, c.right);
    source->SetDrawMode(c.mode);
    // Each call replaces the option as a whole. In the last case 0 therefore cancels the 16 before
    // it, and half red over blue is blended to FF80007F again.
    for (int option : c.options) source->SetOption(option);
    PicturePtr target = NewPicture(c.width, 1);
    target->Fill(RGB(0, 0, 255), 255);
    RECT rect{0, 0, c.width, 1};
    ASSERT_TRUE(source->DrawTo(target.get(), &rect, 0));
    std::vector<std::string> drawn;
    for (int x = 0; x < c.width; ++x) drawn.push_back(Hex(target->GetPixel(x, 0)));
    EXPECT_EQ(drawn, c.expected);
    // The option overrides the mode only while drawing; a caller that reads the mode back must
    // still find what it set.
    EXPECT_EQ(source->GetDrawMode(), c.mode) << "the drawing mode keeps its own value";
  }
}

TEST_F(OVPicture, CopyRectTo_CopiesAPartAndHandlesOverlapWithinOnePicture) {
  PicturePtr strip = NewPicture(4, 1);
  const uint32_t cells[] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
  for (int x = 0; x < 4; ++x) strip->SetPixel(x, 0, cells[x]);
  strip->SetDrawMode(kOVDrawCopy);
  RECT source{0, 0, 3, 1};
  RECT destination{1, 0, 4, 1};
  // The destination comes before the source. The strip is shifted right by one within itself: a
  // plain copy from left to right would read cells it had just overwritten and spread the first
  // one everywhere, giving 1, 1, 1, 1 instead of 1, 1, 2, 3.
  ASSERT_TRUE(strip->CopyRectTo(strip.get(), &destination, &source));
  EXPECT_EQ(Hex(strip->GetPixel(0, 0)), "FF000001");
  EXPECT_EQ(Hex(strip->GetPixel(1, 0)), "FF000001");
  EXPECT_EQ(Hex(strip->GetPixel(2, 0)), "FF000002");
  EXPECT_EQ(Hex(strip->GetPixel(3, 0)), "FF000003");

  // A source rectangle reaching outside keeps its inside part, placed in proportion.
  PicturePtr target = NewPicture(4, 1);
  // Columns 2 to 6 of a strip 4 wide: only the first half exists, so it fills only the first half
  // of the place. The strip holds 1, 1, 2, 3 after the shift above, hence 2 and 3 here, with the
  // rest left blank.
  RECT beyond{2, 0, 6, 1};
  RECT place{0, 0, 4, 1};
  ASSERT_TRUE(strip->CopyRectTo(target.get(), &place, &beyond));
  EXPECT_EQ(Hex(target->GetPixel(0, 0)), "FF000002");
  EXPECT_EQ(Hex(target->GetPixel(1, 0)), "FF000003");
  EXPECT_EQ(target->GetPixel(2, 0), 0u);
}

TEST_F(OVPicture, Clip_LimitsEveryDrawingAndIsReportedInLogicalCoordinates) {
  PicturePtr picture = NewPicture(10, 10);
  RECT clip{2, 2, 5, 5};
  ASSERT_TRUE(picture->SetClipRect(&clip, 1));
  RECT reported{};
  // The filled rectangle's own address is returned. The second argument chooses the coordinates: 1
  // for logical ones, 0 for pixels. They are equal here because the origin has not been moved.
  ASSERT_EQ(picture->GetClipRect(&reported, 1, 1), &reported);
  EXPECT_TRUE(EqualRect(&reported, &clip));
  picture->FillRect(0, 0, 10, 10, RGB(255, 0, 0), 255, 255);
  ExpectFilled(picture.get(), clip, 0xFFFF0000, 0);

  // Mode 0 narrows the clip; a null rectangle with mode 1 removes it.
  RECT first{0, 0, 6, 6};
  RECT second{3, 3, 10, 10};
  // Mode 1 replaces the earlier clip of 2 to 5. Narrowing 0 to 6 by 3 to 10 then leaves 3 to 6;
  // had the old clip still counted, the right edge would be 5.
  picture->SetClipRect(&first, 1);
  picture->SetClipRect(&second, 0);
  picture->GetClipRect(&reported, 1, 1);
  EXPECT_EQ(reported.left, 3);
  EXPECT_EQ(reported.right, 6);
  picture->SetClipRect(nullptr, 1);
  picture->GetClipRect(&reported, 1, 1);
  EXPECT_EQ(reported.right, 10);
  EXPECT_EQ(reported.bottom, 10);

  // A clip that misses the picture clips everything.
  RECT outside{20, 20, 30, 30};
  // An empty intersection has to mean that nothing may be drawn. Taking it for "no clip" would let
  // the blue fill cover the red left from the first one.
  picture->SetClipRect(&outside, 1);
  picture->FillRect(0, 0, 10, 10, RGB(0, 0, 255), 255, 255);
  EXPECT_EQ(Hex(picture->GetPixel(3, 3)), "FFFF0000");
}

TEST_F(OVPicture, Origin_MovesDrawingAndTheClipStaysOnItsPixels) {
  PicturePtr picture = NewPicture(10, 10);
  ASSERT_TRUE(picture->SetOrigin(3, 4));
  EXPECT_EQ(picture->GetOrigin().x, 3);
  // Logical (0, 0) is now pixel (3, 4), so the two cells land on pixels 3 and 4 of row 4.
  picture->FillRect(0, 0, 2, 1, RGB(0, 255, 0), 255, 255);
  EXPECT_EQ(Hex(picture->GetPixel(3, 4)), "FF00FF00");
  EXPECT_EQ(Hex(picture->GetPixel(4, 4)), "FF00FF00");
  EXPECT_EQ(picture->GetPixel(0, 0), 0u);
  RECT logical{};
  // Logical coordinates are pixels minus the origin: the unclipped picture runs from 0 - 3 = -3 to
  // 10 - 3 = 7 across and starts at 0 - 4 = -4 down.
  picture->GetClipRect(&logical, 1, 1);
  EXPECT_EQ(logical.left, -3);
  EXPECT_EQ(logical.top, -4);
  EXPECT_EQ(logical.right, 7);
  RECT pixels{};
  picture->GetClipRect(&pixels, 0, 1);
  EXPECT_EQ(pixels.left, 0);

  // A child's pattern: clip in the parent's coordinates, then move the origin.
  picture->SetOrigin(0, 0);
  RECT child{5, 5, 8, 8};
  picture->SetClipRect(&child, 1);
  // Moving the origin must not move the clip: it stays on pixels 5 to 7. Setting the clip after
  // the move would place the same rectangle at pixels 10 to 12, outside the picture.
  picture->SetOrigin(5, 5);
  // With the origin at 5 this reaches from pixel 0 past the far edge, so only the clip can keep
  // the blue away from (8, 8).
  picture->FillRect(-5, -5, 20, 20, RGB(0, 0, 255), 255, 255);
  EXPECT_EQ(Hex(picture->GetPixel(5, 5)), "FF0000FF");
  EXPECT_EQ(Hex(picture->GetPixel(7, 7)), "FF0000FF");
  EXPECT_NE(Hex(picture->GetPixel(8, 8)), "FF0000FF");
  RECT reported{};
  // The child sees its own area starting at 0: 5 - 5 = 0 and 8 - 5 = 3.
  picture->GetClipRect(&reported, 1, 1);
  EXPECT_EQ(reported.left, 0);
  EXPECT_EQ(reported.right, 3);
}

TEST_F(OVPicture, OutlinesLinesAndGradientsHitTheirPixels) {
  PicturePtr box = NewPicture(4, 3);
  // The first colour is for top and left, the second for bottom and right. The corners where they
  // meet, (3, 0) and (0, 2), take the second one, and the inside is not painted.
  ASSERT_TRUE(box->Draw3DRect(0, 0, 4, 3, RGB(255, 255, 255), RGB(0, 0, 0), 255));
  EXPECT_EQ(Hex(box->GetPixel(0, 0)), "FFFFFFFF");
  EXPECT_EQ(Hex(box->GetPixel(2, 0)), "FFFFFFFF");
  EXPECT_EQ(Hex(box->GetPixel(3, 0)), "FF000000");
  EXPECT_EQ(Hex(box->GetPixel(0, 1)), "FFFFFFFF");
  EXPECT_EQ(Hex(box->GetPixel(0, 2)), "FF000000");
  EXPECT_EQ(Hex(box->GetPixel(3, 1)), "FF000000");
  EXPECT_EQ(box->GetPixel(1, 1), 0u);

  // A line stops before its last point, as LineTo does.
  PicturePtr lines = NewPicture(5, 5);
  ASSERT_TRUE(lines->DrawLine(0, 0, 4, 0, RGB(255, 0, 0), 255));
  // A diagonal of three pixels, (0, 1), (1, 2) and (2, 3); its end point (3, 4) stays clear.
  ASSERT_TRUE(lines->DrawLine(0, 1, 3, 4, RGB(0, 255, 0), 255));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Hex(lines->GetPixel(x, 0)), "FFFF0000");
  EXPECT_EQ(lines->GetPixel(4, 0), 0u);
  EXPECT_EQ(Hex(lines->GetPixel(2, 3)), "FF00FF00");
  EXPECT_EQ(lines->GetPixel(3, 4), 0u);
  // Lines reaching far outside cost only their visible part.
  PicturePtr distant = NewPicture(5, 5);
  // The distance between the ends is 4000000000, more than a 32-bit int can hold, so the length
  // must not be worked out in int. Walking it point by point would also take far too long.
  ASSERT_TRUE(distant->DrawLine(-2000000000, 2, 2000000000, 2, RGB(0, 0, 255), 255));
  // Runs from bottom to top, which covers the opposite direction, and is drawn second, so it wins
  // the shared pixel (1, 2).
  ASSERT_TRUE(distant->DrawLine(1, 2000000000, 1, -2000000000, RGB(255, 0, 0), 255));
  for (int x = 0; x < 5; ++x) EXPECT_EQ(Hex(distant->GetPixel(x, 2)), x == 1 ? "FFFF0000" : "FF0000FF");
  EXPECT_EQ(Hex(distant->GetPixel(1, 0)), "FFFF0000");
  EXPECT_EQ(distant->GetPixel(0, 0), 0u);

  // The corners carry the corner colours; the middle mixes all four.
  PicturePtr gradient = NewPicture(3, 3);
  RECT all{0, 0, 3, 3};
  // The colours go top left, top right, bottom left, bottom right. The middle is their average:
  // red and blue 510 / 4 = 127.5, rounded to 128 (80), and green 255 / 4 = 63.75, rounded to 64
  // (40).
  ASSERT_TRUE(gradient->FillGradient(&all, RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 0, 255),
                                     RGB(255, 255, 255), 255));
  EXPECT_EQ(Hex(gradient->GetPixel(0, 0)), "FF000000");
  EXPECT_EQ(Hex(gradient->GetPixel(2, 0)), "FFFF0000");
  EXPECT_EQ(Hex(gradient->GetPixel(0, 2)), "FF0000FF");
  EXPECT_EQ(Hex(gradient->GetPixel(2, 2)), "FFFFFFFF");
  EXPECT_EQ(Hex(gradient->GetPixel(1, 1)), "FF804080");

  // Top to bottom only: each row one colour, halves rounded up, inside the clip alone.
  PicturePtr vertical = NewPicture(4, 3);
  RECT clip{1, 0, 3, 3};
  vertical->SetClipRect(&clip, 1);
  RECT wide{0, 0, 4, 3};
  // Equal colours on the left and right leave only the vertical change. Row 1 is halfway: 127.5
  // rounds up to 128 (80), 128 halves to 64 (40) and 2 to 1. The clip lets through columns 1 and 2
  // only.
  ASSERT_TRUE(vertical->FillGradient(&wide, RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 128, 2), RGB(255, 128, 2), 255));
  const char* const rows[] = {"FF000000", "FF804001", "FFFF8002"};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      EXPECT_EQ(Hex(vertical->GetPixel(x, y)), x >= 1 && x < 3 ? rows[y] : "00000000");
    }
  }
}

TEST_F(OVPicture, RestoreAlpha_RepairsWhatPlainGdiDrew) {
  PicturePtr picture = NewPicture(6, 6);
  HBRUSH brush = CreateSolidBrush(RGB(40, 80, 120));
  RECT rect{1, 1, 5, 5};
  // This is the Win32 FillRect on the picture's DC, not the picture's own method; it leaves alpha
  // at 0, which would make the area count as transparent in a later blend.
  FillRect(picture->GetDC(), &rect, brush);
  DeleteObject(brush);
  // RestoreAlpha works on the pixels themselves, so GDI has to finish its pending drawing first.
  GdiFlush();
  RECT repair{1, 1, 5, 5};
  ASSERT_TRUE(picture->RestoreAlpha(255, &repair));
  ExpectFilled(picture.get(), rect, Opaque(RGB(40, 80, 120)), 0);
  // Half alpha keeps the colour, premultiplied.
  RECT one{1, 1, 2, 2};
  // The colour is scaled to fit the new alpha: 40 * 128 / 255 = 20 (14), 80 gives 40 (28) and 120
  // gives 60 (3C). This needs pixels that hold their full colour, as they do after the repair at
  // 255.
  picture->RestoreAlpha(128, &one);
  EXPECT_EQ(Hex(picture->GetPixel(1, 1)), "8014283C");
}

TEST_F(OVPicture, BlendWithColor_MixesColourAndKeepsAlpha) {
  PicturePtr picture = NewPicture(2, 1);
  picture->SetPixel(0, 0, 0xFFFF0000);
  picture->SetPixel(1, 0, 0x80800000);
  // 255 replaces the colour completely and 0 leaves it alone. The new colour is scaled by each
  // pixel's own alpha, so the half-transparent pixel gets blue 80; a blue of FF under alpha 80
  // would not be a valid premultiplied value.
  ASSERT_TRUE(picture->BlendWithColor(RGB(0, 0, 255), 255));
  EXPECT_EQ(Hex(picture->GetPixel(0, 0)), "FF0000FF");
  EXPECT_EQ(Hex(picture->GetPixel(1, 0)), "80000080");
  picture->SetPixel(0, 0, 0xFFFF0000);
  picture->BlendWithColor(RGB(0, 0, 255), 0);
  EXPECT_EQ(Hex(picture->GetPixel(0, 0)), "FFFF0000");
}

TEST_F(OVPicture, Frames_DrawOneCellOfAStrip) {
  PicturePtr strip = NewPicture(6, 2);
  const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  // Three cells of 2 x 2 pixels, starting at x = 0, 2 and 4; the arguments are edges, so each fill
  // ends where the next begins.
  for (int i = 0; i < 3; ++i) strip->FillRect(i * 2, 0, i * 2 + 2, 2, colours[i], 255, 255);
  ASSERT_TRUE(strip->SetFrameSize(2, 2, nullptr));
  EXPECT_EQ(strip->GetFrameSize().cx, 2);
  PicturePtr target = NewPicture(4, 4);
  RECT rect{0, 0, 4, 4};
  // Cell 1 is doubled to 4 x 4 and must come out pure green: the stretch may not mix in the red or
  // blue of the cells beside it.
  ASSERT_TRUE(strip->DrawFrame(target.get(), &rect, 1, 0, 1));
  ExpectFilled(target.get(), rect, Opaque(RGB(0, 255, 0)), 0);
  // The strip has 6 / 2 = 3 cells, so 0 to 2 are the valid numbers; one past the end and -1 are
  // both refused.
  EXPECT_FALSE(strip->DrawFrame(target.get(), &rect, 3, 0, 1));
  EXPECT_FALSE(strip->DrawFrame(target.get(), &rect, -1, 0, 1));
}

TEST_F(OVPicture, ResizeAndCopyFrom_KeepTheContent) {
  PicturePtr picture = NewPicture(4, 2);
  picture->Fill(RGB(9, 99, 199), 255);
  // The third argument keeps the proportions: 4 x 2 fits into 10 x 10 at the smaller factor, 10 /
  // 4 = 2.5, which gives 10 x 5. With 0, as in the next call, the size is taken exactly as given.
  ASSERT_TRUE(picture->Resize(10, 10, 1, 1, 0));
  EXPECT_EQ(picture->GetWidth(), 10);
  EXPECT_EQ(picture->GetHeight(), 5);
  ASSERT_TRUE(picture->Resize(3, 7, 0, 1, 0));
  EXPECT_EQ(picture->GetHeight(), 7);
  EXPECT_EQ(Hex(picture->GetPixel(1, 3)), Hex(Opaque(RGB(9, 99, 199))));

  PicturePtr copy = NewPicture();
  // The drawing settings travel with the pixels; an opacity of 77 is unusual enough not to be
  // there by chance.
  picture->SetDrawMode(kOVDrawCopy);
  picture->SetOpacity(77);
  ASSERT_TRUE(copy->CopyFrom(picture.get()));
  EXPECT_EQ(copy->GetWidth(), 3);
  EXPECT_EQ(copy->GetDrawMode(), kOVDrawCopy);
  EXPECT_EQ(copy->GetOpacity(), 77);
  EXPECT_EQ(copy->GetPixel(2, 6), picture->GetPixel(2, 6));
  PicturePtr empty = NewPicture();
  // An empty source is refused before anything changes, so the copy keeps its earlier width of 3.
  EXPECT_FALSE(copy->CopyFrom(empty.get()));
  EXPECT_EQ(copy->GetWidth(), 3);
}

TEST_F(OVPicture, DrawToDC_CopiesOrBlendsTheSourceRectangle) {
  PicturePtr target = NewPicture(4, 4);
  target->Fill(RGB(0, 0, 255), 255);
  PicturePtr source = NewPicture(2, 2);
  source->SetPixel(0, 0, 0x80800000);
  source->SetPixel(1, 1, 0xFF00FF00);
  // Source edges (1, 1, 2, 2): only the green pixel.
  ASSERT_TRUE(source->DrawToDC(target->GetDC(), 0, 0, 1, 1, 1, 1, 2, 2, kOVBlitCopy));
  GdiFlush();
  EXPECT_EQ(target->GetPixel(0, 0) & 0xFFFFFF, 0x00FF00u);
  // The half-transparent red blended over blue.
  ASSERT_TRUE(source->DrawToDC(target->GetDC(), 2, 2, 3, 3, 0, 0, 1, 1, kOVBlitBlend));
  GdiFlush();
  uint32_t blended = target->GetPixel(2, 2);
  // Red should be 128 and blue 255 * 127 / 255 = 127; one step either way is allowed for the
  // rounding of the blend into a DC.
  EXPECT_NEAR(static_cast<int>((blended >> 16) & 0xFF), 128, 1);
  EXPECT_NEAR(static_cast<int>(blended & 0xFF), 127, 1);
}

TEST_F(OVPicture, Shadow_MarginsSurroundTheContentAndOnlyTheBandIsPainted) {
  PicturePtr picture = NewPicture(20, 20);
  EXPECT_EQ(picture->GetShadowMargins().right, 0);
  ASSERT_TRUE(picture->SetShadow(1));
  RECT margins = picture->GetShadowMargins();
  // The right and bottom margins are the wider ones, so the shadow appears to fall down and to the
  // right.
  EXPECT_GT(margins.right, margins.left);
  EXPECT_GT(margins.bottom, margins.top);
  ASSERT_TRUE(picture->DrawShadow(0));
  EXPECT_EQ(picture->GetPixel(10, 10), 0u);
  // 20 - margins.right is the first column of the right band, so this looks at the second one,
  // halfway down. The middle, where the content goes, and the far top left corner must stay clear.
  EXPECT_GT(picture->GetPixel(20 - margins.right + 1, 10) >> 24, 0u);
  EXPECT_EQ(picture->GetPixel(0, 0), 0u);
}

TEST_F(OVPicture, PrepareFrame_ShadesTheEdgesFadingInwards) {
  const RECT window{300, 200, 340, 230};  // 40 x 30 on the screen
  struct Case {
    const char* name;
    int flags;
    // Alpha at depth 0, 1, 2 and 3 from the right edge, and at the left edge.
    int right[4];
    // Flag 1 shades only the right and bottom edges, so the left edge is 0 there; with flags 0 it
    // has the full 40 at its outermost pixel.
    int left;
  } cases[] = {
      {"right and bottom", 1, {40, 26, 13, 0}, 0},
      {"all edges", 0, {40, 26, 13, 0}, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PicturePtr frame = NewPicture();
    // The 3 is the depth of the shade and the 40 its alpha at the very edge. The alpha falls
    // evenly inwards and is cut to a whole number: 40, 40 * 2 / 3 = 26, 40 / 3 = 13 and 0 at depth
    // 3.
    ASSERT_TRUE(frame->PrepareFrame(&window, 2, 3, 40, RGB(0, 0, 0), c.flags));
    ASSERT_EQ(frame->GetWidth(), 40);
    ASSERT_EQ(frame->GetHeight(), 30);
    for (int depth = 0; depth < 4; ++depth) {
      // Both edges are sampled near their middle, away from the corners, where the shades of two
      // edges meet.
      EXPECT_EQ(static_cast<int>(frame->GetPixel(39 - depth, 15) >> 24), c.right[depth]) << "depth " << depth;
      EXPECT_EQ(static_cast<int>(frame->GetPixel(20, 29 - depth) >> 24), c.right[depth]) << "bottom depth " << depth;
    }
    EXPECT_EQ(static_cast<int>(frame->GetPixel(0, 15) >> 24), c.left);
    EXPECT_EQ(frame->GetPixel(0, 15) & 0xFFFFFF, 0u) << "black shade";
    EXPECT_EQ(frame->GetPixel(20, 15), 0u) << "the inside stays clear";
    EXPECT_FALSE(frame->IsEmpty(0));
    // The argument is a threshold: a picture counts as empty when no pixel has an alpha above it.
    // The strongest alpha here is 40, so 39 still finds something and 40 does not.
    EXPECT_FALSE(frame->IsEmpty(39));
    EXPECT_TRUE(frame->IsEmpty(40));
  }

  // Refusals leave the picture empty.
  PicturePtr frame = NewPicture(5, 5);
  EXPECT_TRUE(frame->IsEmpty(0)) << "a blank picture draws nothing";
  EXPECT_FALSE(frame->PrepareFrame(&window, 1, 3, 40, 0, 1)) << "another kind";
  // The refused call has also dropped the blank 5 x 5 picture that was there before.
  EXPECT_FALSE(frame->IsValid());
  EXPECT_TRUE(frame->IsEmpty(0));
  // Left and right are both 300, so the window has no width.
  const RECT none{300, 200, 300, 230};
  EXPECT_FALSE(frame->PrepareFrame(&none, 2, 3, 40, 0, 1));
  EXPECT_FALSE(frame->PrepareFrame(nullptr, 2, 3, 40, 0, 1));
  // A frame without depth is made, and draws nothing.
  ASSERT_TRUE(frame->PrepareFrame(&window, 2, 0, 40, 0, 1));
  // This also shows that a picture emptied by refused calls can be prepared again.
  EXPECT_TRUE(frame->IsEmpty(0));
}

}  // namespace
}  // namespace ovpicture_test
