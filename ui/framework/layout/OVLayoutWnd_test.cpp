// The layout window on windowless trees with a fake measurer (7 px per character, 15 px
// per line): bands, rows, the measuring rules by Win32 class (also on native windows
// under the virtual display), relayout, forms and the metrics.

#include "ui/framework/layout/OVLayoutWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/layout/OVRectTestSupport.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace {

using ovuitest::FakeMeasurer;
using ovuitest::PlainWindow;
using ovuitest::ScopedFakeMeasurer;
using ovuitest::TestWnd;

using ovuitest::Text;

// The parent is windowless, 300 by 200, and the tests call its band operations directly instead of
// going through a layout, so each one chooses its own starting rectangle.
class LayoutFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    parent.Create(nullptr);
    // Written straight into the field rather than through SetWindowPos, so no layout runs and the
    // layout count is still 0 when a test starts.
    parent.rect = RECT{0, 0, 300, 200};
  }
  // A child of parent preferring width x height (-1: no preference).
  TestWnd& Child(int width, int height) {
    TestWnd* child = new TestWnd();
    child->preferredWidth = width;
    child->preferredHeight = height;
    child->CreateChildOf(&parent, true);
    return *child;
  }
  // These tests do not go through Relayout, which would set the gap of 8 on the rectangle, so it
  // is set by hand here.
  OVRect Layout(const RECT& rect) {
    OVRect layout(rect);
    layout.SetGap(8);
    return layout;
  }

  // Declared before parent, so it is built first and destroyed last: the fake measurer is in place
  // for the whole life of the window.
  ScopedFakeMeasurer fake;
  TestWnd parent;
};

using OVLayoutWndBands = LayoutFixture;

TEST_F(OVLayoutWndBands, TopBandsMeasureAlignAndCut) {
  struct Case {
    const char* name;
    int width, height, gap, align;
    // Centring splits what the child leaves free: (300 - 50) / 2 = 125, hence 125 to 175.
    RECT box;
    // The top of what remains: the child's height plus the resolved gap, so 20 + 8 = 28 for a gap
    // of -1 and 20 + 4 = 24 for a gap of 4. A height of 0 drops the gap as well and leaves the top
    // at 0.
    int topAfter;
  } cases[] = {
      {"full width", 50, 20, -1, 0, {0, 0, 300, 20}, 28},
      {"own width", 50, 20, 4, 1, {0, 0, 50, 20}, 24},
      {"centred", 50, 20, 0, 2, {125, 0, 175, 20}, 20},
      // A child that cannot tell its width keeps the whole band.
      {"no width preference", -1, 20, -1, 1, {0, 0, 300, 20}, 28},
      // A child measured at 0 takes no room and is placed at the empty rectangle.
      {"hidden label", 50, 0, -1, 0, {0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWnd& child = Child(c.width, c.height);
    // A new rectangle for each case, because the band cuts the one it is given and the cuts would
    // otherwise add up.
    OVRect layout = Layout(RECT{0, 0, 300, 200});
    parent.PlaceChildTop(OVWndRef(&child), &layout, c.gap, c.align);
    EXPECT_EQ(Text(child.rect), Text(c.box));
    EXPECT_EQ(layout.GetRect(true).top, c.topAfter);
    // Holds for the child at the empty rectangle too: taking no room does not hide it.
    EXPECT_TRUE(child.visible);
  }
}

TEST_F(OVLayoutWndBands, SideBottomAndFillBands) {
  TestWnd& whole = Child(-1, 30);
  OVRect layout = Layout(RECT{0, 0, 200, 100});
  // Width -1: the whole remaining width, given away with the gap.
  parent.PlaceChildLeft(OVWndRef(&whole), &layout, -1, 0);
  EXPECT_EQ(Text(whole.rect), "0,0,200,100");
  // The band takes all 200 and the gap 8 more, so the left edge ends at 208, past the right edge
  // at 200. The width goes negative and is not clamped to 0.
  EXPECT_EQ(layout.ScaledWidth(1.0, true), -8);

  struct Case {
    const char* name;
    int side;  // 0 left, 1 right, 2 bottom, 3 fill
    int width, height, align;
    RECT box;
    // Sides lose the child's width and the gap: the left edge moves to 40 + 8 = 48, the right edge
    // to 200 - 40 - 8 = 152. The bottom band loses height instead, 100 - 10 - 8 = 82. A centred
    // side child starts at (100 - 10) / 2 = 45, but its alignment does not change what is cut.
    RECT remaining;
  } cases[] = {
      {"left full height", 0, 40, 10, 0, {0, 0, 40, 100}, {48, 0, 200, 100}},
      {"left centred", 0, 40, 10, 2, {0, 45, 40, 55}, {48, 0, 200, 100}},
      {"left at the top", 0, 40, 10, 1, {0, 0, 40, 10}, {48, 0, 200, 100}},
      {"right", 1, 40, 10, 0, {160, 0, 200, 100}, {0, 0, 152, 100}},
      {"right centred", 1, 40, 10, 2, {160, 45, 200, 55}, {0, 0, 152, 100}},
      {"bottom", 2, 40, 10, 0, {0, 90, 200, 100}, {0, 0, 200, 82}},
      {"fill", 3, 40, 10, 0, {0, 0, 200, 100}, {0, 0, 200, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWnd& child = Child(c.width, c.height);
    OVRect band = Layout(RECT{0, 0, 200, 100});
    OVWndRef reference(&child);
    switch (c.side) {
      case 0: parent.PlaceChildLeft(reference, &band, -1, c.align); break;
      case 1: parent.PlaceChildRight(reference, &band, -1, c.align); break;
      case 2: parent.PlaceChildBottom(reference, &band, -1); break;
      default: parent.PlaceChildFill(reference, &band); break;
    }
    EXPECT_EQ(Text(child.rect), Text(c.box));
    EXPECT_EQ(Text(band.GetRect(true)), Text(c.remaining));
  }
}

TEST_F(OVLayoutWndBands, RowsPlaceLabelsControlsAndLines) {
  TestWnd& label = Child(40, 15);
  TestWnd& control = Child(-1, 23);
  OVRect layout = Layout(RECT{0, 0, 300, 200});
  // The row is as high as the taller child, 23, so the label starts at (23 - 15) / 2 = 4. The
  // label is widened from 40 to the minimum of 60, the control begins at 60 + 8 = 68, and the next
  // row at 23 + 8 = 31.
  parent.PlaceLabelledRow(OVWndRef(&label), OVWndRef(&control), &layout, -1, 60);
  EXPECT_EQ(Text(label.rect), "0,4,60,19");
  EXPECT_EQ(Text(control.rect), "68,0,300,23");
  EXPECT_EQ(layout.GetRect(true).top, 31);

  TestWnd& title = Child(50, 15);
  TestWnd& line = Child(-1, -1);
  // Continues at 31 on the same layout. The title sets the band height of 15. The line starts one
  // gap after it at 50 + 8 = 58, and its top is 31 + (15 - 2) / 2 = 37 in whole pixels. The band
  // ends at 31 + 15 + 8 = 54.
  parent.PlaceSeparatorRow(OVWndRef(&title), OVWndRef(&line), &layout, -1);
  EXPECT_EQ(Text(title.rect), "0,31,50,46");
  EXPECT_EQ(Text(line.rect), "58,37,300,39");
  EXPECT_EQ(layout.GetRect(true).top, 54);

  TestWnd& first = Child(10, 10);
  TestWnd& second = Child(10, 12);
  // The gap argument applies only after the second child, while the two stay 2 px apart: 54 + 10 +
  // 2 = 66, then 66 + 12 + 5 = 83.
  parent.PlaceStackTop(OVWndRef(&first), OVWndRef(&second), &layout, 5);
  EXPECT_EQ(first.rect.top, 54);
  EXPECT_EQ(second.rect.top, 66);
  EXPECT_EQ(layout.GetRect(true).top, 83);

  TestWnd& upper = Child(10, 10);
  TestWnd& lower = Child(10, 12);
  // Built upwards from the bottom edge at 200: the lower child takes 188 to 200, 2 px stay free,
  // and the upper one takes 176 to 186. The earlier cuts from the top do not matter here.
  parent.PlaceStackBottom(OVWndRef(&upper), OVWndRef(&lower), &layout, 5);
  EXPECT_EQ(Text(lower.rect), "0,188,300,200");
  EXPECT_EQ(Text(upper.rect), "0,176,300,186");

  TestWnd& corner = Child(30, 12);
  OVRect top = Layout(RECT{0, 0, 300, 200});
  parent.PlaceChildTopRight(OVWndRef(&corner), &top, -1);
  EXPECT_EQ(Text(corner.rect), "270,0,300,12");
  EXPECT_EQ(top.GetRect(true).top, 20);

  TestWnd& box = Child(-1, -1);
  OVRect group = Layout(RECT{0, 0, 300, 200});
  parent.PlaceGroupBox(OVWndRef(&box), &group);
  // The borders are read at run time and the expected rectangle is built from them, so the check
  // does not depend on fixed border sizes.
  RECT borders = GetGroupBoxBorders();
  EXPECT_EQ(Text(box.rect), "0,0,300,200");
  EXPECT_EQ(Text(group.GetRect(true)),
            Text(RECT{borders.left + 8, borders.top + 8, 300 - borders.right - 8, 200 - borders.bottom - 8}));
}

TEST_F(OVLayoutWndBands, MeasuringRunMovesNothing) {
  TestWnd& a = Child(50, 20);
  TestWnd& b = Child(50, 30);
  // Captures a and b by reference, so both must outlive the last layout or measuring run of the
  // parent.
  parent.layoutFunction = [&](TestWnd& self, OVRect* layout) {
    self.PlaceChildTop(OVWndRef(&a), layout, -1, 0);
    self.PlaceChildTop(OVWndRef(&b), layout, -1, 0);
  };
  SIZE measured{};
  // Only components above 0 limit the run, so the width is 250 and the height is unlimited.
  SIZE maximum{250, 0};
  parent.MeasureLayoutHeight(&measured, &maximum, -1);
  EXPECT_EQ(measured.cx, 250);
  // The two bands use 20 + 8 + 30 + 8 = 66. The trailing gap of -1 counts as 8 and takes off the
  // gap that follows the last child, leaving 58.
  EXPECT_EQ(measured.cy, 20 + 8 + 30);
  EXPECT_EQ(a.positionCalls, 0);
  EXPECT_EQ(parent.GetLayoutCount(), 0);
  // The run clears the apply flag to avoid moving children, so it has to put it back. If it stayed
  // clear, later layouts would compute and place nothing.
  EXPECT_TRUE(parent.GetApplyPlacement());
  // Without a maximum both directions are unlimited, and with a trailing gap of 0 the last child's
  // gap stays in the result: 66.
  parent.MeasureLayoutHeight(&measured, nullptr, 0);
  EXPECT_EQ(measured.cx, 0x7fffffff);
  EXPECT_EQ(measured.cy, 66);
}

TEST_F(OVLayoutWndBands, RelayoutWaitsForCreationAndAClientArea) {
  TestWnd window;
  // The window has not been created, so the unforced call is refused before OnLayout is reached.
  window.Relayout(false);
  EXPECT_EQ(window.GetLayoutCount(), 0);
  EXPECT_EQ(window.layouts, 0);
  window.Relayout(true);  // forced: any state, any size
  EXPECT_EQ(window.GetLayoutCount(), 1);

  TestWnd created;
  created.Create(nullptr);
  created.Relayout(false);  // first layout on an empty client area waits
  EXPECT_EQ(created.GetLayoutCount(), 0);
  // The new size makes the client area non-empty, and positioning itself runs the layout that was
  // held back. One layout also means one Invalidate.
  created.SetWindowPos(RECT{0, 0, 50, 40}, 0, OVWndRef());
  EXPECT_EQ(created.GetLayoutCount(), 1);
  EXPECT_EQ(created.invalidateCalls, 1);
  // The empty-area check guards only the first layout. With the count already at 1, shrinking to
  // nothing is a change like any other.
  created.SetWindowPos(RECT{0, 0, 0, 0}, 0, OVWndRef());  // later ones also on empty areas
  EXPECT_EQ(created.GetLayoutCount(), 2);
  created.SetWindowPos(RECT{0, 0, 0, 0}, 0, OVWndRef());  // unchanged: no layout
  EXPECT_EQ(created.GetLayoutCount(), 2);
  // With this flag set, positioning lays out even when the rectangle stays the same, so the call
  // below raises the count from 2 to 3.
  created.SetLayoutAfterPositioning(true);
  created.SetWindowPos(RECT{0, 0, 0, 0}, 0, OVWndRef());
  EXPECT_EQ(created.GetLayoutCount(), 3);
}

TEST_F(OVLayoutWndBands, FormsSpansAndGrowing) {
  OVRect form = parent.GetFormRect(300, false);
  EXPECT_EQ(Text(form.GetRect(false)), "8,8,308,65544");
  EXPECT_EQ(form.GetGap(), 8);
  // The form is not fixed, so the window width for 300 is recorded: 300 plus the padding of 16.
  EXPECT_EQ(parent.GetMeasuredSize().cx, 316);
  OVRect fixed = parent.GetFormRect(200, true);
  EXPECT_EQ(Text(fixed.GetRect(false)), "0,0,200,65536");
  // The measured width only grows. The fixed form asks for 200, which is below the 316 already
  // recorded.
  EXPECT_EQ(parent.GetMeasuredSize().cx, 316);
  // A client size of 0 leaves just the padding, which shows that this windowless parent adds no
  // frame margins to the sizes in this test.
  SIZE size = parent.CalcWindowSize(0, 0, true);
  EXPECT_EQ(size.cx, 16);
  EXPECT_EQ(size.cy, 16);
  EXPECT_EQ(OVLayoutWnd::GapSize(2), 16);
  // Three items have two gaps between them: 3 x 10 + 2 x 5 = 40. For a count of 0 the number of
  // gaps is held at 0 instead of becoming -1.
  EXPECT_EQ(OVLayoutWnd::GetSpanSize(3, 10, 5), 40);
  EXPECT_EQ(OVLayoutWnd::GetSpanSize(0, 10, 5), 0);

  OVRect layout = Layout(RECT{0, 0, 300, 200});
  // Cuts more than the 200 available, so the used height of 230 exceeds the window. The first call
  // below only reports this, and the second also moves the bottom edge from 200 to 230.
  layout.CutTop(230);
  EXPECT_EQ(parent.GrowToFitLayout(layout, false), 230);
  EXPECT_EQ(parent.rect.bottom, 200);
  EXPECT_EQ(parent.GrowToFitLayout(layout, true), 230);
  EXPECT_EQ(Text(parent.rect), "0,0,300,230");
}

using OVLayoutWndMetrics = LayoutFixture;

TEST_F(OVLayoutWndMetrics, RestOnTheLineHeight) {
  EXPECT_EQ(ovui::GetLineHeight(), 15);
  EXPECT_EQ(GetWindowFrameSkinMetric(), 23);
  EXPECT_EQ(GetCheckBoxHeight(), 17);
  EXPECT_EQ(GetTextBoxHeight(2), 40);
  EXPECT_EQ(GetTextLinesHeight(3), 45);
  EXPECT_EQ(GetCaptionWidth(OVString(L"abcd")), 60);
  EXPECT_EQ(GetSmallControlHeight(), 18);
  // Two characters need 2 x 7 + 20 = 34, yet the answer is 75, the least width a button gets. The
  // longer caption below exceeds it with 23 x 7 + 20 = 181.
  EXPECT_EQ(GetButtonWidth(OVString(L"OK")), 75);
  EXPECT_EQ(GetButtonWidth(OVString(L"Check For New Downloads")), 23 * 7 + 20);
  SIZE none = GetSkinElementSize(OVString(), false, L"No Such Section", L"No Element");
  EXPECT_EQ(none.cx, 0);
  EXPECT_EQ(none.cy, 0);
  // With an unknown skin section the size comes from the text alone, 3 x 7 + 20 = 41 wide. With no
  // text either, as above, it is 0 by 0.
  SIZE text = GetSkinElementSize(OVString(L"abc"), false, L"No Such Section", L"No Element");
  EXPECT_EQ(text.cx, 41);
  EXPECT_EQ(text.cy, 23);
  RECT margins = GetComboBoxMargins();
  EXPECT_EQ(Text(margins), Text(RECT{5, 3, 5 + ::GetSystemMetrics(SM_CXHSCROLL), 3}));
  // The 16 is the 8 px inset that PlaceGroupBox leaves inside the borders, once at the top and
  // once at the bottom.
  EXPECT_EQ(GetGroupBoxPadding(), GetGroupBoxBorders().top + GetGroupBoxBorders().bottom + 16);
}

// A measurer whose fonts have handles (as the image module's do): 7 px per character
// of the font's scale, 15 px per line; every call counted.
class HandleFont final : public OVFont {
 public:
  // The handle is just a number and is never given to GDI. Two objects can carry the same one,
  // which lets a test tell the handle's identity from the object's.
  HandleFont(uintptr_t handle, int scale) : handle_(handle), scale_(scale) {}
  // Does nothing because these fonts are locals or members, not heap objects.
  void Destroy(int) override {}
  HFONT GetHandle() override { return reinterpret_cast<HFONT>(handle_); }
  int GetHeight() override { return 15; }
  int GetAverageCharWidth() override { return 7 * scale_; }
  bool GetSpec(LOGFONTW*) override { return false; }
  bool DrawText(OVPicture*, const wchar_t*, int, int, int, int, COLORREF, int, int, int, int, bool, int) override {
    return false;
  }
  int Scale() const { return scale_; }

 private:
  uintptr_t handle_;
  int scale_;
};

class CountingMeasurer final : public OVTextMeasurer {
 public:
  OVFont* FontFromHandle(HFONT) override { return nullptr; }
  OVFont* CreateFont(int, int, int) override { return nullptr; }
  OVFont* GetDefaultFont() override { return &defaultFont; }
  OVFont* CreateFontFromLogFont(const LOGFONTW*) override { return nullptr; }
  bool SetDefaultFont(OVFont*) override { return false; }
  SIZE MeasureText(SIZE* out, const wchar_t* text, OVFont* font, int flags, int maxWidth) override {
    ++calls;
    // The cast is valid only while every font that reaches this measurer is a HandleFont. Null
    // stands for the default font.
    const int scale = static_cast<HandleFont*>(font != nullptr ? font : &defaultFont)->Scale();
    LONG lines = 1;
    LONG longest = 0;
    LONG line = 0;
    for (const wchar_t* c = text; *c != 0; ++c) {
      // With the single-line flag a line break falls through and counts as a character: "a\nbc" is
      // 4 x 7 = 28 wide and 15 high. Without it there are two lines, the longer one 2 x 7 = 14
      // wide, and the height is 30.
      if (*c == L'\n' && (flags & kOVTextSingleLine) == 0) {
        ++lines;
        line = 0;
      } else {
        longest = std::max(longest, ++line * 7 * scale);
      }
    }
    // The limit cuts the width but never wraps, so it has no effect on the height.
    SIZE size{std::min<LONG>(longest, maxWidth), lines * 15};
    if (out != nullptr) *out = size;
    return size;
  }
  HandleFont defaultFont{0x1010, 1};
  int calls = 0;
};

TEST_F(OVLayoutWndMetrics, MeasureLayoutText_EachTextMeasuredOncePerFontHandle) {
  CountingMeasurer measurer;
  // Replaces the fixture's fake for layout text. The pointer is to a local, so it has to be
  // cleared before this test returns.
  ovui::SetLayoutTextMeasurer(&measurer);
  HandleFont wide(0x2020, 2);
  HandleFont alsoWide(0x2020, 2);  // another object for the same handle
  HandleFont noHandle(0, 3);
  struct Case {
    const char* what;
    const wchar_t* text;
    OVFont* font;
    int flags;
    int maxWidth;
    LONG width;
    LONG height;
    // A running total, so the order of the rows matters: a row with the same number as the one
    // before it was answered without asking the measurer. Handle 0 identifies no font, so those
    // rows raise the count each time.
    int calls;  // the measurer's calls so far
  } cases[] = {
      {"first time", L"Caption:", nullptr, 0, kOVNoWidthLimit, 56, 15, 1},
      {"again", L"Caption:", nullptr, 0, kOVNoWidthLimit, 56, 15, 1},
      {"one line: single-line flag alike", L"Caption:", nullptr, kOVTextSingleLine, kOVNoWidthLimit, 56, 15, 1},
      {"one line: a limit only cuts", L"Caption:", nullptr, 0, 30, 30, 15, 1},
      {"another font handle", L"Caption:", &wide, 0, kOVNoWidthLimit, 112, 15, 2},
      {"the same handle through another object", L"Caption:", &alsoWide, kOVTextSingleLine, 300, 112, 15, 2},
      {"line breaks: followed", L"a\nbc", nullptr, 0, kOVNoWidthLimit, 14, 30, 3},
      {"line breaks: single line", L"a\nbc", nullptr, kOVTextSingleLine, kOVNoWidthLimit, 28, 15, 4},
      {"line breaks: again", L"a\nbc", nullptr, 0, kOVNoWidthLimit, 14, 30, 4},
      {"no handle: every time", L"Caption:", &noHandle, 0, kOVNoWidthLimit, 168, 15, 5},
      {"no handle: again", L"Caption:", &noHandle, 0, kOVNoWidthLimit, 168, 15, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SIZE size = ovui::MeasureLayoutText(OVString(c.text), c.font, c.flags, c.maxWidth);
    EXPECT_EQ(size.cx, c.width);
    EXPECT_EQ(size.cy, c.height);
    EXPECT_EQ(measurer.calls, c.calls);
  }
  // A new measurer starts without answers.
  ovui::SetLayoutTextMeasurer(&measurer);
  ovui::MeasureLayoutText(OVString(L"Caption:"), nullptr, 0, kOVNoWidthLimit);
  // The total goes from 6 to 7 for a text that was already known, so setting even the same
  // measurer again drops the kept answers.
  EXPECT_EQ(measurer.calls, 7);
  ovui::SetLayoutTextMeasurer(nullptr);
}

using OVLayoutWndMeasure = LayoutFixture;

bool PaddedHook(OVWnd*) { return true; }
bool SingleLineHook(OVWnd*) { return true; }
// The font is handed over as owned, so the holder destroys it with Destroy(1) when it is released
// or replaced. Each call creates a new one.
void DoubleFontHook(OVWnd*, OVOwnedRef<OVFont>& font) { font.Set(new ovuitest::FakeFont(2, true), true); }

TEST_F(OVLayoutWndMeasure, RulesByWin32ClassWithoutAPreferredSize) {
  struct Case {
    const char* name;
    const wchar_t* win32Class;
    const wchar_t* text;
    DWORD style;
    int height;
    // Button widths have the floor of 75: "Tick" would need only 4 x 7 + 20 = 48, while the long
    // caption gets 21 x 7 + 20 = 167. For "a\nb" the width of 21 counts the line break as a third
    // character, although the height follows it with two lines.
    int width;
  } cases[] = {
      {"etched static line", L"Static", L"", 0x10, 2, -1},
      {"static text", L"Static", L"abc", 0, 15, 21},
      {"sunken static", L"STATIC", L"abc", SS_SUNKEN, 21, 21},
      {"framework static", L"Orvane Static Class", L"a\nb", 0, 30, 21},
      {"combo box", L"ComboBox", L"", 0, 23, -1 + 10 + ::GetSystemMetrics(SM_CXHSCROLL)},
      {"check box button", L"Button", L"Tick", BS_AUTOCHECKBOX, 17, 75},
      {"radio button", L"Button", L"Pick", BS_AUTORADIOBUTTON, 23, 75},
      {"push button", L"Orvane Button Class", L"A rather long caption", 0, 23, 21 * 7 + 20},
      {"framework check box", L"Orvane Checkbox Class", L"", 0, 17, 75},
      {"framework radio", L"Orvane Radio Class", L"", 0, 17, 75},
      {"anything else", L"Edit", L"hello", 0, 23, 35},
      {"nothing known", L"", L"", 0, 23, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWnd& child = Child(-1, -1);
    child.win32Class = c.win32Class;
    child.text = c.text;
    child.style = c.style;
    // The width is practically unlimited, so the expected heights come from the class rule and the
    // line breaks in the text, not from the space available.
    EXPECT_EQ(parent.MeasureHeight(OVWndRef(&child), 0x7fffffff), c.height);
    EXPECT_EQ(parent.MeasureWidth(OVWndRef(&child)), c.width);
  }
  // A preferred size wins; the query says what is wanted.
  TestWnd& preferring = Child(-1, -1);
  preferring.preferredSize = [](const OVSizeQuery& query) {
    // Answers only the component asked for and leaves the other at -1. The height depends on the
    // width offered, 250 / 10 = 25, which shows that the width reaches the query.
    return query.wanted == OVSizeQuery::kWantHeight ? SIZE{-1, query.width / 10} : SIZE{33, -1};
  };
  EXPECT_EQ(parent.MeasureHeight(OVWndRef(&preferring), 250), 25);
  EXPECT_EQ(parent.MeasureWidth(OVWndRef(&preferring)), 33);
  // An empty reference measures as an unknown class.
  EXPECT_EQ(parent.MeasureHeight(OVWndRef(), 100), 23);
  EXPECT_EQ(parent.MeasureWidth(OVWndRef()), -1);
}

TEST_F(OVLayoutWndMeasure, FrameworkStaticTextAsksItsHooks) {
  TestWnd& label = Child(-1, -1);
  label.win32Class = L"Orvane Static Class";
  label.text = L"ab\ncd";
  ovui::OVStaticTextHooks hooks;
  hooks.hasLabelPadding = PaddedHook;
  hooks.isSingleLine = SingleLineHook;
  hooks.getFont = DoubleFontHook;
  ovui::SetStaticTextHooks(hooks);
  // One line, in its own font, 6 px padding.
  EXPECT_EQ(parent.MeasureHeight(OVWndRef(&label), 0x7fffffff), 15 + 6);
  // The hooks are shared by the whole process, so they are reset here. The default ones bring back
  // both lines and no padding, 2 x 15 = 30.
  ovui::SetStaticTextHooks(ovui::OVStaticTextHooks());
  EXPECT_EQ(parent.MeasureHeight(OVWndRef(&label), 0x7fffffff), 30);
}

TEST_F(OVLayoutWndMeasure, NativeWindowsMeasureByTheirClassAndFont) {
  // Declared before the child windows, so it is destroyed after them.
  PlainWindow top(WS_POPUP);
  PlainWindow etched(WS_CHILD | SS_ETCHEDHORZ, top.Get(), L"STATIC");
  PlainWindow radio(WS_CHILD | BS_AUTORADIOBUTTON, top.Get(), L"BUTTON", L"Radio");
  PlainWindow check(WS_CHILD | BS_AUTOCHECKBOX, top.Get(), L"BUTTON", L"Check");
  PlainWindow combo(WS_CHILD | CBS_DROPDOWNLIST, top.Get(), L"COMBOBOX");
  PlainWindow label(WS_CHILD, top.Get(), L"STATIC", L"abcdef");
  EXPECT_EQ(parent.MeasureHeight(OVWndRef(etched.Get(), false), 100), 2);
  EXPECT_EQ(parent.MeasureHeight(OVWndRef(radio.Get(), false), 100), 23);
  EXPECT_EQ(parent.MeasureHeight(OVWndRef(check.Get(), false), 100), 17);
  EXPECT_EQ(parent.MeasureWidth(OVWndRef(combo.Get(), false)), -1 + 10 + ::GetSystemMetrics(SM_CXHSCROLL));
  // A native window's own font measures its text.
  fake.measurer.fontScaleFromHandle = 3;
  EXPECT_EQ(parent.MeasureWidth(OVWndRef(label.Get(), false)), 6 * 7 * 3);
}

}  // namespace
