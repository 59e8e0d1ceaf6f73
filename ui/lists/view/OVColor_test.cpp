// OVColor and OVListLook: the blend by a weight out of 255, and the choice of a row's
// text and background colours by state.

#include "ui/lists/view/OVColor.h"

#include <gtest/gtest.h>

#include "ui/lists/view/OVListLook.h"

namespace {

// Each row gives the two colours, the weight, the alpha and the exact result, so a change in the
// rounding or clamping of Blend shows up as a wrong value.
TEST(OVColor, Blend_TableOfWeights) {
  struct Case {
    const char* name;
    COLORREF from, to;
    int weight, alpha;
    COLORREF expected;
  };
  // The figures follow the integer arithmetic. Weight 255 halves to 127, and 255 x 127 / 128 is
  // cut to 253. Weight 152 halves to 76 and gives a step of 151, so going down from 255 ends at
  // 104. Weight 128 halves to 64, exactly half way: 0 and 200 both reach 100. Weight 999 is
  // clamped to 255 first, and 128 x 127 / 128 is 127.
  const Case cases[] = {
      {"weight 0 keeps the colour", RGB(10, 20, 30), RGB(250, 250, 250), 0, -1, RGB(10, 20, 30)},
      {"weight 255 moves 127/128 of the way", RGB(0, 0, 0), RGB(255, 255, 255), 255, -1, RGB(253, 253, 253)},
      {"weight 152 moves 76/128", RGB(0, 0, 0), RGB(255, 255, 255), 152, -1, RGB(151, 151, 151)},
      {"downwards the step is cut toward zero", RGB(255, 255, 255), RGB(0, 0, 0), 152, -1, RGB(104, 104, 104)},
      {"channels move on their own", RGB(0, 100, 200), RGB(200, 100, 0), 128, -1, RGB(100, 100, 100)},
      {"weights above 255 count as 255", RGB(0, 0, 0), RGB(128, 128, 128), 999, -1, RGB(127, 127, 127)},
      {"an alpha sets the top byte", RGB(0, 0, 0), RGB(0, 0, 0), 0, 0x80, 0x80000000},
      {"an alpha above 255 counts as 255", RGB(1, 2, 3), RGB(1, 2, 3), 0, 300, 0xFF030201},
  };
  for (const Case& test : cases) {
    // Names the table row in a failure message, as the same EXPECT_EQ serves all rows.
    SCOPED_TRACE(test.name);
    EXPECT_EQ(OVColor::Blend(test.from, test.to, test.weight, test.alpha), test.expected);
  }
  // A float weight is turned into weight x 255 first.
  EXPECT_EQ(OVColor(RGB(0, 0, 0)).BlendToward(RGB(255, 255, 255), 0.6).Get(),
            OVColor::Blend(RGB(0, 0, 0), RGB(255, 255, 255), 153));
}

// A look filled by hand, without reading skin colours. The colours differ from one another, so a
// wrong choice gives a wrong value rather than an accidental match. The grid look stays off until
// a test turns it on.
OVListLook Look() {
  OVListLook look;
  look.textColour = RGB(0, 0, 0);
  look.selectedTextColour = RGB(1, 1, 1);
  look.emphasisTextColour = RGB(2, 2, 2);
  look.emphasisSelectedTextColour = RGB(3, 3, 3);
  look.hotTextColour = RGB(4, 4, 4);
  look.backgroundColour = RGB(200, 200, 200);
  look.alternateBackground = RGB(190, 190, 190);
  look.selectedBackground = RGB(0, 0, 128);
  look.emphasisBackground = RGB(250, 240, 0);
  look.hotBackground = RGB(220, 220, 255);
  look.disabledBackground = RGB(180, 180, 180);
  return look;
}

TEST(OVListLook, TextColour_ByState) {
  OVListLook look = Look();
  OVListDrawRecord emphasis;
  emphasis.emphasis = true;
  struct Case {
    const char* name;
    const OVListDrawRecord* record;
    bool selected, hot, disabled;
    COLORREF expected;
  };
  // Several rows set more than one state to pin down which wins: selected over hot, emphasis over
  // hot, disabled over both emphasis and selected. The disabled row blends 0 toward 200: 200 x 76
  // / 128 is 118.75, cut to 118.
  const Case cases[] = {
      {"normal", nullptr, false, false, false, RGB(0, 0, 0)},
      {"selected", nullptr, true, true, false, RGB(1, 1, 1)},
      {"hot", nullptr, false, true, false, RGB(4, 4, 4)},
      {"emphasis", &emphasis, false, true, false, RGB(2, 2, 2)},
      {"emphasis selected", &emphasis, true, false, false, RGB(3, 3, 3)},
      // 76/128 of the way to the background, opaque.
      {"disabled", &emphasis, true, false, true, 0xFF000000 | RGB(118, 118, 118)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(look.GetTextColor(test.record, test.selected, test.hot, test.disabled), test.expected);
  }
}

TEST(OVListLook, BackColour_ByStateAndRow) {
  OVListLook look = Look();
  look.gridLook = true;
  OVListDrawRecord odd;
  odd.rowIndex = 1;
  // Copies the odd row, so only fullSelection differs between the two records and the row
  // background cannot explain a different result.
  OVListDrawRecord full = odd;
  full.fullSelection = true;
  OVListDrawRecord emphasis;
  emphasis.emphasis = true;
  struct Case {
    const char* name;
    const OVListDrawRecord* record;
    bool selected, hot, disabled;
    COLORREF expected;
  };
  // For the selected row that is not full, red and green go from 190 toward 0: 190 x 63 / 128 is
  // cut to 93, leaving 97. Blue goes from 190 toward 128: 62 x 63 / 128 is cut to 30, leaving 160.
  const Case cases[] = {
      {"no record: the background", nullptr, false, false, false, RGB(200, 200, 200)},
      {"odd row of a grid: the alternate background", &odd, false, false, false, RGB(190, 190, 190)},
      {"selected without a record", nullptr, true, false, false, RGB(0, 0, 128)},
      {"selected with a full-selection record", &full, true, false, false, RGB(0, 0, 128)},
      // The alternate row moved 63/128 toward the selection.
      {"selected, not full", &odd, true, false, false, RGB(97, 97, 160)},
      {"emphasis", &emphasis, false, true, false, RGB(250, 240, 0)},
      {"hot", nullptr, false, true, false, RGB(220, 220, 255)},
      {"disabled wins", &emphasis, true, true, true, RGB(180, 180, 180)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(look.GetBackColor(test.record, test.selected, test.hot, test.disabled), test.expected);
  }
  // A negative row is never odd; without the grid look no row is.
  EXPECT_EQ(look.GetRowBackColor(-1), RGB(200, 200, 200));
  // Row 1 had the alternate background while the grid look was on; now it must fall back to the
  // plain one.
  look.gridLook = false;
  EXPECT_EQ(look.GetRowBackColor(1), RGB(200, 200, 200));
}

}  // namespace
