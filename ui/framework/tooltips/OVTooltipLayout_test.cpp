// Tooltip sizing tables over a measurer with fixed metrics (every character 7 pixels
// wide, every line 15 high), the default source, the colour helpers, and the tip's
// picture drawn over the screen it covers.

#include "ui/framework/tooltips/OVTooltipLayout.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/OVScreenshot.h"
#include "testing/OVTestStrings.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/tooltips/OVTipSource.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace {

using ovuitest::Hex;

// Checks tooltip sizing against hand-computed tables, then the default source, the colour
// arithmetic and a rendered picture. The sizing tests need no window or screen, because the fake
// measurer gives each character and line a fixed size. The expected sizes follow from those
// metrics, the 6 pixel padding and this 1000 x 700 monitor, so a change to one of them means
// working the tables out again. The picture test reads the real screen and therefore compares
// within tolerances.
const RECT kMonitor{0, 0, 1000, 700};

// SIZE has no equality operator; as text, such as "47x27", a failure also shows both dimensions at
// once.
std::string Text(SIZE size) { return std::to_string(size.cx) + "x" + std::to_string(size.cy); }

// Each window is the text plus 12 both ways: "Hello" is 5 x 7 = 35 wide and 15 high, so 47 x 27.
// On the 200 wide monitor the limit is 110, which holds 15 characters (105 pixels); 100 characters
// then need 7 lines, 105 high.
TEST(OVTooltipLayout, MeasureTip_TextAlone) {
  ovuitest::FakeMeasurer measurer;
  struct Case {
    const char* what;
    std::wstring text;
    int widthLimit;
    RECT monitor;
    SIZE textSize;
    SIZE window;
  };
  const std::wstring hundred(100, L'x');
  const Case cases[] = {
      {"one short line", L"Hello", 80, kMonitor, {35, 15}, {47, 27}},
      {"one line per part", L"Hello\nWorld!!", 80, kMonitor, {49, 30}, {61, 42}},
      // 80 "A" widths are 560 pixels, but 55 % of the monitor is 550: 78 characters.
      {"wraps at 55 % of the monitor", hundred, 80, kMonitor, {546, 30}, {558, 42}},
      {"wraps at the width limit", hundred, 10, kMonitor, {70, 150}, {82, 162}},
      {"no width limit: 1280 pixels, then 55 %", hundred, 0, kMonitor, {546, 30}, {558, 42}},
      {"narrow monitor", hundred, 80, {0, 0, 200, 700}, {105, 105}, {117, 117}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ovui::OVTipSizing sizing;
    sizing.monitor = c.monitor;
    sizing.widthLimit = c.widthLimit;
    ovui::OVTipSize size = ovui::MeasureTip(sizing, OVString(c.text.c_str()), SIZE{0, 0}, &measurer);
    EXPECT_EQ(Text(size.text), Text(c.textSize));
    EXPECT_EQ(Text(size.image), "0x0");
    EXPECT_EQ(Text(size.window), Text(c.window));
  }
}

// Covers each limit on the image in turn. A 300 x 100 image beside "Hi" counts as 2:1 and is held
// to the text's 15 pixels, so it becomes 30 x 15; the window is 14 + 30 + 18 = 62 wide. With the
// margins the height limit is 350 - 8 - 12 - 21 = 309, and the window comes out at 309 + 15 + 18 +
// 8 = 350, again half the monitor.
TEST(OVTooltipLayout, MeasureTip_WithImage) {
  ovuitest::FakeMeasurer measurer;
  struct Case {
    const char* what;
    const wchar_t* text;
    SIZE image;
    bool above;
    bool noTaller;
    RECT margins;
    SIZE imageSize;
    SIZE window;
  };
  const Case cases[] = {
      // Without text the image keeps its size; no empty text line is added.
      {"image alone", L"", {40, 20}, false, true, {}, {40, 20}, {52, 32}},
      // No taller than the text (15): 30 x 15, 6 pixels from the text.
      {"left of the text", L"Hi", {60, 30}, false, true, {}, {30, 15}, {62, 27}},
      // Three times as wide as high is squeezed to 2:1.
      {"aspect above 2", L"Hi", {300, 100}, false, true, {}, {30, 15}, {62, 27}},
      {"left, taller than the text", L"Hi", {60, 30}, false, false, {}, {60, 30}, {92, 42}},
      // Left of the text at most a quarter of the monitor's width: 250 x 125.
      {"quarter of the monitor", L"Hi", {1200, 600}, false, false, {}, {250, 125}, {282, 137}},
      // Above the text: half the monitor's height less paddings, text and margins: 350 -
      // 12 - 21 = 317; at most half the monitor's width.
      {"above the text", L"Hello", {100, 100}, true, false, {}, {100, 100}, {112, 133}},
      {"above, limited by the height", L"Hello", {400, 400}, true, false, {}, {317, 317}, {329, 350}},
      {"above, half the monitor's width", L"Hello", {1200, 600}, true, false, {}, {500, 250}, {512, 283}},
      // Margins shrink the image's limit and grow the window.
      {"margins", L"Hello", {400, 400}, true, false, {2, 2, 6, 6}, {309, 309}, {329, 350}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ovui::OVTipSizing sizing;
    sizing.monitor = kMonitor;
    sizing.imageAboveText = c.above;
    sizing.imageNoTallerThanText = c.noTaller;
    sizing.margins = c.margins;
    ovui::OVTipSize size = ovui::MeasureTip(sizing, OVString(c.text), c.image, &measurer);
    EXPECT_EQ(Text(size.image), Text(c.imageSize));
    EXPECT_EQ(Text(size.window), Text(c.window));
  }
}

// The limit rises from 35 to the image's 70, so 20 characters wrap into two lines of ten instead
// of four of five.
TEST(OVTooltipLayout, MeasureTip_ImageAboveWidensTheTextToTheImage) {
  ovuitest::FakeMeasurer measurer;
  ovui::OVTipSizing sizing;
  sizing.monitor = kMonitor;
  sizing.widthLimit = 5;  // 35 pixels, less than the image's 70
  sizing.imageAboveText = true;
  sizing.imageNoTallerThanText = false;
  ovui::OVTipSize size = ovui::MeasureTip(sizing, OVString(std::wstring(20, L'x').c_str()), SIZE{70, 35}, &measurer);
  EXPECT_EQ(Text(size.text), "70x30");
  EXPECT_EQ(Text(size.image), "70x35");
}

// The key must depend on the text alone, since the tooltip takes equal keys for the same tip.
// Moving the cursor keeps the key and changing the text changes it.
TEST(OVTooltipText, KeyDelayPositionAndHotRectangle) {
  OVTooltipText source;
  source.text = OVString(L"Some tip");
  OVTipKey key;
  OVTipKey answered = source.GetTipKey(&key, OVPoint(5, 5));
  EXPECT_EQ(answered, key);
  EXPECT_EQ(key.values[0], 0);
  EXPECT_EQ(key.values[1], -1);
  EXPECT_EQ(key.values[2], -1);
  EXPECT_EQ(static_cast<uint32_t>(key.values[3]), OVString::GetHash(L"Some tip", false));
  // A null key pointer is allowed; the returned value carries the answer.
  EXPECT_EQ(source.GetTipKey(nullptr, OVPoint(900, 900)), key);  // the cursor is not used
  source.text = OVString(L"Other tip");
  EXPECT_NE(source.GetTipKey(nullptr, OVPoint(5, 5)), key);

  OVString text;
  OVOwnedRef<OVPicture> image;
  bool fetchLater = false;
  EXPECT_TRUE(source.GetTip(key, text, image, &fetchLater));
  EXPECT_EQ(ovtest::Wide(text), L"Other tip");
  EXPECT_FALSE(fetchLater);
  EXPECT_EQ(source.GetDelay(key), -1);
  EXPECT_TRUE(source.WantsFrame());

  RECT hot = source.GetHotRect(nullptr, key, OVPoint(100, 200));
  EXPECT_EQ(hot.left, 95);
  EXPECT_EQ(hot.top, 190);
  EXPECT_EQ(hot.right, 105);
  EXPECT_EQ(hot.bottom, 220);

  RECT window{300, 300, 380, 330};
  source.AdjustRect(key, window);
  EXPECT_EQ(window.left, 300);  // no position: unchanged
  // The 80 x 30 window keeps its size and moves to 50 - 6 = 44 and 60 - 6 = 54, so its far corner
  // is (124, 84).
  source.SetPosition(50, 60);
  source.AdjustRect(key, window);
  EXPECT_EQ(window.left, 44);
  EXPECT_EQ(window.top, 54);
  EXPECT_EQ(window.right, 124);
  EXPECT_EQ(window.bottom, 84);
}

// Red sits in the low byte, so the channels read backwards in the hexadecimal value. Shading must
// stop at the ends of the range (240 + 30 gives 255, 10 - 30 gives 0) and leave the alpha of 7
// alone.
TEST(OVTooltipLayout, ColourHelpers) {
  uint32_t colour = ovui::PackColor(0x12, 0x34, 0x56, 0x78);
  EXPECT_EQ(colour, 0x78563412u);
  EXPECT_EQ(ovui::ColorRed(colour), 0x12);
  EXPECT_EQ(ovui::ColorGreen(colour), 0x34);
  EXPECT_EQ(ovui::ColorBlue(colour), 0x56);
  EXPECT_EQ(ovui::ColorAlpha(colour), 0x78);
  EXPECT_EQ(ovui::ShadeColor(ovui::PackColor(10, 200, 240, 7), 30), ovui::PackColor(40, 230, 255, 7));
  EXPECT_EQ(ovui::ShadeColor(ovui::PackColor(10, 200, 240, 7), -30), ovui::PackColor(0, 170, 210, 7));
  const int low[3] = {20, 0, 100};
  const int high[3] = {50, 255, 120};
  // Each channel has its own bounds: all three become 15, then red is lifted to 20, green stays
  // and blue is lifted to 100.
  EXPECT_EQ(ovui::OffsetColor(ovui::PackColor(10, 10, 10, 255), 5, 5, 5, low, high), ovui::PackColor(20, 15, 100, 255));
  EXPECT_EQ(ovui::ClampInt(-3, 0, 9), 0);
  EXPECT_EQ(ovui::ClampInt(12, 0, 9), 9);
  EXPECT_EQ(ovui::ClampInt(4, 0, 9), 4);
}

// Rendering gets its pictures from CreateImage, which the sizing tests do without, so this suite
// has a fixture.
class OVTooltipPicture : public ovuitest::ModulesTest {};

TEST_F(OVTooltipPicture, BackgroundBlendsOverTheScreenAndEndsOpaque) {
  const RECT windowRect{40, 40, 160, 80};
  ovui::OVTipSize size;
  // The window size stays unset: rendering takes the extent from windowRect and reads just the
  // text and image sizes.
  size.text = SIZE{60, 15};
  ovui::OVTipColors colours{RGB(0xFF, 0xFF, 0xE1), RGB(0x20, 0x20, 0x20), RGB(0, 0, 0)};
  // Taken before rendering, which captures the same area again. The two must match, so a screen
  // that changes in between upsets the colour checks.
  std::vector<uint32_t> screen = ovtest::CaptureScreen(windowRect);
  ASSERT_EQ(screen.size(), 120u * 40u);
  OVOwnedRef<OVPicture> holder;
  ASSERT_TRUE(ovui::RenderTipPicture(holder, windowRect, size, RECT{0, 0, 0, 0}, OVString(L"Tip"), nullptr,
                                     nullptr, colours, false));
  OVPicture* picture = holder.Get();
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(holder.IsOwned());
  EXPECT_EQ(picture->GetWidth(), 120);
  EXPECT_EQ(picture->GetHeight(), 40);
  // The steps of 13 and 17 land on both edges, 0 and 39 down, 0 and 119 across, so the border is
  // sampled as well as the inside.
  for (int y = 0; y < 40; y += 13) {
    for (int x = 0; x < 120; x += 17) EXPECT_EQ(picture->GetPixel(x, y) >> 24, 0xFFu) << x << "," << y;
  }
  // The border at 180 over the screen that was there.
  auto blend = [](int over, int under) { return (over * 180 + under * 75) / 255; };
  uint32_t corner = picture->GetPixel(0, 0);
  uint32_t below = screen[0];
  for (int shift : {0, 8, 16}) {
    EXPECT_NEAR(static_cast<int>((corner >> shift) & 0xFF), blend(0x20, (below >> shift) & 0xFF), 3)
        << Hex(corner) << " over " << Hex(below);
  }
  // Inside, away from the text: the background colour at 180.
  uint32_t inside = picture->GetPixel(10, 35);
  uint32_t behind = screen[35 * 120 + 10];
  // The tolerance is wider than at the border because the gradient moves the background away from
  // its plain colour.
  EXPECT_NEAR(static_cast<int>((inside >> 16) & 0xFF), blend(0xFF, (behind >> 16) & 0xFF), 12) << Hex(inside);
}

}  // namespace
