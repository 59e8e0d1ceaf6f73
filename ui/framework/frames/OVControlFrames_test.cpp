// The shared frame painting over a scripted skin: edit frame images and colours by
// state, the window-colour look, the combo fallback and the arrow; row-state images and
// fills, the inactive selection blend; the group-box borders the layout reserves.

#include "ui/framework/frames/OVControlFrames.h"

#include <gtest/gtest.h>

#include "system/modules/OVBridges.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/skin/OVSkinTestSupport.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace {

using ovuitest::Hex;
using ovuitest::Opaque;
using ovuitest::ScriptedSkin;

// Paints onto a small off-screen canvas and judges the result by two kinds of evidence: the draw
// calls the scripted skin recorded (element, image index, rectangle) and pixels read back from the
// canvas. Each test adds just the skin elements it needs, so leaving one out is itself a case and
// drives the colour-fill fallback. Expected edit frame colours are looked up with GetSkinColor by
// index, while the row tests pass in their own. The group-box test reads sizes instead of
// painting, and the blend test is pure arithmetic and runs without the fixture.
class OVControlFrames : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    // The colours are the tools module's settings; the scripted skin stands in for its
    // skin, so nothing else would load the module.
    ASSERT_NE(GetSettingsService(true), nullptr);
    // The same 60 by 30 as the rectangle the paint tests pass, so (30, 15) is the centre of what
    // was painted.
    canvas.Prepare(60, 30, nullptr, 0, false, nullptr);
  }
  ScriptedSkin& Skin() { return scripted.skin; }

  // A member, so the skin is in place before SetUp runs and goes away with the fixture; the test
  // framework builds a new fixture for each test.
  ovuitest::ScopedScriptedSkin scripted;
  OVCanvas canvas;
};

TEST_F(OVControlFrames, EditFrameColours_FocusWinsOverHoverAndDisabledWinsOverAll) {
  struct Case {
    bool enabled, focused, hot;
    int index, background, text;
  };
  // Image 0 is normal, 1 hot, 2 focused and 3 disabled. The last row sets focus and hover on a
  // disabled edit and still expects 3.
  const Case cases[] = {
      {true, false, false, 0, 38, 42}, {true, false, true, 1, 40, 42}, {true, true, false, 2, 41, 42},
      {true, true, true, 2, 41, 42},   {false, false, false, 3, 39, 43}, {false, true, true, 3, 39, 43},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.enabled << c.focused << c.hot);
    ovui::OVEditFrameColours colours = ovui::GetEditFrameColours(c.enabled, c.focused, c.hot);
    EXPECT_EQ(colours.imageIndex, c.index);
    EXPECT_EQ(colours.background, GetSkinColor(c.background, nullptr));
    EXPECT_EQ(colours.text, GetSkinColor(c.text, nullptr));
  }
  // Guards the table above: if the normal and disabled backgrounds were the same colour, a mix-up
  // of the two would go unnoticed there.
  EXPECT_NE(GetSkinColor(38, nullptr), GetSkinColor(39, nullptr)) << "the product data gives the states colours";
}

TEST_F(OVControlFrames, DrawEditFrame_DrawsTheStateImageOrFillsWithoutAnElement) {
  const RECT rect{0, 0, 60, 30};
  // Without any frame element: a plain fill in the state's background colour.
  ASSERT_TRUE(ovui::DrawEditFrame(&canvas, rect, OVString(), false, true, false, true, false, false, false));
  // Colour 40 is the hot background, since hover is the one state set here.
  EXPECT_EQ(Hex(canvas.GetPicture()->GetPixel(30, 15)), Hex(Opaque(GetSkinColor(40, nullptr))));

  // Only the edit element exists at this point although a combo frame is asked for. Focus and
  // hover are both set, so the expected image is 2, not 1.
  Skin().AddElement(L"Frame::Edit", L"Background", SIZE{8, 8}, 4);
  ASSERT_TRUE(ovui::DrawEditFrame(&canvas, rect, OVString(), true, true, true, true, false, false, false));
  auto draws = Skin().DrawsOf(L"Frame::Edit", L"Background");
  ASSERT_EQ(draws.size(), 1u) << "a combo frame falls back to the edit frame";
  EXPECT_EQ(draws[0].index, 2);

  // Once the combo element exists it is preferred to the edit one; a disabled combo takes image 3.
  Skin().AddElement(L"Frame::ComboBox", L"Background", SIZE{8, 8}, 4);
  Skin().draws.clear();
  ASSERT_TRUE(ovui::DrawEditFrame(&canvas, rect, OVString(), true, false, false, false, false, false, false));
  ASSERT_EQ(Skin().DrawsOf(L"Frame::ComboBox", L"Background").size(), 1u);
  EXPECT_EQ(Skin().DrawsOf(L"Frame::ComboBox", L"Background")[0].index, 3);
}

TEST_F(OVControlFrames, DrawEditFrame_WindowColoursChangeOnlyTheNormalState) {
  Skin().AddElement(L"Frame::Edit", L"Background", SIZE{8, 8}, 4);
  const RECT rect{0, 0, 60, 30};
  ASSERT_TRUE(ovui::DrawEditFrame(&canvas, rect, OVString(), false, true, false, false, false, false, true));
  // The edit element is present, so an empty record shows that the window-colour flag suppressed
  // the image, not that there was none to draw.
  EXPECT_TRUE(Skin().draws.empty()) << "the normal state is a plain fill";
  EXPECT_EQ(Hex(canvas.GetPicture()->GetPixel(1, 1)), Hex(Opaque(GetSkinColor(54, nullptr))));
  // State 0 is hot, 1 is focused and 2 is disabled. With the same flag still set, each goes back
  // to its usual image: 1, 2 and 3.
  for (int state = 0; state < 3; ++state) {
    SCOPED_TRACE(state);
    Skin().draws.clear();
    ASSERT_TRUE(ovui::DrawEditFrame(&canvas, rect, OVString(), false, state != 2, state == 1, state == 0, false,
                                    false, true));
    ASSERT_EQ(Skin().draws.size(), 1u);
    EXPECT_EQ(Skin().draws[0].index, state == 0 ? 1 : state == 1 ? 2 : 3);
  }
}

TEST_F(OVControlFrames, DrawEditFrame_ArrowSitsInsideTheBorderAtTheRight) {
  Skin().AddElement(L"Frame", L"ComboBox", SIZE{16, 16}, 4);
  Skin().SetValue(L"Frame", L"ComboBox::ArrowBorder", 3);
  const RECT rect{0, 0, 60, 30};
  ASSERT_TRUE(ovui::DrawEditFrame(&canvas, rect, OVString(L"Text"), true, true, false, true, true, false, false));
  auto arrows = Skin().DrawsOf(L"Frame", L"ComboBox");
  ASSERT_EQ(arrows.size(), 1u);
  // The width comes from the scroll arrow metric, while the height is what the border of 3 leaves:
  // from 3 to 30 - 3 = 27. The right edge is 60 - 3 = 57, and the left edge lies one arrow width
  // before it.
  int width = GetScrollArrowWidth();
  EXPECT_EQ(arrows[0].rect.left, 60 - 3 - width);
  EXPECT_EQ(arrows[0].rect.top, 3);
  EXPECT_EQ(arrows[0].rect.right, 57);
  EXPECT_EQ(arrows[0].rect.bottom, 27);
  // The arrow follows the frame's state: enabled and hot gives image 1.
  EXPECT_EQ(arrows[0].index, 1);
  // The text keeps the frame opaque.
  EXPECT_EQ(canvas.GetPicture()->GetPixel(8, 15) >> 24, 255u);
}

TEST_F(OVControlFrames, DrawSkinElement_ImageByRowStateWhenTheElementHasIt) {
  Skin().AddElement(L"List", L"Row", SIZE{8, 8}, 4);
  struct Case {
    bool selected, focused, hot, drop;
    int index;  // -1: no image drawn
  };
  // Selection is looked at before hover, so selected, unfocused and hot gives 1, not 2. Focus
  // without selection counts as the plain state, image 3.
  const Case cases[] = {
      {true, true, false, false, 0}, {true, false, true, false, 1}, {false, false, true, false, 2},
      {false, true, false, false, 3}, {true, true, true, true, -1},  // image 4 is past a four-image element
  };
  const RECT rect{0, 0, 60, 30};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selected << c.focused << c.hot << c.drop);
    Skin().draws.clear();
    canvas.GetPicture()->Fill(RGB(1, 2, 3), 255);
    // The last argument asks for the background fill, so it is on just for the drop row, where no
    // image covers it and the pixel can show it.
    ASSERT_TRUE(ovui::DrawSkinElement(&canvas, rect, c.selected, c.focused, c.hot, c.drop, RGB(9, 9, 9),
                                      ovui::kOVDefaultColour, ovui::kOVDefaultColour, ovui::kOVDefaultColour,
                                      ovui::kOVDefaultColour, L"List", L"Row", c.drop));
    if (c.index < 0) {
      EXPECT_TRUE(Skin().draws.empty());
      EXPECT_EQ(Hex(canvas.GetPicture()->GetPixel(5, 5)), Hex(Opaque(RGB(9, 9, 9)))) << "the background only";
    } else {
      ASSERT_EQ(Skin().draws.size(), 1u);
      EXPECT_EQ(Skin().draws[0].index, c.index);
    }
  }
}

TEST_F(OVControlFrames, DrawSkinElement_FillsTheStateColourWithoutAnElement) {
  const COLORREF back = RGB(0x10, 0x20, 0x30), select = RGB(0x90, 0x10, 0xF0), hot = RGB(1, 200, 1),
                 drop = RGB(200, 1, 1);
  struct Case {
    bool selected, focused, hot, drop, fill;
    COLORREF expected;  // CLR_INVALID: nothing drawn
  };
  // The rows follow the priority: drop, then selection, then hover, then the background if a fill
  // is asked for. In the third row the selection lacks focus, so the colour is a blend of back and
  // select.
  const Case cases[] = {
      {false, false, false, true, false, drop},
      {true, true, true, false, false, select},
      {true, false, false, false, false, ovui::InactiveSelectionColour(back, select)},
      {false, false, true, false, false, hot},
      {false, false, false, false, true, back},
      {false, false, false, false, false, CLR_INVALID},
  };
  const RECT rect{0, 0, 60, 30};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selected << c.focused << c.hot << c.drop << c.fill);
    // A colour no case expects from the drawing, so an untouched canvas can be told from one
    // filled with back.
    canvas.GetPicture()->Fill(RGB(1, 2, 3), 255);
    ASSERT_TRUE(ovui::DrawSkinElement(&canvas, rect, c.selected, c.focused, c.hot, c.drop, back, select,
                                      ovui::kOVDefaultColour, hot, drop, L"List", L"NoSuchRow", c.fill));
    COLORREF expected = c.expected == CLR_INVALID ? RGB(1, 2, 3) : c.expected;
    EXPECT_EQ(Hex(canvas.GetPicture()->GetPixel(30, 15)), Hex(Opaque(expected)));
  }
  // A null canvas is refused with false, even with the fill asked for.
  EXPECT_FALSE(ovui::DrawSkinElement(nullptr, rect, false, false, false, false, back, select, select, hot, drop,
                                     L"List", L"Row", true));
}

TEST(OVControlFramesBlend, InactiveSelection_MovesAboutHalfWayPerByteAndIsOpaque) {
  // Bytes: red 0x10 -> 0x90 (+0x80 x 63 >> 7 = +63), green 0x20 -> 0x10 (-16 x 63 >> 7 = -8),
  // blue 0xF0 -> 0x00 (-240 x 63 >> 7 = -119 rounded down to -119).
  COLORREF blended = ovui::InactiveSelectionColour(RGB(0x10, 0x20, 0xF0), RGB(0x90, 0x10, 0x00));
  EXPECT_EQ(GetRValue(blended), 0x10 + 63);
  EXPECT_EQ(GetGValue(blended), 0x20 - 8);
  EXPECT_EQ(GetBValue(blended), 0xF0 - 119);
  EXPECT_EQ(blended >> 24, 0xFFu);
  // Equal colours have no difference to move by. The mask drops the opaque top byte, which RGB
  // leaves at zero.
  EXPECT_EQ(ovui::InactiveSelectionColour(RGB(5, 6, 7), RGB(5, 6, 7)) & 0xFFFFFF, RGB(5, 6, 7));
}

TEST_F(OVControlFrames, GroupBoxBorders_TopHoldsTheCaptionLine) {
  ovuitest::ScopedFakeMeasurer fake;  // 15 px lines
  // All four sides differ in thickness, so swapped sides would show. The top element is 1 px high,
  // yet the expected top is 17: the 15 px caption line makes up most of it.
  Skin().AddElement(L"Groupbox", L"TopBorder", SIZE{4, 1}, 1);
  Skin().AddElement(L"Groupbox", L"BottomBorder", SIZE{4, 3}, 1);
  Skin().AddElement(L"Groupbox", L"LeftBorder", SIZE{2, 4}, 1);
  Skin().AddElement(L"Groupbox", L"RightBorder", SIZE{5, 4}, 1);
  RECT borders = GetGroupBoxBorders();
  EXPECT_EQ(borders.left, 2);
  EXPECT_EQ(borders.top, 17);
  EXPECT_EQ(borders.right, 5);
  EXPECT_EQ(borders.bottom, 3);
}

}  // namespace
