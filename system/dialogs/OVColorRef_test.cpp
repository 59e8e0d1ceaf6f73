#include "system/dialogs/OVColorRef.h"

#include <gtest/gtest.h>

namespace {

TEST(OVColorRef, FromHexText_ReadsSixOrMoreDigits) {
  struct Case {
    const wchar_t* text;
    bool swap;
    int expected;
  } cases[] = {
      {L"FF8000", true, 0x000080FF}, {L"FF8000", false, 0x00FF8000}, {L"FF800", true, -1},
      {L"FF8000AB", false, 0x008000AB}, {L"FF8000AB", true, 0x00AB0080}, {L"", false, -1},
      {L"12345G", false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(OVColorRef::FromHexText(c.text, c.swap).GetValue(), c.expected);
  }
  OVColorRef color(0x00112233);
  color.SwapRedBlue();
  EXPECT_EQ(color.GetValue(), 0x00332211);
  color.SetRgb(0xFF123456u);
  EXPECT_EQ(color.GetValue(), 0x00123456);
}

}  // namespace
