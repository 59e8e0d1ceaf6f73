// Text measuring and drawing of the image module, and the GDI stand-in beside it.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "testing/OVSystemText.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/drawing/OVImageFallback.h"

namespace ovtextmeasurer_test {
namespace {

using ovuitest::Hex;
using ovuitest::NewPicture;
using ovuitest::PicturePtr;

// The suite; the interface under test is ::OVTextMeasurer.
class OVTextMeasurer : public ovuitest::ModulesTest {
 protected:
  ::OVTextMeasurer* Measurer() { return ovui::GetTextMeasurer(); }
};

struct FontDeleter {
  void operator()(OVFont* font) const {
    if (font != nullptr) font->Destroy(1);
  }
};
using FontPtr = std::unique_ptr<OVFont, FontDeleter>;

// Texts whose measures the invariants are checked on.
const wchar_t* const kTexts[] = {
    L"Check For New Downloads",
    L"The quick brown fox jumps over the lazy dog, again and again and again.",
    L"Two\nlines",
    L"Tab\tseparated",
    L"W",
};

TEST_F(OVTextMeasurer, EmptyText_MeasuresOneLineOfTheFont) {
  ::OVTextMeasurer* measurer = Measurer();
  OVFont* font = measurer->GetDefaultFont();
  ASSERT_NE(font, nullptr);
  SIZE out{-1, -1};
  SIZE size = measurer->MeasureText(&out, L"", nullptr, 0, kOVNoWidthLimit);
  EXPECT_EQ(size.cx, 0);
  EXPECT_EQ(size.cy, font->GetHeight());
  EXPECT_EQ(out.cy, size.cy);
  EXPECT_GT(size.cy, 0);
  EXPECT_EQ(measurer->MeasureText(nullptr, nullptr, nullptr, 0, kOVNoWidthLimit).cy, size.cy);
  EXPECT_EQ(measurer->MeasureText(nullptr, L"Ag", nullptr, 0, kOVNoWidthLimit).cy, size.cy);
}

TEST_F(OVTextMeasurer, Wrapping_GrowsTheHeightAndNeverTheWidth) {
  ::OVTextMeasurer* measurer = Measurer();
  for (const wchar_t* text : kTexts) {
    SCOPED_TRACE(std::string(text, text + wcslen(text)));
    SIZE plain = measurer->MeasureText(nullptr, text, nullptr, 0, kOVNoWidthLimit);
    for (int limit : {400, 120, 60, 5}) {
      SCOPED_TRACE(limit);
      SIZE wrapped = measurer->MeasureText(nullptr, text, nullptr, kOVTextWrap, limit);
      EXPECT_LE(wrapped.cx, limit);
      EXPECT_LE(wrapped.cx, plain.cx);
      EXPECT_GE(wrapped.cy, plain.cy);
      if (plain.cx > limit && wcschr(text, L' ') != nullptr) {
        EXPECT_GT(wrapped.cy, plain.cy);
      }
    }
  }
}

TEST_F(OVTextMeasurer, Flags_OneLineKeepsLineBreaksOutAndTheWidthIsCut) {
  ::OVTextMeasurer* measurer = Measurer();
  int line = measurer->MeasureText(nullptr, L"", nullptr, 0, kOVNoWidthLimit).cy;
  EXPECT_EQ(measurer->MeasureText(nullptr, L"a\nb", nullptr, 0, kOVNoWidthLimit).cy, 2 * line);
  EXPECT_EQ(measurer->MeasureText(nullptr, L"a\nb", nullptr, kOVTextSingleLine, kOVNoWidthLimit).cy, line);
  EXPECT_EQ(measurer->MeasureText(nullptr, L"A long single line of text", nullptr, 0, 10).cx, 10);
}

TEST_F(OVTextMeasurer, Fonts_BoldMeasuresWiderAndSmallLower) {
  ::OVTextMeasurer* measurer = Measurer();
  FontPtr bold(measurer->CreateFont(100, 175, 0));
  FontPtr small(measurer->CreateFont(90, 100, 0));
  ASSERT_TRUE(bold && small);
  LOGFONTW description{};
  ASSERT_TRUE(bold->GetSpec(&description));
  EXPECT_GE(description.lfWeight, 600);
  for (const wchar_t* text : kTexts) {
    SCOPED_TRACE(std::string(text, text + wcslen(text)));
    SIZE normal = measurer->MeasureText(nullptr, text, nullptr, 0, kOVNoWidthLimit);
    EXPECT_GT(measurer->MeasureText(nullptr, text, bold.get(), 0, kOVNoWidthLimit).cx, normal.cx);
  }
  EXPECT_LE(small->GetHeight(), measurer->GetDefaultFont()->GetHeight());
  EXPECT_GT(bold->GetAverageCharWidth(), 0);
}

TEST_F(OVTextMeasurer, FontFromHandle_WrapsWithoutTakingTheHandle) {
  LOGFONTW description{};
  description.lfHeight = -20;
  wcscpy(description.lfFaceName, L"Tahoma");
  HFONT handle = CreateFontIndirectW(&description);
  ::OVTextMeasurer* measurer = Measurer();
  FontPtr font(measurer->FontFromHandle(handle));
  EXPECT_EQ(font->GetHandle(), handle);
  SIZE big = measurer->MeasureText(nullptr, L"Size", font.get(), 0, kOVNoWidthLimit);
  font.reset();
  LOGFONTW still{};
  EXPECT_NE(GetObjectW(handle, sizeof(still), &still), 0);
  EXPECT_EQ(still.lfHeight, -20);
  EXPECT_TRUE(DeleteObject(handle));
  EXPECT_GE(big.cy, 20);
  // The default font survives a caller that destroys it by mistake.
  measurer->GetDefaultFont()->Destroy(1);
  EXPECT_NE(measurer->GetDefaultFont()->GetHandle(), nullptr);
}

TEST_F(OVTextMeasurer, FallbackMeasurer_MeasuresLikeTheModule) {
  ::OVTextMeasurer* module = Measurer();
  ovui::FallbackMeasurer& fallback = ovui::GetFallbackMeasurer();
  HFONT handle = module->GetDefaultFont()->GetHandle();
  FontPtr moduleFont(module->FontFromHandle(handle));
  FontPtr fallbackFont(fallback.FontFromHandle(handle));
  for (const wchar_t* text : kTexts) {
    for (int flags : {0, kOVTextSingleLine, kOVTextWrap}) {
      SCOPED_TRACE(std::string(text, text + wcslen(text)) + " flags " + std::to_string(flags));
      SIZE a = module->MeasureText(nullptr, text, moduleFont.get(), flags, 90);
      SIZE b = fallback.MeasureText(nullptr, text, fallbackFont.get(), flags, 90);
      EXPECT_EQ(a.cx, b.cx);
      EXPECT_EQ(a.cy, b.cy);
    }
  }
  EXPECT_EQ(fallback.MeasureText(nullptr, L"", fallbackFont.get(), 0, kOVNoWidthLimit).cy,
            moduleFont->GetHeight());
}

TEST_F(OVTextMeasurer, SetDefaultFont_TakesADescriptionAndKeepsWhatItHandedOut) {
  const struct {
    const char* name;
    ::OVTextMeasurer* measurer;
  } kMeasurers[] = {{"module", Measurer()}, {"fallback", &ovui::GetFallbackMeasurer()}};
  for (const auto& test : kMeasurers) {
    SCOPED_TRACE(test.name);
    ::OVTextMeasurer* measurer = test.measurer;
    OVFont* interfaceFont = measurer->GetDefaultFont();
    LOGFONTW interfaceDescription{};
    ASSERT_TRUE(interfaceFont->GetSpec(&interfaceDescription));
    const int interfaceHeight = interfaceFont->GetHeight();
    LOGFONTW description{};
    description.lfHeight = -40;
    wcscpy(description.lfFaceName, L"Tahoma");
    FontPtr big(measurer->CreateFontFromLogFont(&description));
    ASSERT_TRUE(big);

    ASSERT_TRUE(measurer->SetDefaultFont(big.get()));
    OVFont* madeDefault = measurer->GetDefaultFont();
    // The measurer keeps a copy: the caller's font may go.
    big.reset();
    LOGFONTW now{};
    ASSERT_TRUE(measurer->GetDefaultFontSpec(&now));
    EXPECT_EQ(now.lfHeight, -40);
    EXPECT_EQ(measurer->MeasureText(nullptr, L"", nullptr, 0, kOVNoWidthLimit).cy, madeDefault->GetHeight());
    EXPECT_GT(madeDefault->GetHeight(), interfaceHeight);
    FontPtr scaled(measurer->CreateFont(50, 100, 0));
    ASSERT_TRUE(scaled && scaled->GetSpec(&now));
    EXPECT_EQ(now.lfHeight, -20) << "CreateFont scales the new default";
    // The font handed out before still works for whoever holds it.
    EXPECT_EQ(interfaceFont->GetHeight(), interfaceHeight);
    EXPECT_NE(GetObjectW(interfaceFont->GetHandle(), sizeof(now), &now), 0);
    // The same description again keeps the default as it is.
    FontPtr again(measurer->CreateFontFromLogFont(&description));
    ASSERT_TRUE(measurer->SetDefaultFont(again.get()));
    EXPECT_EQ(measurer->GetDefaultFont(), madeDefault);

    // Null goes back to the interface font.
    ASSERT_TRUE(measurer->SetDefaultFont(nullptr));
    ASSERT_TRUE(measurer->GetDefaultFontSpec(&now));
    EXPECT_TRUE(OVIsSameFontDescription(now, interfaceDescription));
    EXPECT_EQ(measurer->MeasureText(nullptr, L"", nullptr, 0, kOVNoWidthLimit).cy, interfaceHeight);
  }
}

// Pixels of the picture that something was drawn on.
int CountTouched(::OVPicture* picture, uint32_t background) {
  int count = 0;
  for (int y = 0; y < picture->GetHeight(); ++y) {
    for (int x = 0; x < picture->GetWidth(); ++x) count += picture->GetPixel(x, y) != background ? 1 : 0;
  }
  return count;
}

TEST_F(OVTextMeasurer, DrawText_OverClearPixelsKeepsAlphaRight) {
  PicturePtr picture = NewPicture(120, 30);
  const RECT box{5, 5, 115, 25};
  RECT rect = box;
  ASSERT_TRUE(picture->DrawText(L"Downloads", &rect, RGB(0, 0, 160), nullptr, kOVTextVCenter, -1, 255));
  EXPECT_GT(CountTouched(picture.get(), 0), 20);
  bool partial = false;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 120; ++x) {
      uint32_t p = picture->GetPixel(x, y);
      uint32_t a = p >> 24;
      ASSERT_LE((p >> 16) & 0xFF, a) << "premultiplied at " << x << "," << y;
      ASSERT_LE(p & 0xFF, a);
      partial = partial || (a > 0 && a < 255);
      POINT point{x, y};
      if (!PtInRect(&box, point)) {
        ASSERT_EQ(p, 0u) << "outside the box at " << x << "," << y;
      }
    }
  }
  EXPECT_TRUE(partial) << "smoothed edges carry partial alpha";
  // The used area: as wide as the measure, centred vertically in the box.
  SIZE size = ovui::GetTextMeasurer()->MeasureText(nullptr, L"Downloads", nullptr, 0, kOVNoWidthLimit);
  EXPECT_EQ(rect.left, 5);
  EXPECT_EQ(rect.right - rect.left, size.cx);
  EXPECT_EQ(rect.top, 5 + (20 - size.cy) / 2);
}

TEST_F(OVTextMeasurer, DrawText_OverOpaquePixelsStaysOpaque) {
  PicturePtr picture = NewPicture(120, 30);
  picture->Fill(RGB(255, 255, 255), 255);
  RECT rect{0, 0, 120, 30};
  ASSERT_TRUE(picture->DrawText(L"Downloads", &rect, RGB(0, 0, 0), nullptr, kOVTextCenter, -1, 255));
  EXPECT_GT(CountTouched(picture.get(), 0xFFFFFFFF), 20);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 120; ++x) ASSERT_EQ(picture->GetPixel(x, y) >> 24, 255u) << x << "," << y;
  }
  // Clipped to the rectangle it was given: nothing below it.
  PicturePtr clipped = NewPicture(120, 30);
  clipped->Fill(RGB(255, 255, 255), 255);
  RECT box{0, 0, 120, 6};
  clipped->DrawText(L"Downloads", &box, RGB(0, 0, 0), nullptr, 0, -1, 255);
  for (int y = 6; y < 30; ++y) {
    for (int x = 0; x < 120; ++x) ASSERT_EQ(Hex(clipped->GetPixel(x, y)), "FFFFFFFF");
  }
}

// The pixels of text drawn alone into a fresh opaque picture.
PicturePtr DrawnAlone(const wchar_t* text, OVFont* font, const RECT& box, int width, int height) {
  PicturePtr picture = NewPicture(width, height);
  picture->Fill(RGB(255, 255, 255), 255);
  RECT rect = box;
  EXPECT_TRUE(picture->DrawText(text, &rect, RGB(0, 0, 0), font, 0, -1, 255));
  return picture;
}

int CountDiffering(OVPicture* a, OVPicture* b) {
  int differing = 0;
  for (int y = 0; y < a->GetHeight(); ++y) {
    for (int x = 0; x < a->GetWidth(); ++x) differing += a->GetPixel(x, y) != b->GetPixel(x, y) ? 1 : 0;
  }
  return differing;
}

TEST_F(OVTextMeasurer, DrawText_FontsInTurnEachDrawLikeTheTextAlone) {
  // Text drawing leaves its font selected for the next text: texts in made fonts, the
  // default font and a font of another owner, one after another into one picture, must
  // each come out as the same text drawn alone.
  ::OVTextMeasurer* measurer = Measurer();
  FontPtr big(measurer->CreateFont(160, 175, 0));
  FontPtr small(measurer->CreateFont(80, 100, 0));
  LOGFONTW description{};
  description.lfHeight = -17;
  description.lfItalic = TRUE;
  wcscpy(description.lfFaceName, L"Tahoma");
  HFONT foreign = CreateFontIndirectW(&description);
  FontPtr wrapped(measurer->FontFromHandle(foreign));
  ASSERT_TRUE(big && small && wrapped);
  OVFont* const order[] = {big.get(), nullptr, big.get(), small.get(), wrapped.get(), big.get(), wrapped.get(), nullptr};
  constexpr int kWidth = 160;
  constexpr int kHeight = 36;
  PicturePtr together = NewPicture(kWidth, kHeight);
  for (size_t i = 0; i < std::size(order); ++i) {
    SCOPED_TRACE(i);
    together->Fill(RGB(255, 255, 255), 255);
    const RECT box{4, 2, kWidth - 4, kHeight - 2};
    RECT rect = box;
    ASSERT_TRUE(together->DrawText(L"Wag 42%", &rect, RGB(0, 0, 0), order[i], 0, -1, 255));
    PicturePtr alone = DrawnAlone(L"Wag 42%", order[i], box, kWidth, kHeight);
    EXPECT_EQ(CountDiffering(together.get(), alone.get()), 0);
  }
  wrapped.reset();
  EXPECT_TRUE(DeleteObject(foreign));
}

TEST_F(OVTextMeasurer, DrawText_AFontLeftSelectedIsDeletedWithItsOwner) {
  // A made font stays selected in a picture after its text; destroying the font must
  // still delete it (GDI keeps a font that is selected anywhere), and the picture must
  // draw on in its default font.
  enum Between { kNothing, kSavedStateOnTheHandedOutDC, kTwoPictures, kPictureFirst };
  const struct Case {
    Between between;
    const char* name;
  } cases[] = {{kNothing, "nothing"},
               {kSavedStateOnTheHandedOutDC, "a state saved on the DC handed out"},
               {kTwoPictures, "text in a second picture"},
               {kPictureFirst, "the picture destroyed first"}};
  ::OVTextMeasurer* measurer = Measurer();
  constexpr int kWidth = 140;
  constexpr int kHeight = 30;
  const RECT box{2, 2, kWidth - 2, kHeight - 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontPtr font(measurer->CreateFont(150, 100, 0));
    ASSERT_TRUE(font);
    const HFONT handle = font->GetHandle();
    PicturePtr picture = NewPicture(kWidth, kHeight);
    PicturePtr second = NewPicture(kWidth, kHeight);
    picture->Fill(RGB(255, 255, 255), 255);
    second->Fill(RGB(255, 255, 255), 255);
    RECT rect = box;
    ASSERT_TRUE(picture->DrawText(L"Status", &rect, RGB(0, 0, 0), font.get(), 0, -1, 255));
    HDC handedOut = nullptr;
    int saved = 0;
    switch (c.between) {
      case kSavedStateOnTheHandedOutDC:
        handedOut = picture->GetDC();
        // A state saved on it must not keep the font alive past its owner.
        EXPECT_NE(GetCurrentObject(handedOut, OBJ_FONT), handle);
        saved = SaveDC(handedOut);
        break;
      case kTwoPictures:
        rect = box;
        ASSERT_TRUE(second->DrawText(L"Status", &rect, RGB(0, 0, 0), font.get(), 0, -1, 255));
        break;
      case kPictureFirst:
        picture.reset();
        break;
      case kNothing:
        break;
    }
    font.reset();
    if (handedOut != nullptr) RestoreDC(handedOut, saved);
    EXPECT_EQ(GetObjectType(handle), 0u) << "the font outlived its owner";
    if (picture) {
      picture->Fill(RGB(255, 255, 255), 255);
      rect = box;
      ASSERT_TRUE(picture->DrawText(L"Status", &rect, RGB(0, 0, 0), nullptr, 0, -1, 255));
      PicturePtr alone = DrawnAlone(L"Status", nullptr, box, kWidth, kHeight);
      EXPECT_EQ(CountDiffering(picture.get(), alone.get()), 0);
    }
  }
}

TEST_F(OVTextMeasurer, DrawText_AtAMovedOriginLandsWhereItWouldAtZero) {
  // A painter of a windowless child draws at its own (0, 0) with the origin moved to the
  // child's corner: the text must come out the same, moved, whether the pixels below are
  // opaque or clear.
  for (bool opaque : {true, false}) {
    SCOPED_TRACE(opaque ? "opaque" : "clear");
    PicturePtr reference = NewPicture(200, 40);
    PicturePtr moved = NewPicture(200, 40);
    if (opaque) {
      reference->Fill(RGB(255, 255, 255), 255);
      moved->Fill(RGB(255, 255, 255), 255);
    }
    RECT at{0, 0, 90, 20};
    ASSERT_TRUE(reference->DrawText(L"Downloads", &at, RGB(0, 0, 0), nullptr, 0, -1, 255));
    ASSERT_TRUE(moved->SetOrigin(100, 15));
    RECT clip{0, 0, 90, 20};
    moved->SetClipRect(&clip, 1);
    RECT there{0, 0, 90, 20};
    ASSERT_TRUE(moved->DrawText(L"Downloads", &there, RGB(0, 0, 0), nullptr, 0, -1, 255));
    EXPECT_TRUE(EqualRect(&at, &there)) << "the used area is logical";
    int differing = 0;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 90; ++x) differing += reference->GetPixel(x, y) != moved->GetPixel(100 + x, 15 + y);
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(CountTouched(moved.get(), opaque ? 0xFFFFFFFF : 0), 20);
  }
}

TEST_F(OVTextMeasurer, FontDrawText_OneLineInItsColourInsideTheRectangleUnderlinedWhenAsked) {
  // The module's fonts and the stand-in's draw alike, each through the picture.
  const struct {
    const char* name;
    OVFont* font;
  } fonts[] = {{"the module's font", Measurer()->GetDefaultFont()},
               {"the stand-in's font", ovui::GetFallbackMeasurer().GetDefaultFont()}};
  constexpr int kWidth = 200;
  constexpr int kHeight = 60;
  const wchar_t* const text = L"Wag 42\nnext";
  for (const auto& f : fonts) {
    SCOPED_TRACE(f.name);
    ASSERT_NE(f.font, nullptr);
    const int line = f.font->GetHeight();
    const int runWidth = Measurer()->MeasureText(nullptr, text, f.font, kOVTextSingleLine, kOVNoWidthLimit).cx;
    const struct Case {
      const char* name;
      RECT rect;
      bool underline;
      bool clear;  // over transparent pixels, at half alpha
    } cases[] = {
        {"room to spare", {10, 8, 190, 8 + 3 * line}, false, false},
        {"underlined", {10, 8, 190, 8 + 3 * line}, true, false},
        {"cut at the right and the bottom", {10, 8, 40, 8 + line / 2}, true, false},
        {"at half alpha over clear pixels", {10, 8, 190, 8 + 3 * line}, true, true},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      PicturePtr picture = NewPicture(kWidth, kHeight);
      const uint32_t background = c.clear ? 0u : 0xFFFFFFFFu;
      if (!c.clear) picture->Fill(RGB(255, 255, 255), 255);
      ASSERT_TRUE(f.font->DrawText(picture.get(), text, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom,
                                   RGB(200, 0, 0), c.clear ? 128 : 255, 0, 0, 0, c.underline, 0));
      const int right = std::min<int>(c.rect.right, c.rect.left + runWidth);
      bool red = false;
      int widestRow = 0;
      for (int y = 0; y < kHeight; ++y) {
        int row = 0;
        for (int x = 0; x < kWidth; ++x) {
          const uint32_t p = picture->GetPixel(x, y);
          if (p == background) continue;
          ++row;
          // One line from the rectangle's top-left corner: the line break is not followed.
          ASSERT_TRUE(x >= c.rect.left && x < right && y >= c.rect.top && y < c.rect.bottom && y < c.rect.top + line)
              << "ink outside at " << x << "," << y;
          const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
          if (c.clear) {
            ASSERT_LE(p >> 24, 129u) << "half alpha at most, at " << x << "," << y;
            red = red || (r > 2 * g + 20 && r > 2 * b + 20);
          } else {
            red = red || (r >= 150 && g <= 90 && b <= 90);
          }
        }
        widestRow = std::max(widestRow, row);
      }
      EXPECT_TRUE(red) << "drawn in its colour";
      // The underline is a row of ink across the whole run; glyphs alone leave gaps.
      const int runDrawn = right - c.rect.left;
      if (c.underline && c.rect.bottom - c.rect.top >= line) {
        EXPECT_GE(widestRow, runDrawn - 2);
      } else if (!c.underline) {
        EXPECT_LT(widestRow, runDrawn * 3 / 4);
      }
    }
    PicturePtr picture = NewPicture(20, 20);
    EXPECT_FALSE(f.font->DrawText(nullptr, text, 0, 0, 20, 20, 0, 255, 0, 0, 0, false, 0));
    EXPECT_FALSE(f.font->DrawText(picture.get(), nullptr, 0, 0, 20, 20, 0, 255, 0, 0, 0, false, 0));
  }
}

// Characters above U+FFFF, pairs of UTF-16 units, are measured and drawn whole, as the
// system's own edit field draws them: one glyph, from a fallback font where the font
// lacks it (U+1D538 and U+1F600 come from the display's DejaVu Sans). Every cell, label
// and tip draws so. A text cut with "..." is cut at a character's edge, never inside a
// pair, over opaque pixels and clear ones alike; wrapped, it breaks after blanks.
TEST_F(OVTextMeasurer, WholeCharacters_MeasuredAndDrawnAsTheSystemsOwnFieldDoes) {
#define OV_FACE L"\xD83D\xDE00"
#define OV_DOUBLE_A L"\xD835\xDD38"
  const struct {
    const char* name;
    const wchar_t* text;
    const wchar_t* shown;  // what the system draws; cut (with "...") where it differs
  } cases[] = {
      {"letters only", L"Downloads", L"Downloads"},
      {"one pair", L"x" OV_FACE L"y", L"x" OV_FACE L"y"},
      {"one pair of a letter the font lacks", L"x" OV_DOUBLE_A L"y", L"x" OV_DOUBLE_A L"y"},
      {"pairs at the start and the end", OV_FACE L"ab" OV_DOUBLE_A, OV_FACE L"ab" OV_DOUBLE_A},
      {"two pairs side by side", L"a" OV_FACE OV_FACE L"b", L"a" OV_FACE OV_FACE L"b"},
      {"cut with dots inside the second pair", L"abc" OV_FACE OV_FACE L"def", L"abc" OV_FACE L"..."},
  };
  constexpr int kWidth = 160;
  OVFont* font = Measurer()->GetDefaultFont();
  const int height = font->GetHeight();
  // The system's drawing of a text, kWidth x height from its first character on.
  const auto systemDrawing = [&](const std::wstring& text) {
    return ovtest::DrawWithSystemEdit(font->GetHandle(), text, kWidth + 40, height + 20).TextPixels(kWidth, height);
  };
  // The pixels of rows [top, top + height) of a picture kWidth wide.
  const auto rowsOf = [&](::OVPicture* picture, int top) {
    std::vector<uint32_t> pixels;
    for (int y = top; y < top + height; ++y) {
      for (int x = 0; x < kWidth; ++x) pixels.push_back(picture->GetPixel(x, y));
    }
    return pixels;
  };
  const std::wstring dots = L"...";
  const ovtest::SystemEditText systemDots = ovtest::DrawWithSystemEdit(font->GetHandle(), dots, kWidth, height);
  const int dotsWidth = systemDots.caretX.back();
  const uint32_t systemBack = systemDots.background;
  ASSERT_GT(dotsWidth, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring text = c.text;
    const std::wstring shown = c.shown;
    const ovtest::SystemEditText whole = ovtest::DrawWithSystemEdit(font->GetHandle(), text, kWidth + 40, height + 20);
    const std::vector<uint32_t> theirs = systemDrawing(shown);
    ASSERT_FALSE(theirs.empty());
    const bool cut = shown != text;
    int width = kWidth;
    if (cut) {
      // One pixel short of room for the dots after the second pair: the cut falls inside it.
      const size_t secondPairEnd = shown.size() - dots.size() + 2;
      width = whole.caretX[secondPairEnd] - whole.origin.x + dotsWidth - 1;
    } else {
      EXPECT_EQ(Measurer()->MeasureText(nullptr, c.text, font, kOVTextSingleLine, kOVNoWidthLimit).cx,
                whole.caretX.back() - whole.origin.x)
          << "the width the system's field gives the text";
    }
    for (bool opaque : {true, false}) {
      SCOPED_TRACE(opaque ? "over opaque pixels" : "over clear pixels");
      PicturePtr picture = NewPicture(kWidth, height);
      if (opaque) picture->Fill(RGB(255, 255, 255), 255);
      RECT rect{0, 0, width, height};
      ASSERT_TRUE(picture->DrawText(c.text, &rect, RGB(0, 0, 0), font, kOVTextSingleLine | (cut ? kOVTextEllipsis : 0),
                                    -1, 255));
      EXPECT_EQ(ovtest::CountInkDifferences(rowsOf(picture.get(), 0), opaque ? 0xFFFFFFFFu : 0u, theirs, systemBack), 0)
          << "pixels unlike the system's";
    }
  }
  // Wrapped, a text holding pairs breaks after a blank, each line as the system draws it.
  const std::wstring firstLine = L"x" OV_FACE L" y" OV_DOUBLE_A;
  const std::wstring secondLine = L"z" OV_FACE;
  const std::wstring text = firstLine + L" " + secondLine;
  const ovtest::SystemEditText first = ovtest::DrawWithSystemEdit(font->GetHandle(), firstLine, kWidth, height);
  const int firstWidth = first.caretX.back() - first.origin.x;
  const int width = firstWidth + 2;
  const SIZE size = Measurer()->MeasureText(nullptr, text.c_str(), font, kOVTextWrap, width);
  EXPECT_EQ(size.cx, firstWidth);
  EXPECT_EQ(size.cy, 2 * height);
  PicturePtr picture = NewPicture(kWidth, 2 * height);
  picture->Fill(RGB(255, 255, 255), 255);
  RECT rect{0, 0, width, 2 * height};
  ASSERT_TRUE(picture->DrawText(text.c_str(), &rect, RGB(0, 0, 0), font, kOVTextWrap, -1, 255));
  EXPECT_EQ(ovtest::CountInkDifferences(rowsOf(picture.get(), 0), 0xFFFFFFFFu, systemDrawing(firstLine), systemBack), 0)
      << "the first line";
  EXPECT_EQ(
      ovtest::CountInkDifferences(rowsOf(picture.get(), height), 0xFFFFFFFFu, systemDrawing(secondLine), systemBack), 0)
      << "the second line";
#undef OV_FACE
#undef OV_DOUBLE_A
}

}  // namespace
}  // namespace ovtextmeasurer_test
