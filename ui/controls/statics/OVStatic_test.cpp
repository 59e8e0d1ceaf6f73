// Static texts and links over a recording host: measuring by style and line count, the
// painted separator, the link's hit area, underline and click (behind a recording
// opener: no browser starts), command links, colours.

#include "ui/controls/statics/OVStatic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/modules/OVBridges.h"
#include "ui/controls/OVControlsTestSupport.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/skin/OVSkin.h"

namespace ovstatic_test {

using ovctrltest::HostWnd;

// The link handlers are plain function pointers with no room for a fixture, so the recorders write
// to these globals. SetUp resets all three, which keeps one test's links out of the next.
std::vector<std::wstring> g_opened;
std::vector<std::wstring> g_reports;
bool g_openSucceeds = true;

// Notes the URL even when it answers false, so a test can drive the failure path through
// g_openSucceeds alone.
bool RecordOpen(const OVString& url) {
  g_opened.push_back(url.GetText());
  return g_openSucceeds;
}

// Joins text and caption with a bar, so one string comparison checks both.
void RecordReport(const OVString& text, const OVString& caption) {
  g_reports.push_back(std::wstring(text.GetText()) + L"|" + caption.GetText());
}

class Listener : public ovuitest::TestWnd {
 public:
  void Clicked() { ++clicks; }
  int clicks = 0;
};

// The fixture shares its name with the control and hides it inside this namespace; the control has
// to be written ::OVStatic here.
class OVStatic : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    ASSERT_NE(ovui::EnsureSkinService(), nullptr);
    host.Create(nullptr);
    host.rect = RECT{0, 0, 400, 200};
    listener.Create(nullptr);
    g_opened.clear();
    g_reports.clear();
    g_openSucceeds = true;
    // The previous handlers go back in TearDown. If an assertion ends SetUp before this line,
    // previous still holds null members, which select the defaults.
    previous = ovui::SetLinkHandlers(ovui::OVLinkHandlers{RecordOpen, RecordReport});
  }
  void TearDown() override {
    host.KillAllTimers();
    ovui::SetLinkHandlers(previous);
  }
  ::OVStatic* Add(const wchar_t* text, const RECT& rect, int id = 30) {
    auto* label = new ::OVStatic();
    label->Create(OVWndRef(&host), OVString(text), id);
    host.AddChild(OVWndRef(label), true);
    label->SetWindowPos(rect, 0, OVWndRef());
    label->BindCommand(&listener, 70, &Listener::Clicked);
    return label;
  }
  // Paints label into a fresh canvas of its size on white; the canvas.
  void Paint(::OVStatic* label, OVCanvas& canvas) {
    RECT client = label->GetClientRect();
    canvas.Prepare(client.right, client.bottom, nullptr, 0, false, nullptr);
    canvas.GetPicture()->Fill(RGB(255, 255, 255), 255);
    // The cursor at (-1, -1) lies outside the client area, so a link paints as not hot. OnDraw
    // also records the text's area, which the cursor and click tests depend on: they paint before
    // they click on a link.
    label->OnDraw(&canvas, client, -1, -1);
  }

  HostWnd host;
  Listener listener;
  ovui::OVLinkHandlers previous;
};

TEST_F(OVStatic, PreferredSize_ByStyleAndLineCount) {
  ovuitest::ScopedFakeMeasurer fake;  // 7 px a character, 15 px a line
  struct Case {
    const char* what;
    const wchar_t* text;
    DWORD style;
    int lines;
    int minWidth;
    int offered;
    SIZE expected;
  };
  // Worked by the fake measurer: "Account" is 7 x 7 = 49 wide; the frame adds 6 each way (55 x 21)
  // and the mark's strip 13 (62). Ten characters need 70, so an offered 35 gives two lines, 30
  // high, unless the line count is 1. A line count of 3 gives 3 x 15 = 45 and takes the whole
  // offered width. An offered width of -1 sets no limit.
  const Case cases[] = {
      {"plain", L"Account", 0, -1, 0, -1, {49, 15}},
      {"empty separator", L"", 0x2, -1, 0, -1, {-1, 2}},
      {"separator with text", L"Account", 0x2, -1, 0, -1, {49, 15}},
      {"framed", L"Account", 0x1, -1, 0, -1, {55, 21}},
      {"drop-down mark", L"Account", 0x100, -1, 0, -1, {62, 15}},
      {"minimum width", L"Account", 0, -1, 80, -1, {80, 15}},
      {"three lines whatever the text", L"x", 0, 3, 0, 120, {120, 45}},
      {"wrapped to the offered width", L"abcdefghij", 0x4, -1, 0, 35, {35, 30}},
      {"a plain label wraps too", L"abcdefghij", 0, -1, 0, 35, {35, 30}},
      {"one line stays one line", L"abcdefghij", 0, 1, 0, 35, {35, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::OVStatic* label = Add(c.text, RECT{0, 0, 100, 20});
    label->SetLabelStyle(c.style);
    label->SetLines(c.lines);
    label->SetMinWidth(c.minWidth);
    OVSizeQuery query{c.offered, -1, OVSizeQuery::kWantHeight};
    SIZE size = label->GetPreferredSize(query);
    EXPECT_EQ(size.cx, c.expected.cx);
    EXPECT_EQ(size.cy, c.expected.cy);
  }
}

TEST_F(OVStatic, Separator_RunsFromEightPixelsAfterTheTextToTheRightEdge) {
  ::OVStatic* label = Add(L"Options", RECT{0, 0, 200, 20});
  label->SetLabelStyle(::OVStatic::kSeparator);
  OVCanvas canvas;
  Paint(label, canvas);
  RECT text = label->GetTextRect();
  ASSERT_GT(text.right, text.left);
  // The line is 2 px high and centred in the 20 px label: (20 - 2) / 2 = 9, so it fills rows 9 and
  // 10, each in its own skin colour.
  int top = (20 - 2) / 2;
  OVPicture* picture = canvas.GetPicture();
  using ovuitest::Hex;
  using ovuitest::Opaque;
  // The line starts 8 px after the text, so offset 9 is just inside it and offset 7 is still
  // background.
  EXPECT_EQ(Hex(picture->GetPixel(text.right + 9, top)), Hex(Opaque(GetSkinColor(3, nullptr))));
  EXPECT_EQ(Hex(picture->GetPixel(198, top + 1)), Hex(Opaque(GetSkinColor(2, nullptr))));
  EXPECT_EQ(Hex(picture->GetPixel(text.right + 7, top)), Hex(Opaque(RGB(255, 255, 255)))) << "the gap";
  // An empty separator is the line alone, over the whole width.
  label->SetText(L"");
  Paint(label, canvas);
  // Column 1 would be blank if the 8 px gap were also kept for an empty text.
  EXPECT_EQ(Hex(canvas.GetPicture()->GetPixel(1, top)), Hex(Opaque(GetSkinColor(3, nullptr))));
}

TEST_F(OVStatic, WebLink_OpensItsUrlOrTellsTheUserItCannot) {
  ::OVStatic* link = Add(L"Help", RECT{0, 0, 200, 20});
  link->SetLinkKind(::OVStatic::kWebLink);
  link->SetUrl(OVString(L"https://quavera.example/help"));
  EXPECT_TRUE(link->GetTabStop());
  EXPECT_TRUE(link->WantsKey(VK_RETURN));
  // No paint has happened yet, so the text's area is still empty and no point can lie on it.
  EXPECT_EQ(link->GetCursorAt(1, 1), 32512) << "the arrow before the text is known";
  OVCanvas canvas;
  Paint(link, canvas);
  EXPECT_EQ(link->GetCursorAt(1, 5), 32649) << "the hand over the text";
  link->OnLButtonDown(1, 5);
  link->OnLButtonUp(1, 5);
  EXPECT_EQ(g_opened, std::vector<std::wstring>{L"https://quavera.example/help"});
  EXPECT_TRUE(g_reports.empty());
  EXPECT_TRUE(host.posted.empty()) << "a web link posts nothing";

  g_openSucceeds = false;
  // Return takes the same route as a click, this time with an opener that fails.
  link->OnKeyDown(VK_RETURN, 1, 0);
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0], L"Can't open link:\r\n\r\nhttps://quavera.example/help|Information");
  EXPECT_EQ(listener.clicks, 0);
}

TEST_F(OVStatic, Link_HitsOnlyOnItsTextUnlessTheWholeAreaClicks) {
  ::OVStatic* link = Add(L"Help", RECT{0, 0, 200, 20});
  link->SetLinkKind(::OVStatic::kCommandLink);
  OVCanvas canvas;
  Paint(link, canvas);
  RECT text = link->GetTextRect();
  link->OnLButtonDown(text.right + 20, 5);
  link->OnLButtonUp(text.right + 20, 5);
  EXPECT_TRUE(host.posted.empty()) << "the empty area right of the text";
  // Only the style changes, without a repaint: the same point now hits because the hit test reads
  // the style at the time of the click.
  link->SetLabelStyle(::OVStatic::kWholeArea);
  link->OnLButtonDown(text.right + 20, 5);
  link->OnLButtonUp(text.right + 20, 5);
  EXPECT_EQ(host.Commands(), std::vector<WPARAM>{30});
  EXPECT_EQ(listener.clicks, 1);
}

TEST_F(OVStatic, PlainLabel_TakesNoPartInInput) {
  ::OVStatic* label = Add(L"Name", RECT{0, 0, 200, 20});
  EXPECT_FALSE(label->GetTabStop());
  EXPECT_FALSE(label->CanTakeFocus());
  EXPECT_FALSE(label->WantsKey(VK_SPACE));
  // The control derives from OVButtonBase in C++, but its class name test deliberately skips that
  // name.
  EXPECT_FALSE(label->IsKindOf("OVButtonBase"));
  EXPECT_TRUE(label->IsKindOf("OVStatic"));
  EXPECT_TRUE(label->IsKindOf("OVControlWnd"));
  label->OnLButtonDown(2, 2);
  label->OnLButtonUp(2, 2);
  label->OnKeyDown(VK_RETURN, 1, 0);
  label->UpdateVisualState(2, 2);
  EXPECT_EQ(label->GetVisualState(), 0) << "no hover look";
  EXPECT_TRUE(host.posted.empty());
  EXPECT_TRUE(g_opened.empty());
}

TEST_F(OVStatic, Link_IsUnderlinedUnlessItsStyleSaysOtherwise) {
  ::OVStatic* link = Add(L"Help", RECT{0, 0, 200, 20});
  OVCanvas plain;
  Paint(link, plain);  // a plain label is never underlined
  link->SetLinkKind(::OVStatic::kWebLink);
  OVCanvas underlined;
  Paint(link, underlined);
  // This replaces the whole style. The bit counts only while the link is not hot, which Paint
  // ensures.
  link->SetLabelStyle(::OVStatic::kNoUnderline);
  OVCanvas notHot;
  Paint(link, notHot);
  // Counts dark pixels in the left 60 columns of all 20 rows; the background is white, so only
  // text and underline add to it.
  auto darkPixels = [](OVCanvas& canvas) {
    int dark = 0;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 60; ++x) dark += (canvas.GetPicture()->GetPixel(x, y) & 0xFF) < 0x80 ? 1 : 0;
    }
    return dark;
  };
  EXPECT_EQ(darkPixels(notHot), darkPixels(plain));
  // The margin of 15 is a lower bound for the underline, not its exact length.
  EXPECT_GE(darkPixels(underlined), darkPixels(plain) + 15) << "a line under the text";
}

TEST_F(OVStatic, SetColors_MinusOneTakesTheSkinColours) {
  ::OVStatic* label = Add(L"Name", RECT{0, 0, 200, 20});
  // Distinct explicit colours come first, so the later -1 values are shown to replace them and not
  // merely to leave the defaults standing.
  label->SetColors(RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9));
  EXPECT_EQ(label->GetHotColour(), RGB(7, 8, 9));
  label->SetColors(static_cast<COLORREF>(-1), static_cast<COLORREF>(-1), static_cast<COLORREF>(-1));
  EXPECT_EQ(label->GetNormalColour(), GetSkinColor(34, nullptr));
  EXPECT_EQ(label->GetDisabledColour(), GetSkinColor(35, nullptr));
  EXPECT_EQ(label->GetHotColour(), GetSkinColor(36, nullptr));
  // Were these two skin colours equal, the checks above could not tell normal and hot apart.
  EXPECT_NE(GetSkinColor(34, nullptr), GetSkinColor(36, nullptr));
}

}  // namespace ovstatic_test
