#include "core/OVTextHolders.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/OVString.h"

namespace {

// Text with an accented letter and a character outside the Basic Multilingual Plane,
// so that each conversion has work to do.
const wchar_t kText[] = L"Caf\u00E9 \U0001F3B5";

TEST(OVTextHolders, ToOwnedWide_GivesAnOwnedArrayCopyAndTheLength) {
  OVString text(kText);
  OVOwnedPtr<wchar_t> holder;
  EXPECT_EQ(text.ToOwnedWide(holder), text.GetLength());
  ASSERT_NE(holder.Get(), nullptr);
  EXPECT_NE(holder.Get(), text.GetText());
  EXPECT_STREQ(holder.Get(), kText);
  EXPECT_TRUE(holder.IsOwned());
  EXPECT_TRUE(holder.IsArrayForm());
}

TEST(OVTextHolders, ToOwnedWide_OfTheEmptyStringIsAnEmptyText) {
  OVOwnedPtr<wchar_t> holder;
  EXPECT_EQ(OVString().ToOwnedWide(holder), 0);
  ASSERT_NE(holder.Get(), nullptr);
  EXPECT_EQ(holder.Get()[0], L'\0');
}

TEST(OVTextHolders, Constructors_FillWithTheirConversion) {
  const OVString text(kText);

  OVWideHolder wide(text);
  EXPECT_STREQ(wide.Get(), kText);

  // The system's own converter is the reference for both 8-bit forms.
  char expectedUtf8[64] = {};
  WideCharToMultiByte(CP_UTF8, 0, kText, -1, expectedUtf8, sizeof(expectedUtf8), nullptr, nullptr);
  OVUtf8Holder utf8(text);
  ASSERT_NE(utf8.Get(), nullptr);
  EXPECT_STREQ(utf8.Get(), expectedUtf8);
  EXPECT_EQ(utf8.GetFlags(), kOVOwnedFlag | kOVArrayFormFlag);

  char expectedLatin1[64] = {};
  WideCharToMultiByte(1252, 0, kText, -1, expectedLatin1, sizeof(expectedLatin1), nullptr, nullptr);
  OVCodePageHolder latin1(text, 1252);
  ASSERT_NE(latin1.Get(), nullptr);
  EXPECT_STREQ(latin1.Get(), expectedLatin1);
}

}  // namespace
